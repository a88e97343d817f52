/*
 * Tests that FlushInstructionCache makes rewritten machine code run and that it refuses a handle
 * other than GetCurrentProcess and invalid ranges. The first test writes a tiny function three
 * times into the same executable page, flushing after each copy and calling it to check its new
 * return value. The second test runs a table of handle and range cases, checking each call's
 * result and last error.
 */
#include "ce/core/icache.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// A function that returns value, in the machine code of the target.
std::vector<uint8_t> returnsValue(uint8_t value) {
#if defined(__x86_64__)
  return {0xB8, value, 0, 0, 0, 0xC3};  // mov eax, value; ret
#elif defined(__arm__)
  return {value, 0x00, 0xA0, 0xE3, 0x1E, 0xFF, 0x2F, 0xE1};  // mov r0, #value; bx lr
#else
#error "no instruction encoding for this target"
#endif
}

TEST(CeInstructionCache, RewrittenCodeRunsAfterAFlush) {
  // A single anonymous page that can be written and executed, so code can be stored into it and
  // run.
  void* page = mmap(nullptr, 4096, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(page, MAP_FAILED);
  using Function = int (*)();
  const auto run = reinterpret_cast<Function>(page);
  // Each pass rewrites the same address. Without the flush, a target whose caches are not coherent
  // could still run the previous instructions.
  for (uint8_t value : {7, 42, 200}) {
    const std::vector<uint8_t> code = returnsValue(value);
    std::memcpy(page, code.data(), code.size());
    ASSERT_EQ(FlushInstructionCache(GetCurrentProcess(), page, code.size()), TRUE);
    EXPECT_EQ(run(), value) << "code rewritten to return " << int{value};
  }
  munmap(page, 4096);
}

TEST(CeInstructionCache, RefusesOtherHandlesAndBadRanges) {
  static const uint8_t bytes[16] = {};
  struct Case {
    const char* name;
    HANDLE process;
    const void* base;
    size_t size;
    BOOL result;
    DWORD error;
  } const cases[] = {
      {"null handle", nullptr, bytes, sizeof bytes, FALSE, ERROR_INVALID_HANDLE},
      {"another handle", reinterpret_cast<HANDLE>(0x42), bytes, sizeof bytes, FALSE, ERROR_INVALID_HANDLE},
      {"null base with a size", GetCurrentProcess(), nullptr, 4, FALSE, ERROR_INVALID_PARAMETER},
      {"range wrapping the address space", GetCurrentProcess(), bytes, SIZE_MAX, FALSE,
       ERROR_INVALID_PARAMETER},
      {"empty range", GetCurrentProcess(), nullptr, 0, TRUE, 0},
  };
  for (const Case& c : cases) {
    // Cleared first, so that success cases must leave the error at 0 and failures must set their
    // own error.
    SetLastError(0);
    EXPECT_EQ(FlushInstructionCache(c.process, c.base, c.size), c.result) << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
  }
  // The pseudo-handle is the same value on every call.
  EXPECT_EQ(GetCurrentProcess(), GetCurrentProcess()) << "one pseudo-handle";
}

}  // namespace
