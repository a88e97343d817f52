// The UI language, the memory figures and the page size over a device
// root's registry.
#include "ce/sysinfo/sysinfo.h"

#include <gtest/gtest.h>
#include <sys/sysinfo.h>

#include "ce/reg/regapi.h"
#include "ce/testing/devroot.h"

namespace {

// Writes a REG_DWORD under HKLM, creating the key when it is absent, so a test can set a value
// that the code under test reads back.
void setDword(const char16_t* keyName, const char16_t* name, DWORD value) {
  HKEY key;
  ASSERT_EQ(
      RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyName, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
      ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

// The key must exist, but the delete's result is not checked, so removing an absent value does not
// fail.
void deleteValue(const char16_t* keyName, const char16_t* name) {
  HKEY key;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyName, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  RegDeleteValueW(key, name);
  RegCloseKey(key);
}

TEST(CeSysInfo, UiLanguageFollowsTheDeviceKey) {
  CeDeviceRoot root;
  EXPECT_EQ(GetUserDefaultUILanguage(), 0x0409) << "as `cedevice init` writes it";
  setDword(u"Device", u"UILanguage", 0x0419);
  EXPECT_EQ(GetUserDefaultUILanguage(), 0x0419);
  deleteValue(u"Device", u"UILanguage");
  EXPECT_EQ(GetUserDefaultUILanguage(), 0x0409) << "absent";
}

TEST(CeSysInfo, MemoryFiguresComeFromTheProfileElseTheHost) {
  CeDeviceRoot root;
  MEMORYSTATUS m{};
  GlobalMemoryStatus(&m);
  struct sysinfo host {};
  ASSERT_EQ(sysinfo(&host), 0);
  // The expected total is derived from sysinfo(2) the same way GlobalMemoryStatus derives it, with
  // a zero mem_unit taken as 1.
  const uint64_t total = static_cast<uint64_t>(host.totalram) * (host.mem_unit != 0 ? host.mem_unit : 1);
  EXPECT_EQ(m.dwLength, sizeof m);
  EXPECT_EQ(m.dwTotalPhys, total > 0xFFFFFFFFu ? 0xFFFFFFFFu : total) << "the host's total, clamped";
  EXPECT_LE(m.dwAvailPhys, m.dwTotalPhys);

  // Only one of the two figures: still the host's.
  setDword(u"Device\\Memory", u"TotalPhys", 3 * 1048576);
  GlobalMemoryStatus(&m);
  EXPECT_EQ(m.dwTotalPhys, total > 0xFFFFFFFFu ? 0xFFFFFFFFu : total);

  // With both values present the profile wins: (3145728 - 1536) * 100 / 3145728 truncates to 99.
  setDword(u"Device\\Memory", u"AvailPhys", 1536);
  GlobalMemoryStatus(&m);
  EXPECT_EQ(m.dwTotalPhys, 3u * 1048576);
  EXPECT_EQ(m.dwAvailPhys, 1536u);
  EXPECT_EQ(m.dwMemoryLoad, 99u);
  // A quarter available: 2359296 * 100 / 3145728 = 75.
  setDword(u"Device\\Memory", u"AvailPhys", 3 * 1048576 / 4);
  GlobalMemoryStatus(&m);
  EXPECT_EQ(m.dwMemoryLoad, 75u);
}

TEST(CeSysInfo, PageSizeIsTheHosts) {
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  // Expects a host with 4096-byte pages.
  EXPECT_EQ(info.dwPageSize, 4096u);
  EXPECT_EQ(info.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_ARM);
}

}  // namespace
