// Natives of the time-zone class (see time_zone_natives.h).
#include "natives/time_zone_natives.h"

#include <cstring>

#include "natives/time_zone_rows.h"
#include "vm/core/model/handles.h"
#include "vm/core/natives/native_arrays.h"
#include "vm/core/natives/native_fields.h"
#include "vm/core/natives/native_method.h"
#include "vm/services/text/option.h"

namespace {

// The row's idOffset indexes the pool of NUL-terminated IDs. For example, row 2 has offset 8,
// which skips "GMT\0UTC\0". Callers check inTable first.
const char* idOf(int32_t index) { return kVsTimeZoneIdPool + kVsTimeZoneRows[index].idOffset; }

// Valid rows run from 0 to kVsTimeZoneRowCount - 1; nCopyRow and nGetId test this before touching
// a row.
bool inTable(int32_t index) { return index >= 0 && index < kVsTimeZoneRowCount; }

void returnUtf8(const char* text) {
  // A null text returns reference 0 (a Java null). Otherwise a string is built from the bytes,
  // with strlen as the length.
  vsNativeMethod_setReturnInt(text == nullptr ? 0
                                              : static_cast<int32_t>(vsNativeMethod_createStringUtf8(
                                                    reinterpret_cast<const uint8_t*>(text),
                                                    static_cast<int32_t>(std::strlen(text)))));
}

// The field takes the value when it is not 0.
void setIfSet(const VmHandle& zone, const char* name, int32_t value) {
  // "I" is the int field descriptor. A zero leaves whatever value the field already holds.
  if (value != 0) vsNativeMethod_setFieldByName(name, "I", zone.object, value);
}

}  // namespace

int32_t vsTimeZone_findIndex(const uint16_t* units, int32_t count) {
  for (int32_t i = 0; i < kVsTimeZoneRowCount; ++i) {
    const char* id = idOf(i);
    int32_t k = 0;
    while (k < count && id[k] != '\0' && units[k] == static_cast<uint8_t>(id[k])) ++k;
    // Both must end together: "GM" stops at k == 2 against "GMT", but id[2] is 'T', so there is no
    // match. The first matching row wins.
    if (k == count && id[k] == '\0') return i;
  }
  return -1;
}

extern "C" void Java_com_sun_cldc_util_j2me_TimeZoneImpl_nFindIndex() {
  const VmRef id = static_cast<VmRef>(vsNativeMethod_getParameterInt(1));
  // A null string returns -1 without reading any characters.
  if (id == 0) {
    vsNativeMethod_setReturnInt(-1);
    return;
  }
  // No allocation happens while the characters are read.
  vsNativeMethod_setReturnInt(
      vsTimeZone_findIndex(vsNativeMethod_getStringChars(id), vsNativeMethod_getStringCount(id)));
}

extern "C" void Java_com_sun_cldc_util_j2me_TimeZoneImpl_nCopyRow() {
  const int32_t index = vsNativeMethod_getParameterInt(1);
  // An out-of-range index leaves every field of the object unchanged.
  if (!inTable(index)) return;
  // A lookup by name may allocate: the zone stays in a handle.
  VmHandle zone;
  vsHandle_push(&zone, vsNativeMethod_getThisObject());
  const VsTimeZoneRow& row = kVsTimeZoneRows[index];
  // The table stores minutes, so a rawOffset of -480 becomes -28800000 ms.
  constexpr int32_t kMillisPerMinute = 60000;
  setIfSet(zone, "rawOffset", row.rawOffset * kMillisPerMinute);
  setIfSet(zone, "startTime", row.startTime * kMillisPerMinute);
  setIfSet(zone, "endTime", row.endTime * kMillisPerMinute);
  setIfSet(zone, "dstSavings", row.dstSavings * kMillisPerMinute);
  setIfSet(zone, "startMonth", row.startMonth);
  setIfSet(zone, "startDay", row.startDay);
  setIfSet(zone, "startDayOfWeek", row.startDayOfWeek);
  setIfSet(zone, "endMonth", row.endMonth);
  setIfSet(zone, "endDay", row.endDay);
  setIfSet(zone, "endDayOfWeek", row.endDayOfWeek);
  vsHandle_close(&zone);
}

extern "C" void Java_com_sun_cldc_util_j2me_TimeZoneImpl_nGetId() {
  const int32_t index = vsNativeMethod_getParameterInt(1);
  returnUtf8(inTable(index) ? idOf(index) : nullptr);
}

extern "C" void Java_com_sun_cldc_util_j2me_TimeZoneImpl_nGetCount() {
  vsNativeMethod_setReturnInt(kVsTimeZoneRowCount);
}

extern "C" void Java_com_sun_cldc_util_j2me_TimeZoneImpl_nGetDefaultId() {
  // If the option lookup gives null, a Java null is returned.
  returnUtf8(vsOption_getUtf8("default.timezone"));
}
