#!/usr/bin/env python3
"""Writes the lazy import of one shared library from its import list.

  lazyimport.py LIST -o OUT.cpp

The list (ce/lazy/*.imports) names the library and the functions the system
calls in it:

  # comment lines and blank lines are skipped
  library <name>        the name the import is known by (a C identifier)
  soname <file>         what dlopen loads, e.g. libcurl.so.4 (or a path)
  <function>            one function a line, each once

The output is one C++ file holding, for x86-64:
  - a global function of each listed name: a trampoline that jumps through
    its slot of the table vsLazy_<name>_slots;
  - per function a stub, the slot's first value, that hands the library and
    the function's index to vsLazy_bounce (ce/lazy/lazy_import.cpp), which
    resolves the slot and jumps on with the caller's registers intact;
  - the names and the library record (VsLazyLibrary) the resolver reads.
Slot i, stub i and name i are line i of the list: the one source of the
indices. Any fault in the list (a second name, a missing soname, a word
that is no C identifier) stops the script with the file and line.
"""
import argparse
import os
import re
import sys

IDENTIFIER = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")
SONAME = re.compile(r"^[A-Za-z0-9_.+/-]+$")


class ListError(Exception):
    pass


def read_list(path):
    library = None
    soname = None
    functions = []
    seen = set()
    with open(path, encoding="utf-8") as stream:
        for number, raw in enumerate(stream, 1):
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            words = line.split()
            where = "%s:%d" % (path, number)
            if words[0] in ("library", "soname"):
                if len(words) != 2:
                    raise ListError("%s: '%s' takes one word" % (where, words[0]))
                if words[0] == "library":
                    if library is not None or not IDENTIFIER.match(words[1]):
                        raise ListError("%s: a second or malformed library name" % where)
                    library = words[1]
                else:
                    if soname is not None or not SONAME.match(words[1]):
                        raise ListError("%s: a second or malformed soname" % where)
                    soname = words[1]
                continue
            if len(words) != 1 or not IDENTIFIER.match(words[0]):
                raise ListError("%s: not a function name: %s" % (where, line))
            if words[0] in seen:
                raise ListError("%s: %s is listed twice" % (where, words[0]))
            seen.add(words[0])
            functions.append(words[0])
    if library is None or soname is None:
        raise ListError("%s: the list needs a library and a soname line" % path)
    if not functions:
        raise ListError("%s: the list names no function" % path)
    return library, soname, functions


def render(source, library, soname, functions):
    table = "vsLazy_%s" % library
    count = len(functions)
    out = []
    out.append("// Lazy import of %s, written by tools/lazyimport.py from %s." % (soname, os.path.basename(source)))
    out.append("// Do not edit: change the list.")
    out.append('#include "ce/lazy/lazy_import.h"')
    out.append("")
    out.append('extern "C" {')
    out.append("extern void* %s_slots[%d];" % (table, count))
    out.append("")
    out.append("static const char* const kNames[] = {")
    for name in functions:
        out.append('    "%s",' % name)
    out.append("};")
    out.append("static_assert(sizeof kNames / sizeof kNames[0] == %d, \"one name a slot\");" % count)
    out.append("")
    out.append('VsLazyLibrary %s = {"%s", kNames, %s_slots, %d, nullptr};' % (table, soname, table, count))
    out.append("}")
    out.append("")
    out.append("asm(R\"(")
    out.append("  .text")
    for index, name in enumerate(functions):
        out.append("  .globl %s" % name)
        out.append("  .type %s, @function" % name)
        out.append("%s:" % name)
        out.append("  jmp *%s_slots+%d(%%rip)" % (table, 8 * index))
        out.append("  .size %s, .-%s" % (name, name))
    for index in range(count):
        out.append(".L%s_stub%d:" % (table, index))
        out.append("  movl $%d, %%r11d" % index)
        out.append("  jmp .L%s_enter" % table)
    out.append(".L%s_enter:" % table)
    out.append("  leaq %s(%%rip), %%r10" % table)
    out.append("  jmp vsLazy_bounce")
    out.append("  .data")
    out.append("  .balign 8")
    out.append("  .globl %s_slots" % table)
    out.append("%s_slots:" % table)
    for index in range(count):
        out.append("  .quad .L%s_stub%d" % (table, index))
    out.append("  .size %s_slots, .-%s_slots" % (table, table))
    out.append("  .text")
    out.append(")\");")
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description="Write the lazy import of a shared library.")
    parser.add_argument("list")
    parser.add_argument("-o", "--output", required=True)
    args = parser.parse_args()
    try:
        library, soname, functions = read_list(args.list)
    except (ListError, OSError) as error:
        print("lazyimport: %s" % error, file=sys.stderr)
        return 1
    text = render(args.list, library, soname, functions)
    with open(args.output, "w", encoding="utf-8") as stream:
        stream.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
