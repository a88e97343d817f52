// Dialogs in this process over the fixture's templates
// (tests/ui_fixture.rc), with the tests' own "Probe" controls: the dialog
// procedure protocol, placement in dialog units, items and texts, keys that
// `cedevice key` (its control code, run in this process) injects, and the
// modal loop with the owner's timer and posts, EndDialog and WM_QUIT. The
// fixture's German language library (tests/ui_fixture_de.rc) gives a
// dialog and a soft-key bar as the program's own resources would.
#include "ce/ui/dialog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "ce/core/clock.h"
#include "ce/core/event.h"
#include "ce/core/thread.h"
#include "ce/core/wait.h"
#include "ce/device/control.h"
#include "ce/gdi/objects.h"
#include "ce/proc/process.h"
#include "ce/res/module.h"
#include "ce/res/resimage.h"
#include "ce/testing/devroot.h"
#include "ce/testing/serverfixture.h"
#include "ce/ui/imagelist.h"
#include "ce/ui/images.h"
#include "ce/ui/listbox.h"
#include "ce/ui/listview.h"
#include "ce/ui/menu.h"
#include "ce/ui/menubar.h"
#include "ce/ui/msgbox.h"
#include "ce/ui/tests/screen_pump.h"
#include "ce/ui/tests/ui_ids.h"
#include "ce/ui/updown.h"
#include "ce/user/queue.h"
#include "ce/user/screen.h"

// The bounds of the program's built-in resource image; one test copies the image and damages the
// copy.
extern "C" const uint8_t vsCeResourceImageStart[];
extern "C" const uint8_t vsCeResourceImageEnd[];

namespace dialog_test {

namespace {

// The limit for every wait in these tests, both for pumping and for the device tool's waits.
constexpr DWORD kWaitMs = 20000;
constexpr UINT kSentinelKey = 0x07;  // ends a key step
// The procedures answer this with EndDialog(7), so a test can tell this ending from the others by
// its result.
constexpr UINT kEnd = WM_USER + 7;   // asks the dialog procedure for EndDialog(7)
constexpr UINT kPing = WM_USER + 1;  // posted to the owner while a dialog is up
constexpr UINT_PTR kTimerId = 30;

std::string root() { return getenv("CE_ROOT"); }

// What the procedures saw, one line each.
std::vector<std::string> gLog;
std::function<bool()> gWaitFor;

// The dialog procedure's answers: per message, the BOOL it returns (absent:
// FALSE) and the DWL_MSGRESULT it sets when handling.
std::map<UINT, BOOL> gAnswers;
LONG gMsgResult = 0;
// Atomic because the helper thread reads it to post kEnd to the dialog.
std::atomic<HWND> gDialog{nullptr};

BOOL probeDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // Records the dialog at WM_INITDIALOG, before CreateDialogIndirectParamW returns, so that
    // threads and later checks can find it.
    gDialog = hwnd;
    // wParam is the control that gets the focus, logged by its id together with the creation
    // parameter, for example "init 1001 42".
    gLog.push_back("init " + std::to_string(GetDlgCtrlID(reinterpret_cast<HWND>(wParam))) + " " +
                   std::to_string(lParam));
  }
  if (message == WM_COMMAND) gLog.push_back("command " + std::to_string(wParam & 0xFFFF));
  if (message == WM_ACTIVATE && wParam != WA_INACTIVE) gLog.push_back("activated");
  if (message == kEnd) EndDialog(hwnd, 7);
  if (message == WM_KEYUP && wParam == kSentinelKey) gLog.push_back("sentinel");
  if (message == WM_NOTIFY) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header->code == LVN_KEYDOWN)
      gLog.push_back("keydown " + std::to_string(reinterpret_cast<const NMLVKEYDOWN*>(lParam)->wVKey));
    else if (header->code == LVN_ITEMACTIVATE)
      gLog.push_back("activate " + std::to_string(reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem));
  }
  auto it = gAnswers.find(message);
  // Messages with no entry, or with a FALSE entry, count as unhandled, and DWL_MSGRESULT is left
  // alone.
  if (it == gAnswers.end() || it->second == FALSE) return FALSE;
  // DWL_MSGRESULT is set before returning, so the dialog layer can choose between it and the
  // returned BOOL; the case table tests that choice.
  SetWindowLongW(hwnd, DWL_MSGRESULT, gMsgResult);
  return it->second;
}

LRESULT probeControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETFOCUS:
      gLog.push_back("focus " + std::to_string(GetDlgCtrlID(hwnd)));
      return 0;
    case WM_SETFONT:
      gLog.push_back(std::string("font ") + (wParam != 0 ? "set" : "none") + " on " +
                     std::to_string(GetDlgCtrlID(hwnd)));
      return 0;
    case WM_GETDLGCODE:
      // Returning 0 asks the dialog for none of the keys, so the dialog's own handling moves the
      // focus.
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
      // The sentinel is logged and swallowed; every other key goes to the layer's shared
      // control-key handling.
      if (wParam == kSentinelKey) {
        gLog.push_back("sentinel");
        return 0;
      }
      vsCeDialog_controlKey(hwnd, message, wParam, lParam);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

// Dispatches until done() holds (false after kWaitMs).
bool pumpUntil(const std::function<bool()>& done) {
  // A thread timer with no window bounds the wait, and its WM_TIMER ends the loop with met still
  // false.
  const UINT_PTR guard = SetTimer(nullptr, 0, kWaitMs, nullptr);
  MSG m;
  bool met = done();
  // GetMessageW returns 0 for WM_QUIT and -1 on error, and either one also stops the loop.
  while (!met && GetMessageW(&m, nullptr, 0, 0) > 0) {
    if (m.hwnd == nullptr && m.message == WM_TIMER && m.wParam == guard) break;
    DispatchMessageW(&m);
    met = done();
  }
  // The guard is killed on every path, so a later pump does not see a stale timer.
  KillTimer(nullptr, guard);
  return met;
}

