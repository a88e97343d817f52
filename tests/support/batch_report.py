"""Runs a test tool's `batch` mode (tools/batch/batch_main.h) over a list
of runs and reads back each run's exit status, standard output and standard
error, as if each run had been a process of its own."""
import os
import subprocess
import tempfile


def run_batch(command, runs):
    """[(status, stdout bytes, stderr bytes)] of the runs (lists of words) in
    order, from `command batch FILE`; raises RuntimeError naming what went
    wrong when the batch itself fails or its report does not parse."""
    with tempfile.NamedTemporaryFile("w", suffix=".batch", delete=False) as batch:
        for words in runs:
            if any("\t" in word or "\n" in word for word in words):
                raise RuntimeError(f"a tab or a line end in {words!r}")
            batch.write("\t".join(words) + "\n")
    try:
        run = subprocess.run(command + ["batch", batch.name], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    finally:
        os.unlink(batch.name)
    if run.returncode != 0 or run.stderr:
        raise RuntimeError(f"batch: exit {run.returncode}, stderr {run.stderr[:200]!r}")
    report = run.stdout
    results = []
    for words in runs:
        head, _, report = report.partition(b"\n")
        try:
            status, out_size, err_size = (int(n) for n in head.split())
        except ValueError:
            raise RuntimeError(f"batch: no result for {words!r}") from None
        results.append((status, report[:out_size], report[out_size:out_size + err_size]))
        report = report[out_size + err_size:]
    if report:
        raise RuntimeError(f"batch: {len(report)} bytes after the last result")
    return results


def count_mismatches(runs, results):
    """Prints a FAIL line for each run (label, expected output's file) whose
    result did not exit 0 with exactly that file's bytes on standard output
    and nothing on standard error; returns how many did not."""
    failures = 0
    for (label, expected_path), (status, stdout, stderr) in zip(runs, results):
        with open(expected_path, "rb") as f:
            want = f.read()
        if status != 0 or stdout != want or stderr:
            failures += 1
            print(f"FAIL {label}: exit {status}, {len(stdout)} bytes (want {len(want)}), "
                  f"stderr {stderr[:200]!r}")
    return failures
