#!/usr/bin/env python3
"""The resource compiler: a UTF-8 resource script into a resource image.

    cerc.py SCRIPT -o IMAGE [--asm FILE.S] [--depfile FILE] [-I DIR]...

The script holds, besides comments (// and /* */):
  #include "FILE"      a header of #define lines (searched next to the file
                       that includes it, then in each -I DIR)
  #pragma once
  #define NAME VALUE   VALUE: integers (decimal or 0x hex, '-' allowed) and
                       earlier names joined by '|' or '+', in parentheses or not
  STRINGTABLE BEGIN ID "text" ... END      (BEGIN/END or braces; a comma
                                            after the id is allowed)
  ID RCDATA BEGIN VALUE, VALUE, ... END    16-bit values
  ID MENU BEGIN popups END                 a menu: POPUP "text" [, GRAYED]
                                           BEGIN items END, the items
                                           MENUITEM "text", ID [, GRAYED],
                                           MENUITEM SEPARATOR and popups,
                                           nested at most 8 deep
  ID DIALOG X, Y, CX, CY                   a dialog template; then, each on
    [STYLE VALUE] [CAPTION "text"]         its line, the options, and the
    [FONT SIZE, "face"]                    items: LTEXT, CTEXT and RTEXT
    BEGIN items END                        "text", ID, X, Y, CX, CY [, STYLE]
                                           and CONTROL "text", ID, "class",
                                           STYLE, X, Y, CX, CY
  ID ICON "FILE.ico"                       an icon group and its images
  ID BITMAP "FILE.bmp"                     a device-independent bitmap
Ids are 1-65535. Strings take "" for a quote and the escapes \\ \" \n \r \t
\0. Headers hold directives only.

The image (read by ce/res/resimage.cpp), all little-endian:
  header  {magic "CERI", version 1, entry count}           12 bytes
  entries {type, id, language, offset, size}, 20 bytes each, sorted by
          (type, id, language), unique
  data    each entry's bytes at its offset, aligned to 4
String tables go in blocks of 16 counted UTF-16 strings, block id / 16 + 1.
Menus, dialogs, icons and bitmaps are written in the documented Win32
layouts: a menu template (header, then per item its flags, a command id
unless a popup, the text; MF_END on each level's last item); DLGTEMPLATE with
DLGITEMTEMPLATE items at 4-byte boundaries (STATIC and LISTBOX as the class
atoms 0x82 and 0x83, others by name); an icon as RT_GROUP_ICON (its
directory, each entry naming an RT_ICON image by id) and one RT_ICON per
image; a bitmap as its file without the 14-byte file header. Image files
lie relative to the script.
With --asm, an assembler file embeds the image (.incbin) between the
symbols vsCeResourceImageStart and vsCeResourceImageEnd.

An error prints "FILE:LINE: message" and exits 1, writing nothing.
"""
import argparse
import os
import re
import struct
import sys

MAGIC = b"CERI"
VERSION = 1
HEADER_SIZE = 12
ENTRY_SIZE = 20
RT_BITMAP = 2
RT_ICON = 3
RT_MENU = 4
RT_DIALOG = 5
RT_STRING = 6
RT_RCDATA = 10
RT_GROUP_ICON = 14
MAX_MENU_DEPTH = 8
MF_GRAYED = 0x0001
MF_POPUP = 0x0010
MF_END = 0x0080
WS_CHILD = 0x40000000
WS_VISIBLE = 0x10000000
WS_GROUP = 0x00020000
WS_POPUP = 0x80000000
WS_BORDER = 0x00800000
WS_SYSMENU = 0x00080000
DS_SETFONT = 0x40
SS_LEFT, SS_CENTER, SS_RIGHT = 0, 1, 2
CLASS_ATOMS = {"STATIC": 0x82, "LISTBOX": 0x83}
MAX_IMAGE_SIDE = 256
LANGUAGE_NEUTRAL = 0
MAX_INCLUDE_DEPTH = 16
MAX_STRING_UNITS = 65535

