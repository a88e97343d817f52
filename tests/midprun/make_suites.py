#!/usr/bin/env python3
"""Writes the MIDlet suites of the midprun checks, byte for byte the same
on every run (fixed entry times and order).

  make_suites.py CLASSES.jar OUTDIR

From the checked archive of the test MIDlets: hello.jar (manifest naming
tests.midlet.Hello in "MIDlet-1") with hello.jad; runner.jar/.jad;
rms.jar/.jad (tests.midlet.RmsBasics) and rmsb.jar/.jad
(tests.midlet.RmsShareGuest), installed by the record-store checks;
perm.jar/.jad (tests.midlet.PermStatus and the other permission MIDlets),
installed by the permission checks; sms.jar/.jad (tests.midlet.SmsReceive
and the other messaging MIDlets), installed on both devices of the SMS
checks; push.jar/.jad (tests.midlet.PushWake, the MIDlet the push checks
register, and the other push MIDlets);
props.jar (manifest "MIDlet-Name: FromManifest", "Manifest-Only") with
props.jad ("MIDlet-Name: FromJad", a 5000-byte "Long-Value", the keys
"\u30ad\u30fc" and "\u30ad"); bare.jar (no manifest; also the resource
tests/midlet/tiny.png, a 3 x 2 RGBA PNG, and the gray PNGs of the image
budget's check: huge.png 8000 x 8000, large.png 1000 x 1000, mib.png
512 x 1024); selector.jad (lists
"MIDlet-2"); selector-fail.jad ("MIDlet-2" a missing class, "MIDlet-3"
tests.midlet.Thrower, whose constructor throws); empty.jar (no bytes); javax-user.jar/.jad, the only suite
that carries the MIDlets' own class under javax/; tck.jad and
tck-stub.jar (a manifest only), both naming the test agent's class in
"MIDlet-1", for test runs whose test suite is preloaded; media.jar/.jad
(tests.midlet.MediaWav and the other media MIDlets) carrying the files of
media_files.py under media/, which are also written to OUTDIR/media for the
checks of the captures.
"""
import os
import struct
import sys
import zipfile
import zlib

import media_files

FIXED_TIME = (1980, 1, 1, 0, 0, 0)
AGENT_CLASS = "jp.co.orvex.midp.tck.TCK"


def manifest(pairs):
    return "".join("%s: %s\r\n" % kv for kv in [("Manifest-Version", "1.0")] + pairs).encode("utf-8")


def write_jar(path, classes, manifest_bytes):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as out:
        if manifest_bytes is not None:
            info = zipfile.ZipInfo("META-INF/MANIFEST.MF", FIXED_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            out.writestr(info, manifest_bytes)
        for name, data in classes:
            info = zipfile.ZipInfo(name, FIXED_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            out.writestr(info, data)


def write_jad(path, pairs):
    with open(path, "wb") as f:
        f.write("".join("%s: %s\n" % kv for kv in pairs).encode("utf-8"))


def tiny_png():
    """A 3 x 2 RGBA PNG: red, half-transparent green, transparent blue,
    white, black and a dark blue."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    pixels = [(255, 0, 0, 255), (0, 255, 0, 128), (0, 0, 255, 0), (255, 255, 255, 255), (0, 0, 0, 255),
              (16, 32, 64, 255)]
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in pixels[y * 3:y * 3 + 3]) for y in range(2))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 3, 2, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def gray_png(width, height):
    """A black 8-bit gray PNG, its rows deflated as they are made."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    deflater = zlib.compressobj(9)
    row = bytes(width + 1)
    data = b"".join(deflater.compress(row) for _ in range(height)) + deflater.flush()
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0))
            + chunk(b"IDAT", data) + chunk(b"IEND", b""))


