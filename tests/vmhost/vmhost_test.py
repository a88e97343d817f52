#!/usr/bin/env python3
"""Device scenarios of the VM program Vostel_VM.

    vmhost_test.py CASE --bin DIR --ojmsctl FILE --midlets DIR --suites DIR --demo DIR --golden DIR

Each case makes a fresh device root (no host root certificates, TraceLog 1,
Vostel_VM, its test-image twin Vostel_VM_itest and fakeams linked in), starts its server, installs
the suites it needs with ojmsctl (the midprun suites of --midlets, the test
MIDlets of --suites, the demo suite of --demo), drives the programs with
cedevice (run, post, key, wait) and compares the log of fakeams, the
stand-in application manager, with golden/CASE.log, and screens with
golden/NAME.png. Every wait is a cedevice wait condition, a line in a log
file (inotify) or the end of a program; nothing sleeps. A failure names the
case and the first differing line or pixel. The cedevice commands of a case
go to one `cedevice batch` (a process each would cost the case most of its
time under the sanitizers); its end, leak check included, counts in the case.
"""
import argparse
import ctypes
import os
import select
import shutil
import socket
import subprocess
import sys
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "midprun"))
from cedevice_batch import CeDeviceBatch  # noqa: E402
import tck_run  # noqa: E402

TCK_SERVER = os.path.join(HERE, "..", "..", "vm", "services", "descriptor", "tests", "tck_server.py")

VM = "\\Program Files\\Vostel\\Vostel_VM.exe"
VM_ITEST = "\\Program Files\\Vostel\\Vostel_VM_itest.exe"
WAIT_SECONDS = 20
# The suites of make_vmhost_suites.py (--suites).
VMHOST_SUITES = ("keypaint", "deviceprobe", "keylog", "keylogslow", "sizelog", "animator")
IN_MODIFY, IN_CREATE = 0x2, 0x100


class Failure(Exception):
    pass


