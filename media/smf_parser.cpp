// The Standard MIDI File parser (see smf_parser.h).
#include "media/smf_parser.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>

namespace {

// Every chunk starts with a 4-byte id and a 4-byte big-endian length.
constexpr int32_t kChunkHeader = 8;
constexpr uint8_t kMetaEndOfTrack = 0x2F;
constexpr uint8_t kMetaTempo = 0x51;
constexpr uint8_t kMetaCopyright = 0x02;
constexpr uint8_t kMetaName = 0x03;
constexpr uint8_t kSysex = 0xF0;
constexpr uint8_t kSysexContinuation = 0xF7;
constexpr uint8_t kMeta = 0xFF;
constexpr uint8_t kNoteOn = 0x90;
constexpr uint64_t kMicrosecondsPerSecond = 1000000;

uint32_t lBig32(const uint8_t* p) {
  // Big-endian: the bytes 00 00 00 06 give 6.
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// A variable-length quantity at *at, below end: false when it runs past end.
bool lQuantity(const uint8_t* data, int32_t end, int32_t* at, uint32_t* value) {
  uint32_t v = 0;
  // Seven bits are taken from each byte: 0x81 0x00 gives 128. The fourth byte ends the number
  // whether or not its high bit is set, so a value has at most 28 bits.
  for (int i = 0; i < 4; ++i) {
    if (*at >= end) return false;
    const uint8_t b = data[(*at)++];
    v = v << 7 | (b & 0x7F);
    if ((b & 0x80) == 0 || i == 3) break;
  }
  *value = v;
  return true;
}

// Reads the delta of the track's next event (or finds its end).
bool lPrimeTrack(const SmfParser* p, SmfTrack* t) {
  // Running out of bytes without an end-of-track event still ends the track rather than failing
  // it.
  if (t->position >= t->end) {
    t->ended = true;
    return true;
  }
  uint32_t delta;
  if (!lQuantity(p->data, t->end, &t->position, &delta)) return false;
  // Accumulating the deltas keeps nextTick absolute, which is what the merge heap orders on.
  t->nextTick += delta;
  return true;
}

void lPush(SmfParser* p, int32_t track) {
  p->heap.emplace_back(p->tracks[track].nextTick, track);
  // With std::greater the heap is a min-heap on (tick, track): the smallest tick comes out first,
  // and on equal ticks the lower track index does.
  std::push_heap(p->heap.begin(), p->heap.end(), std::greater<>());
}

// Puts every track back at its first event, resets tempo and tick, and refills the heap. Empty
// tracks are not pushed; a malformed first delta fails the restart.
bool lRestart(SmfParser* p) {
  p->heap.clear();
  p->lastTick = 0;
  p->tempo = kSmfDefaultTempo;
  for (size_t i = 0; i < p->tracks.size(); ++i) {
    SmfTrack& t = p->tracks[i];
    t.position = t.start;
    t.nextTick = 0;
    t.runningStatus = 0;
    t.ended = false;
    if (!lPrimeTrack(p, &t)) return false;
    if (!t.ended) lPush(p, static_cast<int32_t>(i));
  }
  return true;
}

// The body of the track's next event (its delta already read).
bool lReadBody(SmfParser* p, SmfTrack* t, SmfEvent* e) {
  const uint8_t* d = p->data;
  if (t->position >= t->end) return false;
  uint8_t status = d[t->position];
  // A byte below 0x80 is data, not a status: the running status is reused and the position stays
  // on that byte, so it is read as data1.
  if (status < 0x80) {
    if (t->runningStatus == 0) return false;
    status = t->runningStatus;
  } else {
    ++t->position;
  }
  *e = {};
  e->status = status;
  if (status < 0xF0) {
    // Program change (0xCn) and channel pressure (0xDn) carry one data byte; every other channel
    // status carries two.
    const int32_t n = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
    if (t->end - t->position < n) return false;
    e->data1 = d[t->position];
    e->data2 = n == 2 ? d[t->position + 1] : 0;
    // Data bytes must be below 0x80, or the event is malformed.
    if (e->data1 >= 0x80 || e->data2 >= 0x80) return false;
    t->position += n;
    t->runningStatus = status;
    return true;
  }
  // After system exclusive or meta data, a following data byte cannot reuse a status.
  t->runningStatus = 0;
  if (status == kSysex || status == kSysexContinuation || status == kMeta) {
    if (status == kMeta) {
      if (t->position >= t->end) return false;
      e->data1 = d[t->position++];
    }
    uint32_t length;
    // A declared length longer than the bytes left in the track fails the event.
    if (!lQuantity(d, t->end, &t->position, &length) || length > static_cast<uint32_t>(t->end - t->position))
      return false;
    e->dataStart = t->position;
    e->dataLength = static_cast<int32_t>(length);
    t->position += static_cast<int32_t>(length);
    if (status == kMeta && e->data1 == kMetaTempo) {
      if (length < 3) return false;
      // The tempo is three big-endian bytes: 07 A1 20 gives 500000 µs per quarter note.
      e->tempo = uint32_t{d[e->dataStart]} << 16 | uint32_t{d[e->dataStart + 1]} << 8 | d[e->dataStart + 2];
    }
    return true;
  }
  return false;  // 0xF1..0xFE other than 0xF7
}

// The walk at open: counts channel events, finds the starting tempo, the
// texts and the exact duration.
bool lSurvey(SmfParser* p) {
  if (!lRestart(p)) return false;
  bool started = false;
  p->startTempo = kSmfDefaultTempo;
  uint64_t tickMicros = 0;  // sum of delta x tempo
  uint64_t ticks = 0;
  SmfEvent e;
  int32_t r;
  while ((r = smfParser_nextEvent(p, &e)) == 1) {
    // The delta is weighted by the tempo before this event's own tempo is applied, so a set-tempo
    // event only affects the deltas that follow it.
    const uint64_t add = uint64_t{e.delta} * p->tempo;
    // Saturates at UINT64_MAX instead of wrapping around.
    tickMicros = tickMicros > UINT64_MAX - add ? UINT64_MAX : tickMicros + add;
    ticks += e.delta;
    // 0x9n is note on; the tempo in force at the first one becomes startTempo.
    if (!started && (e.status & 0xF0) == kNoteOn) {
      started = true;
      p->startTempo = p->tempo;
    }
    if (e.status < 0xF0) {
      ++p->channelEvents;
    } else if (e.status == kMeta && e.data1 == kMetaTempo) {
      p->tempo = e.tempo;
    } else if (e.status == kMeta && e.data1 == kMetaCopyright) {
      p->copyrightStart = e.dataStart;
      p->copyrightLength = e.dataLength;
    } else if (e.status == kMeta && e.data1 == kMetaName && p->nameLength == 0) {
      p->nameStart = e.dataStart;
      p->nameLength = e.dataLength;
    }
  }
  if (r < 0) return false;
  // A file with no note on takes the tempo it ends with.
  if (!started) p->startTempo = p->tempo;
  if (p->smpte)
    p->durationUs = ticks * kMicrosecondsPerSecond / static_cast<uint64_t>(p->division);
  else
    p->durationUs = tickMicros / static_cast<uint64_t>(p->division);
  // The survey consumed every event, so the parser is rewound for the caller's first nextEvent.
  return lRestart(p);
}

}  // namespace

SmfParser* smfParser_open(const uint8_t* data, int32_t length) {
  // 14 bytes are the 8-byte chunk header plus the six header fields read below.
  if (data == nullptr || length < 14 || std::memcmp(data, "MThd", 4) != 0) return nullptr;
  const uint32_t headerLength = lBig32(data + 4);
  // The header may be longer than 6 bytes; the tracks start after its declared length.
  if (headerLength < 6 || headerLength > static_cast<uint32_t>(length - kChunkHeader)) return nullptr;
  const int32_t format = data[8] << 8 | data[9];
  int32_t trackCount = data[10] << 8 | data[11];
  const int32_t division = data[12] << 8 | data[13];
  // Format 2 and a zero division are refused.
  if (format > 1 || division == 0) return nullptr;
  // Format 0 reads only the first track.
  if (format == 0 && trackCount > 1) trackCount = 1;
  auto* p = new (std::nothrow) SmfParser{};
  if (p == nullptr) return nullptr;
  p->data = data;
  p->length = length;
  p->format = format;
  if (division & 0x8000) {
    // The high byte is a negative frame rate in two's complement: 0xE728 gives -(-25) = 25 fps and
    // 40 ticks per frame, a division of 1000. A ticks-per-frame of 0 makes the division 0, which
    // is refused below.
    const int32_t fps = -static_cast<int8_t>(division >> 8);
    const int32_t ticksPerFrame = division & 0xFF;
    p->smpte = true;
    p->division = fps * ticksPerFrame;
    if (p->division <= 0) {
      delete p;
      return nullptr;
    }
  } else {
    p->division = division;
  }
  int32_t at = kChunkHeader + static_cast<int32_t>(headerLength);
  for (int32_t i = 0; i < trackCount; ++i) {
    // The track chunks must follow one another; any other chunk id where a track is expected fails
    // the open.
    if (length - at < kChunkHeader || std::memcmp(data + at, "MTrk", 4) != 0) {
      delete p;
      return nullptr;
    }
    const uint32_t size = lBig32(data + at + 4);
    if (size > static_cast<uint32_t>(length - at - kChunkHeader)) {
      delete p;
      return nullptr;
    }
    SmfTrack t{};
    t.start = at + kChunkHeader;
    t.end = t.start + static_cast<int32_t>(size);
    p->tracks.push_back(t);
    at = t.end;
  }
  // The survey reads every event, so a malformed event anywhere fails the open.
  if (!lSurvey(p)) {
    delete p;
    return nullptr;
  }
  return p;
}

void smfParser_close(SmfParser* parser) { delete parser; }

void smfParser_rewind(SmfParser* parser) { lRestart(parser); }

int32_t smfParser_nextEvent(SmfParser* p, SmfEvent* event) {
  // Takes the track with the earliest pending event, reads that event's body, then primes and
  // re-pushes the track. For example, with track 0 due at tick 100 and track 1 at tick 40, track
  // 1's event comes first with delta 40, then track 0's with delta 60.
  while (!p->heap.empty()) {
    std::pop_heap(p->heap.begin(), p->heap.end(), std::greater<>());
    const int32_t index = p->heap.back().second;
    p->heap.pop_back();
    SmfTrack& t = p->tracks[index];
    SmfEvent e;
    if (!lReadBody(p, &t, &e)) return -1;
    e.tick = t.nextTick;
    // The delta is measured against the previous event of the merge, whichever track it came from.
    const uint64_t delta = e.tick - p->lastTick;
    e.delta = delta > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(delta);
    p->lastTick = e.tick;
    // End of track stops the track; any bytes after it are not read.
    if (e.status == kMeta && e.data1 == kMetaEndOfTrack) {
      t.ended = true;
    } else {
      if (!lPrimeTrack(p, &t)) return -1;
      if (!t.ended) lPush(p, index);
    }
    *event = e;
    return 1;
  }
  return 0;
}

WAVEFORMAT_MIDI smfParser_deviceFormat(const SmfParser* p) {
  WAVEFORMAT_MIDI f{};
  f.wfx.wFormatTag = WAVE_FORMAT_MIDI;
  f.wfx.nChannels = 1;
  f.wfx.nSamplesPerSec = 32;
  f.wfx.nAvgBytesPerSec = 32;
  f.wfx.nBlockAlign = sizeof(WAVEFORMAT_MIDI_MESSAGE);
  f.wfx.wBitsPerSample = 16;
  f.wfx.cbSize = kWaveFormatMidiExtra;
  // In SMPTE mode, 1,000,000 µs per "quarter note" makes the ticks per quarter note equal the
  // ticks per second.
  f.USecPerQuarterNote = p->smpte ? static_cast<DWORD>(kMicrosecondsPerSecond) : p->startTempo;
  f.TicksPerQuarterNote = static_cast<DWORD>(p->division);
  return f;
}

bool smfParser_buildRecords(SmfParser* p, std::vector<WAVEFORMAT_MIDI_MESSAGE>* records) {
  // Rewinding both before and after leaves the parser at the start for other readers.
  smfParser_rewind(p);
  records->clear();
  records->reserve(static_cast<size_t>(p->channelEvents));
  bool started = false;
  uint32_t deviceTempo = p->smpte ? static_cast<uint32_t>(kMicrosecondsPerSecond) : p->startTempo;
  uint64_t pending = 0;  // ticks since the last record
  SmfEvent e;
  int32_t r;
  auto emit = [&](DWORD message) {
    // A gap wider than a record's delta is bridged by tempo updates that
    // change nothing.
    while (pending > 0xFFFFFFFFu) {
      records->push_back({0xFFFFFFFFu, MIDI_MESSAGE_UPDATETEMPO | (deviceTempo & 0xFFFFFF)});
      pending -= 0xFFFFFFFFu;
    }
    records->push_back({static_cast<DWORD>(pending), message});
    pending = 0;
  };
  while ((r = smfParser_nextEvent(p, &e)) == 1) {
    // Deltas of events that produce no record (system exclusive, other meta, tempo before the
    // first note) carry over into the next record. For example, a tempo at delta 10 before the
    // first note, then a note on at delta 5, gives a record with delta 15.
    pending += e.delta;
    if (e.status < 0xF0) {
      if ((e.status & 0xF0) == kNoteOn) started = true;
      emit(e.status | DWORD{e.data1} << 8 | DWORD{e.data2} << 16);
    } else if (e.status == kMeta && e.data1 == kMetaTempo && started && !p->smpte) {
      deviceTempo = e.tempo & 0xFFFFFF;
      emit(MIDI_MESSAGE_UPDATETEMPO | deviceTempo);
    }
  }
  smfParser_rewind(p);
  // True only when the merge ended normally; after a malformed event the records stop where the
  // error was found.
  return r == 0;
}
