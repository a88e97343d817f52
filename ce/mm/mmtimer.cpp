// Multimedia timers (see mmtimer.h).
#include "ce/mm/mmtimer.h"

#include <time.h>

#include <condition_variable>
#include <map>
#include <mutex>

#include "ce/mm/mmclock.h"
#include "ce/substrate/fatal.h"
#include "ce/substrate/low_thread.h"

namespace {

// Bound on the backlog of a late periodic timer. Example: with a 10 ms period and the next
// deadline 205 ms behind now, missed is 20, so the deadline moves 100 ms ahead and only the
// remaining 105 ms of periods run back to back.
constexpr uint64_t kMaxCatchUpPeriods = 10;

// One registered timer, keyed by id in gTimers. running is set while its callback runs without the
// lock; killed marks a kill that came during that run, and the entry is erased when the callback
// returns.
struct Timer {
  LPTIMECALLBACK callback;
  DWORD_PTR user;
  // Absolute time on the media clock in µs, so periodic timers stay on a fixed grid.
  uint64_t deadlineUs;
  uint64_t periodUs;  // 0: one-shot
  bool running = false;
  bool killed = false;
};

std::mutex gLock;
std::condition_variable gChanged;
std::map<UINT, Timer> gTimers;
UINT gLastId = 0;
// Net count of timeBeginPeriod minus timeEndPeriod; nothing else here reads it.
int gPeriods = 0;
// Manual clock: the time up to which the thread may run timers. An advance
// moves it whether or not the thread runs, so a shutdown always clears it:
// left over, it would let the next manual clock's timers run before their time.
uint64_t gHorizonUs = 0;
// gStopping asks lRun to leave its loop; gThreadId lets timeKillEvent tell whether it is being
// called from the timer thread.
bool gRunning = false;
bool gStopping = false;
LowThread gThread;
pthread_t gThreadId;

// The due timer with the earliest deadline (ties by id), or end.
std::map<UINT, Timer>::iterator lEarliest() {
  auto best = gTimers.end();
  for (auto it = gTimers.begin(); it != gTimers.end(); ++it) {
    if (it->second.killed || it->second.running) continue;
    if (best == gTimers.end() || it->second.deadlineUs < best->second.deadlineUs) best = it;
  }
  return best;
}

// Lets vsCeMmTimer_runDue wait for callbacks that are still running, including ones that began
// before its horizon moved.
bool lAnyRunning() {
  for (const auto& entry : gTimers)
    if (entry.second.running) return true;
  return false;
}

void lWaitUntilUs(std::unique_lock<std::mutex>& lock, uint64_t deadlineUs) {
  const uint64_t now = vsCeMm_nowUs();
  if (deadlineUs <= now) return;
  // Returns early on any notify, such as a new timer or a kill, so the loop picks the earliest
  // timer again.
  gChanged.wait_for(lock, std::chrono::microseconds(deadlineUs - now));
}

void* lRun(void*) {
  std::unique_lock<std::mutex> lock(gLock);
  while (!gStopping) {
    auto it = lEarliest();
    if (it == gTimers.end()) {
      // No timer is pending: sleep until timeSetEvent or shutdown notifies.
      gChanged.wait(lock);
      continue;
    }
    const bool manual = vsCeMm_isManualClock();
    // On the manual clock only the horizon set by vsCeMmTimer_runDue counts as now.
    const uint64_t now = manual ? gHorizonUs : vsCeMm_nowUs();
    if (it->second.deadlineUs > now) {
      // On a manual clock time moves only through notify, so waiting on a timeout would be
      // meaningless.
      if (manual)
        gChanged.wait(lock);
      else
        lWaitUntilUs(lock, it->second.deadlineUs);
      continue;
    }
    const UINT id = it->first;
    Timer& timer = it->second;
    // Set before unlocking so lEarliest skips this timer and timeKillEvent waits for it.
    timer.running = true;
    if (timer.periodUs != 0) {
      // Advanced from the old deadline, not from now. On the manual clock no periods are skipped,
      // so every period up to the horizon runs.
      timer.deadlineUs += timer.periodUs;
      if (!manual && now > timer.deadlineUs) {
        const uint64_t missed = (now - timer.deadlineUs) / timer.periodUs;
        if (missed > kMaxCatchUpPeriods) timer.deadlineUs += (missed - kMaxCatchUpPeriods) * timer.periodUs;
      }
    }
    const LPTIMECALLBACK callback = timer.callback;
    const DWORD_PTR user = timer.user;
    // The callback runs unlocked so that it may itself call timeSetEvent or timeKillEvent.
    lock.unlock();
    callback(id, 0, user, 0, 0);
    lock.lock();
    auto after = gTimers.find(id);
    // A one-shot timer, or one killed during its callback, is erased here; a waiting timeKillEvent
    // sees this erase.
    if (after != gTimers.end()) {
      after->second.running = false;
      if (after->second.killed || after->second.periodUs == 0) gTimers.erase(after);
    }
    gChanged.notify_all();
  }
  return nullptr;
}

// Starts the thread on the first timer; the caller holds gLock, so lRun blocks until timeSetEvent
// returns. A thread that cannot start is fatal.
void lStartLocked() {
  if (gRunning) return;
  gStopping = false;
  if (!vsLowThread_start(&gThread, lRun, nullptr, 256 * 1024))
    vsFatal(VsCallSite::current(), "the multimedia timer thread cannot start");
  gThreadId = gThread.thread;
  gRunning = true;
}

}  // namespace

