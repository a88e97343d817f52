#!/usr/bin/env python3
"""Crash safety of the record stores: RmsWriter is killed in its k-th
mutating file call (midprun --kill-at-mutation k), then RmsChecker reads
the stores back in a fresh run. Every operation the writer saw return
must be whole, the one in flight wholly old or wholly new, and one more
addRecord must succeed. The states to expect come from one writer run
that was not killed. A failure names k, the last returned operation and
the first differing store.

Usage: rms_crash.py CEDEVICE OJMSCTL MIDPRUN MIDLETS-DIR SHARD COUNT STRIDE
(the kills k = 1 + STRIDE * i for the i of this shard: i % COUNT == SHARD,
until the writer runs to its end)
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

from rms_root import make_root

CEDEVICE, OJMSCTL, MIDPRUN, MIDLETS = sys.argv[1:5]
SHARD, COUNT, STRIDE = (int(a) for a in sys.argv[5:8])


def midprun(root, suite, midlet, *extra):
    env = dict(os.environ, CE_ROOT=root)
    return subprocess.run([MIDPRUN, "--suite", suite, "--class", "tests.midlet." + midlet] + list(extra), env=env,
                          capture_output=True, text=True, timeout=120)


def done_lines(out):
    """[(operation, state)] of the writer's "done N OPERATION | STATE" lines."""
    return [(m.group(1), m.group(2)) for m in re.finditer(r"^done \d+ (.*?) \| (.*)$", out, re.M)]


def first_difference(got, want):
    for g, w in zip(got.split("; "), want.split("; ")):
        if g != w:
            return "got %r, expected %r" % (g, w)
    return "got %r, expected %r" % (got, want)


def main():
    with tempfile.TemporaryDirectory() as work:
        pristine = os.path.join(work, "pristine")
        suite = make_root(CEDEVICE, OJMSCTL, MIDLETS, pristine, ["rms"])[0]

        def fresh():
            root = os.path.join(work, "root")
            shutil.rmtree(root, ignore_errors=True)
            shutil.copytree(pristine, root, symlinks=True)
            return root

        reference = midprun(fresh(), suite, "RmsWriter")
        if "finished" not in reference.stdout:
            sys.exit("the writer did not finish: " + reference.stdout[-2000:] + reference.stderr[-2000:])
        states = [""] + [state for _, state in done_lines(reference.stdout)]
        operations = ["(none)"] + [op for op, _ in done_lines(reference.stdout)]
        failures = 0
        kills = 0
        i = SHARD
        while True:
            k = 1 + STRIDE * i
            i += COUNT
            root = fresh()
            writer = midprun(root, suite, "RmsWriter", "--kill-at-mutation", str(k))
            if writer.returncode != -9:
                if "finished" in writer.stdout:
                    break
                print("k=%d: the writer was not killed: %s" % (k, writer.stdout[-500:]))
                failures += 1
                break
            kills += 1
            returned = done_lines(writer.stdout)
            r = len(returned)
            for n, (op, state) in enumerate(returned):
                if state != states[n + 1]:
                    print("k=%d: the writer's own state after %r differs: %s" % (k, op,
                                                                               first_difference(state, states[n + 1])))
                    failures += 1
            checker = midprun(root, suite, "RmsChecker")
            found = re.search(r"^state (.*)$", checker.stdout, re.M)
            state = found.group(1) if found else checker.stdout.strip()
            allowed = states[r:r + 2]
            if state not in allowed:
                failures += 1
                print("k=%d after %r: %s" % (k, operations[r], first_difference(state, allowed[0])))
            if "extra add ok" not in checker.stdout:
                failures += 1
                print("k=%d after %r: one more add failed: %s" % (k, operations[r], checker.stdout.strip()[-300:]))
        print("%d kills, %d failures" % (kills, failures))
        if failures or kills == 0:
            sys.exit(1)


main()
