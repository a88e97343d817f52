// The dialogs of the list's menu: About's size texts, the volume in the
// registry and the settings dialog, and the rules dialog's writes on a
// suite of the checks (Untrusted: network, auto invocation, local
// connection and user data shown).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ams/about_dialog.h"
#include "ams/ams_resource_ids.h"
#include "ams/rules_dialog.h"
#include "ams/settings_dialog.h"
#include "ams/tests/ams_suites.h"
#include "ce/proc/process.h"
#include "ce/reg/regapi.h"
#include "ce/testing/devroot.h"
#include "ce/testing/serverfixture.h"
#include "ce/ui/listbox.h"
#include "ce/ui/msgbox.h"
#include "ce/user/queue.h"
#include "port/host/app_object.h"
#include "port/host/ojms_list.h"
#include "storage/policy.h"

namespace {

// The unit is the largest of byte, KByte, MByte or GByte that does not exceed the count, and 0
// takes the singular just as 1 does. 0xFFFFF is 1048575, which stays in KBytes as 1048575 / 1024 =
// 1023.999. 0xFFFFFFFF is 3.99999... GBytes and is shown rounded as 4.000.
TEST(AmsAboutText, SizesAndPlaceholders) {
  const struct {
    uint32_t bytes;
    const char16_t* text;
  } cases[] = {
      {0, u"0 byte"},
      {1, u"1 byte"},
      {2, u"2 bytes"},
      {1023, u"1023 bytes"},
      {1536, u"1.500 KBytes"},
      {0xFFFFF, u"1023.999 KBytes"},
      {3 * 1048576, u"3.000 MBytes"},
      {0x80000000u, u"2.000 GBytes"},
      {0xFFFFFFFFu, u"4.000 GBytes"},
  };
  for (const auto& c : cases) EXPECT_EQ(AmsSizeText(c.bytes), c.text) << c.bytes;
  // Only %1, %2 and %3 are replaced. Any other % is copied as it stands, so %%1 becomes a percent
  // followed by the first text, and the trailing % stays.
  EXPECT_EQ(AmsFillAboutText(u"%1/%2/%3/%4/%%1/%", u"a", u"b", u"c"), u"a/b/c/%4/%a/%");
}

class AmsDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vsCeProc_start();
    gAppObject.Init(kProgramInstance);
  }
  void TearDown() override {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    gAppObject.Term();
  }
  // Writes a DWORD under HKCU Software\Vostel, creating the key if needed; the settings dialog
  // keeps its Volume there.
  static void SetDword(const char16_t* name, DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Vostel", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
  }
  // Stores Profile as REG_SZ; the byte size includes the terminating zero unit.
  static void SetProfile(const std::u16string& profile) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"System\\State", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, u"Profile", 0, REG_SZ, reinterpret_cast<const BYTE*>(profile.c_str()),
                   static_cast<DWORD>((profile.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
  }
  // The stored volume, or -1 for none.
  static int64_t StoredVolume() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Vostel", 0, KEY_READ, &key) != ERROR_SUCCESS) return -1;
    DWORD value = 0;
    DWORD size = sizeof value;
    const LONG status =
        RegQueryValueExW(key, u"Volume", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? value : -1;
  }
  // These are members, so each test constructs its own device root and server instead of sharing
  // one per suite.
  CeDeviceRoot root_;
  CeServer server_;
};

