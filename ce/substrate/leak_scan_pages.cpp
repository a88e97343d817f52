// The program's zero-filled data on huge pages (see leak_scan_pages.h).
#include "ce/substrate/leak_scan_pages.h"

#include <link.h>
#include <linux/mman.h>
#include <sys/mman.h>

#include <cstdint>

namespace {

constexpr uintptr_t kHugePage = uintptr_t{2} << 20;

// The program is the first object dl_iterate_phdr visits: the whole huge
// pages of its writable segments' zero-filled tails. A unit of which no
// page was touched yet cannot be collapsed (nothing to collapse): the
// advice alone makes its first touch bring a huge page.
int adviseProgram(dl_phdr_info* info, size_t, void* data) {
  auto* advised = static_cast<int*>(data);
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) == 0) continue;
    const uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    const uintptr_t first = (start + segment.p_filesz + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t end = (start + segment.p_memsz) & ~(kHugePage - 1);
    if (first >= end || madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE) != 0) continue;
    for (uintptr_t unit = first; unit < end; unit += kHugePage) {
      madvise(reinterpret_cast<void*>(unit), kHugePage, MADV_COLLAPSE);
      ++*advised;
    }
  }
  return 1;
}

__attribute__((constructor(101))) void adviseAtStart() { vsLeakScanPages_advise(); }

}  // namespace

int vsLeakScanPages_advise() {
  int advised = 0;
  dl_iterate_phdr(adviseProgram, &advised);
  return advised;
}
