// Java heap set-up, geometry, bump allocation and the boundary between the
// Java part and the native area (see java_heap.h).
#include "vm/core/memory/java_heap.h"

#include <cstring>

#include "vm/core/memory/compiled_code.h"
#include "vm/core/memory/gc_front.h"
#include "vm/core/memory/heap_verifier.h"
#include "vm/core/memory/write_barrier.h"
#include "vm/core/interp/exceptions.h"
#include "vm/core/model/vm_globals.h"
#include "vm/core/startup/vm_control.h"
#include "vm/core/startup/vm_flags.h"
#include "vm/core/memory/aligned_area.h"
#include "ce/substrate/low_memory.h"

// Zero before set-up; a blockStart of 0 is how vsJavaHeap_setup tells a first set-up from a
// repeated one, and vsJavaHeap_reset restores that state.
VS_VMBSS(JavaHeapState) vsJavaHeap{};

namespace {

// `to` must be a power of two: roundDown(13, 4) is 12.
constexpr uint32_t roundDown(uint32_t v, uint32_t to) { return v & ~(to - 1); }
// In 64 bits, so rounding an address near the top of the 32-bit range gives its true end instead
// of wrapping to 0.
constexpr uint64_t roundUp64(uint64_t v, uint64_t to) { return (v + to - 1) & ~(to - 1); }
constexpr uint64_t roundDown64(uint64_t v) { return v & ~uint64_t{kHeapAlignment - 1}; }

// The number of bits that hold v: 0 for 0, 3 for 5, 19 for 264191.
uint32_t bitLength(uint64_t v) {
  uint32_t bits = 0;
  for (; v != 0; v >>= 1) ++bits;
  return bits;
}

// One bit per 4-byte word of the Java part and its reserve: a capacity of 1 MiB gives (1048576 +
// 8192) / 32 = 33024 bytes.
uint32_t bitmapBytes(uint32_t capacity) { return (capacity + kHeapReserveBytes) / 32; }

// Block and side-table sizes of a heap whose Java part may grow to capacity.
struct Reservation {
  uint32_t blockUsed;
  uint32_t blockCapacity;
  uint32_t sideBytes;
};

// The block commits size plus the reserve and may grow to capacity plus the reserve; the side
// table holds the bitmap for the whole capacity, then one 4-byte block-table word per compaction
// block.
Reservation reservationFor(uint32_t size, uint32_t capacity, const HeapGeometry& g) {
  return {size + kHeapReserveBytes, capacity + kHeapReserveBytes,
          bitmapBytes(capacity) + 4 * g.blockCount};
}

void clearBitmap(VmWord from, VmWord to) { vsGC_clearBits(from, to); }

// vsJavaHeap_setNativeAreaSize but for the bitmap over the new native area,
// which the caller clears (the set-up's bitmap is clear already).
int32_t placeNativeArea(uint32_t nativeSize) {
  JavaHeapState& h = vsJavaHeap;
  VmGlobals& g = vsVmGlobals;
  const uint64_t blockEnd = h.nativeUpper;
  const uint64_t wanted = uint64_t{nativeSize} + kHeapReserveBytes;
  // Heap end goes to the native upper bound minus the wanted span, rounded down to 128; if the
  // span does not fit above heap start, heap end falls back to heap start and the check below
  // raises it.
  uint64_t newEnd = wanted <= blockEnd - g.heapLow ? roundDown64(blockEnd - wanted) : g.heapLow;
  const uint64_t least = uint64_t{g.allocationTop} + kMinJavaSpaceAboveTop;
  // Heap end keeps at least 30720 bytes above the allocation top; when even that bound reaches the
  // current heap end, nothing changes.
  if (newEnd < least) {
    newEnd = roundUp64(least, kHeapAlignment);
    if (newEnd >= g.heapHigh) return 0;
  }
  const uint64_t newLower = newEnd + kHeapReserveBytes;
  // The reserve sits between heap end and the native lower bound, and the lower bound may not pass
  // the native top, below which blocks already lie.
  if (newLower > h.nativeTop) return 0;
  g.heapHigh = static_cast<VmWord>(newEnd);
  // Allocation must never cross the moved heap end.
  if (g.allocationEnd > g.heapHigh) g.allocationEnd = g.heapHigh;
  h.youngTarget = (g.heapHigh - g.heapLow) / 5;
  h.nativeLower = static_cast<VmWord>(newLower);
  h.nativeSize = h.nativeUpper - h.nativeLower;
  return 1;
}

}  // namespace

