#include "ce/substrate/low_memory.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "ce/substrate/low_thread.h"

namespace {

bool isLow(const void* p) { return reinterpret_cast<uintptr_t>(p) <= 0xFFFFFFFFu; }

// Where vsLow_clear hands whole low pages back.
#if defined(__x86_64__)
constexpr bool kHostDropsPages = true;
#else
constexpr bool kHostDropsPages = false;
#endif
// Whether the fault count is the program's own (under qemu-arm it is the
// emulator's).
#if defined(__x86_64__)
constexpr bool kOwnFaultCount = true;
#else
constexpr bool kOwnFaultCount = false;
#endif

TEST(LowMemory, MappedRegionsAreLowAndWritable) {
  void* r = vsLow_map(3 * 4096 + 1);
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(isLow(r));
#if defined(__x86_64__)
  EXPECT_LT(reinterpret_cast<uintptr_t>(r) + 4 * 4096, uintptr_t{1} << 31);
#endif
  std::memset(r, 0xAB, 4 * 4096);
  vsLow_unmap(r, 3 * 4096 + 1);
  EXPECT_EQ(vsLow_map(0), nullptr);
}

long pageFaults() {
  rusage usage;
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

// Whether the mapped bytes equal the expected ones, read without the
// sanitizer's checks: its look at the fresh mapping's shadow memory would
// fault in pages of its own.
__attribute__((no_sanitize("address"))) bool sameBytes(const uint8_t* mapped,
                                                       const std::vector<uint8_t>& want) {
  const volatile uint8_t* p = mapped;
  for (size_t i = 0; i < want.size(); ++i)
    if (p[i] != want[i]) return false;
  return true;
}

TEST(LowMemory, MappedFilesAreLowAndReadWithoutAFault) {
  const int fd = memfd_create("low_memory_test", 0);
  ASSERT_GE(fd, 0);
  std::vector<uint8_t> bytes(3 * 4096 + 5);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 4096);
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));

  const auto* mapped = static_cast<const uint8_t*>(vsLow_mapFile(fd, bytes.size()));
  ASSERT_NE(mapped, nullptr);
  EXPECT_TRUE(isLow(mapped + bytes.size() - 1));
  const long before = pageFaults();
  const bool same = sameBytes(mapped, bytes);
  const long faults = pageFaults() - before;
  EXPECT_TRUE(same);
  if (kOwnFaultCount) {
    EXPECT_EQ(faults, 0);
  }
  vsLow_unmap(const_cast<uint8_t*>(mapped), bytes.size());

  EXPECT_EQ(vsLow_mapFile(fd, 0), nullptr);
  close(fd);
  EXPECT_EQ(vsLow_mapFile(fd, 4096), nullptr);
}

TEST(LowMemory, BlocksAreLowZeroFilledAndAligned) {
  std::vector<uint8_t*> blocks;
  for (size_t size : {1u, 7u, 8u, 13u, 100u, 4096u, 70000u, 5u << 20}) {
    auto* p = static_cast<uint8_t*>(vsLow_alloc(size));
    ASSERT_NE(p, nullptr) << size;
    EXPECT_TRUE(isLow(p + size - 1)) << size;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u) << size;
    for (size_t i = 0; i < size; ++i) ASSERT_EQ(p[i], 0) << "size " << size << " byte " << i;
    std::memset(p, 0xFF, size);
    blocks.push_back(p);
  }
  for (size_t i = 1; i < blocks.size(); ++i) EXPECT_NE(blocks[i], blocks[i - 1]);
  for (uint8_t* p : blocks) vsLow_free(p);
  EXPECT_EQ(vsLow_alloc(0), nullptr);
  vsLow_free(nullptr);
}

