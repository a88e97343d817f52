#!/usr/bin/env python3
"""Plays the demo suite under midprun with its key script and checks it.

    demo_check.py MIDPRUN SUITE_DIR GOLDEN_DIR OUT_DIR TEXT_LAYER

MIDPRUN is midprun's command, its words joined by commas (an emulator
first in a cross tree). The run posts the keys of KEYS at the demo's marker
lines and takes the shots of SHOTS there; then its output must equal
golden/demo.out, its soft-key lines (standard error's "JkSoftkey..."
lines, their operations reduced and a bar painted again unchanged kept
once by softkey_lines) golden/demo.softkeys, and each shot golden/NAME.png
as well as the
hand-computed pixels beside it; a shot with text (TEXT_SHOTS) is compared
with its golden only on the GDI's text layer (TEXT_LAYER gdi; cells, the
test port's fixed cells, checks its pixels only). VS_REBASELINE=1 rewrites the goldens (the
pixels still hold). A failure names what differs and where first.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "midprun"))
import ppm_points  # noqa: E402

# Platform key numbers.
LEFT, RIGHT, DOWN, SELECT, SOFT1, SOFT2, POUND = 16, 18, 19, 20, 21, 22, 11


def press(key):
    """A key as the device sends it: pressed, clicked, released."""
    return ["key:0,%d,0" % key, "key:3,%d,0" % key, "key:1,%d,0" % key]


def clicks(*keys):
    """Clicks alone, for a step of more than the three whole keys the VM's
    key queue holds at once (an overflow would be posted later, at a time
    the paints' order would then depend on): lists and choice groups move
    and check on clicks, and no soft key is among them."""
    return ["key:3,%d,0" % key for key in keys]


# The keys posted at each marker. Phase 1: the ship moves right, fires on
# an empty column, moves right twice (a press and a repeat), fires at the
# rock of column 8 and moves left. Phase 2: right three times onto the
# first drone, down four times beside the second (their boxes overlap by
# 4 x 4 corner pixels, both transparent), left (mirrored). Phase 3: down
# twice (the alert's text scrolls), the left soft key ("Go"). Phase 4:
# select opens the editor on "ace", three rights reach its end, 9 four
# times gives "Z", 0 ",", 2 twice "B", the left soft key "OK" writes back,
# then "Done". Phase 5, the list: DOWN three times and SELECT choose
# "Europa". Phase 6: down focuses the Thrust gauge, select takes it, right
# twice raises it to 4; select leaves it, down focuses the "Name" field,
# select opens its editor, five rights, 7 four times ("S"), "OK"; DOWN
# focuses "Ship", SELECT activates it, DOWN and SELECT choose "Nova"; DOWN
# focuses "Cargo", SELECT activates it and SELECT toggles "Ore"; DOWN and
# SELECT toggle "Ice"; the left soft key ("End") leaves the group, DOWN
# focuses the DateField and SELECT opens its editor; RIGHT and the right
# soft key ("save") make it the 5th; the left soft key ("State"), then the
# right one ("Quit").
KEYS = {
    "c0": press(RIGHT), "c1": press(SELECT), "c2": ["key:0,18,0", "key:2,18,0", "key:3,18,0", "key:1,18,0"],
    "c4": press(SELECT), "c5": press(LEFT), "c6": press(POUND),
    "g0": press(RIGHT), "g1": press(RIGHT), "g2": press(RIGHT), "g3": press(DOWN), "g4": press(DOWN),
    "g5": press(DOWN), "g6": press(DOWN), "g7": press(LEFT), "g8": press(POUND),
    "a0": press(DOWN) * 2 + press(SOFT1),
    "t0": press(SELECT) + press(RIGHT) * 3 + press(9) * 4 + press(0) + press(2) * 2 + press(SOFT1) + press(SOFT1),
    "l0": clicks(DOWN, DOWN, DOWN, SELECT),
    "f0": press(DOWN) + press(SELECT) + press(RIGHT) * 2,
    "h0": press(SELECT) + press(DOWN) + press(SELECT) + press(RIGHT) * 5 + press(7) * 4 + press(SOFT1),
    "f1": clicks(DOWN, SELECT, DOWN, SELECT),
    "s0": press(DOWN) + press(SELECT) + press(SELECT), "s1": press(DOWN) + press(SELECT),
    "s2": press(SOFT1) + press(DOWN) + press(SELECT),
    "d0": press(RIGHT) + press(SOFT2), "d1": press(SOFT1), "f2": press(SOFT2),
}
# Phase 7, the hangar: the left soft key ("Menu") opens the command menu,
# digit 1 fires its first row ("State"); DOWN focuses "Wing", SELECT opens
# it, DOWN and SELECT choose "Swept"; the right soft key ("Quit").
KEYS.update({"k0": press(SOFT1), "m0": press(1), "k1": press(DOWN) + press(SELECT) + press(DOWN) + press(SELECT),
             "w1": press(SOFT2)})

BLACK, WHITE, GREEN, ORANGE, YELLOW = "000000", "f8f8f8", "00f800", "f88000", "f8f800"
RED, GRASS, BLUE, GREY, MAGENTA = "f80000", "008000", "0000f8", "808080", "f800f8"
LIGHT = "c0c0c0"
# A focused text box filling the body (240 x 274) under its title (rows
# 0-18, the underline on 18): the box from row 19.
BOX_FRAME = ["0,19=" + BLACK, "239,273=" + BLACK, "1,20=" + GREY, "2,21=" + BLACK, "238,272=" + LIGHT,
             "3,22=" + WHITE, "120,200=" + WHITE]

# Shots at markers: size and hand-computed pixels (X,Y=RRGGBB).
# Phase 1 cells are 20 pixels, rocks fill a cell but its outer pixel, the
# ship's wedge is 2 pixels wide on its top row (x 9-10 of its cell) and
# fills the bottom row; hit marks are 8 x 8 at x 2 + 10 i, y 262.
# Phase 2 (full screen): the player is drawn at (112, 139) of the view
# (view = player + 8 - (120, 147), clamped to the 480 x 384 map), 16 x 16
# with transparent 3 x 3 corners and a 4 x 4 white eye at x 10-13 (frame 0:
# y 2-5, frame 1: y 6-9), mirrored to x 2-5; tiles are 16 pixels, the pool
# (columns 18-21, rows 14-17) blue on even steps, yellow on odd ones.
SHOTS = {
    # Ship at column 5, rocks (2,0) (5,2) (8,4) (3,6), no hits.
    "c0": (240, 274, [
        "110,241=" + GREEN, "100,241=" + BLACK, "100,259=" + GREEN, "41,1=" + ORANGE, "40,0=" + BLACK,
        "101,41=" + ORANGE, "161,81=" + ORANGE, "61,121=" + ORANGE, "78,138=" + ORANGE, "79,139=" + BLACK,
        "2,262=" + BLACK]),
    # Ship at column 7, rocks (2,6) (5,8) (3,5) (1,3) (11,1), the rock of
    # (8,8) shot: one hit mark; the rock that reached row 12 gone.
    "c6": (240, 274, [
        "150,241=" + GREEN, "140,241=" + BLACK, "140,259=" + GREEN, "110,241=" + BLACK,
        "41,121=" + ORANGE, "40,120=" + BLACK, "101,161=" + ORANGE, "61,101=" + ORANGE, "21,61=" + ORANGE,
        "221,21=" + ORANGE, "238,38=" + ORANGE, "239,39=" + BLACK, "161,161=" + BLACK, "61,241=" + BLACK,
        "2,262=" + YELLOW, "9,269=" + YELLOW, "12,262=" + BLACK]),
    # View (88, 21): player (200,160) frame 0, drone 0 at (160, 139), pool
    # blue from (200, 203).
    "g0": (240, 294, [
        "117,144=" + RED, "123,142=" + WHITE, "112,139=" + GRASS, "167,146=" + MAGENTA, "160,139=" + GRASS,
        "210,210=" + BLUE, "199,210=" + GRASS, "200,203=" + BLUE, "200,202=" + GRASS]),
    # View (136, 21): the player over drone 0, frame 1; its corner shows
    # the grass under both; the pool yellow from (152, 203).
    "g3": (240, 294, [
        "117,144=" + RED, "123,146=" + WHITE, "123,142=" + RED, "112,139=" + GRASS, "160,210=" + YELLOW,
        "152,203=" + YELLOW, "151,203=" + GRASS]),
    # View (121, 85) (the player at x 233: turning about its reference
    # pixel (8, 8) moved it by one): the player mirrored (eye at x 2-5),
    # frame 0; the pool blue at (167-230, 139-202); the bottom wall from
    # row 283; drone 1 (frame 1, radius 3) at (139, 151).
    "g8": (240, 294, [
        "115,142=" + WHITE, "123,142=" + RED, "200,170=" + BLUE, "167,139=" + BLUE, "166,139=" + GRASS,
        "10,290=" + GREY, "10,282=" + GRASS, "146,158=" + MAGENTA, "143,158=" + GRASS]),
    # The alert over the whole body: the title "Launch" over its underline
    # (row 18), the 16 x 16 icon centred below it (orange where both halves
    # agree, green elsewhere), the message's 15 lines below; the indicator
    # lies beyond the body's end.
    "a0": (240, 274, ["3,18=" + BLACK, "112,19=" + ORANGE, "119,26=" + ORANGE, "120,19=" + GRASS,
                      "112,27=" + GRASS, "127,34=" + ORANGE, "111,19=" + WHITE, "128,19=" + WHITE]),
    # Two downs scroll it to its end: the icon gone under the title, the
    # indicator (3 of 10) on the body's last rows: its frame at x 1 and
    # 72, its bar to x 22.
    "a1": (240, 274, ["3,18=" + BLACK, "1,265=" + BLACK, "22,265=" + BLACK, "23,265=" + WHITE,
                      "72,265=" + BLACK, "73,265=" + WHITE, "3,272=" + BLACK, "3,273=" + WHITE]),
    # The TextBox fills the body under its title: the focused look's black
    # outer frame, the sunken frame (grey, black, light grey at the bottom
    # right) inset by one, white inside.
    "t0": (240, 274, BOX_FRAME),
    "t1": (240, 274, BOX_FRAME),
    # The list fills the body under its title (from row 19): black outer
    # frame, grey inner one (active), rows from (3, 22), 16 pixels high,
    # the cursor row in a dotted black frame; Mars's icon red in a black
    # frame, Titan's blue and yellow 4 x 4 squares (row 5, below Europa's
    # two lines).
    "l0": (240, 274, ["0,19=" + BLACK, "1,20=" + GREY, "2,21=" + WHITE, "3,22=" + BLACK, "4,22=" + WHITE,
                      "3,38=" + BLACK, "4,39=" + RED, "3,102=" + BLUE, "7,103=" + YELLOW]),
    # The cursor on Europa (row 3, two lines: y 70-101).
    "l1": (240, 274, ["3,22=" + WHITE, "3,70=" + BLACK, "4,70=" + WHITE, "236,101=" + BLACK]),
    # The Form: the title "Pilot" over its underline (row 18), each item
    # under its label (16 rows of the default font): the Thrust gauge (2 of
    # 5) first, its frame on rows 36-49 from x 3, its bar to x 31; the score;
    # the Name field's box at y 99, 236 x 23 (the font's height and 7)
    # within the 2-pixel margins, its sunken frame inset by one; the groups
    # Ship (from y 138) and Cargo (from y 212), 58 rows each, sunken while
    # not focused; the Fuel gauge, the DateField, the badge and the spacer
    # lie below the body's end.
    "f0": (240, 274, ["0,0=" + WHITE, "3,18=" + BLACK, "3,42=" + BLACK, "31,42=" + BLACK, "32,42=" + WHITE,
                      "2,42=" + WHITE, "2,99=" + WHITE, "3,100=" + GREY, "4,101=" + BLACK, "236,120=" + LIGHT,
                      "2,138=" + WHITE, "3,139=" + BLACK, "2,212=" + WHITE, "3,213=" + BLACK, "239,273=" + WHITE]),
    # Thrust focused and taken, raised to 4: its bar to x 59, the focus
    # frame around it (x 2 and rows 35 and 50).
    "h0": (240, 274, ["2,42=" + BLACK, "59,42=" + BLACK, "60,42=" + WHITE, "3,35=" + BLACK, "3,50=" + BLACK]),
    # The Name field focused after its edit: the black outer frame; Thrust
    # left at 4, without the focus frame.
    "f1": (240, 274, ["2,99=" + BLACK, "237,121=" + BLACK, "3,100=" + GREY, "4,101=" + BLACK,
                      "236,120=" + LIGHT, "2,42=" + WHITE, "59,42=" + BLACK, "60,42=" + WHITE,
                      "239,273=" + WHITE]),
    # "Nova" chosen: Ship keeps the focus (black outer frame, grey inner).
    "s0": (240, 274, ["2,138=" + BLACK, "3,139=" + GREY, "2,212=" + WHITE, "3,213=" + BLACK]),
    # Cargo active (its "End" on the left soft key), Ore checked.
    "s1": (240, 274, ["2,138=" + WHITE, "3,139=" + BLACK, "2,212=" + BLACK, "3,213=" + GREY]),
    # The saved date, "Sat, 05 Oct 2024": the Form scrolled so that the
    # focused DateField's black frame ends on the body's last row (rows 254
    # to 273 from x 2), the Fuel gauge's bar (7 of 10) above it on rows
    # 223-236, to x 52 in its frame to x 74.
    "d1": (240, 274, ["2,253=" + WHITE, "2,254=" + BLACK, "2,273=" + BLACK, "52,230=" + BLACK,
                      "53,230=" + WHITE, "74,230=" + BLACK]),
}

# Phase 7. The Wing box's first row: under the title (rows 0-18) and its
# label's 16 rows.
HANGAR_TOP = 35
SHOTS.update({
    # The command menu over the whole body: its title "Menu" underlined on
    # the default font's 16th row, centred; white to the bottom.
    "m0": (240, 274, ["0,0=" + WHITE, "120,16=" + BLACK, "120,17=" + WHITE, "239,273=" + WHITE]),
    # "Swept" chosen: the closed box (22 rows at x 2) focused, its black
    # outer and grey inner frame; white below it.
    "w1": (240, 274, ["2,%d=%s" % (HANGAR_TOP, BLACK), "3,%d=%s" % (HANGAR_TOP + 1, GREY),
                      "2,%d=%s" % (HANGAR_TOP + 22, WHITE), "239,273=" + WHITE]),
})


# The shots that show text, whose glyphs differ between the text layers.
TEXT_SHOTS = {"a0", "a1", "t0", "t1", "l0", "l1", "f0", "h0", "f1", "s0", "s1", "d1", "m0", "w1"}


def softkey_lines(stderr):
    """The soft-key lines of standard error ("JkSoftkey..."), reduced to
    what does not depend on how many paints the keys got. In each run of
    operation lines a line equal to the one kept last for its operation is
    dropped, and so is the scroll mask 3 (more above and below), which
    shows only while a view is between its ends. Then a bar painted again
    unchanged is kept once: a bar (the lines up to its JkSoftkeyPaint)
    equal to one of the two before it is dropped (a widget may report a
    paint twice, and how often a repaint pass runs depends on how the
    display unites the requests in time)."""
    lines, run, last = [], [], {}
    for line in [line for line in stderr.splitlines() if line.startswith("JkSoftkey")] + [None]:
        if line is not None and line.startswith("JkSoftkeyPostOp"):
            operation = line[:line.index("(")]
            if line != "JkSoftkeyPostOp2(3)" and last.get(operation) != line:
                run.append(line)
                last[operation] = line
            continue
        lines += run
        run, last = [], {}
        if line is not None:
            lines.append(line)
    groups, group = [], []
    for line in lines:
        group.append(line + "\n")
        if line == "JkSoftkeyPaint()":
            if group not in groups[-2:]:
                groups.append(group)
            group = []
    return "".join("".join(g) for g in groups + [group])


def compare_text(what, golden, actual):
    """Lines naming the first difference of actual from the golden file."""
    if os.environ.get("VS_REBASELINE") == "1":
        with open(golden, "w") as f:
            f.write(actual)
        return []
    try:
        with open(golden) as f:
            expected = f.read()
    except OSError as e:
        return ["%s: %s" % (what, e)]
    want, got = expected.splitlines(), actual.splitlines()
    for i in range(max(len(want), len(got))):
        w = want[i] if i < len(want) else "(none)"
        g = got[i] if i < len(got) else "(none)"
        if w != g:
            return ["%s: line %d: expected [%s], got [%s]" % (what, i + 1, w, g)]
    return []


def main(argv):
    if len(argv) != 6 or argv[5] not in ("gdi", "cells"):
        print(__doc__.strip().splitlines()[2].strip())
        return 2
    midprun, suites, golden, out, layer = argv[1].split(","), argv[2], argv[3], argv[4], argv[5]
    os.makedirs(out, exist_ok=True)
    command = midprun + ["--jad", os.path.join(suites, "demo.jad"), "--jar", os.path.join(suites, "demo.jar")]
    for marker, posts in KEYS.items():
        for post in posts:
            command += ["--on", marker, "post", post]
    for marker in SHOTS:
        command += ["--on", marker, "shot", os.path.join(out, marker + ".ppm")]
    done = subprocess.run(command, capture_output=True, text=True, errors="replace", timeout=300)
    failures = []
    if done.returncode != 0:
        failures.append("midprun: exit %d\n%s" % (done.returncode, done.stderr[-3000:]))
    failures += compare_text("output", os.path.join(golden, "demo.out"), done.stdout)
    failures += compare_text("soft keys", os.path.join(golden, "demo.softkeys"), softkey_lines(done.stderr))
    for marker, (width, height, points) in SHOTS.items():
        png = None if marker in TEXT_SHOTS and layer != "gdi" else os.path.join(golden, marker + ".png")
        failures += ppm_points.check(os.path.join(out, marker + ".ppm"), width, height, points, png)
    for line in failures:
        print(line)
    if failures:
        return 1
    print("demo: output, soft keys and %d shots as expected" % len(SHOTS))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
