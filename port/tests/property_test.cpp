// Properties, options and the device's time zone as a Java ID.
#include "port/property.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ce/reg/regapi.h"
#include "ce/sysinfo/timezone.h"
#include "ce/testing/devroot.h"
#include "port/option.h"

namespace {

using Getter = const uint16_t* (*)(const uint16_t*, int32_t, int32_t*);

// The answer as ASCII, or "(none)"; the length must agree with it.
std::string ask(Getter get, const std::u16string& key, int32_t keyLength) {
  int32_t length = -1;
  const uint16_t* value = get(reinterpret_cast<const uint16_t*>(key.c_str()), keyLength, &length);
  if (value == nullptr) {
    EXPECT_EQ(length, 0) << "no value, length 0";
    return "(none)";
  }
  std::string text;
  for (int32_t i = 0; i < length; ++i) text.push_back(static_cast<char>(value[i]));
  return text;
}

std::string ask(Getter get, const std::u16string& key) {
  return ask(get, key, static_cast<int32_t>(key.size()));
}

void setDeviceZone(const char16_t* name) {
  HKEY key;
  ASSERT_EQ(
      RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Time", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
      ERROR_SUCCESS);
  const std::u16string text = name;
  ASSERT_EQ(RegSetValueExW(key, u"TimeZoneName", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                           static_cast<DWORD>((text.size() + 1) * 2)),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

constexpr int32_t kOwn = INT32_MIN;

TEST(PortProperty, KeysMatchOverTheAskedLength) {
  struct Case {
    const char16_t* key;
    int32_t length;  // kOwn: the key's own
    const char* value;
  } const cases[] = {
      {u"microedition.locale", kOwn, "en-US"},
      {u"microedition.media.version", kOwn, "1.1"},
      {u"microedition.jtwi.version", kOwn, "1.0"},
      {u"supports.mixing", kOwn, "false"},
      {u"supports.audio.capture", kOwn, "false"},
      {u"supports.video.capture", kOwn, "false"},
      {u"supports.recording", kOwn, "false"},
      {u"supports.video", kOwn, "false"},          // a leading part of "supports.video.capture"
      {u"microedition.", kOwn, "en-US"},           // a leading part selects the first such key
      {u"microedition.locale.x", kOwn, "(none)"},  // longer than every key
      {u"microedition.localf", kOwn, "(none)"},
      {u"microedition.locale", 5, "en-US"},  // only the asked units count
      {u"microedition.locale", 0, "(none)"},
      {u"microedition.locale", -3, "(none)"},
      {u"midp_scrollbar_width", kOwn, "(none)"},  // an option, no property
  };
  for (const Case& c : cases) {
    const std::u16string key = c.key;
    const int32_t length = c.length == kOwn ? static_cast<int32_t>(key.size()) : c.length;
    EXPECT_EQ(ask(JkPropertyGetString, key, length), c.value)
        << std::string(key.begin(), key.end()) << " over " << length;
  }
  int32_t length = 7;
  EXPECT_EQ(JkPropertyGetString(nullptr, 5, &length), nullptr);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(JkPropertyGetString(reinterpret_cast<const uint16_t*>(u"supports.mixing"), 15, nullptr), nullptr);
}

TEST(PortProperty, OptionsAndTheDevicesZone) {
  CeDeviceRoot root;
  EXPECT_EQ(ask(JkOptionGetString, u"midp_scrollbar_width"), "5");
  EXPECT_EQ(ask(JkOptionGetString, u"microedition.locale"), "(none)") << "a property, no option";
  struct Case {
    const char16_t* zone;
    const char* id;
  } const cases[] = {
      {u"Tokyo Standard Time", "Asia/Tokyo"},
      {u"Tasmania Standard Time", "Australia/Sydney"},
      {u"Sydney Standard Time", "Australia/Sydney"},
      {u"West Central Africa Standard Time", "Africa/Libreville"},  // the device sees the cut name
      {u"Central Asia Standard Time", "Asia/Alma-Ata"},
      {u"MId-Atlantic Standard Time", "Atlantic/South_Georgia"},
      {u"GMT", "GMT"},
      {u"Atlantis Standard Time", "(none)"},
      {u"tokyo standard time", "(none)"},
  };
  for (const Case& c : cases) {
    setDeviceZone(c.zone);
    EXPECT_EQ(ask(JkOptionGetString, u"default.timezone"), c.id) << std::string(c.id);
  }
}

// Every zone of the device gives the Java ID of its row: the tzdata zone,
// except where tzdata renamed it.
TEST(PortProperty, EveryDeviceZoneHasItsJavaId) {
  CeDeviceRoot root;
  for (const CeTimeZone& row : kCeTimeZones) {
    setDeviceZone(row.standardName);
    const std::string expected = std::string(row.zone) == "Asia/Almaty" ? "Asia/Alma-Ata" : row.zone;
    EXPECT_EQ(ask(JkOptionGetString, u"default.timezone"), expected) << row.zone;
  }
}

}  // namespace
