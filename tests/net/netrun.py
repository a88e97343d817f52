#!/usr/bin/env python3
"""Runs the network test MIDlets under midprun against loopback servers and
compares their standard output with the goldens.

  netrun.py --midprun MIDPRUN --cedevice CEDEVICE --classes MIDLETS.jar
            --golden DIR --work DIR [--case NAME]... [--rebaseline]
            [--rss-limit MIB]

One test PKI (a CA stored in the Root store of a fresh device root, which
midprun runs on through CE_ROOT, and the servers' certificates) and one
netserver.py set serve every case. Each case writes its suite (the
MIDlets' classes and data.txt; a JAD naming the servers in "Net-*"
properties and declaring the permissions it uses), runs midprun once (with
--net-timeout 2000 where it waits for a time-out) and checks its output
against DIR/<case>.txt. Run values
are written as tokens before the comparison: each server's port as
{HTTP}, {ECHO}, ..., the echo server's logged client port as
{ECHO_CLIENT}, and the suites the TLS echo servers negotiated (by their
standard names, as `openssl ciphers -stdname` gives them) as {SUITE12} and
{SUITE13}. A failing case is named with its first differing lines;
the exit status is 1 when any case failed. With --rss-limit, the cases
that meet floods (BOUNDED) also fail when midprun's peak resident size
(getrusage of that child) passes MIB mebibytes.
"""
import argparse
import difflib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
FIXED_TIME = (1980, 1, 1, 0, 0, 0)
PERMISSIONS = ("javax.microedition.io.Connector.http, javax.microedition.io.Connector.https, "
               "javax.microedition.io.Connector.socket, javax.microedition.io.Connector.ssl")

# The cap of the cases that wait for a time-out (a silent server, a full
# backlog): long enough for their other connections on a loaded machine.
# The others run with the network layer's own time-outs: a cap ended a TLS
# handshake that a loaded machine made slow.
TIMED_OUT = ["--net-timeout", "2000"]

# name: (MIDlet class, extra midprun arguments)
CASES = {
    "http_get": ("tests.net.HttpGet", []),
    "http_post": ("tests.net.HttpPost", []),
    "http_post_trusted": ("tests.net.HttpPost", ["--trusted"]),
    "http_hostile": ("tests.net.HttpHostile", TIMED_OUT),
    "socket_echo": ("tests.net.SocketEcho", TIMED_OUT),
    "registry": ("tests.net.Registry", []),
    "secure_echo": ("tests.net.SecureEcho", []),
    "https_get": ("tests.net.HttpsGet", []),
    # The reads must still wait when the suspend comes: a cap longer than
    # the pause's steps.
    "lifecycle": ("tests.net.Lifecycle", ["--net-timeout", "5000", "--pause-on", "20", "--suspend-on", "21",
                                          "--resume-on", "2", "--stop-on", "22"]),
}

# The cases whose servers flood the client: their memory must stay bounded.
BOUNDED = {"http_hostile"}

TOKENS = ["http", "echo", "closer", "resetter", "silent", "refused", "backlog", "tls12", "tls13", "https",
          "expired", "notyet", "unknown", "testissuer", "wronghost", "noclose"]

# The servers' certificates: name, subject, serial, validity, issuer (None:
# self-signed), subjectAltName. The CA's key signs the others; "unknown"
# comes from a second CA that the device does not trust; "testissuer" is
# the compatibility test's rejected issuer.
CERTIFICATES = [
    ("leaf", "/C=JP/O=Vostel Test/CN=127.0.0.1", "3ECB", "19491231235959Z", "20500101000000Z", "ca",
     "IP:127.0.0.1"),
    ("leaf0a", "/O=Vostel Test/CN=127.0.0.1", "0A", "20000101000000Z", "20491231235959Z", "ca", "IP:127.0.0.1"),
    ("expired", "/O=Vostel Test/CN=expired", "11", "20000101000000Z", "20010101000000Z", "ca", "IP:127.0.0.1"),
    ("notyet", "/O=Vostel Test/CN=not yet", "12", "20400101000000Z", "20450101000000Z", "ca", "IP:127.0.0.1"),
    ("unknown", "/O=Other Test/CN=127.0.0.1", "13", "20000101000000Z", "20450101000000Z", "other",
     "IP:127.0.0.1"),
    ("testissuer", "/O=Vostel Test/CN=Rejected Test Issuer", "14", "20000101000000Z", "20450101000000Z", None,
     "IP:127.0.0.1"),
    ("wronghost", "/O=Vostel Test/CN=wrong.example", "15", "20000101000000Z", "20450101000000Z", "ca",
     "DNS:wrong.example"),
]

