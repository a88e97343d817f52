#!/usr/bin/env python3
"""Record-store benchmark: installs the rms suite on a device root in
tmpfs (/dev/shm when there is one), then runs tests.RmsBench through
midprun --suite RUNS times, each on a fresh copy of that root (a deleted
store's space returns only in the next run), and prints each run's phase
times and the whole run's time.

Usage: rms_bench.py CEDEVICE OJMSCTL MIDPRUN MIDLETS-DIR [RUNS]
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from rms_root import make_root

CEDEVICE, OJMSCTL, MIDPRUN, MIDLETS = sys.argv[1:5]
RUNS = int(sys.argv[5]) if len(sys.argv) > 5 else 3


def main():
    parent = "/dev/shm" if os.path.isdir("/dev/shm") else None
    with tempfile.TemporaryDirectory(dir=parent) as work:
        pristine = os.path.join(work, "pristine")
        suite = make_root(CEDEVICE, OJMSCTL, MIDLETS, pristine, ["rms"])[0]
        root = os.path.join(work, "root")
        for run in range(RUNS):
            shutil.rmtree(root, ignore_errors=True)
            shutil.copytree(pristine, root, symlinks=True)
            began = time.monotonic()
            result = subprocess.run([MIDPRUN, "--suite", suite, "--class", "tests.RmsBench"],
                                    env=dict(os.environ, CE_ROOT=root), capture_output=True, text=True, timeout=300)
            elapsed = (time.monotonic() - began) * 1000
            phases = re.findall(r"^(add|read|set|enumerate): (\d+) ms$", result.stdout, re.M)
            if len(phases) != 4 or "records 200 " not in result.stdout:
                sys.exit("run %d failed: %s%s" % (run, result.stdout[-1000:], result.stderr[-1000:]))
            print("rms run %d: %s, whole run %.0f ms" % (run, ", ".join("%s %s ms" % p for p in phases), elapsed))


main()
