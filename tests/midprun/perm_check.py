#!/usr/bin/env python3
"""Permission checks of MIDlets end to end: suites installed with ojmsctl
on fresh device roots (perm.jad unsigned: Untrusted; signed with a test
signer stored in the root: TrustedThirdParty), midprun runs answering the
questions with --answer, and `ojmsctl perms` after runs. The transcript
("== STEP" headers, each run's standard output, the state lines of http,
https and the push registry) must equal GOLDEN; a difference prints its
first line and the run's trace. With PERM_CHECK_PRINT set the transcript
is printed first.

The questions are also answered by keys on the dialog the question paints
(`--on dialogN post` and `shot`): such a run starts from a copy of the
root the `--answer` run starts from, and must print the same lines and
leave the same .mss. Its shots (under perm-shots/ of the working
directory) must hold their hand-computed pixels and equal the golden
pictures golden/perm-NAME.png beside GOLDEN. A MIDlet that answers its
own question with a dialog of its own must see that answer refused (the
refusal's console line, counted) and its question answered by the keys.

Usage: perm_check.py CEDEVICE OJMSCTL MIDPRUN MIDLETS-DIR GOLDEN
"""
import base64
import os
import shutil
import subprocess
import sys
import tempfile

import ppm_points
from rms_root import make_root
from transcript import compare

CEDEVICE, OJMSCTL, MIDPRUN, MIDLETS, GOLDEN = [os.path.abspath(a) for a in sys.argv[1:6]]
SIGNER = "/C=XX/O=Vostel/OU=Test/CN=Vostel Test Signer"
SHOWN = ("javax.microedition.io.Connector.http ", "javax.microedition.io.Connector.https ",
         "javax.microedition.io.PushRegistry ")
DECLARED = "MIDlet-Permissions: javax.microedition.io.Connector.http, javax.microedition.io.PushRegistry\n"

out = []
traces = []
SHOTS = os.path.abspath("perm-shots")
PICTURES = os.path.join(os.path.dirname(GOLDEN), "golden")
shots = []

# Platform key numbers, and a key as the device sends it.
UP, DOWN, SELECT, SOFT1, SOFT2 = 17, 19, 20, 21, 22


def keys(marker, *numbers, answering=None):
    """The --on steps pressing each key at the marker: pressed, clicked,
    released; where the last key answers (by default at a question's
    marker) it is pressed and clicked only. Its click answers the question,
    and its release could find the dialog gone and the run ending, left in
    the queue (midprun fails a run whose posted event still waits at its
    end)."""
    if answering is None:
        answering = marker.startswith("dialog")
    args = []
    for i, n in enumerate(numbers):
        answers = answering and i == len(numbers) - 1
        for kind in (0, 3) if answers else (0, 3, 1):
            args += ["--on", marker, "post", "key:%d,%d,0" % (kind, n)]
    return args


def shot(marker, name, height, points):
    """The --on step of a shot of the question's screen (240 wide), checked after the run."""
    path = os.path.join(SHOTS, name + ".ppm")
    shots.append((path, height, points, os.path.join(PICTURES, "perm-%s.png" % name)))
    return ["--on", marker, "shot", path]


def midprun(env, step, args, keep_dialog=True):
    out.append("== " + step)
    result = subprocess.run([MIDPRUN] + args, env=env, capture_output=True, text=True, timeout=120)
    traces.append((step, result.stderr))
    for line in result.stdout.splitlines():
        if keep_dialog or not line.startswith("dialog "):
            out.append(line)
    if result.returncode != 0:
        out.append("midprun: exit %d" % result.returncode)


def keyed(root, suite, on, step, answers, presses):
    """The --answer run of step on root, and the run by keys (presses: its
    midprun arguments) on a copy of root as it was: the keyed run must
    print the same lines and leave the same .mss."""
    copy = root + "-keys"
    shutil.rmtree(copy, ignore_errors=True)
    shutil.copytree(root, copy, symlinks=True)
    first = len(out)
    on(root, step, *answers)
    answered = out[first:]
    second = len(out)
    on(copy, "keys " + step, *presses)
    by_keys = out[second:]
    same = by_keys[1:] == answered[1:] and mss(copy, suite) == mss(root, suite)
    del out[second:]
    out.append("keys " + step + (": the same" if same else ": differ"))
    if not same:
        out.extend("  " + line for line in by_keys[1:])
        out.append("  mss " + ("same" if mss(copy, suite) == mss(root, suite) else "differs"))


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


FORGED_REFUSED = "[permission] an answer from a dialog not on screen is refused"


# The hand-computed pixels of the shots (240 x 274, the normal screen): the
# title's 18 rows and its underline across the width, two message lines of
# 16 rows, then the active list at y 51 (black outer, grey inner frame),
# the background white to the bottom (over the full-screen canvas's green
# too).
DIALOG_POINTS = ["0,0=f8f8f8", "0,18=000000", "239,18=000000", "0,19=f8f8f8", "0,51=000000", "1,52=808080",
                 "239,273=f8f8f8"]
