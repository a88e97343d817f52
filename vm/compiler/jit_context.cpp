// The compilation context (see jit_context.h).
#include "vm/compiler/jit_context.h"

void jitContext_init(JitContext* c, const VmRef* code, uint32_t n) {
  armAsm_init(&c->assembler, code, n);
  for (int32_t& count : c->counts) count = 0;
  c->freeCursor = static_cast<int32_t>(kArmLr);
  c->evictCursor = static_cast<int32_t>(kArmLr);
  c->status = kJitStatusOk;
  vsHandle_pushEmpty(&c->frame);
  vsHandle_pushEmpty(&c->matched);
}

// The assembler's handles come first: closing them closes the frames too.
void jitContext_fin(JitContext* c) { armAsm_fin(&c->assembler); }

void jitContext_fail(JitContext* c) { c->status = kJitStatusFailed; }

bool jitContext_ok(const JitContext* c) { return c->status == kJitStatusOk && c->assembler.failure == 0; }
