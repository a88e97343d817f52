// The natives of JoeGauge (see gauge_natives.h).
#include "toolkit/gauge_natives.h"

#include "toolkit/component_natives.h"
#include "toolkit/gauge.h"

// Creation and both ways of destruction go through the shared peer helpers. finalize is given the
// same joeGauge_destroy as destroy, so a gauge freed either way takes one path.
extern "C" void Java_com_vostel_joe_JoeGauge_create() { joeNative_create(&joeGauge_create); }
extern "C" void Java_com_vostel_joe_JoeGauge_destroy() { joeNative_destroy(&joeGauge_destroy); }
extern "C" void Java_com_vostel_joe_JoeGauge_finalize() { joeNative_finalize(&joeGauge_destroy); }

// Each setter, and each step native below, takes one int argument through joeNative_callVoidInt.
// Each getter answers through joeNative_callInt. Errors 3 and 5 come from the gauge functions
// themselves, not from these wrappers.
extern "C" void Java_com_vostel_joe_JoeGauge_nSetMode() { joeNative_callVoidInt(&joeGauge_setMode); }
extern "C" void Java_com_vostel_joe_JoeGauge_nGetMode() { joeNative_callInt(&joeGauge_getMode); }
extern "C" void Java_com_vostel_joe_JoeGauge_nSetValue() { joeNative_callVoidInt(&joeGauge_setValue); }
extern "C" void Java_com_vostel_joe_JoeGauge_nGetValue() { joeNative_callInt(&joeGauge_getValue); }
extern "C" void Java_com_vostel_joe_JoeGauge_nSetMaxValue() { joeNative_callVoidInt(&joeGauge_setMaxValue); }
extern "C" void Java_com_vostel_joe_JoeGauge_nGetMaxValue() { joeNative_callInt(&joeGauge_getMaxValue); }
extern "C" void Java_com_vostel_joe_JoeGauge_nIncrement() { joeNative_callVoidInt(&joeGauge_increment); }
extern "C" void Java_com_vostel_joe_JoeGauge_nDecrement() { joeNative_callVoidInt(&joeGauge_decrement); }
extern "C" void Java_com_vostel_joe_JoeGauge_nIdle() { joeNative_callVoidInt(&joeGauge_idle); }
