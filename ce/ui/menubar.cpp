// Soft-key bars (see menubar.h): the bars of this process in a table under
// the kernel lock, read by the soft-key filter as a key is read; the bar's
// window procedure does the rest on the bar's thread.
#include "ce/ui/menubar.h"

#include <mutex>
#include <unordered_map>
#include <utility>

#include "ce/core/clock.h"
#include "ce/core/kernel_object.h"
#include "ce/gdi/fill.h"
#include "ce/gdi/objects.h"
#include "ce/gdi/text.h"
#include "ce/res/resource.h"
#include "ce/ui/menu.h"
#include "ce/ui/menubar_template.h"
#include "ce/ui/resource_defs.h"
#include "ce/user/paint.h"
#include "ce/user/queue.h"
#include "ce/user/screen.h"

namespace {

// The window class name the bar windows register under, and the class vsCeBar_create creates them
// with.
constexpr const char16_t* kBarClass = u"menu_worker";

// A soft key for the bar's thread, posted by the key filter: wParam the
// button's index, lParam 1 for the key-up.
constexpr UINT kSoftKeyMessage = WM_USER + 500;

// The bar's three paint colours: background fill, usable-button text, and the grey for a disabled
// button. A pressed button swaps text and background.
struct Colours {
  COLORREF background, text, disabled;
};
constexpr Colours kColours{RGB(0xD6, 0xD3, 0xCE), RGB(0x00, 0x00, 0x00), RGB(0x80, 0x80, 0x80)};

// One bar's state, created by vsCeBar_create and moved into the table on WM_CREATE. pressed is the
// index of the button drawn inverted, or -1; overrides maps a key to its SHMBOF_ flags, and a key
// with no entry counts as flags 0.
struct Bar {
  HWND owner;
  std::vector<CeBarButton> buttons;
  std::unordered_map<UINT, WORD> overrides;  // key -> SHMBOF_ flags
  int pressed = -1;
  HMENU menu = nullptr;  // owned: the buttons' popups are its submenus
};

// Guarded by the kernel lock.
std::unordered_map<uint32_t, Bar>& bars() {
  // Allocated once and never deleted, so the table is never torn down during static destruction.
  static auto* map = new std::unordered_map<uint32_t, Bar>;
  return *map;
}

// The table key is the handle's low 32 bits with bit 0 cleared, so a handle and the same value
// with bit 0 set find the same bar; the filter turns the key back into an HWND for its visibility
// check and for posting.
uint32_t valueOf(HWND hwnd) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hwnd)) & ~1u; }

Bar* barLocked(HWND hwnd) {
  auto it = bars().find(valueOf(hwnd));
  return it == bars().end() ? nullptr : &it->second;
}

// A button reacts to its soft key only if TBSTATE_ENABLED is set and TBSTATE_HIDDEN is clear;
// paint draws any other non-hidden button grey.
bool usable(const CeBarButton& b) {
  return (b.state & TBSTATE_ENABLED) != 0 && (b.state & TBSTATE_HIDDEN) == 0;
}

