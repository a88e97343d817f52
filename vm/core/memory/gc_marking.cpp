// Marking from the roots (see gc_marking.h).
#include "vm/core/memory/gc_marking.h"

#include "vm/core/memory/compiled_code.h"
#include "vm/core/memory/finalization.h"
#include "vm/core/memory/gc_compaction.h"
#include "vm/core/memory/global_refs.h"
#include "vm/core/memory/java_heap.h"
#include "vm/core/memory/object_references.h"
#include "vm/core/memory/object_size.h"
#include "vm/core/memory/write_barrier.h"
#include "vm/core/model/handles.h"
#include "vm/core/model/kinds.h"
#include "vm/core/model/roots.h"
#include "vm/core/model/vm_globals.h"
#include "vm/core/model/well_known_symbols.h"

// Zero-initialized shared state: markSlot reads `full` and the mark-stack words, and the overflow
// flag set there is cleared only by rescanAfterOverflow.
VS_VMBSS(GcState) vsGC_state{};

namespace {

// One unsigned compare tests from <= a < to: when a is below from, a - from wraps to a huge value
// and fails. For example, with from 100, to 200 and a 50, 50 - 100 wraps to 2^32 - 50, which is
// not below 100. The range is empty when to equals from.
inline bool inRange(VmWord a, VmWord from, VmWord to) { return a - from < to - from; }

bool inNativeArea(VmWord a) { return inRange(a, vsJavaHeap.nativeTop, vsJavaHeap.nativeUpper); }

void markSlot(VmWord* slot, void*) {
  const VmWord t = *slot;
  const VmGlobals& g = vsVmGlobals;
  GcState& s = vsGC_state;
  if (inRange(t, vsJavaHeap.collectionStart, g.heapHigh)) {
    // An already-marked target stops here, so cycles and shared objects are pushed once.
    if (vsGC_testAndSetBit(t)) return;
    if (vsJit_agesCompiledCode() && vsGC_classOf(t)->instanceKind == kKindCompiledCode) jitCode_ageOrUnlink(t);
    // The bit is set before this check, so an object that does not fit stays marked but unscanned,
    // and rescanRange later finds it by that bit.
    if (s.markStackPointer >= g.heapHigh + kHeapReserveBytes) {
      s.overflow = 1;
      return;
    }
    *vsWord_toPointer<VmWord>(s.markStackPointer) = t;
    s.markStackPointer += 4;
    return;
  }
  // A block's own near record has the byte[] class as its first word.
  if (s.full != 0) {
    // Outside the Java region, only a full collection marks anything; that includes native-area
    // byte arrays but not a block's near record. Nothing is pushed, since these arrays hold no
    // references.
    if (inNativeArea(t) && *vsWord_toPointer<VmWord>(t) != vsRoot(kRootByteArray)) vsGC_setBit(t);
    return;
  }
  // An old slot that no longer refers into the young generation leaves
  // the remembered set.
  const VmWord a = vsWord_fromPointer(slot);
  // In a young collection, a slot whose target is not young (null included) clears its own
  // remembered bit. Only slots in [heapLow, collectionStart) are treated as remembered; a slot
  // inside a young object keeps its bits.
  if (inRange(a, g.heapLow, vsJavaHeap.collectionStart)) vsGC_clearBits(a, a + 4);
}

// A frame slot of a stack chunk: remembered by its bit for the update.
void markFrameSlot(VmWord* slot, void*) {
  // The bit of the slot's own address inside the chunk, not of its target, is what lets compaction
  // find and update this frame slot later.
  vsGC_setBit(vsWord_fromPointer(slot));
  markSlot(slot, nullptr);
}

void scanObject(VmRef object) {
  // The header word is marked like any slot, so a near record that lies in the examined region is
  // kept alive by its objects.
  markSlot(vsRef_as<VmWord>(object), nullptr);
  const ClassRecord* cls = vsGC_classOf(object);
  if (cls->instanceKind == kKindStackChunk)
    vsObject_visitReferences(object, cls, markFrameSlot, nullptr);
  else
    vsObject_forEachReference(object, cls, [](VmWord* slot) { markSlot(slot, nullptr); });
}

void drain() {
  GcState& s = vsGC_state;
  // Pops last-pushed first; scanning may push more, so the loop ends only back at the base set
  // when marking began.
  while (s.markStackPointer > s.markStackBase) {
    s.markStackPointer -= 4;
    scanObject(*vsWord_toPointer<VmWord>(s.markStackPointer));
  }
}

void drainSlot(VmWord* slot, void*) { vsGC_drainMarkStack(slot); }

void drainRemembered(VmWord slot) { vsGC_drainMarkStack(vsWord_toPointer<VmWord>(slot)); }

// Rescans every marked object of [from, to), stepping by object size.
void rescanRange(VmWord from, VmWord to) {
  for (VmWord at = from; at < to;) {
    const uint32_t size = vsJavaHeap_objectSize(at);
    // A zero size ends the walk rather than looping forever on the same address.
    if (size == 0) break;
    if (vsGC_testBit(at)) {
      scanObject(at);
      // Draining right after each rescanned object keeps the stack shallow.
      drain();
    }
    at += size;
  }
}

void rescanAfterOverflow() {
  GcState& s = vsGC_state;
  // A rescan may overflow again, so both ranges are walked until a full pass sets no overflow. The
  // young walk stops at markStackBase, the top at marking start, so the stack's own words are
  // never parsed as objects.
  while (s.overflow != 0) {
    s.overflow = 0;
    rescanRange(vsVmGlobals.heapLow, vsJavaHeap.oldTop);
    rescanRange(vsJavaHeap.youngStart, s.markStackBase);
  }
}

// The class-table word holds the address of element 0 of its array.
void visitClassTableWord(VsWordVisitor fn, void* context) {
  VmWord& word = vsVmGlobals.classTable;
  if (word == 0) return;
  // The visitor gets the array's start as a normal object reference; re-adding the offset
  // afterwards follows any move the visitor wrote.
  VmWord array = word - kArrayElementsOffset;
  fn(&array, context);
  word = array + kArrayElementsOffset;
}

}  // namespace

