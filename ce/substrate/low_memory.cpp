// Low regions and the low block allocator (see low_memory.h).
#include "ce/substrate/low_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ce/substrate/fatal.h"

// GCC announces AddressSanitizer with __SANITIZE_ADDRESS__, clang (the fuzz
// build) only through __has_feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VS_LOW_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(VS_LOW_ASAN)
#define VS_LOW_POISONS 1
#include <sanitizer/asan_interface.h>
#define VS_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define VS_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
static constexpr size_t kRedzone = 16;
// Bytes past an arena's watermark that stay poisoned (see the header).
static constexpr size_t kPoisonAhead = size_t{64} << 10;
#else
#define VS_POISON(p, n) ((void)(p), (void)(n))
#define VS_UNPOISON(p, n) ((void)(p), (void)(n))
static constexpr size_t kRedzone = 0;
static constexpr size_t kPoisonAhead = 0;
#endif

namespace {

size_t pageSize() {
  static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

size_t roundUp(size_t n, size_t unit) { return (n + unit - 1) / unit * unit; }

// Makes the whole of a page-aligned region addressable for ASan. A low
// region's shadow may still hold poison of an earlier mapping at its
// addresses (a low stack's frames left by longjmp), and writing the shadow
// of a 16 MiB arena would fault in 2 MiB of it: the whole shadow pages go
// back to the kernel instead, which gives them again as zero (addressable)
// pages, as ASan clears large shadow ranges itself, and only the partial
// pages at the ends are written.
void lCleanShadow(uintptr_t start, size_t bytes) {
#if VS_LOW_POISONS
  size_t scale = 0;
  size_t offset = 0;
  __asan_get_shadow_mapping(&scale, &offset);
  const uintptr_t first = roundUp((start >> scale) + offset, pageSize());
  const uintptr_t last = (((start + bytes) >> scale) + offset) / pageSize() * pageSize();
  if (first < last && madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED) == 0) {
    const uintptr_t pagesStart = (first - offset) << scale;
    const uintptr_t pagesEnd = (last - offset) << scale;
    VS_UNPOISON(reinterpret_cast<void*>(start), pagesStart - start);
    VS_UNPOISON(reinterpret_cast<void*>(pagesEnd), start + bytes - pagesEnd);
    return;
  }
#endif
  VS_UNPOISON(reinterpret_cast<void*>(start), bytes);
}

// A private mapping of `bytes` below 4 GiB (MAP_32BIT on x86-64), or null.
void* lMapLow(size_t bytes, int prot, int flags, int fd) {
  if (bytes == 0 || bytes > 0xFFFFFFFFu) return nullptr;
  const size_t len = roundUp(bytes, pageSize());
#if defined(__x86_64__)
  flags |= MAP_32BIT;
#endif
  void* p = mmap(nullptr, len, prot, MAP_PRIVATE | flags, fd, 0);
  if (p == MAP_FAILED) return nullptr;
  if (reinterpret_cast<uintptr_t>(p) + len - 1 > 0xFFFFFFFFu) {
    munmap(p, len);
    return nullptr;
  }
  return p;
}

}  // namespace

void* vsLow_map(size_t bytes) {
  return lMapLow(bytes, PROT_READ | PROT_WRITE, MAP_ANONYMOUS | MAP_NORESERVE, -1);
}

const void* vsLow_mapFile(int fd, size_t bytes) { return lMapLow(bytes, PROT_READ, MAP_POPULATE, fd); }

void vsLow_unmap(void* region, size_t bytes) {
  if (region != nullptr && bytes != 0) munmap(region, roundUp(bytes, pageSize()));
}

bool vsLow_allowExecution(void* start, size_t bytes) {
  const uintptr_t first = reinterpret_cast<uintptr_t>(start) / pageSize() * pageSize();
  const uintptr_t end = roundUp(reinterpret_cast<uintptr_t>(start) + bytes, pageSize());
  return mprotect(reinterpret_cast<void*>(first), end - first, PROT_READ | PROT_WRITE | PROT_EXEC) == 0;
}

