// The compilation record: what one compilation of a method keeps while
// its code is generated: the assembler, the reference counts of the ARM
// registers with the two search cursors, the status word, the two virtual
// frames the register searches ask about (the current one and the saved
// one being matched), and the driver's part: the method, the work list,
// the join states, the entry counts and flag bytes per bytecode, the
// positions of the shared exception exits and the bytecode indexes of the
// run being compiled.
//
//   | assembler | counts r0 .. r15 | freeCursor | evictCursor | status |
//   | frame (handle) | matched (handle) | method | workList | joinStates |
//   | entryCounts | bciFlags | handlerPcs[5] | inLoopCopy | bci | nextBci |
//   | blockStartBci | targetBci | monitorReserve | r2Words | lastYieldEnd |
//   | item | items | receiverKept |
//
// Its handles are VM words, so a context lives on the VM thread's (low)
// stack or among the VM variables; every compilation starts from
// jitContext_init and ends with jitContext_fin.
#pragma once

#include <cstdint>

#include "vm/compiler/arm_assembler.h"
#include "vm/core/model/handles.h"

inline constexpr uint32_t kJitRegisterCount = 16;

// The status of a compilation: 0 while it goes on; 1 when it fails for
// good (a larger buffer would not help), as the assembler's reach failure.
enum JitStatus : int32_t {
  kJitStatusOk = 0,
  kJitStatusFailed = kArmAsmOutOfReach,
};

struct JitContext {
  ArmAssembler assembler;
  int32_t counts[kJitRegisterCount];  // references per register
  int32_t freeCursor;                 // the last register the non-evicting search gave
  int32_t evictCursor;                // the last register the evicting search gave
  int32_t status;
  VmHandle frame;          // the current virtual frame, or 0
  VmHandle matched;        // the saved frame being matched, or 0
  VmHandle method;         // the method being compiled
  VmHandle workList;       // the newest work item (jit_compiler.h), or 0
  VmHandle joinStates;     // Object[] per code byte: the state saved at a join
  VmHandle entryCounts;    // int[] per code byte: edges entering it
  VmHandle bciFlags;       // byte[] per code byte: bit 0 its handlers queued
  int32_t handlerPcs[5];   // per exception index: its shared exit, or -1
  int32_t inLoopCopy;      // 1 while a short loop body is compiled again in line
  int32_t bci;             // the instruction being compiled
  int32_t nextBci;         // the one after it, or -1 when the run ends
  int32_t blockStartBci;   // where the run being compiled began
  int32_t targetBci;       // where the caller enters the code (-10000: at the start)
  int32_t monitorReserve;  // 7 words per monitorenter of the method
  int32_t r2Words;         // the result-word count r2 is known to hold, or -1
  int32_t lastYieldEnd;    // where the last yield check ended (-1: none)
  int32_t item;            // the id of the work item being compiled
  int32_t items;           // work items made so far
  int32_t receiverKept;    // 1: local 0 holds the receiver throughout (never stored)
};

// Starts a compilation into the code object in *code (a buffer of n
// bytes): the assembler, every count 0, both cursors on r14 (so the
// first register tried is r0), status 0, no frames.
void jitContext_init(JitContext* c, const VmRef* code, uint32_t n);
// Closes the context's handles and the assembler's.
void jitContext_fin(JitContext* c);
// The compilation fails for good.
void jitContext_fail(JitContext* c);
// True while the compilation goes on: status 0 and no assembler failure.
bool jitContext_ok(const JitContext* c);
