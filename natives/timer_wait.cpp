// The Timer's wait for a VM resume (see timer_wait.h).
#include "natives/timer_wait.h"

#include "ce/substrate/vm_sections.h"
#include "vm/core/natives/native_method.h"
#include "vm/services/lifecycle/timer_resume.h"

namespace {

//   re-entry data: | handler index | wait flag |
struct TimerWaitData {
  // Index of the re-entry handler this data was written for; ownData compares it with
  // gWait.handler to tell this module's data apart from data another module left on the thread.
  int32_t handler;
  int32_t waiting;
};
static_assert(sizeof(TimerWaitData) == kVsTimerWaitDataBytes);

// Shared by every thread that enters waitResume: the handler is registered once per run, and
// waitingCount rises on each suspension and falls on each return from the second pass.
struct TimerWaitState {
  int32_t registered;
  int32_t handler;
  int32_t waitingCount;
};
VS_VMBSS(TimerWaitState) gWait{};

constexpr char kNoReentryData[] = "cannot allocate reentry data at Java_java_util_Timer_waitResume().";

// The current thread's data when it is this module's, else null.
TimerWaitData* ownData() {
  int32_t length = 0;
  const VmWord data = vsReentry_getData(&length);
  // Data shorter than 8 bytes, or any data before the handler exists, cannot be this module's, so
  // the native treats the thread as entering for the first time.
  if (data == 0 || length < kVsTimerWaitDataBytes || gWait.registered == 0) return nullptr;
  auto* d = vsWord_toPointer<TimerWaitData>(data);
  return d->handler == gWait.handler ? d : nullptr;
}

}  // namespace

int32_t vsTimerWait_handler(WaitingRecord* record, VmWord*) {
  if (vsTimer_resumeRequested() == 0) return 0;
  vsReentry_resumeThread(&record->thread);
  return 1;
}

int32_t vsTimerWait_waitingCount() { return gWait.waitingCount; }

extern "C" void Java_java_util_Timer_waitResume() {
  TimerWaitData* d = ownData();
  // Second pass: the thread was suspended here with its flag at 1 and now returns, leaving its
  // data in place with the flag at 0.
  if (d != nullptr && d->waiting == 1) {
    d->waiting = 0;
    --gWait.waitingCount;
    return;
  }
  if (gWait.registered == 0) {
    const int32_t handler = vsReentry_registerHandler(vsTimerWait_handler);
    if (handler < 0) vsNativeMethod_fatalError(kNoReentryData);
    gWait.handler = handler;
    gWait.registered = 1;
  }
  // A thread whose data is already this module's, with the flag at 0, reuses that block instead of
  // allocating another.
  if (d == nullptr) {
    const VmWord data = vsReentry_allocData(kVsTimerWaitDataBytes);
    if (data == 0) vsNativeMethod_fatalError(kNoReentryData);
    d = vsWord_toPointer<TimerWaitData>(data);
  }
  d->handler = gWait.handler;
  d->waiting = 1;
  ++gWait.waitingCount;
  // After this clear, only a resume requested from now on makes vsTimerWait_handler resume the
  // thread.
  vsTimer_clearResumeRequested();
  vsReentry_suspendThread();
}

extern "C" void Java_com_vostel_micro_thread_TimerHold_nWaitingCount() {
  vsNativeMethod_setReturnInt(gWait.waitingCount);
}
