#!/usr/bin/env python3
"""Hostile record-store files on the VM: three stores written by
RmsHostile's setup run, then seeded mutants of their files (bit flips in
the slots, the block table and the directory blocks, cuts at every field
and piece boundary, swapped slots, counts, offsets and lengths of
0xFFFFFFFF, also behind recomputed CRCs, a valid CRC over an out-of-range
block table), three a run. Each store must read back as before or give
RecordStoreException (RecordStoreNotFoundException for a file cut below
its header area, which counts as free), nothing else, and every file must
stay byte-identical. A failure names the mutant and what was read.

Usage: rms_hostile.py CEDEVICE OJMSCTL MIDPRUN MIDLETS-DIR PREPARED prepare
       rms_hostile.py CEDEVICE OJMSCTL MIDPRUN MIDLETS-DIR PREPARED SEED RUNS
"prepare" makes, once for all the seeds, the folder PREPARED: a device
root with the suite installed and its three stores written by the setup
run (pristine), what a run reads back from them (expected.json) and the
suite's id (suite). Each seed's runs start from copies of that root.
"""
import json
import os
import random
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

from rms_root import make_root

CEDEVICE, OJMSCTL, MIDPRUN, MIDLETS, PREPARED = sys.argv[1:6]
PRISTINE = os.path.join(PREPARED, "pristine")
EXPECTED = os.path.join(PREPARED, "expected.json")
SUITE = os.path.join(PREPARED, "suite")
JAVA = os.path.join("Storage", "Vostel", "java")
SLOT, HEADER, ENTRY, CRC_AT = 128, 256, 12, 112
# Field offsets of a slot: magic, format, generation, name length, name,
# auth mode, writable, version, last modified, next id, block table, block
# count, CRC, padding.
FIELDS = [0, 4, 8, 12, 16, 80, 84, 88, 92, 100, 104, 108, 112, 116, 128]


def midprun(root, suite, *extra):
    env = dict(os.environ, CE_ROOT=root)
    return subprocess.run([MIDPRUN, "--suite", suite, "--class", "tests.midlet.RmsHostile"] + list(extra), env=env,
                          capture_output=True, text=True, timeout=120)


def lines(out):
    return dict(re.findall(r"^(h\d): (.*)$", out, re.M))


def current_slot(data):
    g0, g1 = struct.unpack(">I", data[8:12])[0], struct.unpack(">I", data[SLOT + 8:SLOT + 12])[0]
    return 1 if g1 > g0 else 0


def blocks_of(data, slot):
    """The block table's place and its (offset, count) entries."""
    table, n = struct.unpack(">II", data[slot + 104:slot + 112])
    return table, [struct.unpack(">III", data[table + i * ENTRY:table + (i + 1) * ENTRY])[:2] for i in range(n)]


def reseal(b, slot):
    """Recomputes the CRC of the slot over its (maybe changed) block table."""
    table, n = struct.unpack(">II", bytes(b[slot + 104:slot + 112]))
    crc = zlib.crc32(bytes(b[slot:slot + CRC_AT]) + bytes(b[table:table + n * ENTRY]))
    b[slot + CRC_AT:slot + CRC_AT + 4] = struct.pack(">I", crc)


def reseal_block(b, slot, index):
    """Recomputes block `index`'s CRC in the slot's table, then the slot's."""
    table, blocks = blocks_of(bytes(b), slot)
    offset, count = blocks[index]
    crc = zlib.crc32(bytes(b[offset:offset + count * ENTRY]))
    at = table + index * ENTRY + 8
    b[at:at + 4] = struct.pack(">I", crc)
    reseal(b, slot)


