// Exact 128-bit integer arithmetic for the clipping formulas of lines and
// triangles, on every target (32-bit ARM has no 128-bit integer type).
//
// A GfxWide is a two's-complement 128-bit value held as two 64-bit halves:
//
//   bits 127..64   bits 63..0
//   +----------+  +----------+
//   |    hi    |  |    lo    |
//   +----------+  +----------+
//
// Sums, differences and products wrap modulo 2^128 (products of the
// formulas' 64-bit terms never do); dividedBy truncates toward zero, as C++
// division does, and is exact whenever the quotient fits in 64 bits.
#pragma once

#include <cstdint>

class GfxWide {
 public:
  GfxWide() = default;
  GfxWide(int64_t value)  // NOLINT(google-explicit-constructor): an exact widening
      : hi_(value < 0 ? ~uint64_t{0} : 0), lo_(static_cast<uint64_t>(value)) {}

  friend GfxWide operator+(GfxWide a, GfxWide b) {
    const uint64_t lo = a.lo_ + b.lo_;
    return GfxWide(a.hi_ + b.hi_ + (lo < a.lo_ ? 1 : 0), lo);
  }
  friend GfxWide operator-(GfxWide a, GfxWide b) { return a + b.negated(); }
  // The product modulo 2^128.
  friend GfxWide operator*(GfxWide a, int64_t b) { return a.times(GfxWide(b)); }

  bool isNegative() const { return (hi_ >> 63) != 0; }
  bool isZero() const { return hi_ == 0 && lo_ == 0; }
  // The quotient truncated toward zero, cut to its low 64 bits; divisor != 0.
  int64_t dividedBy(int64_t divisor) const;

 private:
  GfxWide(uint64_t hi, uint64_t lo) : hi_(hi), lo_(lo) {}
  GfxWide negated() const { return GfxWide(~hi_ + (lo_ == 0 ? 1 : 0), ~lo_ + 1); }
  GfxWide times(GfxWide b) const;

  uint64_t hi_ = 0;
  uint64_t lo_ = 0;
};
