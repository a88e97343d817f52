// The natives of com.vostel.joe.JoeLabel, the peer of an item's label
// (label.h): made and destroyed by handle, and the label's own setters.
//
// Like every peer native they trust Java: JoeLabel checks its arguments
// and state before it calls, so a toolkit error here is a fault of the
// peer class.
#pragma once

extern "C" {
// private static native int create(int owner): the handle, or -1.
void Java_com_vostel_joe_JoeLabel_create();
// private static native void destroy(int handle)
void Java_com_vostel_joe_JoeLabel_destroy();
// private native void finalize(): destroys the label when joeHandle is not -1.
void Java_com_vostel_joe_JoeLabel_finalize();
// private native int nSetText(String text): 0, or -1 without memory; null
// is an empty text.
void Java_com_vostel_joe_JoeLabel_nSetText();
}