TEST(LowMemory, FreedSpaceIsReusedZeroedAndExhaustionReturnsNull) {
  constexpr size_t kLimit = 1 << 20;
  LowBlockAllocator a(kLimit, kLimit);
  // Fill the arena with 64 KiB blocks until it says no.
  std::vector<void*> blocks;
  for (;;) {
    void* p = a.alloc(64 * 1024 - 64);
    if (p == nullptr) break;
    std::memset(p, 0x5A, 64 * 1024 - 64);
    blocks.push_back(p);
    ASSERT_LE(blocks.size(), 16u);
  }
  ASSERT_GE(blocks.size(), 15u);
  EXPECT_EQ(a.alloc(1 << 20), nullptr);
  EXPECT_EQ(a.alloc(size_t{2} << 20), nullptr);
  EXPECT_EQ(a.blockSize(blocks[3]), 64u * 1024 - 64);

  // Two neighbours freed make room for one block the size of both.
  a.free(blocks[3]);
  a.free(blocks[4]);
  EXPECT_EQ(a.blockSize(blocks[3]), 0u);
  auto* big = static_cast<uint8_t*>(a.alloc(100 * 1024));
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big, blocks[3]);
  for (size_t i = 0; i < 100 * 1024; ++i) ASSERT_EQ(big[i], 0) << i;
  a.free(big);
  for (size_t i = 0; i < blocks.size(); ++i)
    if (i != 3 && i != 4) a.free(blocks[i]);
  // Everything is free again: the whole arena serves one block.
  EXPECT_NE(a.alloc(kLimit - 64), nullptr);
}

TEST(LowMemory, BlocksAcrossReusedAndFreshSpaceAreZeroAndFreshPagesStayUntouched) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  LowBlockAllocator a(size_t{8} << 20, size_t{8} << 20);
  // A dirtied block freed, then a larger one over it and over fresh space.
  auto* first = static_cast<uint8_t*>(a.alloc(3 * page + 24));
  ASSERT_NE(first, nullptr);
  std::memset(first, 0xA5, 3 * page + 24);
  a.free(first);
  auto* wide = static_cast<uint8_t*>(a.alloc(6 * page));
  ASSERT_EQ(wide, first);
  for (size_t i = 0; i < 6 * page; ++i) ASSERT_EQ(wide[i], 0) << i;
  std::memset(wide, 0x3C, 6 * page);
  a.free(wide);
  // The first bytes reused, a block further up after a freed gap.
  auto* low = static_cast<uint8_t*>(a.alloc(page));
  auto* high = static_cast<uint8_t*>(a.alloc(4 * page));
  ASSERT_EQ(low, first);
  for (size_t i = 0; i < page; ++i) ASSERT_EQ(low[i], 0) << i;
  for (size_t i = 0; i < 4 * page; ++i) ASSERT_EQ(high[i], 0) << i;

  // A large block whose first page lies in used space: beyond that page it
  // is not written at all, its pages become resident only when touched.
  auto* big = static_cast<uint8_t*>(a.alloc(size_t{4} << 20));
  ASSERT_NE(big, nullptr);
  ASSERT_GE(big, high + 4 * page);
  const auto firstPage = reinterpret_cast<uintptr_t>(big + 2 * page - 1) / page * page;
  const size_t pages = (size_t{4} << 20) / page - 2;
  std::vector<unsigned char> resident(pages);
  ASSERT_EQ(mincore(reinterpret_cast<void*>(firstPage), pages * page, resident.data()), 0);
  size_t touched = 0;
  for (unsigned char r : resident) touched += r & 1;
  EXPECT_EQ(touched, 0u);
  EXPECT_EQ(big[(size_t{4} << 20) - 1], 0);
}

// vsLow_clear zeroes exactly its range, in a low block and in memory of
// the host's heap; on x86-64 the low block's whole pages in the range are
// handed back (not resident) until touched again.
TEST(LowMemory, ClearZeroesItsRangeAndHandsBackWholeLowPages) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t bytes = 6 * page;
  std::vector<uint8_t> host(bytes);
  auto* low = static_cast<uint8_t*>(vsLow_alloc(bytes));
  ASSERT_NE(low, nullptr);
  const struct {
    const char* what;
    uint8_t* memory;
    bool handsBack;
  } kCases[] = {{"low block", low, kHostDropsPages}, {"host heap", host.data(), false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    std::memset(c.memory, 0xA5, bytes);
    // From within the first page to within the last: four pages whole.
    const auto firstPage = reinterpret_cast<uintptr_t>(c.memory + page + 100) / page * page;
    uint8_t* from = reinterpret_cast<uint8_t*>(firstPage) - 100;
    const size_t length = 4 * page + 200;
    vsLow_clear(from, length);
    // Before any read: reading maps the pages again.
    if (c.handsBack) {
      std::vector<unsigned char> resident(4);
      ASSERT_EQ(mincore(reinterpret_cast<void*>(firstPage), 4 * page, resident.data()), 0);
      for (size_t i = 0; i < 4; ++i) EXPECT_EQ(resident[i] & 1, 0) << "page " << i;
    }
    for (uint8_t* p = c.memory; p < c.memory + bytes; ++p) {
      const bool inside = p >= from && p < from + length;
      ASSERT_EQ(*p, inside ? 0 : 0xA5) << "offset " << (p - c.memory);
    }
  }
  vsLow_free(low);
}