TOKEN = re.compile(r"""
    (?P<newline>\n)
  | (?P<space>[ \t\r\f\v]+)
  | (?P<line_comment>//[^\n]*)
  | (?P<block_comment>/\*)
  | (?P<string>L?")
  | (?P<number>[0-9][0-9A-Za-z_]*)
  | (?P<name>[A-Za-z_][A-Za-z0-9_]*)
  | (?P<punct>[#,|+(){}-])
""", re.X)

ESCAPES = {"\\": "\\", '"': '"', "n": "\n", "r": "\r", "t": "\t", "0": "\0"}


class ScriptError(Exception):
    def __init__(self, path, line, message):
        super().__init__("%s:%d: %s" % (path, line, message))


class Token:
    def __init__(self, kind, value, path, line):
        self.kind, self.value, self.path, self.line = kind, value, path, line

    def __repr__(self):
        return "'%s'" % self.value if self.kind not in ("newline", "end") else self.value


def read_string(text, at, path, line):
    """The string literal whose opening quote is at text[at]: (value, end)."""
    out = []
    i = at + 1
    while True:
        if i >= len(text) or text[i] == "\n":
            raise ScriptError(path, line, "unterminated string")
        c = text[i]
        if c == '"':
            if i + 1 < len(text) and text[i + 1] == '"':
                out.append('"')
                i += 2
                continue
            return "".join(out), i + 1
        if c == "\\":
            if i + 1 >= len(text) or text[i + 1] not in ESCAPES:
                shown = text[i + 1] if i + 1 < len(text) and text[i + 1] != "\n" else ""
                raise ScriptError(path, line, "unknown escape \\%s" % shown)
            out.append(ESCAPES[text[i + 1]])
            i += 2
            continue
        out.append(c)
        i += 1


def tokenize(text, path):
    tokens = []
    line = 1
    at = 0
    while at < len(text):
        m = TOKEN.match(text, at)
        if m is None:
            raise ScriptError(path, line, "unexpected character %r" % text[at])
        kind = m.lastgroup
        if kind == "newline":
            tokens.append(Token("newline", "end of line", path, line))
            line += 1
            at = m.end()
        elif kind in ("space", "line_comment"):
            at = m.end()
        elif kind == "block_comment":
            end = text.find("*/", m.end())
            if end < 0:
                raise ScriptError(path, line, "unterminated comment")
            line += text.count("\n", at, end)
            at = end + 2
        elif kind == "string":
            value, at = read_string(text, m.end() - 1, path, line)
            tokens.append(Token("string", value, path, line))
        elif kind == "number":
            word = m.group()
            if not re.fullmatch(r"0[xX][0-9A-Fa-f]+|[0-9]+", word):
                raise ScriptError(path, line, "bad number %s" % word)
            tokens.append(Token("number", int(word, 0), path, line))
            at = m.end()
        else:
            tokens.append(Token(kind, m.group(), path, line))
            at = m.end()
    tokens.append(Token("end", "end of file", path, line))
    return tokens


def read_source(path, line_of_include):
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as error:
        raise ScriptError(*line_of_include, "cannot read %s: %s" % (path, error.strerror))
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError as error:
        raise ScriptError(path, data[:error.start].count(b"\n") + 1, "not UTF-8")


