"""The golden comparison of the end-to-end checks' transcripts: "== STEP"
headers, each followed by the lines of its runs. A transcript that differs
from its golden file prints its first differing line and the trace of the
step it falls in, and the check fails; one that matches prints "N lines as
expected". With the environment variable `print_variable` set the
transcript is printed first."""
import os
import sys


def compare(out, golden_path, traces, print_variable):
    """Exits 1 on a difference; traces are (step, standard error) pairs."""
    with open(golden_path, encoding="utf-8") as f:
        golden = f.read().splitlines()
    if os.environ.get(print_variable):
        print("\n".join(out))
    if out != golden:
        for i in range(max(len(out), len(golden))):
            got = out[i] if i < len(out) else "(none)"
            want = golden[i] if i < len(golden) else "(none)"
            if got != want:
                print("line %d: got %r, expected %r" % (i + 1, got, want))
                break
        step = next((o[3:] for o in reversed(out[:i + 1]) if o.startswith("== ")), None)
        for name, trace in traces:
            if name == step:
                sys.stdout.write(trace[-3000:])
        sys.exit(1)
    print("%d lines as expected" % len(out))
