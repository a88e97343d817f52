#!/usr/bin/env python3
"""Sentrel through SentrelLib (sentrelcli) on device roots served by the
device server, with a loopback SMS centre on an ephemeral port.

    sentrel_device_test.py BIN PEER exports|kills

`exports` goes through every export, two-device traffic, push ports, alarms
and launches; `kills` kills Sentrel amid registrations and a client amid
receptions. Each check names itself when it fails. Waits are bounded polls
of a condition, bounded generously for a loaded machine. The cedevice
commands go to one `cedevice batch` (a process each would cost the check
most of its time under the sanitizers); its end, leak check included, is a
check too. The device roots hold no root certificate: nothing here uses
one."""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "support"))
from cedevice_batch import CeDeviceBatch  # noqa: E402

BIN = sys.argv[1]
PEER = sys.argv[2]  # wap_test_peer
SCENARIO = sys.argv[3]
LIMIT = 120.0  # seconds: the bound of every wait for a condition
STORE_KEY = "HKCU\\Software\\Quennet\\Sentrel"
failures = []
batch = None  # every cedevice command of the check goes to it


def check(name, ok, detail=""):
    if not ok:
        failures.append(name)
        print("FAIL %s %s" % (name, detail))
    return ok


def same(name, got, expected):
    """Compares two lists of lines, naming the first that differs."""
    if got == expected:
        return True
    for i, (g, e) in enumerate(zip(got, expected)):
        if g != e:
            return check(name, False, "line %d: got %r, expected %r" % (i, g, e))
    return check(name, False, "%d lines, expected %d (first extra: %r)" % (
        len(got), len(expected), (got[len(expected):] or expected[len(got):])[:1]))


def env_of(root):
    env = dict(os.environ, CE_ROOT=root)
    env.pop("CE_MODULE", None)
    return env


def cli(root, *args, stdin=None):
    p = subprocess.run([os.path.join(BIN, "sentrelcli")] + list(args), env=env_of(root), capture_output=True,
                       text=True, timeout=600, input=stdin)
    return p.stdout


def cli_process(root, *args):
    return subprocess.Popen([os.path.join(BIN, "sentrelcli")] + list(args), env=env_of(root),
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)


def answer(root, *args):
    out = cli(root, *args)
    m = re.match(r"answer (-?\d+)", out)
    return int(m.group(1)) if m else out


def cedevice(*args):
    """One command of the check's cedevice batch (started by main)."""
    return batch.run(*args)


def until(condition, limit=LIMIT):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.05)
    return False


def log_text(root):
    try:
        with open(os.path.join(root, "Temp", "sentrel.txt"), "rb") as f:
            return f.read().decode("utf-16-le", "replace")
    except OSError:
        return ""


def wait_window(root, cls, title, *more):
    return cedevice("wait", root, "--class", cls, "--title", title, "--timeout", str(int(LIMIT * 1000)),
                    *more).returncode == 0


def window_count(root, cls, title):
    return cedevice("windows", root).stdout.count('%s "%s"' % (cls, title))


def daemon_pid(root):
    """The pid of the device's Sentrel, or None."""
    for line in cedevice("windows", root).stdout.splitlines():
        if "SentrelClass" in line:
            return int(line.split()[1])
    return None


def kill_daemon(root):
    pid = None

    def found():
        nonlocal pid
        pid = daemon_pid(root)
        return pid is not None

    if not check("a daemon to kill", until(found)):
        return
    os.kill(pid, signal.SIGKILL)


def start_daemon(root):
    """Starts Sentrel unless it runs, and waits for its window: for checks
    after kills that are not about SentrelLib starting it."""
    if daemon_pid(root) is None:
        cedevice("run", root, "\\Windows\\Sentrel.exe")
    return check("Sentrel runs", wait_window(root, "SentrelClass", "Sentrel"))


