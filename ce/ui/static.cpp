// The STATIC control (see static.h): its font handle in the window's first
// extra LONG (fonts are 32-bit typed handles).
#include "ce/ui/static.h"

#include <mutex>
#include <string>

#include "ce/gdi/dc.h"
#include "ce/gdi/objects.h"
#include "ce/gdi/text.h"
#include "ce/user/paint.h"

namespace {

constexpr int kFontField = 0;
constexpr COLORREF kStaticGrey = RGB(0x80, 0x80, 0x80);
constexpr DWORD kAlignMask = 0x0003;

HFONT fontOf(HWND hwnd) {
  // Reads the 32-bit LONG and zero-extends it back to a handle, reversing the store done for
  // WM_SETFONT.
  return reinterpret_cast<HFONT>(
      static_cast<uintptr_t>(static_cast<uint32_t>(GetWindowLongW(hwnd, kFontField))));
}

void paintStatic(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (dc == nullptr) return;
  const int length = static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
  // One extra unit holds the terminator that WM_GETTEXT writes; DrawTextW is given the length
  // without it.
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  SendMessageW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  const auto style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
  // With a font of 0, the DC keeps its default font.
  if (HFONT font = fontOf(hwnd)) SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, (style & WS_DISABLED) != 0 ? kStaticGrey : RGB(0, 0, 0));
  RECT client;
  GetClientRect(hwnd, &client);
  // Only the two low bits are compared, so the value 3 falls through to DT_LEFT.
  const UINT align = (style & kAlignMask) == SS_CENTER  ? DT_CENTER
                     : (style & kAlignMask) == SS_RIGHT ? DT_RIGHT
                                                        : DT_LEFT;
  DrawTextW(dc, text.c_str(), length, &client, align | DT_WORDBREAK | DT_NOPREFIX);
  EndPaint(hwnd, &ps);
}

LRESULT staticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      paintStatic(hwnd);
      return 0;
    case WM_SETTEXT: {
      const LRESULT set = DefWindowProcW(hwnd, message, wParam, lParam);
      // The erase flag lets the class's white brush clear the old text before the repaint.
      InvalidateRect(hwnd, nullptr, TRUE);
      return set;
    }
    case WM_SETFONT:
      // Only the low 32 bits of the handle are kept, and fontOf restores them. The redraw flag in
      // lParam is ignored, so the control always repaints.
      SetWindowLongW(hwnd, kFontField, static_cast<LONG>(static_cast<uint32_t>(wParam)));
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return static_cast<LRESULT>(static_cast<uint32_t>(GetWindowLongW(hwnd, kFontField)));
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

void vsCeStatic_register() {
  static std::once_flag once;
  // call_once makes concurrent first calls register the class exactly once.
  std::call_once(once, [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = staticProc;
    // Four extra bytes hold the one LONG at kFontField.
    wc.cbWndExtra = 4;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = u"STATIC";
    RegisterClassW(&wc);
  });
}
