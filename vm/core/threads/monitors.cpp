// Monitor enter and exit, notify and the monitor list (see monitors.h).
#include "vm/core/threads/monitors.h"

#include "vm/core/interp/exceptions.h"
#include "vm/core/interp/vm_errors.h"
#include "vm/core/memory/heap_allocators.h"
#include "vm/core/memory/write_barrier.h"
#include "vm/core/model/handles.h"
#include "vm/core/model/roots.h"
#include "vm/core/model/vm_globals.h"
#include "vm/core/threads/monitor_queue.h"
#include "vm/core/threads/scheduler.h"
#include "vm/core/threads/stack_growth.h"
#include "vm/core/threads/thread_record.h"
#include "vm/core/memory/hash_generator.h"
#include "vm/core/threads/service_calls.h"

namespace {

// The class raised when a waiting or blocked thread is interrupted.
constexpr const char* kInterruptedClass = "java/lang/InterruptedException";
// The hash bits of a near record's hash-and-lock word.
constexpr uint32_t kIdentityHashMask = ~0u >> 2;

ThreadRecord* threadRecord(VmRef thread) { return vsRef_as<ThreadRecord>(thread); }
MonitorRecord* monitorRecord(VmRef monitor) { return vsRef_as<MonitorRecord>(monitor); }

// Every reference goes through the heap's store; plain words such as hashAndLock and the zeroed
// fields are assigned directly.
void store(VmRef* slot, VmRef value) { vsJavaHeap_storeReference(slot, value); }

// The lock record at the thread's saved offset from its stack base.
LockRecord* recordAtOffset(VmRef thread) {
  // An offset rather than a pointer is saved, because the stack can move.
  return vsWord_toPointer<LockRecord>(vsThread_stackBase(thread) + threadRecord(thread)->lockRecordOffset);
}

// The header word points either at the object's near record or, while the object is locked, at a
// lock record's nearCopy.
VmWord headerWord(VmRef object) { return vsRef_as<ObjectHeader>(object)->near.raw; }

// Undoes &record->nearCopy to get from the header word back to the owning record.
LockRecord* recordOfNearCopy(VmWord nearCopy) {
  return vsWord_toPointer<LockRecord>(nearCopy - kLockRecordNearCopyOffset);
}

// The record takes the object's free lock: the near record's words are
// copied with state 1 and the header points at the copy.
void take(LockRecord* r, VmRef thread, VmRef object) {
  const VmWord near = headerWord(object);
  const ObjectNear* n = vsWord_toPointer<ObjectNear>(near);
  store(&r->nearCopy.classRecord.raw, n->classRecord.raw);
  store(&r->nearCopy.classInfo.raw, n->classInfo.raw);
  // The copy keeps the hash bits, so the hash can still be read while the object is locked.
  r->nearCopy.hashAndLock = n->hashAndLock;
  vsMonitorWord_setState(&r->nearCopy.hashAndLock, kLockOwned);
  store(&r->owner, thread);
  store(&r->savedNear, near);
  r->monitor = 0;
  store(&r->object, object);
  // The header is switched last, after the copy is complete; savedNear keeps the old word for the
  // release to restore.
  store(&vsRef_as<ObjectHeader>(object)->near.raw, vsRef_of(&r->nearCopy));
}

// The owner's record names the monitor while threads queue to take the lock.
void setContended(LockRecord* owner, VmRef monitor) {
  // A record that names a monitor is refused by vsMonitor_tryRelease, so vsMonitor_release hands
  // the lock to the queue.
  store(&owner->monitor, monitor);
  vsMonitorWord_setState(&owner->nearCopy.hashAndLock, kLockContended);
}

void unlinkWhenIdle(VmRef monitor) {
  const MonitorRecord* m = monitorRecord(monitor);
  // Only a monitor with no thread queued or waiting is taken off the list.
  if (m->queue == 0 && m->waitSet == 0) vsMonitor_unlink(&monitor);
}

int32_t illegalMonitorState(int32_t code) {
  // Raises the exception and returns 0, so callers can return it as their failure result.
  vsException_raiseWithCode(kIllegalMonitorStateClass, code);
  return 0;
}

// Takes the thread off its run queue, sets its wake-up time (timeout above
// 0: now + timeout; else none) and puts it at the end of the queue.
void queueBlocked(const VmRef* thread, VmRef* queue, int64_t timeout) {
  vsScheduler_setRunnable(thread, 0);
  // A wake time of 0 means no time-out. vsThread_wakeTimeAfter never returns 0, so a timed block
  // is always told apart.
  vsThread_setWakeTime(*thread, timeout > 0 ? vsThread_wakeTimeAfter(vsOs_currentTimeMillis(), timeout) : 0);
  vsMonitorQueue_append(queue, *thread);
}

// The object's monitor record, made and linked when it has none.
VmRef findOrCreate(const VmRef* object) {
  const VmRef found = vsMonitor_find(object);
  if (found != 0) return found;
  VmHandle monitor;
  // The handle holds the new record while its object is set and it is linked. If allocation fails,
  // 0 is returned and nothing is linked.
  vsHandle_push(&monitor, vsJavaHeap_newMonitorRecord());
  if (monitor.object != 0) {
    store(&monitorRecord(monitor.object)->object, *object);
    vsMonitor_link(&monitor.object);
  }
  const VmRef result = monitor.object;
  vsHandle_close(&monitor);
  return result;
}

// The lock of `object` is held through another thread's record: the thread
// queues behind it.
int32_t contend(const VmRef* thread, LockRecord* record, const VmRef* object) {
  // Only the object word of a record that has not taken its lock was
  // written: the rest are old stack words. The allocation below may collect,
  // and a stale 1 in the saved-near word would read as a record the
  // collection prepared, its other words as references.
  record->savedNear = 0;
  // Offsets survive a move of the stack that the allocation may cause.
  const uint32_t offset = vsRef_of(record) - vsThread_stackBase(*thread);
  // findOrCreate may allocate and move the stack, so the record is found again from its offset.
  const VmRef monitor = findOrCreate(object);
  if (monitor == 0) return 0;
  record = vsWord_toPointer<LockRecord>(vsThread_stackBase(*thread) + offset);
  // Saved so that the unlock that pops this thread can find this record through recordAtOffset and
  // take the lock into it.
  threadRecord(*thread)->lockRecordOffset = offset;
  // The record holds nothing while it is queued; vsMonitor_unlock's take fills it in.
  record->object = 0;
  setContended(recordOfNearCopy(headerWord(*object)), monitor);
  // No time-out: the thread stays queued until an unlock hands it the lock.
  vsMonitor_timedBlock(thread, &monitorRecord(monitor)->queue, 0);
  return 1;
}

// Takes every thread of the queue whose wake-up time has come off it and
// wakes it.
void wakeDue(const VmRef* monitor, bool sentinel, int64_t now) {
  // Each pass scans the circular queue from its head for the first thread whose time has come,
  // then unlinks and wakes it and starts again from the new head. It ends when a full lap finds
  // none. The sentinel's queue is scanned; for other monitors the wait set is scanned.
  for (;;) {
    MonitorRecord* m = monitorRecord(*monitor);
    VmRef* queue = sentinel ? &m->queue : &m->waitSet;
    const VmRef head = *queue;
    if (head == 0) return;
    VmRef due = 0;
    VmRef at = head;
    do {
      const int64_t time = vsThread_wakeTime(at);
      if (time != 0 && time <= now) due = at;
      at = threadRecord(at)->queueNext;
    } while (due == 0 && at != head);
    if (due == 0) return;
    vsMonitorQueue_unlink(queue, due);
    vsThread_setWakeTime(due, 0);
    // For a real monitor, waking retakes the lock, which may queue the thread again on that
    // monitor.
    vsMonitor_wake(&due, monitor);
  }
}

}  // namespace