// The soft-key filter: the visible bar whose owner is the foreground
// window, else one whose owner owns it.
bool softKeyFilterLocked(HWND foreground, UINT message, WPARAM key, LPARAM) {
  // The first visible bar whose owner is the foreground window wins at once. Otherwise the first
  // met whose owner owns the foreground window is kept, and that depends on the unordered_map's
  // iteration order when several match.
  const HWND ownerOfForeground = vsCeWindow_ownerLocked(foreground);
  std::pair<const uint32_t, Bar>* chosen = nullptr;
  for (auto& entry : bars()) {
    const Bar& bar = entry.second;
    if (!vsCePaint_visibleLocked(reinterpret_cast<HWND>(static_cast<uintptr_t>(entry.first)))) continue;
    if (bar.owner == foreground) {
      chosen = &entry;
      break;
    }
    if (chosen == nullptr && ownerOfForeground != nullptr && bar.owner == ownerOfForeground) chosen = &entry;
  }
  if (chosen == nullptr) return false;
  const HWND barWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(chosen->first));
  const Bar& bar = chosen->second;
  // Only WM_KEYUP counts as a release; every other message this filter sees is treated as a
  // key-down.
  const bool up = message == WM_KEYUP;
  auto it = bar.overrides.find(static_cast<UINT>(key));
  const WORD flags = it == bar.overrides.end() ? 0 : it->second;
  // The WM_HOTKEY goes to the owner's queue before the filter decides, so it is posted even when
  // the key then passes on. For example, releasing F2 with NOTIFY set gives lParam
  // MAKELPARAM(MOD_KEYUP, VK_F2).
  if ((flags & SHMBOF_NOTIFY) != 0) {
    if (const DWORD thread = vsCeWindow_threadLocked(bar.owner))
      vsCeQueue_postLocked(thread, MSG{bar.owner,
                                       WM_HOTKEY,
                                       key,
                                       MAKELPARAM(up ? MOD_KEYUP : 0, static_cast<WORD>(key)),
                                       GetTickCount(),
                                       {0, 0}});
  }
  // Returning false leaves the key to the focus window. That happens for every key but F1 and F2,
  // and for F1 or F2 when NODEFAULT is set.
  if ((key != VK_F1 && key != VK_F2) || (flags & SHMBOF_NODEFAULT) != 0) return false;
  // F1 becomes button 0 and F2 button 1, and the bar's own thread does the pressing. The key is
  // consumed even if the bar has no thread to post to.
  if (const DWORD thread = vsCeWindow_threadLocked(barWindow))
    vsCeQueue_postLocked(
        thread, MSG{barWindow, kSoftKeyMessage, key == VK_F1 ? 0u : 1u, up ? 1 : 0, GetTickCount(), {0, 0}});
  return true;
}

// These four messages pass pointers in or out, so they are refused only when the target is a bar
// in this process's table; other windows' messages are left alone.
bool refusesRemoteLocked(HWND hwnd, UINT message) {
  return (message == TB_GETBUTTONINFOW || message == TB_SETBUTTONINFOW || message == SHCMBM_OVERRIDEKEY ||
          message == SHCMBM_GETSUBMENU) &&
         barLocked(hwnd) != nullptr;
}