bool logged(const std::string& line) {
  for (const std::string& l : gLog)
    if (l == line) return true;
  return false;
}

// Serves a new dialog's activation (the server brings it to the front only
// once its thread has handled WM_ACTIVATE), waits until it is in front,
// handles what is pending and clears the log.
testing::AssertionResult dialogInFront() {
  if (!pumpUntil([] { return logged("activated"); })) return testing::AssertionFailure() << "never activated";
  // The device tool confirms that the server now has a "Dialog" window in front, which the
  // activation logged above does not prove by itself.
  if (vsCeDevice_control(
          {"wait", root(), "--foreground", "--class", "Dialog", "--timeout", std::to_string(kWaitMs)}) != 0)
    return testing::AssertionFailure() << "not in front";
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  gLog.clear();
  return testing::AssertionSuccess();
}

// The key whose release the probe logs as "sentinel".
std::string sentinelKey() {
  char key[16];
  // With kSentinelKey 0x07 this gives "vk:0x07:up", a key release the tool injects.
  std::snprintf(key, sizeof key, "vk:0x%02X:up", kSentinelKey);
  return key;
}

// What ownerProc counted while a modal dialog ran. served is the event it sets once it has seen
// both a timer and a ping.
struct OwnerSeen {
  int timers = 0;
  int pings = 0;
  BOOL disabledAtPing = FALSE;
  HANDLE served = nullptr;
};
OwnerSeen gOwner;
std::atomic<DWORD> gTick{1000};
// The tick source installed during the modal test; the helper moves it forward 40 ticks so that
// the owner's 30 ms timer falls due.
DWORD movedTick() { return gTick.load(); }

LRESULT ownerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND)
    gLog.push_back("owner command " + std::to_string(wParam) + " " + std::to_string(lParam));
  if (message == WM_KEYUP && wParam == kSentinelKey) gLog.push_back("sentinel");
  if (message == WM_TIMER && wParam == kTimerId) ++gOwner.timers;
  if (message == kPing) {
    ++gOwner.pings;
    // EnableWindow returns nonzero only if the window was already disabled, so this records
    // whether the dialog had disabled the owner.
    gOwner.disabledAtPing = EnableWindow(hwnd, FALSE);
  }
  // The event is set only after at least one timer and one ping, whichever of them comes second.
  if ((message == WM_TIMER || message == kPing) && gOwner.timers > 0 && gOwner.pings > 0 && gOwner.served)
    SetEvent(gOwner.served);
  if (message == WM_PAINT) {  // erased with the class brush
    PAINTSTRUCT ps;
    // An empty paint validates the owner so that it stops asking for WM_PAINT; its class brush
    // already erased it.
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

LPCDLGTEMPLATEW templateOf(UINT id) {
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), RT_DIALOG);
  // Looks in the program's own module (nullptr) for the dialog template.
  return static_cast<LPCDLGTEMPLATEW>(LockResource(LoadResource(nullptr, found)));
}

