// Where compiled code and the interpreter loop meet (see compiled_calls.h).
#include "vm/core/interp/compiled_calls.h"

#include <cstddef>
#include <cstring>

#include "vm/core/interp/exceptions.h"
#include "vm/core/interp/interpreter_frames.h"
#include "vm/core/interp/vm_errors.h"
#include "vm/core/memory/heap_allocators.h"
#include "vm/core/memory/write_barrier.h"
#include "vm/core/model/handles.h"
#include "vm/core/model/roots.h"
#include "vm/core/model/vm_globals.h"
#include "vm/core/threads/monitors.h"
#include "vm/core/threads/stack_growth.h"
#include "vm/core/threads/thread_record.h"

static_assert(offsetof(VmGlobals, currentThread) == VS_GLOBALS_CURRENT_THREAD);
static_assert(offsetof(VmGlobals, pendingException) == VS_GLOBALS_PENDING_EXCEPTION);
static_assert(offsetof(ThreadRecord, savedLocals) == VS_THREAD_SAVED_LOCALS);
static_assert(offsetof(ThreadRecord, savedFramePointer) == VS_THREAD_SAVED_FRAME_POINTER);
static_assert(offsetof(ThreadRecord, resultLow) == VS_THREAD_RESULT_LOW);
static_assert(offsetof(ThreadRecord, resultHigh) == VS_THREAD_RESULT_HIGH);
static_assert(offsetof(ThreadRecord, interpreterReference17) == VS_THREAD_REFERENCE_RESULT);
static_assert(offsetof(ThreadRecord, compiledTransition) == VS_THREAD_COMPILED_TRANSITION);
static_assert(offsetof(ThreadRecord, pendingCalls) == VS_THREAD_PENDING_CALLS);
static_assert(kRootNextThread * sizeof(VmRef) == VS_ROOT_NEXT_THREAD);
static_assert(offsetof(CompiledState, target) == VS_STATE_TARGET &&
              offsetof(CompiledState, r0) == VS_STATE_R0 && offsetof(CompiledState, r1) == VS_STATE_R1 &&
              offsetof(CompiledState, r2) == VS_STATE_R2 && offsetof(CompiledState, r6) == VS_STATE_R6 &&
              offsetof(CompiledState, r11) == VS_STATE_R11 && offsetof(CompiledState, lr) == VS_STATE_LR &&
              offsetof(CompiledState, nativeSp) == VS_STATE_NATIVE_SP &&
              offsetof(CompiledState, exit) == VS_STATE_EXIT);