// resolutionMs is ignored. Ids increase from the last one given, wrap from 0xFFFFFFFF to 1 and
// skip ids still in use, so 0 is never returned. Example: delayMs 5 with TIME_PERIODIC gives a
// deadline 5000 µs from now and a 5000 µs period.
UINT timeSetEvent(UINT delayMs, UINT, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags) {
  if (callback == nullptr || delayMs == 0 || (flags & ~TIME_PERIODIC) != 0) return 0;
  std::lock_guard<std::mutex> lock(gLock);
  lStartLocked();
  UINT id = gLastId;
  do {
    id = id == 0xFFFFFFFFu ? 1 : id + 1;
  } while (gTimers.count(id) != 0);
  gLastId = id;
  Timer timer;
  timer.callback = callback;
  timer.user = user;
  timer.deadlineUs = vsCeMm_nowUs() + uint64_t{delayMs} * 1000u;
  timer.periodUs = (flags & TIME_PERIODIC) != 0 ? uint64_t{delayMs} * 1000u : 0;
  gTimers.emplace(id, timer);
  gChanged.notify_all();
  return id;
}

// Returns MMSYSERR_INVALPARAM for an unknown or already killed id. An idle timer is erased at
// once. A running one is only marked killed: on the timer thread, from any timer's callback,
// waiting would deadlock.
MMRESULT timeKillEvent(UINT timerId) {
  std::unique_lock<std::mutex> lock(gLock);
  auto it = gTimers.find(timerId);
  if (it == gTimers.end() || it->second.killed) return MMSYSERR_INVALPARAM;
  if (!it->second.running) {
    gTimers.erase(it);
    gChanged.notify_all();
    return MMSYSERR_NOERROR;
  }
  it->second.killed = true;
  if (gRunning && pthread_equal(gThreadId, pthread_self()))
    return MMSYSERR_NOERROR;  // its own callback: erased when it returns
  gChanged.wait(lock, [timerId] { return gTimers.count(timerId) == 0; });
  return MMSYSERR_NOERROR;
}

MMRESULT timeBeginPeriod(UINT periodMs) {
  if (periodMs == 0) return TIMERR_NOCANDO;
  std::lock_guard<std::mutex> lock(gLock);
  ++gPeriods;
  return TIMERR_NOERROR;
}

MMRESULT timeEndPeriod(UINT periodMs) {
  std::lock_guard<std::mutex> lock(gLock);
  // An end without a matching begin fails and leaves the count at zero.
  if (periodMs == 0 || gPeriods == 0) return TIMERR_NOCANDO;
  --gPeriods;
  return TIMERR_NOERROR;
}

MMRESULT timeGetDevCaps(TIMECAPS* caps, UINT size) {
  if (caps == nullptr || size < sizeof(TIMECAPS)) return TIMERR_NOCANDO;
  caps->wPeriodMin = 1;
  caps->wPeriodMax = 1000000;
  return TIMERR_NOERROR;
}

int vsCeMmTimer_periodCount() {
  std::lock_guard<std::mutex> lock(gLock);
  return gPeriods;
}

bool vsCeMmTimer_nextDeadline(uint64_t* deadlineUs) {
  std::lock_guard<std::mutex> lock(gLock);
  auto it = lEarliest();
  if (it == gTimers.end()) return false;
  *deadlineUs = it->second.deadlineUs;
  return true;
}

// Returns only when no callback runs and the earliest pending deadline lies past nowUs. Example: a
// 10 ms periodic timer due at 10 ms, with nowUs at 35 ms, runs at 10, 20 and 30 ms and is left due
// at 40 ms.
void vsCeMmTimer_runDue(uint64_t nowUs) {
  std::unique_lock<std::mutex> lock(gLock);
  gHorizonUs = nowUs;
  gChanged.notify_all();
  gChanged.wait(lock, [nowUs] {
    if (lAnyRunning()) return false;
    auto it = lEarliest();
    return it == gTimers.end() || it->second.deadlineUs > nowUs;
  });
}

// The join happens outside the lock, because lRun needs the lock to leave and a callback in
// progress may take it. Only after the join are the timers and counters cleared.
void vsCeMmTimer_shutdown() {
  {
    std::lock_guard<std::mutex> lock(gLock);
    if (!gRunning) {
      gTimers.clear();
      gPeriods = 0;
      gHorizonUs = 0;
      return;
    }
    gStopping = true;
    gChanged.notify_all();
  }
  vsLowThread_join(&gThread, nullptr);
  std::lock_guard<std::mutex> lock(gLock);
  gRunning = false;
  gTimers.clear();
  gPeriods = 0;
  gHorizonUs = 0;
}
