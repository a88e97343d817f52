// Finding the format and the data of RIFF/WAVE bytes.
//
// The search walks the RIFF chunk headers from offset 12 (each payload
// padded to an even length) and takes the first "fmt " and "data" chunks.
// Only when the walk finds no "fmt " or no "data" does it fall back to the
// tag scan: two bytes at a time from a start offset, a 32-bit window of the
// last four bytes compared with the tag, which therefore finds tags at even
// distances anywhere in the data (text inside a LIST chunk included). The
// data size is cut to the bytes present; nothing is read past the data.
#pragma once

#include <cstdint>

#include "ce/mm/mmsystem.h"

struct WaveChunks {
  WAVEFORMATEX format;  // the six fields of "fmt ", extra size 0
  int32_t dataOffset;   // of the payload of "data"
  int32_t dataSize;     // cut to the bytes present
};

// The tag scan from *at: true with *at behind the chunk's size and *size
// that size (little-endian); false when the tag is not found.
bool waveChunks_scan(const uint8_t* data, int32_t length, int32_t* at, uint32_t tag, uint32_t* size);
// 0 with the chunks found, -1 when the bytes hold no usable "fmt " or
// "data" (or are no RIFF/WAVE at all).
int32_t waveChunks_search(const uint8_t* data, int32_t length, WaveChunks* out);

// The four characters of a tag as the scan's big-endian window holds them.
constexpr uint32_t waveChunks_tag(const char (&t)[5]) {
  return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 | uint32_t(uint8_t(t[2])) << 8 |
         uint8_t(t[3]);
}
