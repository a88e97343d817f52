// The reference words of an object, visited inline: a walk over the heap
// calls no function for each word. The rule for each kind has its one
// definition here; vsObject_visitReferences (gc_hooks.h) is this rule with
// a function as the visit. The reference words follow from the class
// record alone:
//   instance (kind >= 0)      the class's embedded instance map
//   object array (kind -1)    every element
//   instance class record     the record's static map, then the kind's words
//   argument block (-18)      every entry of type 1, then the kind's words
//   constant pool (-8)        every entry whose tag holds a reference (none
//                             without a tag array), then the kind's words
//   class info (-21)          unless an array class's, the methods, fields,
//                             local interfaces and pool, the virtual table
//                             and the interfaces' method tables; the kind's words
//   stack chunk (-20)         its owner, then, when the owner still uses the
//                             chunk, the reference slots of the owner's frames
//                             (vsStackChunk_visitFrames, gc_hooks.h)
//   compressed stack map (-28) every long entry (bit 0 clear)
//   method (-6)               its entry word, when that holds compiled code
//                             (an address inside the Java heap)
//   compiled code (-7)        the references its code embeds, as the
//                             compiler's scanner finds them (compiled_code.h)
//   any other internal kind   the kind's words (kinds.h)
// A kind's own step comes before the kind's words, so that a step that
// reads a reference word (a pool's tag array) reads it before a visitor
// rewrites it. The header word is not among them; walks that relocate or
// trace headers visit it on their own.
//
// An instance and an object array give their words in strictly rising
// address order, none twice (an instance map names rising word numbers;
// elements follow each other); so do a pool's and a class info's own steps.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "vm/core/memory/compiled_code.h"
#include "vm/core/memory/gc_hooks.h"
#include "vm/core/model/kinds.h"
#include "vm/core/model/model_flags.h"
#include "vm/core/model/object_layout.h"
#include "vm/core/model/vm_globals.h"

// Calls visit(w) with each word number w that a map in the collector's
// encoding (kinds.h) names, in strictly rising order: each byte adds itself
// to the word number and names the word, except 255 (adds 254, names none)
// and 0 (ends the map). Word 0, the header, is never named. Returns the
// byte after the end byte.
template <class Visit>
inline const uint8_t* vsObject_forEachMapWord(const uint8_t* map, const Visit& visit) {
  uint32_t at = 0;
  for (; *map != 0; ++map) {
    if (*map == 255) {
      at += 254;
      continue;
    }
    at += *map;
    visit(at);
  }
  return map + 1;
}

// Calls visit(word) on every reference word of an instance or an object
// array and returns true; returns false, visiting nothing, for any other kind.
template <class Visit>
inline bool vsObject_visitCommonReferences(VmRef object, const ClassRecord* cls, const Visit& visit) {
  VmWord* words = vsRef_as<VmWord>(object);
  const int32_t kind = cls->instanceKind;
  if (kind >= 0) {
    vsObject_forEachMapWord(vsRef_as<uint8_t>(vsRef_of(cls)) + cls->oopMap,
                            [&](uint32_t at) { visit(&words[at]); });
    return true;
  }
  if (kind == kKindObjectArray) {
    const uint32_t n = words[1];
    for (uint32_t i = 0; i < n; ++i) visit(&words[2 + i]);
    return true;
  }
  return false;
}

namespace object_references {

// The visit as a function, for the steps that lie in other modules.
template <class Visit>
void callVisit(VmWord* word, void* context) {
  (*static_cast<const Visit*>(context))(word);
}

template <class Visit>
inline void visitPoolEntries(ConstantPool* pool, const Visit& visit) {
  if (pool->tags == 0) return;
  const ByteArray* tags = vsRef_as<ByteArray>(pool->tags);
  const uint32_t n = std::min<uint32_t>(pool->count, static_cast<uint32_t>(tags->length));
  for (uint32_t i = 0; i < n; ++i)
    if (vsPoolTag_holdsReference(static_cast<uint8_t>(tags->elements[i]))) visit(&pool->entries[i]);
}

// Methods, fields, local interfaces and pool, the virtual table, then the
// interfaces' method tables behind the interface-table pairs: in rising
// address order.
static_assert(offsetof(ClassInfo, methods) < offsetof(ClassInfo, fields) &&
              offsetof(ClassInfo, fields) < offsetof(ClassInfo, localInterfaces) &&
              offsetof(ClassInfo, localInterfaces) < offsetof(ClassInfo, constantPool) &&
              offsetof(ClassInfo, constantPool) < offsetof(ClassInfo, vtable));
template <class Visit>
inline void visitClassInfo(ClassInfo* info, const Visit& visit) {
  if ((info->accessFlags & kClassArray) != 0) return;
  visit(&info->methods);
  visit(&info->fields);
  visit(&info->localInterfaces);
  visit(reinterpret_cast<VmWord*>(&info->constantPool));
  for (uint32_t i = 0; i < info->vtableLength; ++i) visit(&info->vtable[i]);
  const uint32_t first = info->vtableLength + 2u * info->itableLength;
  const uint32_t words = (info->recordSize - kClassInfoFixedBytes) / 4;
  for (uint32_t i = first; i < words; ++i) visit(&info->vtable[i]);
}

}  // namespace object_references