def suite_pairs(name, main, jar, size):
    return [("MIDlet-Name", name), ("MIDlet-Vendor", "Vostel Tests"), ("MIDlet-Version", "1.0"),
            ("MIDlet-1", "%s, , %s" % (name, main)), ("MIDlet-Jar-URL", jar), ("MIDlet-Jar-Size", str(size)),
            ("MicroEdition-Profile", "MIDP-2.0"), ("MicroEdition-Configuration", "CLDC-1.1")]


def main():
    classes_jar, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    with zipfile.ZipFile(classes_jar) as z:
        all_classes = sorted((n, z.read(n)) for n in z.namelist() if n.endswith(".class"))
    classes = [c for c in all_classes if not c[0].startswith(("javax/", "com/"))]

    def suite(name, main_class, suite_classes=classes):
        jar = os.path.join(out, name + ".jar")
        write_jar(jar, suite_classes, manifest(suite_pairs(name, main_class, name + ".jar", 0)[:4]))
        write_jad(os.path.join(out, name + ".jad"), suite_pairs(name, main_class, name + ".jar", os.path.getsize(jar)))

    suite("hello", "tests.midlet.Hello")
    suite("runner", "tests.midlet.Runner")
    suite("rms", "tests.midlet.RmsBasics")
    suite("rmsb", "tests.midlet.RmsShareGuest")
    suite("perm", "tests.midlet.PermStatus")
    suite("sms", "tests.midlet.SmsReceive")
    suite("push", "tests.midlet.PushWake")
    long_value = "".join(chr(ord("a") + i % 26) for i in range(5000))
    jar = os.path.join(out, "props.jar")
    write_jar(jar, classes, manifest([("MIDlet-Name", "FromManifest"), ("MIDlet-Vendor", "Vostel Tests"),
                                      ("MIDlet-Version", "1.0"), ("MIDlet-1", "props, , tests.midlet.Props"),
                                      ("Manifest-Only", "only in the manifest")]))
    jad = suite_pairs("FromJad", "tests.midlet.Props", "props.jar", os.path.getsize(jar))
    write_jad(os.path.join(out, "props.jad"),
              jad + [("Long-Value", long_value), ("\u30ad", "\u5024"), ("\u30ad\u30fc", "\u30ad\u30fc\u5024")])
    write_jar(os.path.join(out, "bare.jar"),
              classes + [("tests/midlet/tiny.png", tiny_png()), ("tests/midlet/huge.png", gray_png(8000, 8000)),
                         ("tests/midlet/large.png", gray_png(1000, 1000)),
                         ("tests/midlet/mib.png", gray_png(512, 1024))], None)
    write_jad(os.path.join(out, "selector.jad"),
              suite_pairs("hello", "tests.midlet.Hello", "hello.jar", os.path.getsize(os.path.join(out, "hello.jar")))
              + [("MIDlet-2", "second, , tests.midlet.Hello")])
    write_jad(os.path.join(out, "selector-fail.jad"),
              suite_pairs("hello", "tests.midlet.Hello", "hello.jar", os.path.getsize(os.path.join(out, "hello.jar")))
              + [("MIDlet-2", "missing, , tests.midlet.NoSuchMidlet"), ("MIDlet-3", "thrower, , tests.midlet.Thrower")])
    open(os.path.join(out, "empty.jar"), "wb").close()
    suite("javax-user", "tests.midlet.UsesJavax", [c for c in all_classes if not c[0].startswith("com/")])
    media = sorted(media_files.files().items())
    os.makedirs(os.path.join(out, "media"), exist_ok=True)
    for name, data in media:
        with open(os.path.join(out, "media", name), "wb") as f:
            f.write(data)
    suite("media", "tests.midlet.MediaWav", classes + [("media/" + name, data) for name, data in media])
    stub = os.path.join(out, "tck-stub.jar")
    write_jar(stub, [], manifest(suite_pairs("TckStub", AGENT_CLASS, "tck-stub.jar", 0)[:4]))
    write_jad(os.path.join(out, "tck.jad"), suite_pairs("TckStub", AGENT_CLASS, "tck-stub.jar", os.path.getsize(stub)))


if __name__ == "__main__":
    main()
