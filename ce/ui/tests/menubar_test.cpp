// Soft-key bars in this process, registered with a test's device server:
// creation from the fixture's RCDATA (tests/ui_fixture.rc), the buttons'
// info messages, and what the owner and the focus window get for keys that
// `cedevice key` injects (its control code, run in this process, or the
// program for another process's), with each override, bar shown and hidden, compared
// whole with a golden log; and the order in which keys queued in one burst
// (as the I/O thread queues them) act.
#include "ce/ui/menubar.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ce/core/clock.h"
#include "ce/core/kernel_object.h"
#include "ce/core/thread.h"
#include "ce/core/wait.h"
#include "ce/device/control.h"
#include "ce/gdi/fill.h"
#include "ce/gdi/objects.h"
#include "ce/gdi/text.h"
#include "ce/ipc/protocol.h"
#include "ce/proc/process.h"
#include "ce/testing/childrunner.h"
#include "ce/testing/devroot.h"
#include "ce/testing/pngcompare.h"
#include "ce/testing/serverfixture.h"
#include "ce/ui/resource_defs.h"
#include "ce/ui/tests/ui_ids.h"
#include "ce/user/queue.h"

namespace menubar_test {

namespace {

// The key-up of this code is queued after every step's keys, and waits end when it arrives. The
// logs filter it out, so a step's messages are exactly those between its start and this marker.
constexpr UINT kSentinelKey = 0x07;  // ends each key step; not logged
// This is a 20-second thread timer in pumpUntil: a step whose sentinel never arrives returns false
// and fails its assertion instead of blocking the test run.
constexpr UINT kGuardMs = 20000;     // a step that never ends fails, not hangs

// One record per message probeProc receives, in arrival order. Tests remember gSeen.size() before
// acting and read only the entries after that index.
struct Seen {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
// The Device constructor clears this, so index 0 is the first message of the current test.
std::vector<Seen> gSeen;
// What pumpUntil waits for: a message the layer hands the window inside
// GetMessageW (a sent one) wakes the loop with a thread message.
std::function<bool(const Seen&)> gWaitFor;

// Records every message to a UiProbe window, then leaves default handling to DefWindowProcW. A
// sent message is delivered inside GetMessageW, which does not return for it. Posting WM_NULL to
// this thread makes GetMessageW return, so pumpUntil rescans; without it the loop would sleep
// until another posted message or the guard timer.
LRESULT probeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  gSeen.push_back({hwnd, message, wParam, lParam});
  if (gWaitFor && gWaitFor(gSeen.back())) PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Members are constructed before the body runs, so the device root and server exist when
// vsCeProc_start is called. The destructor body runs before they are destroyed.
struct Device {
  CeDeviceRoot root;
  CeServer server;
  Device() {
    vsCeProc_start();
    // The class is registered once per process and shared by later tests. A failed registration
    // leaves the flag false, so the next Device tries again.
    static bool registered = false;
    if (!registered) {
      WNDCLASSW wc{};
      wc.lpfnWndProc = probeProc;
      wc.lpszClassName = u"UiProbe";
      registered = RegisterClassW(&wc) != 0;
    }
    // activated() scans gSeen from 0, so records from an earlier test must not remain.
    gSeen.clear();
  }
  // Dispatches whatever is still queued while the server is alive, so leftover messages do not
  // reach the next test's windows.
  ~Device() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  }
};

// Child windows get a fixed 10x10 rectangle at the parent's origin. Top-level windows use
// CW_USEDEFAULT for position and size. No menu, instance or creation data is passed.
HWND window(const char16_t* title, DWORD style, HWND parent) {
  const bool child = (style & WS_CHILD) != 0;
  return CreateWindowExW(0, u"UiProbe", title, style, child ? 0 : CW_USEDEFAULT, child ? 0 : CW_USEDEFAULT,
                         child ? 10 : CW_USEDEFAULT, child ? 10 : CW_USEDEFAULT, parent, nullptr, nullptr,
                         nullptr);
}

// Dispatches this thread's messages until `done` holds for one handled
// from gSeen[from] on; false when the guard timer came first.
bool pumpUntil(const std::function<bool(const Seen&)>& done, size_t from) {
  // Checks what was already recorded, such as messages sent before the call, so an already met
  // condition returns at once without a timer.
  for (size_t i = from; i < gSeen.size(); ++i)
    if (done(gSeen[i])) return true;
  const UINT_PTR guard = SetTimer(nullptr, 0, kGuardMs, nullptr);
  gWaitFor = done;
  bool met = false;
  MSG m;
  // A zero (WM_QUIT) or negative result also ends the loop, and the function then reports whatever
  // was met.
  while (!met && GetMessageW(&m, nullptr, 0, 0) > 0) {
    if (m.hwnd == nullptr && m.message == WM_TIMER && m.wParam == guard) break;
    DispatchMessageW(&m);
    // Rescans after every dispatch, because one DispatchMessageW or GetMessageW can record several
    // messages, including sent ones.
    for (size_t i = from; i < gSeen.size() && !met; ++i) met = done(gSeen[i]);
  }
  // Clearing this stops probeProc from posting wake-ups once nobody is waiting.
  gWaitFor = nullptr;
  KillTimer(nullptr, guard);
  return met;
}

// The window was activated, now or before. (Its focus may not be
// announced: handles start again with each test's server, and the thread
// may hold the same value as its focus from an earlier test.)
bool activated(HWND hwnd) {
  // Scans from 0, so an activation recorded before the call also counts.
  return pumpUntil(
      [hwnd](const Seen& s) { return s.hwnd == hwnd && s.message == WM_ACTIVATE && s.wParam != WA_INACTIVE; },
      0);
}

// Every field not set here is zero; in particular hwndMB starts null, which lets failure cases
// check it stays null.
SHMENUBARINFO barInfo(HWND owner, UINT id, DWORD flags = 0) {
  SHMENUBARINFO info{};
  info.cbSize = sizeof info;
  info.hwndParent = owner;
  info.dwFlags = flags;
  info.nToolBarId = id;
  info.hInstRes = kProgramInstance;
  return info;
}

TEST(CeMenuBar, CreationFromResources) {
  Device d;
  const HWND owner = window(u"Owner", 0, nullptr);
  ASSERT_NE(owner, nullptr);
  SHMENUBARINFO info = barInfo(owner, IDR_BAR);
  ASSERT_TRUE(SHCreateMenuBar(&info));
  ASSERT_NE(info.hwndMB, nullptr);
  RECT r;
  ASSERT_TRUE(GetWindowRect(info.hwndMB, &r));
  // The bar must cover x 0 to 240 and y 300 to 320: 240 wide and 20 high along the bottom.
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 300);
  EXPECT_EQ(r.right, 240);
  EXPECT_EQ(r.bottom, 320);
  WCHAR name[16];
  ASSERT_GT(GetClassNameW(info.hwndMB, name, 16), 0);
  EXPECT_EQ(std::u16string(name), u"menu_worker");

