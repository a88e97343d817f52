// Compaction of the collected region (see gc_compaction.h).
#include "vm/core/memory/gc_compaction.h"

#include <cstring>

#include "ce/substrate/fatal.h"
#include "vm/core/interp/vm_errors.h"
#include "vm/core/memory/compiled_code.h"
#include "vm/core/memory/finalization.h"
#include "vm/core/memory/gc_hooks.h"
#include "vm/core/memory/gc_marking.h"
#include "vm/core/memory/global_refs.h"
#include "vm/core/memory/heap_allocators.h"
#include "vm/core/memory/java_heap.h"
#include "vm/core/memory/object_references.h"
#include "vm/core/memory/object_size.h"
#include "vm/core/memory/write_barrier.h"
#include "vm/core/model/kinds.h"
#include "vm/core/model/object_helpers.h"
#include "vm/core/model/roots.h"
#include "vm/core/model/vm_globals.h"
#include "vm/core/startup/vm_control.h"

namespace {

constexpr VmWord kNoImageReference = 0xffffffffu;
constexpr uint32_t kMethodOwnEntryOffset = 16;

inline bool inRange(VmWord a, VmWord from, VmWord to) { return a - from < to - from; }

VmWord* wordAt(VmWord address) { return vsWord_toPointer<VmWord>(address); }

const HeapGeometry& geometry() { return vsJavaHeap.geometry; }

uint32_t* blockTable() { return vsWord_toPointer<uint32_t>(vsJavaHeap.blockTable); }

uint32_t blockOf(VmWord object) { return ((object - vsVmGlobals.heapLow) >> 2) >> (31 - geometry().b); }

VmWord blockStart(uint32_t block) { return vsVmGlobals.heapLow + 4 * (block << (31 - geometry().b)); }

VmWord pageOf(VmWord address) { return address & ~(kHeapPageBytes - 1); }

// The page-base word of an address of the region.
VmWord* pageBase(VmWord address) {
  const GcState& s = vsGC_state;
  return wordAt(s.pageBases + 4 * ((address - s.pageOrigin) / kHeapPageBytes));
}

// The page bases take the free space above the region (the window's
// rest, the mark stack's reserve, now unused, and the native area's free
// span below its top): a word for each page of the region, cleared.
// Without room (only a large growable heap nearly full) there are none.
void placePageBases() {
  GcState& s = vsGC_state;
  s.pageOrigin = pageOf(s.regionStart);
  const uint64_t bytes = 4 * (uint64_t{(s.regionEnd - s.pageOrigin) / kHeapPageBytes} + 1);
  const uint64_t room = uint64_t{vsJavaHeap.nativeTop} - s.regionEnd;
  s.pageBases = bytes <= room ? s.regionEnd : 0;
  if (s.pageBases != 0) std::memset(wordAt(s.pageBases), 0, bytes);
}

bool isCompiledCode(VmRef object) { return vsGC_classOf(object)->instanceKind == kKindCompiledCode; }

// The near-record part of a forwarding word.
uint32_t encodeNear(VmWord near) {
  const HeapGeometry& g = geometry();
  const VmGlobals& globals = vsVmGlobals;
  if (inRange(near, globals.heapLow, globals.heapHigh)) return (near - globals.heapLow) >> 2;
  const VmWord compact = vsImage_encodeReference(near);
  if (compact == kNoImageReference || compact > g.classRefMask) vsVm_fatalErrorCode(kFatalInconsistency);
  return g.classRefFlag | compact;
}

VmWord decodeNear(uint32_t low) {
  const HeapGeometry& g = geometry();
  if ((low & g.classRefFlag) != 0) return vsImage_decodeReference(low & g.classRefMask);
  return vsVmGlobals.heapLow + 4 * (low & g.classRefMask);
}

bool isForwarded(VmWord object) {
  const GcState& s = vsGC_state;
  return object >= s.firstMoved && object < s.forwardedEnd && vsGC_testBit(object);
}

// The next set bit in [from, to), or `to`.
VmWord nextSetBit(VmWord from, VmWord to) {
  from &= ~VmWord{3};
  while (from < to) {
    const VmWord group = from & ~VmWord{127};
    const uint32_t word = *vsGC_bitmapWord(from) >> ((from >> 2) & 31);
    if (word != 0) {
      const VmWord at = from + 4 * static_cast<VmWord>(__builtin_ctz(word));
      return at < to ? at : to;
    }
    from = group + 128;
  }
  return to;
}

uint32_t sizeOf(VmRef object) {
  const uint32_t size = vsJavaHeap_objectSizeOfClass(object, vsGC_classOf(object));
  if (size == 0) vsVm_fatalErrorCode(kFatalInconsistency);
  return size;
}

void updateSlot(VmWord* slot, void*) { *slot = vsGC_newAddress(*slot); }

void updateBit(VmWord address) { updateSlot(wordAt(address), nullptr); }

// The fields of one live object of the region. A stack chunk's reference
// slots are its set bits (marking set them), cleared once updated; a
// method record's own entry word points into the record itself.
void updateFields(VmRef object, uint32_t size) {
  const ClassRecord* cls = vsGC_classOf(object);
  if (cls->instanceKind == kKindStackChunk) {
    vsGC_forEachSetBit(updateBit, object + 4, object + size);
    vsGC_clearBits(object + 4, object + size);
    return;
  }
  vsObject_forEachReference(object, cls, [](VmWord* slot) { updateSlot(slot, nullptr); });
  if (cls->instanceKind == kKindMethod) {
    MethodRecord* m = vsRef_as<MethodRecord>(object);
    if (m->entryWord.raw == object + kMethodOwnEntryOffset)
      m->entryWord.raw = vsGC_newAddress(object) + kMethodOwnEntryOffset;
  }
}

// The stack-chunk list without the dead chunks, its links updated.
void updateChunkList() {
  VmWord* link = &vsJavaHeap.stackChunkList;
  while (*link != 0) {
    const VmRef chunk = *link;
    StackChunk* c = vsRef_as<StackChunk>(chunk);
    if (!vsGC_isLive(chunk)) {
      *link = c->next;
      continue;
    }
    *link = vsGC_newAddress(chunk);
    link = &c->next;
  }
}

// A staying object's header takes its near record's new address; a moved
// object's forwarding word keeps its offset and names the new near.
void renameNear(VmWord object) {
  VmWord* header = wordAt(object);
  if (object < vsGC_state.firstMoved) {
    *header = vsGC_newAddress(*header);
    return;
  }
  const HeapGeometry& g = geometry();
  const uint32_t low = *header & (g.classRefFlag | g.classRefMask);
  if ((low & g.classRefFlag) != 0) return;
  *header = (*header & g.highMask) | encodeNear(vsGC_newAddress(decodeNear(low)));
}

void restoreHeader(VmWord object, uint32_t distance) {
  const HeapGeometry& g = geometry();
  VmWord* header = wordAt(object - distance);
  *header = decodeNear(*header & (g.classRefFlag | g.classRefMask));
}

}  // namespace

