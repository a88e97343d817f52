// Natives of the runtime's system classes (see system_information.h).
#include "natives/system_information.h"

#include <cstring>

#include "ce/substrate/vm_sections.h"
#include "port/kjava_gfx/jk_gfx_offscreen.h"
#include "port/option.h"
#include "vm/core/model/handles.h"
#include "vm/core/natives/native_arrays.h"
#include "vm/core/natives/native_method.h"
#include "vm/services/lifecycle/system_info.h"
#include "vm/services/lifecycle/virtual_screen.h"
#include "vm/services/memory/trace_log.h"
#include "vm/services/text/char_codes.h"
#include "vm/services/text/option.h"

namespace {

// The records SystemProperties reads, cached by its initialiser.
struct CachedRecords {
  // Both start null, since gRecords is zero-initialised; each accessor fills its pointer on first
  // use.
  VmPtr<VsVideoProperty> video;
  VmPtr<const VsSystemInfo> info;
};
VS_VMBSS(CachedRecords) gRecords{};

// Fetches the record if nInitialize has not run yet, so the getters work in any call order.
const VsVideoProperty& video() {
  if (!gRecords.video) gRecords.video = vsDisplay_getVideoProperty();
  return *gRecords.video.get();
}

const VsSystemInfo& info() {
  if (!gRecords.info) gRecords.info = vsSystemInfo_get();
  return *gRecords.info.get();
}

// A null text answers 0, a null String; otherwise a new String is built from the UTF-8 bytes up to
// the terminator.
void returnUtf8(const char* text) {
  vsNativeMethod_setReturnInt(text == nullptr ? 0
                                              : static_cast<int32_t>(vsNativeMethod_createStringUtf8(
                                                    reinterpret_cast<const uint8_t*>(text),
                                                    static_cast<int32_t>(std::strlen(text)))));
}

// The wide text becomes a String of exactly text.length UTF-16 units, with no null check.
void returnWide(const VsSystemInfoWideText& text) {
  vsNativeMethod_setReturnInt(
      static_cast<int32_t>(vsNativeMethod_createString(text.units.get(), text.length)));
}

// The text of the String parameter in pieces of at most 255 bytes (each
// char's low 8 bits) to the VM log.
void printText(VmRef text) {
  // A null String prints the word null.
  if (text == 0) {
    vsTraceLog_trace("%s", "null");
    return;
  }
  // Printing allocates nothing, so the characters stay where they are.
  const uint16_t* chars = vsNativeMethod_getStringChars(text);
  const int32_t count = vsNativeMethod_getStringCount(text);
  // One more than the piece size, to leave room for the terminator.
  char piece[kVsSystemLog_pieceChars + 1];
  for (int32_t done = 0; done < count;) {
    // Takes the smaller of what is left and a piece; with 255-byte pieces, 600 chars go out as
    // 255, 255 and 90.
    int32_t n = count - done < kVsSystemLog_pieceChars ? count - done : kVsSystemLog_pieceChars;
    // Only the low byte of each char is kept; for example U+3042 prints as 0x42.
    for (int32_t i = 0; i < n; ++i) piece[i] = static_cast<char>(chars[done + i] & 0xFF);
    piece[n] = '\0';
    vsTraceLog_trace("%s", piece);
    done += n;
  }
}

}  // namespace

extern "C" void Java_com_vostel_util_SystemLog_print() {
  // Parameter 1 is the String to print.
  printText(static_cast<VmRef>(vsNativeMethod_getParameterInt(1)));
}

extern "C" void Java_com_vostel_util_SystemLog_println() {
  printText(static_cast<VmRef>(vsNativeMethod_getParameterInt(1)));
  // The newline is written as a separate trace after all the pieces.
  vsTraceLog_trace("%s", "\n");
}

