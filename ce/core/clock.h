// Clocks of the CE layer: GetTickCount, timeGetTime, the performance
// counter and GetSystemTime.
//
// GetTickCount is the 32-bit millisecond count of the monotonic clock; it
// wraps every 2^32 ms (49.7 days) like CE's. Tests replace its source with
// vsCeClock_setTickSource to drive readings across the wrap.
// QueryPerformanceCounter is the same monotonic clock in microseconds, 64
// bits wide, at QueryPerformanceFrequency 1,000,000; tests replace its
// source with vsCeClock_setPerformanceCounterSource. Both sources are
// separate: moving one leaves the other as it reads.
#pragma once

#include "ce/core/windows_types.h"

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;      // 1..12
  WORD wDayOfWeek;  // 0 = Sunday
  WORD wDay;        // 1..31
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};

// A signed 64-bit count in two 32-bit halves.
union LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  };
  int64_t QuadPart;
};

DWORD GetTickCount();

// The multimedia clock: GetTickCount's, source included.
DWORD timeGetTime();

// The monotonic clock in microseconds; TRUE.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
// The counter's ticks per second (1,000,000); TRUE.
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

// The current time in UTC.
void GetSystemTime(SYSTEMTIME* time);

// Makes GetTickCount return source() from now on; null restores the
// monotonic clock.
void vsCeClock_setTickSource(DWORD (*source)());

// Makes QueryPerformanceCounter return source() from now on; null restores
// the monotonic clock.
void vsCeClock_setPerformanceCounterSource(int64_t (*source)());
