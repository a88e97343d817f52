// Creation and start of green threads (see threads.h).
#include "vm/core/threads/threads.h"

#include "vm/core/interp/interpreter.h"
#include "vm/core/interp/vm_errors.h"
#include "vm/core/memory/heap_allocators.h"
#include "vm/core/memory/write_barrier.h"
#include "vm/core/model/class_access.h"
#include "vm/core/model/handles.h"
#include "vm/core/model/method_lookup.h"
#include "vm/core/model/object_helpers.h"
#include "vm/core/model/well_known_symbols.h"
#include "vm/core/model/roots.h"
#include "vm/core/model/vm_globals.h"
#include "vm/core/startup/vm_control.h"
#include "vm/core/startup/vm_flags.h"
#include "vm/core/threads/scheduler.h"
#include "vm/core/threads/service_calls.h"
#include "vm/core/threads/stack_growth.h"
#include "vm/core/threads/thread_record.h"
#include "vm/core/threads/waiting_records.h"

namespace {

ThreadRecord* record(VmRef thread) { return vsRef_as<ThreadRecord>(thread); }

}  // namespace

// Clears the current thread and the yield word. The yield word is written with an atomic store,
// but relaxed order gives it no ordering against the plain store before it.
void vsThread_reset() {
  vsVmGlobals.currentThread = 0;
  __atomic_store_n(&vsVmGlobals.yieldWord, VmWord{0}, __ATOMIC_RELAXED);
}

// The new record sits in a handle while createStack allocates the chunk. createStack gets the
// handle's slot, not a copy, so it reads the record from that slot after allocating. The result is
// 0 when the record or the chunk cannot be had.
VmRef vsThread_new(const VmRef* javaThread) {
  VmHandle thread;
  vsHandle_push(&thread, vsJavaHeap_newThreadRecord());
  VmRef result = 0;
  if (thread.object != 0) {
    vsJavaHeap_storeReference(&record(thread.object)->javaThread, *javaThread);
    if (vsThread_createStack(&thread.object) != 0) result = thread.object;
  }
  vsHandle_close(&thread);
  return result;
}

// Returns 1 or 0. The chunk has StackSize bytes, and the limit is StackPadding bytes above the
// chunk's address: with the chunk at 0x1000 and a padding of 64, the limit is 0x1040. The first
// frames start one word below the base.
int32_t vsThread_createStack(const VmRef* thread) {
  const VmRef chunk = vsJavaHeap_newStackChunk(static_cast<uint32_t>(vsVmFlags().StackSize));
  if (chunk == 0) return 0;
  // The record is taken from *thread only after the chunk's allocation, so it uses whatever the
  // slot holds at that point.
  ThreadRecord* t = record(*thread);
  vsJavaHeap_storeReference(&vsRef_as<StackChunk>(chunk)->owner, *thread);
  vsJavaHeap_storeReference(&t->stackChunk, chunk);
  t->stackLimit = chunk + static_cast<uint32_t>(vsVmFlags().StackPadding);
  t->stackPointer = vsThreadStack_initFirstFrames(vsThread_stackBase(*thread) - 4);
  return 1;
}

// Room for one waiting record must be had before the stack is built. If either step fails, the
// result is 0.
int32_t vsThread_createMain(const VmRef* thread) {
  if (vsReentry_resizeWaitingRecords(1) == 0) return 0;
  return vsThread_createStack(thread);
}

// While the image is being built, no waiting records are resized, no ticks start and startPending
// is kept. Otherwise ticks start once a second thread is counted. The thread goes onto the front
// of the thread list: it first links to the old head, then becomes the root.
void vsThread_start(const VmRef* thread) {
  const bool building = vsVmState().buildingImage != 0;
  // When the waiting records cannot grow, the function returns before anything is counted, queued
  // or linked.
  if (!building && vsReentry_resizeWaitingRecords(vsScheduler.threadCount + 1) == 0) return;
  ++vsScheduler.threadCount;
  if (!building && vsScheduler.threadCount > 1) vsTimeSlice_startTicks();
  vsScheduler_setRunnable(thread, 1);
  ThreadRecord* t = record(*thread);
  vsJavaHeap_storeReference(&t->threadListNext, vsRoot(kRootThreadList));
  vsRoot(kRootThreadList) = *thread;
  if (!building) vsRef_as<JavaThreadObject>(t->javaThread)->startPending = 0;
}

// The Java thread's run method with a void signature becomes a pending call with one argument
// slot, which holds the Java thread itself. If the call cannot be allocated, the thread is neither
// queued nor started.
void vsThread_startJavaThread(const VmRef* thread) {
  const VmRef javaThread = record(*thread)->javaThread;
  VmHandle run;
  vsHandle_push(&run, vsClass_findMethod(vsObject_class(javaThread), vsWellKnown_symbol(kSymRun),
                                         vsWellKnown_symbol(kSymSignatureVoid)));
  if (run.object == 0) vsVm_fatalErrorCode(kFatalNoRunMethod);
  VmHandle call;
  vsHandle_push(&call, vsJavaHeap_newPendingCall(&run.object, 1));
  if (call.object != 0) {
    // The Java thread is read again from the record, after the allocation, rather than from the
    // local read earlier.
    vsArgumentBlock_setReference(vsRef_as<ArgumentBlock>(call.object), 0, record(*thread)->javaThread);
    vsThread_appendPendingCall(thread, &call.object);
    vsThread_start(thread);
  }
  vsHandle_close(&run);
}

// The outgoing thread keeps its pending exception in deferredException, and the incoming thread's
// exception becomes the pending one. The incoming thread's stack limit is then published to the
// scheduler.
void vsThread_switchTo(VmRef thread) {
  if (ThreadRecord* old = record(vsVmGlobals.currentThread)) vsJavaHeap_storeReference(&old->deferredException, vsPendingException());
  vsVmGlobals.currentThread = thread;
  ThreadRecord* t = record(thread);
  vsPendingException() = t->deferredException;
  // The field is cleared so the exception is held only by the pending-exception slot while the
  // thread runs.
  t->deferredException = 0;
  vsScheduler_publishStackLimit(t->stackLimit);
}

// The subtraction is unsigned, so an address below the chunk wraps to a large value and fails the
// test. The bound is the length plus the head bytes, rounded up to a multiple of 4. With length
// 4094 and head bytes H that are a multiple of 4, the bound is 4096 + H.
bool vsStackChunk_contains(VmRef chunk, VmWord address) {
  return address - chunk < ((vsRef_as<StackChunk>(chunk)->length + kStackChunkHeadBytes + 3) & ~3u);
}

// Walks the ref1 links to the null end and stores the call there, so pending calls keep the order
// in which they were appended.
void vsThread_appendPendingCall(const VmRef* thread, const VmRef* call) {
  VmRef* slot = &record(*thread)->pendingCalls;
  while (*slot != 0) slot = &vsRef_as<ArgumentBlock>(*slot)->ref1;
  vsJavaHeap_storeReference(slot, *call);
}

// A thread counts as alive only when it has a record, has not finished and its start is no longer
// pending; vsThread_start clears that last flag.
bool vsThread_isAliveTest(VmRef javaThread) {
  const JavaThreadObject* j = vsRef_as<JavaThreadObject>(javaThread);
  return j->threadRecord != 0 && j->finished == 0 && j->startPending == 0;
}
