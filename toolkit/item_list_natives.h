// The natives of com.vostel.joe.JoeList, the peer of an item list and the
// base of JoeListBox and the choice widgets: rows inserted, deleted and
// filled by index, which rows are checked, the rows' fit policy, the list's
// text and the module's two numbers.
//
// Like every peer native they trust Java: JoeList checks indexes, policies
// and nulls before it calls, so a toolkit error here is a fault of the peer
// class. Fonts and images come as the native ids their Java objects hold.
#pragma once

#include "toolkit/component_natives.h"

extern "C" {
// private native void nInsert(int index): OutOfMemoryError pending when the
// row cannot be made (the list is as it was).
void Java_com_vostel_joe_JoeList_nInsert();
void Java_com_vostel_joe_JoeList_nDelete();
void Java_com_vostel_joe_JoeList_nSize();
// private native void nSetItemText(int index, String text): the row's text
// from the String's characters; OutOfMemoryError pending when its string
// cannot be made (the row keeps its old text).
void Java_com_vostel_joe_JoeList_nSetItemText();
void Java_com_vostel_joe_JoeList_nSetItemFont();
// (int index, int id): an image (kind 0) or an off-screen surface (kind 1),
// -1 for none; a row holds one image of either kind.
void Java_com_vostel_joe_JoeList_nSetItemImage();
void Java_com_vostel_joe_JoeList_nSetItemOffScreen();
// private static native int nImageId(Image image): the native image or
// surface the Image holds.
void Java_com_vostel_joe_JoeList_nImageId();
// (int index, int state): the notifying form (message 33 per row changed).
void Java_com_vostel_joe_JoeList_nSetChecked();
void Java_com_vostel_joe_JoeList_nIsChecked();
void Java_com_vostel_joe_JoeList_nFirstChecked();
// (int policy) -> 1 when the policy changed (the notifying form).
void Java_com_vostel_joe_JoeList_nSetFitPolicy();
void Java_com_vostel_joe_JoeList_nGetFitPolicy();
// private native void nSetText(String text): null clears the text;
// OutOfMemoryError pending when the string cannot be made.
void Java_com_vostel_joe_JoeList_nSetText();
// private static native int nFirstNumber(), nSecondNumber()
void Java_com_vostel_joe_JoeList_nFirstNumber();
void Java_com_vostel_joe_JoeList_nSecondNumber();
}

// JoeList's constants, in the order of its method table: FIT_DEFAULT,
// FIT_WRAP, FIT_ONE_LINE and the event code of a row's check change.
#define JOE_LIST_CONSTANT_NATIVES(X)     \
  X(JoeList, fitDefault, kJoeFitDefault) \
  X(JoeList, fitWrap, kJoeFitWrap)       \
  X(JoeList, fitOneLine, kJoeFitOneLine) \
  X(JoeList, valueChanged, kJoeEventValueChanged)

JOE_LIST_CONSTANT_NATIVES(JOE_DECLARE_CONSTANT_NATIVE)
