#!/usr/bin/env python3
"""Device scenarios of the VM program Vostel_VM.

    vmhost_test.py CASE --bin DIR --ojmsctl FILE --midlets DIR --golden DIR

Each case makes a fresh device root (TraceLog 1, Vostel_VM and fakeams
linked in), starts its server, installs the suites it needs with ojmsctl,
drives the programs with cedevice (run, post, key, wait) and compares the
log of fakeams, the stand-in application manager, with golden/CASE.log.
Every wait is a cedevice wait condition or the end of a program; nothing
sleeps. A failure names the case and the first differing line.
"""
import argparse
import os
import select
import shutil
import subprocess
import sys
import tempfile

VM = "\\Program Files\\Vostel\\Vostel_VM.exe"


class Failure(Exception):
    pass


class Device:
    def __init__(self, args, workdir):
        self.args = args
        self.root = os.path.join(workdir, "root")
        self.log = os.path.join(workdir, "ams.log")
        self.cedevice = os.path.join(args.bin, "cedevice")
        self.server = None
        self.ce("init", self.root, "--link", "\\Windows\\fakeams.exe=" + os.path.join(args.bin, "fakeams"),
                "--link", "\\Windows\\peer.exe=" + os.path.join(args.bin, "cepeer"))
        self.ce("reg", self.root, "set", "HKCU\\Software\\Vostel", "TraceLog", "dword", "1")
        self.server = subprocess.Popen([self.cedevice, "serve", self.root, "--foreground"],
                                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        line = self.server.stdout.readline()
        if "ready" not in line:
            raise Failure("the device server did not start: " + line)
        # The server ends with its last program: a hidden window keeps it.
        self.ce("run", self.root, "peer.exe", "window Keeper Keeper hidden")
        self.ce("wait", self.root, "--class", "Keeper")

    def ce(self, *words, check=True):
        done = subprocess.run([self.cedevice] + list(words), capture_output=True, text=True)
        if check and done.returncode != 0:
            raise Failure("cedevice %s: exit %d\n%s%s" % (" ".join(words), done.returncode, done.stdout, done.stderr))
        return done

    def install(self, name):
        env = dict(os.environ, CE_ROOT=self.root)
        m = self.args.midlets
        done = subprocess.run([self.args.ojmsctl, "install", os.path.join(m, name + ".jad"),
                               os.path.join(m, name + ".jar")], capture_output=True, text=True, env=env)
        if done.returncode != 0 or "JAR 900 id=" not in done.stdout:
            raise Failure("install %s: %s%s" % (name, done.stdout, done.stderr))
        return int(done.stdout.split("id=")[1].split()[0])

    def ams(self, *script):
        self.ce("run", self.root, "fakeams.exe", " ".join(("log", self.log) + script))
        self.ce("wait", self.root, "--class", "Vostel_AMS")

    def vm(self, cmdline=""):
        """Starts Vostel_VM; its pid."""
        out = self.ce("run", self.root, VM, cmdline).stdout
        return int(out.split()[1])

    def exited(self, pid, seconds=20):
        """Waits until the process has ended (a pidfd: no polling loop)."""
        try:
            fd = os.pidfd_open(pid)
        except ProcessLookupError:
            return
        try:
            ready, _, _ = select.select([fd], [], [], seconds)
            if not ready:
                raise Failure("process %d did not end" % pid)
        finally:
            os.close(fd)

    def wait(self, *words):
        self.ce("wait", self.root, *words, "--timeout", "20000")

    def gone(self, cls):
        self.wait("--class", cls, "--gone")

    def trace(self):
        path = os.path.join(self.root, "Program Files", "Vostel", "Vostel_VM.trace.txt")
        with open(path, "rb") as f:
            return f.read().decode("utf-16-le")

    def debug(self):
        return self.ce("log", self.root, "--debug").stdout

    def stop(self):
        if self.server is not None:
            self.ce("stop", self.root, check=False)
            self.server.wait()
            self.server = None


def compare(args, case, actual):
    path = os.path.join(args.golden, case + ".log")
    if os.environ.get("VS_REBASELINE") == "1":
        with open(path, "w") as f:
            f.write("".join(line + "\n" for line in actual))
        return
    with open(path) as f:
        expected = f.read().splitlines()
    for i in range(max(len(expected), len(actual))):
        want = expected[i] if i < len(expected) else "(end)"
        got = actual[i] if i < len(actual) else "(end)"
        if want != got:
            raise Failure("%s: line %d: expected [%s], got [%s]\nwhole log:\n%s" %
                          (case, i + 1, want, got, "\n".join(actual)))


def ams_log(d):
    with open(d.log) as f:
        return f.read().splitlines()


def expect_in(case, text, what, lines):
    at = 0
    for line in lines:
        found = text.find(line, at)
        if found < 0:
            raise Failure("%s: %s lacks [%s] (in order)\n%s" % (case, what, line.strip(), text[-3000:]))
        at = found + len(line)


def case_idle(d):
    d.ams("on", "VM_NOTIFY_GET_STATE", "activatevm", "on", "VM_NOTIFY_KILL_VM_PROCESS", "quit")
    first = d.vm()
    d.wait("--class", "Vostel_VM")
    d.wait("--foreground", "--class", "Vostel_AMS")
    second = d.vm()  # a second instance activates the first and ends
    d.exited(second)
    d.wait("--foreground", "--class", "Vostel_AMS")
    expect_in("idle", d.ce("log", d.root).stdout, "device.log", ["exit pid %d status 0\n" % second])
    d.ce("post", d.root, "--class", "Vostel_VM", "2", "0", "0")
    d.gone("Vostel_AMS")
    d.exited(first)
    return ams_log(d)


def case_protocol(d):
    suite = d.install("runner")
    d.ams("on", "VM_NOTIFY_GET_STATE", "start:%d" % suite, "on", "VM_NOTIFY_SUSPEND_MIDLET", "resume",
          "on", "VM_NOTIFY_RESUME_MIDLET", "stop", "on", "VM_NOTIFY_STOP_MIDLET", "kill,destroy",
          "on", "VM_NOTIFY_KILL_VM_PROCESS", "quit")
    vm = d.vm()
    d.wait("--foreground", "--class", "Vostel_VM")  # shown and active: the suspension comes after
    d.ce("post", d.root, "--class", "Vostel_VM", str(0x49b), "0", "0")
    d.gone("Vostel_AMS")
    d.exited(vm)
    expect_in("protocol", d.trace(), "the trace", [
        "CVmWnd::OnVmCmdSuspendMidlet() begin\n", "VM Callback: JK_VMEVENT_VMSUSPENDED received\n",
        "CVmWnd::OnVmCmdResumeMidlet() begin\n", "VM Callback: JK_VMEVENT_RESUMED received\n",
        "VM Callback: JK_VMEVENT_STOPPED received\n", "OamsVmStartMIDP() Exit loop!!\n",
        "CVmWnd::OnVmNotifyStopMidlet cOjmsList::Uninit()==1\n", "WinMain ##3 \n"])
    return ams_log(d)


def case_keys_when_paused(d):
    suite = d.install("runner")
    d.ams("on", "VM_NOTIFY_GET_STATE", "start:%d" % suite, "on", "VM_NOTIFY_SUSPEND_MIDLET", "quit")
    vm = d.vm()
    d.wait("--foreground", "--class", "Vostel_VM")
    d.ce("post", d.root, "--class", "Vostel_VM", str(0x49b), "0", "0")
    # The manager ends once the VM is suspended; the VM, still in front,
    # drops keys until it runs.
    d.gone("Vostel_AMS")
    d.wait("--foreground", "--class", "Vostel_VM")
    d.ce("key", d.root, "5", "back")
    d.ce("post", d.root, "--class", "Vostel_VM", str(0x49f), "0", "0")  # stop
    d.wait("--class", "Vostel_VM", "--title", "Vostel_VM")  # torn down: idle again
    d.ce("post", d.root, "--class", "Vostel_VM", "2", "0", "0")
    d.exited(vm)
    expect_in("keys_when_paused", d.trace(), "the trace", [
        "VM Callback: JK_VMEVENT_VMSUSPENDED received\n", "CVmWnd::OnVmNotifySuspendMidlet() begin\n",
        "OnKeyDown: ignoring keydown event until VM suspends \n",
        "OnKeyUp: ignoring keyup event until VM suspends \n",
        "VM Callback: JK_VMEVENT_STOPPED received\n", "WinMain ##3 \n"])
    return ams_log(d)


def case_home(d):
    suite = d.install("runner")
    d.ams("on", "VM_NOTIFY_GET_STATE", "start:%d" % suite, "on", "VM_NOTIFY_RESUME_MIDLET", "stop",
          "on", "VM_NOTIFY_STOP_MIDLET", "destroy", "on", "VM_NOTIFY_KILL_VM_PROCESS", "quit")
    vm = d.vm()
    d.wait("--foreground", "--class", "Vostel_VM")
    d.ce("key", d.root, "home")
    d.ce("key", d.root, "home")  # the VM again: the resume question
    d.wait("--foreground", "--class", "Dialog")
    d.ce("key", d.root, "soft1")  # "Yes"
    d.gone("Vostel_AMS")
    d.exited(vm)
    expect_in("home", d.trace(), "the trace", [
        "CVmWnd::OnActivate Requested MIDlet suspension\n", "VM Callback: JK_VMEVENT_VMSUSPENDED received\n",
        "VM Callback: JK_VMEVENT_RESUMED received\n"])
    return ams_log(d)


def case_home_answered_no(d):
    suite = d.install("runner")
    d.ams("on", "VM_NOTIFY_GET_STATE", "start:%d" % suite, "on", "VM_NOTIFY_STOP_MIDLET", "destroy",
          "on", "VM_NOTIFY_KILL_VM_PROCESS", "quit")
    vm = d.vm()
    d.wait("--foreground", "--class", "Vostel_VM")
    d.ce("key", d.root, "home")
    d.ce("key", d.root, "home")
    d.wait("--foreground", "--class", "Dialog")
    d.ce("key", d.root, "soft2")  # "No": the MIDlet stops
    d.gone("Vostel_AMS")
    d.exited(vm)
    expect_in("home_answered_no", d.trace(), "the trace", [
        "VM Callback: JK_VMEVENT_VMSUSPENDED received\n", " after=6\n",
        "VM Callback: JK_VMEVENT_STOPPED received\n"])
    return ams_log(d)


def case_resume_asked_once(d):
    suite = d.install("runner")
    d.ams("withhold", "on", "VM_NOTIFY_GET_STATE", "start:%d" % suite, "on", "VM_NOTIFY_SUSPEND_MIDLET", "activatevm",
          "on", "1133", "activate,activatevm,activate,activatevm,activate,activatevm,stop",
          "on", "VM_NOTIFY_STOP_MIDLET", "destroy", "on", "VM_NOTIFY_KILL_VM_PROCESS", "quit")
    vm = d.vm()
    d.wait("--foreground", "--class", "Vostel_VM")
    d.ce("key", d.root, "home")  # deactivated: suspended; the manager brings it back
    d.gone("Vostel_AMS")
    d.exited(vm)
    # The question stays asked until the VM resumes or stops (the stop
    # resumes it first); what the manager's later activations do after
    # that depends on their order and is not compared.
    lines = ams_log(d)
    for i, line in enumerate(lines):
        if line.startswith("VM_NOTIFY_RESUME_MIDLET") or line.startswith("VM_NOTIFY_STOP_MIDLET"):
            return lines[:i + 1]
    return lines


def case_no_ams(d):
    suite = d.install("runner")
    vm = d.vm("-R %d_0" % suite)
    d.wait("--foreground", "--class", "Vostel_VM")
    d.ce("key", d.root, "home")
    d.ce("key", d.root, "home")
    d.wait("--foreground", "--class", "Dialog")
    d.ce("key", d.root, "soft1")  # the VM's own question: resume
    d.wait("--foreground", "--class", "Vostel_VM")
    d.ce("post", d.root, "--class", "Vostel_VM", str(0x49f), "0", "0")  # stop: the program ends with it
    d.exited(vm)
    expect_in("no_ams", d.trace(), "the trace", [
        "CVmWnd::ProcessCmdLine(): SuiteID = %d, MidletID=0\n" % suite,
        "VM Callback: JK_VMEVENT_VMSUSPENDED received\n", "VM Callback: JK_VMEVENT_RESUMED received\n",
        "VM Callback: JK_VMEVENT_STOPPED received\n", "WinMain ##3 \n"])
    return None


def case_cmdline_hello(d):
    suite = d.install("hello")
    vm = d.vm("-R %d" % suite)
    d.exited(vm)
    # The backlight flash thread lives from the platform set-up to the
    # tear-down; the MIDlet's console output goes to the trace.
    expect_in("cmdline_hello", d.trace(), "the trace", [
        "CVmWnd::ProcessCmdLine(): SuiteID = %d, MidletID=0\n" % suite, " JkDeviceInitializeBacklight() \n",
        "CreateThread(lJkBacklightFlashFunc), ThreadID=", "OamsVmStartMIDP() Start!!\n",
        "VM Callback: JK_VMEVENT_VMSTARTED received\n", "hello\n", "VM Callback: JK_VMEVENT_APPDESTROYED received\n",
        "OamsVmStartMIDP() Return code = 0\n", "CVmWnd::OnVmNotifyStopMidlet\n", " JkDeviceTerminateBacklight() \n",
        "lJkBacklightFlashFunc() : return \n", "WinMain ##3 \n"])
    return None


def case_bad_suite(d):
    d.ams("quiet", "on", "VM_NOTIFY_KILL_VM_PROCESS", "quit")
    vm = d.vm("-R 9_0")
    d.wait("--foreground", "--class", "Dialog")
    d.ce("key", d.root, "enter")
    d.gone("Vostel_AMS")
    d.exited(vm)
    return ams_log(d)


def case_bad_cmdline(d):
    d.ams("quiet", "on", "VM_NOTIFY_KILL_VM_PROCESS", "quit")
    vm = d.vm("-R 3_1_2")
    d.wait("--class", "Vostel_VM")
    d.ce("post", d.root, "--class", "Vostel_VM", "2", "0", "0")
    d.gone("Vostel_AMS")
    d.exited(vm)
    expect_in("bad_cmdline", d.trace(), "the trace", ["Error: Command line is wrong, \"-R 3_1_2\"!!\n"])
    return ams_log(d)


def case_kill_running(d):
    suite = d.install("runner")
    d.ams("on", "VM_NOTIFY_GET_STATE", "start:%d" % suite, "on", "VM_NOTIFY_START_MIDLET", "kill",
          "on", "VM_NOTIFY_KILL_VM_PROCESS", "quit")
    vm = d.vm()
    d.gone("Vostel_AMS")
    d.exited(vm)
    expect_in("kill_running", d.trace(), "the trace", ["Set VM state : before=1 after=6\n", "WinMain ##3 \n"])
    return ams_log(d)


CASES = {name[5:]: fn for name, fn in globals().items() if name.startswith("case_")}


def main():
    p = argparse.ArgumentParser()
    p.add_argument("case", choices=sorted(CASES))
    p.add_argument("--bin", required=True)
    p.add_argument("--ojmsctl", required=True)
    p.add_argument("--midlets", required=True)
    p.add_argument("--golden", required=True)
    args = p.parse_args()
    workdir = tempfile.mkdtemp(prefix="vmhost-")
    d = None
    try:
        d = Device(args, workdir)
        lines = CASES[args.case](d)
        if lines is not None:
            compare(args, args.case, lines)
        print("vmhost %s: ok" % args.case)
        return 0
    except Failure as e:
        print("vmhost %s: FAILED\n%s" % (args.case, e))
        if d is not None:
            print("--- device.log ---\n" + d.ce("log", d.root, check=False).stdout[-3000:])
            print("--- debug.log ---\n" + d.debug()[-3000:])
        return 1
    finally:
        if d is not None:
            d.stop()
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
