// The natives of com.vostel.joe.JoeAlert, the peer of an alert's body
// (alert.h): made and destroyed by handle, and the alert's own setters.
//
// Like every peer native they trust Java: JoeAlert checks its arguments
// and state before it calls, so a toolkit error here is a fault of the
// peer class.
#pragma once

extern "C" {
// private static native int create(int owner): the handle, or -1.
void Java_com_vostel_joe_JoeAlert_create();
// private static native void destroy(int handle)
void Java_com_vostel_joe_JoeAlert_destroy();
// private native void finalize(): destroys the alert when joeHandle is not -1.
void Java_com_vostel_joe_JoeAlert_finalize();
// private native int nSetType(int type), 1 to 5: 0, or -1 when refused.
void Java_com_vostel_joe_JoeAlert_nSetType();
void Java_com_vostel_joe_JoeAlert_nGetType();
// private native int nSetTitle(String title) and nSetMessage(String text):
// null removes the title or message; 0, or -1 without memory.
void Java_com_vostel_joe_JoeAlert_nSetTitle();
void Java_com_vostel_joe_JoeAlert_nSetMessage();
// private native int nSetTicker(JoeTicker t) and nSetGauge(JoeGauge g): null
// removes the child; 0, or -1 when the child cannot be held.
void Java_com_vostel_joe_JoeAlert_nSetTicker();
void Java_com_vostel_joe_JoeAlert_nSetGauge();
// private native void nSetImage(int image) and nSetOffScreen(int surface):
// a surface handle, -1 for none.
void Java_com_vostel_joe_JoeAlert_nSetImage();
void Java_com_vostel_joe_JoeAlert_nSetOffScreen();
// private native int nGetViewY(): the scroll position.
void Java_com_vostel_joe_JoeAlert_nGetViewY();
}
