// The list window on a device with suites of the checks: the empty list's
// row and grayed commands (rules and information open nothing there), the
// menu by kind of suite and as the keys move over the rows, the two levels,
// and the image list across refills.
#include "ams/midlet_list.h"

#include <gtest/gtest.h>

#include <vector>

#include "ams/ams_resource_ids.h"
#include "ams/tests/ams_suites.h"
#include "ce/proc/process.h"
#include "ce/testing/devroot.h"
#include "ce/testing/serverfixture.h"
#include "ce/ui/listview.h"
#include "ce/ui/menubar.h"
#include "ce/ui/msgbox.h"
#include "ce/user/queue.h"
#include "port/host/app_object.h"
#include "port/host/ojms_list.h"
#include "storage/installer.h"

namespace {

constexpr UINT kProbe = WM_USER + 77;
bool gProbed = false;

LRESULT probeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kProbe) gProbed = true;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The item's state in the menu or its submenus: 1 grayed, 0 enabled, -1 none.
int grayed(HMENU menu, UINT command) {
  std::vector<CeMenuEntry> entries;
  if (!vsCeMenu_entries(menu, &entries)) return -1;
  for (const CeMenuEntry& e : entries) {
    if (e.submenu != nullptr) {
      const int found = grayed(e.submenu, command);
      if (found >= 0) return found;
    } else if (e.id == command) {
      return (e.flags & MF_GRAYED) != 0 ? 1 : 0;
    }
  }
  return -1;
}

bool visible(HWND window) { return (GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0; }

class MidletListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vsCeProc_start();
    gAppObject.Init(kProgramInstance);
    ASSERT_EQ(cOjmsList::Init(), 1);
  }
  void TearDown() override {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    gAppObject.Term();
  }
  // The suites are in: the storage is the list's from now on.
  void Installed() { ASSERT_EQ(cOjmsList::Uninit(), 1); }
  static int Rows(const CMainMidletList& list) {
    return static_cast<int>(SendMessageW(list.listView(), LVM_GETITEMCOUNT, 0, 0));
  }
  static HMENU Popup(const CMainMidletList& list) {
    return reinterpret_cast<HMENU>(SendMessageW(list.suiteBar(), SHCMBM_GETSUBMENU, 0, IDC_AMS_MENU));
  }
  CeDeviceRoot root_;
  CeServer server_;
};

