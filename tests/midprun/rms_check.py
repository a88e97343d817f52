#!/usr/bin/env python3
"""Record stores of installed suites across runs: a fresh device root
(`cedevice init`), the suites installed with ojmsctl, then one midprun
--suite run for each entry of RUNS. Each run's console lines (the
MIDlet's own, without the events) must equal its section of GOLDEN
(sections apart by "--" lines); a difference prints the run and its first
differing line. At the end the record files of the root are listed.

Usage: rms_check.py CEDEVICE OJMSCTL MIDPRUN MIDLETS-DIR GOLDEN SUITES RUNS
  SUITES: suite files to install, "rms,rmsb" (rms.jad and rms.jar, ...)
  RUNS: "I:CLASS,..." runs of tests.midlet.CLASS in the I-th suite
"""
import os
import re
import subprocess
import sys
import tempfile

from rms_root import make_root

CEDEVICE, OJMSCTL, MIDPRUN, MIDLETS, GOLDEN, SUITES, RUNS = sys.argv[1:8]


def console(out):
    return [line for line in out.splitlines() if not re.match(r"^(event -?\d+ -?\d+|result -?\d+)$", line)]


def main():
    with open(GOLDEN, encoding="utf-8") as f:
        golden = f.read().split("\n--\n")
    with tempfile.TemporaryDirectory() as work:
        root = os.path.join(work, "root")
        env = dict(os.environ, CE_ROOT=root)
        suites = make_root(CEDEVICE, OJMSCTL, MIDLETS, root, SUITES.split(","))
        runs = []
        for run in RUNS.split(","):
            index, midlet = run.split(":")
            runs.append((midlet, ["--suite", suites[int(index)], "--class", "tests.midlet." + midlet]))
        failed = False
        if len(golden) != len(runs):
            sys.exit("%d runs, %d golden sections" % (len(runs), len(golden)))
        for (name, extra), expected in zip(runs, golden):
            result = subprocess.run([MIDPRUN] + extra, env=env, capture_output=True, text=True, timeout=120)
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
