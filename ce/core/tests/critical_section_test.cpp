/*
 * Tests that a CRITICAL_SECTION keeps other threads out and lets its owner enter again. Threads
 * and events come from the CE layer. Each worker signals its own manual-reset event when it is
 * done, and the main thread waits on those events before it reads the shared state. The main
 * thread then closes every handle and deletes the section.
 */
#include "ce/core/critical_section.h"

#include <gtest/gtest.h>

#include "ce/core/event.h"
#include "ce/core/kernel_object.h"
#include "ce/core/thread.h"

namespace critical_section_test {

namespace {

// The state the threads share. counter is read and written only inside the section.
struct Shared {
  CRITICAL_SECTION section;
  long counter = 0;
  HANDLE entered = nullptr;
};

constexpr int kThreads = 4;
constexpr int kRounds = 20000;

struct Worker {
  Shared* shared;
  HANDLE done;
};

DWORD increment(LPVOID arg) {
  auto* w = static_cast<Worker*>(arg);
  for (int i = 0; i < kRounds; ++i) {
    EnterCriticalSection(&w->shared->section);
    // This is a read then a separate write, so without exclusion concurrent increments would be
    // lost. The total must come to 4 × 20000 = 80000.
    w->shared->counter = w->shared->counter + 1;
    LeaveCriticalSection(&w->shared->section);
  }
  SetEvent(w->done);
  return 0;
}

DWORD enterOnce(LPVOID arg) {
  auto* s = static_cast<Shared*>(arg);
  EnterCriticalSection(&s->section);
  s->counter = 1;
  LeaveCriticalSection(&s->section);
  SetEvent(s->entered);
  return 0;
}

TEST(CeCriticalSection, ExcludesOtherThreads) {
  Shared s;
  InitializeCriticalSection(&s.section);
  Worker workers[kThreads];
  HANDLE threads[kThreads];
  for (int i = 0; i < kThreads; ++i)
    workers[i] = {&s, CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  for (int i = 0; i < kThreads; ++i) {
    threads[i] = CreateThread(nullptr, 0, increment, &workers[i], 0, nullptr);
    ASSERT_NE(threads[i], nullptr);
  }
  for (int i = 0; i < kThreads; ++i)
    ASSERT_EQ(WaitForSingleObject(workers[i].done, 60000), WAIT_OBJECT_0);
  EXPECT_EQ(s.counter, long{kThreads} * kRounds);
  for (int i = 0; i < kThreads; ++i) {
    CloseHandle(threads[i]);
    CloseHandle(workers[i].done);
  }
  DeleteCriticalSection(&s.section);
}

TEST(CeCriticalSection, OwnerMayEnterAgainAndOthersWaitForTheLastLeave) {
  Shared s;
  InitializeCriticalSection(&s.section);
  s.entered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // Entered twice by the same thread, so two leaves are needed before another thread can get in.
  EnterCriticalSection(&s.section);
  EnterCriticalSection(&s.section);
  HANDLE t = CreateThread(nullptr, 0, enterOnce, &s, 0, nullptr);
  ASSERT_NE(t, nullptr);
  // After this first leave the section is still owned once, so the new thread must still be
  // blocked.
  LeaveCriticalSection(&s.section);
  // A zero timeout only polls the event: enterOnce has not yet set it.
  EXPECT_EQ(WaitForSingleObject(s.entered, 0), WAIT_TIMEOUT);
  EXPECT_EQ(s.counter, 0);
  // The last leave frees the section, so enterOnce can enter, write 1 and signal.
  LeaveCriticalSection(&s.section);
  ASSERT_EQ(WaitForSingleObject(s.entered, 30000), WAIT_OBJECT_0);
  // The counter is read inside the section, the same way it was written.
  EnterCriticalSection(&s.section);
  EXPECT_EQ(s.counter, 1);
  LeaveCriticalSection(&s.section);
  CloseHandle(t);
  CloseHandle(s.entered);
  DeleteCriticalSection(&s.section);
}

}  // namespace

}  // namespace critical_section_test
