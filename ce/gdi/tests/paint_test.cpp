// Painting within one process on a test's device server: the retrieval
// order around WM_PAINT, invalid rectangles, the class brush's erase,
// UpdateWindow, stale GDI handles, and the OS version.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "ce/core/clock.h"
#include "ce/core/kernel_object.h"
#include "ce/core/thread.h"
#include "ce/gdi/bitmap.h"
#include "ce/gdi/fill.h"
#include "ce/gdi/text.h"
#include "ce/sysinfo/sysinfo.h"
#include "ce/testing/childrunner.h"
#include "ce/testing/devroot.h"
#include "ce/testing/serverfixture.h"
#include "ce/user/queue.h"

namespace {

std::atomic<DWORD> gTick{1000};
DWORD movedTick() { return gTick.load(); }

struct Painted {
  UINT message;
  RECT update;
  BOOL erase;
};
std::vector<Painted> gSeen;

// Records the messages it takes; paints with BeginPaint/EndPaint.
LRESULT painterProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    gSeen.push_back({WM_PAINT, ps.rcPaint, ps.fErase});
    EndPaint(hwnd, &ps);
    return 0;
  }
  if (message == WM_ERASEBKGND || message == WM_USER + 1 || message == WM_KEYDOWN || message == WM_TIMER)
    gSeen.push_back({message, {}, FALSE});
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

struct Device {
  CeDeviceRoot root;
  CeServer server;
  HBRUSH brush = CreateSolidBrush(RGB(0x33, 0x66, 0xCC));
  Device() {
    vsCeClock_setTickSource(movedTick);
    gSeen.clear();
    static bool registered = false;
    if (!registered) {
      WNDCLASSW wc{};
      wc.lpfnWndProc = painterProc;
      wc.lpszClassName = u"Painter";
      wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
      registered = RegisterClassW(&wc) != 0;
    }
  }
  ~Device() {
    DeleteObject(brush);
    vsCeClock_setTickSource(nullptr);
  }
  HWND window(DWORD style = WS_VISIBLE) {
    return CreateWindowExW(0, u"Painter", u"p", style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
  }
};

// Retrieves and dispatches until nothing is left; the ids in order.
std::vector<UINT> drain() {
  std::vector<UINT> out;
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    out.push_back(m.message);
    DispatchMessageW(&m);
  }
  return out;
}

bool sameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(CeWindowPaint, PostedInputPaintTimerInOrder) {
  Device device;
  const HWND w = device.window(0);
  drain();  // hidden: nothing to paint yet
  ASSERT_EQ(SetTimer(w, 3, 10, nullptr), 3u);
  gTick += 50;
  InvalidateRect(w, nullptr, FALSE);
  ShowWindow(w, SW_SHOWNA);
  vsCeKernel_lock();
  vsCeQueue_inputLocked(GetCurrentThreadId(), MSG{w, WM_KEYDOWN, '5', 1, 0, {0, 0}}, false);
  vsCeKernel_unlock();
  PostMessageW(w, WM_USER + 1, 0, 0);
  gSeen.clear();
  const std::vector<UINT> order = drain();
  const std::vector<UINT> expected{WM_USER + 1, WM_KEYDOWN, WM_PAINT, WM_TIMER};
  EXPECT_EQ(order, expected);
  KillTimer(w, 3);
  DestroyWindow(w);
}

// A key for the focus goes to the focus window as it is when the key is
// read: a key that moves the focus sends the keys queued behind it to the
// new focus (keys sent in a burst crossed a dialog's controls otherwise).
TEST(CeWindowPaint, KeysForTheFocusAreAddressedWhenRead) {
  Device device;
  const HWND w = device.window();
  const auto child = [w] {
    return CreateWindowExW(0, u"Painter", u"c", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, w, nullptr, nullptr,
                           nullptr);
  };
  const HWND a = child(), b = child();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  drain();
  SetFocus(a);
  vsCeKernel_lock();
  for (const WPARAM key : {WPARAM{VK_DOWN}, WPARAM{VK_LEFT}})
    vsCeQueue_inputLocked(GetCurrentThreadId(), MSG{w, WM_KEYDOWN, key, 1, 0, {0, 0}}, true);
  vsCeQueue_inputLocked(GetCurrentThreadId(), MSG{w, WM_KEYUP, VK_LEFT, 1, 0, {0, 0}}, false);
  vsCeKernel_unlock();
  MSG m;
  ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
  EXPECT_EQ(m.hwnd, a);
  EXPECT_EQ(m.wParam, WPARAM{VK_DOWN});
  SetFocus(b);  // as the down key's handler would
  EXPECT_FALSE(PeekMessageW(&m, a, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE)) << "a filter on the old focus";
  ASSERT_TRUE(PeekMessageW(&m, b, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
  EXPECT_EQ(m.wParam, WPARAM{VK_LEFT});
  // Input not for the focus keeps its window.
  ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_KEYUP, WM_KEYUP, PM_REMOVE));
  EXPECT_EQ(m.hwnd, w);
  DestroyWindow(w);
}