  struct Bad {
    const char* what;
    SHMENUBARINFO info;
    DWORD error;
  };
  // A cbSize of 36, below sizeof(SHMENUBARINFO), is the case the table labels the 32-bit size.
  SHMENUBARINFO small = barInfo(owner, IDR_BAR);
  small.cbSize = 36;
  // Each case names the resource or argument problem and the exact last-error code SHCreateMenuBar
  // must leave.
  const Bad bad[] = {
      {"three buttons", barInfo(owner, IDR_COUNT3), ERROR_INVALID_DATA},
      {"too short", barInfo(owner, IDR_SHORT), ERROR_INVALID_DATA},
      {"a missing string", barInfo(owner, IDR_NO_STRING), ERROR_INVALID_DATA},
      {"a dropdown without its menu", barInfo(owner, IDR_DROPDOWN), ERROR_RESOURCE_NAME_NOT_FOUND},
      {"no such RCDATA", barInfo(owner, 4444), ERROR_RESOURCE_NAME_NOT_FOUND},
      {"an id over 16 bits", barInfo(owner, 0x10000 + IDR_BAR), ERROR_RESOURCE_NAME_NOT_FOUND},
      {"the 32-bit size", small, ERROR_INVALID_PARAMETER},
      {"unknown flags", barInfo(owner, IDR_BAR, 0x4), ERROR_INVALID_PARAMETER},
      {"no owner", barInfo(nullptr, IDR_BAR), ERROR_INVALID_PARAMETER},
  };
  // Taken by value because the array is const and each call writes hwndMB into its own copy.
  for (Bad b : bad) {
    // Resetting first means a code left by an earlier call cannot satisfy the check.
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(SHCreateMenuBar(&b.info)) << b.what;
    EXPECT_EQ(GetLastError(), b.error) << b.what;
    EXPECT_EQ(b.info.hwndMB, nullptr) << b.what;
  }

