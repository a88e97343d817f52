// Run queues (see scheduler.h).
#include "vm/core/threads/scheduler.h"

#include "vm/core/memory/compiled_code.h"
#include "vm/core/memory/heap_allocators.h"
#include "vm/core/memory/write_barrier.h"
#include "vm/core/interp/interpreter.h"
#include "vm/core/model/roots.h"
#include "vm/core/model/vm_globals.h"
#include "vm/core/startup/vm_control.h"
#include "vm/core/startup/vm_flags.h"
#include "vm/core/threads/monitor_queue.h"
#include "vm/core/threads/monitors.h"
#include "vm/core/threads/reentry.h"
#include "vm/core/threads/threads.h"
#include "vm/core/threads/thread_record.h"
#include "vm/core/threads/service_calls.h"

// Scheduler state shared by every function below: the thread count, one bit per non-empty run
// queue in priorityBitmap, the priority last picked, and the slave-mode wake time kept as two
// 32-bit halves.
VS_VMBSS(SchedulerState) vsScheduler = {};

// Run queues are indexed directly by priority, so the table needs a slot for every value up to
// kMaxPriority.
static_assert(kRunQueueSlots == kMaxPriority + 1);

namespace {

ThreadRecord* record(VmRef thread) { return vsRef_as<ThreadRecord>(thread); }

// Each slot of the run-queue root array holds the head of a circular, doubly linked ring of thread
// records at that priority, or 0 when the ring is empty.
VmRef* queueSlot(int32_t priority) {
  return &vsRef_as<ObjectArray>(vsRoot(kRootRunQueues))->elements[priority];
}

// Every ring and slot store goes through vsJavaHeap_storeReference, because both the table and the
// thread records are heap objects.
void link(VmRef* slot, VmRef value) { vsJavaHeap_storeReference(slot, value); }

// A lone thread forms a ring of one that points at itself; otherwise it goes right after the head,
// so ring A,B with head A becomes A,T,B and the slot still names A. The thread must not already be
// on a run queue.
void insert(VmRef thread, int32_t priority) {
  VmRef* slot = queueSlot(priority);
  ThreadRecord* t = record(thread);
  const VmRef head = *slot;
  if (head == 0) {
    link(slot, thread);
    link(&t->queueNext, thread);
    link(&t->queuePrevious, thread);
  } else {
    ThreadRecord* h = record(head);
    const VmRef after = h->queueNext;
    link(&t->queueNext, after);
    link(&t->queuePrevious, head);
    link(&record(after)->queuePrevious, thread);
    link(&h->queueNext, thread);
  }
  vsScheduler.priorityBitmap = static_cast<uint16_t>(vsScheduler.priorityBitmap | (1u << priority));
}

// The shared ring unlink moves or clears the slot; the priority's bitmap bit is dropped only once
// the ring is empty.
void remove(VmRef thread, int32_t priority) {
  VmRef* slot = queueSlot(priority);
  vsMonitorQueue_unlink(slot, thread);
  if (*slot == 0) vsScheduler.priorityBitmap = static_cast<uint16_t>(vsScheduler.priorityBitmap & ~(1u << priority));
}

// The bitmap equals this value exactly when only the normal-priority ring holds threads, which is
// the fast path of vsScheduler_pickNext.
constexpr uint16_t kOnlyNormPriority = 1u << kNormPriority;
// Idle waits up to this long keep the time slice ticking.
constexpr uint64_t kShortIdleWaitMs = 500;
// All ones means an idle wait with no time limit.
constexpr uint64_t kWaitWithoutLimit = ~uint64_t{0};

// The earliest wake-up time of any sleeper or timed waiter: false when no
// thread has one.
bool earliestWakeTime(int64_t* earliest) {
  bool found = false;
  for (VmRef m = vsRoot(kRootMonitorSentinel); m != 0; m = vsRef_as<MonitorRecord>(m)->next) {
    const MonitorRecord* r = vsRef_as<MonitorRecord>(m);
    const VmRef head = m == vsRoot(kRootMonitorSentinel) ? r->queue : r->waitSet;
    if (head == 0) continue;
    VmRef at = head;
    do {
      const int64_t time = vsThread_wakeTime(at);
      if (time != 0 && (!found || time < *earliest)) {
        *earliest = time;
        found = true;
      }
      at = record(at)->queueNext;
    } while (at != head);
  }
  return found;
}

}  // namespace

void vsScheduler_initialize() {
  vsScheduler.threadCount = 0;
  vsScheduler.priorityBitmap = 0;
  vsScheduler.lastPriority = 0;
  vsTimeSlice_start();
}

// All run queues and reentry waiters are dropped. Clearing kRootNextThread first lets
// vsScheduler_setRunnable make the current thread the next one, so it is left as the only runnable
// thread.
void vsScheduler_exitReset() {
  vsReentry_clearWaiting();
  for (int32_t priority = kMinPriority; priority <= kMaxPriority; ++priority) *queueSlot(priority) = 0;
  vsScheduler.priorityBitmap = 0;
  vsScheduler.threadCount = 1;
  vsRoot(kRootNextThread) = 0;
  if (vsVmGlobals.currentThread != 0) vsScheduler_setRunnable(&vsVmGlobals.currentThread, 1);
}

