// The LISTBOX control (see listbox.h): each list's state in a table of this
// process under a lock; painting and keys read a copy.
#include "ce/ui/listbox.h"

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "ce/gdi/dc.h"
#include "ce/gdi/fill.h"
#include "ce/gdi/font.h"
#include "ce/gdi/objects.h"
#include "ce/gdi/text.h"
#include "ce/ui/dialog.h"
#include "ce/ui/updown.h"
#include "ce/user/paint.h"

namespace {

constexpr COLORREF kInk = RGB(0, 0, 0);
constexpr COLORREF kListGrey = RGB(0x80, 0x80, 0x80);
constexpr COLORREF kSelection = RGB(0x00, 0x00, 0x80);
constexpr COLORREF kSelectedInk = RGB(0xFF, 0xFF, 0xFF);
constexpr int kArrowWidth = 10;

// Per-window state. `selected` is an index into `items`, or -1 for none. `top` only matters for a
// plain list. A non-null `upDown` holds the canonical handle of the buddy up-down and makes the
// window a spin box.
struct ListState {
  std::vector<std::u16string> items;
  int selected = -1;
  int top = 0;  // the first row shown
  HFONT font = nullptr;
  HWND upDown = nullptr;
};

// Created on the heap and never destroyed, so the lock and the table stay usable while other
// statics are torn down at exit.
std::mutex& listLock() {
  static auto* lock = new std::mutex;
  return *lock;
}
std::unordered_map<HWND, ListState>& lists() {
  static auto* map = new std::unordered_map<HWND, ListState>;
  return *map;
}

template <typename F>
auto withList(HWND hwnd, F use) -> decltype(use(std::declval<ListState&>())) {
  std::lock_guard<std::mutex> guard(listLock());
  return use(lists()[vsCeWindow_canonical(hwnd)]);
}

// Returns a snapshot, so painting and GDI calls run without the lock. Changes made after the copy
// are not seen by the caller.
ListState copyOf(HWND hwnd) {
  return withList(hwnd, [](ListState& s) { return s; });
}

bool disabled(HWND hwnd) { return (static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)) & WS_DISABLED) != 0; }

int rowHeight(HDC dc) {
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  // The result is at least 1, so callers can divide by the row height safely.
  return metrics.tmHeight > 0 ? metrics.tmHeight : 1;
}

