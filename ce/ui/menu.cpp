// Menu trees (see menu.h): CeMenu records under one lock; a submenu's
// record is owned by its parent's item and registered as its own handle.
#include "ce/ui/menu.h"

#include <memory>
#include <mutex>

#include "ce/base/handle_table.h"
#include "ce/base/lasterror.h"
#include "ce/core/clock.h"
#include "ce/core/kernel_object.h"
#include "ce/core/thread.h"
#include "ce/gdi/dc.h"
#include "ce/gdi/fill.h"
#include "ce/gdi/font.h"
#include "ce/gdi/objects.h"
#include "ce/gdi/text.h"
#include "ce/res/resformats.h"
#include "ce/user/paint.h"
#include "ce/user/queue.h"
#include "ce/user/screen.h"

namespace {

struct CeMenu;

// A popup item owns its submenu record through `submenu`. A template item with ID 0 and no text
// also gets MF_SEPARATOR.
struct Item {
  UINT flags;
  UINT id;
  std::u16string text;
  std::unique_ptr<CeMenu> submenu;
};

// `handle` is the record's value in the handle table. Every record in a tree has its own handle.
struct CeMenu {
  uint32_t handle = 0;
  CeMenu* parent = nullptr;  // the menu whose popup item owns this one
  std::vector<Item> items;
};

std::mutex& menuLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

uint32_t valueOf(HMENU menu) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(menu)); }
HMENU handleOf(uint32_t value) { return reinterpret_cast<HMENU>(static_cast<uintptr_t>(value)); }

// With the lock held.
CeMenu* menuLocked(HMENU menu) {
  return static_cast<CeMenu*>(vsCeHandle_get(valueOf(menu), CeHandleKind::Menu));
}

// Closes the handles of the whole subtree, children first. No record is freed here, because the
// records stay owned by their unique_ptrs.
void unregisterLocked(CeMenu* menu) {
  for (Item& item : menu->items)
    if (item.submenu != nullptr) unregisterLocked(item.submenu.get());
  vsCeHandle_close(menu->handle, CeHandleKind::Menu);
}

// A record of the template's items with every popup registered; null when
// the handle table is full (what was registered is taken back).
std::unique_ptr<CeMenu> build(const std::vector<CeMenuItem>& items) {
  auto menu = std::make_unique<CeMenu>();
  for (const CeMenuItem& source : items) {
    Item item{source.flags, source.id, source.text, nullptr};
    if ((source.flags & kCeMenuPopup) != 0) {
      // Submenus are built and registered before their parent. When one fails, its own
      // registrations are already taken back, and only the siblings built so far are unregistered
      // here.
      item.submenu = build(source.items);
      if (item.submenu == nullptr) {
        unregisterLocked(menu.get());
        return nullptr;
      }
      // The back link lets DestroyMenu find the item that owns a submenu.
      item.submenu->parent = menu.get();
    } else if (source.id == 0 && source.text.empty()) {
      item.flags |= MF_SEPARATOR;
    }
    menu->items.push_back(std::move(item));
  }
  menu->handle = vsCeHandle_create(CeHandleKind::Menu, menu.get());
  if (menu->handle == 0) {
    menu->handle = ~0u;  // unregistering it again finds nothing
    unregisterLocked(menu.get());
    return nullptr;
  }
  return menu;
}

// Depth-first, in item order, and the first match wins. Popup items themselves never match an ID,
// and separators are skipped.
Item* findByCommandLocked(CeMenu* menu, UINT id) {
  for (Item& item : menu->items) {
    if (item.submenu != nullptr) {
      if (Item* inner = findByCommandLocked(item.submenu.get(), id)) return inner;
    } else if ((item.flags & MF_SEPARATOR) == 0 && item.id == id) {
      return &item;
    }
  }
  return nullptr;
}

}  // namespace

HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name) {
  HRSRC found = FindResourceW(instance, name, RT_MENU);
  if (found == nullptr) return nullptr;
  const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(instance, found)));
  std::vector<CeMenuItem> items;
  // The template is parsed outside the lock, and only building the tree takes it.
  if (data == nullptr || !vsCeRes_readMenu(data, SizeofResource(instance, found), &items)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  std::lock_guard<std::mutex> guard(menuLock());
  std::unique_ptr<CeMenu> menu = build(items);
  if (menu == nullptr) return nullptr;
  // Ownership of the root record passes to its handle. DestroyMenu frees it.
  return handleOf(menu.release()->handle);
}

BOOL DestroyMenu(HMENU menu) {
  std::lock_guard<std::mutex> guard(menuLock());
  CeMenu* record = menuLocked(menu);
  if (record == nullptr) return FALSE;
  // Every handle in the subtree becomes stale. Resetting the parent's unique_ptr then frees the
  // submenu and its children, while a root is deleted directly.
  unregisterLocked(record);
  // A submenu leaves its parent's popup item without a menu.
  if (record->parent != nullptr) {
    for (Item& item : record->parent->items)
      if (item.submenu.get() == record) item.submenu.reset();
  } else {
    delete record;
  }
  return TRUE;
}

HMENU GetSubMenu(HMENU menu, int position) {
  std::lock_guard<std::mutex> guard(menuLock());
  CeMenu* record = menuLocked(menu);
  if (record == nullptr || position < 0 || static_cast<size_t>(position) >= record->items.size())
    return nullptr;
  const Item& item = record->items[static_cast<size_t>(position)];
  return item.submenu != nullptr ? handleOf(item.submenu->handle) : nullptr;
}

int GetMenuItemCount(HMENU menu) {
  std::lock_guard<std::mutex> guard(menuLock());
  CeMenu* record = menuLocked(menu);
  return record == nullptr ? -1 : static_cast<int>(record->items.size());
}

