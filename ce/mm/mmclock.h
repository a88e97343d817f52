// The media clock and its manual mode.
//
// Multimedia timers, the capture and null back ends and, through the tick
// source, GetTickCount and timeGetTime read one clock: the monotonic clock,
// or, after vsCeMm_useManualClock, a manual clock that starts at 0 and moves
// only by vsCeMm_advance. An advance runs everything due up to the new time
// in time order before it returns: the mixer renders up to each timer's
// deadline, the timers due there run on the timer thread, and every WOM_DONE
// of the rendered frames is delivered on the wave-callback thread, each
// callback returning before anything later happens. Tests that play sound
// therefore need no sleeps.
#pragma once

#include <cstdint>

#include "ce/core/windows_types.h"

// The clock in microseconds.
uint64_t vsCeMm_nowUs();
bool vsCeMm_isManualClock();
// Switches to the manual clock at time 0 (before first use of the layer).
void vsCeMm_useManualClock();
// Moves the manual clock on by ms milliseconds (see above).
void vsCeMm_advance(DWORD ms);

// The mixer frame (44,100 per second) that a clock time falls in.
constexpr uint64_t vsCeMm_frameAt(uint64_t us) { return us * 44100u / 1000000u; }

// Back to the monotonic clock (the layer's shutdown).
void vsCeMm_leaveManualClock();
