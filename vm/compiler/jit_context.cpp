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
  vsHandle_pushEmpty(&c->method);
  vsHandle_pushEmpty(&c->workList);
  vsHandle_pushEmpty(&c->joinStates);
  vsHandle_pushEmpty(&c->entryCounts);
  vsHandle_pushEmpty(&c->bciFlags);
  for (int32_t& pc : c->handlerPcs) pc = -1;
  c->inLoopCopy = 0;
  c->bci = 0;
  c->nextBci = 0;
  c->blockStartBci = 0;
  c->targetBci = -10000;
  c->monitorReserve = 0;
  c->r2Words = -1;
  c->lastYieldEnd = -1;
  c->item = 0;
  c->items = 0;
  c->receiverKept = 0;
}

// The assembler's handles come first: closing them closes the others too.
void jitContext_fin(JitContext* c) { armAsm_fin(&c->assembler); }

void jitContext_fail(JitContext* c) { c->status = kJitStatusFailed; }

bool jitContext_ok(const JitContext* c) { return c->status == kJitStatusOk && c->assembler.failure == 0; }
