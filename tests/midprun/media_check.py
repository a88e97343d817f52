#!/usr/bin/env python3
"""The media MIDlets under midprun --audio DIR: each case's console lines
(without the events and the result) must equal its section of GOLDEN
(sections apart by "--" lines), and what the run captured must hold what
the MIDlet played: the WAV frames as Python's wave reads them, the MIDI
messages at mido's times, the tone sequence's notes and volumes as
tone_reference reads them, single tones, device volumes, and every device
closed. The runs use the real clock: times are checked only where a loaded
machine cannot change them (the MIDI file's frames, which the sequencer
stamps from the file; single tones' lengths are left to the manual clock).
The http case plays the media files from a loopback server (the network
tests' netserver.py routes, in this process) named in its JAD; its
captures must equal wave's reading of what http.client gets from the same
routes.

Usage: media_check.py MIDPRUN MIDLETS-DIR GOLDEN TONE-REFERENCE-DIR [CASE...]
"""
import functools
import http.client
import io
import os
import re
import subprocess
import sys
import tempfile
import threading
import urllib.parse
import wave

import mido

MIDPRUN, MIDLETS, GOLDEN, REFERENCE_DIR = sys.argv[1:5]
sys.path.insert(0, REFERENCE_DIR)
import tone_reference  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "net"))
import netserver  # noqa: E402

MEDIA = os.path.join(MIDLETS, "media")
RATE = 44100


def frames(path):
    """The frames and (channels, width, rate) of a WAV file or stream."""
    with wave.open(path, "rb") as w:
        return w.readframes(w.getnframes()), w.getparams()[:3]


def source(name):
    return frames(os.path.join(MEDIA, name))


def messages(path):
    """(frame, status, data1, data2) of each message line of a midi-N.log."""
    out = []
    with open(path) as f:
        for line in f:
            frame, word = line.split()[:2]
            if word == "tempo":
                continue
            m = int(word, 16)
            out.append((int(frame), m & 0xFF, (m >> 8) & 0xFF, (m >> 16) & 0xFF))
    return out


def devices(capture):
    with open(os.path.join(capture, "devices.log")) as f:
        return f.read().splitlines()


def all_closed(capture):
    opened, closed = set(), set()
    for line in devices(capture):
        words = line.split()
        if len(words) > 1 and words[1] == "open":
            opened.add(words[0])
        elif len(words) > 1 and words[1] == "close":
            closed.add(words[0])
    if not opened or opened != closed:
        return "devices opened %s, closed %s" % (sorted(opened), sorted(closed))
    return None


def played(capture):
    """The frames and format of each PCM capture with data, in open order
    (the checks before each player open devices that play nothing)."""
    names = sorted((n for n in os.listdir(capture) if re.match(r"wave-\d+\.wav$", n)),
                   key=lambda n: int(n[5:-4]))
    return [(n,) + frames(os.path.join(capture, n)) for n in names if frames(os.path.join(capture, n))[0]]


def first_difference(got, want):
    return next((i for i in range(min(len(got), len(want))) if got[i] != want[i]), min(len(got), len(want)))


