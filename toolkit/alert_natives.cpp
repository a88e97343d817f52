// The natives of JoeAlert (see alert_natives.h).
#include "toolkit/alert_natives.h"

#include "toolkit/alert.h"
#include "toolkit/component_natives.h"

// Each export hands the matching alert function to a shared joeNative helper, so one helper per
// call shape does the work for every peer class.
extern "C" void Java_com_vostel_joe_JoeAlert_create() { joeNative_create(&joeAlert_create); }
extern "C" void Java_com_vostel_joe_JoeAlert_destroy() { joeNative_destroy(&joeAlert_destroy); }
// finalize reuses joeAlert_destroy, so a collected peer tears its alert down the same way as an
// explicit destroy.
extern "C" void Java_com_vostel_joe_JoeAlert_finalize() { joeNative_finalize(&joeAlert_destroy); }

extern "C" void Java_com_vostel_joe_JoeAlert_nSetType() { joeNative_callIntInt(&joeAlert_setType); }
extern "C" void Java_com_vostel_joe_JoeAlert_nGetType() { joeNative_callInt(&joeAlert_getType); }
extern "C" void Java_com_vostel_joe_JoeAlert_nSetTitle() { joeNative_callText(&joeAlert_setTitle); }
extern "C" void Java_com_vostel_joe_JoeAlert_nSetMessage() { joeNative_callText(&joeAlert_setMessage); }
// Ticker and gauge go through the peer-argument helper, unlike the plain int image and surface
// setters.
extern "C" void Java_com_vostel_joe_JoeAlert_nSetTicker() { joeNative_callPeer(&joeAlert_setTicker); }
extern "C" void Java_com_vostel_joe_JoeAlert_nSetGauge() { joeNative_callPeer(&joeAlert_setGauge); }
extern "C" void Java_com_vostel_joe_JoeAlert_nSetImage() { joeNative_callVoidInt(&joeAlert_setImage); }
extern "C" void Java_com_vostel_joe_JoeAlert_nSetOffScreen() {
  joeNative_callVoidInt(&joeAlert_setOffScreen);
}
// Of the six view metrics only the scroll position has a native.
extern "C" void Java_com_vostel_joe_JoeAlert_nGetViewY() { joeNative_callInt(&joeAlert_getViewY); }