struct Device {
  CeDeviceRoot root;
  CeServer server;
  HWND owner = nullptr;
  Device() {
    vsCeProc_start();
    // The classes are registered once per process; every Device still makes a new owner.
    static bool registered = false;
    if (!registered) {
      WNDCLASSW wc{};
      wc.lpfnWndProc = ownerProc;
      wc.lpszClassName = u"DialogOwner";
      wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
      WNDCLASSW probe{};
      probe.lpfnWndProc = probeControlProc;
      probe.lpszClassName = u"Probe";
      registered = RegisterClassW(&wc) != 0 && RegisterClassW(&probe) != 0;
      vsCeDialog_registerClass();  // and with it the controls
    }
    owner = CreateWindowExW(0, u"DialogOwner", u"Owner", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    // Each test starts with an empty log, no answers, a message result of 0 and no dialog.
    gLog.clear();
    gAnswers.clear();
    gMsgResult = 0;
    gDialog = nullptr;
  }
  ~Device() {
    DestroyWindow(owner);
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  }
};

TEST(CeDialog, ProcedureProtocolItemsAndPlacement) {
  Device d;
  gAnswers[WM_INITDIALOG] = TRUE;
  // The creation parameter 42 must come back as WM_INITDIALOG's lParam.
  HWND dlg = CreateDialogIndirectParamW(nullptr, templateOf(IDD_PROBE), d.owner, probeDialogProc, 42);
  ASSERT_NE(dlg, nullptr);
  // Each control gets WM_SETFONT before WM_INITDIALOG, and answering TRUE gives the focus to the
  // control named in wParam.
  EXPECT_EQ(gLog, (std::vector<std::string>{"font set on 1001", "font set on 1002", "font set on 1003",
                                            "font set on 1004", "init 1001 42", "focus 1001"}));
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, IDC_PROBE1));
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(GetDlgItem(dlg, IDC_PROBE1), GWL_STYLE)),
            WS_CHILD | WS_VISIBLE | WS_TABSTOP)
      << "the script's styles are the layer's";
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(GetDlgItem(dlg, IDC_PROBE3), GWL_STYLE)),
            WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_DISABLED);

  // 8-point Tahoma at 96 dpi: 6 pixels per 4 horizontal units, 13 per 8
  // vertical ones, from the work area's corner.
  RECT r;
  ASSERT_TRUE(GetWindowRect(dlg, &r));
  EXPECT_EQ(r.left, 15);
  EXPECT_EQ(r.top, kTaskBarHeight + 33);
  EXPECT_EQ(r.right - r.left, 150);
  EXPECT_EQ(r.bottom - r.top, 130);
  ASSERT_TRUE(GetWindowRect(GetDlgItem(dlg, IDC_PROBE4), &r));
  EXPECT_EQ(r.left, 15 + 6);
  EXPECT_EQ(r.top, kTaskBarHeight + 33 + 75);

  struct Case {
    const char* what;
    UINT message;
    BOOL answer;
    LRESULT result;
  };
  gMsgResult = 77;
  const Case cases[] = {
      {"an unhandled user message", WM_USER + 5, FALSE, 0},
      {"a handled user message", WM_USER + 5, TRUE, 77},
      {"a handled colour message", WM_CTLCOLORSTATIC, 0x55, 0x55},
      {"an unhandled colour message", WM_CTLCOLORMSGBOX, FALSE, 0},
      {"a handled WM_QUERYDRAGICON", WM_QUERYDRAGICON, 9, 9},
      {"a handled WM_COMPAREITEM", WM_COMPAREITEM, -1, -1},
      {"a handled WM_VKEYTOITEM", WM_VKEYTOITEM, 3, 3},
      {"a handled WM_CHARTOITEM", WM_CHARTOITEM, 4, 4},
      {"an unhandled WM_GETTEXTLENGTH", WM_GETTEXTLENGTH, FALSE, 5},
      {"a handled WM_GETTEXTLENGTH", WM_GETTEXTLENGTH, TRUE, 77},
  };
  for (const Case& c : cases) {
    gAnswers[c.message] = c.answer;
    EXPECT_EQ(SendMessageW(dlg, c.message, 0, 0), c.result) << c.what;
    gAnswers.erase(c.message);
  }
  EXPECT_EQ(SetWindowLongW(dlg, DWL_USER, 5), 0);
  EXPECT_EQ(GetWindowLongW(dlg, DWL_USER), 5);
  SetLastError(ERROR_SUCCESS);
  // DLGWINDOWEXTRA is not a valid index on these windows, so the read fails with
  // ERROR_INVALID_INDEX.
  EXPECT_EQ(GetWindowLongW(dlg, DLGWINDOWEXTRA), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);

  WCHAR text[16];
  EXPECT_EQ(GetDlgItemTextW(dlg, IDC_PROBE2, text, 16), 5u);
  EXPECT_EQ(std::u16string(text), u"plain");
  EXPECT_TRUE(SetDlgItemTextW(dlg, IDC_PROBE2, u"Громкость"));
  // A buffer of 4 holds 3 characters and a terminator, so the Cyrillic text is cut to 3 units.
  EXPECT_EQ(GetDlgItemTextW(dlg, IDC_PROBE2, text, 4), 3u);
  EXPECT_EQ(std::u16string(text), u"Гро");
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(GetDlgItemTextW(dlg, 999, text, 16), 0u);
  EXPECT_EQ(GetLastError(), ERROR_CONTROL_ID_NOT_FOUND);
  EXPECT_EQ(GetParent(GetDlgItem(dlg, IDC_PROBE2)), dlg);
  EXPECT_EQ(GetParent(dlg), nullptr);

  SHINITDLGINFO info{SHIDIM_FLAGS, dlg, SHIDIF_SIZEDLGFULLSCREEN};
  ASSERT_TRUE(SHInitDialog(&info));
  ASSERT_TRUE(GetWindowRect(dlg, &r));
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 26);
  EXPECT_EQ(r.right, 240);
  EXPECT_EQ(r.bottom, 300);
  info.hDlg = d.owner;
  EXPECT_FALSE(SHInitDialog(&info)) << "not a dialog";
  // On a modeless dialog EndDialog only hides it, and the window still has to be destroyed.
  EXPECT_TRUE(EndDialog(dlg, 3));
  EXPECT_EQ(GetWindowLongW(dlg, GWL_STYLE) & static_cast<LONG>(WS_VISIBLE), 0)
      << "a modeless dialog is hidden";
  EXPECT_TRUE(DestroyWindow(dlg));

  // WM_INITDIALOG answered FALSE: nobody is given the focus.
  gLog.clear();
  // Answering FALSE from WM_INITDIALOG leaves the focus alone, so no control logs a focus.
  gAnswers[WM_INITDIALOG] = FALSE;
  SetFocus(d.owner);
  dlg = CreateDialogIndirectParamW(nullptr, templateOf(IDD_PROBE), d.owner, probeDialogProc, 0);
  ASSERT_NE(dlg, nullptr);
  EXPECT_FALSE(logged("focus 1001"));
  DestroyWindow(dlg);
}

TEST(CeDialog, ActivationFocusesTheFirstTabStopWhenNoControlHadTheFocus) {
  // A dialog that makes its controls itself (or, as here, takes no focus
  // at its start) gets its first tab stop when it is activated.
  Device d;
  // With no focus at WM_INITDIALOG, the activation caused by SetForegroundWindow must give the
  // focus to the first tab stop.
  gAnswers[WM_INITDIALOG] = FALSE;
  HWND dlg = CreateDialogIndirectParamW(nullptr, templateOf(IDD_SETTINGS), d.owner, probeDialogProc, 0);
  ASSERT_NE(dlg, nullptr);
  ShowWindow(dlg, SW_SHOW);
  SetForegroundWindow(dlg);
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, IDC_ENTRIES));
  DestroyWindow(dlg);
}

