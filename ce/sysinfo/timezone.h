// Time zones of the device: the zone table and GetTimeZoneInformation.
//
// The device's zone is HKLM "Time" "TimeZoneName" (REG_SZ, a standard-time
// name of the table) with "Bias" (REG_DWORD, minutes, UTC = local time +
// bias, standard time). `cedevice init` writes both from the host's zone;
// the device never changes them. Each row of the table gives the device's
// names of a zone and the tzdata zone its offsets come from.
#pragma once

#include <cstdint>

#include "ce/base/lasterror.h"
#include "ce/core/systime.h"
#include "ce/core/windows_types.h"

struct CeTimeZone {
  const char16_t* standardName;  // as the device names it, any length
  const char16_t* daylightName;
  const char* zone;  // the tzdata zone
};

inline constexpr uint32_t kCeTimeZoneCount = 73;
extern const CeTimeZone kCeTimeZones[kCeTimeZoneCount];

// The row whose standard name equals name (case-sensitive), or null.
const CeTimeZone* vsCeTimeZone_find(const char16_t* name);

struct TIME_ZONE_INFORMATION {
  LONG Bias;
  WCHAR StandardName[32];
  SYSTEMTIME StandardDate;
  LONG StandardBias;
  WCHAR DaylightName[32];
  SYSTEMTIME DaylightDate;
  LONG DaylightBias;
};

constexpr DWORD TIME_ZONE_ID_UNKNOWN = 0;
constexpr DWORD TIME_ZONE_ID_INVALID = 0xFFFFFFFFu;

// The device's zone: Bias from the registry, both names of its row cut to
// 31 units and terminated, no transition dates (zeroed) and zero standard
// and daylight biases; TIME_ZONE_ID_UNKNOWN. TIME_ZONE_ID_INVALID with
// ERROR_INVALID_PARAMETER for a null info, ERROR_FILE_NOT_FOUND when the
// name is unset or names no row (info then zeroed).
DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* info);