int32_t vsMonitor_createSentinel() {
  // The sentinel heads the monitor list and is kept as a root; 0 means allocation failed.
  const VmRef sentinel = vsJavaHeap_newMonitorRecord();
  if (sentinel == 0) return 0;
  vsRoot(kRootMonitorSentinel) = sentinel;
  return 1;
}

VmRef vsMonitor_find(const VmRef* object) {
  const VmRef sentinel = vsRoot(kRootMonitorSentinel);
  // With no sentinel or a null object nothing is found. Otherwise the list is searched linearly
  // after the sentinel.
  if (sentinel == 0 || *object == 0) return 0;
  for (VmRef m = monitorRecord(sentinel)->next; m != 0; m = monitorRecord(m)->next)
    if (monitorRecord(m)->object == *object) return m;
  return 0;
}

// Adds the monitor at the front, right after the sentinel; the sentinel must exist.
void vsMonitor_link(const VmRef* monitor) {
  MonitorRecord* sentinel = vsRoot_as<MonitorRecord>(kRootMonitorSentinel);
  store(&monitorRecord(*monitor)->next, sentinel->next);
  store(&sentinel->next, *monitor);
}

// Finds the monitor's predecessor and splices the monitor out, clearing its next. The sentinel, or
// a monitor not on the list, is left alone.
void vsMonitor_unlink(const VmRef* monitor) {
  const VmRef sentinel = vsRoot(kRootMonitorSentinel);
  if (sentinel == 0 || *monitor == sentinel) return;
  for (VmRef at = sentinel; at != 0; at = monitorRecord(at)->next) {
    MonitorRecord* m = monitorRecord(at);
    if (m->next == *monitor) {
      store(&m->next, monitorRecord(*monitor)->next);
      monitorRecord(*monitor)->next = 0;
      return;
    }
  }
}

