#!/usr/bin/env python3
"""Writes fuzz seeds of the classes of an archive.

Usage: make_class_seeds.py OUT_DIR ARCHIVE LIMIT

OUT_DIR is emptied and gets one seed per class of ARCHIVE whose class file
has at most LIMIT bytes: the class name, a NUL byte and the class file. A
fuzzer sizes its mutants by its largest seed, so a few large classes would
slow every run.
"""
import os
import shutil
import sys
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "classdump"))
from make_class_files import write_seeds  # noqa: E402


def main():
    out, archive, limit = sys.argv[1], sys.argv[2], int(sys.argv[3])
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    with zipfile.ZipFile(archive) as jar:
        classes = [(e[:-len(".class")], jar.read(e)) for e in sorted(jar.namelist()) if e.endswith(".class")]
    write_seeds(out, [(name, data) for name, data in classes if len(data) <= limit])
    return 0


if __name__ == "__main__":
    sys.exit(main())
