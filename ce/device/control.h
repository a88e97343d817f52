// The control sub-commands of cedevice, clients of a root's device server:
//
//   run ROOT MODULE [CMDLINE]   starts a program as CreateProcessW does
//                               (starting the server when needed); "pid N"
//   windows ROOT                one line per window: HWND pid tid class
//                               title visibility, "*" before the foreground one
//   wait ROOT [--class C] [--title T] [--gone] [--foreground] [--timeout MS]
//                               until a matching top-level window exists
//                               (prints its HWND) or, with --gone, none does,
//                               or with --foreground, one is the foreground
//                               window and the activation changes are done;
//                               10 s by default
//   post ROOT (HWND | --class C) MSG WPARAM LPARAM
//   key ROOT SPEC...            device keys (ce/device/keymap.h) to the
//                               foreground window, in order; returns once
//                               every message is written to its target;
//                               "no foreground window": 1
//   pointer ROOT X Y [tap|down|up|move]
//                               a pointer action at a screen point (tap by
//                               default); off the screen: 2
//   screenshot ROOT OUT.png [--presented]
//                               the composed screen as a 240 x 320 RGB8 PNG
//                               (without a presenter --presented fails)
//   wait ... [--pixel X,Y=RRGGBB]... [--screen NAME.png] [--still MS]
//                               also until those pixels, or the whole screen,
//                               match (in RGB565) after a composite, and with
//                               --still until nothing was composed for MS
//                               milliseconds (1 to 60000); a
//                               --screen time-out prints the first 10
//                               differing pixels and writes NAME-diff.png
//   log ROOT [--debug]          prints device.log (debug.log)
//   state ROOT                  the phone's devices, one line each:
//                               "backlight N" (requirements holding it on),
//                               "vibration on|off", "call on|off" (a call
//                               shown on the task bar), "foreground HWND|-"
//   stop ROOT                   ends the server and its children
//
// Numbers are decimal or 0x hexadecimal. Exit status: 0 done, 1 failed or
// timed out (no server), 2 usage (a bad key SPEC: one line naming it and
// what is wrong, instead of the whole usage).
#pragma once

#include <string>
#include <vector>

// The answer of a usage error the command has named itself: exit status 2
// without the whole usage.
inline constexpr int kCeUsageNamed = -2;

// args[0] is the sub-command; -1 when it is none of these.
int vsCeDevice_control(const std::vector<std::string>& args);
