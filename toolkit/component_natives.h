// The natives of com.vostel.joe.JoeComponent and com.vostel.joe.JoeMIDP,
// the toolkit's lifecycle hooks and the call-through natives the widget
// classes share.
//
// The start runs init-all over the VM's service table, installs the GUI
// event bridge, registers the hooks (whose onStopped stops the toolkit when
// the application ends) and keeps the field id of JoeComponent.joeHandle
// in a cell of the memory service. Its answer: 1 started, 0 not (then
// nothing of the toolkit stays started).
//
// An instance native takes its arguments from the Java stack, the receiver
// last, keeps the receiver in a local-root frame while the toolkit runs,
// and passes the receiver's joeHandle first. The natives trust Java: the
// peer classes check arguments and state before they call, so a handle of
// 0, -1 or another class here ends in toolkit error 4, fatal.
//
// The constant natives hand Java the toolkit's numbers (joe_defs.h), so
// both sides use the same values: JoeComponent's twenty in the order of
// its method table, JoeMIDP's nineteen owner values likewise, JoeAlert's
// five types and JoeGauge's two modes.
#pragma once

#include <cstdint>

#include "ce/substrate/vm_word.h"
#include "toolkit/joe_defs.h"
#include "toolkit/service.h"

// The start over a table (the native passes the VM's): 1 or 0.
int32_t joeNatives_start(const JoeServiceTable* table);
// The field id of joeHandle (the cell holds 0 until the class is found);
// -1 before a start made the cell.
int32_t joeNatives_handleFieldId();

// The joeHandle field of a peer object (a reference).
int32_t joeNative_getHandle(VmWord object);
// Call-throughs of instance natives: () -> void, () -> int, (int) -> void,
// (int) -> int (the answer returned to the caller too) and (int, int) ->
// void over the receiver's handle.
void joeNative_callVoid(void (*function)(int32_t handle));
void joeNative_callInt(int32_t (*function)(int32_t handle));
void joeNative_callVoidInt(void (*function)(int32_t handle, int32_t value));
int32_t joeNative_callIntInt(int32_t (*function)(int32_t handle, int32_t value));
void joeNative_callVoidIntInt(void (*function)(int32_t handle, int32_t first, int32_t second));
// (int, int, int, int, int) -> void (byte and short arguments come as ints).
void joeNative_callVoidInt5(void (*function)(int32_t handle, int32_t a, int32_t b, int32_t c, int32_t d,
                                             int32_t e));
// (String) -> int over the receiver's handle: the setter gets the string's
// characters, null characters for a null string (an empty string has a
// pointer and length 0); -1 when no buffer for the characters could be had.
void joeNative_callText(int32_t (*setText)(int32_t handle, const uint16_t* chars, int32_t length));
// (String) -> void: the same, with OutOfMemoryError pending when the
// setter answers a negative value.
void joeNative_setText(int32_t (*setText)(int32_t handle, const uint16_t* chars, int32_t length));
// (int?, String x count) -> int over the receiver's handle, for setters of
// several texts: `ints` is 0 or 1 leading int arguments, `count` at most
// kJoeNativeTexts strings, each handed on as callText hands one; -1
// without a call when a buffer could not be had.
inline constexpr int32_t kJoeNativeTexts = 6;
using JoeTextsSetter = int32_t (*)(int32_t handle, int32_t value, const uint16_t* const chars[],
                                   const int32_t lengths[]);
void joeNative_callTexts(int32_t ints, int32_t count, JoeTextsSetter setter);
// (JoeComponent) -> int over the receiver's handle: the setter gets the
// other peer's handle, -1 for null.
void joeNative_callPeer(int32_t (*function)(int32_t handle, int32_t other));

// The lifecycle natives of every peer class: static create(int owner), the
// handle, with OutOfMemoryError pending when it cannot be made; static
// destroy(int handle); finalize(), which destroys the component when
// joeHandle is not -1 and clears joeHandle first, so a second run does
// nothing.
void joeNative_create(int32_t (*create)(uint32_t owner));
void joeNative_destroy(void (*destroy)(int32_t handle));
void joeNative_finalize(void (*destroy)(int32_t handle));

extern "C" {
// private static native int startToolkit()
void Java_com_vostel_joe_JoeComponent_startToolkit();
// public static native int nativeUIGraphicsInit(): a fresh screen context,
// or OutOfMemoryError pending with the old one kept.
void Java_com_vostel_joe_JoeComponent_nativeUIGraphicsInit();
void Java_com_vostel_joe_JoeComponent_nGetDefault();
void Java_com_vostel_joe_JoeComponent_nScreenContext();
void Java_com_vostel_joe_JoeComponent_nBroadcastInputMode();
void Java_com_vostel_joe_JoeComponent_nSetInputMode();
// (Font) -> the native font the Font object holds.
void Java_com_vostel_joe_JoeComponent_nFontId();

void Java_com_vostel_joe_JoeComponent_nKind();
void Java_com_vostel_joe_JoeComponent_nSetActivateOnFocus();
void Java_com_vostel_joe_JoeComponent_nGetActivateOnFocus();
void Java_com_vostel_joe_JoeComponent_nSetState();
void Java_com_vostel_joe_JoeComponent_nGetState();
void Java_com_vostel_joe_JoeComponent_nSetHAlign();
void Java_com_vostel_joe_JoeComponent_nSetLocation();
void Java_com_vostel_joe_JoeComponent_nGetX();
void Java_com_vostel_joe_JoeComponent_nGetY();
void Java_com_vostel_joe_JoeComponent_nSetSize();
void Java_com_vostel_joe_JoeComponent_nGetWidth();
void Java_com_vostel_joe_JoeComponent_nGetHeight();
void Java_com_vostel_joe_JoeComponent_nPreferredWidth();
void Java_com_vostel_joe_JoeComponent_nPreferredHeight();
void Java_com_vostel_joe_JoeComponent_nPreferredWidthFor();
void Java_com_vostel_joe_JoeComponent_nPreferredHeightFor();
void Java_com_vostel_joe_JoeComponent_nMinimumWidth();
void Java_com_vostel_joe_JoeComponent_nMinimumHeight();
void Java_com_vostel_joe_JoeComponent_nSetFont();
void Java_com_vostel_joe_JoeComponent_nSetBoxFlag();
void Java_com_vostel_joe_JoeComponent_nShow();
void Java_com_vostel_joe_JoeComponent_nPaint();
void Java_com_vostel_joe_JoeComponent_nHide();
// (type, code, extra) -> 1 when the key was consumed.
void Java_com_vostel_joe_JoeComponent_nKey();
void Java_com_vostel_joe_JoeComponent_nPointer();
}