// Stores one byte into each of `pages` pages from `first`, the byte that
// `want` holds at its place (a store, no load: a load would first map a
// page of a file read-only), without the sanitizer's look at the shadow,
// which would fault in pages of its own; the page faults the stores took.
__attribute__((no_sanitize("address"))) long faultsWritingPages(uint8_t* first, const uint8_t* want,
                                                                size_t pages, size_t page) {
  const long before = pageFaults();
  for (size_t i = 0; i < pages; ++i)
    *static_cast<volatile uint8_t*>(first + i * page + 7) = want[i * page + 7];
  return pageFaults() - before;
}

// vsLow_populate maps every page its range touches, partial pages at both
// ends included, and no other, as a write would: in an anonymous low region
// and in a private writable mapping of a file (as a program's data), whose
// bytes stay the file's, while the file itself is not written.
TEST(LowMemory, PopulateMapsTheTouchedPagesAndKeepsTheirBytes) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  // A kernel without the advice (before Linux 5.14) leaves the pages to
  // their first touch, which this case would count as faults.
  void* probe = mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(probe, MAP_FAILED);
  const bool advised = madvise(probe, page, MADV_POPULATE_WRITE) == 0;
  munmap(probe, page);
  if (!advised) GTEST_SKIP() << "the kernel cannot map pages ahead (MADV_POPULATE_WRITE)";
  const size_t bytes = 8 * page;
  std::vector<uint8_t> fileBytes(bytes);
  for (size_t i = 0; i < bytes; ++i) fileBytes[i] = static_cast<uint8_t>(i * 13 + i / page);
  const int fd = memfd_create("low_memory_populate", 0);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, fileBytes.data(), bytes), static_cast<ssize_t>(bytes));
  std::vector<uint8_t> zeros(bytes);
  auto* anonymous = static_cast<uint8_t*>(vsLow_map(bytes));
  auto* file = static_cast<uint8_t*>(mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0));
  ASSERT_NE(anonymous, nullptr);
  ASSERT_NE(file, MAP_FAILED);
  const struct {
    const char* what;
    uint8_t* memory;
    const std::vector<uint8_t>& bytes;
  } kCases[] = {{"anonymous low region", anonymous, zeros}, {"private file mapping", file, fileBytes}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // From within page 1 to within page 5.
    vsLow_populate(c.memory + page + 100, 4 * page);
    if (kOwnFaultCount) {
      EXPECT_EQ(faultsWritingPages(c.memory + page, c.bytes.data() + page, 5, page), 0);
      EXPECT_EQ(faultsWritingPages(c.memory + 6 * page, c.bytes.data() + 6 * page, 1, page), 1);
    }
    EXPECT_TRUE(sameBytes(c.memory, c.bytes));
  }
  std::vector<uint8_t> stored(bytes);
  ASSERT_EQ(pread(fd, stored.data(), bytes, 0), static_cast<ssize_t>(bytes));
  EXPECT_EQ(stored, fileBytes);
  vsLow_populate(anonymous, 0);
  munmap(file, bytes);
  vsLow_unmap(anonymous, bytes);
  close(fd);
}

TEST(LowMemory, ConcurrentAllocationGivesDistinctBlocks) {
  LowBlockAllocator a(size_t{64} << 20, size_t{1} << 20);
  constexpr int kThreads = 4;
  constexpr int kRounds = 2000;
  std::vector<std::thread> threads;
  std::vector<std::vector<uint32_t*>> kept(kThreads);
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i) {
        auto* p = static_cast<uint32_t*>(a.alloc(16 + (i % 7) * 8));
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p[0], 0u);
        p[0] = static_cast<uint32_t>(t * kRounds + i);
        if (i % 2)
          a.free(p);
        else
          kept[t].push_back(p);
      }
    });
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t)
    for (size_t i = 0; i < kept[t].size(); ++i)
      EXPECT_EQ(kept[t][i][0], static_cast<uint32_t>(t * kRounds + 2 * i));
}