uint32_t vsMonitor_lockState(VmRef object) {
  // The state is read from the hashAndLock word of whatever the header points at: the near record,
  // or a record's nearCopy.
  return vsMonitorWord_state(vsWord_toPointer<ObjectNear>(headerWord(object))->hashAndLock);
}

LockRecord* vsMonitor_ownerRecord(VmRef object) {
  if (vsMonitor_lockState(object) == kLockUnlocked) return nullptr;
  return recordOfNearCopy(headerWord(object));
}

bool vsMonitor_isOwner(const VmRef* object, const VmRef* thread) {
  const LockRecord* owner = vsMonitor_ownerRecord(*object);
  return owner != nullptr && owner->owner == *thread;
}

// A free lock is taken into the record. When the thread already owns the lock, savedNear = 0 marks
// a recursive entry. Any other owner, or a null object, gives 0.
int32_t vsMonitor_tryLock(VmRef thread, LockRecord* record) {
  const VmRef object = record->object;
  if (object == 0) return 0;
  if (vsMonitor_lockState(object) == kLockUnlocked) {
    take(record, thread, object);
  } else if (vsMonitor_isOwner(&object, &thread)) {
    record->savedNear = 0;
  } else {
    return 0;
  }
  return 1;
}

int32_t vsMonitor_lock(const VmRef* thread, LockRecord* record) {
  if (vsMonitor_tryLock(*thread, record) != 0) return 1;
  if (record->object == 0) {
    vsException_raise(kNullPointerClass, nullptr);
    return 0;
  }
  VmHandle object;
  // The handle keeps the object reachable across contend's allocation.
  vsHandle_push(&object, record->object);
  const int32_t result = contend(thread, record, &object.object);
  vsHandle_close(&object);
  return result;
}

// Runs once the header is restored. It hands the lock to the first queued thread by making it
// runnable and taking the lock into its saved record. If others still queue, that record is marked
// contended in turn. A monitor whose object is still locked raises IllegalMonitorState.
int32_t vsMonitor_unlock(LockRecord* record) {
  const VmRef monitor = record->monitor;
  if (monitor == 0) return 1;
  MonitorRecord* m = monitorRecord(monitor);
  const VmRef object = m->object;
  if (object == 0 || vsMonitor_lockState(object) != kLockUnlocked) return illegalMonitorState(0);
  const VmRef waiter = vsMonitorQueue_pop(&m->queue);
  if (waiter != 0) {
    vsScheduler_setRunnable(&waiter, 1);
    LockRecord* next = recordAtOffset(waiter);
    take(next, waiter, object);
    if (m->queue != 0) setContended(next, monitor);
  }
  unlinkWhenIdle(monitor);
  return 1;
}

int32_t vsMonitor_tryRelease(LockRecord* record) {
  const VmRef object = record->object;
  if (object == 0) return 0;
  // savedNear 0 marks the record as a recursive entry.
  if (record->savedNear == 0) {
    // A recursive entry: the outer record keeps the lock.
    if (vsMonitor_lockState(object) == kLockUnlocked) return 0;
  } else {
    // Only an uncontended record whose copy the header still points at restores the header here.
    if (record->monitor != 0 || headerWord(object) != vsRef_of(&record->nearCopy)) return 0;
    store(&vsRef_as<ObjectHeader>(object)->near.raw, record->savedNear);
  }
  record->object = 0;
  return 1;
}

int32_t vsMonitor_release(LockRecord* record) {
  if (vsMonitor_tryRelease(record) != 0) return 1;
  // What is left: a contended lock to hand over, or a record that holds none.
  const VmRef object = record->object;
  // Reached only when tryRelease refused. Anything but a contended lock whose copy is current
  // raises IllegalMonitorState, including a recursive entry on an unlocked object.
  if (object == 0 || record->savedNear == 0 || headerWord(object) != vsRef_of(&record->nearCopy))
    return illegalMonitorState(0);
  store(&vsRef_as<ObjectHeader>(object)->near.raw, record->savedNear);
  record->object = 0;
  return vsMonitor_unlock(record);
}

