// Reference words of records and the writable-area walk (see image_walk.h).
#include "vm/core/image/image_walk.h"

#include <algorithm>

#include "vm/core/image/image_bounds.h"
#include "vm/core/memory/compiled_code.h"
#include "vm/core/memory/object_references.h"
#include "vm/core/memory/object_size.h"
#include "vm/core/model/kinds.h"
#include "vm/core/model/model_flags.h"
#include "vm/core/threads/thread_record.h"
#include "vm/core/model/vm_globals.h"

VS_VMBSS(ImageState) vsImage_state = {};

namespace {

// Calls fn on a word, with its context.
struct EveryWord {
  VsWordVisitor fn;
  void* context;
  void operator()(VmWord* word) const { fn(word, context); }
};

const uint8_t* skipMap(const uint8_t* map) {
  while (*map != 0) ++map;
  return map + 1;
}

void visitPoolEntries(ConstantPool* pool, VsWordVisitor fn, void* context) {
  if (pool->tags == 0) return;
  const ByteArray* tags = vsRef_as<ByteArray>(pool->tags);
  const uint32_t n = std::min<uint32_t>(pool->count, static_cast<uint32_t>(tags->length));
  for (uint32_t i = 0; i < n; ++i)
    if (vsPoolTag_holdsReference(static_cast<uint8_t>(tags->elements[i]))) fn(&pool->entries[i], context);
}

// Methods, local interfaces, fields and pool, the virtual table, then the
// interfaces' method tables behind the interface-table pairs.
void visitClassInfo(ClassInfo* info, VsWordVisitor fn, void* context) {
  if ((info->accessFlags & kClassArray) != 0) return;
  fn(&info->methods, context);
  fn(&info->localInterfaces, context);
  fn(&info->fields, context);
  fn(reinterpret_cast<VmWord*>(&info->constantPool), context);
  for (uint32_t i = 0; i < info->vtableLength; ++i) fn(&info->vtable[i], context);
  const uint32_t first = info->vtableLength + 2u * info->itableLength;
  const uint32_t words = (info->recordSize - kClassInfoFixedBytes) / 4;
  for (uint32_t i = first; i < words; ++i) fn(&info->vtable[i], context);
}

// A chunk's owner, and the owner's frames while it still runs on the chunk.
void visitStackChunk(StackChunk* chunk, VsWordVisitor fn, void* context) {
  fn(&chunk->owner, context);
  const VmRef owner = chunk->owner;
  if (owner != 0 && vsRef_as<ThreadRecord>(owner)->stackChunk == vsRef_of(chunk))
    vsThreadStack_visitRoots(owner, fn, context);
}

// The long entries of a compressed stack map (bit 0 clear) refer to their
// short[]; short entries keep their bits in the word itself.
void visitStackMap(CountedRecord* map, VsWordVisitor fn, void* context) {
  for (uint32_t i = 0; i < map->count; ++i)
    if ((map->words[i] & 1) == 0) fn(&map->words[i], context);
}

// A method's entry word when it holds compiled code (an address inside the
// Java heap); interpreter entries lie in the program.
void visitCompiledEntry(MethodRecord* method, VsWordVisitor fn, void* context) {
  VmWord* entry = method->entryWord.get();
  const VmGlobals& g = vsVmGlobals;
  if (*entry - g.heapLow < g.heapHigh - g.heapLow) fn(entry, context);
}

}  // namespace

void vsObject_visitReferences(VmRef object, const ClassRecord* cls, VsWordVisitor fn, void* context) {
  if (vsObject_visitCommonReferences(object, cls, EveryWord{fn, context})) return;
  VmWord* words = vsRef_as<VmWord>(object);
  const int32_t kind = cls->instanceKind;
  if (kind < kLowestKind) return;
  // The kind's own step comes before its map, so that a step that reads a
  // reference word (a pool's tag array) reads it before a visitor rewrites it.
  if (kind == kKindInstanceClass) {
    const ClassRecord* record = vsRef_as<ClassRecord>(object);
    const uint8_t* statics = skipMap(vsRef_as<uint8_t>(object) + record->oopMap);
    vsObject_forEachMapWord(statics, [&](uint32_t at) { fn(&words[at], context); });
  } else if (kind == kKindArgumentBlock) {
    ArgumentBlock* block = vsRef_as<ArgumentBlock>(object);
    for (uint32_t i = 0; i < block->count; ++i)
      if (block->entries[i].type == kArgumentTypeReference) fn(&block->entries[i].value, context);
  } else if (kind == kKindConstantPool) {
    visitPoolEntries(vsRef_as<ConstantPool>(object), fn, context);
  } else if (kind == kKindClassInfo) {
    visitClassInfo(vsRef_as<ClassInfo>(object), fn, context);
  } else if (kind == kKindStackChunk) {
    visitStackChunk(vsRef_as<StackChunk>(object), fn, context);
  } else if (kind == kKindStackMap) {
    visitStackMap(vsRef_as<CountedRecord>(object), fn, context);
  } else if (kind == kKindMethod) {
    visitCompiledEntry(vsRef_as<MethodRecord>(object), fn, context);
  } else if (kind == kKindCompiledCode) {
    jitReloc_forEachReference(object, fn, context);
  }
  const KindInfo& info = vsKind_info(kind);
  for (int i = 0; i < info.referenceWordCount; ++i) fn(&words[info.referenceWords[i]], context);
}

namespace {

// The visit of the collector's roots: a word that holds null or an address
// of the image is left out. No root visitor has work there: marking,
// updating and the heap verifier all pass such a word by.
struct HeapWord {
  VsWordVisitor fn;
  void* context;
  ImageBounds image;
  void operator()(VmWord* word) const {
    const VmWord v = *word;
    if (v != 0 && v - image.readOnlyStart >= image.readOnlySize && v - image.writableStart >= image.writableSize)
      fn(word, context);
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

}  // namespace

void vsImage_visitRoots(VsWordVisitor fn, void* context) {
  // With the headers: a record of the area that was hashed has a near
  // record of its own in the heap. The block's walk visits the String
  // class word.
  const bool block = vsImage_state.blockSize != 0;
  const HeapWord visit{fn, context, vsImage_bounds};
  if (vsImage_bounds.writableSize != 0) walkArea(visit, block, true);
  if (!block) visit(&vsImage_state.stringClass);
}

int32_t vsImage_walkWritableArea(VsWordVisitor fn, void* context, bool headers, bool fields) {
  return walkArea(EveryWord{fn, context}, headers, fields);
}
