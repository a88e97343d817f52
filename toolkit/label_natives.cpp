// The natives of JoeLabel (see label_natives.h).
#include "toolkit/label_natives.h"

#include "toolkit/component_natives.h"
#include "toolkit/label.h"

// Each native hands a label function to the shared component glue; finalize reuses destroy, like
// the explicit destroy native.
extern "C" void Java_com_vostel_joe_JoeLabel_create() { joeNative_create(&joeLabel_create); }
extern "C" void Java_com_vostel_joe_JoeLabel_destroy() { joeNative_destroy(&joeLabel_destroy); }
extern "C" void Java_com_vostel_joe_JoeLabel_finalize() { joeNative_finalize(&joeLabel_destroy); }

extern "C" void Java_com_vostel_joe_JoeLabel_nSetText() { joeNative_callText(&joeLabel_setText); }
