// MessageBoxW: a modal box with a text, an optional icon and a soft-key bar
// of its buttons.
//
//   x 8          x 232
//   +------------+  y: centred in the work area between the bars
//   | [i] text   |  224 wide, as tall as the wrapped text (at most the
//   |     text   |  work area), white with a black frame
//   +------------+
//   | OK | Cancel |  its own bar, owned by the box
//
// The box is a window of class "Dialog", titled with the caption ("Error"
// for none), owned by `owner` when that is a window of the calling thread,
// else by none. soft1 and soft2 press the bar's buttons, Enter (a key-up
// whose key-down the box saw) chooses the default button, back chooses
// Cancel, No, or OK for MB_OK.
//
// Modal: the owner is disabled, then enabled and activated again; the
// calling thread's loop dispatches its other messages meanwhile (timers,
// posts, sends). WM_QUIT ends the box with the back answer and is posted
// again. Any thread may call it.
#pragma once

#include "ce/core/mb_styles.h"
#include "ce/user/window.h"

constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// The chosen IDOK, IDCANCEL, IDYES or IDNO; 0 with ERROR_INVALID_PARAMETER
// for another button set, icon or default, 0 when no window can be made.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

// ---- Within ce/ui ----

// The procedure of the "Dialog" class's windows that are message boxes.
LRESULT vsCeMsgBox_windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
