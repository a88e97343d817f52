"""Runs a test tool's `batch` mode (tools/batch/batch_main.h) over a list
of runs and reads back each run's exit status, standard output and standard
error, as if each run had been a process of its own.

Run as a program, it checks a group of command tests whose commands start
one launcher, in one `LAUNCHER batch` process:

  batch_report.py --cmdtest CMDTEST GROUP_FILE

GROUP_FILE holds lines of tab-separated fields, each field with "\\", a
line end and a tab written as "\\\\", "\\n" and "\\t":
  launcher WORD...   the launcher's command (an emulator first, if any)
  run NAME           a run, the check named NAME; the lines up to the next
                     run describe it:
  option OPT VALUE   an option of the runner of command tests (cmdtest:
                     --exit-code, --stdout-file, --stdout-regex, ...)
  wrapper WORD...    the words of the check's command before the launcher
                     (a script that runs the launcher and reads its output)
  args WORD...       the launcher's arguments
Each run's check is the runner's, with the options the check alone would
have: the runner runs a stand-in that writes the run's caught output and
exits with its status (after the wrapper, when there is one). A run that
stops the batch (a crash, an abort, an exit of the process) is run alone,
its check as it would be on its own, and the batch goes on after it.
Every failing run is named with what the runner found; the exit status is
1 when any run failed or the batch itself failed at its end (the leak
check, say), else 0.
"""
import os
import subprocess
import sys
import tempfile


def _write_batch(runs):
    with tempfile.NamedTemporaryFile("w", suffix=".batch", delete=False) as batch:
        for words in runs:
            if any("\t" in word or "\n" in word for word in words):
                raise RuntimeError(f"a tab or a line end in {words!r}")
            batch.write("\t".join(words) + "\n")
    return batch.name


