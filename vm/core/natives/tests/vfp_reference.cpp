// Double arithmetic on the ARM floating-point unit, a reference beside
// libgcc's soft-float: for the additions libgcc mis-rounds (see
// soft_double_reference.h), and for multiplication, division and the square
// root, whose soft-float forms (libgcc's and the C library's) run many
// times slower under the emulator than the routines they check. Compiled
// for VFP with the soft-float calling convention, so it links with the rest
// of the armel build; qemu-arm emulates the unit, whose results are IEEE
// 754's correctly rounded ones in the default rounding mode.
#include "vm/core/natives/tests/vfp_reference.h"

#include <bit>

namespace softdouble_test {

uint64_t vfpAdd(uint64_t a, uint64_t b) {
  return std::bit_cast<uint64_t>(std::bit_cast<double>(a) + std::bit_cast<double>(b));
}

uint64_t vfpSubtract(uint64_t a, uint64_t b) {
  return std::bit_cast<uint64_t>(std::bit_cast<double>(a) - std::bit_cast<double>(b));
}

uint64_t vfpMultiply(uint64_t a, uint64_t b) {
  return std::bit_cast<uint64_t>(std::bit_cast<double>(a) * std::bit_cast<double>(b));
}

uint64_t vfpDivide(uint64_t a, uint64_t b) {
  return std::bit_cast<uint64_t>(std::bit_cast<double>(a) / std::bit_cast<double>(b));
}

// The unit's square-root instruction itself: the compiler would call the C
// library for a negative operand (to set errno).
uint64_t vfpSqrt(uint64_t a) {
  double x = std::bit_cast<double>(a);
  double root;
  __asm__("vsqrt.f64 %P0, %P1" : "=w"(root) : "w"(x));
  return std::bit_cast<uint64_t>(root);
}

}  // namespace softdouble_test