VmWord vsGC_originalHeader(VmRef object) {
  const VmWord word = *wordAt(object);
  if (!isForwarded(object)) return word;
  const HeapGeometry& g = geometry();
  return decodeNear(word & (g.classRefFlag | g.classRefMask));
}

const ClassRecord* vsGC_classOf(VmRef object) {
  return vsWord_toPointer<ClassRecord>(vsGC_originalHeader(vsGC_originalHeader(object)));
}

VmWord vsGC_newAddress(VmWord target) {
  const GcState& s = vsGC_state;
  if (target >= s.firstMoved && target < s.forwardedEnd) {
    if (!vsGC_testBit(target)) return target;
    const uint32_t block = blockOf(target);
    VmWord base = blockTable()[block];
    if (s.pageBases != 0) {
      const VmWord pageBased = *pageBase(target);
      if (pageBased != 0 && blockStart(block) < pageOf(target)) base = pageBased;
    }
    return base + 4 * (*wordAt(target) >> geometry().offsetShift);
  }
  if (s.full != 0 && inRange(target, vsJavaHeap.nativeTop, vsJavaHeap.nativeUpper) && vsGC_testBit(target))
    return *wordAt(target);
  return target;
}

void vsGC_computeForwarding(VmWord destination) {
  GcState& s = vsGC_state;
  const VmWord end = vsVmGlobals.allocationTop;
  s.regionEnd = end;
  s.firstMoved = s.forwardedEnd = vsVmGlobals.heapHigh;
  s.oneWordNear = vsObject_fillerNear();
  s.byteArrayNear = vsRoot_as<ClassRecord>(kRootByteArray)->protoNear.raw;
  placePageBases();
  VmWord at = s.regionStart;
  bool lastCode = false;  // the last survivor placed is compiled code
  if (destination == s.regionStart) {
    // The marked objects from the region start stay.
    while (at < end && vsGC_testBit(at)) {
      lastCode = isCompiledCode(at);
      at += sizeOf(at);
    }
    destination = at;
  }
  s.firstGap = destination;
  s.liveEnd = at;
  VmWord gapWord = destination;  // the gap whose run end is still unknown
  VmWord split = 0;              // 1: the live run after that gap moves in more than one piece
  VmWord to = destination;
  uint32_t lastBlock = 0xffffffffu;
  VmWord base = 0;         // the destination the current block's offsets count from
  bool pageBased = false;  // the base is a page's: it stands in the page bases
  VmWord previous = 0;     // the last live object
  const HeapGeometry& g = geometry();
  for (;;) {
    const VmWord object = nextSetBit(at, end);
    if (object >= end) break;
    if (s.firstMoved == vsVmGlobals.heapHigh) {
      s.firstMoved = object;
    } else if (object != s.liveEnd) {
      // A dead run ends the live run before it.
      *wordAt(gapWord) = s.liveEnd | split;
      gapWord = s.liveEnd;
      split = 0;
    }
    s.forwardedEnd = object;
    const uint32_t size = sizeOf(object);
    const uint32_t block = blockOf(object);
    const bool newBlock = block != lastBlock;
    const bool code = isCompiledCode(object);
    if (code != lastCode) {
      // Compiled code and other objects meet: the later one starts a page.
      // Never upward (a page start beyond the object's own place comes only
      // from a layout that already shares the page, which the heap verifier
      // reports). Inside a compaction block the objects from that page on
      // count from it, through the page bases, when every earlier object of
      // the block lies on earlier pages.
      const uint64_t up = vsHeapPage_roundUp(to);
      const bool placeable =
          up <= object &&
          (newBlock || (s.pageBases != 0 && previous < pageOf(object) && blockStart(block) < pageOf(object)));
      if (up != to && placeable) {
        to = static_cast<VmWord>(up);
        if (object == s.liveEnd) split = 1;
        if (!newBlock) {
          base = to;
          pageBased = true;
        }
      } else if (up != to && !newBlock && s.pageBases == 0) {
        s.codeSharesPages = 1;
      }
      lastCode = code;
    }
    if (newBlock) {
      blockTable()[block] = to;
      lastBlock = block;
      base = to;
      pageBased = false;
    }
    if (pageBased) *pageBase(object) = base;
    const uint32_t offset = (to - base) >> 2;
    *wordAt(object) = (offset << g.offsetShift) | encodeNear(*wordAt(object));
    to += size;
    previous = object;
    at = s.liveEnd = object + size;
  }
  if (s.firstMoved != vsVmGlobals.heapHigh) {
    *wordAt(gapWord) = s.liveEnd | split;
    s.forwardedEnd = end;
  }
  s.lastDestinationEnd = to;
  // After compiled code the allocation goes on at a page of its own.
  if (lastCode && vsHeapPage_roundUp(to) <= end) to = static_cast<VmWord>(vsHeapPage_roundUp(to));
  s.compactionEnd = to;
}

