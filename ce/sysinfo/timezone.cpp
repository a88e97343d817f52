// The zone table and GetTimeZoneInformation (see timezone.h).
#include "ce/sysinfo/timezone.h"

#include <cstring>

#include "ce/reg/regapi.h"

// Rows in the device's order. "MId-Atlantic" is the device's own spelling;
// the device's "Central Asia" zone is tzdata's Asia/Almaty.
const CeTimeZone kCeTimeZones[kCeTimeZoneCount] = {
    {u"GMT", u"GMT", "GMT"},
    {u"Cape Verde Standard Time", u"Cape Verde Daylight Time", "Atlantic/Cape_Verde"},
    {u"Azores Standard Time", u"Azores Daylight Time", "Atlantic/Azores"},
    {u"MId-Atlantic Standard Time", u"Mid-Atlantic Daylight Time", "Atlantic/South_Georgia"},
    {u"Greenland Standard Time", u"Greenland Daylight Time", "America/Godthab"},
    {u"SA Eastern Standard Time", u"SA Eastern Daylight Time", "America/Buenos_Aires"},
    {u"E. South America Standard Time", u"E. South America Daylight Time", "America/Sao_Paulo"},
    {u"Newfoundland Standard Time", u"Newfoundland Daylight Time", "America/St_Johns"},
    {u"Pacific SA Standard Time", u"Pacific SA Daylight Time", "America/Santiago"},
    {u"SA Western Standard Time", u"SA Western Daylight Time", "America/Caracas"},
    {u"Atlantic Standard Time", u"Atlantic Daylight Time", "Atlantic/Stanley"},
    {u"SA Pacific Standard Time", u"SA Pacific Daylight Time", "America/Bogota"},
    {u"US Eastern Standard Time", u"US Eastern Daylight Time", "America/Indianapolis"},
    {u"Eastern Standard Time", u"Eastern Daylight Time", "America/New_York"},
    {u"Central America Standard Time", u"Central America Daylight Time", "America/Costa_Rica"},
    {u"Mexico Standard Time", u"Mexico Daylight Time", "America/Mexico_City"},
    {u"Canada Central Standard Time", u"Canada Central Daylight Time", "America/Regina"},
    {u"Central Standard Time", u"Central Daylight Time", "America/Chicago"},
    {u"US Mountain Standard Time", u"US Mountain Daylight Time", "America/Phoenix"},
    {u"Mountain Standard Time", u"Mountain Daylight Time", "America/Denver"},
    {u"Pacific Standard Time", u"Pacific Daylight Time", "America/Los_Angeles"},
    {u"Alaska Standard Time", u"Alaska Daylight Time", "America/Anchorage"},
    {u"Hawaiian Standard Time", u"Hawaiian Daylight Time", "Pacific/Honolulu"},
    {u"Samoa Standard Time", u"Samoa Daylight Time", "Pacific/Pago_Pago"},
    {u"GMT Standard Time", u"GMT Daylight Time", "Africa/Casablanca"},
    {u"Central Europe Standard Time", u"Central Europe Daylight Time", "Europe/Prague"},
    {u"Central European Standard Time", u"Central European Daylight Time", "Europe/Warsaw"},
    {u"Romance Standard Time", u"Romance Daylight Time", "Europe/Paris"},
    {u"W. Europe Standard Time", u"W. Europe Daylight Time", "Europe/Berlin"},
    {u"West Central Africa Standard Time", u"West Central Africa Daylight Time", "Africa/Libreville"},
    {u"E. Europe Standard Time", u"E. Europe Daylight Time", "Europe/Bucharest"},
    {u"Egypt Standard Time", u"Egypt Daylight Time", "Africa/Cairo"},
    {u"FLE Standard Time", u"FLE Daylight Time", "Europe/Helsinki"},
    {u"GTB Standard Time", u"GTB Daylight Time", "Europe/Athens"},
    {u"Israel Standard Time", u"Israel Daylight Time", "Asia/Jerusalem"},
    {u"South Africa Standard Time", u"South Africa Daylight Time", "Africa/Johannesburg"},
    {u"Russian Standard Time", u"Russian Daylight Time", "Europe/Moscow"},
    {u"Arab Standard Time", u"Arab Daylight Time", "Asia/Riyadh"},
    {u"East Africa Standard Time", u"East Africa Daylight Time", "Africa/Nairobi"},
    {u"Arabic Standard Time", u"Arabic Daylight Time", "Asia/Baghdad"},
    {u"Iran Standard Time", u"Iran Daylight Time", "Asia/Tehran"},
    {u"Arabian Standard Time", u"Arabian Daylight Time", "Asia/Dubai"},
    {u"Caucasus Standard Time", u"Caucasus Daylight Time", "Asia/Baku"},
    {u"Afghanistan Standard Time", u"Afghanistan Daylight Time", "Asia/Kabul"},
    {u"Yekaterinburg Standard Time", u"Yekaterinburg Daylight Time", "Asia/Yekaterinburg"},
    {u"West Asia Standard Time", u"West Asia Daylight Time", "Asia/Karachi"},
    {u"India Standard Time", u"India Daylight Time", "Asia/Calcutta"},
    {u"Nepal Standard Time", u"Nepal Daylight Time", "Asia/Katmandu"},
    {u"Central Asia Standard Time", u"Central Asia Daylight Time", "Asia/Almaty"},
    {u"Sri Lanka Standard Time", u"Sri Lanka Daylight Time", "Asia/Colombo"},
    {u"N. Central Asia Standard Time", u"N. Central Asia Daylight Time", "Asia/Novosibirsk"},
    {u"Myanmar Standard Time", u"Myanmar Daylight Time", "Asia/Rangoon"},
    {u"SE Asia Standard Time", u"SE Asia Daylight Time", "Asia/Bangkok"},
    {u"North Asia Standard Time", u"North Asia Daylight Time", "Asia/Krasnoyarsk"},
    {u"China Standard Time", u"China Daylight Time", "Asia/Hong_Kong"},
    {u"Malay Standard Time", u"Malay Daylight Time", "Asia/Singapore"},
    {u"Taipei Standard Time", u"Taipei Daylight Time", "Asia/Taipei"},
    {u"West Australia Standard Time", u"West Australia Daylight Time", "Australia/Perth"},
    {u"North Asia East Standard Time", u"North Asia East Daylight Time", "Asia/Ulan_Bator"},
    {u"Korea Standard Time", u"Korea Daylight Time", "Asia/Seoul"},
    {u"Tokyo Standard Time", u"Tokyo Daylight Time", "Asia/Tokyo"},
    {u"Yakutsk Standard Time", u"Yakutsk Daylight Time", "Asia/Yakutsk"},
    {u"AUS Central Standard Time", u"AUS Central Daylight Time", "Australia/Darwin"},
    {u"Cen. Australia Standard Time", u"Cen. Australia Daylight Time", "Australia/Adelaide"},
    {u"Sydney Standard Time", u"Sydney Daylight Time", "Australia/Sydney"},
    {u"E Australia Standard Time", u"E Australia Daylight Time", "Australia/Brisbane"},
    {u"Tasmania Standard Time", u"Tasmania Daylight Time", "Australia/Sydney"},
    {u"Vladivostok Standard Time", u"Vladivostok Daylight Time", "Asia/Vladivostok"},
    {u"West Pacific Standard Time", u"West Pacific Daylight Time", "Pacific/Guam"},
    {u"Central Pacific Standard Time", u"Central Pacific Daylight Time", "Asia/Magadan"},
    {u"Fiji Standard Time", u"Fiji Daylight Time", "Pacific/Fiji"},
    {u"New Zealand Standard Time", u"New Zealand Daylight Time", "Pacific/Auckland"},
    {u"Tonga Standard Time", u"Tonga Daylight Time", "Pacific/Tongatapu"},
};

