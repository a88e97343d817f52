// The device's time zone from the host's at init, and --tz.
#include "ce/device/timezone_init.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "ce/base/codepage.h"
#include "ce/device/init.h"
#include "ce/reg/regapi.h"
#include "ce/testing/devroot.h"

namespace {

// Sets TZ (or unsets it for null) for the scope.
class HostZone {
 public:
  // Keeps the old TZ, if any, so the destructor can put it back. It changes only the environment,
  // without calling tzset.
  explicit HostZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    if (zone != nullptr)
      setenv("TZ", zone, 1);
    else
      unsetenv("TZ");
  }
  ~HostZone() {
    if (saved_)
      setenv("TZ", saved_->c_str(), 1);
    else
      unsetenv("TZ");
  }

 private:
  // Empty when TZ was unset, so the destructor unsets it again instead of setting it to an empty
  // value.
  std::optional<std::string> saved_;
};

// The standard name as UTF-8 followed by the bias in minutes, for example "Tokyo Standard Time
// -540". It gives "invalid" when the zone cannot be read.
std::string deviceZone() {
  TIME_ZONE_INFORMATION info;
  if (GetTimeZoneInformation(&info) == TIME_ZONE_ID_INVALID) return "invalid";
  return vsCeCodepage_utf8(std::u16string(info.StandardName)) + " " + std::to_string(info.Bias);
}

TEST(CeDeviceTimeZone, HostZonesMapToTheDevicesRows) {
  struct Case {
    const char* tz;
    const char* row;  // standard name
    int bias;
  } const cases[] = {
      {"Asia/Tokyo", "Tokyo Standard Time", -540},             // the same zone file
      {"Asia/Kolkata", "India Standard Time", -330},           // Asia/Calcutta's file
      {":Asia/Kolkata", "India Standard Time", -330},          // the C library's form
      {"Europe/Madrid", "Central Europe Standard Time", -60},  // equal offsets, first row
      {"UTC", "GMT", 0},
      {"Australia/Hobart", "Sydney Standard Time", -600},  // southern daylight time in January
      {"Nowhere/Atlantis", "GMT", 0},                      // the C library reads it as UTC
  };
  for (const Case& c : cases) {
    CeDeviceRoot root;
    HostZone zone(c.tz);
    // The host zone found must be the very row that is looked up by the case's standard name.
    ASSERT_EQ(vsCeDevice_hostTimeZone(), vsCeTimeZone_find(vsCeCodepage_utf16(c.row).c_str())) << c.tz;
    CeDeviceInitOptions options;
    HKEY key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Time", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    // Removing TimeZoneName makes init derive the zone from the host, because init keeps a zone
    // that is already named.
    RegDeleteValueW(key, u"TimeZoneName");
    RegCloseKey(key);
    ASSERT_EQ(vsCeDevice_init(root.path(), options), 0) << c.tz;
    EXPECT_EQ(deviceZone(), std::string(c.row) + " " + std::to_string(c.bias)) << c.tz;
    // Checked while HostZone is still in scope, so init must leave TZ as the case set it.
    EXPECT_STREQ(std::getenv("TZ"), c.tz) << "TZ restored";
  }
}

TEST(CeDeviceTimeZone, InitKeepsTheZoneUnlessOneIsNamed) {
  CeDeviceRoot root;
  CeDeviceInitOptions options;
  options.timeZone = "Tasmania Standard Time";
  ASSERT_EQ(vsCeDevice_init(root.path(), options), 0);
  EXPECT_EQ(deviceZone(), "Tasmania Standard Time -600");
  {
    HostZone zone("Asia/Tokyo");
    // Empty options with a zone already named: the host's Tokyo zone must not replace Tasmania.
    ASSERT_EQ(vsCeDevice_init(root.path(), CeDeviceInitOptions{}), 0);
    EXPECT_EQ(deviceZone(), "Tasmania Standard Time -600") << "an existing zone stays";
  }
  options.timeZone = "West Central Africa Standard Time";
  ASSERT_EQ(vsCeDevice_init(root.path(), options), 0);
  // The 32 wide characters of StandardName hold 31 characters plus the terminator, so the
  // 33-character name reads back cut to 31.
  EXPECT_EQ(deviceZone(), "West Central Africa Standard Ti -60");
  options.timeZone = "Asia/Tokyo";
  // An IANA zone name is refused with status 2, and the zone written before stays.
  EXPECT_EQ(vsCeDevice_init(root.path(), options), 2) << "a zone is named by its standard name";
  EXPECT_EQ(deviceZone(), "West Central Africa Standard Ti -60");
}

}  // namespace
