#!/usr/bin/env python3
"""Times the interpreter's benchmark program tests.Bench.

  bench.py --jar J [--rounds N] [--runs K] [--java JAVA --classpath CP]
           [--icount PLUGIN [--icount-rounds M]] -- VM...

Runs `VM... J tests.Bench N` K times (the launcher vmrun-itest, under the
tree's emulator where there is one), and as often with 0 rounds, and prints
the best wall time of the N rounds without the start-up (the difference of
the two bests). With --java it does the same with `JAVA -Xint -cp CP` on the
same class files (CP: the output class's twin first) and prints HotSpot's
interpreter time and the VM's time as a multiple of it. Both must print the
same checksum. Not a test: it prints times, it checks nothing else.

With --icount (VM... then starts with qemu) the emulator also loads the
guest-instruction counter PLUGIN and the script prints, for M rounds (5 by
default) of the whole program and of each section, the guest instructions
of M rounds minus those of 0 rounds:
"icount: tests.Bench M rounds: X guest instructions net", and the same with
the section's name after "rounds".
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import time

SECTIONS = ["loops", "calls", "arrays"]


def best(cmd, runs):
    times = []
    output = None
    for _ in range(runs):
        start = time.perf_counter()
        result = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        times.append(time.perf_counter() - start)
        if result.returncode != 0:
            sys.exit("bench: %s: exit status %d" % (" ".join(cmd), result.returncode))
        output = result.stdout
    return min(times), output


def icount(cmd, plugin):
    """The guest instructions of one run of cmd (cmd[0] is qemu)."""
    with tempfile.TemporaryDirectory() as tmp:
        log = os.path.join(tmp, "icount.log")
        full = [cmd[0], "-plugin", plugin, "-d", "plugin", "-D", log] + cmd[1:]
        result = subprocess.run(full, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if result.returncode != 0:
            sys.exit("bench: %s: exit status %d" % (" ".join(full), result.returncode))
        with open(log) as f:
            m = re.search(r"^icount: (\d+) guest instructions$", f.read(), re.M)
    if not m:
        sys.exit("bench: %s: no instruction count" % " ".join(full))
    return int(m.group(1))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--jar", required=True)
    ap.add_argument("--rounds", type=int, default=100)
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--java")
    ap.add_argument("--classpath")
    ap.add_argument("--icount")
    ap.add_argument("--icount-rounds", type=int, default=5)
    ap.add_argument("vm", nargs="+")
    args = ap.parse_args()

    def net(cmd):
        full, out = best(cmd + [str(args.rounds)], args.runs)
        start, _ = best(cmd + ["0"], args.runs)
        return full - start, out

    vm_time, vm_out = net(args.vm + [args.jar, "tests.Bench"])
    print("itest_bench: tests.Bench, %d rounds on the VM: %.3f s (%s)" % (args.rounds, vm_time, vm_out.strip()))
    if args.java:
        java_time, java_out = net([args.java, "-Xint", "-cp", args.classpath, "tests.Bench"])
        print("itest_bench: on HotSpot -Xint: %.3f s; VM / HotSpot -Xint = %.2f" % (java_time, vm_time / java_time))
        if java_out != vm_out:
            sys.exit("bench: the VM printed %r, HotSpot %r" % (vm_out, java_out))
    if args.icount:
        rounds = args.icount_rounds
        program = args.vm + [args.jar, "tests.Bench"]
        for section in [None] + SECTIONS:
            extra = [section] if section else []
            net = icount(program + [str(rounds)] + extra, args.icount) - icount(program + ["0"] + extra, args.icount)
            name = " " + section if section else ""
            print("icount: tests.Bench %d rounds%s: %d guest instructions net" % (rounds, name, net), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
