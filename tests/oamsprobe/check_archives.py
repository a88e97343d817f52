#!/usr/bin/env python3
"""Runs oamsprobe over the archive corpus and compares with unzip.

check_archives.py CORPUS [--emulator PROGRAM] OAMSPROBE
For every archive, `oamsprobe list` must print what `unzip -Z1` printed, and
for every entry `oamsprobe entry` (in memory and with --callback) must print
what `unzip -p` printed, with exit 0 and nothing on stderr. One `oamsprobe
batch` process runs all those commands, each as it would run alone.
"""
import argparse
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from batch_report import count_mismatches, run_batch  # noqa: E402


def main():
    p = argparse.ArgumentParser()
    p.add_argument("corpus")
    p.add_argument("--emulator", default="")
    p.add_argument("oamsprobe")
    a = p.parse_args()
    prefix = ([a.emulator] if a.emulator else []) + [a.oamsprobe]
    with open(f"{a.corpus}/cases.json") as f:
        cases = json.load(f)
    checks = []  # (what, the command's words, the expected output's file)
    for c in cases:
        checks.append((f"list {c['archive']}", ["list", c["archive"]], c["listing"]))
        for e in c["entries"]:
            for mode in ([], ["--callback"]):
                checks.append((f"entry {' '.join(mode)} {c['archive']} {e['name']!r}",
                               ["entry"] + mode + [c["archive"], e["name"]], e["expected"]))
    try:
        results = run_batch(prefix, [words for _, words, _ in checks])
    except RuntimeError as e:
        print(f"FAIL oamsprobe {e}")
        return 1
    failures = count_mismatches([(what, expected) for what, _, expected in checks], results)
    print(f"{len(checks) - failures} of {len(checks)} outputs identical to unzip")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
