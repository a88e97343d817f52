#!/usr/bin/env python3
"""Times the benchmark programs on the VM and on HotSpot's interpreter.

usage: javabench.py --programs FILE --jar JAR --java JAVA --timer PROCTIME
                    [--runs N] [--short] [--only NAME]... [--armel-vm FILE]
                    [--armel-runs N] [--startup-runs N] -- VM...

Each program of FILE (one line: class, full argument, short argument, VM
heap size, and the argument of tools/jitbench.py's counts) runs first on HotSpot, whose output is the reference, then N
times (default 5) on the VM (`VM... [--memory HEAP] JAR bench.CLASS ARG`)
and on `JAVA -Xint -XX:+UseSerialGC -cp JAR bench.CLASS ARG`, the two
alternately so that a change of the machine's load touches both alike.
HotSpot's interpreter runs with its one-thread collector: the VM collects
on its one thread, and the CPU time of HotSpot's parallel collector
threads depends on how busy the machine is. Every run's output must equal
the reference. The table gives per program the median CPU time (user +
system) of each, their gross ratio (VM / HotSpot -Xint: below 1 the VM is
faster), the net ratio without each one's start-up (the median CPU time of
bench.Empty, run first, taken from both; printed under the table) and the
VM's largest peak resident set.

With --armel-vm (the armel tree's launcher, run under qemu-arm) a second
table gives the armel build's median CPU time against the x86-64 build's,
for reference. Start-up, printed last: bench.Empty runs --startup-runs
times (default 20) on each, back to back after one run that is not
counted (as the runs of one command would follow each other), first on
the VM, then on HotSpot: median wall time and largest peak resident set.
Every run is timed by PROCTIME (tools/proctime): its wall time runs from
just before the process is spawned to just after it is reaped, without
this script's or a helper's own start, and its peak resident set is its
own.
Then bench.Churn runs once more on the VM with --gc-pause: its longest
single collection pause, from the VM's own clock around each collection.

--short runs the short arguments (a quick trial of the suite). Exit status
0, or 1 when an output differs (the first differing line is printed).
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile

USAGE = __doc__.split("\n\n")[1][len("usage: "):]


def read_programs(path):
    programs = []
    with open(path) as f:
        for line in f:
            fields = line.split()
            if not fields or line.startswith("#"):
                continue
            name, full, short, heap, counted = fields
            programs.append((name, full, short, int(heap), counted))
    return programs


def run_measured(timer, cmd):
    """Runs cmd once under timer (proctime); returns (status, stdout, CPU
    seconds, wall seconds, peak RSS KiB)."""
    with tempfile.NamedTemporaryFile("r") as times:
        proc = subprocess.run([timer, "--output", times.name, "1"] + cmd, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL)
        fields = times.read().split()
    if len(fields) != 4:
        sys.exit("javabench: %s could not time %s" % (timer, " ".join(cmd)))
    wall, cpu, peak, status = fields
    return int(status), proc.stdout, float(cpu), float(wall), int(peak)


def run_repeated(timer, label, cmd, count):
    """Runs cmd count + 1 times back to back under one timer and returns the
    (wall seconds, CPU seconds, peak RSS KiB) of all runs but the first, or
    None when a run failed or printed anything."""
    with tempfile.NamedTemporaryFile("r") as times:
        proc = subprocess.run([timer, "--output", times.name, str(count + 1)] + cmd, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL)
        lines = [line.split() for line in times.read().splitlines()]
    if len(lines) != count + 1 or any(len(fields) != 4 for fields in lines):
        sys.exit("javabench: %s could not time %s" % (timer, " ".join(cmd)))
    if proc.returncode != 0 or proc.stdout:
        print("javabench: %s: exit status %d, %d bytes of output (none expected)" %
              (label, proc.returncode, len(proc.stdout)))
        return None
    return [(float(wall), float(cpu), int(peak)) for wall, cpu, peak, _ in lines[1:]]


def first_difference(expected, got):
    a = expected.decode("utf-8", "replace").splitlines()
    b = got.decode("utf-8", "replace").splitlines()
    for i in range(max(len(a), len(b))):
        x = a[i] if i < len(a) else "<end>"
        y = b[i] if i < len(b) else "<end>"
        if x != y:
            return "line %d: expected %r, got %r" % (i + 1, x, y)
    return "no difference"


def checked(timer, label, cmd, reference):
    status, out, cpu, wall, rss = run_measured(timer, cmd)
    if status != 0:
        sys.exit("javabench: %s: exit status %d: %s" % (label, status, " ".join(cmd)))
    if reference is not None and out != reference:
        print("javabench: %s: output differs from HotSpot's: %s" % (label, first_difference(reference, out)))
        return None
    return out, cpu, wall, rss


def java_command(java, jar, name):
    """HotSpot's interpreter with its one-thread collector, as timed."""
    return [java, "-Xint", "-XX:+UseSerialGC", "-cp", jar, "bench." + name]


def vm_command(vm, heap, jar, name, arg):
    memory = ["--memory", str(heap)] if heap else []
    return vm + memory + [jar, "bench." + name, arg]


