#!/usr/bin/env python3
"""Writes the demo suite, byte for byte the same on every run (the writers
of the midprun suites).

  make_demo_suite.py CLASSES.jar OUTDIR

From the checked archive of java/: demo.jar/.jad, "MIDlet-1" naming
tests.demo.Demo, task bar "Demo".
"""
import os
import sys
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "midprun"))
from make_suites import manifest, suite_pairs, write_jad, write_jar  # noqa: E402


def main():
    classes_jar, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    with zipfile.ZipFile(classes_jar) as z:
        classes = sorted((n, z.read(n)) for n in z.namelist() if n.endswith(".class"))
    jar = os.path.join(out, "demo.jar")
    write_jar(jar, classes, manifest(suite_pairs("Demo", "tests.demo.Demo", "demo.jar", 0)[:4]))
    write_jad(os.path.join(out, "demo.jad"), suite_pairs("Demo", "tests.demo.Demo", "demo.jar", os.path.getsize(jar)))


if __name__ == "__main__":
    main()
