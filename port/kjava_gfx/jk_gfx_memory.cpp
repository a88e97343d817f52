// Graphics allocator (see jk_gfx_memory.h).
#include "port/kjava_gfx/jk_gfx_memory.h"

#include <cstdint>
#include <cstdlib>

#include "ce/substrate/low_memory.h"

namespace {

// Drawing runs on one thread at a time, so plain counters suffice.
uint32_t gFailCountdown = 0;
// Counts blocks from both allocators together: each non-null result adds one and each non-null
// free takes one away.
uint32_t gLiveBlocks = 0;

void* lHeapAlloc(uint64_t bytes, bool zeroed) {
  // The hook's countdown is shared by both allocators; the call that brings it to 0 fails and
  // leaves the hook disarmed. Example: k = 2 lets the next call succeed and fails the one after.
  if (gFailCountdown != 0 && --gFailCountdown == 0) return nullptr;
  if (bytes == 0 || bytes > SIZE_MAX) return nullptr;
  const auto size = static_cast<size_t>(bytes);
  void* block = zeroed ? std::calloc(1, size) : std::malloc(size);
  if (block != nullptr) ++gLiveBlocks;
  return block;
}

}  // namespace

void* jkGfx_alloc(uint64_t bytes) {
  if (gFailCountdown != 0 && --gFailCountdown == 0)
    return nullptr;
  // The countdown is checked before the size, so a refused size still uses up one step of the
  // hook.
  if (bytes == 0 || bytes > 0xFFFFFFFFu)
    return nullptr;
  void* block = vsLow_alloc(static_cast<size_t>(bytes));
  if (block != nullptr)
    ++gLiveBlocks;
  return block;
}

void jkGfx_free(void* block) {
  if (block == nullptr)
    return;
  vsLow_free(block);
  --gLiveBlocks;
}

void jkGfx_failAllocation(uint32_t k) { gFailCountdown = k; }

uint32_t jkGfx_liveBlocks() { return gLiveBlocks; }

void* jkGfx_heapAlloc(uint64_t bytes) { return lHeapAlloc(bytes, true); }

void* jkGfx_heapAllocUnfilled(uint64_t bytes) { return lHeapAlloc(bytes, false); }

void jkGfx_heapFree(void* block) {
  if (block == nullptr)
    return;
  // Heap blocks go back through std::free, matching the calloc or malloc in lHeapAlloc.
  std::free(block);
  --gLiveBlocks;
}
