// Exact 128-bit integer arithmetic (see kjava_gfx_wide.h).
#include "port/kjava_gfx/kjava_gfx_wide.h"

namespace {

// The full 128-bit product of two unsigned 64-bit values, from 32-bit halves.
void lMultiply(uint64_t a, uint64_t b, uint64_t* hi, uint64_t* lo) {
  const uint64_t aLo = a & 0xFFFFFFFFu, aHi = a >> 32;
  const uint64_t bLo = b & 0xFFFFFFFFu, bHi = b >> 32;
  const uint64_t ll = aLo * bLo;
  const uint64_t lh = aLo * bHi;
  const uint64_t hl = aHi * bLo;
  const uint64_t hh = aHi * bHi;
  const uint64_t middle = (ll >> 32) + (lh & 0xFFFFFFFFu) + (hl & 0xFFFFFFFFu);
  *lo = (middle << 32) | (ll & 0xFFFFFFFFu);
  *hi = hh + (lh >> 32) + (hl >> 32) + (middle >> 32);
}

}  // namespace

GfxWide GfxWide::times(GfxWide b) const {
  uint64_t hi = 0;
  uint64_t lo = 0;
  lMultiply(lo_, b.lo_, &hi, &lo);
  return GfxWide(hi + hi_ * b.lo_ + lo_ * b.hi_, lo);
}

int64_t GfxWide::dividedBy(int64_t divisor) const {
  const bool negative = isNegative() != (divisor < 0);
  const GfxWide n = isNegative() ? negated() : *this;
  const uint64_t d = divisor < 0 ? ~static_cast<uint64_t>(divisor) + 1 : static_cast<uint64_t>(divisor);
  // Restoring division, one quotient bit per step; the remainder stays below d.
  uint64_t remainder = 0;
  uint64_t quotient = 0;
  for (int bit = 127; bit >= 0; --bit) {
    const uint64_t next = bit >= 64 ? (n.hi_ >> (bit - 64)) & 1 : (n.lo_ >> bit) & 1;
    const bool carry = (remainder >> 63) != 0;
    remainder = (remainder << 1) | next;
    quotient <<= 1;
    if (carry || remainder >= d) {
      remainder -= d;
      quotient |= 1;
    }
  }
  return static_cast<int64_t>(negative ? ~quotient + 1 : quotient);
}