TEST(CeWindowPaint, InvalidRectanglesUniteIntoOnePaint) {
  Device device;
  const HWND w = device.window();
  drain();
  gSeen.clear();
  const RECT parts[] = {{10, 10, 20, 20}, {100, 5, 110, 8}, {-50, 200, 30, 900}};
  for (const RECT& r : parts) ASSERT_TRUE(InvalidateRect(w, &r, FALSE));
  drain();
  ASSERT_EQ(gSeen.size(), 1u) << "one WM_PAINT for three invalidations";
  EXPECT_TRUE(sameRect(gSeen[0].update, RECT{0, 5, 110, 274})) << "the union, clipped to the client area";
  EXPECT_EQ(gSeen[0].erase, FALSE);
  EXPECT_TRUE(drain().empty()) << "validated by BeginPaint";

  // The erase goes to the class brush: DefWindowProcW fills and BeginPaint
  // reports it done.
  gSeen.clear();
  ASSERT_TRUE(InvalidateRect(w, nullptr, TRUE));
  drain();
  ASSERT_EQ(gSeen.size(), 2u);
  EXPECT_EQ(gSeen[0].message, static_cast<UINT>(WM_ERASEBKGND));
  EXPECT_EQ(gSeen[1].message, static_cast<UINT>(WM_PAINT));
  EXPECT_EQ(gSeen[1].erase, FALSE) << "erased by the class brush";

  // UpdateWindow paints before it returns.
  gSeen.clear();
  ASSERT_TRUE(InvalidateRect(w, nullptr, FALSE));
  ASSERT_TRUE(UpdateWindow(w));
  ASSERT_EQ(gSeen.size(), 1u);
  EXPECT_EQ(gSeen[0].message, static_cast<UINT>(WM_PAINT));
  EXPECT_TRUE(UpdateWindow(w)) << "nothing invalid: nothing sent";
  EXPECT_EQ(gSeen.size(), 1u);
  DestroyWindow(w);
}

TEST(CeWindowPaint, StaleAndWrongKindHandlesFail) {
  Device device;
  const HWND w = device.window();
  drain();
  const HDC dc = GetDC(w);
  ASSERT_NE(dc, nullptr);
  const RECT r{0, 0, 10, 10};
  EXPECT_TRUE(FillRect(dc, &r, device.brush));
  EXPECT_EQ(SelectObject(dc, device.brush), GetStockObject(WHITE_BRUSH)) << "a new DC holds the white brush";
  const HBRUSH gone = CreateSolidBrush(RGB(1, 2, 3));
  ASSERT_TRUE(DeleteObject(gone));
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH))) << "stock objects stay";
  EXPECT_TRUE(FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
  const HDC screen = GetDC(nullptr);
  ASSERT_NE(screen, nullptr);
  EXPECT_FALSE(FillRect(screen, &r, device.brush)) << "no drawing on the screen DC";
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
  EXPECT_EQ(ReleaseDC(w, dc), 1);

  struct Case {
    const char* what;
    bool (*call)(HDC dc, HBRUSH brush, HBRUSH stale);
  };
  const Case cases[] = {
      {"FillRect on a released DC",
       [](HDC d, HBRUSH b, HBRUSH) {
         const RECT rr{0, 0, 1, 1};
         return FillRect(d, &rr, b) != 0;
       }},
      {"ReleaseDC twice", [](HDC d, HBRUSH, HBRUSH) { return ReleaseDC(nullptr, d) != 0; }},
      {"a deleted brush", [](HDC, HBRUSH, HBRUSH s) { return DeleteObject(s) != 0; }},
      {"a DC taken as a brush",
       [](HDC d, HBRUSH, HBRUSH) { return DeleteObject(reinterpret_cast<HGDIOBJ>(d)) != 0; }},
      {"a brush taken as a DC",
       [](HDC, HBRUSH b, HBRUSH) { return SelectObject(reinterpret_cast<HDC>(b), b) != nullptr; }},
      {"selecting a deleted brush",
       [](HDC, HBRUSH b, HBRUSH s) {
         const HDC fresh = GetDC(nullptr);
         const bool selected = SelectObject(fresh, s) != nullptr;
         ReleaseDC(nullptr, fresh);
         return selected || b == nullptr;
       }},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_FALSE(c.call(dc, device.brush, gone)) << c.what;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE) << c.what;
  }
  DestroyWindow(w);
}

