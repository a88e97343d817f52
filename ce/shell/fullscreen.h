// SHFullScreen: a window's wish to hide the task bar or its start icon.
// The device server records the flags per window and hides the task bar
// (the start icon) while a window that hid it is the foreground window.
#pragma once

#include "ce/user/window.h"

constexpr DWORD SHFS_SHOWTASKBAR = 0x0001;
constexpr DWORD SHFS_HIDETASKBAR = 0x0002;
constexpr DWORD SHFS_SHOWSIPBUTTON = 0x0004;
constexpr DWORD SHFS_HIDESIPBUTTON = 0x0008;
constexpr DWORD SHFS_SHOWSTARTICON = 0x0010;
constexpr DWORD SHFS_HIDESTARTICON = 0x0020;

// TRUE once recorded; FALSE with ERROR_INVALID_WINDOW_HANDLE for a window
// that is not this process's.
BOOL SHFullScreen(HWND hwnd, DWORD state);