TEST(CeDialog, TemplatesThatCannotBeMade) {
  Device d;
  // A template in memory whose one item has a class nobody registered.
  const uint16_t unknown[] = {0,      0x8000, 0, 0, 1, 0,  0,  40, 20,   0,    0,    u'X', 0, 0, 0,
                              0x5000, 0,      0, 0, 0, 10, 10, 7,  u'N', u'o', u'n', u'e', 0, 0, 0};
  SetLastError(ERROR_SUCCESS);
  // Creation fails on the unknown class, and the partly made dialog must not survive.
  EXPECT_EQ(CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(unknown), d.owner,
                                       probeDialogProc, 0),
            nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
  EXPECT_EQ(FindWindowW(u"Dialog", u"X"), nullptr) << "the half-made dialog is gone";

  // The template's entry one byte short.
  std::vector<uint8_t> copy(vsCeResourceImageStart, vsCeResourceImageEnd);
  CeResImage image;
  const char* reason = nullptr;
  // Parsing the copy gives the entry offsets that are needed to find this template's size field.
  ASSERT_TRUE(image.parse(copy.data(), copy.size(), &reason));
  const long index = image.find(kCeResTypeDialog, IDD_PROBE);
  ASSERT_GE(index, 0);
  const size_t sizeField = CeResLayout::kHeaderSize + static_cast<size_t>(index) * CeResLayout::kEntrySize +
                           CeResLayout::kEntryDataSize;
  // Lowers the entry's recorded size by one in the copy, so the template no longer fits.
  --copy[sizeField];
  // templateOf now reads from the damaged copy until the image is reset at the end of the test.
  vsCeRes_useImage(copy.data(), copy.size());
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(CreateDialogIndirectParamW(nullptr, templateOf(IDD_PROBE), d.owner, probeDialogProc, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
  // A modal dialog that cannot be made returns -1.
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, templateOf(IDD_PROBE), d.owner, probeDialogProc, 0), -1);
  // FALSE means the owner was not disabled, so the failed modal dialog enabled it again.
  EXPECT_FALSE(EnableWindow(d.owner, TRUE)) << "the owner is enabled again";
  vsCeRes_useImage(nullptr, 0);
}

TEST(CeDialog, KeysOfAModelessDialog) {
  Device d;
  gAnswers[WM_INITDIALOG] = TRUE;
  HWND dlg = CreateDialogIndirectParamW(nullptr, templateOf(IDD_PROBE), d.owner, probeDialogProc, 0);
  ASSERT_NE(dlg, nullptr);
  // Activation first (and the focus it gives back to the first control).
  ASSERT_TRUE(dialogInFront());
  const std::string sentinel = sentinelKey();
  // The keys in one run, ending with the sentinel, so pumping until "sentinel" has seen every key
  // before it.
  ASSERT_EQ(vsCeDevice_control({"key", root(), "enter", "back", "down", "down", "up", "up", sentinel}), 0);
  ASSERT_TRUE(pumpUntil([] { return logged("sentinel"); }));
  // Enter and back become IDOK and IDCANCEL (posted, so each comes before
  // the next key); up and down skip the plain and the disabled control,
  // wrapping.
  EXPECT_EQ(gLog, (std::vector<std::string>{"command 1", "command 2", "focus 1004", "focus 1001",
                                            "focus 1004", "focus 1001", "sentinel"}));
  DestroyWindow(dlg);
}

TEST(CeListBox, ErrorsOfItsMessages) {
  Device d;
  HWND list = CreateWindowExW(0, u"LISTBOX", u"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 60, d.owner, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"zero")), 0);
  EXPECT_EQ(SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"один")), 1);
  WCHAR text[16];
  struct Case {
    const char* what;
    UINT message;
    WPARAM wParam;
    LRESULT result;
  };
  const Case cases[] = {
      {"nothing selected yet", LB_GETCURSEL, 0, LB_ERR},
      {"select 1", LB_SETCURSEL, 1, 1},
      {"selected", LB_GETCURSEL, 0, 1},
      {"-1 clears", LB_SETCURSEL, static_cast<WPARAM>(-1), LB_ERR},
      {"cleared", LB_GETCURSEL, 0, LB_ERR},
      {"select 0", LB_SETCURSEL, 0, 0},
      {"out of range", LB_SETCURSEL, 2, LB_ERR},
      {"and nothing selected", LB_GETCURSEL, 0, LB_ERR},
      {"count", LB_GETCOUNT, 0, 2},
      {"length", LB_GETTEXTLEN, 1, 4},
      {"length of no item", LB_GETTEXTLEN, 2, LB_ERR},
      {"text", LB_GETTEXT, 1, 4},
      {"text of no item", LB_GETTEXT, static_cast<WPARAM>(-1), LB_ERR},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SendMessageW(list, c.message, c.wParam, reinterpret_cast<LPARAM>(text)), c.result) << c.what;
  EXPECT_EQ(std::u16string(text), u"один");
  EXPECT_EQ(SendMessageW(list, LB_RESETCONTENT, 0, 0), 0);
  EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 0);
  // After LB_RESETCONTENT, index 0 is out of range.
  EXPECT_EQ(SendMessageW(list, LB_SETCURSEL, 0, 0), LB_ERR);
  DestroyWindow(list);
}

