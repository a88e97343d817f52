// The instruction-cache functions of the device port (declared in
// port/device.h), in every program and both trees: the compiler flushes
// each code block it writes.
//
// Invariant: the process handle is null until JkDeviceInitInstructionCache
// runs, so a flush before it fails (FlushInstructionCache refuses the null
// handle) rather than flushing nothing silently.
#include <atomic>
#include <cstdint>

#include "ce/core/icache.h"
#include "port/device.h"

namespace {

std::atomic<HANDLE> gProcess{nullptr};

}  // namespace

void JkDeviceInitInstructionCache() { gProcess.store(GetCurrentProcess()); }

int32_t JkDeviceFlushInstructionCache(uint32_t address, uint32_t bytes) {
  const auto* base = reinterpret_cast<const void*>(static_cast<uintptr_t>(address));
  return FlushInstructionCache(gProcess.load(), base, bytes);
}
