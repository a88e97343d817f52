// The time-zone table of the class library: 320 rows of 16 bytes, fixed in
// the program, and the pool of their IDs (NUL-terminated ASCII strings).
// Both are written by tools/timezones/TimeZoneRows.java into
// time_zone_rows.cpp; a build check compares that file with a fresh run.
//
//   VsTimeZoneRow (16 bytes)
//   +0  u16 offset of the ID in kVsTimeZoneIdPool
//   +2  i16 rawOffset   +4 i16 startTime   +6 i16 endTime   +8 i16 dstSavings
//       (minutes)
//   +10 i8 startMonth, startDay, startDayOfWeek, endMonth, endDay,
//       endDayOfWeek (the rule encoding of java.util.SimpleTimeZone: month
//       0-based; a negative day or day of week selects the last-weekday or
//       weekday-on-or-after forms)
//
// A zone without daylight time has every rule field 0.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int32_t kVsTimeZoneRowCount = 320;

struct VsTimeZoneRow {
  uint16_t idOffset;
  int16_t rawOffset;
  int16_t startTime;
  int16_t endTime;
  int16_t dstSavings;
  int8_t startMonth;
  int8_t startDay;
  int8_t startDayOfWeek;
  int8_t endMonth;
  int8_t endDay;
  int8_t endDayOfWeek;
};
static_assert(sizeof(VsTimeZoneRow) == 16 && offsetof(VsTimeZoneRow, dstSavings) == 8 &&
              offsetof(VsTimeZoneRow, startMonth) == 10 && offsetof(VsTimeZoneRow, endDayOfWeek) == 15);

extern const char kVsTimeZoneIdPool[];
extern const VsTimeZoneRow kVsTimeZoneRows[kVsTimeZoneRowCount];
