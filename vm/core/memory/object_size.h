// The size rule of the heap walk: the byte size of an object from its kind
// (the instance-kind half of its class record) and its second word.
#pragma once

#include <cstdint>

#include "vm/core/model/kinds.h"
#include "vm/core/model/object_layout.h"

// The size of the object in bytes, a multiple of 4; 0 for the kinds that
// have no size (-22 to -27 and below -33), which no allocator creates, so
// that a walk stops on them instead of looping.
uint32_t vsJavaHeap_objectSize(VmRef object);

// True when the objects from the heap's start, each stepped over by its
// size, land exactly on `end` (an object start, or the allocation top).
bool vsJavaHeap_walksTo(VmWord end);
// The same to the allocation top: no object has been written over its
// neighbour's header.
bool vsJavaHeap_walksToTop();

// Sizes of the two records that store a count of their own: an argument
// block of n entries (8n + 16) and a constant pool of n entries (4n + 12).
constexpr uint32_t vsObject_argumentBlockSize(uint32_t entries) {
  return 8 * entries + kArgumentEntriesOffset;
}
constexpr uint32_t vsObject_constantPoolSize(uint32_t entries) { return 4 * entries + kPoolEntriesOffset; }

namespace object_size {
// Sizes are whole words: a head and its payload, rounded up.
constexpr uint32_t roundUp4(uint32_t v) { return (v + 3) & ~uint32_t{3}; }
}  // namespace object_size

// The same, with the object's class given (walks that know the class
// without a header to read it from, such as the image's writable block).
// Inline: the heap walks of the collector and of the heap verifier measure
// every object by it.
inline uint32_t vsJavaHeap_objectSizeOfClass(VmRef object, const ClassRecord* cls) {
  using object_size::roundUp4;
  const int32_t kind = cls->instanceKind;
  if (kind >= 0) return static_cast<uint32_t>(kind);
  if (kind < kLowestKind) return 0;
  const uint32_t* words = vsRef_as<uint32_t>(object);
  const uint32_t n = words[1];
  const KindInfo& info = vsKind_info(kind);
  switch (info.rule) {
    case SizeRule::None:
      return 0;
    case SizeRule::Fixed:
      return info.fixedSize;
    case SizeRule::ByteElements:
      return roundUp4(kArrayElementsOffset + n);
    case SizeRule::CharElements:
      return roundUp4(kArrayElementsOffset + 2 * n);
    case SizeRule::IntElements:
      return roundUp4(kArrayElementsOffset + 4 * n);
    case SizeRule::LongElements:
      return roundUp4(kArrayElementsOffset + 8 * n);
    case SizeRule::OwnSize:
      return n & 0xffff;
    case SizeRule::StackChunk:
      return roundUp4(kStackChunkHeadBytes + n);
    case SizeRule::ArgumentBlock:
      return roundUp4(vsObject_argumentBlockSize(n));
    case SizeRule::ConstantPool:
      return roundUp4(vsObject_constantPoolSize(n & 0xffff));
    case SizeRule::Symbol:
      return roundUp4(kSymbolBytesOffset + (n & 0xffff));
    case SizeRule::Method:
      return roundUp4(kMethodCodeOffset + vsRef_as<MethodRecord>(object)->codeLength);
    case SizeRule::CompiledCode:
      return roundUp4(kCompiledCodeHeadBytes + (vsRef_as<CompiledCodeBlock>(object)->sizeWord & 0xffffff));
  }
  return 0;
}
