#include "ce/core/thread.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <time.h>

#include <cstdint>
#include <cstdlib>
#include <set>

#include "ce/base/lasterror.h"
#include "ce/core/event.h"
#include "ce/core/kernel_object.h"

namespace {

struct Probe {
  HANDLE done;
  HANDLE release;  // null: finish at once
  DWORD seenId;
  uintptr_t localAddress;
  int parameterCheck;
};

DWORD probe(LPVOID arg) {
  auto* p = static_cast<Probe*>(arg);
  int local = 0;
  p->localAddress = reinterpret_cast<uintptr_t>(&local);
  p->seenId = GetCurrentThreadId();
  p->parameterCheck = 42;
  if (p->release != nullptr)
    WaitForSingleObject(p->release, INFINITE);
  SetEvent(p->done);
  return 0;
}

TEST(CeThread, RunsOnALowStackWithItsOwnId) {
  Probe p{CreateEventW(nullptr, TRUE, FALSE, nullptr), nullptr, 0, 0, 0};
  DWORD id = 0;
  HANDLE t = CreateThread(nullptr, 10240, probe, &p, 0, &id);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(WaitForSingleObject(p.done, 30000), WAIT_OBJECT_0);
  EXPECT_EQ(p.parameterCheck, 42);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(p.seenId, id);
  EXPECT_NE(GetCurrentThreadId(), id);
  EXPECT_EQ(GetCurrentThreadId(), GetCurrentThreadId());
  EXPECT_LE(p.localAddress, 0xFFFFFFFFu);
  EXPECT_TRUE(CloseHandle(t));
  CloseHandle(p.done);
}

DWORD renewAndReport(LPVOID arg) {
  auto* p = static_cast<Probe*>(arg);
  vsCeThread_renewCurrent();
  p->seenId = GetCurrentThreadId();
  SetEvent(p->done);
  return 0;
}

TEST(CeThread, RenewingGivesAForeignThreadANewIdAndNoErrorAndACreatedOneKeepsItsId) {
  // This thread was not made by CreateThread: a new id, kept until renewed,
  // and no last error.
  const DWORD first = GetCurrentThreadId();
  SetLastError(ERROR_INVALID_PARAMETER);
  vsCeThread_renewCurrent();
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  const DWORD second = GetCurrentThreadId();
  EXPECT_NE(second, first);
  EXPECT_EQ(GetCurrentThreadId(), second);
  // A CreateThread thread that renews still answers the id it was created with.
  Probe p{CreateEventW(nullptr, TRUE, FALSE, nullptr), nullptr, 0, 0, 0};
  DWORD id = 0;
  HANDLE t = CreateThread(nullptr, 10240, renewAndReport, &p, 0, &id);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(WaitForSingleObject(p.done, 30000), WAIT_OBJECT_0);
  EXPECT_EQ(p.seenId, id);
  EXPECT_TRUE(CloseHandle(t));
  CloseHandle(p.done);
}

TEST(CeThread, SmallStacksAreRaised) {
  EXPECT_EQ(vsCeThread_stackBytes(10240), kMinThreadStack);
  EXPECT_EQ(vsCeThread_stackBytes(0), kMinThreadStack);
  EXPECT_EQ(vsCeThread_stackBytes(4u << 20), size_t{4} << 20);
}

TEST(CeThread, PriorityIsKeptExactly) {
  Probe p{CreateEventW(nullptr, TRUE, FALSE, nullptr), CreateEventW(nullptr, TRUE, FALSE, nullptr),
          0, 0, 0};
  HANDLE t = CreateThread(nullptr, 0, probe, &p, 0, nullptr);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(GetThreadPriority(t), THREAD_PRIORITY_NORMAL);
  for (int priority = THREAD_PRIORITY_TIME_CRITICAL; priority <= THREAD_PRIORITY_IDLE; ++priority) {
    EXPECT_TRUE(SetThreadPriority(t, priority));
    EXPECT_EQ(GetThreadPriority(t), priority);
  }
  EXPECT_FALSE(SetThreadPriority(t, -1));
  EXPECT_FALSE(SetThreadPriority(t, 8));
  EXPECT_EQ(GetThreadPriority(t), THREAD_PRIORITY_IDLE);
  EXPECT_EQ(GetThreadPriority(nullptr), THREAD_PRIORITY_ERROR_RETURN);
  // Closing the handle while the thread still runs: the thread frees itself
  // later through the next CreateThread or CloseHandle.
  EXPECT_TRUE(CloseHandle(t));
  SetEvent(p.release);
  ASSERT_EQ(WaitForSingleObject(p.done, 30000), WAIT_OBJECT_0);
  Probe q{CreateEventW(nullptr, TRUE, FALSE, nullptr), nullptr, 0, 0, 0};
  HANDLE u = CreateThread(nullptr, 0, probe, &q, 0, nullptr);
  ASSERT_EQ(WaitForSingleObject(q.done, 30000), WAIT_OBJECT_0);
  CloseHandle(u);
  CloseHandle(p.done);
  CloseHandle(p.release);
  CloseHandle(q.done);
}

// The ids of this process's host threads.
std::set<long> hostThreads() {
  std::set<long> ids;
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (const dirent* entry = readdir(tasks))
      if (entry->d_name[0] != '.')
        ids.insert(strtol(entry->d_name, nullptr, 10));
    closedir(tasks);
  }
  return ids;
}

