#!/usr/bin/env python3
"""Checks the guest-instruction counter.

  check.py QEMU PLUGIN PROGRAM NM

Runs PROGRAM (which loops 1000 times per command-line word) under QEMU with
the plugin, once with one argument and once with two; the counts must
differ by exactly 1000 iterations of two instructions, and both runs must
have translated the same blocks (the loop once, however often it runs).

Then the per-range counts, with ranges from the program's labels (NM reads
them): the three instructions before `loop`, the loop's two and the three
from `done` to `end` each count in their own group, although qemu's first
block runs from the start into the loop; a group whose ranges lie apart
sums them, and a group named but never run prints 0; with a group for
each instruction, each counts as often as it ran. A ranges file with a
bad line or overlapping ranges stops qemu with the line's number.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile


def runnable_copy(program, tmp):
    # The tree keeps the ARM program without the execute bit (it is no
    # program of the host); qemu wants it.
    runnable = os.path.join(tmp, "program")
    shutil.copyfile(program, runnable)
    os.chmod(runnable, 0o755)
    return runnable


def run(qemu, plugin, program, args, plugin_args=""):
    """(status, log text, stderr) of one run."""
    with tempfile.TemporaryDirectory() as tmp:
        log = os.path.join(tmp, "icount.log")
        done = subprocess.run([qemu, "-plugin", plugin + plugin_args, "-d", "plugin", "-D", log,
                               runnable_copy(program, tmp)] + args, capture_output=True, text=True)
        text = ""
        if os.path.exists(log):
            with open(log) as f:
                text = f.read()
    return done.returncode, text, done.stderr


def count(qemu, plugin, program, args, plugin_args=""):
    status, text, err = run(qemu, plugin, program, args, plugin_args)
    if status != 0:
        sys.exit("FAIL: %s exited with %d: %s" % (program, status, err.strip()))
    m = re.search(r"^icount: (\d+) guest instructions$", text, re.M)
    b = re.search(r"^icount: (\d+) blocks translated$", text, re.M)
    if not m or not b:
        sys.exit("FAIL: no count in %r" % text)
    groups = {g: int(n) for n, g in re.findall(r"^icount: (\d+) guest instructions in (\S+)$", text, re.M)}
    return int(m.group(1)), int(b.group(1)), groups


def labels(nm, program):
    out = subprocess.run([nm, program], capture_output=True, text=True, check=True).stdout
    found = {}
    for line in out.splitlines():
        fields = line.split()
        if len(fields) == 3:
            found[fields[2]] = int(fields[0], 16)
    return found


def main():
    qemu, plugin, program, nm = sys.argv[1:5]
    failures = []
    one, blocks_one, _ = count(qemu, plugin, program, ["a"])
    two, blocks_two, _ = count(qemu, plugin, program, ["a", "b"])
    print("one argument: %d, two: %d; blocks translated: %d, %d" % (one, two, blocks_one, blocks_two))
    if two - one != 2000:
        failures.append("the counts differ by %d, not 2000" % (two - one))
    if blocks_one == 0 or blocks_one != blocks_two:
        failures.append("the blocks translated differ (%d, %d)" % (blocks_one, blocks_two))

    at = labels(nm, program)
    start, loop, done, end = at["_start"], at["loop"], at["done"], at["end"]
    with tempfile.TemporaryDirectory() as tmp:
        ranges = os.path.join(tmp, "ranges")

        def with_ranges(text):
            with open(ranges, "w") as f:
                f.write(text)
            return ",ranges=" + ranges

        # The ends split apart into one group, the loop in another, and a
        # group no instruction lies in.
        spec = with_ranges("%x %x loop\n%x %x ends\n%x %x nowhere\n%x %x ends\n" %
                           (loop, done, start, loop, end + 64, end + 128, done, end))
        for args, iterations in ((["a"], 2000), (["a", "b"], 3000)):
            total, _, groups = count(qemu, plugin, program, args, spec)
            want = {"loop": 2 * iterations, "ends": 6, "nowhere": 0}
            print("%s: %s of %d" % (" ".join(args), groups, total))
            if groups != want:
                failures.append("%s: groups %s, not %s" % (" ".join(args), groups, want))
            if total != sum(want.values()):
                failures.append("%s: the groups hold %d of %d instructions" %
                                (" ".join(args), sum(groups.values()), total))

        # Each instruction a group of its own: qemu's first block holds
        # five groups, more than the plugin lists at once.
        words = ["i%d" % i for i in range((end - start) // 4)]
        spec = with_ranges("".join("%x %x %s\n" % (start + 4 * i, start + 4 * i + 4, w) for i, w in enumerate(words)))
        total, _, groups = count(qemu, plugin, program, ["a"], spec)
        want = dict((w, 1) for w in words)
        want["i3"] = want["i4"] = 2000
        print("one group each: %s of %d" % (groups, total))
        if groups != want or total != sum(want.values()):
            failures.append("one group each: groups %s of %d, not %s" % (groups, total, want))

        # Hostile ranges files: qemu stops, naming the line.
        for name, text, why in (
                ("a line without its group", "%x %x loop\n%x %x\n" % (loop, done, start, loop), ":2: not"),
                ("an empty range", "%x %x loop\n" % (loop, loop), ":1: empty range"),
                ("a word that is no address", "%x zz loop\n" % loop, ":1: not"),
                ("overlapping ranges", "%x %x a\n%x %x b\n" % (start, done, loop, end), "ranges overlap"),
                ("a missing file", None, "cannot open")):
            if text is None:
                spec = ",ranges=" + os.path.join(tmp, "absent")
            else:
                spec = with_ranges(text)
            status, _, err = run(qemu, plugin, program, ["a"], spec)
            print("%s: status %d, %s" % (name, status, err.strip().splitlines()[:1]))
            if status == 0 or why not in err:
                failures.append("%s: status %d, no %r in %r" % (name, status, why, err))

    for f in failures:
        print("FAIL: " + f)
    if failures:
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
