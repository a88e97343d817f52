#!/usr/bin/env python3
"""SMS between two devices end to end: one loopback SMS centre, device A
(+15550001) and device B (+15550002) on fresh roots with suite "sms"
installed by ojmsctl, MIDlets run with `midprun --suite`. A receives what B
sends and a message from a phone outside the system; a listener takes 100
messages; a rejected submission fails one send; a receive ends when its
connection closes; a run killed with -9 leaves its port to the next run
once Sentrel's client check has freed it. The transcript ("== STEP"
headers, then each run's standard output without its dialog lines) must
equal GOLDEN; a difference prints its first line and the step's trace.
With SMS_CHECK_PRINT set the transcript is printed first.

Usage: sms_check.py CEDEVICE OJMSCTL MIDPRUN SMSC MIDLETS-DIR GOLDEN
"""
import os
import signal
import subprocess
import sys
import time

from sms_devices import device_folder, install_suite, sms_centre
from transcript import compare

CEDEVICE, OJMSCTL, MIDPRUN, SMSC, MIDLETS, GOLDEN = [os.path.abspath(a) for a in sys.argv[1:7]]
PHONES = {"A": "+15550001", "B": "+15550002"}
# Every question answered "allowed for the session"; later ones never come.
ANSWERS = ["--answer", "1,2"] * 4
LIMIT = 120

out = []
traces = []


def command(suite, name):
    return [MIDPRUN, "--suite", suite, "--class", "tests.midlet." + name] + ANSWERS


def keep(step, stdout, stderr):
    out.append("== " + step)
    traces.append((step, stderr))
    out.extend(line for line in stdout.splitlines() if not line.startswith("dialog "))


def run(env, step, suite, name):
    result = subprocess.run(command(suite, name), env=env, capture_output=True, text=True,
                            timeout=LIMIT)
    keep(step, result.stdout, result.stderr)
    return result.stdout


class Background:
    """A run whose "ready" line the check waits for before going on."""

    def __init__(self, env, step, suite, name):
        self.step = step
        self.process = subprocess.Popen(command(suite, name), env=env, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True)
        self.lines = []
        for line in self.process.stdout:
            self.lines.append(line.rstrip("\n"))
            if line.startswith(("ready", "result")):
                break

    def finish(self):
        rest, err = self.process.communicate(timeout=LIMIT)
        keep(self.step, "\n".join(self.lines) + "\n" + rest, err)

    def kill(self):
        self.process.send_signal(signal.SIGKILL)
        _, err = self.process.communicate(timeout=LIMIT)
        keep(self.step, "\n".join(self.lines) + "\nkilled", err)


def device(work, name, centre):
    root = os.path.join(work, name)
    # No root certificates: messages use none.
    subprocess.run([CEDEVICE, "init", root, "--no-host-roots", "--phone", PHONES[name], "--smsc", centre], check=True,
                   stdout=subprocess.DEVNULL)
    env = dict(os.environ, CE_ROOT=root, CE_DEVICE_BIN=CEDEVICE)
    return env, install_suite(OJMSCTL, env, MIDLETS, "sms")


def smsc(centre, *args):
    subprocess.run([SMSC, args[0], "--smsc", centre] + list(args[1:]), check=True, capture_output=True,
                   timeout=LIMIT)


def main():
    with sms_centre(SMSC) as centre:
        with device_folder(CEDEVICE) as work:
            env_a, suite_a = device(work, "A", centre)
            env_b, suite_b = device(work, "B", centre)

            receiver = Background(env_a, "A receives", suite_a, "SmsReceive")
            run(env_b, "B sends", suite_b, "SmsSend")
            smsc(centre, "send", "--from", "+15559999:1234", "--to", PHONES["A"] + ":5000", "--text", "hello")
            receiver.finish()

            smsc(centre, "reject-next", "1")
            run(env_b, "B after a rejection", suite_b, "SmsReject")

            listener = Background(env_a, "A listens", suite_a, "SmsListen")
            run(env_b, "B sends 100", suite_b, "SmsBurst")
            listener.finish()

            run(env_a, "A closes during a receive", suite_a, "SmsClose")

            Background(env_a, "A holds the port", suite_a, "SmsReceive").kill()
            # Sentrel's client check frees the killed run's port on one of
            # its next passes (every 1.5 s): a run that finds it still held
            # is refused. A refused run ends within milliseconds, so the
            # tries are bounded by time, not by their number.
            deadline = time.monotonic() + LIMIT
            while True:
                result = subprocess.run(command(suite_a, "SmsClose"), env=env_a,
                                        capture_output=True, text=True, timeout=LIMIT)
                if "reopened" in result.stdout or time.monotonic() > deadline:
                    break
            keep("A opens the port again", result.stdout, result.stderr)
    compare(out, GOLDEN, traces, "SMS_CHECK_PRINT")


if __name__ == "__main__":
    main()
