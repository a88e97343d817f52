// Waits on several objects, thread exit codes, suspension and termination at
// suspension points, mutexes (abandoned ones, device-wide names through the
// hook) and process handles. Each case runs its own threads and ends
// them; no case waits a fixed time for another thread to get somewhere.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "ce/base/lasterror.h"
#include "ce/core/event.h"
#include "ce/core/mutex.h"
#include "ce/core/process_handle.h"
#include "ce/core/thread.h"
#include "ce/core/wait.h"

namespace kernel_objects_test {

namespace {

// Timeout in milliseconds for waits that are expected to end. It runs out only when the awaited
// thread or event never comes, so a broken case fails instead of hanging.
constexpr DWORD kLong = 30000;

// --- WaitForMultipleObjects ---------------------------------------------

struct MultiCase {
  const char* name;
  bool set[3];        // which of the three events are set before the wait
  BOOL manual[3];     // manual-reset events
  DWORD result;       // of the wait
  bool setAfter[3];   // state of each event after the wait (polled with 0)
};

// Each row makes three fresh events and polls them in one any-of wait, then polls each alone to
// see which signal the wait used up. For example, in "manual winner stays set", manual event 0
// wins and stays set, and auto-reset event 1 also stays set because it was not the winner.
TEST(CeKernelObjects, WaitForMultipleObjectsTable) {
  const MultiCase cases[] = {
      {"none set", {false, false, false}, {FALSE, FALSE, FALSE}, WAIT_TIMEOUT, {false, false, false}},
      {"lowest wins", {false, true, true}, {FALSE, FALSE, FALSE}, WAIT_OBJECT_0 + 1,
       {false, false, true}},
      {"auto-reset past the winner stays set", {true, false, true}, {FALSE, FALSE, FALSE},
       WAIT_OBJECT_0, {false, false, true}},
      {"manual winner stays set", {true, true, false}, {TRUE, FALSE, FALSE}, WAIT_OBJECT_0,
       {true, true, false}},
      {"last only", {false, false, true}, {TRUE, TRUE, FALSE}, WAIT_OBJECT_0 + 2,
       {false, false, false}},
  };
  for (const MultiCase& c : cases) {
    SCOPED_TRACE(c.name);
    HANDLE events[3];
    for (int i = 0; i < 3; ++i)
      events[i] = CreateEventW(nullptr, c.manual[i], c.set[i] ? TRUE : FALSE, nullptr);
    // A zero timeout with no other thread involved means the result depends only on the states
    // given at creation.
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), c.result);
    for (int i = 0; i < 3; ++i) {
      // Polling a set auto-reset event consumes it, so each event is polled exactly once, just
      // before its handle is closed.
      EXPECT_EQ(WaitForSingleObject(events[i], 0) == WAIT_OBJECT_0, c.setAfter[i]) << "event " << i;
      CloseHandle(events[i]);
    }
  }
}

// Every refused call must return WAIT_FAILED and set the listed last error. The final call shows
// that the largest allowed count is accepted.
TEST(CeKernelObjects, WaitForMultipleObjectsRefusals) {
  HANDLE e = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  // All slots hold the same signalled manual-reset event, so any accepted wait succeeds at once
  // and only the argument checks can make it fail.
  HANDLE many[MAXIMUM_WAIT_OBJECTS + 1];
  for (HANDLE& h : many)
    h = e;
  struct Refusal {
    const char* name;
    DWORD count;
    const HANDLE* handles;
    BOOL waitAll;
    DWORD error;
  };
  // The second entry is the address of a stack array rather than an object handle, so the wait
  // must reject it as an invalid handle.
  HANDLE withBad[2] = {e, reinterpret_cast<HANDLE>(&many)};
  const Refusal cases[] = {
      {"wait all", 1, many, TRUE, ERROR_INVALID_PARAMETER},
      {"no handles", 0, many, FALSE, ERROR_INVALID_PARAMETER},
      {"65 handles", MAXIMUM_WAIT_OBJECTS + 1, many, FALSE, ERROR_INVALID_PARAMETER},
      {"foreign handle", 2, withBad, FALSE, ERROR_INVALID_HANDLE},
  };
  for (const Refusal& c : cases) {
    // Cleared first so that an error left by an earlier case cannot pass for this one.
    SetLastError(0);
    EXPECT_EQ(WaitForMultipleObjects(c.count, c.handles, c.waitAll, 0), WAIT_FAILED) << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
  }
  // A manual-reset event is not consumed by a wait, so the same handle repeated up to the limit is
  // still signalled and index 0 wins.
  EXPECT_EQ(WaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS, many, FALSE, 0), WAIT_OBJECT_0);
  CloseHandle(e);
}

