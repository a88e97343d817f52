// The Timer's resume wait over the scheduler of a test heap: the first
// entry suspends the thread with its data, the handler keeps it waiting
// until a resume is requested, and the second entry returns; several
// threads wait at once.
#include "natives/timer_wait.h"

#include <gtest/gtest.h>

#include "ce/substrate/vm_sections.h"
#include "port/vm_sync.h"
#include "vm/core/model/vm_globals.h"
#include "vm/core/threads/monitors.h"
#include "vm/core/threads/tests/thread_fixture.h"
#include "vm/services/lifecycle/timer_resume.h"
#include "vm/services/lifecycle/vm_hooks.h"

namespace {

constexpr int kThreads = 3;
VS_VMBSS(VmHandle[kThreads]) gThreads = {};

int32_t noWait(int32_t) { return -1; }

class TimerWaitTest : public ThreadTest {
 protected:
  void SetUp() override {
    ThreadTest::SetUp();
    ASSERT_TRUE(VmSyncCreate());
    VmSyncSetWaitHook(noWait);
    ASSERT_EQ(vsMonitor_createSentinel(), 1);
    ASSERT_EQ(vsReentry_resizeWaitingRecords(kThreads), 1);
    for (int t = 0; t < kThreads; ++t) {
      vsHandle_push(&gThreads[t], newThread(kNormPriority));
      vsScheduler_setRunnable(thread(t), 1);
    }
    vsReentry_clearHandlers();
  }
  void TearDown() override {
    vsReentry_clearWaiting();
    vsVmGlobals.currentThread = 0;
    vsHandle_close(&gThreads[0]);
    VmSyncSetWaitHook(nullptr);
    VmSyncDelete();
    ThreadTest::TearDown();
  }
  static VmRef* thread(int t) { return &gThreads[t].object; }
  // Thread t runs the native.
  static void enter(int t) {
    vsVmGlobals.currentThread = *thread(t);
    Java_java_util_Timer_waitResume();
  }
  // Every waiting record to its handler, as the idle wait hands them.
  static void dispatchAll() {
    for (uint32_t i = 0;; ++i) {
      WaitingRecord* r = vsReentry_refreshRecord(i);
      if (r == nullptr) break;
      if (vsReentry_dispatch(r) == 1) --i;  // the record left the list
    }
  }
};

TEST_F(TimerWaitTest, WaitsUntilAResumeIsRequested) {
  vsTimer_resumedHook(nullptr);  // a resume before the wait began is forgotten
  enter(0);
  EXPECT_EQ(rec(*thread(0))->waiting, 1u) << "suspended";
  EXPECT_EQ(vsReentry.waitingCount, 1u);
  EXPECT_EQ(vsTimerWait_waitingCount(), 1);
  EXPECT_EQ(vsTimer_resumeRequested(), 0) << "cleared on entry";
  int32_t length = 0;
  vsVmGlobals.currentThread = *thread(0);
  EXPECT_EQ(vsReentry_getData(&length) != 0 && length >= kVsTimerWaitDataBytes, true);

  dispatchAll();
  EXPECT_EQ(vsReentry.waitingCount, 1u) << "no resume yet: still waiting";

  vsTimer_resumedHook(nullptr);
  dispatchAll();
  EXPECT_EQ(vsReentry.waitingCount, 0u) << "resumed";

  // The interpreter runs the native again: it returns without waiting.
  rec(*thread(0))->waiting = 0;
  enter(0);
  EXPECT_EQ(vsReentry.waitingCount, 0u);
  EXPECT_EQ(vsTimerWait_waitingCount(), 0);
}

// Each thread keeps its own wait flag: two Timer threads wait at once and
// both go on after one resume; the handler is registered once.
TEST_F(TimerWaitTest, SeveralThreadsWaitAtOnce) {
  enter(0);
  enter(1);
  EXPECT_EQ(vsReentry.waitingCount, 2u);
  EXPECT_EQ(vsTimerWait_waitingCount(), 2);
  EXPECT_EQ(vsReentry.handlerCount, 1u);
  vsTimer_resumedHook(nullptr);
  dispatchAll();
  EXPECT_EQ(vsReentry.waitingCount, 0u);
  for (int t = 0; t < 2; ++t) {
    rec(*thread(t))->waiting = 0;
    enter(t);
  }
  EXPECT_EQ(vsReentry.waitingCount, 0u) << "second entries return";
  EXPECT_EQ(vsTimerWait_waitingCount(), 0);
  // A new wait after that suspends again.
  enter(2);
  EXPECT_EQ(vsReentry.waitingCount, 1u);
}

}  // namespace
