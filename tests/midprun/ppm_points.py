#!/usr/bin/env python3
"""Checks a binary PPM screenshot against hand-computed checkpoints.

    ppm_points.py FILE WIDTH HEIGHT X,Y=RRGGBB...

The file must be a WIDTH x HEIGHT P6 image of maxval 255; each checkpoint
names a pixel and the colour it must have (as the screenshot writes it: the
screen's 5- and 6-bit channels unscaled, so white is f8fcf8 or f8f8f8 as
the graphics code maps it). Every differing checkpoint is printed; the exit
status is 1 when any differs or the file is not such an image.
"""
import sys


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    at = 0
    while len(fields) < 4:
        while at < len(data) and data[at:at + 1].isspace():
            at += 1
        start = at
        while at < len(data) and not data[at:at + 1].isspace():
            at += 1
        if start == at:
            raise ValueError("truncated header")
        fields.append(data[start:at])
    if fields[0] != b"P6" or fields[3] != b"255":
        raise ValueError("not a binary PPM of maxval 255")
    width, height = int(fields[1]), int(fields[2])
    body = data[at + 1:]
    if len(body) != width * height * 3:
        raise ValueError("%d bytes of pixels, expected %d" % (len(body), width * height * 3))
    return width, height, body


def main(argv):
    if len(argv) < 4:
        print(__doc__.strip().splitlines()[2].strip())
        return 2
    path, width, height = argv[1], int(argv[2]), int(argv[3])
    try:
        w, h, body = read_ppm(path)
    except (OSError, ValueError) as e:
        print("%s: %s" % (path, e))
        return 1
    if (w, h) != (width, height):
        print("%s: %d x %d, expected %d x %d" % (path, w, h, width, height))
        return 1
    failed = 0
    for point in argv[4:]:
        where, colour = point.split("=")
        x, y = (int(v) for v in where.split(","))
        at = (y * w + x) * 3
        have = body[at:at + 3].hex()
        if have != colour.lower():
            print("%s: pixel (%d, %d) is %s, expected %s" % (path, x, y, have, colour.lower()))
            failed += 1
    if failed == 0:
        print("%d checkpoints as expected" % (len(argv) - 4))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
