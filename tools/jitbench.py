#!/usr/bin/env python3
"""Counts the guest instructions of the benchmark programs, interpreted and
compiled, on the ARM build under qemu-arm.

usage: jitbench.py --programs FILE --jar JAR --expected DIR --plugin PLUGIN
                   --nm NM --source DIR [--jobs N] [--only NAME]...
                   [--host-tree DIR --cmake CMAKE] -- QEMU VM

Each program of FILE (class, full argument, short argument, VM heap size,
counted argument) runs four times under QEMU (`QEMU VM [--memory HEAP] JAR
bench.CLASS ARG`, on qemu's ARM926 processor) with the guest-instruction
counter PLUGIN (tools/qemu_icount): with `-int` and with `+UseCompiler`
(the compiler on, every other flag at its default; its runs add
`--jit-stats`), each at the counted argument and at 0. A count is the
counted run's guest instructions minus the run's at 0, which takes the
VM's start and end out. Every run's output must equal HotSpot's, which
DIR holds as CLASS_ARG.txt (the host tree writes them: with --host-tree
the script first builds its target jitbench_hotspot_outputs with CMAKE).

The table gives per program both counts, their ratio (interpreted /
compiled: how many times fewer instructions the compiled run executes),
the blocks qemu translated in each counted run (a block dropped by a store
into its page and translated again counts again), the frames the compiled
run moved into compiled code at a yield point (from --jit-stats), and
where the compiled count goes: the plugin counts per address range, the
ranges being the functions of VM (NM lists them with their source files),
grouped by GROUPS below. "float" (the soft floating-point routines and
libm), "gc" (collections, finalization, the write barrier's remembered
words), "native" (natives, the platform layer under them, the C library)
and "sched" (threads, monitors, the scheduler) are the shares that make a
program dominated (their sum "dom" above 50%, marked "*"); "alloc" (the
heap's allocators), "interp" (the interpreter), "jit" (the compiler at
work), "vm" (the rest of the VM) and "code" (outside the VM program: the
compiled code) show where the rest goes. Under the table, the geometric
mean of the ratios and the programs short of the goal: 5x for the mean
and for every program not dominated, and 1.5x for every program.

Runs go --jobs at a time (default 2). Not a test: exit status 1 only when
a run failed or an output differs from HotSpot's (the first differing line
is printed), 0 otherwise, whether the goal is met or not.
"""
import argparse
import concurrent.futures
import math
import os
import re
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from javabench import first_difference, read_programs  # noqa: E402

USAGE = __doc__.split("\n\n")[1][len("usage: "):]

# Where a function of the VM program counts, by its source file (relative
# to the source tree; the first prefix that matches) or, for code without
# a source file of the tree (the C library, libgcc, libm), by its name.
# "vm" takes every other function of the program, and the gaps between
# them; "code" everything outside the program.
GROUPS = [
    ("float", ["vm/core/natives/soft_float.cpp", "vm/core/natives/soft_double.cpp",
               "vm/core/natives/math_stubs.cpp"]),
    ("gc", ["vm/core/memory/gc_", "vm/core/memory/finalization.cpp", "vm/core/memory/write_barrier.cpp",
            "vm/core/memory/heap_verifier.cpp"]),
    ("alloc", ["vm/core/memory/heap_allocators.cpp", "vm/core/memory/java_heap.cpp",
               "vm/core/memory/object_size.cpp"]),
    ("native", ["vm/core/natives/", "vm/core/interp/native_calls.cpp", "vm/core/interp/native_bodies.cpp",
                "vm/services/", "natives/", "media/", "toolkit/", "port/", "ce/", "storage/", "graphics/"]),
    ("sched", ["vm/core/threads/"]),
    ("interp", ["vm/core/interp/"]),
    ("jit", ["vm/compiler/"]),
]
# Library code by name: the soft floating-point routines of libgcc and the
# functions of libm count as "float", libgcc's integer division and long
# arithmetic (which the interpreter and compiled code call alike) as "vm",
# the rest as "native".
FLOAT_NAMES = re.compile(r"^(__aeabi_(d|f|[ui]2[fd]|[ui]l2[fd]|l2[fd])\w*|__\w*[sd]f[23]?|"
                         r"__ieee754_\w+|__kernel_\w+|__(sin|cos|tan|sqrt|floor|ceil|fmod)\w*|"
                         r"(sin|cos|tan|sqrt|floor|ceil|fmod)[fl]?)$")