  // Id 4444 failed above as a missing RCDATA. With SHCMBF_EMPTYBAR the same id succeeds, so
  // creation does not read it.
  SHMENUBARINFO empty = barInfo(owner, 4444, SHCMBF_EMPTYBAR | SHCMBF_HIDDEN);
  ASSERT_TRUE(SHCreateMenuBar(&empty)) << "an empty bar reads no resource";
  TBBUTTONINFOW get{};
  get.cbSize = sizeof get;
  get.dwMask = TBIF_BYINDEX | TBIF_COMMAND;
  // -1 for index 0 means the empty bar has no buttons at all.
  EXPECT_EQ(SendMessageW(empty.hwndMB, TB_GETBUTTONINFOW, 0, reinterpret_cast<LPARAM>(&get)), -1);
  SHMENUBARINFO noText = barInfo(owner, IDR_NO_TEXT);
  ASSERT_TRUE(SHCreateMenuBar(&noText)) << "string id 0: no text";
  WCHAR text[8] = u"x";
  get.dwMask = TBIF_BYINDEX | TBIF_TEXT;
  get.pszText = text;
  get.cchText = 8;
  // The result is the found button's index, 0 here.
  EXPECT_EQ(SendMessageW(noText.hwndMB, TB_GETBUTTONINFOW, 0, reinterpret_cast<LPARAM>(&get)), 0);
  EXPECT_EQ(text[0], 0);
  DestroyWindow(noText.hwndMB);
  DestroyWindow(empty.hwndMB);
  DestroyWindow(info.hwndMB);
  DestroyWindow(owner);
}

// SHCMBF_HIDDEN keeps this bar off the screen; only its button data is exercised.
TEST(CeMenuBar, ButtonInfoRoundTrips) {
  Device d;
  const HWND owner = window(u"Owner", 0, nullptr);
  SHMENUBARINFO info = barInfo(owner, IDR_BAR, SHCMBF_HIDDEN);
  ASSERT_TRUE(SHCreateMenuBar(&info));
  const HWND bar = info.hwndMB;
  // Zeroes the struct first, so fields outside the mask read back as 0. It returns the
  // TB_GETBUTTONINFOW result: the button's index, or -1 when none matches.
  auto get = [bar](WPARAM which, DWORD mask, TBBUTTONINFOW* out, WCHAR* text, int cch) {
    *out = TBBUTTONINFOW{};
    out->cbSize = sizeof *out;
    out->dwMask = mask;
    out->pszText = text;
    out->cchText = cch;
    return SendMessageW(bar, TB_GETBUTTONINFOW, which, reinterpret_cast<LPARAM>(out));
  };
  constexpr DWORD kAll = TBIF_COMMAND | TBIF_STATE | TBIF_TEXT | TBIF_STYLE | TBIF_LPARAM | TBIF_IMAGE;
  TBBUTTONINFOW b;
  WCHAR text[300];
  // Without TBIF_BYINDEX, wParam is a command id. Next is found at index 1, the second button.
  ASSERT_EQ(get(IDC_NEXT, kAll, &b, text, 300), 1) << "by command";
  EXPECT_EQ(std::u16string(text), u"Next");
  EXPECT_EQ(b.fsState, TBSTATE_ENABLED);
  EXPECT_EQ(b.fsStyle, TBSTYLE_BUTTON | TBSTYLE_AUTOSIZE);
  EXPECT_EQ(b.iImage, I_IMAGENONE);
  EXPECT_EQ(b.idCommand, IDC_NEXT);

  // Looked up by IDC_BACK's command, yet the mask includes TBIF_COMMAND, so the button's command
  // itself becomes 405.
  TBBUTTONINFOW set{};
  set.cbSize = sizeof set;
  set.dwMask = kAll;
  set.idCommand = 405;
  set.iImage = 7;
  set.fsState = TBSTATE_HIDDEN;
  set.fsStyle = TBSTYLE_BUTTON;
  set.lParam = 0xABCDEF;
  WCHAR label[] = u"Назад";
  set.pszText = label;
  // cchText gives the label's five UTF-16 units.
  set.cchText = 5;
  ASSERT_TRUE(SendMessageW(bar, TB_SETBUTTONINFOW, IDC_BACK, reinterpret_cast<LPARAM>(&set)));
  // Found by the new command at index 0, so Back was the first button.
  ASSERT_EQ(get(405, kAll, &b, text, 300), 0) << "the new command names it";
  EXPECT_EQ(std::u16string(text), u"Назад");
  EXPECT_EQ(b.fsState, TBSTATE_HIDDEN);
  EXPECT_EQ(b.fsStyle, TBSTYLE_BUTTON);
  EXPECT_EQ(b.iImage, 7);
  EXPECT_EQ(b.lParam, 0xABCDEFu);
  EXPECT_EQ(get(IDC_BACK, TBIF_COMMAND, &b, nullptr, 0), -1) << "the old command is gone";
  // cchText 3 leaves room for two units plus the terminator.
  EXPECT_EQ(get(0, TBIF_TEXT | TBIF_BYINDEX, &b, text, 3), 0);
  EXPECT_EQ(std::u16string(text), u"На") << "cut to cchText - 1 units";

  // TBIF_BYINDEX makes wParam 0 an index; only the state is masked, so the label set earlier must
  // survive.
  set.dwMask = TBIF_BYINDEX | TBIF_STATE;
  set.fsState = TBSTATE_ENABLED;
  EXPECT_TRUE(SendMessageW(bar, TB_SETBUTTONINFOW, 0, reinterpret_cast<LPARAM>(&set)));
  EXPECT_EQ(get(0, TBIF_BYINDEX | TBIF_STATE | TBIF_TEXT, &b, text, 300), 0);
  EXPECT_EQ(b.fsState, TBSTATE_ENABLED);
  EXPECT_EQ(std::u16string(text), u"Назад") << "only the masked fields change";

  std::u16string longest(kCeBarMaxText, u'w');
  set.dwMask = TBIF_BYINDEX | TBIF_TEXT;
  set.pszText = longest.data();
  EXPECT_TRUE(SendMessageW(bar, TB_SETBUTTONINFOW, 1, reinterpret_cast<LPARAM>(&set))) << "255 units";
  std::u16string tooLong(kCeBarMaxText + 1, u'w');
  set.pszText = tooLong.data();
  EXPECT_FALSE(SendMessageW(bar, TB_SETBUTTONINFOW, 1, reinterpret_cast<LPARAM>(&set))) << "256 units";
  EXPECT_EQ(get(1, TBIF_BYINDEX | TBIF_TEXT, &b, text, 300), 1);
  EXPECT_EQ(std::u16string(text), longest);

  set.pszText = label;
  // Only indexes 0 and 1 exist, so both of these by-index calls fail.
  EXPECT_FALSE(SendMessageW(bar, TB_SETBUTTONINFOW, 2, reinterpret_cast<LPARAM>(&set))) << "no index 2";
  EXPECT_FALSE(SendMessageW(bar, TB_SETBUTTONINFOW, 999, reinterpret_cast<LPARAM>(&set))) << "no such index";
  // With TBIF_BYINDEX dropped, 999 is looked up as a command id instead.
  set.dwMask = TBIF_STATE;
  EXPECT_FALSE(SendMessageW(bar, TB_SETBUTTONINFOW, 999, reinterpret_cast<LPARAM>(&set)))
      << "no such command";
  // A cbSize of 32 is refused for both setting and getting; the getter reports -1.
  set.cbSize = 32;
  EXPECT_FALSE(SendMessageW(bar, TB_SETBUTTONINFOW, IDC_NEXT, reinterpret_cast<LPARAM>(&set)))
      << "32-bit size";
  TBBUTTONINFOW small{};
  small.cbSize = 32;
  small.dwMask = TBIF_COMMAND;
  EXPECT_EQ(SendMessageW(bar, TB_GETBUTTONINFOW, IDC_NEXT, reinterpret_cast<LPARAM>(&small)), -1);
  DestroyWindow(bar);
  DestroyWindow(owner);
}

// One log line per key-related message an own window got.
std::string describe(const Seen& s, HWND owner, HWND focus, HWND owned, HWND bar) {
  // The owner is tested first. A null focus or owned handle never equals a message's hwnd, so it
  // just matches nothing.
  const char* who = s.hwnd == owner   ? "owner"
                    : s.hwnd == focus ? "focus"
                    : s.hwnd == owned ? "owned"
                                      : "other";
  // Anything not among the first three is printed as WM_KEYUP, so callers pass only the four
  // key-related messages.
  const char* what = s.message == WM_COMMAND   ? "WM_COMMAND"
                     : s.message == WM_HOTKEY  ? "WM_HOTKEY"
                     : s.message == WM_KEYDOWN ? "WM_KEYDOWN"
                                               : "WM_KEYUP";
  char line[96];
  // A command from the bar prints "bar" instead of its lParam, so golden lines do not depend on
  // the bar's handle value.
  if (s.message == WM_COMMAND && s.lParam == reinterpret_cast<LPARAM>(bar))
    std::snprintf(line, sizeof line, "%s %s 0x%08X bar", who, what, static_cast<unsigned>(s.wParam));
  else
    std::snprintf(line, sizeof line, "%s %s 0x%08X 0x%08X", who, what, static_cast<unsigned>(s.wParam),
                  static_cast<unsigned>(s.lParam));
  return line;
}

TEST(CeMenuBar, SoftKeysAndOverridesMatchTheGoldenLog) {
  Device d;
  // The device root passed to every `cedevice key` call.
  const std::string root = getenv("CE_ROOT");
  const HWND owner = window(u"Owner", WS_VISIBLE, nullptr);
  ASSERT_TRUE(activated(owner));
  const HWND focus = window(u"Focus", WS_CHILD | WS_VISIBLE, owner);
  // Keys the bar does not take go to this child.
  SetFocus(focus);
  SHMENUBARINFO info = barInfo(owner, IDR_BAR);
  ASSERT_TRUE(SHCreateMenuBar(&info));
  const HWND bar = info.hwndMB;
  // Stays null until the last step, so no line is labelled "owned" before the owned window exists.
  HWND owned = nullptr;
  std::vector<std::string> log;

  // Each step: the keys, then the sentinel's key-up, which ends it.
  auto keys = [&](std::initializer_list<const char*> specs) {
    for (const char* spec : specs) {
      const size_t from = gSeen.size();
      char sentinel[16];
      std::snprintf(sentinel, sizeof sentinel, "vk:0x%02X:up", kSentinelKey);
      ASSERT_EQ(vsCeDevice_control({"key", root, spec, sentinel}), 0) << spec;
      ASSERT_TRUE(
          pumpUntil([](const Seen& s) { return s.message == WM_KEYUP && s.wParam == kSentinelKey; }, from))
          << spec << ": the sentinel never came";
      for (size_t i = from; i < gSeen.size(); ++i) {
        const Seen& s = gSeen[i];
        const bool keyish = s.message == WM_COMMAND || s.message == WM_HOTKEY || s.message == WM_KEYDOWN ||
                            s.message == WM_KEYUP;
        if (keyish && s.wParam != kSentinelKey) log.push_back(describe(s, owner, focus, owned, bar));
      }
    }
  };
  // The flag words are explained by the step titles below. Each override replaces the previous one
  // for that key.
  auto override = [&](UINT key, LPARAM flags) {
    EXPECT_TRUE(SendMessageW(bar, SHCMBM_OVERRIDEKEY, key, flags));
  };
  // Looked up by command, since TBIF_BYINDEX is absent from the mask.
  auto state = [&](WPARAM command, BYTE value) {
    TBBUTTONINFOW set{};
    set.cbSize = sizeof set;
    set.dwMask = TBIF_STATE;
    set.fsState = value;
    EXPECT_TRUE(SendMessageW(bar, TB_SETBUTTONINFOW, command, reinterpret_cast<LPARAM>(&set)));
  };
  auto title = [&](const char* text) { log.push_back(std::string("== ") + text); };

  title("bar shown, no override: soft1, soft2, back");
  keys({"soft1", "soft2", "back"});
  title("back overridden 0x30003 (notify, no default)");
  override(VK_ESCAPE, 0x30003);
  keys({"back:down", "back:up"});
  title("soft1 overridden 0x10001 (no default)");
  override(VK_F1, 0x10001);
  keys({"soft1"});
  title("soft1 overridden 0x20003 (notify only)");
  override(VK_F1, 0x20003);
  keys({"soft1:down", "soft1:up"});
  title("soft1 overridden 0x30003 (notify, no default)");
  override(VK_F1, 0x30003);
  keys({"soft1:down", "soft1:up"});
  title("overrides of soft1 undone; its button disabled, then hidden, then enabled");
  override(VK_F1, 0x00003);
  state(IDC_BACK, 0);
  keys({"soft1"});
  state(IDC_BACK, TBSTATE_ENABLED | TBSTATE_HIDDEN);
  keys({"soft1"});
  state(IDC_BACK, TBSTATE_ENABLED);
  keys({"soft1"});
  title("bar hidden: soft1, soft2, back (still overridden)");
  // Hidden, not destroyed, so the Escape override set earlier still applies.
  ShowWindow(bar, SW_HIDE);
  keys({"soft1", "soft2", "back:down", "back:up"});
  title("bar shown, a window the owner owns in front: soft2");
  ShowWindow(bar, SW_SHOW);
  // A top-level window whose parent argument is the owner. Activating it moves the foreground away
  // from the bar's owner before soft2 is sent.
  owned = window(u"Owned", WS_VISIBLE, owner);
  ASSERT_TRUE(activated(owned));
  keys({"soft2"});

  const std::string golden = std::string(VS_GOLDEN_DIR) + "/menubar_keys.log";
  // With VS_REBASELINE=1 the golden is rewritten from this run before being read back, so the
  // comparison below then passes.
  if (const char* rebase = getenv("VS_REBASELINE"); rebase != nullptr && std::string(rebase) == "1") {
    std::ofstream out(golden);
    for (const std::string& line : log) out << line << "\n";
  }
  std::ifstream in(golden);
  ASSERT_TRUE(in) << golden;
  std::vector<std::string> expected;
  for (std::string line; std::getline(in, line);) expected.push_back(line);
  // Compares up to the longer list, showing "(end)" where one side ran out. It stops at the first
  // mismatch and prints the whole log.
  for (size_t i = 0; i < std::max(expected.size(), log.size()); ++i) {
    const std::string want = i < expected.size() ? expected[i] : "(end)";
    const std::string got = i < log.size() ? log[i] : "(end)";
    if (want != got) {
      std::string whole;
      for (const std::string& l : log) whole += l + "\n";
      FAIL() << "menubar_keys.log line " << i + 1 << ": expected [" << want << "], got [" << got
             << "]\nwhole log:\n"
             << whole;
    }
  }
  DestroyWindow(owned);
  DestroyWindow(bar);
  DestroyWindow(focus);
  DestroyWindow(owner);
}

// Keys the device sent in one burst, all queued before the thread reads
// any, as under load: a soft key acts after the keys sent before it (its
// command overtook them, and a change made by the keys before OK was lost),
// and the keys after the soft key that opens a popup go to the popup (they
// went to the focus, the popup not yet open when they arrived).
TEST(CeMenuBar, KeysSentInABurstActInTurn) {
  Device d;
  const HWND owner = window(u"Owner", WS_VISIBLE, nullptr);
  ASSERT_TRUE(activated(owner));
  const HWND focus = window(u"Focus", WS_CHILD | WS_VISIBLE, owner);
  SetFocus(focus);
  // Key lParams: repeat count 1, and for the release bits 31 and 30 set, as for a key that was
  // down.
  constexpr LPARAM kDown = 1, kUp = static_cast<LPARAM>(0xC0000001u);
  struct Case {
    const char* what;
    UINT bar;
    std::vector<UINT> keys;
    std::vector<Seen> expected;  // hwnd 0: the bar's owner, 1: the focus
  };
  const HWND kOwner = nullptr, kFocus = reinterpret_cast<HWND>(1);
  const Case cases[] = {
      {"right, soft1, left",
       IDR_BAR,
       {VK_RIGHT, VK_F1, VK_LEFT},
       {{kFocus, WM_KEYDOWN, VK_RIGHT, kDown},
        {kFocus, WM_KEYUP, VK_RIGHT, kUp},
        {kOwner, WM_COMMAND, IDC_BACK, 0},
        {kFocus, WM_KEYDOWN, VK_LEFT, kDown},
        {kFocus, WM_KEYUP, VK_LEFT, kUp}}},
      // Up wraps to the last item, whose command enter chooses; its release
      // finds the popup closed.
      {"soft2 opens the menu, up, enter",
       IDR_MENUBAR,
       {VK_F2, VK_UP, VK_RETURN},
       {{kOwner, WM_COMMAND, IDM_ABOUT, 0}, {kFocus, WM_KEYUP, VK_RETURN, kUp}}},
  };
  // A new bar per case on the same owner, destroyed at the end of the iteration.
  for (const Case& c : cases) {
    SHMENUBARINFO info = barInfo(owner, c.bar);
    ASSERT_TRUE(SHCreateMenuBar(&info)) << c.what;
    const size_t from = gSeen.size();
    // Holding the kernel lock while queuing keeps the thread from reading any key until the whole
    // burst, sentinel included, is queued.
    vsCeKernel_lock();
    // Builds one input frame: this thread's id, the owner's handle cut to 32 bits, the message,
    // the key, the lParam and a final 1. The frame is handed to the layer while the lock is held.
    const auto input = [owner](UINT message, UINT key, LPARAM lParam) {
      Frame f{FrameKind::Input, 0, {}};
      f.u32(GetCurrentThreadId())
          .u32(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(owner)))
          .u32(message)
          .u32(key)
          .u32(static_cast<uint32_t>(lParam))
          .u32(1);
      return vsCeWindow_inputLocked(&f);
    };
    bool queued = true;
    // `queued` is placed last so a failure does not stop later keys being queued. Within one key,
    // a failed key-down skips its key-up.
    for (UINT key : c.keys) queued = input(WM_KEYDOWN, key, kDown) && input(WM_KEYUP, key, kUp) && queued;
    queued = input(WM_KEYUP, kSentinelKey, kUp) && queued;
    // Unlocked before the assertion, so a failure does not leave the kernel locked.
    vsCeKernel_unlock();
    ASSERT_TRUE(queued) << c.what;
    ASSERT_TRUE(
        pumpUntil([](const Seen& s) { return s.message == WM_KEYUP && s.wParam == kSentinelKey; }, from))
        << c.what << ": the sentinel never came";
    std::vector<std::string> seen, expected;
    for (size_t i = from; i < gSeen.size(); ++i) {
      const Seen& s = gSeen[i];
      // Unlike the golden-log test, WM_HOTKEY is not compared here.
      if ((s.message == WM_COMMAND || s.message == WM_KEYDOWN || s.message == WM_KEYUP) &&
          s.wParam != kSentinelKey)
        seen.push_back(describe(s, owner, focus, nullptr, info.hwndMB));
    }
    for (Seen e : c.expected) {
      e.hwnd = e.hwnd == kFocus ? focus : owner;
      // Bar-button commands carry the bar as lParam and so print "bar". The menu case's command
      // keeps lParam 0.
      if (e.message == WM_COMMAND && c.bar == IDR_BAR) e.lParam = reinterpret_cast<LPARAM>(info.hwndMB);
      expected.push_back(describe(e, owner, focus, nullptr, info.hwndMB));
    }
    // Compared as printed lines, so a failure shows both sequences readably.
    EXPECT_EQ(seen, expected) << c.what;
    DestroyWindow(info.hwndMB);
  }
  DestroyWindow(focus);
  DestroyWindow(owner);
}

