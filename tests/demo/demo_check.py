#!/usr/bin/env python3
"""Plays the demo suite under midprun with its key script and checks it.

    demo_check.py MIDPRUN SUITE_DIR GOLDEN_DIR OUT_DIR TEXT_LAYER

MIDPRUN is midprun's command, its words joined by commas (an emulator
first in a cross tree). The run posts the keys of KEYS at the demo's marker
lines and takes the shots of SHOTS there; then its output must equal
golden/demo.out, its soft-key lines (standard error's "JkSoftkey..."
lines, a bar painted again unchanged kept once) golden/demo.softkeys, and each shot golden/NAME.png as well as the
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
# 4 x 4 corner pixels, both transparent), left (mirrored). Phase 3: select
# opens the editor on "ace", three rights reach its end, 9 four times
# gives "Z", 0 ",", 2 twice "B", the left soft key "OK" writes back, then
# "Done". Phase 4, the list: DOWN three times and SELECT choose "Europa".
# Phase 5: down focuses the "Name" field, select opens its editor, five
# rights, 7 four times ("S"), "OK"; DOWN focuses "Ship", SELECT activates
# it, DOWN and SELECT choose "Nova"; DOWN focuses "Cargo", SELECT activates
# it and SELECT toggles "Ore"; DOWN and SELECT toggle "Ice"; the left soft
# key ("End") leaves the group, DOWN focuses the DateField and SELECT opens
# its editor; RIGHT and the right soft key ("save") make it the 5th; the
# left soft key ("State"), then the right one ("Quit").
KEYS = {
    "c0": press(RIGHT), "c1": press(SELECT), "c2": ["key:0,18,0", "key:2,18,0", "key:3,18,0", "key:1,18,0"],
    "c4": press(SELECT), "c5": press(LEFT), "c6": press(POUND),
    "g0": press(RIGHT), "g1": press(RIGHT), "g2": press(RIGHT), "g3": press(DOWN), "g4": press(DOWN),
    "g5": press(DOWN), "g6": press(DOWN), "g7": press(LEFT), "g8": press(POUND),
    "t0": press(SELECT) + press(RIGHT) * 3 + press(9) * 4 + press(0) + press(2) * 2 + press(SOFT1) + press(SOFT1),
    "f0": press(DOWN) + press(SELECT) + press(RIGHT) * 5 + press(7) * 4 + press(SOFT1),
    "l0": clicks(DOWN, DOWN, DOWN, SELECT),
    "f1": clicks(DOWN, SELECT, DOWN, SELECT),
    "s0": press(DOWN) + press(SELECT) + press(SELECT), "s1": press(DOWN) + press(SELECT),
    "s2": press(SOFT1) + press(DOWN) + press(SELECT),
    "d0": press(RIGHT) + press(SOFT2), "d1": press(SOFT1), "f2": press(SOFT2),
}
# Phase 6, the hangar: the left soft key ("Menu") opens the command menu,
# digit 1 fires its first row ("State"); DOWN focuses "Wing", SELECT opens
# it, DOWN and SELECT choose "Swept"; the right soft key ("Quit").
KEYS.update({"h0": press(SOFT1), "m0": press(1), "h1": press(DOWN) + press(SELECT) + press(DOWN) + press(SELECT),
             "w1": press(SOFT2)})

BLACK, WHITE, GREEN, ORANGE, YELLOW = "000000", "f8f8f8", "00f800", "f88000", "f8f800"
RED, GRASS, BLUE, GREY, MAGENTA = "f80000", "008000", "0000f8", "808080", "f800f8"
LIGHT = "c0c0c0"
# A focused text box filling the body (240 x 274).
BOX_FRAME = ["0,0=" + BLACK, "239,273=" + BLACK, "1,1=" + GREY, "2,2=" + BLACK, "238,272=" + LIGHT, "3,3=" + WHITE,
             "120,200=" + WHITE]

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
    # The TextBox fills the body: the focused look's black outer frame, the
    # sunken frame (grey, black, light grey at the bottom right) inset by
    # one, white inside.
    "t0": (240, 274, BOX_FRAME),
    "t1": (240, 274, BOX_FRAME),
    # The list fills the body: black outer frame, grey inner one (active),
    # rows from (3, 3), 16 pixels high, the cursor row in a dotted black
    # frame; Mars's icon red in a black frame, Titan's blue and yellow
    # 4 x 4 squares (row 5, below Europa's two lines).
    "l0": (240, 274, ["0,0=" + BLACK, "1,1=" + GREY, "2,2=" + WHITE, "3,3=" + BLACK, "4,3=" + WHITE,
                      "3,19=" + BLACK, "4,20=" + RED, "3,83=" + BLUE, "7,84=" + YELLOW]),
    # The cursor on Europa (row 3, two lines: y 51-82).
    "l1": (240, 274, ["3,3=" + WHITE, "3,51=" + BLACK, "4,51=" + WHITE, "236,82=" + BLACK]),
    # The Form: the score's text on the first row (16 rows of the default
    # font); the Name field's box, 236 x 23 (the font's height and 7) within
    # the 2-pixel margins, its sunken frame inset by one; the groups Ship
    # (from y 39) and Cargo (from y 97), 58 rows each, sunken while not
    # focused; the DateField's 16 + 4 rows (its frame only while focused);
    # the gauge takes no room yet; the 8 x 8 badge (blue where x + y is
    # even) and the 10 x 4 spacer share the next row, centred by the badge:
    # 18 pixels from x 111, the badge at y 175.
    "f0": (240, 274, ["0,0=" + WHITE, "2,16=" + WHITE, "3,17=" + GREY, "4,18=" + BLACK, "236,37=" + LIGHT,
                      "2,39=" + WHITE, "3,40=" + BLACK, "2,97=" + WHITE, "3,98=" + BLACK,
                      "111,174=" + WHITE, "111,175=" + BLUE, "112,175=" + WHITE, "118,182=" + BLUE,
                      "110,175=" + WHITE, "119,175=" + WHITE, "111,183=" + WHITE, "239,273=" + WHITE]),
    # The Name field focused after its edit: the black outer frame.
    "f1": (240, 274, ["2,16=" + BLACK, "237,38=" + BLACK, "3,17=" + GREY, "4,18=" + BLACK, "236,37=" + LIGHT,
                      "111,175=" + BLUE, "239,273=" + WHITE]),
    # "Nova" chosen: Ship keeps the focus (black outer frame, grey inner).
    "s0": (240, 274, ["2,39=" + BLACK, "3,40=" + GREY, "2,97=" + WHITE, "3,98=" + BLACK]),
    # Cargo active (its "End" on the left soft key), Ore checked.
    "s1": (240, 274, ["2,39=" + WHITE, "3,40=" + BLACK, "2,97=" + BLACK, "3,98=" + GREY]),
    # The saved date, "Sat, 05 Oct 2024", in the focused DateField's black
    # frame (rows 155 to 174 from x 2).
    "d1": (240, 274, ["2,155=" + BLACK, "2,174=" + BLACK, "2,175=" + WHITE, "111,175=" + BLUE]),
}

# Phase 6. The Form body's first row (the hangar's items from there).
HANGAR_TOP = 0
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
TEXT_SHOTS = {"t0", "t1", "l0", "l1", "f0", "f1", "s0", "s1", "d1", "m0", "w1"}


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


def softkey_lines(stderr):
    """The soft-key lines, a bar painted again unchanged kept once: a bar
    (the lines up to its JkSoftkeyPaint) equal to one of the two before it
    is dropped (a widget may report twice a paint). How often a repaint pass
    runs depends on how the display unites the requests in time."""
    groups, group = [], []
    for line in stderr.splitlines():
        if not line.startswith("JkSoftkey"):
            continue
        group.append(line + "\n")
        if line == "JkSoftkeyPaint()":
            if group not in groups[-2:]:
                groups.append(group)
            group = []
    return "".join("".join(g) for g in groups + [group])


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