// The buttons and pressed index are copied under the kernel lock and drawn after it is released,
// so the drawing works on a snapshot the table cannot change mid-paint.
void paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (dc == nullptr) return;
  vsCeKernel_lock();
  const Bar* found = barLocked(hwnd);
  const std::vector<CeBarButton> buttons = found != nullptr ? found->buttons : std::vector<CeBarButton>{};
  const int pressed = found != nullptr ? found->pressed : -1;
  vsCeKernel_unlock();
  RECT client;
  GetClientRect(hwnd, &client);
  HBRUSH background = CreateSolidBrush(kColours.background);
  FillRect(dc, &client, background);
  DeleteObject(background);
  SetBkMode(dc, TRANSPARENT);
  // Button 0 gets the left half and every later index the right half: with the 240 px bar, cells
  // 0–120 and 120–240.
  const LONG half = client.right / 2;
  for (size_t i = 0; i < buttons.size(); ++i) {
    const CeBarButton& b = buttons[i];
    if ((b.state & TBSTATE_HIDDEN) != 0) continue;
    RECT cell{i == 0 ? 0 : half, 0, i == 0 ? half : client.right, client.bottom};
    COLORREF ink = usable(b) ? kColours.text : kColours.disabled;
    // The pressed cell is filled in the text colour and its text drawn in the background colour,
    // inverting it whether or not the button is usable.
    if (static_cast<int>(i) == pressed) {
      HBRUSH inverted = CreateSolidBrush(kColours.text);
      FillRect(dc, &cell, inverted);
      DeleteObject(inverted);
      ink = kColours.background;
    }
    SetTextColor(dc, ink);
    DrawTextW(dc, b.text.c_str(), -1, &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  EndPaint(hwnd, &ps);
}

// The button a TB_ message names; -1 for none.
int buttonIndexLocked(const Bar& bar, WPARAM which, DWORD mask) {
  // With TBIF_BYINDEX, which is the index and must be below the button count. Otherwise the first
  // button whose command equals which's low 32 bits is returned, so command -1 matches which
  // 0xFFFFFFFF.
  if ((mask & TBIF_BYINDEX) != 0) return which < bar.buttons.size() ? static_cast<int>(which) : -1;
  for (size_t i = 0; i < bar.buttons.size(); ++i)
    if (static_cast<WPARAM>(static_cast<UINT>(bar.buttons[i].command)) == static_cast<UINT>(which))
      return static_cast<int>(i);
  return -1;
}

// The text is copied and length-checked before the lock: 256 or more units return FALSE with no
// field changed. TBIF_TEXT with a null pszText sets the text to empty. cx is never read.
LRESULT setButtonInfo(HWND hwnd, WPARAM which, const TBBUTTONINFOW* info) {
  if (info == nullptr || info->cbSize != sizeof(TBBUTTONINFOW)) return FALSE;
  std::u16string text;
  if ((info->dwMask & TBIF_TEXT) != 0 && info->pszText != nullptr) {
    for (int i = 0; info->pszText[i] != 0; ++i) {
      if (i == kCeBarMaxText) return FALSE;
      text.push_back(info->pszText[i]);
    }
  }
  vsCeKernel_lock();
  Bar* bar = barLocked(hwnd);
  const int index = bar != nullptr ? buttonIndexLocked(*bar, which, info->dwMask) : -1;
  // Only fields whose TBIF_ bit is in dwMask are written; a stale bar or an unknown button leaves
  // index at -1.
  if (index >= 0) {
    CeBarButton& b = bar->buttons[static_cast<size_t>(index)];
    if ((info->dwMask & TBIF_COMMAND) != 0) b.command = info->idCommand;
    if ((info->dwMask & TBIF_STATE) != 0) b.state = info->fsState;
    if ((info->dwMask & TBIF_TEXT) != 0) b.text = std::move(text);
    if ((info->dwMask & TBIF_STYLE) != 0) b.style = info->fsStyle;
    if ((info->dwMask & TBIF_LPARAM) != 0) b.lParam = info->lParam;
    if ((info->dwMask & TBIF_IMAGE) != 0) b.image = info->iImage;
  }
  vsCeKernel_unlock();
  if (index < 0) return FALSE;
  InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

// The result is the button's index, so -1 signals a wrong cbSize, a stale bar or no such button.
LRESULT getButtonInfo(HWND hwnd, WPARAM which, TBBUTTONINFOW* info) {
  if (info == nullptr || info->cbSize != sizeof(TBBUTTONINFOW)) return -1;
  vsCeKernel_lock();
  const Bar* bar = barLocked(hwnd);
  const int index = bar != nullptr ? buttonIndexLocked(*bar, which, info->dwMask) : -1;
  if (index >= 0) {
    const CeBarButton& b = bar->buttons[static_cast<size_t>(index)];
    if ((info->dwMask & TBIF_COMMAND) != 0) info->idCommand = b.command;
    if ((info->dwMask & TBIF_STATE) != 0) info->fsState = b.state;
    if ((info->dwMask & TBIF_STYLE) != 0) info->fsStyle = b.style;
    if ((info->dwMask & TBIF_LPARAM) != 0) info->lParam = b.lParam;
    if ((info->dwMask & TBIF_IMAGE) != 0) info->iImage = b.image;
    if ((info->dwMask & TBIF_TEXT) != 0 && info->pszText != nullptr && info->cchText > 0) {
      // The copy is capped at cchText - 1 units to leave room for the terminator. For example,
      // cchText 4 and text "Menu" copy "Men" then 0. With cchText 0 or less nothing is written.
      const size_t n = b.text.size() < static_cast<size_t>(info->cchText - 1)
                           ? b.text.size()
                           : static_cast<size_t>(info->cchText - 1);
      b.text.copy(info->pszText, n);
      info->pszText[n] = 0;
    }
  }
  vsCeKernel_unlock();
  return index;
}

// A soft key on the bar's thread: the key-down presses the button, the
// key-up releases it and sends the owner its command.
void softKey(HWND hwnd, size_t index, bool up) {
  vsCeKernel_lock();
  Bar* bar = barLocked(hwnd);
  const bool pressable = bar != nullptr && index < bar->buttons.size() && usable(bar->buttons[index]);
  const HWND owner = bar != nullptr ? bar->owner : nullptr;
  const int command = pressable ? bar->buttons[index].command : 0;
  const HMENU popup = pressable ? bar->buttons[index].popup : nullptr;
  bool changed = false;
  if (bar != nullptr) {
    const int pressed = pressable && !up ? static_cast<int>(index) : -1;
    changed = bar->pressed != pressed;
    bar->pressed = pressed;
  }
  vsCeKernel_unlock();
  if (changed) InvalidateRect(hwnd, nullptr, TRUE);
  // On release, a button with a popup toggles it, naming F1 for button 0 and F2 otherwise. A
  // button without one posts WM_COMMAND with the command truncated to 16 bits and the bar as
  // lParam.
  if (pressable && up && popup != nullptr)
    vsCeMenu_togglePopup(hwnd, owner, popup, index == 0 ? VK_F1 : VK_F2);
  else if (pressable && up)
    PostMessageW(owner, WM_COMMAND, static_cast<WPARAM>(static_cast<WORD>(command)),
                 reinterpret_cast<LPARAM>(hwnd));
}

LRESULT barProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // lpCreateParams points at vsCeBar_create's local Bar, which still exists while
    // CreateWindowExW runs. Its fields are moved into the table, taking over the menu.
    case WM_CREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      auto* made = static_cast<Bar*>(create->lpCreateParams);
      vsCeKernel_lock();
      bars()[valueOf(hwnd)] = std::move(*made);
      vsCeKernel_unlock();
      return 0;
    }
    case WM_DESTROY: {
      // The popup is closed before the record goes, because its items belong to the menu destroyed
      // below. DestroyMenu runs outside the lock and frees the buttons' popups with it.
      vsCeMenu_closePopup(hwnd);
      vsCeKernel_lock();
      Bar* bar = barLocked(hwnd);
      const HMENU menu = bar != nullptr ? bar->menu : nullptr;
      bars().erase(valueOf(hwnd));
      vsCeKernel_unlock();
      if (menu != nullptr) DestroyMenu(menu);
      return 0;
    }
    case SHCMBM_GETSUBMENU: {
      HMENU popup = nullptr;
      vsCeKernel_lock();
      // lParam is matched against each command, and the last matching button's popup is returned;
      // a button without one gives null.
      if (const Bar* bar = barLocked(hwnd))
        for (const CeBarButton& b : bar->buttons)
          if (b.command == static_cast<int>(lParam)) popup = b.popup;
      vsCeKernel_unlock();
      return reinterpret_cast<LRESULT>(popup);
    }
    case WM_PAINT:
      paint(hwnd);
      return 0;
    case TB_SETBUTTONINFOW:
      return setButtonInfo(hwnd, wParam, reinterpret_cast<const TBBUTTONINFOW*>(lParam));
    case TB_GETBUTTONINFOW:
      return getButtonInfo(hwnd, wParam, reinterpret_cast<TBBUTTONINFOW*>(lParam));
    case SHCMBM_OVERRIDEKEY: {
      // The low word picks which SHMBOF_ bits change and the high word gives their new values. For
      // example, MAKELPARAM(SHMBOF_NOTIFY, 0) clears NOTIFY and keeps NODEFAULT. operator[]
      // creates the key's entry even for mask 0, and TRUE is returned even for a stale bar.
      const WORD mask = static_cast<WORD>(lParam & 0xFFFF);
      const WORD value = static_cast<WORD>((lParam >> 16) & 0xFFFF);
      vsCeKernel_lock();
      if (Bar* bar = barLocked(hwnd)) {
        WORD& flags = bar->overrides[static_cast<UINT>(wParam)];
        flags = static_cast<WORD>((flags & ~mask) | (value & mask));
      }
      vsCeKernel_unlock();
      return TRUE;
    }
    // wParam is the button index and lParam nonzero for the release, as the soft-key filter posts
    // them.
    case kSoftKeyMessage:
      softKey(hwnd, wParam, lParam != 0);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

// The class and the filters are set up once per process, on the first bar created.
void registerOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = barProc;
    wc.lpszClassName = kBarClass;
    RegisterClassW(&wc);
    vsCeWindow_addKeyFilter(vsCeMenu_popupKeyFilterLocked);  // an open popup takes every key first
    vsCeWindow_addKeyFilter(softKeyFilterLocked);
    // Pointer-carrying bar messages from another process are screened by refusesRemoteLocked.
    vsCeWindow_setRemoteFilter(refusesRemoteLocked);
  });
}

}  // namespace