// --- threads ----------------------------------------------------------------

struct Worker {
  // Stays 0 for a thread that never ran its routine and becomes 1 once the routine is entered.
  std::atomic<int> runs{0};
  // Manual reset, so a test that waits on it after it was set still passes. Tests wait on it
  // before suspending or terminating the worker.
  HANDLE entered = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // set before blocking
  // Auto-reset, so one SetEvent lets exactly one wait through.
  HANDLE go = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  // Raised only when the wait on go succeeds, so it stays 0 for a thread terminated or held
  // suspended inside that wait.
  std::atomic<int> passedWait{0};
  DWORD code = 0;
  ~Worker() {
    CloseHandle(entered);
    CloseHandle(go);
  }
};

DWORD countAndReturn(LPVOID arg) {
  auto* w = static_cast<Worker*>(arg);
  w->runs.fetch_add(1);
  return w->code;
}

DWORD waitForGo(LPVOID arg) {
  auto* w = static_cast<Worker*>(arg);
  w->runs.fetch_add(1);
  SetEvent(w->entered);
  if (WaitForSingleObject(w->go, INFINITE) == WAIT_OBJECT_0)
    w->passedWait.fetch_add(1);
  return w->code;
}

// For a CreateThread thread, Sleep(INFINITE) wakes only on a termination request, so
// TerminateThread is the only way out.
DWORD sleepForever(LPVOID arg) {
  auto* w = static_cast<Worker*>(arg);
  w->runs.fetch_add(1);
  SetEvent(w->entered);
  Sleep(INFINITE);
  return 1;
}

// ExitThread ends the host thread through pthread_exit, so no return statement follows it.
DWORD exitEarly(LPVOID arg) {
  auto* w = static_cast<Worker*>(arg);
  w->runs.fetch_add(1);
  ExitThread(w->code);
}

// Records a failure but still returns, giving 0 if the call failed.
DWORD exitCodeOf(HANDLE thread) {
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  return code;
}

