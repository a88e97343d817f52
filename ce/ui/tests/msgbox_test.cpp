// Message boxes in this process, answered by keys that `cedevice key` (its
// control code, run in this process) injects from a helper thread once the box is the foreground window:
// style x key -> answer, the owner's timer and posts meanwhile, the owner
// disabled and then foreground again, WM_QUIT, foreign owners and second
// threads.
#include "ce/ui/msgbox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "ce/core/clock.h"
#include "ce/core/event.h"
#include "ce/core/kernel_object.h"
#include "ce/core/thread.h"
#include "ce/core/wait.h"
#include "ce/device/control.h"
#include "ce/gdi/dc.h"
#include "ce/gdi/objects.h"
#include "ce/proc/process.h"
#include "ce/testing/devroot.h"
#include "ce/testing/pngcompare.h"
#include "ce/testing/serverfixture.h"
#include "ce/user/queue.h"

namespace msgbox_test {

namespace {

constexpr DWORD kWaitMs = 20000;
constexpr UINT kPing = WM_USER + 1;  // posted to the owner while a box is up
constexpr UINT kDone = WM_USER + 9;  // a helper thread finished (thread message)
constexpr UINT_PTR kTimerId = 30;

std::atomic<DWORD> gTick{1000};
DWORD movedTick() { return gTick.load(); }

struct OwnerSeen {
  int timers = 0;
  int pings = 0;
  BOOL disabledAtPing = FALSE;
  HANDLE served = nullptr;  // set once a timer and a ping were handled
};
OwnerSeen gOwner;

LRESULT ownerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kTimerId) ++gOwner.timers;
  if (message == kPing) {
    ++gOwner.pings;
    gOwner.disabledAtPing = EnableWindow(hwnd, FALSE);  // nonzero: it was disabled already
  }
  if ((message == WM_TIMER || message == kPing) && gOwner.timers > 0 && gOwner.pings > 0 && gOwner.served)
    SetEvent(gOwner.served);
  if (message == WM_PAINT) {  // erased with the class brush
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

std::string root() { return getenv("CE_ROOT"); }

// A `cedevice` control command, run in this process: the program's own
// code on a connection of its own, without a sanitizer process per call.
int cedevice(const std::vector<std::string>& args) { return vsCeDevice_control(args); }

// Runs cedevice on a helper thread while this thread dispatches its
// messages (the server's activation exchanges need them); its status.
struct Command {
  std::vector<std::string> args;
  DWORD waiter;
  int status = -1;
};

DWORD runCommand(LPVOID arg) {
  auto* c = static_cast<Command*>(arg);
  c->status = cedevice(c->args);
  PostThreadMessageW(c->waiter, kDone, 0, 0);
  return 0;
}

int cedevicePumping(const std::vector<std::string>& args) {
  Command c{args, GetCurrentThreadId()};
  HANDLE thread = CreateThread(nullptr, 0, runCommand, &c, 0, nullptr);
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) > 0 && !(m.hwnd == nullptr && m.message == kDone))
    DispatchMessageW(&m);
  WaitForSingleObject(thread, kWaitMs);
  CloseHandle(thread);
  return c.status;
}

// A helper thread's work: waits for the box titled `title` in front, then
// optionally moves the clock and posts the owner a ping (waiting until the
// owner handled both), then answers with the keys of `key` (SPECs between
// blanks; "" posts WM_QUIT to `boxThread`).
struct Answer {
  std::string title;
  std::string key;
  HWND pingOwner = nullptr;
  DWORD boxThread = 0;
  std::string screen;  // a golden the screen must match before the keys
  std::string screenDiffers;
  bool failed = false;
};

