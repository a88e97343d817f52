// The tone-sequence parser: tone sequences in ToneControl's byte format,
// checked once at open, then handed out one playable event at a time (a
// note or a silence, its length in the caller's tick units, its volume).
//
// A sequence is VERSION 1, an optional TEMPO, an optional RESOLUTION, block
// definitions (BLOCK_START n, events, BLOCK_END n), then the main sequence
// up to the end of the data. The parser works on the caller's bytes, which
// it does not copy. Every read is bounds-checked; a sequence that would
// expand to more than kToneSeqMaxEvents events of any kind (counted per
// block at open) is refused, so nothing spins on hostile input.
//
// An event's ticks are the whole tick units of its exact length (duration
// x 60,000,000 / (tempo modifier x resolution) µs). A REPEAT k before a
// note yields k events of that note, each of the note's ticks but the last,
// which takes what the k-fold note has left, so the k events add up to it.
//
// Parsers are records of 32-bit words obtained from the allocate function
// given at open; all open parsers of a run are in one list, a VM variable:
//
//   ToneSeqParser: | next | data | length | blocks | tempo | resolution |
//                  | start | cursor | duration | events | volume |
//                  | tick unit | carried | repeat left | repeat ticks |
//                  | repeat last | repeat note | repeat volume |
//   ToneSeqBlock:  | next | number | start | end | return offset |
#pragma once

#include <cstddef>
#include <cstdint>

#include "ce/substrate/vm_sections.h"
#include "ce/substrate/vm_word.h"

// The byte values of the format (as signed bytes).
inline constexpr int8_t kToneVersion = -2;
inline constexpr int8_t kToneTempo = -3;
inline constexpr int8_t kToneResolution = -4;
inline constexpr int8_t kToneBlockStart = -5;
inline constexpr int8_t kToneBlockEnd = -6;
inline constexpr int8_t kTonePlayBlock = -7;
inline constexpr int8_t kToneSetVolume = -8;
inline constexpr int8_t kToneRepeat = -9;
inline constexpr int8_t kToneSilence = -1;

inline constexpr int32_t kToneSeqDefaultTempo = 30;  // x 4 = 120 beats per minute
inline constexpr int32_t kToneSeqDefaultResolution = 64;
inline constexpr int32_t kToneSeqDefaultVolume = 100;
inline constexpr int32_t kToneSeqNoTempo = 255;
inline constexpr int32_t kToneSeqNotPlaying = 255;  // a block's return offset when idle
inline constexpr int32_t kToneSeqMaxEvents = 1 << 20;

struct ToneSeqBlock {
  VmPtr<ToneSeqBlock> next;
  uint32_t number;
  int32_t start;
  int32_t end;
  int32_t returnOffset;
};
static_assert(sizeof(ToneSeqBlock) == 20 && offsetof(ToneSeqBlock, returnOffset) == 16);

struct ToneSeqParser {
  VmPtr<ToneSeqParser> next;
  VmPtr<const uint8_t> data;
  int32_t length;
  VmPtr<ToneSeqBlock> blocks;
  int32_t tempo;  // the modifier: beats per minute / 4
  int32_t resolution;
  int32_t sequenceStart;
  int32_t cursor;
  int32_t duration;  // µs
  int32_t eventCount;
  int32_t volume;
  int32_t tickUnit;  // µs
  int32_t carriedTicks;
  int32_t repeatLeft;  // events of a REPEAT still to come
  int32_t repeatTicks;
  int32_t repeatLastTicks;
  int32_t repeatNote;
  int32_t repeatVolume;
};
static_assert(sizeof(ToneSeqParser) == 72 && offsetof(ToneSeqParser, tickUnit) == 44);
static_assert(offsetof(ToneSeqParser, repeatVolume) == 68);

struct ToneSeqEvent {
  int32_t note;  // 0..127, -1 silence
  int32_t ticks;
  int32_t volume;
};

using ToneSeqAllocate = void* (*)(int32_t size);
using ToneSeqFree = void (*)(void* block);

// The run's open parsers and the record functions; reset with every run.
struct ToneSeqRunState {
  VmPtr<ToneSeqParser> parsers;
  VmWord allocate;
  VmWord free;
};
extern VmVariable<ToneSeqRunState> vsToneSeqRun;

// 0 for data starting VERSION 1 (at least 4 bytes), else -1.
int32_t toneSeq_probe(const uint8_t* data, int32_t length);
ToneSeqParser* toneSeq_open(const uint8_t* data, int32_t length, int32_t tickUnit, ToneSeqAllocate allocate,
                            ToneSeqFree free);
int32_t toneSeq_close(ToneSeqParser* parser);
int32_t toneSeq_rewind(ToneSeqParser* parser);
// 1 with an event, 0 at the end, -1 on a malformed byte.
int32_t toneSeq_nextEvent(ToneSeqParser* parser, ToneSeqEvent* event);
int32_t toneSeq_seek(ToneSeqParser* parser, int32_t timeUs);
int32_t toneSeq_getDuration(const ToneSeqParser* parser);
int32_t toneSeq_getTempo(const ToneSeqParser* parser);
