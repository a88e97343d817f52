// Kernel-object handles (see kernel_object.h).
#include "ce/core/kernel_object.h"

#include <pthread.h>
#include <time.h>

#include <atomic>

#include "ce/core/event.h"
#include "ce/core/mutex.h"
#include "ce/core/process_handle.h"
#include "ce/core/thread.h"

namespace {

// Indexed by a kind's number. Index 0 has no kind, and the array is sized 7 so kinds 1 to 6 fit.
// Each slot is atomic, so a module can register a closer while CloseHandle reads the slots, with
// no kernel lock.
std::atomic<BOOL (*)(HANDLE)> gClosers[kKernelObjectKinds];

pthread_mutex_t gKernelLock = PTHREAD_MUTEX_INITIALIZER;
// Not statically initialized, because it needs the monotonic clock attribute. vsCeKernel_lock
// makes it before any wait can use it.
pthread_cond_t gKernelChanged;

}  // namespace

void vsCeKernel_lock() {
  // The condition is made at the first lock. A function-local static's
  // guard wakes its waiters only when there were some; pthread_once wakes
  // them always, a system call in every process.
  [[maybe_unused]] static const bool made = (vsCeKernel_initCondition(&gKernelChanged), true);
  pthread_mutex_lock(&gKernelLock);
}

void vsCeKernel_unlock() { pthread_mutex_unlock(&gKernelLock); }

void vsCeKernel_broadcast() { pthread_cond_broadcast(&gKernelChanged); }

// The shared condition, woken by every broadcast.
bool vsCeKernel_block(const timespec* deadline) { return vsCeKernel_blockOn(&gKernelChanged, deadline); }

void vsCeKernel_initCondition(pthread_cond_t* condition) {
  pthread_condattr_t attr;
  pthread_condattr_init(&attr);
  pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
  pthread_cond_init(condition, &attr);
  pthread_condattr_destroy(&attr);
}

// Call this with the kernel lock held. The wait releases the lock and takes it back before
// returning.
bool vsCeKernel_blockOn(pthread_cond_t* condition, const timespec* deadline) {
  if (deadline == nullptr) {
    pthread_cond_wait(condition, &gKernelLock);
    return true;
  }
  // The wait's result is not used. Instead the clock is read again, so a broadcast or early wake
  // before the deadline returns true, and false comes only once the deadline is reached.
  pthread_cond_timedwait(condition, &gKernelLock, deadline);
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec < deadline->tv_sec ||
         (now.tv_sec == deadline->tv_sec && now.tv_nsec < deadline->tv_nsec);
}

// For 2500 ms from a reading of 10 s and 700,000,000 ns, this adds 2 s and 500,000,000 ns. That
// gives 1,200,000,000 ns, which carries to 13 s and 200,000,000 ns.
timespec vsCeKernel_deadline(DWORD milliseconds) {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  t.tv_sec += static_cast<time_t>(milliseconds / 1000);
  t.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
  if (t.tv_nsec >= 1000000000L) {
    t.tv_sec += 1;
    t.tv_nsec -= 1000000000L;
  }
  return t;
}

// A handle counts only if it is neither null nor INVALID_HANDLE_VALUE, its header carries the
// magic word, and its kind matches.
KernelObject* vsCeObject_get(HANDLE handle, KernelObjectKind kind) {
  auto* object = static_cast<KernelObject*>(handle);
  if (object == nullptr || handle == INVALID_HANDLE_VALUE || object->magic != kKernelObjectMagic ||
      object->kind != kind)
    return nullptr;
  return object;
}

void vsCeObject_setCloser(KernelObjectKind kind, BOOL (*close)(HANDLE handle)) {
  gClosers[static_cast<uint32_t>(kind)].store(close);
}

// The four built-in kinds are tried first through their own close functions. Only after them come
// the registered closers, in kind order.
BOOL CloseHandle(HANDLE handle) {
  if (vsCeObject_get(handle, KernelObjectKind::Event) != nullptr)
    return vsCeEvent_close(handle);
  if (vsCeObject_get(handle, KernelObjectKind::Thread) != nullptr)
    return vsCeThread_close(handle);
  if (vsCeObject_get(handle, KernelObjectKind::Mutex) != nullptr)
    return vsCeMutex_close(handle);
  if (vsCeObject_get(handle, KernelObjectKind::Process) != nullptr)
    return vsCeProcess_close(handle);
  for (uint32_t kind = 0; kind < kKernelObjectKinds; ++kind) {
    BOOL (*close)(HANDLE) = gClosers[kind].load();
    if (close != nullptr && vsCeObject_get(handle, static_cast<KernelObjectKind>(kind)) != nullptr)
      return close(handle);
  }
  return FALSE;
}
