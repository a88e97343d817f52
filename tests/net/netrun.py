#!/usr/bin/env python3
"""Runs the network test MIDlets under midprun against loopback servers and
compares their standard output with the goldens.

  netrun.py --midprun MIDPRUN --classes MIDLETS.jar --golden DIR --work DIR
            [--case NAME]... [--rebaseline]

One netserver.py set serves every case. Each case writes its suite (the
MIDlets' classes and data.txt; a JAD naming the servers in "Net-*"
properties and declaring the permissions it uses), runs midprun once with
--net-timeout 400 and checks its output against DIR/<case>.txt. Run values
are written as tokens before the comparison: each server's port as
{HTTP}, {ECHO}, ..., and the echo server's logged client port as
{ECHO_CLIENT}. A failing case is named with its first differing lines;
the exit status is 1 when any case failed.
"""
import argparse
import difflib
import json
import os
import re
import subprocess
import sys
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
FIXED_TIME = (1980, 1, 1, 0, 0, 0)
PERMISSIONS = ("javax.microedition.io.Connector.http, javax.microedition.io.Connector.https, "
               "javax.microedition.io.Connector.socket, javax.microedition.io.Connector.ssl")

# name: (MIDlet class, extra midprun arguments)
CASES = {
    "http_get": ("tests.net.HttpGet", []),
    "http_post": ("tests.net.HttpPost", []),
    "http_post_trusted": ("tests.net.HttpPost", ["--trusted"]),
    "http_hostile": ("tests.net.HttpHostile", []),
    "socket_echo": ("tests.net.SocketEcho", []),
    "registry": ("tests.net.Registry", []),
    # The reads must still wait when the suspend comes: a cap longer than
    # the pause's steps.
    "lifecycle": ("tests.net.Lifecycle", ["--net-timeout", "5000", "--pause-on", "20", "--suspend-on", "21",
                                          "--resume-on", "2", "--stop-on", "22"]),
}

TOKENS = ["http", "echo", "closer", "resetter", "silent", "refused", "backlog"]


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


def tokenize(text, ports, clients):
    for t in TOKENS:
        text = re.sub(r"\b%d\b" % ports[t], "{%s}" % t.upper(), text)
    for c in clients:
        text = re.sub(r"\b%d\b" % c, "{ECHO_CLIENT}", text)
    return text


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--midprun", required=True, nargs="+")
    ap.add_argument("--classes", required=True)
    ap.add_argument("--golden", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--case", action="append")
    ap.add_argument("--rebaseline", action="store_true")
    args = ap.parse_args()
    os.makedirs(args.work, exist_ok=True)
    ports_file = os.path.join(args.work, "ports.json")
    if os.path.exists(ports_file):
        os.remove(ports_file)
    server = subprocess.Popen([sys.executable, os.path.join(HERE, "netserver.py"), "all", ports_file],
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
            command = args.midprun + ["--jad", jad, "--jar", jar, "--net-timeout", "400"] + extra
            started = time.time()
            try:
                run = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
                out = run.stdout.decode("utf-8", "replace")
            except subprocess.TimeoutExpired as e:
                out = (e.stdout or b"").decode("utf-8", "replace") + "netrun: timed out\n"
            server.stdin.write("clients\n")
            server.stdin.flush()
            clients = json.loads(server.stdout.readline())
            out = tokenize(out, ports, clients)
            golden = os.path.join(args.golden, name + ".txt")
            if args.rebaseline:
                with open(golden, "w") as f:
                    f.write(out)
                print("%s: rebaselined (%.1f s)" % (name, time.time() - started))
                continue
            expected = open(golden).read() if os.path.exists(golden) else ""
            if out == expected:
                print("%s: ok (%.1f s)" % (name, time.time() - started))
                continue
            failed.append(name)
            print("%s: FAILED, first differences:" % name)
            diff = list(difflib.unified_diff(expected.splitlines(), out.splitlines(), "golden", "output",
                                             lineterm="", n=1))
            print("\n".join(diff[:30]))
    finally:
        server.stdin.close()
        server.terminate()
        server.wait()
    print("%d cases, %d failed%s" % (len(args.case or CASES), len(failed), (": " + " ".join(failed)) if failed else ""))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
