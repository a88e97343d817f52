#!/usr/bin/env python3
"""Checks the guest-instruction counter.

  check.py QEMU PLUGIN PROGRAM

Runs PROGRAM (which loops 1000 times per command-line word) under QEMU with
the plugin, once with one argument and once with two; the counts must
differ by exactly 1000 iterations of two instructions, and both runs must
have translated the same blocks (the loop once, however often it runs).
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile


def count(qemu, plugin, program, args):
    with tempfile.TemporaryDirectory() as tmp:
        # The tree keeps the ARM program without the execute bit (it is no
        # program of the host); qemu wants it.
        runnable = os.path.join(tmp, "program")
        shutil.copyfile(program, runnable)
        os.chmod(runnable, 0o755)
        program = runnable
        log = os.path.join(tmp, "icount.log")
        run = subprocess.run([qemu, "-plugin", plugin, "-d", "plugin", "-D", log, program] + args,
                             capture_output=True, text=True)
        if run.returncode != 0:
            sys.exit("FAIL: %s exited with %d: %s" % (program, run.returncode, run.stderr.strip()))
        with open(log) as f:
            text = f.read()
    m = re.search(r"^icount: (\d+) guest instructions$", text, re.M)
    b = re.search(r"^icount: (\d+) blocks translated$", text, re.M)
    if not m or not b:
        sys.exit("FAIL: no count in %r" % text)
    return int(m.group(1)), int(b.group(1))


def main():
    qemu, plugin, program = sys.argv[1:4]
    one, blocks_one = count(qemu, plugin, program, ["a"])
    two, blocks_two = count(qemu, plugin, program, ["a", "b"])
    print("one argument: %d, two: %d; blocks translated: %d, %d" % (one, two, blocks_one, blocks_two))
    if two - one != 2000:
        print("FAIL: the counts differ by %d, not 2000" % (two - one))
        return 1
    if blocks_one == 0 or blocks_one != blocks_two:
        print("FAIL: the blocks translated differ (%d, %d)" % (blocks_one, blocks_two))
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
