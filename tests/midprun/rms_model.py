#!/usr/bin/env python3
"""The record-store model check on two VMs: tests.midlet.RmsModel runs
through midprun --suite on a fresh device root (the rms suite installed)
and, when a Java command is given, tests.midlet.RmsModelMain runs the same
sequence on HotSpot over the twins of the record files in an empty
directory. Each run's model must find no mismatch, and both runs must
print the same lines; a difference prints its first line of each.

Usage: rms_model.py CEDEVICE OJMSCTL MIDPRUN MIDLETS-DIR [JAVA CLASSES JNI-LIB [JVM-OPTION...]]
"""
import os
import re
import subprocess
import sys
import tempfile

from rms_root import make_root

CEDEVICE, OJMSCTL, MIDPRUN, MIDLETS = sys.argv[1:5]
HOTSPOT = sys.argv[5:8]
JVM_OPTIONS = sys.argv[8:]


def lines(out):
    return [line for line in out.splitlines() if not re.match(r"^(event -?\d+ -?\d+|result -?\d+)$", line)]


def main():
    with tempfile.TemporaryDirectory() as work:
        root = os.path.join(work, "root")
        suite = make_root(CEDEVICE, OJMSCTL, MIDLETS, root, ["rms"])[0]
        vm = subprocess.run([MIDPRUN, "--suite", suite, "--class", "tests.midlet.RmsModel"],
                            env=dict(os.environ, CE_ROOT=root), capture_output=True, text=True, timeout=300)
        got = lines(vm.stdout)
        last = got[-1] if got else "(no output)"
        if not re.match(r"^model: \d+ calls, 0 mismatches$", last):
            first = next((i for i, l in enumerate(got) if l.startswith("mismatch")), None)
            where = "" if first is None else "\n" + "\n".join(got[max(first - 1, 0):first + 1])
            sys.exit("VM: %s%s\n%s" % (last, where, vm.stderr[-2000:]))
        if HOTSPOT:
            java, classes, jni = HOTSPOT
            files = os.path.join(work, "hotspot")
            os.mkdir(files)
            hotspot = subprocess.run([java] + JVM_OPTIONS + ["-Drms.root=" + files, "-Drms.jni=" + jni, "-cp", classes,
                                      "tests.midlet.RmsModelMain"], capture_output=True, text=True, timeout=300)
            want = lines(hotspot.stdout)
            if want != got:
                for i in range(max(len(got), len(want))):
                    g = got[i] if i < len(got) else "(none)"
                    w = want[i] if i < len(want) else "(none)"
                    if g != w:
                        sys.exit("line %d: VM %r, HotSpot %r\n%s" % (i + 1, g, w, hotspot.stderr[-2000:]))
            print("%s, the same on HotSpot" % last)
        else:
            print(last)


main()