DWORD EnableMenuItem(HMENU menu, UINT item, UINT enable) {
  std::lock_guard<std::mutex> guard(menuLock());
  CeMenu* record = menuLocked(menu);
  if (record == nullptr) return static_cast<DWORD>(-1);
  Item* target = nullptr;
  // MF_BYPOSITION indexes only this menu's own items. By command, the whole subtree is searched.
  // The result is the item's earlier grey and disabled bits, or -1 when no item matches.
  if ((enable & MF_BYPOSITION) != 0)
    target = item < record->items.size() ? &record->items[item] : nullptr;
  else
    target = findByCommandLocked(record, item);
  if (target == nullptr) return static_cast<DWORD>(-1);
  const DWORD previous = target->flags & (MF_GRAYED | MF_DISABLED);
  target->flags = (target->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return previous;
}

bool vsCeMenu_entries(HMENU menu, std::vector<CeMenuEntry>* entries) {
  std::lock_guard<std::mutex> guard(menuLock());
  CeMenu* record = menuLocked(menu);
  if (record == nullptr) return false;
  // Each entry is copied under the lock, so callers can paint and measure without holding it.
  entries->clear();
  for (const Item& item : record->items)
    entries->push_back(CeMenuEntry{item.flags, item.id, item.text,
                                   item.submenu != nullptr ? handleOf(item.submenu->handle) : nullptr});
  return true;
}

// ---- The popup window ----

namespace {

constexpr const char16_t* kPopupClass = u"menu_popup";
// A key for the popup, posted to its thread by the key filter.
constexpr UINT kPopupKeyMessage = WM_USER + 510;
constexpr int kPopupMargin = 6;
constexpr int kMarkerWidth = 10;
constexpr COLORREF kPopupInk = RGB(0, 0, 0);
constexpr COLORREF kPopupGrey = RGB(0x80, 0x80, 0x80);
constexpr COLORREF kPopupPaper = RGB(0xFF, 0xFF, 0xFF);

// `window` is canonical, as levelOf compares it.
struct Level {
  HMENU menu;
  HWND window;
  int current;  // the highlighted item, or -1
};

// The one open popup of the process: guarded by the kernel lock.
struct OpenPopup {
  HWND bar = nullptr;
  HWND owner = nullptr;
  UINT softKey = 0;
  DWORD thread = 0;
  std::vector<Level> levels;
};
OpenPopup& openPopup() {
  static auto* state = new OpenPopup;
  return *state;
}

bool choosable(const CeMenuEntry& e) { return (e.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR)) == 0; }

// The row is the font's cell height plus 4. openLevel and popupKey measure it with SYSTEM_FONT
// selected.
int rowHeightOf(HDC dc) {
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  return metrics.tmHeight + 4;
}

void fillPopup(HDC dc, const RECT& r, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// The level a popup window shows (a copy), or false.
bool levelOf(HWND window, Level* level) {
  vsCeKernel_lock();
  bool found = false;
  for (const Level& l : openPopup().levels)
    if (l.window == vsCeWindow_canonical(window)) {
      *level = l;
      found = true;
    }
  vsCeKernel_unlock();
  return found;
}

void paintPopup(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (dc == nullptr) return;
  Level level{};
  std::vector<CeMenuEntry> entries;
  if (levelOf(hwnd, &level)) vsCeMenu_entries(level.menu, &entries);
  RECT client;
  GetClientRect(hwnd, &client);
  // A one-pixel black border is left by filling the client black, then filling the inside white.
  fillPopup(dc, client, kPopupInk);
  fillPopup(dc, RECT{1, 1, client.right - 1, client.bottom - 1}, kPopupPaper);
  SetBkMode(dc, TRANSPARENT);
  const int row = rowHeightOf(dc);
  for (size_t i = 0; i < entries.size(); ++i) {
    const CeMenuEntry& e = entries[i];
    // Rows start one pixel down. With rows of 17, item 2 spans 35 to 52.
    const RECT r{1, 1 + static_cast<LONG>(i) * row, client.right - 1, 1 + static_cast<LONG>(i + 1) * row};
    if ((e.flags & MF_SEPARATOR) != 0) {
      fillPopup(dc, RECT{r.left + 2, (r.top + r.bottom) / 2, r.right - 2, (r.top + r.bottom) / 2 + 1},
                kPopupGrey);
      continue;
    }
    const bool current = static_cast<int>(i) == level.current;
    if (current) fillPopup(dc, r, kPopupInk);
    const COLORREF ink = !choosable(e) ? kPopupGrey : current ? kPopupPaper : kPopupInk;
    SetTextColor(dc, ink);
    RECT text{r.left + kPopupMargin, r.top, r.right - kMarkerWidth, r.bottom};
    DrawTextW(dc, e.text.c_str(), static_cast<int>(e.text.size()), &text,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if ((e.flags & MF_POPUP) != 0) {
      // A right-pointing marker.
      const int cy = (r.top + r.bottom) / 2;
      // Four one-pixel columns of heights 7, 5, 3 and 1 form a triangle pointing right.
      for (int k = 0; k < 4; ++k)
        fillPopup(
            dc,
            RECT{r.right - kMarkerWidth + k, cy - (3 - k), r.right - kMarkerWidth + k + 1, cy + (3 - k) + 1},
            ink);
    }
  }
  EndPaint(hwnd, &ps);
}

LRESULT popupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

void registerPopupOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = popupProc;
    wc.lpszClassName = kPopupClass;
    RegisterClassW(&wc);
  });
}

// Tries each of the n items once, starting after `from` in the direction of `step` and wrapping.
// With 4 items, from -1 and step 1, it tries 0, 1, 2, 3. It returns -1 when nothing is choosable
// or the menu is empty.
int firstChoosable(const std::vector<CeMenuEntry>& entries, int from, int step) {
  const int n = static_cast<int>(entries.size());
  for (int k = 1; k <= n; ++k) {
    const int i = ((from + step * k) % n + n) % n;
    if (choosable(entries[static_cast<size_t>(i)])) return i;
  }
  return -1;
}

