#!/usr/bin/env python3
"""The resource compiler's errors: each names the file and line, exits 1 and
writes nothing; and the forms a script may take. Runs every case in this
one interpreter.

    cerc_test.py CERC.PY
"""
import contextlib
import importlib.util
import io
import os
import struct
import sys
import tempfile

CASES = [
    # what, script, file of the error, line, message
    ("undefined name", 'STRINGTABLE\nBEGIN\n  IDS_NONE "x"\nEND\n', "t.rc", 3, "undefined name IDS_NONE"),
    ("undefined name in a header", '#include "ids.h"\n', "ids.h", 4, "undefined name IDS_C"),
    ("id 0", '#include "ok.h"\nSTRINGTABLE BEGIN\n 0 "x"\nEND\n', "t.rc", 3, "id 0 outside 1-65535"),
    ("id 65536", 'STRINGTABLE BEGIN 1 "a"\n65535+1, "x"\nEND\n', "t.rc", 2, "id 65536 outside 1-65535"),
    ("RCDATA id 0", "\n0 RCDATA { 1 }\n", "t.rc", 2, "id 0 outside 1-65535"),
    ("unterminated string", 'STRINGTABLE BEGIN\n 1 "abc\n"\nEND\n', "t.rc", 2, "unterminated string"),
    ("duplicate string id", '#include "ok.h"\nSTRINGTABLE BEGIN\n IDS_A "a"\n 1 "b"\nEND\n', "t.rc", 4,
     "duplicate string id 1"),
    ("duplicate string id across tables", 'STRINGTABLE { 7 "a" }\nSTRINGTABLE { 7 "b" }\n', "t.rc", 2,
     "duplicate string id 7"),
    ("duplicate RCDATA id", "5 RCDATA { 1 }\n/* a\n comment */\n5 RCDATA { 2 }\n", "t.rc", 4, "duplicate RCDATA id 5"),
    ("unknown statement", "// accelerators are not compiled\n1 ACCELERATORS BEGIN END\n", "t.rc", 2,
     "unknown statement at '1'"),
    ("unknown word", 'STRINGTABLE { 1 "a" }\nVERSIONINFO\n', "t.rc", 2, "unknown statement at 'VERSIONINFO'"),
    ("unknown directive", "#ifdef X\n", "t.rc", 1, "unknown directive #ifdef"),
    ("statement in a header", '#include "stray.h"\n', "stray.h", 2,
     "a header holds only directives, not 'STRINGTABLE'"),
    ("missing include", '\n#include "none.h"\n', "t.rc", 2, "cannot find include file none.h"),
    ("value over 16 bits", "1 RCDATA { 65536 }\n", "t.rc", 1, "value 65536 does not fit 16 bits"),
    ("bad number", "1 RCDATA { 12L }\n", "t.rc", 1, "bad number 12L"),
    ("redefinition", "#define A 1\n#define A 2\n", "t.rc", 2, "A redefined"),
    ("unterminated comment", "1 RCDATA { 1 }\n/* open\n", "t.rc", 2, "unterminated comment"),
    ("STRINGTABLE without END", 'STRINGTABLE BEGIN\n 1 "a"\n', "t.rc", 3, "STRINGTABLE without END"),
    ("an unknown escape", 'STRINGTABLE BEGIN\n 1 "a\\q"\nEND\n', "t.rc", 2, "unknown escape \\q"),
    ("not UTF-8", b'STRINGTABLE BEGIN\n 1 "\xff"\nEND\n', "t.rc", 2, "not UTF-8"),
    ("a dialog item after END", '1 DIALOG 0, 0, 10, 10\nBEGIN\n LTEXT "a", 2, 0, 0, 5, 5\nEND\n'
     'LTEXT "b", 3, 0, 5, 5, 5\n', "t.rc", 5, "unknown statement at 'LTEXT'"),
    ("an unknown dialog item", '1 DIALOG 0, 0, 10, 10\nBEGIN\n PUSHBUTTON "a", 2, 0, 0, 5, 5\nEND\n', "t.rc", 3,
     "expected LTEXT, CTEXT, RTEXT, CONTROL or END, not 'PUSHBUTTON'"),
    ("a MENUITEM outside a POPUP", '1 MENU\nBEGIN\n MENUITEM "a", 2\nEND\n', "t.rc", 3, "MENUITEM outside a POPUP"),
    ("popups nested 9 deep", "1 MENU\nBEGIN\n" + 'POPUP "p"\nBEGIN\n' * 9 + 'MENUITEM "a", 2\n' + "END\n" * 10,
     "t.rc", 19, "popups nested deeper than 8"),
    ("a MENU without END", '1 MENU\nBEGIN\n POPUP "p"\n BEGIN\n  MENUITEM "a", 2\n END\n', "t.rc", 7,
     "MENU without END"),
    ("duplicate MENU id", '1 MENU { POPUP "p" { MENUITEM "a", 2 } }\n1 MENU { POPUP "p" { MENUITEM "a", 2 } }\n',
     "t.rc", 2, "duplicate MENU id 1"),
    ("a missing image", '\n7 ICON "none.ico"\n', "t.rc", 2, "cannot read none.ico: No such file or directory"),
    ("a cut icon", '7 ICON "cut.ico"\n', "t.rc", 1, "cut.ico: cut image"),
    ("a cut bitmap", '7 BITMAP "cut.bmp"\n', "t.rc", 1, "cut.bmp: cut image"),
    ("a bitmap of 16 bpp", '7 BITMAP "deep.bmp"\n', "t.rc", 1, "deep.bmp: not a 1, 4, 8 or 24 bpp bitmap this system reads"),
    ("an icon file that is a bitmap", '7 ICON "deep.bmp"\n', "t.rc", 1, "deep.bmp: not an icon file"),
]

