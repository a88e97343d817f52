// The up-down control ("msctls_updown32"), the phone's spinner: it makes its
// buddy list box a spin box (ce/ui/listbox.h), whose keys follow the
// up-down's styles: UDS_WRAP wraps the selection; UDS_SETBUDDYINT,
// UDS_ALIGNRIGHT, UDS_ARROWKEYS, UDS_HORZ and UDS_EXPANDABLE are taken (the
// buddy is a list box, which draws the arrows and takes left and right).
// UDS_EXPANDABLE's full-screen list is not built. The up-down itself draws
// nothing over its white background.
#pragma once

#include "ce/user/window.h"

constexpr DWORD UDS_WRAP = 0x0001;
constexpr DWORD UDS_SETBUDDYINT = 0x0002;
constexpr DWORD UDS_ALIGNRIGHT = 0x0004;
constexpr DWORD UDS_ARROWKEYS = 0x0020;
constexpr DWORD UDS_HORZ = 0x0040;
constexpr DWORD UDS_EXPANDABLE = 0x0200;

// wParam: the buddy; answers the previous buddy.
constexpr UINT UDM_SETBUDDY = WM_USER + 105;
constexpr UINT UDM_GETBUDDY = WM_USER + 106;

// ---- Within ce/ui ----

// Registers the "msctls_updown32" class once per process.
void vsCeUpDown_register();
