#!/usr/bin/env python3
"""Runs a command once under proctime and bounds its peak resident set.

  peak_rss.py PROCTIME LIMIT-MIB COMMAND [ARGUMENTS...]

The command's standard output and error pass through. Exit status: the
command's own, or 1 (after a line naming the peak) when its peak resident
set passed LIMIT-MIB mebibytes. proctime spawns the command from its own
small process, so the peak is the command's alone.
"""
import os
import subprocess
import sys
import tempfile


def main():
    proctime, limit, command = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    with tempfile.TemporaryDirectory() as work:
        report = os.path.join(work, "run.txt")
        status = subprocess.run([proctime, "--output", report, "1"] + command).returncode
        with open(report) as f:
            _wall, _cpu, peak, _status = f.read().split()
    if int(peak) > limit << 10:
        sys.stdout.flush()
        print("peak RSS %s KiB, above %d MiB" % (peak, limit))
        sys.exit(1)
    sys.exit(status)


if __name__ == "__main__":
    main()