void* reportLocal(void* out) {
  int local = 0;
  *static_cast<uintptr_t*>(out) = reinterpret_cast<uintptr_t>(&local);
  return out;
}

TEST(LowMemory, TestsAndLowThreadsRunOnLowStacks) {
  int local = 0;
  EXPECT_TRUE(isLow(&local));
  LowThread t;
  uintptr_t seen = ~uintptr_t{0};
  ASSERT_TRUE(vsLowThread_start(&t, reportLocal, &seen, 64 * 1024));
  void* result = nullptr;
  vsLowThread_join(&t, &result);
  EXPECT_EQ(result, &seen);
  EXPECT_LE(seen, 0xFFFFFFFFu);
}

// What a call on a low stack saw: its thread, a local's address and, for a
// nested call, what that one saw.
struct StackSeen {
  pthread_t thread;
  uintptr_t local;
  bool nest;
  StackSeen* inner;
};

void* reportStack(void* out) {
  auto* seen = static_cast<StackSeen*>(out);
  char local[64];
  std::memset(local, 0x5a, sizeof local);
  seen->thread = pthread_self();
  seen->local = reinterpret_cast<uintptr_t>(local);
  if (seen->nest && !vsLowStack_call(reportStack, seen->inner, 64 * 1024, nullptr)) return nullptr;
  return local[63] == 0x5a ? out : nullptr;
}

TEST(LowMemory, LowStackCallsRunOnTheCallingThreadAndReturnTheResult) {
  // An outer call and one nested in it: each on a low stack of its own,
  // both on this thread, each returning its result to its caller.
  StackSeen inner{};
  StackSeen outer{};
  outer.nest = true;
  outer.inner = &inner;
  void* result = nullptr;
  ASSERT_TRUE(vsLowStack_call(reportStack, &outer, 256 * 1024, &result));
  EXPECT_EQ(result, &outer);
  for (const StackSeen* seen : {&outer, &inner}) {
    SCOPED_TRACE(seen == &outer ? "outer call" : "nested call");
    EXPECT_TRUE(pthread_equal(seen->thread, pthread_self()));
    EXPECT_NE(seen->local, 0u);
    EXPECT_LE(seen->local, 0xFFFFFFFFu);
  }
  // Each had a stack of its own: the nested frame lies beyond the outer
  // call's few bytes of frames, farther than its own stack is large.
  EXPECT_GT(outer.local > inner.local ? outer.local - inner.local : inner.local - outer.local,
            uintptr_t{64 * 1024});
}

#if !VS_LOW_STACK_ASAN
// A mark left deep in one call's stack, and what the next call finds there.
struct StackMark {
  uintptr_t at;
  uint32_t found;
};

__attribute__((noinline)) void leaveMark(StackMark* mark) {
  volatile uint32_t deep[1024];
  deep[0] = 0x600DCAFEu;
  mark->at = reinterpret_cast<uintptr_t>(&deep[0]);
}

void* markStack(void* arg) {
  leaveMark(static_cast<StackMark*>(arg));
  return nullptr;
}

// Reads the mark where it was left; 0 when that page is no longer mapped.
void* readMark(void* arg) {
  auto* mark = static_cast<StackMark*>(arg);
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  unsigned char resident = 0;
  const bool mapped = mincore(reinterpret_cast<void*>(mark->at / page * page), page, &resident) == 0;
  mark->found = mapped ? *reinterpret_cast<volatile uint32_t*>(mark->at) : 0;
  return nullptr;
}

TEST(LowMemory, LowStackCallsOneAfterTheOtherShareOneStack) {
  // The second call runs on the first one's stack, still mapped, its bytes
  // as the first left them (a new mapping would read zero); a smaller
  // request fits in it too.
  StackMark mark{0, 0};
  ASSERT_TRUE(vsLowStack_call(markStack, &mark, 256 * 1024, nullptr));
  ASSERT_TRUE(vsLowStack_call(readMark, &mark, 64 * 1024, nullptr));
  EXPECT_EQ(mark.found, 0x600DCAFEu);
}
#endif

}  // namespace