namespace {

// The HKLM key that GetTimeZoneInformation reads TimeZoneName (a REG_SZ) and Bias (a REG_DWORD)
// from.
constexpr const char16_t* kTimeKey = u"Time";
// The length of the StandardName and DaylightName arrays that lCopyCut fills: at most 31 name
// units, then the terminator.
constexpr uint32_t kNameUnits = 32;  // with the terminator

// Compares two zero-terminated UTF-16 strings unit by unit, letter case included. The loop stops
// at a's end or at the first difference, and the strings are equal only when both stand at their
// terminator there: "GMT" against "GMT Standard Time" stops with a at its terminator and b at a
// space, so the result is false.
bool lEqual(const char16_t* a, const char16_t* b) {
  for (; *a != 0 && *a == *b; ++a, ++b) {
  }
  return *a == *b;
}

// Copies name into out, cut so that out[31] is always left for the terminator: "West Central
// Africa Standard Time" (33 units) becomes "West Central Africa Standard Ti". A shorter name is
// copied whole, and the units after its terminator keep what they held, which here is zero from
// the caller's memset.
void lCopyCut(WCHAR (&out)[kNameUnits], const char16_t* name) {
  uint32_t i = 0;
  for (; i + 1 < kNameUnits && name[i] != 0; ++i) out[i] = name[i];
  out[i] = 0;
}

}  // namespace

