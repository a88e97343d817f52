#!/usr/bin/env python3
"""Device cases of the application manager Vostel_AMS.

    ams_test.py --bin DIR --ojmsctl FILE --suites DIR --midlets DIR --demo DIR --golden DIR --mui FILE
                [CASE...]

Every case (all of them without CASE) makes a fresh device root (no host
root certificates, TraceLog 1, fakevm linked in as "\\Windows\\fakevm.exe"
and, for the cases that let the manager start it, as
"\\Windows\\Vostel_VM.exe" with "Vostel_Dir" naming "\\Windows"), starts its
server, drives the manager with cedevice (run, post, key, wait) and
compares fakevm's log with golden/CASE.log and screens with
golden/NAME.png (VS_REBASELINE=1 writes them). fakevm, which the manager
starts without a command line, reads its script from "\\Temp\\fakevm.args".
Every wait is a cedevice wait condition, a line of a file (inotify) or the
end of a process; nothing sleeps. A failure names the case and the first
differing line or pixel. The cedevice commands of a case go to one
`cedevice batch`, whose end (leak check included) counts in the case.

Suites come from the vmhost and midprun test sets (SUITES and MIDLETS),
and two the script makes: "trio", three MIDlets of the hello suite's
class, the first with an orange icon, and "perm" signed by a test signer
(TrustedThirdParty). A case presses enter to run a MIDlet only once the
manager's trace shows the VM program's announcement.
"""
import argparse
import base64
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "vmhost"))
from vmhost_test import Failure, expect_in, wait_file  # noqa: E402
from cedevice_batch import CeDeviceBatch  # noqa: E402

AMS = "\\Program Files\\Vostel\\Vostel_AMS.exe"
VM_ITEST = "\\Program Files\\Vostel\\Vostel_VM_itest.exe"
MUI = "\\Program Files\\Vostel\\Vostel_AMS.exe.0407.mui"
VOSTEL = "HKCU\\Software\\Vostel"
AMS_LIST_RUN_MIDLET = 0x466
AMS_LIST_EXIT = 0x467
RESUME_RU = "Приложение %s приостановлено. Запустить?"
VM_IN_FRONT = ("--foreground", "--class", "Vostel_VM")
BOX_IN_FRONT = ("--foreground", "--class", "Dialog")
LIST_IN_FRONT = ("--foreground", "--class", "Dialog", "--title", "Java")