HeapGeometry vsJavaHeap_geometry(uint32_t size, uint32_t imageReadOnlySize,
                                 uint32_t imageWritableSize) {
  HeapGeometry g{};
  // b counts the bits of the largest word index of the block, or of twice the larger image part if
  // that needs more. For 1 MiB, (1048576 + 8191) / 4 = 264191 needs 19 bits, so blockWords is 1 <<
  // 12 = 4096 and blockCount is 1048576 / 16384 = 64.
  uint32_t b = bitLength((uint64_t{size} + kHeapReserveBytes - 1) / 4);
  const uint32_t larger = imageReadOnlySize > imageWritableSize ? imageReadOnlySize : imageWritableSize;
  const uint32_t imageBits = bitLength(uint64_t{larger} * 2);
  if (imageBits > b) b = imageBits;
  g.b = b;
  g.classRefFlag = uint32_t{1} << b;
  g.classRefMask = g.classRefFlag - 1;
  g.offsetShift = b + 1;
  g.blockWords = uint32_t{1} << (32 - (b + 1));
  g.highMask = ~(g.classRefFlag | g.classRefMask);
  const uint64_t blockBytes = uint64_t{4} * g.blockWords;
  g.blockCount = static_cast<uint32_t>((size + blockBytes - 1) / blockBytes);
  return g;
}

