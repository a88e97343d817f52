// The list view (see listview.h): each view's state in a table of this
// process under a lock; painting, keys and notifications work on copies.
#include "ce/ui/listview.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ce/gdi/dc.h"
#include "ce/gdi/fill.h"
#include "ce/gdi/font.h"
#include "ce/gdi/objects.h"
#include "ce/gdi/text.h"
#include "ce/ui/dialog.h"
#include "ce/user/paint.h"

namespace {

constexpr COLORREF kViewInk = RGB(0, 0, 0);
constexpr COLORREF kViewSelection = RGB(0x00, 0x00, 0x80);
constexpr COLORREF kViewSelectedInk = RGB(0xFF, 0xFF, 0xFF);
constexpr int kGap = 2;  // around the image and the text

// `image` is an index into the view's small image list, or -1 for none. `state` holds the row's
// LVIS_* bits.
struct Row {
  std::u16string text;
  int image;
  UINT state;
};

// A `columnWidth` of 0 means the full client width. `small` is only referenced: the view never
// destroys it.
struct ViewState {
  std::vector<Row> rows;
  int top = 0;
  int columnWidth = 0;
  HIMAGELIST small = nullptr;
  HFONT font = nullptr;
};

std::mutex& viewLock() {
  static auto* lock = new std::mutex;
  return *lock;
}
std::unordered_map<HWND, ViewState>& views() {
  static auto* map = new std::unordered_map<HWND, ViewState>;
  return *map;
}

template <typename F>
auto withView(HWND hwnd, F use) -> decltype(use(std::declval<ViewState&>())) {
  std::lock_guard<std::mutex> guard(viewLock());
  return use(views()[vsCeWindow_canonical(hwnd)]);
}

ViewState viewOf(HWND hwnd) {
  return withView(hwnd, [](ViewState& s) { return s; });
}

// The row height: the font's cell or the small images, with a gap.
int viewRowHeight(HWND hwnd, const ViewState& s) {
  HDC dc = GetDC(hwnd);
  if (s.font != nullptr) SelectObject(dc, s.font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  ReleaseDC(hwnd, dc);
  int cx = 0, cy = 0;
  if (s.small != nullptr) vsCeImageList_size(s.small, &cx, &cy);
  return std::max<int>(metrics.tmHeight, cy) + kGap;
}

// Returns the first focused row, otherwise the first selected row, otherwise -1.
int focusedRow(const ViewState& s) {
  for (size_t i = 0; i < s.rows.size(); ++i)
    if ((s.rows[i].state & LVIS_FOCUSED) != 0) return static_cast<int>(i);
  for (size_t i = 0; i < s.rows.size(); ++i)
    if ((s.rows[i].state & LVIS_SELECTED) != 0) return static_cast<int>(i);
  return -1;
}

// Keeps the focused row within the rows shown.
void revealFocus(HWND hwnd) {
  const ViewState s = viewOf(hwnd);
  RECT client;
  GetClientRect(hwnd, &client);
  // The number of whole rows shown, at least 1; for example, 100 / 18 gives 5. Unlike the list
  // box, the view has no top margin.
  const int rows = std::max(1, static_cast<int>(client.bottom) / viewRowHeight(hwnd, s));
  const int focus = focusedRow(s);
  withView(hwnd, [&](ViewState& v) {
    if (focus >= 0 && focus < v.top) v.top = focus;
    if (focus >= v.top + rows) v.top = focus - rows + 1;
  });
}

void paintView(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (dc == nullptr) return;
  const ViewState s = viewOf(hwnd);
  if (s.font != nullptr) SelectObject(dc, s.font);
  SetBkMode(dc, TRANSPARENT);
  RECT client;
  GetClientRect(hwnd, &client);
  const int row = viewRowHeight(hwnd, s);
  int cx = 0, cy = 0;
  if (s.small != nullptr) vsCeImageList_size(s.small, &cx, &cy);
  // Highlight bands and text stop at the column width when one is set. A width of 80 on a client
  // 240 wide gives 80.
  const LONG right = s.columnWidth > 0 ? std::min<LONG>(client.right, s.columnWidth) : client.right;
  for (size_t i = static_cast<size_t>(s.top); i < s.rows.size(); ++i) {
    const int y = static_cast<int>(i - static_cast<size_t>(s.top)) * row;
    if (y >= client.bottom) break;
    const Row& r = s.rows[i];
    const bool selected = (r.state & LVIS_SELECTED) != 0;
    // Text starts after a gap, the image width and another gap. With 16-pixel images that is 2 +
    // 16 + 2 = 20; without an image list it is 2.
    const int textLeft = kGap + (cx > 0 ? cx + kGap : 0);
    if (selected) {
      HBRUSH brush = CreateSolidBrush(kViewSelection);
      // The band starts one pixel left of the text, so the image stays on white.
      RECT band{textLeft - 1, y, right, y + row};
      FillRect(dc, &band, brush);
      DeleteObject(brush);
    }
    if (s.small != nullptr && r.image >= 0)
      vsCeImageList_draw(s.small, r.image, dc, kGap, y + (row - cy) / 2);
    SetTextColor(dc, selected ? kViewSelectedInk : kViewInk);
    RECT text{textLeft, y, right, y + row};
    DrawTextW(dc, r.text.c_str(), static_cast<int>(r.text.size()), &text,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  EndPaint(hwnd, &ps);
}

// Fills the header with this control's ID and sends it to the parent synchronously. The parent's
// result is returned, or 0 when the view has no parent.
LRESULT notify(HWND hwnd, NMHDR* header, UINT code) {
  *header = NMHDR{hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd)), code};
  HWND parent = GetParent(hwnd);
  return parent != nullptr ? SendMessageW(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header))
                           : 0;
}

void activate(HWND hwnd, int item) {
  NMITEMACTIVATE n{};
  n.iItem = item;
  notify(hwnd, &n.hdr, LVN_ITEMACTIVATE);
}

// Selects and focuses one row (single selection).
void choose(HWND hwnd, int index) {
  // Every other row's state is cleared completely, not only its selected and focused bits.
  withView(hwnd, [&](ViewState& s) {
    for (size_t i = 0; i < s.rows.size(); ++i)
      s.rows[i].state = static_cast<int>(i) == index ? (LVIS_SELECTED | LVIS_FOCUSED) : 0;
  });
  revealFocus(hwnd);
  InvalidateRect(hwnd, nullptr, TRUE);
}

LRESULT viewKey(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Enter is claimed here, which is why WM_GETDLGCODE asks for all keys. Key-ups of claimed keys
  // are then dropped.
  const bool claimed = wParam == VK_UP || wParam == VK_DOWN || wParam == VK_RETURN;
  if (!claimed) {
    vsCeDialog_controlKey(hwnd, message, wParam, lParam);
    return 0;
  }
  if (message != WM_KEYDOWN) return 0;
  const ViewState s = viewOf(hwnd);
  const int focus = focusedRow(s);
  // Enter only activates the focused row. It does not move the selection.
  if (wParam == VK_RETURN) {
    if (focus >= 0) activate(hwnd, focus);
    return 0;
  }
  NMLVKEYDOWN k{};
  k.wVKey = static_cast<WORD>(wParam);
  // The parent hears about the key before the move. Its result is ignored, and `focus` comes from
  // the snapshot taken before the notification.
  notify(hwnd, &k.hdr, LVN_KEYDOWN);
  const int count = static_cast<int>(s.rows.size());
  // With no focused row, either key chooses row 0. At either end the move is dropped.
  const int next = focus < 0 ? 0 : focus + (wParam == VK_UP ? -1 : 1);
  if (count > 0 && next >= 0 && next < count) choose(hwnd, next);
  return 0;
}

LRESULT viewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      paintView(hwnd);
      return 0;
    case LVM_INSERTCOLUMNW:
      return 0;  // the one column
    case LVM_SETCOLUMNWIDTH: {
      int width = static_cast<int>(lParam);
      // Autosize measures the widest text in the view's font and adds the image and the gaps. A
      // widest text of 60 with 16-pixel images gives 2 + 18 + 60 + 2 = 82.
      if (lParam == LVSCW_AUTOSIZE) {
        const ViewState s = viewOf(hwnd);
        HDC dc = GetDC(hwnd);
        if (s.font != nullptr) SelectObject(dc, s.font);
        LONG widest = 0;
        for (const Row& r : s.rows) {
          SIZE size{};
          GetTextExtentPoint32W(dc, r.text.c_str(), static_cast<int>(r.text.size()), &size);
          widest = std::max(widest, size.cx);
        }
        ReleaseDC(hwnd, dc);
        int cx = 0, cy = 0;
        if (s.small != nullptr) vsCeImageList_size(s.small, &cx, &cy);
        width = kGap + (cx > 0 ? cx + kGap : 0) + static_cast<int>(widest) + kGap;
      }
      withView(hwnd, [&](ViewState& s) { s.columnWidth = width; });
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case LVM_INSERTITEMW: {
      const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
      // A negative position is rejected, and a position past the end appends the row.
      if (item == nullptr || item->iItem < 0) return -1;
      // Only the fields named in `mask` are taken. The state keeps only the bits in `stateMask`.
      Row row{(item->mask & LVIF_TEXT) != 0 && item->pszText != nullptr ? item->pszText : u"",
              (item->mask & LVIF_IMAGE) != 0 ? item->iImage : -1,
              (item->mask & LVIF_STATE) != 0 ? (item->state & item->stateMask) : 0};
      const LRESULT at = withView(hwnd, [&](ViewState& s) {
        const size_t index = std::min(static_cast<size_t>(item->iItem), s.rows.size());
        s.rows.insert(s.rows.begin() + static_cast<long>(index), std::move(row));
        return static_cast<LRESULT>(index);
      });
      InvalidateRect(hwnd, nullptr, TRUE);
      return at;
    }
    case LVM_DELETEALLITEMS:
      withView(hwnd, [](ViewState& s) {
        s.rows.clear();
        s.top = 0;
      });
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case LVM_GETITEMCOUNT:
      return withView(hwnd, [](ViewState& s) { return static_cast<LRESULT>(s.rows.size()); });
    case LVM_GETITEMSTATE:
      return withView(hwnd, [&](ViewState& s) {
        // lParam masks the returned bits. An index out of range gives 0.
        return wParam < s.rows.size() ? static_cast<LRESULT>(s.rows[wParam].state & static_cast<UINT>(lParam))
                                      : 0;
      });
    case LVM_SETITEMSTATE: {
      const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
      const auto index = static_cast<int>(static_cast<intptr_t>(wParam));
      if (item == nullptr) return FALSE;
      const bool done = withView(hwnd, [&](ViewState& s) {
        // Index -1 applies the change to every row. Any other index outside the rows fails with
        // FALSE.
        if (index < -1 || index >= static_cast<int>(s.rows.size())) return false;
        for (size_t i = 0; i < s.rows.size(); ++i) {
          Row& r = s.rows[i];
          const bool target = index == -1 || static_cast<int>(i) == index;
          // One selected row and one focused row at most.
          const UINT exclusive = item->stateMask & item->state & (LVIS_SELECTED | LVIS_FOCUSED);
          if (target)
            r.state = (r.state & ~item->stateMask) | (item->state & item->stateMask);
          else if (index != -1)
            r.state &= ~exclusive;
        }
        return true;
      });
      if (!done) return FALSE;
      revealFocus(hwnd);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case LVM_SETIMAGELIST: {
      // Only the small image list is kept. Any other list kind returns 0 and changes nothing.
      if (wParam != static_cast<WPARAM>(LVSIL_SMALL)) return 0;
      const auto list = reinterpret_cast<HIMAGELIST>(lParam);
      // std::exchange stores the new list and returns the one it replaces, which becomes the
      // message's result.
      const HIMAGELIST previous = withView(hwnd, [&](ViewState& s) { return std::exchange(s.small, list); });
      InvalidateRect(hwnd, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(previous);
    }
    case WM_SETFONT:
      withView(hwnd, [&](ViewState& s) { s.font = reinterpret_cast<HFONT>(wParam); });
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(viewOf(hwnd).font);
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
    case WM_KEYUP:
      return viewKey(hwnd, message, wParam, lParam);
    case WM_LBUTTONDOWN: {
      const ViewState s = viewOf(hwnd);
      // The click's y is the signed high word. With y 40, rows of 18 and top 3, the index is 3 +
      // 40 / 18 = 5. A click on a row both chooses and activates it.
      const int index = s.top + static_cast<int>(static_cast<short>(lParam >> 16)) / viewRowHeight(hwnd, s);
      if (index >= 0 && index < static_cast<int>(s.rows.size())) {
        choose(hwnd, index);
        activate(hwnd, index);
      }
      return 0;
    }
    case WM_DESTROY: {
      std::lock_guard<std::mutex> guard(viewLock());
      views().erase(vsCeWindow_canonical(hwnd));
      return 0;
    }
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

void vsCeListView_register() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = viewProc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = u"SysListView32";
    RegisterClassW(&wc);
  });
}
