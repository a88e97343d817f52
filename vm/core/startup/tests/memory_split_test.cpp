/*
 * Tests how the VM sizes its heap and splits its memory. vsVm_heapSizeFor is checked against a
 * brute-force search over known and many small area sizes. vsVm_sizeHeap is checked for the heap
 * parameters it sets and for how vsVm_allocReserved later carves the same area. vsVm_splitMemory
 * is checked for its traced layout at many ratios. Sizing writes the shared VM flags, so the test
 * that calls vsVm_sizeHeap saves them and puts them back.
 */
#include "vm/core/startup/memory_split.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ce/substrate/low_memory.h"
#include "tools/testport/test_port.h"
#include "vm/core/startup/vm_control.h"
#include "vm/core/startup/vm_flags.h"

namespace {

// The largest multiple of 128 whose cost fits, by trying every one.
uint32_t bruteForce(uint64_t z, uint32_t ro, uint32_t rw) {
  // Scans every multiple of 128 up to z and keeps the last one whose cost fits, so it needs
  // nothing from vsVm_heapCost beyond its result. The scan costs z/128 steps: about two million
  // for the 256 MiB case.
  uint32_t best = 0;
  for (uint64_t h = 128; h <= z; h += 128) {
    if (vsVm_heapCost(h, ro, rw) <= z)
      best = static_cast<uint32_t>(h);
  }
  return best;
}

struct HeapCase {
  uint64_t z;
  uint32_t ro;
  uint32_t rw;
  uint32_t expected;
};

TEST(HeapSize, KnownSizesAndTheBruteForceAgree) {
  // With nothing read-only or read-write, 3784704 bytes give a 3659776-byte heap. Adding 583416
  // bytes to either side lowers the heap by only 1792, to 3657984.
  const HeapCase cases[] = {
      {3784704, 0, 0, 3659776},
      {3784704, 583416, 0, 3657984},
      {3784704, 0, 583416, 3657984},
      {uint64_t{256} << 20, 0, 0, 252636928},
  };
  for (const HeapCase& c : cases) {
    EXPECT_EQ(vsVm_heapSizeFor(c.z, c.ro, c.rw), c.expected) << c.z;
    EXPECT_EQ(bruteForce(c.z, c.ro, c.rw), c.expected) << c.z;
  }
}

TEST(HeapSize, SmallAreasAgreeWithTheBruteForce) {
  // A step of 97 makes most area sizes fall between multiples of 128.
  for (uint64_t z = 8000; z < 40000; z += 97)
    EXPECT_EQ(vsVm_heapSizeFor(z, 1000, 70000), bruteForce(z, 1000, 70000)) << z;
}

TEST(HeapSize, AreasBelowTheFixedCostGetNoHeap) {
  // Even 8452 bytes gives no heap, because the cost of the smallest heap (128 bytes) is larger
  // than that.
  for (uint64_t z : {uint64_t{0}, uint64_t{100}, uint64_t{8451}, uint64_t{8452}})
    EXPECT_EQ(vsVm_heapSizeFor(z, 0, 0), 0u) << z;
}

TEST(HeapSize, SizingSetsTheHeapParametersAndKeepsTheAreaForReservedBlocks) {
  // Sizing sets the heap flags: the next tests of the program see the defaults.
  const VmFlagValues saved = vsVmFlags();
  // The destructor writes the saved flags back, so they are restored even when an ASSERT leaves
  // the test early.
  struct Restore {
    const VmFlagValues& values;
    ~Restore() { vsVmFlags() = values; }
  } restore{saved};
  // The area is two bytes larger than the first known case, and its heap parameters come out the
  // same, 3659776.
  ASSERT_EQ(vsVm_sizeHeap({0x10002, 3784706}, 0, 0), 0);
  EXPECT_EQ(vsVm_getParameter(2), 3659776);
  EXPECT_EQ(vsVm_getParameter(3), 3659776);
  // The base 0x10002 is rounded up to 0x10004, and the 5-byte block takes 8 bytes, so the next
  // block starts at 0x1000C.
  EXPECT_EQ(vsVm_allocReserved(5), 0x10004u);
  EXPECT_EQ(vsVm_allocReserved(4), 0x1000Cu);
  EXPECT_EQ(vsVm_allocReserved(3784704), 0u);
  // After 8 + 4 bytes, exactly 3784704 - 12 bytes are left: the reserved area is 3784704 bytes
  // from 0x10004. After that even one byte fails.
  EXPECT_EQ(vsVm_allocReserved(3784704 - 12), 0x10010u);
  EXPECT_EQ(vsVm_allocReserved(1), 0u);
  // 8000 bytes is below the fixed cost, so sizing fails with -1.
  EXPECT_EQ(vsVm_sizeHeap({0x10000, 8000}, 0, 0), -1);
}

struct SplitCase {
  uint32_t size;
  uint32_t ratio;
  bool ok;
  const char* trace;
};

TEST(MemorySplit, RatiosAndTheirMessages) {
  // The ratio is in 1024ths of the size: 4194304 * 100 / 1024 = 409600 = 0x64000 for the pointer
  // heap, and the object heap gets the remaining 0x39c000. 4194307 splits the same way. Ratios of
  // 1024 and above are too high, 0 and 1 are too low, and a 3-byte heap is too small for any
  // ratio.
  const SplitCase cases[] = {
      {4194304, 100, true,
       "VM heap 0x00100000 0x400000\n"
       "--- allocPointerHeap 0x00100000 0x64000\n"
       "--- objectHeap 0x00164000 0x39c000\n"},
      {4194307, 100, true,
       "VM heap 0x00100000 0x400000\n"
       "--- allocPointerHeap 0x00100000 0x64000\n"
       "--- objectHeap 0x00164000 0x39c000\n"},
      {4194304, 1024, false,
       "VM heap 0x00100000 0x400000\nNative memory ratio (1024) is too high to start VM.\n"},
      {4194304, 4294967291u, false,
       "VM heap 0x00100000 0x400000\nNative memory ratio (4294967291) is too high to start VM.\n"},
      {4194304, 1, false,
       "VM heap 0x00100000 0x400000\nNative memory ratio (1) is too low to start VM.\n"},
      {4194304, 0, false,
       "VM heap 0x00100000 0x400000\nNative memory ratio (0) is too low to start VM.\n"},
      {3, 100, false, "VM heap 0x00100000 0x0\nNative memory ratio (100) is too high to start VM.\n"},
  };
  // The split lays the memory service's first chunk in the native part, so
  // the block is real; the traces name it where they say 0x00100000.
  void* memory = vsLow_alloc(4194304);
  const VmWord base = vsWord_fromPointer(memory);
  // Swaps the fixed addresses in the expected traces for the real block, printed with %08x as the
  // split prints them: base and base + 0x64000.
  const auto rebased = [base](std::string text) {
    for (const auto& [from, offset] : {std::pair<std::string, VmWord>{"0x00100000", 0}, {"0x00164000", 0x64000}}) {
      char to[16];
      std::snprintf(to, sizeof to, "0x%08x", base + offset);
      for (size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), to);
    }
    return text;
  };
  for (const SplitCase& c : cases) {
    VmHeapArea area{};
    vsTestPort_startCapture();
    EXPECT_EQ(vsVm_splitMemory(base, c.size, c.ratio, &area), c.ok) << c.size << " " << c.ratio;
    EXPECT_EQ(vsTestPort_stopCapture().trace, rebased(c.trace));
    if (c.ok) {
      // The object heap starts after the native part, at base + 0x64000.
      EXPECT_EQ(area.address, base + 0x64000u);
      EXPECT_EQ(area.size, 0x39c000u);
    }
  }
  vsLow_free(memory);
}

}  // namespace
