// The program's zero-filled data on huge pages (see leak_scan_pages.h).
#include "ce/substrate/leak_scan_pages.h"

#include <link.h>
#include <linux/mman.h>
#include <sys/mman.h>

#include <cstdint>

namespace {

constexpr uintptr_t kHugePage = uintptr_t{2} << 20;

// The program is the first object dl_iterate_phdr visits: its writable
// segments' zero-filled tails, in whole huge pages.
int collapseProgram(dl_phdr_info* info, size_t, void* data) {
  auto* collapsed = static_cast<int*>(data);
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) == 0) continue;
    const uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    const uintptr_t first = (start + segment.p_filesz + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t end = (start + segment.p_memsz) & ~(kHugePage - 1);
    if (first >= end) continue;
    void* units = reinterpret_cast<void*>(first);
    if (madvise(units, end - first, MADV_HUGEPAGE) == 0 && madvise(units, end - first, MADV_COLLAPSE) == 0)
      *collapsed += static_cast<int>((end - first) / kHugePage);
  }
  return 1;
}

__attribute__((constructor(101))) void collapseAtStart() { vsLeakScanPages_collapse(); }

}  // namespace

int vsLeakScanPages_collapse() {
  int collapsed = 0;
  dl_iterate_phdr(collapseProgram, &collapsed);
  return collapsed;
}
