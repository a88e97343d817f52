// Menus: HMENU trees loaded from MENU resources, their items' states, and
// the popup window the soft-key bar opens.
//
// A menu is a CeMenu record behind a typed handle (kind Menu); each popup
// item owns its submenu, whose handle GetSubMenu gives and which goes with
// its parent in DestroyMenu. Items keep the template's order, flags (of
// them MF_GRAYED and MF_DISABLED change), command ids and texts.
//
// The popup window ("menu_popup", WS_EX_NOACTIVATE) opens above the bar on
// its soft key's side, in SYSTEM_FONT: grayed items grey and never chosen,
// separators a line, submenus marked with an arrow, the current item
// inverted. While one is open a key filter takes every key (key-downs act):
// up and down move over the enabled items, wrapping; right or Enter opens
// a submenu beside its item; Enter on a command closes every level and
// posts WM_COMMAND(command, 0) to the bar's owner; left or back closes one
// level; the release of the soft key that opened it closes all.
// TrackPopupMenu is not built.
#pragma once

#include <string>
#include <vector>

#include "ce/res/resource.h"
#include "ce/user/window.h"

constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_SEPARATOR = 0x0800;

// The MENU resource `name` of the program or a loaded library; null with
// the look-up's error, or ERROR_INVALID_DATA for a template that does not
// hold.
HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name);
// Frees the menu and its submenus; FALSE with ERROR_INVALID_HANDLE.
BOOL DestroyMenu(HMENU menu);
// The submenu of the popup item at `position`, else null.
HMENU GetSubMenu(HMENU menu, int position);
// The number of items, or -1 with ERROR_INVALID_HANDLE.
int GetMenuItemCount(HMENU menu);
// Sets MF_ENABLED, MF_GRAYED or MF_DISABLED on an item, found by command
// (MF_BYCOMMAND, submenus searched depth first) or by position
// (MF_BYPOSITION); the item's previous state (MF_GRAYED | MF_DISABLED
// bits), or -1 when there is no such item.
DWORD EnableMenuItem(HMENU menu, UINT item, UINT enable);

// ---- Within ce/ui ----

// Opens `menu` as the popup of `bar` (owned by `owner`), opened by the soft
// key `softKey` (its right side for VK_F2); closes an open one instead.
void vsCeMenu_togglePopup(HWND bar, HWND owner, HMENU menu, UINT softKey);
// Closes the popup of `bar` if it has one open.
void vsCeMenu_closePopup(HWND bar);
// The popup's key filter (see vsCeWindow_addKeyFilter).
bool vsCeMenu_popupKeyFilterLocked(HWND foreground, UINT message, WPARAM key, LPARAM lParam);
// How many levels are open, and the top level's current item (-1: none).
int vsCeMenu_popupDepth(int* current);

// One item as the popup window shows it.
struct CeMenuEntry {
  UINT flags;  // MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_DISABLED
  UINT id;     // 0 for popups and separators
  std::u16string text;
  HMENU submenu;
};
// The menu's items; false for a stale handle.
bool vsCeMenu_entries(HMENU menu, std::vector<CeMenuEntry>* entries);
