// The tone-sequence parser (see tone_seq.h).
#include "media/tone_seq.h"

// The run's state: the list of open parsers and the allocate and free functions stored as VM
// words. toneSeq_open overwrites both functions on each call, so lFree and lAllocate, and thus
// toneSeq_close, use the pair given to the latest open.
VS_VMBSS(ToneSeqRunState) vsToneSeqRun = {};

namespace {

// The four kinds lReadEvent decodes; only Note ends a toneSeq_nextEvent call, the others change
// the cursor, volume or multiplier.
enum class Kind { Note, PlayBlock, SetVolume, Repeat };

struct Read {
  Kind kind;
  int32_t value;  // note (-1 silence), block, volume or multiplier
  // In the format's units (1..127); 0 for kinds without a duration.
  int32_t duration;
  int32_t next;  // the cursor behind the event
};

// Tempo modifiers 5..127; toneSeq_getTempo reports them times 4 as beats per minute.
constexpr int32_t kMaxTempo = 127;
constexpr int32_t kMinTempo = 5;
constexpr int32_t kMaxDuration = 127;
constexpr int32_t kMaxVolume = 100;
constexpr int32_t kMaxBlock = 127;
constexpr int32_t kMinRepeat = 2;
constexpr int32_t kMaxDurationUs = 0x7FFFFFFF;
constexpr int64_t kMicrosecondsPerMinute = 60000000;

// The byte read signed, so command bytes come out negative and notes 0..127; it checks no bounds,
// so callers test `at` against length first.
int8_t lByte(const ToneSeqParser* p, int32_t at) { return static_cast<int8_t>(p->data.get()[at]); }

bool lIn(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }

// One event at `at`: 1 with *out, 0 for a byte that is no event, -1 for a
// malformed event (a value out of range or a byte past the end).
int32_t lReadEvent(const ToneSeqParser* p, int32_t at, Read* out) {
  if (at < 0 || at >= p->length) return -1;
  const int8_t b = lByte(p, at);
  // Past the end an argument reads as -1000, which lies outside every accepted range, so a
  // truncated event fails its range check instead of reading beyond the data.
  auto arg = [p](int32_t i) -> int32_t { return i < p->length ? lByte(p, i) : -1000; };
  // Any byte from 0 to 127 is a note; it and SILENCE both need a duration byte of 1..127 after
  // them.
  if (b >= 0 || b == kToneSilence) {
    const int32_t duration = arg(at + 1);
    if (!lIn(duration, 1, kMaxDuration)) return -1;
    *out = {Kind::Note, b, duration, at + 2};
    return 1;
  }
  switch (b) {
    case kTonePlayBlock:
    case kToneSetVolume: {
      const int32_t v = arg(at + 1);
      // Block numbers may be 0..127 and volumes 0..100; for example SET_VOLUME followed by 101 is
      // malformed.
      if (!lIn(v, 0, b == kTonePlayBlock ? kMaxBlock : kMaxVolume)) return -1;
      *out = {b == kTonePlayBlock ? Kind::PlayBlock : Kind::SetVolume, v, 0, at + 2};
      return 1;
    }
    // A REPEAT is checked together with the note after it, but only its own two bytes are
    // consumed.
    case kToneRepeat: {
      const int32_t m = arg(at + 1);
      const int32_t note = arg(at + 2);
      const int32_t duration = arg(at + 3);
      if (!lIn(m, kMinRepeat, 127) || !(lIn(note, 0, 127) || note == kToneSilence) ||
          !lIn(duration, 1, kMaxDuration))
        return -1;
      // The note itself is read by the next call.
      *out = {Kind::Repeat, m, 0, at + 2};
      return 1;
    }
    default:
      return 0;
  }
}

// Linear search in definition order; it only sees blocks already linked by lParse.
ToneSeqBlock* lFind(const ToneSeqParser* p, int32_t number) {
  for (ToneSeqBlock* b = p->blocks.get(); b != nullptr; b = b->next.get())
    if (b->number == static_cast<uint32_t>(number)) return b;
  return nullptr;
}

// These turn the stored words back into the function pointers last given to toneSeq_open.
ToneSeqFree lFree() { return reinterpret_cast<ToneSeqFree>(static_cast<uintptr_t>(vsToneSeqRun.free)); }
ToneSeqAllocate lAllocate() {
  return reinterpret_cast<ToneSeqAllocate>(static_cast<uintptr_t>(vsToneSeqRun.allocate));
}

// Reads the events from *at up to a byte that is no event (in a block) or
// the end (the main sequence), adding the events of every kind they expand
// to (a played block: its events and its end; a repeated note: each time).
// False on a malformed event, an unknown block (or the block being
// defined), or more than kToneSeqMaxEvents.
bool lScanEvents(const ToneSeqParser* p, int32_t* at, int32_t self, const uint64_t* expansion,
                 uint64_t* events) {
  // A REPEAT's count applies only to the next note and is reset after it.
  uint64_t multiplier = 1;
  while (*at < p->length) {
    Read r;
    const int32_t status = lReadEvent(p, *at, &r);
    if (status < 0) return false;
    // In a block, this is where BLOCK_END must stand; the caller checks it.
    if (status == 0) return self >= 0;  // only a block ends at a byte that is no event
    switch (r.kind) {
      case Kind::PlayBlock:
        // Only blocks defined earlier can be found, and self-reference is refused, so block plays
        // form no cycle.
        if (r.value == self || lFind(p, r.value) == nullptr) return false;
        *events += 1 + expansion[r.value] + 1;
        break;
      case Kind::Repeat:
        multiplier = static_cast<uint64_t>(r.value);
        *events += 1;
        break;
      case Kind::Note:
        *events += multiplier;
        multiplier = 1;
        break;
      case Kind::SetVolume:
        *events += 1;
        break;
    }
    // Checked after every event, and every expansion is already capped, so the 64-bit count cannot
    // overflow.
    if (*events > static_cast<uint64_t>(kToneSeqMaxEvents)) return false;
    *at = r.next;
  }
  return true;
}

bool lParse(ToneSeqParser* p) {
  // Bytes 0 and 1 (VERSION 1) were checked by toneSeq_probe.
  int32_t at = 2;
  auto byteAt = [p](int32_t i) -> int32_t { return i < p->length ? lByte(p, i) : -1000; };
  if (byteAt(at) == kToneTempo) {
    if (!lIn(byteAt(at + 1), kMinTempo, kMaxTempo)) return false;
    p->tempo = byteAt(at + 1);
    at += 2;
  }
  if (byteAt(at) == kToneResolution) {
    if (!lIn(byteAt(at + 1), 1, 127)) return false;
    p->resolution = byteAt(at + 1);
    at += 2;
  }
  // Per block number, the events that block expands to, filled as each definition is scanned.
  uint64_t expansion[kMaxBlock + 1] = {};
  while (byteAt(at) == kToneBlockStart) {
    const int32_t number = byteAt(at + 1);
    if (!lIn(number, 0, kMaxBlock) || lFind(p, number) != nullptr) return false;
    // The block is linked before its events are scanned, so a failed scan still leaves it where
    // toneSeq_close frees it.
    auto* block = static_cast<ToneSeqBlock*>(lAllocate()(sizeof(ToneSeqBlock)));
    if (block == nullptr) return false;
    *block = {};
    block->number = static_cast<uint32_t>(number);
    block->start = at + 2;
    block->returnOffset = kToneSeqNotPlaying;
    VmPtr<ToneSeqBlock>* tail = &p->blocks;
    while (*tail) tail = &(*tail)->next;
    *tail = block;
    at += 2;
    uint64_t events = 0;
    if (!lScanEvents(p, &at, number, expansion, &events)) return false;
    if (byteAt(at) != kToneBlockEnd || byteAt(at + 1) != number) return false;
    // The offset of BLOCK_END; the block's events run from start up to here.
    block->end = at;
    expansion[number] = events;
    at += 2;
  }
  p->sequenceStart = at;
  if (at >= p->length) return false;  // no event in the main sequence
  uint64_t events = 0;
  if (!lScanEvents(p, &at, -1, expansion, &events)) return false;
  // A missing TEMPO gets the default only once the whole sequence is accepted.
  if (p->tempo == kToneSeqNoTempo) p->tempo = kToneSeqDefaultTempo;
  return true;
}

// The duration pass: false when the sequence lasts more than 0x7FFFFFFF µs.
bool lMeasure(ToneSeqParser* p) {
  // Plays the whole sequence through toneSeq_nextEvent, so the caller must rewind before and
  // after; the 64-bit total stops at the first event that passes the limit.
  int64_t total = 0;
  int32_t count = 0;
  ToneSeqEvent e;
  int32_t r;
  while ((r = toneSeq_nextEvent(p, &e)) == 1) {
    total += int64_t{e.ticks} * p->tickUnit;
    if (total > kMaxDurationUs) return false;
    ++count;
  }
  if (r < 0) return false;
  p->duration = static_cast<int32_t>(total);
  p->eventCount = count;
  return true;
}

}  // namespace