TEST(CeKernelObjects, ThreadHandleIsSignalledWithItsCode) {
  struct Case {
    const char* name;
    LPTHREAD_START_ROUTINE start;
    DWORD code;
  };
  const Case cases[] = {{"return", waitForGo, 7}, {"ExitThread", exitEarly, 0xCAFE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Worker w;
    w.code = c.code;
    // Created suspended so that STILL_ACTIVE and the unsignalled handle can be checked before the
    // routine can run.
    HANDLE t = CreateThread(nullptr, 0, c.start, &w, CREATE_SUSPENDED, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(exitCodeOf(t), STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_TIMEOUT);
    ResumeThread(t);
    // exitEarly never waits on go, so in that case setting it only leaves it set until the Worker
    // closes it.
    SetEvent(w.go);
    ASSERT_EQ(WaitForSingleObject(t, kLong), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_OBJECT_0) << "a thread handle stays signalled";
    EXPECT_EQ(exitCodeOf(t), c.code);
    EXPECT_EQ(w.runs.load(), 1);
    EXPECT_TRUE(CloseHandle(t));
  }
}

TEST(CeKernelObjects, SuspendedStartAndCounts) {
  Worker w;
  w.code = 3;
  HANDLE t = CreateThread(nullptr, 0, countAndReturn, &w, CREATE_SUSPENDED, nullptr);
  ASSERT_NE(t, nullptr);
  // The count starts at 1 for a thread created suspended, and each call returns the count before
  // its change: 1 and 2 here, then 3 and 2 from the resumes.
  EXPECT_EQ(SuspendThread(t), 1u);
  EXPECT_EQ(SuspendThread(t), 2u);
  EXPECT_EQ(ResumeThread(t), 3u);
  EXPECT_EQ(ResumeThread(t), 2u);
  // Still suspended once: the thread cannot have run, and its handle is not
  // signalled within a wait that would see its end.
  EXPECT_EQ(WaitForSingleObject(t, 50), WAIT_TIMEOUT);
  EXPECT_EQ(w.runs.load(), 0);
  // Returning 1 means this resume brings the count to zero, which is when the host thread starts.
  EXPECT_EQ(ResumeThread(t), 1u);
  ASSERT_EQ(WaitForSingleObject(t, kLong), WAIT_OBJECT_0);
  EXPECT_EQ(w.runs.load(), 1);
  // An ended thread has count 0, so there is nothing to lower; the call returns 0 without failing.
  EXPECT_EQ(ResumeThread(t), 0u);
  EXPECT_EQ(exitCodeOf(t), 3u);
  CloseHandle(t);
  // A null handle is not a thread object, so both calls fail.
  EXPECT_EQ(SuspendThread(nullptr), kSuspendCountFailed);
  EXPECT_EQ(ResumeThread(nullptr), kSuspendCountFailed);
}

TEST(CeKernelObjects, ThreadSuspendedInAWaitStaysAfterTheSignal) {
  Worker w;
  w.code = 11;
  HANDLE t = CreateThread(nullptr, 0, waitForGo, &w, 0, nullptr);
  ASSERT_NE(t, nullptr);
  // Waits until the worker has set entered, so the worker is at or entering its wait on go when it
  // is suspended.
  ASSERT_EQ(WaitForSingleObject(w.entered, kLong), WAIT_OBJECT_0);
  // Suspending another thread makes its interruption descriptor readable, which brings its blocked
  // wait to a suspension point.
  EXPECT_EQ(SuspendThread(t), 0u);
  SetEvent(w.go);
  // The thread would end right after its wait; suspended, it must not.
  EXPECT_EQ(WaitForSingleObject(t, 100), WAIT_TIMEOUT);
  EXPECT_EQ(w.passedWait.load(), 0);
  EXPECT_EQ(ResumeThread(t), 1u);
  ASSERT_EQ(WaitForSingleObject(t, kLong), WAIT_OBJECT_0);
  EXPECT_EQ(w.passedWait.load(), 1);
  EXPECT_EQ(exitCodeOf(t), 11u);
  CloseHandle(t);
}

TEST(CeKernelObjects, TerminateThreadAtItsSuspensionPoint) {
  struct Case {
    const char* name;
    LPTHREAD_START_ROUTINE start;
    DWORD flags;
    int runs;
  };
  const Case cases[] = {
      {"in Sleep(INFINITE)", sleepForever, 0, 1},
      {"in an endless wait", waitForGo, 0, 1},
      {"created suspended never runs", countAndReturn, CREATE_SUSPENDED, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Worker w;
    HANDLE t = CreateThread(nullptr, 0, c.start, &w, c.flags, nullptr);
    ASSERT_NE(t, nullptr);
    // Only threads that run ever set entered. Waiting on it for the created-suspended thread would
    // just run out after kLong.
    if (c.runs > 0) {
      ASSERT_EQ(WaitForSingleObject(w.entered, kLong), WAIT_OBJECT_0);
    }
    // A never-resumed thread is finished on the spot without a host thread. The others get a
    // request that they meet at their next suspension point.
    EXPECT_TRUE(TerminateThread(t, 0xDEAD));
    ASSERT_EQ(WaitForSingleObject(t, kLong), WAIT_OBJECT_0);
    EXPECT_EQ(exitCodeOf(t), 0xDEADu);
    EXPECT_EQ(w.runs.load(), c.runs);
    EXPECT_EQ(w.passedWait.load(), 0);
    // Terminating an ended thread still returns TRUE and keeps the first exit code.
    EXPECT_TRUE(TerminateThread(t, 1)) << "an ended thread";
    EXPECT_EQ(exitCodeOf(t), 0xDEADu);
    CloseHandle(t);
  }
}

// --- mutexes -------------------------------------------------------------------

struct MutexProbe {
  HANDLE mutex;
  DWORD waitResult;
  BOOL releaseResult;
  DWORD releaseError;
};

// Runs on a new thread, which cannot own the mutex. It first tries a release, then takes the mutex
// without waiting and gives it back at once, so ownership is unchanged when the probe ends.
DWORD tryMutexElsewhere(LPVOID arg) {
  auto* p = static_cast<MutexProbe*>(arg);
  SetLastError(0);
  p->releaseResult = ReleaseMutex(p->mutex);
  p->releaseError = GetLastError();
  p->waitResult = WaitForSingleObject(p->mutex, 0);
  if (p->waitResult == WAIT_OBJECT_0)
    ReleaseMutex(p->mutex);
  return 0;
}

MutexProbe probeFromAnotherThread(HANDLE mutex) {
  MutexProbe p{mutex, 0, TRUE, 0};
  HANDLE t = CreateThread(nullptr, 0, tryMutexElsewhere, &p, 0, nullptr);
  // Joining the probe thread also makes its writes to p visible before p is returned.
  EXPECT_EQ(WaitForSingleObject(t, kLong), WAIT_OBJECT_0);
  CloseHandle(t);
  return p;
}

TEST(CeKernelObjects, MutexRecursionAndOwnership) {
  // Created owned, with count 1; the wait just below raises it to 2, and the two releases bring it
  // back to 0.
  HANDLE m = CreateMutexW(nullptr, TRUE, nullptr);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0) << "the owner passes again";
  MutexProbe held = probeFromAnotherThread(m);
  EXPECT_FALSE(held.releaseResult);
  EXPECT_EQ(held.releaseError, ERROR_NOT_OWNER);
  EXPECT_EQ(held.waitResult, WAIT_TIMEOUT);
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_EQ(probeFromAnotherThread(m).waitResult, WAIT_TIMEOUT) << "owned once more";
  EXPECT_TRUE(ReleaseMutex(m));
  SetLastError(0);
  EXPECT_FALSE(ReleaseMutex(m)) << "released as often as taken";
  EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
  EXPECT_EQ(probeFromAnotherThread(m).waitResult, WAIT_OBJECT_0) << "free";
  EXPECT_TRUE(CloseHandle(m));
  SetLastError(0);
  EXPECT_FALSE(ReleaseMutex(nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(CeKernelObjects, NamedMutexExistsUntilItsLastHandle) {
  // Preset, so the test shows that creating a new name resets the last error instead of leaving it
  // as it was.
  SetLastError(ERROR_ALREADY_EXISTS);
  HANDLE first = CreateMutexW(nullptr, FALSE, u"SentrelClass");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  HANDLE second = CreateMutexW(nullptr, TRUE, u"SentrelClass");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  HANDLE other = CreateMutexW(nullptr, FALSE, u"sentrelclass");
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "names are compared exactly";
  EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);
  // The second handle names the object that the first handle just took, so another thread cannot
  // take it.
  EXPECT_EQ(probeFromAnotherThread(second).waitResult, WAIT_TIMEOUT) << "one object";
  EXPECT_TRUE(ReleaseMutex(second));
  EXPECT_TRUE(CloseHandle(first));
  EXPECT_TRUE(CloseHandle(second));
  HANDLE again = CreateMutexW(nullptr, FALSE, u"SentrelClass");
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "the name was freed";
  CloseHandle(again);
  CloseHandle(other);
}

// Ends owning the mutex twice without releasing it, so ending the thread abandons it.
DWORD takeAndEnd(LPVOID arg) {
  WaitForSingleObject(static_cast<HANDLE>(arg), 0);
  WaitForSingleObject(static_cast<HANDLE>(arg), 0);  // owned twice
  return 0;
}

TEST(CeKernelObjects, MutexOfAnEndedThreadIsAbandonedOnce) {
  HANDLE m = CreateMutexW(nullptr, FALSE, nullptr);
  HANDLE t = CreateThread(nullptr, 0, takeAndEnd, m, 0, nullptr);
  ASSERT_EQ(WaitForSingleObject(t, kLong), WAIT_OBJECT_0);
  CloseHandle(t);
  HANDLE other = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const HANDLE both[] = {other, m};
  // The event is unset, so the mutex at index 1 decides the result, and this thread becomes its
  // owner.
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_ABANDONED_0 + 1) << "its index, and now owned";
  EXPECT_TRUE(ReleaseMutex(m)) << "once, whatever the dead owner's count";
  EXPECT_EQ(probeFromAnotherThread(m).waitResult, WAIT_OBJECT_0) << "free, abandoned no more";
  CloseHandle(other);
  CloseHandle(m);
}

// A device with one other process holding "Held"; calls recorded.
std::vector<std::u16string> gNameCalls;

// Plays the device's name table, recording each call. "Held" reports that the name already exists
// elsewhere, "Full" reports a quota failure, and any other name is new.
DWORD fakeCreate(LPCWSTR name) {
  gNameCalls.push_back(u"create " + std::u16string(name));
  const std::u16string n = name;
  return n == u"Held" ? ERROR_ALREADY_EXISTS : n == u"Full" ? ERROR_NOT_ENOUGH_QUOTA : ERROR_SUCCESS;
}

void fakeClose(LPCWSTR name) { gNameCalls.push_back(u"close " + std::u16string(name)); }

TEST(CeKernelObjects, MutexNamesGoThroughTheDeviceHook) {
  // Static so the hook stays valid for as long as the mutex code holds its address.
  static const MutexNameHook hook{fakeCreate, fakeClose};
  gNameCalls.clear();
  vsCeMutex_setNameHook(&hook);
  HANDLE held = CreateMutexW(nullptr, FALSE, u"Held");
  EXPECT_NE(held, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS) << "held by another process";
  HANDLE mine = CreateMutexW(nullptr, FALSE, u"Mine");
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  HANDLE again = CreateMutexW(nullptr, FALSE, u"Mine");
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // The hook is still consulted (the record shows "create Mine" twice), but the handle returned is
  // the one already open.
  EXPECT_EQ(again, mine);
  EXPECT_EQ(CreateMutexW(nullptr, FALSE, u"Full"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_QUOTA);
  HANDLE unnamed = CreateMutexW(nullptr, FALSE, nullptr);
  CloseHandle(unnamed);
  CloseHandle(again);
  CloseHandle(mine);
  CloseHandle(held);
  // Cleared so that later tests do not reach the fake table.
  vsCeMutex_setNameHook(nullptr);
  // Each successful named create is matched by exactly one close, the refused "Full" gets none,
  // and the unnamed mutex never reaches the hook.
  const std::vector<std::u16string> expected{u"create Held", u"create Mine", u"create Mine", u"create Full",
                                             u"close Mine",  u"close Mine",  u"close Held"};
  EXPECT_EQ(gNameCalls, expected) << "every named handle once each way; unnamed ones never";
}

TEST(CeKernelObjects, ProcessHandleIsSignalledWithTheExitCode) {
  // The functions with the Locked suffix need the kernel lock held around them.
  vsCeKernel_lock();
  HANDLE a = vsCeProcess_openLocked(4242);
  HANDLE b = vsCeProcess_openLocked(4242);
  HANDLE other = vsCeProcess_openLocked(4343);
  vsCeKernel_unlock();
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(a, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(a, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  vsCeKernel_lock();
  // Marks process 4242 as exited with code 3, which signals both handles opened on it.
  vsCeProcess_exitedLocked(4242, 3);
  vsCeKernel_unlock();
  const HANDLE all[] = {other, b, a};
  // Process 4343 at index 0 is still running, so b at index 1 is the lowest signalled entry.
  EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_TRUE(GetExitCodeProcess(a, &code));
  EXPECT_EQ(code, 3u);
  EXPECT_EQ(WaitForSingleObject(other, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_FALSE(GetExitCodeProcess(nullptr, &code));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_TRUE(CloseHandle(a));
  EXPECT_TRUE(CloseHandle(b));
  EXPECT_TRUE(CloseHandle(other));
}

}  // namespace

}  // namespace kernel_objects_test