// How many descriptors this process has open.
int openDescriptors() {
  int n = 0;
  if (DIR* fds = opendir("/proc/self/fd")) {
    while (const dirent* entry = readdir(fds))
      n += entry->d_name[0] != '.';
    closedir(fds);
  }
  return n;
}

// How many host threads run now that did not run at `before`. Threads of
// earlier tests may still be leaving (slowly under an emulator): they only
// drop out, so they cannot be counted as new.
int newHostThreads(const std::set<long>& before) {
  int n = 0;
  for (long id : hostThreads())
    n += before.count(id) == 0;
  return n;
}

// A thread created suspended has no host thread (nor the descriptor that
// goes with one) until the resume that lets it run; one terminated before
// that never gets one.
TEST(CeThread, CreatedSuspendedTakesItsHostThreadAtTheResume) {
  const std::set<long> before = hostThreads();
  ASSERT_FALSE(before.empty());
  Probe p{CreateEventW(nullptr, TRUE, FALSE, nullptr), CreateEventW(nullptr, TRUE, FALSE, nullptr),
          0, 0, 0};
  Probe q{CreateEventW(nullptr, TRUE, FALSE, nullptr), nullptr, 0, 0, 0};
  // Threads of earlier tests that CreateThread joins close theirs: at most.
  const int descriptors = openDescriptors();
  DWORD id = 0;
  HANDLE resumed = CreateThread(nullptr, 0, probe, &p, CREATE_SUSPENDED, &id);
  HANDLE terminated = CreateThread(nullptr, 0, probe, &q, CREATE_SUSPENDED, nullptr);
  ASSERT_NE(resumed, nullptr);
  ASSERT_NE(terminated, nullptr);
  EXPECT_EQ(newHostThreads(before), 0) << "created suspended";
  EXPECT_LE(openDescriptors(), descriptors) << "created suspended";
  EXPECT_EQ(SuspendThread(resumed), 1u);
  EXPECT_EQ(ResumeThread(resumed), 2u);
  EXPECT_EQ(newHostThreads(before), 0) << "still suspended once";
  EXPECT_TRUE(TerminateThread(terminated, 5));
  EXPECT_EQ(WaitForSingleObject(terminated, 0), WAIT_OBJECT_0) << "ended at once";
  EXPECT_EQ(ResumeThread(resumed), 1u);
  EXPECT_EQ(newHostThreads(before), 1) << "resumed, waiting in its function";
  EXPECT_EQ(ResumeThread(terminated), 1u);
  EXPECT_EQ(newHostThreads(before), 1) << "a resumed thread that has ended gets none";
  SetEvent(p.release);
  ASSERT_EQ(WaitForSingleObject(resumed, 30000), WAIT_OBJECT_0);
  EXPECT_EQ(p.seenId, id);
  EXPECT_EQ(q.parameterCheck, 0) << "the terminated thread never ran";
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(terminated, &code));
  EXPECT_EQ(code, 5u);
  CloseHandle(resumed);
  CloseHandle(terminated);
  CloseHandle(p.done);
  CloseHandle(p.release);
  CloseHandle(q.done);
}

TEST(CeThread, UnknownCreationFlagsAndMissingStartAreRefused) {
  EXPECT_EQ(CreateThread(nullptr, 0, probe, nullptr, 2, nullptr), nullptr);
  EXPECT_EQ(CreateThread(nullptr, 0, probe, nullptr, CREATE_SUSPENDED | 0x100, nullptr), nullptr);
  EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
}

TEST(CeThread, SleepLastsAtLeastItsLength) {
  timespec a, b;
  clock_gettime(CLOCK_MONOTONIC, &a);
  Sleep(20);
  clock_gettime(CLOCK_MONOTONIC, &b);
  const long long ms = (b.tv_sec - a.tv_sec) * 1000LL + (b.tv_nsec - a.tv_nsec) / 1000000LL;
  EXPECT_GE(ms, 20);
}

}  // namespace
