#!/usr/bin/env python3
"""Runs one of the toolkit's test MIDlets under midprun and checks it.

    toolkit_check.py MIDPRUN CLASSES_JAR GOLDEN_DIR OUT_DIR CASE TEXT_LAYER

MIDPRUN is midprun's command, its words joined by commas (an emulator
first in a cross tree). CASE names a row of CASES: the MIDlet class, the
options of its run, and its steps, each done when the MIDlet prints the
marker line "@MARKER": a post of an event ("post", "KIND:WORDS") or a shot
("shot", width, height, hand-computed pixels X,Y=RRGGBB, and optionally the
rectangle (x, y, width, height) of what moves with a timer, a ticker or a
running gauge, which the check paints black before it compares). The run's output
must equal golden/CASE.out, its toolkit trace (standard error's lines
starting with "Jgur" or naming "GUIToolKit", the toolkit's own report of a
failure) golden/CASE.trace, its soft-key lines (standard error's
"JkSoftkey..." lines, reduced as the demo's check does: each operation's
value once in a run, a bar painted again unchanged kept once)
golden/CASE.softkeys, and each shot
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
from demo_check import BOX_FRAME, compare_text, softkey_lines  # noqa: E402

# Platform key numbers.
STAR, POUND, LEFT, UP, RIGHT, DOWN, SELECT, SOFT1, SOFT2 = 10, 11, 16, 17, 18, 19, 20, 21, 22


def paint_stacks(text):
    """The output with each stack trace cut below Display.paintPending: what
    asked for the paint, the event thread's dispatch or a serial call, is a
    matter of thread timing."""
    lines, below = [], False
    for line in text.splitlines(keepends=True):
        if not line.startswith(" - "):
            below = False
        elif below:
            continue
        elif "Display.paintPending()" in line:
            below = True
        lines.append(line)
    return "".join(lines)

def click(key):
    """A key as the device sends it: pressed, clicked, released."""
    return ["key:0,%d,0" % key, "key:3,%d,0" % key, "key:1,%d,0" % key]


def clicks(*keys):
    """Clicks alone, for a step of more than the three whole keys the VM's
    key queue holds at once (an overflow would be posted later, at a time
    the paints' order would then depend on): lists move and check on
    clicks."""
    return ["key:3,%d,0" % key for key in keys]


# CASE: (class, midprun options, steps).
CASES = {
    # A Form starts the toolkit; the application ends itself and starts
    # again once its run has ended, so two runs each trace "JgurInit" once.
    "startup": ("tests.toolkit.Startup", ["--twice"], []),
    # Container peers used directly: the public checks, children and focus,
    # activation events through the queues, a collected peer's event dropped.
    "peer_events": ("tests.toolkit.PeerEvents", [], []),
    # List peers used directly: the public checks, rows, checks and cursor,
    # select keys' events through the queues.
    "list_peers": ("tests.toolkit.ListPeers", [], []),
    # Widget peers used directly: their checks, null and long texts, the
    # alert's types, its ticker and gauge held once and outliving it.
    "widget_peers": ("tests.toolkit.WidgetPeers", [], []),
    # Forms laid out, painted, scrolled and traversed (Forms.java); boxes
    # as the screen keeps their colours (5 bits a channel), the body below
    # the 19-row title, rows within 2-pixel margins.
    "forms": ("tests.toolkit.Forms", [], [
        ("rows", "shot", 240, 274, [
            "2,19=f80000", "61,28=f80000", "62,19=00f800", "121,28=00f800", "122,19=f8f8f8", "1,19=f8f8f8",
            "89,29=f8f8f8", "90,29=0000f8", "149,38=0000f8", "150,29=f8f8f8",
            "2,39=f8f800", "137,48=f8f800", "138,39=f800f8", "237,48=f800f8", "238,39=f8f8f8",
            "2,49=00f8f8", "197,58=00f8f8", "198,49=808080", "237,58=808080",
            "177,69=f8f8f8", "178,69=800000", "207,78=800000", "178,68=f8f8f8", "208,59=008000", "237,78=008000",
            "2,89=000080", "31,98=000080", "2,88=f8f8f8", "32,79=808000", "61,108=808000",
            "62,99=800080", "62,98=f8f8f8", "91,108=800080",
            "2,109=000000", "31,118=000000", "32,109=f8f8f8", "2,135=f80000", "31,144=f80000", "2,145=f8f8f8",
            # The gauge (5 of 10) on its own row: its bar half of its content.
            "3,125=000000", "38,125=000000", "39,125=f8f8f8"]),
        # The same items put in by edits on the shown form, painted between
        # them: the same picture.
        ("edited", "shot", 240, 274, ["2,19=f80000", "62,19=00f800", "90,29=0000f8", "2,135=f80000"]),
        # Lines of the default font's 16 rows: the hyperlink's third, its
        # underline on the last row.
        ("text", "shot", 240, 274, ["3,66=0000f8", "3,65=f8f8f8", "120,219=f8f8f8", "239,273=f8f8f8"]),
    ] + [("focus0", "post", k) for k in click(DOWN) + click(SELECT)] + [
        # The dotted frame of the focused item: the link, then the probe
        # (60 x 30, grey) in its place.
        ("focus1", "shot", 240, 274, ["2,35=0000f8", "3,35=f8f8f8", "1,35=f8f8f8", "239,273=f8f8f8"]),
        ("deleted", "shot", 240, 274, ["2,35=0000f8", "3,36=808080", "61,36=0000f8", "61,35=808080",
                                       "30,49=808080", "62,49=f8f8f8"]),
    ] + [("keys", "post", k) for k in click(5) + click(DOWN) + click(SELECT)]
      + [("scroll", "post", k) for k in click(DOWN) * 3 + click(SOFT1)] + [
        # The view at its end (545 of 800 rows): the last of the 200 x 40
        # images (blue) ends on the body's last row.
        ("end", "shot", 240, 274, ["20,19=0000f8", "20,33=0000f8", "20,34=f80000", "19,100=f8f8f8",
                                   "219,100=0000f8", "220,100=f8f8f8", "20,273=0000f8"]),
        ("hostile", "shot", 240, 274, ["2,19=00f800", "51,28=00f800", "52,19=f8f8f8",
                                       "2,29=0000f8", "51,38=0000f8", "239,273=f8f8f8"]),
    ]),
    # DateFields in a Form edited with the native editor (DateFields.java),
    # all in Asia/Tokyo. Under the title (rows 0-18) each field takes rows
    # of its own at x 2 under its label's 16: one line is 16 + 4 rows high
    # (margins 2), so the fields Date, Time, Both and None start at 35, 71,
    # 107 and 159 (Both has two lines). Only a field in state 2 or more has
    # its frame (black) and the dotted outline of its focused line (from
    # the content's corner, 2 in).
    "date_fields": ("tests.toolkit.DateFields", [], [
        ("fields", "shot", 240, 274, ["2,35=f8f8f8", "2,107=f8f8f8", "239,273=f8f8f8"]),
    ] + [("open", "post", k) for k in click(DOWN) + click(SELECT)] + [
        # The calendar over the whole screen: cells of the widest digit
        # pair + 1 (14 + 1 on the GDI's text layer, 16 + 1 on the fixed
        # cells), the 4th a Friday in the first week row under the year and
        # the month (8 rows of 17 centred in 274: from 68); its grey box
        # from x 143 or 146 to 157 or 162, so both hold these.
        ("calendar", "shot", 240, 274, ["146,102=888888", "157,118=888888", "142,102=f8f8f8",
                                        "163,102=f8f8f8", "150,101=f8f8f8"]),
    ] + [("edit", "post", k) for k in click(RIGHT) + click(SOFT2)] + [
        ("saved", "shot", 240, 274, ["2,35=000000", "2,54=000000", "2,55=f8f8f8", "4,37=000000",
                                     "5,37=f8f8f8"]),
    ] + [("reopen", "post", k) for k in click(SELECT)]
      + [("back", "post", k) for k in click(RIGHT) + click(SOFT1)]
      + [("lines", "post", k) for k in click(DOWN) * 3] + [
        # DATE_TIME (rows 107 to 142) focused on its time line (from 125).
        ("lines2", "shot", 240, 274, ["2,35=f8f8f8", "2,106=f8f8f8", "2,107=000000", "2,142=000000",
                                      "2,143=f8f8f8", "4,125=000000", "5,125=f8f8f8"]),
    ] + [("up", "post", k) for k in click(UP) * 2 + click(DOWN)] + [
        # DATE_TIME focused again, on its date line (from 109).
        ("up2", "shot", 240, 274, ["2,71=f8f8f8", "2,107=000000", "4,109=000000", "5,109=f8f8f8",
                                   "4,125=f8f8f8"]),
    ] + [("down", "post", k) for k in click(DOWN)]
      + [("clock", "post", k) for k in click(SELECT)] + [
        # The dial of radius 115 centred at (120, 126); the minute hand
        # (86 long) points down at 30.
        ("clockshot", "shot", 240, 274, ["120,126=000000", "120,212=000000", "120,213=f8f8f8",
                                         "121,200=f8f8f8"]),
    ] + [("clockkeys", "post", k) for k in click(UP) + click(SOFT2)] + [
        # TIME became DATE_TIME: two lines from row 71, DATE_TIME from 123.
        ("changed", "shot", 240, 274, ["2,122=f8f8f8", "2,123=000000", "2,158=000000", "2,159=f8f8f8"]),
    ] + [("leave", "post", k) for k in click(SELECT)]
      + [("again", "post", k) for k in click(SELECT)] + [
        # DATE_TIME deleted while editing: the focus moves on to the last
        # field, one line from row 123 under the TIME field's two.
        ("left", "shot", 240, 274, ["2,123=000000", "2,142=000000", "2,143=f8f8f8", "120,200=f8f8f8"]),
        ("hostile", "shot", 240, 274, ["2,0=f8f8f8", "239,273=f8f8f8"]),
    ]),
    # TextBox screens edited on the device (TextBoxes.java): select opens
    # the editor, keypad keys, "OK" writes back, "Show" prints the content.
    # The box fills the body under the title: the focused look's black
    # outer frame, the sunken frame (grey, black, light grey at the bottom
    # right) inset by one, white inside; masked text is a star every 8
    # pixels.
    "text_boxes": ("tests.toolkit.TextBoxes", [], [
        ("plain", "shot", 240, 274, BOX_FRAME),
    ] + [("type", "post", k) for k in click(SELECT) + click(RIGHT) * 3 + click(2) * 2 + click(3)
         + click(SOFT1) + click(SOFT1)] + [
        ("password", "shot", 240, 274, BOX_FRAME + ["7,26=000000", "39,26=000000", "47,26=f8f8f8"]),
    ] + [("numeric", "post", k) for k in click(SELECT) + click(RIGHT) * 2 + click(STAR) + click(POUND)
         + click(SOFT2) + click(3) + click(SOFT1) + click(SOFT1)]
      + [("full", "post", k) for k in click(SELECT) + click(RIGHT) * 4 + click(2) + click(3)
         + click(SOFT1) + click(SOFT1)]
      + [("fixed", "post", k) for k in click(SELECT) + click(2) + click(SELECT) + click(SOFT1)] + [
        ("replaced", "shot", 240, 274, BOX_FRAME),
    ]),
    # TextFields in a Form (TextFields.java): focus, the editor opened,
    # typed in, the cursor moved down inside it, "OK": the listener's line;
    # then hostile calls. Fields of 236 x 23 in the 2-pixel margins (the
    # font's 16 rows and 7), each under its label's 16 rows, from 35 and 74
    # below the title; the focused one has the black outer frame, the
    # others the sunken frame inset by one.
    "text_fields": ("tests.toolkit.TextFields", [], [
        ("before", "shot", 240, 274, ["2,35=f8f8f8", "3,36=808080", "4,37=000000", "236,56=c0c0c0",
                                      "3,75=808080", "120,150=f8f8f8"]),
    ] + [("before", "post", k) for k in click(DOWN) + click(SELECT) + click(RIGHT) * 5 + click(2) + click(DOWN)
         + click(SOFT1)] + [
        ("after", "shot", 240, 274, ["2,35=000000", "237,57=000000", "3,36=808080", "3,75=808080"]),
    ]),
    # The command menu behind the left soft key (Menus.java): the Form's
    # four commands under "Menu", digits and select fire them, addCommand
    # and "Back" close it, a focused item's commands join it and go to its
    # listener; a full-screen Canvas's menu starts with "<< Close >>".
    "menus": ("tests.toolkit.Menus", [], [("open1", "post", k) for k in click(SOFT1)] + [
        # The title's underline on the default font's 16th row, centred;
        # the rows from 18 (the font's height and 2).
        ("menu1", "shot", 240, 274, ["0,0=f8f8f8", "120,16=000000", "120,17=f8f8f8", "239,273=f8f8f8"]),
    ] + [("menu1", "post", k) for k in click(3)]
      + [("open2", "post", k) for k in click(SOFT1)]
      + [("menu2", "post", k) for k in click(DOWN) + click(DOWN) + click(UP) + click(SELECT)]
      + [("open3", "post", k) for k in click(SOFT1)]
      + [("open5", "post", k) for k in click(DOWN) + click(SOFT1)] + [
        # The focused link's two commands after the Form's five.
        ("menu5", "shot", 240, 274, ["120,16=000000", "239,273=f8f8f8"]),
    ] + [("menu5", "post", k) for k in click(SOFT1)]
      + [("open6", "post", k) for k in click(SOFT1)]
      + [("menu6", "post", k) for k in click(6)]
      + [("open4", "post", k) for k in click(SOFT1)] + [
        # Over the whole full screen; the close row's frame in its blue.
        ("canvas", "shot", 240, 294, ["0,0=f8f8f8", "120,16=000000", "120,18=0000f8", "239,293=f8f8f8"]),
    ] + [("canvas", "post", k) for k in click(1)]),
    # A POPUP ChoiceGroup (Popups.java): opened, moved and chosen by keys,
    # the closed box then shows the choice; opened again and cancelled,
    # the selection stays.
    "popups": ("tests.toolkit.Popups", [], [
        ("shown", "post", k) for k in click(DOWN) + click(SELECT) + click(DOWN) + click(SELECT)] + [
        # The focused box (22 rows at 2, 35, under the title and the label;
        # 61 wide on the GDI's text layer, 80 on the fixed cells, whose glyph
        # then sits further right): black outer and grey inner frame; the
        # golden picture holds the glyph.
        ("chosen", "shot", 240, 274, ["2,35=000000", "3,36=808080", "62,56=000000", "2,57=f8f8f8",
                                      "239,273=f8f8f8"]),
    ] + [("chosen", "post", k) for k in click(SELECT) + click(SOFT1) + click(SOFT2)]),
    # The same Form with its keys pressed during the start (PopupsEarly.java):
    # held until the Form is painted, each then handled after what the one
    # before it caused, so the down reaches the opened list and selects
    # "Swept"; the right soft key's release then ends the run. Nine events:
    # the VM's key queue takes them all before the Form is made current.
    "popups_early": ("tests.toolkit.PopupsEarly", [], [
        ("start", "post", k) for k in clicks(DOWN) + click(SELECT) + clicks(DOWN) + click(SELECT)
        + ["key:1,%d,0" % SOFT2]]),
    # List screens (Lists.java): an IMPLICIT list's select command, an
    # EXCLUSIVE and a MULTIPLE list's selection by keys, then the changes
    # of a shown list, each repainted. The list fills the body under the
    # title (from row 19): black outer frame, grey inner one (active), rows
    # from (3, 22), 16 pixels high (a 12 x 12 icon row too), the cursor row
    # in a dotted black frame from x 3 to 236; the icons are framed in
    # black.
    "lists": ("tests.toolkit.Lists", [], [
        ("i0", "shot", 240, 274, ["0,19=000000", "1,20=808080", "2,21=f8f8f8", "239,273=000000", "3,22=000000",
                                  "4,22=f8f8f8", "3,38=000000", "4,39=f88000"]),
    ] + [("i0", "post", k) for k in clicks(DOWN, DOWN, DOWN, SELECT)] + [
        # The cursor on row 3 (Mars, y 70-85).
        ("i1", "shot", 240, 274, ["3,22=f8f8f8", "3,70=000000", "4,71=f80000", "236,85=000000", "4,85=000000",
                                  "5,85=f8f8f8"]),
    ] + [("i1", "post", k) for k in click(SELECT) + click(SOFT1)]
      + [("x0", "post", k) for k in click(DOWN) + click(SELECT) + click(SOFT1)]
      + [("m0", "post", k) for k in clicks(SELECT, DOWN, DOWN, SELECT) + click(SOFT1)] + [
        # Vulcan's green icon first; the cursor moved with Mars to row 4.
        ("c1", "shot", 240, 274, ["3,22=000000", "4,23=00f800", "3,86=000000", "4,87=f80000"]),
        # Mars deleted: Jupiter took row 4 and the cursor, no icon there.
        ("c2", "shot", 240, 274, ["3,86=000000", "4,86=f8f8f8", "4,87=f8f8f8", "3,70=f8f8f8"]),
        ("c3", "shot", 240, 274, ["4,39=0000f8", "3,86=000000"]),
        ("c4", "shot", 240, 274, ["4,39=0000f8", "3,86=000000"]),
        ("c5", "shot", 240, 274, ["4,39=0000f8", "3,86=000000"]),
    ]),
    # Choice groups in a Form (ChoiceGroups.java): focus, activation (the
    # soft-key lines show "Cancel", then "End"), cursor and checks, the
    # ItemStateListener, and the Form's soft keys back after each.
    # The groups from (2, 35) and (2, 109), each under its label, 58 rows
    # each: in the normal state the outer frame is the background's and the
    # inner one black; Cargo active (g3) has a black outer and a grey inner
    # frame.
    "choice_groups": ("tests.toolkit.ChoiceGroups", [], [
        ("g0", "shot", 240, 274, ["2,35=f8f8f8", "3,36=000000", "2,109=f8f8f8", "3,110=000000"]),
    ] + [("g0", "post", k) for k in clicks(DOWN, SELECT)]
      + [("gc", "post", k) for k in clicks(SOFT1) + click(SOFT1)]
      + [("g1", "post", k) for k in click(SELECT) + click(DOWN) + click(SELECT)]
      + [("g2", "post", k) for k in click(DOWN) + click(SELECT) + click(SELECT)] + [
        ("g3", "shot", 240, 274, ["2,35=f8f8f8", "3,36=000000", "2,109=000000", "3,110=808080"]),
    ] + [("g3", "post", k) for k in click(DOWN) + click(SELECT)]
      + [("g4", "post", k) for k in click(SOFT1) + click(SOFT1)]),
    # Titles, tickers and labels (Chrome.java); the ticker's row, which
    # moves with the Display's timer, left out.
    "chrome": ("tests.toolkit.Chrome", [], [
        # The 20-row ticker, the 19-row title's underline on row 38, the body
        # from row 39.
        ("first", "shot", 240, 274, ["3,38=000000", "3,39=f8f8f8", "239,273=f8f8f8"], (0, 0, 240, 20)),
        ("changed", "shot", 240, 274, ["3,38=000000", "3,39=f8f8f8"], (0, 0, 240, 20)),
        # No title: the body right under the ticker.
        ("untitled", "shot", 240, 274, ["120,20=f8f8f8", "120,38=f8f8f8"], (0, 0, 240, 20)),
        ("second", "shot", 240, 274, ["3,38=000000"], (0, 0, 240, 20)),
        # No ticker: the title at the top, its underline on row 18.
        ("noticker", "shot", 240, 274, ["3,18=000000", "3,19=f8f8f8", "120,0=f8f8f8"]),
    ]),
    # Gauges (Gauges.java): the keys on the interactive one, the states.
    # Frames from x 3 to 74, bars from x 4 (focused: a frame from x 2).
    "gauges": ("tests.toolkit.Gauges", [], [
        # Fixed 3 of 10, Level 5 of 10; Huge one pixel short of full: its bar
        # to x 234, x 235 empty before the frame.
        ("gauges", "shot", 240, 274, ["24,41=000000", "25,41=f8f8f8", "38,73=000000", "39,73=f8f8f8",
                                      "234,105=000000", "235,105=f8f8f8", "236,105=000000"]),
    ] + [("gauges", "post", k) for k in click(DOWN) + click(SELECT) + click(RIGHT) * 3 + click(LEFT)] + [
        # Level 7 of 10, focused and taken.
        ("changed", "shot", 240, 274, ["2,73=000000", "52,73=000000", "53,73=f8f8f8"]),
    ] + [("changed", "post", k) for k in click(SELECT) + click(SOFT1)] + [
        # 6 of 6: full.
        ("max", "shot", 240, 274, ["73,73=000000", "75,73=000000"]),
        # Idle: empty; incremental updating stepped twice: 2 of 10; the
        # running gauge's rows (132-145) left out.
        ("states", "shot", 240, 274, ["4,41=f8f8f8", "4,73=f8f8f8", "24,105=000000", "25,105=f8f8f8"],
         (0, 132, 240, 14)),
        ("definite", "shot", 240, 274, ["4,137=f8f8f8", "3,137=000000"]),
    ]),
    # Alerts (Alerts.java): "Done" and the commands on the left soft key.
    "alerts": ("tests.toolkit.Alerts", [], [
        # The title's underline on row 18, the green 16 x 16 image centred
        # below it, the message from row 35.
        ("info", "shot", 240, 274, ["3,18=000000", "112,19=00c000", "127,34=00c000", "111,19=f8f8f8",
                                    "128,34=f8f8f8"]),
    ] + [("info", "post", k) for k in click(DOWN) * 30 + click(SOFT1)] + [
        # Scrolled to the end: the image gone under the title.
        ("end", "shot", 240, 274, ["3,18=000000", "127,34=f8f8f8"]),
        ("plain", "shot", 240, 274, []),
    ] + [("plain", "post", k) for k in click(SOFT1)] + [
        ("next", "shot", 240, 274, []),
    ] + [("next", "post", k) for k in click(SOFT1)] + [
        ("modal", "shot", 240, 274, ["15,42=000000", "16,42=f8f8f8", "72,42=000000"]),
    ] + [("modal", "post", k) for k in click(SOFT1)] + [
        # The indicator (frame at x 1 and 72) from 2 of 10 to 8 of 10.
        ("changed", "shot", 240, 274, ["1,42=000000", "57,42=000000", "58,42=f8f8f8", "72,42=000000"]),
    ]),
    # Buttons (Buttons.java): the focused one has the dotted frame inside
    # its bevel (the text button's top row 37, the image button's 74).
    "buttons": ("tests.toolkit.Buttons", [], [
        ("buttons", "shot", 240, 274, ["4,37=f8f8f8", "4,74=f8f8f8", "24,80=0000f8"]),
    ] + [("buttons", "post", k) for k in click(DOWN) + click(SELECT)] + [
        ("focus", "shot", 240, 274, ["4,37=000000", "5,37=f8f8f8", "4,74=f8f8f8"]),
    ] + [("focus", "post", k) for k in click(DOWN) + click(SELECT) + click(SOFT2)] + [
        ("image", "shot", 240, 274, ["4,37=f8f8f8", "4,74=000000", "24,80=0000f8"]),
    ]),
    # Hostile texts and values (Hostile.java).
    "hostile": ("tests.toolkit.Hostile", [], [("form", "shot", 240, 274, [])]),
    # Hostile calls on a shown List, a ChoiceGroup in a shown Form and the
    # list peer itself (HostileLists.java): each throws or completes, the
    # toolkit reports no error and the run ends.
    "hostile_lists": ("tests.toolkit.HostileLists", [], []),
}


def blank(path, rect):
    """Paints the rectangle of the shot black, where it lies in the shot."""
    try:
        width, height, body = ppm_points.read_ppm(path)
    except (OSError, ValueError):
        return
    x0, y0, w, h = rect
    body = bytearray(body)
    for y in range(max(0, y0), min(height, y0 + h)):
        for x in range(max(0, x0), min(width, x0 + w)):
            body[(y * width + x) * 3:(y * width + x) * 3 + 3] = b"\0\0\0"
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (width, height) + bytes(body))


def trace_lines(stderr):
    return "".join(line + "\n" for line in stderr.splitlines()
                   if line.startswith("Jgur") or "GUIToolKit" in line)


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
            shots.append((path, step[2], step[3], step[4], png, step[5] if len(step) > 5 else None))
    done = subprocess.run(command, capture_output=True, text=True, errors="replace", timeout=300)
    failures = []
    if done.returncode != 0:
        failures.append("%s: midprun: exit %d\n%s" % (case, done.returncode, done.stderr[-3000:]))
    failures += compare_text("%s: output" % case, os.path.join(golden, case + ".out"), paint_stacks(done.stdout))
    failures += compare_text("%s: toolkit trace" % case, os.path.join(golden, case + ".trace"),
                             trace_lines(done.stderr))
    failures += compare_text("%s: soft keys" % case, os.path.join(golden, case + ".softkeys"),
                             softkey_lines(done.stderr))
    for path, width, height, points, png, moving in shots:
        if moving is not None:
            blank(path, moving)
        failures += ppm_points.check(path, width, height, points, png)
    for line in failures:
        print(line)
    if failures:
        return 1
    print("%s: as expected" % case)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