DWORD answer(LPVOID arg) {
  auto* a = static_cast<Answer*>(arg);
  if (cedevice({"wait", root(), "--foreground", "--class", "Dialog", "--title", a->title, "--timeout",
                std::to_string(kWaitMs)}) != 0) {
    a->failed = true;
    PostThreadMessageW(a->boxThread, WM_QUIT, 0, 0);
    return 1;
  }
  if (!a->screen.empty()) a->screenDiffers = vsCeTest_screenDiffers(a->screen);
  if (a->pingOwner != nullptr) {
    gTick += 40;
    PostMessageW(a->pingOwner, kPing, 0, 0);
    if (WaitForSingleObject(gOwner.served, kWaitMs) != WAIT_OBJECT_0) a->failed = true;
  }
  if (a->key.empty())
    PostThreadMessageW(a->boxThread, WM_QUIT, 5, 0);
  else {
    std::vector<std::string> args{"key", root()};
    for (size_t at = 0; at < a->key.size();) {
      const size_t end = a->key.find(' ', at);
      args.push_back(a->key.substr(at, end == std::string::npos ? std::string::npos : end - at));
      at = end == std::string::npos ? a->key.size() : end + 1;
    }
    if (cedevice(args) != 0) a->failed = true;
  }
  return 0;
}