// The internal kinds whose rule has a step of its own (above): the step
// below runs for these alone. Every other internal kind's reference words
// are its kind's words (none for the arrays of numbers and symbols).
constexpr bool vsKind_hasStep(int32_t kind) {
  return kind == kKindInstanceClass || kind == kKindArgumentBlock || kind == kKindConstantPool ||
         kind == kKindClassInfo || kind == kKindStackChunk || kind == kKindStackMap || kind == kKindMethod ||
         kind == kKindCompiledCode;
}

// Calls visit(word) on the words of a kind's own step (the rule above, but
// for the kind's words), for a record of an internal kind from the lowest
// kind up; nothing for an instance or an object array.
template <class Visit>
inline void vsObject_forEachStepReference(VmRef object, const ClassRecord* cls, const Visit& visit) {
  namespace refs = object_references;
  VmWord* words = vsRef_as<VmWord>(object);
  const int32_t kind = cls->instanceKind;
  void* context = const_cast<Visit*>(&visit);
  if (!vsKind_hasStep(kind)) return;
  if (kind == kKindInstanceClass) {
    const ClassRecord* record = vsRef_as<ClassRecord>(object);
    const uint8_t* instanceMap = vsRef_as<uint8_t>(object) + record->oopMap;
    while (*instanceMap != 0) ++instanceMap;
    vsObject_forEachMapWord(instanceMap + 1, [&](uint32_t at) { visit(&words[at]); });
  } else if (kind == kKindArgumentBlock) {
    ArgumentBlock* block = vsRef_as<ArgumentBlock>(object);
    for (uint32_t i = 0; i < block->count; ++i)
      if (block->entries[i].type == kArgumentTypeReference) visit(&block->entries[i].value);
  } else if (kind == kKindConstantPool) {
    refs::visitPoolEntries(vsRef_as<ConstantPool>(object), visit);
  } else if (kind == kKindClassInfo) {
    refs::visitClassInfo(vsRef_as<ClassInfo>(object), visit);
  } else if (kind == kKindStackChunk) {
    visit(&vsRef_as<StackChunk>(object)->owner);
    vsStackChunk_visitFrames(object, refs::callVisit<Visit>, context);
  } else if (kind == kKindStackMap) {
    CountedRecord* map = vsRef_as<CountedRecord>(object);
    for (uint32_t i = 0; i < map->count; ++i)
      if ((map->words[i] & 1) == 0) visit(&map->words[i]);
  } else if (kind == kKindMethod) {
    // Interpreter entries lie in the program.
    VmWord* entry = vsRef_as<MethodRecord>(object)->entryWord.get();
    const VmGlobals& g = vsVmGlobals;
    if (*entry - g.heapLow < g.heapHigh - g.heapLow) visit(entry);
  } else if (kind == kKindCompiledCode) {
    jitReloc_forEachReference(object, refs::callVisit<Visit>, context);
  }
}

// Calls visit(word) on the kind's words (kinds.h) of a record of an
// internal kind from the lowest kind up, in strictly rising order.
template <class Visit>
inline void vsObject_forEachKindWord(VmRef object, int32_t kind, const Visit& visit) {
  VmWord* words = vsRef_as<VmWord>(object);
  const KindInfo& info = vsKind_info(kind);
  const int count = info.referenceWordCount;
  for (int i = 0; i < count; ++i) visit(&words[info.referenceWords[i]]);
}

// Calls visit(word) on every reference word of the object, classified by
// cls, by the rule above.
template <class Visit>
inline void vsObject_forEachReference(VmRef object, const ClassRecord* cls, const Visit& visit) {
  if (vsObject_visitCommonReferences(object, cls, visit)) return;
  const int32_t kind = cls->instanceKind;
  if (kind < kLowestKind) return;
  vsObject_forEachStepReference(object, cls, visit);
  vsObject_forEachKindWord(object, kind, visit);
}
