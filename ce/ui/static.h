// The STATIC control (SS_LEFT, SS_CENTER, SS_RIGHT): its text drawn with
// DrawTextW and DT_WORDBREAK in its font (SYSTEM_FONT until WM_SETFONT), CR
// LF breaking a line, on white; grey while disabled. WM_SETTEXT, WM_SETFONT
// and EnableWindow repaint it; WM_GETFONT gives its font (null: the
// system font).
#pragma once

#include "ce/user/window.h"

constexpr DWORD SS_LEFT = 0x0000;
constexpr DWORD SS_CENTER = 0x0001;
constexpr DWORD SS_RIGHT = 0x0002;

// ---- Within ce/ui ----

// Registers the "STATIC" class once per process.
void vsCeStatic_register();
