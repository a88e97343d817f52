#!/usr/bin/env python3
"""Writes the differential corpora of the media parsers into DIR.

smf/NNN.mid: random Standard MIDI Files (formats 0 and 1, several tracks,
tempo changes, meta and system exclusive events, running status as mido
writes it), with smf/NNN.records: the device records expected, one
"delta message" line (hex message) each, taken from mido's reading of the
file: its merged channel messages with their tick deltas, and a tempo
update (0x10000000 | tempo) for each set_tempo after the first note on.

wav/NNN.wav: random PCM files written by Python's wave module, some with a
LIST chunk whose text holds "data" before the data chunk, with
wav/NNN.params ("channels sampwidth framerate nframes") and wav/NNN.frames
(the frames as wave reads them).

tone/NNN.seq: random valid tone sequences (tempi, resolutions, nested
blocks, repeats, volumes, silences), with tone/NNN.events: one "note volume
numerator denominator k i" line per tone as tone_reference.py reads it
(its length numerator / denominator µs, REPEAT multiplier k, index i).

smfplay/NNN.mid: short random files to play, with smfplay/NNN.seconds: one
"seconds message" line per channel message, its time as mido's tempo-mapped
playback gives it.

Fixed seed: the same corpus on every run.
"""
import os
import random
import struct
import sys

import mido
import wave

import tone_reference

UPDATE_TEMPO = 0x10000000


LONG_DELTAS = [0, 0, 1, 5, 60, 120, 480, 1000, 20000, 300000]


def random_track(rng, channel_events, deltas=LONG_DELTAS, tempi=(100000, 2000000)):
    track = mido.MidiTrack()
    channel = rng.randrange(16)
    for _ in range(channel_events):
        delta = rng.choice(deltas)
        kind = rng.random()
        if kind < 0.35:
            msg = mido.Message('note_on', channel=channel, note=rng.randrange(128), velocity=rng.randrange(128))
        elif kind < 0.6:
            msg = mido.Message('note_off', channel=channel, note=rng.randrange(128), velocity=rng.randrange(128))
        elif kind < 0.68:
            msg = mido.Message('control_change', channel=channel, control=rng.randrange(120), value=rng.randrange(128))
        elif kind < 0.74:
            msg = mido.Message('program_change', channel=channel, program=rng.randrange(128))
        elif kind < 0.78:
            msg = mido.Message('aftertouch', channel=channel, value=rng.randrange(128))
        elif kind < 0.82:
            msg = mido.Message('polytouch', channel=channel, note=rng.randrange(128), value=rng.randrange(128))
        elif kind < 0.86:
            msg = mido.Message('pitchwheel', channel=channel, pitch=rng.randrange(-8192, 8192))
        elif kind < 0.92:
            msg = mido.MetaMessage('set_tempo', tempo=rng.randrange(*tempi))
        elif kind < 0.96:
            msg = mido.MetaMessage('text', text=''.join(rng.choice('abcdefgh ') for _ in range(rng.randrange(40))))
        else:
            msg = mido.Message('sysex', data=[rng.randrange(128) for _ in range(rng.randrange(1, 30))])
        msg.time = delta
        track.append(msg)
    return track


def expected_records(path):
    midi = mido.MidiFile(path)
    records = []
    pending = 0
    started = False
    for msg in mido.merge_tracks(midi.tracks):
        pending += msg.time
        if msg.is_meta:
            if msg.type == 'set_tempo' and started:
                records.append((pending, UPDATE_TEMPO | msg.tempo))
                pending = 0
            continue
        if msg.type == 'sysex':
            continue
        data = msg.bytes()
        if data[0] & 0xF0 == 0x90:
            started = True
        while len(data) < 3:
            data.append(0)
        records.append((pending, data[0] | data[1] << 8 | data[2] << 16))
        pending = 0
    return records


def write_smf(directory, rng, count):
    os.makedirs(directory, exist_ok=True)
    for n in range(count):
        kind = 0 if n % 3 == 0 else 1
        midi = mido.MidiFile(type=kind, ticks_per_beat=rng.choice([24, 96, 480, 960]))
        tracks = 1 if kind == 0 else rng.randrange(1, 6)
        for _ in range(tracks):
            midi.tracks.append(random_track(rng, rng.randrange(0, 60)))
        path = os.path.join(directory, '%03d.mid' % n)
        midi.save(path)
        with open(os.path.join(directory, '%03d.records' % n), 'w') as out:
            for delta, message in expected_records(path):
                out.write('%d %08x\n' % (delta, message))


