// Types and constants of the CE multimedia calls: waveOut, multimedia
// timers and MessageBeep.
//
// Host structures: pointers keep their host width (these records never
// enter VM memory). WAVEFORMAT_MIDI is the CE MIDI wave format, a
// WAVEFORMATEX followed by the tempo and the resolution:
//
//   offset 0  WAVEFORMATEX (18 bytes: tag, channels, rate, byte rate,
//             block align, bits, extra size)
//   offset 18 2 bytes of padding
//   offset 20 USecPerQuarterNote
//   offset 24 TicksPerQuarterNote          (28 bytes)
//
// A MIDI buffer is a sequence of WAVEFORMAT_MIDI_MESSAGE {delta ticks,
// message} records.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ce/core/mb_styles.h"
#include "ce/core/windows_types.h"

using UINT = uint32_t;
using DWORD_PTR = uintptr_t;
using MMRESULT = UINT;

// Results.
constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;
constexpr MMRESULT MMSYSERR_NOMEM = 7;
constexpr MMRESULT MMSYSERR_NOTSUPPORTED = 8;
constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT WAVERR_BADFORMAT = 32;
constexpr MMRESULT WAVERR_STILLPLAYING = 33;
constexpr MMRESULT WAVERR_UNPREPARED = 34;
constexpr MMRESULT TIMERR_NOERROR = 0;
constexpr MMRESULT TIMERR_NOCANDO = 97;

// Wave formats.
constexpr WORD WAVE_FORMAT_PCM = 1;
constexpr WORD WAVE_FORMAT_MIDI = 0x3000;

#pragma pack(push, 2)
struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);

struct WAVEFORMAT_MIDI {
  WAVEFORMATEX wfx;
  WORD padding;
  DWORD USecPerQuarterNote;
  DWORD TicksPerQuarterNote;
};
static_assert(offsetof(WAVEFORMAT_MIDI, USecPerQuarterNote) == 20);
static_assert(offsetof(WAVEFORMAT_MIDI, TicksPerQuarterNote) == 24);
static_assert(sizeof(WAVEFORMAT_MIDI) == 28);
// The extra size a MIDI format declares at least (the bytes after cbSize).
constexpr WORD kWaveFormatMidiExtra = 10;

struct WAVEFORMAT_MIDI_MESSAGE {
  DWORD DeltaTicks;
  DWORD MidiMsg;
};
static_assert(sizeof(WAVEFORMAT_MIDI_MESSAGE) == 8);
// A message with this flag sets the tempo to its low 24 bits (µs per quarter note).
constexpr DWORD MIDI_MESSAGE_UPDATETEMPO = 0x10000000;
// Messages of the frequency generator, which this layer does not sound.
constexpr DWORD MIDI_MESSAGE_FREQGENON = 0x20000000;
constexpr DWORD MIDI_MESSAGE_FREQGENOFF = 0x30000000;

struct WAVEHDR {
  char* lpData;
  DWORD dwBufferLength;
  DWORD dwBytesRecorded;
  DWORD_PTR dwUser;
  DWORD dwFlags;
  DWORD dwLoops;
  WAVEHDR* lpNext;
  DWORD_PTR reserved;
};

constexpr DWORD WHDR_DONE = 0x01;
constexpr DWORD WHDR_PREPARED = 0x02;
constexpr DWORD WHDR_BEGINLOOP = 0x04;
constexpr DWORD WHDR_ENDLOOP = 0x08;
constexpr DWORD WHDR_INQUEUE = 0x10;

struct MMTIME {
  UINT wType;
  union {
    DWORD ms;
    DWORD sample;
    DWORD cb;
  } u;
};
constexpr UINT TIME_MS = 0x0001;
constexpr UINT TIME_SAMPLES = 0x0002;
constexpr UINT TIME_BYTES = 0x0004;

// Wave-output handles are small numbers of this layer, never host pointers.
struct HWAVEOUT__;
using HWAVEOUT = HWAVEOUT__*;

constexpr UINT WAVE_MAPPER = 0xFFFFFFFFu;
constexpr DWORD CALLBACK_NULL = 0x00000000;
constexpr DWORD CALLBACK_FUNCTION = 0x00030000;
constexpr DWORD CALLBACK_TYPEMASK = 0x00070000;
constexpr DWORD WAVE_FORMAT_QUERY = 0x0001;

constexpr UINT WOM_OPEN = 0x3BB;
constexpr UINT WOM_CLOSE = 0x3BC;
constexpr UINT WOM_DONE = 0x3BD;

using WAVEOUTPROC = void (*)(HWAVEOUT device, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                             DWORD_PTR param2);

// Multimedia timers.
using LPTIMECALLBACK = void (*)(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR dw1, DWORD_PTR dw2);
constexpr UINT TIME_ONESHOT = 0x0000;
constexpr UINT TIME_PERIODIC = 0x0001;
constexpr UINT TIME_CALLBACK_FUNCTION = 0x0000;

struct TIMECAPS {
  UINT wPeriodMin;
  UINT wPeriodMax;
};

// MessageBeep types: MB_OK and the icons (ce/core/mb_styles.h).
