// The heap verifier (see heap_verifier.h).
#include "vm/core/memory/heap_verifier.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

#include "vm/core/interp/vm_errors.h"
#include "vm/core/memory/finalization.h"
#include "vm/core/memory/gc_hooks.h"
#include "vm/core/memory/gc_marking.h"
#include "vm/core/memory/global_refs.h"
#include "vm/core/memory/java_heap.h"
#include "vm/core/memory/object_references.h"
#include "vm/core/memory/object_size.h"
#include "vm/core/memory/write_barrier.h"
#include "vm/core/model/class_access.h"
#include "vm/core/model/kinds.h"
#include "vm/core/model/roots.h"
#include "vm/core/model/vm_globals.h"
#include "vm/core/startup/output_stream.h"
#include "vm/core/startup/vm_control.h"

VS_VMBSS(HeapVerifierCounts) vsHeapVerifier_counts{};

namespace {

constexpr uint32_t kSmallestFreeEntry = 28;

inline bool inRange(VmWord a, VmWord from, VmWord to) { return a - from < to - from; }

// One bit per word of [base, end): one object's words, which every
// address set lies below.
class WordBits {
 public:
  void reset(VmWord base, VmWord end) {
    base_ = base;
    bits_.assign((end - base) / 128 + 1, 0);
  }
  // Returns whether the bit was set before.
  bool testAndSet(VmWord a) {
    const uint32_t i = (a - base_) / 4;
    uint32_t& word = bits_[i / 32];
    const uint32_t bit = 1u << (i % 32);
    const bool was = (word & bit) != 0;
    word |= bit;
    return was;
  }

 private:
  VmWord base_ = 0;
  std::vector<uint32_t> bits_;
};

// Two bits per word of the used heap [base, end): whether an object starts
// there (the walk sets it) and whether the trace reached it. The two bits
// of a word lie in neighbouring words of one array, so the trace's step on
// a heap reference finds both with one index.
class StartsAndMarks {
 public:
  // The bits of the used heap cleared by one memset: the vector's own fill
  // stores word by word, in the sanitizer tree each store checked. Words
  // past them (a larger heap's earlier run) are never read.
  void reset(VmWord base, VmWord end) {
    base_ = base;
    const size_t words = 2 * ((end - base) / 128 + 1);
    if (bits_.size() < words) bits_.resize(words);
    std::memset(bits_.data(), 0, words * sizeof(uint32_t));
  }
  void setStart(VmWord a) {
    const uint32_t i = (a - base_) / 4;
    bits_[i / 32 * 2] |= 1u << (i % 32);
  }
  bool isStart(uint32_t i) const {
    return (bits_[i / 32 * 2] >> (i % 32) & 1) != 0;
  }
  // The reach of the used heap's word i (its address base + 4 * i): -1
  // when no object starts there, else the object is marked and 1 tells it
  // was marked before.
  int startAndMark(uint32_t i) {
    uint32_t* pair = &bits_[i / 32 * 2];
    const uint32_t bit = 1u << (i % 32);
    if ((pair[0] & bit) == 0) return -1;
    const bool was = (pair[1] & bit) != 0;
    pair[1] |= bit;
    return was ? 1 : 0;
  }
  // Calls fn(a) in rising order with every object start a below `to` that
  // the trace reached.
  template <class Fn>
  void forEachMarked(VmWord to, const Fn& fn) const {
    for (uint32_t w = 0; w * 128 < to - base_; ++w) {
      for (uint32_t bits = bits_[2 * w] & bits_[2 * w + 1]; bits != 0; bits &= bits - 1) {
        const VmWord a = base_ + (w * 32 + static_cast<uint32_t>(__builtin_ctz(bits))) * 4;
        if (a >= to) return;
        fn(a);
      }
    }
  }
  // Calls fn(a) in rising order with every object start a below `to` that
  // the trace did not reach.
  template <class Fn>
  void forEachUnmarked(VmWord to, const Fn& fn) const {
    for (uint32_t w = 0; w * 128 < to - base_; ++w) {
      for (uint32_t bits = bits_[2 * w] & ~bits_[2 * w + 1]; bits != 0; bits &= bits - 1) {
        const VmWord a = base_ + (w * 32 + static_cast<uint32_t>(__builtin_ctz(bits))) * 4;
        if (a >= to) return;
        fn(a);
      }
    }
  }