# A 2 x 2 DIB header of the given depth and height, without a palette.
def dib(bpp, height=2):
    return struct.pack("<IiiHHIIiiII", 40, 2, height, 1, bpp, 0, 0, 0, 0, 0, 0)


HEADERS = {
    "ids.h": "#pragma once\n#define IDS_A 1\n\n#define IDS_B IDS_A + 2 | IDS_C\n",
    "ok.h": "#pragma once\n#define IDS_A 1\n",
    "stray.h": "#define IDS_A 1\nSTRINGTABLE\n",
    # One 2 x 2 image whose pixels are missing.
    "cut.ico": struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 2, 2, 0, 0, 1, 32, 40, 22) + dib(32, 4),
    "cut.bmp": b"BM" + struct.pack("<IHHI", 54, 0, 0, 54) + dib(24),
    "deep.bmp": b"BM" + struct.pack("<IHHI", 70, 0, 0, 54) + dib(16) + b"\0" * 16,
}


def write(path, text):
    with open(path, "wb") as f:
        f.write(text if isinstance(text, bytes) else text.encode("utf-8"))


def compile_in(cerc, directory):
    out = os.path.join(directory, "out.bin")
    asm = os.path.join(directory, "out.S")
    err = io.StringIO()
    with contextlib.redirect_stderr(err):
        status = cerc.main([os.path.join(directory, "t.rc"), "-o", out, "--asm", asm])
    return status, err.getvalue(), os.path.exists(out) or os.path.exists(asm)


def main():
    spec = importlib.util.spec_from_file_location("cerc", sys.argv[1])
    cerc = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(cerc)
    failures = []
    with tempfile.TemporaryDirectory() as directory:
        for name, text in HEADERS.items():
            write(os.path.join(directory, name), text)
        for what, script, where, line, message in CASES:
            write(os.path.join(directory, "t.rc"), script)
            status, err, wrote = compile_in(cerc, directory)
            expected = "%s:%d: %s\n" % (os.path.join(directory, where), line, message)
            if status != 1 or err != expected or wrote:
                failures.append("%s: status %s, wrote %s, printed %r, expected %r" % (what, status, wrote, err, expected))
        write(os.path.join(directory, "ids.h"), "#pragma once\n// ids\n#define IDS_A 1 /* one */\n"
                                                "#define BOTH (IDS_A | 0x10) + 1\n")
        write(os.path.join(directory, "t.rc"), '#include "ids.h"\n#include "ids.h"\nSTRINGTABLE\n{\n  IDS_A, L"a"\n'
                                               '  BOTH "b"\n}\n2 RCDATA\nBEGIN\n  -2,\n  BOTH\nEND\n'
                                               '3 MENU { POPUP "p", GRAYED { MENUITEM SEPARATOR\n POPUP "q" {\n'
                                               '  MENUITEM "a", BOTH, GRAYED } } }\n'
                                               '4 DIALOG 1, 2, 3, 4\nFONT 8, "Tahoma"\nBEGIN\n CTEXT "c", -1,\n'
                                               '   0, 0, 5, 5, 0x100\nEND\n')
        status, err, wrote = compile_in(cerc, directory)
        if status != 0 or err or not wrote:
            failures.append("the accepted forms: status %s, printed %r" % (status, err))
    for failure in failures:
        print(failure)
    print("%d cases, %d failed" % (len(CASES) + 1, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
