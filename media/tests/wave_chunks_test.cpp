// Finding "fmt " and "data": the chunk walk, the tag scan it falls back
// to, and data cut to the bytes present.
#include "media/wave_chunks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wave_chunks_test {

namespace {

using Bytes = std::vector<uint8_t>;

// Appends v as four little-endian bytes, low byte first.
void lPut32(Bytes* b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Appends a chunk: four-byte id, size field, payload, then a zero pad byte when the payload length
// is odd. A negative claimed writes the true payload size; any other value is written instead,
// while the payload stays as given.
void lChunk(Bytes* b, const char* id, const Bytes& payload, int32_t claimed = -1) {
  b->insert(b->end(), id, id + 4);
  lPut32(b, claimed < 0 ? static_cast<uint32_t>(payload.size()) : static_cast<uint32_t>(claimed));
  b->insert(b->end(), payload.begin(), payload.end());
  if (payload.size() & 1) b->push_back(0);
}

// Builds a 16-byte PCM "fmt " payload of format tag 1, channels, rate, byte rate, block align and
// bits, all little-endian. For (1, 8000, 8) the align is 1 and the byte rate 8000.
Bytes lFmt(uint16_t channels, uint32_t rate, uint16_t bits) {
  Bytes f;
  const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
  for (uint16_t v : {uint16_t{1}, channels})
    f.insert(f.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)});
  lPut32(&f, rate);
  lPut32(&f, rate * align);
  for (uint16_t v : {align, bits}) f.insert(f.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)});
  return f;
}

// Wraps the chunks after "WAVE" in a RIFF header whose size field is the body length. dataClaim
// reaches only chunks named "data".
Bytes lRiff(const std::vector<std::pair<const char*, Bytes>>& chunks, int32_t dataClaim = -1) {
  Bytes body = {'W', 'A', 'V', 'E'};
  for (const auto& c : chunks)
    lChunk(&body, c.first, c.second, std::string(c.first) == "data" ? dataClaim : -1);
  Bytes riff = {'R', 'I', 'F', 'F'};
  lPut32(&riff, static_cast<uint32_t>(body.size()));
  riff.insert(riff.end(), body.begin(), body.end());
  return riff;
}

TEST(WaveChunksTest, Table) {
  const Bytes fmt = lFmt(1, 8000, 8);
  const Bytes samples = {1, 2, 3, 4, 5};
  // "data" in a LIST chunk's text, at an even offset the scan would take.
  const Bytes list = {'I', 'N', 'F', 'O', 'd', 'a', 't', 'a', 4, 0, 0, 0, 9, 9, 9, 9};
  Bytes truncated = lRiff({{"fmt ", fmt}, {"data", samples}});
  // The full data chunk is 5 samples plus a pad byte, so cutting 3 bytes leaves samples 1, 2 and
  // 3, and 3 is the expected size.
  truncated.resize(truncated.size() - 3);  // two samples and the pad byte lost
  // No RIFF header: only the scan finds the tags.
  Bytes bare = {'x', 'x', 'W', 'A', 'V', 'E', 0, 0, 0, 0};
  bare.insert(bare.end(), {'f', 'm', 't', ' ', 16, 0, 0, 0});
  bare.insert(bare.end(), fmt.begin(), fmt.end());
  bare.insert(bare.end(), {'d', 'a', 't', 'a', 2, 0, 0, 0, 7, 7});
  // One row per input: the expected return, and on success the data size, sample rate and first
  // data byte.
  struct Case {
    const char* name;
    Bytes bytes;
    int32_t result;
    int32_t dataSize;
    uint32_t rate;
    int32_t firstSample;  // the byte at the data offset
  } cases[] = {
      {"plain", lRiff({{"fmt ", fmt}, {"data", samples}}), 0, 5, 8000, 1},
      {"LIST before fmt", lRiff({{"LIST", list}, {"fmt ", fmt}, {"data", samples}}), 0, 5, 8000, 1},
      {"odd chunk before data", lRiff({{"fmt ", fmt}, {"odd ", {1, 2, 3}}, {"data", samples}}), 0, 5, 8000,
       1},
      // The claim is cut to what follows the header: the samples and their pad byte.
      {"data claims more than present", lRiff({{"fmt ", fmt}, {"data", samples}}, 1000), 0, 6, 8000, 1},
      {"truncated data", truncated, 0, 3, 8000, 1},
      {"no RIFF walk: the scan", bare, 0, 2, 8000, 7},
      {"no data", lRiff({{"fmt ", fmt}}), -1, 0, 0, 0},
      {"no fmt", lRiff({{"data", samples}}), -1, 0, 0, 0},
      {"fmt cut short",
       [&] {
         // fmt comes after data and claims 16 bytes, but only two follow, so no usable format is
         // found.
         Bytes b = lRiff({{"data", samples}});
         b.insert(b.end(), {'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0});
         return b;
       }(),
       -1, 0, 0, 0},
      {"nothing", {1, 2, 3}, -1, 0, 0, 0},
  };
  // A failing case checks only the return value.
  for (const Case& c : cases) {
    WaveChunks w;
    ASSERT_EQ(waveChunks_search(c.bytes.data(), static_cast<int32_t>(c.bytes.size()), &w), c.result)
        << c.name;
    if (c.result != 0) continue;
    EXPECT_EQ(w.dataSize, c.dataSize) << c.name;
    EXPECT_EQ(w.format.nSamplesPerSec, c.rate) << c.name;
    // A 16-byte fmt payload has no extension, so cbSize must read 0.
    EXPECT_EQ(w.format.cbSize, 0) << c.name;
    // Whatever size the chunk claims, the reported data must lie inside the buffer.
    EXPECT_LE(w.dataOffset + w.dataSize, static_cast<int32_t>(c.bytes.size())) << c.name;
    EXPECT_EQ(c.bytes[w.dataOffset], c.firstSample) << c.name;
  }
}

TEST(WaveChunksTest, ScanFindsTagsOnlyAtEvenDistances) {
  // odd has "data" at offset 1; even has it at offset 2.
  const Bytes odd = {0, 'd', 'a', 't', 'a', 1, 0, 0, 0};
  const Bytes even = {0, 0, 'd', 'a', 't', 'a', 1, 0, 0, 0};
  int32_t at = 0;
  uint32_t size = 0;
  EXPECT_FALSE(
      waveChunks_scan(odd.data(), static_cast<int32_t>(odd.size()), &at, waveChunks_tag("data"), &size));
  ASSERT_TRUE(
      waveChunks_scan(even.data(), static_cast<int32_t>(even.size()), &at, waveChunks_tag("data"), &size));
  // at ends past the eight-byte header, 2 + 8 = 10. Here that is also the buffer end, so a found
  // tag needs no payload bytes present.
  EXPECT_EQ(at, 10);
  EXPECT_EQ(size, 1u);
  // The size field stops after three bytes.
  const Bytes cut = {'d', 'a', 't', 'a', 1, 0, 0};
  at = 0;
  EXPECT_FALSE(
      waveChunks_scan(cut.data(), static_cast<int32_t>(cut.size()), &at, waveChunks_tag("data"), &size))
      << "a size past the end";
}

}  // namespace

}  // namespace wave_chunks_test