HWND vsCeBar_create(HWND owner, const std::vector<CeBarButton>& buttons, bool visible, HMENU menu) {
  registerOnce();
  // The owner is stored in canonical form, so the filter's comparisons with the foreground window
  // and its owner match.
  Bar made{vsCeWindow_canonical(owner), buttons, {}, -1, menu};
  // The bar spans the screen's width in its bottom kMenuBarHeight pixels, owned by owner and never
  // activated.
  HWND bar = CreateWindowExW(WS_EX_NOACTIVATE, kBarClass, u"", visible ? WS_VISIBLE : 0, 0,
                             kScreenHeight - kMenuBarHeight, kScreenWidth, kMenuBarHeight, owner, nullptr,
                             nullptr, &made);
  // On failure the menu is destroyed here; on success the bar owns it and frees it on WM_DESTROY.
  if (bar == nullptr && menu != nullptr) DestroyMenu(menu);
  return bar;
}

BOOL SHCreateMenuBar(SHMENUBARINFO* info) {
  if (info == nullptr || info->cbSize != sizeof(SHMENUBARINFO) ||
      (info->dwFlags & ~(SHCMBF_EMPTYBAR | SHCMBF_HIDDEN)) != 0 || !IsWindow(info->hwndParent)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<CeBarButton> buttons;
  HMENU menu = nullptr;
  if ((info->dwFlags & SHCMBF_EMPTYBAR) == 0) {
    // The id must fit the 16 bits MAKEINTRESOURCEW can carry.
    if (info->nToolBarId == 0 || info->nToolBarId > 0xFFFF) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return FALSE;
    }
    HRSRC found = FindResourceW(info->hInstRes, MAKEINTRESOURCEW(info->nToolBarId), RT_RCDATA);
    // A failed look-up returns with FindResourceW's error left in place.
    if (found == nullptr) return FALSE;
    const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(info->hInstRes, found)));
    CeBarTemplate bar;
    if (const DWORD error = vsCeBar_readTemplate(data, SizeofResource(info->hInstRes, found), &bar)) {
      SetLastError(error);
      return FALSE;
    }
    // The menu is loaded at most once, on the first button with a popup, and only if some button
    // has one; an empty result returns with LoadMenuW's error.
    for (size_t i = 0; i < bar.count; ++i) {
      if (bar.buttons[i].popup != NOMENU && menu == nullptr) {
        menu = LoadMenuW(info->hInstRes, MAKEINTRESOURCEW(bar.menuId));
        if (menu == nullptr) return FALSE;
      }
    }
    for (size_t i = 0; i < bar.count; ++i) {
      const CeBarTemplateButton& t = bar.buttons[i];
      // Template fields are copied; lParam starts at 0, the text empty and popup null.
      CeBarButton b{t.command, t.image, t.state, t.style, 0, u"", nullptr};
      if (t.popup != NOMENU) {
        // t.popup is a position in the bar's menu. A position with no popup item fails the whole
        // call, and the menu is freed first.
        b.popup = GetSubMenu(menu, t.popup);
        if (b.popup == nullptr) {
          DestroyMenu(menu);
          SetLastError(ERROR_INVALID_DATA);
          return FALSE;
        }
      }
      if (t.stringId != 0) {
        WCHAR text[kCeBarMaxText + 1];
        // The buffer holds up to kCeBarMaxText units plus a terminator. A result of 0, whether a
        // missing string or an empty one, fails with ERROR_INVALID_DATA.
        const int n = LoadStringW(info->hInstRes, t.stringId, text, kCeBarMaxText + 1);
        if (n == 0) {
          if (menu != nullptr) DestroyMenu(menu);
          SetLastError(ERROR_INVALID_DATA);
          return FALSE;
        }
        b.text.assign(text, static_cast<size_t>(n));
      }
      buttons.push_back(std::move(b));
    }
  }
  // The menu, or null for a bar without popups, passes to vsCeBar_create, which either keeps it or
  // destroys it.
  const HWND bar = vsCeBar_create(info->hwndParent, buttons, (info->dwFlags & SHCMBF_HIDDEN) == 0, menu);
  if (bar == nullptr) return FALSE;
  info->hwndMB = bar;
  return TRUE;
}
