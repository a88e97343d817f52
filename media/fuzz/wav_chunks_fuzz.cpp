// Arbitrary bytes as WAV data: the chunk search finds nothing, or a format
// and a data range that lie inside the bytes.
#include <vector>

#include "media/wave_chunks.h"
#include "tests/support/fuzz_main.h"

namespace {

void body(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return;
  std::vector<uint8_t> bytes(data, data + size);
  WaveChunks w;
  if (waveChunks_search(bytes.data(), static_cast<int32_t>(bytes.size()), &w) != 0) return;
  if (w.dataOffset < 0 || w.dataSize < 0 || w.dataOffset > static_cast<int32_t>(bytes.size()) ||
      w.dataSize > static_cast<int32_t>(bytes.size()) - w.dataOffset)
    __builtin_trap();
  volatile uint8_t sum = 0;
  for (int32_t i = 0; i < w.dataSize; ++i)
    sum = static_cast<uint8_t>(sum + bytes[static_cast<size_t>(w.dataOffset + i)]);
}

}  // namespace

VS_FUZZ_TARGET(body)