int32_t vsJavaHeap_setup(uint32_t imageReadOnlySize, uint32_t imageWritableSize) {
  VmFlagValues& flags = vsVmFlags();
  // A HeapMin above the capacity raises the capacity, and a HeapMin of 0 takes the capacity's
  // value.
  if (flags.HeapMin > flags.HeapCapacity) flags.HeapCapacity = flags.HeapMin;
  if (flags.HeapMin == 0) flags.HeapMin = flags.HeapCapacity;
  // The block, its reserve and the alignment slack must stay addressable.
  constexpr uint64_t kLargestHeap = 0x7fff0000;
  if (flags.HeapMin <= 0 || static_cast<uint64_t>(flags.HeapCapacity) > kLargestHeap) return 0;
  const uint32_t size = static_cast<uint32_t>(roundUp64(static_cast<uint32_t>(flags.HeapMin), kHeapAlignment));
  // When HeapMin equals HeapCapacity the heap is fixed: it never grows, and it trades space with
  // the native area instead.
  const uint32_t fixed = flags.HeapMin == flags.HeapCapacity;
  const uint32_t capacity =
      fixed ? size : static_cast<uint32_t>(roundUp64(static_cast<uint32_t>(flags.HeapCapacity), kHeapAlignment));

  const HeapGeometry geometry = vsJavaHeap_geometry(capacity, imageReadOnlySize, imageWritableSize);
  const Reservation want = reservationFor(size, capacity, geometry);

  JavaHeapState& h = vsJavaHeap;
  if (h.blockStart != 0) {
    // A repeated set-up resizes the reservations; a failure keeps the old
    // geometry.
    const uint32_t oldBlock = vsAlignedArea_resize(h.blockStart, want.blockUsed);
    if (oldBlock == 0) return 0;
    if (vsAlignedArea_resize(h.sideTable, want.sideBytes) == 0) {
      vsAlignedArea_resize(h.blockStart, oldBlock);
      return 0;
    }
  } else {
    // Commits the used size and reserves up to the capacity, so a later set-up can grow the block
    // in place.
    h.blockStart = vsAlignedArea_alloc(want.blockUsed, want.blockCapacity, kHeapAlignment);
    if (h.blockStart == 0) return 0;
#if defined(__arm__)
    // Compiled code runs inside the heap's block.
    if (!vsLow_allowExecution(vsWord_toPointer<uint8_t>(h.blockStart), want.blockCapacity)) {
      vsAlignedArea_free(h.blockStart);
      h.blockStart = 0;
      return 0;
    }
#endif
    h.sideTable = vsAlignedArea_alloc(want.sideBytes, want.sideBytes, kHeapAlignment);
    if (h.sideTable == 0) {
      vsAlignedArea_free(h.blockStart);
      h.blockStart = 0;
      return 0;
    }
  }

  h.fixed = fixed;
  h.geometry = geometry;
  h.imageReadOnlySize = imageReadOnlySize;
  h.imageWritableSize = imageWritableSize;
  h.bitmap = h.sideTable;
  h.blockTable = h.sideTable + bitmapBytes(capacity);
  h.heapSizeSetting = size;
  h.maxArrayLength = kMaxNativeByteArrayLength;

  VmGlobals& g = vsVmGlobals;
  const VmWord start = h.blockStart;
  g.heapLow = start;
  g.heapHigh = start + size;
  // Biased so that cardBitmapBase + (address >> 7) * 4 is the bitmap word for an address: each 128
  // bytes of heap are 32 words, and each word has one bit.
  g.cardBitmapBase = h.bitmap - (start >> 7) * 4;
  g.allocationTop = start;
  g.allocationEnd = g.heapHigh;
  h.youngStart = h.oldTop = h.collectionStart = start;
  // For 1 MiB, 1048576 / 5 + 3 = 209718, rounded down to 209716.
  h.youngTarget = roundDown(size / 5 + 3, 4);
  // Cleared without writing its whole pages where the memory allows it: an
  // empty run never touches most of the bitmap.
  vsLow_clear(vsWord_toPointer<uint8_t>(h.sideTable), want.sideBytes);

  // The native area starts empty at the block's committed end, with its lower bound, its top and
  // its upper bound all equal.
  h.nativeUpper = start + want.blockUsed;
  h.nativeLower = h.nativeTop = h.nativeUpper;
  h.nativeSize = 0;
  h.freeListHead = h.freeListLast = 0;
  h.freeTotal = h.largestFree = 0;
  h.stackChunkList = 0;
  vsJit_heapWords = JitHeapWords{0, 1, 0, 0, 1};
  // A fixed heap gives half its capacity to the native area: for 1 MiB, heap end lands 524288
  // bytes above heap start, and the native lower bound lands 8192 bytes above that.
  if (fixed && placeNativeArea(static_cast<uint32_t>(uint64_t{capacity} * 50 / 100)) == 0) return 0;
  return 1;
}

// Programs without the collector-debugging core have no verifier storage:
// the verifier's own definition takes the place of this one in the gcdebug
// programs.
__attribute__((weak)) void vsHeapVerifier_release() {}

void vsJavaHeap_reset() {
  // The verifier's storage lives only as long as the heap, so it is freed before the heap's
  // blocks.
  vsHeapVerifier_release();
  JavaHeapState& h = vsJavaHeap;
  if (h.sideTable != 0) vsAlignedArea_free(h.sideTable);
  if (h.blockStart != 0) vsAlignedArea_free(h.blockStart);
  h = JavaHeapState{};
  VmGlobals& g = vsVmGlobals;
  g.heapLow = g.heapHigh = 0;
  g.cardBitmapBase = 0;
  g.allocationTop = g.allocationEnd = 0;
}

