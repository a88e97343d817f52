// The 128-bit helper of the clipping formulas: exact sums of products and
// divisions truncated toward zero, checked against hand-computed values on
// every target and against the compiler's 128-bit type where one exists.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "port/kjava_gfx/kjava_gfx_wide.h"

namespace wide_test {

namespace {

struct Case {
  int64_t a, b, c, d, divisor;  // (a * b - c * d) / divisor
  int64_t quotient;
};

// Products near 2^64 and 2^66 whose sums leave 64 bits before the division
// brings them back; every sign combination of dividend and divisor.
const Case kCases[] = {
    {7, 3, 0, 0, 2, 10},
    {-7, 3, 0, 0, 2, -10},
    {7, 3, 0, 0, -2, -10},
    {-7, 3, 0, 0, -2, 10},
    {0, 0, 0, 0, 5, 0},
    // 2^32 * 2^32 = 2^64; minus (-2^32 * 2^32) = 2^65; / 2^34 = 2^31.
    {int64_t{1} << 32, int64_t{1} << 32, -(int64_t{1} << 32), int64_t{1} << 32,
     int64_t{1} << 34, int64_t{1} << 31},
    // (2^33 - 1)^2 = 2^66 - 2^34 + 1; / (2^33 - 1) = 2^33 - 1 exactly.
    {(int64_t{1} << 33) - 1, (int64_t{1} << 33) - 1, 0, 0, (int64_t{1} << 33) - 1,
     (int64_t{1} << 33) - 1},
    // -(2^66 - 2^34 + 1) / 2^33 = -(2^33 - 2 + 2^-33): truncated to -(2^33 - 2).
    {-((int64_t{1} << 33) - 1), (int64_t{1} << 33) - 1, 0, 0, int64_t{1} << 33,
     -((int64_t{1} << 33) - 2)},
    // INT32 extremes: (INT32_MAX * INT32_MIN - INT32_MIN * INT32_MAX) = 0.
    {INT32_MAX, INT32_MIN, INT32_MIN, INT32_MAX, 3, 0},
    // INT64_MIN as a dividend: magnitude 2^63 divides cleanly.
    {INT64_MIN, 1, 0, 0, -1, INT64_MIN},
    {INT64_MIN, 1, 0, 0, 2, -(int64_t{1} << 62)},
    // A dividend past 2^64 with a remainder: (3 * 2^63 + 5) / 4.
    {int64_t{1} << 62, 6, -5, 1, 4, (int64_t{3} << 61) + 1},
};

TEST(GfxWide, SumsOfProductsDivideExactly) {
  for (const Case& k : kCases) {
    const GfxWide value = GfxWide(k.a) * k.b - GfxWide(k.c) * k.d;
    EXPECT_EQ(value.dividedBy(k.divisor), k.quotient)
        << "(" << k.a << " * " << k.b << " - " << k.c << " * " << k.d << ") / " << k.divisor;
  }
}

TEST(GfxWide, SignAndZero) {
  EXPECT_TRUE((GfxWide(0) - GfxWide(1)).isNegative());
  EXPECT_FALSE((GfxWide(INT64_MIN) * -1).isNegative());  // 2^63, past 64 bits
  EXPECT_TRUE((GfxWide(INT64_MAX) + GfxWide(1) - GfxWide(INT64_MAX) - GfxWide(1)).isZero());
  EXPECT_FALSE((GfxWide(INT64_MIN) * 2).isZero());      // -2^64: only the high half set
  // Four-factor products as the ellipse check forms them: (2^19)^4 = 2^76.
  const int64_t r = int64_t{1} << 19;
  EXPECT_TRUE((GfxWide(r) * r * r * r - GfxWide(r) * r * r * r).isZero());
  EXPECT_TRUE((GfxWide(r) * r * r * (r - 1) - GfxWide(r) * r * r * r).isNegative());
  EXPECT_EQ((GfxWide(r) * r * r * r).dividedBy(r * r * r), r);
}

#ifdef __SIZEOF_INT128__
// Random terms of up to 34 bits, the range of the line and triangle formulas.
TEST(GfxWide, AgreesWithTheCompilersWideType) {
  uint64_t state = 42;
  auto next = [&state]() {
    state = state * 6364136223846793005u + 1442695040888963407u;
    const int bits = static_cast<int>((state >> 58) % 35);
    const int64_t value = static_cast<int64_t>((state >> 20) & ((uint64_t{1} << bits) - 1));
    return (state >> 19) & 1 ? -value : value;
  };
  for (int n = 0; n < 100000; ++n) {
    const int64_t a = next(), b = next(), c = next(), d = next(), e = next(), f = next();
    int64_t divisor = next();
    if (divisor == 0)
      divisor = 1;
    const __int128 expected = (__int128{a} * b - __int128{c} * d + __int128{e} * f) / divisor;
    if (expected > INT64_MAX || expected < INT64_MIN)
      continue;
    const GfxWide value = GfxWide(a) * b - GfxWide(c) * d + GfxWide(e) * f;
    ASSERT_EQ(value.dividedBy(divisor), static_cast<int64_t>(expected))
        << "case " << n << ": (" << a << "*" << b << " - " << c << "*" << d << " + " << e << "*"
        << f << ") / " << divisor;
  }
}
#endif

}  // namespace

}  // namespace wide_test
