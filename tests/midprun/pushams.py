#!/usr/bin/env python3
"""pushams: the push checks' stand-in of Vostel_AMS, linked as
"\\Program Files\\Vostel\\Vostel_AMS.exe" on the check's device. The daemon
starts it with the command line "-N ID" for a push message or an alarm;
it writes "pushams: -N ID" and runs `MIDPRUN --suite ID` (MIDPRUN from the
environment variable PUSHAMS_MIDPRUN), answering every permission
question "allowed for the session" as the device checks do, then writes
"pushams: done ID STATUS". Its output goes to the device's debug.log, where
the check waits for these lines. A command line other than "-N ID" is
written and refused with status 2.
"""
import os
import re
import subprocess
import sys

ANSWERS = ["--answer", "1,2"] * 4


def main():
    line = " ".join(sys.argv[1:])
    print("pushams: " + line, flush=True)
    found = re.fullmatch(r"-N (\d+)", line)
    if not found:
        sys.exit(2)
    status = subprocess.run([os.environ["PUSHAMS_MIDPRUN"], "--suite", found.group(1)] + ANSWERS).returncode
    print("pushams: done %s %d" % (found.group(1), status), flush=True)


if __name__ == "__main__":
    main()
