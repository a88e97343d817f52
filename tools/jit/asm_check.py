#!/usr/bin/env python3
"""Checks ARM words (the compiler's assembler, the linked method entries)
against the GNU tools.

  asm_check.py [--as AS] [--objdump OBJDUMP] [--golden FILE] [--names FILE]
               -- CASES-COMMAND...

Runs the case program (jitasm_cases or jitentries_cases, under qemu-arm on
armel), which prints each case's name, its intended assembly text (one
32-bit word per line) and the words written, or "refused" for operands that
must be refused. Then, with one call of each tool:

  - assembles every case's text (its own section, ARMv5TE, unified syntax)
    and requires the same bytes as the assembler's words;
  - disassembles all words and requires no UNDEFINED or UNPREDICTABLE
    instruction and no .word outside the data words (the text's .word
    lines).

With --golden the program's output must equal the file (first differences
printed), its cases taken in the order of their names: a program whose
methods the compile policy hands over by the clock (it throttles
compilations) compiles the same methods in an order that follows the
machine's load, while the program's own lines keep theirs. A failure names the case and shows the first differing word with
both disassemblies. With --names the cases listed must be the file's
lines, one case name a line (the methods a program means to compile: one
missing failed or was refused). Exit status 0 when everything agrees.
"""
import argparse
import difflib
import os
import re
import struct
import subprocess
import sys
import tempfile


def parse_cases(output):
    cases = []
    current = None
    for line in output.splitlines():
        if line.startswith("case "):
            current = {"name": line[5:], "text": [], "words": None, "refused": False, "error": None}
            cases.append(current)
        elif current is None:
            continue
        elif line.startswith("  text "):
            current["text"].append(line[7:])
        elif line.startswith("  words"):
            current["words"] = [int(w, 16) for w in line[7:].split()]
        elif line == "  refused":
            current["refused"] = True
        elif line.startswith("  error"):
            current["error"] = line[8:]
    return cases


def canonical(output):
    """The output with its case blocks (a "case" line and the indented lines
    after it) taken out and appended in the order of their names."""
    rest, blocks = [], []
    for line in output.splitlines():
        if line.startswith("case "):
            blocks.append([line])
        elif line.startswith("  ") and blocks and blocks[-1] is not None:
            blocks[-1].append(line)
        else:
            rest.append(line)
            if blocks:
                blocks.append(None)
    cases = sorted(b for b in blocks if b is not None)
    return rest + [line for b in cases for line in b]


def elf_sections(data):
    """Section name -> bytes of a little-endian ELF32 object."""
    shoff, = struct.unpack_from("<I", data, 0x20)
    shentsize, shnum, shstrndx = struct.unpack_from("<HHH", data, 0x2E)
    headers = [struct.unpack_from("<IIIIIIIIII", data, shoff + i * shentsize) for i in range(shnum)]
    names_at = headers[shstrndx][4]
    out = {}
    for h in headers:
        end = data.index(b"\0", names_at + h[0])
        name = data[names_at + h[0]:end].decode()
        if h[1] == 1:  # SHT_PROGBITS
            out[name] = data[h[4]:h[4] + h[5]]
    return out


