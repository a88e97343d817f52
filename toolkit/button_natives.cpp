// The natives of JoeButton (see button_natives.h).
#include "toolkit/button_natives.h"

#include "toolkit/button.h"
#include "toolkit/component_natives.h"

// Each native passes the matching button function to a shared adapter from component_natives.h,
// which does the work.
extern "C" void Java_com_vostel_joe_JoeButton_create() { joeNative_create(&joeButton_create); }
extern "C" void Java_com_vostel_joe_JoeButton_destroy() { joeNative_destroy(&joeButton_destroy); }
// finalize runs the same destroy function that destroy uses.
extern "C" void Java_com_vostel_joe_JoeButton_finalize() { joeNative_finalize(&joeButton_destroy); }

// The text adapter takes a setter of handle, characters and length.
extern "C" void Java_com_vostel_joe_JoeButton_nSetText() { joeNative_callText(&joeButton_setText); }
// The image and surface setters share the one-int adapter that returns nothing.
extern "C" void Java_com_vostel_joe_JoeButton_nSetImage() { joeNative_callVoidInt(&joeButton_setImage); }
extern "C" void Java_com_vostel_joe_JoeButton_nSetOffScreen() {
  joeNative_callVoidInt(&joeButton_setOffScreen);
}
// The pressed getter uses the adapter that returns an int.
extern "C" void Java_com_vostel_joe_JoeButton_nGetPressed() { joeNative_callInt(&joeButton_getPressed); }