// A resize keeps the overlap, in this process's surface and in the
// server's picture: with no class brush nothing erases, so the red square
// painted before the resize is still sent by a later flush whose damage
// spans it.
TEST(CeWindowPaint, AResizeKeepsTheOverlap) {
  Device device;
  static bool registered = false;
  if (!registered) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = painterProc;
    wc.lpszClassName = u"Plain";
    registered = RegisterClassW(&wc) != 0;
  }
  const HWND w = CreateWindowExW(0, u"Plain", u"plain", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  drain();
  const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  const HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  HDC dc = GetDC(w);
  const RECT square{0, 0, 10, 10};
  ASSERT_TRUE(FillRect(dc, &square, red));
  ASSERT_EQ(ReleaseDC(w, dc), 1);
  ASSERT_TRUE(MoveWindow(w, 0, 26, 200, 200, TRUE));
  drain();
  dc = GetDC(w);
  const RECT corner{0, 0, 1, 1}, far{190, 190, 200, 200};
  ASSERT_TRUE(FillRect(dc, &corner, blue));
  ASSERT_TRUE(FillRect(dc, &far, blue));
  ASSERT_EQ(ReleaseDC(w, dc), 1);
  const CeChildResult r = vsCeTest_run({vsCeTest_bin("cedevice"), "wait", getenv("CE_ROOT"), "--pixel",
                                        "5,31=FF0000", "--pixel", "0,26=0000FF", "--pixel", "199,225=0000FF",
                                        "--pixel", "200,100=008080", "--timeout", "10000"});
  EXPECT_EQ(r.status, 0) << r.output;
  DeleteObject(red);
  DeleteObject(blue);
  DestroyWindow(w);
}

// Window DCs take part in copies and text like memory DCs: pixels go from
// the window's surface to a DIB and back, within the client area.
TEST(CeWindowPaint, BlitsAndTextBetweenAWindowAndADib) {
  Device device;
  const HWND w = device.window();
  drain();
  const HDC window = GetDC(w);
  const RECT all{0, 0, 240, 274};
  ASSERT_TRUE(FillRect(window, &all, device.brush));

  struct {
    BITMAPINFOHEADER header;
  } info{{sizeof(BITMAPINFOHEADER), 4, -4, 1, 32, BI_RGB, 0, 0, 0, 0, 0}};
  void* bits = nullptr;
  const HBITMAP dib = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                       &bits, nullptr, 0);
  const HDC memory = CreateCompatibleDC(window);
  const HGDIOBJ previous = SelectObject(memory, dib);
  auto* pixels = static_cast<uint32_t*>(bits);

  // 0x3366CC in RGB565, widened again.
  ASSERT_TRUE(BitBlt(memory, 0, 0, 4, 4, window, 5, 5, SRCCOPY));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(pixels[i], 0x003165CEu) << i;
  // Past the client area's corner only the pixels inside come back.
  std::fill(pixels, pixels + 16, 0x00FF0000u);
  ASSERT_TRUE(BitBlt(window, 238, 272, 4, 4, memory, 0, 0, SRCCOPY));
  std::fill(pixels, pixels + 16, 0u);
  ASSERT_TRUE(BitBlt(memory, 0, 0, 4, 4, window, 236, 270, SRCCOPY));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(pixels[y * 4 + x], x >= 2 && y >= 2 ? 0x00FF0000u : 0x003165CEu) << x << ", " << y;

  // Text at the right edge stays within the window's surface.
  EXPECT_TRUE(ExtTextOutW(window, 230, 265, 0, nullptr, u"Wide text", 9, nullptr));
  EXPECT_EQ(ReleaseDC(w, window), 1);
  SelectObject(memory, previous);
  EXPECT_TRUE(DeleteDC(memory));
  EXPECT_TRUE(DeleteObject(dib));
  DestroyWindow(w);
}

TEST(CeWindowPaint, VersionIsCe420) {
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  ASSERT_TRUE(GetVersionExW(&info));
  EXPECT_EQ(info.dwMajorVersion, 4u);
  EXPECT_EQ(info.dwMinorVersion, 20u);
  EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_CE);
  info.dwOSVersionInfoSize = 12;
  SetLastError(0);
  EXPECT_FALSE(GetVersionExW(&info));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
