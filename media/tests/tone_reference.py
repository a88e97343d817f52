#!/usr/bin/env python3
"""A reference reading of tone sequences in ToneControl's byte format.

    sequence   = VERSION 1 [TEMPO t] [RESOLUTION r] {block} event {event}
    block      = BLOCK_START n {event} BLOCK_END n
    event      = tone | PLAY_BLOCK n | SET_VOLUME v | REPEAT k tone
    tone       = note duration          (note 0..127 or SILENCE)

A tone lasts duration x 60,000 x 4 / (resolution x beats per minute) ms,
beats per minute being 4 x t (default t 30, r 64). SET_VOLUME sets the
volume (0..100, default 100) of the tones that follow, wherever they are
played; a silence sounds at volume 0. REPEAT k plays its tone k times.
PLAY_BLOCK plays a block defined before, blocks may play blocks.

events(data) yields (note, volume, microseconds, k, i) for every tone
played, the microseconds an exact Fraction, k the REPEAT multiplier of its
tone (1 without) and i its index 0..k-1 among the k.
"""
from fractions import Fraction

VERSION, TEMPO, RESOLUTION = -2, -3, -4
BLOCK_START, BLOCK_END, PLAY_BLOCK = -5, -6, -7
SET_VOLUME, REPEAT, SILENCE = -8, -9, -1


def _signed(b):
    return b - 256 if b >= 128 else b


def events(data):
    s = [_signed(b) for b in data]
    if s[:2] != [VERSION, 1]:
        raise ValueError('no version 1')
    at, tempo, resolution = 2, 30, 64
    if s[at] == TEMPO:
        tempo, at = s[at + 1], at + 2
    if s[at] == RESOLUTION:
        resolution, at = s[at + 1], at + 2
    blocks = {}
    while s[at] == BLOCK_START:
        number, start = s[at + 1], at + 2
        at = start
        while not (s[at] == BLOCK_END and s[at + 1] == number):
            at += 2 if s[at] != REPEAT else 4
        blocks[number] = s[start:at]
        at += 2
    unit = Fraction(60 * 1000 * 4 * 1000, resolution * tempo * 4)  # µs per duration unit
    state = {'volume': 100}
    out = []

    def play(events_bytes):
        i = 0
        while i < len(events_bytes):
            kind = events_bytes[i]
            if kind == PLAY_BLOCK:
                play(blocks[events_bytes[i + 1]])
                i += 2
            elif kind == SET_VOLUME:
                state['volume'] = events_bytes[i + 1]
                i += 2
            elif kind == REPEAT:
                k, note, duration = events_bytes[i + 1], events_bytes[i + 2], events_bytes[i + 3]
                for n in range(k):
                    out.append(_tone(note, duration, n, k))
                i += 4
            else:
                out.append(_tone(kind, events_bytes[i + 1], 0, 1))
                i += 2

    def _tone(note, duration, index, k):
        volume = 0 if note == SILENCE else state['volume']
        return (note, volume, unit * duration, k, index)

    play(s[at:])
    return out
