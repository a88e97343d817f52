// The natives of JoeTicker (see ticker_natives.h).
#include "toolkit/ticker_natives.h"

#include "toolkit/component_natives.h"
#include "toolkit/ticker.h"

// Each native passes the matching ticker function to a shared helper from component_natives, which
// handles the call's arguments and result.
extern "C" void Java_com_vostel_joe_JoeTicker_create() { joeNative_create(&joeTicker_create); }
extern "C" void Java_com_vostel_joe_JoeTicker_destroy() { joeNative_destroy(&joeTicker_destroy); }
// finalize reuses the destroy function through its own helper.
extern "C" void Java_com_vostel_joe_JoeTicker_finalize() { joeNative_finalize(&joeTicker_destroy); }

extern "C" void Java_com_vostel_joe_JoeTicker_nSetText() { joeNative_callText(&joeTicker_setText); }
extern "C" void Java_com_vostel_joe_JoeTicker_nTick() { joeNative_callVoid(&joeTicker_tick); }
