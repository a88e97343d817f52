// The program's writable data mapped ahead of its use (see leak_scan_pages.h).
#include "ce/substrate/leak_scan_pages.h"

#include <link.h>
#include <linux/mman.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace {

constexpr uintptr_t kHugePage = uintptr_t{2} << 20;

// The program is the first object dl_iterate_phdr visits: the whole huge
// pages of its writable segments' zero-filled tails are advised, and a unit
// of which a page was touched already collapsed (one of which no page was
// touched cannot be: the advice alone makes its first touch bring a huge
// page). What lies outside those units is mapped for reading.
int adviseProgram(dl_phdr_info* info, size_t, void* data) {
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  auto* advised = static_cast<int*>(data);
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) == 0 || segment.p_memsz == 0) continue;
    const uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    const uintptr_t pagesStart = start / page * page;
    const uintptr_t pagesEnd = (start + segment.p_memsz + page - 1) / page * page;
    uintptr_t first = (start + segment.p_filesz + kHugePage - 1) & ~(kHugePage - 1);
    uintptr_t end = (start + segment.p_memsz) & ~(kHugePage - 1);
    if (first >= end || madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE) != 0)
      first = end = pagesEnd;
    for (uintptr_t unit = first; unit < end; unit += kHugePage) {
      madvise(reinterpret_cast<void*>(unit), kHugePage, MADV_COLLAPSE);
      ++*advised;
    }
    madvise(reinterpret_cast<void*>(pagesStart), first - pagesStart, MADV_POPULATE_READ);
    if (end < pagesEnd) madvise(reinterpret_cast<void*>(end), pagesEnd - end, MADV_POPULATE_READ);
  }
  return 1;
}

// Run from the program's pre-initialisation array: after the sanitizer's
// own start (linked first), before any constructor (the registration of
// the program's globals with ASan reads all of the file-backed data).
void adviseAtStart() { vsLeakScanPages_advise(); }
__attribute__((section(".preinit_array"), used)) void (*const gAdviseAtStart)() = adviseAtStart;

}  // namespace

int vsLeakScanPages_advise() {
  int advised = 0;
  dl_iterate_phdr(adviseProgram, &advised);
  return advised;
}
