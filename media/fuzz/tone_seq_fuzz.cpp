// Arbitrary bytes as a tone sequence: open refuses or accepts; an accepted
// sequence yields events whose ticks add up to its duration, and seeks to
// times derived from the input land inside it. Nothing is left allocated.
#include <vector>

#include "ce/substrate/low_memory.h"
#include "media/tone_seq.h"
#include "tests/support/fuzz_main.h"

namespace {

int gBlocks = 0;
void* lAlloc(int32_t size) {
  ++gBlocks;
  return vsLow_alloc(static_cast<size_t>(size));
}
void lFree(void* p) {
  --gBlocks;
  vsLow_free(p);
}

void body(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return;
  vsToneSeqRun = {};
  auto* bytes = static_cast<uint8_t*>(vsLow_alloc(size + 1));
  for (size_t i = 0; i < size; ++i) bytes[i] = data[i];
  const int32_t tickUnit = size > 0 ? 1 + data[size - 1] * 100 : 2000;
  ToneSeqParser* p = toneSeq_open(bytes, static_cast<int32_t>(size), tickUnit, lAlloc, lFree);
  if (p != nullptr) {
    int64_t total = 0;
    int64_t events = 0;
    ToneSeqEvent e;
    int32_t r;
    while ((r = toneSeq_nextEvent(p, &e)) == 1) {
      total += int64_t{e.ticks} * tickUnit;
      ++events;
    }
    if (r != 0 || total != toneSeq_getDuration(p) || events != p->eventCount) __builtin_trap();
    for (int32_t t : {0, toneSeq_getDuration(p) / 3, toneSeq_getDuration(p) + 1, -5}) {
      toneSeq_seek(p, t);
      int64_t rest = 0;
      while (toneSeq_nextEvent(p, &e) == 1) rest += int64_t{e.ticks} * tickUnit;
      const int64_t at = t < 0 ? 0 : t > toneSeq_getDuration(p) ? toneSeq_getDuration(p) : t;
      if (rest != toneSeq_getDuration(p) - (at - at % tickUnit)) __builtin_trap();
    }
    toneSeq_close(p);
  }
  vsLow_free(bytes);
  if (gBlocks != 0 || vsToneSeqRun.parsers) __builtin_trap();
}

}  // namespace

VS_FUZZ_TARGET(body)
