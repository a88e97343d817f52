// Multimedia timers of the CE layer.
//
// One timer thread per process runs the callbacks in deadline order against
// the media clock (ce/mm/mmclock.h), with absolute deadlines: a periodic
// timer keeps its grid and, when late, catches up at most 10 missed
// periods. timeKillEvent may be called from the timer's own callback; from
// another thread it waits for a running callback, so the caller may free
// what the callback uses once it returns. timeBeginPeriod and timeEndPeriod
// are counted and change nothing.
#pragma once

#include "ce/mm/mmsystem.h"

// A timer id, or 0 when the arguments are invalid.
UINT timeSetEvent(UINT delayMs, UINT resolutionMs, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags);
MMRESULT timeKillEvent(UINT timerId);
MMRESULT timeBeginPeriod(UINT periodMs);
MMRESULT timeEndPeriod(UINT periodMs);
MMRESULT timeGetDevCaps(TIMECAPS* caps, UINT size);

// Internal to the layer: the earliest deadline (false without timers); the
// manual clock's advance runs the timers due at or before nowUs and returns
// when they have run; the current timeBeginPeriod count; shutdown ends the
// thread.
bool vsCeMmTimer_nextDeadline(uint64_t* deadlineUs);
void vsCeMmTimer_runDue(uint64_t nowUs);
int vsCeMmTimer_periodCount();
void vsCeMmTimer_shutdown();
