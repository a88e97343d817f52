#!/usr/bin/env python3
"""Records and checks the order of the launchers' start-up functions.

  start_order.py record --tree DIR --out FILE
  start_order.py check --binary FILE --order FILE

On a virtual machine the first touch of every page of a process costs a
trap to the hypervisor, a few microseconds even for a page of code already
in the page cache and mapped in advance. The empty run of a launcher
executes about 650 functions, some 170 KB of code, scattered over some 120
of the 240 pages of its code when they lie in source order. The launchers
are linked with their functions in their own sections and LLVM's linker
lays the functions named by FILE first, in its order, so that the start's
code fills about 45 pages.

record: runs `valgrind --tool=lackey --trace-mem=yes` over the empty run
(bench.Empty of DIR/java/bench.jar) of DIR/tools/vmrun/vmrun-test, then of
DIR/tools/vmrun/vmrun, maps every executed address to the function that
holds it (nm's table of the program) and writes the functions in the order
of their first execution, vmrun-test's first and then those only vmrun
ran. Needs valgrind.

check: fails when more than a fifth of the listed names are functions the
program no longer defines (the list is stale: record it again), or when the
listed functions the program defines do not lie together (the linker did
not follow the list: each one compiled into its own section and the list
handed to the linker are both needed).
"""
import argparse
import bisect
import os
import subprocess
import sys
import tempfile

TEXT_TYPES = "tTwW"
# The largest share of listed names that may be missing from the program.
STALE_SHARE = 0.2
# Room between the laid-out functions beyond their own sizes: alignment
# padding (16 bytes at most each) and the start file's code around _start.
PADDING_PER_FUNCTION = 16
SLACK = 4096


def functions(binary):
    """(address, size, name) of every defined function of the program, by
    address."""
    out = subprocess.run(["nm", "-S", "--defined-only", binary], check=True,
                         stdout=subprocess.PIPE, text=True).stdout
    found = []
    for line in out.splitlines():
        words = line.split(None, 3)
        if len(words) == 4 and words[2] in TEXT_TYPES:
            found.append((int(words[0], 16), int(words[1], 16), words[3]))
    found.sort()
    return found


def first_executed(binary, args):
    """The program's functions in the order the run first executes them."""
    table = functions(binary)
    starts = [f[0] for f in table]
    with tempfile.TemporaryDirectory() as scratch:
        log = os.path.join(scratch, "lackey.txt")
        subprocess.run(["valgrind", "--tool=lackey", "--trace-mem=yes", "--log-file=" + log, binary] + args,
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        order, seen = [], set()
        with open(log) as fh:
            for line in fh:
                if not line.startswith("I "):
                    continue
                address = int(line[3:].split(",", 1)[0], 16)
                i = bisect.bisect_right(starts, address) - 1
                if i < 0 or i in seen or address >= table[i][0] + table[i][1]:
                    continue
                seen.add(i)
                order.append(table[i][2])
    return order


def record(args):
    jar = os.path.join(args.tree, "java", "bench.jar")
    names, listed = [], set()
    for launcher in ("vmrun-test", "vmrun"):
        for name in first_executed(os.path.join(args.tree, "tools", "vmrun", launcher), [jar, "bench.Empty"]):
            if name not in listed:
                listed.add(name)
                names.append(name)
    with open(args.out, "w") as fh:
        fh.write("# The launchers' start-up functions in the order of their first execution:\n"
                 "# written by tools/start_order.py record (see there); the linker lays them first.\n")
        fh.write("\n".join(names) + "\n")
    print("%d functions" % len(names))
    return 0


def check(args):
    with open(args.order) as fh:
        listed = [line.strip() for line in fh if line.strip() and not line.startswith("#")]
    table = functions(args.binary)
    defined = {f[2] for f in table}
    missing = [name for name in listed if name not in defined]
    if not listed or len(missing) > STALE_SHARE * len(listed):
        print("start_order: %d of %d listed functions are not in %s; record the list again:"
              " tools/start_order.py record --tree <tree> --out %s"
              % (len(missing), len(listed), args.binary, args.order), file=sys.stderr)
        for name in missing[:10]:
            print("  missing: " + name, file=sys.stderr)
        return 1
    wanted = set(listed)
    laid = [f for f in table if f[2] in wanted]
    span = max(a + s for a, s, _ in laid) - min(a for a, _, _ in laid)
    size = sum(s for _, s, _ in laid)
    room = size + PADDING_PER_FUNCTION * len(laid) + SLACK
    print("%d listed, %d missing; %d functions of %d bytes laid over %d bytes"
          % (len(listed), len(missing), len(laid), size, span))
    if span > room:
        print("start_order: the listed functions of %s spread over %d bytes, more than the %d their"
              " sizes and padding take: the linker did not lay them together" % (args.binary, span, room),
              file=sys.stderr)
        return 1
    return 0


def main():
    ap = argparse.ArgumentParser()
    sub = ap.add_subparsers(dest="command", required=True)
    rec = sub.add_parser("record")
    rec.add_argument("--tree", required=True)
    rec.add_argument("--out", required=True)
    chk = sub.add_parser("check")
    chk.add_argument("--binary", required=True)
    chk.add_argument("--order", required=True)
    args = ap.parse_args()
    return record(args) if args.command == "record" else check(args)


if __name__ == "__main__":
    sys.exit(main())
