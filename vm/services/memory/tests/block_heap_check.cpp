// The block heap's invariant check (see block_heap_check.h).
#include "vm/services/memory/tests/block_heap_check.h"

#include <cstdio>
#include <vector>

namespace {

const VsHeapBlock* at(VmWord a) { return vsWord_toPointer<const VsHeapBlock>(a); }

// The free blocks the address walk met, by word of the heap: a word holds
// the number of the check that met a free block there. The words keep
// their storage and need no clearing from check to check (a stress run
// checks the heap after every operation); only a wrap of the number
// clears them.
class FreeStarts {
 public:
  void begin(const VsHeap* heap) {
    base_ = heap->self;
    const size_t words = heap->size / 4 + 1;
    if (stamps_.size() < words) stamps_.resize(words, 0);
    if (++current_ == 0) {
      stamps_.assign(stamps_.size(), 0);
      current_ = 1;
    }
  }
  // b is a word of the heap.
  void add(VmWord b) { stamps_[(b - base_) / 4] = current_; }
  // Any address: whether the walk met a free block there.
  bool has(VmWord a, uint32_t heapSize) const {
    return a - base_ < heapSize && a % 4 == 0 && stamps_[(a - base_) / 4] == current_;
  }

 private:
  VmWord base_ = 0;
  uint32_t current_ = 0;
  std::vector<uint32_t> stamps_;
};

std::string hex(VmWord w) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", w);
  return text;
}

}  // namespace

std::string vsTestBlockHeap_check(const VsHeap* heap) {
  if (heap->magic != kVsHeap_magic || heap->self != vsWord_fromPointer(heap)) return "bad header";
  const VmWord sentinel = heap->self + offsetof(VsHeap, sentinelNext);
  const VmWord end = heap->self + heap->size;
  if ((heap->sentinelNext & kVsHeap_inUse) == 0) return "sentinel not marked in use";

  // Address order.
  static thread_local FreeStarts freeBlocks;
  freeBlocks.begin(heap);
  int32_t freeFound = 0;
  uint64_t freeTotal = 0;
  VmWord expected = heap->self + kVsHeap_headerBytes;
  VmWord previous = sentinel;
  bool previousFree = false;
  VmWord b = heap->sentinelNext & ~kVsHeap_inUse;
  for (uint32_t steps = 0; b != sentinel; ++steps) {
    if (steps > heap->size / kVsHeap_smallestBlock) return "address list does not end";
    if (b != expected) return "block " + hex(b) + " where " + hex(expected) + " was expected";
    if (at(b)->prev != previous) return "block " + hex(b) + " has a wrong prev";
    const VmWord next = at(b)->next & ~kVsHeap_inUse;
    const VmWord limit = next == sentinel ? end : next;
    if (limit <= b || limit > end) return "block " + hex(b) + " runs out of the area";
    const uint32_t span = limit - b;
    if (span < kVsHeap_smallestBlock) return "block " + hex(b) + " smaller than 20 bytes";
    const bool free = (at(b)->next & kVsHeap_inUse) == 0;
    if (free) {
      if (previousFree) return "free neighbours at " + hex(b);
      if (at(b)->size != span) return "free block " + hex(b) + " stores a wrong size";
      freeBlocks.add(b);
      ++freeFound;
      freeTotal += span;
    }
    previousFree = free;
    previous = b;
    expected = limit;
    b = next;
  }
  if (expected != end) return "blocks end at " + hex(expected) + ", not at the area's end";
  if (heap->sentinelPrev != previous) return "sentinel prev is not the last block";

  // Free list.
  if (heap->freeCount != freeFound)
    return "free count " + std::to_string(heap->freeCount) + ", recount " + std::to_string(freeFound);
  if (freeFound == 0) return heap->freeHead == 0 ? "" : "free head without free blocks";
  // Each link is found to lead to a free block before the block is read.
  VmWord f = heap->freeHead;
  if (!freeBlocks.has(f, heap->size)) return "free list holds " + hex(f) + ", no free block";
  uint32_t lastSize = 0;
  for (int32_t i = 0; i < freeFound; ++i) {
    if (at(f)->size < lastSize) return "free list not sorted at " + hex(f);
    lastSize = at(f)->size;
    const VmWord next = at(f)->linkNext - kVsHeap_blockHeaderBytes;
    if (!freeBlocks.has(next, heap->size)) return "free list holds " + hex(next) + ", no free block";
    if (at(next)->linkPrev != f + kVsHeap_blockHeaderBytes)
      return "free list back link broken at " + hex(next);
    f = next;
  }
  if (f != heap->freeHead) return "free list is no circle of the free count";
  uint32_t largest = 0;
  if (vsHeap_getFreeStatistics(heap, &largest) != freeTotal) return "free total differs from a recount";
  if (largest != lastSize) return "largest free block differs";
  return "";
}
