// The compile policy: when a Java method is handed to the compiler.
//
// A method climbs the counting ladder (method_entries.h): every counted
// call or yield point with the method on top moves it one stub on; at the
// final stub jitPolicy_decide answers. A method the policy refuses (too
// long, too short, with a special entry, or no compiler in the VM; a
// native's body compiles like any code) takes its never-compile entry and
// is never asked again. A yes
// becomes a request at the next yield point, where the installed compile
// call compiles and installs the method; with none installed the method
// gets its never-compile entry, as after a failed compilation.
//
// Throttling, once on, stays on for the run: then two compilations lie at
// least JITControl_MinCompilationInterval milliseconds apart. After each
// attempt CompilationAbstinenceTicks yield points pass without a request.
#pragma once

#include <cstdint>

#include "vm/core/model/object_layout.h"

// Called once main has been handed to its thread: records the start time
// (wall-clock milliseconds) and sets JITControl_Flags = 3,
// JITControl_MaxAppStartTicks = 0, JITControl_MinCompilationInterval = 40
// and CompilationAbstinenceTicks = 0; installs the collector's ageing of
// compiled code; ends the start-up's ban on compiling.
void jitPolicy_init(uint64_t nowMillis);

// The time jitPolicy_init recorded; 0 before it ran in this run.
uint64_t jitPolicy_startTime();

// Throttling: set for good (the scheduler found no runnable thread), or
// set once JITControl_MaxAppStartTicks have passed since the start when
// bit value 2 of JITControl_Flags is set.
void jitPolicy_setThrottled();
void jitPolicy_updateThrottle();

// 1: compile the method now; 0: not now (a refused method has its
// never-compile entry on return).
int32_t jitPolicy_decide(MethodRecord* method);
// The ladder step of a counted call: -1 compile now, 0 otherwise.
int32_t jitPolicy_onCountedCall(MethodRecord* method);
// The final stub's decision on the VM globals' stubDecisionMethod: on yes
// stubDecisionResult = 1 and no yield point is skipped, else 0.
// (C linkage: the ARM final stub calls it.)
extern "C" void jitPolicy_stubDecision();

// The compiler's call: compiles and installs the method, whose frame runs
// at the bytecode index; answers 1 when the method was installed. With
// none installed a requested method takes its never-compile entry.
using JitCompileCall = int32_t (*)(MethodRecord* method, uint32_t bci);
void jitPolicy_setCompileCall(JitCompileCall call);

// The compile check at a yield point whose top frame runs the method's
// bytecode at bci (method null: no interpreted frame on top). Does nothing
// unless UseCompiler and compilePermitted are set and startupNoCompile is
// not. Answers 1 when the method was installed (the caller moves the
// frame into its code), else 0.
int32_t jitPolicy_onYieldPoint(MethodRecord* method, uint32_t bci);
// Where an interpreted frame of the method, stopped at a yield point
// before the bytecode at bci, goes on in the method's compiled code: the
// address of its block's kind-2 entry of that index (the word before it is
// the entry's site word, so the frame then reads as compiled). 0 when the
// method is not compiled or its code has no entry there: the frame stays
// interpreted. Each address answered counts as one move.
VmWord jitPolicy_moveInEntry(const MethodRecord* method, uint32_t bci);
// Whether a yield due when an interpreted frame of the method calls
// compiled code at bci is the caller's, taken at its call: while the
// method is not compiled (it counts a step of the caller's ladder, which
// the callee's code would never count), or when its code has an entry at
// bci (the frame moves in). Otherwise the callee's code meets it.
bool jitPolicy_yieldIsCallers(const MethodRecord* method, uint32_t bci);
// The moves into compiled code answered so far in this run: all, and
// those past the method's entry (in a loop, at a back branch).
struct JitMoves {
  uint32_t all;
  uint32_t pastEntry;
};
JitMoves jitPolicy_moves();

// The interpretation log: a ring of the kInterpretationLogSlots methods
// the interpreter last entered through a stub of the counting ladder
// (persistent roots, so the collector keeps and moves them), newest at the
// running index.
void jitPolicy_logInterpreted(MethodRecord* method);
// The newest method of the log, among the InterpretationLogSize newest
// slots (clamped to 0..16), whose entry is neither special nor compiled
// code; null when none.
MethodRecord* jitCompiler_recentUncompiled();

// The clock the policy reads (milliseconds); tests set their own, null
// restores the VM clock.
using JitPolicyClock = int64_t (*)();
void jitPolicy_setClock(JitPolicyClock clock);
