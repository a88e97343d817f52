// Clocks (see clock.h).
#include "ce/core/clock.h"

#include <time.h>

#include <atomic>

#include "ce/core/systime.h"

namespace {

std::atomic<DWORD (*)()> gTickSource{nullptr};
std::atomic<int64_t (*)()> gPerformanceCounterSource{nullptr};

constexpr int64_t kPerformanceFrequency = 1000000;

}  // namespace

DWORD GetTickCount() {
  if (DWORD (*source)() = gTickSource.load())
    return source();
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  // tv_nsec lies below 10^9: a 32-bit division (a 64-bit one is a long
  // library call on ARM, and the VM asks the tick count at every counted
  // call of a method that waits for its compilation).
  const uint64_t ms = static_cast<uint64_t>(t.tv_sec) * 1000u + static_cast<uint32_t>(t.tv_nsec) / 1000000u;
  return static_cast<DWORD>(ms);
}

DWORD timeGetTime() { return GetTickCount(); }

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (int64_t (*source)() = gPerformanceCounterSource.load()) {
    count->QuadPart = source();
    return TRUE;
  }
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  count->QuadPart = static_cast<int64_t>(t.tv_sec) * kPerformanceFrequency + t.tv_nsec / 1000;
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  frequency->QuadPart = kPerformanceFrequency;
  return TRUE;
}

// From the file time, not gmtime_r: glibc's first gmtime_r loads the local
// time zone (reads /etc/localtime), which a UTC reading never needs.
void GetSystemTime(SYSTEMTIME* time) {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  FileTimeToSystemTime(&now, time);
}

void vsCeClock_setTickSource(DWORD (*source)()) { gTickSource.store(source); }

void vsCeClock_setPerformanceCounterSource(int64_t (*source)()) { gPerformanceCounterSource.store(source); }