// Opens a level for `menu`: beside `anchor` (a screen rectangle: the soft
// key's half of the bar, or the parent item), growing up from its bottom
// for the bar and down from its top for a submenu.
void openLevel(HMENU menu, const RECT& anchor, bool fromBar, bool rightSide) {
  std::vector<CeMenuEntry> entries;
  if (!vsCeMenu_entries(menu, &entries) || entries.empty()) return;
  registerPopupOnce();
  HDC dc = GetDC(nullptr);
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  const int row = rowHeightOf(dc);
  LONG widest = 0;
  for (const CeMenuEntry& e : entries) {
    SIZE size{};
    GetTextExtentPoint32W(dc, e.text.c_str(), static_cast<int>(e.text.size()), &size);
    widest = widest > size.cx ? widest : size.cx;
  }
  ReleaseDC(nullptr, dc);
  // Room for the widest text, both margins, the marker and the two border pixels; for example, 50
  // + 12 + 10 + 2 = 74.
  const int width = static_cast<int>(widest) + 2 * kPopupMargin + kMarkerWidth + 2;
  const int height = static_cast<int>(entries.size()) * row + 2;
  int x, y;
  // A bar popup sits at the left or right screen edge, just above the anchor's top. A submenu
  // overlaps its parent by the marker width and is pushed back inside the screen and above the
  // menu bar. Neither may start above the task bar.
  if (fromBar) {
    x = rightSide ? kScreenWidth - width : 0;
    y = anchor.top - height;
  } else {
    x = anchor.right - kMarkerWidth;
    if (x + width > kScreenWidth) x = kScreenWidth - width;
    y = anchor.top;
    if (y + height > kScreenHeight - kMenuBarHeight) y = kScreenHeight - kMenuBarHeight - height;
  }
  if (y < kTaskBarHeight) y = kTaskBarHeight;
  // A top-level window with no parent, created and shown without activation.
  HWND window = CreateWindowExW(WS_EX_NOACTIVATE, kPopupClass, u"", 0, x, y, width, height, nullptr, nullptr,
                                nullptr, nullptr);
  if (window == nullptr) return;
  vsCeKernel_lock();
  // The new level starts with its first choosable item highlighted.
  openPopup().levels.push_back(Level{menu, vsCeWindow_canonical(window), firstChoosable(entries, -1, 1)});
  vsCeKernel_unlock();
  ShowWindow(window, SW_SHOWNOACTIVATE);
}

// Closes the top level (or every level); the windows go on this thread.
void closeLevels(bool all) {
  std::vector<HWND> windows;
  vsCeKernel_lock();
  OpenPopup& open = openPopup();
  while (!open.levels.empty()) {
    windows.push_back(open.levels.back().window);
    open.levels.pop_back();
    if (!all) break;
  }
  if (open.levels.empty()) open = OpenPopup{};
  vsCeKernel_unlock();
  for (HWND w : windows) DestroyWindow(w);
}

