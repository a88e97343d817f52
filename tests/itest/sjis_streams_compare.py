#!/usr/bin/env python3
"""The Shift_JIS streams program against the text service's mapping dump,
or against HotSpot's run of it.

  sjis_streams_compare.py --dump DUMP-COMMAND... [--save FILE] -- VM-COMMAND...
  sjis_streams_compare.py --hotspot FILE -- VM-COMMAND...
  sjis_streams_compare.py --hotspot FILE --streams FILE

With --dump it runs the dump (sjis_dump) and the program (tests.ShiftJisStreams
on the VM), turns each dump line into what the streams must print (a dropped
input "-" reads as FFFD or encodes as 3F, a lead at the end as FFFD, a lone
lead as FFFD before its follower), prints the first differences and
"N differences in M lines".

With --hotspot it compares the program's lines with HotSpot's ("SJIS" of the
JDK) and accepts the cells where the two differ by design, counting them:
  trail alone   a lead and a trail byte that form no char: the VM reads one
                U+FFFD for the pair, HotSpot U+FFFD for the lead and then
                the trail byte as a char of its own
  held high     a high surrogate written alone: HotSpot's writer keeps it
                for the low one that may follow, the VM writes '?'
and prints "N differences beyond the listed cells (T trail alone, H held
high)". Either way it exits 1 on any difference.

The program's lines come from its run or, with --streams, from a file that
a run with --save wrote: the build runs the program once for both
comparisons. --save removes FILE first and writes it only when the program
ran to its end.
"""
import os
import subprocess
import sys


def expected(line):
    parts = line.split()
    if parts[-1] == "-":
        parts[-1] = "FFFD" if parts[0] == "d" else "3F"
    elif parts[-1] == "lead":
        parts[-1] = "FFFD"
    elif len(parts) >= 2 and parts[-2] == "lone":
        parts[-2] = "FFFD"
    return " ".join(parts)


def run(command):
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=False)
    if result.returncode != 0:
        sys.exit("%s exited with %d" % (command[0], result.returncode))
    return result.stdout.decode("ascii").splitlines()


def report(i, want, got, differences):
    if differences <= 10:
        print("line %d: expected %s, got %s" % (i + 1, want, got))


def against_dump(dump, streams):
    differences = 0
    for i in range(max(len(dump), len(streams))):
        want = expected(dump[i]) if i < len(dump) else "(none)"
        got = streams[i] if i < len(streams) else "(none)"
        if want != got:
            differences += 1
            report(i, want, got, differences)
    print("%d differences in %d lines" % (differences, len(dump)))
    return differences


def against_hotspot(hotspot, streams):
    singles = {}
    for line in streams:
        parts = line.split()
        if parts[0] == "d" and len(parts) == 3:
            singles[parts[1]] = parts[2]
    differences = trail_alone = held_high = 0
    for i in range(max(len(hotspot), len(streams))):
        theirs = hotspot[i] if i < len(hotspot) else "(none)"
        ours = streams[i] if i < len(streams) else "(none)"
        if theirs == ours:
            continue
        a, b = ours.split(), theirs.split()
        if (a[0] == "d" and len(a) == 4 and a[3] == "FFFD" and b[:4] == a and len(b) == 5
                and singles.get(a[2]) == b[4]):
            trail_alone += 1
        elif a[0] == "e" and a[2:] == ["3F"] and b == a[:2] and 0xD800 <= int(a[1], 16) <= 0xDBFF:
            held_high += 1
        else:
            differences += 1
            report(i, theirs, ours, differences)
    print("%d differences beyond the listed cells (%d trail alone, %d held high)"
          % (differences, trail_alone, held_high))
    return differences


def option(args, name):
    """The value after `name` in args (removing both), or None."""
    if name not in args:
        return None
    at = args.index(name)
    value = args[at + 1]
    del args[at:at + 2]
    return value


def main():
    args = sys.argv[1:]
    saved = option(args, "--streams")
    save = option(args, "--save")
    if saved is None and "--" not in args or not ("--dump" in args or "--hotspot" in args):
        sys.exit(__doc__)
    if saved is not None:
        split = len(args)
        with open(saved, encoding="ascii") as fh:
            streams = fh.read().splitlines()
    else:
        split = args.index("--")
        if save is not None and os.path.exists(save):
            os.remove(save)
        streams = run(args[split + 1:])
        if save is not None:
            with open(save, "w", encoding="ascii") as fh:
                fh.write("".join(line + "\n" for line in streams))
    if args[0] == "--hotspot":
        with open(args[1], encoding="ascii") as fh:
            differences = against_hotspot(fh.read().splitlines(), streams)
    else:
        differences = against_dump(run(args[1:split]), streams)
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
