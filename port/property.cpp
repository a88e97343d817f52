// System properties and options of the device port (port/property.h,
// port/option.h), and the device's time zone as a Java time-zone ID.
//
// Keys are compared as the device always has: the table keys in order, a
// key matching when its first keyLength units equal the asked key's up to
// a terminator (wcsncmp), so a leading part of a table key selects that
// key ("supports.video" answers "supports.video.capture"'s value). A key of
// fewer than one unit matches nothing.
//
// Zone rows: 128 bytes each, the device's standard-time name and the Java
// ID, each 32 UTF-16 units with the terminator:
//
//   +0   standardName[32]   "Tokyo Standard Time\0..."
//   +64  javaId[32]         "Asia/Tokyo\0..."
//
// Values go out through one static buffer (or point into the zone table),
// read by the caller before the next call.
#include "port/property.h"

#include <cstddef>
#include <cstdint>

#include "ce/sysinfo/timezone.h"
#include "port/option.h"

namespace {

constexpr int32_t kNameUnits = 32;

struct ZoneRow {
  char16_t standardName[kNameUnits];
  char16_t javaId[kNameUnits];
};
static_assert(sizeof(ZoneRow) == 128, "a zone row is 128 bytes");
static_assert(offsetof(ZoneRow, javaId) == 64, "the Java ID follows the 32-unit name");

// Searched from row 0; the names exactly as the device stores them (the cut
// "West Central Africa Standard Ti" included).
constexpr ZoneRow kZones[] = {
    {u"GMT", u"GMT"},
    {u"Cape Verde Standard Time", u"Atlantic/Cape_Verde"},
    {u"Azores Standard Time", u"Atlantic/Azores"},
    {u"MId-Atlantic Standard Time", u"Atlantic/South_Georgia"},
    {u"Greenland Standard Time", u"America/Godthab"},
    {u"SA Eastern Standard Time", u"America/Buenos_Aires"},
    {u"E. South America Standard Time", u"America/Sao_Paulo"},
    {u"Newfoundland Standard Time", u"America/St_Johns"},
    {u"Pacific SA Standard Time", u"America/Santiago"},
    {u"SA Western Standard Time", u"America/Caracas"},
    {u"Atlantic Standard Time", u"Atlantic/Stanley"},
    {u"SA Pacific Standard Time", u"America/Bogota"},
    {u"US Eastern Standard Time", u"America/Indianapolis"},
    {u"Eastern Standard Time", u"America/New_York"},
    {u"Central America Standard Time", u"America/Costa_Rica"},
    {u"Mexico Standard Time", u"America/Mexico_City"},
    {u"Canada Central Standard Time", u"America/Regina"},
    {u"Central Standard Time", u"America/Chicago"},
    {u"US Mountain Standard Time", u"America/Phoenix"},
    {u"Mountain Standard Time", u"America/Denver"},
    {u"Pacific Standard Time", u"America/Los_Angeles"},
    {u"Alaska Standard Time", u"America/Anchorage"},
    {u"Hawaiian Standard Time", u"Pacific/Honolulu"},
    {u"Samoa Standard Time", u"Pacific/Pago_Pago"},
    {u"GMT Standard Time", u"Africa/Casablanca"},
    {u"Central Europe Standard Time", u"Europe/Prague"},
    {u"Central European Standard Time", u"Europe/Warsaw"},
    {u"Romance Standard Time", u"Europe/Paris"},
    {u"W. Europe Standard Time", u"Europe/Berlin"},
    {u"West Central Africa Standard Ti", u"Africa/Libreville"},
    {u"E. Europe Standard Time", u"Europe/Bucharest"},
    {u"Egypt Standard Time", u"Africa/Cairo"},
    {u"FLE Standard Time", u"Europe/Helsinki"},
    {u"GTB Standard Time", u"Europe/Athens"},
    {u"Israel Standard Time", u"Asia/Jerusalem"},
    {u"South Africa Standard Time", u"Africa/Johannesburg"},
    {u"Russian Standard Time", u"Europe/Moscow"},
    {u"Arab Standard Time", u"Asia/Riyadh"},
    {u"East Africa Standard Time", u"Africa/Nairobi"},
    {u"Arabic Standard Time", u"Asia/Baghdad"},
    {u"Iran Standard Time", u"Asia/Tehran"},
    {u"Arabian Standard Time", u"Asia/Dubai"},
    {u"Caucasus Standard Time", u"Asia/Baku"},
    {u"Afghanistan Standard Time", u"Asia/Kabul"},
    {u"Yekaterinburg Standard Time", u"Asia/Yekaterinburg"},
    {u"West Asia Standard Time", u"Asia/Karachi"},
    {u"India Standard Time", u"Asia/Calcutta"},
    {u"Nepal Standard Time", u"Asia/Katmandu"},
    {u"Central Asia Standard Time", u"Asia/Alma-Ata"},
    {u"Sri Lanka Standard Time", u"Asia/Colombo"},
    {u"N. Central Asia Standard Time", u"Asia/Novosibirsk"},
    {u"Myanmar Standard Time", u"Asia/Rangoon"},
    {u"SE Asia Standard Time", u"Asia/Bangkok"},
    {u"North Asia Standard Time", u"Asia/Krasnoyarsk"},
    {u"China Standard Time", u"Asia/Hong_Kong"},
    {u"Malay Standard Time", u"Asia/Singapore"},
    {u"Taipei Standard Time", u"Asia/Taipei"},
    {u"West Australia Standard Time", u"Australia/Perth"},
    {u"North Asia East Standard Time", u"Asia/Ulan_Bator"},
    {u"Korea Standard Time", u"Asia/Seoul"},
    {u"Tokyo Standard Time", u"Asia/Tokyo"},
    {u"Yakutsk Standard Time", u"Asia/Yakutsk"},
    {u"AUS Central Standard Time", u"Australia/Darwin"},
    {u"Cen. Australia Standard Time", u"Australia/Adelaide"},
    {u"Sydney Standard Time", u"Australia/Sydney"},
    {u"E Australia Standard Time", u"Australia/Brisbane"},
    {u"Tasmania Standard Time", u"Australia/Sydney"},
    {u"Vladivostok Standard Time", u"Asia/Vladivostok"},
    {u"West Pacific Standard Time", u"Pacific/Guam"},
    {u"Central Pacific Standard Time", u"Asia/Magadan"},
    {u"Fiji Standard Time", u"Pacific/Fiji"},
    {u"New Zealand Standard Time", u"Pacific/Auckland"},
    {u"Tonga Standard Time", u"Pacific/Tongatapu"},
};
static_assert(sizeof kZones / sizeof kZones[0] == kCeTimeZoneCount, "one row per zone of the device");

struct KeyValue {
  const char16_t* key;
  const char16_t* value;  // null: computed (the time zone)
};

constexpr KeyValue kProperties[] = {
    {u"microedition.locale", u"en-US"},     {u"microedition.media.version", u"1.1"},
    {u"microedition.jtwi.version", u"1.0"}, {u"supports.mixing", u"false"},
    {u"supports.audio.capture", u"false"},  {u"supports.video.capture", u"false"},
    {u"supports.recording", u"false"},
};

constexpr KeyValue kOptions[] = {
    {u"default.timezone", nullptr},
    {u"midp_scrollbar_width", u"5"},
};

char16_t gValue[kNameUnits];     // the last property or option value
char16_t gZoneName[kNameUnits];  // the device's standard-time name

// wcsncmp over UTF-16 units.
int lCompare(const char16_t* a, const uint16_t* b, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    if (a[i] == 0) return 0;
  }
  return 0;
}

