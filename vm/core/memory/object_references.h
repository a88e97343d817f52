// The reference words of an object with the common objects' words visited
// inline: an instance's map and an object array's elements are decoded here,
// so a walk over the heap calls no function for each of their words. Every
// other kind goes to vsObject_visitReferences (gc_hooks.h), which itself
// starts with the inline part: the rule for each kind has one definition.
//
// Both inline kinds give their words in strictly rising address order, none
// twice (an instance map names rising word numbers; elements follow each
// other).
#pragma once

#include <cstdint>

#include "vm/core/memory/gc_hooks.h"
#include "vm/core/model/kinds.h"
#include "vm/core/model/object_layout.h"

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

// vsObject_visitReferences with the visit as a callable.
template <class Visit>
inline void vsObject_forEachReference(VmRef object, const ClassRecord* cls, const Visit& visit) {
  if (vsObject_visitCommonReferences(object, cls, visit)) return;
  vsObject_visitReferences(
      object, cls, [](VmWord* word, void* context) { (*static_cast<const Visit*>(context))(word); },
      const_cast<Visit*>(&visit));
}
