// The block heap's edge cases, one table: the boundaries of set-up,
// rounding, splitting and merging, and the refusals of sizes that do not
// fit and of frees of blocks that are not in use.
#include "vm/services/memory/block_heap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "ce/substrate/low_memory.h"
#include "tools/testport/test_port.h"
#include "vm/services/memory/tests/block_heap_check.h"

namespace {

// An area of exactly `size` bytes at `misalign` past an 8-aligned address.
struct Area {
  // block is what vsLow_alloc returned and what the destructor frees; start is the area the case
  // hands to the heap.
  uint8_t* block;
  uint8_t* start;
  // size + misalign bytes are asked for so that exactly `size` bytes follow start: 501 at misalign
  // 1 allocates 502.
  Area(uint32_t size, uint32_t misalign = 0)
      : block(static_cast<uint8_t*>(vsLow_alloc(size + misalign))), start(block + misalign) {}
  ~Area() { vsLow_free(block); }
  VmWord word() const { return vsWord_fromPointer(start); }
};

// f must take a word and then an int; b is passed even when f has only one conversion, since
// printf ignores extra arguments.
std::string format(const char* f, VmWord a, int32_t b) {
  char text[80];
  std::snprintf(text, sizeof text, f, a, b);
  return text;
}

VmWord word(const void* p) { return vsWord_fromPointer(p); }

// l takes the largest-block output when the caller does not want it; the result is the total of
// the free bytes.
uint32_t freeBytes(const VsHeap* heap, uint32_t* largest = nullptr) {
  uint32_t l;
  return vsHeap_getFreeStatistics(heap, largest != nullptr ? largest : &l);
}

// Each case runs on its own area; the trace it writes is compared whole.
struct EdgeCase {
  const char* name;
  uint32_t size;
  uint32_t misalign;
  // Checks the case; returns the trace it expects.
  std::string (*run)(const Area& area);
};

// The numbers below rest on what the expectations show: a 40-byte heap header, an 8-byte block
// header, requests rounded up to 4 and a smallest block of 20 bytes.
const EdgeCase kCases[] = {
    {"39 bytes are refused", 39, 0,
     [](const Area& a) {
       EXPECT_EQ(vsHeap_initialize(a.start, 39), nullptr);
       return format("[vsHeap_initialize] cannot init heap (%08x,%d)\n", a.word(), 39);
     }},
    {"areas of 41 to 59 bytes are refused, 60 is taken", 60, 0,
     [](const Area& a) {
       std::string trace;
       // 60 is the 40-byte header plus one 20-byte block; each smaller size from 41 up is refused
       // and writes its own line, in order.
       for (uint32_t size = 41; size < 60; ++size) {
         EXPECT_EQ(vsHeap_initialize(a.start, size), nullptr) << size;
         trace += format("[vsHeap_initialize] cannot init heap (%08x,%d)\n", a.word(), static_cast<int32_t>(size));
       }
       VsHeap* heap = vsHeap_initialize(a.start, 60);
       EXPECT_NE(heap, nullptr);
       if (heap != nullptr) {
         EXPECT_EQ(freeBytes(heap), 20u);
       }
       return trace;
     }},
    {"a 1000-byte area has one free block of 960 bytes at +40", 1000, 0,
     [](const Area& a) {
       VsHeap* heap = vsHeap_initialize(a.start, 1000);
       EXPECT_EQ(word(heap), a.word());
       EXPECT_EQ(heap->size, 1000u);
       EXPECT_EQ(heap->freeHead, a.word() + 40);
       EXPECT_EQ(heap->freeCount, 1);
       EXPECT_EQ(vsWord_toPointer<VsHeapBlock>(heap->freeHead)->size, 960u);
       // The head's next word carries the in-use bit next to the first block's address, which the
       // check requires of the sentinel.
       EXPECT_EQ(heap->sentinelNext, (a.word() + 40) | 1);
       EXPECT_EQ(heap->magic, kVsHeap_magic);
       EXPECT_EQ(vsTestBlockHeap_check(heap), "");
       return std::string();
     }},
    {"an area at 1 mod 4 has its header at the next word and its block up to the end", 501, 1,
     [](const Area& a) {
       VsHeap* heap = vsHeap_initialize(a.start, 501);
       // The start lies 1 past an 8-aligned address, so +3 is the next multiple of 4; the free
       // block begins 40 further on, at +43, and runs to +501, 458 bytes.
       EXPECT_EQ(word(heap), a.word() + 3);
       EXPECT_EQ(heap->freeHead, a.word() + 43);
       EXPECT_EQ(heap->freeHead + vsWord_toPointer<VsHeapBlock>(heap->freeHead)->size, a.word() + 501);
       EXPECT_EQ(vsTestBlockHeap_check(heap), "");
       // Allocating everything stays inside the area (ASan's redzone follows it).
       int served = 0;
       while (void* p = vsHeap_alloc(heap, 1)) {
         *static_cast<uint32_t*>(p) = 0xdeadbeef;
         ++served;
       }
       // 458 / 20 gives 22: after 21 blocks 38 bytes remain, and the 22nd request takes all of
       // them because an 18-byte rest is below the smallest block, so the 23rd call gets null.
       EXPECT_EQ(served, (501 - 43) / 20);
       EXPECT_EQ(vsTestBlockHeap_check(heap), "");
       return std::string();
     }},
    {"one byte takes 20", 1000, 0,
     [](const Area& a) {
       VsHeap* heap = vsHeap_initialize(a.start, 1000);
       // The block starts at +40 with its data 8 bytes on at +48, and the free block moves to +60,
       // leaving 940 bytes.
       EXPECT_EQ(word(vsHeap_alloc(heap, 1)), a.word() + 48);
       EXPECT_EQ(heap->freeHead, a.word() + 60);
       EXPECT_EQ(freeBytes(heap), 940u);
       EXPECT_EQ(vsTestBlockHeap_check(heap), "");
       return std::string();
     }},
    {"a 52-byte block serving 24 bytes is not split", 92, 0,
     [](const Area& a) {
       VsHeap* heap = vsHeap_initialize(a.start, 92);
       // 92 leaves 52 free; 24 bytes need 32, and the 20-byte rest is not split off, so the whole
       // block goes and the free list empties.
       EXPECT_EQ(word(vsHeap_alloc(heap, 24)), a.word() + 48);
       EXPECT_EQ(heap->freeCount, 0);
       EXPECT_EQ(heap->freeHead, 0u);
       EXPECT_EQ(freeBytes(heap), 0u);
       EXPECT_EQ(vsTestBlockHeap_check(heap), "");
       return std::string();
     }},
    {"a 56-byte block serving 24 bytes splits into 32 and 24", 96, 0,
     [](const Area& a) {
       // 96 leaves 56 free; after the 32-byte block is taken, the 24-byte rest stays free at +72.
       VsHeap* heap = vsHeap_initialize(a.start, 96);
       EXPECT_NE(vsHeap_alloc(heap, 24), nullptr);
       EXPECT_EQ(heap->freeHead, a.word() + 72);
       EXPECT_EQ(freeBytes(heap), 24u);
       EXPECT_EQ(vsTestBlockHeap_check(heap), "");
       return std::string();
     }},
    {"freeing three neighbours first, third, second leaves one free block", 40 + 3 * 108, 0,
     [](const Area& a) {
       // Each 100-byte request takes 108, so three of them fill the 324 free bytes exactly.
       VsHeap* heap = vsHeap_initialize(a.start, 40 + 3 * 108);
       void* blocks[3];
       for (void*& b : blocks) b = vsHeap_alloc(heap, 100);
       EXPECT_EQ(heap->freeCount, 0);
       // Freeing 0 and then 2 leaves two separate free blocks; freeing 1 then merges with both
       // into one block of 324 at +40.
       for (int i : {0, 2, 1}) {
         EXPECT_EQ(vsHeap_free(heap, blocks[i]), 0);
         EXPECT_EQ(vsTestBlockHeap_check(heap), "") << i;
       }
       EXPECT_EQ(heap->freeCount, 1);
       EXPECT_EQ(heap->freeHead, a.word() + 40);
       EXPECT_EQ(freeBytes(heap), 3u * 108);
       return std::string();
     }},
    {"a free block between two free ones merges all three", 1000, 0,
     [](const Area& a) {
       VsHeap* heap = vsHeap_initialize(a.start, 1000);
       void* blocks[5];
       // Five 48-byte blocks take 240 of the 960 bytes, leaving a 720-byte tail.
       for (void*& b : blocks) b = vsHeap_alloc(heap, 40);
       // Freeing 2 joins 1 and 3 into 144 bytes; block 4, still in use, keeps it apart from the
       // tail, so two free blocks remain.
       for (int i : {1, 3, 2}) EXPECT_EQ(vsHeap_free(heap, blocks[i]), 0);
       EXPECT_EQ(heap->freeCount, 2);
       uint32_t largest;
       EXPECT_EQ(freeBytes(heap, &largest), 3u * 48 + 720);
       EXPECT_EQ(largest, 720u);
       EXPECT_EQ(vsTestBlockHeap_check(heap), "");
       return std::string();
     }},
    {"freeing null changes nothing", 1000, 0,
     [](const Area& a) {
       VsHeap* heap = vsHeap_initialize(a.start, 1000);
       // 10 bytes round up to 12 and take a 20-byte block.
       vsHeap_alloc(heap, 10);
       EXPECT_EQ(vsHeap_free(heap, nullptr), 0);
       EXPECT_EQ(freeBytes(heap), 960u - 20);
       EXPECT_EQ(vsTestBlockHeap_check(heap), "");
       return std::string();
     }},
    {"sizes beyond the area give null quietly, 0 and a null heap with the line", 1000, 0,
     [](const Area& a) {
       VsHeap* heap = vsHeap_initialize(a.start, 1000);
       // 0x7fffffff and 953 fail without a line: 953 rounds to 956 and needs 964 of 960, while 952
       // needs exactly 960 and takes the whole block. Only the zero size and the null heap write
       // lines.
       EXPECT_EQ(vsHeap_alloc(heap, 0x7fffffff), nullptr);
       EXPECT_EQ(vsHeap_alloc(heap, 953), nullptr);
       EXPECT_NE(vsHeap_alloc(heap, 952), nullptr);
       EXPECT_EQ(vsHeap_alloc(heap, 0), nullptr);
       EXPECT_EQ(vsHeap_alloc(nullptr, 8), nullptr);
       return format("[vsHeap_alloc] cannot allocate (%08x,%d)\n", a.word(), 0) +
              format("[vsHeap_alloc] cannot allocate (%08x,%d)\n", 0, 8);
     }},
    {"a second free of a block is refused and changes nothing", 1000, 0,
     [](const Area& a) {
       VsHeap* heap = vsHeap_initialize(a.start, 1000);
       void* p = vsHeap_alloc(heap, 16);
       // The second block keeps the freed block of p from merging into the tail, so the second
       // free meets a free block standing on its own.
       vsHeap_alloc(heap, 16);
       EXPECT_EQ(vsHeap_free(heap, p), 0);
       uint32_t largest;
       const uint32_t total = freeBytes(heap, &largest);
       // Refused with -1 and a line; the free total and the largest block match those before it.
       EXPECT_EQ(vsHeap_free(heap, p), -1);
       uint32_t largestAfter;
       EXPECT_EQ(freeBytes(heap, &largestAfter), total);
       EXPECT_EQ(largestAfter, largest);
       EXPECT_EQ(vsTestBlockHeap_check(heap), "");
       return format("[vsHeap_free] cannot free (%08x,%08x)\n", a.word(), static_cast<int32_t>(word(p)));
     }},
    {"frees of foreign addresses are refused", 1000, 0,
     [](const Area& a) {
       VsHeap* heap = vsHeap_initialize(a.start, 1000);
       uint8_t* p = static_cast<uint8_t*>(vsHeap_alloc(heap, 64));
       std::memset(p, 0xff, 64);  // words that look like blocks in use
       // The targets: inside the data of p, inside the heap header, the area's end, far beyond it,
       // and a small absolute address.
       const VmWord foreign[] = {word(p) + 16, a.word() + 8, a.word() + 1000, a.word() + 2000, 8};
       std::string trace;
       for (VmWord f : foreign) {
         EXPECT_EQ(vsHeap_free(heap, vsWord_toPointer(f)), -1) << std::hex << f;
         trace += format("[vsHeap_free] cannot free (%08x,%08x)\n", a.word(), static_cast<int32_t>(f));
       }
       EXPECT_EQ(vsHeap_free(nullptr, p), -1);
       trace += format("[vsHeap_free] cannot free (%08x,%08x)\n", 0, static_cast<int32_t>(word(p)));
       // Only the 72-byte block of p (64 + 8) stays in use after all the refused frees.
       EXPECT_EQ(freeBytes(heap), 960u - 72);
       EXPECT_EQ(vsTestBlockHeap_check(heap), "");
       return trace;
     }},
};

TEST(BlockHeap, EdgeCases) {
  for (const EdgeCase& c : kCases) {
    SCOPED_TRACE(c.name);
    Area area(c.size, c.misalign);
    vsTestPort_startCapture();
    // The capture brackets only the run, so an empty returned string demands that the case writes
    // no trace line at all.
    const std::string expected = c.run(area);
    EXPECT_EQ(vsTestPort_stopCapture().trace, expected);
  }
}

// The whole-heap check finds a free list that leaves the free blocks: a
// link to a block in use, into a block, to no word, past or below the area
// (read nowhere), and a free count off the recount. Each case breaks a heap
// of three free blocks, two of them between blocks in use.
TEST(BlockHeap, CheckFindsABrokenFreeList) {
  struct Broken {
    const char* name;
    // The new target of the free list head's link (given the head, a block
    // in use and the header), or 0 to leave the links and miscount.
    VmWord (*target)(VmWord head, VmWord inUse, VmWord self);
  };
  static const Broken kBroken[] = {
      {"to a block in use", [](VmWord, VmWord inUse, VmWord) { return inUse; }},
      {"into a block", [](VmWord, VmWord inUse, VmWord) { return inUse + 12; }},
      {"to no word", [](VmWord head, VmWord, VmWord) { return head + 2; }},
      {"past the area", [](VmWord, VmWord, VmWord self) { return self + 4096; }},
      {"below the area", [](VmWord, VmWord, VmWord self) { return self - 64; }},
      {"a count off the recount", [](VmWord, VmWord, VmWord) { return VmWord{0}; }},
  };
  // Each case builds a fresh heap, since every case corrupts the one it gets.
  for (const Broken& c : kBroken) {
    SCOPED_TRACE(c.name);
    Area area(1000);
    VsHeap* heap = vsHeap_initialize(area.start, 1000);
    void* blocks[4];
    // Four 64-byte requests take 72 bytes each; freeing 0 and 2 gives free blocks at +40 and +184
    // plus a 672-byte tail at +328.
    for (void*& b : blocks) b = vsHeap_alloc(heap, 64);
    ASSERT_EQ(vsHeap_free(heap, blocks[0]), 0);
    ASSERT_EQ(vsHeap_free(heap, blocks[2]), 0);
    ASSERT_EQ(vsTestBlockHeap_check(heap), "");
    // Subtracting the block header turns the data pointer of blocks[1] into the block's address,
    // the form the check compares.
    const VmWord target = c.target(heap->freeHead, word(blocks[1]) - kVsHeap_blockHeaderBytes, heap->self);
    if (target == 0) {
      // One more than the three free blocks the walk meets, hence the message with 4 and 3.
      ++heap->freeCount;
      EXPECT_EQ(vsTestBlockHeap_check(heap), "free count 4, recount 3");
    } else {
      // A link points kVsHeap_blockHeaderBytes into its block; the check subtracts that again, so
      // its message names the target itself.
      vsWord_toPointer<VsHeapBlock>(heap->freeHead)->linkNext = target + kVsHeap_blockHeaderBytes;
      EXPECT_EQ(vsTestBlockHeap_check(heap), format("free list holds %08x, no free block", target, 0));
    }
  }
}

}  // namespace
