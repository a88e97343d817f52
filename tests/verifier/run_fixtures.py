#!/usr/bin/env python3
"""Runs every case of the verifier's corpus and compares with expected.tsv.

  run_fixtures.py --table expected.tsv --jar fixtures.jar [--extra=ARG]... -- LAUNCHER...

For each row, `LAUNCHER [extra...] fixtures.jar CASE` (LAUNCHER: vmrun or one
of its variants, after an emulator if any): a failing case's output must
hold "java.lang.Error: " and the expected code as "%3d"; an "ok" case must
exit 0 with no uncaught-exception line. One `LAUNCHER batch` process runs
every case, each as a vmrun process of its own would. Every mismatch names
the case and both values; the status is 1 when any case failed.
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from batch_report import run_batch  # noqa: E402


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--table", required=True)
    p.add_argument("--jar", required=True)
    p.add_argument("--extra", action="append", default=[])
    p.add_argument("vm", nargs="+")
    args = p.parse_args()
    failures = 0
    rows = [line.rstrip("\n").split("\t") for line in open(args.table) if line.strip()]
    try:
        results = run_batch(args.vm, [args.extra + [args.jar, name] for name, _, _ in rows])
    except RuntimeError as e:
        print("FAIL launcher %s" % e)
        return 1
    for (name, expected, _), (status, stdout, _) in zip(rows, results):
        out = stdout.decode("latin-1")
        lines = [line for line in out.splitlines() if "xception: " in line]
        actual = lines[0].split("java.lang.Error: ", 1)[1].strip() if lines and "java.lang.Error: " in lines[0] \
            else (lines[0] if lines else "ok")
        if expected == "ok":
            good = status == 0 and not lines
        else:
            good = bool(lines) and ("java.lang.Error: %3d" % int(expected)) in lines[0]
        if not good:
            failures += 1
            print("%s: expected %s, got %s (exit %d)" % (name, expected, actual, status))
    print("%d cases, %d failed" % (len(rows), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
