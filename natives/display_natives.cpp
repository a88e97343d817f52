// Natives of Canvas, Displayable, Display, Screen and UiEventHandler (see
// display_natives.h).
#include "natives/display_natives.h"

#include <cstdint>

#include "ce/substrate/vm_sections.h"
#include "natives/display_manager.h"
#include "natives/key_table.h"
#include "port/device.h"
#include "port/jk_video.h"
#include "port/kjava_gfx/jk_gfx_offscreen.h"
#include "port/kjava_gfx/kjava_gfx_display.h"
#include "port/lcdui_device.h"
#include "vm/core/model/handles.h"
#include "vm/core/model/object_layout.h"
#include "vm/core/natives/native_arrays.h"
#include "vm/core/natives/native_method.h"
#include "vm/services/events/event_posters.h"
#include "vm/services/events/event_queue.h"
#include "vm/services/lifecycle/device_reset.h"
#include "vm/services/lifecycle/virtual_screen.h"
#include "vm/services/memory/trace_log.h"

// Each macro defines an extern "C" entry point under the JNI-style name of the Java native; a Java
// underscore is written _1, as in _1setFocusState.
#define CANVAS_NATIVE(name) extern "C" void Java_javax_microedition_lcdui_Canvas_##name()
#define DISPLAYABLE_NATIVE(name) extern "C" void Java_javax_microedition_lcdui_Displayable_##name()
#define DISPLAY_NATIVE(name) extern "C" void Java_javax_microedition_lcdui_Display_##name()
#define HANDLER_NATIVE(name) extern "C" void Java_javax_microedition_lcdui_UiEventHandler_##name()

namespace {

// The word of the screen information that the size cache keeps third.
constexpr int32_t kScreenModeWord = 8;
// Keeps the low four bits of the value handed to soft-key operations 2 and 4, e.g. 0x23 becomes 3.
constexpr int32_t kSoftkeyStateMask = 15;
// Command kinds 100 to 106 index kCommandKeyEntry as 0 to 6; any other kind has no entry.
constexpr int32_t kCommandKinds = 7;
constexpr int32_t kFirstCommandKind = 100;
// Command kind (100 + i) to its command-key entry.
constexpr int32_t kCommandKeyEntry[kCommandKinds] = {0, 1, 3, 2, 6, 4, 5};
// Handed to Java as a fresh nine-element int array on each nGetCommandTypeOrder call.
constexpr int32_t kCommandTypeOrder[] = {0, 6, 1, 3, 5, 8, 4, 2, 7};
constexpr int32_t kScreenExitStatus = -127;

// Held as a VM variable that is zero at the start of a run. Until a native writes them, the cached
// size reads 0 x 0 and fullScreen reads 0. commandKeysLoaded limits the fetch of commandKeys to
// once per run.
struct DisplayState {
  int32_t size[3];  // width, height, screen mode word
  int32_t fullScreen;
  int32_t commandKeysLoaded;
  uint32_t commandKeys[kCommandKeyTableSize];
};

VS_VMBSS(DisplayState) gDisplay{};

// Java booleans go back as the ints 1 and 0.
void returnBoolean(bool value) { vsNativeMethod_setReturnInt(value ? 1 : 0); }

}  // namespace

CANVAS_NATIVE(nSetSizeCache) {
  // Arguments pop last first, so the loop stores the mode word, then the height, then the width;
  // nSetSizeCache(w, h, mode) ends with size holding w, h, mode.
  for (int32_t i = 2; i >= 0; --i) gDisplay.size[i] = vsNativeMethod_popInt();
}

CANVAS_NATIVE(nGetCachedWidth) { vsNativeMethod_setReturnInt(gDisplay.size[0]); }

CANVAS_NATIVE(nGetCachedHeight) { vsNativeMethod_setReturnInt(gDisplay.size[1]); }

CANVAS_NATIVE(nRefreshScreenSize) {
  // Width and height come from the offscreen surface named by the first info word; word 8 is
  // cached as the mode word and is also the return value.
  int32_t info[kJkVideoPropertyWords];
  JkVideoGetScreenInfo(info);
  gDisplay.size[0] = JkOffScreenGetWidth(info[0]);
  gDisplay.size[1] = JkOffScreenGetHeight(info[0]);
  gDisplay.size[2] = info[kScreenModeWord];
  vsNativeMethod_setReturnInt(gDisplay.size[2]);
}

CANVAS_NATIVE(nReadModeSize) {
  // Any nonzero flag counts as 1. The mode word is set from the flag alone, whatever size
  // kjava_gfx_modeSize reports.
  const int32_t on = vsNativeMethod_popInt() != 0 ? 1 : 0;
  kjava_gfx_modeSize(on, &gDisplay.size[0], &gDisplay.size[1]);
  gDisplay.size[2] = on != 0 ? kJkScreenModeFull : kJkScreenModeNormal;
}

