/*
 * Tests the CE clocks: each source hook replaces its clock and null restores the monotonic
 * reading; the performance counter agrees with GetTickCount in microseconds; and GetSystemTime
 * matches the realtime clock in UTC. The hooks are global, so each hook test sets its source back
 * to null before it ends.
 */
#include "ce/core/clock.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

// 16 ms short of the 32-bit wrap.
DWORD fixedTick() { return 0xFFFFFFF0u; }

TEST(CeClock, TickSourceHookReplacesAndRestoresTheClock) {
  vsCeClock_setTickSource(fixedTick);
  EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
  EXPECT_EQ(timeGetTime(), 0xFFFFFFF0u);
  vsCeClock_setTickSource(nullptr);
  const DWORD a = GetTickCount();
  const DWORD b = GetTickCount();
  // Unsigned subtraction gives the elapsed time even across the wrap, for example b = 5 after a =
  // 0xFFFFFFFE gives 7.
  EXPECT_LT(static_cast<DWORD>(b - a), 1000u);  // monotonic, modulo the wrap
}

// A negative value, so the test can check both halves of the union.
int64_t fixedCounter() { return -5; }

TEST(CeClock, PerformanceCounterIsTheTickClockInMicroseconds) {
  LARGE_INTEGER frequency{};
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  EXPECT_EQ(frequency.QuadPart, 1000000);
  const DWORD before = GetTickCount();
  LARGE_INTEGER first{}, second{};
  ASSERT_TRUE(QueryPerformanceCounter(&first));
  ASSERT_TRUE(QueryPerformanceCounter(&second));
  const DWORD after = GetTickCount();
  EXPECT_LE(first.QuadPart, second.QuadPart);
  // Between the two tick readings, modulo the tick count's wrap.
  const DWORD ms = static_cast<DWORD>(first.QuadPart / 1000);
  // Both differences are taken from before and are unsigned, so this checks that ms lies within
  // [before, after] even across a wrap. For example, before = 0xFFFFFFFE, after = 1 and ms = 0
  // give 2 ≤ 3.
  EXPECT_LE(static_cast<DWORD>(ms - before), static_cast<DWORD>(after - before))
      << "counter " << first.QuadPart << " us, ticks " << before << ".." << after << " ms";
}

TEST(CeClock, PerformanceCounterSourceHookReplacesAndRestoresTheCounter) {
  vsCeClock_setPerformanceCounterSource(fixedCounter);
  LARGE_INTEGER count{};
  ASSERT_TRUE(QueryPerformanceCounter(&count));
  EXPECT_EQ(count.QuadPart, -5);
  // Two's complement: -5 has low half 0xFFFFFFFB and a high half of all ones, which is -1.
  EXPECT_EQ(count.LowPart, 0xFFFFFFFBu);
  EXPECT_EQ(count.HighPart, -1);
  vsCeClock_setPerformanceCounterSource(nullptr);
  ASSERT_TRUE(QueryPerformanceCounter(&count));
  EXPECT_GT(count.QuadPart, 0);
}

// time() may read a coarser clock than the one GetSystemTime reads, and so
// lag it by a tick at a second's turn; compare with the same clock.
time_t realtimeSeconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec;
}

TEST(CeClock, SystemTimeIsUtcNow) {
  const time_t before = realtimeSeconds();
  SYSTEMTIME st;
  GetSystemTime(&st);
  const time_t after = realtimeSeconds();
  tm parts{};
  parts.tm_year = st.wYear - 1900;
  parts.tm_mon = st.wMonth - 1;
  parts.tm_mday = st.wDay;
  parts.tm_hour = st.wHour;
  parts.tm_min = st.wMinute;
  parts.tm_sec = st.wSecond;
  // timegm reads the fields as UTC and fills in tm_wday. Milliseconds are dropped, so the whole
  // second must fall between the two readings.
  const time_t seen = timegm(&parts);
  EXPECT_GE(seen, before);
  EXPECT_LE(seen, after);
  EXPECT_EQ(st.wDayOfWeek, parts.tm_wday);
  EXPECT_LT(st.wMilliseconds, 1000);
}

}  // namespace