CA_CONFIG = """[ca]
default_ca = test
[test]
database = %(dir)s/index.txt
new_certs_dir = %(dir)s
serial = %(dir)s/serial
default_md = sha256
policy = anything
unique_subject = no
[anything]
countryName = optional
organizationName = optional
commonName = supplied
"""


def openssl(*args):
    subprocess.run(["openssl"] + list(args), stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=True)


def make_pki(pki, cedevice, root):
    """The CAs and the servers' certificates in pki; the device root with the CA in Root."""
    os.makedirs(pki, exist_ok=True)
    for ca, name in (("ca", "Vostel Test CA"), ("other", "Other Test CA")):
        openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", os.path.join(pki, ca + ".key"),
                "-subj", "/O=Vostel Test/CN=" + name, "-days", "3650", "-set_serial", "1",
                "-out", os.path.join(pki, ca + ".pem"))
    config = os.path.join(pki, "ca.cnf")
    with open(config, "w") as f:
        f.write(CA_CONFIG % {"dir": pki})
    for name, subject, serial, start, end, issuer, alt in CERTIFICATES:
        key = os.path.join(pki, name + ".key")
        csr = os.path.join(pki, name + ".csr")
        ext = os.path.join(pki, name + ".ext")
        with open(ext, "w") as f:
            f.write("subjectAltName=%s\n" % alt)
        openssl("req", "-new", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-subj", subject, "-out", csr)
        open(os.path.join(pki, "index.txt"), "w").close()
        with open(os.path.join(pki, "serial"), "w") as f:
            f.write(serial + "\n")
        signer = ["-selfsign", "-keyfile", key] if issuer is None else [
            "-cert", os.path.join(pki, issuer + ".pem"), "-keyfile", os.path.join(pki, issuer + ".key")]
        openssl("ca", "-config", config, "-batch", "-notext", "-in", csr, "-out", os.path.join(pki, name + ".pem"),
                "-startdate", start, "-enddate", end, "-extfile", ext, *signer)
    openssl("x509", "-in", os.path.join(pki, "ca.pem"), "-outform", "DER", "-out", os.path.join(pki, "ca.der"))
    if os.path.isdir(root):
        shutil.rmtree(root)
    subprocess.run([cedevice, "init", root, "--no-host-roots"], stdout=subprocess.PIPE, check=True)
    subprocess.run([cedevice, "cert", root, "add", "root", os.path.join(pki, "ca.der")], stdout=subprocess.PIPE,
                   check=True)


def standard_name(openssl_name):
    """The standard name of an OpenSSL suite name (TLS 1.3 suites have one)."""
    if not openssl_name or openssl_name.startswith("TLS_"):
        return openssl_name
    out = subprocess.run(["openssl", "ciphers", "-stdname", openssl_name], stdout=subprocess.PIPE, text=True,
                         check=True).stdout
    for line in out.splitlines():
        standard, _, name = (p.strip() for p in line.partition(" - "))
        if name.split()[0] == openssl_name:
            return standard
    return openssl_name


def write_suite(work, name, classes, main_class, ports):
    jar = os.path.join(work, name + ".jar")
    with zipfile.ZipFile(classes) as z:
        entries = sorted((n, z.read(n)) for n in z.namelist() if n.endswith(".class"))
    manifest = ("Manifest-Version: 1.0\r\nMIDlet-Name: %s\r\nMIDlet-Vendor: Vostel Tests\r\n"
                "MIDlet-Version: 1.0\r\nMIDlet-1: %s, , %s\r\n" % (name, name, main_class)).encode()
    with zipfile.ZipFile(jar, "w", zipfile.ZIP_DEFLATED) as out:
        for entry, data in [("META-INF/MANIFEST.MF", manifest), ("data.txt", b"resource data\n")] + entries:
            info = zipfile.ZipInfo(entry, FIXED_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            out.writestr(info, data)
    pairs = [("MIDlet-Name", name), ("MIDlet-Vendor", "Vostel Tests"), ("MIDlet-Version", "1.0"),
             ("MIDlet-1", "%s, , %s" % (name, main_class)), ("MIDlet-Jar-URL", name + ".jar"),
             ("MIDlet-Jar-Size", str(os.path.getsize(jar))), ("MicroEdition-Profile", "MIDP-2.0"),
             ("MicroEdition-Configuration", "CLDC-1.1"), ("MIDlet-Permissions", PERMISSIONS),
             ("Net-Http", "http://127.0.0.1:%d" % ports["http"]), ("Net-Http-Port", str(ports["http"]))]
    pairs += [("Net-" + t.capitalize(), str(ports[t])) for t in TOKENS if t != "http"]
    jad = os.path.join(work, name + ".jad")
    with open(jad, "w", encoding="utf-8") as f:
        f.write("".join("%s: %s\n" % kv for kv in pairs))
    return jad, jar


def tokenize(text, ports, logged):
    for t in TOKENS:
        text = re.sub(r"\b%d\b" % ports[t], "{%s}" % t.upper(), text)
    for c in logged["clients"]:
        text = re.sub(r"\b%d\b" % c, "{ECHO_CLIENT}", text)
    for key, token in (("tls12", "{SUITE12}"), ("tls13", "{SUITE13}")):
        suite = standard_name(logged.get(key))
        if suite:
            text = re.sub(r"\b%s\b" % re.escape(suite), token, text)
    return text


def run_measured(command, env, timeout):
    """(stdout, stderr, exit code or None after the time-out, peak RSS in KiB)
    of one run of command."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        proc = subprocess.Popen(command, stdout=out, stderr=err, env=env)
        expired = threading.Event()

        def expire():
            expired.set()
            proc.kill()

        timer = threading.Timer(timeout, expire)
        timer.start()
        _, status, usage = os.wait4(proc.pid, 0)
        timer.cancel()
        proc.returncode = os.waitstatus_to_exitcode(status)
        out.seek(0)
        err.seek(0)
        text = out.read().decode("utf-8", "replace")
        if expired.is_set():
            text += "netrun: timed out\n"
        code = None if expired.is_set() else proc.returncode
        return text, err.read().decode("utf-8", "replace"), code, usage.ru_maxrss


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--midprun", required=True, nargs="+")
    ap.add_argument("--cedevice", required=True)
    ap.add_argument("--classes", required=True)
    ap.add_argument("--golden", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--case", action="append")
    ap.add_argument("--rebaseline", action="store_true")
    ap.add_argument("--rss-limit", type=int, help="MiB of peak RSS for the BOUNDED cases")
    args = ap.parse_args()
    os.makedirs(args.work, exist_ok=True)
    ports_file = os.path.join(args.work, "ports.json")
    if os.path.exists(ports_file):
        os.remove(ports_file)
    pki = os.path.join(args.work, "pki")
    root = os.path.join(args.work, "root")
    make_pki(pki, args.cedevice, root)
    env = dict(os.environ, CE_ROOT=root)
    for name in ("http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"):
        env.pop(name, None)
    server = subprocess.Popen([sys.executable, os.path.join(HERE, "netserver.py"), "all", ports_file, pki],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    failed = []
    try:
        if server.stdout.readline().strip() != "ready":
            sys.exit("netrun: the servers did not start")
        with open(ports_file) as f:
            ports = json.load(f)
        for name in args.case or sorted(CASES):
            main_class, extra = CASES[name]
            jad, jar = write_suite(args.work, name, args.classes, main_class, ports)
            command = args.midprun + ["--jad", jad, "--jar", jar] + extra
            started = time.time()
            out, err, code, peak = run_measured(command, env, 60)
            server.stdin.write("clients\n")
            server.stdin.flush()
            logged = json.loads(server.stdout.readline())
            out = tokenize(out, ports, logged)
            golden = os.path.join(args.golden, name + ".txt")
            if args.rebaseline:
                with open(golden, "w") as f:
                    f.write(out)
                print("%s: rebaselined (%.1f s)" % (name, time.time() - started))
                continue
            expected = open(golden).read() if os.path.exists(golden) else ""
            over = args.rss_limit is not None and name in BOUNDED and peak > args.rss_limit << 10
            if out == expected and not over:
                print("%s: ok (%.1f s)" % (name, time.time() - started))
                continue
            if over:
                print("%s: FAILED, peak RSS %d KiB, above %d MiB" % (name, peak, args.rss_limit))
            failed.append(name)
            print("%s: FAILED, first differences:" % name)
            diff = list(difflib.unified_diff(expected.splitlines(), out.splitlines(), "golden", "output",
                                             lineterm="", n=1))
            print("\n".join(diff[:30]))
            print("exit code %s; the end of its standard error:" % code)
            print("\n".join(err.splitlines()[-40:]))
    finally:
        server.stdin.close()
        server.terminate()
        server.wait()
    print("%d cases, %d failed%s" % (len(args.case or CASES), len(failed), (": " + " ".join(failed)) if failed else ""))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