extern "C" {

VS_VMBSS(CompiledState) vsCompiledState{};

namespace {

ThreadRecord* current() { return vsWord_toPointer<ThreadRecord>(vsVmGlobals.currentThread); }

// The lock record of a synchronized method's compiled frame.
LockRecord* methodRecord(const ThreadRecord* t) {
  return vsWord_toPointer<LockRecord>(vsFrame_lockRecordAddress(t->savedFramePointer, 0));
}

}  // namespace

uint32_t vsCompiled_afterGlue(uint32_t r0, uint32_t r1, uint32_t kind) {
  ThreadRecord* t = current();
  if (kind == VS_GLUE_OBJECT) {
    vsJavaHeap_storeReference(&t->interpreterReference17, r0);
    t->resultLow = 0;
  } else {
    t->interpreterReference17 = 0;
    t->resultLow = r0;
    t->resultHigh = r1;
  }
  const VmWord continuation = vsWord_toPointer<VmWord>(t->compiledTransition)[1];
  return vsVmGlobals.pendingException == 0 && t->pendingCalls == 0 &&
                 vsRoot(kRootNextThread) == vsVmGlobals.currentThread &&
                 vsWord_toPointer<VmWord>(continuation)[-1] != 0
             ? 1
             : 0;
}

void vsCompiled_monitorEnter(VmWord* threadSlot, VmRef object) {
  VmHandle thread;
  vsHandle_push(&thread, *threadSlot);
  LockRecord* record = methodRecord(current());
  std::memset(record, 0, sizeof(LockRecord));
  record->object = object;
  vsMonitor_lock(&thread.object, record);
  vsHandle_close(&thread);
}

void vsCompiled_monitorExit(VmWord*) {
  LockRecord* record = methodRecord(current());
  if (record->object != 0) vsMonitor_release(record);
  record->object = 0;
}

int32_t vsCompiled_tryMonitorEnter(VmWord framePointer, VmRef object) {
  LockRecord* record = vsWord_toPointer<LockRecord>(vsFrame_lockRecordAddress(framePointer, 0));
  std::memset(record, 0, sizeof(LockRecord));
  record->object = object;
  return vsMonitor_tryLock(vsVmGlobals.currentThread, record);
}

int32_t vsCompiled_tryMonitorExit(VmWord framePointer) {
  LockRecord* record = vsWord_toPointer<LockRecord>(vsFrame_lockRecordAddress(framePointer, 0));
  return record->object == 0 || vsMonitor_tryRelease(record) != 0 ? 1 : 0;
}

VmRef vsCompiled_newInstance(VmWord*, VmRef cls) {
  VmHandle c;
  vsHandle_push(&c, cls);
  const VmRef object =
      vsJavaHeap_newInstance(&c.object, static_cast<uint32_t>(vsRef_as<ClassRecord>(c.object)->instanceKind));
  vsHandle_close(&c);
  return object;
}

// The size compiled code computed is not used: the allocator checks the
// length (negative, above the heap's limit) before it sizes the array.
VmRef vsCompiled_newArray(VmWord*, VmRef arrayClass, int32_t length) {
  VmHandle c;
  vsHandle_push(&c, arrayClass);
  const VmRef array = vsJavaHeap_newTypedArray(&c.object, length);
  vsHandle_close(&c);
  return array;
}

VmRef vsCompiled_newObjectArray(VmWord*, VmRef arrayClass, int32_t length) {
  VmHandle c;
  vsHandle_push(&c, arrayClass);
  const VmRef array = vsJavaHeap_newArray(&c.object, length, 4);
  vsHandle_close(&c);
  return array;
}

void vsCompiled_divideByZero(VmWord*) { vsException_raiseWithCode(kArithmeticClass, kErrDivideByZero); }

namespace {

// The record monitorenter takes in the frame: the last free one met from
// the lowest up, unless one holds the object already, as the interpreter
// takes it; null when the frame needs a new lowest record.
LockRecord* freeRecord(VmWord framePointer, VmRef object) {
  const uint32_t count = vsFrame_lockRecordCountAt(framePointer);
  LockRecord* free = nullptr;
  for (uint32_t i = count; i-- > 0;) {
    LockRecord* r = vsWord_toPointer<LockRecord>(vsFrame_lockRecordAddress(framePointer, i));
    if (r->object == object) break;
    if (r->object == 0) free = r;
  }
  return free;
}

// The record that holds the object in the frame, or null.
LockRecord* heldRecord(VmWord framePointer, VmRef object) {
  for (uint32_t i = vsFrame_lockRecordCountAt(framePointer); i-- > 0;) {
    LockRecord* r = vsWord_toPointer<LockRecord>(vsFrame_lockRecordAddress(framePointer, i));
    if (r->object == object) return r;
  }
  return nullptr;
}

}  // namespace

int32_t vsCompiled_tryLockObject(VmWord framePointer, VmRef object) {
  if (object == 0) return 0;
  LockRecord* free = freeRecord(framePointer, object);
  if (free == nullptr) return 0;
  std::memset(free, 0, sizeof(LockRecord));
  free->object = object;
  if (vsMonitor_tryLock(vsVmGlobals.currentThread, free) != 0) return 1;
  free->object = 0;
  return 0;
}

int32_t vsCompiled_tryUnlockObject(VmWord framePointer, VmRef object) {
  if (object == 0) return 0;
  LockRecord* r = heldRecord(framePointer, object);
  return r != nullptr ? vsMonitor_tryRelease(r) : 0;
}

void vsCompiled_lockObject(VmWord* threadSlot, VmRef object) {
  if (object == 0) {
    vsException_raiseWithCode(kNullPointerClass, 0);
    return;
  }
  ThreadRecord* t = current();
  LockRecord* free = freeRecord(t->savedFramePointer, object);
  VmHandle thread;
  VmHandle held;
  vsHandle_push(&thread, *threadSlot);
  vsHandle_push(&held, object);
  if (free == nullptr) {
    // A new lowest record: the operands, and the transition below them,
    // move down 7 words. The prolog's stack check counted one record per
    // monitorenter of the code, but a loop may hold more at once, and a
    // frame that moved in from the interpreter never ran that check: as
    // the interpreter does, the stack grows first when the record would
    // reach its limit (the glue reloads r6 and r11 from the transition).
    // The limit is met by the operands' top, above the transition, as the
    // interpreter meets it by its own.
    const VmWord low = t->compiledTransition + 4 * kCompiledTransitionWords - kLockRecordBytes;
    if (low <= t->stackLimit && vsThread_checkStack(&thread.object, low) == 0) {
      vsHandle_close(&thread);
      return;
    }
    t = current();
    InterpreterFrame* f = vsFrame_atPointer(t->savedFramePointer);
    const VmWord from = t->compiledTransition;
    std::memmove(vsWord_toPointer<VmWord>(from - kLockRecordBytes), vsWord_toPointer<VmWord>(from),
                 f->monitorBottom - from);
    t->compiledTransition = from - kLockRecordBytes;
    t->savedLocals = t->compiledTransition;
    f->monitorBottom -= kLockRecordBytes;
    free = vsWord_toPointer<LockRecord>(f->monitorBottom);
  }
  std::memset(free, 0, sizeof(LockRecord));
  free->object = held.object;
  vsMonitor_lock(&thread.object, free);
  vsHandle_close(&thread);
}

void vsCompiled_unlockObject(VmWord*, VmRef object) {
  if (object == 0) {
    vsException_raiseWithCode(kNullPointerClass, 0);
    return;
  }
  LockRecord* r = heldRecord(current()->savedFramePointer, object);
  if (r != nullptr)
    vsMonitor_release(r);
  else
    vsException_raiseWithCode(kIllegalMonitorStateClass, 0);
}

}  // extern "C"