def run_batch_partial(command, runs):
    """([(status, stdout bytes, stderr bytes)], failure, stderr bytes) of the
    runs (lists of words) in order, from `command batch FILE`: the results
    of the runs the batch reported whole; failure is None when the batch
    exited 0 with nothing on its own standard error, else what went wrong;
    then what the batch itself wrote on standard error."""
    path = _write_batch(runs)
    try:
        run = subprocess.run(command + ["batch", path], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    finally:
        os.unlink(path)
    failure = None
    if run.returncode != 0 or run.stderr:
        failure = f"batch: exit {run.returncode}, stderr {run.stderr[:200]!r}"
    report = run.stdout
    results = []
    for words in runs:
        head, line_end, rest = report.partition(b"\n")
        try:
            status, out_size, err_size = (int(n) for n in head.split())
        except ValueError:
            status = None
        if status is None or not line_end or len(rest) < out_size + err_size:
            return results, failure or f"batch: no result for {words!r}", run.stderr
        results.append((status, rest[:out_size], rest[out_size:out_size + err_size]))
        report = rest[out_size + err_size:]
    if report:
        return results, failure or f"batch: {len(report)} bytes after the last result", run.stderr
    return results, failure, run.stderr


def run_batch(command, runs):
    """[(status, stdout bytes, stderr bytes)] of the runs (lists of words) in
    order, from `command batch FILE`; raises RuntimeError naming what went
    wrong when the batch itself fails or its report does not parse."""
    results, failure, _ = run_batch_partial(command, runs)
    if failure:
        raise RuntimeError(failure)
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


def _unescape(field):
    out = []
    i = 0
    while i < len(field):
        c = field[i]
        if c == "\\" and i + 1 < len(field):
            i += 1
            c = {"n": "\n", "t": "\t", "\\": "\\"}.get(field[i], "\\" + field[i])
        out.append(c)
        i += 1
    return "".join(out)


def read_group(path):
    """(launcher words, [run]) of a group file; a run is a dict with name,
    options (pairs), wrapper and args (word lists)."""
    launcher = None
    runs = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            fields = [_unescape(field) for field in line.rstrip("\n").split("\t")]
            kind, words = fields[0], fields[1:]
            if kind == "launcher" and words:
                launcher = words
            elif kind == "run" and len(words) == 1:
                runs.append({"name": words[0], "options": [], "wrapper": [], "args": []})
            elif kind == "option" and len(words) == 2 and runs:
                runs[-1]["options"].append(words)
            elif kind in ("wrapper", "args") and runs:
                runs[-1][kind] = words
            elif kind:
                raise RuntimeError(f"{path}:{number}: not a group line: {line!r}")
    if launcher is None:
        raise RuntimeError(f"{path}: no launcher line")
    return launcher, runs


def _words(words):
    """The words a command test's runner makes of a command's words: a ";"
    separates two, empty ones are dropped."""
    return [part for word in words for part in word.split(";") if part]


# The stand-in of a run: writes the caught output ($0, $1) and exits with
# the run's status ($2). Lines, not ";", separate its commands: the runner
# splits a command's words at ";".
_REPLAY = 'cat "$0"\ncat "$1" >&2\nexit "$2"'


def _cmake_text(raw):
    """Output as the runner keeps it: NUL bytes and a carriage return before
    a line feed dropped."""
    text = bytearray()
    for i, c in enumerate(raw):
        if c != 0 and not (c == 13 and raw[i + 1:i + 2] == b"\n"):
            text.append(c)
    return text.decode("utf-8", "replace")


def _check(cmdtest, run, command, stderr=None):
    """(passed, the runner's findings) of a run's check with command in place
    of the run's launcher command. The runner reports the command's output
    and then one line per failed check; the findings are the lines after the
    command's standard error (stderr, the run's own when no wrapper stands
    between), or after the report's standard-error heading."""
    argv = [cmdtest]
    for option, value in run["options"]:
        argv += [option, value]
    argv += ["--"] + run["wrapper"] + command
    checked = subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    text = checked.stderr.decode("utf-8", "replace")
    heading = "\n--- stderr:\n"
    marker = heading
    if stderr is not None and not run["wrapper"]:
        marker = heading + _cmake_text(stderr) + "\n"
    at = text.rfind(marker)
    if at < 0:
        marker = heading
        at = text.rfind(marker)
    findings = text[at + len(marker):] if at >= 0 else text
    lines = findings.splitlines()
    if len(lines) > 40:
        lines = lines[:20] + [f"... ({len(lines) - 40} lines)"] + lines[-20:]
    return checked.returncode == 0, "\n".join(lines)


def check_group(cmdtest, launcher, runs):
    """Runs the group and prints a line per run; the count of failed runs."""
    failures = 0
    pending = runs
    with tempfile.TemporaryDirectory() as scratch:
        while pending:
            results, failure, batch_stderr = run_batch_partial(_words(launcher),
                                                               [_words(run["args"]) for run in pending])
            for index, (run, (status, stdout, stderr)) in enumerate(zip(pending, results)):
                out_path = os.path.join(scratch, f"{index}.out")
                err_path = os.path.join(scratch, f"{index}.err")
                with open(out_path, "wb") as f:
                    f.write(stdout)
                with open(err_path, "wb") as f:
                    f.write(stderr)
                passed, messages = _check(cmdtest, run, ["sh", "-c", _REPLAY, out_path, err_path, str(status)],
                                          stderr)
                if passed:
                    print(f"ok {run['name']}")
                else:
                    failures += 1
                    print(f"FAIL {run['name']}: {' '.join(launcher + run['args'])}\n{messages}")
            if len(results) == len(pending):
                if failure:
                    failures += 1
                    # The sanitizers' leak check, say: the end of its report.
                    lines = batch_stderr.decode("utf-8", "replace").splitlines()
                    print(f"FAIL the batch after its last run: {failure}\n" + "\n".join(lines[-60:]))
                break
            # The run that stopped the batch, alone, as its own check.
            run = pending[len(results)]
            passed, messages = _check(cmdtest, run, launcher + run["args"])
            print(f"{'ok' if passed else 'FAIL'} {run['name']} (alone: {failure})")
            if not passed:
                failures += 1
                print(f"{' '.join(launcher + run['args'])}\n{messages}")
            pending = pending[len(results) + 1:]
    print(f"{len(runs)} runs, {failures} failed")
    return failures


def main(argv):
    if len(argv) != 4 or argv[1] != "--cmdtest":
        print("usage: batch_report.py --cmdtest CMDTEST GROUP_FILE", file=sys.stderr)
        return 2
    try:
        launcher, runs = read_group(argv[3])
    except (OSError, RuntimeError) as e:
        print(f"FAIL {e}")
        return 1
    return 1 if check_group(argv[2], launcher, runs) else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
