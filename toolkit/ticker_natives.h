// The natives of com.vostel.joe.JoeTicker, the peer of a screen's ticker; its ticks come from the Java side
// (ticker.h): made and destroyed by handle, and the ticker's own setters.
//
// Like every peer native they trust Java: JoeTicker checks its arguments
// and state before it calls, so a toolkit error here is a fault of the
// peer class.
#pragma once

extern "C" {
// private static native int create(int owner): the handle, or -1.
void Java_com_vostel_joe_JoeTicker_create();
// private static native void destroy(int handle)
void Java_com_vostel_joe_JoeTicker_destroy();
// private native void finalize(): destroys the ticker when joeHandle is not -1.
void Java_com_vostel_joe_JoeTicker_finalize();
// private native int nSetText(String text): 0, or -1 without memory; the
// run starts again.
void Java_com_vostel_joe_JoeTicker_nSetText();
// private native void nTick(): the text moves one step.
void Java_com_vostel_joe_JoeTicker_nTick();
}