// Formats a value as 0x-prefixed uppercase hex, the form passed to cedevice on its command line.
std::string hex(uintptr_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%lX", static_cast<unsigned long>(value));
  return text;
}

TEST(CeMenuBar, ItsMessagesFromAnotherProcessAreDropped) {
  Device d;
  const std::string root = getenv("CE_ROOT");
  const HWND owner = window(u"Owner", WS_VISIBLE, nullptr);
  ASSERT_TRUE(activated(owner));
  SHMENUBARINFO info = barInfo(owner, IDR_BAR);
  ASSERT_TRUE(SHCreateMenuBar(&info));
  const std::string bar = hex(reinterpret_cast<uintptr_t>(info.hwndMB));
  // Pointers of another address space, and an override that would take the
  // soft key away; then a sentinel to the owner, which arrives after them.
  for (const std::vector<std::string>& post :
       {std::vector<std::string>{hex(TB_SETBUTTONINFOW), std::to_string(IDC_BACK), "0x10"},
        std::vector<std::string>{hex(TB_GETBUTTONINFOW), std::to_string(IDC_BACK), "0x20"},
        std::vector<std::string>{hex(SHCMBM_OVERRIDEKEY), hex(VK_F1), "0x10001"}}) {
    // Run as a child process, so these posts reach the bar from another process.
    const CeChildResult r =
        vsCeTest_run({vsCeTest_bin("cedevice"), "post", root, bar, post[0], post[1], post[2]});
    ASSERT_EQ(r.status, 0) << post[0] << ": " << r.output;
  }
  ASSERT_EQ(vsCeTest_run({vsCeTest_bin("cedevice"), "post", root, hex(reinterpret_cast<uintptr_t>(owner)),
                          hex(WM_USER + 1), "0", "0"})
                .status,
            0);
  ASSERT_TRUE(pumpUntil([owner](const Seen& s) { return s.hwnd == owner && s.message == WM_USER + 1; }, 0));
  const size_t from = gSeen.size();
  // A command for Back reaching the owner shows the posted override of F1 had no effect.
  ASSERT_EQ(vsCeTest_run({vsCeTest_bin("cedevice"), "key", root, "soft1", "vk:0x07:up"}).status, 0);
  ASSERT_TRUE(
      pumpUntil([](const Seen& s) { return s.message == WM_KEYUP && s.wParam == kSentinelKey; }, from));
  bool command = false;
  // Once found, the command stays true.
  for (size_t i = from; i < gSeen.size(); ++i)
    command =
        command || (gSeen[i].hwnd == owner && gSeen[i].message == WM_COMMAND && gSeen[i].wParam == IDC_BACK);
  EXPECT_TRUE(command) << "soft1 still presses Back: the override was not taken";
  DestroyWindow(info.hwndMB);
  DestroyWindow(owner);
}

