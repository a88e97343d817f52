// Low memory: page regions and blocks whose addresses fit a VM word.
//
// vsLow_map hands out page-granular regions below 4 GiB (MAP_32BIT on x86-64,
// which places them below 2 GiB; any mmap on 32-bit ARM). LowBlockAllocator
// carves zero-filled, 8-byte-aligned blocks out of such regions, mapping a
// new arena when the free ones cannot serve a request and returning null once
// its limit is reached. It is thread safe.
//
// Its bookkeeping lives on the host heap, never inside the blocks, so in the
// sanitizer build a block is followed by a poisoned redzone and a freed block
// is poisoned whole: an overrun or a use after free is reported by ASan. The
// nodes of its maps come from a pool of its own that keeps freed nodes for
// the next ones: a block costs no host allocation once the pool holds as
// many nodes as the most blocks and free spans it ever had.
//
//   arena:  | block | redzone | free ... | block | redzone | ...
//           ^ 8-aligned        (redzone only in the sanitizer build)
//
// The sanitizer build poisons an arena as it is handed out, not when it is
// mapped: at least 64 KiB past the last byte ever handed out (or up to the
// arena's end) stay poisoned, more than any redzone of ASan's own heap, and
// the rest of the arena keeps the clean shadow it was mapped with. A run
// that uses a few MiB of a 16 MiB arena thus writes the shadow of what it
// uses only: a large block (the Java heap) carved from a fresh arena writes
// almost none of it.
//
// Fresh pages of a mapping read as zero, so each arena keeps a watermark:
// no byte at or above it has ever been handed out. A block is cleared only
// below the watermark; a large block (the Java heap) carved from a fresh
// arena costs no clearing and no resident pages until the VM touches them.
//
// Everything the VM can see (records, the Java heap, strings handed to Java,
// low stacks) comes from here; never from malloc, new or standard containers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory_resource>
#include <mutex>
#include <vector>

// A region of `bytes` (rounded up to pages) below 4 GiB, or null.
void* vsLow_map(size_t bytes);
void vsLow_unmap(void* region, size_t bytes);
// The first `bytes` of the open file `fd`, mapped read-only and private below
// 4 GiB with its pages already in the page tables (no page is copied), or
// null; released with vsLow_unmap. Reading past the file's end (a file cut
// shorter while mapped) raises SIGBUS.
const void* vsLow_mapFile(int fd, size_t bytes);
// Lets the processor execute the pages that hold [start, start + bytes) of
// a low region (the Java heap, where compiled code lives). False when the
// system refuses.
bool vsLow_allowExecution(void* start, size_t bytes);

class LowBlockAllocator {
 public:
  // `limit` bounds the bytes mapped in all; arenas are at least `arenaBytes`.
  LowBlockAllocator(size_t limit, size_t arenaBytes);
  ~LowBlockAllocator();
  LowBlockAllocator(const LowBlockAllocator&) = delete;
  LowBlockAllocator& operator=(const LowBlockAllocator&) = delete;

  // Zero-filled and 8-byte aligned; null when `bytes` is 0 or cannot be had.
  void* alloc(size_t bytes);
  // Frees a block of this allocator; null is ignored. Anything else is fatal.
  void free(void* block);
  // Size the block was allocated with; 0 for a pointer that is not a block.
  size_t blockSize(const void* block) const;
  // Whether [start, start + bytes) lies within one of its arenas.
  bool holds(uintptr_t start, size_t bytes) const;

 private:
  struct Arena {
    uintptr_t base;
    size_t bytes;
    uintptr_t untouched;  // [untouched, base + bytes) never handed out: still zero
    uintptr_t poisoned;   // [untouched, poisoned) poisoned, [poisoned, base + bytes) clean
  };
  void prepareBlock(uintptr_t start, size_t bytes, size_t span);
  bool grow(size_t span);
  void insertFree(uintptr_t start, size_t span);

  const size_t limit_;
  const size_t arenaBytes_;
  size_t mapped_ = 0;
  mutable std::mutex lock_;
  std::vector<Arena> arenas_;
  // Declared before the maps: it outlives them.
  std::pmr::unsynchronized_pool_resource nodes_;
  std::pmr::map<uintptr_t, size_t> freeByAddress_{&nodes_};
  std::pmr::multimap<size_t, uintptr_t> freeBySize_{&nodes_};
  struct Used {
    size_t bytes;  // as requested
    size_t span;   // with alignment and redzone
  };
  std::pmr::map<uintptr_t, Used> used_{&nodes_};
};

// The process-wide allocator (limit 1 GiB, 16 MiB arenas).
void* vsLow_alloc(size_t bytes);
void vsLow_free(void* block);

// Sets [start, start + bytes) to zero. On x86-64 the pages it covers whole,
// when they lie in an arena of the process-wide allocator (private
// anonymous mappings), go back to the kernel, which gives them again as zero
// pages on their next touch: a large table cleared and never used costs no
// resident page. Everything else, and all of it elsewhere, is written.
void vsLow_clear(void* start, size_t bytes);

// Maps now every page that [start, start + bytes) touches, of any private
// writable mapping, as a write to each would (MADV_POPULATE_WRITE): one
// system call in place of a page fault per page, for memory the caller is
// about to write whole. What the pages hold is unchanged. A system that does
// not know the advice leaves the pages to be mapped on their first touch.
void vsLow_populate(void* start, size_t bytes);
