// Finding the format and the data of RIFF/WAVE bytes (see wave_chunks.h).
#include "media/wave_chunks.h"

#include <cstring>

namespace {

// Each chunk header is a four-character tag followed by a little-endian 32-bit payload size.
constexpr int32_t kChunkHeader = 8;
constexpr int32_t kFormatFields = 16;  // tag .. bits per sample

uint32_t lLittle32(const uint8_t* p) {
  return p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint16_t lLittle16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The format fields at offset `at` (16 bytes present): false when cut.
bool lFormat(const uint8_t* data, int32_t length, int32_t at, WAVEFORMATEX* f) {
  // The check compares the bytes left after `at`, not `at + 16`, so an offset near the int32 limit
  // cannot overflow. For example, length 40 and `at` 28 leave 12 bytes, which gives false.
  if (at < 0 || length - at < kFormatFields) return false;
  const uint8_t* p = data + at;
  f->wFormatTag = lLittle16(p);
  f->nChannels = lLittle16(p + 2);
  f->nSamplesPerSec = lLittle32(p + 4);
  f->nAvgBytesPerSec = lLittle32(p + 8);
  f->nBlockAlign = lLittle16(p + 12);
  f->wBitsPerSample = lLittle16(p + 14);
  // Only the 16 plain fields are read, so any extension bytes in a longer "fmt " chunk are
  // ignored.
  f->cbSize = 0;
  return true;
}

void lData(int32_t length, int32_t at, uint32_t size, WaveChunks* out) {
  out->dataOffset = at;
  // Both callers pass an offset no greater than `length`. A declared size of 1000 with 600 bytes
  // present gives a dataSize of 600.
  const uint32_t present = static_cast<uint32_t>(length - at);
  out->dataSize = static_cast<int32_t>(size < present ? size : present);
}

// The walk over the chunk headers: true when it found both chunks.
bool lWalk(const uint8_t* data, int32_t length, WaveChunks* out) {
  // The 12 bytes are "RIFF", the RIFF size (not used) and "WAVE".
  if (length < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) return false;
  bool haveFormat = false;
  bool haveData = false;
  // The offset is 64-bit so that adding a chunk size of up to 4 GB cannot overflow. The loop
  // condition then ends the walk.
  int64_t at = 12;
  while (at + kChunkHeader <= length && !(haveFormat && haveData)) {
    const uint8_t* h = data + at;
    const uint32_t size = lLittle32(h + 4);
    const int32_t payload = static_cast<int32_t>(at + kChunkHeader);
    // When a "fmt " chunk is cut short, lFormat returns false and a later "fmt " chunk can still
    // be taken.
    if (!haveFormat && std::memcmp(h, "fmt ", 4) == 0 && size >= kFormatFields)
      haveFormat = lFormat(data, length, payload, &out->format);
    else if (!haveData && std::memcmp(h, "data", 4) == 0) {
      lData(length, payload, size, out);
      haveData = true;
    }
    // Odd payloads carry one pad byte. A size of 5 puts the next header at payload + 6.
    at = payload + int64_t{size} + (size & 1);
  }
  return haveFormat && haveData;
}

}  // namespace

bool waveChunks_scan(const uint8_t* data, int32_t length, int32_t* at, uint32_t tag, uint32_t* size) {
  uint32_t window = 0;
  int32_t pairs = 0;
  int32_t p = *at < 0 ? 0 : *at;
  while (length - p >= 2) {
    // Each step shifts in two bytes. From the second pair on, the window holds the last four bytes
    // in big-endian order, so it matches a tag only at an even distance from the start.
    window = window << 16 | uint32_t{data[p]} << 8 | data[p + 1];
    p += 2;
    if (++pairs >= 2 && window == tag) {
      // When the size bytes are cut, the scan stops with false instead of searching further.
      if (length - p < 4) return false;
      *size = lLittle32(data + p);
      *at = p + 4;
      return true;
    }
  }
  return false;
}

int32_t waveChunks_search(const uint8_t* data, int32_t length, WaveChunks* out) {
  if (data == nullptr || length <= 0) return -1;
  *out = {};
  if (lWalk(data, length, out)) return 0;
  // The tag scan.
  int32_t at = 0;
  uint32_t size = 0;
  if (!waveChunks_scan(data, length, &at, waveChunks_tag("WAVE"), &size)) return -1;
  // `at` is four bytes past "WAVE". Stepping back resumes the scan just after "WAVE", keeping the
  // parity of that match.
  at -= 4;
  if (!waveChunks_scan(data, length, &at, waveChunks_tag("fmt "), &size) ||
      !lFormat(data, length, at, &out->format))
    return -1;
  // "data" is searched from offset 0, so it is found even when it comes before "fmt ".
  at = 0;
  if (!waveChunks_scan(data, length, &at, waveChunks_tag("data"), &size)) return -1;
  lData(length, at, size, out);
  return 0;
}
