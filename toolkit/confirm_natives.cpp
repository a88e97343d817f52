// The natives of JoeConfirm (see confirm_natives.h).
#include "toolkit/confirm_natives.h"

#include "toolkit/confirm.h"
#include "toolkit/joe_defs.h"
#include "vm/core/natives/native_method.h"

namespace {

// Adapter with the shape joeNative_callTexts expects; it hands the rebuild flag, the six character
// pointers and the six lengths straight to joeConfirm_setTextChoices.
int32_t setChoices(int32_t h, int32_t rebuild, const uint16_t* const chars[], const int32_t lengths[]) {
  return joeConfirm_setTextChoices(h, rebuild, chars, lengths);
}
int32_t setExclusive(int32_t h, int32_t, const uint16_t* const chars[], const int32_t lengths[]) {
  return joeConfirm_setTextExclusiveChoices(h, chars[0], lengths[0], chars[1], lengths[1]);
}
// The Java int carries the colour's bits; the cast keeps them unchanged, so -16777216 arrives as
// 0xFF000000.
void setForeground(int32_t h, int32_t argb) { joeConfirm_setForegroundColor(h, static_cast<uint32_t>(argb)); }
void setBackground(int32_t h, int32_t argb) { joeConfirm_setBackgroundColor(h, static_cast<uint32_t>(argb)); }

}  // namespace

// Instantiates JOE_DEFINE_CONSTANT_NATIVE once for each of the twelve entries of
// JOE_CONFIRM_CONSTANTS, so the natives keep the list's order.
JOE_CONFIRM_CONSTANTS(JOE_DEFINE_CONSTANT_NATIVE)

extern "C" void Java_com_vostel_joe_JoeConfirm_create() { joeNative_create(&joeConfirm_create); }
// destroy and finalize both end in joeConfirm_destroy and differ only in the shared helper that
// pops the arguments.
extern "C" void Java_com_vostel_joe_JoeConfirm_destroy() { joeNative_destroy(&joeConfirm_destroy); }
extern "C" void Java_com_vostel_joe_JoeConfirm_finalize() { joeNative_finalize(&joeConfirm_destroy); }

extern "C" void Java_com_vostel_joe_JoeConfirm_nSetPermissionIndex() {
  joeNative_callVoidInt(&joeConfirm_setPermissionIndex);
}
extern "C" void Java_com_vostel_joe_JoeConfirm_nSetInitialInteractionMode() {
  joeNative_callVoidInt(&joeConfirm_setInitialInteractionMode);
}
extern "C" void Java_com_vostel_joe_JoeConfirm_nSetInteractionModes() {
  joeNative_callIntInt(&joeConfirm_setInteractionModes);
}
extern "C" void Java_com_vostel_joe_JoeConfirm_nSetDialogType() {
  joeNative_callVoidInt(&joeConfirm_setDialogType);
}
// The 1 and kJoeDialogChoices passed to joeNative_callTexts line up with the Java signature, a
// boolean rebuild flag followed by six Strings.
extern "C" void Java_com_vostel_joe_JoeConfirm_nSetTextChoices() {
  joeNative_callTexts(1, kJoeDialogChoices, &setChoices);
}
extern "C" void Java_com_vostel_joe_JoeConfirm_nSetTextExclusiveChoices() {
  joeNative_callTexts(0, 2, &setExclusive);
}
extern "C" void Java_com_vostel_joe_JoeConfirm_nSetTextOk() { joeNative_callText(&joeConfirm_setTextOk); }
extern "C" void Java_com_vostel_joe_JoeConfirm_nSetTextCancel() {
  joeNative_callText(&joeConfirm_setTextCancel);
}
extern "C" void Java_com_vostel_joe_JoeConfirm_nSetOkKeyPos() {
  joeNative_callVoidInt(&joeConfirm_setOkKeyPosition);
}
extern "C" void Java_com_vostel_joe_JoeConfirm_nSetCancelKeyPos() {
  joeNative_callVoidInt(&joeConfirm_setCancelKeyPosition);
}
extern "C" void Java_com_vostel_joe_JoeConfirm_nSetMessage() { joeNative_callText(&joeConfirm_setMessage); }
extern "C" void Java_com_vostel_joe_JoeConfirm_nSetTitle() { joeNative_callText(&joeConfirm_setTitle); }
extern "C" void Java_com_vostel_joe_JoeConfirm_nSetForegroundColor() {
  joeNative_callVoidInt(&setForeground);
}
extern "C" void Java_com_vostel_joe_JoeConfirm_nSetBackgroundColor() {
  joeNative_callVoidInt(&setBackground);
}

extern "C" void Java_com_vostel_joe_JoeConfirm_nSetClientInsets() {
  // Arguments come off the stack last first, so bottom is popped before right, left and top, and
  // they are then passed in declaration order.
  const int32_t bottom = vsNativeMethod_popInt();
  const int32_t right = vsNativeMethod_popInt();
  const int32_t left = vsNativeMethod_popInt();
  const int32_t top = vsNativeMethod_popInt();
  joeConfirm_setClientInsets(top, left, right, bottom);
}
// Pops nothing and returns nothing; it only switches the class to the platform's dialog.
extern "C" void Java_com_vostel_joe_JoeConfirm_nSetNativeDialogEvtHandler() { joeConfirm_useNativeDialog(); }
