#!/usr/bin/env python3
"""Writes the image decoder's fixtures into fixtures/ (committed; rerun only
to change them):

  tiny.png   3 x 2, palette (red, green, blue, index 3 transparent)
  tiny.gif   the same pixels, index 3 transparent
  tiny.bmp   the same pixels, 24 bpp bottom-up, index 3 as black
  huge.png   a header of 65536 x 65536 and the end chunk, no pixels
  ramp.jpg   16 x 16 colour ramp: cjpeg -quality 95 -sample 1x1 of ramp.ppm (Debian's
             libjpeg-turbo-progs), when cjpeg is there

Pixels (palette indexes): row 0: 0 1 2, row 1: 3 2 1.
"""
import os
import shutil
import struct
import subprocess
import zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures")
PALETTE = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (0, 0, 0)]
ROWS = [[0, 1, 2], [3, 2, 1]]


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png():
    raw = b"".join(b"\0" + bytes(row) for row in ROWS)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 3, 2, 8, 3, 0, 0, 0)) +
            chunk(b"PLTE", b"".join(bytes(c) for c in PALETTE)) + chunk(b"tRNS", b"\xff\xff\xff\x00") +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def huge_png():
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 65536, 65536, 8, 2, 0, 0, 0)) +
            chunk(b"IEND", b""))


def gif():
    # LZW with a minimum code size of 2: clear (4) before every two pixels,
    # so every code stays 3 bits wide.
    codes = []
    pixels = [p for row in ROWS for p in row]
    for i in range(0, len(pixels), 2):
        codes += [4] + pixels[i:i + 2]
    codes.append(5)
    bits = 0
    count = 0
    out = bytearray()
    for code in codes:
        bits |= code << count
        count += 3
        while count >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            count -= 8
    if count:
        out.append(bits & 0xFF)
    data = (b"GIF89a" + struct.pack("<HHBBB", 3, 2, 0x81, 0, 0) + b"".join(bytes(c) for c in PALETTE) +
            b"\x21\xf9\x04\x01\x00\x00\x03\x00" +
            b"\x2c" + struct.pack("<HHHHB", 0, 0, 3, 2, 0) + b"\x02" + bytes([len(out)]) + bytes(out) + b"\x00" +
            b"\x3b")
    return data


def bmp():
    rows = b""
    for row in reversed(ROWS):
        line = b"".join(bytes(reversed(PALETTE[p])) for p in row)
        rows += line + b"\0" * (-len(line) % 4)
    header = struct.pack("<IiiHHIIiiII", 40, 3, 2, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + len(header) + len(rows), 0, 0, 14 + len(header)) + header + rows


def ramp_ppm():
    pixels = bytearray()
    for y in range(16):
        for x in range(16):
            pixels += bytes((x * 17, y * 17, 255 - x * 8 - y * 7))
    return b"P6\n16 16\n255\n" + bytes(pixels)


def main():
    os.makedirs(HERE, exist_ok=True)
    for name, data in (("tiny.png", png()), ("tiny.gif", gif()), ("tiny.bmp", bmp()), ("huge.png", huge_png()),
                       ("ramp.ppm", ramp_ppm())):
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)
    if shutil.which("cjpeg"):
        with open(os.path.join(HERE, "ramp.jpg"), "wb") as out:
            subprocess.run(["cjpeg", "-quality", "95", "-sample", "1x1", os.path.join(HERE, "ramp.ppm")], stdout=out, check=True)


if __name__ == "__main__":
    main()