TEST(CeSpinBox, KeysWrapOnlyWithUdsWrapAndADisabledOneIgnoresThem) {
  Device d;
  gAnswers[WM_INITDIALOG] = TRUE;
  HWND dlg = CreateDialogIndirectParamW(nullptr, templateOf(IDD_SPINS), d.owner, probeDialogProc, 0);
  ASSERT_NE(dlg, nullptr);
  const int lists[] = {IDC_LIST, IDC_LIST2, IDC_LIST3};
  const int spins[] = {IDC_SPIN, IDC_SPIN2, IDC_SPIN3};
  // The first list holds ten items and the other two hold three each (0, 1, 2), with 0, 2 and 1
  // selected.
  const int selected[] = {0, 2, 1};
  for (int i = 0; i < 3; ++i) {
    HWND list = GetDlgItem(dlg, lists[i]);
    // UDM_SETBUDDY returns the previous buddy, none here.
    EXPECT_EQ(SendMessageW(GetDlgItem(dlg, spins[i]), UDM_SETBUDDY, reinterpret_cast<WPARAM>(list), 0), 0);
    for (const char16_t* item : {u"0", u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9"}) {
      if (i == 0 || item[0] <= u'2') SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(selected[i]), 0);
  }
  EXPECT_EQ(SendMessageW(GetDlgItem(dlg, IDC_SPIN), UDM_GETBUDDY, 0, 0),
            reinterpret_cast<LRESULT>(GetDlgItem(dlg, IDC_LIST)));
  ASSERT_TRUE(dialogInFront());
  const std::string sentinel = sentinelKey();
  // The selections after each key, and the focus.
  struct Step {
    const char* key;
    int first, second, third;
    int focus;
  };
  const Step steps[] = {
      {"left", 9, 2, 1, IDC_LIST},    // wraps
      {"right", 0, 2, 1, IDC_LIST},   // wraps back
      {"right", 1, 2, 1, IDC_LIST},   //
      {"down", 1, 2, 1, IDC_LIST2},   //
      {"right", 1, 2, 1, IDC_LIST2},  // no UDS_WRAP: stays at the end
      {"left", 1, 1, 1, IDC_LIST2},   //
      {"left", 1, 0, 1, IDC_LIST2},   //
      {"left", 1, 0, 1, IDC_LIST2},   // and at the start
      {"right", 1, 1, 1, IDC_LIST2},  //
      {"down", 1, 1, 1, IDC_LIST},    // the disabled one is skipped, wrapping
      {"up", 1, 1, 1, IDC_LIST2},     //
  };
  for (const Step& s : steps) {
    gLog.clear();
    // One key plus the sentinel per step, so each step's selections are read after that key alone.
    ASSERT_EQ(vsCeDevice_control({"key", root(), s.key, sentinel}), 0);
    ASSERT_TRUE(pumpUntil([] { return logged("sentinel"); })) << s.key;
    EXPECT_EQ(SendMessageW(GetDlgItem(dlg, IDC_LIST), LB_GETCURSEL, 0, 0), s.first) << s.key;
    EXPECT_EQ(SendMessageW(GetDlgItem(dlg, IDC_LIST2), LB_GETCURSEL, 0, 0), s.second) << s.key;
    EXPECT_EQ(SendMessageW(GetDlgItem(dlg, IDC_LIST3), LB_GETCURSEL, 0, 0), s.third) << s.key;
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, s.focus)) << s.key;
  }
  EXPECT_EQ(vsCeUiTest_screenDiffers("screen_spins.png"), "");
  // Focused, the disabled one still ignores its keys.
  SetFocus(GetDlgItem(dlg, IDC_LIST3));
  gLog.clear();
  ASSERT_EQ(vsCeDevice_control({"key", root(), "left", "right", "right", sentinel}), 0);
  ASSERT_TRUE(pumpUntil([] { return logged("sentinel"); }));
  // Its selection stays at 1 after left, right and right.
  EXPECT_EQ(SendMessageW(GetDlgItem(dlg, IDC_LIST3), LB_GETCURSEL, 0, 0), 1);
  DestroyWindow(dlg);
}

TEST(CeImageList, CountsAfterRemovingAndCopiesOfImages) {
  HIMAGELIST list = ImageList_Create(16, 16, ILC_MASK, 4, 4);
  ASSERT_NE(list, nullptr);
  HICON icon = LoadIconW(nullptr, MAKEINTRESOURCEW(IDI_SQUARE));
  EXPECT_EQ(ImageList_AddIcon(list, icon), 0);
  // The icon is destroyed after being added; the list must keep its own copy, and the later add of
  // this destroyed icon must fail.
  EXPECT_TRUE(DestroyIcon(icon));  // the list keeps its copy
  std::vector<uint32_t> pixels(48 * 16, 0x00FF00);
  HBITMAP strip = vsCeGdi_bitmapFromPixels(48, 16, pixels.data());
  // The strip is 48 pixels wide, so the add makes three 16-pixel images starting at index 1 and
  // returns that first index.
  EXPECT_EQ(ImageList_Add(list, strip, nullptr), 1) << "three images from a strip 48 wide";
  EXPECT_TRUE(DeleteObject(strip));
  struct Step {
    const char* what;
    int remove;
    BOOL removed;
    int count;
  };
  const Step steps[] = {
      {"before", -2, FALSE, 4}, {"one index", 1, TRUE, 3}, {"past the end", 3, FALSE, 3},
      {"the last", 2, TRUE, 2}, {"all", -1, TRUE, 0},      {"all of none", -1, TRUE, 0},
  };
  for (const Step& s : steps) {
    if (s.remove != -2) {
      EXPECT_EQ(ImageList_Remove(list, s.remove), s.removed) << s.what;
    }
    EXPECT_EQ(ImageList_GetImageCount(list), s.count) << s.what;
  }
  EXPECT_EQ(ImageList_AddIcon(list, icon), -1) << "a destroyed icon";
  // A width of 0 is refused.
  EXPECT_EQ(ImageList_Create(0, 16, 0, 1, 1), nullptr);
  EXPECT_TRUE(ImageList_Destroy(list));
  SetLastError(ERROR_SUCCESS);
  // A second destroy fails with ERROR_INVALID_HANDLE, and the count of the destroyed list reads 0.
  EXPECT_FALSE(ImageList_Destroy(list));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(ImageList_GetImageCount(list), 0);
}