// Shared between the test thread and the checker thread. `differs` is written by the checker
// before it posts, and read only after the thread has ended.
struct ScreenCheck {
  std::string golden;
  DWORD waiter;
  std::string differs;
};

// Compares the screen off the painting thread, then posts WM_USER+9 with no window to end the
// waiter's loop.
DWORD checkScreen(LPVOID arg) {
  auto* c = static_cast<ScreenCheck*>(arg);
  c->differs = vsCeTest_screenDiffers(c->golden);
  PostThreadMessageW(c->waiter, WM_USER + 9, 0, 0);
  return 0;
}

// The screen against a golden, this thread painting meanwhile.
std::string screenDiffers(const std::string& name) {
  ScreenCheck c{std::string(VS_GOLDEN_DIR) + "/" + name, GetCurrentThreadId(), {}};
  HANDLE thread = CreateThread(nullptr, 0, checkScreen, &c, 0, nullptr);
  MSG m;
  // Keeps dispatching, so WM_PAINT is served while the screen is read. The loop stops at the
  // checker's thread message or when GetMessageW returns 0 or less.
  while (GetMessageW(&m, nullptr, 0, 0) > 0 && !(m.hwnd == nullptr && m.message == WM_USER + 9))
    DispatchMessageW(&m);
  // Waiting for the thread keeps `c`, which lives on this stack, valid until the checker has
  // finished with it.
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  // Empty means the screen matched; the tests expect "".
  return c.differs;
}