def write_smf_play(directory, rng, count):
    """Short files to be played: each channel message's time in seconds as
    mido's playback (tempo-mapped, tracks merged) reads it."""
    os.makedirs(directory, exist_ok=True)
    for n in range(count):
        midi = mido.MidiFile(type=1, ticks_per_beat=rng.choice([48, 96, 480]))
        for _ in range(rng.randrange(1, 4)):
            midi.tracks.append(random_track(rng, rng.randrange(1, 25), [0, 0, 3, 7, 12, 24], (200000, 600000)))
        path = os.path.join(directory, '%03d.mid' % n)
        midi.save(path)
        now = 0.0
        with open(os.path.join(directory, '%03d.seconds' % n), 'w') as out:
            for msg in mido.MidiFile(path):
                now += msg.time
                if msg.is_meta or msg.type == 'sysex':
                    continue
                data = msg.bytes() + [0, 0]
                out.write('%.9f %08x\n' % (now, data[0] | data[1] << 8 | data[2] << 16))


def insert_list_chunk(path, rng):
    data = bytearray(open(path, 'rb').read())
    at = data.find(b'data', 12)
    text = b'INFOICMT' + struct.pack('<I', 8) + b'xxdata\x10\x00' + bytes(rng.randrange(3))
    chunk = b'LIST' + struct.pack('<I', len(text)) + text + (b'\0' if len(text) % 2 else b'')
    data[at:at] = chunk
    data[4:8] = struct.pack('<I', len(data) - 8)
    open(path, 'wb').write(bytes(data))


def write_wav(directory, rng, count):
    os.makedirs(directory, exist_ok=True)
    for n in range(count):
        path = os.path.join(directory, '%03d.wav' % n)
        channels = rng.choice([1, 2])
        width = rng.choice([1, 2])
        rate = rng.choice([8000, 11025, 16000, 22050, 44100, 48000])
        frames = rng.randrange(0, 3000)
        with wave.open(path, 'wb') as w:
            w.setnchannels(channels)
            w.setsampwidth(width)
            w.setframerate(rate)
            w.writeframes(bytes(rng.randrange(256) for _ in range(frames * channels * width)))
        if n % 3 == 1:
            insert_list_chunk(path, rng)
        with wave.open(path, 'rb') as r:
            params = r.getparams()
            payload = r.readframes(params.nframes)
        with open(os.path.join(directory, '%03d.params' % n), 'w') as out:
            out.write('%d %d %d %d\n' % (params.nchannels, params.sampwidth, params.framerate, params.nframes))
        open(os.path.join(directory, '%03d.frames' % n), 'wb').write(payload)


def random_events(rng, blocks, count):
    out = []
    for _ in range(count):
        kind = rng.random()
        if kind < 0.12 and blocks:
            out += [tone_reference.PLAY_BLOCK, rng.choice(blocks)]
        elif kind < 0.22:
            out += [tone_reference.SET_VOLUME, rng.randrange(101)]
        elif kind < 0.34:
            out += [tone_reference.REPEAT, rng.randrange(2, 12), rng.choice([-1, rng.randrange(128)]),
                    rng.randrange(1, 128)]
        else:
            out += [rng.choice([-1, rng.randrange(128)]), rng.randrange(1, 128)]
    return out


def write_tones(directory, rng, count):
    os.makedirs(directory, exist_ok=True)
    n = 0
    while n < count:
        seq = [tone_reference.VERSION, 1]
        if rng.random() < 0.8:
            seq += [tone_reference.TEMPO, rng.randrange(5, 128)]
        if rng.random() < 0.8:
            seq += [tone_reference.RESOLUTION, rng.randrange(1, 128)]
        blocks = []
        for number in rng.sample(range(128), rng.randrange(0, 4)):
            seq += [tone_reference.BLOCK_START, number] + random_events(rng, blocks, rng.randrange(1, 6))
            seq += [tone_reference.BLOCK_END, number]
            blocks.append(number)
        seq += random_events(rng, blocks, rng.randrange(1, 20))
        data = bytes(b & 0xFF for b in seq)
        tones = tone_reference.events(data)
        if sum(us for _, _, us, _, _ in tones) > 0x7FFFFFFF:
            continue  # longer than a media time can tell
        open(os.path.join(directory, '%03d.seq' % n), 'wb').write(data)
        with open(os.path.join(directory, '%03d.events' % n), 'w') as out:
            for note, volume, us, k, i in tones:
                out.write('%d %d %d %d %d %d\n' % (note, volume, us.numerator, us.denominator, k, i))
        n += 1


def main():
    root = sys.argv[1]
    rng = random.Random(20261211)
    write_smf(os.path.join(root, 'smf'), rng, 40)
    write_wav(os.path.join(root, 'wav'), rng, 30)
    write_tones(os.path.join(root, 'tone'), rng, 60)
    write_smf_play(os.path.join(root, 'smfplay'), rng, 10)
    open(os.path.join(root, 'stamp'), 'w').write('done\n')


if __name__ == '__main__':
    main()
