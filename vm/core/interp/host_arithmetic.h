// The float and double bytecodes on the host's floating point (x86-64).
//
// Where the host has IEEE-754 binary32/binary64 arithmetic in SSE2
// registers, the interpreter computes fadd..ddiv, the comparisons and the
// conversions here instead of through the soft routines (soft_double.h,
// soft_float.h), and gets the same bits: SSE2 rounds each operation once to
// nearest, ties to even, keeps subnormals (the VM never sets the flush-to-
// zero or denormals-are-zero bits of MXCSR) and has no extended precision.
// Where C and the hardware differ from the soft routines, the code here
// follows the soft routines:
//
//   NaN results     dadd..ddiv: always 0x7FF8000000000000;
//                   fadd: the first NaN operand unchanged, 0x7FC00000 when
//                   neither is a NaN; fsub: as fadd with b's sign flipped;
//                   fmul, fdiv: 0x7FC00000;
//                   f2d: the float's sign and fraction bits, never quieted;
//                   d2f: 0x7FC00000
//   to int, long    truncation toward zero, NaN gives 0, out-of-range
//                   values (the infinities too) saturate
//   comparisons     an unordered pair gives -1 (l) or 1 (g)
//   square root     (Math.sqrt) sqrtsd, correctly rounded as the library's
//                   routine; a NaN result is 0x7FF8000000000000
//
// Operands and results are bit patterns, as in soft_double.h. On other hosts
// (ARM soft-float) VS_HOST_ARITHMETIC is 0 and nothing here is defined.
#pragma once

#include <bit>
#include <cfloat>
#include <cstdint>

#if defined(__x86_64__) && defined(__SSE2_MATH__)
#define VS_HOST_ARITHMETIC 1
#else
#define VS_HOST_ARITHMETIC 0
#endif

#if VS_HOST_ARITHMETIC
#if defined(__FAST_MATH__)
#error "the host arithmetic needs IEEE semantics: no -ffast-math"
#endif
#if defined(__FP_FAST_FMA)
#error "the host arithmetic rounds every operation once: no fused multiply-add"
#endif
static_assert(FLT_EVAL_METHOD == 0, "float and double operations evaluate in their own precision");

#include <emmintrin.h>

namespace vs_host {

inline double toDouble(uint64_t bits) { return std::bit_cast<double>(bits); }
inline float toFloat(uint32_t bits) { return std::bit_cast<float>(bits); }
inline uint64_t bitsOf(double d) { return std::bit_cast<uint64_t>(d); }
inline uint32_t bitsOf(float f) { return std::bit_cast<uint32_t>(f); }

constexpr uint64_t kDoubleNaN = 0x7FF8000000000000;
constexpr uint32_t kFloatNaN = 0x7FC00000;
constexpr uint32_t kFloatSign = 0x80000000;

inline bool isFloatNaN(uint32_t bits) { return (bits & 0x7FFFFFFF) > 0x7F800000; }

inline uint64_t doubleResult(double r) { return __builtin_expect(r != r, 0) ? kDoubleNaN : bitsOf(r); }

// fadd's NaN: the first NaN operand as it is, else the default NaN.
inline uint32_t floatSumNaN(uint32_t a, uint32_t b) {
  return isFloatNaN(a) ? a : isFloatNaN(b) ? b : kFloatNaN;
}

}  // namespace vs_host