LowBlockAllocator::LowBlockAllocator(size_t limit, size_t arenaBytes)
    : limit_(limit), arenaBytes_(roundUp(arenaBytes == 0 ? 1 : arenaBytes, pageSize())) {}

LowBlockAllocator::~LowBlockAllocator() {
  for (const Arena& a : arenas_) {
    lCleanShadow(a.base, a.bytes);
    vsLow_unmap(reinterpret_cast<void*>(a.base), a.bytes);
  }
}

void LowBlockAllocator::insertFree(uintptr_t start, size_t span) {
  // Merge with the neighbours so that freed space serves large requests again.
  auto next = freeByAddress_.lower_bound(start);
  if (next != freeByAddress_.end() && start + span == next->first) {
    auto range = freeBySize_.equal_range(next->second);
    for (auto it = range.first; it != range.second; ++it)
      if (it->second == next->first) {
        freeBySize_.erase(it);
        break;
      }
    span += next->second;
    next = freeByAddress_.erase(next);
  }
  if (next != freeByAddress_.begin()) {
    auto prev = std::prev(next);
    if (prev->first + prev->second == start) {
      auto range = freeBySize_.equal_range(prev->second);
      for (auto it = range.first; it != range.second; ++it)
        if (it->second == prev->first) {
          freeBySize_.erase(it);
          break;
        }
      start = prev->first;
      span += prev->second;
      freeByAddress_.erase(prev);
    }
  }
  freeByAddress_.emplace(start, span);
  freeBySize_.emplace(span, start);
}

bool LowBlockAllocator::grow(size_t span) {
  const size_t bytes = span > arenaBytes_ ? roundUp(span, pageSize()) : arenaBytes_;
  if (bytes > limit_ - mapped_) return false;
  void* region = vsLow_map(bytes);
  if (region == nullptr) return false;
  mapped_ += bytes;
  const auto base = reinterpret_cast<uintptr_t>(region);
  lCleanShadow(base, bytes);
  const size_t ahead = kPoisonAhead < bytes ? kPoisonAhead : bytes;
  VS_POISON(region, ahead);
  arenas_.push_back({base, bytes, base, base + ahead});
  // Arenas are never merged with each other: each stays one mapping.
  freeByAddress_.emplace(base, bytes);
  freeBySize_.emplace(bytes, base);
  return true;
}

void* LowBlockAllocator::alloc(size_t bytes) {
  if (bytes == 0 || bytes > limit_) return nullptr;
  const size_t span = roundUp(bytes, 8) + kRedzone;
  std::lock_guard<std::mutex> guard(lock_);
  auto fit = freeBySize_.lower_bound(span);
  if (fit == freeBySize_.end()) {
    if (!grow(span)) return nullptr;
    fit = freeBySize_.lower_bound(span);
  }
  const uintptr_t start = fit->second;
  const size_t have = fit->first;
  freeBySize_.erase(fit);
  freeByAddress_.erase(start);
  if (have > span) {
    freeByAddress_.emplace(start + span, have - span);
    freeBySize_.emplace(have - span, start + span);
  }
  used_.emplace(start, Used{bytes, span});
  prepareBlock(start, bytes, span);
  return reinterpret_cast<void*>(start);
}

