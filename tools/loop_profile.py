#!/usr/bin/env python3
"""Trains the interpreter loop: runs the benchmark programs on the launcher
whose loop counts how its blocks run, for the unit compiled with the counts.

usage: loop_profile.py --programs FILE --jar JAR --counts GCDA --stamp FILE
                       -- VM...

Every program of FILE (javabench.py's list) runs once with a tenth of its
timed argument (at least 1), `VM... [--memory HEAP] JAR bench.CLASS ARG`,
its output discarded (the checks compare it): about a tenth of a second
each, so that each program weighs alike and its own loop outweighs the
start-up that all of them share. The counting unit adds its counts to the
file GCDA at every exit, so the file is removed first; the stamp file is
written when every run has ended with status 0 and GCDA exists. Exit
status 0, or 1 when a run fails or wrote no counts.
"""
import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from javabench import read_programs, vm_command  # noqa: E402

USAGE = __doc__.split("\n\n")[1][len("usage: "):]


def main():
    ap = argparse.ArgumentParser(usage=USAGE)
    ap.add_argument("--programs", required=True)
    ap.add_argument("--jar", required=True)
    ap.add_argument("--counts", required=True)
    ap.add_argument("--stamp", required=True)
    ap.add_argument("vm", nargs="+")
    args = ap.parse_args()

    if os.path.exists(args.counts):
        os.remove(args.counts)
    for name, full, _, heap, _ in read_programs(args.programs):
        cmd = vm_command(args.vm, heap, args.jar, name, str(max(1, int(full) // 10)))
        status = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
        if status != 0:
            print("loop_profile: exit status %d: %s" % (status, " ".join(cmd)))
            return 1
    if not os.path.exists(args.counts):
        print("loop_profile: the runs wrote no counts to %s" % args.counts)
        return 1
    with open(args.stamp, "w") as f:
        f.write("trained on %s\n" % args.programs)
    return 0


if __name__ == "__main__":
    sys.exit(main())
