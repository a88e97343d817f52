#!/usr/bin/env python3
"""Counts the host threads a VM run starts.

Usage: host_threads.py -- <command...>

Runs the command under strace, following its threads, and prints its
standard output followed by "host threads started: N", N being its calls
that made a thread (clone with CLONE_THREAD, or clone3). A program with
one Java thread needs no time slice and so no timer thread; a second Java
thread starts the timer's. Exits with the command's status, 2 when it
cannot run under strace.
"""
import re
import sys

from traced_run import traced_run

THREAD_CALL = re.compile(r"^\d+\s+(clone3\(|clone\(.*CLONE_THREAD)")


def main():
    if len(sys.argv) < 3 or sys.argv[1] != "--":
        print(__doc__, file=sys.stderr)
        return 2
    try:
        run, log = traced_run("clone,clone3", sys.argv[2:])
    except OSError as error:
        print(f"cannot run strace: {error}", file=sys.stderr)
        return 2
    started = sum(1 for line in log if THREAD_CALL.match(line))
    sys.stdout.write(run.stdout.decode("latin-1"))
    print(f"host threads started: {started}")
    return run.returncode


if __name__ == "__main__":
    sys.exit(main())
