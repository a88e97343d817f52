// Cursors: the arrow and the hourglass. LoadCursorW(NULL, IDC_ARROW or
// IDC_WAIT) gives fixed handles; SetCursor sets the process's cursor and
// tells the device server, which draws a 16 x 16 hourglass in the middle
// of the screen while the foreground window's process shows IDC_WAIT.
#pragma once

#include "ce/user/window.h"

inline const LPCWSTR IDC_ARROW = reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(32512));
inline const LPCWSTR IDC_WAIT = reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(32514));

// The cursor's fixed handle for IDC_ARROW and IDC_WAIT of no module; null
// for anything else.
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
// Sets the process's cursor (null: none); the previous one. A handle
// LoadCursorW did not give leaves the cursor as it is and answers null.
HCURSOR SetCursor(HCURSOR cursor);