class Compiler:
    def __init__(self, include_dirs):
        self.include_dirs = include_dirs
        self.names = {}
        self.strings = {}   # id -> text
        self.rcdata = {}    # id -> list of 16-bit words
        self.typed = {}     # (type, id) -> bytes: menus, dialogs, icons, bitmaps
        self.icon_images = []  # the RT_ICON images, id = index + 1
        self.once = set()
        self.sources = []

    # Files and directives.

    def compile_file(self, path, is_header, depth, included_at):
        real = os.path.realpath(path)
        if real in self.once:
            return
        if depth > MAX_INCLUDE_DEPTH:
            raise ScriptError(*included_at, "includes nested deeper than %d" % MAX_INCLUDE_DEPTH)
        self.sources.append(path)
        tokens = tokenize(read_source(path, included_at), path)
        i = 0
        at_line_start = True
        while tokens[i].kind != "end":
            t = tokens[i]
            if t.kind == "newline":
                at_line_start = True
                i += 1
                continue
            if t.value == "#" and at_line_start:
                end = i
                while tokens[end].kind not in ("newline", "end"):
                    end += 1
                self.directive(tokens[i + 1:end], t, real, depth)
                i = end
                continue
            at_line_start = False
            if is_header:
                raise ScriptError(t.path, t.line, "a header holds only directives, not %r" % t)
            i = self.statement(tokens, i)

    def directive(self, words, hash_token, real, depth):
        where = (hash_token.path, hash_token.line)
        if not words or words[0].kind != "name":
            raise ScriptError(*where, "unknown directive")
        name = words[0].value
        if name == "include":
            if len(words) != 2 or words[1].kind != "string":
                raise ScriptError(*where, '#include takes one "FILE"')
            self.compile_file(self.find_include(words[1].value, hash_token.path, where), True, depth + 1, where)
        elif name == "pragma":
            if len(words) != 2 or words[1].value != "once":
                raise ScriptError(*where, "unknown pragma")
            self.once.add(real)
        elif name == "define":
            if len(words) < 3 or words[1].kind != "name":
                raise ScriptError(*where, "#define takes NAME VALUE")
            value, rest = self.expression(words[2:] + [Token("end", "end of line", *where)], 0)
            if words[2:][rest:]:
                raise ScriptError(*where, "unexpected %r after the value" % words[2:][rest])
            defined = words[1].value
            if defined in self.names and self.names[defined] != value:
                raise ScriptError(*where, "%s redefined" % defined)
            self.names[defined] = value
        else:
            raise ScriptError(*where, "unknown directive #%s" % name)

    def find_include(self, name, including, where):
        for directory in [os.path.dirname(including)] + self.include_dirs:
            candidate = os.path.join(directory, name)
            if os.path.isfile(candidate):
                return candidate
        raise ScriptError(*where, "cannot find include file %s" % name)

    # Values: term (('|' | '+') term)*, term: number, name, -term, (value).

    def expression(self, tokens, i):
        value, i = self.term(tokens, i)
        while tokens[i].value in ("|", "+"):
            right, j = self.term(tokens, i + 1)
            value = value | right if tokens[i].value == "|" else value + right
            i = j
        return value, i

    def term(self, tokens, i):
        t = tokens[i]
        if t.kind == "number":
            return t.value, i + 1
        if t.kind == "name":
            if t.value not in self.names:
                raise ScriptError(t.path, t.line, "undefined name %s" % t.value)
            return self.names[t.value], i + 1
        if t.value == "-":
            value, j = self.term(tokens, i + 1)
            return -value, j
        if t.value == "(":
            value, j = self.expression(tokens, i + 1)
            if tokens[j].value != ")":
                raise ScriptError(tokens[j].path, tokens[j].line, "expected ')', not %r" % tokens[j])
            return value, j + 1
        raise ScriptError(t.path, t.line, "expected a value, not %r" % t)

    def resource_id(self, tokens, i):
        t = tokens[i]
        value, j = self.expression(tokens, i)
        if not 1 <= value <= 65535:
            raise ScriptError(t.path, t.line, "id %d outside 1-65535" % value)
        return value, j

    # Statements.

    @staticmethod
    def skip_lines(tokens, i):
        while tokens[i].kind == "newline":
            i += 1
        return i

    def block_start(self, tokens, i):
        i = self.skip_lines(tokens, i)
        if tokens[i].value not in ("BEGIN", "{"):
            raise ScriptError(tokens[i].path, tokens[i].line, "expected BEGIN, not %r" % tokens[i])
        return self.skip_lines(tokens, i + 1)

    def statement(self, tokens, i):
        t = tokens[i]
        if t.value == "STRINGTABLE":
            return self.string_table(tokens, i + 1)
        end = i
        while tokens[end].kind not in ("newline", "end") and tokens[end].value not in self.KINDS:
            end += 1
        if tokens[end].value in self.KINDS and end > i:
            rid, j = self.resource_id(tokens, i)
            if j != end:
                raise ScriptError(tokens[j].path, tokens[j].line,
                                  "unexpected %r before %s" % (tokens[j], tokens[end].value))
            return getattr(self, self.KINDS[tokens[end].value])(tokens, j + 1, rid, t)
        raise ScriptError(t.path, t.line, "unknown statement at %r" % t)

    KINDS = {"RCDATA": "rcdata_block", "MENU": "menu", "DIALOG": "dialog", "ICON": "icon", "BITMAP": "bitmap"}

    TYPE_NAMES = {RT_MENU: "MENU", RT_DIALOG: "DIALOG", RT_GROUP_ICON: "ICON", RT_BITMAP: "BITMAP"}

    def add_typed(self, rtype, rid, first, data):
        if (rtype, rid) in self.typed:
            raise ScriptError(first.path, first.line, "duplicate %s id %d" % (self.TYPE_NAMES[rtype], rid))
        self.typed[(rtype, rid)] = data

    @staticmethod
    def expect(tokens, i, value):
        if tokens[i].value != value:
            raise ScriptError(tokens[i].path, tokens[i].line, "expected %s, not %r" % (value, tokens[i]))
        return i + 1

    def string_at(self, tokens, i):
        if tokens[i].kind != "string":
            raise ScriptError(tokens[i].path, tokens[i].line, "expected a string, not %r" % tokens[i])
        return tokens[i].value, i + 1

    def item_end(self, tokens, i):
        """The end of a block's item: a line's end, or the block's END."""
        if tokens[i].value in ("END", "}"):
            return i
        return self.line_end(tokens, i)

    def line_end(self, tokens, i):
        if tokens[i].kind not in ("newline", "end"):
            raise ScriptError(tokens[i].path, tokens[i].line, "unexpected %r" % tokens[i])
        return self.skip_lines(tokens, i)

    def comma(self, tokens, i):
        """A comma, which may end a line that the statement continues on."""
        return self.skip_lines(tokens, self.expect(tokens, i, ","))

    def values(self, tokens, i, count, what):
        """count comma-separated values: (list, next index)."""
        out = []
        for n in range(count):
            if n:
                i = self.comma(tokens, i)
            t = tokens[i]
            value, i = self.expression(tokens, i)
            if not -32768 <= value <= 32767:
                raise ScriptError(t.path, t.line, "%s %d does not fit 16 bits" % (what, value))
            out.append(value)
        return out, i

    @staticmethod
    def wide(text):
        return text.encode("utf-16-le") + b"\0\0"

    # MENU: popups at the top, items inside them.

    def menu(self, tokens, i, rid, first):
        data, i = self.menu_items(tokens, i, 1, first, "MENU")
        self.add_typed(RT_MENU, rid, first, struct.pack("<HH", 0, 0) + data)
        return i

    def menu_items(self, tokens, i, depth, first, owner):
        i = self.block_start(tokens, i)
        items = []
        while tokens[i].value not in ("END", "}"):
            t = tokens[i]
            if t.kind == "end":
                raise ScriptError(t.path, t.line, "%s without END" % owner)
            if t.value == "POPUP":
                if depth > MAX_MENU_DEPTH:
                    raise ScriptError(t.path, t.line, "popups nested deeper than %d" % MAX_MENU_DEPTH)
                text, i = self.string_at(tokens, i + 1)
                flags = MF_POPUP
                if tokens[i].value == ",":
                    i = self.expect(tokens, i + 1, "GRAYED")
                    flags |= MF_GRAYED
                body, i = self.menu_items(tokens, i, depth + 1, first, "POPUP")
                items.append((flags, struct.pack("<H", flags) + self.wide(text), body))
                i = self.item_end(tokens, i)
            elif t.value == "MENUITEM":
                if depth == 1:
                    raise ScriptError(t.path, t.line, "MENUITEM outside a POPUP")
                if tokens[i + 1].value == "SEPARATOR":
                    items.append((0, struct.pack("<HH", 0, 0) + self.wide(""), b""))
                    i = self.item_end(tokens, i + 2)
                    continue
                text, i = self.string_at(tokens, i + 1)
                i = self.expect(tokens, i, ",")
                cid, i = self.resource_id(tokens, i)
                flags = 0
                if tokens[i].value == ",":
                    i = self.expect(tokens, i + 1, "GRAYED")
                    flags |= MF_GRAYED
                items.append((flags, struct.pack("<HH", flags, cid) + self.wide(text), b""))
                i = self.item_end(tokens, i)
            else:
                raise ScriptError(t.path, t.line, "expected POPUP, MENUITEM or END in %s, not %r" % (owner, t))
        if not items:
            raise ScriptError(tokens[i].path, tokens[i].line, "an empty %s" % owner)
        data = bytearray()
        for n, (flags, head, body) in enumerate(items):
            if n == len(items) - 1:
                head = struct.pack("<H", flags | MF_END) + head[2:]
            data += head + body
        return bytes(data), i + 1

    # DIALOG: options, then the items.

    def dialog(self, tokens, i, rid, first):
        (x, y, cx, cy), i = self.values(tokens, i, 4, "coordinate")
        i = self.line_end(tokens, i)
        style, caption, font = WS_POPUP | WS_BORDER | WS_SYSMENU, "", None
        while tokens[i].value in ("STYLE", "CAPTION", "FONT"):
            option = tokens[i].value
            if option == "STYLE":
                style, i = self.expression(tokens, i + 1)
                style &= 0xFFFFFFFF
            elif option == "CAPTION":
                caption, i = self.string_at(tokens, i + 1)
            else:
                t = tokens[i + 1]
                size, i = self.expression(tokens, i + 1)
                if not 1 <= size <= 72:
                    raise ScriptError(t.path, t.line, "font size %d outside 1-72" % size)
                i = self.comma(tokens, i)
                face, i = self.string_at(tokens, i)
                font = (size, face)
            i = self.line_end(tokens, i)
        if font is not None:
            style |= DS_SETFONT
        i = self.block_start(tokens, i)
        items = []
        while tokens[i].value not in ("END", "}"):
            t = tokens[i]
            if t.kind == "end":
                raise ScriptError(t.path, t.line, "DIALOG without END")
            text, i = self.string_at(tokens, i + 1)
            i = self.comma(tokens, i)
            cid, i = self.expression(tokens, i)
            i = self.comma(tokens, i)
            if t.value in ("LTEXT", "CTEXT", "RTEXT"):
                (ix, iy, icx, icy), i = self.values(tokens, i, 4, "coordinate")
                istyle = {"LTEXT": SS_LEFT, "CTEXT": SS_CENTER, "RTEXT": SS_RIGHT}[t.value] | WS_GROUP
                if tokens[i].value == ",":
                    extra, i = self.expression(tokens, self.comma(tokens, i))
                    istyle |= extra
                cls = "STATIC"
            elif t.value == "CONTROL":
                cls, i = self.string_at(tokens, i)
                i = self.comma(tokens, i)
                istyle, i = self.expression(tokens, i)
                i = self.comma(tokens, i)
                (ix, iy, icx, icy), i = self.values(tokens, i, 4, "coordinate")
            else:
                raise ScriptError(t.path, t.line, "expected LTEXT, CTEXT, RTEXT, CONTROL or END, not %r" % t)
            items.append((istyle | WS_CHILD | WS_VISIBLE, ix, iy, icx, icy, cid & 0xFFFF, cls, text))
            i = self.line_end(tokens, i)
        if len(items) > 65535:
            raise ScriptError(first.path, first.line, "too many dialog items")
        data = bytearray(struct.pack("<IIHhhhh", style & 0xFFFFFFFF, 0, len(items), x, y, cx, cy))
        data += struct.pack("<HH", 0, 0) + self.wide(caption)
        if font is not None:
            data += struct.pack("<H", font[0]) + self.wide(font[1])
        for istyle, ix, iy, icx, icy, cid, cls, text in items:
            data += b"\0" * (-len(data) % 4)
            data += struct.pack("<IIhhhhH", istyle & 0xFFFFFFFF, 0, ix, iy, icx, icy, cid)
            atom = CLASS_ATOMS.get(cls.upper())
            data += struct.pack("<HH", 0xFFFF, atom) if atom is not None else self.wide(cls)
            data += self.wide(text) + struct.pack("<H", 0)
        self.add_typed(RT_DIALOG, rid, first, bytes(data))
        return i + 1

    # Image files: checked, then stored.

    def image_file(self, tokens, i, first, what):
        name, j = self.string_at(tokens, i)
        self.line_end(tokens, j)
        path = os.path.join(os.path.dirname(first.path), name)
        try:
            with open(path, "rb") as f:
                data = f.read()
        except OSError as error:
            raise ScriptError(first.path, first.line, "cannot read %s: %s" % (name, error.strerror))
        self.sources.append(path)
        return data, name, self.skip_lines(tokens, j)

    def check_dib(self, dib, first, name, icon):
        """Checks a DIB's header and that its pixels (and an icon's mask) fit."""
        if len(dib) < 40:
            raise ScriptError(first.path, first.line, "%s: cut image" % name)
        size, width, height, planes, bpp, compression, _, _, _, used = struct.unpack_from("<IiiHHIIiiI", dib)
        rows = height // 2 if icon else abs(height)
        depths = (4, 8, 32) if icon else (1, 4, 8, 24)
        if (size != 40 or planes != 1 or bpp not in depths or compression != 0 or not 0 < width <= MAX_IMAGE_SIDE
                or not 0 < rows <= MAX_IMAGE_SIDE or (icon and height != 2 * rows)):
            raise ScriptError(first.path, first.line, "%s: not a %s this system reads" %
                              (name, "4, 8 or 32 bpp icon" if icon else "1, 4, 8 or 24 bpp bitmap"))
        colors = (used or 1 << bpp) if bpp <= 8 else 0
        stride = (width * bpp + 31) // 32 * 4
        need = 40 + 4 * colors + stride * rows + ((width + 31) // 32 * 4 * rows if icon else 0)
        if colors > 1 << bpp or len(dib) < need:
            raise ScriptError(first.path, first.line, "%s: cut image" % name)

    def icon(self, tokens, i, rid, first):
        data, name, i = self.image_file(tokens, i, first, "icon")
        if len(data) < 6:
            raise ScriptError(first.path, first.line, "%s: cut image" % name)
        reserved, kind, count = struct.unpack_from("<HHH", data)
        if reserved != 0 or kind != 1 or count == 0:
            raise ScriptError(first.path, first.line, "%s: not an icon file" % name)
        if len(data) < 6 + 16 * count:
            raise ScriptError(first.path, first.line, "%s: cut image" % name)
        group = bytearray(struct.pack("<HHH", 0, 1, count))
        for n in range(count):
            w, h, colors, _, planes, bpp, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * n)
            if offset + size > len(data):
                raise ScriptError(first.path, first.line, "%s: cut image" % name)
            image = data[offset:offset + size]
            self.check_dib(image, first, name, True)
            self.icon_images.append(image)
            if len(self.icon_images) > 65535:
                raise ScriptError(first.path, first.line, "too many icon images")
            group += struct.pack("<BBBBHHIH", w, h, colors, 0, planes, bpp, size, len(self.icon_images))
        self.add_typed(RT_GROUP_ICON, rid, first, bytes(group))
        return i

    def bitmap(self, tokens, i, rid, first):
        data, name, i = self.image_file(tokens, i, first, "bitmap")
        if len(data) < 14 or data[:2] != b"BM":
            raise ScriptError(first.path, first.line, "%s: %s" % (name, "cut image" if len(data) < 14 else
                                                                   "not a bitmap file"))
        self.check_dib(data[14:], first, name, False)
        self.add_typed(RT_BITMAP, rid, first, data[14:])
        return i

    def string_table(self, tokens, i):
        i = self.block_start(tokens, i)
        while tokens[i].value not in ("END", "}"):
            if tokens[i].kind == "end":
                raise ScriptError(tokens[i].path, tokens[i].line, "STRINGTABLE without END")
            first = tokens[i]
            sid, i = self.resource_id(tokens, i)
            if tokens[i].value == ",":
                i += 1
            if tokens[i].kind != "string":
                raise ScriptError(tokens[i].path, tokens[i].line, "expected a string, not %r" % tokens[i])
            text = tokens[i].value
            if sid in self.strings:
                raise ScriptError(first.path, first.line, "duplicate string id %d" % sid)
            if len(text.encode("utf-16-le")) // 2 > MAX_STRING_UNITS:
                raise ScriptError(first.path, first.line, "string %d longer than %d units" % (sid, MAX_STRING_UNITS))
            self.strings[sid] = text
            i = self.skip_lines(tokens, i + 1)
        return i + 1

    def rcdata_block(self, tokens, i, rid, first):
        if rid in self.rcdata:
            raise ScriptError(first.path, first.line, "duplicate RCDATA id %d" % rid)
        i = self.block_start(tokens, i)
        words = []
        while tokens[i].value not in ("END", "}"):
            if tokens[i].kind == "end":
                raise ScriptError(tokens[i].path, tokens[i].line, "RCDATA without END")
            t = tokens[i]
            value, i = self.expression(tokens, i)
            if not -32768 <= value <= 65535:
                raise ScriptError(t.path, t.line, "value %d does not fit 16 bits" % value)
            words.append(value & 0xFFFF)
            i = self.skip_lines(tokens, i)
            if tokens[i].value == ",":
                i = self.skip_lines(tokens, i + 1)
            elif tokens[i].value not in ("END", "}"):
                raise ScriptError(tokens[i].path, tokens[i].line, "expected ',' or END, not %r" % tokens[i])
        self.rcdata[rid] = words
        return i + 1

    # The image.

    def image(self):
        resources = []
        blocks = {}
        for sid, text in self.strings.items():
            blocks.setdefault(sid // 16 + 1, {})[sid % 16] = text
        for block, texts in blocks.items():
            data = bytearray()
            for index in range(16):
                units = texts.get(index, "").encode("utf-16-le")
                data += struct.pack("<H", len(units) // 2) + units
            resources.append((RT_STRING, block, bytes(data)))
        for rid, words in self.rcdata.items():
            resources.append((RT_RCDATA, rid, struct.pack("<%dH" % len(words), *words)))
        for (rtype, rid), payload in self.typed.items():
            resources.append((rtype, rid, payload))
        for n, payload in enumerate(self.icon_images):
            resources.append((RT_ICON, n + 1, payload))
        resources.sort(key=lambda r: (r[0], r[1]))
        offset = HEADER_SIZE + ENTRY_SIZE * len(resources)
        table = bytearray(MAGIC + struct.pack("<II", VERSION, len(resources)))
        data = bytearray()
        for rtype, rid, payload in resources:
            table += struct.pack("<5I", rtype, rid, LANGUAGE_NEUTRAL, offset + len(data), len(payload))
            data += payload + b"\0" * (-len(payload) % 4)
        return bytes(table + data)


def write(path, content):
    mode = "wb" if isinstance(content, bytes) else "w"
    with open(path, mode) as f:
        f.write(content)


def main(argv):
    parser = argparse.ArgumentParser(prog="cerc.py", description="Compiles a resource script into a resource image.")
    parser.add_argument("script")
    parser.add_argument("-o", dest="image", required=True)
    parser.add_argument("--asm", help="also write an assembler file embedding the image")
    parser.add_argument("--depfile", help="write the files read, as a make rule for the image")
    parser.add_argument("-I", dest="include_dirs", action="append", default=[])
    args = parser.parse_args(argv)
    compiler = Compiler(args.include_dirs)
    try:
        compiler.compile_file(args.script, False, 0, (args.script, 0))
    except ScriptError as error:
        print(error, file=sys.stderr)
        return 1
    write(args.image, compiler.image())
    if args.asm:
        write(args.asm,
              "/* The resource image of a program, reached through its HINSTANCE. */\n"
              "\t.section .rodata.vs_resources,\"a\"\n"
              "\t.balign 16\n"
              "\t.globl vsCeResourceImageStart\n"
              "vsCeResourceImageStart:\n"
              "\t.incbin \"%s\"\n"
              "\t.globl vsCeResourceImageEnd\n"
              "vsCeResourceImageEnd:\n"
              "\t.section .note.GNU-stack,\"\",@progbits\n" % os.path.abspath(args.image))
    if args.depfile:
        deps = " ".join(os.path.abspath(p).replace(" ", "\\ ") for p in compiler.sources)
        write(args.depfile, "%s: %s\n" % (os.path.abspath(args.image).replace(" ", "\\ "), deps))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
