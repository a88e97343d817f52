// The GUI event bridge: the toolkit's listener once it has started. It
// turns each toolkit event into a callback event of the VM's command queue
// {2, component, kind, code, p1..p4, type, handler}; repaint requests and
// the end of editing go to the one-slot synchronous-call queue (the
// poster's rule).
//
// The command queue holds about twenty events. An event it refuses waits,
// and so does every later one while any waits, in an ordered overflow list
// in toolkit memory (one "GUI event queue full!" trace line per episode),
// until joeBridge_postRefused, run by the UI event thread before it takes
// its next event, has posted them all. Only a list that cannot grow ends
// the VM.
#pragma once

#include <cstdint>

#include "toolkit/event.h"

int32_t joeBridge_listener(JoeResponseHandler handler, const JoeEvent* event, uint32_t* cell);
// Posts the waiting events in order until the queue refuses one: how many
// still wait.
int32_t joeBridge_postRefused();
// Forgets the waiting events and frees the list (the toolkit's stop).
void joeBridge_reset();
