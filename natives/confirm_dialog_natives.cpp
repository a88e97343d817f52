// The confirmation dialog's display natives (see confirm_dialog_natives.h).
#include "natives/confirm_dialog_natives.h"

#include <cstdint>

#include "ce/substrate/vm_word.h"
#include "natives/display_natives.h"
#include "port/kjava_gfx/jk_gfx_video.h"
#include "port/lcdui_device.h"
#include "vm/core/natives/native_method.h"

#define DIALOG_NATIVE(name) extern "C" void Java_com_vostel_security_midp20_UserConfirmDialogImpl_##name()

namespace {

constexpr int32_t kAcceptEntry = 0;
constexpr int32_t kRejectEntry = 4;
constexpr uint32_t kFirstSoftKeyCode = 21;
constexpr uint32_t kLastSoftKeyCode = 23;
constexpr uint32_t kWhite = 0xFFFFFF;

// The soft key (1-3) of the command-key entry, else the fallback.
int32_t softKeyOf(int32_t entry, int32_t fallback) {
  uint32_t keys[kCommandKeyTableSize] = {};
  JkDeviceGetCommandKeyTable(keys);
  const uint32_t code = keys[entry];
  return code >= kFirstSoftKeyCode && code <= kLastSoftKeyCode ? static_cast<int32_t>(code - 20) : fallback;
}

// Pops (context, x, y, w, h): the context, or null for the handles 0 and
// -1, and the rectangle.
JkGraphicsContext* popContextAndRectangle(int32_t (&r)[4]) {
  for (int32_t i = 3; i >= 0; --i) r[i] = vsNativeMethod_popInt();
  const int32_t handle = vsNativeMethod_popInt();
  return handle == 0 || handle == -1 ? nullptr
                                     : vsWord_toPointer<JkGraphicsContext>(static_cast<VmWord>(handle));
}

}  // namespace

DIALOG_NATIVE(acceptKey) { vsNativeMethod_setReturnInt(softKeyOf(kAcceptEntry, 1)); }

DIALOG_NATIVE(rejectKey) { vsNativeMethod_setReturnInt(softKeyOf(kRejectEntry, 2)); }

DIALOG_NATIVE(setClip) {
  int32_t r[4];
  if (JkGraphicsContext* context = popContextAndRectangle(r)) JkGraphicsSetClip(context, r);
}

DIALOG_NATIVE(clearArea) {
  int32_t r[4];
  JkGraphicsContext* context = popContextAndRectangle(r);
  if (context == nullptr) return;
  JkGraphicsSetClip(context, r);
  JkGraphicsSetColor(context, kWhite);
  JkGraphicsFillRect(context, r);
}

// The Displayable natives take the same arguments from the Java stack and
// set the result themselves.
DIALOG_NATIVE(displayCommandKey) { Java_javax_microedition_lcdui_Displayable_nGetCommandKey(); }

DIALOG_NATIVE(displayFullScreenMode) { Java_javax_microedition_lcdui_Displayable_nativeGetFullScreenMode(); }
