#!/usr/bin/env python3
"""Runs jarcat on every entry of the corpus and compares with `unzip -p`.

check_corpus.py CORPUS [--emulator PROGRAM] -- JARCAT
Every entry must come out byte for byte as unzip printed it, with exit 0 and
nothing on stderr. One `jarcat batch` process makes every lookup, each as a
run of its own would.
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
    p.add_argument("jarcat")
    a = p.parse_args()
    prefix = [a.emulator] if a.emulator else []
    with open(f"{a.corpus}/cases.json") as f:
        cases = json.load(f)
    try:
        results = run_batch(prefix + [a.jarcat], [[c["archive"], c["entry"]] for c in cases])
    except RuntimeError as e:
        print(f"FAIL jarcat {e}")
        return 1
    failures = count_mismatches([(f"{c['archive']} {c['entry']!r}", c["expected"]) for c in cases], results)
    print(f"{len(cases) - failures} of {len(cases)} entries identical to unzip -p")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