// dadd..ddiv and fadd..fdiv as the host computes them, before the NaN rule
// (a NaN keeps the hardware's pattern). The interpreter stores these bits
// and then, on a NaN result, stores what the checked form below gives, so
// that its store never waits for the check.
inline double vsHostArithmetic_daddUnchecked(uint64_t a, uint64_t b) {
  return vs_host::toDouble(a) + vs_host::toDouble(b);
}
inline double vsHostArithmetic_dsubUnchecked(uint64_t a, uint64_t b) {
  return vs_host::toDouble(a) - vs_host::toDouble(b);
}
inline double vsHostArithmetic_dmulUnchecked(uint64_t a, uint64_t b) {
  return vs_host::toDouble(a) * vs_host::toDouble(b);
}
inline double vsHostArithmetic_ddivUnchecked(uint64_t a, uint64_t b) {
  return vs_host::toDouble(a) / vs_host::toDouble(b);
}
inline float vsHostArithmetic_faddUnchecked(uint32_t a, uint32_t b) {
  return vs_host::toFloat(a) + vs_host::toFloat(b);
}
inline float vsHostArithmetic_fsubUnchecked(uint32_t a, uint32_t b) {
  return vs_host::toFloat(a) - vs_host::toFloat(b);
}
inline float vsHostArithmetic_fmulUnchecked(uint32_t a, uint32_t b) {
  return vs_host::toFloat(a) * vs_host::toFloat(b);
}
inline float vsHostArithmetic_fdivUnchecked(uint32_t a, uint32_t b) {
  return vs_host::toFloat(a) / vs_host::toFloat(b);
}

inline uint64_t vsHostArithmetic_dadd(uint64_t a, uint64_t b) {
  return vs_host::doubleResult(vsHostArithmetic_daddUnchecked(a, b));
}
inline uint64_t vsHostArithmetic_dsub(uint64_t a, uint64_t b) {
  return vs_host::doubleResult(vsHostArithmetic_dsubUnchecked(a, b));
}
inline uint64_t vsHostArithmetic_dmul(uint64_t a, uint64_t b) {
  return vs_host::doubleResult(vsHostArithmetic_dmulUnchecked(a, b));
}
inline uint64_t vsHostArithmetic_ddiv(uint64_t a, uint64_t b) {
  return vs_host::doubleResult(vsHostArithmetic_ddivUnchecked(a, b));
}

// The square root before the NaN rule, as the other unchecked forms; no
// library call and so no errno for a negative operand.
inline double vsHostArithmetic_dsqrtUnchecked(uint64_t a) {
  const __m128d x = _mm_castsi128_pd(_mm_cvtsi64_si128(static_cast<long long>(a)));
  return _mm_cvtsd_f64(_mm_sqrt_sd(x, x));
}
inline uint64_t vsHostArithmetic_dsqrt(uint64_t a) {
  return vs_host::doubleResult(vsHostArithmetic_dsqrtUnchecked(a));
}

// The sign bit flipped, zeros and NaNs included.
inline uint64_t vsHostArithmetic_dneg(uint64_t a) { return a ^ 0x8000000000000000; }

inline uint32_t vsHostArithmetic_fadd(uint32_t a, uint32_t b) {
  const float r = vsHostArithmetic_faddUnchecked(a, b);
  return __builtin_expect(r != r, 0) ? vs_host::floatSumNaN(a, b) : vs_host::bitsOf(r);
}
inline uint32_t vsHostArithmetic_fsub(uint32_t a, uint32_t b) {
  const float r = vsHostArithmetic_fsubUnchecked(a, b);
  return __builtin_expect(r != r, 0) ? vs_host::floatSumNaN(a, b ^ vs_host::kFloatSign) : vs_host::bitsOf(r);
}
inline uint32_t vsHostArithmetic_fmul(uint32_t a, uint32_t b) {
  const float r = vsHostArithmetic_fmulUnchecked(a, b);
  return __builtin_expect(r != r, 0) ? vs_host::kFloatNaN : vs_host::bitsOf(r);
}
inline uint32_t vsHostArithmetic_fdiv(uint32_t a, uint32_t b) {
  const float r = vsHostArithmetic_fdivUnchecked(a, b);
  return __builtin_expect(r != r, 0) ? vs_host::kFloatNaN : vs_host::bitsOf(r);
}

