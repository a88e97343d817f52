// Constant-pool entries (see constant_pool.h).
#include "vm/core/model/constant_pool.h"

#include "vm/core/interp/exceptions.h"
#include "vm/core/interp/vm_errors.h"
#include "vm/core/memory/write_barrier.h"
#include "vm/core/model/basic_types.h"
#include "vm/core/model/class_access.h"
#include "vm/core/model/model_flags.h"
#include "vm/core/model/roots.h"

namespace {

// Returns 0 so that a reader can hand this result back in place of an entry; the caller learns of
// the failure from the raised error, not from the value.
VmWord failBadEntry() {
  vsException_raiseWithCode(kVmErrorClass, kErrBadPoolEntry);
  return 0;
}

}  // namespace

VmWord vsConstantPool_checkedEntry(const ConstantPool* pool, uint32_t index, uint8_t tag) {
  // The count test comes first, and || stops there, so the tag byte array is never read at an
  // index past the last entry.
  if (index >= pool->count || vsConstantPool_tagAt(pool, index) != tag) return failBadEntry();
  return pool->entries[index];
}

ClassRecord* vsConstantPool_classAt(const ConstantPool* pool, uint32_t index) {
  // This is the same test as in vsConstantPool_checkedEntry, but the entry holds a class id that
  // vsClass_byId turns into a record; on failure the caller gets nullptr instead of 0.
  if (index >= pool->count || vsConstantPool_tagAt(pool, index) != kTagResolvedClass) {
    failBadEntry();
    return nullptr;
  }
  return vsClass_byId(pool->entries[index]);
}

VmWord vsConstantPool_nameAndTypeAt(const ConstantPool* pool, uint32_t index) {
  return vsConstantPool_checkedEntry(pool, index, kTagNameAndType);
}

VmWord vsConstantPool_unresolvedClassAt(const ConstantPool* pool, uint32_t index) {
  return vsConstantPool_checkedEntry(pool, index, kTagUnresolvedClass);
}

VmWord vsConstantPool_classFileClassAt(const ConstantPool* pool, uint32_t index) {
  return vsConstantPool_checkedEntry(pool, index, kTagClassFileClass);
}

// This reads without testing index or tag, so the caller must already have checked both. An entry
// of 0x00030005 gives low 5 here and high 3 below.
int32_t vsConstantPool_entryLow(const ConstantPool* pool, uint32_t index) {
  return static_cast<int32_t>(pool->entries[index] & 0xffff);
}

int32_t vsConstantPool_entryHigh(const ConstantPool* pool, uint32_t index) {
  return static_cast<int32_t>(pool->entries[index] >> 16);
}

int32_t vsConstantPool_resolvedRefAt(const ConstantPool* pool, uint32_t index, int32_t* low,
                                     int32_t* high) {
  *low = vsConstantPool_entryLow(pool, index);
  *high = vsConstantPool_entryHigh(pool, index);
  // The tag is turned into a small number counted from 24; for example, tag 25 gives 1. Both
  // halves are stored before this, whatever the tag.
  return vsConstantPool_tagAt(pool, index) - 24;
}

void vsConstantPool_setEntry(ConstantPool* pool, uint32_t index, uint8_t tag, VmWord value) {
  // The tag is written first because vsPoolTag_holdsReference judges the value by the new tag:
  // reference values go through vsJavaHeap_storeReference, and all others are stored as plain
  // words.
  vsRef_as<ByteArray>(pool->tags)->elements[index] = static_cast<int8_t>(tag);
  if (vsPoolTag_holdsReference(tag))
    vsJavaHeap_storeReference(&pool->entries[index], value);
  else
    pool->entries[index] = value;
}

bool vsConstantPool_checkConstant(const ConstantPool* pool, uint32_t index, int32_t basicType,
                                  const ClassRecord* fieldClass) {
  bool fits = false;
  // An index out of range leaves fits false, so it is reported through the same error path as a
  // tag that does not match.
  if (index < pool->count) {
    const uint8_t tag = vsConstantPool_tagAt(pool, index);
    switch (basicType) {
      case kTypeBoolean:
      case kTypeChar:
      case kTypeByte:
      case kTypeShort:
      case kTypeInt:
        fits = tag == kTagInt;
        break;
      case kTypeFloat:
        fits = tag == kTagFloat;
        break;
      case kTypeDouble:
        fits = tag == kTagDouble;
        break;
      case kTypeLong:
        fits = tag == kTagLong;
        break;
      // A string constant fits only a field whose class is the String root, whether or not the
      // string entry is resolved yet. Every basic type that is not listed goes to default and
      // never fits.
      case kTypeObject:
        fits = (tag == kTagResolvedString || tag == kTagUnresolvedString) &&
               vsRef_of(fieldClass) == vsRoot(kRootString);
        break;
      default:
        break;
    }
  }
  // Each mismatch both raises the error and returns false, so the caller must not go on when it
  // gets false.
  if (!fits) failBadEntry();
  return fits;
}

// Unlike the readers above, this only answers the question: a bad index or tag gives false and
// raises nothing.
bool vsConstantPool_isClassEntry(const ConstantPool* pool, uint32_t index) {
  return index < pool->count && vsPoolTag_isClass(vsConstantPool_tagAt(pool, index));
}
