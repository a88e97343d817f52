// Windows within one process, registered with a test's device server:
// classes, WM_CREATE before CreateWindowExW returns, the order of sent,
// posted and timer messages, window timers, DestroyWindow, `hwnd | 1`,
// visibility and the foreground window, and windows of an ending thread.
#include "ce/user/window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "ce/core/clock.h"
#include "ce/core/event.h"
#include "ce/core/thread.h"
#include "ce/testing/childrunner.h"
#include "ce/testing/devroot.h"
#include "ce/testing/serverfixture.h"
#include "ce/user/queue.h"

namespace window_test {

namespace {

constexpr DWORD kLong = 30000;

// Tests move this source by hand; it starts at 5000.
std::atomic<DWORD> gTick{5000};
DWORD movedTick() { return gTick.load(); }

// One record for each call of recordingProc other than WM_CREATE, in call order.
struct Handled {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
};
std::vector<Handled> gHandled;
HWND gCreated = nullptr;
std::u16string gCreatedTitle;
// What WM_CREATE returns; -1 makes CreateWindowExW destroy the window and return null.
LRESULT gCreateAnswer = 0;

// Handles WM_CREATE here and records every other message. WM_USER + 2 answers wParam + 1, so 41
// gives 42. All other ids go to DefWindowProcW, which is how WM_CLOSE destroys a window in these
// cases.
LRESULT recordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    gCreated = hwnd;
    gCreatedTitle = reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpszName;
    return gCreateAnswer;
  }
  gHandled.push_back({hwnd, message, wParam});
  if (message == WM_USER + 2) {  // sent from another thread: wake this one's GetMessageW
    PostThreadMessageW(GetCurrentThreadId(), WM_USER + 9, 0, 0);
    return static_cast<LRESULT>(wParam + 1);
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A device root, its server and the recording class "Rec"; the tick source
// under the test's control.
struct Device {
  CeDeviceRoot root;
  CeServer server;
  Device() {
    vsCeClock_setTickSource(movedTick);
    gHandled.clear();
    gCreated = nullptr;
    gCreateAnswer = 0;
    WNDCLASSW wc{};
    wc.lpfnWndProc = recordingProc;
    wc.lpszClassName = u"Rec";
    // Later cases skip registration, which would fail with ERROR_CLASS_ALREADY_EXISTS.
    static bool registered = false;
    if (!registered)
      registered = RegisterClassW(&wc) != 0;
  }
  ~Device() {
    // Drains this thread's queue so leftover posts and timers do not reach the next case.
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    vsCeClock_setTickSource(nullptr);
  }
  HWND window(const char16_t* title = u"w", DWORD style = 0) {
    // "rec" in lowercase still finds "Rec", and CW_USEDEFAULT everywhere gives the window (0, 26)
    // with size 240 x 274.
    return CreateWindowExW(0, u"rec", title, style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                           nullptr, nullptr, nullptr, nullptr);
  }
};

// Removes and dispatches each message that passes the window filter, returning their ids in order.
std::vector<UINT> peekAll(HWND filter = nullptr) {
  std::vector<UINT> out;
  MSG m;
  while (PeekMessageW(&m, filter, 0, 0, PM_REMOVE)) {
    out.push_back(m.message);
    DispatchMessageW(&m);
  }
  return out;
}

TEST(CeWindow, ClassesAndCreation) {
  Device device;
  WNDCLASSW wc{};
  wc.lpfnWndProc = recordingProc;
  wc.lpszClassName = u"REC";
  SetLastError(0);
  // "REC" collides with "Rec", which Device registered.
  EXPECT_EQ(RegisterClassW(&wc), 0) << "class names compare without regard to case";
  EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
  SetLastError(0);
  EXPECT_EQ(CreateWindowW(u"Nope", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);

  const HWND w = device.window(u"First");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(gCreated, w) << "WM_CREATE came before CreateWindowExW returned";
  EXPECT_EQ(gCreatedTitle, u"First");
  // Handles are multiples of 4 and at least 0x10000.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(w) % 4, 0u);
  EXPECT_GE(reinterpret_cast<uintptr_t>(w), 0x00010000u);

  gCreateAnswer = -1;
  gHandled.clear();
  // The procedure answers -1: it sees WM_DESTROY as its only recorded message, and no window
  // remains under that handle or title.
  EXPECT_EQ(device.window(u"Refused"), nullptr);
  const HWND refused = gCreated;
  ASSERT_EQ(gHandled.size(), 1u);
  EXPECT_EQ(gHandled[0].message, WM_DESTROY) << "the refused window was destroyed";
  EXPECT_FALSE(IsWindow(refused));
  EXPECT_EQ(FindWindowW(u"Rec", u"Refused"), nullptr);
  gCreateAnswer = 0;
  const HWND second = device.window(u"Second");
  EXPECT_GT(reinterpret_cast<uintptr_t>(second), reinterpret_cast<uintptr_t>(refused)) << "never reused";
  // Both w and second match the class, and the newer one is found.
  EXPECT_EQ(FindWindowW(u"Rec", nullptr), second) << "newest first";
  DestroyWindow(second);
  DestroyWindow(w);
}

struct Sender {
  HWND target;
  LRESULT result = 0;
};

// Sends from a second thread, so the target thread handles it while waiting in its own
// GetMessageW.
DWORD sendFromThread(LPVOID arg) {
  auto* s = static_cast<Sender*>(arg);
  s->result = SendMessageW(s->target, WM_USER + 2, 41, 0);
  return 0;
}

TEST(CeWindow, SentBeforePostedBeforeTimer) {
  Device device;
  const HWND w = device.window();
  ASSERT_TRUE(PostMessageW(w, WM_USER + 1, 0, 0));
  // SetTimer with a window returns the given id, here 7.
  ASSERT_EQ(SetTimer(w, 7, 10, nullptr), 7u);
  gTick += 200;
  Sender s{w};
  HANDLE t = CreateThread(nullptr, 0, sendFromThread, &s, 0, nullptr);
  MSG m;
  // Only WM_USER+9 passes the filter: the sent message is handled meanwhile
  // and posts it.
  ASSERT_EQ(GetMessageW(&m, nullptr, WM_USER + 9, WM_USER + 9), TRUE);
  ASSERT_EQ(WaitForSingleObject(t, kLong), WAIT_OBJECT_0);
  CloseHandle(t);
  // recordingProc answered 41 + 1.
  EXPECT_EQ(s.result, 42);
  EXPECT_EQ(peekAll(), (std::vector<UINT>{WM_USER + 1, WM_TIMER})) << "posted, then one timer however late";
  // The three records are the sent +2, the posted +1, then the timer. The +9 thread message
  // reached GetMessageW but was never dispatched to the procedure.
  ASSERT_EQ(gHandled.size(), 3u);
  EXPECT_EQ(gHandled[0].message, WM_USER + 2u);
  EXPECT_EQ(gHandled[2].message, WM_TIMER);
  EXPECT_EQ(gHandled[2].wParam, 7u);
  EXPECT_EQ(gHandled[2].hwnd, w);
  DestroyWindow(w);
}

std::vector<std::pair<HWND, UINT_PTR>> gTimerCalls;
void onTimer(HWND hwnd, UINT, UINT_PTR id, DWORD) { gTimerCalls.emplace_back(hwnd, id); }

TEST(CeWindow, WindowTimerProcAndKill) {
  Device device;
  gTimerCalls.clear();
  const HWND w = device.window();
  // A window timer with a proc: dispatch calls onTimer with the window and id, not recordingProc.
  ASSERT_NE(SetTimer(w, 3, 10, onTimer), 0u);
  gTick += 200;
  EXPECT_EQ(peekAll(), std::vector<UINT>{WM_TIMER});
  ASSERT_EQ(gTimerCalls.size(), 1u);
  EXPECT_EQ(gTimerCalls[0], std::make_pair(w, UINT_PTR{3}));
  EXPECT_TRUE(gHandled.empty()) << "the TIMERPROC, not the window procedure";
  EXPECT_TRUE(KillTimer(w, 3));
  gTick += 200;
  EXPECT_TRUE(peekAll().empty());
  EXPECT_FALSE(KillTimer(w, 3));
  SetLastError(0);
  // Not a window: SetTimer returns 0 and sets ERROR_INVALID_WINDOW_HANDLE.
  EXPECT_EQ(SetTimer(reinterpret_cast<HWND>(0x7FFFFFF0), 1, 10, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  DestroyWindow(w);
}

TEST(CeWindow, DestroyDropsPostsAndTimersOddHandlesWork) {
  Device device;
  const HWND w = device.window();
  const HWND keep = device.window(u"keep");
  // w with bit 0 set, accepted everywhere as w itself.
  const HWND odd = reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(w) | 1);
  PostMessageW(odd, WM_USER + 1, 1, 0);
  PostMessageW(keep, WM_USER + 1, 2, 0);
  PostMessageW(w, WM_USER + 1, 3, 0);
  MSG m;
  // The odd filter matches only w, so wParam 1 is removed although keep's post lies between.
  ASSERT_TRUE(PeekMessageW(&m, odd, 0, 0, PM_REMOVE)) << "a window filter with the low bit set";
  EXPECT_EQ(m.hwnd, w);
  EXPECT_EQ(m.wParam, 1u);
  // Handled directly on this thread: 1 + 1 = 2, and recordingProc posts WM_USER + 9 as a thread
  // message.
  EXPECT_EQ(SendMessageW(odd, WM_USER + 2, 1, 0), 2);
  SetTimer(odd, 1, 10, nullptr);
  gTick += 100;
  gHandled.clear();
  // Destroying w drops its remaining post (wParam 3) and its due timer; WM_DESTROY is its only
  // message.
  EXPECT_TRUE(DestroyWindow(odd));
  ASSERT_EQ(gHandled.size(), 1u);
  EXPECT_EQ(gHandled[0].message, WM_DESTROY);
  EXPECT_FALSE(IsWindow(w));
  // keep's post and the thread message WM_USER + 9 stay queued; the last recorded message was for
  // keep.
  EXPECT_EQ(peekAll(), (std::vector<UINT>{WM_USER + 1, WM_USER + 9}))
      << "the other window's post and the thread message of the send are left";
  EXPECT_EQ(gHandled.back().hwnd, keep);
  SetLastError(0);
  EXPECT_FALSE(DestroyWindow(w));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_FALSE(PostMessageW(w, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);

  // The post is dispatched to recordingProc, which passes WM_CLOSE to DefWindowProcW.
  PostMessageW(keep, WM_CLOSE, 0, 0);
  peekAll();
  EXPECT_FALSE(IsWindow(keep)) << "DefWindowProcW destroys on WM_CLOSE";
}

TEST(CeWindow, TranslateShowAndForeground) {
  Device device;
  const HWND a = device.window(u"A", WS_VISIBLE);
  const HWND b = device.window(u"B");
  MSG key{a, WM_KEYDOWN, 'A', 0, 0, {0, 0}};
  // 'A' posts WM_CHAR 'a' to a; the arrow key posts nothing, so exactly one message is queued.
  EXPECT_TRUE(TranslateMessage(&key));
  key.wParam = 0x25;  // an arrow: no character
  EXPECT_FALSE(TranslateMessage(&key));
  MSG m;
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_CHAR);
  EXPECT_EQ(m.wParam, static_cast<WPARAM>('a'));

  // ShowWindow returns the earlier visibility: b was created without WS_VISIBLE.
  EXPECT_FALSE(ShowWindow(b, SW_SHOW)) << "it was hidden";
  EXPECT_TRUE(ShowWindow(b, SW_HIDE)) << "it was visible";
  EXPECT_TRUE(ShowWindow(a, SW_SHOWNORMAL));
  EXPECT_TRUE(SetForegroundWindow(b));
  // SetActiveWindow returns the earlier foreground window, b.
  EXPECT_EQ(SetActiveWindow(a), b);
  EXPECT_TRUE(UpdateWindow(a));
  std::string listing;
  // A separate process lists the server's windows. a's handle appears as eight hex digits after
  // "*", followed by this process id, and B's entry shows it hidden.
  const CeChildResult r = vsCeTest_run({vsCeTest_bin("cedevice"), "windows", getenv("CE_ROOT")});
  EXPECT_EQ(r.status, 0);
  char line[64];
  std::snprintf(line, sizeof line, "*0x%08X", static_cast<unsigned>(reinterpret_cast<uintptr_t>(a)));
  EXPECT_NE(r.output.find(std::string(line) + " " + std::to_string(getpid())), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("Rec \"B\" hidden"), std::string::npos) << r.output;
  EXPECT_TRUE(SetWindowTextW(b, u"Bee"));
  WCHAR text[8];
  // Returns the copied length, 3, with room for 7 characters and the terminator.
  EXPECT_EQ(GetWindowTextW(b, text, 8), 3);
  EXPECT_EQ(std::u16string(text), u"Bee");
  DestroyWindow(a);
  DestroyWindow(b);
  SetLastError(0);
  // After destruction, the server no longer knows a.
  EXPECT_FALSE(SetForegroundWindow(a));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

// Activation exchanges the server queued before the windows were destroyed
// run after it, and give the thread no focus on a window that is gone.
TEST(CeWindow, ExchangesRunAfterTheirWindowsWentGiveNoFocus) {
  Device device;
  const HWND a = device.window(u"A", WS_VISIBLE);
  const HWND b = device.window(u"B");
  EXPECT_TRUE(SetForegroundWindow(b));
  EXPECT_EQ(SetActiveWindow(a), b);
  DestroyWindow(a);
  DestroyWindow(b);
  // peekAll runs the queued exchanges after both windows are gone.
  peekAll();
  EXPECT_EQ(GetFocus(), nullptr);
}

DWORD createAndEnd(LPVOID) {
  // The window is created without a message loop; when its thread ends, the window must go too.
  CreateWindowW(u"Rec", u"Leaving", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  return 0;
}

TEST(CeWindow, WindowsOfAnEndingThreadGo) {
  Device device;
  HANDLE t = CreateThread(nullptr, 0, createAndEnd, nullptr, 0, nullptr);
  ASSERT_EQ(WaitForSingleObject(t, kLong), WAIT_OBJECT_0);
  CloseHandle(t);
  EXPECT_EQ(FindWindowW(nullptr, u"Leaving"), nullptr);
}

}  // namespace

namespace {

TEST(CeWindow, GeometryOfDefaultMovedAndRefusedWindows) {
  Device device;
  const HWND w = device.window(u"Geo");
  RECT r{};
  // CW_USEDEFAULT for a top-level window: x 0, y 26 and size 240 x 274, giving bottom 26 + 274 =
  // 300.
  ASSERT_TRUE(GetWindowRect(w, &r));
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 26);
  EXPECT_EQ(r.right, 240);
  EXPECT_EQ(r.bottom, 300) << "CW_USEDEFAULT: the screen between task bar and menu bar";
  // With no non-client area, the client rectangle is the window's size at (0, 0).
  ASSERT_TRUE(GetClientRect(w, &r));
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 240);
  EXPECT_EQ(r.bottom, 274);
  POINT p{5, 6};
  // Adds the window origin (0, 26): (5, 6) becomes (5, 32).
  ASSERT_TRUE(ClientToScreen(w, &p));
  EXPECT_EQ(p.x, 5);
  EXPECT_EQ(p.y, 32);

  // Bottom is 20 + 50 = 70.
  ASSERT_TRUE(MoveWindow(w, 10, 20, 100, 50, TRUE));
  ASSERT_TRUE(GetWindowRect(w, &r));
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.bottom, 70);
  // Another process sees what the server keeps.
  const CeChildResult listing = vsCeTest_run({vsCeTest_bin("cedevice"), "windows", getenv("CE_ROOT")});
  EXPECT_NE(listing.output.find("\"Geo\""), std::string::npos) << listing.output;

  struct Case {
    int width, height;
  };
  // Sizes above 1024 or below 0 fail with ERROR_INVALID_PARAMETER in both CreateWindowExW and
  // MoveWindow.
  for (const Case c : {Case{1025, 10}, Case{10, 1025}, Case{-1, 10}, Case{10, -2}}) {
    SetLastError(0);
    EXPECT_EQ(CreateWindowExW(0, u"Rec", u"big", 0, 0, 0, c.width, c.height, nullptr, nullptr, nullptr, nullptr),
              nullptr)
        << c.width << " x " << c.height;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    SetLastError(0);
    EXPECT_FALSE(MoveWindow(w, 0, 0, c.width, c.height, TRUE)) << c.width << " x " << c.height;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  // The limits are inclusive: width 1024 and height 0 are accepted, and a negative x is allowed.
  const HWND edge = CreateWindowExW(0, u"Rec", u"edge", 0, -5, 0, 1024, 0, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NE(edge, nullptr) << "1024 and 0 are sizes";
  ASSERT_TRUE(GetWindowRect(edge, &r));
  EXPECT_EQ(r.left, -5);
  DestroyWindow(edge);
  DestroyWindow(w);
}

TEST(CeWindow, SetFocusWithinTheThread) {
  Device device;
  const HWND a = device.window(u"FA");
  const HWND b = device.window(u"FB");
  EXPECT_EQ(GetFocus(), nullptr);
  gHandled.clear();
  // The first SetFocus returns null and sends a WM_SETFOCUS with wParam 0.
  EXPECT_EQ(SetFocus(a), nullptr);
  // Moving the focus sends WM_KILLFOCUS to a with b, then WM_SETFOCUS to b with a.
  EXPECT_EQ(SetFocus(b), a);
  EXPECT_EQ(SetFocus(b), b) << "again: no messages";
  EXPECT_EQ(GetFocus(), b);
  const std::vector<Handled> expected{
      {a, WM_SETFOCUS, 0}, {a, WM_KILLFOCUS, reinterpret_cast<WPARAM>(b)}, {b, WM_SETFOCUS, reinterpret_cast<WPARAM>(a)}};
  ASSERT_EQ(gHandled.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(gHandled[i].hwnd, expected[i].hwnd) << i;
    EXPECT_EQ(gHandled[i].message, expected[i].message) << i;
    EXPECT_EQ(gHandled[i].wParam, expected[i].wParam) << i;
  }
  DestroyWindow(b);
  // Destroying the focused window leaves the thread with no focus.
  EXPECT_EQ(GetFocus(), nullptr) << "the focus goes with its window";
  DestroyWindow(a);
}

}  // namespace

}  // namespace window_test
