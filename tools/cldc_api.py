#!/usr/bin/env python3
"""The public API of the system library, as javap shows it.

Usage: cldc_api.py (--javap <javap> --jar <system.jar> | --texts <file>)
                   --golden <cldc11.txt> [--listing <file>]... [--rebaseline]
       cldc_api.py --javap <javap> --jar <system.jar> --texts <file> --save
       [--jvm-options "OPT;OPT..."]: options of javap's JVM (its -J options)

Dumps every public class of the java.* and javax.* packages of the archive
with its public and protected members, their descriptors and constant
values, and compares the dump with the golden file (printing the first
differences), or rewrites the golden file with --rebaseline. A listing is
written by hand from a package's specification, in the dump's format ('#'
starts a comment line): the classes of its packages are left out of the
golden file and must match the listing instead: the same public types
with the same class lines, and per type the same members offered
(declared, or inherited from supertypes and Object; constructors declared
only), equal in access, static, final, abstract, throws clause and
constant value, so a listed override the archive inherits unchanged
matches. Each difference is named "Type.member descriptor: difference".
Then checks
each java.* member against HotSpot's class of that name: the member must
exist there, declared or inherited (constructors declared), with the same
descriptor, static-ness and constant value and no narrower access.
Exits 1 on any difference.

The javap texts the check reads (the archive's and HotSpot's) depend only
on the archive and the JDK: --save writes them to a file once per build,
and checks of that archive read it with --texts instead of running javap.
"""
import argparse
import difflib
import json
import os
import re
import subprocess
import sys
import tempfile
import zipfile


def javap(tool, targets, strict=True):
    """javap's text of the targets; unless strict, of those it finds. tool:
    the javap command and its options."""
    out = subprocess.run(tool + ["-protected", "-s", "-constants"] + targets, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, text=True)
    if out.returncode != 0 and strict:
        raise RuntimeError("javap failed: " + out.stderr.strip())
    return out.stdout


def parse(text):
    """Classes of javap's text: {name: (header, [(declaration, descriptor)])}."""
    classes = {}
    current = None
    pending = None
    for line in text.splitlines():
        if line.startswith("Compiled from") or not line.strip():
            continue
        if not line.startswith(" ") and line.endswith("{"):
            header = line[:-1].strip()
            name = re.search(r"(?:class|interface) ([\w.$]+)", header).group(1)
            current = classes.setdefault(name, (header, []))
            continue
        if line == "}":
            current = None
            continue
        stripped = line.strip()
        if stripped.startswith("descriptor:"):
            if pending is not None:
                current[1].append((pending, stripped.split(":", 1)[1].strip()))
                pending = None
            continue
        if current is not None and stripped.endswith(";"):
            pending = stripped[:-1]
    return classes


def public_classes(classes):
    return sorted(n for n, (h, _) in classes.items() if h.startswith("public"))


def javap_texts(tool, archive):
    """What the checks read of javap: {"archive": the text of the archive's
    java.* and javax.* classes, "hotspot": [[names, text], ...]}, HotSpot's
    classes of the public java.* names and all their supertypes, a javap
    run (of the names not yet seen) for each level of the hierarchy."""
    with tempfile.TemporaryDirectory() as work:
        with zipfile.ZipFile(archive) as jar:
            files = sorted(n for n in jar.namelist() if n.endswith(".class") and n.startswith(("java/", "javax/")))
            jar.extractall(work, files)
        ours = javap(tool, [os.path.join(work, f) for f in files])
    levels = []
    seen = {}
    wanted = [n for n in public_classes(parse(ours)) if n.startswith("java.")]
    while wanted:
        text = javap(tool, wanted, strict=False)
        levels.append([wanted, text])
        seen.update(parse(text))
        for name in wanted:
            seen.setdefault(name, None)
        wanted = sorted({sup for cls in seen.values() if cls is not None
                         for sup in supertypes(cls[0]) + ["java.lang.Object"]} - set(seen))
    return {"archive": ours, "hotspot": levels}


def member_key(owner, declaration, descriptor):
    """(name, descriptor, static, access, value) of a member's javap lines."""
    value = None
    if " = " in declaration:
        declaration, value = declaration.split(" = ", 1)
    head = declaration.split("(", 1)[0].replace(", ", ",")
    head = re.sub(r"<[^<>]*>", "", re.sub(r"<[^<>]*>", "", head))
    words = head.split()
    name = words[-1]
    if name == owner:
        name = "<init>"
    access = "public" if "public" in words else "protected" if "protected" in words else "package"
    return name, descriptor, "static" in words, access, value


