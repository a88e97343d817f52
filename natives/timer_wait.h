// The Timer's wait for a VM resume: java.util.Timer's private native
// waitResume()V, and the count of threads in it that the suspension of
// timers (com.vostel.micro.thread.TimerHold) waits for.
//
// waitResume on first entry: the thread's re-entry data (8 bytes) names
// this module's re-entry handler (registered once per run; the VM stops
// with "cannot allocate reentry data at Java_java_util_Timer_waitResume()."
// when the handler table is full or the data cannot be had) and holds the
// thread's wait flag, set to 1; the resume-requested flag is cleared and
// the thread suspended. The handler leaves it waiting while no resume has
// been requested and resumes it after one. When the thread runs the native
// again (its wait flag 1) the flag is cleared and the native returns.
//
// Each thread keeps its own wait flag, so any number of Timer threads can
// wait at once.
//
// TimerHold.nWaitingCount()I (static): the threads now in the wait.
#pragma once

#include <cstdint>

#include "vm/core/threads/reentry.h"

inline constexpr int32_t kVsTimerWaitDataBytes = 8;

// The handler's decision for one waiting record: 1 when it resumed the
// thread, else 0.
int32_t vsTimerWait_handler(WaitingRecord* record, VmWord* slot);
// The threads waiting now.
int32_t vsTimerWait_waitingCount();

extern "C" void Java_java_util_Timer_waitResume();
extern "C" void Java_com_vostel_micro_thread_TimerHold_nWaitingCount();
