// Double arithmetic on the ARM floating-point unit (armel tests only; see
// vfp_reference.cpp).
#pragma once

#include <cstdint>

namespace softdouble_test {

uint64_t vfpAdd(uint64_t a, uint64_t b);
uint64_t vfpSubtract(uint64_t a, uint64_t b);
uint64_t vfpMultiply(uint64_t a, uint64_t b);
uint64_t vfpDivide(uint64_t a, uint64_t b);
uint64_t vfpSqrt(uint64_t a);

}  // namespace softdouble_test
