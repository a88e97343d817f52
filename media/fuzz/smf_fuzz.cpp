// Arbitrary bytes as a MIDI file: the parser opens them or refuses, walks
// every event, builds the device records twice (the same both times) and
// never reads outside the data.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "media/smf_parser.h"
#include "tests/support/fuzz_main.h"

namespace {

void body(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return;
  // An exact copy, so that a read past the end meets the allocation's edge.
  std::vector<uint8_t> bytes(data, data + size);
  SmfParser* p = smfParser_open(bytes.data(), static_cast<int32_t>(bytes.size()));
  if (p == nullptr) return;
  SmfEvent e;
  int32_t channel = 0;
  int32_t r;
  while ((r = smfParser_nextEvent(p, &e)) == 1) channel += e.status < 0xF0 ? 1 : 0;
  if (r != 0 || channel != p->channelEvents) __builtin_trap();  // the walk at open accepted these events
  std::vector<WAVEFORMAT_MIDI_MESSAGE> first, second;
  if (!smfParser_buildRecords(p, &first) || !smfParser_buildRecords(p, &second)) __builtin_trap();
  if (first.size() != second.size() ||
      (!first.empty() && std::memcmp(first.data(), second.data(), first.size() * sizeof first[0]) != 0))
    __builtin_trap();
  smfParser_close(p);
}

}  // namespace

VS_FUZZ_TARGET(body)
