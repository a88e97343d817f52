#!/usr/bin/env python3
"""Checks a binary PPM screenshot against hand-computed checkpoints and,
when given, a reviewed golden picture.

    ppm_points.py FILE WIDTH HEIGHT [--golden GOLDEN.png] X,Y=RRGGBB...

The file must be a WIDTH x HEIGHT P6 image of maxval 255; each checkpoint
names a pixel and the colour it must have (as the screenshot writes it: the
screen's 5- and 6-bit channels unscaled, so white is f8fcf8 or f8f8f8 as
the graphics code maps it). Every differing checkpoint is printed; the exit
status is 1 when any differs or the file is not such an image.

The golden is an 8-bit RGB PNG of the same pixels; the shot must equal it
pixel for pixel. A difference prints the count and the first differing
pixels and writes FILE-diff.ppm (differing pixels red, the rest dimmed).
With VS_REBASELINE=1 the shot becomes the golden (checkpoints still hold).
"""
import os
import struct
import sys
import zlib

FIRST_DIFFERENCES = 8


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


def write_png(path, width, height, body):
    """An 8-bit RGB PNG, every row unfiltered."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    stride = width * 3
    raw = b"".join(b"\0" + body[y * stride:(y + 1) * stride] for y in range(height))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else b if pb <= pc else c


def read_png(path):
    """Width, height and RGB bytes of an 8-bit RGB PNG without interlace."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    at, idat, header = 8, b"", None
    while at + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        payload = data[at + 8:at + 8 + length]
        if len(payload) != length:
            raise ValueError("truncated chunk")
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", payload)
        elif kind == b"IDAT":
            idat += payload
        at += 12 + length
    if header is None or header[2:] != (8, 2, 0, 0, 0):
        raise ValueError("not an 8-bit RGB PNG without interlace")
    width, height = header[0], header[1]
    raw = zlib.decompress(idat)
    stride = width * 3
    if len(raw) != height * (stride + 1):
        raise ValueError("%d bytes of rows, expected %d" % (len(raw), height * (stride + 1)))
    out = bytearray(height * stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)]
        if kind == 0:
            out[y * stride:(y + 1) * stride] = row
            continue
        for i in range(stride):
            a = out[y * stride + i - 3] if i >= 3 else 0
            b = out[(y - 1) * stride + i] if y > 0 else 0
            c = out[(y - 1) * stride + i - 3] if y > 0 and i >= 3 else 0
            pred = (0, a, b, (a + b) // 2, paeth(a, b, c))[kind] if kind <= 4 else None
            if pred is None:
                raise ValueError("row %d: filter %d" % (y, kind))
            out[y * stride + i] = (row[i] + pred) & 0xFF
    return width, height, bytes(out)


def golden_differences(path, width, body, golden):
    """Lines naming how the shot differs from the golden PNG (none: equal)."""
    if os.environ.get("VS_REBASELINE") == "1":
        write_png(golden, width, len(body) // (width * 3), body)
        return []
    try:
        gw, gh, want = read_png(golden)
    except (OSError, ValueError, zlib.error) as e:
        return ["%s: %s" % (golden, e)]
    if gw != width or len(want) != len(body):
        return ["%s: %d x %d, the shot %d x %d" % (golden, gw, gh, width, len(body) // (width * 3))]
    differing = [i // 3 for i in range(0, len(body), 3) if body[i:i + 3] != want[i:i + 3]]
    if not differing:
        return []
    lines = ["%s: %d pixels differ from %s" % (path, len(differing), golden)]
    for p in differing[:FIRST_DIFFERENCES]:
        lines.append("  (%d, %d): expected %s, got %s" % (p % width, p // width, want[p * 3:p * 3 + 3].hex(),
                                                          body[p * 3:p * 3 + 3].hex()))
    diff = bytearray(b // 3 for b in body)
    for p in differing:
        diff[p * 3:p * 3 + 3] = b"\xff\x00\x00"
    with open(path + "-diff.ppm", "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (width, len(body) // (width * 3)) + bytes(diff))
    lines.append("  difference image: %s-diff.ppm" % path)
    return lines


def check(path, width, height, points, golden=None):
    """Lines naming every way the shot fails its checkpoints and golden."""
    try:
        w, h, body = read_ppm(path)
    except (OSError, ValueError) as e:
        return ["%s: %s" % (path, e)]
    if (w, h) != (width, height):
        return ["%s: %d x %d, expected %d x %d" % (path, w, h, width, height)]
    failures = []
    for point in points:
        where, colour = point.split("=")
        x, y = (int(v) for v in where.split(","))
        at = (y * w + x) * 3
        have = body[at:at + 3].hex()
        if have != colour.lower():
            failures.append("%s: pixel (%d, %d) is %s, expected %s" % (path, x, y, have, colour.lower()))
    if golden is not None and not failures:
        failures += golden_differences(path, w, body, golden)
    return failures


def main(argv):
    if len(argv) < 4:
        print(__doc__.strip().splitlines()[3].strip())
        return 2
    path, width, height = argv[1], int(argv[2]), int(argv[3])
    points = argv[4:]
    golden = None
    if points[:1] == ["--golden"] and len(points) >= 2:
        golden, points = points[1], points[2:]
    failures = check(path, width, height, points, golden)
    for line in failures:
        print(line)
    if not failures:
        print("%d checkpoints as expected%s" % (len(points), "" if golden is None else ", the golden's pixels"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