def supertypes(header):
    names = []
    for part in re.findall(r"(?:extends|implements) ([\w.$<>, ?]+?)(?= implements| extends|$)", header):
        part = re.sub(r"<[^<>]*>", "", re.sub(r"<[^<>]*>", "", part))
        names += [n.strip() for n in part.split(",") if n.strip()]
    return names


def read_listing(path):
    """{class name: [class line, member lines...]} of a hand-written listing."""
    classes = {}
    current = None
    with open(path) as f:
        for line in f.read().splitlines():
            if not line.strip() or line.startswith("#"):
                continue
            if line.startswith("  "):
                classes[current].append(line)
            else:
                current = re.search(r"(?:class|interface) ([\w.$]+)", line).group(1)
                classes[current] = [line]
    return classes


# The modifiers a listing compares; others (native, synchronized, ...) are
# the implementation's own.
COMPARED_MODIFIERS = ("public", "protected", "static", "final", "abstract")


def member_traits(owner, line):
    """((name, descriptor), (modifiers, throws, value)) of a member line in
    the dump's form."""
    declaration, descriptor = line.strip().rsplit("; ", 1)
    value = None
    if " = " in declaration:
        declaration, value = declaration.split(" = ", 1)
    throws = ()
    if " throws " in declaration:
        declaration, names = declaration.split(" throws ", 1)
        throws = tuple(sorted(n.strip() for n in names.split(",")))
    words = declaration.split("(", 1)[0].split()
    name = "<init>" if words[-1] == owner else words[-1]
    modifiers = tuple(w for w in words if w in COMPARED_MODIFIERS)
    return (name, descriptor), (modifiers, throws, value)


def offered(name, table, fallback, seen=()):
    """{(name, descriptor): traits} a type offers: its declared members,
    then those it inherits from its supertypes and Object (constructors
    declared only, the first of a key winning). A type looks itself up in
    table, else in fallback; None when neither has it."""
    cls = table.get(name) or fallback.get(name)
    if cls is None or name in seen:
        return None
    header, lines = cls[0], cls[1:]
    members = {}
    for line in lines:
        key, traits = member_traits(name, line)
        members[key] = traits
    for sup in supertypes(header) + ["java.lang.Object"]:
        inherited = offered(sup, table, fallback, seen + (name,)) or {}
        for key, traits in inherited.items():
            if key[0] != "<init>" and key not in members:
                members[key] = traits
    return members


def describe(listed, dumped):
    """How a member's dumped traits differ from its listed ones."""
    differences = []
    for modifier in COMPARED_MODIFIERS:
        if (modifier in listed[0]) != (modifier in dumped[0]):
            differences.append("%s %s" % (modifier, "listed, not in the archive" if modifier in listed[0]
                                          else "in the archive, not listed"))
    if listed[1] != dumped[1]:
        differences.append("throws %s, listed %s" % (", ".join(dumped[1]) or "nothing", ", ".join(listed[1]) or "nothing"))
    if listed[2] != dumped[2]:
        differences.append("value %s, listed %s" % (dumped[2], listed[2]))
    return "; ".join(differences)


