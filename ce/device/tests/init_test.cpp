// What init leaves in the registry: every write in the database file and
// no log beside it, on a fresh root and on a second run over it.
#include "ce/device/init.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "ce/reg/regapi.h"
#include "ce/testing/devroot.h"

namespace {

std::u16string phoneNumber() {
  HKEY key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Device\\Phone", 0, KEY_READ, &key) != ERROR_SUCCESS)
    return u"(no key)";
  WCHAR text[32] = {};
  DWORD size = sizeof text;
  const LONG status =
      RegQueryValueExW(key, u"Number", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? std::u16string(text) : u"(no value)";
}

TEST(CeDeviceInit, EndsWithTheRegistryInItsDatabaseAndNoLog) {
  CeDeviceRoot root;
  struct stat info;
  for (const char* number : {"+15550007", "+15550008"}) {
    SCOPED_TRACE(number);
    CeDeviceInitOptions options;
    options.phone = number;
    ASSERT_EQ(vsCeDevice_init(root.path(), options), 0);
    EXPECT_NE(stat(root.host(".ce/registry.db-wal").c_str(), &info), 0)
        << "a log is left beside the database";
    EXPECT_EQ(phoneNumber(), std::u16string(number, number + 9)) << "the value written last is read back";
  }
}

}  // namespace