// -1, 0 or 1; `unordered` when either side is a NaN. +0 equals -0.
template <class Real>
inline int32_t vsHostArithmetic_compare(Real x, Real y, int32_t unordered) {
  return x < y ? -1 : x > y ? 1 : x == y ? 0 : unordered;
}
inline int32_t vsHostArithmetic_dcmpl(uint64_t a, uint64_t b) {
  return vsHostArithmetic_compare(vs_host::toDouble(a), vs_host::toDouble(b), -1);
}
inline int32_t vsHostArithmetic_dcmpg(uint64_t a, uint64_t b) {
  return vsHostArithmetic_compare(vs_host::toDouble(a), vs_host::toDouble(b), 1);
}
inline int32_t vsHostArithmetic_fcmpl(uint32_t a, uint32_t b) {
  return vsHostArithmetic_compare(vs_host::toFloat(a), vs_host::toFloat(b), -1);
}
inline int32_t vsHostArithmetic_fcmpg(uint32_t a, uint32_t b) {
  return vsHostArithmetic_compare(vs_host::toFloat(a), vs_host::toFloat(b), 1);
}

inline uint64_t vsHostArithmetic_i2d(int32_t i) { return vs_host::bitsOf(static_cast<double>(i)); }
inline uint32_t vsHostArithmetic_i2f(int32_t i) { return vs_host::bitsOf(static_cast<float>(i)); }
inline uint64_t vsHostArithmetic_l2d(uint64_t l) {
  return vs_host::bitsOf(static_cast<double>(static_cast<int64_t>(l)));
}
inline uint32_t vsHostArithmetic_l2f(uint64_t l) {
  return vs_host::bitsOf(static_cast<float>(static_cast<int64_t>(l)));
}
inline uint64_t vsHostArithmetic_f2d(uint32_t f) {
  if (__builtin_expect(vs_host::isFloatNaN(f), 0)) {
    // Sign, all-ones exponent and the fraction moved to the top.
    return (static_cast<uint64_t>(f & vs_host::kFloatSign) << 32) | 0x7FF0000000000000 |
           (static_cast<uint64_t>(f & 0x7FFFFF) << 29);
  }
  return vs_host::bitsOf(static_cast<double>(vs_host::toFloat(f)));
}
inline uint32_t vsHostArithmetic_d2f(uint64_t d) {
  const double x = vs_host::toDouble(d);
  return __builtin_expect(x != x, 0) ? vs_host::kFloatNaN : vs_host::bitsOf(static_cast<float>(x));
}

// Java's narrowing: `limit` is 2^31 or 2^63, exactly representable.
template <class Int, class Real>
inline Int vsHostArithmetic_truncate(Real x, Real limit, Int max, Int min) {
  if (__builtin_expect(x != x, 0)) return 0;
  if (x >= limit) return max;
  if (x <= -limit) return min;
  return static_cast<Int>(x);
}
inline int32_t vsHostArithmetic_f2i(uint32_t f) {
  return vsHostArithmetic_truncate<int32_t, float>(vs_host::toFloat(f), 2147483648.0f, INT32_MAX, INT32_MIN);
}
inline int32_t vsHostArithmetic_d2i(uint64_t d) {
  return vsHostArithmetic_truncate<int32_t, double>(vs_host::toDouble(d), 2147483648.0, INT32_MAX, INT32_MIN);
}
inline uint64_t vsHostArithmetic_f2l(uint32_t f) {
  return static_cast<uint64_t>(vsHostArithmetic_truncate<int64_t, float>(
      vs_host::toFloat(f), 9223372036854775808.0f, INT64_MAX, INT64_MIN));
}
inline uint64_t vsHostArithmetic_d2l(uint64_t d) {
  return static_cast<uint64_t>(vsHostArithmetic_truncate<int64_t, double>(
      vs_host::toDouble(d), 9223372036854775808.0, INT64_MAX, INT64_MIN));
}
#endif  // VS_HOST_ARITHMETIC
