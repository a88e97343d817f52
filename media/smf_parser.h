// The Standard MIDI File parser: header and track chunks, events with
// running status, and the merge of all tracks into one time-ordered stream.
//
// Formats 0 (one track, whatever the header claims) and 1. A division below
// 0x8000 counts ticks per quarter note; above, it is SMPTE (frames per
// second, ticks per frame); 0 is refused. Every length (chunks, quantities,
// meta and system exclusive data) is checked against the bytes present;
// quantities have at most four bytes, the fourth ending the number. The
// merge takes the next event from a min-heap of (tick, track), so equal
// ticks keep track order.
//
// For the MIDI wave format the parser builds the device records: one per
// channel event {delta ticks, status | data1 << 8 | data2 << 16}, and one
// tempo update {delta, 0x10000000 | µs per quarter note} per set-tempo event
// after the starting tempo (taken before the first note on, which goes into
// the device format). Parser objects are host objects of the player; they
// never enter VM memory.
#pragma once

#include <cstdint>
#include <vector>

#include "ce/mm/mmsystem.h"

inline constexpr uint32_t kSmfDefaultTempo = 500000;  // µs per quarter note

struct SmfEvent {
  uint64_t tick;   // absolute
  uint32_t delta;  // ticks since the previous event of the merge (saturated)
  uint8_t status;  // channel status, 0xF0/0xF7 system exclusive, 0xFF meta
  uint8_t data1;   // channel data, or the meta type
  uint8_t data2;
  uint32_t tempo;     // of a set-tempo meta event
  int32_t dataStart;  // system exclusive and meta data: offset and length
  int32_t dataLength;
};

struct SmfTrack {
  int32_t start;  // first byte of the track data
  int32_t end;    // one past its last byte
  int32_t position;
  uint64_t nextTick;      // of the event at position
  uint8_t runningStatus;  // 0: none (also after meta and system exclusive)
  bool ended;
};

struct SmfParser {
  const uint8_t* data;
  int32_t length;
  int32_t format;
  int32_t division;  // ticks per quarter note; for SMPTE fps x ticks per frame
  bool smpte;
  uint32_t tempo;       // current, µs per quarter note
  uint32_t startTempo;  // in effect at the first note on
  std::vector<SmfTrack> tracks;
  std::vector<std::pair<uint64_t, int32_t>> heap;  // (next tick, track)
  uint64_t lastTick;
  int32_t copyrightStart, copyrightLength;
  int32_t nameStart, nameLength;
  int32_t channelEvents;  // counted at open
  uint64_t durationUs;    // exact: sum of delta x tempo / division
};

// The parser of the data, or null for data that do not parse (any event
// malformed, division 0, a chunk past the end).
SmfParser* smfParser_open(const uint8_t* data, int32_t length);
void smfParser_close(SmfParser* parser);
void smfParser_rewind(SmfParser* parser);
// 1 with the next event of the merge, 0 at the end, -1 for a malformed event.
int32_t smfParser_nextEvent(SmfParser* parser, SmfEvent* event);

// The device format of the file: tag WAVE_FORMAT_MIDI, tempo and resolution
// (SMPTE: 1,000,000 µs per frames x ticks per frame).
WAVEFORMAT_MIDI smfParser_deviceFormat(const SmfParser* parser);
// The device records, from the start: false for a malformed event.
bool smfParser_buildRecords(SmfParser* parser, std::vector<WAVEFORMAT_MIDI_MESSAGE>* records);