// Paints a white client area with the title centred on one line, giving the golden image fixed
// content. Other messages take default handling.
LRESULT whiteTitleProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProcW(hwnd, message, wParam, lParam);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT r;
  GetClientRect(hwnd, &r);
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  DrawTextW(dc, u"Vostel_VM", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  EndPaint(hwnd, &ps);
  return 0;
}

TEST(CeMenuBar, ABarMatchesItsGoldenAndTheBarOfAHiddenWindowDoesNotShow) {
  Device d;
  WNDCLASSW wc{};
  wc.lpfnWndProc = whiteTitleProc;
  wc.lpszClassName = u"WhiteTitle";
  RegisterClassW(&wc);
  const HWND owner = CreateWindowExW(0, u"WhiteTitle", u"Vostel_VM", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                     CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  SHMENUBARINFO info = barInfo(owner, IDR_BAR);
  ASSERT_TRUE(SHCreateMenuBar(&info));
  TBBUTTONINFOW set{};
  set.cbSize = sizeof set;
  set.dwMask = TBIF_STATE;
  // State 0 disables Next, so the golden shows one disabled button.
  set.fsState = 0;
  ASSERT_TRUE(SendMessageW(info.hwndMB, TB_SETBUTTONINFOW, IDC_NEXT, reinterpret_cast<LPARAM>(&set)));
  EXPECT_EQ(screenDiffers("screen_bar.png"), "");
  // A newer bar, enabled, of a hidden window: not on the screen.
  const HWND hidden = CreateWindowExW(0, u"WhiteTitle", u"Hidden", 0, CW_USEDEFAULT, CW_USEDEFAULT,
                                      CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hidden, nullptr);
  SHMENUBARINFO hiddensBar = barInfo(hidden, IDR_BAR);
  ASSERT_TRUE(SHCreateMenuBar(&hiddensBar));
  // The same golden must still match, so the newer, enabled bar of the hidden window must not
  // appear.
  EXPECT_EQ(screenDiffers("screen_bar.png"), "") << "the hidden window's bar shows";
  DestroyWindow(hiddensBar.hwndMB);
  DestroyWindow(hidden);
  DestroyWindow(info.hwndMB);
  DestroyWindow(owner);
}

}  // namespace

}  // namespace menubar_test
