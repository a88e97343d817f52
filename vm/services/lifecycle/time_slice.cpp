// The VM's time slice (see time_slice.h).
#include "vm/services/lifecycle/time_slice.h"

#include "vm/core/startup/vm_flags.h"
#include "vm/core/threads/scheduler.h"

// Both words start at 0: no switches are requested and no callback is installed until
// vsTimeSlice_start.
VS_VMBSS(TimeSliceState) vsTimeSlice = {};

namespace {

// On the VM timer thread.
void onTick() {
  if (vsTimeSlice_isRunning()) vsScheduler_requestYield();
}

// The release store pairs with the acquire load in vsTimeSlice_isRunning, which the timer thread's
// callback uses.
void setRunning(uint32_t value) { __atomic_store_n(&vsTimeSlice.running, value, __ATOMIC_RELEASE); }

}  // namespace

void vsOs_setVmTimer(VmTimerHandler callback) { JkSetVmTimerHandler(callback, kTimeSlicePeriodMs); }

void vsTimeSlice_start() {
  // The running word is set before the callback is installed, so the very first tick already
  // requests a yield.
  setRunning(1);
  vsOs_setVmTimer(onTick);
  vsTimeSlice.timerOn = 1;
  // In every other case the ticks wait for vsTimeSlice_startTicks, though the callback is
  // installed either way.
  if (vsVmFlags().SlaveMode != 0 || vsVmFlags().UseCompiler != 0) JkStartVmTimer();
}

void vsTimeSlice_startTicks() {
  if (vsTimeSlice.timerOn != 0) JkStartVmTimer();
}

void vsTimeSlice_stop() {
  // Cleared first, so a tick that arrives before the callback is removed requests no switch.
  setRunning(0);
  if (vsTimeSlice.timerOn != 0) {
    vsOs_setVmTimer(nullptr);
    vsTimeSlice.timerOn = 0;
  }
}

uint32_t* vsTimeSlice_clearRunning() {
  setRunning(0);
  return &vsTimeSlice.running;
}

uint32_t* vsTimeSlice_setRunning() {
  setRunning(1);
  return &vsTimeSlice.running;
}

bool vsTimeSlice_isRunning() { return __atomic_load_n(&vsTimeSlice.running, __ATOMIC_ACQUIRE) != 0; }
