// The zone table and GetTimeZoneInformation over a device root's registry.
#include "ce/sysinfo/timezone.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "ce/base/codepage.h"
#include "ce/reg/regapi.h"
#include "ce/testing/devroot.h"

namespace {

// Sets TimeZoneName and Bias under HKLM Time; a null name deletes the name value, and a null bias
// leaves any stored Bias as it was.
void setZone(const char16_t* name, const DWORD* bias) {
  HKEY key;
  ASSERT_EQ(
      RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Time", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
      ERROR_SUCCESS);
  if (name == nullptr) {
    RegDeleteValueW(key, u"TimeZoneName");
  } else {
    const std::u16string text = name;
    // The size counts the terminator at two bytes per UTF-16 unit, so "GMT" is stored as 8 bytes.
    ASSERT_EQ(RegSetValueExW(key, u"TimeZoneName", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>((text.size() + 1) * 2)),
              ERROR_SUCCESS);
  }
  if (bias != nullptr) {
    ASSERT_EQ(RegSetValueExW(key, u"Bias", 0, REG_DWORD, reinterpret_cast<const BYTE*>(bias), sizeof *bias),
              ERROR_SUCCESS);
  }
  RegCloseKey(key);
}

// Converts a zero-terminated UTF-16 name with vsCeCodepage_utf8, so it can be printed in messages
// and compared with char literals.
std::string narrow(const WCHAR* text) { return vsCeCodepage_utf8(std::u16string(text)); }

TEST(CeTimeZone, TableRowsAreDistinctAndEveryZoneIsInTzdata) {
  const char* dir = std::getenv("TZDIR");
  // TZDIR, when set and not empty, names the tzdata directory; otherwise /usr/share/zoneinfo is
  // checked.
  const std::string zoneinfo = dir != nullptr && *dir != 0 ? dir : "/usr/share/zoneinfo";
  std::set<std::u16string> names;
  for (const CeTimeZone& row : kCeTimeZones) {
    // insert reports false for a name already in the set, so each standard name must be unique and
    // a lookup by name has a single answer.
    EXPECT_TRUE(names.insert(row.standardName).second) << narrow(row.standardName) << " twice";
    EXPECT_EQ(access((zoneinfo + "/" + row.zone).c_str(), R_OK), 0)
        << narrow(row.standardName) << ": no tzdata zone " << row.zone;
  }
  EXPECT_EQ(vsCeTimeZone_find(u"Tokyo Standard Time")->zone, std::string("Asia/Tokyo"));
  EXPECT_EQ(vsCeTimeZone_find(u"tokyo standard time"), nullptr) << "names compare with their letter case";
  EXPECT_EQ(vsCeTimeZone_find(nullptr), nullptr);
}

TEST(CeTimeZone, InformationCutsNamesToThirtyOneUnits) {
  CeDeviceRoot root;
  struct Case {
    const char16_t* name;
    DWORD bias;
    const char* standard;
    const char* daylight;
  } const cases[] = {
      {u"Tokyo Standard Time", static_cast<DWORD>(-540), "Tokyo Standard Time", "Tokyo Daylight Time"},
      {u"West Central Africa Standard Time", static_cast<DWORD>(-60), "West Central Africa Standard Ti",
       "West Central Africa Daylight Ti"},
      {u"GMT", 0, "GMT", "GMT"},
      {u"Pacific Standard Time", 480, "Pacific Standard Time", "Pacific Daylight Time"},
  };
  for (const Case& c : cases) {
    setZone(c.name, &c.bias);
    TIME_ZONE_INFORMATION info;
    // Filled with 0x5A first, so a field that GetTimeZoneInformation did not set cannot read as
    // zero by chance.
    std::memset(&info, 0x5A, sizeof info);
    EXPECT_EQ(GetTimeZoneInformation(&info), TIME_ZONE_ID_UNKNOWN) << c.standard;
    // The bias goes in as a DWORD and comes back as a signed LONG: -540 is stored as 0xFFFFFDE4
    // and is read back as -540.
    EXPECT_EQ(info.Bias, static_cast<LONG>(c.bias)) << c.standard;
    // The West Central Africa names are 33 units long; only their first 31 come back, the 32nd
    // unit being the terminator.
    EXPECT_EQ(narrow(info.StandardName), c.standard);
    EXPECT_EQ(narrow(info.DaylightName), c.daylight);
    EXPECT_EQ(info.StandardDate.wMonth, 0) << "no transition dates";
    EXPECT_EQ(info.DaylightBias, 0) << c.standard;
  }
}

TEST(CeTimeZone, UnsetOrUnknownNamesAreInvalid) {
  CeDeviceRoot root;
  const DWORD bias = 0;
  struct Case {
    const char* what;
    const char16_t* name;
  } const cases[] = {
      {"unset", nullptr},
      {"unknown", u"Atlantis Standard Time"},
      {"the cut name is no row", u"West Central Africa Standard Ti"},
  };
  // The third name is exactly what GetTimeZoneInformation returns for that zone; the lookup
  // compares full names, so it matches no row.
  for (const Case& c : cases) {
    setZone(c.name, &bias);
    TIME_ZONE_INFORMATION info;
    // Cleared first, so the expected error must come from this call and not from an earlier one.
    SetLastError(0);
    EXPECT_EQ(GetTimeZoneInformation(&info), TIME_ZONE_ID_INVALID) << c.what;
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND) << c.what;
  }
  // Null is rejected before the registry is read, with an error of its own.
  EXPECT_EQ(GetTimeZoneInformation(nullptr), TIME_ZONE_ID_INVALID);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
