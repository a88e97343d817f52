// The frames of the image's methods: the stack-map tag array is as long as
// the largest of them.
//
// A frame is max locals + max stack slots; only a method with code has one
// (a native's two words may hold its function's address, and an accessor's
// hold its field's type and offset, which count as they stand). The romizer
// records the image's largest frame in the descriptor (image_format.h), so
// that the VM start sizes the tag array without reading every method; the
// image checker computes it again with the same rule and compares.
#pragma once

#include <algorithm>
#include <cstdint>

#include "vm/core/model/method_access.h"
#include "vm/core/model/model_flags.h"
#include "vm/core/model/object_layout.h"

// The largest frame of the class's methods with code; 0 for an array class
// or a class without methods.
inline uint32_t vsImage_largestFrameOf(const ClassRecord* cls) {
  const ClassInfo* info = cls->classInfo.get();
  if ((info->accessFlags & kClassArray) != 0 || info->methods == 0) return 0;
  const ObjectArray* methods = vsRef_as<ObjectArray>(info->methods);
  uint32_t largest = 0;
  for (int32_t i = 0; i < methods->length; ++i) {
    const MethodRecord* m = vsRef_as<MethodRecord>(methods->elements[i]);
    if (m != nullptr && !vsMethod_isNative(m) && !vsMethod_isAbstract(m))
      largest = std::max(largest, uint32_t{m->maxLocals} + m->maxStack);
  }
  return largest;
}
