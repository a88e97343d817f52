#!/usr/bin/env python3
"""Checks that programs run the interpreter loop compiled with the profile.

  profiled_loop_check.py --nm PATH --profiled OBJECT... --plain OBJECT...
                         -- PROGRAM...

The loop is the largest function of the profiled unit's objects. The
loop library's own objects (--plain) hold the same function compiled
without the profile, which a program gets instead where the profiled
objects do not come first on its link line. So the function's size in
each program must be its size in the profiled objects, and the two
compiles' sizes must differ (else the check could not tell them apart).
Each finding is one line on standard error; exit 1 when there are any.
"""
import argparse
import subprocess
import sys


def function_sizes(nm, path):
    """{name: size} of the functions that the file defines."""
    out = subprocess.run([nm, "--print-size", "--defined-only", path], stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, text=True, check=True).stdout
    sizes = {}
    for line in out.splitlines():
        fields = line.split()
        if len(fields) == 4 and fields[2] in "tT":
            sizes[fields[3]] = int(fields[1], 16)
    return sizes


def sizes_of(nm, paths):
    sizes = {}
    for path in paths:
        sizes.update(function_sizes(nm, path))
    return sizes


def main():
    ap = argparse.ArgumentParser(usage=__doc__.split("\n\n")[1].strip())
    ap.add_argument("--nm", required=True)
    ap.add_argument("--profiled", nargs="+", required=True)
    ap.add_argument("--plain", nargs="+", required=True)
    ap.add_argument("programs", nargs="+")
    args = ap.parse_args()

    profiled = sizes_of(args.nm, args.profiled)
    if not profiled:
        print("the profiled objects define no function", file=sys.stderr)
        return 1
    loop = max(profiled, key=profiled.get)
    plain = sizes_of(args.nm, args.plain).get(loop)
    findings = []
    if plain is None:
        findings.append("%s: not defined by the loop library's objects" % loop)
    elif plain == profiled[loop]:
        findings.append("%s: %d bytes with the profile and without it: the programs' copy cannot tell them apart"
                        % (loop, plain))
    for program in args.programs:
        size = function_sizes(args.nm, program).get(loop)
        if size != profiled[loop]:
            findings.append("%s: %s has %s bytes, the profiled loop %d%s" %
                            (program, loop, size, profiled[loop],
                             " (the loop without the profile)" if size == plain else ""))
    for finding in findings:
        print(finding, file=sys.stderr)
    print("%s: %d bytes with the profile, %s without; %d programs, %d findings" %
          (loop, profiled[loop], plain, len(args.programs), len(findings)))
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
