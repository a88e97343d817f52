// Natives of the Shift_JIS reader and writer (see sjis_natives.h). None of
// them allocates, so the array addresses hold for the whole call.
#include "natives/sjis_natives.h"

#include <cstdint>

#include "vm/core/model/object_layout.h"
#include "vm/core/natives/native_method.h"
#include "vm/services/text/char_codec.h"
#include "vm/services/text/sjis.h"

namespace {

// Reads parameter slot i as an object reference. Slot 0 is not read by any native here.
VmRef parameter(uint32_t i) { return static_cast<VmRef>(vsNativeMethod_getParameterInt(i)); }

template <typename Array>
int32_t lengthOf(VmRef array) {
  return vsRef_as<Array>(array)->length;
}

// Whether both ranges are ones the conversion takes.
bool takesRanges(int32_t start, int32_t end, int32_t srcLength, int32_t dstStart, int32_t dstEnd,
                 int32_t dstLength) {
  // Both ranges must be non-empty and lie within their arrays. For example, start == end is
  // refused, and then the native returns 0 without touching counts.
  return start >= 0 && dstStart >= 0 && end <= srcLength && dstEnd <= dstLength && start < end &&
         dstStart < dstEnd;
}

// Whether [offset, offset + length) lies inside an array of arrayLength.
bool inside(int32_t offset, int32_t length, int32_t arrayLength) {
  // The end is summed in 64 bits, so an offset near INT32_MAX cannot wrap around and pass. A
  // length of 0 is refused, which makes sizeOf answer 0.
  return offset >= 0 && length > 0 && int64_t{offset} + length <= arrayLength;
}

}  // namespace

extern "C" void Java_com_vostel_util_i18n_SJIS_1Reader_convert() {
  const VmRef src = parameter(1);
  const int32_t start = vsNativeMethod_getParameterInt(2);
  const int32_t end = vsNativeMethod_getParameterInt(3);
  const VmRef dst = parameter(4);
  const int32_t dstStart = vsNativeMethod_getParameterInt(5);
  const int32_t dstEnd = vsNativeMethod_getParameterInt(6);
  const VmRef counts = parameter(7);
  const VmRef pending = parameter(8);
  // Null arrays, an empty counts or pending array, or ranges that takesRanges refuses all give 0
  // and leave every array untouched.
  if (src == 0 || dst == 0 || counts == 0 || pending == 0 || lengthOf<IntArray>(counts) < 1 ||
      lengthOf<ByteArray>(pending) < 1 ||
      !takesRanges(start, end, lengthOf<ByteArray>(src), dstStart, dstEnd, lengthOf<CharArray>(dst))) {
    vsNativeMethod_setReturnInt(0);
    return;
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(vsRef_as<ByteArray>(src)->elements);
  // The first byte of pending is handed to the converter along with the ranges. That is why a
  // pending array of length 1 is required above.
  auto* lead = reinterpret_cast<uint8_t*>(vsRef_as<ByteArray>(pending)->elements);
  int32_t reached = dstStart;
  // reached starts at dstStart, and the converter advances it to the first char it did not write.
  // Its return value is passed back to Java as it is.
  const int32_t result = vsSjis_sjisToUnicode(bytes, start, end, vsRef_as<CharArray>(dst)->elements, dstStart,
                                              dstEnd, &reached, lead, nullptr, kVsCharCodec_replace);
  // counts[0] gets the number of chars written. For example, with dstStart 4 and reached 10 it
  // gets 6.
  vsRef_as<IntArray>(counts)->elements[0] = reached - dstStart;
  vsNativeMethod_setReturnInt(result);
}

extern "C" void Java_com_vostel_util_i18n_SJIS_1Writer_nConvert() {
  const VmRef src = parameter(1);
  const int32_t start = vsNativeMethod_getParameterInt(2);
  const int32_t end = vsNativeMethod_getParameterInt(3);
  const VmRef dst = parameter(4);
  const int32_t dstStart = vsNativeMethod_getParameterInt(5);
  const int32_t dstEnd = vsNativeMethod_getParameterInt(6);
  const VmRef counts = parameter(7);
  if (src == 0 || dst == 0 || counts == 0 || lengthOf<IntArray>(counts) < 1 ||
      !takesRanges(start, end, lengthOf<CharArray>(src), dstStart, dstEnd, lengthOf<ByteArray>(dst))) {
    vsNativeMethod_setReturnInt(0);
    return;
  }
  auto* bytes = reinterpret_cast<uint8_t*>(vsRef_as<ByteArray>(dst)->elements);
  int32_t reached = dstStart;
  const int32_t result = vsSjis_unicodeToSjis(vsRef_as<CharArray>(src)->elements, start, end, bytes, dstStart,
                                              dstEnd, &reached, nullptr, kVsCharCodec_replace);
  // counts[0] gets the number of bytes written into dst from dstStart on.
  vsRef_as<IntArray>(counts)->elements[0] = reached - dstStart;
  vsNativeMethod_setReturnInt(result);
}

extern "C" void Java_com_vostel_util_i18n_SJIS_1Reader_sizeOf() {
  const VmRef src = parameter(1);
  const int32_t offset = vsNativeMethod_getParameterInt(2);
  const int32_t length = vsNativeMethod_getParameterInt(3);
  int32_t count = 0;
  if (src != 0 && inside(offset, length, lengthOf<ByteArray>(src))) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(vsRef_as<ByteArray>(src)->elements);
    // With a null destination and the count mode, nothing is written. Only count is advanced,
    // giving the number of chars the bytes decode to.
    vsSjis_sjisToUnicode(bytes, offset, offset + length, nullptr, 0, 0, &count, nullptr, nullptr,
                         kVsCharCodec_count);
  }
  vsNativeMethod_setReturnInt(count);
}

extern "C" void Java_com_vostel_util_i18n_SJIS_1Writer_sizeOf() {
  const VmRef src = parameter(1);
  const int32_t offset = vsNativeMethod_getParameterInt(2);
  const int32_t length = vsNativeMethod_getParameterInt(3);
  int32_t count = 0;
  if (src != 0 && inside(offset, length, lengthOf<CharArray>(src))) {
    // Counts the Shift_JIS bytes the chars would encode to, without writing any.
    vsSjis_unicodeToSjis(vsRef_as<CharArray>(src)->elements, offset, offset + length, nullptr, 0, 0, &count,
                         nullptr, kVsCharCodec_count);
  }
  vsNativeMethod_setReturnInt(count);
}
