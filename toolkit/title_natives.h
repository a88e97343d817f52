// The natives of com.vostel.joe.JoeTitle, the peer of a title: a screen's title bar or the permission
// dialog's (title.h): made and destroyed by handle, and the title's own setters.
//
// Like every peer native they trust Java: JoeTitle checks its arguments
// and state before it calls, so a toolkit error here is a fault of the
// peer class.
#pragma once

extern "C" {
// private static native int create(int owner): the handle, or -1.
void Java_com_vostel_joe_JoeTitle_create();
// private static native void destroy(int handle)
void Java_com_vostel_joe_JoeTitle_destroy();
// private native void finalize(): destroys the title when joeHandle is not -1.
void Java_com_vostel_joe_JoeTitle_finalize();
// private native int nSetText(String text): 0, or -1 without memory; null
// is an empty text.
void Java_com_vostel_joe_JoeTitle_nSetText();
}
