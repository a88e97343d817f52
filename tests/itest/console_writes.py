#!/usr/bin/env python3
"""Counts the console's write calls and shows how its output interleaves.

Usage: console_writes.py LINES -- <command...>

Runs the command (tests.ConsoleWrites LINES) under strace with standard
output and standard error joined in one pipe, as a terminal shows them.
The console (descriptor 1) may make at most one write call per line of
the joined output, plus one for each of the program's points that write
out an open line (flush, the trace, a printed stack trace, the exit).
Prints "console writes: at most one per line" or the counts, then the
joined output from the line "== interleaving" on, with the collector's
numbers and addresses replaced by "#". Exits 1 on too many writes, 2 when
the command cannot run under strace.
"""
import re
import subprocess
import sys

from traced_run import traced_run

OPEN_LINE_POINTS = 4
WRITE = re.compile(r"^\d+\s+write\((\d+),")
NUMBER = re.compile(r"0x[0-9a-f]+|\d+")
COLLECTOR = re.compile(r"^(\[(young|full ) GC|Heap 0x|RepotFinalization)")


def main():
    if len(sys.argv) < 4 or sys.argv[2] != "--":
        print(__doc__, file=sys.stderr)
        return 2
    lines = int(sys.argv[1])
    run, log = traced_run("write", sys.argv[3:], stderr=subprocess.STDOUT)
    calls = [WRITE.match(line) for line in log]
    if not calls or run.returncode not in (0, 1):
        print(f"strace run failed with status {run.returncode}", file=sys.stderr)
        return 2
    console_writes = sum(1 for m in calls if m and m.group(1) == "1")
    joined = run.stdout.decode("latin-1").split("\n")
    if console_writes > len(joined) + OPEN_LINE_POINTS or len(joined) < lines:
        print(f"console writes: {console_writes} for {len(joined)} lines")
        return 1
    print("console writes: at most one per line")
    start = joined.index("== interleaving") if "== interleaving" in joined else 0
    for line in joined[start:]:
        print(NUMBER.sub("#", line) if COLLECTOR.match(line) else line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
