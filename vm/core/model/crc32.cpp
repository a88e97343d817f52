// CRC-32 (see crc32.h); the tables are computed at compile time.
//
// Four bytes are taken a step through four tables ("slicing by four"):
// table k gives the CRC of a byte followed by k zero bytes, so one step
// folds four bytes in with four look-ups and a quarter of the loop's work
// per byte; the last 0 to 3 bytes go one at a time through table 0. Bytes
// are combined explicitly, so the result is the same on any byte order.
#include "vm/core/model/crc32.h"

#include <array>

namespace {

using Table = std::array<uint32_t, 256>;

constexpr std::array<Table, 4> buildTables() {
  std::array<Table, 4> t{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[0][n] = c;
  }
  for (uint32_t n = 0; n < 256; ++n)
    for (uint32_t k = 1; k < 4; ++k) t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xff];
  return t;
}

constexpr std::array<Table, 4> kTables = buildTables();
static_assert(kTables[0][1] == 0x77073096u && kTables[0][255] == 0x2D02EF8Du);

}  // namespace

// The loops index the tables' words directly: every index is masked to
// 0..255, and a checked std::array subscript is a call and a compare per
// look-up in the instrumented trees, where archive entries are checked a lot.
uint32_t vsCrc32(const uint8_t* bytes, uint32_t length) {
  const uint32_t* t0 = kTables[0].data();
  const uint32_t* t1 = kTables[1].data();
  const uint32_t* t2 = kTables[2].data();
  const uint32_t* t3 = kTables[3].data();
  uint32_t c = 0xFFFFFFFFu;
  uint32_t i = 0;
  for (; length - i >= 4; i += 4) {
    c ^= uint32_t{bytes[i]} | uint32_t{bytes[i + 1]} << 8 | uint32_t{bytes[i + 2]} << 16 |
         uint32_t{bytes[i + 3]} << 24;
    c = t3[c & 0xff] ^ t2[(c >> 8) & 0xff] ^ t1[(c >> 16) & 0xff] ^ t0[c >> 24];
  }
  for (; i < length; ++i) c = t0[(c ^ bytes[i]) & 0xff] ^ (c >> 8);
  return ~c;
}