def mutants(data, rng):
    """(description, bytes) of seeded mutants of one store file."""
    slot = current_slot(data) * SLOT
    table, blocks = blocks_of(data, slot)
    table_end = table + len(blocks) * ENTRY
    pieces = [(table, table_end)] + [(o, o + c * ENTRY) for o, c in blocks]
    out = []
    for _ in range(3):
        start, end = rng.choice(pieces)
        at = rng.choice([rng.randrange(HEADER), rng.randrange(start, max(end, start + 1))])
        bit = rng.randrange(8)
        b = bytearray(data)
        b[at] ^= 1 << bit
        out.append(("flip %d.%d" % (at, bit), bytes(b)))
    cuts = sorted({s * SLOT + f for s in (0, 1) for f in FIELDS} | {p for piece in pieces for p in piece}
                  | {len(data) - 1})
    for cut in rng.sample(cuts, 2):
        out.append(("cut %d" % cut, data[:cut]))
    out.append(("swapped slots", data[SLOT:HEADER] + data[:SLOT] + data[HEADER:]))
    for field, name in ((108, "block count"), (104, "block table")):
        for both in (False, True):
            b = bytearray(data)
            for s in ((0, 1) if both else (current_slot(data),)):
                b[s * SLOT + field:s * SLOT + field + 4] = b"\xff\xff\xff\xff"
            out.append(("%s 0xFFFFFFFF in %s" % (name, "both slots" if both else "the newer slot"), bytes(b)))
    # Counts and lengths of 0xFFFFFFFF behind valid CRCs: the range checks
    # alone must refuse them.
    index = rng.randrange(len(blocks))
    for what, at in (("block entry count", table + index * ENTRY + 4), ("block offset", table + index * ENTRY)):
        b = bytearray(data)
        b[at:at + 4] = b"\xff\xff\xff\xff"
        reseal(b, slot)
        out.append(("%s 0xFFFFFFFF, valid CRC" % what, bytes(b)))
    offset, count = blocks[index]
    for what, field in (("record length", 8), ("record offset", 4), ("record id", 0)):
        b = bytearray(data)
        at = offset + ENTRY * rng.randrange(count) + field
        b[at:at + 4] = b"\xff\xff\xff\xff"
        reseal_block(b, slot, index)
        out.append(("%s 0xFFFFFFFF, valid CRCs" % what, bytes(b)))
    # A block table past the file's end under a valid CRC, in both slots.
    b = bytearray(data)
    for s in (0, 1):
        at = s * SLOT
        b[at + 104:at + 112] = struct.pack(">II", len(data) - ENTRY, 2)
        crc = zlib.crc32(bytes(b[at:at + CRC_AT]) + bytes(b[len(data) - ENTRY:]))
        b[at + CRC_AT:at + CRC_AT + 4] = struct.pack(">I", crc)
    out.append(("block table out of range, valid CRC", bytes(b)))
    return out


def prepare():
    """The root with the three stores written, what a run reads back from
    them and the suite's id."""
    shutil.rmtree(PREPARED, ignore_errors=True)
    os.makedirs(PREPARED)
    suite = make_root(CEDEVICE, OJMSCTL, MIDLETS, PRISTINE, ["rms"])[0]
    setup = midprun(PRISTINE, suite, "--property", "rms.setup=yes")
    if lines(setup.stdout) != {"h1": "created", "h2": "created", "h3": "created"}:
        sys.exit("setup failed: " + setup.stdout[-1000:])
    expected = lines(midprun(PRISTINE, suite).stdout)
    if [expected.get(h, "")[:9] for h in ("h1", "h2", "h3")] != ["v4 n5 r4:", "v4 n5 r4:", "v40 n41 r"]:
        sys.exit("the stores do not read back: %r" % expected)
    with open(EXPECTED, "w") as f:
        json.dump(expected, f)
    # Written last: its presence says the folder is whole.
    with open(SUITE, "w") as f:
        f.write(suite)
    print("prepared: %d stores" % len(expected))


def main(seed, runs):
    if not os.path.exists(SUITE):
        sys.exit("%s is not prepared: run this check's prepare step first (ctest runs it as the fixture)" % PREPARED)
    with open(SUITE) as f:
        suite = f.read()
    with open(EXPECTED) as f:
        expected = json.load(f)
    rng = random.Random(seed)
    names = ["%s.rs%d" % (suite, k) for k in (1, 2, 3)]
    originals = [open(os.path.join(PRISTINE, JAVA, n), "rb").read() for n in names]
    pool = [m for data in originals for m in mutants(data, rng)]
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        for run in range(runs):
            root = os.path.join(work, "root")
            shutil.rmtree(root, ignore_errors=True)
            shutil.copytree(PRISTINE, root, symlinks=True)
            chosen = [mutants(originals[k], rng)[rng.randrange(len(pool) // 3)] for k in range(3)]
            for k, (what, data) in enumerate(chosen):
                with open(os.path.join(root, JAVA, names[k]), "wb") as f:
                    f.write(data)
            got = lines(midprun(root, suite).stdout)
            for k, (what, data) in enumerate(chosen):
                store = "h%d" % (k + 1)
                answer = got.get(store, "(nothing)")
                allowed = [expected[store], "javax.microedition.rms.RecordStoreException"]
                if len(data) < HEADER:
                    allowed.append("javax.microedition.rms.RecordStoreNotFoundException")
                if answer not in allowed:
                    failures += 1
                    print("run %d, %s of %s: read %r" % (run, what, names[k], answer))
                if open(os.path.join(root, JAVA, names[k]), "rb").read() != data:
                    failures += 1
                    print("run %d, %s of %s: the file changed" % (run, what, names[k]))
    print("%d mutants, %d failures" % (runs * 3, failures))
    sys.exit(1 if failures else 0)


if sys.argv[6] == "prepare":
    prepare()
else:
    main(int(sys.argv[6]), int(sys.argv[7]))