def check_wav(capture, console):
    m8, m8_format = source("m8.wav")
    s16, s16_format = source("s16.wav")
    got = played(capture)
    if [g[2] for g in got] != [m8_format, s16_format, m8_format]:
        return "captures %s" % [(g[0], g[2]) for g in got]
    # The mono data whole; from 250,000 µs the player starts on the whole
    # second (the data's start) and writes the 250 ms left.
    for (name, data, _), want in [(got[0], m8), (got[2], m8[:len(m8) // 2])]:
        if data != want:
            return "%s: %d bytes, want %d; first difference at byte %d" % (
                name, len(data), len(want), first_difference(data, want))
    # The stereo data twice; the player counts whole milliseconds of 88
    # bytes (88.2 a millisecond), so each pass may end less than 1 ms early.
    name, data, _ = got[1]
    half = len(data) // 2
    if data[:half] != data[half:] or data[:half] != s16[:half] or len(s16) - half >= 89 * 4 // 4:
        return "%s: %d bytes of %d twice; first difference at byte %d" % (
            name, len(data), len(s16), first_difference(data[:half], s16[:half]))
    return all_closed(capture)


def check_midi(capture, console):
    midi = mido.MidiFile(os.path.join(MEDIA, "tempo.mid"))
    want, at = [], 0.0
    for msg in midi:
        at += msg.time
        if not msg.is_meta:
            want.append((at, msg.bytes()))
    got = [m for m in messages(os.path.join(capture, "midi-0.log")) if m[1] & 0xF0 in (0x80, 0x90, 0xC0)]
    if [bytes(m[1:1 + len(b)]) for m, (_, b) in zip(got, want)] != [bytes(b) for _, b in want] or len(got) < len(want):
        return "midi-0.log messages %s, want %s" % (got, want)
    first = got[0][0]
    for (frame, *_), (time, data) in zip(got, want):
        if abs((frame - first) - time * RATE) > 1:
            return "message %s at frame %d, want %.1f" % (data, frame - first, time * RATE)
    duration = int(next(line for line in console if line.startswith("m duration ")).split()[2])
    if abs(duration - midi.length * 1e6) > 1000:
        return "duration %d, mido %.0f" % (duration, midi.length * 1e6)
    return all_closed(capture)


def check_tone(capture, console):
    sequence = bytes(b & 0xFF for b in [-2, 1, -3, 60, -4, 64, -5, 0, 60, 4, 62, 4, -6, 0, -7, 0, -8, 50,
                                        -9, 2, 64, 4, -1, 4, -7, 0, -1, 32])
    want = [(note, volume * 127 // 100) for note, volume, *_ in tone_reference.events(sequence) if note >= 0]
    # The first player plays the sequence at the normal rate, the second at
    # twice the rate (each through a device of its own).
    for name in ("midi-0.log", "midi-1.log"):
        got, volume, on = [], None, None
        for _, status, d1, d2 in messages(os.path.join(capture, name)):
            if status & 0xF0 == 0xB0 and d1 == 7:
                volume = d2
            elif status & 0xF0 == 0x90 and d2 > 0:
                if on is not None:
                    return "%s: note %d on before note %d off" % (name, d1, on)
                got.append((d1, volume))
                on = d1
            elif (status & 0xF0 == 0x80 or status & 0xF0 == 0x90) and d1 == on:
                on = None
        if got != want:
            return "%s: notes and volumes %s, want %s" % (name, got, want)
    return all_closed(capture)


def check_play_tone(capture, console):
    for name in sorted(os.listdir(capture)):
        if not re.match(r"midi-\d+\.log$", name):
            continue
        got = messages(os.path.join(capture, name))
        # Each note on with the volumes and programs set since the note on
        # before it: the player that the MIDlet starts next loads its
        # channel, the tones' channel 0 too, from the VM's thread while the
        # playback thread may still be sending the last tone, so the
        # player's volume can land between that tone's volume and its note.
        notes, volumes, programs = [], [], []
        for i, (frame, status, d1, d2) in enumerate(got):
            if status & 0xF0 == 0xB0 and d1 == 7:
                volumes.append(d2)
            elif status & 0xF0 == 0xC0:
                programs.append(d1)
            elif status & 0xF0 == 0x90 and d2 > 0:
                notes.append((d1, d2, volumes, programs, frame, i))
                volumes, programs = [], []
        if [n[0] for n in notes] != [69, 72, 74]:
            continue
        # Volumes 100, 150 and -5: 127, 127 and 0; program 0, velocity 127.
        wanted = [127, 127, 0]
        if [(n[1], want in n[2], 0 in n[3]) for n, want in zip(notes, wanted)] != [(127, True, True)] * 3:
            return "%s: (velocity, volumes, programs) %s" % (name, [n[1:4] for n in notes])
        on = notes[0]
        off = next((m for m in got[on[5] + 1:] if m[2] == 69 and (m[1] & 0xF0 == 0x80 or m[3] == 0)), None)
        # The log stamps a message with the mixer frame that applied it: a
        # starved mixer applies the note's on and off in one block, so its
        # length is checked under the manual clock (single_tone_test), here
        # only that it ends.
        if off is None:
            return "%s: note 69 never ends" % name
        return None
    return "no midi log with notes 69, 72, 74"


def check_volume(capture, console):
    # The played device: 127 at the load, then levels 50, mute, 50 again,
    # 100, 0 and 50, each sent as (level x 127 + 50) / 100.
    want = ["0xfe00fe00", "0x80008000", "0x00000000", "0x80008000", "0xfe00fe00", "0x00000000", "0x80008000"]
    by_device = {}
    for line in devices(capture):
        words = line.split()
        if len(words) == 3 and words[1] == "volume":
            by_device.setdefault(words[0], []).append(words[2])
    if want not in by_device.values():
        return "device volumes %s, want %s" % (by_device, want)
    return all_closed(capture)


def check_suspend(capture, console):
    # Before the suspension the data from the start; after the resumption
    # again from the start (the player resumes on the whole second of the
    # position it had written, here 0) for what was left from that
    # position, which is at least what the first device consumed.
    m8, m8_format = source("m8.wav")
    got = played(capture)
    if not got or any(fmt != m8_format or data != m8[:len(data)] for _, data, fmt in got):
        return "captures %s are not prefixes of the data" % [(n, len(d)) for n, d, _ in got]
    if sum(len(data) for _, data, _ in got) > len(m8):
        return "captures %s hold more than the data" % [(n, len(d)) for n, d, _ in got]
    return all_closed(capture)


@functools.lru_cache(maxsize=None)
def media_server():
    """The base URL of a loopback server of the media files, started once."""
    server = netserver.HttpServer(0, MEDIA)
    threading.Thread(target=server.serve, daemon=True).start()
    return "http://%s:%d/" % (netserver.LOOPBACK, server.port)


def fetched(route):
    url = urllib.parse.urlsplit(media_server() + route)
    client = http.client.HTTPConnection(url.hostname, url.port, timeout=30)
    try:
        client.request("GET", url.path)
        return frames(io.BytesIO(client.getresponse().read()))
    finally:
        client.close()


def check_http(capture, console):
    got = played(capture)
    want = [fetched("files/m8.wav"), fetched("chunked/s16k.wav")]
    if [g[2] for g in got] != [w[1] for w in want]:
        return "captures %s, want formats %s" % ([(g[0], g[2]) for g in got], [w[1] for w in want])
    for (name, data, _), (expected, _) in zip(got, want):
        if data != expected:
            return "%s: %d bytes, want %d; first difference at byte %d" % (
                name, len(data), len(expected), first_difference(data, expected))
    return all_closed(capture)


def check_closed(capture, console):
    return all_closed(capture)


CASES = [
    ("wav", "MediaWav", check_wav),
    ("midi", "MediaMidi", check_midi),
    ("tone", "MediaTone", check_tone),
    ("play_tone", "MediaPlayTone", check_play_tone),
    ("volume", "MediaVolume", check_volume),
    ("hostile", "MediaHostile", None),
    ("types", "MediaTypes", None),
    ("lifecycle", "MediaLifecycle", check_closed),
    ("suspend", "MediaSuspend", check_suspend, ["--suspend-on", "20", "--resume-on", "2"]),
    ("drop", "MediaDrop", check_closed),
    ("http", "MediaHttp", check_http),
    ("core", "MediaCore", None),
]

# The JAD properties a case adds to media.jad.
JAD_PROPERTIES = {
    "http": lambda: [("MIDlet-Permissions", "javax.microedition.io.Connector.http"), ("Media-Http", media_server())],
}


def console(out):
    return [line for line in out.splitlines() if not re.match(r"^(event -?\d+ -?\d+|result -?\d+)$", line)]


def main():
    with open(GOLDEN, encoding="utf-8") as f:
        golden = dict(zip([c[0] for c in CASES], f.read().split("\n--\n")))
    cases = [c + (() if len(c) > 3 else ([],)) for c in CASES]
    wanted = sys.argv[5:] or [c[0] for c in CASES]
    failed = False
    for name, midlet, check, extra in cases:
        if name not in wanted:
            continue
        with tempfile.TemporaryDirectory() as work:
            capture = os.path.join(work, "capture")
            os.mkdir(capture)
            jad = os.path.join(MIDLETS, "media.jad")
            if name in JAD_PROPERTIES:
                with open(jad, encoding="utf-8") as f:
                    text = f.read()
                jad = os.path.join(work, "media.jad")
                with open(jad, "w", encoding="utf-8") as f:
                    f.write(text + "".join("%s: %s\n" % kv for kv in JAD_PROPERTIES[name]()))
            cmd = MIDPRUN.split(",") + ["--jad", jad, "--jar", os.path.join(MIDLETS, "media.jar"),
                                        "--class", "tests.midlet." + midlet, "--audio", capture] + extra
            result = subprocess.run(cmd, capture_output=True, text=True, timeout=120)
            got = console(result.stdout)
            want = golden.get(name, "").strip("\n").split("\n")
            problem = None
            if result.returncode != 0 or not result.stdout.endswith("result 0\n"):
                problem = "exit %d, %s" % (result.returncode, result.stdout.splitlines()[-1:])
            elif got != want:
                diff = next(i for i in range(max(len(got), len(want)))
                            if i >= len(got) or i >= len(want) or got[i] != want[i])
                problem = "console line %d: %r, want %r" % (
                    diff + 1, got[diff] if diff < len(got) else "(none)", want[diff] if diff < len(want) else "(none)")
            elif check is not None:
                problem = check(capture, got)
            if "ERROR: AddressSanitizer" in result.stderr or "runtime error:" in result.stderr:
                problem = "sanitizer report"
            if problem:
                failed = True
                print("%s: %s" % (name, problem))
                if os.environ.get("VS_MEDIA_VERBOSE"):
                    print("\n".join(got))
                    print(result.stderr[-3000:])
            else:
                print("%s: ok" % name)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
