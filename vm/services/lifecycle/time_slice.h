// The VM's time slice: every 10 ms the VM timer thread asks the VM thread
// for a thread switch, while the running word is set.
//
// The timer is set up when the scheduler starts, but its ticks begin only
// once a tick can matter: when a second thread starts (a lone thread
// switches to itself, and a lone sleeper or waiter is woken by the idle
// wait's own time-out), or at once for a slave VM, whose host gets its turn
// back at the switches, and for a VM with the compiler on: its compile
// policy runs at the yields that ticks cause, and only there is a loop of
// a method called once (a lone thread's main, say) compiled, and its frame
// moved into the new code. A lone thread then yields to itself at each
// tick.
//
// The running word is the one word of this module that two native threads
// share: the VM thread writes it, the timer thread's callback reads it.
// Both go through atomic accesses. The scheduler clears it around long
// idle waits, so that an idle VM takes no ticks.
#pragma once

#include <cstdint>

#include "ce/substrate/vm_sections.h"
#include "port/vm_timer.h"
#include "vm/core/threads/service_calls.h"

inline constexpr uint32_t kTimeSlicePeriodMs = 10;

struct TimeSliceState {
  uint32_t running;  // 1 while the callback requests switches
  uint32_t timerOn;  // 1 while the VM timer calls the callback
};

extern VmVariable<TimeSliceState> vsTimeSlice;

// JkSetVmTimerHandler(callback, 10).
void vsOs_setVmTimer(VmTimerHandler callback);

// vsTimeSlice_start/_stop/_startTicks/_clearRunning/_setRunning:
// service_calls.h.
// The running word, read atomically.
bool vsTimeSlice_isRunning();
