#!/usr/bin/env python3
"""Runs oamsprobe over the archive corpus and compares with unzip.

check_archives.py CORPUS [--emulator PROGRAM] OAMSPROBE
For every archive, `oamsprobe list` must print what `unzip -Z1` printed, and
for every entry `oamsprobe entry` (in memory and with --callback) must print
what `unzip -p` printed, with exit 0 and nothing on stderr. One `oamsprobe
batch` process runs all those commands, each as it would run alone, and
reports each one's status and output.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile


def main():
    p = argparse.ArgumentParser()
    p.add_argument("corpus")
    p.add_argument("--emulator", default="")
    p.add_argument("oamsprobe")
    a = p.parse_args()
    prefix = ([a.emulator] if a.emulator else []) + [a.oamsprobe]
    with open(f"{a.corpus}/cases.json") as f:
        cases = json.load(f)
    checks = []  # (what, args, expected file)
    for c in cases:
        checks.append((f"list {c['archive']}", ["list", c["archive"]], c["listing"]))
        for e in c["entries"]:
            for mode in ([], ["--callback"]):
                checks.append((f"entry {' '.join(mode)} {c['archive']} {e['name']!r}",
                               ["entry"] + mode + [c["archive"], e["name"]], e["expected"]))
    with tempfile.NamedTemporaryFile("w", suffix=".batch", delete=False) as batch:
        for _, args, _ in checks:
            if any("\t" in word or "\n" in word for word in args):
                sys.exit(f"a tab or a line end in {args!r}")
            batch.write("\t".join(args) + "\n")
    try:
        run = subprocess.run(prefix + ["batch", batch.name], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    finally:
        os.unlink(batch.name)
    if run.returncode != 0 or run.stderr:
        print(f"FAIL oamsprobe batch: exit {run.returncode}, stderr {run.stderr[:200]!r}")
        return 1
    report = run.stdout
    failures = 0
    for what, _, expected_path in checks:
        head, _, report = report.partition(b"\n")
        try:
            status, out_size, err_size = (int(n) for n in head.split())
        except ValueError:
            print(f"FAIL {what}: no result from oamsprobe batch")
            return 1
        stdout, stderr, report = report[:out_size], report[out_size:out_size + err_size], report[out_size + err_size:]
        with open(expected_path, "rb") as f:
            want = f.read()
        if status != 0 or stdout != want or stderr:
            failures += 1
            print(f"FAIL {what}: exit {status}, {len(stdout)} bytes (want {len(want)}), stderr {stderr[:200]!r}")
    if report:
        print(f"FAIL oamsprobe batch: {len(report)} bytes after the last result")
        return 1
    print(f"{len(checks) - failures} of {len(checks)} outputs identical to unzip")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
