// The natives of com.vostel.joe.JoeConfirm, the permission dialog's peer.
//
//   private static native int create(int owner), destroy(int handle),
//     finalize(): as every peer class's (component_natives.h);
//   nSetPermissionIndex, nSetInitialInteractionMode, nSetDialogType,
//     nSetOkKeyPos, nSetCancelKeyPos, nSetForegroundColor,
//     nSetBackgroundColor (int);
//   nSetInteractionModes(int) -> 0, or -1 when a row could not be made;
//   nSetTextChoices(boolean rebuild, String t1..t6),
//     nSetTextExclusiveChoices(String, String), nSetTextOk, nSetTextCancel,
//     nSetMessage, nSetTitle (String) -> 0, or -1 when a text could not be
//     held (the Java side throws OutOfMemoryError);
//   static nSetClientInsets(top, left, right, bottom);
//   static nSetNativeDialogEvtHandler();
//   the constants, in method-table order: typeExclusive, typeMessage,
//     typeChoice, modeBlanket, modeSession, modeOneshot, modeNever,
//     exclusiveAnswered, cancelled, answered, denied, kind.
// Positions outside 1 to 3 end in toolkit error 3: the peer checks first.
#pragma once

#include "toolkit/component_natives.h"

#define JOE_CONFIRM_CONSTANTS(X)                    \
  X(JoeConfirm, typeExclusive, kJoeDialogExclusive) \
  X(JoeConfirm, typeMessage, kJoeDialogMessage)     \
  X(JoeConfirm, typeChoice, kJoeDialogChoice)       \
  X(JoeConfirm, modeBlanket, kJoeModeBlanket)       \
  X(JoeConfirm, modeSession, kJoeModeSession)       \
  X(JoeConfirm, modeOneshot, kJoeModeOneshot)       \
  X(JoeConfirm, modeNever, kJoeModeNever)           \
  X(JoeConfirm, exclusiveAnswered, kJoeEventClosed) \
  X(JoeConfirm, cancelled, kJoeEventCancelled)      \
  X(JoeConfirm, answered, kJoeEventValueChanged)    \
  X(JoeConfirm, denied, kJoeOff)                    \
  X(JoeConfirm, kind, kJoeKindPermissionDialog)
JOE_CONFIRM_CONSTANTS(JOE_DECLARE_CONSTANT_NATIVE)

extern "C" {
void Java_com_vostel_joe_JoeConfirm_create();
void Java_com_vostel_joe_JoeConfirm_destroy();
void Java_com_vostel_joe_JoeConfirm_finalize();
void Java_com_vostel_joe_JoeConfirm_nSetPermissionIndex();
void Java_com_vostel_joe_JoeConfirm_nSetInitialInteractionMode();
void Java_com_vostel_joe_JoeConfirm_nSetInteractionModes();
void Java_com_vostel_joe_JoeConfirm_nSetDialogType();
void Java_com_vostel_joe_JoeConfirm_nSetTextChoices();
void Java_com_vostel_joe_JoeConfirm_nSetTextExclusiveChoices();
void Java_com_vostel_joe_JoeConfirm_nSetTextOk();
void Java_com_vostel_joe_JoeConfirm_nSetTextCancel();
void Java_com_vostel_joe_JoeConfirm_nSetOkKeyPos();
void Java_com_vostel_joe_JoeConfirm_nSetCancelKeyPos();
void Java_com_vostel_joe_JoeConfirm_nSetMessage();
void Java_com_vostel_joe_JoeConfirm_nSetTitle();
void Java_com_vostel_joe_JoeConfirm_nSetForegroundColor();
void Java_com_vostel_joe_JoeConfirm_nSetBackgroundColor();
void Java_com_vostel_joe_JoeConfirm_nSetClientInsets();
void Java_com_vostel_joe_JoeConfirm_nSetNativeDialogEvtHandler();
}
