// Natives of com.sun.cldc.util.j2me.TimeZoneImpl over the zone table of
// time_zone_rows.h.
//
// nFindIndex(String id) -> int (static): the row whose ID equals id exactly
// (each UTF-16 unit against the ID's byte), else -1; -1 for null.
// nCopyRow(int index) -> void: sets this zone's fields from row 0..319:
// "rawOffset", "startTime", "endTime" and "dstSavings" to the table value
// times 60000, the six rule fields to the byte, each only when the table
// value is not 0; an index outside the table sets nothing.
// nGetId(int index) -> String (static): the ID of row 0..319, else null.
// nGetCount() -> int (static): 320.
// nGetDefaultId() -> String (static): the option "default.timezone", or
// null.
#pragma once

#include <cstdint>

// The row of the ID (count units), or -1.
int32_t vsTimeZone_findIndex(const uint16_t* units, int32_t count);

extern "C" void Java_com_sun_cldc_util_j2me_TimeZoneImpl_nFindIndex();
extern "C" void Java_com_sun_cldc_util_j2me_TimeZoneImpl_nCopyRow();
extern "C" void Java_com_sun_cldc_util_j2me_TimeZoneImpl_nGetId();
extern "C" void Java_com_sun_cldc_util_j2me_TimeZoneImpl_nGetCount();
extern "C" void Java_com_sun_cldc_util_j2me_TimeZoneImpl_nGetDefaultId();