void vsGC_shiftDestinations(uint32_t distance) {
  GcState& s = vsGC_state;
  // Page starts stay page starts only by whole pages; the young survivors'
  // shift is 0 (old top and young start move together).
  VS_ASSERT(distance % kHeapPageBytes == 0, "survivors shift by whole pages");
  s.compactionEnd += distance;
  s.lastDestinationEnd += distance;
  if (distance == 0 || s.firstMoved >= s.regionEnd) return;
  for (uint32_t b = blockOf(s.firstMoved); b <= blockOf(s.liveEnd - 4); ++b) blockTable()[b] += distance;
  if (s.pageBases != 0)
    for (VmWord page = pageOf(s.firstMoved); page < s.liveEnd; page += kHeapPageBytes)
      if (VmWord* pageBased = pageBase(page); *pageBased != 0) *pageBased += distance;
}

void vsGC_updateReferences() {
  GcState& s = vsGC_state;
  // The tagged entries before the table's own root: the elements are read
  // at the table's old place.
  vsGlobalRef_visitEntries(kGlobalRefStrong | kGlobalRefWeak, updateSlot, nullptr);
  vsGC_forEachRoot(updateSlot, nullptr);
  vsThreadStacks_visitHeldSlotTypes(updateSlot, nullptr);
  updateSlot(&vsFinalizer_lists.finalizable, nullptr);
  updateSlot(&vsFinalizer_lists.pending, nullptr);
  if (s.full == 0) vsGC_forEachSetBit(updateBit, vsVmGlobals.heapLow, vsJavaHeap.oldTop);
  for (VmWord at = nextSetBit(s.regionStart, s.regionEnd); at < s.regionEnd;
       at = nextSetBit(at, s.regionEnd)) {
    const uint32_t size = sizeOf(at);
    updateFields(at, size);
    at += size;
  }
  updateChunkList();
  // Only object starts carry bits in the region now.
  for (VmWord at = nextSetBit(s.regionStart, s.regionEnd); at < s.regionEnd;
       at = nextSetBit(at + 4, s.regionEnd))
    renameNear(at);
}