def disassembly(objdump, words):
    """Address -> disassembled text of the little-endian words."""
    with tempfile.NamedTemporaryFile(suffix=".bin", delete=False) as f:
        f.write(b"".join(struct.pack("<I", w) for w in words))
        path = f.name
    try:
        out = subprocess.run([objdump, "-D", "-b", "binary", "-marm", "-EL", path],
                             check=True, capture_output=True, text=True).stdout
    finally:
        os.unlink(path)
    lines = {}
    for line in out.splitlines():
        m = re.match(r"\s*([0-9a-f]+):\s+([0-9a-f]{8})\s+(.*)$", line)
        if m:
            lines[int(m.group(1), 16)] = m.group(3).strip()
    return lines


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--as", dest="assembler", default="arm-linux-gnueabi-as")
    ap.add_argument("--objdump", default="arm-linux-gnueabi-objdump")
    ap.add_argument("--golden")
    ap.add_argument("--names")
    ap.add_argument("command", nargs="+")
    args = ap.parse_args()

    run = subprocess.run(args.command, capture_output=True, text=True)
    output = run.stdout
    failures = []
    if run.returncode != 0:
        failures.append("the case program exited with %d: %s" % (run.returncode, run.stderr.strip()))
    if args.golden:
        with open(args.golden) as f:
            golden = f.read()
        if canonical(golden) != canonical(output):
            diff = list(difflib.unified_diff(canonical(golden), canonical(output), "golden", "now", lineterm="", n=1))
            failures.append("output differs from %s:\n%s" % (args.golden, "\n".join(diff[:40])))
    if args.names:
        with open(args.names) as f:
            expected = set(line.strip() for line in f if line.strip())
        listed = set(c["name"] for c in parse_cases(output))
        for name in sorted(expected - listed):
            failures.append("not listed: %s" % name)
        for name in sorted(listed - expected):
            failures.append("listed, not named in %s: %s" % (args.names, name))

    cases = parse_cases(output)
    for c in cases:
        if c["error"] is not None:
            failures.append("%s: %s" % (c["name"], c["error"]))
        elif not c["refused"] and c["words"] is not None and len(c["words"]) != len(c["text"]):
            failures.append("%s: %d words for %d lines of text" % (c["name"], len(c["words"]), len(c["text"])))
    checked = [c for c in cases if not c["refused"] and c["error"] is None and c["words"] is not None]
    if not checked:
        failures.append("no cases")

    source = [".syntax unified", ".arch armv5te", ".arm"]
    for i, c in enumerate(checked):
        source.append('.section .text.case%d,"ax",%%progbits' % i)
        source.extend(c["text"])
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "cases.s")
        obj = os.path.join(tmp, "cases.o")
        with open(src, "w") as f:
            f.write("\n".join(source) + "\n")
        asm = subprocess.run([args.assembler, "-march=armv5te", "-mfloat-abi=soft", "-o", obj, src],
                             capture_output=True, text=True)
        if asm.returncode != 0:
            print(asm.stderr)
            print("FAIL: the GNU assembler refused the case texts")
            return 1
        with open(obj, "rb") as f:
            sections = elf_sections(f.read())

    expected = []
    for i, c in enumerate(checked):
        data = sections.get(".text.case%d" % i, b"")
        expected.append(list(struct.unpack("<%dI" % (len(data) // 4), data[:len(data) // 4 * 4])))

    # One disassembly of everything: the assembler's words, then GNU's.
    ours = [w for c in checked for w in c["words"]]
    theirs = [w for e in expected for w in e]
    text = disassembly(args.objdump, ours + theirs)
    base = 4 * len(ours)

    at = 0
    other = 0
    for c, e in zip(checked, expected):
        words = c["words"]
        for k, w in enumerate(words):
            line = c["text"][k] if k < len(c["text"]) else ""
            shown = text.get(at + 4 * k, "")
            if not line.startswith(".word") and re.search(r"UNDEFINED|UNPREDICTABLE|\.word", shown):
                failures.append("%s: word %d (%08x) disassembles as %r" % (c["name"], k, w, shown))
        if words != e:
            k = next((k for k in range(min(len(words), len(e))) if words[k] != e[k]), min(len(words), len(e)))
            mine = "%08x %s" % (words[k], text.get(at + 4 * k, "")) if k < len(words) else "(none)"
            gnu = "%08x %s" % (e[k], text.get(base + 4 * (other + k), "")) if k < len(e) else "(none)"
            failures.append("%s: word %d differs (%s)\n    assembler: %s\n    GNU as:    %s" %
                            (c["name"], k, c["text"][k] if k < len(c["text"]) else "", mine, gnu))
        at += 4 * len(words)
        other += len(e)

    for f in failures:
        print("FAIL: " + f)
    refused = sum(1 for c in cases if c["refused"])
    print("%d cases compared with GNU as, %d refusals, %d failures" % (len(checked), refused, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
