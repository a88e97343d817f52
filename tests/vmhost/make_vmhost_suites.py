#!/usr/bin/env python3
"""Writes the test MIDlet suites of the Vostel_VM scenarios, byte for byte
the same on every run (the writers of the midprun suites).

  make_vmhost_suites.py CLASSES.jar OUTDIR

From the checked archive of midlets/: keypaint.jar/.jad
(tests.vmhost.app.KeyPaint, task bar "KeyPaint"), deviceprobe.jar/.jad
(tests.vmhost.app.DeviceProbe), whose JAD names the platform requests
"Probe-Tel: tel:5551234" and "Probe-Http: http://example.com/probe", and
the canvas MIDlets of the product VM: keylog (tests.vmhost.app.KeyLog),
keylogslow (the same with "KeyLog-Delay: 200"), sizelog
(tests.vmhost.app.SizeLog) and animator (tests.vmhost.app.Animator).
"""
import os
import sys
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "midprun"))
from make_suites import manifest, suite_pairs, write_jad, write_jar  # noqa: E402

PROBE_REQUESTS = [("Probe-Tel", "tel:5551234"), ("Probe-Http", "http://example.com/probe")]


def main():
    classes_jar, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    with zipfile.ZipFile(classes_jar) as z:
        classes = sorted((n, z.read(n)) for n in z.namelist() if n.endswith(".class"))

    def suite(name, file_stem, main_class, extra=()):
        jar = os.path.join(out, file_stem + ".jar")
        write_jar(jar, classes, manifest(suite_pairs(name, main_class, file_stem + ".jar", 0)[:4]))
        write_jad(os.path.join(out, file_stem + ".jad"),
                  suite_pairs(name, main_class, file_stem + ".jar", os.path.getsize(jar)) + list(extra))

    suite("KeyPaint", "keypaint", "tests.vmhost.app.KeyPaint")
    suite("DeviceProbe", "deviceprobe", "tests.vmhost.app.DeviceProbe", PROBE_REQUESTS)
    suite("KeyLog", "keylog", "tests.vmhost.app.KeyLog")
    suite("KeyLogSlow", "keylogslow", "tests.vmhost.app.KeyLog", [("KeyLog-Delay", "200")])
    suite("SizeLog", "sizelog", "tests.vmhost.app.SizeLog")
    suite("Animator", "animator", "tests.vmhost.app.Animator")


if __name__ == "__main__":
    main()
