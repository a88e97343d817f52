// The VM window's state as the platform port reads it.
//
// VmWndPostMessage posts a window message to the VM window (answering
// nonzero when posted); the VM host program defines it, the test port
// records each post and answers 0.
//
// VmWndGetHandle gives the VM window's handle, or NULL while there is none:
// the one accessor of that handle for the platform port. The VM host program
// defines it; the test port answers the window a launcher set.
//
// VmStateGet gives the state of the MIDlet run: 1 while it runs, 2 while it
// is paused; other values while it starts or stops. The VM host program
// defines it; the test port answers 1 (2 between a launcher's SUSPENDED and
// RESUMED events).
#pragma once

#include <cstdint>

// The window handle of the CE layer (ce/user/message.h).
struct HWND__;
using HWND = HWND__*;

inline constexpr int32_t kVmStateRunning = 1;
inline constexpr int32_t kVmStatePaused = 2;

int32_t VmStateGet();
int32_t VmWndPostMessage(uint32_t message, uint32_t wParam, int32_t lParam);
HWND VmWndGetHandle();
