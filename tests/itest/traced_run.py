"""Runs a command under strace, following its threads, and hands back the
run and strace's log lines (shared by the checks that count system calls).

LeakSanitizer cannot work under strace's tracing, so a sanitizer build runs
without its leak check here. Raises OSError when strace cannot start.
"""
import os
import subprocess
import tempfile


def traced_run(calls, command, **options):
    """(run, log lines): command under `strace -f -e trace=CALLS`; options
    go to subprocess.run (stdout=PIPE unless given)."""
    env = dict(os.environ)
    asan = env.get("ASAN_OPTIONS", "")
    env["ASAN_OPTIONS"] = (asan + ":" if asan else "") + "detect_leaks=0"
    options.setdefault("stdout", subprocess.PIPE)
    with tempfile.NamedTemporaryFile("r", suffix=".strace") as log:
        run = subprocess.run(["strace", "-f", "-qq", "-e", "trace=" + calls, "-e", "signal=none", "-o", log.name]
                             + list(command), env=env, **options)
        return run, log.readlines()