CANVAS_NATIVE(nFillGameActions) { vsKeyTable_fillGameActions(); }

CANVAS_NATIVE(nGetKeyCodeOfGameAction) {
  vsNativeMethod_setReturnInt(vsKeyTable_keyCodeOfGameAction(vsNativeMethod_popInt()));
}

CANVAS_NATIVE(nGetGameAction) { vsNativeMethod_setReturnInt(vsKeyTable_gameAction(vsNativeMethod_popInt())); }

CANVAS_NATIVE(nGetKeyName) {
  const char* name = nullptr;
  int32_t length = 0;
  // When the key table has no name the answer is 0, Java's null. Otherwise a new String is built
  // from the name's UTF-8 bytes and its reference is returned as an int.
  if (!vsKeyTable_name(vsNativeMethod_popInt(), &name, &length)) {
    vsNativeMethod_setReturnInt(0);
    return;
  }
  vsNativeMethod_setReturnInt(
      static_cast<int32_t>(vsNativeMethod_createStringUtf8(reinterpret_cast<const uint8_t*>(name), length)));
}

CANVAS_NATIVE(nIsFalse) { returnBoolean(false); }

CANVAS_NATIVE(nReservedA) { vsNativeMethod_setReturnInt(-1); }

CANVAS_NATIVE(nReservedB) { vsNativeMethod_setReturnInt(-1); }

DISPLAYABLE_NATIVE(nativeSetFullScreenMode) {
  const int32_t on = vsNativeMethod_popInt() != 0 ? 1 : 0;
  const int32_t result = kjava_gfx_setFullScreen(on);
  // The mode is remembered only when the switch answers nonzero, so after a failed switch
  // nativeGetFullScreenMode still reports the previous mode. The switch's result goes back
  // unchanged.
  if (result != 0) gDisplay.fullScreen = on;
  vsNativeMethod_setReturnInt(result);
}

DISPLAYABLE_NATIVE(nativeGetFullScreenMode) { returnBoolean(gDisplay.fullScreen != 0); }

DISPLAYABLE_NATIVE(nSetSoftkeyLabel) {
  // The int index is the last argument, so it pops before the label.
  const int32_t index = vsNativeMethod_popInt();
  const VmRef label = static_cast<VmRef>(vsNativeMethod_popInt());
  if (label == 0) {
    vsNativeMethod_throwException("java/lang/NullPointerException");
    return;
  }
  const StringObject* s = vsRef_as<StringObject>(label);
  // An empty label, or one without a char array, sets nothing and throws nothing.
  if (s->count <= 0 || s->value == 0) return;
  const CharArray* chars = vsRef_as<CharArray>(s->value);
  // The end is summed in 64 bits so offset + count cannot wrap. For example, offset 3 and count 5
  // over 7 chars ends at 8 > 7, and the label is dropped silently. Java's index 0 reaches the port
  // as soft key 1.
  if (s->offset < 0 || static_cast<int64_t>(s->offset) + s->count > chars->length) return;
  JkSoftkeySetLabel(chars->elements + s->offset, s->count, index + 1);
}

DISPLAYABLE_NATIVE(nResetSoftkeyLabels) { JkSoftkeyResetLabels(); }

DISPLAYABLE_NATIVE(nativePaintSoftkey) { JkSoftkeyPaint(); }

DISPLAYABLE_NATIVE(_1setFocusState) { JkSoftkeyPostOp4(vsNativeMethod_popInt() & kSoftkeyStateMask); }

DISPLAYABLE_NATIVE(_1setScrollState) { JkSoftkeyPostOp2(vsNativeMethod_popInt() & kSoftkeyStateMask); }

DISPLAYABLE_NATIVE(_1setScrollPosition) { JkSoftkeyPostOp3(); }

DISPLAYABLE_NATIVE(nGetCommandKey) {
  const int32_t kind = vsNativeMethod_popInt();
  // The device's command-key table is fetched on the first call of the run and reused afterwards.
  if (gDisplay.commandKeysLoaded == 0) {
    JkDeviceGetCommandKeyTable(gDisplay.commandKeys);
    gDisplay.commandKeysLoaded = 1;
  }
  // The index is computed in 64 bits so a kind near INT32_MIN cannot wrap into range. For example,
  // kind 103 gives i 3, which reads table entry 2, while kinds 99 and 107 answer -1.
  const int64_t i = static_cast<int64_t>(kind) - kFirstCommandKind;
  vsNativeMethod_setReturnInt(
      i >= 0 && i < kCommandKinds ? static_cast<int32_t>(gDisplay.commandKeys[kCommandKeyEntry[i]]) : -1);
}

DISPLAYABLE_NATIVE(nGetCommandTypeOrder) {
  vsNativeMethod_setReturnInt(static_cast<int32_t>(vsNativeMethod_newIntArray(
      kCommandTypeOrder, static_cast<int32_t>(sizeof kCommandTypeOrder / sizeof kCommandTypeOrder[0]))));
}

