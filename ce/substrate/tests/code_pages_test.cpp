#include "ce/substrate/code_pages.h"

#include <gtest/gtest.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace {

struct Segment {
  uintptr_t first;
  uintptr_t end;
};

struct Segments {
  Segment list[64];
  int count;
};

// Every read-only load segment of the process, in whole pages (the vDSO's
// left out: its pages are the kernel's own).
int collect(dl_phdr_info* info, size_t, void* data) {
  auto* s = static_cast<Segments*>(data);
  if (std::strncmp(info->dlpi_name, "linux-vdso", 10) == 0) return 0;
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  for (ElfW(Half) i = 0; i < info->dlpi_phnum && s->count < 64; ++i) {
    const ElfW(Phdr)& p = info->dlpi_phdr[i];
    if (p.p_type != PT_LOAD || (p.p_flags & PF_W) != 0 || p.p_memsz == 0) continue;
    const uintptr_t start = info->dlpi_addr + p.p_vaddr;
    s->list[s->count++] = {start / page * page, (start + p.p_memsz + page - 1) / page * page};
  }
  return 0;
}

long faults() {
  rusage usage;
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

// The page faults of reading one byte of every page of every segment. The
// reads fall anywhere in the segments, between the sanitizer's guard zones
// of constants too: they are not checked.
__attribute__((no_sanitize("address"))) long faultsReadingEveryPage(const Segments& s) {
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const long before = faults();
  for (int i = 0; i < s.count; ++i)
    for (uintptr_t at = s.list[i].first; at < s.list[i].end; at += page)
      (void)*reinterpret_cast<const volatile uint8_t*>(at);
  return faults() - before;
}

TEST(CodePages, EveryReadOnlyPageIsReadWithoutAFaultOnceMapped) {
  Segments s{};
  dl_iterate_phdr(collect, &s);
  ASSERT_GT(s.count, 2);  // at least the program's, the C library's and the loader's
  // Dropped from the page tables, the pages fault again on their touch: the
  // count sees them.
  for (int i = 0; i < s.count; ++i)
    ASSERT_EQ(
        madvise(reinterpret_cast<void*>(s.list[i].first), s.list[i].end - s.list[i].first, MADV_DONTNEED), 0);
  EXPECT_GT(faultsReadingEveryPage(s), s.count);

  for (int i = 0; i < s.count; ++i)
    madvise(reinterpret_cast<void*>(s.list[i].first), s.list[i].end - s.list[i].first, MADV_DONTNEED);
  const int mapped = vsCodePages_map();
  if (mapped == 0) GTEST_SKIP() << "the kernel does not map pages in advance";
  EXPECT_GE(mapped, s.count);
  EXPECT_EQ(faultsReadingEveryPage(s), 0);
}

}  // namespace
