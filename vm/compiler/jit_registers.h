// The register allocator of a compilation: reference counts of the 16 ARM
// registers and the searches for a free one, in a fixed rotating order.
//
// The allocatable registers form one cycle (each register's successor in
// kJitNextRegister, -1 for those never handed out):
//
//   r0 -> r1 -> r2 -> r3 -> r4 -> r7 -> r8 -> r9 -> r10 -> r12 -> r14 -> r0
//
// r5 (VM globals base), r6 (operand-stack pointer), r11 (frame pointer),
// r13 (native stack) and r15 are never handed out. A register with a count
// below 1 holds no value, but may still cache a frame slot. Both cursors
// stay on the register they last gave, so the next search starts after it.
//
// A search that finds nothing fails the compilation for good (status 1)
// and answers -1; callers stop emitting once the context is no longer ok,
// and an emitter handed -1 writes no word.
#pragma once

#include <cstdint>

#include "vm/compiler/jit_context.h"

inline constexpr int8_t kJitNextRegister[kJitRegisterCount] = {1, 2,  3,  4,  7,  -1, -1, 8,
                                                               9, 10, 12, -1, 14, -1, 0,  -1};
inline constexpr uint32_t kJitAllocatableRegisters = 11;
// No register: a value's high word when it has one register only.
inline constexpr uint32_t kJitNoRegister = 16;

// Counts: addRef answers the count before; release ignores r >= 16.
int32_t jitReg_addRef(JitContext* c, uint32_t r);
void jitReg_release(JitContext* c, uint32_t r);
int32_t jitReg_count(const JitContext* c, uint32_t r);
// Every count 0 and both cursors on r14.
void jitReg_reset(JitContext* c);

// The non-evicting search from the free cursor, then the evicting one from
// the evict cursor, which ends the current frame's caching of the register
// it takes and never takes one the frame being matched caches; the
// register gets one reference. -1 (and the compilation fails) when no
// register is left.
int32_t jitReg_allocate(JitContext* c);
// The same with a caller's order and cursors.
int32_t jitReg_allocateFrom(JitContext* c, const int8_t* order, int32_t* cursor, int32_t* evictCursor);
// The non-evicting search alone: a register with no value that caches no
// slot, with one reference, or -1 (the compilation goes on).
int32_t jitReg_tryAllocate(JitContext* c);
// For r < 16: one more reference, and the frames stop caching r (a
// changed slot is written back first). Answers r.
uint32_t jitReg_claim(JitContext* c, uint32_t r);
// True when the current frame or the frame being matched caches r.
bool jitReg_isCached(const JitContext* c, uint32_t r);
// True when at least n registers of the cycle from the cursor hold no
// value (and, unless evenCached, cache no slot).
bool jitReg_haveFree(const JitContext* c, uint32_t n, const int8_t* order, int32_t cursor, bool evenCached);