int32_t toneSeq_probe(const uint8_t* data, int32_t length) {
  if (data == nullptr || length < 4 || static_cast<int8_t>(data[0]) != kToneVersion || data[1] != 1)
    return -1;
  return 0;
}

ToneSeqParser* toneSeq_open(const uint8_t* data, int32_t length, int32_t tickUnit, ToneSeqAllocate allocate,
                            ToneSeqFree free) {
  // Both functions are stored before any check, so every failure path below can free through
  // toneSeq_close.
  if (allocate == nullptr || free == nullptr) return nullptr;
  vsToneSeqRun.allocate = vsWord_fromPointer(reinterpret_cast<const void*>(allocate));
  vsToneSeqRun.free = vsWord_fromPointer(reinterpret_cast<const void*>(free));
  if (toneSeq_probe(data, length) != 0) return nullptr;
  auto* p = static_cast<ToneSeqParser*>(allocate(sizeof(ToneSeqParser)));
  if (p == nullptr) return nullptr;
  *p = {};
  p->data = data;
  p->length = length;
  p->tempo = kToneSeqNoTempo;
  p->resolution = kToneSeqDefaultResolution;
  p->volume = kToneSeqDefaultVolume;
  p->tickUnit = tickUnit;
  // Linked at the tail before parsing so toneSeq_close finds and unlinks it on failure.
  VmPtr<ToneSeqParser>* tail = &vsToneSeqRun.parsers;
  while (*tail) tail = &(*tail)->next;
  *tail = p;
  // toneSeq_nextEvent divides by the tick unit, so it must be positive.
  if (tickUnit <= 0 || !lParse(p)) {
    toneSeq_close(p);
    return nullptr;
  }
  toneSeq_rewind(p);
  if (!lMeasure(p)) {
    toneSeq_close(p);
    return nullptr;
  }
  toneSeq_rewind(p);
  return p;
}