VmWord vsJavaHeap_allocate(uint32_t size) {
  size = roundDown(size, 4);
  vsGC_stressPoint(size);
  VmGlobals& g = vsVmGlobals;
  for (;;) {
    const VmWord top = g.allocationTop;
    const VmWord newTop = top + size;
    // The first test catches a top that would wrap past the end of the address range.
    if (newTop >= top && newTop <= g.allocationEnd) {
      std::memset(vsWord_toPointer(top), 0, size);
      g.allocationTop = newTop;
      return top;
    }
    // The Java part never reaches past the heap's size setting, whatever the
    // native area gives back: a larger block is refused without the
    // collections that could not change the answer (in the start-up phase
    // the front end's fatal error stands).
    if (size > vsJavaHeap.heapSizeSetting && vsVmState().startupPhase == 0) {
      vsException_throwOutOfMemoryError();
      return 0;
    }
    // A collection may widen the window and the loop then retries; if the collection fails, its
    // pending exception ends the allocation.
    vsGC_collectFront(size);
    if (vsException_isPending()) return 0;
  }
}

uint32_t vsJavaHeap_freeMemory() {
  const VmGlobals& g = vsVmGlobals;
  // Free space is the span above the allocation top plus the gap between the old top and the young
  // start.
  return (g.heapHigh - g.allocationTop) + (vsJavaHeap.youngStart - vsJavaHeap.oldTop);
}

uint32_t vsJavaHeap_usedMemory() {
  const VmGlobals& g = vsVmGlobals;
  return (g.allocationTop - vsJavaHeap.youngStart) + (vsJavaHeap.oldTop - g.heapLow);
}

uint32_t vsJavaHeap_totalMemory() { return vsVmGlobals.heapHigh - vsVmGlobals.heapLow; }

uint32_t vsJavaHeap_nativeFreeMemory() {
  const JavaHeapState& h = vsJavaHeap;
  // Free-list entries plus the untouched span between the native lower bound and the native top.
  return roundDown(h.freeTotal + (h.nativeTop - h.nativeLower), 4);
}

uint32_t vsJavaHeap_nativeAreaSize() { return vsJavaHeap.nativeSize; }

uint32_t vsJavaHeap_heapSizeSetting() { return vsJavaHeap.heapSizeSetting; }

int32_t vsJavaHeap_setNativeAreaSize(uint32_t nativeSize) {
  if (placeNativeArea(nativeSize) == 0) return 0;
  // The words between the new heap end and the native upper bound may have changed sides, so their
  // bitmap bits are cleared.
  clearBitmap(vsVmGlobals.heapHigh, vsJavaHeap.nativeUpper);
  return 1;
}

int32_t vsJavaHeap_giveSpaceToJavaPart(uint32_t shortfall) {
  const JavaHeapState& h = vsJavaHeap;
  // Only fixed heaps move heap end.
  if (!h.fixed) return 0;
  const uint32_t f = h.nativeTop - h.nativeLower;
  const uint32_t d = static_cast<uint32_t>(roundUp64(shortfall, kHeapAlignment));
  if (f < d || f < kHeapAlignment) return 0;
  // Takes d plus half of what is left of the free span, rounded up to 128. With a native size of
  // 524288, a free span of 262144 and a shortfall of 1000 (so d is 1024), the target is 524288 -
  // 130560 - 1024 = 392704.
  const uint64_t target = (uint64_t{h.nativeSize} - (f - d) / 2 - d + 127) & ~uint64_t{127};
  return vsJavaHeap_setNativeAreaSize(static_cast<uint32_t>(target));
}

int32_t vsJavaHeap_giveSpaceToNativeArea(uint32_t shortfall) {
  const JavaHeapState& h = vsJavaHeap;
  if (!h.fixed) return 0;
  const uint32_t d = static_cast<uint32_t>(roundUp64(shortfall, kHeapAlignment));
  const uint32_t j = roundDown(vsVmGlobals.heapHigh - vsVmGlobals.allocationTop, 4);
  if (j < d || j < kHeapAlignment) return 0;
  // Adds d plus half of what is left of the free Java space, rounded down to 128. With a native
  // size of 524288, 300000 bytes of free Java space and a shortfall of 5000 (so d is 5120), the
  // sum 676848 rounds down to 676736.
  const uint64_t target = (uint64_t{h.nativeSize} + (j - d) / 2 + d) & ~uint64_t{127};
  return vsJavaHeap_setNativeAreaSize(static_cast<uint32_t>(target));
}
