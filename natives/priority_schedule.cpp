// Natives of the scheduling control class (see priority_schedule.h).
#include "natives/priority_schedule.h"

#include "vm/core/natives/native_method.h"
#include "vm/core/startup/vm_control.h"
#include "vm/services/lifecycle/system_glue.h"

// The disable count lives in the scheduler; these natives keep no state of their own.
extern "C" void Java_com_vostel_micro_thread_PrioritySchedule_disableSwitchThread() {
  vsScheduler_disableSwitch();
}

extern "C" void Java_com_vostel_micro_thread_PrioritySchedule_enableSwitchThread() {
  vsScheduler_enableSwitch();
}

extern "C" void Java_com_vostel_micro_thread_PrioritySchedule_nSetPrioritySchedule() {
  // Any nonzero boolean becomes 1, so the flag holds only 0 or 1.
  vsSys_setPrioritySchedule(vsNativeMethod_getParameterBoolean(1) != 0 ? 1 : 0);
}
