"""The media files of the media checks, byte for byte the same on every
run: WAV data in three formats (s16k.wav, 16-bit stereo at 16,000 Hz, is
64 bytes a millisecond, so the WAV player's whole-millisecond buffers play
all of it), a MIDI file with a tempo change, and damaged variants of each.

files() maps each name (under media/ in media.jar) to its bytes.
"""
import io
import struct
import wave


def _wav(channels, width, rate, frames):
    out = io.BytesIO()
    with wave.open(out, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(width)
        w.setframerate(rate)
        w.writeframes(bytes((i * 7 + i // 13) & 0xFF for i in range(frames * channels * width)))
    return out.getvalue()


def _var(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, (n & 0x7F) | 0x80)
        n >>= 7
    return bytes(out)


def _midi():
    # Division 96; 500,000 µs a beat, then 250,000 from tick 48.
    events = [
        (0, b"\xff\x51\x03\x07\xa1\x20"),
        (0, b"\xc0\x00"),
        (0, b"\x90\x3c\x64"),
        (48, b"\x80\x3c\x40"),
        (0, b"\xff\x51\x03\x03\xd0\x90"),
        (0, b"\x90\x40\x64"),
        (96, b"\x80\x40\x40"),
        (0, b"\xff\x2f\x00"),
    ]
    track = b"".join(_var(delta) + data for delta, data in events)
    return b"MThd" + struct.pack(">IHHH", 6, 0, 1, 96) + b"MTrk" + struct.pack(">I", len(track)) + track


def files():
    m8 = _wav(1, 1, 8000, 4000)
    s16 = _wav(2, 2, 22050, 4410)
    s16k = _wav(2, 2, 16000, 3200)
    mid = _midi()
    past_wav = bytearray(m8)
    data_at = past_wav.index(b"data")
    past_wav[data_at + 4:data_at + 8] = struct.pack("<I", 0x7FFFFFF0)
    past_mid = bytearray(mid)
    past_mid[18:22] = struct.pack(">I", 0x7FFFFFF0)
    return {
        "m8.wav": m8,
        "s16.wav": s16,
        "s16k.wav": s16k,
        "tempo.mid": mid,
        "trunc.wav": m8[:30],
        "past.wav": bytes(past_wav),
        "trunc.mid": mid[:20],
        "past.mid": bytes(past_mid),
        "garbage.bin": bytes((i * 131 + 17) & 0xFF for i in range(100)),
        "bad.seq": bytes([0xFE, 1, 0xFB, 0, 60]),
        "empty.bin": b"",
    }
