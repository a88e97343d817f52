// The check of a loaded class image (see image_checker.h).
#include "vm/core/image/image_checker.h"

#include <algorithm>
#include <cstdarg>
#include <initializer_list>
#include <vector>

#include "vm/core/bytecode/stack_maps.h"
#include "vm/core/bytecode/tag_stack.h"
#include "vm/core/image/image_bounds.h"
#include "vm/core/image/image_frames.h"
#include "vm/core/image/image_loader.h"
#include "vm/core/image/image_walk.h"
#include "vm/core/interp/method_entries.h"
#include "vm/core/memory/object_size.h"
#include "vm/core/memory/string_factory.h"
#include "vm/core/model/basic_types.h"
#include "vm/core/model/bytecodes.h"
#include "vm/core/model/class_access.h"
#include "vm/core/model/handles.h"
#include "vm/core/model/kinds.h"
#include "vm/core/model/method_access.h"
#include "vm/core/model/model_flags.h"
#include "vm/core/model/roots.h"
#include "vm/core/model/symbols.h"
#include "vm/core/model/vm_globals.h"
#include "vm/core/model/well_known_symbols.h"
#include "vm/core/startup/vm_flags.h"

namespace {

// A method's entry word as a started core leaves it: an entry record's, or
// a stub of the counting ladder (where the start counts calls for the
// compiler).
bool isStartedEntryWord(VmWord word) {
  // A negative kind and a zero stub both mean that lookup did not recognize the word, so the word
  // passes if either lookup knows it.
  return vsMethodEntry_kindOfWord(word) >= 0 || vsMethodEntry_stubOfWord(word) != 0;
}

// One 4-byte row of the image's string table, read with memcpy so no alignment is assumed. Step is
// the distance from the previous string's start in the shared characters, and length is its count
// of chars. Steps 0, 5 and 3 give offsets 0, 5 and 8.
struct StringPair {
  uint16_t step;
  uint16_t length;
};

// Runs each check of a loaded image in the order run sets, printing one line per fault and
// counting it. Most checks keep going after a fault, so one run can report many. region_ names the
// part being walked for checkReference's messages, and moved_ collects relocation bits from the
// walks for checkRelocationBits.
class Checker {
 public:
  Checker(const ImageDescriptor* image, const VsOutputStream* out) : image_(image), out_(out) {}
  ImageCheckCounts run();

 private:
  void fault(const char* format, ...) VS_PRINTF_FORMAT(2, 3);
  // One unsigned compare: a w below start wraps to a huge difference. With start 0x1000 and size
  // 0x100, 0x10ff is inside, while 0x1100 and 0x0ff0 are not; a size of 0 contains nothing.
  bool inRange(VmWord w, VmWord start, uint32_t size) const { return w - start < size; }
  bool isHeapObjectStart(VmWord r) const;
  bool isAreaObjectStart(VmWord r) const;
  bool isMethodRecord(VmWord r) const;
  void checkReference(const VmWord* word);
  void markMoved(const VmWord* word);
  static void visit(VmWord* word, void* context);
  void checkHeapPart();
  void checkWritableArea();
  void checkReadOnlyWord(const VmWord* word);
  void checkReadOnlyRecord(VmRef record, std::initializer_list<uint32_t> words);
  void checkReadOnlyPart();
  void checkStrings();
  void checkSymbols();
  void checkClassTable();
  void checkClass(uint32_t id, const ClassRecord* cls);
  void checkMethod(const ClassRecord* cls, const MethodRecord* m);
  void checkMaps(const char* name, int nameLength, const MethodRecord* m, const std::vector<bool>& starts,
                 bool branches);
  void checkEntryTable();
  void checkRecordedWalk();
  void checkRelocationBits();
  void checkRoots();

