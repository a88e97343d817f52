#!/usr/bin/env python3
"""Permission checks of MIDlets end to end: suites installed with ojmsctl
on fresh device roots (perm.jad unsigned: Untrusted; signed with a test
signer stored in the root: TrustedThirdParty), midprun runs answering the
questions with --answer, and `ojmsctl perms` after runs. The transcript
("== STEP" headers, each run's standard output, the state lines of http,
https and the push registry) must equal GOLDEN; a difference prints its
first line and the run's trace. With PERM_CHECK_PRINT set the transcript
is printed first.

Usage: perm_check.py CEDEVICE OJMSCTL MIDPRUN MIDLETS-DIR GOLDEN
"""
import base64
import os
import subprocess
import sys
import tempfile

from rms_root import make_root
from transcript import compare

CEDEVICE, OJMSCTL, MIDPRUN, MIDLETS, GOLDEN = [os.path.abspath(a) for a in sys.argv[1:6]]
SIGNER = "/C=XX/O=Vostel/OU=Test/CN=Vostel Test Signer"
SHOWN = ("javax.microedition.io.Connector.http ", "javax.microedition.io.Connector.https ",
         "javax.microedition.io.PushRegistry ")
DECLARED = "MIDlet-Permissions: javax.microedition.io.Connector.http, javax.microedition.io.PushRegistry\n"

out = []
traces = []


def midprun(env, step, args, keep_dialog=True):
    out.append("== " + step)
    result = subprocess.run([MIDPRUN] + args, env=env, capture_output=True, text=True, timeout=120)
    traces.append((step, result.stderr))
    for line in result.stdout.splitlines():
        if keep_dialog or not line.startswith("dialog "):
            out.append(line)


def perms(env, suite):
    out.append("== perms " + suite)
    listed = subprocess.run([OJMSCTL, "perms", suite], env=env, capture_output=True, text=True, check=True)
    out.extend(line for line in listed.stdout.splitlines() if line.startswith(SHOWN))


def mss(root, suite):
    with open(os.path.join(root, "Storage", "Vostel", "java", suite + ".mss"), "rb") as f:
        return f.read()


def signed_root(work, root):
    """A root holding the test signer and the perm suite signed by it (the
    host's root certificates stay out: the signer is found in MY)."""
    subprocess.run([CEDEVICE, "init", root, "--no-host-roots"], check=True, stdout=subprocess.DEVNULL)
    run = lambda *a: subprocess.run(["openssl"] + list(a), cwd=work, check=True, capture_output=True)
    run("req", "-x509", "-nodes", "-days", "30", "-subj", SIGNER, "-newkey", "rsa:2048", "-keyout", "signer.key",
        "-out", "signer.pem")
    run("x509", "-in", "signer.pem", "-outform", "DER", "-out", "signer.der")
    jar = os.path.join(MIDLETS, "perm.jar")
    run("dgst", "-sha1", "-sign", "signer.key", "-out", "perm.sig", jar)
    subprocess.run([CEDEVICE, "cert", root, "add", "my", os.path.join(work, "signer.der")], check=True)
    with open(os.path.join(work, "signer.der"), "rb") as f:
        der = f.read()
    with open(os.path.join(work, "perm.sig"), "rb") as f:
        sig = f.read()
    with open(os.path.join(MIDLETS, "perm.jad"), encoding="utf-8") as f:
        jad = f.read()
    jad += DECLARED + "MIDlet-Certificate-1-1: %s\nMIDlet-Jar-RSA-SHA1: %s\n" % (
        base64.b64encode(der).decode(), base64.b64encode(sig).decode())
    path = os.path.join(work, "permt.jad")
    with open(path, "w", encoding="utf-8") as f:
        f.write(jad)
    installed = subprocess.run([OJMSCTL, "install", path, jar], env=dict(os.environ, CE_ROOT=root),
                               capture_output=True, text=True)
    out.append("== signed install")
    out.append(installed.stdout.splitlines()[-1] if installed.stdout else installed.stderr)


def main():
    with tempfile.TemporaryDirectory() as work:
        # Untrusted: the answer decides, a stored mode holds across runs.
        root = os.path.join(work, "untrusted")
        env = dict(os.environ, CE_ROOT=root)
        (suite,) = make_root(CEDEVICE, OJMSCTL, MIDLETS, root, ["perm"])
        run = lambda step, *a, **k: midprun(env, step, ["--suite", suite] + list(a), **k)
        run("status", "--class", "tests.midlet.PermStatus")
        run("session", "--class", "tests.midlet.PermHttp", "--answer", "1,2")
        run("session again", "--class", "tests.midlet.PermHttp", "--answer", "1,2")
        run("not now", "--class", "tests.midlet.PermHttp", "--answer", "0,2", "--answer", "0,2")
        run("blanket not allowed", "--class", "tests.midlet.PermHttp", "--answer", "1,1", "--answer", "0,2")
        perms(env, suite)
        before = mss(root, suite)
        run("access", "--class", "tests.midlet.PermAccess")
        out.append("mss " + ("unchanged" if mss(root, suite) == before else "changed"))
        run("no", "--class", "tests.midlet.PermHttp", "--answer", "0,8")
        perms(env, suite)
        run("no again", "--class", "tests.midlet.PermHttp")

        # TrustedThirdParty: declarations, and the exclusive network and push blankets.
        root = os.path.join(work, "trusted")
        env = dict(os.environ, CE_ROOT=root)
        signed_root(work, root)
        run = lambda step, *a, **k: midprun(env, step, ["--suite", "0"] + list(a), **k)
        run("push blanket", "--class", "tests.midlet.PermPushHttp", "--answer", "1,1", "--answer", "0,2")
        perms(env, "0")
        before = mss(root, "0")
        run("exclusive cancel", "--class", "tests.midlet.PermPushHttp", "--answer", "1,1", "--answer", "cancel")
        out.append("mss " + ("unchanged" if mss(root, "0") == before else "changed"))
        run("exclusive choice 0", "--class", "tests.midlet.PermPushHttp", "--answer", "1,1", "--answer", "choice,0")
        perms(env, "0")
        run("exclusive choice 1", "--class", "tests.midlet.PermPushHttp", "--answer", "1,1", "--answer", "choice,1")
        perms(env, "0")
        run("undeclared", "--class", "tests.midlet.PermUndeclared")

        # Runs without a suite: a domain's defaults.
        env = dict(os.environ)
        jar = os.path.join(MIDLETS, "perm.jar")
        midprun(env, "test flag", ["--jad", os.path.join(MIDLETS, "tck.jad"), "--jar", os.path.join(MIDLETS, "tck-stub.jar"),
                                   "--tck", "--tck-jar", jar, "--tck-class", "tests.midlet.PermHttp", "--domain", "0",
                                   "--answer", "1,2"])
        midprun(env, "stop", ["--jar", jar, "--class", "tests.midlet.PermWait", "--domain", "0", "--stop-on", "20"],
                keep_dialog=False)
        midprun(env, "interrupt", ["--jar", jar, "--class", "tests.midlet.PermInterrupt", "--domain", "0"])
        warning = "[permission] InterruptedException occurred in Permission Confirmation Dialog."
        out.append("trace: " + ("warning" if warning in traces[-1][1] else "no warning"))
        midprun(env, "default domain", ["--jar", jar, "--class", "tests.midlet.PermHttp"])
    compare(out, GOLDEN, traces, "PERM_CHECK_PRINT")

main()