void vsGC_drainMarkStack(VmWord* slot) {
  markSlot(slot, nullptr);
  drain();
}

void vsGC_forEachRoot(VsWordVisitor fn, void* context) {
  for (VmRef& root : vsPersistentRoots) fn(&root, context);
  VmGlobals& g = vsVmGlobals;
  for (VmWord VmGlobals::*word : kVmGlobalsReferenceWords)
    if (word != &VmGlobals::classTable) fn(&(g.*word), context);
  visitClassTableWord(fn, context);
  for (VmRef& symbol : vsWellKnownSymbols) fn(&symbol, context);
  vsClassTables_visitRoots(fn, context);
  vsImage_visitRoots(fn, context);
  for (VmHandle* h = vsLocalRootList.get(); h != nullptr; h = h->previous.get()) fn(&h->object, context);
  vsNativeRoots_visit(fn, context);
  vsFrameIterator_visitRoots(fn, context);
  fn(&vsGlobalRef_table, context);
}

void vsGC_markRoots() {
  vsGC_forEachRoot(drainSlot, nullptr);
  // A young collection treats every remembered old slot as a root; a full one marks the old part
  // itself.
  if (vsGC_state.full == 0) vsGC_forEachSetBit(drainRemembered, vsVmGlobals.heapLow, vsJavaHeap.oldTop);
  vsGlobalRef_visitEntries(kGlobalRefStrong, drainSlot, nullptr);
  // Overflow is resolved after each marking phase, so the next step, which reads mark bits, sees
  // marking complete.
  rescanAfterOverflow();
  // Selection runs only after all strong marking, so objects it finds unmarked are unreachable.
  // The marks of the finalizable and pending lists follow it.
  vsFinalizer_selectUnreachable();
  vsFinalizer_markList(&vsFinalizer_lists.finalizable);
  vsFinalizer_markList(&vsFinalizer_lists.pending);
  rescanAfterOverflow();
  vsFinalizer_unmarkPending();
  vsWeakRef_clearUnmarked();
  vsFinalizer_markList(&vsFinalizer_lists.pending);
  rescanAfterOverflow();
}

bool vsGC_inCollectedRegion(VmWord address) {
  if (inRange(address, vsJavaHeap.collectionStart, vsVmGlobals.heapHigh)) return true;
  // The native area counts as examined only in a full collection, matching what markSlot marks
  // there.
  return vsGC_state.full != 0 && inNativeArea(address);
}

// Anything outside the examined region, such as the image or the old part during a young
// collection, counts as live without a bit.
bool vsGC_isLive(VmWord target) { return !vsGC_inCollectedRegion(target) || vsGC_testBit(target); }
