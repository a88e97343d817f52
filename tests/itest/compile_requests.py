#!/usr/bin/env python3
"""Checks the compile requests a program's run makes.

  compile_requests.py --class CLASS --expected FILE -- VM...

Runs VM... (a launcher with --jit-requests among its arguments) and keeps
of its standard output the program's own lines and the compile requests
of methods of CLASS ("compile request CLASS.<name><descriptor> bci <n>");
the requests of other classes (the class library's) are dropped wherever
they stand: a native the program's output calls is requested at its call,
inside the line being written. The kept
lines must equal FILE; otherwise the first difference is printed and the
status is 1. Prints "ok" when they are equal.
"""
import argparse
import re
import subprocess
import sys

REQUEST = "compile request "
ANY_REQUEST = re.compile(r"compile request ([^\s.]+)\.\S+ bci \d+\n")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--class", dest="cls", required=True)
    ap.add_argument("--expected", required=True)
    ap.add_argument("vm", nargs="+")
    args = ap.parse_args()
    run = subprocess.run(args.vm, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if run.returncode != 0:
        print("FAIL: %s exited with %d\n%s" % (" ".join(args.vm), run.returncode, run.stderr[-2000:]))
        return 1
    kept = ANY_REQUEST.sub(lambda m: m.group(0) if m.group(1) == args.cls else "", run.stdout).splitlines()
    with open(args.expected) as f:
        expected = f.read().splitlines()
    if kept == expected:
        print("ok")
        return 0
    for i in range(max(len(kept), len(expected))):
        got = kept[i] if i < len(kept) else "(nothing)"
        want = expected[i] if i < len(expected) else "(nothing)"
        if got != want:
            print("FAIL: line %d: got %r, expected %r" % (i + 1, got, want))
            break
    print("kept output:\n" + "\n".join(kept))
    return 1


if __name__ == "__main__":
    sys.exit(main())
