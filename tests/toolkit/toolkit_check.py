#!/usr/bin/env python3
"""Runs one of the toolkit's test MIDlets under midprun and checks it.

    toolkit_check.py MIDPRUN CLASSES_JAR GOLDEN_DIR OUT_DIR CASE

MIDPRUN is midprun's command, its words joined by commas (an emulator
first in a cross tree). CASE names a row of CASES: the MIDlet class, the
options of its run, and its steps, each done when the MIDlet prints the
marker line "@MARKER": a post of an event ("post", "KIND:WORDS") or a shot
("shot", width, height, hand-computed pixels X,Y=RRGGBB). The run's output
must equal golden/CASE.out, its toolkit trace (standard error's lines
starting with "Jgur" or naming "GUIToolKit", the toolkit's own report of a
failure) golden/CASE.trace, its soft-key lines (standard error's
"JkSoftkey..." lines) golden/CASE.softkeys, and each shot
golden/CASE-MARKER.png as well as its pixels. VS_REBASELINE=1 rewrites
the goldens (the pixels still hold). A failure names what differs and where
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

# CASE: (class, midprun options, steps).
CASES = {
    # A Form starts the toolkit; the application ends itself and starts
    # again once its run has ended, so two runs each trace "JgurInit" once.
    "startup": ("tests.toolkit.Startup", ["--twice"], []),
    # Container peers used directly: the public checks, children and focus,
    # activation events through the queues, a collected peer's event dropped.
    "peer_events": ("tests.toolkit.PeerEvents", [], []),
}


def trace_lines(stderr):
    return "".join(line + "\n" for line in stderr.splitlines()
                   if line.startswith("Jgur") or "GUIToolKit" in line)


def softkey_lines(stderr):
    return "".join(line + "\n" for line in stderr.splitlines() if line.startswith("JkSoftkey"))


def main(argv):
    if len(argv) != 6 or argv[5] not in CASES:
        print(__doc__.strip().splitlines()[2].strip())
        print("cases: " + " ".join(sorted(CASES)))
        return 2
    midprun, jar, golden, out, case = argv[1].split(","), argv[2], argv[3], argv[4], argv[5]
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
            shots.append((path, step[2], step[3], step[4], os.path.join(golden, "%s-%s.png" % (case, marker))))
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