// Returns 0 when the table of run-queue heads cannot be allocated.
int32_t vsVm_createRootArray() {
  const VmRef table = vsJavaHeap_newObjectArray(kRunQueueSlots);
  if (table == 0) return 0;
  vsRoot(kRootRunQueues) = table;
  return 1;
}

int32_t vsScheduler_createRunQueueTable() { return vsVm_createRootArray(); }

// The Java priority is clamped, so 42 becomes kMaxPriority and -3 becomes kMinPriority.
int32_t vsThread_priority(VmRef thread) {
  const int32_t p = vsRef_as<JavaThreadObject>(record(thread)->javaThread)->priority;
  return p < kMinPriority ? kMinPriority : p > kMaxPriority ? kMaxPriority : p;
}

// A non-zero flag queues the thread and makes it the next thread if none is set. A zero flag
// removes it only when queueNext is non-zero, the mark of ring membership. A removed next thread
// is replaced by its ring's new head, which may be 0.
void vsScheduler_setRunnable(const VmRef* thread, int32_t flag) {
  const VmRef t = *thread;
  const int32_t priority = vsThread_priority(t);
  if (flag != 0) {
    insert(t, priority);
    if (vsRoot(kRootNextThread) == 0) vsRoot(kRootNextThread) = t;
  } else if (record(t)->queueNext != 0) {
    remove(t, priority);
    if (vsRoot(kRootNextThread) == t) vsRoot(kRootNextThread) = *queueSlot(priority);
  }
}

// On the fast path the remembered next thread, or else the head, is returned without rotating the
// ring. Otherwise the highest set bit wins, the current thread is skipped in favour of its
// successor, and the slot rotates to the pick. For example, ring C,D at priority 7 with C current
// returns D, and D becomes the head. Returns 0 when no queue is set.
VmRef vsScheduler_pickNext(VmRef current) {
  if (vsScheduler.priorityBitmap == kOnlyNormPriority) {
    VmRef t = vsRoot(kRootNextThread);
    if (t == 0) t = *queueSlot(kNormPriority);
    vsScheduler.lastPriority = kNormPriority;
    vsRoot(kRootNextThread) = t;
    return t;
  }
  for (int32_t priority = kMaxPriority; priority >= kMinPriority; --priority) {
    if ((vsScheduler.priorityBitmap & (1u << priority)) == 0) continue;
    VmRef* slot = queueSlot(priority);
    VmRef t = *slot;
    if (t == current) t = record(t)->queueNext;
    vsScheduler.lastPriority = static_cast<uint8_t>(priority);
    link(slot, t);
    return t;
  }
  return 0;
}

// The old priority is clamped the same way, since the thread was inserted at the clamped value.
// The thread stays the next thread if it was one.
void vsScheduler_setPriority(const VmRef* thread, int32_t oldPriority) {
  ThreadRecord* t = record(*thread);
  if (t->queueNext == 0) return;
  const int32_t old = oldPriority < kMinPriority ? kMinPriority : oldPriority > kMaxPriority ? kMaxPriority : oldPriority;
  const bool next = vsRoot(kRootNextThread) == *thread;
  remove(*thread, old);
  insert(*thread, vsThread_priority(*thread));
  if (next) vsRoot(kRootNextThread) = *thread;
}

// Outside slave mode, reentry waiters are polled without waiting before expired sleepers and
// waiters are woken.
void vsScheduler_wakeExpired() {
  if (vsVmFlags().SlaveMode == 0 && vsReentry.waitingCount != 0) vsReentry_waitIdle(0);
  vsMonitor_wakeExpired(vsOs_currentTimeMillis());
}

// Waits of up to 500 ms keep the time slice running; longer ones stop it while they last.
void vsScheduler_waitFor(uint64_t milliseconds) {
  if (milliseconds <= kShortIdleWaitMs) {
    vsReentry_waitIdle(milliseconds);
    return;
  }
  vsTimeSlice_clearRunning();
  vsReentry_waitIdle(milliseconds);
  vsTimeSlice_setRunning();
}

// The wait is earliest - now + 1, so earliest 1000 at now 990 gives 11 ms, and a time already past
// gives 0. Returns false when there is nothing to wait for, or in slave mode, where the wait is
// recorded (capped at kLargestWakeTime) for the host instead.
bool vsScheduler_idleWait(bool timed, int64_t earliest) {
  uint64_t wait = kWaitWithoutLimit;
  if (timed) {
    const int64_t now = vsOs_currentTimeMillis();
    wait = earliest < now ? 0 : static_cast<uint64_t>(earliest) - static_cast<uint64_t>(now) + 1;
  } else if (vsReentry.waitingCount == 0) {
    return false;
  }
  if (vsVmFlags().SlaveMode != 0) {
    vsScheduler_setSlaveWake(wait > static_cast<uint64_t>(kLargestWakeTime) ? kLargestWakeTime : static_cast<int64_t>(wait));
    return false;
  }
  vsScheduler_waitFor(wait);
  return true;
}

