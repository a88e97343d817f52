// Device functions of the port: output, key tables, alert sounds, the
// backlight flash, vibration, platform requests and the instruction cache.
//
// JkConsolePutChar writes one UTF-16 unit (the low 16 bits of `unit`) to the
// trace output and returns 0; JkDebugPutChar writes one unit of console
// output (System.out) and returns the writer's result (the host writes both
// to its trace file). Programs that run the VM link the host's definitions
// (port_device); test programs and launchers link the test port
// (tools/testport) instead, except for the instruction-cache functions,
// which every program has from the port itself.
#pragma once

#include <cstdint>

// Command keys: entries 0-3 the left soft key (21), 4-6 the right (22).
constexpr int32_t kCommandKeyTableSize = 7;
// Game actions by key index: digits 0-9, star 10, pound 11, left 12, up 13,
// right 14, down 15, select 16.
constexpr int32_t kGameActionTableSize = 17;

// Fill the tables (a null table is ignored).
void JkDeviceGetCommandKeyTable(uint32_t* table);
void JkDeviceGetGameActionTable(uint32_t* table);

// MessageBeep with the sound of alert type 0..4; 0 for another type, else
// 1 when the beep sounded.
int32_t JkDevicePlayAlertSound(int32_t type);

// The backlight flash thread: created once by JkDeviceInitializeBacklight
// (the MIDlet's platform set-up), ended by JkDeviceTerminateBacklight
// (its tear-down). A flash of durationMs gives durationMs / 250 flashes of
// 125 ms on and 125 ms off; a negative duration answers 0, else 1.
// JkDeviceStopBacklightFlash ends a running flash within one step.
void JkDeviceInitializeBacklight();
void JkDeviceTerminateBacklight();
int32_t JkDeviceStartBacklightFlash(int32_t durationMs);

// Vibration for durationMs (at most 0: stopped at once); 1.
int32_t JkDeviceStartVibration(int32_t durationMs);

// Carries out the pending platform request after the MIDlet ended: asks
// the user, then opens the page in the browser or places the call. 1 when
// the browser started or the call was placed; 0 otherwise (also without a
// request). The request is cleared in every case.
int32_t JkDevicePerformPlatformRequest();

int32_t JkConsolePutChar(int32_t unit);
int32_t JkDebugPutChar(int32_t unit);
// Writes out the console output that JkDebugPutChar may still hold back
// (the host writes it a line at a time).
void JkDebugFlush();

// Keeps the current process for later instruction-cache flushes.
void JkDeviceInitInstructionCache();
// Makes the processor see the instructions just written to [address,
// address + bytes) (address a VM word): FlushInstructionCache's result, 0
// before JkDeviceInitInstructionCache.
int32_t JkDeviceFlushInstructionCache(uint32_t address, uint32_t bytes);

// The application became inactive (paused or destroyed).
void JkDeviceNotifyAppInactive();
// Stop the vibration (it ends by its own timer) and the backlight flash: 1.
int32_t JkDeviceStopVibration();
int32_t JkDeviceStopBacklightFlash();
// Restores the soft keys' labels of the device.
void JkSoftkeyResetLabels();
// MessageBeep with the sound of alert type 0..4; 0 for another type, else
// 1 when the beep sounded.
int32_t JkDevicePlayAlertSound(int32_t type);
// A platform request of a MIDlet: url (UTF-16, count units) or null. 1 when
// a null url cancelled the pending request, 2 when an http or tel url of 1
// to 256 units was accepted as the pending request (performed after the
// MIDlet ends), 0 otherwise.
int32_t JkPlatformRequest(const uint16_t* url, int32_t count);