 private:
  VmWord base_ = 0;
  std::vector<uint32_t> bits_;
};

class Verifier {
 public:
  void run(bool remembered);

 private:
  [[noreturn]] void fail(const char* what, VmWord at);
  // The image's two ranges, read once a run (vsObject_isInRomImage's test).
  bool inImage(VmWord a) const {
    return a - image_.readOnlyStart < image_.readOnlySize || a - image_.writableStart < image_.writableSize;
  }
  bool inUsedHeap(VmWord a) const { return inRange(a, heapLow_, oldTop_) || inRange(a, youngStart_, top_); }
  // The word index of a, a word of the used heap, or else a number of at
  // least usedWords_: the heap's start is a word, so rotating the distance
  // puts a misaligned address's low bits on top. One test for the word and
  // the range, the index the bits take.
  uint32_t usedWord(VmWord a) const { return std::rotr(a - heapLow_, 2); }
  bool readable(VmWord a) const { return a % 4 == 0 && (inImage(a) || inUsedHeap(a)); }
  // Only the walk sets start bits, each at an object of the used heap.
  bool isObjectStart(VmWord a) const {
    const uint32_t word = usedWord(a);
    return word < usedWords_ && bits_.isStart(word);
  }
  bool isRecord(VmWord a) const { return a % 4 == 0 && (inImage(a) || isObjectStart(a)); }
  bool isNativeArray(VmWord a) const {
    return std::binary_search(nativeArrays_.begin(), nativeArrays_.end(), a);
  }

  void checkStacks();
  void checkNativeArea();
  void checkCodePages();
  VmWord checkFreeList();
  void walk(VmWord from, VmWord to);
  const ClassRecord* checkHeader(VmRef object);
  void setFramesFrom(VmRef object, const ClassRecord* cls);
  void checkUnreachedRemembered();
  void trace();
  // A word of the used heap is tested first, by one comparison (usedWord;
  // the heap holds neither null nor an image address); null and the image
  // need no check; the rest, the heap's other addresses among them, is
  // called. The list's growth and the failures stay out of line.
  void reach(VmWord* slot) { reachValue(slot, *slot); }
  void reachValue(VmWord* slot, VmWord r) {
    const uint32_t word = usedWord(r);
    if (word < usedWords_)
      reachHeap(slot, r, word);
    else if (r != 0 && !inImage(r))
      reachOutsideHeap(slot, r);
  }
  void reachHeap(VmWord* slot, VmWord r, uint32_t word);
  void push(VmRef object) {
    if (stackCount_ == stackSize_) growStack();
    stack_[stackCount_++] = object;
  }
  void growStack();
  void reachOutsideHeap(VmWord* slot, VmWord r);
  void scan(VmRef object);
  static bool entriesRiseAlone(VmRef object, int32_t kind);
  void scanOtherKind(VmRef object, const ClassRecord* cls);
  void scanSlotByList(VmRef object, const ClassRecord* cls);
  void checkSlotsOnce(VmRef object);

  static void onStackFault(const char* what, VmWord address, void* context) {
    static_cast<Verifier*>(context)->fail(what, address);
  }
  static void onLock(VmRef object, VmWord nearCopy, void* context) {
    static_cast<Verifier*>(context)->locks_.emplace_back(nearCopy, object);
  }
  static void onCompiled(VmRef block, void* context) {
    static_cast<Verifier*>(context)->compiledBlocks_.push_back(block);
  }
  void checkCompiledBlocks();
  static void onRoot(VmWord* slot, void* context) { static_cast<Verifier*>(context)->reach(slot); }
  static void onWeak(VmWord* slot, void* context);
  void checkOldSlot(VmWord* slot) { checkOldSlot(slot, *slot); }
  void checkOldSlot(VmWord* slot, VmWord r);
  // A slot of the scanned object: checked when the object is old, then
  // reached (its word loaded once for both).
  [[gnu::always_inline]] void checkAndReach(VmWord* slot) {
    const VmWord r = *slot;
    if (checkOld_) checkOldSlot(slot, r);
    reachValue(slot, r);
  }

