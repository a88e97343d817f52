#!/usr/bin/env python3
"""Record stores of an installed suite across runs: a fresh device root
(`cedevice init`), the rms suite installed with ojmsctl, then midprun
--suite runs RmsBasics once and RmsReopen twice. Each run's console lines
(the MIDlet's own, without the events) must equal the expected ones; a
difference prints the run and its first differing line.

Usage: rms_check.py CEDEVICE OJMSCTL MIDPRUN MIDLETS-DIR GOLDEN
"""
import os
import re
import subprocess
import sys
import tempfile

CEDEVICE, OJMSCTL, MIDPRUN, MIDLETS, GOLDEN = sys.argv[1:6]


def console(out):
    return [line for line in out.splitlines() if not re.match(r"^(event -?\d+ -?\d+|result -?\d+)$", line)]


def main():
    with open(GOLDEN, encoding="utf-8") as f:
        golden = f.read().split("\n--\n")
    with tempfile.TemporaryDirectory() as work:
        root = os.path.join(work, "root")
        subprocess.run([CEDEVICE, "init", root], check=True, stdout=subprocess.DEVNULL)
        env = dict(os.environ, CE_ROOT=root)
        installed = subprocess.run([OJMSCTL, "install", os.path.join(MIDLETS, "rms.jad"),
                                    os.path.join(MIDLETS, "rms.jar")], env=env, capture_output=True, text=True)
        found = re.search(r"^JAR 900 id=(\d+)", installed.stdout, re.M)
        if not found:
            sys.exit("install failed: " + installed.stdout + installed.stderr)
        suite = found.group(1)
        runs = [("RmsBasics", []), ("RmsReopen", ["--class", "tests.midlet.RmsReopen"]),
                ("RmsReopen again", ["--class", "tests.midlet.RmsReopen"])]
        failed = False
        for (name, extra), expected in zip(runs, golden):
            result = subprocess.run([MIDPRUN, "--suite", suite] + extra, env=env, capture_output=True, text=True,
                                    timeout=120)
            got = console(result.stdout)
            want = expected.strip("\n").split("\n")
            if got != want:
                failed = True
                print("%s: differs" % name)
                for i in range(max(len(got), len(want))):
                    g = got[i] if i < len(got) else "(none)"
                    w = want[i] if i < len(want) else "(none)"
                    if g != w:
                        print("  line %d: got %r, expected %r" % (i + 1, g, w))
                        break
                sys.stdout.write(result.stderr[-2000:])
        files = sorted(n for n in os.listdir(os.path.join(root, "Storage", "Vostel", "java"))
                       if re.match(r"^\d+\.rs\d$", n))
        print("record files: " + " ".join(files))
        if failed:
            sys.exit(1)


main()