CHOICE_POINTS = DIALOG_POINTS
EXCLUSIVE_POINTS = DIALOG_POINTS
CANVAS_POINTS = DIALOG_POINTS


def main():
    os.makedirs(SHOTS, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        # Untrusted: the answer decides, a stored mode holds across runs.
        root = os.path.join(work, "untrusted")
        env = dict(os.environ, CE_ROOT=root)
        (suite,) = make_root(CEDEVICE, OJMSCTL, MIDLETS, root, ["perm"])
        on = lambda r, step, *a, **k: midprun(dict(os.environ, CE_ROOT=r), step, ["--suite", suite] + list(a), **k)
        run = lambda step, *a, **k: on(root, step, *a, **k)
        http = ["--class", "tests.midlet.PermHttp"]
        run("status", "--class", "tests.midlet.PermStatus")
        # The list: session, oneshot (checked), not now, never; the cursor on the first row.
        keyed(root, suite, on, "session", http + ["--answer", "1,2"],
              http + shot("dialog1", "choice", 274, CHOICE_POINTS) + keys("dialog1", SELECT, SOFT1))
        run("session again", "--class", "tests.midlet.PermHttp", "--answer", "1,2")
        keyed(root, suite, on, "not now", http + ["--answer", "0,2", "--answer", "0,2"],
              http + keys("dialog1", DOWN, DOWN, SELECT, SOFT1) + keys("dialog2", DOWN, DOWN, SELECT, SOFT1))
        run("blanket not allowed", "--class", "tests.midlet.PermHttp", "--answer", "1,1", "--answer", "0,2")
        perms(env, suite)
        before = mss(root, suite)
        run("access", "--class", "tests.midlet.PermAccess")
        out.append("mss " + ("unchanged" if mss(root, suite) == before else "changed"))
        # A question inside commandAction (its canvas told after it) and one
        # over a full-screen canvas: each answered "session" by keys.
        run("command", "--class", "tests.midlet.PermCommand", *(keys("shown", SOFT1) + keys("dialog1", SELECT, SOFT1)))
        run("full screen", "--class", "tests.midlet.PermCanvas",
            *(shot("dialog1", "canvas", 274, CANVAS_POINTS) + keys("dialog1", SELECT, SOFT1)))
        # A MIDlet forging the answer with a dialog of its own (allowed,
        # oneshot) once the question hides its canvas; on a copy of the root.
        # The question is in the dialog mode before the canvas hears of it,
        # so the forged answer meets the question's guard: it is refused
        # (its console line, counted: the dialog thread prints it before or
        # after "@forged"), the question waits, and the keys answer it
        # (never: denied, the group's state 0x208).
        forged = root + "-forged"
        shutil.copytree(root, forged, symlinks=True)
        first = len(out)
        on(forged, "forged", "--class", "tests.midlet.PermForged",
           *(keys("dialog1", DOWN, DOWN, DOWN, SELECT, answering=False) + keys("forged", SOFT1, answering=True)))
        refused = out[first:].count(FORGED_REFUSED)
        out[first:] = [line for line in out[first:] if line != FORGED_REFUSED]
        out.append("forged answers refused: %d" % refused)
        perms(dict(os.environ, CE_ROOT=forged), suite)
        keyed(root, suite, on, "no", http + ["--answer", "0,8"],
              http + keys("dialog1", DOWN, DOWN, DOWN, SELECT, SOFT1))
        perms(env, suite)
        run("no again", "--class", "tests.midlet.PermHttp")

        # TrustedThirdParty: declarations, and the exclusive network and push blankets.
        root = os.path.join(work, "trusted")
        env = dict(os.environ, CE_ROOT=root)
        signed_root(work, root)
        on = lambda r, step, *a, **k: midprun(dict(os.environ, CE_ROOT=r), step, ["--suite", "0"] + list(a), **k)
        run = lambda step, *a, **k: on(root, step, *a, **k)
        push = ["--class", "tests.midlet.PermPushHttp", "--answer", "1,1"]
        run("push blanket", "--class", "tests.midlet.PermPushHttp", "--answer", "1,1", "--answer", "0,2")
        perms(env, "0")
        before = mss(root, "0")
        # The exclusive question: its first row checked, the cursor on it.
        keyed(root, "0", on, "exclusive cancel", push + ["--answer", "cancel"],
              push + shot("dialog2", "exclusive", 274, EXCLUSIVE_POINTS) + keys("dialog2", SOFT2))
        out.append("mss " + ("unchanged" if mss(root, "0") == before else "changed"))
        run("exclusive choice 0", "--class", "tests.midlet.PermPushHttp", "--answer", "1,1", "--answer", "choice,0")
        perms(env, "0")
        keyed(root, "0", on, "exclusive choice 1", push + ["--answer", "choice,1"],
              push + keys("dialog2", DOWN, SELECT, SOFT1))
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
    failures = []
    for path, height, points, png in shots:
        failures += ppm_points.check(path, 240, height, points, png)
    for line in failures:
        print(line)
    if failures:
        sys.exit(1)
    compare(out, GOLDEN, traces, "PERM_CHECK_PRINT")

main()