  ImageBounds image_{};
  VmWord heapLow_ = 0;
  VmWord heapHigh_ = 0;
  VmWord oldTop_ = 0;
  VmWord youngStart_ = 0;
  VmWord top_ = 0;
  uint32_t youngSpan_ = 0;  // heapHigh_ - youngStart_
  uint32_t usedWords_ = 0;  // the words that start below top_
  StartsAndMarks bits_;
  std::vector<VmWord> nativeArrays_;
  std::vector<std::pair<VmWord, VmRef>> locks_;  // a lock record's near copy, its object
  std::vector<VmRef> compiledBlocks_;             // the block of each compiled frame
  std::vector<VmWord> slots_;
  WordBits ownWords_;                 // the scanned object's words that are slots
  std::vector<VmWord> outsideSlots_;  // its slots outside it, sorted
  static constexpr VmWord kNoBound = 0xffffffffu;
  // With the remembered set checked: whether the scanned object is old, and
  // where the frame slots of the old object checked begin.
  bool remembered_ = false;
  bool checkOld_ = false;
  VmWord framesFrom_ = 0;
  // The trace's objects to scan: stack_[0, stackCount_).
  std::vector<VmRef> stack_;
  uint32_t stackCount_ = 0;
  uint32_t stackSize_ = 0;  // stack_.size(), kept beside it
  // Near records the walk found sound this run, each at place
  // address / 4 % kSoundNears. Place i starts with 4 * (i + 1), an address
  // that belongs to another place, so no header ever matches it unchecked.
  static constexpr uint32_t kSoundNears = 16;
  VmWord soundNears_[kSoundNears] = {};
};

void Verifier::fail(const char* what, VmWord at) {
  vsOutputStream_printLine(vsOutputStream_log(), "heap verify: %s at 0x%08x", what, at);
  // The heap is broken: no finalizer runs at exit and no collection starts.
  vsGC_state.inCollection = 1;
  vsVm_fatalErrorCode(kFatalInconsistency);
}

void Verifier::checkStacks() {
  const VsStackCheck check{onStackFault, onLock, onCompiled, this};
  vsThreadStacks_verify(&check);
  std::sort(locks_.begin(), locks_.end());
}

// The free list: each entry inside the area, at least 28 bytes, met once;
// the free total their sum. Returns the sum.
VmWord Verifier::checkFreeList() {
  const JavaHeapState& h = vsJavaHeap;
  uint32_t sum = 0;
  uint32_t count = 0;
  const uint32_t most = (h.nativeUpper - h.nativeTop) / kSmallestFreeEntry;
  VmWord last = 0;
  for (VmWord e = h.freeListHead; e != 0; e = vsRef_as<VmWord>(e)[1]) {
    if (++count > most || e % 4 != 0 || !inRange(e, h.nativeTop, h.nativeUpper)) fail("free entry", e);
    const uint32_t size = vsRef_as<VmWord>(e)[0];
    if (size < kSmallestFreeEntry || size % 4 != 0 || size > h.nativeUpper - e) fail("free entry size", e);
    sum += size;
    last = e;
  }
  if (last != h.freeListLast) fail("free list end", h.freeListLast);
  return sum;
}

void Verifier::checkNativeArea() {
  const JavaHeapState& h = vsJavaHeap;
  if (checkFreeList() != h.freeTotal) fail("native free total", h.freeListHead);
  std::vector<VmWord> free;
  for (VmWord e = h.freeListHead; e != 0; e = vsRef_as<VmWord>(e)[1]) free.push_back(e);
  std::sort(free.begin(), free.end());
  const VmRef byteArrayClass = vsRoot(kRootByteArray);
  auto isBlock = [&](VmWord at) {
    if (h.nativeUpper - at < kNativeBlockHeaderBytes + kArrayElementsOffset) return false;
    const VmWord* words = vsRef_as<VmWord>(at);
    const ByteArray* array = vsRef_as<ByteArray>(at + kNativeBlockHeaderBytes);
    return words[0] == byteArrayClass && array->header == at && array->length >= 0;
  };
  auto isFree = [&](VmWord at) { return std::binary_search(free.begin(), free.end(), at); };
  VmWord at = h.nativeTop;
  while (at < h.nativeUpper) {
    if (isFree(at)) {
      at += vsRef_as<VmWord>(at)[0];
      continue;
    }
    if (isBlock(at)) {
      const VmRef array = at + kNativeBlockHeaderBytes;
      const uint32_t size = kNativeBlockHeaderBytes + vsJavaHeap_objectSize(array);
      if (size > h.nativeUpper - at) fail("native block past the area", at);
      nativeArrays_.push_back(array);
      at += size;
      continue;
    }
    // A gap too small for the free list ends at a block or free entry.
    VmWord next = at + 4;
    while (next < h.nativeUpper && next - at < kSmallestFreeEntry && !isFree(next) && !isBlock(next))
      next += 4;
    if (next - at >= kSmallestFreeEntry) fail("native area not tiled", at);
    at = next;
  }
  if (at != h.nativeUpper) fail("native area end", at);
}

// Steps over [from, to) by the size rule, each header leading to a class
// record whose own class is a class of class records. Nothing changes the
// heap while the verifier runs, so a near record whose chain was found
// sound stays sound for the run: the few last ones are kept (by address
// bits) and their chain is not read again.
void Verifier::walk(VmWord from, VmWord to) {
  VmWord at = from;
  while (at < to) {
    const VmWord near = *vsRef_as<VmWord>(at);
    VmWord& known = soundNears_[near / 4 % kSoundNears];
    if (near != known) {
      if (!readable(near)) fail("header", at);
      const VmWord cls = *vsRef_as<VmWord>(near);
      if (!readable(cls)) fail("class record", at);
      const VmWord clsNear = *vsRef_as<VmWord>(cls);
      if (!readable(clsNear) || !readable(*vsRef_as<VmWord>(clsNear))) fail("class record", at);
      const int32_t kind = vsRef_as<ClassRecord>(*vsRef_as<VmWord>(clsNear))->instanceKind;
      if (kind != kKindInstanceClass && kind != kKindObjectArrayClass && kind != kKindTypeArrayClass &&
          kind != kKindClassOfKind)
        fail("class record", at);
      known = near;
    }
    // An instance's kind is its size (kinds.h); the others take the rule.
    const ClassRecord* cls = vsRef_as<ClassRecord>(*vsRef_as<VmWord>(near));
    const uint32_t size = cls->instanceKind >= 0 ? static_cast<uint32_t>(cls->instanceKind)
                                                 : vsJavaHeap_objectSizeOfClass(at, cls);
    if (size == 0) fail("object without a size", at);
    if (size > to - at) fail("object past its bound", at);
    bits_.setStart(at);
    at += size;
  }
}

// The header is a near record of the heap or the image, or the near copy
// of the lock record that holds the object's lock; the class record it
// leads to is a record too. A near record of the heap is reached on the
// way (one look at its bits for both). Returns the object's class.
const ClassRecord* Verifier::checkHeader(VmRef object) {
  const VmWord near = *vsRef_as<VmWord>(object);
  // -1: no record; 0: a near record of the heap reached first here.
  int reached = -1;
  const uint32_t word = usedWord(near);
  if (word < usedWords_)
    reached = bits_.startAndMark(word);
  else if (near % 4 == 0 && inImage(near))
    reached = 1;
  if (reached < 0) {
    const auto lock = std::lower_bound(locks_.begin(), locks_.end(), std::pair<VmWord, VmRef>{near, 0});
    if (lock == locks_.end() || lock->first != near || lock->second != object)
      fail("locked header off its lock record", object);
  }
  const VmWord cls = *vsRef_as<VmWord>(near);
  if (!isRecord(cls)) fail("class record", object);
  if (reached == 0) push(near);
  return vsRef_as<ClassRecord>(cls);
}

// Each slot is checked as the scanner visits it (inline: once per slot of
// every old object, twice a collection under stress). Its value, in a
// register already, decides first: few old slots hold a young object.
inline void Verifier::checkOldSlot(VmWord* slot, VmWord r) {
  if (r - youngStart_ >= youngSpan_) return;
  const VmWord at = vsWord_fromPointer(slot);
  if (at < framesFrom_ && !vsGC_testBit(at))
    fail("old slot to a young object not remembered", at);
}

void Verifier::setFramesFrom(VmRef object, const ClassRecord* cls) {
  framesFrom_ = cls->instanceKind == kKindStackChunk ? object + kStackChunkHeadBytes : kNoBound;
}

// The trace checked the slots of every old object it reached; the old
// objects it did not reach are checked here.
void Verifier::checkUnreachedRemembered() {
  bits_.forEachUnmarked(oldTop_, [this](VmRef object) {
    const ClassRecord* cls = vsObject_class(object);
    setFramesFrom(object, cls);
    vsObject_forEachReference(object, cls, [this](VmWord* slot) { checkOldSlot(slot); });
  });
}

// r is a word of the used heap: an object starts there.
[[gnu::always_inline]] inline void Verifier::reachHeap(VmWord* slot, VmWord r, uint32_t word) {
  const int reached = bits_.startAndMark(word);
  if (reached < 0) fail("reference to no object start", vsWord_fromPointer(slot));
  if (reached == 0) push(r);
}

// Out of line: with the list's growth inline, every reach of a heap
// reference (the trace's commonest step) saved and restored six registers.
[[gnu::noinline]] void Verifier::growStack() {
  stack_.resize(2 * stack_.size() + 256);
  stackSize_ = static_cast<uint32_t>(stack_.size());
}

// r is neither null, nor an image address, nor a word of the used heap.
void Verifier::reachOutsideHeap(VmWord* slot, VmWord r) {
  const VmWord at = vsWord_fromPointer(slot);
  if (inRange(r, heapLow_, heapHigh_)) fail("reference to no object start", at);
  if (inRange(r, vsJavaHeap.nativeTop, vsJavaHeap.nativeUpper)) {
    if (!isNativeArray(r)) fail("reference to no native block", at);
    return;
  }
  fail("reference outside the heap", at);
}

void Verifier::onWeak(VmWord* slot, void* context) {
  if (*slot != kGlobalRefCleared) static_cast<Verifier*>(context)->reach(slot);
}

void Verifier::scan(VmRef object) {
  const ClassRecord* cls = checkHeader(object);
  // An old object's slots are checked against the remembered set as they
  // are visited, in every visit below (the check is idempotent).
  checkOld_ = remembered_ && object < oldTop_;
  if (checkOld_) setFramesFrom(object, cls);
  // An instance's or object array's slots rise strictly by their rule
  // (object_references.h): none can repeat, each is reached as it comes.
  if (checkOld_ ? vsObject_visitCommonReferences(object, cls,
                                                 [this](VmWord* slot) {
                                                   const VmWord r = *slot;
                                                   checkOldSlot(slot, r);
                                                   reachValue(slot, r);
                                                 })
                : vsObject_visitCommonReferences(object, cls, [this](VmWord* slot) { reach(slot); }))
    return;
  // A kind without a step of its own (object_references.h) has only its
  // kind's words, which rise strictly (kinds.h): none repeats, each is
  // reached as it comes. Its highest word lies at most 4 * 255 bytes up (a
  // word number is a byte), so below the top of the address space for all
  // but the highest objects, which scanOtherKind's runs take. Symbols,
  // arrays of numbers and near records, most of the other objects a trace
  // meets, so skip its set-up (and, in the sanitizer tree, its frame).
  const int32_t kind = cls->instanceKind;
  if (kind >= kLowestKind && !vsKind_hasStep(kind) && object + uint64_t{4 * 255} < uint64_t{1} << 32) {
    vsObject_forEachKindWord(object, kind, [this](VmWord* slot) { checkAndReach(slot); });
    return;
  }
  scanOtherKind(object, cls);
}

// A pool's entries (from word 3 on, its one kind word below them), a class
// info's slots (from word 5 on, its one kind word, the name, below them)
// and a stack map's words (no kind word) are visited in rising address
// order (object_references.h): the runs of scanOtherKind would accept each
// of their slots, which are reached without its test, as long as the
// highest slot the record's counts allow lies below the top of the address
// space (where the slots' words would wrap). A pool's count and a class
// info's size are 16-bit; a class info too small for its fixed part takes
// the runs' test. Most slots of a loaded class's records are its pools'.
bool Verifier::entriesRiseAlone(VmRef object, int32_t kind) {
  static_assert(kPoolEntriesOffset == 12 && offsetof(CountedRecord, words) == 8);
  static_assert(offsetof(ClassInfo, name) == 12 && offsetof(ClassInfo, methods) == 20);
  static_assert(vsKind_info(kKindConstantPool).referenceWordCount == 1 &&
                vsKind_info(kKindConstantPool).referenceWords[0] == 2 &&
                vsKind_info(kKindClassInfo).referenceWordCount == 1 &&
                vsKind_info(kKindClassInfo).referenceWords[0] == 3 &&
                vsKind_info(kKindStackMap).referenceWordCount == 0);
  constexpr uint64_t kTop = uint64_t{1} << 32;
  constexpr uint64_t kSixteenBitSpan = kClassInfoFixedBytes + 4 * uint64_t{0x10000};
  if (kind == kKindConstantPool) return object + kSixteenBitSpan <= kTop;
  if (kind == kKindClassInfo)
    return object + kSixteenBitSpan <= kTop &&
           vsRef_as<ClassInfo>(object)->recordSize >= kClassInfoFixedBytes;
  if (kind == kKindStackMap) return object + 8 + 4 * uint64_t{vsRef_as<CountedRecord>(object)->count} <= kTop;
  return false;
}

// Out of line: the instances and object arrays, most of the objects a
// trace meets, are scanned without saving the registers this step uses.
[[gnu::noinline]] void Verifier::scanOtherKind(VmRef object, const ClassRecord* cls) {
  // The other kinds' slots mostly come in strictly rising address order, or
  // in a rising run of entries followed by the kind's own head words below
  // them, and are reached as they come: while they come in at most two
  // runs, each strictly rising, the second wholly below the first one's
  // first slot, no slot comes twice. The run's last slot and the bound below
  // which it stays (the first slot for the second run) tell; the first slot
  // that breaks this ends the visit's reaching. Then the object is visited
  // again, its slots checked for a repeat, then all reached (again:
  // reaching is idempotent; reach adds to stack_, never to slots_).
  const int32_t kind = cls->instanceKind;
  if (kind < kLowestKind) return;
  if (entriesRiseAlone(object, kind)) {
    const auto reachSlot = [this](VmWord* slot) { checkAndReach(slot); };
    vsObject_forEachStepReference(object, cls, reachSlot);
    vsObject_forEachKindWord(object, kind, reachSlot);
    return;
  }
  bool rising = true;
  VmWord firstSlot = 0;
  VmWord lastSlot = 0;
  VmWord runBound = kNoBound;
  const auto take = [&](VmWord* slot) {
    if (!rising) return;
    if (checkOld_) checkOldSlot(slot);
    const VmWord at = vsWord_fromPointer(slot);
    if (at > lastSlot && at < runBound) {
      if (firstSlot == 0) firstSlot = at;
      lastSlot = at;
      reach(slot);
    } else if (runBound == kNoBound && at < firstSlot) {
      runBound = firstSlot;
      lastSlot = at;
      reach(slot);
    } else {
      rising = false;
    }
  };
  vsObject_forEachStepReference(object, cls, take);
  // The kind's words rise strictly (kinds.h): when the first one goes on
  // with the run and the last stays below its bound, or all lie below the
  // first slot while no second run began, take would accept each of them,
  // so they are reached without its test. Otherwise take decides, slot by
  // slot.
  const KindInfo& info = vsKind_info(kind);
  if (rising && info.referenceWordCount != 0) {
    const VmWord first = object + 4u * info.referenceWords[0];
    const VmWord last = object + 4u * info.referenceWords[info.referenceWordCount - 1];
    if (first <= last &&
        ((first > lastSlot && last < runBound) || (runBound == kNoBound && last < firstSlot))) {
      vsObject_forEachKindWord(object, kind, [this](VmWord* slot) { checkAndReach(slot); });
      return;
    }
    vsObject_forEachKindWord(object, kind, take);
  }
  if (!rising) scanSlotByList(object, cls);
}

// Out of line, as the visit that found a slot out of its runs: the list's
// visit inlines the rule for every kind once more, and under the address
// checks each of its visits is a frame object, set up and cleared at every
// entry; here they stay off the way of the objects whose slots rise.
[[gnu::noinline]] void Verifier::scanSlotByList(VmRef object, const ClassRecord* cls) {
  slots_.clear();
  vsObject_forEachReference(object, cls,
                            [this](VmWord* slot) { slots_.push_back(vsWord_fromPointer(slot)); });
  checkSlotsOnce(object);
  for (const VmWord slot : slots_) {
    checkAndReach(vsRef_as<VmWord>(slot));
  }
}

// A slot inside the object sets its bit among the object's own words, so a
// repeat finds it set; any slot outside the object is sorted with the
// others outside and searched for a repeat among them.
void Verifier::checkSlotsOnce(VmRef object) {
  const uint32_t size = vsJavaHeap_objectSize(object);
  ownWords_.reset(object, object + size);
  outsideSlots_.clear();
  for (const VmWord slot : slots_) {
    if (slot - object >= size)
      outsideSlots_.push_back(slot);
    else if (ownWords_.testAndSet(slot))
      fail("slot visited twice", slot);
  }
  std::sort(outsideSlots_.begin(), outsideSlots_.end());
  const auto twice = std::adjacent_find(outsideSlots_.begin(), outsideSlots_.end());
  if (twice != outsideSlots_.end()) fail("slot visited twice", *twice);
}

void Verifier::trace() {
  vsGC_forEachRoot(onRoot, this);
  vsGlobalRef_visitEntries(kGlobalRefStrong, onRoot, this);
  vsGlobalRef_visitEntries(kGlobalRefWeak, onWeak, this);
  onRoot(&vsFinalizer_lists.finalizable, this);
  onRoot(&vsFinalizer_lists.pending, this);
  while (stackCount_ != 0) scan(stack_[--stackCount_]);
}

// Each compiled frame's block is a block of the heap, reached (no word of
// the frame holds it outside a collection).
void Verifier::checkCompiledBlocks() {
  for (const VmRef block : compiledBlocks_) {
    if (!isObjectStart(block) || vsObject_class(block)->instanceKind != kKindCompiledCode)
      fail("compiled frame's block", block);
    if (bits_.startAndMark(usedWord(block)) == 0) push(block);
  }
  vsHeapVerifier_counts.compiledFrames += static_cast<uint32_t>(compiledBlocks_.size());
}

// No object the trace reached shares a page with a compiled-code block it
// reached: stores beside running code would make an emulator translate it
// again (java_heap.h).
void Verifier::checkCodePages() {
  VmWord codeEnd = 0;   // the end of the last reached block's last page
  VmWord otherEnd = 0;  // the same for the last reached other object
  bits_.forEachMarked(top_, [&](VmWord a) {
    const VmWord first = a & ~(kHeapPageBytes - 1);
    const VmWord end = ((a + vsJavaHeap_objectSize(a) - 1) | (kHeapPageBytes - 1)) + 1;
    if (vsObject_class(a)->instanceKind == kKindCompiledCode) {
      if (first < otherEnd) fail("compiled code beside another object", a);
      codeEnd = end;
    } else {
      if (first < codeEnd) fail("object beside compiled code", a);
      otherEnd = end;
    }
  });
}

void Verifier::run(bool remembered) {
  nativeArrays_.clear();
  locks_.clear();
  compiledBlocks_.clear();
  stackCount_ = 0;
  const VmGlobals& g = vsVmGlobals;
  const JavaHeapState& h = vsJavaHeap;
  image_ = vsImage_bounds;
  heapLow_ = g.heapLow;
  heapHigh_ = g.heapHigh;
  oldTop_ = h.oldTop;
  youngStart_ = h.youngStart;
  top_ = g.allocationTop;
  if (!(heapLow_ <= oldTop_ && oldTop_ <= youngStart_ && youngStart_ <= top_ && top_ <= heapHigh_))
    fail("heap bounds", oldTop_);
  if (heapLow_ % 4 != 0) fail("heap bounds", heapLow_);  // usedWord's rotation needs it
  youngSpan_ = heapHigh_ - youngStart_;
  usedWords_ = (top_ - heapLow_) / 4 + ((top_ - heapLow_) % 4 != 0);
  for (uint32_t i = 0; i < kSoundNears; ++i) soundNears_[i] = 4 * (i + 1);
  bits_.reset(heapLow_, top_);
  checkStacks();
  checkNativeArea();
  std::sort(nativeArrays_.begin(), nativeArrays_.end());
  walk(heapLow_, oldTop_);
  walk(youngStart_, top_);
  checkCompiledBlocks();
  remembered_ = remembered;
  trace();
  if (vsGC_state.codeSharesPages == 0) checkCodePages();
  if (remembered) checkUnreachedRemembered();
}

// One verifier for the heap's lifetime: under collection stress it runs
// twice per allocation, and its lists and bits keep their storage from run
// to run instead of being allocated afresh each time. The heap's reset and
// a test's snapshot restore release it (vsHeapVerifier_release).
VS_VMBSS(Verifier*) gVerifier;

}  // namespace

void vsHeapVerifier_run(bool remembered) {
  if (vsJavaHeap.blockStart == 0) return;
  if (gVerifier == nullptr) gVerifier = new Verifier;
  gVerifier->run(remembered);
  vsHeapVerifier_counts.runs += 1;
}

void vsHeapVerifier_release() {
  delete gVerifier;
  gVerifier = nullptr;
}
