#!/usr/bin/env python3
"""Checks the form of every executable of a build tree.

  elf_check.py --tree DIR --target x86_64|armel

x86_64: every executable is a position-dependent EXEC (linked -no-pie), so
code and static data lie near 0x400000. armel: every executable is a static
ELF32 ARM EXEC for ARMv5TE with the soft-float calling convention. CMake's
own probe programs (under CMakeFiles) are not part of the tree's product, nor
are shared libraries (*.so: JNI helpers that HotSpot loads in the host tests).
"""
import argparse
import os
import subprocess
import sys

BATCH = 100


def executables(tree):
    for root, dirs, files in os.walk(tree):
        dirs[:] = [d for d in dirs if d != "CMakeFiles"]
        for f in files:
            path = os.path.join(root, f)
            if os.path.islink(path) or not os.access(path, os.X_OK):
                continue
            if f.endswith(".so"):
                continue
            with open(path, "rb") as fh:
                if fh.read(4) == b"\x7fELF":
                    yield path


def readelf(tool, flags, paths):
    """readelf's report of each file, by path. One call reads a batch of
    files (starting readelf costs more than its reading); with more than one
    file it heads each file's report with "File: PATH"."""
    reports = {}
    for first in range(0, len(paths), BATCH):
        batch = paths[first:first + BATCH]
        text = subprocess.run([tool] + flags + batch, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True).stdout
        if len(batch) == 1:
            reports[batch[0]] = text
            continue
        names = set(batch)
        current = None
        for line in text.splitlines(keepends=True):
            name = line[len("File: "):].rstrip("\n") if line.startswith("File: ") else None
            if name in names:
                current = name
                reports[current] = ""
            elif current is not None:
                reports[current] += line
    return reports


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tree", required=True)
    ap.add_argument("--target", choices=["x86_64", "armel"], required=True)
    args = ap.parse_args()
    problems = []
    paths = list(executables(args.tree))
    count = len(paths)
    if args.target == "x86_64":
        headers = readelf("readelf", ["-h"], paths)
        for exe in paths:
            if "Type:                              EXEC" not in headers.get(exe, ""):
                problems.append("%s: not an EXEC (position independent?)" % exe)
    else:
        reports = readelf("arm-linux-gnueabi-readelf", ["-h", "-d", "-A"], paths)
        for exe in paths:
            report = reports.get(exe, "")
            for want in ("Class:                             ELF32",
                         "Machine:                           ARM",
                         "Type:                              EXEC",
                         "There is no dynamic section in this file."):
                if want not in report:
                    problems.append("%s: missing '%s'" % (exe, want))
            if "Tag_CPU_arch: v5TE" not in report:
                problems.append("%s: not built for ARMv5TE" % exe)
            if "Tag_ABI_VFP_args" in report:
                problems.append("%s: uses the VFP calling convention" % exe)
    for p in problems:
        print("elf_check: " + p, file=sys.stderr)
    print("elf_check: %d executables, %d problems" % (count, len(problems)))
    if count == 0:
        print("elf_check: no executables under %s" % args.tree, file=sys.stderr)
        return 1
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