// A record with no object or with savedNear 0 is left unchanged and counts as success.
int32_t vsMonitor_releaseUnwinding(LockRecord* record) {
  if (record->object == 0 || record->savedNear == 0) return 1;
  return vsMonitor_release(record);
}

int32_t vsMonitor_notify(const VmRef* object, int32_t all, const VmRef* thread) {
  // The caller must own the lock; notify and notifyAll report different error codes.
  if (!vsMonitor_isOwner(object, thread))
    return illegalMonitorState(all != 0 ? kErrNotifyAllNotOwner : kErrNotifyNotOwner);
  VmHandle monitor;
  vsHandle_push(&monitor, vsMonitor_find(object));
  int32_t result = 1;
  if (monitor.object != 0) {
    VmHandle waiter;
    // The handle keeps each popped waiter reachable while it is woken.
    vsHandle_pushEmpty(&waiter);
    bool woken = false;
    // One waiter is woken, or all of them; a wake that fails stops the loop with result 0.
    while (result != 0 && (all != 0 || !woken)) {
      waiter.object = vsMonitorQueue_pop(&monitorRecord(monitor.object)->waitSet);
      if (waiter.object == 0) break;
      result = vsMonitor_wake(&waiter.object, &monitor.object);
      woken = true;
    }
    unlinkWhenIdle(monitor.object);
  }
  vsHandle_close(&monitor);
  return result;
}

int32_t vsMonitor_wake(const VmRef* thread, const VmRef* monitor) {
  vsScheduler_setRunnable(thread, 1);
  // The sentinel only makes the thread runnable. Otherwise the thread's saved record is pointed at
  // the monitor's object and the lock retried. While the notifier still holds it, the thread
  // queues behind it through contend.
  if (*monitor == vsRoot(kRootMonitorSentinel)) return 1;
  LockRecord* record = recordAtOffset(*thread);
  store(&record->object, monitorRecord(*monitor)->object);
  return vsMonitor_lock(thread, record);
}

int64_t vsThread_wakeTime(VmRef thread) {
  const ThreadRecord* t = threadRecord(thread);
  // The wake time is stored as two 32-bit halves.
  return static_cast<int64_t>(uint64_t{t->wakeTimeHigh} << 32 | t->wakeTimeLow);
}

void vsThread_setWakeTime(VmRef thread, int64_t time) {
  ThreadRecord* t = threadRecord(thread);
  t->wakeTimeLow = static_cast<uint32_t>(time);
  t->wakeTimeHigh = static_cast<uint32_t>(static_cast<uint64_t>(time) >> 32);
}

int64_t vsThread_wakeTimeAfter(int64_t now, int64_t milliseconds) {
  // The sum is clamped to kLargestWakeTime instead of overflowing. The test is written as a
  // subtraction so it cannot overflow itself, and 0 becomes 1, since 0 means no time-out.
  const int64_t time = milliseconds > kLargestWakeTime - now ? kLargestWakeTime : now + milliseconds;
  return time == 0 ? 1 : time;
}

void vsMonitor_timedBlock(const VmRef* thread, VmRef* queue, int64_t timeout) {
  queueBlocked(thread, queue, timeout);
  // Only the running thread rescheduled; another thread is just queued.
  if (*thread == vsVmGlobals.currentThread) vsScheduler_reschedule();
}

bool vsMonitor_takeInterrupt(const VmRef* thread) {
  ThreadRecord* t = threadRecord(*thread);
  if ((t->flags & kThreadInterruptedFlag) == 0) return false;
  // The flag is cleared before throwing, so each interrupt is taken once.
  t->flags &= ~kThreadInterruptedFlag;
  vsMonitor_throwInterrupted(thread);
  return true;
}

int32_t vsMonitor_wait(const VmRef* object, uint32_t timeoutLow, uint32_t timeoutHigh, const VmRef* thread) {
  if (!vsMonitor_isOwner(object, thread)) return illegalMonitorState(kErrWaitNotOwner);
  // A pending interrupt ends the wait before the lock is released.
  if (vsMonitor_takeInterrupt(thread)) return 0;
  VmHandle monitor;
  vsHandle_push(&monitor, findOrCreate(object));
  int32_t result = 0;
  if (monitor.object != 0) {
    LockRecord* owner = vsMonitor_ownerRecord(*object);
    // Saved so that vsMonitor_wake finds the owner record and retakes the lock into the same
    // record.
    threadRecord(*thread)->lockRecordOffset = vsRef_of(owner) - vsThread_stackBase(*thread);
    const int64_t timeout = static_cast<int64_t>(uint64_t{timeoutHigh} << 32 | timeoutLow);
    // In the wait set before the release, so that the release keeps the
    // record linked; the reschedule after it, since its idle wait may end
    // the time-out and this thread must then find the lock free to retake.
    queueBlocked(thread, &monitorRecord(monitor.object)->waitSet, timeout);
    result = vsMonitor_release(owner);
    if (*thread == vsVmGlobals.currentThread) vsScheduler_reschedule();
  }
  vsHandle_close(&monitor);
  return result;
}

