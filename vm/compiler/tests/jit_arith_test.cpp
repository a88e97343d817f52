// Int division by a constant through its reciprocal: the multiplier and
// shift the generator picks, run through the emitted sequence's arithmetic
// (SMULL or SMULLS, the dividend added to or taken from the high word, ASR,
// ADDMI #1; the remainder as x - q * |d|) for dividends at the edges and
// spread over the range, against Java's truncating division.
#include "vm/compiler/jit_arith.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// The high word of the sequence and the N flag ADDMI reads.
int32_t emittedQuotient(const JitReciprocal& r, int32_t x) {
  const int64_t product = static_cast<int64_t>(static_cast<int32_t>(r.multiply)) * x;
  auto high = static_cast<int32_t>(static_cast<uint64_t>(product) >> 32);
  bool negative = product < 0;
  if (r.addDividend || r.subtractDividend) {
    const uint32_t sum = r.addDividend ? static_cast<uint32_t>(high) + static_cast<uint32_t>(x)
                                       : static_cast<uint32_t>(high) - static_cast<uint32_t>(x);
    high = static_cast<int32_t>(sum);
    negative = high < 0;
  }
  int32_t q = high >> r.shift;
  if (negative) q += 1;
  return q;
}

int32_t javaQuotient(int32_t x, int32_t d) { return x == INT32_MIN && d == -1 ? x : x / d; }

std::vector<int32_t> dividends(int32_t d) {
  std::vector<int32_t> xs = {INT32_MIN, INT32_MIN + 1, -7, -6, -1, 0, 1, 6, 7, INT32_MAX, INT32_MAX - 1};
  const int64_t a = d < 0 ? -static_cast<int64_t>(d) : d;
  for (int64_t k = -3; k <= 3; ++k)
    for (int64_t e = -1; e <= 1; ++e) {
      const int64_t x = k * a + e;
      if (x >= INT32_MIN && x <= INT32_MAX) xs.push_back(static_cast<int32_t>(x));
    }
  std::mt19937 random(static_cast<uint32_t>(d));
  for (int i = 0; i < 2000; ++i) xs.push_back(static_cast<int32_t>(random()));
  return xs;
}

TEST(JitArithTest, ReciprocalDivisionMatchesJava) {
  std::vector<int32_t> divisors = {
      3,   5,   6,    7,       9,         10,         11,          12,         25,
      100, 641, 1000, 0x10001, 123456789, 0x7FFFFFFF, 0x55555555,  -3,         -5,
      -6,  -7,  -9,   -10,     -1000,     -123456789, -0x7FFFFFFF, 0x40000001, -0x40000001};
  for (int32_t d : divisors) {
    const JitReciprocal quotient = jitArith_reciprocal(d, d < 0);
    const JitReciprocal remainder = jitArith_reciprocal(d, false);
    const int32_t a = d < 0 ? -d : d;
    for (int32_t x : dividends(d)) {
      ASSERT_EQ(emittedQuotient(quotient, x), javaQuotient(x, d)) << "x = " << x << ", d = " << d;
      const int32_t q = emittedQuotient(remainder, x);
      const auto rem = static_cast<int32_t>(static_cast<uint32_t>(x) -
                                            static_cast<uint32_t>(q) * static_cast<uint32_t>(a));
      ASSERT_EQ(rem, x % d) << "x = " << x << ", d = " << d;
    }
  }
}

// 7 keeps the multiplier above 2^31 (0x92492493, the dividend added back,
// shift 2); 5 takes the halved pair (0x66666667, shift 1), one SMULLS.
TEST(JitArithTest, ReciprocalOfSevenAndFive) {
  const JitReciprocal seven = jitArith_reciprocal(7, false);
  EXPECT_EQ(seven.multiply, 0x92492493u);
  EXPECT_TRUE(seven.addDividend);
  EXPECT_EQ(seven.shift, 2u);
  const JitReciprocal five = jitArith_reciprocal(5, false);
  EXPECT_EQ(five.multiply, 0x66666667u);
  EXPECT_FALSE(five.addDividend || five.subtractDividend);
  EXPECT_EQ(five.shift, 1u);
}

}  // namespace
