// The code generator's transfers of control and the method prolog: leaf
// routine calls, glue calls into the VM, Java calls (direct, virtual,
// interface), native bodies, the return sequence, throws, deoptimisation
// points, null checks that leave the main line, yield points, and the
// prolog that builds the compiled frame.
//
// Registers of compiled code: r0-r3 arguments of leaf calls and results
// (r0, r1 for a long or double); r2 the result-word count after a Java
// call returns; r3 the routine a glue call runs; r4 the native parameter
// pointer of a native body; r5 the VM globals; r6 the Java stack pointer;
// r11 the frame pointer; r12 the call target; lr the return address.
//
// Compiled frame, high to low addresses (n locals, p of them parameters):
//
//   r11 + 8 + 4 * (n - 1 - i)   local i
//   r11 + 4                     return address
//   r11 + 0                     caller's r11
//   r11 - 4 .. r11 - 20         five words for the VM (r11 - 20: the stack
//                               pointer below a method with monitors)
//   below                       the operand stack, down from r6
//
// Every call that can reach the VM has one shape: ADD lr, pc, #k; the
// transfer; the call-site record of the frame (its tag map, its site
// word); the return point, which lr names (k skips the record).
#pragma once

#include <cstdint>
#include <optional>

#include "vm/compiler/arm_instructions.h"
#include "vm/compiler/jit_context.h"
#include "vm/compiler/jit_values.h"
#include "vm/core/model/object_layout.h"

// The six call-clobbered registers, in this order.
inline constexpr uint32_t kJitCallClobbered[6] = {0, 1, 2, 3, kArmIpReg, kArmLr};

// A glue call's result type beyond the basic types: no target routine,
// the exception in r1 is handed to the VM.
inline constexpr int32_t kJitGlueThrow = 32;

// Leaf routine call: the arguments (at most four words) into r0-r3, BX
// r12 to the routine; the result (unless void) in r0 (r0:r1).
void jitCodeGen_callLeaf(JitContext* c, JitValue* result, uint32_t target, JitValue* const* args, int32_t n);
// Moves the argument words into r0.. (a long or double takes two, low
// first): register moves first (a cycle through a scratch), then loads.
void jitCodeGen_moveArguments(JitContext* c, JitValue* const* args, int32_t n);
// A runtime call through a glue word: r3 the routine (unless type is
// kJitGlueThrow), the glue by the result type's stack type.
void jitCodeGen_callGlue(JitContext* c, uint32_t routine, int32_t type);
// The same with r3 loaded from a word of the VM globals block.
void jitCodeGen_callGlueWord(JitContext* c, uint32_t routineWord, int32_t type);
// The call-site shape with the transfer through base (ADD pc, base,
// #offset; indirect: LDR base, [base, #offset] first, then MOV pc, base);
// k outgoing argument slots belong to the callee.
void jitCodeGen_emitCallTo(JitContext* c, uint32_t base, int32_t offset, int32_t argWords, bool indirect);

// Java calls; the callee's arguments are the frame's top words.
void jitCodeGen_callJava(JitContext* c, const VmRef* callee, bool hasReceiver);
void jitCodeGen_callVirtual(JitContext* c, const VmRef* declared, uint32_t tableIndex, int32_t resultType);
void jitCodeGen_callInterface(JitContext* c, uint32_t interfaceId, uint32_t index, int32_t argWords,
                              int32_t resultType);
// The body of a native method (the internal native-invoke bytecode).
void jitCodeGen_callNativeBody(JitContext* c, int32_t resultType, uint32_t function);
// Pops the argument words and pushes the result from r0 (r0:r1); after a
// Java call r2 is known to hold the result words.
void jitCodeGen_pushCallResult(JitContext* c, int32_t argWords, int32_t resultType, bool fromLeaf);

// The return sequence (a synchronized method leaves its monitor first).
void jitCodeGen_return(JitContext* c, JitValue* value);
void jitCodeGen_returnVoid(JitContext* c);
// The frame teardown of the return sequence: lr and r11 from the frame, r6
// above the locals.
void jitCodeGen_popFrame(JitContext* c);
// Throws the exception in its register out of the method (the caller's
// context raises it).
void jitCodeGen_throwOut(JitContext* c, JitValue* exception);
// Hands the exception (in r1 by the glue) to the VM's handler search.
void jitCodeGen_throwToRuntime(JitContext* c, JitValue* exception);

// Deoptimisation points: the frame written back and the interpreter takes
// over at the current bci; the method variant also resets its entry.
void jitCodeGen_deoptimize(JitContext* c);
void jitCodeGen_deoptimizeFrame(JitContext* c);

// Null checks: begin answers the condition under which the guarded access
// is to run (AL: known non-null; NE after CMP); end, after NE, branches on
// EQ to a queued NullPointerException piece.
ArmCond jitCodeGen_nullCheckBegin(JitContext* c, JitValue* value);
void jitCodeGen_nullCheckEnd(JitContext* c, ArmCond condition);
// The null path of an access whose object is the null constant: a branch
// to a queued NullPointerException piece; the run ends.
void jitCodeGen_nullPath(JitContext* c);

// A yield point: unless suppressed (in a loop copy, not forced) the frame
// is written back, the yield word tested inline (slow path queued) and an
// entry point for the bci queued.
void jitCodeGen_yieldPoint(JitContext* c, bool force);

// The prolog (first instruction the entry mark, then the stack check, the
// frame, the monitor of a synchronized method).
void jitCodeGen_prolog(JitContext* c);
// Emptying the operand stack: r6 back to the frame's stack bottom.
void jitCodeGen_emptyStack(JitContext* c);
// The overflow piece: the method entered anew in the interpreter.
void jitCodeGen_overflowPiece(JitContext* c, uint32_t regA, uint32_t regB);

// A checked instruction word (none fails the compilation for good), and
// op rd, rn, #value in the fewest instructions (none: fails likewise).
void jitCodeGen_emit(JitContext* c, std::optional<uint32_t> word);
void jitCodeGen_dataImm(JitContext* c, ArmOp op, uint32_t rd, uint32_t rn, uint32_t value, bool s = false);

// Reads of the method being compiled.
MethodRecord* jitCodeGen_method(const JitContext* c);
int32_t jitCodeGen_frameOffsetOfLocal(const JitContext* c, int32_t index);
