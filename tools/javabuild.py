#!/usr/bin/env python3
"""Builds one checked Java archive from a source tree.

  javabuild.py --src DIR --out JAR [--boot JAR[:JAR...]] [--work DIR]
               [--jvm-options "OPT;OPT..."] [--no-inline-jsr] [--no-preverify]
               [--raw-out JAR] [--class-archives DIR [--dump-class-archives]]
               [--java JAVA --ecj-jar JAR]

Steps: ecj (-source 1.3 -target 1.3 -inlineJSR) against the boot class path
(an empty directory without --boot), an archive of the classes, ProGuard's
-microedition preverification against the boot archives, and classcheck.py.
--no-inline-jsr and --no-preverify stop short of a checked archive; the tests
of the checker use them to make the archives it must refuse (--raw-out also
writes the archive before preverification, the same as --no-preverify gives).
--jvm-options go to the JVMs of ecj and ProGuard (JDK_JAVA_OPTIONS).
With --ecj-jar the JVM JAVA runs ecj's archive itself instead of the ecj
command, whose shell wrapper costs a third of a short compile's CPU.

--class-archives DIR: the JVMs of ecj and ProGuard map the classes they
load from the archives DIR/ecj.jsa and DIR/proguard.jsa (HotSpot's class
data sharing) instead of loading and verifying them again, two fifths of
a short run's CPU; --dump-class-archives writes the archives as the JVMs
exit (one build of a tree does, before the others). A missing, empty or
stale archive only costs the time it saves; the classes and archives made
are the same either way.
"""
import argparse
import os
import shutil
import subprocess
import sys
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import classcheck  # noqa: E402

FIXED_TIME = (1980, 1, 1, 0, 0, 0)


TOOLS = ("ecj", "proguard")
ECJ_MAIN = "org.eclipse.jdt.internal.compiler.batch.Main"


def tool_options(args, tool, share):
    """The options of the JVM of ecj or ProGuard; share: "dump" or "map" its
    class data archive, or None."""
    options = [o for o in args.jvm_options.split(";") if o]
    archive = os.path.join(args.class_archives or "", tool + ".jsa")
    if share == "dump":
        options.append("-XX:ArchiveClassesAtExit=" + archive)
    elif share == "map":
        options.append("-XX:SharedArchiveFile=" + archive)
    return options


def tool_command(args, tool, options, tool_args):
    """The command of ecj or ProGuard and its environment (None: this one)."""
    if tool == "ecj" and args.ecj_jar:
        return [args.java] + options + ["-cp", args.ecj_jar, ECJ_MAIN] + tool_args, None
    env = dict(os.environ, JDK_JAVA_OPTIONS=" ".join(options)) if options else None
    return [tool] + tool_args, env


def run_tool(args, tool, tool_args):
    """Runs ecj or ProGuard. A JVM that cannot write the class data archive
    (a JDK without the archive of its own classes refuses to start so) runs
    again without it, and an empty archive, which a JVM ignores, stands in."""
    share = None
    if args.class_archives:
        share = "dump" if args.dump_class_archives else "map"
    cmd, env = tool_command(args, tool, tool_options(args, tool, share), tool_args)
    result = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=env)
    if share == "dump":
        if result.returncode != 0:
            cmd, env = tool_command(args, tool, tool_options(args, tool, None), tool_args)
            result = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=env)
        archive = os.path.join(args.class_archives, tool + ".jsa")
        if result.returncode == 0 and not os.path.exists(archive):
            open(archive, "wb").close()
    if result.returncode != 0:
        sys.stderr.write(result.stdout)
        sys.stderr.write("javabuild: failed (%d): %s\n" % (result.returncode, " ".join(cmd)))
        sys.exit(1)


def write_jar(classes_dir, jar_path):
    entries = []
    for root, _, files in os.walk(classes_dir):
        for f in files:
            full = os.path.join(root, f)
            entries.append((os.path.relpath(full, classes_dir).replace(os.sep, "/"), full))
    entries.sort()
    with zipfile.ZipFile(jar_path, "w", zipfile.ZIP_DEFLATED) as jar:
        for name, full in entries:
            info = zipfile.ZipInfo(name, FIXED_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(full, "rb") as fh:
                jar.writestr(info, fh.read())


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--src", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--boot")
    ap.add_argument("--work")
    ap.add_argument("--jvm-options", default="")
    ap.add_argument("--no-inline-jsr", action="store_true")
    ap.add_argument("--no-preverify", action="store_true")
    ap.add_argument("--raw-out")
    ap.add_argument("--class-archives")
    ap.add_argument("--dump-class-archives", action="store_true")
    ap.add_argument("--java", default="java")
    ap.add_argument("--ecj-jar")
    args = ap.parse_args()
    if args.dump_class_archives:
        if not args.class_archives:
            sys.exit("javabuild: --dump-class-archives needs --class-archives")
        os.makedirs(args.class_archives, exist_ok=True)
        for tool in TOOLS:
            # No archive of an earlier build outlives a dump that fails.
            path = os.path.join(args.class_archives, tool + ".jsa")
            if os.path.exists(path):
                os.remove(path)
    work = args.work or (args.out + ".work")
    shutil.rmtree(work, ignore_errors=True)
    classes = os.path.join(work, "classes")
    empty_boot = os.path.join(work, "empty-boot")
    os.makedirs(classes)
    os.makedirs(empty_boot)

    sources = []
    for root, _, files in os.walk(args.src):
        sources += [os.path.join(root, f) for f in files if f.endswith(".java")]
    if not sources:
        sys.exit("javabuild: no Java sources under %s" % args.src)
    sources.sort()

    ecj = ["-source", "1.3", "-target", "1.3", "-encoding", "UTF-8", "-nowarn",
           "-bootclasspath", args.boot or empty_boot, "-d", classes]
    if not args.no_inline_jsr:
        ecj.append("-inlineJSR")
    run_tool(args, "ecj", ecj + sources)

    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    raw = os.path.join(work, "raw.jar")
    write_jar(classes, raw)
    if args.raw_out:
        os.makedirs(os.path.dirname(os.path.abspath(args.raw_out)), exist_ok=True)
        shutil.copyfile(raw, args.raw_out)
    if args.no_preverify or args.no_inline_jsr:
        shutil.copyfile(raw, args.out)
        return 0

    verified = os.path.join(work, "preverified.jar")
    proguard = ["-injars", raw, "-outjars", verified,
                "-microedition", "-dontshrink", "-dontoptimize", "-dontobfuscate",
                "-target", "1.3", "-dontnote"]
    if args.boot:
        proguard += ["-libraryjars", args.boot]
    run_tool(args, "proguard", proguard)
    # In this process: a second interpreter would cost more than the check.
    if classcheck.main(["classcheck.py", verified]) != 0:
        sys.exit("javabuild: failed: classcheck.py %s" % verified)
    shutil.copyfile(verified, args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