int32_t lLength(const char16_t* text) {
  int32_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

template <size_t N>
const KeyValue* lFind(const KeyValue (&table)[N], const uint16_t* key, int32_t keyLength) {
  if (key == nullptr || keyLength < 1) return nullptr;
  for (const KeyValue& row : table)
    if (lCompare(row.key, key, keyLength) == 0) return &row;
  return nullptr;
}

// Copies a constant value into the result buffer.
const uint16_t* lAnswer(const char16_t* value, int32_t* outLength) {
  const int32_t length = lLength(value);
  for (int32_t i = 0; i <= length; ++i) gValue[i] = value[i];
  *outLength = length;
  return reinterpret_cast<const uint16_t*>(gValue);
}

// The Java ID of the device's zone, or null when it has none in the table.
const char16_t* lJavaZone() {
  TIME_ZONE_INFORMATION info;
  if (GetTimeZoneInformation(&info) == TIME_ZONE_ID_INVALID) return nullptr;
  for (int32_t i = 0; i < kNameUnits; ++i) gZoneName[i] = info.StandardName[i];
  gZoneName[kNameUnits - 1] = 0;
  for (const ZoneRow& row : kZones) {
    int32_t i = 0;
    while (i < kNameUnits && row.standardName[i] == gZoneName[i] && gZoneName[i] != 0) ++i;
    if (i < kNameUnits && row.standardName[i] == gZoneName[i]) return row.javaId;
  }
  return nullptr;
}

}  // namespace

const uint16_t* JkPropertyGetString(const uint16_t* key, int32_t keyLength, int32_t* outLength) {
  if (outLength == nullptr) return nullptr;
  *outLength = 0;
  const KeyValue* row = lFind(kProperties, key, keyLength);
  return row == nullptr ? nullptr : lAnswer(row->value, outLength);
}

const uint16_t* JkOptionGetString(const uint16_t* key, int32_t keyLength, int32_t* valueLength) {
  if (valueLength == nullptr) return nullptr;
  *valueLength = 0;
  const KeyValue* row = lFind(kOptions, key, keyLength);
  if (row == nullptr) return nullptr;
  if (row->value != nullptr) return lAnswer(row->value, valueLength);
  const char16_t* zone = lJavaZone();
  if (zone == nullptr) return nullptr;
  *valueLength = lLength(zone);
  return reinterpret_cast<const uint16_t*>(zone);
}