def main():
    ap = argparse.ArgumentParser(usage=USAGE)
    ap.add_argument("--programs", required=True)
    ap.add_argument("--jar", required=True)
    ap.add_argument("--java", required=True)
    ap.add_argument("--timer", required=True)
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--short", action="store_true")
    ap.add_argument("--only", action="append", default=[])
    ap.add_argument("--armel-vm")
    ap.add_argument("--armel-runs", type=int, default=1)
    ap.add_argument("--startup-runs", type=int, default=20)
    ap.add_argument("vm", nargs="+")
    args = ap.parse_args()

    programs = read_programs(args.programs)
    if args.only:
        programs = [p for p in programs if p[0] in args.only]
    armel = args.armel_vm if args.armel_vm and os.path.exists(args.armel_vm) else None
    failed = False
    walls = {"VM": [], "HotSpot -Xint": []}
    cpus = {"VM": [], "HotSpot -Xint": []}
    rss = {"VM": 0, "HotSpot -Xint": 0}
    commands = {"VM": args.vm + [args.jar, "bench.Empty"],
                "HotSpot -Xint": java_command(args.java, args.jar, "Empty")}
    for who, cmd in commands.items():
        runs = run_repeated(args.timer, "bench.Empty on the " + who, cmd, args.startup_runs)
        if runs is None:
            failed = True
            continue
        walls[who] = [wall for wall, _, _ in runs]
        cpus[who] = [cpu for _, cpu, _ in runs]
        rss[who] = max(peak for _, _, peak in runs)
    startup_lines = []
    for who in commands:
        if walls[who]:
            startup_lines.append("start-up, %-13s median wall %7.1f ms, peak RSS %5.1fM (%d runs)" %
                  (who, 1000 * statistics.median(walls[who]), rss[who] / 1024.0, len(walls[who])))
    empty_vm = statistics.median(cpus["VM"]) if cpus["VM"] else 0.0
    empty_java = statistics.median(cpus["HotSpot -Xint"]) if cpus["HotSpot -Xint"] else 0.0

    rows = []
    for name, full, short, heap, _ in programs:
        arg = short if args.short else full
        ref = checked(args.timer, name + " on HotSpot", [args.java, "-cp", args.jar, "bench." + name, arg],
                      None)[0]
        vm_cpu, java_cpu, vm_rss = [], [], 0
        for _ in range(args.runs):
            got = checked(args.timer, name + " on the VM", vm_command(args.vm, heap, args.jar, name, arg), ref)
            if got is None:
                failed = True
                break
            vm_cpu.append(got[1])
            vm_rss = max(vm_rss, got[3])
            got = checked(args.timer, name + " on HotSpot -Xint",
                          java_command(args.java, args.jar, name) + [arg], ref)
            if got is None:
                failed = True
                break
            java_cpu.append(got[1])
        if len(vm_cpu) != args.runs or len(java_cpu) != args.runs:
            continue
        arm_cpu = None
        if armel:
            times = []
            for _ in range(args.armel_runs):
                got = checked(args.timer, name + " on armel",
                              vm_command(["qemu-arm", armel], heap, args.jar, name, arg), ref)
                if got is None:
                    failed = True
                    break
                times.append(got[1])
            if times:
                arm_cpu = statistics.median(times)
        rows.append((name, arg, statistics.median(vm_cpu), statistics.median(java_cpu), vm_rss, arm_cpu))

    print("%-11s %9s %9s %9s %6s %6s %8s" % ("program", "argument", "VM CPU s", "-Xint s", "gross", "net", "VM RSS"))
    for name, arg, vm, java, peak, _ in rows:
        net = (vm - empty_vm) / (java - empty_java) if java > empty_java else float("nan")
        print("%-11s %9s %9.3f %9.3f %6.2f %6.2f %6.1fM" % (name, arg, vm, java, vm / java, net, peak / 1024.0))
    print("(median of %d runs each, alternately; HotSpot -Xint -XX:+UseSerialGC; ratio VM / HotSpot, below 1"
          " the VM is faster; gross: of the CPU times as they stand; net: without each one's start-up, the"
          " median CPU time of bench.Empty: VM %.3f s, HotSpot %.3f s)" % (args.runs, empty_vm, empty_java))
    if armel:
        print()
        print("%-11s %12s %12s %8s" % ("program", "armel qemu s", "x86-64 s", "ratio"))
        for name, _, vm, _, _, arm in rows:
            if arm is not None:
                print("%-11s %12.3f %12.3f %8.1f" % (name, arm, vm, arm / vm))
        print("(median of %d armel runs under qemu-arm)" % args.armel_runs)

    print()
    for line in startup_lines:
        print(line)
    for name, full, short, heap, _ in programs:
        if name == "Churn":
            cmd = vm_command(args.vm[:1] + ["--gc-pause"] + args.vm[1:], heap, args.jar, name,
                             short if args.short else full)
            proc = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            pauses = [l for l in proc.stderr.decode("utf-8", "replace").splitlines()
                      if l.startswith("longest GC pause ")]
            if proc.returncode != 0 or not pauses:
                sys.exit("javabench: Churn with --gc-pause: exit status %d, no pause line" % proc.returncode)
            print("GC, Churn (%d-byte heap): %s" % (heap, pauses[-1]))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
