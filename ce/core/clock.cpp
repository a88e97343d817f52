// Clocks (see clock.h).
#include "ce/core/clock.h"

#include <time.h>

#include <atomic>

#include "ce/core/systime.h"

namespace {

std::atomic<DWORD (*)()> gTickSource{nullptr};

}  // namespace

DWORD GetTickCount() {
  if (DWORD (*source)() = gTickSource.load())
    return source();
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  const uint64_t ms = static_cast<uint64_t>(t.tv_sec) * 1000u + static_cast<uint64_t>(t.tv_nsec) / 1000000u;
  return static_cast<DWORD>(ms);
}

DWORD timeGetTime() { return GetTickCount(); }

// From the file time, not gmtime_r: glibc's first gmtime_r loads the local
// time zone (reads /etc/localtime), which a UTC reading never needs.
void GetSystemTime(SYSTEMTIME* time) {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  FileTimeToSystemTime(&now, time);
}

void vsCeClock_setTickSource(DWORD (*source)()) { gTickSource.store(source); }