extern "C" void Java_com_vostel_micro_SystemOption_nGetOption() {
  VmHandle key;
  // The key stays in a handle and key.object is read again at each use; every exit path below
  // closes the handle.
  vsHandle_push(&key, static_cast<VmRef>(vsNativeMethod_getParameterInt(1)));
  if (key.object == 0) {
    // A null key answers a null String.
    vsNativeMethod_setReturnInt(0);
    vsHandle_close(&key);
    return;
  }
  const int32_t count = vsNativeMethod_getStringCount(key.object);
  int32_t valueLength = 0;
  // The port reads the characters in place: nothing allocates around it.
  const uint16_t* value = JkOptionGetString(vsNativeMethod_getStringChars(key.object), count, &valueLength);
  // A value from the port takes priority; the built-in default is used only when the port has
  // none.
  if (value != nullptr) {
    vsNativeMethod_setReturnInt(static_cast<int32_t>(vsNativeMethod_createString(value, valueLength)));
    vsHandle_close(&key);
    return;
  }
  // The key is converted to UTF-8 only for looking up the default.
  uint8_t* utf8 = vsCharCodes_unicode2utf8WithAlloc(vsNativeMethod_getStringChars(key.object), count);
  if (utf8 == nullptr) {
    // A failed conversion throws OutOfMemoryError and returns no value.
    vsNativeMethod_throwOutOfMemoryError();
    vsHandle_close(&key);
    return;
  }
  const char* fallback = vsOption_getDefault(reinterpret_cast<const char*>(utf8));
  // The converted key is freed before the String is made, and a null default gives a null String
  // through returnUtf8.
  vsCharCodes_freeConverted(utf8);
  returnUtf8(fallback);
  vsHandle_close(&key);
}

extern "C" void Java_com_vostel_util_SystemProperties_nInitialize() {
  // Fetches both records again, overwriting anything the lazy accessors cached.
  gRecords.video = vsDisplay_getVideoProperty();
  gRecords.info = vsSystemInfo_get();
}

extern "C" void Java_com_vostel_util_SystemProperties_nGetScreenWidth() {
  vsNativeMethod_setReturnInt(JkOffScreenGetWidth(video().screenImage));
}

extern "C" void Java_com_vostel_util_SystemProperties_nGetScreenHeight() {
  vsNativeMethod_setReturnInt(JkOffScreenGetHeight(video().screenImage));
}

// Video words 1..8 are info[0..7].
extern "C" void Java_com_vostel_util_SystemProperties_nGetNumColors() {
  vsNativeMethod_setReturnInt(video().info[1]);
}

extern "C" void Java_com_vostel_util_SystemProperties_nGetScreenMode() {
  vsNativeMethod_setReturnInt(video().info[7]);
}

extern "C" void Java_com_vostel_util_SystemProperties_nIsColor() {
  // Any nonzero word answers 1, and zero answers 0.
  vsNativeMethod_setReturnInt(video().info[0] != 0);
}

extern "C" void Java_com_vostel_util_SystemProperties_nHasPointerEvents() {
  vsNativeMethod_setReturnInt(video().info[3] != 0);
}

extern "C" void Java_com_vostel_util_SystemProperties_nHasPointerMotionEvents() {
  vsNativeMethod_setReturnInt(video().info[4] != 0);
}

extern "C" void Java_com_vostel_util_SystemProperties_nHasRepeatEvents() {
  vsNativeMethod_setReturnInt(video().info[5] != 0);
}

extern "C" void Java_com_vostel_util_SystemProperties_nGetInfoNumber0() {
  vsNativeMethod_setReturnInt(info().number0);
}

extern "C" void Java_com_vostel_util_SystemProperties_nGetInfoNumber1() {
  vsNativeMethod_setReturnInt(info().number1);
}

extern "C" void Java_com_vostel_util_SystemProperties_nGetInfoText0() { returnUtf8(info().text0.get()); }

extern "C" void Java_com_vostel_util_SystemProperties_nGetInfoText1() { returnUtf8(info().text1.get()); }

extern "C" void Java_com_vostel_util_SystemProperties_nGetWideText0() { returnWide(info().wideTexts[0]); }

extern "C" void Java_com_vostel_util_SystemProperties_nGetWideText1() { returnWide(info().wideTexts[1]); }

extern "C" void Java_com_vostel_util_SystemProperties_nGetWideText2() { returnWide(info().wideTexts[2]); }

extern "C" void Java_com_vostel_util_SystemProperties_nGetInfoText() {
  const int32_t index = vsNativeMethod_getParameterInt(1);
  // An index outside 0..kVsSystemInfoIndexedTexts-1 answers an empty String rather than null; a
  // null indexed text answers null.
  returnUtf8(index >= 0 && index < kVsSystemInfoIndexedTexts ? info().indexedTexts[index].get() : "");
}
