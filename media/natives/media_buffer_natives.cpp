// The natives of MediaBuffer (see media_buffer_natives.h).
#include "media/natives/media_buffer_natives.h"

#include "media/media_base.h"
#include "media/media_controllers.h"
#include "media/natives/media_player_natives.h"
#include "port/media.h"
#include "vm/core/natives/native_arrays.h"
#include "vm/core/natives/native_fields.h"
#include "vm/core/natives/native_method.h"

namespace {

constexpr char kBufferClass[] = "com/vostel/media/core/MediaBuffer";
constexpr char kNullPointerClass[] = "java/lang/NullPointerException";
constexpr char kOutOfBoundsClass[] = "java/lang/ArrayIndexOutOfBoundsException";

// nInit fills these field ids, and finalize reads them only after found is set.
struct MediaBufferFields {
  int32_t found;  // 1 once the class initialiser found the class
  int32_t mediaType;
  int32_t extraDataId;
  int32_t data;
  int32_t lockCount;
};
static_assert(sizeof(MediaBufferFields) == 20);

VS_VMBSS(MediaBufferFields) gFields = {};

// This pops one int word and turns it into the handler pointer. Arguments are popped last first,
// so the handler, the first argument, comes off last.
const MediaPlayerFuncs* lPopHandler() {
  return vsWord_toPointer<const MediaPlayerFuncs>(static_cast<VmWord>(vsNativeMethod_popInt()));
}

// An int array of at least `count` elements, or an exception pending.
bool lCheckedInts(VmRef array, int32_t count) {
  if (array == 0) {
    vsNativeMethod_throwException(kNullPointerClass);
    return false;
  }
  // Longer arrays pass; callers use only the first count elements.
  if (vsNativeMethod_getIntArrayLength(array) < count) {
    vsNativeMethod_throwException(kOutOfBoundsClass);
    return false;
  }
  return true;
}

}  // namespace

void mediaBuffer_release(int32_t mediaType, int32_t extraDataId) {
  if (extraDataId >= 1) JkMediaHookDataReleased(mediaType, extraDataId);
}

// Without the class this returns early and leaves found unset. The result of mediaBase_initialize
// is not used.
extern "C" void Java_com_vostel_media_core_MediaBuffer_nInit() {
  const VmRef cls = vsNativeMethod_lookupClass(kBufferClass);
  if (cls == 0) return;
  gFields.mediaType = vsNativeMethod_getFieldIdByClassName("mediaType", "I", kBufferClass);
  gFields.extraDataId = vsNativeMethod_getFieldIdByClassName("extraDataID", "I", kBufferClass);
  gFields.data = vsNativeMethod_getFieldIdByClassName("data", "[B", kBufferClass);
  gFields.lockCount = vsNativeMethod_getFieldIdByClassName("lockCount", "I", kBufferClass);
  gFields.found = 1;
  (void)mediaBase_initialize();
}

// Nothing is pinned (see the head comment): only the port's hook is left.
extern "C" void Java_com_vostel_media_core_MediaBuffer_finalize() {
  if (gFields.found == 0) return;
  const VmRef self = vsNativeMethod_getThisObject();
  mediaBuffer_release(vsNativeMethod_getIntField(gFields.mediaType, self),
                      vsNativeMethod_getIntField(gFields.extraDataId, self));
}

// Each of these takes its one argument off the stack and does nothing more.
extern "C" void Java_com_vostel_media_core_MediaBuffer_nLock() { (void)vsNativeMethod_popInt(); }
extern "C" void Java_com_vostel_media_core_MediaBuffer_nUnlock() { (void)vsNativeMethod_popInt(); }

// (handler, byte[] data) -> the check id over a copy of the bytes; 0.
extern "C" void Java_com_vostel_media_core_MediaBuffer_nOpenForCheck() {
  // Arguments are popped in reverse of Java order: data, then handler. A null array answers 0
  // without calling the framework.
  const auto data = static_cast<VmRef>(vsNativeMethod_popInt());
  const MediaPlayerFuncs* handler = lPopHandler();
  if (data == 0) {
    vsNativeMethod_setReturnInt(0);
    return;
  }
  vsNativeMethod_setReturnInt(
      mediaBase_openCheck(handler, reinterpret_cast<const uint8_t*>(vsNativeMethod_getByteArrayData(data)),
                          vsNativeMethod_getByteArrayLength(data)));
}

// (handler, check id, int[] io) -> slot 3 over the word io[0], which
// receives what the slot left in it.
extern "C" void Java_com_vostel_media_core_MediaBuffer_nCheck() {
  const auto io = static_cast<VmRef>(vsNativeMethod_popInt());
  const int32_t checkId = vsNativeMethod_popInt();
  const MediaPlayerFuncs* handler = lPopHandler();
  // The return is preset so that an exception return leaves -1.
  vsNativeMethod_setReturnInt(-1);
  if (!lCheckedInts(io, 1)) return;
  int32_t word = vsNativeMethod_getIntArrayElement(io, 0);
  // The slot may read and change the word, which is written back whatever the result.
  const int32_t result = handler->check(checkId, &word);
  vsNativeMethod_setIntArrayElement(io, 0, word);
  vsNativeMethod_setReturnInt(result);
}

// (handler, check id, int[] out) -> 0 with out[0] and out[1] as slot 5 left
// them; -1 when the slot fails.
extern "C" void Java_com_vostel_media_core_MediaBuffer_nCheckExtent() {
  const auto out = static_cast<VmRef>(vsNativeMethod_popInt());
  const int32_t checkId = vsNativeMethod_popInt();
  const MediaPlayerFuncs* handler = lPopHandler();
  vsNativeMethod_setReturnInt(-1);
  if (!lCheckedInts(out, 2)) return;
  int32_t a = vsNativeMethod_getIntArrayElement(out, 0);
  int32_t b = vsNativeMethod_getIntArrayElement(out, 1);
  const int32_t result = handler->checkExtent(checkId, &a, &b);
  vsNativeMethod_setIntArrayElement(out, 0, a);
  vsNativeMethod_setIntArrayElement(out, 1, b);
  // Any negative result becomes -1 and any other result becomes 0.
  vsNativeMethod_setReturnInt(result < 0 ? -1 : 0);
}

extern "C" void Java_com_vostel_media_core_MediaBuffer_nCheckDuration() {
  const int32_t checkId = vsNativeMethod_popInt();
  int32_t high = 0;
  int32_t low = 0;
  // The check id goes to the handler's duration slot. The result and both words go to
  // mediaNatives_returnTime.
  const int32_t result = lPopHandler()->getDuration(checkId, &high, &low);
  mediaNatives_returnTime(result, high, low);
}

extern "C" void Java_com_vostel_media_core_MediaBuffer_nCheckClose() {
  const int32_t checkId = vsNativeMethod_popInt();
  // The handler and check id go to mediaBase_closeCheck, and its answer is returned as is.
  vsNativeMethod_setReturnInt(mediaBase_closeCheck(lPopHandler(), checkId));
}

// The answer is 1 only when the handler has an optional table holding a meta-data entry.
extern "C" void Java_com_vostel_media_core_MediaBuffer_nHasMetaData() {
  const MediaPlayerFuncs* handler = lPopHandler();
  const bool has = handler != nullptr && handler->optionalControllers != nullptr &&
                   handler->optionalControllers[kMediaOptionalMetaData] != nullptr;
  vsNativeMethod_setReturnInt(has ? 1 : 0);
}