class Device:
    def __init__(self, args, workdir):
        self.args = args
        self.root = os.path.join(workdir, "root")
        self.log = os.path.join(workdir, "ams.log")
        self.cedevice = os.path.join(args.bin, "cedevice")
        self.server = None
        self.batch = CeDeviceBatch(self.cedevice)
        # No case makes a TLS connection: the host's root certificates
        # (seeding them is most of init's cost) stay out.
        self.ce("init", self.root, "--no-host-roots",
                "--link", "\\Windows\\fakeams.exe=" + os.path.join(args.bin, "fakeams"),
                "--link", VM_ITEST + "=" + os.path.join(args.bin, "Vostel_VM-itest"),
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
        try:
            done = self.batch.run(*words)
        except ValueError as e:
            raise Failure(str(e))
        if check and done.returncode != 0:
            raise Failure("cedevice %s: exit %d\n%s%s" % (" ".join(words), done.returncode, done.stdout, done.stderr))
        return done

    def install(self, name):
        env = dict(os.environ, CE_ROOT=self.root)
        m = self.args.suites if name in VMHOST_SUITES else self.args.midlets
        if name == "demo":
            m = self.args.demo
        done = subprocess.run([self.args.ojmsctl, "install", os.path.join(m, name + ".jad"),
                               os.path.join(m, name + ".jar")], capture_output=True, text=True, env=env)
        if done.returncode != 0 or "JAR 900 id=" not in done.stdout:
            raise Failure("install %s: %s%s" % (name, done.stdout, done.stderr))
        return int(done.stdout.split("id=")[1].split()[0])

    def ams(self, *script):
        self.ce("run", self.root, "fakeams.exe", " ".join(("log", self.log) + script))
        self.ce("wait", self.root, "--class", "Vostel_AMS")

    def vm(self, cmdline="", program=VM):
        """Starts Vostel_VM (or another VM program); its pid."""
        out = self.ce("run", self.root, program, cmdline).stdout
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
        """Waits for the condition; the window's handle (0x%08X) for a window wait."""
        return self.ce("wait", self.root, *words, "--timeout", "20000").stdout.strip()

    def gone(self, cls):
        self.wait("--class", cls, "--gone")

    def trace_path(self):
        return os.path.join(self.root, "Program Files", "Vostel", "Vostel_VM.trace.txt")

    def trace(self):
        with open(self.trace_path(), "rb") as f:
            return f.read().decode("utf-16-le")

    def wait_trace(self, case, lines):
        wait_file(case, "the trace", self.trace_path(), self.trace, lines)

    def home_twice(self, case):
        """Home, then home again once the VM is suspended (the manager told,
        when there is one): the second brings the VM back and asks the
        resume question."""
        self.ce("key", self.root, "home")
        if os.path.exists(self.log):
            wait_file(case, "the manager's log", self.log, lambda: "\n".join(ams_log(self)),
                      ["VM_NOTIFY_SUSPEND_MIDLET"])
        else:
            self.wait_trace(case, ["VM Callback: JK_VMEVENT_VMSUSPENDED received\n"])
        self.ce("key", self.root, "home")

    def device_log_path(self, name="device.log"):
        return os.path.join(self.root, ".ce", name)

    def device_log(self, name="device.log"):
        with open(self.device_log_path(name)) as f:
            return f.read()

    def wait_device_log(self, case, lines, name="device.log"):
        wait_file(case, name, self.device_log_path(name), lambda: self.device_log(name), lines)

    def screen(self, case, name, pixels=(), window=()):
        """Waits for the screen to equal golden/NAME.png and to have the
        hand-computed pixels ("X,Y=RRGGBB"); VS_REBASELINE=1 writes the
        golden from the screen once the pixels are there. window: the
        words of a window wait that comes first, in the same cedevice
        call (which waits for the window, then for the screen); the
        window's handle is the answer."""
        path = os.path.join(self.args.golden, name + ".png")
        pixel_words = [w for p in pixels for w in ("--pixel", p)]
        if os.environ.get("VS_REBASELINE") == "1":
            handle = self.wait(*window, *pixel_words, "--still", "300")
            self.ce("screenshot", self.root, path)
            return handle
        # The wait reads a copy in the working directory (the build tree
        # under ctest), so that a time-out's NAME-diff.png lands beside the
        # copy and not among the goldens.
        expected = os.path.abspath("%s-%s.png" % (case, name))
        shutil.copyfile(path, expected)
        done = self.ce("wait", self.root, *window, "--screen", expected, *pixel_words, "--timeout", "20000",
                       check=False)
        if done.returncode != 0:
            raise Failure("%s: screen %s: %s%s" % (case, name, done.stdout, done.stderr))
        return done.stdout.strip()

    def debug(self):
        return self.ce("log", self.root, "--debug").stdout

    def stop(self):
        """Stops the server, then ends the batch; its exit status."""
        if self.server is not None:
            self.ce("stop", self.root, check=False)
            self.server.wait()
            self.server = None
        return self.batch.close()


def first_missing(text, lines):
    """The first of the lines that the text lacks in order, or None. The
    newline that ends one line may also begin the next: a marker wanted as
    newline, "@l0", newline follows the one before it directly when nothing
    else was traced between them."""
    at = 0
    for line in lines:
        found = text.find(line, at)
        if found < 0:
            return line
        at = found + len(line)
        if len(line) > 1 and line.endswith("\n"):
            at -= 1
    return None


def wait_file(case, what, path, read, lines):
    """Waits until read() holds the lines in order: inotify on the file's
    folder wakes the check on every change, for WAIT_SECONDS at most."""
    libc = ctypes.CDLL(None, use_errno=True)
    fd = libc.inotify_init1(os.O_CLOEXEC)
    if fd < 0:
        raise Failure("%s: inotify: errno %d" % (case, ctypes.get_errno()))
    try:
        if libc.inotify_add_watch(fd, os.path.dirname(path).encode(), IN_MODIFY | IN_CREATE) < 0:
            raise Failure("%s: inotify watch %s: errno %d" % (case, path, ctypes.get_errno()))
        budget = WAIT_SECONDS
        while True:
            text = read() if os.path.exists(path) else ""
            if first_missing(text, lines) is None:
                return
            ready, _, _ = select.select([fd], [], [], budget)
            if not ready:
                raise Failure("%s: %s lacks [%s] (in order)\n%s" %
                              (case, what, "][".join(l.strip() for l in lines), text[-3000:]))
            os.read(fd, 65536)
    finally:
        os.close(fd)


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
    missing = first_missing(text, lines)
    if missing is not None:
        raise Failure("%s: %s lacks [%s] (in order)\n%s" % (case, what, missing.strip(), text[-3000:]))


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
    # A posted message goes ahead of the input queued before it: the stop is
    # posted only once the window has dropped both keys, or it would resume
    # the VM ahead of their messages.
    dropped = ["OnKeyDown: ignoring keydown event until VM suspends \n",
               "OnKeyUp: ignoring keyup event until VM suspends \n"] * 2
    d.wait_trace("keys_when_paused", dropped)
    d.ce("post", d.root, "--class", "Vostel_VM", str(0x49f), "0", "0")  # stop
    d.wait("--class", "Vostel_VM", "--title", "Vostel_VM")  # torn down: idle again
    d.ce("post", d.root, "--class", "Vostel_VM", "2", "0", "0")
    d.exited(vm)
    expect_in("keys_when_paused", d.trace(), "the trace",
              ["VM Callback: JK_VMEVENT_VMSUSPENDED received\n", "CVmWnd::OnVmNotifySuspendMidlet() begin\n"] +
              dropped + ["VM Callback: JK_VMEVENT_STOPPED received\n", "WinMain ##3 \n"])
    return ams_log(d)


def case_home(d):
    suite = d.install("runner")
    d.ams("on", "VM_NOTIFY_GET_STATE", "start:%d" % suite, "on", "VM_NOTIFY_RESUME_MIDLET", "stop",
          "on", "VM_NOTIFY_STOP_MIDLET", "destroy", "on", "VM_NOTIFY_KILL_VM_PROCESS", "quit")
    vm = d.vm()
    d.wait("--foreground", "--class", "Vostel_VM")
    d.home_twice("home")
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
    d.home_twice("home_answered_no")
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


def answered_before_text(d, case, answer, after):
    """The manager answers the pause (posts `answer`) before it sends the
    question's text: the VM, no longer paused when the text comes, drops it
    and shows no question of its own."""
    suite = d.install("runner")
    d.ams("withhold", "on", "VM_NOTIFY_GET_STATE", "start:%d" % suite, "on", "1133", answer + ",text",
          "on", after, "destroy", "on", "VM_NOTIFY_KILL_VM_PROCESS", "quit")
    vm = d.vm()
    d.wait("--foreground", "--class", "Vostel_VM")
    d.home_twice(case)
    d.gone("Vostel_AMS")
    d.exited(vm)
    trace = d.trace()
    expect_in(case, trace, "the trace", ["VM Callback: JK_VMEVENT_VMSUSPENDED received\n",
                                         "CVmWnd::OnVmCmdAskResume(): not paused (state "])
    if "WM_COPYDATA" in trace or trace.count("OnVmCmdAskResume") != 1:
        raise Failure("%s: the text was not dropped once:\n%s" % (case, trace[-3000:]))
    return None


def case_resume_before_text(d):
    return answered_before_text(d, "resume_before_text", "resume", "VM_NOTIFY_RESUME_MIDLET")


def case_stop_before_text(d):
    return answered_before_text(d, "stop_before_text", "stop", "VM_NOTIFY_STOP_MIDLET")


def case_no_ams(d):
    suite = d.install("runner")
    vm = d.vm("-R %d_0" % suite)
    d.wait("--foreground", "--class", "Vostel_VM")
    d.home_twice("no_ams")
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


# KeyPaint's screens: white client area, the 20 x 20 block of digit d at
# (4 + 23 d, 4) of the client area (which starts at device row 26), those of
# the left soft key and back at (4, 28) and (50, 28), a green
# strip over the bottom 4 rows of the current rectangle: device rows
# 296-299 in the normal rectangle (274 rows), 316-319 in full screen (294).
# Checkpoints name pixels of rows up to 272 (a pixel wait addresses 65536
# pixels); the goldens hold the strips. The VM's pixels keep 5 bits a
# channel and their opaque bit where the screen's 6-bit green has its
# lowest: MIDlet colour 0xFF00FF shows as 565 word 0xF83F, FF04FF; white
# and 0x00FF00 as themselves.
WHITE, MAGENTA, LIME, BLUE, CYAN = "FFFFFF", "FF04FF", "00FF00", "0004FF", "00FFFF"
KEYPAINT_START = ["120,100=" + WHITE, "119,30=" + WHITE, "0,26=" + WHITE, "239,272=" + WHITE]
KEYPAINT_5 = ["118,30=" + WHITE, "119,30=" + MAGENTA, "138,49=" + MAGENTA, "139,49=" + WHITE, "119,50=" + WHITE,
              "119,29=" + WHITE]
KEYPAINT_SOFT = ["4,54=" + BLUE, "23,73=" + BLUE, "24,54=" + WHITE, "4,74=" + WHITE, "50,54=" + WHITE]
KEYPAINT_BACK = ["4,54=" + BLUE, "50,54=" + CYAN, "69,73=" + CYAN, "70,73=" + WHITE, "119,30=" + MAGENTA]
KEYPAINT_FULL = ["119,30=" + MAGENTA, "138,49=" + MAGENTA, "4,54=" + BLUE, "50,54=" + CYAN, "120,272=" + WHITE]
KEYPAINT_2 = ["50,30=" + LIME, "69,49=" + LIME, "70,30=" + WHITE, "119,30=" + MAGENTA, "50,54=" + CYAN]
# The key lines of keypaint: 5; soft1 and back (labels "Back"/"Next"); pound
# twice; star (labels reset); soft1 on the bare bar (nothing); 2.
KEYPAINT_KEYS = ["keypaint %d %d" % (kind, code) for code in (5, 21, 23, 11, 11, 10, 2) for kind in (0, 3, 1)]
# Window waits that come before a screen's.
VM_IN_FRONT = ("--foreground", "--class", "Vostel_VM")
BOX_IN_FRONT = ("--foreground", "--class", "Dialog")


def keypaint_keys(d):
    return [line for line in d.trace().split("\n") if line.startswith("keypaint ")]


def keypaint_run(d, case):
    """KeyPaint from the command line (no manager): its screens through
    keys, the resume question of the VM itself and its picture back after
    the answer, soft keys with and without labels, the back key."""
    suite = d.install("keypaint")
    vm = d.vm("-R %d_0" % suite, VM_ITEST)
    d.screen(case, "keypaint-start", KEYPAINT_START, VM_IN_FRONT)
    d.ce("key", d.root, "5")
    d.screen(case, "keypaint-5", KEYPAINT_5)
    # The picture shows the press; the release may still wait in the
    # window's queue, and a key that reaches the window once home has sent
    # it to the background is ignored. So home only after the release.
    d.wait_trace(case, ["keypaint 1 5\n"])
    d.home_twice(case)
    d.screen(case, "keypaint-resume-box", window=BOX_IN_FRONT)
    d.ce("key", d.root, "soft1")  # resume: the earlier picture, repainted by the window
    d.screen(case, "keypaint-5", KEYPAINT_5, VM_IN_FRONT)
    # The window repaints the picture as it comes to the front, before the
    # VM has resumed, and the window ignores keys until then (its trace:
    # "ignoring keydown event"). So the next key only once the VM is back.
    d.wait_trace(case, ["VM Callback: JK_VMEVENT_RESUMED received\n"])
    d.ce("key", d.root, "soft1")
    d.screen(case, "keypaint-soft", KEYPAINT_SOFT)
    d.ce("key", d.root, "back")
    d.screen(case, "keypaint-back", KEYPAINT_BACK)
    d.ce("key", d.root, "pound")
    d.screen(case, "keypaint-full", KEYPAINT_FULL)
    d.ce("key", d.root, "pound")
    d.screen(case, "keypaint-back", KEYPAINT_BACK)
    d.ce("key", d.root, "star")
    d.screen(case, "keypaint-bare")  # the labels' buttons hidden
    d.ce("key", d.root, "soft1", "2")  # the bare bar's soft key: nothing
    d.screen(case, "keypaint-2", KEYPAINT_2)
    d.wait_trace(case, ["keypaint 1 2\n"])  # the last key's events handled before the stop
    d.ce("post", d.root, "--class", "Vostel_VM", str(0x49f), "0", "0")  # stop: the program ends with it
    d.exited(vm)
    keys = keypaint_keys(d)
    if keys != KEYPAINT_KEYS:
        raise Failure("%s: key lines %s, expected %s" % (case, keys, KEYPAINT_KEYS))
    expect_in(case, d.trace(), "the trace", [
        " cSoftKeysMgr::setLabel  1 Back \n", " cSoftKeysMgr::setLabel  2 Next \n",
        "CVmWnd::OnActivate Requested MIDlet suspension\n", "VM Callback: JK_VMEVENT_VMSUSPENDED received\n",
        "VM Callback: JK_VMEVENT_RESUMED received\n", " cSoftKeysMgr::resetLabels \n", "WinMain ##3 \n"])
    return None


def case_keypaint(d):
    return keypaint_run(d, "keypaint")


def case_keypaint_gx0(d):
    """The same screens without the game display (the window paints)."""
    d.ce("reg", d.root, "set", "HKLM\\Device\\Display", "GX", "dword", "0")
    return keypaint_run(d, "keypaint_gx0")


def case_keypaint_resume(d):
    """Under the manager: home suspends, home again asks the manager for the
    question's text; the box answered soft1 resumes with the earlier picture."""
    suite = d.install("keypaint")
    d.ams("on", "VM_NOTIFY_GET_STATE", "start:%d" % suite, "on", "VM_NOTIFY_STOP_MIDLET", "destroy",
          "on", "VM_NOTIFY_KILL_VM_PROCESS", "quit")
    names = {d.wait("--class", "Vostel_AMS"): "AMS"}
    vm = d.vm("", VM_ITEST)
    names[d.screen("keypaint_resume", "keypaint-start", KEYPAINT_START, VM_IN_FRONT)] = "VM"
    d.ce("key", d.root, "5")
    d.screen("keypaint_resume", "keypaint-5", KEYPAINT_5)
    # Home only once the release has reached the MIDlet (see keypaint_run).
    d.wait_trace("keypaint_resume", ["keypaint 1 5\n"])
    d.home_twice("keypaint_resume")
    names[d.screen("keypaint_resume", "keypaint-resume-box", window=BOX_IN_FRONT)] = "box"
    d.ce("key", d.root, "soft1")
    d.screen("keypaint_resume", "keypaint-5", KEYPAINT_5, VM_IN_FRONT)
    d.ce("post", d.root, "--class", "Vostel_VM", str(0x49f), "0", "0")
    d.gone("Vostel_AMS")
    d.exited(vm)
    # Activation and focus of both programs: the device's foreground
    # changes (windows by name) and the VM window's activation lines.
    compare(d.args, "keypaint_resume-activation", activation_lines(d, names))
    return ams_log(d)


def activation_lines(d, names):
    lines = []
    for line in d.device_log().splitlines():
        if line.startswith("foreground "):
            words = line.split()
            lines.append(" ".join([words[0], names.get(words[1], words[1]), words[2],
                                   names.get(words[3], words[3])] + words[4:]))
    lines += [line for line in d.trace().split("\n") if line.startswith("CVmWnd::OnActivate")]
    return lines


def probe_start(d, case):
    """The probe in front with its event queues made: keys from here on reach it."""
    suite = d.install("deviceprobe")
    vm = d.vm("-R %d_0" % suite, VM_ITEST)
    d.wait("--foreground", "--class", "Vostel_VM")
    d.wait_trace(case, ["probe ready\n"])
    return vm


def stop_vm(d, vm):
    d.ce("post", d.root, "--class", "Vostel_VM", str(0x49f), "0", "0")
    d.exited(vm)


def set_power_counts(trace):
    """The counts of the flash thread's SetPowerRequirement lines, in order."""
    marker = "lJkBacklightFlashFunc() : SetPowerRequirement "
    return [int(line[len(marker):]) for line in trace.split("\n") if line.startswith(marker)]


def case_probe_flash(d):
    """A 999 ms flash: 3 on/off pairs, counted down 3, 2, 1; a 60 s flash
    ended by home: the manager stops the suspended MIDlet, and once the stop
    has ended the flash its thread takes no further step (one may be under
    way)."""
    suite = d.install("deviceprobe")
    d.ams("on", "VM_NOTIFY_GET_STATE", "start:%d" % suite, "on", "VM_NOTIFY_SUSPEND_MIDLET", "stop",
          "on", "VM_NOTIFY_STOP_MIDLET", "destroy", "on", "VM_NOTIFY_KILL_VM_PROCESS", "quit")
    vm = d.vm("", VM_ITEST)
    d.wait("--foreground", "--class", "Vostel_VM")
    d.wait_trace("probe_flash", ["probe ready\n"])
    d.ce("key", d.root, "1")
    d.wait_device_log("probe_flash", ["backlight on\n", "backlight off\n"] * 3)
    d.ce("key", d.root, "2")
    d.wait_device_log("probe_flash", ["backlight on\n", "backlight off\n"] * 3 + ["backlight on\n"])
    # The MIDlet prints its line once the start has returned, which may be
    # after the flash thread's first on.
    d.wait_trace("probe_flash", ["flash 999 1\n", "flash 60000 1\n"])
    d.ce("key", d.root, "home")
    d.gone("Vostel_AMS")
    d.exited(vm)
    trace = d.trace()
    expect_in("probe_flash", trace, "the trace", [
        "flash 999 1\n", "flash 60000 1\n", "CVmWnd::OnActivate Requested MIDlet suspension\n",
        "VM Callback: JK_VMEVENT_VMSUSPENDED received\n", " JkDeviceStopBacklightFlash() \n",
        " JkDeviceTerminateBacklight() \n"])
    counts = set_power_counts(trace)
    after_stop = set_power_counts(trace[trace.index(" JkDeviceStopBacklightFlash() \n",
                                                    trace.index("JK_VMEVENT_VMSUSPENDED received")):])
    if counts[:4] != [3, 2, 1, 240] or len(after_stop) > 1:
        raise Failure("probe_flash: SetPowerRequirement counts %s, %s after the stop" % (counts, after_stop))
    log = d.device_log()
    if log.count("backlight on\n") != len(counts) or log.count("backlight off\n") != len(counts):
        raise Failure("probe_flash: backlight lines for %d flashes\n%s" % (len(counts), log))
    return None


def case_probe_vibrate_alert(d):
    vm = probe_start(d, "probe_vibrate_alert")
    d.ce("key", d.root, "3")
    d.wait_device_log("probe_vibrate_alert", ["vibrate on\n", "vibrate off\n"])
    d.ce("key", d.root, "4")
    d.wait_device_log("probe_vibrate_alert", ["vibrate on\n", "vibrate off\n", "beep 0x20\n"])
    # The MIDlet prints the beep's answer after the beep is logged; a second
    # vibration, asked for by the next key, shows it has printed it.
    d.ce("key", d.root, "3")
    d.wait_device_log("probe_vibrate_alert", ["vibrate on\n", "vibrate off\n", "beep 0x20\n", "vibrate on\n"])
    stop_vm(d, vm)
    expect_in("probe_vibrate_alert", d.trace(), "the trace", ["vibrate 200 1\n", "alert 1 1\n"])
    return None


def probe_request(d, case, digit, answer, logged):
    """The platform request of the digit, confirmed (soft1) or declined
    (soft2) once the MIDlet has ended; the program ends after it. logged:
    the (log name, line) the request leaves; a declined one leaves no call
    in device.log and no browser in debug.log."""
    vm = probe_start(d, case)
    d.ce("key", d.root, digit)
    d.screen(case, "probe-request-" + digit, window=BOX_IN_FRONT)
    d.ce("key", d.root, answer)
    d.exited(vm)
    for name, line in logged:
        d.wait_device_log(case, [line], name)
    if not logged:
        for name, word in (("device.log", "call "), ("debug.log", "browse ")):
            text = "\n" + d.device_log(name) if os.path.exists(d.device_log_path(name)) else ""
            if "\n" + word in text:
                raise Failure("%s: %s has a [%s] line\n%s" % (case, name, word.strip(), text))
    expect_in(case, d.trace(), "the trace", ["OamsVmStartMIDP() Return code = 0\n", "WinMain ##3 \n"])
    return None


def case_probe_tel(d):
    return probe_request(d, "probe_tel", "5", "soft1", [("device.log", "call 5551234\n")])


def case_probe_http(d):
    return probe_request(d, "probe_http", "6", "soft1", [("debug.log", "browse http://example.com/probe\n")])


def case_probe_declined(d):
    return probe_request(d, "probe_declined", "5", "soft2", [])


# The demo on the product VM: the rock field at its start (also the screen
# the run script writes), after the keys of each phase the phase's screen,
# the alert with its soft key "Go", the TextBox and its editor, the List,
# the Form with its soft keys at each of its steps (the Thrust gauge raised
# to 4, the Name field, the choice groups, the date), then "Quit". Each key
# waits for the step's marker line in the trace, or a pixel it changes. The
# pictures are those of the demo's midprun check moved down by the task
# bar (26 rows); the colours as the screen keeps them (see KeyPaint's):
# black 000400, orange 0xFF8000 FF8600, grass 0x008000 008600, red FF0400.
BLACK, ORANGE, GRASS, RED = "000400", "FF8600", "008600", "FF0400"
# Ship at column 5 (its wedge's bottom row at device row 285, the top at
# 266), rocks at (2,0) (5,2) (3,6).
DEMO_START = ["110,267=" + LIME, "100,267=" + BLACK, "41,27=" + ORANGE, "40,26=" + BLACK, "101,67=" + ORANGE,
              "61,147=" + ORANGE]
# Ship at column 7, rocks at (2,6) and (11,1), the rock of (8,8) shot.
DEMO_ROCKS = ["150,267=" + LIME, "140,267=" + BLACK, "110,267=" + BLACK, "41,147=" + ORANGE, "221,47=" + ORANGE,
              "239,65=" + BLACK, "161,187=" + BLACK]
# Full screen, view (121, 85): the mirrored player at (112, 165) with its
# eye at x 114-117, the pool from x 167, drone 1's centre at (146, 184).
DEMO_FIELD = ["117,170=" + WHITE, "123,168=" + RED, "200,196=" + BLUE, "167,165=" + BLUE, "166,165=" + GRASS,
              "146,184=" + MAGENTA, "143,184=" + GRASS]
# The alert below the 26-row menu bar: its title's underline, the icon
# (orange and grass) centred below; the soft-key bar shows "Go". Scrolled
# to its end by two downs: the indicator's frame on the body's last rows.
ALERT_ORANGE = "FF8600"
DEMO_ALERT = ["3,44=" + BLACK, "112,45=" + ALERT_ORANGE, "120,45=" + GRASS, "111,45=" + WHITE]
DEMO_ALERT_END = ["1,291=" + BLACK, "22,291=" + BLACK, "23,291=" + WHITE, "72,291=" + BLACK]
# The TextBox under its title (the box from row 45): the focused look's
# frames (grey 848684, light grey C6C7C6).
GREY, LIGHT = "848684", "C6C7C6"
TEXTBOX_FRAME = ["0,45=" + BLACK, "1,46=" + GREY, "2,47=" + BLACK, "3,48=" + WHITE, "239,299=" + BLACK]
# The text editor over a box's text area (the TextBox's from (4, 49), the
# Name field's from (6, 129)): cells of 12 x 16 pixels, black with white
# characters, the cursor's cell white with its character black.
# The cursor on "Z" in the fourth cell: white at the cell's corners, the
# "Z"'s top bar black; the empty fifth cell black.
DEMO_EDITOR = ["40,49=" + WHITE, "51,64=" + WHITE, "41,53=" + BLACK, "45,53=" + BLACK, "52,49=" + BLACK,
               "16,49=" + BLACK]
# The list under its title (its body from row 45): the black outer frame,
# the cursor's dotted frame around Europa's two lines (rows 96-127), Mars's
# red icon.
DEMO_LIST = ["0,45=" + BLACK, "236,127=" + BLACK, "3,96=" + BLACK, "4,65=" + RED]
# The Form below the 26-row menu bar (see tests/demo/demo_check.py, whose
# rows are 26 less): the title's underline; the Thrust gauge's bar (2 of 5)
# to x 31; the Name field's box at (2, 125), 236 x 23, its sunken frame
# inset by one (grey 848684, light grey C6C7C6); the choice groups Ship
# and Cargo (58 rows each from 164 and 238, the inner frame black).
DEMO_FORM = ["0,26=" + WHITE, "3,44=" + BLACK, "31,68=" + BLACK, "32,68=" + WHITE, "2,125=" + WHITE,
             "3,126=" + GREY, "4,127=" + BLACK, "236,146=" + LIGHT, "3,165=" + BLACK, "3,239=" + BLACK,
             "239,272=" + WHITE]
# Thrust raised to 4: its bar to x 59 inside the focus frame.
DEMO_GAUGE = ["59,68=" + BLACK, "60,68=" + WHITE, "3,61=" + BLACK, "3,76=" + BLACK]
# The field focused after its edit: its black outer frame; Thrust at 4
# without the focus frame.
DEMO_FORM_EDITED = ["2,125=" + BLACK, "237,147=" + BLACK, "3,126=" + GREY, "59,68=" + BLACK, "2,68=" + WHITE]
# Cargo active ("End" on the left soft key): its outer frame black, Ship's
# the background's again.
DEMO_CHOICE = ["2,164=" + WHITE, "2,238=" + BLACK]
# The date editor over the screen below the menu bar: October 2024 in
# cells of 14 + 1 pixels, the grey box (0x888888, kept as 8C8E8C) on the
# 4th (a Friday in the first week row), then on the 5th beside it.
GREY_BOX = "8C8E8C"
DEMO_CALENDAR = ["143,128=" + GREY_BOX, "157,144=" + GREY_BOX, "158,128=" + WHITE, "142,128=" + WHITE]
DEMO_CALENDAR_5 = ["158,128=" + GREY_BOX, "172,144=" + GREY_BOX, "157,128=" + WHITE]
# The Form after "save", scrolled to the DateField: focused, its black
# frame on the body's last rows (280 to 299), showing the 5th.
DEMO_DATE = ["2,279=" + WHITE, "2,280=" + BLACK, "2,299=" + BLACK]
DEMO_ITEMS = ["textbox aceZ,B size 6\n", "list 3 Europa, the icy moon of Jupiter with its ocean selected 3\n",
              "state Thrust 3\n", "state Thrust 4\n", "state Name pilotS\n", "state Ship Nova\n",
              "state Cargo Ore\n", "state Cargo Ore,Ice\n", "state Date 1728086400000\n",
              "Gauge Thrust 4/5 interactive true\n", "StringItem Score 10\n",
              "TextField Name pilotS size 6 max 16 constraints 0\n", "ChoiceGroup Ship 3 selected 2 Nova\n",
              "ChoiceGroup Cargo Ore,Ice\n", "Gauge Fuel 7/10 interactive false\n",
              "DateField Date 1728086400000 mode 1\n", "ImageItem Badge 8x8 layout 3 alt badge\n",
              "Spacer 10x4\n"]

def demo_keys(d, case, keys, marker, first):
    """Sends each key, waiting for the marker line of the step it makes."""
    for i, key in enumerate(keys):
        d.ce("key", d.root, key)
        d.wait_trace(case, ["\n%s%d\n" % (marker, first + i)])


def demo_edit(d, batches):
    """Sends each batch of keys, then waits for its pixel."""
    for keys, pixel in batches:
        d.ce("key", d.root, *keys)
        d.wait("--pixel", pixel)


def keys(d, names):
    """Sends the keys, at most three (what the VM's key queue holds)."""
    for name in names:
        d.ce("key", d.root, name)


def case_demo(d):
    suite = d.install("demo")
    vm = d.vm("-R %d_0" % suite)
    d.wait("--foreground", "--class", "Vostel_VM")
    d.wait_trace("demo", ["\n@c0\n"])
    d.screen("demo", "demo-start", DEMO_START)
    demo_keys(d, "demo", ["right", "enter", "right", "right", "enter", "left"], "@c", 1)
    d.screen("demo", "demo-rocks", DEMO_ROCKS)
    demo_keys(d, "demo", ["pound", "right", "right", "right", "down", "down", "down", "down", "left"], "@g", 0)
    d.screen("demo", "demo-field", DEMO_FIELD)
    d.ce("key", d.root, "pound")
    d.wait_trace("demo", ["\n@a0\n"])
    d.screen("demo", "demo-alert", DEMO_ALERT)
    keys(d, ["down", "down"])
    d.screen("demo", "demo-alert-end", DEMO_ALERT_END)
    d.ce("key", d.root, "soft1")
    d.wait_trace("demo", ["\n@t0\n"])
    d.screen("demo", "demo-textbox", TEXTBOX_FRAME)
    # The TextBox "ace" edited: at most three clicks at a time (the VM's key
    # queue holds ten events), each batch followed by a pixel its last key
    # changes.
    demo_edit(d, [
        (["enter"], "16,49=" + BLACK),  # the editor open, the cursor on "a"
        (["right"] * 3, "40,49=" + WHITE),  # the cursor past "ace"
        (["9"] * 3, "43,61=" + BLACK),  # "Y" (the foot of its stem)
    ])
    d.ce("key", d.root, "9")
    d.screen("demo", "demo-editor", DEMO_EDITOR)
    demo_edit(d, [
        (["0", "2"], "64,49=" + WHITE),  # "," accepted "Z", "A" the cursor's sixth cell
        (["2"], "64,53=" + BLACK),  # "B" (its stem's top)
        (["soft1"], "16,49=" + WHITE),  # "OK": the box again
    ])
    # "Done" once it is back on the bar (the top of its "D"): a key before
    # it finds the editor's "OK" gone and no command there.
    d.wait("--pixel", "45,306=000000")
    d.ce("key", d.root, "soft1")
    # The list: three downs (the cursor's frame around Europa), select,
    # which ends the phase.
    d.wait_trace("demo", ["\n@t1\n", "\n@l0\n"])
    keys(d, ["down", "down", "down"])
    d.wait("--pixel", "236,127=" + BLACK)
    d.screen("demo", "demo-list", DEMO_LIST)
    d.ce("key", d.root, "enter")
    d.wait_trace("demo", ["\n@l1\n", "\n@f0\n"])
    d.screen("demo", "demo-form", DEMO_FORM)
    # Thrust focused, taken and raised to 3, then to 4.
    demo_edit(d, [(["down", "enter", "right"], "40,68=" + BLACK)])
    d.ce("key", d.root, "right")
    d.wait_trace("demo", ["\n@h0\n"])
    d.screen("demo", "demo-gauge", DEMO_GAUGE)
    # The Name field "pilot" edited the same way; the item state listener
    # tells the script.
    demo_edit(d, [
        (["enter", "down"], "2,125=" + BLACK),  # the gauge left, the field focused: its black frame
        (["enter"], "18,129=" + BLACK),  # the editor open over the field
        (["right"] * 3, "42,129=" + WHITE),
        (["right"] * 2, "66,129=" + WHITE),  # past "pilot"
        (["7"] * 3, "70,137=" + BLACK),  # "R" (its leg)
        (["7"], "67,137=" + BLACK),  # "S" (its middle)
    ])
    d.ce("key", d.root, "soft1")
    d.wait_trace("demo", ["\n@f1\n"])
    d.screen("demo", "demo-form-edited", DEMO_FORM_EDITED)
    # Ship focused (its outer frame black) and active, the cursor on Nova,
    # select; Cargo focused, active, Ore toggled; Ice; "End".
    keys(d, ["down", "enter", "down"])
    d.wait("--pixel", "2,164=" + BLACK)
    d.ce("key", d.root, "enter")
    d.wait_trace("demo", ["\n@s0\n"])
    keys(d, ["down", "enter", "enter"])
    d.wait_trace("demo", ["\n@s1\n"])
    d.screen("demo", "demo-choice", DEMO_CHOICE)
    keys(d, ["down", "enter"])
    d.wait_trace("demo", ["\n@s2\n"])
    # The date step: "End", down to the DateField, select opens the editor;
    # right moves the day, the right soft key ("save") sets it.
    keys(d, ["soft1", "down", "enter"])
    d.screen("demo", "demo-calendar", DEMO_CALENDAR)
    d.ce("key", d.root, "right")
    d.screen("demo", "demo-calendar-5", DEMO_CALENDAR_5)
    d.ce("key", d.root, "soft2")
    d.wait_trace("demo", ["\n@d1\n"])
    d.screen("demo", "demo-date", DEMO_DATE)
    d.ce("key", d.root, "soft1")
    d.wait_trace("demo", ["\n@f2\n"])
    d.ce("key", d.root, "soft2")
    demo_hangar(d)
    d.exited(vm)
    expect_in("demo", d.trace(), "the trace", DEMO_ITEMS + ["quit", "hangar Delta", "state Wing 1", "leave"])
    return None


# Phase 7 on the device: the body of the normal screen from y 26 (below the
# menu bar); the Wing box under the title (19 rows) and its label (16).
DEMO_BODY = 26
DEMO_HANGAR_TOP = DEMO_BODY + 35
# The command menu over the body: its title's underline on the default
# font's 16th row, centred; white to the soft-key bar.
DEMO_MENU = ["120,%d=%s" % (DEMO_BODY + 16, BLACK), "120,%d=%s" % (DEMO_BODY + 17, WHITE), "239,299=" + WHITE]
# The open window over the box, from its top left: black outer frame (61 x
# 58, three rows of 16 and its frames), grey inner one; white below it.
DEMO_POPUP_OPEN = ["2,%d=%s" % (DEMO_HANGAR_TOP, BLACK), "62,%d=%s" % (DEMO_HANGAR_TOP + 57, BLACK),
                   "3,%d=%s" % (DEMO_HANGAR_TOP + 4, GREY), "2,%d=%s" % (DEMO_HANGAR_TOP + 58, WHITE)]
# The closed box (22 rows at x 2) focused: black outer, grey inner frame.
DEMO_WING = ["2,%d=%s" % (DEMO_HANGAR_TOP, BLACK), "3,%d=%s" % (DEMO_HANGAR_TOP + 1, GREY),
             "2,%d=%s" % (DEMO_HANGAR_TOP + 22, WHITE)]


def demo_hangar(d):
    """Phase 7: the left soft key opens the command menu (its golden once
    the Form is covered), digit 1 fires "State"; down and select open
    "Wing" (the window's golden), down and select choose "Swept"; "Quit"."""
    d.wait_trace("demo", ["\n@k0\n"])
    d.ce("key", d.root, "soft1")
    d.wait_trace("demo", ["\n@m0\n"])
    d.screen("demo", "demo-menu", DEMO_MENU)
    d.ce("key", d.root, "1")
    d.wait_trace("demo", ["\n@k1\n"])
    keys(d, ["down", "enter"])
    d.screen("demo", "demo-popup-open", DEMO_POPUP_OPEN)
    keys(d, ["down", "enter"])
    d.wait_trace("demo", ["\n@w1\n"])
    d.screen("demo", "demo-wing", DEMO_WING)
    d.ce("key", d.root, "soft2")


def install_leftover(d, work, class_file):
    """A suite named and made as the test cases are, as an earlier run that
    failed may leave one: its id."""
    pairs = [("MIDlet-Name", "TckCase"), ("MIDlet-Vendor", "Vostel Tests"), ("MIDlet-Version", "0.9"),
             ("MIDlet-1", "TckCase, , tests.midlet.Hello")]
    jar = os.path.join(work, "leftover.jar")
    with zipfile.ZipFile(jar, "w") as z:
        z.writestr("META-INF/MANIFEST.MF", "".join("%s: %s\r\n" % p for p in [("Manifest-Version", "1.0")] + pairs))
        z.writestr("tests/midlet/Hello.class", class_file)
    jad = os.path.join(work, "leftover.jad")
    with open(jad, "w", newline="") as f:
        f.write("".join("%s: %s\r\n" % p for p in pairs + [
            ("MIDlet-Jar-URL", "leftover.jar"), ("MIDlet-Jar-Size", str(os.path.getsize(jar))),
            ("MicroEdition-Profile", "MIDP-2.0"), ("MicroEdition-Configuration", "CLDC-1.1")]))
    done = subprocess.run([d.args.ojmsctl, "install", jad, jar], capture_output=True, text=True,
                          env=dict(os.environ, CE_ROOT=d.root))
    if "JAR 900 id=" not in done.stdout:
        raise Failure("install the leftover suite: %s%s" % (done.stdout, done.stderr))
    return int(done.stdout.split("id=")[1].split()[0])


def tck_loop(d, scenario, stub_host=None, registry=False, leftover=False):
    """The compatibility-test loop of Vostel_VM, with no manager: the test
    server (tck_server.py SCENARIO, serving the hello suite's JAR) hands
    over the test cases; the stub suite of tck_run.py names the server in
    its JAD (or stub_host there and the server in "Tck_Server"). The trace,
    the server's request lines and `ojmsctl list` afterwards."""
    work = os.path.dirname(d.root)
    # The test case: the hello MIDlet alone (the hello suite holds every
    # test MIDlet, more than a test JAR may have).
    with zipfile.ZipFile(os.path.join(d.args.midlets, "hello.jar")) as suite, \
            zipfile.ZipFile(os.path.join(work, "case.jar"), "w") as case:
        case.writestr("META-INF/MANIFEST.MF", suite.read("META-INF/MANIFEST.MF"))
        case.writestr("tests/midlet/Hello.class", suite.read("tests/midlet/Hello.class"))
        if leftover:
            install_leftover(d, work, suite.read("tests/midlet/Hello.class"))
    server = subprocess.Popen([sys.executable, TCK_SERVER, scenario, os.path.join(work, "case.jar"),
                               "tests.midlet.Hello"], stdout=subprocess.PIPE, text=True)
    try:
        first = server.stdout.readline().split()
        if len(first) != 2 or first[0] != "port":
            raise Failure("the test server did not start: %r" % first)
        url = "http://127.0.0.1:%s/" % first[1]
        tck_run.write_stub(os.path.join(work, "stub.jar"))
        tck_run.write_jad(os.path.join(work, "tck.jad"), stub_host or url)
        with open(os.path.join(work, "tck.jad"), "a", newline="") as f:
            f.write("MicroEdition-Profile: MIDP-2.0\r\nMicroEdition-Configuration: CLDC-1.1\r\n")
        env = dict(os.environ, CE_ROOT=d.root)
        done = subprocess.run([d.args.ojmsctl, "install", os.path.join(work, "tck.jad"), os.path.join(work, "stub.jar")],
                              capture_output=True, text=True, env=env)
        if "JAR 900 id=" not in done.stdout:
            raise Failure("install the stub: %s%s" % (done.stdout, done.stderr))
        suite = int(done.stdout.split("id=")[1].split()[0])
        if registry:
            d.ce("reg", d.root, "set", "HKCU\\Software\\Vostel", "Tck_Server", "sz", url)
        d.exited(d.vm("-TCK %d" % suite), seconds=60)
        listing = subprocess.run([d.args.ojmsctl, "list"], capture_output=True, text=True, env=env).stdout
    finally:
        server.kill()
        requests = [line for line in server.stdout.read().splitlines() if line.startswith("request ")]
        server.wait()
    return d.trace(), requests, listing.splitlines()


TCK_TWO_CASES = ["request /test/getNextApp.jad", "request /test/case.jar"] * 2 + ["request /test/getNextApp.jad"]


def tck_two_cases(d, case, **how):
    trace, requests, listing = tck_loop(d, "two", **how)
    if trace.count("OamsVmStartMIDP() Return code = 2\n") != 2:
        raise Failure("%s: two runs that end with 2 expected\n%s" % (case, trace[-3000:]))
    expect_in(case, trace, "the trace", ["hello\n", "OamsVmStartMIDP() Return code = 2\n", "hello\n",
                                          "OamsVmStartMIDP() Return code = 2\n", "OamsVmStartMIDP() Exit loop!!\n"])
    if requests != TCK_TWO_CASES:
        raise Failure("%s: the server's requests\n%s" % (case, "\n".join(requests)))
    # Each case's own suite is deleted after its run; one of the same name
    # that was there before stays.
    expected = ["TckStub|1.0|Vostel Tests"] + (["TckCase|0.9|Vostel Tests"] if how.get("leftover") else [])
    if sorted(line.split(" ", 1)[1].split(" domain=")[0] for line in listing) != sorted(expected):
        raise Failure("%s: the suites left\n%s" % (case, "\n".join(listing)))
    return None


def case_tck_two_cases(d):
    return tck_two_cases(d, "tck_two_cases")


def case_tck_host_from_registry(d):
    return tck_two_cases(d, "tck_host_from_registry", stub_host="http://127.0.0.1:%d/" % refused_port(),
                         registry=True)


def case_tck_leftover_of_the_same_name(d):
    return tck_two_cases(d, "tck_leftover_of_the_same_name", leftover=True)


def tck_ends_with_no_suite(d, case, scenario, lines):
    trace, requests, listing = tck_loop(d, scenario)
    if len(listing) != 1:
        raise Failure("%s: only the stub suite is left\n%s" % (case, "\n".join(listing)))
    expect_in(case, trace, "the trace", lines + ["OamsVmStartMIDP() Exit loop!!\n"])
    if "OamsVmStartMIDP() Start!!" in trace:
        raise Failure("%s: no test runs\n%s" % (case, trace[-3000:]))
    return None


def case_tck_jar_too_big(d):
    return tck_ends_with_no_suite(d, "tck_jar_too_big", "bigjar", ["cJTckOtaInstaller: download failed, error 13\n"])


def case_tck_jar_missing(d):
    return tck_ends_with_no_suite(d, "tck_jar_missing", "nojar", ["cJTckOtaInstaller: download failed, error 404\n"])


def refused_port():
    """A loopback port with nothing listening (bound, never listening)."""
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    REFUSED.append(s)
    return s.getsockname()[1]


REFUSED = []


def keylog_run(d, case, suite_name):
    """Ten keys typed in one burst into KeyLog's canvas, which takes each
    press at once or in 200 ms: every press and release reaches it, in the
    order typed (golden/keylog.log), though the VM's key queue holds a few."""
    suite = d.install(suite_name)
    vm = d.vm("-R %d_0" % suite)
    d.wait(*VM_IN_FRONT)
    d.wait_trace(case, ["keylog shown\n"])
    d.ce("key", d.root, "1", "2", "3", "4", "5", "6", "7", "8", "9", "0")
    d.wait_trace(case, ["keylog R 48\n"])
    stop_vm(d, vm)
    compare(d.args, "keylog", [line for line in d.trace().split("\n") if line.startswith("keylog ")])
    return None


def case_keylog(d):
    return keylog_run(d, "keylog", "keylog")


def case_keylog_slow(d):
    return keylog_run(d, "keylog_slow", "keylogslow")


def case_sizelog(d):
    """A canvas's sizes: from its construction on (before the MIDlet has its
    display), at once after setFullScreenMode while not shown, told by one
    sizeChanged before showNotify and, while shown, before the paint at the
    new size (pound: normal, star: full screen again)."""
    suite = d.install("sizelog")
    vm = d.vm("-R %d_0" % suite)
    d.wait(*VM_IN_FRONT)
    d.wait_trace("sizelog", ["sizelog paint 240 294\n"])
    d.ce("key", d.root, "pound")
    d.wait_trace("sizelog", ["sizelog paint 240 294\n", "sizelog paint 240 274\n"])
    d.ce("key", d.root, "star")
    d.wait_trace("sizelog", ["sizelog paint 240 294\n", "sizelog paint 240 274\n", "sizelog paint 240 294\n"])
    stop_vm(d, vm)
    return [line for line in d.trace().split("\n") if line.startswith("sizelog ")]


def case_stop_keeps_trace(d):
    """The device stopped while a MIDlet runs (its server ends the VM
    program with SIGTERM): the trace keeps what the program wrote, the
    MIDlet's console lines too, though nothing flushed them."""
    suite = d.install("animator")
    d.vm("-R %d_0" % suite)
    d.wait(*VM_IN_FRONT, "--pixel", "5,100=" + LIME)  # green: frame 10 printed
    status = d.stop()
    if status != 0:
        raise Failure("stop_keeps_trace: cedevice batch: exit %d" % status)
    expect_in("stop_keeps_trace", d.trace(), "the trace",
              ["OamsVmStartMIDP() Start!!\n", "animator started\n", "animator frame 10\n"])
    return None


def install_perm_http(d):
    """The permission MIDlets' suite with tests.midlet.PermHttp as its first
    MIDlet, unsigned (Untrusted): its id."""
    work = os.path.dirname(d.root)
    pairs = [("MIDlet-Name", "permhttp"), ("MIDlet-Vendor", "Vostel Tests"), ("MIDlet-Version", "1.0"),
             ("MIDlet-1", "permhttp, , tests.midlet.PermHttp")]
    jar = os.path.join(work, "permhttp.jar")
    with zipfile.ZipFile(os.path.join(d.args.midlets, "perm.jar")) as source, zipfile.ZipFile(jar, "w") as z:
        z.writestr("META-INF/MANIFEST.MF", "".join("%s: %s\r\n" % p for p in [("Manifest-Version", "1.0")] + pairs))
        for name in source.namelist():
            if name.startswith("tests/"):
                z.writestr(name, source.read(name))
    jad = os.path.join(work, "permhttp.jad")
    with open(jad, "w", newline="") as f:
        f.write("".join("%s: %s\r\n" % p for p in pairs + [
            ("MIDlet-Jar-URL", "permhttp.jar"), ("MIDlet-Jar-Size", str(os.path.getsize(jar))),
            ("MicroEdition-Profile", "MIDP-2.0"), ("MicroEdition-Configuration", "CLDC-1.1")]))
    done = subprocess.run([d.args.ojmsctl, "install", jad, jar], capture_output=True, text=True,
                          env=dict(os.environ, CE_ROOT=d.root))
    if "JAR 900 id=" not in done.stdout:
        raise Failure("install permhttp: %s%s" % (done.stdout, done.stderr))
    return int(done.stdout.split("id=")[1].split()[0])


# The question on the device (the normal screen from y 26): the title's
# underline at y 44, the active list's black outer frame at y 93 (three
# message lines below the title: the lines end at words), the cursor's
# dotted frame on the row it is on (rows of 16 from y 96; the frame's top
# line black at even x from 14).
PERM_LIST_TOP = 93
PERM_ROW = PERM_LIST_TOP + 3
PERM_DIALOG = ["0,44=" + BLACK, "239,44=" + BLACK, "0,%d=%s" % (PERM_LIST_TOP, BLACK),
               "16,%d=%s" % (PERM_ROW, BLACK)]


def case_permission_dialog(d):
    """An Untrusted suite's http question in Vostel_VM, on the screen and
    answered by keys: the cursor down and up again (each move seen, so the
    dialog has the keys), select checks "Allow for this session", the left
    soft key answers; the grant reaches the MIDlet, the suite's state
    ojmsctl perms."""
    suite = install_perm_http(d)
    vm = d.vm("-R %d" % suite)
    d.wait(*VM_IN_FRONT)
    d.screen("permission_dialog", "permission-dialog", PERM_DIALOG)
    d.ce("key", d.root, "down")
    second, first = "16,%d=" % (PERM_ROW + 16), "16,%d=" % PERM_ROW
    d.wait("--pixel", second + BLACK, "--pixel", first + WHITE)
    d.ce("key", d.root, "up")
    d.wait("--pixel", first + BLACK, "--pixel", second + WHITE)
    keys(d, ["enter", "soft1"])
    d.wait_trace("permission_dialog", ["check javax.microedition.io.Connector.http granted\n",
                                       "check javax.microedition.io.Connector.https granted\n"])
    d.exited(vm)
    listed = subprocess.run([d.args.ojmsctl, "perms", str(suite)], capture_output=True, text=True,
                            env=dict(os.environ, CE_ROOT=d.root))
    return [line for line in listed.stdout.splitlines() if line.startswith("javax.microedition.io.Connector.http")]


CASES = {name[5:]: fn for name, fn in globals().items() if name.startswith("case_")}


def main():
    p = argparse.ArgumentParser()
    p.add_argument("case", choices=sorted(CASES))
    p.add_argument("--bin", required=True)
    p.add_argument("--ojmsctl", required=True)
    p.add_argument("--midlets", required=True)
    p.add_argument("--suites", required=True)
    p.add_argument("--demo", required=True)
    p.add_argument("--golden", required=True)
    args = p.parse_args()
    workdir = tempfile.mkdtemp(prefix="vmhost-")
    d = None
    try:
        d = Device(args, workdir)
        lines = CASES[args.case](d)
        if lines is not None:
            compare(args, args.case, lines)
        status = d.stop()
        if status != 0:
            raise Failure("cedevice batch: exit %d" % status)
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
