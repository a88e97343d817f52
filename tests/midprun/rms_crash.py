#!/usr/bin/env python3
"""Crash safety of the record stores: RmsWriter is killed in its k-th
mutating file call, then RmsChecker reads the stores back in a fresh run.
Every operation the writer saw return must be whole, the one in flight
wholly old or wholly new, and one more addRecord must succeed. The states
to expect come from one writer run that was not killed. A failure names
k, the last returned operation and the first differing store.

Usage: rms_crash.py CEDEVICE OJMSCTL MIDPRUN MIDLETS-DIR PREPARED prepare
       rms_crash.py CEDEVICE OJMSCTL MIDPRUN MIDLETS-DIR PREPARED SHARD COUNT STRIDE
"prepare" makes, once for all the shards, the folder PREPARED: a device
root with the suite installed (pristine), its id (suite) and the output of
the writer run that was not killed (reference.out). A shard kills at
k = 1 + STRIDE * i for the i of this shard (i % COUNT == SHARD) up to the
writer's last call, all in one writer run from a copy of the pristine root
(midprun --fork-kills): in each such call a child forked from the run is
killed, the run copies the root as the child left it and goes on, and each
copy is checked. A failing k can be looked into alone: midprun
--kill-at-mutation k on a copy of the pristine root kills the writer
itself in that call. With SHARD "delays"
the writer is instead killed with SIGKILL COUNT times, at seeded points of
the time a whole writer run of its own took (a run that ends first is
checked as it ended); the check does not depend on where the kills land.
"""
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

from rms_root import make_root

CEDEVICE, OJMSCTL, MIDPRUN, MIDLETS, PREPARED = sys.argv[1:6]
PRISTINE = os.path.join(PREPARED, "pristine")
REFERENCE = os.path.join(PREPARED, "reference.out")
SUITE = os.path.join(PREPARED, "suite")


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


def prepare():
    """The pristine root, the suite's id and the reference run's output."""
    shutil.rmtree(PREPARED, ignore_errors=True)
    os.makedirs(PREPARED)
    suite = make_root(CEDEVICE, OJMSCTL, MIDLETS, PRISTINE, ["rms"])[0]
    with tempfile.TemporaryDirectory() as work:
        root = os.path.join(work, "root")
        shutil.copytree(PRISTINE, root, symlinks=True)
        reference = midprun(root, suite, "RmsWriter")
    if "finished" not in reference.stdout:
        sys.exit("the writer did not finish: " + reference.stdout[-2000:] + reference.stderr[-2000:])
    with open(REFERENCE, "w") as f:
        f.write(reference.stdout)
    # Written last: its presence says the folder is whole.
    with open(SUITE, "w") as f:
        f.write(suite)
    print("prepared: %d operations" % len(done_lines(reference.stdout)))


def main(shard, count, stride):
    if not os.path.exists(SUITE):
        sys.exit("%s is not prepared: run this check's prepare step first (ctest runs it as the fixture)" % PREPARED)
    with open(SUITE) as f:
        suite = f.read()
    with tempfile.TemporaryDirectory() as work:
        def fresh():
            root = os.path.join(work, "root")
            shutil.rmtree(root, ignore_errors=True)
            shutil.copytree(PRISTINE, root, symlinks=True)
            return root

        if shard == "delays":
            began = time.monotonic()
            reference = midprun(fresh(), suite, "RmsWriter")
            duration = time.monotonic() - began
            if "finished" not in reference.stdout:
                sys.exit("the writer did not finish: " + reference.stdout[-2000:] + reference.stderr[-2000:])
            reference = reference.stdout
        else:
            with open(REFERENCE) as f:
                reference = f.read()
        states = [""] + [state for _, state in done_lines(reference)]
        operations = ["(none)"] + [op for op, _ in done_lines(reference)]
        failures = 0
        kills = 0

        def check(label, root, out):
            """The failures of a killed writer's run: its own states, then
            what a checker run finds."""
            found = 0
            returned = done_lines(out)
            r = len(returned)
            for n, (op, state) in enumerate(returned):
                if state != states[n + 1]:
                    print("%s: the writer's own state after %r differs: %s" % (label, op,
                                                                             first_difference(state, states[n + 1])))
                    found += 1
            checker = midprun(root, suite, "RmsChecker")
            got = re.search(r"^state (.*)$", checker.stdout, re.M)
            state = got.group(1) if got else checker.stdout.strip()
            allowed = states[r:r + 2]
            if state not in allowed:
                found += 1
                print("%s after %r: %s" % (label, operations[r], first_difference(state, allowed[0])))
            if "extra add ok" not in checker.stdout:
                found += 1
                print("%s after %r: one more add failed: %s" % (label, operations[r], checker.stdout.strip()[-300:]))
            return found

        if shard == "delays":
            # SIGKILL at seeded points of the reference run's time: whatever
            # the instant, the checker must find the old or the new state.
            rng = random.Random(48)
            for n in range(count):
                delay = rng.uniform(0.05, 1.0) * duration
                root = fresh()
                env = dict(os.environ, CE_ROOT=root)
                with subprocess.Popen([MIDPRUN, "--suite", suite, "--class", "tests.midlet.RmsWriter"], env=env,
                                      stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True) as writer:
                    try:
                        out, _ = writer.communicate(timeout=delay)
                    except subprocess.TimeoutExpired:
                        writer.kill()
                        out, _ = writer.communicate()
                        kills += 1
                # A line cut by the kill is not one the writer saw return.
                out = out[:out.rfind("\n") + 1]
                failures += check("kill at %.3f s" % delay, root, out)
            print("%d delays, %d kills, %d failures" % (count, kills, failures))
            sys.exit(1 if failures else 0)

        first = 1 + stride * shard
        step = stride * count
        copies = os.path.join(work, "kills")
        os.makedirs(copies)
        writer = midprun(fresh(), suite, "RmsWriter", "--fork-kills", str(first), str(step), copies)
        out = writer.stdout
        mutations = re.search(r"^mutations (\d+)$", out, re.M)
        if writer.returncode != 0 or "finished" not in out or not mutations:
            sys.exit("the writer did not finish: " + out[-2000:] + writer.stderr[-2000:])
        killed = list(re.finditer(r"^killed (\d+) (-?\d+)$", out, re.M))
        expected = list(range(first, int(mutations.group(1)) + 1, step))
        if [int(m.group(1)) for m in killed] != expected:
            print("kills in calls %s, expected %s" % ([int(m.group(1)) for m in killed], expected))
            failures += 1
        for m in killed:
            k, status = int(m.group(1)), int(m.group(2))
            if not (os.WIFSIGNALED(status) and os.WTERMSIG(status) == 9):
                print("k=%d: the writer was not killed: status %d" % (k, status))
                failures += 1
                continue
            kills += 1
            root = os.path.join(copies, str(k))
            failures += check("k=%d" % k, root, out[:m.start()])
            shutil.rmtree(root)
        print("%d kills, %d failures" % (kills, failures))
        if failures or kills == 0:
            sys.exit(1)


if sys.argv[6] == "prepare":
    prepare()
else:
    main(sys.argv[6] if sys.argv[6] == "delays" else int(sys.argv[6]), int(sys.argv[7]), int(sys.argv[8]))