// A key-down for the open popup, on its thread.
void popupKey(UINT key) {
  vsCeKernel_lock();
  OpenPopup& open = openPopup();
  if (open.levels.empty()) {
    vsCeKernel_unlock();
    return;
  }
  // The top level and the owner are copied under the lock, and the key is handled without it.
  Level top = open.levels.back();
  const HWND owner = open.owner;
  const UINT softKey = open.softKey;
  const bool rightSide = softKey == VK_F2;
  vsCeKernel_unlock();
  std::vector<CeMenuEntry> entries;
  vsCeMenu_entries(top.menu, &entries);
  const bool valid = top.current >= 0 && static_cast<size_t>(top.current) < entries.size();
  // The soft key closes everything. Left and Escape close only the top level, and closing the last
  // level also resets the state.
  if (key == softKey) {
    closeLevels(true);
  } else if (key == VK_LEFT || key == VK_ESCAPE) {
    closeLevels(false);
  } else if (key == VK_UP || key == VK_DOWN) {
    const int next = firstChoosable(entries, top.current < 0 ? -1 : top.current, key == VK_DOWN ? 1 : -1);
    vsCeKernel_lock();
    if (!openPopup().levels.empty()) openPopup().levels.back().current = next;
    vsCeKernel_unlock();
    InvalidateRect(top.window, nullptr, TRUE);
  } else if ((key == VK_RIGHT || key == VK_RETURN) && valid &&
             choosable(entries[static_cast<size_t>(top.current)])) {
    const CeMenuEntry& e = entries[static_cast<size_t>(top.current)];
    if ((e.flags & MF_POPUP) != 0 && e.submenu != nullptr) {
      // The anchor is the popup's window rectangle with its top moved down to the current row. For
      // a window top of 100, item 2 and rows of 17, the top is 135.
      RECT item;
      GetWindowRect(top.window, &item);
      HDC dc = GetDC(nullptr);
      SelectObject(dc, GetStockObject(SYSTEM_FONT));
      const int row = rowHeightOf(dc);
      ReleaseDC(nullptr, dc);
      item.top += 1 + top.current * row;
      openLevel(e.submenu, item, false, rightSide);
    } else if (key == VK_RETURN) {
      closeLevels(true);
      PostMessageW(owner, WM_COMMAND, static_cast<WPARAM>(static_cast<WORD>(e.id)), 0);
    }
  }
}

LRESULT popupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      paintPopup(hwnd);
      return 0;
    case kPopupKeyMessage:
      popupKey(static_cast<UINT>(wParam));
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

// Acts as a toggle: with any popup open it only closes it. Otherwise it records the bar, the
// owner, the key and the calling thread before opening the first level.
void vsCeMenu_togglePopup(HWND bar, HWND owner, HMENU menu, UINT softKey) {
  vsCeKernel_lock();
  const bool open = !openPopup().levels.empty();
  vsCeKernel_unlock();
  if (open) {
    closeLevels(true);
    return;
  }
  vsCeKernel_lock();
  openPopup() =
      OpenPopup{vsCeWindow_canonical(bar), vsCeWindow_canonical(owner), softKey, GetCurrentThreadId(), {}};
  vsCeKernel_unlock();
  openLevel(menu, RECT{0, kScreenHeight - kMenuBarHeight, kScreenWidth, kScreenHeight}, true,
            softKey == VK_F2);
  vsCeKernel_lock();
  // If openLevel opened nothing, because the menu was empty or stale or the window failed, the
  // recorded state is cleared.
  if (openPopup().levels.empty()) openPopup() = OpenPopup{};
  vsCeKernel_unlock();
}

void vsCeMenu_closePopup(HWND bar) {
  vsCeKernel_lock();
  // Only a popup opened from this bar is closed.
  const bool ours = openPopup().bar == vsCeWindow_canonical(bar) && !openPopup().levels.empty();
  vsCeKernel_unlock();
  if (ours) closeLevels(true);
}

// Runs with the kernel lock held. While a popup is open it returns true for every key, so none
// reaches other windows, and acting keys are posted to the popup's thread.
bool vsCeMenu_popupKeyFilterLocked(HWND, UINT message, WPARAM key, LPARAM) {
  OpenPopup& open = openPopup();
  if (open.levels.empty()) return false;
  // Key-downs act, but the opening soft key closes on its release, as it
  // opened: its key-up must not reach the bar, which would open it again.
  const bool acts = key == open.softKey ? message == WM_KEYUP : message == WM_KEYDOWN;
  if (acts)
    vsCeQueue_postLocked(open.thread,
                         MSG{open.levels.back().window, kPopupKeyMessage, key, 0, GetTickCount(), {0, 0}});
  return true;
}

int vsCeMenu_popupDepth(int* current) {
  vsCeKernel_lock();
  const OpenPopup& open = openPopup();
  const int depth = static_cast<int>(open.levels.size());
  // `current` is the top level's highlighted item, or -1 when nothing is open.
  if (current != nullptr) *current = depth > 0 ? open.levels.back().current : -1;
  vsCeKernel_unlock();
  return depth;
}
