// The natives of com.vostel.joe.JoeButton, the peer of a push button
// (button.h): made and destroyed by handle, and the button's own setters.
//
// Like every peer native they trust Java: JoeButton checks its arguments
// and state before it calls, so a toolkit error here is a fault of the
// peer class.
#pragma once

extern "C" {
// private static native int create(int owner): the handle, or -1.
void Java_com_vostel_joe_JoeButton_create();
// private static native void destroy(int handle)
void Java_com_vostel_joe_JoeButton_destroy();
// private native void finalize(): destroys the button when joeHandle is not -1.
void Java_com_vostel_joe_JoeButton_finalize();
// private native int nSetText(String text): 0, or -1 without memory; null
// or empty is no text.
void Java_com_vostel_joe_JoeButton_nSetText();
// private native void nSetImage(int image) and nSetOffScreen(int surface):
// a surface handle, -1 for none.
void Java_com_vostel_joe_JoeButton_nSetImage();
void Java_com_vostel_joe_JoeButton_nSetOffScreen();
void Java_com_vostel_joe_JoeButton_nGetPressed();
}