def device_log(root, debug=False):
    """The device server's log, read where `cedevice log [--debug]` reads
    it: the counts and polls of it start no process."""
    try:
        with open(os.path.join(root, ".ce", "debug.log" if debug else "device.log"), encoding="utf-8",
                  errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def spawns(root, module):
    """How many times the device started `module`."""
    return sum(1 for line in device_log(root).splitlines() if line.startswith("spawn pid ") and line.endswith(module))


def message_files(root):
    return sorted(n for n in os.listdir(os.path.join(root, "Temp")) if re.fullmatch(r"\d{5}", n))


def registry(root):
    """Sentrel's store: {sub-key name: {value name: "type:text"}}."""
    keys = {}
    current = None
    for line in cedevice("reg", root, "export", STORE_KEY).stdout.splitlines():
        m = re.fullmatch(r"\[HKCU\\Software\\Quennet\\Sentrel\\(.+)\]", line)
        if m:
            current = keys.setdefault(m.group(1), {})
        elif current is not None and "=" in line:
            name, value = line.split("=", 1)
            current[name] = value
    return keys


def port_values(module, command_line):
    return {"ModuleToRun": "sz:" + module, "CmdLine": "sz:" + command_line, "SenderFilter": "sz:*",
            "OtherInfo": "sz:"}


def received(source, texts):
    """sentrelcli's lines for messages `texts` from `source`."""
    lines = []
    for text in texts:
        lines += ["answer 1", "from %s %s" % (source, text.encode().hex())]
    return lines


def centre_log(work):
    with open(os.path.join(work, "smsc.log")) as f:
        return f.read()


def init_devices(work, address, phones):
    roots = []
    marker = "\\Windows\\marker.exe=" + os.path.join(BIN, "cemarker")
    for name, phone in phones:
        root = os.path.join(work, name)
        check("init " + name, cedevice("init", root, "--no-host-roots", "--phone", phone, "--smsc", address,
                                                  "--link", marker).returncode == 0)
        roots.append(root)
    return roots


def exports(work, address):
    a, b, c, d = init_devices(work, address, (("a", "+15550001"), ("b", "+15550002"), ("c", "+15550003"),
                                              ("d", "+15550004")))
    link = os.path.join(c, "Windows", "Sentrel.exe")
    check("Sentrel link", os.path.islink(link))

    # Without the daemon program every export answers -1 and leaves no file;
    # with it the first call succeeds. A marker keeps C's server, which
    # would otherwise end after each refused call and start for the next.
    cedevice("run", c, "\\Windows\\marker.exe", "keeper")
    check("C's keeper starts", wait_window(c, "Marker", "keeper"))
    target = os.readlink(link)
    os.unlink(link)
    for args in (["freeport"], ["open", "5000"], ["close", "5000"], ["check", "5000"], ["recv", "5000"],
                 ["send", "5000", "+15550001", "5000", "x"], ["sendfinished", "5000"],
                 ["pushreg", "6000", "m", "c"], ["pushunreg", "6000"], ["pushlist"], ["pushargs", "6000"],
                 ["alarm", "0", "m"], ["launch", "1", "m"]):
        got = answer(c, *args)
        check("no daemon: " + args[0], got == -1, repr(got))
    check("no daemon: no files", message_files(c) == [], message_files(c))
    os.symlink(target, link)
    got = answer(c, "freeport")
    check("the daemon back: the first call succeeds", got == 65534, repr(got))

    table = [
        ("open 0", ["open", "0"], -3),
        ("open 5000", ["open", "5000"], 1),
        ("open 5000 again", ["open", "5000"], -15),
        ("close 5001", ["close", "5001"], -5),
        ("check 5000", ["check", "5000"], -12),
        ("recv 5000", ["recv", "5000"], -12),
        ("free port", ["freeport"], 65534),
        ("push-register a held port", ["pushreg", "5000", "m", "c"], -15),
        ("send on a closed port", ["send", "5002", "+15550002", "5000", "x"], -5),
        ("unregister unknown", ["pushunreg", "7000"], -5),
        ("push-args unknown", ["pushargs", "7000"], -16),
    ]
    for name, args, expected in table:
        got = answer(a, *args)
        check(name, got == expected, repr(got))
    check("no request files left", message_files(a) == [], message_files(a))

    # Another process holds 65534 by WapOpen: the free port is 65533, and a
    # hundred opens of 65534 each answer -3 and leave Sentrel's threads.
    holder = subprocess.Popen([PEER, a, "+15550001", address, "hold", "65534"], stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE, text=True)
    check("peer holds 65534", holder.stdout.readline().strip() == "ready")
    got = answer(a, "freeport")
    check("free port while 65534 is held", got == 65533, repr(got))
    tasks = os.path.join("/proc", str(daemon_pid(a)), "task")
    threads = len(os.listdir(tasks))
    out = cli(a, "repeat", "100", "open", "65534")
    check("100 opens of a held port", out == "answer -3\n" * 100, out[:60])
    check("Sentrel's thread count after 100 refused opens", len(os.listdir(tasks)) == threads,
          "%d, was %d" % (len(os.listdir(tasks)), threads))
    holder.communicate("")

    for text, code in (("SentrelError_Succeeded", 1), ("SentrelError_WapSendNotFinished", 0),
                       ("SentrelError_AlarmListIsFull", -23), ("Unknown errCode=5", 5)):
        got = cli(a, "error", str(code)).strip()
        check("error string %d" % code, got == text, got)

    check("close 5000", answer(a, "close", "5000") == 1)
    for port in ("5000", "5001"):
        check("push-register " + port, answer(a, "pushreg", port, "\\Windows\\marker.exe", "-N", "7") == 1)
    out = cli(a, "pushlist")
    check("push list", out == "answer 1\nports sms://:5000,sms://:5001\n", repr(out))
    out = cli(a, "pushargs", "5000")
    check("push args", out == "answer 1\nargs \\Windows\\marker.exe|-N 7|*|\n", repr(out))

    far = int(time.time() * 1000) + 3600 * 1000
    out = cli(a, "repeat", "100", "alarm", str(far), "m")
    check("100 alarms", out == "answer 1\n" * 100, out)
    check("alarm 101", answer(a, "alarm", str(far), "m") == -23)
    keys = sorted(k for k in registry(a) if k.startswith("Alarm"))
    check("alarm keys", keys == ["Alarm%02d" % i for i in range(100)], keys[:3])
    check("no request files after the push requests", message_files(a) == [], message_files(a))

    # B sends "hi" from its port 7000 to A's port 6000 (opened by a client),
    # then 200 more that A's reader takes as they come.
    check("open 6000", answer(a, "open", "6000") == 1)
    check("B opens 7000", answer(b, "open", "7000") == 1)
    check("B sends", answer(b, "send", "7000", "+15550001", "6000", "hi") == 1)
    check("B's send is made", until(lambda: answer(b, "sendfinished", "7000") == 1))
    check("A has the message", until(lambda: answer(a, "check", "6000") == 1))
    out = cli(a, "recv", "6000")
    check("A receives hi", out == "answer 1\nfrom +15550002:7000 6869\n", repr(out))
    check("received once", answer(a, "check", "6000") == -12)
    reader = cli_process(a, "recv", "6000", "200")
    out = cli(b, "send", "7000", "+15550001", "6000", "d", "200")
    check("B sends 200", out == "answer 1\n" * 200, out[:60])
    got = reader.communicate("", timeout=600)[0].splitlines()
    same("A receives 200 once each, in order", got, received("+15550002:7000", ["d%03d" % i for i in range(200)]))
    check("B's 200 sends are made", until(lambda: answer(b, "sendfinished", "7000") == 1))
    check("nothing more for A", answer(a, "check", "6000") == -12)

    # Client check: a client killed while it holds a port has it closed by
    # the timer; one whose open failed leaves the holder's port alone.
    holder = cli_process(a, "hold", "5002")
    check("hold 5002", holder.stdout.readline().strip() == "answer 1")
    loser = cli_process(a, "hold", "5002")
    check("second hold of 5002", loser.stdout.readline().strip() == "answer -15")
    other = cli_process(a, "hold", "5003")
    check("hold 5003", other.stdout.readline().strip() == "answer 1")
    loser.kill()
    loser.wait()
    check("the failed opener's window goes",
          until(lambda: (" %d " % loser.pid) not in cedevice("windows", a).stdout))
    other.kill()
    other.wait()
    # The timer round that notices 5003's client came after the failed
    # opener had gone.
    check("client check of 5003", until(lambda: "CheckClientExist: delete port=5003" in log_text(a)))
    check("the holder keeps 5002", answer(a, "open", "5002") == -15)
    holder.kill()
    holder.wait()
    check("client check of 5002", until(lambda: "CheckClientExist: delete port=5002" in log_text(a)))
    check("open 5002 after its client went", answer(a, "open", "5002") == 1)

    # Each datagram on B's push port starts one marker, and is received.
    check("B push 6000", answer(b, "pushreg", "6000", "\\Windows\\marker.exe", "-N", "7") == 1)
    values = registry(b).get("6000")
    check("B's push key holds the four values", values == port_values("\\Windows\\marker.exe", "-N 7"), values)
    markers = spawns(b, "\\Windows\\marker.exe")
    out = cli(a, "send", "6000", "+15550002", "6000", "push", "3")
    check("A sends 3 to B's push port", out == "answer 1\n" * 3, out)
    check("A's sends are made", until(lambda: answer(a, "sendfinished", "6000") == 1))
    check("three markers start", until(lambda: window_count(b, "Marker", "-N 7") == 3),
          cedevice("windows", b).stdout)
    check("B opens its push port", answer(b, "open", "6000") == 1)
    got = cli(b, "recv", "6000", "3").splitlines()
    same("B receives the three", got, received("+15550001:6000", ["push000", "push001", "push002"]))
    check("one marker per datagram", spawns(b, "\\Windows\\marker.exe") - markers == 3,
          spawns(b, "\\Windows\\marker.exe") - markers)

    # B's daemon killed: the centre stores what A sends to B's push port;
    # the next call on B restarts the daemon, which opens the port again,
    # starts the marker and receives the datagram.
    kill_daemon(b)
    check("B's daemon gone", until(lambda: daemon_pid(b) is None))
    check("A sends while B's daemon is down", answer(a, "send", "6000", "+15550002", "6000", "late") == 1)
    check("A's send is made", until(lambda: answer(a, "sendfinished", "6000") == 1))
    check("the centre stores it", until(lambda: "unanswered +15550002:6000, stored" in centre_log(work)))
    markers = spawns(b, "\\Windows\\marker.exe")
    check("B restarted", answer(b, "open", "6000") == 1)
    out = cli(b, "recv", "6000", "1")
    check("B receives the stored message", out == "answer 1\nfrom +15550001:6000 6c617465\n", repr(out))
    check("the stored message starts one marker", spawns(b, "\\Windows\\marker.exe") - markers == 1,
          spawns(b, "\\Windows\\marker.exe") - markers)

    # An alarm a second ahead starts its program once and its key goes; one
    # ten minutes late goes unlaunched.
    markers = spawns(b, "\\Windows\\marker.exe")
    now = int(time.time() * 1000)
    check("late alarm on B", answer(b, "alarm", str(now - 600 * 1000), "\\Windows\\marker.exe", "late") == 1)
    check("alarm on B", answer(b, "alarm", str(now + 1000), "\\Windows\\marker.exe", "alarm") == 1)
    check("the alarm's marker starts", wait_window(b, "Marker", "alarm"))
    check("the alarms' keys go", until(lambda: not any(k.startswith("Alarm") for k in registry(b))))
    check("one marker for two alarms", spawns(b, "\\Windows\\marker.exe") - markers == 1,
          spawns(b, "\\Windows\\marker.exe") - markers)
    check("no marker for the late alarm", window_count(b, "Marker", "late") == 0)

    # Ending a marker's window and starting a new one.
    hwnd = cedevice("wait", b, "--class", "Marker", "--title", "alarm").stdout.strip()
    check("launch", answer(b, "launch", hwnd, "\\Windows\\marker.exe", "second") == 1)
    check("the new marker starts", wait_window(b, "Marker", "second"))
    check("the old one went", wait_window(b, "Marker", "alarm", "--gone"))

    # Four clients at once on a fresh device: one daemon answers them all.
    clients = [subprocess.Popen([os.path.join(BIN, "sentrelcli"), "open", str(5000 + i)], env=env_of(d),
                                stdout=subprocess.PIPE, text=True) for i in range(4)]
    outs = [p.communicate(timeout=600)[0] for p in clients]
    check("four clients at once", outs == ["answer 1\n"] * 4, outs)
    windows = cedevice("windows", d).stdout
    check("one daemon for four clients", windows.count("SentrelClass") == 1, windows)

    # A window that ignores WM_DESTROY: the launch waits 5 s for it.
    cedevice("run", b, "\\Windows\\marker.exe", "--stay x")
    check("the staying marker starts", wait_window(b, "Marker", "--stay x"))
    hwnd = cedevice("wait", b, "--class", "Marker", "--title", "--stay x").stdout.strip()
    start = time.monotonic()
    check("launch over a staying window", answer(b, "launch", hwnd, "\\Windows\\marker.exe", "fourth") == 1)
    check("the new marker after the staying one", wait_window(b, "Marker", "fourth"))
    check("not before 5 s", time.monotonic() - start >= 5.0, time.monotonic() - start)
    check("the staying marker stays", wait_window(b, "Marker", "--stay x"))

    # A second Sentrel brings the first forward and ends with 0.
    pid = cedevice("run", a, "\\Windows\\Sentrel.exe").stdout.split()[-1]
    check("second instance", until(lambda: "ActivatePreviousInstance() failed" in device_log(a, debug=True)))
    check("second instance ends with 0", until(lambda: ("exit pid %s status 0" % pid) in device_log(a)),
          device_log(a))
    windows = cedevice("windows", a).stdout
    check("one SentrelClass window", windows.count("SentrelClass") == 1, windows)


def registrations_killed(a):
    """Sentrel killed three times amid a loop of 40 push registrations."""
    module = "\\Windows\\marker.exe"
    ports = list(range(8000, 8040))
    loop = cli_process(a, "pacedpushreg", "%d-%d" % (ports[0], ports[-1]), module, "loop")
    answers = []
    for i in range(len(ports)):
        loop.stdin.write("\n")
        loop.stdin.flush()
        if i in (8, 18, 28):
            kill_daemon(a)  # amid the call, or just before it
        line = loop.stdout.readline()
        answers.append(int(line.split()[1]) if line.startswith("answer ") else line)
    loop.stdin.close()
    loop.wait()
    check("40 registrations answered", len(answers) == 40, len(answers))
    check("answers are 1 or -1", set(answers) <= {1, -1}, answers)
    start_daemon(a)  # the loop's last call may have found no daemon
    out = cli(a, "pushlist")
    check("push list after the kills", out.startswith("answer 1\nports "), out)
    listed = sorted(int(p) for p in re.findall(r"sms://:(\d+)", out))
    keys = {int(k): v for k, v in registry(a).items() if k.isdigit()}
    whole = port_values(module, "loop")
    answered = [port for port, got in zip(ports, answers) if got == 1]
    check("registrations answered 1 are whole", all(keys.get(p) == whole for p in answered),
          [p for p in answered if keys.get(p) != whole])
    check("no key lacks a value", all(v == whole for v in keys.values()),
          {k: v for k, v in keys.items() if v != whole})
    check("registered ports are held again", listed == sorted(keys), (listed, sorted(keys)))
    check("no request file left by the kills", message_files(a) == [], message_files(a))

    # An incomplete key: deleted when Sentrel starts.
    kill_daemon(a)
    check("the daemon went", until(lambda: daemon_pid(a) is None))
    for name, value in (("ModuleToRun", module), ("CmdLine", "x")):
        check("incomplete key: " + name,
              cedevice("reg", a, "set", STORE_KEY + "\\8999", name, "sz", value).returncode == 0)
    start_daemon(a)
    got = answer(a, "pushargs", "8999")
    check("push-args of the incomplete key", got == -16, got)
    check("the incomplete key is deleted at start", "8999" not in registry(a))
    check("the deletion is logged",
          until(lambda: "PushReg::LoadListeners(): interrupted registration 8999 deleted" in log_text(a)))


_samples = {}


def stalled(pid):
    """Whether `pid`'s main thread sleeps and switched no more since the
    last look."""
    try:
        with open("/proc/%d/task/%d/status" % (pid, pid)) as f:
            status = f.read()
    except OSError:
        return True
    now = (re.search(r"State:\s+S", status) is not None, re.findall(r"ctxt_switches:\s+(\d+)", status))
    before = _samples.get(pid)
    _samples[pid] = now
    return now[0] and before == now


def record_payload(path):
    """The source and payload of a whole message file, or None."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 288 or len(data) != 288 + int.from_bytes(data[284:288], "little"):
        return None
    source = data[16:144].decode("utf-16-le").split("\0")[0]
    return source, data[288:].decode("latin-1")


def reader_killed(a, b):
    """A reading client killed amid 300 receptions, another reading on."""
    texts = ["r%03d" % i for i in range(300)]
    check("A opens 6000", answer(a, "open", "6000") == 1)
    check("B opens 7000", answer(b, "open", "7000") == 1)
    out = cli(b, "send", "7000", "+15550001", "6000", "r", "300")
    check("B sends 300", out == "answer 1\n" * 300, out[:60])
    check("B's sends are made", until(lambda: answer(b, "sendfinished", "7000") == 1))

    reader = cli_process(a, "recv", "6000", "paced")
    reader.stdin.write("\n" * 150)
    reader.stdin.flush()
    first = [reader.stdout.readline().rstrip("\n") for _ in range(450)]
    same("the first reader's 150", [l for l in first if l != "asking"], received("+15550002:7000", texts[:150]))
    # With the daemon stopped the reader cannot get past its request: it is
    # killed before sending it or while waiting for the answer.
    pid = daemon_pid(a)
    os.kill(pid, signal.SIGSTOP)
    try:
        reader.stdin.write("\n")
        reader.stdin.flush()
        check("the reader asks again", reader.stdout.readline() == "asking\n")
        # Most likely its request is queued for the daemon once the reader
        # stays blocked; if not, it dies before sending, as valid a case.
        until(lambda: stalled(reader.pid))
        reader.kill()
        rest = reader.communicate()[0]
    finally:
        os.kill(pid, signal.SIGCONT)
    check("the killed reader got no answer", rest == "", repr(rest))
    # Any later request is answered after the dead reader's.
    check("A answers again", answer(a, "check", "6000") == 1)
    files = message_files(a)
    check("at most one message file", len(files) <= 1, files)
    filed = []
    for name in files:
        record = record_payload(os.path.join(a, "Temp", name))
        check("the message file is whole", record is not None and record[0] == "+15550002", record)
        if record is not None:
            filed.append(record[1])
    out = cli(a, "recv", "6000", str(300 - 150 - len(filed))).splitlines()
    taken = [bytes.fromhex(l.split()[-1]).decode() for l in out if l.startswith("from +15550002:7000 ")]
    same("every message once: read, or whole in the file", texts[:150] + filed + taken, texts)
    check("nothing more", answer(a, "check", "6000") == -12)


def kills(work, address):
    a, b, c = init_devices(work, address, (("a", "+15550001"), ("b", "+15550002"), ("c", "+15550003")))
    registrations_killed(c)
    reader_killed(a, b)


def main():
    global batch
    batch = CeDeviceBatch(os.path.join(BIN, "cedevice"))
    work = tempfile.mkdtemp(prefix="sentrel_dev")
    centre = subprocess.Popen([os.path.join(BIN, "smsc"), "serve", "--listen", "127.0.0.1:0", "--log",
                               os.path.join(work, "smsc.log")], stdout=subprocess.PIPE, text=True)
    try:
        address = centre.stdout.readline().split()[-1]
        {"exports": exports, "kills": kills}[SCENARIO](work, address)
    finally:
        for name in sorted(os.listdir(work)):
            if os.path.isdir(os.path.join(work, name)):
                cedevice("stop", os.path.join(work, name))
        centre.kill()
        centre.wait()
        shutil.rmtree(work, ignore_errors=True)
        # Its end, the sanitizers' leak check included, counts as a lone
        # command's would have.
        check("cedevice batch ends", batch.close() == 0)
    if failures:
        print("%d checks failed" % len(failures))
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
