#!/usr/bin/env python3
"""Push end to end on device B (+15550002, a fresh root with the real
application manager Vostel_AMS and VM program Vostel_VM), with suites
"push" and "sms" installed by ojmsctl, device A (+15550001, suite "sms")
and one loopback SMS centre:

1. PushSetup (run by the check) meets the registration's refusals,
   registers sms://:6000 for PushWake and an alarm far ahead, and prints
   what the registry answers. A MIDlet of suite "sms" neither sees nor
   removes that registration.
2. PushSend on A sends B's port 6000 a text: Sentrel starts Vostel_AMS
   with "-N ID", whose list comes to the front; enter runs its first row,
   PushWake, in Vostel_VM, which lists the waiting connection and receives
   the message (lines of the VM's trace).
3. PushAlarm moves PushWake's alarm to three seconds ahead (answering the
   far time); Sentrel starts Vostel_AMS once more, which brings its list
   forward; enter runs PushWake again, which finds nothing waiting.
4. Sentrel's log shows one alarm launch, and no alarm key remains.

Each step waits for its outcome (the device's windows, the manager's and
the VM's traces); nothing is timed. The transcript ("== STEP" headers,
then the lines of each run without dialog lines) must equal GOLDEN; a
difference prints its first line and the step's trace. With
PUSH_CHECK_PRINT set the transcript is printed first.

Usage: push_check.py CEDEVICE OJMSCTL MIDPRUN SMSC MIDLETS-DIR GOLDEN
"""
import os
import re
import subprocess
import sys
import time

from sms_devices import device_folder, install_suite, sms_centre
from transcript import compare

CEDEVICE, OJMSCTL, MIDPRUN, SMSC, MIDLETS, GOLDEN = [os.path.abspath(a) for a in sys.argv[1:7]]
ANSWERS = ["--answer", "1,2"] * 4
LIMIT = 120
ANNOUNCED = "AmsWnd::OnVmNotifyCreateVmProcess()"
STOPPED = "AmsWnd::OnVmNotifyStopMidlet(): state=2"

out = []
traces = []
runs = []  # where each run's lines go in out


def keep(step, stdout, stderr):
    out.append("== " + step)
    traces.append((step, stderr))
    out.extend(line for line in stdout.splitlines() if not line.startswith("dialog "))


def run(env, step, suite, name):
    result = subprocess.run([MIDPRUN, "--suite", suite, "--class", "tests.midlet." + name] + ANSWERS, env=env,
                            capture_output=True, text=True, timeout=LIMIT)
    keep(step, result.stdout, result.stderr)


def trace(root, name):
    path = os.path.join(root, "Program Files", "Vostel", name)
    return open(path, encoding="utf-16-le", errors="replace").read() if os.path.exists(path) else ""


def wait_until(read, done):
    """read()'s text once done(text) holds, or as it is at the limit."""
    deadline = time.monotonic() + LIMIT
    while True:
        text = read()
        if done(text) or time.monotonic() > deadline:
            return text
        time.sleep(0.1)


def cedevice(*words):
    return subprocess.run([CEDEVICE] + list(words), capture_output=True, text=True).returncode == 0


def run_from_list(root, step, count):
    """The manager's list in front (its start number `count`) once the VM
    program has announced itself: enter runs the first row; waits for the
    MIDlet's end. Its lines are read at the end (pushwake_lines): the VM's
    trace reaches its file in blocks."""
    ams = lambda: trace(root, "Vostel_ams.trace.txt")
    text = wait_until(ams, lambda t: t.count("strCmdLine=-N ") >= count and ANNOUNCED in t)
    if not cedevice("wait", root, "--foreground", "--class", "Dialog", "--title", "Java", "--timeout",
                    str(LIMIT * 1000)):
        keep(step, "the list did not come to the front", text[-3000:])
        return
    cedevice("key", root, "enter")
    text = wait_until(ams, lambda t: t.count(STOPPED) >= count)
    keep(step, "" if text.count(STOPPED) >= count else "PushWake did not end", text[-3000:])
    runs.append(len(out))


def pushwake_lines(root):
    """Ends the manager (back on its list), which ends the VM program, and
    puts PushWake's lines of each run, from the VM's trace, after its step's
    header."""
    cedevice("key", root, "back")
    cedevice("wait", root, "--class", "Vostel_VM", "--gone", "--timeout", str(LIMIT * 1000))
    starts = trace(root, "Vostel_VM.trace.txt").split("===> JKT_MIDP_Application")[1:]
    for k in reversed(range(len(runs))):
        lines = starts[k].splitlines() if k < len(starts) else ["(no run in the VM's trace)"]
        out[runs[k]:runs[k]] = [l for l in lines if l.startswith(("woken ", "received ", "unexpected "))]


def wait_for_sentrel_log(root, pattern):
    """Sentrel's log once a line matches PATTERN (or as it is at the limit)."""
    path = os.path.join(root, "Temp", "sentrel.txt")
    read = lambda: open(path, encoding="utf-16-le", errors="replace").read() if os.path.exists(path) else ""
    return wait_until(read, lambda t: re.search(pattern, t))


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
            subprocess.run([CEDEVICE, "init", root, "--no-host-roots", "--phone", "+15550002", "--smsc", centre],
                           check=True, stdout=subprocess.DEVNULL)
            subprocess.run([CEDEVICE, "reg", root, "set", "HKCU\\Software\\Vostel", "TraceLog", "dword", "1"],
                           check=True)
            env = dict(os.environ, CE_ROOT=root, CE_DEVICE_BIN=CEDEVICE)
            suite = install_suite(OJMSCTL, env, MIDLETS, "push")
            other = install_suite(OJMSCTL, env, MIDLETS, "sms")

            run(env, "B registers", suite, "PushSetup")
            run(env, "another suite", other, "PushOther")
            run(env_a, "A sends to B:6000", sender, "PushSend")
            run_from_list(root, "a message starts PushWake", 1)
            run(env, "B moves the alarm", suite, "PushAlarm")
            run_from_list(root, "the alarm starts PushWake", 2)

            # Sentrel writes its log from a queue: the alarm's key deletion,
            # queued after its launch line, shows that line has been written.
            log = wait_for_sentrel_log(root, r"Delete RegKey \S*Alarm")
            exported = subprocess.run([CEDEVICE, "reg", root, "export", "HKCU\\Software\\Quennet\\Sentrel"],
                                      capture_output=True, text=True).stdout
            keep("after the alarm", "alarm launches %d\nalarm keys %d" % (
                log.count("is Launching midlet"), len(re.findall(r"\\Alarm\d\d\]", exported))), log[-3000:])
            pushwake_lines(root)
    compare(out, GOLDEN, traces, "PUSH_CHECK_PRINT")


if __name__ == "__main__":
    main()