TEST(CeListView, KeysNotifyThenMoveAndEnterActivates) {
  Device d;
  gAnswers[WM_INITDIALOG] = TRUE;
  HWND dlg = CreateDialogIndirectParamW(nullptr, templateOf(IDD_SETTINGS), d.owner, probeDialogProc, 0);
  ASSERT_NE(dlg, nullptr);
  SHINITDLGINFO info{SHIDIM_FLAGS, dlg, SHIDIF_SIZEDLGFULLSCREEN};
  SHInitDialog(&info);
  HWND view = GetDlgItem(dlg, IDC_ENTRIES);
  ASSERT_EQ(GetFocus(), view) << "the first tab stop";
  HIMAGELIST images = ImageList_Create(16, 16, ILC_MASK, 4, 4);
  HICON icon = LoadIconW(nullptr, MAKEINTRESOURCEW(IDI_SQUARE));
  ImageList_AddIcon(images, icon);
  DestroyIcon(icon);
  // Two 16 x 16 bitmaps: navy with a white diagonal, green.
  std::vector<uint32_t> pixels(32 * 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x)
      pixels[static_cast<size_t>(y * 32 + x)] = x >= 16 ? 0x20A020 : x == y ? 0xFFFFFF : 0x000080;
  HBITMAP strip = vsCeGdi_bitmapFromPixels(32, 16, pixels.data());
  ImageList_Add(images, strip, nullptr);
  DeleteObject(strip);
  EXPECT_EQ(SendMessageW(view, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images)), 0);
  LVCOLUMNW column{};
  SendMessageW(view, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
  for (int i = 0; i < 20; ++i) {
    std::u16string text = u"Приложение ";
    for (char c : std::to_string(i)) text.push_back(static_cast<char16_t>(c));
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = i;
    item.pszText = text.data();
    // Images 0, 1 and 2 cycle over the rows: the icon, then the two strip images.
    item.iImage = i % 3;
    EXPECT_EQ(SendMessageW(view, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), i);
  }
  EXPECT_EQ(SendMessageW(view, LVM_GETITEMCOUNT, 0, 0), 20);
  EXPECT_TRUE(SendMessageW(view, LVM_SETCOLUMNWIDTH, 0, LVSCW_AUTOSIZE));
  LVITEMW state{};
  state.state = state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  // Item 0 is selected and focused, so the first up press finds it already at the top.
  EXPECT_TRUE(SendMessageW(view, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state)));
  ShowWindow(dlg, SW_SHOW);  // its template has no WS_VISIBLE
  ASSERT_TRUE(dialogInFront());
  const std::string sentinel = sentinelKey();
  std::vector<std::string> keys{"key", root(), "up", "down", "down", "enter"};
  // From row 2, 17 downs reach row 19 and the 18th only notifies; Enter then activates row 19.
  for (int i = 0; i < 18; ++i) keys.push_back("down");
  keys.push_back("enter");
  keys.push_back(sentinel);
  ASSERT_EQ(vsCeDevice_control(keys), 0);
  ASSERT_TRUE(pumpUntil([] { return logged("sentinel"); }));
  // Up at the top and down at the end notify and move nothing; Enter
  // activates the focused row and is no IDOK.
  std::vector<std::string> expected{"keydown 38", "keydown 40", "keydown 40", "activate 2"};
  for (int i = 0; i < 18; ++i) expected.push_back("keydown 40");
  expected.push_back("activate 19");
  expected.push_back("sentinel");
  EXPECT_EQ(gLog, expected);
  EXPECT_EQ(SendMessageW(view, LVM_GETITEMSTATE, 19, LVIS_SELECTED | LVIS_FOCUSED),
            LVIS_SELECTED | LVIS_FOCUSED);
  EXPECT_EQ(SendMessageW(view, LVM_GETITEMSTATE, 18, LVIS_SELECTED | LVIS_FOCUSED), 0);
  EXPECT_EQ(vsCeUiTest_screenDiffers("screen_listview.png"), "");
  // A tap on the second row shown (row 17): the press reaches the view,
  // the deepest child under it, which selects and activates the row.
  RECT r;
  ASSERT_TRUE(GetWindowRect(view, &r));
  const int rowHeight = 18;  // 16-pixel images and a 2-pixel gap, over the font's 13
  gLog.clear();
  ASSERT_EQ(vsCeDevice_control({"pointer", root(), std::to_string(r.left + 40),
                                std::to_string(r.top + rowHeight + rowHeight / 2), "tap"}),
            0);
  ASSERT_EQ(vsCeDevice_control({"key", root(), sentinel}), 0);
  ASSERT_TRUE(pumpUntil([] { return logged("sentinel"); }));
  EXPECT_EQ(gLog, (std::vector<std::string>{"activate 17", "sentinel"}));
  EXPECT_EQ(SendMessageW(view, LVM_GETITEMSTATE, 17, LVIS_SELECTED), LVIS_SELECTED);
  EXPECT_TRUE(SendMessageW(view, LVM_DELETEALLITEMS, 0, 0));
  EXPECT_EQ(SendMessageW(view, LVM_GETITEMCOUNT, 0, 0), 0);
  DestroyWindow(dlg);
  ImageList_Destroy(images);
}

