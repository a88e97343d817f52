#!/usr/bin/env python3
"""Push end to end on device B (+15550002, a fresh root whose
"\\Program Files\\Vostel\\Vostel_AMS.exe" is the stand-in pushams.py), with
suites "push" and "sms" installed by ojmsctl, device A (+15550001, suite
"sms") and one loopback SMS centre:

1. PushSetup (run by the check) meets the registration's refusals,
   registers sms://:6000 for PushWake and an alarm far ahead, and prints
   what the registry answers. A MIDlet of suite "sms" neither sees nor
   removes that registration.
2. PushSend on A sends B's port 6000 a text: Sentrel starts pushams
   with "-N ID", whose PushWake lists the waiting connection and receives
   the message.
3. PushAlarm moves PushWake's alarm to three seconds ahead (answering the
   far time); Sentrel starts pushams once more, and PushWake finds nothing
   waiting.
4. Sentrel's log shows one alarm launch, and no alarm key remains.

Each step waits for its outcome in the device's debug.log; nothing is
timed. The transcript ("== STEP" headers, then the lines of each run
without dialog lines) must equal GOLDEN; a difference prints its first line
and the step's trace. With PUSH_CHECK_PRINT set the transcript is printed
first.

Usage: push_check.py CEDEVICE OJMSCTL MIDPRUN SMSC PUSHAMS MIDLETS-DIR GOLDEN
"""
import os
import re
import subprocess
import sys
import time

from sms_devices import device_folder, install_suite, sms_centre
from transcript import compare

CEDEVICE, OJMSCTL, MIDPRUN, SMSC, PUSHAMS, MIDLETS, GOLDEN = [os.path.abspath(a) for a in sys.argv[1:8]]
AMS = "\\Program Files\\Vostel\\Vostel_AMS.exe"
ANSWERS = ["--answer", "1,2"] * 4
LIMIT = 120

out = []
traces = []


def keep(step, stdout, stderr):
    out.append("== " + step)
    traces.append((step, stderr))
    out.extend(line for line in stdout.splitlines() if not line.startswith("dialog "))


def run(env, step, suite, name):
    result = subprocess.run([MIDPRUN, "--suite", suite, "--class", "tests.midlet." + name] + ANSWERS, env=env,
                            capture_output=True, text=True, timeout=LIMIT)
    keep(step, result.stdout, result.stderr)


def wait_for_launches(root, step, count):
    """Waits until pushams has ended `count` runs; keeps the lines the last
    one wrote to debug.log (pushams' and its MIDlet's, without midprun's
    trace)."""
    log = os.path.join(root, ".ce", "debug.log")
    deadline = time.monotonic() + LIMIT
    while True:
        text = open(log, encoding="utf-8", errors="replace").read() if os.path.exists(log) else ""
        ends = [m.end() for m in re.finditer(r"^pushams: done .*\n", text, re.M)]
        if len(ends) >= count:
            break
        if time.monotonic() > deadline:
            keep(step, "timed out waiting for pushams run %d" % count, text)
            return
        time.sleep(0.1)
    starts = [m.start() for m in re.finditer(r"^pushams: -N", text, re.M)]
    start = starts[count - 1] if len(starts) >= count else 0
    lines = text[start:ends[count - 1]].splitlines()
    shown = [l for l in lines if l.startswith(("pushams:", "event ", "woken ", "received ", "unexpected ", "result "))]
    keep(step, "\n".join(re.sub(r"-N \d+|done \d+", lambda m: m.group(0).split()[0] + " ID", l) for l in shown),
         text[-3000:])


def wait_for_sentrel_log(root, pattern):
    """Sentrel's log once a line matches PATTERN (or as it is at the limit)."""
    path = os.path.join(root, "Temp", "sentrel.txt")
    deadline = time.monotonic() + LIMIT
    while True:
        text = open(path, encoding="utf-16-le", errors="replace").read() if os.path.exists(path) else ""
        if re.search(pattern, text) or time.monotonic() > deadline:
            return text
        time.sleep(0.1)


def main():
    with sms_centre(SMSC) as centre:
        with device_folder(CEDEVICE) as work:
            root_a = os.path.join(work, "A")
            # No root certificates on either device: messages and alarms use none.
            subprocess.run([CEDEVICE, "init", root_a, "--no-host-roots", "--phone", "+15550001", "--smsc", centre],
                           check=True, stdout=subprocess.DEVNULL)
            env_a = dict(os.environ, CE_ROOT=root_a, CE_DEVICE_BIN=CEDEVICE)
            sender = install_suite(OJMSCTL, env_a, MIDLETS, "sms")
            root = os.path.join(work, "B")
            subprocess.run([CEDEVICE, "init", root, "--no-host-roots", "--phone", "+15550002", "--smsc", centre,
                            "--link", AMS + "=" + PUSHAMS], check=True, stdout=subprocess.DEVNULL)
            env = dict(os.environ, CE_ROOT=root, CE_DEVICE_BIN=CEDEVICE, PUSHAMS_MIDPRUN=MIDPRUN)
            suite = install_suite(OJMSCTL, env, MIDLETS, "push")
            other = install_suite(OJMSCTL, env, MIDLETS, "sms")

            run(env, "B registers", suite, "PushSetup")
            run(env, "another suite", other, "PushOther")
            run(env_a, "A sends to B:6000", sender, "PushSend")
            wait_for_launches(root, "a message starts PushWake", 1)
            run(env, "B moves the alarm", suite, "PushAlarm")
            wait_for_launches(root, "the alarm starts PushWake", 2)

            # Sentrel writes its log from a queue: the alarm's key deletion,
            # queued after its launch line, shows that line has been written.
            log = wait_for_sentrel_log(root, r"Delete RegKey \S*Alarm")
            exported = subprocess.run([CEDEVICE, "reg", root, "export", "HKCU\\Software\\Quennet\\Sentrel"],
                                      capture_output=True, text=True).stdout
            keep("after the alarm", "alarm launches %d\nalarm keys %d" % (
                log.count("is Launching midlet"), len(re.findall(r"\\Alarm\d\d\]", exported))), log[-3000:])
    compare(out, GOLDEN, traces, "PUSH_CHECK_PRINT")


if __name__ == "__main__":
    main()