#if defined(__arm__)
extern "C" {
void vsCompiled_bridge();
void vsCompiled_glueMonitorEnter();
void vsCompiled_glueMonitorExit();
void vsCompiled_glueObjectCall();
void vsCompiled_glueThrow();
void vsCompiled_glueCall();
void vsCompiled_glueNewInstance();
void vsCompiled_glueNewObjectArray();
void vsCompiled_glueNewArray();
void vsCompiled_glueLockObject();
void vsCompiled_glueUnlockObject();
void vsCompiled_glueDivide();
}

namespace {
VmWord routine(void (*f)()) { return vsWord_fromPointer(reinterpret_cast<const void*>(f)); }
}  // namespace

void vsCompiled_installGlue() {
  vsVmGlobals.interpreterBridge = routine(&vsCompiled_bridge);
  VmWord* glue = vsVmGlobals.helperRoutines;
  const auto at = [&](VmGlueWord word) -> VmWord& {
    return glue[(word - offsetof(VmGlobals, helperRoutines)) / 4];
  };
  at(kGlueNewInstance) = routine(&vsCompiled_glueNewInstance);
  at(kGlueNewObjectArray) = routine(&vsCompiled_glueNewObjectArray);
  at(kGlueNewArray) = routine(&vsCompiled_glueNewArray);
  at(kGlueLockObject) = routine(&vsCompiled_glueLockObject);
  at(kGlueUnlockObject) = routine(&vsCompiled_glueUnlockObject);
  at(kGlueDivide) = routine(&vsCompiled_glueDivide);
  at(kGlueMonitorEnter) = routine(&vsCompiled_glueMonitorEnter);
  at(kGlueMonitorExit) = routine(&vsCompiled_glueMonitorExit);
  at(kGlueObjectCall) = routine(&vsCompiled_glueObjectCall);
  at(kGlueThrow) = routine(&vsCompiled_glueThrow);
  at(kGlueCall) = routine(&vsCompiled_glueCall);
}
#else
void vsCompiled_installGlue() {}
#endif
