#!/usr/bin/env python3
"""Cross-checks the verifier's corpus on HotSpot.

  hotspot_check.py --table expected.tsv --jar fixtures.jar --java JAVA --launcher DIR

Every "reject" row must fail in linking (VerifyError, ClassFormatError, or
IncompatibleClassChangeError for a final method overridden); every "accept"
and "ok" row must run clean. One JVM runs every case, each in a class loader
of its own, through FixtureLauncher (compiled into DIR), which reports what
`java -cp fixtures.jar CASE` would have: its exit status and what it printed.
Mismatches name the case; status 1 on any.
"""
import argparse
import subprocess
import sys

REFUSALS = ("java.lang.VerifyError", "java.lang.ClassFormatError", "java.lang.IncompatibleClassChangeError")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--table", required=True)
    p.add_argument("--jar", required=True)
    p.add_argument("--java", required=True)
    p.add_argument("--launcher", required=True)
    args = p.parse_args()
    failures = 0
    rows = [line.rstrip("\n").split("\t") for line in open(args.table) if line.strip()]
    r = subprocess.run([args.java, "-Xshare:off", "-cp", args.launcher, "FixtureLauncher", args.jar]
                       + [name for name, _, _ in rows], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                       timeout=600)
    runs = {}
    for line in r.stdout.decode("latin-1").splitlines():
        fields = line.split("\t", 2)
        if len(fields) == 3 and fields[0] not in runs:
            runs[fields[0]] = (int(fields[1]), fields[2].replace("\\n", "\n"))
    for name, expected, verdict in rows:
        if name not in runs:
            failures += 1
            print("%s: no result from HotSpot (exit %d): %s" % (name, r.returncode, r.stdout[-400:]))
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


if __name__ == "__main__":
    sys.exit(main())
