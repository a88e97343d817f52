#!/usr/bin/env python3
"""Runs a command and compares the lines it prints, without midprun's
"event" and "result" lines, with a golden file.

  table_check.py GOLDEN COMMAND [ARGS...]

Prints "N lines as expected" and exits 0 when they are equal; else names
the first differing line (number, expected, got) and exits 1.
"""
import subprocess
import sys


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: table_check.py GOLDEN COMMAND [ARGS...]")
    with open(sys.argv[1], encoding="utf-8") as f:
        want = f.read().splitlines()
    run = subprocess.run(sys.argv[2:], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    got = [l for l in run.stdout.splitlines() if not l.startswith(("event ", "result "))]
    for i in range(max(len(want), len(got))):
        w = want[i] if i < len(want) else "(end)"
        g = got[i] if i < len(got) else "(end)"
        if w != g:
            print("line %d differs\n  expected: %s\n  got:      %s" % (i + 1, w, g))
            sys.exit(1)
    print("%d lines as expected" % len(got))


if __name__ == "__main__":
    main()
