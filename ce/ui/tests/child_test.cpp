// Child windows and STATIC controls on the device screen, compared whole
// with goldens: overlapping children, a child clipped by its parent, a
// hidden child showing its parent again, statics with CR LF, wrapped
// Cyrillic text and a bold font.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ce/core/thread.h"
#include "ce/core/wait.h"
#include "ce/gdi/fill.h"
#include "ce/gdi/font.h"
#include "ce/gdi/objects.h"
#include "ce/proc/process.h"
#include "ce/testing/devroot.h"
#include "ce/testing/serverfixture.h"
#include "ce/ui/dialog.h"
#include "ce/ui/static.h"
#include "ce/ui/tests/screen_pump.h"
#include "ce/user/paint.h"
#include "ce/user/queue.h"

namespace child_test {

namespace {

// A child filled with the colour in its user data.
LRESULT swatchProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongW(hwnd, GWL_USERDATA)));
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

struct Device {
  CeDeviceRoot root;
  CeServer server;
  HWND top = nullptr;
  Device() {
    vsCeProc_start();
    static bool registered = false;
    if (!registered) {
      WNDCLASSW wc{};
      wc.lpfnWndProc = swatchProc;
      wc.lpszClassName = u"Swatch";
      wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
      registered = RegisterClassW(&wc) != 0;
      vsCeDialog_registerClass();  // and with it the controls
    }
    top = CreateWindowExW(0, u"Swatch", u"Children", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                          CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongW(top, GWL_USERDATA, static_cast<LONG>(RGB(0xFF, 0xFF, 0xFF)));
  }
  ~Device() {
    DestroyWindow(top);
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  }
  HWND swatch(HWND parent, int x, int y, int w, int h, COLORREF color) {
    HWND child = CreateWindowExW(0, u"Swatch", u"", WS_CHILD | WS_VISIBLE, x, y, w, h, parent, nullptr,
                                 nullptr, nullptr);
    SetWindowLongW(child, GWL_USERDATA, static_cast<LONG>(color));
    return child;
  }
};

TEST(CeChildWindows, OverlapClipAndHide) {
  Device d;
  ASSERT_NE(d.top, nullptr);
  // Red, then green over it; a blue frame whose yellow child reaches past
  // its right and bottom edges, and a black grandchild within the yellow.
  d.swatch(d.top, 10, 10, 120, 80, RGB(0xE0, 0x20, 0x20));
  HWND green = d.swatch(d.top, 70, 50, 120, 80, RGB(0x20, 0xA0, 0x20));
  HWND blue = d.swatch(d.top, 20, 150, 140, 100, RGB(0x20, 0x40, 0xC0));
  HWND yellow = d.swatch(blue, 70, 50, 120, 100, RGB(0xF0, 0xD0, 0x20));
  d.swatch(yellow, 10, 10, 20, 20, RGB(0, 0, 0));
  EXPECT_EQ(vsCeUiTest_screenDiffers("screen_children.png"), "");
  // Hidden, the green child shows the red one and the parent again.
  ShowWindow(green, SW_HIDE);
  EXPECT_EQ(vsCeUiTest_screenDiffers("screen_children_hidden.png"), "");
  // Moved inside its parent, the yellow child leaves blue behind.
  ASSERT_TRUE(SetWindowPos(yellow, nullptr, 5, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
  EXPECT_EQ(vsCeUiTest_screenDiffers("screen_children_moved.png"), "");
}

TEST(CeStatic, LinesWrappingAndABoldFont) {
  Device d;
  HWND lines =
      CreateWindowExW(0, u"STATIC", u"Первая строка\r\nВторая строка: длинный текст переносится по словам",
                      WS_CHILD | WS_VISIBLE | SS_LEFT, 5, 5, 150, 80, d.top, nullptr, nullptr, nullptr);
  ASSERT_NE(lines, nullptr);
  HWND caption = CreateWindowExW(0, u"STATIC", u"Static", WS_CHILD | WS_VISIBLE, 5, 100, 230, 16, d.top,
                                 nullptr, nullptr, nullptr);
  HWND grey = CreateWindowExW(0, u"STATIC", u"Выключено", WS_CHILD | WS_VISIBLE | SS_CENTER, 5, 130, 230, 16,
                              d.top, nullptr, nullptr, nullptr);
  LOGFONTW font{};
  ASSERT_EQ(GetObjectW(GetStockObject(SYSTEM_FONT), sizeof font, &font), static_cast<int>(sizeof font));
  font.lfWeight = 700;
  HFONT bold = CreateFontIndirectW(&font);
  SendMessageW(caption, WM_SETFONT, reinterpret_cast<WPARAM>(bold), TRUE);
  EXPECT_EQ(SendMessageW(caption, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(bold));
  SetWindowTextW(caption, u"Объем приложения");
  EnableWindow(grey, FALSE);
  EXPECT_EQ(vsCeUiTest_screenDiffers("screen_statics.png"), "");
  DestroyWindow(caption);
  DeleteObject(bold);
}

}  // namespace

}  // namespace child_test
