// Where compiled code and the interpreter loop meet (ARM; the routines are
// in compiled_calls.S, which describes the ways in and out).
//
// The loop never nests a C call for a Java call: compiled code runs inside
// one call of vsCompiled_run from the loop and leaves it whenever the loop
// must act, so no C state outlives a thread switch. The state record
// carries the registers in and the exit out:
//
//   target | r0 | r1 | r2 | r6 | r11 | lr | native sp | exit
//
// While a compiled frame is the thread's top outside compiled code, its
// continuation is in a two-word transition {r11, lr} below its operands,
// which thread-record word 23 names (frame_iterator.h): a glue call's, or
// the bridge's until the callee's frame holds the continuation or a
// frameless callee is done (a collection meanwhile moves code and stack).
//
// A glue call's result waits in the thread's result words: an object in
// word 17 (the collector visits it; word 19 is then 0), else words 19 and
// 20 (word 17 0). Compiled code that goes on from a transition takes r0
// from word 17 when it is not 0, else from word 19, and r1 from word 20.
#pragma once

#include <cstdint>

#include "vm/core/interp/compiled_layout.h"
#include "vm/core/model/object_layout.h"

struct CompiledState {
  VmWord target;
  VmWord r0;
  VmWord r1;
  VmWord r2;
  VmWord r6;
  VmWord r11;
  VmWord lr;
  VmWord nativeSp;
  VmWord exit;
};

extern "C" {
// The record of the run of compiled code (one: compiled code runs only
// inside the loop of the current thread).
extern CompiledState vsCompiledState;
// Runs compiled code from the record's registers until it leaves.
void vsCompiled_run(CompiledState* state);
// After a glue call's routine: keeps its result (r0, r1; an object for
// kind VS_GLUE_OBJECT) in the thread's result words and answers 1 when
// compiled code goes on from the transition: nothing pending, no other
// thread due and the continuation still in compiled code.
uint32_t vsCompiled_afterGlue(uint32_t r0, uint32_t r1, uint32_t kind);
// Monitor enter and exit of a synchronized compiled method, on the lock
// record 48 bytes below the frame pointer of the glue call's frame.
void vsCompiled_monitorEnter(VmWord* threadSlot, VmRef object);
void vsCompiled_monitorExit(VmWord* threadSlot);
// The glue's leaf fast paths, called without a transition (their frame
// pointer from r11): a lock that needs no queueing, no exception, no stack
// growth and no allocation is taken or freed, 1; otherwise 0 with nothing
// changed that the glue's full routine above or below depends on.
int32_t vsCompiled_tryMonitorEnter(VmWord framePointer, VmRef object);
int32_t vsCompiled_tryMonitorExit(VmWord framePointer);
int32_t vsCompiled_tryLockObject(VmWord framePointer, VmRef object);
int32_t vsCompiled_tryUnlockObject(VmWord framePointer, VmRef object);
// Allocation of an instance, a primitive array and an object array: the
// object, or 0 with an exception pending.
VmRef vsCompiled_newInstance(VmWord* threadSlot, VmRef cls);
VmRef vsCompiled_newArray(VmWord* threadSlot, VmRef arrayClass, int32_t length);
VmRef vsCompiled_newObjectArray(VmWord* threadSlot, VmRef arrayClass, int32_t length);
// The int division's way out for a zero divisor (the glue divides by any
// other itself): leaves ArithmeticException pending.
void vsCompiled_divideByZero(VmWord* threadSlot);
// monitorenter and monitorexit of the glue call's compiled frame, on its
// lock records as the interpreter keeps them: a new record moves the
// operands and the transition down.
void vsCompiled_lockObject(VmWord* threadSlot, VmRef object);
void vsCompiled_unlockObject(VmWord* threadSlot, VmRef object);
// The native-call stubs behind the glue, which passes the thread slot.
void vsCompiled_nativeCallInt();
void vsCompiled_nativeCallFloat();
void vsCompiled_nativeCallLong();
void vsCompiled_nativeCallDouble();
void vsCompiled_nativeCallObject();
void vsCompiled_nativeCallVoid();
}

// Stores the bridge and the glue routines into the VM globals (ARM only;
// elsewhere the words keep their traps and zeros).
void vsCompiled_installGlue();