TEST_F(MidletListTest, AnEmptyListShowsOneRowGraysTheSuiteCommandsAndOpensNothing) {
  Installed();
  CMainMidletList list;
  ASSERT_NE(list.Create(kAmsDialogList, nullptr), nullptr);
  EXPECT_EQ(Rows(list), 1);
  for (const UINT command : {IDC_AMS_DELETE, IDC_AMS_UPDATE, IDC_AMS_RIGHTS, IDC_AMS_SUITE_INFO})
    EXPECT_EQ(grayed(Popup(list), command), 1) << command;
  EXPECT_EQ(grayed(Popup(list), IDC_AMS_SETTINGS), 0);
  // A dialog opened would run its loop, which takes the probe (and ends at
  // the quit message behind it).
  WNDCLASSW wc{};
  wc.lpfnWndProc = probeProc;
  wc.lpszClassName = u"ListProbe";
  RegisterClassW(&wc);
  const HWND probe = CreateWindowExW(0, u"ListProbe", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  // Settings opens its dialog there: the probe's own check.
  for (const UINT command : {IDC_AMS_RIGHTS, IDC_AMS_SUITE_INFO, IDC_AMS_DELETE, IDC_AMS_SETTINGS}) {
    gProbed = false;
    PostMessageW(probe, kProbe, 0, 0);
    PostQuitMessage(0);
    SendMessageW(list.window(), WM_COMMAND, command, 0);
    EXPECT_EQ(gProbed, command == IDC_AMS_SETTINGS) << "command " << command;
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  }
  DestroyWindow(probe);
}

TEST_F(MidletListTest, TheMenuByKindOfSuite) {
  Installed();
  const HMENU menu = LoadMenuW(kProgramInstance, MAKEINTRESOURCEW(IDR_AMS_LIST_MENUBAR));
  ASSERT_NE(menu, nullptr);
  const HMENU popup = GetSubMenu(menu, 0);
  struct Case {
    const char* what;
    int32_t id;
    uint32_t romSuite;
    int deleteGrayed;
  };
  const Case cases[] = {
      {"ROM suite", 3, 1, 1},
      {"card suite", kOjmsPhoneSuites, 0, 1},
      {"phone suite", 3, 0, 0},
      {"last phone id", kOjmsPhoneSuites - 1, 0, 0},
  };
  AmsGraySuiteMenu(popup);
  for (const Case& c : cases) {
    OjmsSuiteInfo suite{};
    suite.id = c.id;
    suite.romSuite = c.romSuite;
    AmsUpdateSuiteMenu(popup, suite);
    EXPECT_EQ(grayed(popup, IDC_AMS_DELETE), c.deleteGrayed) << c.what;
    EXPECT_EQ(grayed(popup, IDC_AMS_UPDATE), 1) << c.what;
    EXPECT_EQ(grayed(popup, IDC_AMS_RIGHTS), 0) << c.what;
    EXPECT_EQ(grayed(popup, IDC_AMS_SUITE_INFO), 0) << c.what;
  }
  DestroyMenu(menu);
}

// Up and down make the menu the new row's; up on the first row and down on
// the last move nothing and leave the menu as it was. Before each key the
// rules command is grayed, which the update of a row enables.
TEST_F(MidletListTest, UpOnTheFirstRowAndDownOnTheLastLeaveTheMenu) {
  ASSERT_GE(AmsTestInstallSuite("First", 1, false), 0);
  ASSERT_GE(AmsTestInstallSuite("Last", 1, false), 0);
  Installed();
  CMainMidletList list;
  ASSERT_NE(list.Create(kAmsDialogList, nullptr), nullptr);
  ASSERT_EQ(Rows(list), 2);
  struct Step {
    const char* what;
    WPARAM key;
    int row;  // selected after it
    bool updates;
  };
  const Step steps[] = {
      {"up on the first row", VK_UP, 0, false},
      {"down", VK_DOWN, 1, true},
      {"down on the last row", VK_DOWN, 1, false},
      {"up", VK_UP, 0, true},
  };
  for (const Step& s : steps) {
    EnableMenuItem(Popup(list), IDC_AMS_RIGHTS, MF_BYCOMMAND | MF_GRAYED);
    SendMessageW(list.listView(), WM_KEYDOWN, s.key, 1);
    EXPECT_EQ(list.SelectedRow(), s.row) << s.what;
    EXPECT_EQ(grayed(Popup(list), IDC_AMS_RIGHTS), s.updates ? 0 : 1) << s.what;
  }
}

TEST_F(MidletListTest, ASuiteOfSeveralMidletsOpensItsLevelAndBackReturns) {
  ASSERT_GE(AmsTestInstallSuite("One", 1, false), 0);
  ASSERT_GE(AmsTestInstallSuite("Trio", 3, false), 0);
  Installed();
  CMainMidletList list;
  ASSERT_NE(list.Create(kAmsDialogList, nullptr), nullptr);
  ASSERT_EQ(Rows(list), 2);
  LVITEMW select{};
  select.state = select.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(list.listView(), LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&select));
  ASSERT_EQ(list.SelectedRow(), 1);
  SendMessageW(list.window(), WM_COMMAND, IDOK, 0);
  EXPECT_EQ(list.mode(), CMainMidletList::kMidlets);
  EXPECT_EQ(Rows(list), 3);
  EXPECT_TRUE(visible(list.midletBar()));
  EXPECT_FALSE(visible(list.suiteBar()));
  SendMessageW(list.window(), WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(list.mode(), CMainMidletList::kSuites);
  EXPECT_EQ(Rows(list), 2);
  EXPECT_EQ(list.SelectedRow(), 0);
  EXPECT_TRUE(visible(list.suiteBar()));
}

TEST_F(MidletListTest, ARefillKeepsOnlyTheDefaultsAndTheShownRowsIcons) {
  const int32_t first = AmsTestInstallSuite("IconA", 1, true);
  ASSERT_GE(first, 0);
  ASSERT_GE(AmsTestInstallSuite("IconB", 1, true), 0);
  ASSERT_GE(AmsTestInstallSuite("Plain", 1, false), 0);
  Installed();
  CMainMidletList list;
  ASSERT_NE(list.Create(kAmsDialogList, nullptr), nullptr);
  EXPECT_EQ(ImageList_GetImageCount(list.imageList()), 2 + 2);
  list.Reload();
  list.Refill();
  EXPECT_EQ(ImageList_GetImageCount(list.imageList()), 2 + 2) << "a refill adds the icons again";
  ASSERT_EQ(ojms_deleteSuiteFiles(first), 0);
  list.Reload();
  list.Refill();
  EXPECT_EQ(Rows(list), 2);
  EXPECT_EQ(ImageList_GetImageCount(list.imageList()), 2 + 1);
}

}  // namespace
