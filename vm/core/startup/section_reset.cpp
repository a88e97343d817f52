// The section reset (see section_reset.h).
#include "vm/core/startup/section_reset.h"

#include <cstring>

#include "ce/substrate/low_memory.h"
#include "port/host/section_snapshot.h"
#include "vm/services/memory/trace_log.h"

namespace {

// The highest section type accepted; a greater one stops the reset with -3, leaving the records
// before it already reset.
constexpr uint32_t kMaxSectionType = 10;

// Mode 0 resets every section, and any other mode resets only sections of types 1 and 2.
bool chosen(int32_t mode, uint32_t type) { return mode == 0 || type == 1 || type == 2; }

}  // namespace

// For each chosen section, zeroes its bss and then copies its data from initDataAddress. Returns
// 0, or -1 when there is no section table and -2 when its count is below 1.
int32_t vsSectionReset_run(int32_t mode) {
  int32_t count = 0;
  const JKT_Section_Info* records = JkSectionGetInfoR2(&count);
  if (records == nullptr) {
    vsTraceLog_error("ERROR: the return value of JkSectionGetInfoR2() is NULL.\n");
    return -1;
  }
  if (count < 1) {
    vsTraceLog_error("ERROR: the arg of JkSectionGetInfoR2() is illegal.\n");
    return -2;
  }
  for (int32_t i = 0; i < count; ++i) {
    const JKT_Section_Info& r = records[i];
    if (r.type > kMaxSectionType) {
      vsTraceLog_error("ERROR: JKT_Section_Info: type is illegal %d\n", static_cast<int32_t>(r.type));
      return -3;
    }
    if (!chosen(mode, r.type)) continue;
    vsTraceLog_trace("  type: %d\n", static_cast<int32_t>(r.type));
    vsTraceLog_trace("  bssAddress: 0x%08x bssSize: 0x%x\n", r.bssAddress, r.bssSize);
    vsTraceLog_trace("  dataAddress: 0x%08x dataSize: 0x%x\n", r.dataAddress, r.dataSize);
    vsTraceLog_trace("  initDataAddress: 0x%08x\n", r.initDataAddress);
    if (r.bssSize != 0) {
      // The zeroed area spans pages that the start touches first here.
      vsLow_populate(vsWord_toPointer(r.bssAddress), r.bssSize);
      std::memset(vsWord_toPointer(r.bssAddress), 0, r.bssSize);
    }
    if (r.dataSize != 0)
      std::memcpy(vsWord_toPointer(r.dataAddress), vsWord_toPointer(r.initDataAddress), r.dataSize);
    // Everything the compiler might keep of VM variables is stale now.
    asm volatile("" ::: "memory");
  }
  return 0;
}