class Device:
    def __init__(self, args, workdir, case, vm_dir="\\Windows", links=(), vm_program="fakevm"):
        self.args = args
        self.case = case
        self.root = os.path.join(workdir, "root")
        self.log = os.path.join(workdir, "vm.log")
        self.cedevice = os.path.join(args.bin, "cedevice")
        self.server = None
        self.batch = CeDeviceBatch(self.cedevice)
        fakevm = os.path.join(args.bin, "fakevm")
        words = ["--link", "\\Windows\\fakevm.exe=" + fakevm,
                 "--link", "\\Windows\\Vostel_VM.exe=" + os.path.join(args.bin, vm_program),
                 "--link", "\\Windows\\peer.exe=" + os.path.join(args.bin, "cepeer")]
        for link in links:
            words += ["--link", link]
        self.ce("init", self.root, "--no-host-roots", *words)
        self.ce("reg", self.root, "set", VOSTEL, "TraceLog", "dword", "1")
        self.ce("reg", self.root, "set", VOSTEL, "Vostel_Dir", "sz", vm_dir)
        self.trace_path = os.path.join(self.root, *vm_dir.strip("\\").split("\\"), "Vostel_ams.trace.txt")
        self.server = subprocess.Popen([self.cedevice, "serve", self.root, "--foreground"],
                                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        line = self.server.stdout.readline()
        if "ready" not in line:
            raise Failure("the device server did not start: " + line)
        # The server ends with its last program: a hidden window keeps it.
        self.ce("run", self.root, "peer.exe", "window Keeper Keeper hidden")
        self.wait("--class", "Keeper")

    def ce(self, *words, check=True):
        try:
            done = self.batch.run(*words)
        except ValueError as e:
            raise Failure(str(e))
        if check and done.returncode != 0:
            raise Failure("%s: cedevice %s: exit %d\n%s%s" % (self.case, " ".join(words), done.returncode,
                                                                done.stdout, done.stderr))
        return done

    def key(self, *keys):
        for k in keys:
            self.ce("key", self.root, k)

    def menu(self, *keys):
        """Opens the list's menu (soft2), then, once it shows (its first
        item highlighted), walks it: the popup takes keys once shown."""
        self.key("soft2")
        self.wait("--class", "menu_popup", "--pixel", "146,240=000000")
        self.key(*keys)

    def announced(self, count=1):
        self.wait_trace(["AmsWnd::OnVmNotifyCreateVmProcess()\n"] * count)

    def debug_log(self):
        with open(os.path.join(self.root, ".ce", "debug.log"), errors="replace") as f:
            return f.read()

    def wait_debug_log(self, lines):
        wait_file(self.case, "debug.log", os.path.join(self.root, ".ce", "debug.log"), self.debug_log, lines)

    def ojmsctl(self, *words):
        done = subprocess.run([self.args.ojmsctl] + list(words), capture_output=True, text=True,
                              env=dict(os.environ, CE_ROOT=self.root))
        if done.returncode != 0:
            raise Failure("%s: ojmsctl %s: %s%s" % (self.case, " ".join(words), done.stdout, done.stderr))
        return done.stdout

    def reg(self, name, kind, value):
        self.ce("reg", self.root, "set", VOSTEL, name, kind, str(value))

    def script(self, *words):
        """fakevm's words for a start by the manager."""
        with open(os.path.join(self.root, "Temp", "fakevm.args"), "w") as f:
            f.write(" ".join(("log", self.log) + words))

    def fakevm(self, *words):
        return self.pid(self.ce("run", self.root, "fakevm.exe", " ".join(("log", self.log) + words)))

    def ams(self, line=""):
        return self.pid(self.ce("run", self.root, AMS, line))

    @staticmethod
    def pid(done):
        return int(done.stdout.split()[1])

    def wait(self, *words):
        return self.ce("wait", self.root, *words, "--timeout", "20000").stdout.strip()

    def exited(self, pid, status=0):
        self.wait_device_log(["exit pid %d status %d\n" % (pid, status)])

    def windows(self, cls):
        """The lines of `cedevice windows` for the class."""
        return [w for w in self.ce("windows", self.root).stdout.splitlines() if w.split()[3:4] == [cls]]

    def boxes(self):
        """The dialogs other than the list window."""
        return [w for w in self.windows("Dialog") if w.split()[4:5] != ['"Java"']]

    def device_log(self):
        with open(os.path.join(self.root, ".ce", "device.log")) as f:
            return f.read()

    def wait_device_log(self, lines):
        path = os.path.join(self.root, ".ce", "device.log")
        wait_file(self.case, "device.log", path, self.device_log, lines)

    def trace(self):
        with open(self.trace_path, "rb") as f:
            return f.read().decode("utf-16-le")

    def wait_trace(self, lines):
        wait_file(self.case, "the manager's trace", self.trace_path, self.trace, lines)

    def vm_log(self):
        with open(self.log) as f:
            return f.read()

    def wait_vm_log(self, lines):
        wait_file(self.case, "fakevm's log", self.log, self.vm_log, [line + "\n" for line in lines])

    def screen(self, name, *window):
        """Waits for the screen to equal golden/NAME.png (once the window
        wait holds); VS_REBASELINE=1 writes the golden instead."""
        path = os.path.join(self.args.golden, name + ".png")
        if os.environ.get("VS_REBASELINE") == "1":
            self.wait(*window, "--still", "300")
            self.ce("screenshot", self.root, path)
            return
        expected = os.path.abspath("ams-%s-%s.png" % (self.case, name))
        shutil.copyfile(path, expected)
        done = self.ce("wait", self.root, *window, "--screen", expected, "--timeout", "20000", check=False)
        if done.returncode != 0:
            actual = os.path.abspath("ams-%s-%s-actual.png" % (self.case, name))
            self.ce("screenshot", self.root, actual, check=False)
            raise Failure("%s: screen %s (the screen: %s): %s%s" % (self.case, name, actual, done.stdout,
                                                                      done.stderr))

    def vm_trace(self):
        with open(os.path.join(self.root, "Windows", "Vostel_VM.trace.txt"), "rb") as f:
            return f.read().decode("utf-16-le")

    def wait_vm_trace(self, lines):
        wait_file(self.case, "the VM's trace", os.path.join(self.root, "Windows", "Vostel_VM.trace.txt"),
                  self.vm_trace, lines)

    def no_box_once_still(self, *front):
        """Once the screen is still, the window `front` waits for is in front
        and no box shows."""
        self.wait("--still", "300")
        self.wait(*front)
        if self.boxes():
            raise Failure("%s: a box shows: %s" % (self.case, self.boxes()))

    def exit_ams(self, vm_ends=True):
        """Ends the manager and waits for its VM program's end (when the
        manager ends it) or for fakevm's last line, so that the log is
        whole."""
        self.ce("post", self.root, "--class", "Vostel_AMS", str(AMS_LIST_EXIT), "0", "0")
        self.wait("--class", "Vostel_AMS", "--gone")
        if vm_ends:
            self.wait("--class", "Vostel_VM", "--gone")
        elif os.path.exists(self.log):
            self.wait_vm_log(["VM_CMD_KILL_VM_PROCESS 0x0 0x0"])

    def stop(self):
        if self.server is not None:
            self.ce("stop", self.root, check=False)
            self.server.wait()
            self.server = None
        return self.batch.close()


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


def copydata(text):
    """fakevm's line of a resource string the manager sent."""
    return "WM_COPYDATA 1 %d %s" % (len(text.encode("utf-16-le")), text)


def install(d, name, folder=None):
    """Installs FOLDER/NAME.jad and .jar (the vmhost set by default); the id."""
    env = dict(os.environ, CE_ROOT=d.root)
    m = folder or d.args.suites
    done = subprocess.run([d.args.ojmsctl, "install", os.path.join(m, name + ".jad"), os.path.join(m, name + ".jar")],
                          capture_output=True, text=True, env=env)
    if done.returncode != 0 or "JAR 900 id=" not in done.stdout:
        raise Failure("install %s: %s%s" % (name, done.stdout, done.stderr))
    return int(done.stdout.split("id=")[1].split()[0])


def png(width, height, rgb):
    """A one-colour RGB PNG."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    raw = b"".join(b"\0" + bytes(rgb) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def make_trio(d):
    """The suite "trio" in the case's folder: three MIDlets of the hello
    suite's class, the first with an orange 24 x 24 icon; its folder."""
    folder = os.path.dirname(d.root)
    head = "MIDlet-Name: trio\nMIDlet-Vendor: Vostel Tests\nMIDlet-Version: 2.1\n"
    midlets = ("MIDlet-1: Trio One, /trio.png, tests.midlet.Hello\nMIDlet-2: Trio Two, , tests.midlet.Hello\n"
               "MIDlet-3: Trio Three, , tests.midlet.Hello\n")
    jar = os.path.join(folder, "trio.jar")
    with zipfile.ZipFile(os.path.join(d.args.midlets, "hello.jar")) as hello, zipfile.ZipFile(jar, "w") as out:
        out.writestr("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\n" + head + midlets +
                     "MicroEdition-Profile: MIDP-2.0\nMicroEdition-Configuration: CLDC-1.1\n")
        out.writestr("trio.png", png(24, 24, (0xFF, 0x80, 0x00)))
        out.writestr("tests/midlet/Hello.class", hello.read("tests/midlet/Hello.class"))
    with open(os.path.join(folder, "trio.jad"), "w") as f:
        f.write(head + midlets + "MIDlet-Jar-URL: trio.jar\nMIDlet-Jar-Size: %d\n" % os.path.getsize(jar) +
                "MicroEdition-Profile: MIDP-2.0\nMicroEdition-Configuration: CLDC-1.1\n")
    return folder


def install_signed(d):
    """The midprun set's perm suite signed by a test signer that the device
    holds (TrustedThirdParty); its id."""
    folder = os.path.dirname(d.root)
    run = lambda *a: subprocess.run(["openssl"] + list(a), cwd=folder, check=True, capture_output=True)
    run("req", "-x509", "-nodes", "-days", "30", "-subj", "/C=XX/O=Vostel/OU=Test/CN=Vostel Test Signer",
        "-newkey", "rsa:2048", "-keyout", "signer.key", "-out", "signer.pem")
    run("x509", "-in", "signer.pem", "-outform", "DER", "-out", "signer.der")
    jar = os.path.abspath(os.path.join(d.args.midlets, "perm.jar"))
    run("dgst", "-sha1", "-sign", "signer.key", "-out", "perm.sig", jar)
    d.ce("cert", d.root, "add", "my", os.path.join(folder, "signer.der"))
    with open(os.path.join(folder, "signer.der"), "rb") as f:
        der = f.read()
    with open(os.path.join(folder, "perm.sig"), "rb") as f:
        sig = f.read()
    with open(os.path.join(d.args.midlets, "perm.jad")) as f:
        jad = f.read()
    jad += ("MIDlet-Permissions: javax.microedition.io.Connector.http, javax.microedition.io.PushRegistry\n"
            "MIDlet-Certificate-1-1: %s\nMIDlet-Jar-RSA-SHA1: %s\n" %
            (base64.b64encode(der).decode(), base64.b64encode(sig).decode()))
    with open(os.path.join(folder, "perm.jad"), "w") as f:
        f.write(jad)
    shutil.copyfile(jar, os.path.join(folder, "perm.jar"))
    return install(d, "perm", folder)


def case_list_empty(d):
    """No suite: one row "Приложения не установлены" with the default
    icon; the menu's "Приложение" entries are grayed; enter sends nothing,
    and back on the suite level ends the manager and the VM program."""
    d.script()
    d.ams()
    d.announced()
    d.wait(*LIST_IN_FRONT)
    d.menu("right")
    d.screen("list-empty-menu")
    d.key("back", "back", "enter", "back")
    d.wait("--class", "Vostel_AMS", "--gone")
    d.wait("--class", "Vostel_VM", "--gone")
    return d.vm_log().splitlines()


def case_list_levels(d):
    """Three suites, one of three MIDlets with an icon: enter on a suite of
    one MIDlet runs it; on trio it opens the MIDlet level, where the third
    row runs (2 << 16) | id; back returns to the suite level, row 0
    selected. Up on the first row and down on the last move nothing (that
    they leave the menu as it was is the list window's unit case: every
    suite here is the phone's, whose menus are alike)."""
    keypaint = install(d, "keypaint")
    trio = install(d, "trio", make_trio(d))
    install(d, "hello", d.args.midlets)
    d.script("on", "VM_CMD_START_MIDLET", "stop", "on", "VM_CMD_START_MIDLET", "stop")
    d.ams()
    d.announced()
    d.screen("list-suites", *LIST_IN_FRONT)
    d.key("up", "enter")
    d.wait_vm_log(["VM_CMD_START_MIDLET 0x%X 0x0" % keypaint, "do stop"])
    d.wait_trace(["AmsWnd::OnVmNotifyStopMidlet(): state=2\n"])
    d.wait(*LIST_IN_FRONT)
    d.key("down", "enter")
    d.screen("list-midlets", *LIST_IN_FRONT)
    d.key("down", "down", "down", "enter")
    d.wait_vm_log(["VM_CMD_START_MIDLET 0x%X 0x0" % (2 << 16 | trio), "do stop"])
    d.wait_trace(["AmsWnd::OnVmNotifyStopMidlet(): state=2\n"] * 2)
    d.key("back")
    d.screen("list-suites", *LIST_IN_FRONT)
    d.exit_ams()
    return d.vm_log().splitlines()


def case_delete(d):
    """Delete asks first; No keeps the suite, Yes removes it from the
    storage and the list."""
    install(d, "keypaint")
    install(d, "hello", d.args.midlets)
    d.script()
    d.ams()
    d.announced()
    d.wait(*LIST_IN_FRONT)
    d.menu("right", "enter")
    d.screen("delete-question", *BOX_IN_FRONT)
    d.key("soft2")
    d.wait(*LIST_IN_FRONT)
    if len(d.ojmsctl("list").splitlines()) != 2:
        raise Failure("delete: No deleted: " + d.ojmsctl("list"))
    d.menu("right", "enter")
    d.screen("delete-question", *BOX_IN_FRONT)  # its keys shown
    d.key("soft1")
    d.screen("list-after-delete", *LIST_IN_FRONT)
    listed = d.ojmsctl("list")
    if "keypaint" in listed.lower() or "hello" not in listed:
        raise Failure("delete: the storage lists:\n" + listed)
    d.exit_ams()
    return None


def case_download(d):
    """With "DEFAULT_DOWNLOAD_URL" the left soft key opens the browser on
    it (the list without it hides the key: list-suites)."""
    d.ce("reg", d.root, "set", VOSTEL, "DEFAULT_DOWNLOAD_URL", "sz", "http://127.0.0.1:9/get.jad")
    d.script()
    d.ams()
    d.announced()
    d.wait(*LIST_IN_FRONT)
    d.key("soft1")
    d.wait_debug_log(["browse http://127.0.0.1:9/get.jad\n"])
    d.exit_ams()
    return None


def open_list(d):
    """The manager started (fakevm its VM program), its list in front once
    the VM program has announced itself."""
    d.script()
    d.ams()
    d.announced()
    d.wait(*LIST_IN_FRONT)


def perms(d, suite):
    return d.ojmsctl("perms", str(suite)).splitlines()


def mss(d, suite):
    with open(os.path.join(d.root, "Storage", "Vostel", "java", "%d.mss" % suite), "rb") as f:
        return f.read()


def case_dialogs(d):
    """The suite information (176 x 180: name, vendor, version), About
    with the memory figures of "Device\\Memory" in MBytes and the build,
    and the settings: a missing volume shows 4 and is written, right then
    Done stores 5; with "Profile" "Silent" 0 shows grey and Done writes
    nothing."""
    install(d, "keypaint")
    d.ce("reg", d.root, "set", "HKLM\\Device\\Memory", "TotalPhys", "dword", str(64 << 20))
    d.ce("reg", d.root, "set", "HKLM\\Device\\Memory", "AvailPhys", "dword", str(24 << 20))
    open_list(d)
    d.menu("right", "down", "down", "enter")
    d.screen("suite-info", "--foreground", "--title", "Свойства приложения")
    d.key("soft1")
    d.wait(*LIST_IN_FRONT)
    d.menu("down", "down", "enter")
    d.screen("about", "--foreground", "--title", "О программе Java[TM]")
    d.key("soft1")
    d.wait(*LIST_IN_FRONT)
    settings = ("--foreground", "--title", "Настройки Java")
    d.menu("down", "enter")
    d.screen("settings-4", *settings)
    volume = lambda: d.ce("reg", d.root, "get", VOSTEL, "Volume").stdout.strip()
    if volume() != "4":
        raise Failure("dialogs: the missing volume was not written: " + volume())
    d.key("right", "soft1")
    d.wait(*LIST_IN_FRONT)
    if volume() != "5":
        raise Failure("dialogs: right and Done stored " + volume())
    d.ce("reg", d.root, "set", "HKCU\\System\\State", "Profile", "sz", "Silent")
    d.menu("down", "enter")
    d.screen("settings-silent", *settings)
    d.key("right", "soft1")
    d.wait(*LIST_IN_FRONT)
    if volume() != "5":
        raise Failure("dialogs: the silent profile's Done stored " + volume())
    d.exit_ams()
    return None


def case_rules(d):
    """An Untrusted suite's rules: network, auto invocation, local
    connection and user data. Right on network, then OK: its seven
    permissions in mode 4 (Oneshot), their high bits and every other word
    kept; changes then Cancel leave the .mss as it was. On the signed suite
    network and auto invocation both Blanket, then OK: the policy's warning,
    nothing written, the rules still open."""
    suite = install(d, "keypaint")
    signed = install_signed(d)
    open_list(d)
    rules = ("--foreground", "--title", "Правила")
    before = perms(d, suite)
    d.menu("right", "down", "enter")
    d.screen("rules-untrusted", *rules)
    d.key("right", "soft1")
    d.wait(*LIST_IN_FRONT)
    expected = [line[:-1] + "4" if i < 7 else line for i, line in enumerate(before)]
    if perms(d, suite) != expected:
        raise Failure("rules: OK wrote\n%s\nnot\n%s" % ("\n".join(perms(d, suite)), "\n".join(expected)))
    kept = mss(d, suite)
    d.menu("right", "down", "enter")
    d.screen("rules-reopened", *rules)  # network on Oneshot now
    d.key("left", "down", "right")
    d.screen("rules-changed", *rules)
    d.key("soft2")
    d.wait(*LIST_IN_FRONT)
    if mss(d, suite) != kept:
        raise Failure("rules: Cancel changed the .mss")
    before = perms(d, signed)
    d.key("down")
    d.menu("right", "down", "enter")
    d.screen("rules-signed", *rules)
    d.key("left", "down", "left", "soft1")
    d.screen("rules-warning", *BOX_IN_FRONT)
    d.key("soft1")
    d.wait(*rules)
    if perms(d, signed) != before:
        raise Failure("rules: the refused choice was written:\n" + "\n".join(perms(d, signed)))
    d.key("soft2")
    d.wait(*LIST_IN_FRONT)
    d.exit_ams()
    return None


def case_demo(d):
    """The demo suite in the product's VM program: listed; enter runs it
    (@c0); pound twice reaches its Alert (@a0), whose Go leads to its
    TextBox (@t0), whose Done leads to its List (@l0), whose select leads
    to its Form (@f0), whose Quit ends it and the list is back; run again,
    home twice asks the VM's resume question, No stops the MIDlet and the
    list is back."""
    install(d, "demo", d.args.demo)
    d.ams()
    d.announced()
    d.wait(*LIST_IN_FRONT)
    d.key("enter")
    d.wait(*VM_IN_FRONT)
    d.wait_vm_trace(["\n@c0\n"])
    d.key("pound")
    d.wait_vm_trace(["\n@c0\n", "\n@g0\n"])
    d.key("pound")
    d.wait_vm_trace(["\n@c0\n", "\n@g0\n", "\n@a0\n"])
    # The alert's "Go" once its soft key shows.
    d.screen("demo-alert", *VM_IN_FRONT)
    d.key("soft1")
    d.wait_vm_trace(["\n@c0\n", "\n@g0\n", "\n@a0\n", "\n@t0\n"])
    # The TextBox's "Done" once its soft key shows (a key before it finds
    # no command there).
    d.screen("demo-textbox", *VM_IN_FRONT)
    d.key("soft1")
    d.wait_vm_trace(["\n@c0\n", "\n@g0\n", "\n@a0\n", "\n@t0\n", "\n@l0\n"])
    d.key("enter")  # the list's first element
    d.wait_vm_trace(["\n@c0\n", "\n@g0\n", "\n@a0\n", "\n@t0\n", "\n@l0\n", "\n@f0\n"])
    d.screen("demo-form", *VM_IN_FRONT)  # its soft keys shown
    d.key("soft2")
    d.wait_trace(["AmsWnd::OnVmNotifyStopMidlet(): state=2\n"])
    d.screen("demo-list", *LIST_IN_FRONT)
    d.key("enter")
    d.wait(*VM_IN_FRONT)
    d.wait_vm_trace(["\n@c0\n", "\n@f0\n", "\n@c0\n"])
    d.key("home")
    d.wait_vm_trace(["VM Callback: JK_VMEVENT_VMSUSPENDED received\n"])
    d.key("home")
    d.screen("demo-question", *BOX_IN_FRONT)
    d.key("soft2")
    d.wait_trace(["AmsWnd::OnVmNotifyStopMidlet(): state=2\n"] * 2)
    d.no_box_once_still(*LIST_IN_FRONT)
    d.exit_ams()
    return None


def case_found_vm(d):
    """A VM program already running is found by its class and told the
    manager's window (no second VM process); its window is hidden; it
    gets the strings it asks for, a missing one as an empty text."""
    d.reg("Ams_Run_Vm", "dword", 0)
    vm = d.fakevm("on", "VM_CMD_GET_STATE", "ask:1211,ask:9999")
    d.wait("--class", "Vostel_VM")
    d.ams()
    d.wait_vm_log(["VM_CMD_SET_AMS_WINDOW AMS 0x0", "VM_CMD_GET_STATE 0x0 0x0", copydata(RESUME_RU),
                   "WM_COPYDATA 1 0 "])
    d.wait(*LIST_IN_FRONT)
    shown = d.windows("Vostel_VM")
    if len(shown) != 1 or not shown[0].endswith(" hidden"):
        raise Failure("found_vm: the VM window is not hidden: %s" % shown)
    d.exit_ams(vm_ends=False)
    log = d.device_log()
    if log.count("fakevm.exe") + log.count("Vostel_VM.exe") != 1 or "spawn pid %d \\Windows\\fakevm.exe" % vm not in log:
        raise Failure("found_vm: a second VM process was started:\n" + log)
    return d.vm_log().splitlines()


def case_splash(d):
    """State 0 (an install line changes nothing yet): the main window with
    its splash over the whole screen."""
    d.reg("Ams_Run_Vm", "dword", 0)
    d.ams("-I <\\My Documents\\a b.jad>")
    d.wait_trace(["AmsWnd::OnCommandLine() strCmdLine=-I <\\My Documents\\a b.jad>\n"])
    d.screen("splash", "--foreground", "--class", "Vostel_AMS")
    d.exit_ams(vm_ends=False)
    return None


def case_launched_vm(d):
    """"-R 3" on a fresh start: the manager starts the VM program once and
    runs the MIDlet after its announcement, then hides. A second start
    ("-N 4") hands its line over and ends; AMS_LIST_EXIT ends the VM
    program and the manager, and the backlight is let go."""
    d.script()
    d.ams("-R 3")
    d.wait_vm_log(["VM_CMD_GET_STATE 0x0 0x0", "VM_CMD_START_MIDLET 0x3 0x0"])
    d.wait_trace(["OnAmsLoadVmResult(), bResult == 1\n"])
    second = d.ams("-N 4")
    d.exited(second)
    d.wait_trace(["AmsWnd::OnCommandLine() strCmdLine=-R 3\n", "AmsWnd::OnCommandLine() strCmdLine=-N 4\n"])
    ams = d.windows("Vostel_AMS")
    if len(ams) != 1 or not ams[0].endswith(" hidden"):
        raise Failure("launched_vm: not one hidden manager window: %s" % ams)
    if d.device_log().count("\\Windows\\Vostel_VM.exe") != 1:
        raise Failure("launched_vm: not one VM process:\n" + d.device_log())
    d.exit_ams()
    state = d.ce("state", d.root).stdout
    expect_in("launched_vm", state, "cedevice state", ["backlight 0\n"])
    return d.vm_log().splitlines()


def case_launch_fails(d):
    """"Vostel_Dir" names no VM program: the launcher's failure comes back
    as the "Load VM Failed" box, which enter answers."""
    d.ams()
    d.screen("load-vm-failed", "--foreground", "--class", "Dialog")
    d.ce("key", d.root, "enter")
    d.wait(*LIST_IN_FRONT)
    d.wait_trace(["m_RunExeThread.WaitUntilExit(INFINITE)\n", "OnAmsLoadVmResult(), bResult == 0\n"])
    d.exit_ams(vm_ends=False)
    return None


def case_resume_question(d):
    """A paused MIDlet: a second start asks the resume question with the
    suite's name, a third asks nothing more; Yes resumes; after another
    pause No stops it, and the VM's stop brings the list state back."""
    suite = install(d, "keypaint")
    d.script("on", "VM_CMD_START_MIDLET", "suspend", "on", "VM_CMD_RESUME_MIDLET", "resume,suspend",
             "on", "VM_CMD_STOP_MIDLET", "stop")
    d.ams("-R %d" % suite)
    d.wait_vm_log(["VM_CMD_START_MIDLET 0x%X 0x0" % suite, "do suspend"])
    d.exited(d.ams())
    d.screen("resume-question", "--foreground", "--class", "Dialog")
    d.exited(d.ams())
    d.wait_trace(["strCmdLine=\n"] * 2)
    if len(d.boxes()) != 1:
        raise Failure("resume_question: a third start asked again: %s" % d.boxes())
    d.ce("key", d.root, "soft1")  # Yes
    d.wait_vm_log(["VM_CMD_RESUME_MIDLET 0x0 0x0", "do suspend"])
    d.exited(d.ams())
    d.wait("--foreground", "--class", "Dialog")
    d.ce("key", d.root, "soft2")  # No
    d.wait_vm_log(["VM_CMD_STOP_MIDLET 0x0 0x0", "do stop"])
    d.wait_trace(["AmsWnd::OnVmNotifyStopMidlet(): state=2\n"])
    d.wait(*LIST_IN_FRONT)
    d.exit_ams()
    return d.vm_log().splitlines()


def case_run_before_announcement(d):
    """Runs chosen while no VM program has announced itself wait for its
    announcement, and the last choice wins."""
    d.reg("Ams_Run_Vm", "dword", 0)
    d.ams()
    d.wait(*LIST_IN_FRONT)
    for midlet in (5, 6):
        d.ce("post", d.root, "--class", "Vostel_AMS", str(AMS_LIST_RUN_MIDLET), str(midlet), "0")
    d.wait_trace(["AmsWnd::OnAmsListRunMidlet(): Vm is not Loaded\n"] * 2)
    d.fakevm()
    d.wait_vm_log(["VM_CMD_START_MIDLET 0x6 0x0"])
    d.exit_ams(vm_ends=False)
    return d.vm_log().splitlines()


def case_killed_vm(d):
    """The VM program killed during a run: the next "-R 3" finds its window
    gone, starts a new VM program and runs the MIDlet there."""
    d.script()
    d.ams("-R 3")
    d.wait_vm_log(["VM_CMD_START_MIDLET 0x3 0x0"])
    vm = [int(line.split()[2]) for line in d.device_log().splitlines()
          if line.startswith("spawn pid") and line.endswith("\\Windows\\Vostel_VM.exe")]
    os.kill(vm[0], signal.SIGKILL)
    d.wait("--class", "Vostel_VM", "--gone")
    d.exited(d.ams("-R 3"))
    d.wait_vm_log(["VM_CMD_START_MIDLET 0x3 0x0", "VM_CMD_GET_STATE 0x0 0x0", "VM_CMD_START_MIDLET 0x3 0x0"])
    if d.device_log().count("\\Windows\\Vostel_VM.exe") != 2:
        raise Failure("killed_vm: not two VM processes:\n" + d.device_log())
    d.exit_ams()
    return d.vm_log().splitlines()


def case_keypaint(d):
    """KeyPaint in the VM program (the test image's) through the manager:
    its pictures (the VM's own, with the manager's backlight mark in the
    task bar); the VM's own resume question with the manager's text;
    the manager's question when it comes forward over the running MIDlet,
    answered Yes (KeyPaint's picture back) and No (the MIDlet stops, the
    manager in front); after each answer no second box (the VM drops the
    text that comes once it runs)."""
    suite = install(d, "keypaint")
    d.ams("-R %d" % suite)
    d.screen("keypaint-start", *VM_IN_FRONT)
    d.ce("key", d.root, "5")
    d.screen("keypaint-5")
    d.wait_vm_trace(["keypaint 1 5\n"])
    d.ce("key", d.root, "home")
    d.wait_vm_trace(["VM Callback: JK_VMEVENT_VMSUSPENDED received\n"])
    d.ce("key", d.root, "home")
    d.screen("vm-question", *BOX_IN_FRONT)
    d.ce("key", d.root, "soft1")
    d.screen("keypaint-5", *VM_IN_FRONT)
    d.no_box_once_still(*VM_IN_FRONT)
    d.exited(d.ams())
    d.screen("ams-question", *BOX_IN_FRONT)
    d.ce("key", d.root, "soft1")
    d.screen("keypaint-5", *VM_IN_FRONT)
    d.no_box_once_still(*VM_IN_FRONT)
    d.exited(d.ams())
    d.wait(*BOX_IN_FRONT)
    d.ce("key", d.root, "soft2")
    d.wait_trace(["AmsWnd::OnVmNotifyStopMidlet(): state=2\n"])
    d.no_box_once_still(*LIST_IN_FRONT)
    d.exit_ams()
    return None


def language(d, case, uilanguage, lines, text):
    d.ce("reg", d.root, "set", "HKLM\\Device", "UILanguage", "dword", str(uilanguage))
    d.reg("Ams_Run_Vm", "dword", 0)
    d.fakevm("on", "VM_CMD_GET_STATE", "ask:1211")
    d.wait("--class", "Vostel_VM")
    d.ams()
    d.wait_vm_log([copydata(text)])
    d.exit_ams(vm_ends=False)
    expect_in(case, d.trace(), "the manager's trace", lines)
    return None


def case_language_de(d):
    return language(d, "language_de", 0x407,
                    ["User default language ID = 407\n", "Loading %s ...\n" % MUI, "%s loaded Ok\n" % MUI],
                    "Anwendung %s angehalten. Fortsetzen?")


def case_language_missing(d):
    return language(d, "language_missing", 0x407, ["Loading %s ...\n" % MUI,
                                                          "%s load FAILED, err=126\n" % MUI], RESUME_RU)


def case_language_default(d):
    return language(d, "language_default", 0x409, ["Default locale is used = 409\n"], RESUME_RU)


CASES = {name[5:]: fn for name, fn in globals().items() if name.startswith("case_")}
# The cases whose VM program directory holds none.
NO_VM = {"launch_fails"}
# The cases of the VM program (its test image's twin: KeyPaint's natives).
WITH_VM = {"keypaint"}
# The cases of the product's VM program.
PRODUCT_VM = {"demo"}


def run_case(args, case):
    workdir = tempfile.mkdtemp(prefix="ams-")
    d = None
    try:
        links = ["%s=%s" % (MUI, args.mui)] if case == "language_de" else []
        d = Device(args, workdir, case, "\\Temp" if case in NO_VM else "\\Windows", links,
                   "Vostel_VM-itest" if case in WITH_VM else "Vostel_VM" if case in PRODUCT_VM else "fakevm")
        lines = CASES[case](d)
        if lines is not None:
            compare(args, case, lines)
        status = d.stop()
        if status != 0:
            raise Failure("cedevice batch: exit %d" % status)
        print("ams %s: ok" % case)
        return True
    except Failure as e:
        print("ams %s: FAILED\n%s" % (case, e))
        if d is not None:
            print("--- device.log ---\n" + d.ce("log", d.root, check=False).stdout[-3000:])
            print("--- debug.log ---\n" + d.ce("log", d.root, "--debug", check=False).stdout[-3000:])
            for name, read in (("the manager's trace", d.trace), ("the VM's trace", d.vm_trace)):
                try:
                    print("--- %s ---\n%s" % (name, read()[-3000:]))
                except OSError:
                    pass
        return False
    finally:
        if d is not None:
            d.stop()
        shutil.rmtree(workdir, ignore_errors=True)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("cases", nargs="*", help="of: " + " ".join(sorted(CASES)))
    p.add_argument("--bin", required=True)
    p.add_argument("--ojmsctl", required=True)
    p.add_argument("--suites", required=True)
    p.add_argument("--midlets", required=True)
    p.add_argument("--demo", required=True)
    p.add_argument("--golden", required=True)
    p.add_argument("--mui", required=True)
    args = p.parse_args()
    unknown = [case for case in args.cases if case not in CASES]
    if unknown:
        p.error("unknown case: " + " ".join(unknown))
    failed = [case for case in (args.cases or sorted(CASES)) if not run_case(args, case)]
    if failed:
        print("ams: FAILED: " + " ".join(failed))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