void LowBlockAllocator::prepareBlock(uintptr_t start, size_t bytes, size_t span) {
  // Freed neighbours coalesce across adjacent mappings, so a block may reach
  // over several arenas: each one it overlaps clears its touched part,
  // unpoisons the block's bytes where they may be poisoned, poisons the
  // rest of the span and moves its marks.
  const uintptr_t end = start + bytes;
  const uintptr_t spanEnd = start + span;
  bool found = false;
  for (Arena& a : arenas_) {
    const uintptr_t arenaEnd = a.base + a.bytes;
    if (spanEnd <= a.base || start >= arenaEnd) continue;
    found = true;
    const uintptr_t from = start > a.base ? start : a.base;
    const uintptr_t reached = spanEnd < arenaEnd ? spanEnd : arenaEnd;
    const uintptr_t bytesEnd = end < reached ? end : reached;
    const uintptr_t poisonedEnd = bytesEnd < a.poisoned ? bytesEnd : a.poisoned;
    if (from < poisonedEnd) VS_UNPOISON(reinterpret_cast<void*>(from), poisonedEnd - from);
    const uintptr_t dirtyEnd = end < a.untouched ? end : a.untouched;
    if (from < dirtyEnd) std::memset(reinterpret_cast<void*>(from), 0, dirtyEnd - from);
    const uintptr_t tail = end > from ? end : from;
    if (tail < reached) VS_POISON(reinterpret_cast<void*>(tail), reached - tail);
    if (reached > a.untouched) a.untouched = reached;
    const uintptr_t ahead = arenaEnd - reached > kPoisonAhead ? reached + kPoisonAhead : arenaEnd;
    if (ahead > a.poisoned) {
      const uintptr_t clean = a.poisoned > reached ? a.poisoned : reached;
      VS_POISON(reinterpret_cast<void*>(clean), ahead - clean);
      a.poisoned = ahead;
    }
  }
  if (!found) vsFatal(VsCallSite::current(), "low block %#" PRIxPTR " lies in no arena", start);
}

void LowBlockAllocator::free(void* block) {
  if (block == nullptr) return;
  std::lock_guard<std::mutex> guard(lock_);
  auto it = used_.find(reinterpret_cast<uintptr_t>(block));
  if (it == used_.end()) {
    vsFatal(VsCallSite::current(), "freeing %p, which is not a live low block", block);
  }
  const size_t span = it->second.span;
  used_.erase(it);
  VS_POISON(block, span);
  insertFree(reinterpret_cast<uintptr_t>(block), span);
}

size_t LowBlockAllocator::blockSize(const void* block) const {
  std::lock_guard<std::mutex> guard(lock_);
  auto it = used_.find(reinterpret_cast<uintptr_t>(block));
  return it == used_.end() ? 0 : it->second.bytes;
}

bool LowBlockAllocator::holds(uintptr_t start, size_t bytes) const {
  std::lock_guard<std::mutex> guard(lock_);
  for (const Arena& a : arenas_)
    if (start >= a.base && bytes <= a.bytes && start - a.base <= a.bytes - bytes) return true;
  return false;
}

namespace {
LowBlockAllocator& processAllocator() {
  static LowBlockAllocator* allocator = new LowBlockAllocator(size_t{1} << 30, size_t{16} << 20);
  return *allocator;
}
}  // namespace

void* vsLow_alloc(size_t bytes) { return processAllocator().alloc(bytes); }
void vsLow_free(void* block) { processAllocator().free(block); }

void vsLow_clear(void* start, size_t bytes) {
#if defined(__x86_64__)
  // Only here: an emulator of another processor may take MADV_DONTNEED as a
  // hint and leave the bytes as they were.
  const uintptr_t from = reinterpret_cast<uintptr_t>(start);
  const uintptr_t end = from + bytes;
  const uintptr_t firstPage = roundUp(from, pageSize());
  const uintptr_t pagesEnd = end / pageSize() * pageSize();
  if (firstPage < pagesEnd && processAllocator().holds(firstPage, pagesEnd - firstPage) &&
      madvise(reinterpret_cast<void*>(firstPage), pagesEnd - firstPage, MADV_DONTNEED) == 0) {
    std::memset(start, 0, firstPage - from);
    std::memset(reinterpret_cast<void*>(pagesEnd), 0, end - pagesEnd);
    return;
  }
#endif
  std::memset(start, 0, bytes);
}

void vsLow_populate(void* start, size_t bytes) {
  if (bytes == 0) return;
  const uintptr_t first = reinterpret_cast<uintptr_t>(start) / pageSize() * pageSize();
  const uintptr_t end = roundUp(reinterpret_cast<uintptr_t>(start) + bytes, pageSize());
  madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
}
