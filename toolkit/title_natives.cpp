// The natives of JoeTitle (see title_natives.h).
#include "toolkit/title_natives.h"

#include "toolkit/component_natives.h"
#include "toolkit/title.h"

// Each native passes the matching title function to a shared helper from component_natives.
// finalize reuses the destroy function.
extern "C" void Java_com_vostel_joe_JoeTitle_create() { joeNative_create(&joeTitle_create); }
extern "C" void Java_com_vostel_joe_JoeTitle_destroy() { joeNative_destroy(&joeTitle_destroy); }
extern "C" void Java_com_vostel_joe_JoeTitle_finalize() { joeNative_finalize(&joeTitle_destroy); }

extern "C" void Java_com_vostel_joe_JoeTitle_nSetText() { joeNative_callText(&joeTitle_setText); }