INT_NAMES = re.compile(r"^(__aeabi_(u?i|u?l)(div|mod|divmod)\w*|__aeabi_(llsl|llsr|lasr|lmul|u?lcmp)|"
                       r"__(u?div|u?mod|u?divmod)[sd]i[34]|__clz\w*|__ctz\w*|__gnu_\w*div\w*)$")
DOMINATING = ["float", "gc", "native", "sched"]
SHOWN = DOMINATING + ["alloc", "interp", "jit", "vm", "code"]
GOAL_MEAN = 5.0
GOAL_EACH = 5.0
FLOOR = 1.5


def group_of(path, name, source):
    if path is None:
        if FLOAT_NAMES.match(name):
            return "float"
        return "vm" if INT_NAMES.match(name) else "native"
    rel = os.path.relpath(os.path.normpath(path), source)
    if rel.startswith(".."):
        # Headers of the toolchain (libstdc++ templates) go with the VM.
        return "vm"
    for group, prefixes in GROUPS:
        if any(rel.startswith(p) for p in prefixes):
            return group
    return "vm"


def text_segments(path):
    """The executable segments of an ELF file: [(start, end)]."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"\x7fELF":
        sys.exit("jitbench: %s is no ELF file" % path)
    wide = data[4] == 2
    endian = "<" if data[5] == 1 else ">"
    if wide:
        phoff, = struct.unpack_from(endian + "Q", data, 0x20)
        phentsize, phnum = struct.unpack_from(endian + "HH", data, 0x36)
    else:
        phoff, = struct.unpack_from(endian + "I", data, 0x1C)
        phentsize, phnum = struct.unpack_from(endian + "HH", data, 0x2A)
    segments = []
    for i in range(phnum):
        off = phoff + i * phentsize
        if wide:
            ptype, flags, _, vaddr, _, _, memsz = struct.unpack_from(endian + "IIQQQQQ", data, off)
        else:
            ptype, _, vaddr, _, _, memsz, flags = struct.unpack_from(endian + "IIIIIII", data, off)
        if ptype == 1 and flags & 1 and memsz:
            segments.append((vaddr, vaddr + memsz))
    return segments


def write_ranges(nm, vm, source, out):
    """Writes the plugin's ranges file for the VM program: its executable
    segments cut at every function, each piece in its function's group,
    the pieces between functions in "vm"."""
    listing = subprocess.run([nm, "-S", "-l", "--defined-only", vm], capture_output=True, text=True)
    if listing.returncode != 0:
        sys.exit("jitbench: %s %s: %s" % (nm, vm, listing.stderr.strip()))
    functions = []
    for line in listing.stdout.splitlines():
        where = None
        if "\t" in line:
            line, where = line.split("\t", 1)
            where = where.rsplit(":", 1)[0]
        fields = line.split()
        if len(fields) != 4 or fields[2] not in "tTwW":
            continue
        start, size = int(fields[0], 16), int(fields[1], 16)
        if size:
            functions.append((start & ~1, (start & ~1) + size, group_of(where, fields[3], source)))
    functions.sort()
    pieces = []
    for seg_start, seg_end in text_segments(vm):
        at = seg_start
        for start, end, group in functions:
            if end <= seg_start or start >= seg_end:
                continue
            start, end = max(start, at), min(end, seg_end)
            if start > at:
                pieces.append((at, start, "vm"))
            if end > start:
                pieces.append((start, end, group))
                at = end
        if at < seg_end:
            pieces.append((at, seg_end, "vm"))
    with open(out, "w") as f:
        for start, end, group in pieces:
            f.write("%x %x %s\n" % (start, end, group))


class Run:
    def __init__(self, total, blocks, groups, moves):
        self.total = total
        self.blocks = blocks
        self.groups = groups
        self.moves = moves


def last_words(err, lines=3):
    """The last lines of a failed run's standard error, for its report: a
    guest killed by a signal ends with qemu's "uncaught target signal" line
    (a process with no such line was qemu itself dying), a VM error with
    its own message."""
    tail = [line for line in err.splitlines() if line.strip()][-lines:]
    return "".join("\n    " + line for line in tail)


def run_counted(args, ranges, program, arg, compiled):
    """One run under the counter; a Run, or a string saying what failed."""
    name, _, _, heap, _ = program
    # The launcher's options, then the VM's.
    options = ["--jit-stats"] if compiled else []
    if heap:
        options += ["--memory", str(heap)]
    options.append("+UseCompiler" if compiled else "-int")
    qemu, vm = args.vm
    with tempfile.TemporaryDirectory() as tmp:
        log = os.path.join(tmp, "icount.log")
        counter = [qemu, "-plugin", "%s,ranges=%s" % (args.plugin, ranges), "-d", "plugin", "-D", log]
        cmd = counter + [vm] + options + [args.jar, "bench." + name, arg]
        env = dict(os.environ, QEMU_CPU="arm926")
        done = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
        text = open(log).read() if os.path.exists(log) else ""
    label = "%s %s %s" % (name, arg, "compiled" if compiled else "interpreted")
    err = done.stderr.decode("utf-8", "replace")
    # A compiled run that compiled nothing ends with status 3 (--jit-stats).
    nothing = compiled and done.returncode == 3 and "jit: nothing compiled" in err
    if done.returncode != 0 and not nothing:
        return "%s: exit status %d%s" % (label, done.returncode, last_words(err))
    with open(os.path.join(args.expected, "%s_%s.txt" % (name, arg)), "rb") as f:
        expected = f.read()
    if done.stdout != expected:
        return "%s: output differs from HotSpot's: %s" % (label, first_difference(expected, done.stdout))
    total = re.search(r"^icount: (\d+) guest instructions$", text, re.M)
    blocks = re.search(r"^icount: (\d+) blocks translated$", text, re.M)
    if not total or not blocks:
        return "%s: no instruction count" % label
    groups = {g: int(n) for n, g in re.findall(r"^icount: (\d+) guest instructions in (\S+)$", text, re.M)}
    moves = re.search(r"^jit: (\d+) frames moved into compiled code at a yield point", err, re.M)
    return Run(int(total.group(1)), int(blocks.group(1)), groups, int(moves.group(1)) if moves else 0)


def main():
    ap = argparse.ArgumentParser(usage=USAGE)
    ap.add_argument("--programs", required=True)
    ap.add_argument("--jar", required=True)
    ap.add_argument("--expected", required=True)
    ap.add_argument("--plugin", required=True)
    ap.add_argument("--nm", required=True)
    ap.add_argument("--source", required=True)
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--only", action="append", default=[])
    ap.add_argument("--host-tree")
    ap.add_argument("--cmake", default="cmake")
    ap.add_argument("vm", nargs=2, metavar="QEMU VM")
    args = ap.parse_args()

    programs = read_programs(args.programs)
    if args.only:
        unknown = set(args.only) - {p[0] for p in programs}
        if unknown:
            sys.exit("jitbench: no program %s in %s" % (", ".join(sorted(unknown)), args.programs))
        programs = [p for p in programs if p[0] in args.only]
    if args.host_tree:
        built = subprocess.run([args.cmake, "--build", args.host_tree, "--target", "jitbench_hotspot_outputs"],
                               stdout=subprocess.DEVNULL)
        if built.returncode != 0:
            sys.exit("jitbench: the host tree %s could not write HotSpot's outputs" % args.host_tree)

    with tempfile.TemporaryDirectory() as tmp:
        ranges = os.path.join(tmp, "ranges")
        write_ranges(args.nm, args.vm[1], os.path.abspath(args.source), ranges)
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            futures = {}
            for program in programs:
                for arg in (program[4], "0"):
                    for compiled in (False, True):
                        futures[(program[0], arg, compiled)] = pool.submit(run_counted, args, ranges, program,
                                                                            arg, compiled)
            results = {key: f.result() for key, f in futures.items()}

    failed = [r for r in results.values() if isinstance(r, str)]
    for why in failed:
        print("jitbench: " + why)
    header = "%-11s %8s %14s %13s %6s %7s %7s %5s " % ("program", "argument", "-int", "compiled", "ratio", "blocks",
                                                       "blocks", "moves")
    header += " ".join("%6s" % g for g in DOMINATING) + " %6s " % "dom" + " ".join("%6s" % g for g in SHOWN[4:])
    print(header)
    print("%-11s %8s %14s %13s %6s %7s %7s %5s" % ("", "", "", "", "", "-int", "comp", ""))
    ratios = []
    short_of_goal = []
    for program in programs:
        name, counted = program[0], program[4]
        runs = [results[(name, a, c)] for a in (counted, "0") for c in (False, True)]
        if any(isinstance(r, str) for r in runs):
            print("%-11s %8s (failed)" % (name, counted))
            continue
        interp, comp, interp0, comp0 = runs
        n_int = interp.total - interp0.total
        n_comp = comp.total - comp0.total
        ratio = n_int / n_comp if n_comp > 0 else float("inf")
        ratios.append(ratio)
        shares = {}
        inside = 0
        for g in SHOWN[:-1]:
            net = comp.groups.get(g, 0) - comp0.groups.get(g, 0)
            inside += net
            shares[g] = 100.0 * net / n_comp if n_comp > 0 else 0.0
        shares["code"] = 100.0 * (n_comp - inside) / n_comp if n_comp > 0 else 0.0
        dominated = sum(shares[g] for g in DOMINATING)
        line = "%-11s %8s %14d %13d %5.2fx %7d %7d %5d " % (name, counted, n_int, n_comp, ratio, interp.blocks,
                                                             comp.blocks, comp.moves)
        line += " ".join("%5.1f%%" % shares[g] for g in DOMINATING)
        line += " %5.1f%%%s " % (dominated, "*" if dominated > 50 else " ")
        line += " ".join("%5.1f%%" % shares[g] for g in SHOWN[4:])
        print(line)
        if ratio < FLOOR:
            short_of_goal.append("%s %.2fx is below %.1fx" % (name, ratio, FLOOR))
        elif ratio < GOAL_EACH and dominated <= 50:
            short_of_goal.append("%s %.2fx is below %.0fx and not dominated" % (name, ratio, GOAL_EACH))
    if ratios:
        mean = math.exp(sum(math.log(r) for r in ratios) / len(ratios))
        print("geometric mean of %d ratios: %.2fx (goal %.0fx)" % (len(ratios), mean, GOAL_MEAN))
        if mean < GOAL_MEAN:
            short_of_goal.append("the geometric mean %.2fx is below %.0fx" % (mean, GOAL_MEAN))
    print("(guest instructions at the counted argument minus those at 0; ratio -int / compiled; blocks translated"
          " in the counted runs; moves: frames moved into compiled code at a yield point; shares of the compiled"
          " count; * dominated: float + gc + native + sched above 50%)")
    for why in short_of_goal:
        print("short of the goal: " + why)
    if not short_of_goal and not failed:
        print("goal met")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
