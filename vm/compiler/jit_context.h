// The compilation context: what one compilation of a method keeps while
// its code is generated. The driver completes it into the compilation
// record; here it holds the assembler, the reference counts of the ARM
// registers with the two search cursors, the status word and the two
// virtual frames the register searches ask about (the current one and the
// saved one being matched).
//
//   | assembler | counts r0 .. r15 | freeCursor | evictCursor | status |
//   | frame (handle) | matched (handle) |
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
  VmHandle frame;    // the current virtual frame, or 0
  VmHandle matched;  // the saved frame being matched, or 0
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