// An interrupted thread gets its exception and does not sleep. high 1 and low 5 combine to
// 4294967301 ms. Only the current thread reschedules at once.
void vsScheduler_sleep(uint32_t low, uint32_t high, const VmRef* thread) {
  if (vsMonitor_takeInterrupt(thread)) return;
  vsScheduler_setRunnable(thread, 0);
  const int64_t milliseconds = static_cast<int64_t>(uint64_t{high} << 32 | low);
  vsThread_setWakeTime(*thread, vsThread_wakeTimeAfter(vsOs_currentTimeMillis(), milliseconds));
  vsMonitorQueue_append(&vsRoot_as<MonitorRecord>(kRootMonitorSentinel)->queue, *thread);
  if (*thread == vsVmGlobals.currentThread) vsScheduler_reschedule();
}

// While nothing is runnable the heap is throttled and the VM idles until a wake-up time or a
// reentry; a failed idle wait returns without a pick.
void vsScheduler_reschedule() {
  const VmRef current = vsVmGlobals.currentThread;
  vsScheduler_wakeExpired();
  VmRef t = vsScheduler_pickNext(current);
  while (t == 0) {
    vsJit_heapWords.throttled = 1;
    int64_t earliest = 0;
    const bool timed = earliestWakeTime(&earliest);
    if (!vsScheduler_idleWait(timed, earliest)) return;
    vsScheduler_wakeExpired();
    t = vsScheduler_pickNext(current);
    vsRoot(kRootNextThread) = t;
  }
  if (vsVmFlags().SlaveMode != 0) vsScheduler_setSlaveWake(0);
  // Round robin: a single normal-priority current thread hands on to its ring successor; otherwise
  // a second pick is taken, falling back to current.
  if (t != current) {
    vsRoot(kRootNextThread) = t;
  } else if (vsScheduler.priorityBitmap == kOnlyNormPriority && vsThread_priority(current) == kNormPriority) {
    vsRoot(kRootNextThread) = record(current)->queueNext;
  } else {
    const VmRef other = vsScheduler_pickNext(current);
    vsRoot(kRootNextThread) = other != 0 ? other : current;
  }
}

int64_t vsScheduler_slaveWake() {
  return static_cast<int64_t>(uint64_t{vsScheduler.slaveWakeHigh} << 32 | vsScheduler.slaveWakeLow);
}

void vsScheduler_setSlaveWake(int64_t milliseconds) {
  vsScheduler.slaveWakeLow = static_cast<uint32_t>(milliseconds);
  vsScheduler.slaveWakeHigh = static_cast<uint32_t>(static_cast<uint64_t>(milliseconds) >> 32);
}

// In slave mode, with nothing runnable and no wake time set, the largest wake time is recorded
// before leaving for the runtime. A pending wake time also leaves for the runtime.
void vsScheduler_switchAfterNative() {
  VmRef t = vsRoot(kRootNextThread);
  if (t == 0) t = vsScheduler_pickNext(vsVmGlobals.currentThread);
  if (t == 0) vsJit_heapWords.throttled = 1;
  if (vsVmFlags().SlaveMode != 0) {
    if (t == 0 && vsScheduler_slaveWake() == kSlaveNoWake) vsScheduler_setSlaveWake(kLargestWakeTime);
    if (t == 0 || vsScheduler_slaveWake() != kSlaveNoWake) vsInterpreter_exitToRuntime();
  }
  if (t == 0) t = vsScheduler_pickNext(vsVmGlobals.currentThread);
  if (t == 0) vsOs_idleForever();
  if (t != vsVmGlobals.currentThread) vsThread_switchTo(t);
}

void vsScheduler_requestYield() { __atomic_fetch_or(&vsVmGlobals.yieldWord, kYieldRequested, __ATOMIC_RELAXED); }

// Only the limit bits are replaced. The weak compare-exchange retries until it keeps a yield
// request set by another context meanwhile.
void vsScheduler_publishStackLimit(VmWord limit) {
  VmWord old = __atomic_load_n(&vsVmGlobals.yieldWord, __ATOMIC_RELAXED);
  while (!__atomic_compare_exchange_n(&vsVmGlobals.yieldWord, &old, limit | (old & kYieldRequested), true, __ATOMIC_RELAXED,
                                      __ATOMIC_RELAXED)) {
  }
}

// An exiting VM without a pending exception leaves for the runtime. The request bit is cleared
// only after any reschedule.
void vsThread_yieldEntry(const VmRef*) {
  if (vsVmState().exiting != 0 && !vsException_isPending()) vsInterpreter_exitToRuntime();
  if (vsScheduler_isSwitchDisabled() == 0) vsScheduler_reschedule();
  __atomic_fetch_and(&vsVmGlobals.yieldWord, ~kYieldRequested, __ATOMIC_RELAXED);
}