def compare_listing(listed, dumped, archive):
    """Prints each difference between the listing and the dump of its
    packages: the types, their class lines, and per type the members it
    offers (archive: every public type the dump has, for the supertypes no
    listing names); the count."""
    problems = []
    for name in sorted(set(listed) | set(dumped)):
        if name not in dumped:
            problems.append("%s: listed, not in the archive" % name)
            continue
        if name not in listed:
            problems.append("%s: in the archive, not listed" % name)
            continue
        if listed[name][0] != dumped[name][0]:
            problems.append("%s: class line %r, listed %r" % (name, dumped[name][0], listed[name][0]))
        theirs = offered(name, listed, archive)
        ours = offered(name, dumped, archive)
        for key in sorted(set(theirs) | set(ours)):
            where = "%s.%s %s" % (name, key[0], key[1])
            if key not in ours:
                problems.append("%s: missing" % where)
            elif key not in theirs:
                problems.append("%s: not listed" % where)
            elif theirs[key] != ours[key]:
                problems.append("%s: %s" % (where, describe(theirs[key], ours[key])))
    for p in problems[:30]:
        print("listing: " + p)
    if len(problems) > 30:
        print("listing: ... %d more" % (len(problems) - 30))
    return len(problems)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--javap")
    parser.add_argument("--jvm-options", default="", help="options of javap's JVM, OPT;OPT...")
    parser.add_argument("--jar")
    parser.add_argument("--texts")
    parser.add_argument("--save", action="store_true")
    parser.add_argument("--golden")
    parser.add_argument("--listing", action="append", default=[])
    parser.add_argument("--rebaseline", action="store_true")
    args = parser.parse_args()
    javap_command = None
    if args.javap:
        javap_command = [args.javap] + ["-J" + o for o in args.jvm_options.split(";") if o]
    if args.save:
        if not (args.javap and args.jar and args.texts):
            parser.error("--save needs --javap, --jar and --texts")
        with open(args.texts, "w") as f:
            json.dump(javap_texts(javap_command, args.jar), f)
        return 0
    if not args.golden or not (args.texts or (args.javap and args.jar)):
        parser.error("a check needs --golden and either --texts or --javap and --jar")
    if args.texts:
        with open(args.texts) as f:
            texts = json.load(f)
    else:
        texts = javap_texts(javap_command, args.jar)

    ours = parse(texts["archive"])
    lines = []
    public = public_classes(ours)
    listed = {}
    for path in args.listing:
        listed.update(read_listing(path))
    packages = {n.rsplit(".", 1)[0] for n in listed}
    dumped = {}
    archive = {}
    for name in public:
        header, members = ours[name]
        text = [re.sub(r"\s+", " ", header)] + ["  %s; %s" % (d, t) for d, t in members]
        archive[name] = text
        if name.rsplit(".", 1)[0] in packages:
            dumped[name] = text
        else:
            lines += text
    dump = "\n".join(lines) + "\n"

    status = 1 if compare_listing(listed, dumped, archive) else 0
    if args.rebaseline:
        with open(args.golden, "w") as f:
            f.write(dump)
    else:
        with open(args.golden) as f:
            golden = f.read()
        if golden != dump:
            status = 1
            shown = 0
            for d in difflib.unified_diff(golden.splitlines(), dump.splitlines(), "golden", "dump", lineterm="", n=0):
                print(d)
                shown += 1
                if shown >= 30:
                    break

    hotspot_classes = {}
    for wanted, text in texts["hotspot"]:
        hotspot_classes.update(parse(text))
        for name in wanted:
            hotspot_classes.setdefault(name, None)

    def hotspot(name):
        return hotspot_classes.get(name)

    def found(name, key, inherited):
        """HotSpot's member of key in class name, or with inherited in its supertypes too."""
        cls = hotspot(name)
        if cls is None:
            return None
        header, members = cls
        for declaration, descriptor in members:
            k = member_key(name, declaration, descriptor)
            if k[0] == key[0] and k[1] == key[1]:
                return k
        if not inherited:
            return None
        for sup in supertypes(header) + ["java.lang.Object"]:
            if sup != name:
                k = found(sup, key, True)
                if k is not None:
                    return k
        return None

    rank = {"public": 2, "protected": 1, "package": 0}
    bad = 0
    for name in public:
        if not name.startswith("java."):
            continue
        if hotspot(name) is None:
            print("%s: no such class in HotSpot" % name)
            bad += 1
            continue
        for declaration, descriptor in ours[name][1]:
            key = member_key(name, declaration, descriptor)
            theirs = found(name, key, key[0] != "<init>")
            problem = None
            if theirs is None:
                problem = "not in HotSpot"
            elif theirs[2] != key[2]:
                problem = "static-ness differs"
            elif rank[theirs[3]] < rank[key[3]]:
                problem = "HotSpot's access is narrower"
            elif theirs[4] != key[4]:
                problem = "value %s, HotSpot's %s" % (key[4], theirs[4])
            if problem:
                bad += 1
                if bad <= 30:
                    print("%s.%s %s: %s" % (name, key[0], key[1], problem))
    if bad:
        status = 1
    members = sum(len(text) - 1 for text in dumped.values()) + len(lines) - (len(public) - len(dumped))
    print("%d classes, %d members; %d differ from HotSpot" % (len(public), members, bad))
    return status


if __name__ == "__main__":
    sys.exit(main())