  const ImageDescriptor* image_;
  const VsOutputStream* out_;
  const char* region_ = "";
  ImageCheckCounts counts_{};
  std::vector<uint32_t> moved_;  // relocation bits as the walks find them
};

// Every fault prints one line prefixed "image fault: " and raises counts_.faults, which decides
// whether run prints its ok line.
void Checker::fault(const char* format, ...) {
  char line[200];
  va_list args;
  va_start(args, format);
  vsPrintf_vsnprintf(line, sizeof line, format, args);
  va_end(args);
  vsOutputStream_printLine(out_, "image fault: %s", line);
  ++counts_.faults;
}

bool Checker::isHeapObjectStart(VmWord r) const { return vsJavaHeap_walksTo(r); }

// Past the block lie the image's strings at a fixed stride, so any multiple of
// kStringInstanceBytes from the block's end is a start there. Inside the block each object follows
// one word holding its class record, and its reference names the word after that one. The walk
// steps over class word and object until it meets r or passes it. A size of 0 also ends the walk,
// since it would never advance.
bool Checker::isAreaObjectStart(VmWord r) const {
  const VmWord start = vsImage_bounds.writableStart;
  const VmWord blockEnd = start + vsImage_state.blockSize;
  if (r >= blockEnd) return (r - blockEnd) % kStringInstanceBytes == 0;
  VmWord at = start;
  while (at + 4 < blockEnd) {
    const ClassRecord* cls = vsRef_as<ClassRecord>(*vsWord_toPointer<VmWord>(at));
    at += 4;
    if (at == r) return true;
    const uint32_t size = vsJavaHeap_objectSizeOfClass(at, cls);
    if (size == 0) return false;
    at += size;
  }
  return false;
}

// A method record counts in two places only. In the read-only part it must be word-aligned and
// flagged kMethodMergedPool. In the Java heap it must lie below allocationTop, at an object start
// of the method kind. A writable-area address is never one.
bool Checker::isMethodRecord(VmWord r) const {
  if (vsImage_isInReadOnlyPart(r))
    return r % 4 == 0 && (vsRef_as<MethodRecord>(r)->accessFlags & kMethodMergedPool) != 0;
  const VmGlobals& g = vsVmGlobals;
  return inRange(r, g.heapLow, g.allocationTop - g.heapLow) && isHeapObjectStart(r) &&
         vsObject_kind(r) == kKindMethod;
}

// The tests run in order, and the first range that holds r decides. Nulls are counted but pass. A
// word still pointing into the image's original heap part is a fault, since the walks visit the
// relocated copy. Heap words must name object starts below allocationTop, and writable-area words
// must name object starts. Anything else must be a word-aligned read-only address.
void Checker::checkReference(const VmWord* word) {
  ++counts_.references;
  const VmWord r = *word;
  const VmWord at = vsWord_fromPointer(word);
  const VmGlobals& g = vsVmGlobals;
  if (r == 0) return;
  if (inRange(r, image_->heapPart, image_->heapSize)) {
    fault("%s: word at %08x points into the image's heap part (%08x)", region_, at, r);
  } else if (inRange(r, g.heapLow, g.allocationTop - g.heapLow)) {
    if (!isHeapObjectStart(r)) fault("%s: word at %08x points inside a heap object (%08x)", region_, at, r);
  } else if (vsImage_isInWritableArea(r)) {
    if (!isAreaObjectStart(r)) fault("%s: word at %08x points inside a writable-area object (%08x)", region_, at, r);
  } else if (!vsImage_isInReadOnlyPart(r) || r % 4 != 0) {
    fault("%s: word at %08x is no reference (%08x)", region_, at, r);
  }
}

// A word the walk of the heap-part copy or of the writable area visits: its
// relocation bit, when the image's own word there points into the heap part.
void Checker::markMoved(const VmWord* word) {
  // Bits number the heap copy's words first, then the writable block's. With a heap part of 0x100
  // bytes (64 words), the word at writableStart + 8 gets bit 66. Its original is the image's word
  // at the same offset, and the bit is set only if that word pointed into the heap part. Words
  // outside both ranges set nothing, and neither does any word while moved_ is empty after a
  // layout fault.
  const VmWord at = vsWord_fromPointer(word);
  const uint32_t heapWords = image_->heapSize / 4;
  uint32_t bit;
  VmWord original;
  if (inRange(at, vsImage_state.heapCopy, image_->heapSize)) {
    bit = (at - vsImage_state.heapCopy) / 4;
    original = image_->heapPart + 4 * bit;
  } else if (inRange(at, vsImage_bounds.writableStart, vsImage_state.blockSize)) {
    bit = heapWords + (at - vsImage_bounds.writableStart) / 4;
    original = image_->writableBlock + 4 * (bit - heapWords);
  } else {
    return;
  }
  if (bit / 32 < moved_.size() && inRange(*vsWord_toPointer<const VmWord>(original), image_->heapPart, image_->heapSize))
    moved_[bit / 32] |= uint32_t{1} << (bit % 32);
}

// Static so that it fits the walkers' callback type; context carries the Checker.
void Checker::visit(VmWord* word, void* context) {
  Checker* self = static_cast<Checker*>(context);
  self->markMoved(word);
  self->checkReference(word);
}

// Walks the copy from its first object by each object's size. A size of 0, or one running past the
// part's end, ends the walk, since no later start can then be found. The header word is visited as
// well as the object's reference fields.
void Checker::checkHeapPart() {
  region_ = "heap part";
  const VmWord start = vsImage_state.heapCopy;
  uint32_t at = 0;
  while (at < image_->heapSize) {
    const VmRef object = start + at;
    const uint32_t size = vsJavaHeap_objectSize(object);
    if (size == 0 || size > image_->heapSize - at) {
      fault("heap part: object at %08x measures %u bytes", object, size);
      return;
    }
    visit(vsWord_toPointer<VmWord>(object), this);
    vsObject_visitReferences(object, vsObject_class(object), visit, this);
    ++counts_.objects;
    at += size;
  }
}

// A blockSize of 0 means there is no writable block, and nothing is walked. The walk returns the
// number of objects, or a negative value when it does not land on the area's end.
void Checker::checkWritableArea() {
  region_ = "writable area";
  if (vsImage_state.blockSize == 0) return;
  const int32_t n = vsImage_walkWritableArea(visit, this, true, true);
  if (n < 0) {
    fault("writable area: the walk does not end at the area's end");
    return;
  }
  counts_.objects += static_cast<uint32_t>(n);
}

// A word of the image's read-only data that holds a reference.
void Checker::checkReadOnlyWord(const VmWord* word) {
  // A read-only word may point into the read-only part or the writable area. It may point neither
  // into the image's heap part nor anywhere from heapLow to heapHigh, which is the whole heap
  // rather than its allocated part.
  const VmGlobals& g = vsVmGlobals;
  const VmWord w = *word;
  const VmWord at = vsWord_fromPointer(word);
  if (inRange(w, image_->heapPart, image_->heapSize))
    fault("read-only part: word at %08x points into the image's heap part (%08x)", at, w);
  else if (inRange(w, g.heapLow, g.heapHigh - g.heapLow))
    fault("read-only part: word at %08x points into the Java heap (%08x)", at, w);
}

// The reference words of a record of the read-only part: its header, and
// the words its layout names. Records elsewhere are left to the heap walks.
void Checker::checkReadOnlyRecord(VmRef record, std::initializer_list<uint32_t> words) {
  // Word 0 of a record is its header; the listed numbers are further word indices within the
  // record.
  if (record == 0 || !vsImage_isInReadOnlyPart(record)) return;
  const VmWord* w = vsRef_as<VmWord>(record);
  checkReadOnlyWord(&w[0]);
  for (uint32_t i : words) checkReadOnlyWord(&w[i]);
}

// Only words known to be references are checked: the part also holds text,
// code and numbers, whose bytes may look like any address.
void Checker::checkReadOnlyPart() {
  // The class records of the internal kinds, and their nears.
  for (int root = 0; root < static_cast<int>(kImageRootCount); ++root) {
    // Only roots whose records lie in the read-only part are checked here, each together with its
    // near record.
    const VmRef r = vsPersistentRoots[root];
    if (!vsImage_isInReadOnlyPart(r)) continue;
    checkReadOnlyRecord(r, {3, 4, 5, 6, 7, 8, 9, 10, 11});
    checkReadOnlyRecord(vsRef_as<ClassRecord>(r)->protoNear.raw, {});
  }
  // Class infos, their tables, methods and method records.
  for (uint32_t id = 0; id < vsImage_state.classIdCount; ++id) {
    const ClassRecord* cls = vsClass_byId(id);
    if (cls == nullptr || !vsImage_isInReadOnlyPart(cls->classInfo.raw)) continue;
    const ClassInfo* info = cls->classInfo.get();
    const bool isArray = (info->accessFlags & kClassArray) != 0;
    // Array class infos list fewer reference words than other class infos, and they have no
    // methods, fields or interfaces to follow.
    if (isArray)
      checkReadOnlyRecord(vsRef_of(info), {3, 7, 8});
    else
      checkReadOnlyRecord(vsRef_of(info), {3, 5, 6, 7, 8});
    for (uint32_t i = 0; i < info->vtableLength; ++i) checkReadOnlyWord(&info->vtable[i]);
    if (isArray || !vsImage_isInReadOnlyPart(info->methods)) continue;
    checkReadOnlyRecord(info->fields, {});
    checkReadOnlyRecord(info->localInterfaces, {});
    const ObjectArray* methods = vsRef_as<ObjectArray>(info->methods);
    checkReadOnlyWord(&methods->header);
    for (int32_t i = 0; i < methods->length; ++i) {
      checkReadOnlyWord(&methods->elements[i]);
      const VmRef m = methods->elements[i];
      if (!vsImage_isInReadOnlyPart(m)) continue;
      const MethodRecord* method = vsRef_as<MethodRecord>(m);
      checkReadOnlyWord(&method->entryWord.raw);
      // The exception-table and stack-map words are checked only while at least one of the two
      // flags is clear; with both flags set they are skipped.
      const bool itemsStored = (method->accessFlags & kMethodNoExceptionTable) == 0 ||
                               (method->accessFlags & kMethodNoStackMap) == 0;
      if (itemsStored) {
        checkReadOnlyWord(&method->exceptionTable);
        checkReadOnlyWord(&method->stackMap);
      }
    }
  }
  // The merged pool: its tags and every entry that holds a reference.
  const ConstantPool* pool = vsWord_toPointer<ConstantPool>(image_->mergedPool);
  checkReadOnlyRecord(image_->mergedPool, {2});
  checkReadOnlyRecord(pool->tags, {});
  // Tags are bytes starting at the array's element offset. Index 0 of the pool is never an entry,
  // so the loops over the pool start at 1.
  const uint8_t* tags = vsRef_as<uint8_t>(pool->tags) + kArrayElementsOffset;
  for (uint32_t i = 1; i < pool->count; ++i)
    if (vsPoolTag_holdsReference(tags[i])) checkReadOnlyWord(&pool->entries[i]);
  checkReadOnlyRecord(image_->sharedChars, {});
  // The image's tables: well-known symbols and the runs of both hashes.
  const VmWord* wellKnown = vsWord_toPointer<VmWord>(image_->wellKnownSymbols);
  for (uint32_t i = 0; i < image_->wellKnownCount; ++i) checkReadOnlyWord(&wellKnown[i]);
  const RomStringTable* strings = vsWord_toPointer<RomStringTable>(image_->stringHash);
  // The hash's runs are contiguous: bucket b covers the words from starts[b] up to starts[b + 1].
  // One pass from starts[0] to starts[bucketCount] therefore visits every entry.
  for (VmWord p = strings->starts[0]; p < strings->starts[strings->bucketCount]; p += 4)
    checkReadOnlyWord(vsWord_toPointer<VmWord>(p));
}

// Rebuilds each string's offset from the running steps and compares it with the string instance at
// a fixed stride after the writable block, then looks the string up by its hash. The hash is 31 *
// h + c over the chars, as in Java's String.hashCode: "ab" gives 31 * 97 + 98 = 3105, which with
// 64 buckets lies in bucket 33.
void Checker::checkStrings() {
  const CharArray* chars = vsRef_as<CharArray>(image_->sharedChars);
  const ClassRecord* stringClass = vsRoot_as<ClassRecord>(kRootString);
  const RomStringTable* hash = vsWord_toPointer<RomStringTable>(image_->stringHash);
  uint32_t offset = 0;
  for (uint32_t i = 0; i < image_->stringCount; ++i) {
    StringPair pair;
    __builtin_memcpy(&pair, vsWord_toPointer<const uint8_t>(image_->stringTable) + 4 * i, sizeof pair);
    offset += pair.step;
    // Every later offset builds on this one, so an overrun ends the check.
    if (offset + pair.length > static_cast<uint32_t>(chars->length)) {
      fault("string table: string %u (offset %u, length %u) runs past the shared characters", i, offset,
            pair.length);
      return;
    }
    const VmRef address = image_->writableArea + image_->blockSize + kStringInstanceBytes * i;
    const StringObject* s = vsRef_as<StringObject>(address);
    if (s->header != stringClass->protoNear.raw || s->value != image_->sharedChars ||
        s->offset != static_cast<int32_t>(offset) || s->count != pair.length) {
      fault("string table: string %u differs from its pair (offset %u, length %u)", i, offset, pair.length);
      // A mismatching instance is not looked up in the hash.
      continue;
    }
    uint32_t h = 0;
    for (uint32_t c = 0; c < pair.length; ++c) h = 31 * h + chars->elements[offset + c];
    const uint32_t b = h % hash->bucketCount;
    bool found = false;
    for (VmWord p = hash->starts[b]; p < hash->starts[b + 1] && !found; p += 4)
      found = *vsWord_toPointer<VmWord>(p) == address;
    if (!found) fault("string hash: string %u is not in bucket %u", i, b);
  }
}

// Each bucket's run must lie inside the merged pool's entry words and must not fall, and each
// entry must be an image symbol whose hash falls in that bucket. Then the runs must hold exactly
// as many words as the pool has Utf8 entries. Last, every class name and every well-known symbol
// must intern to the very record the image holds.
void Checker::checkSymbols() {
  const RomSymbolTable* hash = vsWord_toPointer<RomSymbolTable>(image_->symbolHash);
  const ConstantPool* pool = vsWord_toPointer<ConstantPool>(image_->mergedPool);
  const VmWord first = image_->mergedPool + kPoolEntriesOffset;
  const VmWord end = first + 4 * pool->count;
  for (uint32_t b = 0; b < hash->bucketCount; ++b) {
    // A broken bound ends the whole symbol check, including the counts and lookups below.
    if (hash->starts[b] < first || hash->starts[b] > hash->starts[b + 1] || hash->starts[b + 1] > end) {
      fault("symbol hash: bucket %u lies outside the merged pool", b);
      return;
    }
    for (VmWord p = hash->starts[b]; p < hash->starts[b + 1]; p += 4) {
      const VmRef s = *vsWord_toPointer<VmWord>(p);
      if (!inRange(s, image_->symbolArea[0], image_->symbolArea[1] - image_->symbolArea[0])) {
        fault("symbol hash: entry at %08x is no image symbol", p);
        continue;
      }
      const VmSymbol* symbol = vsRef_as<VmSymbol>(s);
      if (vsSymbol_hash(symbol->bytes, symbol->length) % hash->bucketCount != b)
        fault("symbol hash: \"%.*s\" lies in bucket %u", symbol->length, reinterpret_cast<const char*>(symbol->bytes),
              b);
    }
  }
  // Every symbol is a symbol entry of the merged pool, inside the runs.
  const uint8_t* tags = vsRef_as<uint8_t>(pool->tags) + kArrayElementsOffset;
  uint32_t entries = 0;
  for (uint32_t i = 1; i < pool->count; ++i) entries += tags[i] == kTagUtf8 ? 1 : 0;
  // The starts are addresses, so the span of all runs divided by 4 is their number of entries.
  const uint32_t inRuns = (hash->starts[hash->bucketCount] - hash->starts[0]) / 4;
  if (entries != inRuns)
    fault("symbol hash: its runs hold %u symbols, the merged pool %u symbol entries", inRuns, entries);
  for (uint32_t id = 0; id < vsImage_state.classIdCount; ++id) {
    const ClassRecord* cls = vsClass_byId(id);
    const VmSymbol* name = cls != nullptr ? vsClass_name(cls) : nullptr;
    // Interning the name must return the class's own symbol record.
    if (name != nullptr && vsSymbol_intern(name->bytes, name->length, true) != vsRef_of(name))
      fault("symbol hash: the name of class %u is not found", id);
  }
  const VmWord* wellKnown = vsWord_toPointer<VmWord>(image_->wellKnownSymbols);
  for (uint32_t i = 0; i < image_->wellKnownCount; ++i) {
    const VmSymbol* symbol = vsRef_as<VmSymbol>(wellKnown[i]);
    if (symbol == nullptr || vsSymbol_intern(symbol->bytes, symbol->length, true) != wellKnown[i])
      fault("symbol hash: well-known symbol %u is not found", i);
  }
}

// Walks the code by each instruction's length, marking every start and noting any branch or
// switch; checkMaps needs both. Slow opcodes left in the code are faults. A fast opcode that names
// a pool entry must find there a tag in its range, or the one extra tag it allows.
void Checker::checkMethod(const ClassRecord* cls, const MethodRecord* m) {
  const VmSymbol* className = vsClass_name(cls);
  const int nameLength = className != nullptr ? className->length : 0;
  const char* name = className != nullptr ? reinterpret_cast<const char*>(className->bytes) : "";
  const VmRef method = vsRef_of(m);
  if (!isStartedEntryWord(*m->entryWord.get()))
    fault("method of %.*s at %08x: entry word %08x is neither an entry record nor a stub", nameLength, name,
          method, *m->entryWord.get());
  const ConstantPool* pool = vsWord_toPointer<ConstantPool>(image_->mergedPool);
  const uint8_t* tags = vsRef_as<uint8_t>(pool->tags) + kArrayElementsOffset;
  std::vector<bool> starts(m->codeLength, false);
  bool branches = false;
  uint32_t bci = 0;
  while (bci < m->codeLength) {
    const uint8_t op = m->code[bci];
    starts[bci] = true;
    // Branches are the opcode range from kOpIfeq to kOpLookupswitch, plus ifnull, ifnonnull and
    // goto_w; any of them makes a map required.
    branches = branches || (op >= kOpIfeq && op <= kOpLookupswitch) || op == kOpIfnull || op == kOpIfnonnull ||
               op == kOpGotoW;
    const int32_t length = vsBytecodes_lengthAt(&method, bci);
    // A length the walk cannot use ends the method's check, checkMaps included, since no later
    // start is known.
    if (length <= 0 || length == kLengthNotAllowed || bci + static_cast<uint32_t>(length) > m->codeLength) {
      fault("method of %.*s at %08x: code does not walk to its end (opcode %u at %u)", nameLength, name, method, op,
            bci);
      return;
    }
    switch (op) {
      case kOpLdc: case kOpLdcW: case kOpLdc2W: case kOpGetfield: case kOpPutfield: case kOpInvokevirtual:
      case kOpInvokespecial: case kOpInvokeinterface: case kOpAnewarray: case kOpCheckcast: case kOpInstanceof:
        // Each of these opcodes is a fault wherever it appears, and the walk goes on.
        fault("method of %.*s at %08x: slow opcode %u left at %u", nameLength, name, method, op, bci);
        break;
      default:
        break;
    }
    bool wide = true;
    uint32_t lowTag = 0, highTag = 0, otherTag = 0;
    switch (op) {
      case kOpLdcFast:
        wide = false;
        [[fallthrough]];
      case kOpLdcWFast:
        lowTag = kTagInt, highTag = kTagFloat, otherTag = kTagResolvedString;
        break;
      case kOpLdc2WFast:
        lowTag = kTagLong, highTag = kTagDouble;
        break;
      case kOpGetstatic: case kOpPutstatic:
        lowTag = uint32_t{kTagResolvedFieldBase} + kTypeBoolean, highTag = uint32_t{kTagResolvedFieldBase} + kTypeArray;
        break;
      case kOpInvokestatic:
        lowTag = highTag = kTagBoundMethod;
        break;
      case kOpNew: case kOpAnewarrayFast: case kOpCheckcastFast: case kOpInstanceofFast:
        lowTag = highTag = kTagResolvedClass;
        break;
      case kOpInvokevirtualFast: case kOpInvokesuperFast:
        lowTag = uint32_t{kTagResolvedVirtualBase} + kTypeBoolean, highTag = uint32_t{kTagResolvedVirtualBase} + kTypeVoid;
        otherTag = kTagRedirectedVirtual;
        break;
      case kOpInvokedirectFast:
        lowTag = highTag = kTagBoundMethod, otherTag = kTagRedirectedDirect;
        break;
      case kOpInvokeinterfaceFast:
        lowTag = uint32_t{kTagResolvedInterfaceBase} + kTypeBoolean, highTag = uint32_t{kTagResolvedInterfaceBase} + kTypeVoid;
        break;
      default:
        break;
    }
    if (lowTag != 0) {
      // Wide indices are two bytes, high byte first, so 0x01 0x02 gives 258. The fast form of ldc
      // has a one-byte index.
      const uint32_t index = wide ? (m->code[bci + 1] << 8 | m->code[bci + 2]) : m->code[bci + 1];
      if (index == 0 || index >= pool->count) {
        fault("method of %.*s at %08x: pool index %u out of range at %u", nameLength, name, method, index, bci);
      } else {
        const uint32_t tag = tags[index];
        // An entry passes when its tag lies in [lowTag, highTag] or equals otherTag. For getstatic
        // that means any resolved-field tag from boolean to array.
        if ((tag < lowTag || tag > highTag) && tag != otherTag)
          fault("method of %.*s at %08x: pool entry %u has tag %u for opcode %u", nameLength, name, method, index,
                tag, op);
      }
    }
    bci += static_cast<uint32_t>(length);
  }
  // A method without code has no frame to type; a native's maxStack and
  // maxLocals may even hold its function's address.
  if (m->codeLength != 0) checkMaps(name, nameLength, m, starts, branches);
}

// A method with a branch, a switch or a handler has a compact map whose
// entries rise strictly and lie at instruction starts; the tag simulator
// answers at every instruction start with a top inside the frame and
// without allocating.
void Checker::checkMaps(const char* name, int nameLength, const MethodRecord* m, const std::vector<bool>& starts,
                        bool branches) {
  // The map's bcis must be instruction starts that rise strictly, so entries at 3 and 3 fault as
  // not following. Then every instruction start is queried. The first bad answer ends the queries,
  // so each method reports at most one simulator fault.
  const VmRef method = vsRef_of(m);
  const VmRef handlers = vsMethod_exceptionTable(m);
  // A map is required only with a branch or a non-empty handler table.
  const bool needsMap = branches || (handlers != 0 && vsRef_as<ShortArray>(handlers)->length > 0);
  const VmRef map = vsMethod_stackmap(m);
  if (map != 0 && vsObject_kind(map) != kKindStackMap) {
    fault("method of %.*s at %08x: stack map %08x is no compact map", nameLength, name, method, map);
    return;
  }
  if (map == 0) {
    if (needsMap) fault("method of %.*s at %08x: branches or handlers without a stack map", nameLength, name, method);
  } else {
    const CountedRecord* entries = vsRef_as<CountedRecord>(map);
    for (uint32_t i = 0; i < entries->count; ++i) {
      const uint32_t at = vsStackMap_bci(entries, i);
      if (at >= m->codeLength || !starts[at])
        fault("method of %.*s at %08x: map entry %u at %u is no instruction start", nameLength, name, method, i, at);
      else if (i > 0 && at <= vsStackMap_bci(entries, i - 1))
        fault("method of %.*s at %08x: map entry %u at %u does not follow %u", nameLength, name, method, i, at,
              vsStackMap_bci(entries, i - 1));
    }
  }
  // The sum is taken in 32 bits. The tag array must hold all locals and stack slots, since that is
  // as far as the simulator's top may reach.
  const uint32_t frame = uint32_t{m->maxLocals} + m->maxStack;
  if (!vsStackMap_ensureTagArray(frame)) {
    fault("method of %.*s at %08x: no room for a tag array of %u slots", nameLength, name, method, frame);
    return;
  }
  VmHandle methodHandle, mapHandle;
  vsHandle_push(&methodHandle, method);
  vsHandle_push(&mapHandle, map);
  // Taken after ensureTagArray, so that its own allocation does not count against the simulator.
  // The handles keep method and map reachable across the queries.
  const VmWord top = vsVmGlobals.allocationTop;
  for (uint32_t at = 0; at < m->codeLength; ++at) {
    if (!starts[at]) continue;
    vsTagStackClosure closure(&methodHandle.object);
    const VmRef tags = vsTagStackClosure_computeTagsAt(&closure, &mapHandle.object, at);
    // A top must lie between the locals alone and the whole frame.
    if (tags == 0 || closure.top < m->maxLocals || closure.top > frame) {
      fault("method of %.*s at %08x: the tag simulator gives %u slots at %u (locals %u, frame %u)", nameLength, name,
            method, closure.top, at, m->maxLocals, frame);
      break;
    }
    if (vsVmGlobals.allocationTop != top) {
      fault("method of %.*s at %08x: the tag simulator allocated at %u", nameLength, name, method, at);
      break;
    }
  }
  vsHandle_close(&mapHandle);
  vsHandle_close(&methodHandle);
}

// The slot must hold a class whose id is the slot number, and each virtual-table entry must be 0
// or a method record. Interface pairs follow the virtual table as a class id and the byte offset
// of that interface's method block inside this info record. Each offset must be word-aligned and
// past the fixed part, and must leave room for one word per interface method. With recordSize 200
// and offset 192, two methods fit and three fault.
void Checker::checkClass(uint32_t id, const ClassRecord* cls) {
  const ClassInfo* info = cls->classInfo.get();
  if (info == nullptr || info->classId != id) {
    fault("class table: slot %u holds class id %u", id, info != nullptr ? info->classId : 0xffffu);
    return;
  }
  for (uint32_t i = 0; i < info->vtableLength; ++i)
    if (info->vtable[i] != 0 && !isMethodRecord(info->vtable[i])) fault("class %u: virtual-table entry %u is no method record", id, i);
  const VmWord* pairs = &info->vtable[info->vtableLength];
  for (uint32_t i = 0; i < info->itableLength; ++i) {
    const ClassRecord* iface = vsClass_byId(pairs[2 * i]);
    const uint32_t offset = pairs[2 * i + 1];
    const VmRef methods = iface != nullptr ? vsClass_methods(iface) : 0;
    const uint32_t n = methods != 0 ? static_cast<uint32_t>(vsRef_as<ObjectArray>(methods)->length) : 0;
    // The method block of an interface without methods is empty: when it
    // comes last, its offset is the record's end.
    if (iface == nullptr || offset % 4 != 0 || offset < kClassInfoFixedBytes || offset > info->recordSize ||
        n > (info->recordSize - offset) / 4) {
      fault("class %u: interface-table pair %u is broken", id, i);
      continue;
    }
    // The method block starts offset bytes into the info record; null entries pass.
    const VmWord* table = vsWord_toPointer<VmWord>(vsRef_of(info) + offset);
    for (uint32_t k = 0; k < n; ++k)
      if (table[k] != 0 && !isMethodRecord(table[k]))
        fault("class %u: interface-table entry %u of pair %u is no method record", id, k, i);
  }
  // Methods are checked only for classes whose instanceKind is not negative and which have a
  // methods array.
  if (cls->instanceKind < 0 || info->methods == 0) return;
  const ObjectArray* methods = vsRef_as<ObjectArray>(info->methods);
  for (int32_t i = 0; i < methods->length; ++i)
    if (methods->elements[i] != 0) checkMethod(cls, vsRef_as<MethodRecord>(methods->elements[i]));
}

// The class table must be at least as long as the count of class ids, and an empty slot is a
// fault.
void Checker::checkClassTable() {
  const ObjectArray* table = vsRoot_as<ObjectArray>(kRootClassTable);
  if (table == nullptr || vsImage_state.classIdCount > static_cast<uint32_t>(table->length)) {
    fault("class table: shorter than the %u class ids", vsImage_state.classIdCount);
    return;
  }
  for (uint32_t id = 0; id < vsImage_state.classIdCount; ++id) {
    const VmRef cls = table->elements[id];
    if (cls == 0)
      fault("class table: slot %u is empty", id);
    else
      checkClass(id, vsRef_as<ClassRecord>(cls));
  }
}

void Checker::checkEntryTable() {
  // Every word of the entry table must be an entry record's word or a ladder stub, whether or not
  // a method names it.
  const VmWord* entries = vsWord_toPointer<VmWord>(image_->entryTable);
  for (uint32_t i = 0; i < image_->entrySize / 4; ++i)
    if (!isStartedEntryWord(entries[i]))
      fault("entry table: word %u (%08x) is neither an entry record nor a stub", i, entries[i]);
}

// The word the start gives a method from the word of its slot in the image,
// derived from the entry's kind as a walk of the image's methods would.
VmWord startedEntryWord(VmWord word) {
  // Words outside the entry kinds kEntryGeneral to kEntryExtraLocals4, and never-compile words,
  // are kept as they are. The others become a counting-ladder stub, chosen by MixedMode, when the
  // compiler is used and image methods may compile. Otherwise they become the never-compile entry
  // of the same kind. Either address is moved back by kMethodEntryTrapBytes.
  const int32_t kind = vsMethodEntry_kindOfWord(word);
  if (kind < kEntryGeneral || kind > kEntryExtraLocals4 || vsMethodEntry_isNeverCompileWord(word)) return word;
  const VmFlagValues& flags = vsVmFlags();
  const bool counted = flags.UseCompiler != 0 && flags.ProhibitCompileMethodsInROM == 0;
  const VmWord entry = counted ? vsMethodEntry_stubAddress(flags.MixedMode != 0 ? 1 : kMethodStubCompileOnCall)
                               : vsMethodEntry_neverCompileAddress(static_cast<MethodEntryKind>(kind));
  return entry - kMethodEntryTrapBytes;
}

// What the VM start takes from the image instead of reading its methods,
// against a walk of every method of every image class: the largest frame,
// and one slot of the method-entry table for each method that has no entry
// of its own, holding the start's word for the image's word.
void Checker::checkRecordedWalk() {
  // A method whose entry word is not its own must name a table slot: with the table at 0x2000,
  // 0x2008 is slot 2, and 0x2006 is a fault. Each slot must be named exactly once. When a writable
  // block exists, each named slot's table word must equal the started word of the image's initial
  // word.
  const uint32_t slots = image_->entrySize / 4;
  const VmWord* initial = vsWord_toPointer<VmWord>(image_->entryWords);
  const VmWord* table = vsWord_toPointer<VmWord>(image_->entryTable);
  std::vector<uint8_t> named(slots, 0);
  uint32_t largest = 0;
  for (uint32_t id = 0; id < vsImage_state.classIdCount; ++id) {
    const ClassRecord* cls = vsClass_byId(id);
    if (cls == nullptr || cls->classInfo.get() == nullptr) continue;
    largest = std::max(largest, vsImage_largestFrameOf(cls));
    const VmRef methods = vsClass_isArrayClass(cls) ? 0 : vsClass_methods(cls);
    const int32_t n = methods != 0 ? vsRef_as<ObjectArray>(methods)->length : 0;
    for (int32_t i = 0; i < n; ++i) {
      const MethodRecord* m = vsRef_as<MethodRecord>(vsRef_as<ObjectArray>(methods)->elements[i]);
      if (m == nullptr || m->entryWord.get() == &m->ownEntry) continue;
      const VmWord at = m->entryWord.raw - image_->entryTable;
      if (at % 4 != 0 || at / 4 >= slots) {
        fault("class %u: method %d's entry word %08x is neither its own nor a slot of the entry table", id, i,
              m->entryWord.raw);
        continue;
      }
      const uint32_t slot = at / 4;
      const VmWord started = startedEntryWord(initial[slot]);
      // named counts the methods of each slot. A second method is the fault, and only the first
      // method's word is compared.
      if (named[slot]++ != 0)
        fault("entry table: slot %u is named by two methods", slot);
      else if (vsImage_state.blockSize != 0 && table[slot] != started)
        fault("entry table: slot %u holds %08x, the start gives %08x", slot, table[slot], started);
    }
  }
  // Only the first slot that no method names is reported.
  const auto unnamed = std::find(named.begin(), named.end(), 0);
  if (unnamed != named.end())
    fault("entry table: slot %u is named by no method", static_cast<uint32_t>(unnamed - named.begin()));
  // The maximum of vsImage_largestFrameOf over all classes must equal the value the descriptor
  // records.
  if (largest != image_->largestFrame)
    fault("largest frame: the descriptor records %u slots, the image's methods %u", image_->largestFrame, largest);
}

// The image's relocation bits against the words the walks found: of the
// heap part always, of the writable block when the start copied it.
void Checker::checkRelocationBits() {
  // Compares only the first heapWords + blockSize / 4 bits, and no more than moved_ holds, so
  // after a layout fault nothing is compared. Differences are counted but only the first is
  // described. A first of heapWords + 3 reads "writable block + 12", and the image's bit there
  // gives the direction.
  const uint32_t heapWords = image_->heapSize / 4;
  const uint32_t end = heapWords + vsImage_state.blockSize / 4;
  const VmWord* bits = vsWord_toPointer<const VmWord>(image_->relocationBits);
  uint32_t differ = 0;
  uint32_t first = 0;
  for (uint32_t k = 0; k < end && k / 32 < moved_.size(); ++k) {
    const uint32_t mask = uint32_t{1} << (k % 32);
    if (((bits[k / 32] ^ moved_[k / 32]) & mask) != 0 && differ++ == 0) first = k;
  }
  if (differ == 0) return;
  const bool inHeap = first < heapWords;
  fault("relocation bits: the walks differ at %u words, the first (%s + %u) %s", differ,
        inHeap ? "heap part" : "writable block", 4 * (inHeap ? first : first - heapWords),
        (bits[first / 32] >> (first % 32)) & 1 ? "marked but not found" : "found but not marked");
}

// What each root of the image holds.
enum class RootRule : uint8_t { Null, Kind, PrimitiveArrayClass, NamedClass, ObjectArrayClass, Object,
                                ObjectArray, EmptyObjectArray, EmptyShortArray, OutOfMemory, Monitor, NullOrObject };

struct RootExpectation {
  RootRule rule;
  int32_t value;  // kind, basic type or well-known slot
};

// PrimitiveArrayClass carries the root's own number as its value, which rootHolds compares with
// the class info's methods word. Kind roots are looked up in kKindTable only within the two listed
// root ranges. Any root not listed must hold 0.
RootExpectation expectation(int root) {
  if (root == kRootClassOfKinds) return {RootRule::Kind, kKindClassOfKind};
  if (root == kRootTypeArrayClassKind) return {RootRule::Kind, kKindTypeArrayClass};
  if (root == kRootObjectArrayClassKind) return {RootRule::Kind, kKindObjectArrayClass};
  if (root == kRootInstanceClassKind) return {RootRule::Kind, kKindInstanceClass};
  if (root >= kRootBooleanArray && root <= kRootLongArray) return {RootRule::PrimitiveArrayClass, root};
  for (const KindInfo& k : kKindTable)
    if (k.root == root && ((root >= kRootMethodClass && root <= kRootStackChunkClass) ||
                           (root >= kRootCompiler40Class && root <= kRootCompiler32Class)))
      return {RootRule::Kind, k.kind};
  switch (root) {
    case kRootImageClassTable: return {RootRule::ObjectArray, 0};
    case kRootFieldTypeSymbolHeader: case kRootSignatureSymbolHeader: return {RootRule::Object, 0};
    case kRootObject: return {RootRule::NamedClass, kSymJavaLangObject};
    case kRootSystem: return {RootRule::NamedClass, kSymJavaLangSystem};
    case kRootThread: return {RootRule::NamedClass, kSymJavaLangThread};
    case kRootThrowable: return {RootRule::NamedClass, kSymJavaLangThrowable};
    case kRootMath: return {RootRule::NamedClass, kSymJavaLangMath};
    case kRootObjectArray: return {RootRule::ObjectArrayClass, 0};
    case kRootString: return {RootRule::NamedClass, kSymJavaLangString};
    case kRootClass: return {RootRule::NamedClass, kSymJavaLangClass};
    case kRootI18nHelper: return {RootRule::NamedClass, kSymI18nHelper};
    case kRootClassPath: case kRootLoadedClassTable: case kRootWaitingRecords: return {RootRule::NullOrObject, 0};
    case kRootMonitorSentinel: return {RootRule::Monitor, 0};
    case kRootEmptyObjectArray: return {RootRule::EmptyObjectArray, 0};
    case kRootEmptyExceptionTable: return {RootRule::EmptyShortArray, 0};
    case kRootOutOfMemoryError: return {RootRule::OutOfMemory, 0};
    case kRootInternTable: case kRootSymbolTable: case kRootClassTable: return {RootRule::ObjectArray, 0};
    default: return {RootRule::Null, 0};
  }
}

int32_t recordKind(VmRef r) { return vsRef_as<ClassRecord>(r)->instanceKind; }

bool rootHolds(VmRef r, RootExpectation e) {
  switch (e.rule) {
    case RootRule::Null: return r == 0;
    // NullOrObject accepts any value, 0 included.
    case RootRule::NullOrObject: return true;
    case RootRule::Object: return r != 0;
    case RootRule::Kind: return r != 0 && recordKind(r) == e.value;
    case RootRule::PrimitiveArrayClass:
      return r != 0 && vsObject_kind(r) == kKindTypeArrayClass &&
             vsRef_as<ClassRecord>(r)->classInfo->methods == static_cast<VmWord>(e.value);
    case RootRule::NamedClass:
      return r != 0 && vsObject_kind(r) == kKindInstanceClass &&
             vsRef_of(vsClass_name(vsRef_as<ClassRecord>(r))) == vsWellKnown_symbol(static_cast<WellKnown>(e.value));
    case RootRule::ObjectArrayClass:
      return r != 0 && vsObject_kind(r) == kKindObjectArrayClass &&
             vsRef_as<ClassRecord>(r)->elementOrLink == vsRoot(kRootObject);
    case RootRule::ObjectArray: return r != 0 && vsObject_kind(r) == kKindObjectArray;
    case RootRule::EmptyObjectArray:
      return r != 0 && vsObject_kind(r) == kKindObjectArray && vsRef_as<ArrayObject>(r)->length == 0;
    case RootRule::EmptyShortArray:
      return r != 0 && vsObject_class(r) == vsRoot_as<ClassRecord>(kRootShortArray) &&
             vsRef_as<ArrayObject>(r)->length == 0;
    case RootRule::OutOfMemory:
      return r != 0 && vsObject_kind(r) >= 0 &&
             vsRef_of(vsClass_name(vsObject_class(r))) == vsWellKnown_symbol(kSymOutOfMemoryError);
    case RootRule::Monitor: return r != 0 && vsObject_kind(r) == kKindMonitor;
  }
  // Reached only for a value outside the enumerators.
  return false;
}

void Checker::checkRoots() {
  for (int root = 0; root < static_cast<int>(kImageRootCount); ++root)
    if (!rootHolds(vsPersistentRoots[root], expectation(root)))
      fault("roots: root %d (%08x) is not as listed", root, vsPersistentRoots[root]);
}

ImageCheckCounts Checker::run() {
  // A layout fault is checked first. Without one, moved_ gets one word per relocation word; with
  // one, it stays empty, and no bits are marked or compared. The heap and writable walks must come
  // before checkRelocationBits, which reads the bits they set. The ok line appears only when no
  // check faulted.
  const char* layout = vsImage_layoutFault(image_);
  if (layout != nullptr) fault("size words: the %s disagrees with the descriptor", layout);
  else moved_.assign(image_->relocationWords, 0);
  checkHeapPart();
  checkWritableArea();
  checkRelocationBits();
  checkReadOnlyPart();
  checkStrings();
  checkSymbols();
  checkRoots();
  checkClassTable();
  checkEntryTable();
  checkRecordedWalk();
  if (counts_.faults == 0)
    vsOutputStream_printLine(out_, "image ok: %u objects, %u references", counts_.objects, counts_.references);
  return counts_;
}

}  // namespace

ImageCheckCounts vsImage_check(const ImageDescriptor* image, const VsOutputStream* out) {
  // Each call uses a new Checker, so counts and bits never carry over between images.
  Checker checker(image, out);
  return checker.run();
}
