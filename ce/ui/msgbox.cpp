// Message boxes (see msgbox.h): each box's state in a table of its thread
// (the box runs on the thread that called MessageBoxW).
#include "ce/ui/msgbox.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "ce/core/kernel_object.h"
#include "ce/core/thread.h"
#include "ce/gdi/dc.h"
#include "ce/gdi/fill.h"
#include "ce/gdi/objects.h"
#include "ce/gdi/text.h"
#include "ce/ui/dialog.h"
#include "ce/ui/menubar.h"
#include "ce/ui/resource_defs.h"
#include "ce/user/paint.h"
#include "ce/user/queue.h"
#include "ce/user/screen.h"

namespace {

constexpr const char16_t* kBoxClass = u"Dialog";
constexpr int kBoxWidth = 224;
constexpr int kMargin = 8;
constexpr int kIconSize = 16;

constexpr UINT kButtonsMask = 0x0000000F;
constexpr UINT kIconMask = 0x000000F0;
constexpr UINT kDefaultMask = 0x00000F00;

// One button set holds its ids and texts in bar order and the number of entries used. back is the
// id chosen by the back key, by WM_CLOSE and by a loop that ends with no choice.
struct ButtonSet {
  UINT type;
  int ids[2];
  const char16_t* texts[2];
  size_t count;
  int back;  // what back chooses
};
constexpr ButtonSet kButtonSets[] = {
    {MB_OK, {IDOK, 0}, {u"OK", nullptr}, 1, IDOK},
    {MB_OKCANCEL, {IDOK, IDCANCEL}, {u"OK", u"Cancel"}, 2, IDCANCEL},
    {MB_YESNO, {IDYES, IDNO}, {u"Yes", u"No"}, 2, IDNO},
};

// The icons, 16 x 16: '#' ink, '+' fill, '.' white.
struct Icon {
  UINT type;
  COLORREF ink, fill;
  const char* rows[kIconSize];
};
constexpr Icon kIcons[] = {
    {MB_ICONHAND,
     RGB(0x80, 0x00, 0x00),
     RGB(0xE0, 0x20, 0x20),
     {".....######.....", "...##++++++##...", "..#++++++++++#..", ".#++#++++++#++#.", ".#+###++++###+#.",
      "#+++###++###+++#", "#++++######++++#", "#+++++####+++++#", "#+++++####+++++#", "#++++######++++#",
      "#+++###++###+++#", ".#+###++++###+#.", ".#++#++++++#++#.", "..#++++++++++#..", "...##++++++##...",
      ".....######....."}},
    {MB_ICONQUESTION,
     RGB(0x00, 0x00, 0x80),
     RGB(0xFF, 0xFF, 0xFF),
     {".....######.....", "...##++++++##...", "..#+++####+++#..", ".#+++##++##+++#.", ".#++++++++##++#.",
      "#++++++++##++++#", "#+++++++##+++++#", "#++++++##++++++#", "#++++++##++++++#", "#++++++++++++++#",
      "#++++++##++++++#", ".#+++++##+++++#.", ".#++++++++++++#.", "..#++++++++++#..", "...##++++++##...",
      ".....######....."}},
    {MB_ICONEXCLAMATION,
     RGB(0x00, 0x00, 0x00),
     RGB(0xFF, 0xE0, 0x00),
     {".......##.......", "......#++#......", "......#++#......", ".....#++++#.....", ".....#+##+#.....",
      "....#++##++#....", "....#++##++#....", "...#+++##+++#...", "...#+++##+++#...", "..#++++##++++#..",
      "..#++++++++++#..", ".#+++++##+++++#.", ".#+++++##+++++#.", "#++++++++++++++#", "################",
      "................"}},
    {MB_ICONASTERISK,
     RGB(0x00, 0x00, 0x80),
     RGB(0xFF, 0xFF, 0xFF),
     {".....######.....", "...##++++++##...", "..#+++++++++++#.", ".#++++++##++++#.", ".#++++++##++++#.",
      "#++++++++++++++#", "#+++++####+++++#", "#+++++++##+++++#", "#+++++++##+++++#", "#+++++++##+++++#",
      "#+++++++##+++++#", ".#+++++####+++#.", ".#++++++++++++#.", "..#++++++++++#..", "...##++++++##...",
      ".....######....."}},
};

// A box lives on MessageBoxW's stack and the window procedure reaches it through tBoxes. result
// stays 0 until a choice is made, and every id in kButtonSets is nonzero, so a nonzero result is
// what ends the modal loop.
struct Box {
  const ButtonSet* buttons;
  const Icon* icon;  // or null
  int defaultId;
  std::u16string text;
  int result = 0;
  UINT keyDown = 0;  // a key whose down the box saw, ending the box on its up
};

// The calling thread's boxes.
thread_local std::unordered_map<HWND, Box*> tBoxes;

Box* boxOf(HWND hwnd) {
  // tBoxes is keyed by canonical handles, so any handle form of the same window finds its box.
  auto it = tBoxes.find(vsCeWindow_canonical(hwnd));
  return it == tBoxes.end() ? nullptr : it->second;
}

RECT textRect(const Box& box, int height) {
  // With an icon the text starts at 8 + 16 + 8 = 32, otherwise at 8; its right edge is 224 - 8 =
  // 216.
  const int left = box.icon != nullptr ? kMargin + kIconSize + kMargin : kMargin;
  return RECT{left, kMargin, kBoxWidth - kMargin, height - kMargin};
}

void fill(HDC dc, const RECT& r, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

void paint(HWND hwnd, const Box& box) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (dc == nullptr) return;
  RECT client;
  GetClientRect(hwnd, &client);
  // The black fill followed by the white fill one pixel inside it leaves a one-pixel black frame.
  fill(dc, client, RGB(0, 0, 0));
  fill(dc, RECT{1, 1, client.right - 1, client.bottom - 1}, RGB(0xFF, 0xFF, 0xFF));
  if (const Icon* icon = box.icon) {
    for (int y = 0; y < kIconSize; ++y) {
      for (int x = 0; x < kIconSize; ++x) {
        // Each pixel that is not '.' becomes a 1 x 1 fill in the ink or fill colour, offset by the
        // margin; '.' pixels keep the white already painted.
        const char c = icon->rows[y][x];
        if (c != '.')
          fill(dc, RECT{kMargin + x, kMargin + y, kMargin + x + 1, kMargin + y + 1},
               c == '#' ? icon->ink : icon->fill);
      }
    }
  }
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  RECT text = textRect(box, client.bottom);
  // The flags match the ones boxHeight measures with, so the painted text wraps exactly as the
  // height was computed.
  DrawTextW(dc, box.text.c_str(), static_cast<int>(box.text.size()), &text,
            DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  EndPaint(hwnd, &ps);
}

}  // namespace

LRESULT vsCeMsgBox_windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages that arrive before the box is entered in tBoxes, as during CreateWindowExW, or after
  // it is erased go to DefWindowProcW.
  Box* box = boxOf(hwnd);
  if (box == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_PAINT:
      paint(hwnd, *box);
      return 0;
    case WM_COMMAND:
      for (size_t i = 0; i < box->buttons->count; ++i)
        if (static_cast<int>(wParam & 0xFFFF) == box->buttons->ids[i]) box->result = box->buttons->ids[i];
      return 0;
    case WM_KEYDOWN:
      // Only Enter and Escape are remembered here; the choice itself waits for the matching
      // key-up.
      if (wParam == VK_RETURN || wParam == VK_ESCAPE) box->keyDown = static_cast<UINT>(wParam);
      return 0;
    case WM_KEYUP:
      // A key-up with no matching down changes nothing, for example Enter pressed in another
      // window and released over the box. keyDown is cleared on every key-up.
      if (wParam == box->keyDown) box->result = wParam == VK_RETURN ? box->defaultId : box->buttons->back;
      box->keyDown = 0;
      return 0;
    case WM_CLOSE:
      // The message is not passed on; the modal loop sees the back answer and ends the box itself.
      box->result = box->buttons->back;
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

namespace {

// The height of the box for its text: the wrapped text's, at least the
// icon's, with margins, at most the work area.
int boxHeight(const Box& box) {
  HDC dc = CreateCompatibleDC(nullptr);
  RECT r = textRect(box, 0);
  // The rectangle starts with zero height at the text's top, so DT_CALCRECT returns the wrapped
  // height for a width of 184 with an icon or 208 without one.
  r.bottom = r.top;
  int textHeight = box.text.empty() ? 0
                                    : DrawTextW(dc, box.text.c_str(), static_cast<int>(box.text.size()), &r,
                                                DT_LEFT | DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
  DeleteDC(dc);
  if (box.icon != nullptr) textHeight = std::max(textHeight, kIconSize);
  // For example, 26 pixels of text with an icon give 26 + 16 = 42. Empty text with an icon gives
  // 16 + 16 = 32, and without an icon 16.
  return std::min(textHeight + 2 * kMargin, kDefaultWindowHeight);
}

}  // namespace

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  const ButtonSet* buttons = nullptr;
  for (const ButtonSet& set : kButtonSets)
    if (set.type == (type & kButtonsMask)) buttons = &set;
  const Icon* icon = nullptr;
  for (const Icon& i : kIcons)
    if (i.type == (type & kIconMask)) icon = &i;
  const UINT defaultButton = type & kDefaultMask;
  // Icon bits that match no entry are refused, while icon bits of zero skip this check.
  if (buttons == nullptr || ((type & kIconMask) != 0 && icon == nullptr) ||
      (defaultButton != MB_DEFBUTTON1 && defaultButton != MB_DEFBUTTON2)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // MB_DEFBUTTON2 on a one-button set falls back to the first id, and a null text becomes empty.
  Box box{buttons, icon, buttons->ids[defaultButton == MB_DEFBUTTON2 && buttons->count == 2 ? 1 : 0],
          text != nullptr ? text : u""};
  // The limit is checked in UTF-16 units after the text is copied.
  if (box.text.size() > static_cast<size_t>(kCeMaxTextUnits)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  vsCeDialog_registerClass();

  // The owner: a window of this thread, else none.
  vsCeKernel_lock();
  // The owner's thread is read under the kernel lock. An owner belonging to another thread is
  // dropped, so that owner is neither disabled nor made the box's owner.
  const bool ownOwner =
      owner != nullptr && vsCeWindow_threadLocked(vsCeWindow_canonical(owner)) == GetCurrentThreadId();
  vsCeKernel_unlock();
  if (!ownOwner) owner = nullptr;

  const int height = boxHeight(box);
  // A box 42 pixels tall is placed (kDefaultWindowHeight - 42) / 2 below the task bar.
  const int y = kTaskBarHeight + (kDefaultWindowHeight - height) / 2;
  // The owner is disabled before the box is created, and every exit path below enables it again.
  if (owner != nullptr) EnableWindow(owner, FALSE);
  HWND hwnd =
      CreateWindowExW(0, kBoxClass, caption != nullptr ? caption : u"Error", 0,
                      (kScreenWidth - kBoxWidth) / 2, y, kBoxWidth, height, owner, nullptr, nullptr, nullptr);
  HWND bar = nullptr;
  if (hwnd != nullptr) {
    // The box is entered only once its window exists. It holds a pointer to a stack local, so both
    // exits erase it before returning.
    tBoxes[vsCeWindow_canonical(hwnd)] = &box;
    std::vector<CeBarButton> barButtons;
    for (size_t i = 0; i < buttons->count; ++i)
      barButtons.push_back(
          CeBarButton{buttons->ids[i], I_IMAGENONE, TBSTATE_ENABLED, 0, 0, buttons->texts[i]});
    bar = vsCeBar_create(hwnd, barButtons, true);
  }
  if (bar == nullptr) {
    if (hwnd != nullptr) {
      tBoxes.erase(vsCeWindow_canonical(hwnd));
      DestroyWindow(hwnd);
    }
    if (owner != nullptr) EnableWindow(owner, TRUE);
    return 0;
  }
  ShowWindow(hwnd, SW_SHOW);

  // When the loop ends without a choice, the box takes the back answer.
  if (!vsCeDialog_runModal([&] { return box.result != 0; })) box.result = buttons->back;
  const int result = box.result;
  // The bar is destroyed first. The box is then erased so later messages cannot reach the dying
  // local, and the owner is enabled before the box window is destroyed and then brought to the
  // front.
  DestroyWindow(bar);
  tBoxes.erase(vsCeWindow_canonical(hwnd));
  if (owner != nullptr) EnableWindow(owner, TRUE);
  DestroyWindow(hwnd);
  if (owner != nullptr) SetForegroundWindow(owner);
  return result;
}
