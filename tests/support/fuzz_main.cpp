// The persistent low-stack thread of the fuzz targets' replay programs (see
// fuzz_main.h).
#include "tests/support/fuzz_main.h"

#include <semaphore.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "ce/substrate/low_thread.h"

namespace {

constexpr size_t kStackBytes = size_t{16} << 20;

// The input goes over in these fields, and each side waits on its own
// semaphore: a hand-off costs one wake and one wait each way, where a
// shared mutex and condition made the woken side contend for the lock.
struct Handoff {
  sem_t toWorker;
  sem_t toMain;
  VsFuzzBody body = nullptr;
  const uint8_t* data = nullptr;
  size_t size = 0;
};

Handoff& handoff() {
  static Handoff* h = [] {
    auto* made = new Handoff;
    if (sem_init(&made->toWorker, 0, 0) != 0 || sem_init(&made->toMain, 0, 0) != 0) {
      std::fprintf(stderr, "cannot make the fuzz thread's semaphores\n");
      std::abort();
    }
    return made;
  }();
  return *h;
}

// Waits for a post, going on after a signal's interruption.
void take(sem_t* semaphore) {
  while (sem_wait(semaphore) != 0) {
  }
}

void* worker(void*) {
  Handoff& h = handoff();
  for (;;) {
    take(&h.toWorker);
    h.body(h.data, h.size);
    sem_post(&h.toMain);
  }
  return nullptr;
}

void startWorker() {
  static LowThread thread;
  if (!vsLowThread_start(&thread, worker, nullptr, kStackBytes)) {
    std::fprintf(stderr, "cannot start the low-stack fuzz thread\n");
    std::abort();
  }
}

}  // namespace

void vsFuzz_runOnLowStack(VsFuzzBody body, const uint8_t* data, size_t size) {
  static std::once_flag started;
  std::call_once(started, startWorker);
  Handoff& h = handoff();
  h.body = body;
  h.data = data;
  h.size = size;
  sem_post(&h.toWorker);
  take(&h.toMain);
}