struct Device {
  CeDeviceRoot root;
  CeServer server;
  HWND owner = nullptr;
  Device() {
    vsCeProc_start();
    static bool registered = false;
    if (!registered) {
      WNDCLASSW wc{};
      wc.lpfnWndProc = ownerProc;
      wc.lpszClassName = u"BoxOwner";
      wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
      registered = RegisterClassW(&wc) != 0;
    }
    owner = CreateWindowExW(0, u"BoxOwner", u"Owner", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
  }
  ~Device() {
    DestroyWindow(owner);
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  }
  // Shows a box answered by `a` on a helper thread; its answer.
  int box(UINT type, Answer* a, const char16_t* text = u"Proceed?") {
    a->boxThread = GetCurrentThreadId();
    const std::u16string caption(a->title.begin(), a->title.end());
    HANDLE helper = CreateThread(nullptr, 0, answer, a, 0, nullptr);
    const int result = MessageBoxW(owner, text, caption.c_str(), type);
    WaitForSingleObject(helper, kWaitMs);
    CloseHandle(helper);
    return result;
  }
};

TEST(CeMessageBox, StyleAndKeyGiveTheAnswer) {
  Device d;
  ASSERT_NE(d.owner, nullptr);
  struct Case {
    UINT type;
    const char* key;
    int expected;
  };
  const Case cases[] = {
      {MB_YESNO | MB_ICONQUESTION, "soft1", IDYES},
      {MB_YESNO, "soft2", IDNO},
      {MB_YESNO, "back", IDNO},
      {MB_YESNO, "enter", IDYES},
      {MB_YESNO | MB_DEFBUTTON2, "enter", IDNO},
      {MB_OKCANCEL | MB_DEFBUTTON2, "enter", IDCANCEL},
      {MB_OKCANCEL | MB_ICONEXCLAMATION, "soft1", IDOK},
      {MB_OKCANCEL, "back", IDCANCEL},
      {MB_OK | MB_ICONHAND, "back", IDOK},
      {MB_OK | MB_ICONASTERISK, "soft1", IDOK},
      {MB_OK, "soft2 back", IDOK},         // no second button: soft2 does nothing
      {MB_YESNO, "enter:up soft2", IDNO},  // a key-up without its key-down does nothing
  };
  int n = 0;
  for (const Case& c : cases) {
    Answer a;
    a.title = "Box" + std::to_string(n++);
    a.key = c.key;
    EXPECT_EQ(d.box(c.type, &a), c.expected) << a.title << " key " << c.key;
    EXPECT_FALSE(a.failed) << a.title;
    EXPECT_EQ(cedevicePumping(
                  {"wait", root(), "--foreground", "--title", "Owner", "--timeout", std::to_string(kWaitMs)}),
              0)
        << a.title << ": the owner is in front again";
  }
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(MessageBoxW(d.owner, u"x", u"x", 2), 0) << "MB_ABORTRETRYIGNORE";
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(MessageBoxW(d.owner, u"x", u"x", MB_OK | 0x50), 0) << "an unknown icon";
  EXPECT_EQ(MessageBoxW(d.owner, u"x", u"x", MB_OK | 0x200), 0) << "a third default";
}

TEST(CeMessageBox, TheOwnersTimerAndPostsRunMeanwhile) {
  Device d;
  vsCeClock_setTickSource(movedTick);
  gOwner = OwnerSeen{};
  gOwner.served = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_EQ(SetTimer(d.owner, kTimerId, 30, nullptr), kTimerId);
  Answer a;
  a.title = "Timed";
  a.key = "soft2";
  a.pingOwner = d.owner;
  EXPECT_EQ(d.box(MB_YESNO, &a), IDNO);
  EXPECT_FALSE(a.failed);
  EXPECT_GE(gOwner.timers, 1);
  EXPECT_EQ(gOwner.pings, 1);
  EXPECT_TRUE(gOwner.disabledAtPing) << "the owner is disabled while the box is up";
  EXPECT_FALSE(EnableWindow(d.owner, TRUE)) << "and enabled after it";
  KillTimer(d.owner, kTimerId);
  CloseHandle(gOwner.served);
  gOwner.served = nullptr;
  vsCeClock_setTickSource(nullptr);
}

TEST(CeMessageBox, QuitEndsTheBoxWithTheBackAnswerAndStays) {
  Device d;
  Answer a;
  a.title = "Quit";
  a.key = "";
  EXPECT_EQ(d.box(MB_YESNO, &a), IDNO);
  MSG m;
  ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "WM_QUIT is posted again";
  EXPECT_EQ(m.wParam, 5u);
}

TEST(CeMessageBox, ScreensMatchTheirGoldens) {
  Device d;
  struct Case {
    const char* title;
    const char16_t* text;
    UINT type;
    const char* golden;
  };
  const Case cases[] = {
      {"Vostel_VM", u"Приложение Test приостановлено. Запустить?", MB_YESNO | MB_ICONQUESTION,
       "screen_box_question.png"},
      {"Confirm", u"アプリケーションを終了しますか？", MB_OKCANCEL | MB_ICONEXCLAMATION,
       "screen_box_japanese.png"},
  };
  for (const Case& c : cases) {
    Answer a;
    a.title = c.title;
    a.key = "back";
    a.screen = std::string(VS_GOLDEN_DIR) + "/" + c.golden;
    EXPECT_NE(d.box(c.type, &a, c.text), 0) << c.golden;
    EXPECT_EQ(a.screenDiffers, "") << c.golden;
    EXPECT_FALSE(a.failed) << c.golden;
  }
}

struct SecondThread {
  HWND owner;
  DWORD mainThread;
  int result = -1;
};

DWORD boxOnSecondThread(LPVOID arg) {
  auto* s = static_cast<SecondThread*>(arg);
  Answer a;
  a.title = "Second";
  a.key = "enter";
  a.boxThread = GetCurrentThreadId();
  HANDLE helper = CreateThread(nullptr, 0, answer, &a, 0, nullptr);
  // The main thread's window is no owner here: the box stands alone.
  s->result = MessageBoxW(s->owner, u"From a second thread", u"Second", MB_OKCANCEL);
  WaitForSingleObject(helper, kWaitMs);
  CloseHandle(helper);
  PostThreadMessageW(s->mainThread, kDone, 0, 0);
  return 0;
}

TEST(CeMessageBox, ASecondThreadWithAForeignOwner) {
  Device d;
  SecondThread s{d.owner, GetCurrentThreadId()};
  HANDLE thread = CreateThread(nullptr, 0, boxOnSecondThread, &s, 0, nullptr);
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) > 0 && m.message != kDone) DispatchMessageW(&m);
  WaitForSingleObject(thread, kWaitMs);
  CloseHandle(thread);
  EXPECT_EQ(s.result, IDOK);
  EXPECT_FALSE(EnableWindow(d.owner, TRUE)) << "a foreign owner is never disabled";
}

}  // namespace

}  // namespace msgbox_test