// No stored value opens on 4 and writes it. Only the exact text Silent disables the list and shows
// 0, and there Done keeps 6 although 3 was chosen. A stored 42 lies outside 0..9, so nothing is
// selected and Done leaves 42 unless 5 is chosen.
TEST_F(AmsDialogsTest, TheVolumeOnOpeningAndWhatDoneWrites) {
  struct Case {
    const char* what;
    int64_t stored;  // -1: none
    const char16_t* profile;
    int64_t choose;  // -1: nothing chosen
    LRESULT shown;   // the selection on opening
    bool enabled;
    int64_t after;  // stored once Done
  };
  const Case cases[] = {
      {"missing value", -1, u"Normal", -1, 4, true, 4},
      {"stored 7, right", 7, u"Normal", 8, 7, true, 8},
      {"silent", 6, u"Silent", 3, 0, false, 6},
      {"silent in other case", 6, u"silent", -1, 6, true, 6},
      {"stored 42", 42, u"Normal", -1, LB_ERR, true, 42},
      {"stored 42, then 5", 42, u"Normal", 5, LB_ERR, true, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HKEY key = nullptr;
    // The value is deleted first because the registry carries over from one case to the next
    // within this test.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Vostel", 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
      RegDeleteValueW(key, u"Volume");
      RegCloseKey(key);
    }
    if (c.stored >= 0) SetDword(u"Volume", static_cast<DWORD>(c.stored));
    SetProfile(c.profile);
    CSettingsDialog settings;
    ASSERT_NE(settings.Create(kAmsDialogSettings, nullptr), nullptr);
    // The test expects the level list under control id 5000, with one row for each level from 0 to
    // 9.
    const HWND list = GetDlgItem(settings.window(), 5000);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 10);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), c.shown);
    // While the profile is silent the list is disabled; that is how read-only shows.
    EXPECT_EQ((GetWindowLongW(list, GWL_STYLE) & WS_DISABLED) == 0, c.enabled);
    if (c.stored < 0) {
      EXPECT_EQ(StoredVolume(), 4) << "the missing value is written on opening";
    }
    if (c.choose >= 0) SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(c.choose), 0);
    // Done arrives as a WM_COMMAND with IDC_AMS_DONE in wParam and no control handle.
    SendMessageW(settings.window(), WM_COMMAND, IDC_AMS_DONE, 0);
    EXPECT_EQ(StoredVolume(), c.after);
    DestroyWindow(settings.window());
  }
}

// Each test initialises the MIDlet list and then installs a suite named Rules with one MIDlet and
// no icon. TearDown unloads the domain in case a check left it loaded.
class AmsRulesTest : public AmsDialogsTest {
 protected:
  void SetUp() override {
    AmsDialogsTest::SetUp();
    ASSERT_EQ(cOjmsList::Init(), 1);
    suite_ = AmsTestInstallSuite("Rules", 1, false);
    ASSERT_GE(suite_, 0);
  }
  void TearDown() override {
    ojms_unloadDomain();
    EXPECT_EQ(cOjmsList::Uninit(), 1);
    AmsDialogsTest::TearDown();
  }
  // Reads the suite's stored per-permission setting words, loading the domain before the read and
  // unloading it after.
  std::vector<uint32_t> Settings() {
    EXPECT_EQ(ojms_loadDomain(suite_, 1), 0);
    std::vector<uint32_t> settings(static_cast<size_t>(ojms_getDomainPermissionCount()));
    EXPECT_EQ(ojms_getGroupSettings(settings.data()), 0);
    ojms_unloadDomain();
    return settings;
  }
  void Store(const std::vector<uint32_t>& settings) {
    ASSERT_EQ(ojms_loadDomain(suite_, 1), 0);
    ASSERT_EQ(ojms_setGroupSettings(settings.data()), 0);
    ojms_unloadDomain();
  }
  // The group of each permission in the domain, at the same indexes as Settings().
  std::vector<uint32_t> GroupOf() {
    EXPECT_EQ(ojms_loadDomain(suite_, 1), 0);
    std::vector<uint32_t> groups;
    for (int32_t p = 0; p < ojms_getDomainPermissionCount(); ++p) {
      OjmsPolicyInfo info{};
      ojms_getPermissionInfo(p, &info, OJMS_POLICY_GROUP);
      groups.push_back(info.group);
    }
    ojms_unloadDomain();
    return groups;
  }
  // Opens the dialog on the suite, lets `change` choose, then sends `command`.
  template <class Change>
  void Run(Change change, UINT command, const OjmsSuiteInfo* record = nullptr) {
    OjmsSuiteInfo suite{};
    suite.id = suite_;
    CRulesDialog rules(record != nullptr ? *record : suite);
    ASSERT_NE(rules.Create(kAmsDialogRules, nullptr), nullptr);
    change(rules);
    SendMessageW(rules.window(), WM_COMMAND, command, 0);
    DestroyWindow(rules.window());
  }
  int32_t suite_ = -1;
};

// The untrusted suite shows exactly four groups, 0, 1, 2 and 5, each marked shown.
TEST_F(AmsRulesTest, TheShownGroupsAndTheirOpeningModes) {
  Run(
      [](const CRulesDialog& rules) {
        std::vector<uint32_t> groups;
        for (const auto& row : rules.rows()) {
          groups.push_back(row.group);
          EXPECT_EQ(row.shown, 1);
        }
        EXPECT_EQ(groups, (std::vector<uint32_t>{0, 1, 2, 5}));
        // Network offers Session, Oneshot and not allowed, and is Session.
        ASSERT_FALSE(rules.rows().empty());
        EXPECT_EQ(SendMessageW(rules.rows()[0].list, LB_GETCOUNT, 0, 0), 3);
        EXPECT_EQ(SendMessageW(rules.rows()[0].list, LB_GETCURSEL, 0, 0), 0);
        EXPECT_EQ(rules.rows()[0].pairs.size(), 7u);
      },
      IDCANCEL);
}