// The constant natives, in method-table order: X(class, method, value).
#define JOE_CONSTANT_NATIVES(X)                                                 \
  X(JoeComponent, inputModePointer, kJoeInputModePointer)                       \
  X(JoeComponent, inputModeKeys, kJoeInputModeKeys)                             \
  X(JoeComponent, alignRight, kJoeAlignRight)                                   \
  X(JoeComponent, alignLeft, kJoeAlignLeft)                                     \
  X(JoeComponent, alignCenter, kJoeAlignCentre)                                 \
  X(JoeComponent, colorHighlightedBorder, kJoeDefaultHighlightedBorder)         \
  X(JoeComponent, colorBorder, kJoeDefaultBorder)                               \
  X(JoeComponent, colorHighlightedForeground, kJoeDefaultHighlightedForeground) \
  X(JoeComponent, colorHighlightedBackground, kJoeDefaultHighlightedBackground) \
  X(JoeComponent, colorForeground, kJoeDefaultForeground)                       \
  X(JoeComponent, colorBackground, kJoeDefaultBackground)                       \
  X(JoeComponent, keyIgnored, kJoeKeyIgnored)                                   \
  X(JoeComponent, keyConsumed, kJoeKeyConsumed)                                 \
  X(JoeComponent, noHandle, kJoeNoHandle)                                       \
  X(JoeComponent, on, kJoeOn)                                                   \
  X(JoeComponent, off, kJoeOff)                                                 \
  X(JoeComponent, stateActive, kJoeStateActive)                                 \
  X(JoeComponent, stateFocused, kJoeStateFocused)                               \
  X(JoeComponent, stateNormal, kJoeStateNormal)                                 \
  X(JoeComponent, stateDisabled, kJoeStateDisabled)                             \
  X(JoeMIDP, alertIndicator, kJoeOwnerAlertIndicator)                           \
  X(JoeMIDP, permissionDialog, kJoeOwnerPermissionDialog)                       \
  X(JoeMIDP, textBox, kJoeOwnerTextBox)                                         \
  X(JoeMIDP, customItem, kJoeOwnerCustomItem)                                   \
  X(JoeMIDP, spacer, kJoeOwnerSpacer)                                           \
  X(JoeMIDP, imageItem, kJoeOwnerImageItem)                                     \
  X(JoeMIDP, alert, kJoeOwnerAlert)                                             \
  X(JoeMIDP, label, kJoeOwnerLabel)                                             \
  X(JoeMIDP, title, kJoeOwnerTitle)                                             \
  X(JoeMIDP, ticker, kJoeOwnerTicker)                                           \
  X(JoeMIDP, popup, kJoeOwnerPopup)                                             \
  X(JoeMIDP, commandMenu, kJoeOwnerCommandMenu)                                 \
  X(JoeMIDP, formBody, kJoeOwnerFormBody)                                       \
  X(JoeMIDP, list, kJoeOwnerList)                                               \
  X(JoeMIDP, gauge, kJoeOwnerGauge)                                             \
  X(JoeMIDP, choiceGroup, kJoeOwnerChoiceGroup)                                 \
  X(JoeMIDP, dateField, kJoeOwnerDateField)                                     \
  X(JoeMIDP, stringItem, kJoeOwnerStringItem)                                   \
  X(JoeMIDP, textField, kJoeOwnerTextField)                                     \
  X(JoeAlert, typeAlarm, kJoeAlertTypeAlarm)                                    \
  X(JoeAlert, typeConfirmation, kJoeAlertTypeConfirmation)                      \
  X(JoeAlert, typeError, kJoeAlertTypeError)                                    \
  X(JoeAlert, typeInfo, kJoeAlertTypeInfo)                                      \
  X(JoeAlert, typeWarning, kJoeAlertTypeWarning)                                \
  X(JoeGauge, modeInteractive, kJoeGaugeInteractive)                            \
  X(JoeGauge, modeRunning, kJoeGaugeRunning)

// A constant native answers its toolkit value; the widgets' natives use
// the same two macros over their own tables.
#define JOE_DECLARE_CONSTANT_NATIVE(cls, method, value) \
  extern "C" void Java_com_vostel_joe_##cls##_##method();
#define JOE_DEFINE_CONSTANT_NATIVE(cls, method, value) \
  extern "C" void Java_com_vostel_joe_##cls##_##method() { vsNativeMethod_setReturnInt(value); }
JOE_CONSTANT_NATIVES(JOE_DECLARE_CONSTANT_NATIVE)
