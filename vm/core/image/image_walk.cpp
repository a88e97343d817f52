// Reference words of records and the writable-area walk (see image_walk.h).
#include "vm/core/image/image_walk.h"

#include "vm/core/image/image_bounds.h"
#include "vm/core/memory/object_references.h"
#include "vm/core/memory/object_size.h"
#include "vm/core/model/vm_globals.h"
#include "vm/core/threads/thread_record.h"

VS_VMBSS(ImageState) vsImage_state = {};

namespace {

// Calls fn on a word, with its context.
struct EveryWord {
  VsWordVisitor fn;
  void* context;
  void operator()(VmWord* word) const { fn(word, context); }
};

}  // namespace

void vsStackChunk_visitFrames(VmRef chunk, VsWordVisitor fn, void* context) {
  const VmRef owner = vsRef_as<StackChunk>(chunk)->owner;
  if (owner != 0 && vsRef_as<ThreadRecord>(owner)->stackChunk == chunk)
    vsThreadStack_visitRoots(owner, fn, context);
}

void vsObject_visitReferences(VmRef object, const ClassRecord* cls, VsWordVisitor fn, void* context) {
  vsObject_forEachReference(object, cls, EveryWord{fn, context});
}

namespace {

// The visit of the collector's roots: a word that holds null or an address
// of the image is left out. No root visitor has work there: marking,
// updating and the heap verifier all pass such a word by.
template <class Visit>
struct HeapWord {
  Visit visit;
  ImageBounds image;
  void operator()(VmWord* word) const {
    const VmWord v = *word;
    if (v != 0 && v - image.readOnlyStart >= image.readOnlySize &&
        v - image.writableStart >= image.writableSize)
      visit(word);
  }
};

// One record of the area at `at` whose class is cls: its header and its
// reference words as the walk asks. Returns its size, or 0 when it measures
// 0 or runs past `end`.
template <class Visit>
uint32_t visitRecord(const Visit& visit, VmWord at, VmRef cls, VmWord end, bool headers, bool fields) {
  if (cls == 0) return 0;
  const ClassRecord* record = vsRef_as<ClassRecord>(cls);
  const uint32_t size = vsJavaHeap_objectSizeOfClass(at, record);
  if (size == 0 || size > end - at) return 0;
  if (headers) visit(vsWord_toPointer<VmWord>(at));
  if (fields) vsObject_forEachReference(at, record, visit);
  return size;
}

// The walk that vsImage_walkWritableArea describes, with each visited word
// passed to visit. Each record's class is read before any of its words is
// visited, so a visitor that rewrites a class word (the update of a moving
// collection) leaves the walk's view of the area as it was: the class word
// in front of a block record, and the String class for all the Strings
// after the block, read before its own word is visited. The Strings, most
// of the area, share one class: an instance class's size and map are read
// once for all of them.
template <class Visit>
int32_t walkArea(const Visit& visit, bool headers, bool fields) {
  const VmWord start = vsImage_bounds.writableStart;
  const VmWord end = start + (vsImage_bounds.writableSize & ~uint32_t{3});
  const VmWord blockEnd = start + vsImage_state.blockSize;
  const VmRef stringClass = vsImage_state.stringClass;
  int32_t objects = 0;
  VmWord at = start;
  while (at < end && at < blockEnd) {
    VmWord* classWord = vsWord_toPointer<VmWord>(at);
    const VmRef cls = *classWord;
    if (headers) visit(classWord);
    at += 4;
    // The block's last word: the String class for the rest of the area.
    if (at == blockEnd) {
      if (headers) visit(&vsImage_state.stringClass);
      break;
    }
    const uint32_t size = visitRecord(visit, at, cls, end, headers, fields);
    if (size == 0) return -1;
    at += size;
    ++objects;
  }
  if (at < end && stringClass == 0) return -1;
  if (at < end && vsRef_as<ClassRecord>(stringClass)->instanceKind > 0) {
    const ClassRecord* strings = vsRef_as<ClassRecord>(stringClass);
    const uint32_t size = static_cast<uint32_t>(strings->instanceKind);
    const uint8_t* map = vsRef_as<uint8_t>(stringClass) + strings->oopMap;
    for (; at < end; at += size, ++objects) {
      if (size > end - at) return -1;
      VmWord* words = vsWord_toPointer<VmWord>(at);
      if (headers) visit(words);
      if (fields) vsObject_forEachMapWord(map, [&](uint32_t word) { visit(&words[word]); });
    }
  }
  while (at < end) {
    const uint32_t size = visitRecord(visit, at, stringClass, end, headers, fields);
    if (size == 0) return -1;
    at += size;
    ++objects;
  }
  if (fields) {
    // The bounds and the count read once: no visitor moves the heap or
    // resizes the table.
    VmWord* entries = vsWord_toPointer<VmWord>(vsImage_state.entryTable);
    const VmWord heapLow = vsVmGlobals.heapLow;
    const uint32_t heapSize = vsVmGlobals.heapHigh - heapLow;
    const uint32_t n = vsImage_state.entrySize / 4;
    for (uint32_t i = 0; i < n; ++i)
      if (entries[i] - heapLow < heapSize) visit(&entries[i]);
  }
  return objects;
}

// The words the first walk of a hold visited (vsImage_holdRoots), as VM
// addresses in the walk's order. A hold whose walk visits more words than
// fit walks the area every time. The words mean something only within one
// hold, so they lie outside the VM variables, which every start of the VM
// clears: only the state and the count are among those.
constexpr uint32_t kHeldRootCapacity = 2048;
enum HoldState : uint32_t { kNotHeld, kHeldEmpty, kHeldKept, kHeldTooMany };
struct HeldRoots {
  HoldState state;
  uint32_t count;
};
VS_VMBSS(HeldRoots) heldRoots{};
VmWord heldWords[kHeldRootCapacity];

// Passes each visited word on and keeps its address while there is room.
struct KeepingVisit {
  VsWordVisitor fn;
  void* context;
  void operator()(VmWord* word) const {
    HeldRoots& held = heldRoots;
    if (held.count < kHeldRootCapacity) heldWords[held.count] = vsWord_fromPointer(word);
    ++held.count;
    fn(word, context);
  }
};

template <class Visit>
void walkRoots(const Visit& visit) {
  // With the headers: a record of the area that was hashed has a near
  // record of its own in the heap. The block's walk visits the String
  // class word.
  const bool block = vsImage_state.blockSize != 0;
  if (vsImage_bounds.writableSize != 0) walkArea(visit, block, true);
  if (!block) visit(&vsImage_state.stringClass);
}

}  // namespace

