// The read-only pages of the process mapped in advance (see code_pages.h).
#include "ce/substrate/code_pages.h"

#include <link.h>
#include <sys/auxv.h>
#include <sys/mman.h>

#include <cstdint>

namespace {

// One call maps a run of segments whose pages follow one another (an
// object's read-only data, its code and its constants after the relocation
// usually do): the run's first page, its end and how many segments it holds.
struct Run {
  uintptr_t first;
  uintptr_t end;
  int segments;
};

void mapRun(const Run& run, int* mapped) {
  if (run.segments != 0 &&
      madvise(reinterpret_cast<void*>(run.first), run.end - run.first, MADV_POPULATE_READ) == 0)
    *mapped += run.segments;
}

int mapObject(dl_phdr_info* info, size_t, void* data) {
  // The page size as the kernel handed it to the process: sysconf's code and
  // tables would be two pages more to fault in before they are mapped.
  const uintptr_t page = static_cast<uintptr_t>(getauxval(AT_PAGESZ));
  auto* mapped = static_cast<int*>(data);
  Run run{0, 0, 0};
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) != 0 || segment.p_memsz == 0) continue;
    const uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    const uintptr_t first = start / page * page;
    const uintptr_t end = (start + segment.p_memsz + page - 1) / page * page;
    if (run.segments != 0 && first == run.end) {
      run.end = end;
      ++run.segments;
      continue;
    }
    mapRun(run, mapped);
    run = Run{first, end, 1};
  }
  mapRun(run, mapped);
  return 0;
}

}  // namespace

int vsCodePages_map() {
  int mapped = 0;
  dl_iterate_phdr(mapObject, &mapped);
  return mapped;
}
