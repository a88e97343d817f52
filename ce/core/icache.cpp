// GetCurrentProcess and FlushInstructionCache (see icache.h).
#include "ce/core/icache.h"

#include <cstdint>

namespace {

// The pseudo-handle: all bits set, a value no handle table gives out.
HANDLE const kCurrentProcess = reinterpret_cast<HANDLE>(~static_cast<uintptr_t>(0));

}  // namespace

HANDLE GetCurrentProcess() { return kCurrentProcess; }

BOOL FlushInstructionCache(HANDLE process, const void* base, size_t size) {
  if (process != kCurrentProcess) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const auto start = reinterpret_cast<uintptr_t>(base);
  if (size != 0 && (base == nullptr || start + size < start)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (size == 0) return TRUE;
  char* first = reinterpret_cast<char*>(start);
  __builtin___clear_cache(first, first + size);
  return TRUE;
}
