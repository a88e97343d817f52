// The media clock (see mmclock.h).
#include "ce/mm/mmclock.h"

#include <time.h>

#include <atomic>

#include "ce/core/clock.h"
#include "ce/mm/callback_thread.h"
#include "ce/mm/mixer.h"
#include "ce/mm/mmtimer.h"

namespace {

std::atomic<bool> gManual{false};
std::atomic<uint64_t> gManualUs{0};

// This returns milliseconds for the tick source, truncated and wrapped to 32 bits.
DWORD lManualTicks() { return static_cast<DWORD>(gManualUs.load() / 1000u); }

}  // namespace

uint64_t vsCeMm_nowUs() {
  if (gManual.load()) return gManualUs.load();
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  // The monotonic clock is read as seconds and nanoseconds and converted to microseconds.
  return static_cast<uint64_t>(t.tv_sec) * 1000000u + static_cast<uint32_t>(t.tv_nsec) / 1000u;
}

bool vsCeMm_isManualClock() { return gManual.load(); }

void vsCeMm_useManualClock() {
  gManualUs.store(0);
  gManual.store(true);
  // From here on, GetTickCount and timeGetTime read the manual clock.
  vsCeClock_setTickSource(lManualTicks);
}

void vsCeMm_advance(DWORD ms) {
  const uint64_t target = gManualUs.load() + uint64_t{ms} * 1000u;
  for (;;) {
    uint64_t step = target;
    uint64_t deadline;
    if (vsCeMmTimer_nextDeadline(&deadline) && deadline < step)
      step = deadline > gManualUs.load() ? deadline : gManualUs.load();
    gManualUs.store(step);
    vsCeMmMixer_renderTo(vsCeMm_frameAt(step), true);
    vsCeMmTimer_runDue(step);
    // Each step's callbacks return before the clock moves on.
    vsCeMmCallbacks_flush();
    if (step == target) break;
  }
}

void vsCeMm_leaveManualClock() {
  // exchange makes sure the tick source is restored only once, and only if manual mode was on.
  if (gManual.exchange(false)) vsCeClock_setTickSource(nullptr);
  gManualUs.store(0);
}