TEST(CePopupMenu, KeysGoldensAndAGrayedSubmenu) {
  Device d;
  SHMENUBARINFO info{};
  info.cbSize = sizeof info;
  info.hwndParent = d.owner;
  info.nToolBarId = IDR_MENUBAR;
  info.hInstRes = kProgramInstance;
  ASSERT_TRUE(SHCreateMenuBar(&info));
  // SHCMBM_GETSUBMENU takes the button's command id in lParam and gives its popup, or 0 for a
  // button without one.
  HMENU sub = reinterpret_cast<HMENU>(SendMessageW(info.hwndMB, SHCMBM_GETSUBMENU, 0, IDC_MENU));
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(GetMenuItemCount(sub), 5);
  EXPECT_EQ(SendMessageW(info.hwndMB, SHCMBM_GETSUBMENU, 0, IDC_BACK), 0) << "a button without a popup";
  // The bar's soft keys act only when the owner is in front, so the test waits for that first.
  ASSERT_EQ(vsCeDevice_control(
                {"wait", root(), "--foreground", "--title", "Owner", "--timeout", std::to_string(kWaitMs)}),
            0);
  const std::string sentinel = sentinelKey();
  // Keys, then the depth and current item they leave.
  auto press = [&](const char* key, int depth, int current) {
    ASSERT_EQ(vsCeDevice_control({"key", root(), key}), 0) << key;
    // -2 stands for no current item, so a depth check alone cannot pass by chance.
    int now = -2;
    EXPECT_TRUE(pumpUntil([&] {
      // At depth 0 no item is compared.
      return vsCeMenu_popupDepth(&now) == depth && (depth == 0 || now == current);
    })) << key
        << ": depth " << vsCeMenu_popupDepth(&now) << ", item " << now;
  };
  gLog.clear();
  press("soft2", 1, 0);
  EXPECT_EQ(vsCeUiTest_screenDiffers("screen_popup.png"), "");
  press("down", 1, 3);  // past the grayed item and the separator
  press("right", 2, 0);
  EXPECT_EQ(vsCeUiTest_screenDiffers("screen_popup_submenu.png"), "");
  press("down", 2, 0);  // the only other item is grayed
  press("back", 1, 3);
  press("up", 1, 0);
  press("up", 1, 4);  // wrapping
  press("down", 1, 0);
  press("enter", 0, 0);
  ASSERT_EQ(vsCeDevice_control({"key", root(), sentinel}), 0);
  ASSERT_TRUE(pumpUntil([] { return logged("sentinel"); }));
  // One WM_COMMAND with id 501 and lParam 0 was chosen, and the sentinel proves nothing followed
  // it.
  EXPECT_EQ(gLog, (std::vector<std::string>{"owner command 501 0", "sentinel"})) << "exactly one command";
  // The soft key closes every level, and nothing is chosen.
  gLog.clear();
  press("soft2", 1, 0);
  press("down", 1, 3);
  press("right", 2, 0);
  press("soft2", 0, 0);
  // Grayed through the bar's submenu, the popup item shows grey and is
  // passed over.
  EXPECT_EQ(EnableMenuItem(sub, 3, MF_BYPOSITION | MF_GRAYED), static_cast<DWORD>(MF_ENABLED));
  press("soft2", 1, 0);
  EXPECT_EQ(vsCeUiTest_screenDiffers("screen_popup_grayed.png"), "");
  press("down", 1, 4);
  press("soft2", 0, 0);
  ASSERT_EQ(vsCeDevice_control({"key", root(), sentinel}), 0);
  ASSERT_TRUE(pumpUntil([] { return logged("sentinel"); }));
  EXPECT_EQ(gLog, (std::vector<std::string>{"sentinel"})) << "closing chooses nothing";
  DestroyWindow(info.hwndMB);
}

// The text of the settings caption that the modal dialog shows when its
// procedure starts; it then asks for EndDialog(7).
std::u16string gInitCaption;

BOOL libraryDialogProc(HWND hwnd, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) {
    WCHAR text[32];
    // GetDlgItemTextW's returned length bounds the copy, so only the written text is kept.
    gInitCaption.assign(text, GetDlgItemTextW(hwnd, IDC_CAPTION, text, 32));
    PostMessageW(hwnd, kEnd, 0, 0);
    return TRUE;
  }
  // EndDialog's result becomes the procedure's BOOL.
  if (message == kEnd) return EndDialog(hwnd, 7);
  return FALSE;
}

// The German library as a program uses its language library: its module
// handle goes to FindResourceW and the dialog calls, and as hInstRes to
// SHCreateMenuBar. What was made keeps its texts after FreeLibrary.
TEST(CeLanguageLibrary, DialogsAndTheMenuBarComeFromIt) {
  Device d;
  {
    std::ifstream in(VS_UI_LIBRARY, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty()) << VS_UI_LIBRARY;
    // Copies the library's bytes into the device root's Windows folder so that LoadLibraryW can
    // open it by its device path.
    std::ofstream(d.root.host("Windows/ce_ui_test.exe.0407.mui"), std::ios::binary) << bytes;
  }
  const HMODULE library = LoadLibraryW(u"\\Windows\\ce_ui_test.exe.0407.mui");
  ASSERT_NE(library, nullptr);
  HRSRC found = FindResourceW(library, MAKEINTRESOURCEW(IDD_SETTINGS), RT_DIALOG);
  ASSERT_NE(found, nullptr);
  const auto settings = static_cast<LPCDLGTEMPLATEW>(LockResource(LoadResource(library, found)));
  ASSERT_NE(settings, nullptr);

  // The dialog procedure posts kEnd from WM_INITDIALOG, so the modal loop ends with 7 right after
  // it starts.
  EXPECT_EQ(DialogBoxIndirectParamW(library, settings, d.owner, libraryDialogProc, 0), 7);
  EXPECT_EQ(gInitCaption, u"Lautstärke");

  HWND dlg = CreateDialogIndirectParamW(library, settings, d.owner, probeDialogProc, 0);
  ASSERT_NE(dlg, nullptr);
  ShowWindow(dlg, SW_SHOW);
  SHMENUBARINFO info{};
  info.cbSize = sizeof info;
  info.hwndParent = dlg;
  info.nToolBarId = IDR_MENUBAR;
  info.hInstRes = library;
  ASSERT_TRUE(SHCreateMenuBar(&info));
  // The library is freed before the texts are read, so the dialog and bar must hold their own
  // copies.
  EXPECT_TRUE(FreeLibrary(library));

  WCHAR text[32];
  EXPECT_EQ(GetWindowTextW(dlg, text, 32), 13);
  EXPECT_EQ(std::u16string(text), u"Einstellungen");
  EXPECT_EQ(GetDlgItemTextW(dlg, IDC_CAPTION, text, 32), 10u);
  EXPECT_EQ(std::u16string(text), u"Lautstärke");
  for (const auto& button : {std::make_pair(IDC_BACK, u"Zurück"), std::make_pair(IDC_MENU, u"Menü")}) {
    TBBUTTONINFOW get{};
    get.cbSize = sizeof get;
    get.dwMask = TBIF_TEXT;
    get.pszText = text;
    get.cchText = 32;
    EXPECT_GE(SendMessageW(info.hwndMB, TB_GETBUTTONINFOW, button.first, reinterpret_cast<LPARAM>(&get)), 0);
    EXPECT_EQ(std::u16string(text), button.second) << button.first;
  }
  HMENU sub = reinterpret_cast<HMENU>(SendMessageW(info.hwndMB, SHCMBM_GETSUBMENU, 0, IDC_MENU));
  std::vector<CeMenuEntry> entries;
  ASSERT_TRUE(vsCeMenu_entries(sub, &entries));
  std::vector<std::u16string> texts;
  for (const CeMenuEntry& e : entries) texts.push_back(e.text);
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"Öffnen", u"Löschen", u"", u"Sortieren", u"Über"}));
  ASSERT_EQ(entries.size(), 5u);
  // The second entry of the German popup is grayed.
  EXPECT_NE(entries[1].flags & MF_GRAYED, 0u);

  // On the screen: the German dialog above its bar, the popup open. (Its
  // activation is served here, then the server has it in front.)
  EXPECT_TRUE(pumpUntil([] { return logged("activated"); }));
  ASSERT_EQ(vsCeDevice_control({"wait", root(), "--foreground", "--class", "Dialog", "--title",
                                "Einstellungen", "--timeout", std::to_string(kWaitMs)}),
            0);
  ASSERT_EQ(vsCeDevice_control({"key", root(), "soft2"}), 0);
  int current = -2;
  EXPECT_TRUE(pumpUntil([&] { return vsCeMenu_popupDepth(&current) == 1; }));
  EXPECT_EQ(vsCeUiTest_screenDiffers("screen_library.png"), "");
  ASSERT_EQ(vsCeDevice_control({"key", root(), "soft2"}), 0);
  EXPECT_TRUE(pumpUntil([&] { return vsCeMenu_popupDepth(&current) == 0; }));
  DestroyWindow(info.hwndMB);
  DestroyWindow(dlg);
}

