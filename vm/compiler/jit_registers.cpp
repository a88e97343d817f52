// The register allocator (see jit_registers.h).
#include "vm/compiler/jit_registers.h"

#include "ce/substrate/fatal.h"
#include "vm/compiler/jit_frame.h"

namespace {

// Ends the caching of r by both frames (changed slots are written back).
void endCaching(JitContext* c, uint32_t r) {
  if (c->frame.object != 0) jitFrame_uncache(c, &c->frame.object, r);
  if (c->matched.object != 0) jitFrame_uncache(c, &c->matched.object, r);
}

// One walk of the cycle from the cursor: the first register with no value
// (and, unless evict, caching no slot); -1 after a whole cycle.
int32_t search(JitContext* c, const int8_t* order, int32_t* cursor, bool evict) {
  int32_t r = *cursor;
  for (uint32_t step = 0; step < kJitAllocatableRegisters; ++step) {
    r = order[r];
    VS_ASSERT(r >= 0 && r < static_cast<int32_t>(kJitRegisterCount), "a register of the cycle");
    const auto reg = static_cast<uint32_t>(r);
    if (c->counts[reg] >= 1 || (!evict && jitReg_isCached(c, reg))) continue;
    // The frame being matched is not in force yet: its registers are
    // about to be filled, and writing its slots back would store what they
    // do not hold yet.
    if (evict && c->matched.object != 0 && jitFrame_holdsRegister(c->matched.object, reg)) continue;
    *cursor = r;
    if (evict && c->frame.object != 0) jitFrame_uncache(c, &c->frame.object, reg);
    // The register is about to change: it no longer holds a known constant.
    if (c->frame.object != 0) jitFrame_clearConstant(c->frame.object, reg);
    if (c->matched.object != 0) jitFrame_clearConstant(c->matched.object, reg);
    c->counts[reg] += 1;
    return r;
  }
  return -1;
}

}  // namespace

int32_t jitReg_addRef(JitContext* c, uint32_t r) {
  VS_ASSERT(r < kJitRegisterCount, "a register");
  return c->counts[r]++;
}

void jitReg_release(JitContext* c, uint32_t r) {
  if (r < kJitRegisterCount) c->counts[r] -= 1;
}

int32_t jitReg_count(const JitContext* c, uint32_t r) { return r < kJitRegisterCount ? c->counts[r] : 0; }

void jitReg_reset(JitContext* c) {
  for (int32_t& count : c->counts) count = 0;
  c->freeCursor = static_cast<int32_t>(kArmLr);
  c->evictCursor = static_cast<int32_t>(kArmLr);
}

int32_t jitReg_allocateFrom(JitContext* c, const int8_t* order, int32_t* cursor, int32_t* evictCursor) {
  int32_t r = search(c, order, cursor, false);
  if (r < 0) r = search(c, order, evictCursor, true);
  if (r < 0) jitContext_fail(c);
  return r;
}

int32_t jitReg_allocate(JitContext* c) {
  return jitReg_allocateFrom(c, kJitNextRegister, &c->freeCursor, &c->evictCursor);
}

int32_t jitReg_tryAllocate(JitContext* c) { return search(c, kJitNextRegister, &c->freeCursor, false); }

uint32_t jitReg_claim(JitContext* c, uint32_t r) {
  if (r < kJitRegisterCount) {
    c->counts[r] += 1;
    endCaching(c, r);
  }
  return r;
}

bool jitReg_isCached(const JitContext* c, uint32_t r) {
  return (c->frame.object != 0 && jitFrame_holdsRegister(c->frame.object, r)) ||
         (c->matched.object != 0 && jitFrame_holdsRegister(c->matched.object, r));
}

bool jitReg_haveFree(const JitContext* c, uint32_t n, const int8_t* order, int32_t cursor, bool evenCached) {
  uint32_t found = 0;
  int32_t r = cursor;
  for (uint32_t step = 0; step < kJitAllocatableRegisters && found < n; ++step) {
    r = order[r];
    const auto reg = static_cast<uint32_t>(r);
    if (c->counts[reg] < 1 && (evenCached || !jitReg_isCached(c, reg))) ++found;
  }
  return found >= n;
}
