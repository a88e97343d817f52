#!/usr/bin/env python3
"""Both UTF-16 <-> UTF-8 converters of the system against Python's codec.

  utf8_differential.py UTF_CONVERT

For seeded random well-formed BMP texts (no surrogates; lengths and ranges
varied so that every form and boundary occurs), asks one UTF_CONVERT process
for `to-utf8` of each UTF-16LE text and `to-utf16` of Python's UTF-8 of it,
and compares each result with Python's. Prints each text that differs with
its first differing offset, then "N differences".
"""
import random
import subprocess
import sys

RANGES = [(0x0000, 0x007F), (0x0080, 0x07FF), (0x0800, 0xD7FF), (0xE000, 0xFFFF)]
EDGES = [0x00, 0x7F, 0x80, 0x7FF, 0x800, 0xD7FF, 0xE000, 0xFFFD, 0xFFFF]


def random_text(rng, length):
    chars = []
    for _ in range(length):
        if rng.random() < 0.1:
            chars.append(rng.choice(EDGES))
        else:
            lo, hi = rng.choice(RANGES)
            chars.append(rng.randint(lo, hi))
    return "".join(map(chr, chars))


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return i
    return min(len(a), len(b))


def answers(program, requests):
    """UTF_CONVERT's answer to each (mode, bytes) request: its result's bytes,
    or the error text it gave (a str)."""
    given = b"".join(b"%s %d\n" % (mode.encode(), len(data)) + data for mode, data in requests)
    out = subprocess.run([program], input=given, stdout=subprocess.PIPE, check=False).stdout
    got = []
    at = 0
    for _ in requests:
        end = out.find(b"\n", at)
        if end < 0:
            got.append("no answer")
            continue
        head = out[at:end].decode("ascii", "replace")
        at = end + 1
        if head.startswith("ok "):
            size = int(head[3:])
            got.append(out[at:at + size])
            at += size
        else:
            got.append(head)
    return got


def main():
    program = sys.argv[1]
    rng = random.Random(1150)
    cases = []
    for n in range(60):
        text = random_text(rng, rng.choice([0, 1, 2, 3, 17, 1000, 40000]))
        utf8 = text.encode("utf-8")
        utf16 = text.encode("utf-16-le")
        cases += [(n, len(text), "to-utf8", utf16, utf8), (n, len(text), "to-utf16", utf8, utf16)]
    differences = 0
    for (n, length, mode, _, want), got in zip(cases, answers(program, [(c[2], c[3]) for c in cases])):
        if got != want:
            differences += 1
            if isinstance(got, str):
                print("text %d (%d chars), %s: %s" % (n, length, mode, got[:100]))
            else:
                print("text %d (%d chars), %s: first difference at byte %d"
                      % (n, length, mode, first_difference(got, want)))
    print("%d differences" % differences)
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
