// The read-only pages of the process mapped in advance (see code_pages.h).
#include "ce/substrate/code_pages.h"

#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace {

int mapObject(dl_phdr_info* info, size_t, void* data) {
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  auto* mapped = static_cast<int*>(data);
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) != 0 || segment.p_memsz == 0) continue;
    const uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    const uintptr_t first = start / page * page;
    const uintptr_t end = (start + segment.p_memsz + page - 1) / page * page;
    if (madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_READ) == 0) ++*mapped;
  }
  return 0;
}

}  // namespace

int vsCodePages_map() {
  int mapped = 0;
  dl_iterate_phdr(mapObject, &mapped);
  return mapped;
}
