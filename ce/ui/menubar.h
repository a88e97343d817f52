// Soft-key bars: SHCreateMenuBar, the buttons' TB_SETBUTTONINFOW and
// TB_GETBUTTONINFOW, SHCMBM_OVERRIDEKEY, and the soft keys.
//
// A bar is a top-level window of class "menu_worker" owned by the window
// it serves, WS_EX_NOACTIVATE, over the bottom of the screen:
//
//   y 300 +-----------------------+-----------------------+
//         |   button 0 (soft1)    |   button 1 (soft2)    |  20 px
//   y 320 +-----------------------+-----------------------+
//         0                      120                     240
//
// Each button's text is centred in SYSTEM_FONT; a disabled button is grey,
// a hidden one empty, a pressed one inverted. The screen shows a bar only
// while the window it serves is visible.
//
// Soft keys: while a bar is visible and its owner, or a window its owner
// owns, is the foreground window, VK_F1 and VK_F2 press its left and right
// button: the key-down shows it pressed, the key-up posts WM_COMMAND
// (command, bar) to the owner; the keys are consumed (hidden and disabled
// buttons do nothing). A bar whose owner is the foreground window is
// chosen before one whose owner owns it. SHCMBM_OVERRIDEKEY changes a key's
// handling while the bar is visible: SHMBOF_NOTIFY posts the owner
// WM_HOTKEY(key, MAKELPARAM(MOD_KEYUP on release, key)) ahead of the key
// messages, which still reach the focus window; SHMBOF_NODEFAULT takes
// away the bar's own action on F1 and F2. With the bar hidden every key
// reaches the focus window.
//
// The bar's messages carry pointers: from another process they are
// answered 0 unread.
#pragma once

#include <string>
#include <vector>

#include "ce/gdi/dc.h"
#include "ce/user/window.h"

using DWORD_PTR = uintptr_t;

struct SHMENUBARINFO {
  DWORD cbSize;
  HWND hwndParent;
  DWORD dwFlags;
  UINT nToolBarId;
  HINSTANCE hInstRes;
  int nBmpId;
  int cBmpImages;
  HWND hwndMB;
  COLORREF clrBk;
};

constexpr DWORD SHCMBF_EMPTYBAR = 0x0001;
constexpr DWORD SHCMBF_HIDDEN = 0x0002;

struct TBBUTTONINFOW {
  UINT cbSize;
  DWORD dwMask;
  int idCommand;
  int iImage;
  BYTE fsState;
  BYTE fsStyle;
  WORD cx;
  DWORD_PTR lParam;
  LPWSTR pszText;
  int cchText;
};

constexpr DWORD TBIF_IMAGE = 0x00000001;
constexpr DWORD TBIF_TEXT = 0x00000002;
constexpr DWORD TBIF_STATE = 0x00000004;
constexpr DWORD TBIF_STYLE = 0x00000008;
constexpr DWORD TBIF_LPARAM = 0x00000010;
constexpr DWORD TBIF_COMMAND = 0x00000020;
constexpr DWORD TBIF_BYINDEX = 0x80000000;

constexpr UINT TB_GETBUTTONINFOW = WM_USER + 63;
constexpr UINT TB_SETBUTTONINFOW = WM_USER + 64;
constexpr UINT SHCMBM_GETSUBMENU = WM_USER + 401;
constexpr UINT SHCMBM_OVERRIDEKEY = WM_USER + 403;

constexpr WORD SHMBOF_NODEFAULT = 0x0001;
constexpr WORD SHMBOF_NOTIFY = 0x0002;
constexpr WORD MOD_KEYUP = 0x1000;

// The longest button text, in UTF-16 units.
constexpr int kCeBarMaxText = 255;

inline constexpr LPARAM MAKELPARAM(WORD low, WORD high) {
  return static_cast<LPARAM>(static_cast<DWORD>(low) | static_cast<DWORD>(high) << 16);
}

// Creates the bar of RCDATA nToolBarId of hInstRes (no buttons with
// SHCMBF_EMPTYBAR), shown unless SHCMBF_HIDDEN; hwndMB gets it. FALSE with
// ERROR_INVALID_PARAMETER (cbSize, flags, no owner window), the resource
// look-up's error (also LoadMenuW's for a bar with popups) or
// ERROR_INVALID_DATA (bad RCDATA, a missing string, a popup index the menu
// does not have). A button with a popup opens it (ce/ui/menu.h) on its
// soft key's release instead of sending its command.
BOOL SHCreateMenuBar(SHMENUBARINFO* info);

// The bar's messages (SendMessageW to the bar):
//   TB_SETBUTTONINFOW (command, or index with TBIF_BYINDEX; TBBUTTONINFOW*):
//       TRUE when set, repainting; FALSE for no such button, a wrong
//       cbSize or a text over kCeBarMaxText units.
//   TB_GETBUTTONINFOW (likewise): the button's index, or -1; the text is
//       copied to at most cchText - 1 units and a terminator.
//   SHCMBM_OVERRIDEKEY (key, MAKELPARAM(mask, value)): sets the key's
//       SHMBOF_ flags of the mask to the value's; TRUE.
//   SHCMBM_GETSUBMENU (0, the button's command): the button's popup menu,
//       or null. EnableMenuItem on it changes what the popup shows.

// ---- Within ce/ui ----

// A button of a bar.
struct CeBarButton {
  int command;
  int image;
  BYTE state;  // TBSTATE_ENABLED, TBSTATE_HIDDEN
  BYTE style;
  DWORD_PTR lParam;
  std::u16string text;
  HMENU popup = nullptr;  // a submenu of the bar's menu
};

// A bar of these buttons (at most 2) owned by `owner`, shown or not, owning
// `menu` (null for none), whose submenus the buttons' popups are; null with
// the last error of CreateWindowExW (the menu then destroyed).
HWND vsCeBar_create(HWND owner, const std::vector<CeBarButton>& buttons, bool visible, HMENU menu = nullptr);