// Searches the table in its order and returns the first row whose standard name matches in full,
// letter case included. Daylight names are not searched, so "Tokyo Daylight Time" finds nothing,
// and null returns nullptr without being read.
const CeTimeZone* vsCeTimeZone_find(const char16_t* name) {
  if (name == nullptr) return nullptr;
  for (const CeTimeZone& row : kCeTimeZones)
    if (lEqual(row.standardName, name)) return &row;
  return nullptr;
}

// Fills info from the table row that the stored TimeZoneName selects, with the stored Bias. Only
// Bias and the two names are set: the transition dates, StandardBias and DaylightBias stay zero.
// Success always returns TIME_ZONE_ID_UNKNOWN, and every failure returns TIME_ZONE_ID_INVALID with
// the last error set.
DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* info) {
  if (info == nullptr) {
    // Rejected before anything is written or read.
    SetLastError(ERROR_INVALID_PARAMETER);
    return TIME_ZONE_ID_INVALID;
  }
  // Zeroed before the registry is read, so each failure below leaves a zeroed structure, and a
  // success leaves zeros in every field it does not set.
  std::memset(info, 0, sizeof *info);
  HKEY key;
  // A missing Time key gets the same error as a missing or unknown name.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kTimeKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return TIME_ZONE_ID_INVALID;
  }
  // One unit more than the longest row's name holds, zeroed: a value
  // without terminator, of odd size or too long ends safely.
  WCHAR name[64] = {};
  DWORD type = 0;
  // The last unit is kept out of the size offered to the registry, so name[63] stays the zero it
  // was initialised with and vsCeTimeZone_find always meets a terminator.
  DWORD size = sizeof name - sizeof(WCHAR);
  const LONG named =
      RegQueryValueExW(key, u"TimeZoneName", nullptr, &type, reinterpret_cast<BYTE*>(name), &size);
  // Bias is read on its own: if it is missing, the call still succeeds.
  DWORD bias = 0;
  DWORD biasType = 0;
  DWORD biasSize = sizeof bias;
  const LONG biased =
      RegQueryValueExW(key, u"Bias", nullptr, &biasType, reinterpret_cast<BYTE*>(&bias), &biasSize);
  // Both values are read before the close, so the key is released on every path after the open.
  RegCloseKey(key);
  // A read that did not succeed, or a value of any type but REG_SZ, counts as no name; the name
  // must match a row's full standard name, so a cut name stored back finds nothing.
  const CeTimeZone* row = named == ERROR_SUCCESS && type == REG_SZ ? vsCeTimeZone_find(name) : nullptr;
  if (row == nullptr) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return TIME_ZONE_ID_INVALID;
  }
  // A missing Bias, or one that is not a REG_DWORD, gives 0; otherwise the DWORD is taken as
  // signed, so 0xFFFFFDE4 becomes -540.
  info->Bias = biased == ERROR_SUCCESS && biasType == REG_DWORD ? static_cast<LONG>(bias) : 0;
  // Both names come from the table row, not from the registry value, whose text only selects the
  // row.
  lCopyCut(info->StandardName, row->standardName);
  lCopyCut(info->DaylightName, row->daylightName);
  return TIME_ZONE_ID_UNKNOWN;
}
