// The wave-callback thread (see callback_thread.h).
#include "ce/mm/callback_thread.h"

#include <condition_variable>
#include <deque>
#include <mutex>

#include "ce/substrate/fatal.h"
#include "ce/substrate/low_thread.h"

namespace {

std::mutex gLock;
std::condition_variable gChanged;
std::deque<VsCeMmCallback> gQueue;
// gPosted and gFinished only ever grow, and the one thread runs callbacks in queue order, so flush
// can wait on a count: once gFinished reaches the gPosted it saw, every callback posted before it
// has returned.
uint64_t gPosted = 0;    // callbacks posted so far
uint64_t gFinished = 0;  // callbacks returned so far
bool gRunning = false;
bool gStopping = false;
LowThread gThread;
pthread_t gThreadId;

void* lRun(void*) {
  std::unique_lock<std::mutex> lock(gLock);
  for (;;) {
    gChanged.wait(lock, [] { return gStopping || !gQueue.empty(); });
    // The thread wakes with an empty queue only once gStopping is set, and it drains the queue
    // before it returns, so every callback posted before shutdown still runs.
    if (gQueue.empty()) return nullptr;
    VsCeMmCallback callback = gQueue.front();
    gQueue.pop_front();
    // The lock is dropped while the callback runs, so the callback can post further callbacks or
    // call flush without blocking on gLock.
    lock.unlock();
    // The fifth argument is the callback's second parameter, always 0 here.
    callback.proc(callback.device, callback.message, callback.instance, callback.param1, 0);
    lock.lock();
    ++gFinished;
    gChanged.notify_all();
  }
}

}  // namespace

void vsCeMmCallbacks_post(const VsCeMmCallback& callback) {
  std::lock_guard<std::mutex> lock(gLock);
  // The thread starts on the first post; shutdown clears gRunning, so a post after shutdown starts
  // a new one.
  if (!gRunning) {
    gStopping = false;
    if (!vsLowThread_start(&gThread, lRun, nullptr, 256 * 1024))
      vsFatal(VsCallSite::current(), "the wave-callback thread cannot start");
    // The id is recorded under gLock, so onCallbackThread never compares against a half-written
    // value.
    gThreadId = gThread.thread;
    gRunning = true;
  }
  gQueue.push_back(callback);
  ++gPosted;
  gChanged.notify_all();
}

bool vsCeMmCallbacks_onCallbackThread() {
  std::lock_guard<std::mutex> lock(gLock);
  return gRunning && pthread_equal(gThreadId, pthread_self());
}

void vsCeMmCallbacks_flush() {
  // On the callback thread, waiting would block the only thread that can finish the callbacks.
  if (vsCeMmCallbacks_onCallbackThread()) return;
  std::unique_lock<std::mutex> lock(gLock);
  // The snapshot bounds the wait: callbacks posted after this point do not extend it.
  const uint64_t target = gPosted;
  gChanged.wait(lock, [target] { return gFinished >= target; });
}

void vsCeMmCallbacks_shutdown() {
  // Flushing first means every callback posted so far has returned before the thread is asked to
  // stop.
  vsCeMmCallbacks_flush();
  {
    std::lock_guard<std::mutex> lock(gLock);
    if (!gRunning) return;
    gStopping = true;
    gChanged.notify_all();
  }
  // The join runs without gLock because lRun must take the lock to wake from its wait and return.
  vsLowThread_join(&gThread, nullptr);
  std::lock_guard<std::mutex> lock(gLock);
  gRunning = false;
}
