// Natives of the MIDlet selector (see midlet_selector_natives.h).
#include "natives/midlet_selector_natives.h"

#include "vm/services/lifecycle/lifecycle_state.h"

// Nothing here clears selector-used, so every entry after the first takes the else branch; each
// entry leaves the selector active until nLaunch clears it.
extern "C" void Java_javax_microedition_midlet_MidletSelector_nEnter() {
  if (vsVmState_getSelectorUsed() == 0) {
    vsVmState_setSelectorUsed(1);
  } else {
    vsVmState_setResumeEventOwed(0);
  }
  vsVmState_setSelectorActive(1);
}

extern "C" void Java_javax_microedition_midlet_MidletSelector_nLaunch() { vsVmState_setSelectorActive(0); }

extern "C" void Java_javax_microedition_midlet_MidletSelector_nIdleA() {}

extern "C" void Java_javax_microedition_midlet_MidletSelector_nIdleB() {}
