// Sanitizer build only: the redzone after a low block, a freed block and the
// never handed out part of an arena next to its last block are poisoned
// there, and every byte of a live block is addressable.
#include <gtest/gtest.h>
#include <sanitizer/asan_interface.h>

#include <cstddef>
#include <cstdint>

#include "ce/substrate/low_memory.h"

namespace {

TEST(LowMemorySanDeathTest, WriteOnePastABlockIsReported) {
  auto* p = static_cast<volatile char*>(vsLow_alloc(13));
  ASSERT_NE(p, nullptr);
  p[12] = 1;
  EXPECT_DEATH(p[13] = 1, "AddressSanitizer");
}

TEST(LowMemorySanDeathTest, UseAfterFreeIsReported) {
  auto* p = static_cast<volatile char*>(vsLow_alloc(32));
  ASSERT_NE(p, nullptr);
  vsLow_free(const_cast<char*>(p));
  EXPECT_DEATH(p[0] = 1, "AddressSanitizer");
}

// Bytes of a fresh allocator's last block that ASan reports when read:
// `bytes` allocated (and freed when `freed`), the byte at `offset` from the
// block's start.
struct BadRead {
  const char* what;
  size_t bytes;
  bool freed;
  size_t offset;
};

constexpr size_t kMiB = size_t{1} << 20;

const BadRead kBadReads[] = {
    {"one past a small block", 13, false, 13},
    {"past a small block's redzone, never handed out", 13, false, 13 + 1024},
    {"one past a large block", kMiB + 5, false, kMiB + 5},
    {"past a large block, never handed out", kMiB, false, kMiB + 40000},
    {"the last byte before the end of the poisoned stretch", kMiB, false, kMiB + 16 + 65535},
    {"a freed small block", 24, true, 0},
    {"the first byte of a freed large block", 3 * kMiB, true, 0},
    {"the last byte of a freed large block", 3 * kMiB, true, 3 * kMiB - 1},
};

TEST(LowMemorySanTest, BytesOutsideLiveBlocksArePoisoned) {
  for (const BadRead& c : kBadReads) {
    SCOPED_TRACE(c.what);
    LowBlockAllocator allocator(64 * kMiB, 16 * kMiB);
    auto* p = static_cast<char*>(allocator.alloc(c.bytes));
    ASSERT_NE(p, nullptr);
    if (c.freed) allocator.free(p);
    EXPECT_TRUE(__asan_address_is_poisoned(p + c.offset));
  }
}

TEST(LowMemorySanDeathTest, ReadPastTheLastBlockIsReported) {
  LowBlockAllocator allocator(kMiB, kMiB);
  auto* p = static_cast<volatile char*>(allocator.alloc(100));
  ASSERT_NE(p, nullptr);
  EXPECT_DEATH((void)p[100 + 2048], "AddressSanitizer");
}

// Every byte of a block is addressable: the first and the last and one in
// every 4 KiB, for a block at a fresh arena's start and one reaching its end.
void expectAddressable(volatile char* p, size_t bytes) {
  for (size_t i = 0; i < bytes; i += 4096) p[i] = 1;
  p[bytes - 1] = 1;
  EXPECT_EQ(__asan_region_is_poisoned(const_cast<char*>(p), bytes), nullptr);
}

TEST(LowMemorySanTest, LiveBlocksAreAddressableWhole) {
  LowBlockAllocator allocator(64 * kMiB, 16 * kMiB);
  auto* first = static_cast<volatile char*>(allocator.alloc(3 * kMiB + 3));
  ASSERT_NE(first, nullptr);
  expectAddressable(first, 3 * kMiB + 3);
  auto* rest = static_cast<volatile char*>(allocator.alloc(13 * kMiB - 64));
  ASSERT_NE(rest, nullptr);
  expectAddressable(rest, 13 * kMiB - 64);
  allocator.free(const_cast<char*>(first));
  auto* again = static_cast<volatile char*>(allocator.alloc(kMiB));
  ASSERT_NE(again, nullptr);
  expectAddressable(again, kMiB);
}

// A region poisoned and unmapped leaves its shadow poisoned (a low stack's
// frames left by longjmp do): an arena mapped at its addresses afterwards
// still hands out addressable blocks.
TEST(LowMemorySanTest, AnArenaWhereAPoisonedRegionWasIsAddressable) {
  constexpr size_t kArena = 4 * kMiB;
  void* region = vsLow_map(kArena);
  ASSERT_NE(region, nullptr);
  ASAN_POISON_MEMORY_REGION(region, kArena);
  vsLow_unmap(region, kArena);
  LowBlockAllocator allocator(kArena, kArena);
  auto* p = static_cast<volatile char*>(allocator.alloc(kArena - 64));
  ASSERT_NE(p, nullptr);
  expectAddressable(p, kArena - 64);
}

}  // namespace
