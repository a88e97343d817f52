#!/usr/bin/env python3
"""Writes the expected output of tests.FloatText from a run of it.

Usage: float_text_oracle.py <run> <expected> [<run> <expected>...]

Each line "D <bits> <text>" (a double's 64 bits as a signed decimal) or
"F <bits> <text>" (a float's 32) of a run (HotSpot's) is written to the
expected file with the text this oracle derives from the bits by the
definition, in exact integer arithmetic: among the decimals that round to
the value, those of the fewest digits (one or two digits when one would
do), the closest, the even one on a tie; plain for 1e-3 <= |x| < 1e7, else
"d.dddE-n". Other lines are copied unchanged. The VM's run must print the
expected file exactly. Exits 1 when a run holds no checked line.

Every value lies between its neighbours' midpoints lo and hi; with all
three as integers over one power of two, a decimal d * 10^-p is tested
against them by cross-multiplication alone. The host's shortest repr of
the value proposes the digit count; the count is taken only when the
exact test finds decimals of that length and none one digit shorter (a
decimal of n digits is one of n + 1 too, so none shorter exists either).
"""
import math
import os
import struct
import sys

FORMATS = {"D": (64, 52, 11), "F": (32, 23, 8)}
POW10 = [10**k for k in range(400)]


def pow10(k):
    return POW10[k] if k < len(POW10) else 10**k


def parts(exponent, fraction, mant, expw):
    """The real of an exponent and fraction field as (M, q): M * 2^q."""
    bias = (1 << (expw - 1)) - 1
    if exponent == 0:
        return fraction, 1 - bias - mant
    return fraction | (1 << mant), exponent - bias - mant


class Value:
    """A positive value v and its rounding interval [lo, hi] as LO, V, HI
    times 2^s, for decimals to be tested against exactly."""

    def __init__(self, magnitude, mant, expw):
        mask = (1 << mant) - 1

        def real(m):
            return parts(m >> mant, m & mask, mant, expw)

        below, here, above = real(magnitude - 1), real(magnitude), real(magnitude + 1)
        q0 = min(below[1], here[1], above[1])

        def scaled(p):
            return p[0] << (p[1] - q0)

        b, h, a = scaled(below), scaled(here), scaled(above)
        self.lo, self.v, self.hi = b + h, 2 * h, h + a
        self.s = q0 - 1

    def scaled(self, p):
        """(LO', V', HI', den): the bounds times 10^p over a common den."""
        lo, v, hi, den = self.lo, self.v, self.hi, 1
        if self.s >= 0:
            lo, v, hi = lo << self.s, v << self.s, hi << self.s
        else:
            den <<= -self.s
        if p >= 0:
            t = pow10(p)
            lo, v, hi = lo * t, v * t, hi * t
        else:
            den *= pow10(-p)
        return lo, v, hi, den

    def at_least_power(self, e):
        """v >= 10^e."""
        _, v, _, den = self.scaled(-e)
        return v >= den

    def candidates(self, length, e, inclusive):
        """The decimals of the given digit count (as integers d, the value
        being d * 10^(e + 1 - length)) that round to v."""
        lo, v, hi, den = self.scaled(length - 1 - e)
        base = v // den
        found = []
        for d in (base, base + 1):
            x = d * den
            if d > 0 and ((lo <= x <= hi) if inclusive else (lo < x < hi)):
                found.append((abs(x - v), d % 2, d))
        return found


def floor_log10(value, host):
    e = math.floor(math.log10(host))
    while value.at_least_power(e + 1):
        e += 1
    while not value.at_least_power(e):
        e -= 1
    return e


def proposed_length(kind, host):
    """The digit count of the host's shortest text of the value."""
    if kind == "D":
        mantissa = repr(host).split("e")[0]
    else:
        mantissa = None
        for n in range(1, 10):
            text = "%.*e" % (n - 1, host)
            try:
                same = struct.unpack(">f", struct.pack(">f", float(text)))[0] == host
            except OverflowError:  # beyond the largest float
                same = False
            if same:
                mantissa = text.split("e")[0]
                break
        if mantissa is None:
            return 1
    digits = mantissa.replace(".", "").lstrip("0").rstrip("0")
    return max(len(digits), 1)


def text_of(kind, bits):
    width, mant, expw = FORMATS[kind]
    bits &= (1 << width) - 1
    sign = bits >> (width - 1)
    exponent = (bits >> mant) & ((1 << expw) - 1)
    fraction = bits & ((1 << mant) - 1)
    if exponent == (1 << expw) - 1:
        return "NaN" if fraction else ("-Infinity" if sign else "Infinity")
    if exponent == 0 and fraction == 0:
        return "-0.0" if sign else "0.0"
    magnitude = bits & ((1 << (width - 1)) - 1)
    host = struct.unpack(">d", struct.pack(">Q", magnitude))[0] if kind == "D" else \
        struct.unpack(">f", struct.pack(">I", magnitude))[0]
    value = Value(magnitude, mant, expw)
    inclusive = (fraction & 1) == 0
    E = floor_log10(value, host)

    length = proposed_length(kind, host)
    if not (value.candidates(length, E, inclusive) and (length == 1 or not value.candidates(length - 1, E, inclusive))):
        length = 1
        while not value.candidates(length, E, inclusive):
            length += 1
    if length == 1:
        length = 2
    d = min(value.candidates(length, E, inclusive))[2]
    text = str(d).rstrip("0") or "0"
    k = E + 1 + (len(str(d)) - length)
    return ("-" if sign else "") + java_format(text, k)


def java_format(digits, k):
    if 0 < k <= 7:
        whole = (digits + "0" * k)[:k]
        rest = digits[k:] or "0"
        return whole + "." + rest
    if -3 < k <= 0:
        return "0." + "0" * (-k) + digits
    return digits[0] + "." + (digits[1:] or "0") + "E" + str(k - 1)


def expected_lines(lines, memo):
    checked = 0
    for line in lines:
        parts_ = line.split(" ")
        if len(parts_) >= 3 and parts_[0] in FORMATS:
            checked += 1
            key = (parts_[0], parts_[1])
            if key not in memo:
                memo[key] = text_of(parts_[0], int(parts_[1]))
            line = "%s %s %s" % (parts_[0], parts_[1], memo[key])
        yield line
    if checked == 0:
        raise ValueError("no checked line")


def main():
    args = sys.argv[1:]
    if not args or len(args) % 2:
        sys.exit("usage: float_text_oracle.py <run> <expected> [<run> <expected>...]")
    memo = {}
    for run, expected in zip(args[0::2], args[1::2]):
        with open(run, encoding="utf-8") as f:
            lines = f.read().splitlines()
        try:
            text = "".join(line + "\n" for line in expected_lines(lines, memo))
        except ValueError as e:
            sys.stderr.write("%s: %s\n" % (run, e))
            return 1
        with open(expected + ".tmp", "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
        os.replace(expected + ".tmp", expected)
    return 0


if __name__ == "__main__":
    sys.exit(main())