void vsGC_moveObjects() {
  GcState& s = vsGC_state;
  VmGlobals& g = vsVmGlobals;
  // The fillers' near records where the collection puts them.
  const VmWord oneWordNear = vsGC_newAddress(s.oneWordNear);
  const VmWord byteArrayNear = vsGC_newAddress(s.byteArrayNear);
  if (s.firstMoved >= s.regionEnd) {
    vsJavaHeap_fillGap(s.lastDestinationEnd, s.compactionEnd - s.lastDestinationEnd, oneWordNear,
                       byteArrayNear);
    g.allocationTop = s.compactionEnd;
    return;
  }
  VmWord gap = s.firstGap;
  VmWord firstTo = 0;
  VmWord laid = s.firstGap;  // the destinations are laid up to here
  for (;;) {
    const VmWord runWord = *wordAt(gap);
    const VmWord runEnd = runWord & ~VmWord{3};
    VmWord from = nextSetBit(gap, runEnd);
    while (from < runEnd) {
      // A run moves in one piece unless compiled code in it starts a page.
      const VmWord to = vsGC_newAddress(from);
      VmWord until = runEnd;
      if ((runWord & 1) != 0) {
        for (VmWord at = nextSetBit(from + 4, runEnd); at < runEnd; at = nextSetBit(at + 4, runEnd)) {
          if (vsGC_newAddress(at) != to + (at - from)) {
            until = at;
            break;
          }
        }
      }
      if (firstTo == 0) firstTo = to;
      // Below the piece's destination, which lies below its source.
      vsJavaHeap_fillGap(laid, to - laid, oneWordNear, byteArrayNear);
      std::memmove(wordAt(to), wordAt(from), until - from);
      const uint32_t distance = from - to;
      for (VmWord at = from; at < until; at = nextSetBit(at + 4, until)) restoreHeader(at, distance);
      laid = to + (until - from);
      from = until;
    }
    if (runEnd >= s.liveEnd) break;
    gap = runEnd;
  }
  vsJavaHeap_fillGap(laid, s.compactionEnd - laid, oneWordNear, byteArrayNear);
  // Compiled code may have moved: its new place is flushed from the
  // instruction cache before it runs again.
  jitCode_noteMoved(firstTo, s.compactionEnd - firstTo);
  g.allocationTop = s.compactionEnd;
  s.firstMoved = s.forwardedEnd = g.heapHigh;
}
