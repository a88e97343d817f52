// Multimedia timers on the manual clock: counts, order, kills.
#include "ce/mm/mmtimer.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "ce/core/clock.h"
#include "ce/mm/tests/mm_fixture.h"

namespace {

// Shared between the test and lRecord; every callback appends under the mutex.
struct Fired {
  std::mutex lock;
  std::vector<std::pair<UINT, DWORD>> calls;  // (timer id, timeGetTime at the call)
  UINT killAfter = 0;                         // the timer kills itself at this call
  // Starts at 1, not MMSYSERR_NOERROR (0), so a kill that never ran cannot pass for a successful
  // one.
  MMRESULT killResult = 1;
};

void lRecord(UINT id, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  auto* fired = reinterpret_cast<Fired*>(user);
  std::lock_guard<std::mutex> lock(fired->lock);
  fired->calls.emplace_back(id, timeGetTime());
  // A killAfter of 0 never kills; otherwise the timer kills itself from inside the callback that
  // brings the count to killAfter.
  if (fired->killAfter != 0 && fired->calls.size() == fired->killAfter) fired->killResult = timeKillEvent(id);
}

using MmTimerTest = MmCaptureTest;

TEST_F(MmTimerTest, PeriodicTimerFiresOnItsGridAndOneShotOnce) {
  Fired periodic, once;
  const UINT p = timeSetEvent(2, 1, lRecord, reinterpret_cast<DWORD_PTR>(&periodic), TIME_PERIODIC);
  const UINT o = timeSetEvent(7, 1, lRecord, reinterpret_cast<DWORD_PTR>(&once), TIME_ONESHOT);
  ASSERT_NE(p, 0u);
  ASSERT_NE(o, 0u);
  vsCeMm_advance(100);
  // A period of 2 over 100 ms gives deadlines 2, 4, ... 100, that is 50 calls, and each call sees
  // timeGetTime equal to its own deadline.
  ASSERT_EQ(periodic.calls.size(), 50u);
  for (size_t i = 0; i < periodic.calls.size(); ++i)
    EXPECT_EQ(periodic.calls[i].second, 2 * (i + 1)) << "call " << i;
  ASSERT_EQ(once.calls.size(), 1u);
  EXPECT_EQ(once.calls[0].second, 7u);
  // The one-shot is gone after its single call at 7 ms, so killing it again finds nothing.
  EXPECT_EQ(timeKillEvent(o), MMSYSERR_INVALPARAM) << "a one-shot timer ends after its call";
  EXPECT_EQ(timeKillEvent(p), MMSYSERR_NOERROR);
  // After a successful kill, further time brings no more calls.
  vsCeMm_advance(10);
  EXPECT_EQ(periodic.calls.size(), 50u);
}

TEST_F(MmTimerTest, AdvancesInSmallStepsGiveTheSameCalls) {
  Fired fired;
  const UINT id = timeSetEvent(5, 1, lRecord, reinterpret_cast<DWORD_PTR>(&fired), TIME_PERIODIC);
  // 33 steps of 3 ms reach 99 ms; the calls match one large advance.
  for (int i = 0; i < 33; ++i) vsCeMm_advance(3);
  EXPECT_EQ(fired.calls.size(), 19u);  // 5, 10, ... 95 within 99 ms
  EXPECT_EQ(timeKillEvent(id), MMSYSERR_NOERROR);
}

TEST_F(MmTimerTest, TimersRunInDeadlineOrder) {
  Fired fired;
  const UINT slow = timeSetEvent(3, 1, lRecord, reinterpret_cast<DWORD_PTR>(&fired), TIME_PERIODIC);
  const UINT fast = timeSetEvent(2, 1, lRecord, reinterpret_cast<DWORD_PTR>(&fired), TIME_PERIODIC);
  vsCeMm_advance(6);
  // slow was created before fast, so at their shared 6 ms deadline slow runs first.
  std::vector<std::pair<UINT, DWORD>> expected = {{fast, 2}, {slow, 3}, {fast, 4}, {slow, 6}, {fast, 6}};
  // Equal deadlines: the earlier timer first.
  EXPECT_EQ(fired.calls, expected);
  timeKillEvent(slow);
  timeKillEvent(fast);
}

TEST_F(MmTimerTest, KillFromItsOwnCallbackAndFromOutside) {
  Fired self;
  self.killAfter = 3;
  timeSetEvent(1, 1, lRecord, reinterpret_cast<DWORD_PTR>(&self), TIME_PERIODIC);
  // With a 1 ms period, the third call at 3 ms kills the timer, so the remaining 7 ms add nothing.
  vsCeMm_advance(10);
  EXPECT_EQ(self.calls.size(), 3u);
  EXPECT_EQ(self.killResult, MMSYSERR_NOERROR);

  Fired other;
  const UINT id = timeSetEvent(4, 1, lRecord, reinterpret_cast<DWORD_PTR>(&other), TIME_PERIODIC);
  // A 4 ms period over 9 ms fires at 4 and 8; the second kill finds the id gone, and later time
  // adds nothing.
  vsCeMm_advance(9);
  EXPECT_EQ(timeKillEvent(id), MMSYSERR_NOERROR);
  EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM);
  vsCeMm_advance(20);
  EXPECT_EQ(other.calls.size(), 2u);
}

TEST_F(MmTimerTest, InvalidArgumentsAndPeriods) {
  Fired fired;
  // A zero delay and a null callback both give id 0.
  EXPECT_EQ(timeSetEvent(0, 1, lRecord, reinterpret_cast<DWORD_PTR>(&fired), TIME_PERIODIC), 0u);
  EXPECT_EQ(timeSetEvent(5, 1, nullptr, 0, TIME_PERIODIC), 0u);
  EXPECT_EQ(timeKillEvent(12345), MMSYSERR_INVALPARAM);
  EXPECT_EQ(timeBeginPeriod(1), TIMERR_NOERROR);
  EXPECT_EQ(timeBeginPeriod(1), TIMERR_NOERROR);
  // Begins are counted; each end takes one back, and an end at count zero fails.
  EXPECT_EQ(vsCeMmTimer_periodCount(), 2);
  EXPECT_EQ(timeEndPeriod(1), TIMERR_NOERROR);
  EXPECT_EQ(timeEndPeriod(1), TIMERR_NOERROR);
  EXPECT_EQ(timeEndPeriod(1), TIMERR_NOCANDO) << "more ends than begins";
  TIMECAPS caps{};
  ASSERT_EQ(timeGetDevCaps(&caps, sizeof caps), TIMERR_NOERROR);
  EXPECT_EQ(caps.wPeriodMin, 1u);
  EXPECT_EQ(caps.wPeriodMax, 1000000u);
}

}  // namespace