// Unlinks the parser if listed, then frees its blocks and the record; the sequence bytes belong to
// the caller and are not freed.
int32_t toneSeq_close(ToneSeqParser* parser) {
  if (parser == nullptr) return -1;
  for (VmPtr<ToneSeqParser>* link = &vsToneSeqRun.parsers; *link; link = &(*link)->next) {
    if (link->get() == parser) {
      *link = parser->next.get();
      break;
    }
  }
  const ToneSeqFree free = lFree();
  ToneSeqBlock* block = parser->blocks.get();
  while (block != nullptr) {
    ToneSeqBlock* next = block->next.get();
    free(block);
    block = next;
  }
  free(parser);
  return 0;
}

// Resets only the playback position and state; tempo, resolution, duration and blocks stay.
int32_t toneSeq_rewind(ToneSeqParser* parser) {
  if (parser == nullptr) return -1;
  parser->cursor = parser->sequenceStart;
  parser->carriedTicks = 0;
  parser->repeatLeft = 0;
  parser->volume = kToneSeqDefaultVolume;
  for (ToneSeqBlock* b = parser->blocks.get(); b != nullptr; b = b->next.get())
    b->returnOffset = kToneSeqNotPlaying;
  return 0;
}

int32_t toneSeq_nextEvent(ToneSeqParser* p, ToneSeqEvent* event) {
  // Silence left over from a seek comes first, then the events of a pending REPEAT, then newly
  // read bytes.
  if (p->carriedTicks >= 1) {
    *event = {-1, p->carriedTicks, 0};
    p->carriedTicks = 0;
    return 1;
  }
  if (p->repeatLeft > 0) {
    --p->repeatLeft;
    *event = {p->repeatNote, p->repeatLeft == 0 ? p->repeatLastTicks : p->repeatTicks, p->repeatVolume};
    return 1;
  }
  if (p->tickUnit <= 0) return -1;
  int64_t multiplier = 1;
  // No pass of an accepted sequence takes more steps than its events; the
  // bytes may change under an open parser, and the bound keeps a broken
  // sequence from spinning.
  const int64_t maxSteps = kToneSeqMaxEvents;
  Read r;
  for (int64_t step = 0;; ++step) {
    if (p->cursor >= p->length) return 0;
    if (step > maxSteps) return -1;
    const int32_t status = lReadEvent(p, p->cursor, &r);
    if (status < 0) return -1;
    // A byte that is no event must be BLOCK_END n, which returns to the offset PLAY_BLOCK n
    // stored.
    if (status == 0) {
      ToneSeqBlock* block = p->cursor + 1 < p->length && lByte(p, p->cursor) == kToneBlockEnd
                                ? lFind(p, lByte(p, p->cursor + 1))
                                : nullptr;
      if (block == nullptr) return -1;
      p->cursor = block->returnOffset;
      continue;
    }
    if (r.kind == Kind::Note) break;
    p->cursor = r.next;
    if (r.kind == Kind::PlayBlock) {
      ToneSeqBlock* block = lFind(p, r.value);
      if (block == nullptr) return -1;
      // The return offset is the byte after the PLAY_BLOCK's two bytes.
      block->returnOffset = p->cursor;
      p->cursor = block->start;
    } else if (r.kind == Kind::SetVolume) {
      p->volume = r.value;
    } else {
      multiplier = r.value;
    }
  }
  p->cursor = r.next;
  // Ticks of the exact length (no rounding of the time unit first).
  const int64_t divisor = int64_t{p->tempo} * p->resolution * p->tickUnit;
  const int64_t each = kMicrosecondsPerMinute * r.duration / divisor;
  // REPEAT 3 on duration 1 at those numbers: each = 15 (15.625), total = 46 (46.875), so the
  // events get 15, 15 and 46 - 30 = 16 ticks.
  const int64_t total = kMicrosecondsPerMinute * r.duration * multiplier / divisor;
  const int32_t volume = r.value == kToneSilence ? 0 : p->volume;
  // The first of the k events is returned now; the other k - 1 are queued.
  if (multiplier > 1) {
    p->repeatLeft = static_cast<int32_t>(multiplier - 1);
    p->repeatTicks = static_cast<int32_t>(each);
    p->repeatLastTicks = static_cast<int32_t>(total - each * (multiplier - 1));
    p->repeatNote = r.value;
    p->repeatVolume = volume;
  }
  *event = {r.value, static_cast<int32_t>(each), volume};
  return 1;
}

// Clamps to 0..duration, rounds down to a whole tick, then replays from the start; the part of the
// event that straddles the target becomes carried silence. With 2000 µs ticks and 250-tick events,
// a target of 600,000 passes 1,000,000, so 200 ticks of silence come first.
int32_t toneSeq_seek(ToneSeqParser* p, int32_t timeUs) {
  int64_t target = timeUs < 0 ? 0 : timeUs;
  if (target > p->duration) target = p->duration;
  target -= target % p->tickUnit;
  toneSeq_rewind(p);
  int64_t at = 0;
  ToneSeqEvent e;
  while (at < target && toneSeq_nextEvent(p, &e) == 1) at += int64_t{e.ticks} * p->tickUnit;
  if (at > target) p->carriedTicks = static_cast<int32_t>((at - target) / p->tickUnit);
  return 0;
}

int32_t toneSeq_getDuration(const ToneSeqParser* parser) { return parser == nullptr ? -1 : parser->duration; }

int32_t toneSeq_getTempo(const ToneSeqParser* parser) {
  if (parser == nullptr || parser->tempo == kToneSeqNoTempo) return -1;
  // Beats per minute: the modifier times 4, for example 30 gives 120.
  return parser->tempo * 4;
}