void vsMonitor_throwInterrupted(const VmRef* thread) {
  if (*thread == vsVmGlobals.currentThread) {
    vsException_raise(kInterruptedClass, nullptr);
    return;
  }
  VmHandle target;
  vsHandle_push(&target, *thread);
  // For another thread, the exception is built with the pending slot cleared and stored as that
  // thread's deferred exception. The current thread's pending exception is then put back.
  const VmWord before = vsPendingException();
  vsPendingException() = 0;
  vsException_raise(kInterruptedClass, nullptr);
  store(&threadRecord(target.object)->deferredException, vsPendingException());
  vsPendingException() = before;
  vsHandle_close(&target);
}

void vsMonitor_interrupt(const VmRef* thread) {
  VmHandle monitor;
  vsHandle_push(&monitor, vsRoot(kRootMonitorSentinel));
  // Searches the sentinel's queue and each monitor's wait set. The first one holding the thread
  // gets it removed, its wake time cleared and it woken, a waiter retaking its lock. If none holds
  // it, the flag is set for the next wait to take.
  for (; monitor.object != 0; monitor.object = monitorRecord(monitor.object)->next) {
    const bool sentinel = monitor.object == vsRoot(kRootMonitorSentinel);
    VmRef* queue = sentinel ? &monitorRecord(monitor.object)->queue : &monitorRecord(monitor.object)->waitSet;
    if (vsMonitorQueue_remove(queue, *thread) == 0) continue;
    vsMonitor_throwInterrupted(thread);
    vsThread_setWakeTime(*thread, 0);
    vsMonitor_wake(thread, &monitor.object);
    if (!sentinel) unlinkWhenIdle(monitor.object);
    vsHandle_close(&monitor);
    return;
  }
  vsHandle_close(&monitor);
  threadRecord(*thread)->flags |= kThreadInterruptedFlag;
}

void vsMonitor_wakeExpired(int64_t now) {
  VmHandle monitor;
  vsHandle_push(&monitor, vsRoot(kRootMonitorSentinel));
  VmHandle next;
  vsHandle_pushEmpty(&next);
  while (monitor.object != 0) {
    const bool sentinel = monitor.object == vsRoot(kRootMonitorSentinel);
    wakeDue(&monitor.object, sentinel, now);
    // next is read before unlinkWhenIdle, which clears the monitor's next.
    next.object = monitorRecord(monitor.object)->next;
    if (!sentinel) unlinkWhenIdle(monitor.object);
    monitor.object = next.object;
  }
  vsHandle_close(&monitor);
}

int32_t vsMonitor_ensureHash(const VmRef* object) {
  const ObjectNear* near = vsWord_toPointer<ObjectNear>(headerWord(*object));
  const uint32_t existing = vsMonitorWord_count(near->hashAndLock);
  // A nonzero hash count is an existing hash.
  if (existing != 0) return static_cast<int32_t>(existing);
  VmHandle cls;
  vsHandle_push(&cls, near->classRecord.raw);
  // A new near record is allocated for the hash; the handle keeps the class reachable across the
  // allocation.
  const VmRef own = vsJavaHeap_newInstanceOfSize(&cls.object, sizeof(ObjectNear));
  vsHandle_close(&cls);
  if (own == 0) return 0;
  uint32_t hash = 0;
  while (hash == 0) hash = vsMonitor_nextHash() & kIdentityHashMask;
  vsMonitorWord_setCount(&vsRef_as<ObjectNear>(own)->hashAndLock, hash);
  if (vsMonitor_lockState(*object) == kLockUnlocked) {
    store(&vsRef_as<ObjectHeader>(*object)->near.raw, own);
  } else {
    // For a locked object, savedNear is replaced so the release restores the hashed record, and
    // the copy gets the hash so it can be read while the lock is held.
    LockRecord* owner = vsMonitor_ownerRecord(*object);
    store(&owner->savedNear, own);
    vsMonitorWord_setCount(&owner->nearCopy.hashAndLock, hash);
  }
  return static_cast<int32_t>(hash);
}
