#!/usr/bin/env python3
"""Runs one of the toolkit's test MIDlets under midprun and checks it.

    toolkit_check.py MIDPRUN CLASSES_JAR GOLDEN_DIR OUT_DIR CASE TEXT_LAYER

MIDPRUN is midprun's command, its words joined by commas (an emulator
first in a cross tree). CASE names a row of CASES: the MIDlet class, the
options of its run, and its steps, each done when the MIDlet prints the
marker line "@MARKER": a post of an event ("post", "KIND:WORDS") or a shot
("shot", width, height, hand-computed pixels X,Y=RRGGBB). The run's output
must equal golden/CASE.out, its toolkit trace (standard error's lines
starting with "Jgur" or naming "GUIToolKit", the toolkit's own report of a
failure) golden/CASE.trace, its soft-key lines (standard error's
"JkSoftkey..." lines) golden/CASE.softkeys, and each shot
golden/CASE-MARKER.png as well as its pixels; the PNG goldens are compared
on the GDI's text layer only (TEXT_LAYER gdi; cells, the test port's fixed
cells, checks the pixels only). VS_REBASELINE=1 rewrites the goldens (the
pixels still hold). A failure names what differs and where
first.
"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "midprun"))
sys.path.insert(0, os.path.join(HERE, "..", "demo"))
import ppm_points  # noqa: E402
from demo_check import compare_text  # noqa: E402

# Platform key numbers.
DOWN, SELECT, SOFT1 = 19, 20, 21


def click(key):
    """A key as the device sends it: pressed, clicked, released."""
    return ["key:0,%d,0" % key, "key:3,%d,0" % key, "key:1,%d,0" % key]


# CASE: (class, midprun options, steps).
CASES = {
    # A Form starts the toolkit; the application ends itself and starts
    # again once its run has ended, so two runs each trace "JgurInit" once.
    "startup": ("tests.toolkit.Startup", ["--twice"], []),
    # Container peers used directly: the public checks, children and focus,
    # activation events through the queues, a collected peer's event dropped.
    "peer_events": ("tests.toolkit.PeerEvents", [], []),
    # Forms laid out, painted, scrolled and traversed (Forms.java); boxes
    # as the screen keeps their colours (5 bits a channel), the body from
    # the screen's top, rows within 2-pixel margins.
    "forms": ("tests.toolkit.Forms", [], [
        ("rows", "shot", 240, 274, [
            "2,0=f80000", "61,9=f80000", "62,0=00f800", "121,9=00f800", "122,0=f8f8f8", "1,0=f8f8f8",
            "89,10=f8f8f8", "90,10=0000f8", "149,19=0000f8", "150,10=f8f8f8",
            "2,20=f8f800", "137,29=f8f800", "138,20=f800f8", "237,29=f800f8", "238,20=f8f8f8",
            "2,30=00f8f8", "197,39=00f8f8", "198,30=808080", "237,39=808080",
            "177,50=f8f8f8", "178,50=800000", "207,59=800000", "178,49=f8f8f8", "208,40=008000", "237,59=008000",
            "2,70=000080", "31,79=000080", "2,69=f8f8f8", "32,60=808000", "61,89=808000",
            "62,80=800080", "62,79=f8f8f8", "91,89=800080",
            "2,90=000000", "31,99=000000", "32,90=f8f8f8", "2,100=f80000", "31,109=f80000", "2,110=f8f8f8"]),
        # Lines of the default font's 16 rows: the hyperlink's third, its
        # underline on the last row.
        ("text", "shot", 240, 274, ["3,47=0000f8", "3,46=f8f8f8", "120,200=f8f8f8", "239,273=f8f8f8"]),
    ] + [("focus0", "post", k) for k in click(DOWN) + click(SELECT)] + [
        # The dotted frame of the focused item: the link, then the probe
        # (60 x 30, grey) in its place.
        ("focus1", "shot", 240, 274, ["2,16=0000f8", "3,16=f8f8f8", "1,16=f8f8f8", "239,273=f8f8f8"]),
        ("deleted", "shot", 240, 274, ["2,16=0000f8", "3,17=808080", "61,17=0000f8", "61,16=808080",
                                       "30,30=808080", "62,30=f8f8f8"]),
    ] + [("keys", "post", k) for k in click(5) + click(DOWN) + click(SELECT)]
      + [("scroll", "post", k) for k in click(DOWN) * 3 + click(SOFT1)] + [
        # The view at its end (526 of 800 rows): the last of the 200 x 40
        # images (blue) ends on the body's last row.
        ("end", "shot", 240, 274, ["20,0=0000f8", "20,33=0000f8", "20,34=f80000", "19,100=f8f8f8",
                                   "219,100=0000f8", "220,100=f8f8f8", "20,273=0000f8"]),
        ("hostile", "shot", 240, 274, ["2,0=00f800", "51,9=00f800", "52,0=f8f8f8",
                                       "2,10=0000f8", "51,19=0000f8", "239,273=f8f8f8"]),
    ]),
}


def trace_lines(stderr):
    return "".join(line + "\n" for line in stderr.splitlines()
                   if line.startswith("Jgur") or "GUIToolKit" in line)


def softkey_lines(stderr):
    return "".join(line + "\n" for line in stderr.splitlines() if line.startswith("JkSoftkey"))


def main(argv):
    if len(argv) != 7 or argv[5] not in CASES or argv[6] not in ("gdi", "cells"):
        print(__doc__.strip().splitlines()[2].strip())
        print("cases: " + " ".join(sorted(CASES)))
        return 2
    midprun, jar, golden, out, case, layer = argv[1].split(","), argv[2], argv[3], argv[4], argv[5], argv[6]
    main_class, options, steps = CASES[case]
    os.makedirs(out, exist_ok=True)
    command = midprun + ["--jar", jar, "--class", main_class] + options
    shots = []
    for step in steps:
        marker, kind = step[0], step[1]
        if kind == "post":
            command += ["--on", marker, "post", step[2]]
        else:
            path = os.path.join(out, "%s-%s.ppm" % (case, marker))
            command += ["--on", marker, "shot", path]
            png = os.path.join(golden, "%s-%s.png" % (case, marker)) if layer == "gdi" else None
            shots.append((path, step[2], step[3], step[4], png))
    done = subprocess.run(command, capture_output=True, text=True, errors="replace", timeout=300)
    failures = []
    if done.returncode != 0:
        failures.append("%s: midprun: exit %d\n%s" % (case, done.returncode, done.stderr[-3000:]))
    failures += compare_text("%s: output" % case, os.path.join(golden, case + ".out"), done.stdout)
    failures += compare_text("%s: toolkit trace" % case, os.path.join(golden, case + ".trace"),
                             trace_lines(done.stderr))
    failures += compare_text("%s: soft keys" % case, os.path.join(golden, case + ".softkeys"),
                             softkey_lines(done.stderr))
    for path, width, height, points, png in shots:
        failures += ppm_points.check(path, width, height, points, png)
    for line in failures:
        print(line)
    if failures:
        return 1
    print("%s: as expected" % case)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
