#!/usr/bin/env python3
"""Cross-checks the verifier's corpus on HotSpot.

  hotspot_check.py --table expected.tsv --jar fixtures.jar --java JAVA --launcher DIR
                   [--jvm-options "OPT;OPT..."] --save RUNS
  hotspot_check.py --table expected.tsv --runs RUNS

One JVM runs every case of the table, each in a class loader of its own,
through FixtureLauncher (compiled into DIR), which reports what
`java -cp fixtures.jar CASE` would have: its exit status and what it
printed. --save writes that report (and the JVM's exit status) once per
build: it depends only on the corpus and the JDK. --runs checks a saved
report against the table: every "reject" row must fail in linking
(VerifyError, ClassFormatError, or IncompatibleClassChangeError for a final
method overridden); every "accept" and "ok" row must run clean. Mismatches
name the case; status 1 on any.
"""
import argparse
import subprocess
import sys

REFUSALS = ("java.lang.VerifyError", "java.lang.ClassFormatError", "java.lang.IncompatibleClassChangeError")


def save(args, rows):
    """Runs every case on HotSpot and writes its exit status, then its output."""
    options = [o for o in args.jvm_options.split(";") if o]
    r = subprocess.run([args.java] + options + ["-cp", args.launcher, "FixtureLauncher", args.jar]
                       + [name for name, _, _ in rows], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                       timeout=600)
    with open(args.save, "wb") as f:
        f.write(b"%d\n" % r.returncode)
        f.write(r.stdout)


def check(args, rows):
    with open(args.runs, "rb") as f:
        status_line, _, output = f.read().partition(b"\n")
    returncode = int(status_line)
    failures = 0
    runs = {}
    for line in output.decode("latin-1").splitlines():
        fields = line.split("\t", 2)
        if len(fields) == 3 and fields[0] not in runs:
            runs[fields[0]] = (int(fields[1]), fields[2].replace("\\n", "\n"))
    for name, expected, verdict in rows:
        if name not in runs:
            failures += 1
            print("%s: no result from HotSpot (exit %d): %s" % (name, returncode, output[-400:]))
            continue
        status, out = runs[name]
        refused = any(word in out for word in REFUSALS)
        want = "accept" if expected == "ok" else verdict
        got = "reject" if refused else "accept" if status == 0 else "failed (%d)" % status
        if got != want:
            failures += 1
            print("%s: expected %s, HotSpot %s: %s" % (name, want, got, out.strip().splitlines()[:2]))
    print("%d cases, %d differ" % (len(rows), failures))
    return 1 if failures else 0


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--table", required=True)
    p.add_argument("--jar")
    p.add_argument("--java")
    p.add_argument("--launcher")
    p.add_argument("--jvm-options", default="", help="options of the JVM, OPT;OPT...")
    mode = p.add_mutually_exclusive_group(required=True)
    mode.add_argument("--save", help="run the cases and write HotSpot's report here")
    mode.add_argument("--runs", help="check the report --save wrote")
    args = p.parse_args()
    rows = [line.rstrip("\n").split("\t") for line in open(args.table) if line.strip()]
    if args.save:
        if not (args.jar and args.java and args.launcher):
            p.error("--save needs --jar, --java and --launcher")
        save(args, rows)
        return 0
    return check(args, rows)


if __name__ == "__main__":
    sys.exit(main())
