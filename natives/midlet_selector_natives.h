// Natives of javax.microedition.midlet.MidletSelector (all static, ()V),
// over the selector's flags of the lifecycle state:
//   nEnter   the first call of the run sets "selector used", each later
//            one clears "resume event owed" instead; then "selector
//            active" is set;
//   nLaunch  clears "selector active";
//   nIdleA, nIdleB  nothing.
#pragma once

extern "C" void Java_javax_microedition_midlet_MidletSelector_nEnter();
extern "C" void Java_javax_microedition_midlet_MidletSelector_nLaunch();
extern "C" void Java_javax_microedition_midlet_MidletSelector_nIdleA();
extern "C" void Java_javax_microedition_midlet_MidletSelector_nIdleB();
