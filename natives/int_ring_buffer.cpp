// Natives of the int ring (see int_ring_buffer.h). Neither the write nor
// the read allocates before its exception, so the objects stay put.
#include "natives/int_ring_buffer.h"

#include <cstdio>

#include "ce/substrate/vm_sections.h"
#include "vm/core/interp/exceptions.h"
#include "vm/core/natives/native_fields.h"
#include "vm/core/natives/native_method.h"

namespace {

constexpr char kRingClass[] = "com/vostel/util/IntRingBuffer";

// The field ids of the ring, looked up once per run.
struct RingFields {
  int32_t looked;
  int32_t buffer;
  int32_t readIndex;
  int32_t writeIndex;
  int32_t dataCount;
  int32_t currentFill;
};
// Zero-initialised, so `looked` starts at 0 and the first native called in a run performs the
// lookup.
VS_VMBSS(RingFields) gFields{};

void lookUpFields() {
  // Every native calls this first, so a native that runs before nInitialize still sees valid field
  // ids.
  if (gFields.looked != 0) return;
  const VmRef cls = vsNativeMethod_lookupClass(kRingClass);
  if (cls == 0) {
    char message[80];
    std::snprintf(message, sizeof message, "Could not get class %s.", kRingClass);
    vsNativeMethod_fatalError(message);
  }
  gFields.buffer = vsNativeMethod_getFieldId("buffer", "[I", cls);
  gFields.readIndex = vsNativeMethod_getFieldId("readIndex", "I", cls);
  gFields.writeIndex = vsNativeMethod_getFieldId("writeIndex", "I", cls);
  gFields.dataCount = vsNativeMethod_getFieldId("dataCount", "I", cls);
  gFields.currentFill = vsNativeMethod_getFieldId("currentFill", "I", cls);
  // Set only after all five ids are stored, so later calls skip the lookup only when every id is
  // in place.
  gFields.looked = 1;
}

int32_t field(int32_t id, VmRef ring) { return vsNativeMethod_getIntField(id, ring); }

}  // namespace

extern "C" void Java_com_vostel_util_IntRingBuffer_nInitialize() { lookUpFields(); }

extern "C" void Java_com_vostel_util_IntRingBuffer_nWrite() {
  lookUpFields();
  // The ring arrives as an int parameter and is cast to a reference; the five event ints follow as
  // parameters 2 to 6.
  const VmRef ring = static_cast<VmRef>(vsNativeMethod_getParameterInt(1));
  if (ring == 0) {
    vsNativeMethod_throwException(kNullPointerClass);
    return;
  }
  const VmRef buffer = vsNativeMethod_getObjectField(gFields.buffer, ring);
  if (buffer == 0) {
    vsNativeMethod_throwException(kNullPointerClass);
    return;
  }
  IntArray* ints = vsRef_as<IntArray>(buffer);
  const int32_t fill = field(gFields.currentFill, ring);
  const int32_t count = field(gFields.dataCount, ring);
  int32_t w = field(gFields.writeIndex, ring);
  // Every check runs before anything is written, so a throw leaves the ring untouched. With
  // currentFill 10 and dataCount 6 only 4 ints are free, which is fewer than 5, so the write
  // fails.
  bool fits = fill > 0 && w >= 0 && count >= 0 && fill - count >= kVsIntRingBuffer_eventInts;
  // Walks the five wrapped target positions and tests each against the array length. With fill 8
  // and w 6 the positions are 6, 7, 0, 1, 2.
  for (int32_t i = 0, p = w; fits && i < kVsIntRingBuffer_eventInts; ++i, p = (p + 1) % fill) {
    fits = p < ints->length;
  }
  if (!fits) {
    vsNativeMethod_throwException(kArrayIndexOutOfBoundsClass);
    return;
  }
  for (int32_t i = 0; i < kVsIntRingBuffer_eventInts; ++i) {
    ints->elements[w] = vsNativeMethod_getParameterInt(2 + static_cast<uint32_t>(i));
    w = (w + 1) % fill;
  }
  // The index and count are stored only after all five ints are in the buffer.
  vsNativeMethod_setIntField(gFields.writeIndex, ring, w);
  vsNativeMethod_setIntField(gFields.dataCount, ring, count + kVsIntRingBuffer_eventInts);
}

extern "C" void Java_com_vostel_util_IntRingBuffer_read() {
  lookUpFields();
  // read is an instance method, so the ring is `this` and needs no null test.
  const VmRef ring = vsNativeMethod_getThisObject();
  const int32_t count = field(gFields.dataCount, ring);
  // An empty ring throws before the buffer is touched.
  if (count <= 0) {
    vsNativeMethod_throwException("java/io/IOException");
    return;
  }
  const VmRef buffer = vsNativeMethod_getObjectField(gFields.buffer, ring);
  if (buffer == 0) {
    vsNativeMethod_throwException(kNullPointerClass);
    return;
  }
  const IntArray* ints = vsRef_as<IntArray>(buffer);
  const int32_t fill = field(gFields.currentFill, ring);
  const int32_t r = field(gFields.readIndex, ring);
  // readIndex is bounded by the array length rather than by currentFill; fill <= 0 is rejected
  // because it would make the modulo below undefined.
  if (fill <= 0 || r < 0 || r >= ints->length) {
    vsNativeMethod_throwException(kArrayIndexOutOfBoundsClass);
    return;
  }
  // The read position wraps at currentFill: with fill 8 and r 7, readIndex becomes 0.
  vsNativeMethod_setIntField(gFields.readIndex, ring, (r + 1) % fill);
  vsNativeMethod_setIntField(gFields.dataCount, ring, count - 1);
  vsNativeMethod_setReturnInt(ints->elements[r]);
}
