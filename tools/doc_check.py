#!/usr/bin/env python3
"""Keeps the documentation true to the build.

    doc_check.py synopsis TOOLS_MD NAME=PROGRAM...
    doc_check.py links FILE.md...

`synopsis`: every ```synopsis block of TOOLS_MD names its tool by its first
word; the tool (NAME=PROGRAM gives each tool's program) is run with `--help`
and what it prints from "usage:" on must equal the block, white space
folded. A block naming a tool not given, or a given tool without a block,
fails too, so neither side can drift alone.

`links`: every relative link [text](path#anchor) of the files resolves to an
existing file and, with an anchor, to a heading of that file (GitHub's rule:
lower case, punctuation but '-' and '_' dropped, spaces to '-').

Exit status 0 when all holds, 1 with one line per fault otherwise.
"""
import os
import re
import subprocess
import sys
import tempfile

BLOCK = re.compile(r"^```synopsis\n(.*?)^```", re.S | re.M)
LINK = re.compile(r"\[[^\]]*\]\(([^)\s]+)\)")
HEADING = re.compile(r"^#{1,6}\s+(.*?)\s*$", re.M)


def fold(text):
    return " ".join(text.split())


def usage_text(program):
    with tempfile.TemporaryDirectory() as scratch:
        env = dict(os.environ, CE_ROOT=os.path.join(scratch, "no-device"))
        try:
            done = subprocess.run([program, "--help"], capture_output=True, text=True,
                                  timeout=20, env=env, cwd=scratch, errors="replace")
        except (OSError, subprocess.TimeoutExpired) as error:
            return None, "cannot run: %s" % error
    out = done.stdout + done.stderr
    at = out.find("usage:")
    if at < 0:
        return None, "prints no \"usage:\" for --help"
    return out[at + len("usage:"):], None


def first_difference(doc, tool):
    a, b = doc.split(), tool.split()
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return "word %d: doc has %r, tool prints %r" % (i + 1, x, y)
    if len(a) != len(b):
        longer, name = (a, "doc") if len(a) > len(b) else (b, "tool")
        return "%s goes on with %r" % (name, " ".join(longer[min(len(a), len(b)):][:6]))
    return "same"


def check_synopsis(tools_md, pairs):
    programs = {}
    for pair in pairs:
        name, _, program = pair.partition("=")
        programs[name] = program
    text = open(tools_md, encoding="utf-8").read()
    faults = []
    seen = set()
    for block in BLOCK.findall(text):
        words = block.split()
        if not words:
            faults.append("%s: an empty synopsis block" % tools_md)
            continue
        name = words[0]
        seen.add(name)
        if name not in programs:
            faults.append("%s: synopsis of %s, a tool the build does not name" % (tools_md, name))
            continue
        usage, error = usage_text(programs[name])
        if error:
            faults.append("%s: %s" % (name, error))
        elif fold(usage) != fold(block):
            faults.append("%s: synopsis differs from --help (%s)" % (name, first_difference(block, usage)))
    for name in sorted(set(programs) - seen):
        faults.append("%s: no synopsis block for %s" % (tools_md, name))
    return faults


def slug(heading):
    heading = re.sub(r"[`*]", "", heading.strip().lower())
    heading = re.sub(r"[^\w\- ]", "", heading)
    return heading.replace(" ", "-")


def check_links(files):
    faults = []
    anchors = {}
    for path in files:
        text = open(path, encoding="utf-8").read()
        text = re.sub(r"^```.*?^```", "", text, flags=re.S | re.M)
        for target in LINK.findall(text):
            if re.match(r"^[a-z]+:", target):
                continue
            file_part, _, anchor = target.partition("#")
            dest = os.path.normpath(os.path.join(os.path.dirname(path), file_part)) if file_part else path
            if not os.path.exists(dest):
                faults.append("%s: link to missing %s" % (path, target))
                continue
            if anchor:
                if dest not in anchors:
                    anchors[dest] = {slug(h) for h in HEADING.findall(open(dest, encoding="utf-8").read())}
                if anchor not in anchors[dest]:
                    faults.append("%s: link to %s: no such heading" % (path, target))
    return faults


def main(argv):
    if len(argv) >= 3 and argv[1] == "synopsis":
        faults = check_synopsis(argv[2], argv[3:])
    elif len(argv) >= 3 and argv[1] == "links":
        faults = check_links(argv[2:])
    else:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