// A helper thread: waits for the dialog in front, moves the clock and pings
// the owner until both were handled, then asks for EndDialog(7) or posts
// WM_QUIT to the dialog's thread.
struct Helper {
  DWORD dialogThread;
  HWND pingOwner;
  bool quit;
  bool failed = false;
};

DWORD help(LPVOID arg) {
  auto* h = static_cast<Helper*>(arg);
  // On failure WM_QUIT is posted so the modal loop still ends and the test reports rather than
  // hangs.
  if (vsCeDevice_control({"wait", root(), "--foreground", "--class", "Dialog", "--title", "Probe",
                          "--timeout", std::to_string(kWaitMs)}) != 0) {
    h->failed = true;
    PostThreadMessageW(h->dialogThread, WM_QUIT, 0, 0);
    return 1;
  }
  if (h->pingOwner != nullptr) {
    // Moves the replaced clock forward 40 ticks, past the owner's 30 ms timer, so the timer falls
    // due while the dialog loop runs.
    gTick += 40;
    PostMessageW(h->pingOwner, kPing, 0, 0);
    // The owner sets served only after handling both its timer and the ping, which proves the
    // modal loop dispatched them.
    if (WaitForSingleObject(gOwner.served, kWaitMs) != WAIT_OBJECT_0) h->failed = true;
  }
  if (h->quit)
    PostThreadMessageW(h->dialogThread, WM_QUIT, 4, 0);
  else
    PostMessageW(gDialog.load(), kEnd, 0, 0);
  return 0;
}

TEST(CeDialog, ModalLoopServesTheOwnerAndEndsWithEndDialog) {
  Device d;
  // The tick source moves only when the helper adds to it, so the timer fires only when the helper
  // lets it.
  vsCeClock_setTickSource(movedTick);
  gOwner = OwnerSeen{};
  // A manual-reset event, so it stays set even if ownerProc sets it before the helper waits.
  gOwner.served = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_EQ(SetTimer(d.owner, kTimerId, 30, nullptr), kTimerId);
  Helper h{GetCurrentThreadId(), d.owner, false};
  HANDLE helper = CreateThread(nullptr, 0, help, &h, 0, nullptr);
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, templateOf(IDD_PROBE), d.owner, probeDialogProc, 0), 7);
  WaitForSingleObject(helper, kWaitMs);
  CloseHandle(helper);
  EXPECT_FALSE(h.failed);
  EXPECT_GE(gOwner.timers, 1);
  EXPECT_EQ(gOwner.pings, 1);
  EXPECT_TRUE(gOwner.disabledAtPing) << "the owner is disabled while the dialog is up";
  EXPECT_FALSE(EnableWindow(d.owner, TRUE)) << "and enabled after it";
  // DialogBoxIndirectParamW destroys the modal dialog before returning.
  EXPECT_FALSE(IsWindow(gDialog.load())) << "the dialog is gone";
  EXPECT_EQ(vsCeDevice_control(
                {"wait", root(), "--foreground", "--title", "Owner", "--timeout", std::to_string(kWaitMs)}),
            0)
      << "the owner is in front again";
  KillTimer(d.owner, kTimerId);
  CloseHandle(gOwner.served);
  gOwner.served = nullptr;
  // The real clock is restored before the second part.
  vsCeClock_setTickSource(nullptr);

  // WM_QUIT ends the loop with 0 and is posted again.
  Helper q{GetCurrentThreadId(), nullptr, true};
  helper = CreateThread(nullptr, 0, help, &q, 0, nullptr);
  // A modal loop ended by WM_QUIT returns 0.
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, templateOf(IDD_PROBE), d.owner, probeDialogProc, 0), 0);
  WaitForSingleObject(helper, kWaitMs);
  CloseHandle(helper);
  EXPECT_FALSE(q.failed);
  MSG m;
  // The loop consumed WM_QUIT and posted it again, and it must carry its original wParam.
  ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "WM_QUIT is posted again";
  EXPECT_EQ(m.wParam, 4u);
  EXPECT_FALSE(EnableWindow(d.owner, TRUE));
}

}  // namespace

}  // namespace dialog_test
