// Where compiled code and the interpreter loop meet (see compiled_calls.h).
#include "vm/core/interp/compiled_calls.h"

#include <cstddef>
#include <cstring>

#include "vm/core/interp/interpreter_frames.h"
#include "vm/core/memory/write_barrier.h"
#include "vm/core/model/handles.h"
#include "vm/core/model/roots.h"
#include "vm/core/model/vm_globals.h"
#include "vm/core/threads/monitors.h"
#include "vm/core/threads/thread_record.h"

static_assert(offsetof(VmGlobals, currentThread) == VS_GLOBALS_CURRENT_THREAD);
static_assert(offsetof(VmGlobals, pendingException) == VS_GLOBALS_PENDING_EXCEPTION);
static_assert(offsetof(ThreadRecord, savedLocals) == VS_THREAD_SAVED_LOCALS);
static_assert(offsetof(ThreadRecord, savedFramePointer) == VS_THREAD_SAVED_FRAME_POINTER);
static_assert(offsetof(ThreadRecord, resultLow) == VS_THREAD_RESULT_LOW);
static_assert(offsetof(ThreadRecord, resultHigh) == VS_THREAD_RESULT_HIGH);
static_assert(offsetof(ThreadRecord, interpreterReference17) == VS_THREAD_REFERENCE_RESULT);
static_assert(offsetof(ThreadRecord, compiledTransition) == VS_THREAD_COMPILED_TRANSITION);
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

}  // extern "C"

#if defined(__arm__)
extern "C" {
void vsCompiled_bridge();
void vsCompiled_glueMonitorEnter();
void vsCompiled_glueMonitorExit();
void vsCompiled_glueObjectCall();
void vsCompiled_glueThrow();
void vsCompiled_glueCall();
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
  at(kGlueMonitorEnter) = routine(&vsCompiled_glueMonitorEnter);
  at(kGlueMonitorExit) = routine(&vsCompiled_glueMonitorExit);
  at(kGlueObjectCall) = routine(&vsCompiled_glueObjectCall);
  at(kGlueThrow) = routine(&vsCompiled_glueThrow);
  at(kGlueCall) = routine(&vsCompiled_glueCall);
}
#else
void vsCompiled_installGlue() {}
#endif
