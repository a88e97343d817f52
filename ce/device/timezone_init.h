// The device's time zone as `cedevice init` writes it.
//
// HKLM "Time" "TimeZoneName" and "Bias" are written when the name is absent
// or when a zone is asked for by its standard name. Otherwise the host's
// zone decides (TZ, else /etc/localtime): the first row whose tzdata zone
// file holds the same bytes as the host's, else the first row with the
// host's UTC offsets on 15 January and 15 July of this year, else "GMT".
// Bias is the chosen row's standard-time offset with the device's sign
// (UTC = local time + bias, minutes).
//
// Offsets come from tzdata through the C library, by setting TZ: only
// `cedevice init`, whose single thread owns the environment, may call
// this. TZ is restored before it returns.
#pragma once

#include <string>

#include "ce/sysinfo/timezone.h"

// The row the host's zone maps to (never null).
const CeTimeZone* vsCeDevice_hostTimeZone();

// The standard-time offset of a tzdata zone in minutes east of UTC.
int vsCeDevice_standardOffsetMinutes(const char* zone);

// 0 when written or kept, 2 when `requested` (not empty) names no row, 1
// when the registry failed (printed on standard error).
int vsCeDevice_initTimeZone(const std::string& requested);
