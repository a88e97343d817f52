// Natives of the test image of Vostel_VM_itest: tests.vmhost.TestDevice,
// which lets the test MIDlets draw on the virtual screen, set and paint the
// soft-key labels, switch full screen, flash, vibrate and beep through the port
// functions the class library's natives call.
//
// fillRect draws one pass: screen information (which also sets the clip of
// a new screen context to the current rectangle), a context on the screen,
// lock, fill, unlock with the dirty mark, context freed. Without a screen
// (handle -1) or a context it draws nothing. setLabel takes the string's
// characters as they lie in its array, bounds checked; a null label throws
// NullPointerException.
#include <cstdint>

#include "port/device.h"
#include "port/jk_video.h"
#include "port/kjava_gfx/jk_gfx_offscreen.h"
#include "port/kjava_gfx/kjava_gfx_display.h"
#include "port/lcdui_device.h"
#include "vm/core/model/object_layout.h"
#include "vm/core/natives/native_method.h"

#define TEST_DEVICE_NATIVE(name) extern "C" void Java_tests_vmhost_TestDevice_##name()

namespace {

constexpr uint32_t kOpaque = 0xff000000u;

int32_t screenHandle() {
  int32_t info[kJkVideoPropertyWords];
  JkVideoGetScreenInfo(info);
  return info[0];
}

}  // namespace

TEST_DEVICE_NATIVE(fillRect) {
  int32_t rect[4];
  for (int32_t i = 3; i >= 0; --i) rect[i] = vsNativeMethod_popInt();
  const uint32_t rgb = static_cast<uint32_t>(vsNativeMethod_popInt());
  const int32_t screen = screenHandle();
  if (screen == -1) return;
  JkGraphicsContext* context = JkGraphicsCreateContext(screen);
  if (context == kJkNoGraphicsContext) return;
  JkVideoLock();
  JkGraphicsSetColor(context, kOpaque | rgb);
  JkGraphicsFillRect(context, rect);
  JkVideoUnlock(1);
  JkGraphicsDestroyContext(context);
}

TEST_DEVICE_NATIVE(screenWidth) {
  const int32_t screen = screenHandle();
  vsNativeMethod_setReturnInt(screen == -1 ? 0 : JkOffScreenGetWidth(screen));
}

TEST_DEVICE_NATIVE(screenHeight) {
  const int32_t screen = screenHandle();
  vsNativeMethod_setReturnInt(screen == -1 ? 0 : JkOffScreenGetHeight(screen));
}

TEST_DEVICE_NATIVE(setLabel) {
  const VmRef label = static_cast<VmRef>(vsNativeMethod_popInt());
  const int32_t index = vsNativeMethod_popInt();
  if (label == 0) {
    vsNativeMethod_throwException("java/lang/NullPointerException");
    return;
  }
  const StringObject* s = vsRef_as<StringObject>(label);
  if (s->value == 0) return;
  const CharArray* chars = vsRef_as<CharArray>(s->value);
  if (s->offset < 0 || s->count < 0 || static_cast<int64_t>(s->offset) + s->count > chars->length) return;
  JkSoftkeySetLabel(chars->elements + s->offset, s->count, index);
}

TEST_DEVICE_NATIVE(paintLabels) { JkSoftkeyPaint(); }

TEST_DEVICE_NATIVE(resetLabels) { JkSoftkeyResetLabels(); }

TEST_DEVICE_NATIVE(setFullScreen) { kjava_gfx_setFullScreen(vsNativeMethod_popInt() != 0 ? 1 : 0); }

TEST_DEVICE_NATIVE(flash) { vsNativeMethod_setReturnInt(JkDeviceStartBacklightFlash(vsNativeMethod_popInt())); }

TEST_DEVICE_NATIVE(vibrate) { vsNativeMethod_setReturnInt(JkDeviceStartVibration(vsNativeMethod_popInt())); }

TEST_DEVICE_NATIVE(beep) { vsNativeMethod_setReturnInt(JkDevicePlayAlertSound(vsNativeMethod_popInt())); }