TEST_F(AmsRulesTest, OkWritesOnlyTheChangedRowKeepingTheHighBitsAndCancelNothing) {
  const std::vector<uint32_t> before = Settings();
  const std::vector<uint32_t> groups = GroupOf();
  ASSERT_EQ(before.size(), groups.size());
  // Cancel after a change.
  Run([](const CRulesDialog& rules) { SendMessageW(rules.rows()[0].list, LB_SETCURSEL, 1, 0); }, IDCANCEL);
  EXPECT_EQ(Settings(), before);
  // OK with row 0 on Oneshot, row 3 (user data) unchanged.
  Run([](const CRulesDialog& rules) { SendMessageW(rules.rows()[0].list, LB_SETCURSEL, 1, 0); }, IDOK);
  std::vector<uint32_t> expected = before;
  for (size_t p = 0; p < groups.size(); ++p) {
    if (groups[p] == 0) expected[p] = (before[p] & ~0xFu) | 0x4;
  }
  EXPECT_EQ(Settings(), expected);
}

// A stored 0x301 in group 0 matches no entry of the list, so nothing is selected and OK leaves the
// word alone. Choosing row 0, Session, then writes 2 into the low four bits, giving 0x302.
TEST_F(AmsRulesTest, ACurrentModeTheGroupDoesNotAllowIsWrittenOnlyOnceChosen) {
  std::vector<uint32_t> settings = Settings();
  const std::vector<uint32_t> groups = GroupOf();
  for (size_t p = 0; p < groups.size(); ++p) {
    if (groups[p] == 0) settings[p] = 0x301;  // Blanket, which Untrusted network does not offer
  }
  Store(settings);
  Run(
      [](const CRulesDialog& rules) {
        EXPECT_EQ(SendMessageW(rules.rows()[0].list, LB_GETCURSEL, 0, 0), LB_ERR);
      },
      IDOK);
  EXPECT_EQ(Settings(), settings);
  Run([](const CRulesDialog& rules) { SendMessageW(rules.rows()[0].list, LB_SETCURSEL, 0, 0); }, IDOK);
  for (size_t p = 0; p < groups.size(); ++p) {
    if (groups[p] == 0) settings[p] = 0x302;
  }
  EXPECT_EQ(Settings(), settings);
}

TEST_F(AmsRulesTest, ADomainThatDoesNotLoadShowsNoRowsAndOkWritesNothing) {
  const std::vector<uint32_t> before = Settings();
  OjmsSuiteInfo missing{};
  // An id 40 past the installed suite has no domain, so the dialog shows no rows and OK changes
  // nothing stored for the real suite.
  missing.id = suite_ + 40;
  Run([](const CRulesDialog& rules) { EXPECT_TRUE(rules.rows().empty()); }, IDOK, &missing);
  EXPECT_EQ(Settings(), before);
}

// Groups 0 to 2 have their own captions. Every higher group, up to 0xFFFFFFFF, maps to the
// read-data caption.
TEST(AmsRuleCaptions, GroupsPastTheTableTakeTheLastCaption) {
  const UINT expected[] = {IDS_AMS_RULE_NETWORK,   IDS_AMS_RULE_AUTOCALL,  IDS_AMS_RULE_LOCAL_CONNECTION,
                           IDS_AMS_RULE_READ_DATA, IDS_AMS_RULE_READ_DATA, IDS_AMS_RULE_READ_DATA,
                           IDS_AMS_RULE_READ_DATA, IDS_AMS_RULE_READ_DATA, IDS_AMS_RULE_READ_DATA,
                           IDS_AMS_RULE_READ_DATA};
  for (uint32_t g = 0; g < 10; ++g) EXPECT_EQ(AmsRuleCaption(g), expected[g]) << g;
  EXPECT_EQ(AmsRuleCaption(0xFFFFFFFFu), static_cast<uint32_t>(IDS_AMS_RULE_READ_DATA));
}

}  // namespace