void vsImage_visitRoots(VsWordVisitor fn, void* context) {
  HeldRoots& held = heldRoots;
  if (held.state == kHeldKept) {
    const HeapWord<EveryWord> visit{{fn, context}, vsImage_bounds};
    // A method-entry word counts only while it holds compiled code: the
    // collection's ageing may have given its method an interpreter entry
    // (an address in the program) since the first walk.
    const VmWord entries = vsImage_state.entryTable;
    const uint32_t entryBytes = vsImage_state.entrySize;
    const VmWord heapLow = vsVmGlobals.heapLow;
    const uint32_t heapSize = vsVmGlobals.heapHigh - heapLow;
    for (uint32_t i = 0; i < held.count; ++i) {
      VmWord* word = vsWord_toPointer<VmWord>(heldWords[i]);
      if (heldWords[i] - entries < entryBytes && *word - heapLow >= heapSize) continue;
      visit(word);
    }
    return;
  }
  if (held.state != kHeldEmpty) {
    walkRoots(HeapWord<EveryWord>{{fn, context}, vsImage_bounds});
    return;
  }
  held.count = 0;
  walkRoots(HeapWord<KeepingVisit>{{fn, context}, vsImage_bounds});
  held.state = held.count <= kHeldRootCapacity ? kHeldKept : kHeldTooMany;
}

void vsImage_holdRoots() { heldRoots.state = kHeldEmpty; }

void vsImage_releaseRoots() { heldRoots.state = kNotHeld; }

int32_t vsImage_walkWritableArea(VsWordVisitor fn, void* context, bool headers, bool fields) {
  return walkArea(EveryWord{fn, context}, headers, fields);
}