DISPLAYABLE_NATIVE(translateKeyCode) {
  vsNativeMethod_setReturnInt(vsKeyTable_keyCode(vsNativeMethod_popInt()));
}

DISPLAYABLE_NATIVE(_1getPlatformKeyCode) {
  const int32_t keyCode = vsNativeMethod_popInt();
  // Key code 0 answers -1 without asking the key table.
  vsNativeMethod_setReturnInt(keyCode == 0 ? -1 : vsKeyTable_platformNumber(keyCode));
}

DISPLAYABLE_NATIVE(nGetExtensionBase) { vsNativeMethod_setReturnInt(kKeyExtensionBase); }

DISPLAYABLE_NATIVE(nIsFalse) { returnBoolean(false); }

// Pops its one argument and discards it.
DISPLAYABLE_NATIVE(nIgnore) { vsNativeMethod_popInt(); }

DISPLAY_NATIVE(nGetVideoWord3) {
  const VsVideoProperty* property = vsDisplay_getVideoProperty();
  // Returns the third word (index 2) of the display's video property.
  vsNativeMethod_setReturnInt(property->info[2]);
}

DISPLAY_NATIVE(nResetSoftkeyOps) {
  // Posts the same soft-key operations that _setScrollState and _setFocusState use, here both with
  // 0.
  JkSoftkeyPostOp2(0);
  JkSoftkeyPostOp4(0);
}

DISPLAY_NATIVE(nCreateNullDisplayableList) {
  vsNativeMethod_setReturnInt(vsMidp2DispManager_createNullDisplayableList());
}

DISPLAY_NATIVE(nIsApplicationDisplayable) {
  VmHandle d;
  // The popped reference goes into a handle because vsMidp2DispManager_isNullDisplayable takes
  // one, and the handle is closed after the answer is set. The answer is the negation of that
  // call, so null or an instance of a listed class gives false.
  vsHandle_push(&d, static_cast<VmRef>(vsNativeMethod_popInt()));
  returnBoolean(!vsMidp2DispManager_isNullDisplayable(&d.object));
  vsHandle_close(&d);
}

DISPLAY_NATIVE(nZero) { vsNativeMethod_setReturnInt(0); }

DISPLAY_NATIVE(nFlashBacklight) {
  const int32_t result = JkDeviceStartBacklightFlash(vsNativeMethod_popInt());
  // Any nonzero result clears the backlight flag, and the flag is written only when it is
  // currently set.
  if (result != 0 && vsDevice_getBacklightFlag() != 0) vsDevice_setBacklightFlag(0);
  returnBoolean(result != 0);
}

DISPLAY_NATIVE(nStopBacklight) {
  const int32_t result = JkDeviceStopBacklightFlash();
  // Unlike nFlashBacklight, only a result of exactly 1 clears the flag, while any nonzero result
  // still answers true. For example, a result of 2 answers true and leaves the flag set.
  if (result == 1 && vsDevice_getBacklightFlag() != 0) vsDevice_setBacklightFlag(0);
  returnBoolean(result != 0);
}

DISPLAY_NATIVE(nVibrate) { returnBoolean(JkDeviceStartVibration(vsNativeMethod_popInt()) != 0); }

DISPLAY_NATIVE(nStopVibration) { returnBoolean(JkDeviceStopVibration() != 0); }

extern "C" void Java_javax_microedition_lcdui_Screen_nExit() { vsNativeMethod_exit(kScreenExitStatus); }

HANDLER_NATIVE(nPostMidpEvent) {
  int32_t p[5];
  // Popping from index 4 down puts the Java arguments in order, so p[0] is the event type, which
  // the warning prints first.
  for (int32_t i = 4; i >= 0; --i) p[i] = vsNativeMethod_popInt();
  const bool posted = AmPostMidpEvent(p[0], p[1], p[2], p[3], p[4]) != 0;
  if (!posted) {
    vsTraceLog_warning("## fail post MIDP event type:%d param1:%d param2:%d param3:%d param4:%d\n", p[0],
                       p[1], p[2], p[3], p[4]);
  }
  returnBoolean(posted);
}

HANDLER_NATIVE(nSetRepaintPending) {
  // True posts UI event type 4; false clears a pending one.
  if (vsNativeMethod_popInt() != 0) {
    AmPostUiEventType4();
  } else {
    AmClearUiEventType4();
  }
}

HANDLER_NATIVE(nPostSerialEvent) { AmPostUiEventType5(); }

HANDLER_NATIVE(nPostLatest) {
  // The second Java argument pops first, so a and b reach AmPostUiEventType6 in Java order.
  const int32_t b = vsNativeMethod_popInt();
  const int32_t a = vsNativeMethod_popInt();
  AmPostUiEventType6(a, b);
}

HANDLER_NATIVE(nKeysWaiting) { vsNativeMethod_setReturnInt(vsK6Event_waitingEvents(vsEventQueueIds.key)); }