void fillColor(HDC dc, const RECT& r, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// Draws a one-pixel border just inside `r` as four strips: top, bottom, left and right.
void frame(HDC dc, const RECT& r, COLORREF color) {
  fillColor(dc, RECT{r.left, r.top, r.right, r.top + 1}, color);
  fillColor(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, color);
  fillColor(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, color);
  fillColor(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, color);
}

// A filled triangle pointing left or right, centred in `r`.
void arrow(HDC dc, const RECT& r, bool right, COLORREF color) {
  // The triangle is built from one-pixel columns. For a rectangle 20 high, half is 5, so there are
  // six columns of heights 11, 9, 7, 5, 3 and 1. For `right`, x grows as the columns shrink, so
  // the tip is on the right.
  const int half = (r.bottom - r.top) / 4;
  const int cy = (r.top + r.bottom) / 2;
  const int cx = (r.left + r.right) / 2;
  for (int i = 0; i <= half; ++i) {
    const int x = right ? cx - half / 2 + i : cx + half / 2 - i;
    fillColor(dc, RECT{x, cy - (half - i), x + 1, cy + (half - i) + 1}, color);
  }
}

void paintList(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (dc == nullptr) return;
  // The state is copied only after BeginPaint, so the paint reflects the state at that moment.
  const ListState s = copyOf(hwnd);
  if (s.font != nullptr) SelectObject(dc, s.font);
  SetBkMode(dc, TRANSPARENT);
  RECT client;
  GetClientRect(hwnd, &client);
  // The spin box turns grey when either the list or its up-down is disabled.
  const bool grey = disabled(hwnd) || (s.upDown != nullptr && disabled(s.upDown));
  const bool focused = GetFocus() == vsCeWindow_canonical(hwnd);
  if (s.upDown != nullptr) {
    // A spin box: the selected item between its arrows.
    const COLORREF ink = grey ? kListGrey : kInk;
    arrow(dc, RECT{client.left, client.top, client.left + kArrowWidth, client.bottom}, false, ink);
    arrow(dc, RECT{client.right - kArrowWidth, client.top, client.right, client.bottom}, true, ink);
    RECT text{client.left + kArrowWidth, client.top, client.right - kArrowWidth, client.bottom};
    // The item band is highlighted only when the control has the focus and is enabled.
    if (focused && !grey) {
      fillColor(dc, text, kSelection);
      SetTextColor(dc, kSelectedInk);
    } else {
      SetTextColor(dc, ink);
    }
    if (s.selected >= 0) {
      const std::u16string& item = s.items[static_cast<size_t>(s.selected)];
      DrawTextW(dc, item.c_str(), static_cast<int>(item.size()), &text,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
  } else {
    // Rows start one pixel below the client top and are inset by 2 pixels at each side. Row i lies
    // at top + 1 + (i - top) * row. The loop stops at the first row that starts below the client
    // area.
    const int row = rowHeight(dc);
    for (size_t i = static_cast<size_t>(s.top); i < s.items.size(); ++i) {
      RECT r{client.left + 2, client.top + 1 + static_cast<int>(i - static_cast<size_t>(s.top)) * row,
             client.right - 2, 0};
      r.bottom = r.top + row;
      if (r.top >= client.bottom) break;
      const bool selected = static_cast<int>(i) == s.selected;
      if (selected) fillColor(dc, r, grey ? kListGrey : kSelection);
      SetTextColor(dc, selected ? kSelectedInk : grey ? kListGrey : kInk);
      DrawTextW(dc, s.items[i].c_str(), static_cast<int>(s.items[i].size()), &r,
                DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    }
  }
  // The focus frame is drawn after the rows, so it lies over them.
  if (focused) frame(dc, client, kInk);
  EndPaint(hwnd, &ps);
}

// Moves the selection by `step` as the keys do; true when it changed.
bool step(HWND hwnd, int by) {
  // The selection is read from a copy and written back under a second lock.
  const ListState s = copyOf(hwnd);
  const int count = static_cast<int>(s.items.size());
  if (count == 0) return false;
  const bool wrap =
      s.upDown != nullptr && (static_cast<DWORD>(GetWindowLongW(s.upDown, GWL_STYLE)) & UDS_WRAP) != 0;
  // With nothing selected, either direction selects item 0. Otherwise, with 3 items, item 2
  // selected and +1, next is 3. With wrap it becomes (3 + 3) % 3 = 0; without wrap nothing changes
  // and the result is false.
  int next = s.selected < 0 ? 0 : s.selected + by;
  if (next < 0 || next >= count) {
    if (!wrap) return false;
    next = (next + count) % count;
  }
  withList(hwnd, [&](ListState& l) { l.selected = next; });
  InvalidateRect(hwnd, nullptr, TRUE);
  return true;
}

// Keeps the selection within the rows shown.
void reveal(HWND hwnd) {
  HDC dc = GetDC(hwnd);
  const ListState s = copyOf(hwnd);
  if (s.font != nullptr) SelectObject(dc, s.font);
  const int row = rowHeight(dc);
  ReleaseDC(hwnd, dc);
  RECT client;
  GetClientRect(hwnd, &client);
  // The number of whole rows that fit below the 2-pixel margin is at least 1. With a client height
  // of 50 and rows of 16 that gives 3, so item 5 selected with top 0 moves top to 5 - 3 + 1 = 3.
  const int rows = (client.bottom - 2) / row > 0 ? (client.bottom - 2) / row : 1;
  withList(hwnd, [&](ListState& l) {
    if (l.selected >= 0 && l.selected < l.top) l.top = l.selected;
    if (l.selected >= l.top + rows) l.top = l.selected - rows + 1;
  });
}

LRESULT key(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const ListState s = copyOf(hwnd);
  const bool spin = s.upDown != nullptr;
  // A spin box claims left and right, and a plain list claims up and down. Every other key,
  // key-ups included, goes to vsCeDialog_controlKey.
  const bool claimed =
      spin ? (wParam == VK_LEFT || wParam == VK_RIGHT) : (wParam == VK_UP || wParam == VK_DOWN);
  if (!claimed) {
    vsCeDialog_controlKey(hwnd, message, wParam, lParam);
    return 0;
  }
  // Key-ups of claimed keys are swallowed here, and a disabled list or up-down ignores the
  // key-downs too.
  if (message != WM_KEYDOWN || disabled(hwnd) || (spin && disabled(s.upDown))) return 0;
  step(hwnd, wParam == VK_LEFT || wParam == VK_UP ? -1 : 1);
  // Only a plain list scrolls to the new selection, because a spin box always shows its selected
  // item.
  if (!spin) reveal(hwnd);
  return 0;
}

LRESULT listProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      paintList(hwnd);
      return 0;
    case LB_ADDSTRING: {
      // A null text is added as an empty item. The result is the new item's index.
      const auto* text = reinterpret_cast<LPCWSTR>(lParam);
      const LRESULT index = withList(hwnd, [&](ListState& s) {
        s.items.emplace_back(text != nullptr ? text : u"");
        return static_cast<LRESULT>(s.items.size() - 1);
      });
      InvalidateRect(hwnd, nullptr, TRUE);
      return index;
    }
    case LB_RESETCONTENT:
      withList(hwnd, [](ListState& s) {
        s.items.clear();
        s.selected = -1;
        s.top = 0;
      });
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case LB_SETCURSEL: {
      // An index out of range, such as -1, clears the selection and returns LB_ERR. A valid index
      // is returned as it stands.
      const auto index = static_cast<int>(static_cast<intptr_t>(wParam));
      const bool valid = withList(hwnd, [&](ListState& s) {
        const bool inRange = index >= 0 && static_cast<size_t>(index) < s.items.size();
        s.selected = inRange ? index : -1;
        return inRange;
      });
      reveal(hwnd);
      InvalidateRect(hwnd, nullptr, TRUE);
      return valid ? index : LB_ERR;
    }
    case LB_GETCURSEL:
      return withList(
          hwnd, [](ListState& s) { return s.selected >= 0 ? static_cast<LRESULT>(s.selected) : LB_ERR; });
    case LB_GETCOUNT:
      return withList(hwnd, [](ListState& s) { return static_cast<LRESULT>(s.items.size()); });
    case LB_GETTEXTLEN:
    case LB_GETTEXT: {
      const ListState s = copyOf(hwnd);
      // wParam is unsigned, so a negative index becomes huge and returns LB_ERR. LB_GETTEXT writes
      // size() characters plus a terminator, so the buffer must hold LB_GETTEXTLEN + 1 characters.
      if (wParam >= s.items.size()) return LB_ERR;
      const std::u16string& item = s.items[wParam];
      if (message == LB_GETTEXT) {
        auto* out = reinterpret_cast<LPWSTR>(lParam);
        if (out == nullptr) return LB_ERR;
        item.copy(out, item.size());
        out[item.size()] = 0;
      }
      return static_cast<LRESULT>(item.size());
    }
    case WM_SETFONT:
      // Only the handle is stored. The list never deletes the font.
      withList(hwnd, [&](ListState& s) { s.font = reinterpret_cast<HFONT>(wParam); });
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(copyOf(hwnd).font);
    case WM_GETDLGCODE:
      // Asks the dialog to pass arrow keys to this control.
      return DLGC_WANTARROWS;
    // Repainting on focus changes draws or removes the frame and the spin box highlight.
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
      return key(hwnd, message, wParam, lParam);
    case WM_DESTROY: {
      // The entry is erased. A message arriving after this would recreate an empty one through
      // withList.
      std::lock_guard<std::mutex> guard(listLock());
      lists().erase(vsCeWindow_canonical(hwnd));
      return 0;
    }
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

void vsCeListBox_register() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = listProc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = u"LISTBOX";
    RegisterClassW(&wc);
  });
}

// Only a window whose class name reads "LISTBOX" is accepted. The up-down is stored in canonical
// form and the list is repainted in its new form.
bool vsCeListBox_setSpinner(HWND list, HWND upDown) {
  WCHAR name[16];
  if (GetClassNameW(list, name, 16) == 0) return false;
  if (std::u16string(name) != u"LISTBOX") return false;
  withList(list, [&](ListState& s) { s.upDown = vsCeWindow_canonical(upDown); });
  InvalidateRect(list, nullptr, TRUE);
  return true;
}
