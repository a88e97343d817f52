// The application manager's side of the link with the VM program
// Vostel_VM: the VM window it knows, the MIDlet state the VM reported, the
// launcher of the VM program and the teardown. The handlers of the VM's
// messages are AmsWnd's (vm_link.cpp).
//
// The VM window is learned from VM_NOTIFY_CREATE_VM_PROCESS (sent by the VM
// program, or by the manager to itself when it finds the VM running) and
// forgotten when the VM program ends, is found gone, or at teardown.
// MIDlet state: 0 none -> 1 running (start) -> 2 paused (suspend) -> 1
// (resume) -> 0 (stop, the VM's end, a new VM window).
#pragma once

#include <cstdint>

#include "ce/core/windows_types.h"

enum VmLinkMidlet : uint32_t { kVmLinkNoMidlet = 0, kVmLinkRunning = 1, kVmLinkPaused = 2 };

// The VM program's window, or null.
HWND VmLinkWindow();
uint32_t VmLinkMidletState();
// Finds the VM program (then tells `ams` it is there, as if announced) or,
// when "Ams_Run_Vm" is 1, starts it; nothing while its window lives.
void VmLinkStartVmProgram(HWND ams);
// After the message loop: ends the VM program when the manager runs it,
// forgets its window and waits for the launcher.
void VmLinkTeardown();
