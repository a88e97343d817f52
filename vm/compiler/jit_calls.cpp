// Calls, returns and runtime entries of compiled code (see jit_codegen.h).
#include <cstdint>

#include "vm/compiler/jit_codegen.h"
#include "vm/compiler/jit_compiler.h"
#include "vm/compiler/jit_frame.h"
#include "vm/compiler/jit_registers.h"
#include "vm/core/interp/compiled_calls.h"
#include "vm/core/interp/runtime_entries.h"
#include "vm/core/memory/compiled_code.h"
#include "vm/core/model/basic_types.h"
#include "vm/core/model/handles.h"
#include "vm/core/model/method_access.h"
#include "vm/core/model/model_flags.h"
#include "vm/core/model/vm_globals.h"
#include "vm/core/threads/thread_record.h"

namespace {

// The vtable begins after these 9 words of the class info; the assertions below check that layout.
constexpr int32_t kMethodTableWords = 9;  // a class-info's words before its method table
// Byte offsets into the thread record, used by the native-call retry loop; the assertion ties them
// to the struct.
constexpr int32_t kThreadReentryData = 21 * 4;
constexpr int32_t kThreadWaiting = 22 * 4;
static_assert(offsetof(ThreadRecord, reentryData) == kThreadReentryData &&
              offsetof(ThreadRecord, waiting) == kThreadWaiting);
// The call sequences use these offsets as load immediates, so the assertions catch any change to
// the layouts.
static_assert(offsetof(MethodRecord, ownEntry) == 16 && offsetof(MethodRecord, entryWord) == 20);
static_assert(offsetof(ObjectNear, classInfo) == 4 && offsetof(ClassRecord, classInfo) == 16);
static_assert(offsetof(ClassInfo, vtableLength) == 6 && offsetof(ClassInfo, itableLength) == 8 &&
              offsetof(ClassInfo, vtable) == 4 * kMethodTableWords);

ArmAssembler* asmOf(JitContext* c) { return &c->assembler; }

void emit(JitContext* c, std::optional<uint32_t> word) { jitCodeGen_emit(c, word); }

void ldr(JitContext* c, uint32_t rd, uint32_t rn, int32_t offset, ArmCond cond = ArmCond::AL) {
  emit(c, armEnc_memImm(cond, true, false, rd, rn, offset, ArmIndex::Offset));
}

void str(JitContext* c, uint32_t rd, uint32_t rn, int32_t offset) {
  emit(c, armEnc_memImm(ArmCond::AL, false, false, rd, rn, offset, ArmIndex::Offset));
}

void dataImm(JitContext* c, ArmOp op, uint32_t rd, uint32_t rn, uint32_t value, bool s = false) {
  jitCodeGen_dataImm(c, op, rd, rn, value, s);
}

void mov(JitContext* c, uint32_t rd, uint32_t rm) { armAsm_movReg(asmOf(c), rd, rm, false, ArmCond::AL); }

bool ok(const JitContext* c) { return jitContext_ok(c) && !vsException_isPending(); }

// A pool that falls due is placed before the shape, branched around, so
// that it never lands between the ADD of the return address and its
// return point.
void placeDuePool(JitContext* c) {
  ArmAssembler* a = asmOf(c);
  // A pool not yet due is left alone.
  if (a->pos < a->softDeadline) return;
  int32_t behind = 0;
  armAsm_branch(a, &behind, false, ArmCond::AL);
  armAsm_flushPool(a, true);
  armAsm_bind(a, &behind);
}

// Stack words of a type: long and double take 2, void takes 0, and every other type takes 1.
int32_t stackWords(int32_t type) {
  if (type == kTypeVoid) return 0;
  return type == kTypeLong || type == kTypeDouble ? 2 : 1;
}

// Every call leaves registers other than its result undefined: the frame
// keeps nothing in them.
void afterTransfer(JitContext* c) { jitFrame_forget(&c->frame.object); }

const VmRef* frameOf(JitContext* c) { return &c->frame.object; }

int32_t topSlot(JitContext* c) { return jitFrame_head(c->frame.object)->top; }

// The register a call transfers through: never lr, which the call's
// ADD lr, pc writes before the transfer reads it.
uint32_t reserveCallRegister(JitContext* c) {
  // lr is claimed only for the allocation, so the allocator cannot return it. When no register is
  // free, r1 is used.
  jitReg_claim(c, kArmLr);
  const int32_t r = jitReg_allocate(c);
  jitReg_release(c, kArmLr);
  return r < 0 ? 1 : static_cast<uint32_t>(r);
}

}  // namespace

void jitCodeGen_emit(JitContext* c, std::optional<uint32_t> word) { armAsm_emitChecked(&c->assembler, word); }

void jitCodeGen_dataImm(JitContext* c, ArmOp op, uint32_t rd, uint32_t rn, uint32_t value, bool s) {
  if (armAsm_dataProcessingImm(&c->assembler, op, rd, rn, value, nullptr, s, ArmCond::AL) == 0)
    jitContext_fail(c);
}

MethodRecord* jitCodeGen_method(const JitContext* c) { return vsRef_as<MethodRecord>(c->method.object); }

int32_t jitCodeGen_frameOffsetOfLocal(const JitContext* c, int32_t index) {
  // Locals sit at descending addresses above the two frame words. Example: with maxLocals 3, local
  // 0 is at frame + 16 and local 2 at frame + 8. Word 0 holds the caller's frame and word 4 holds
  // lr, which popFrame reads.
  return 8 + 4 * (jitCodeGen_method(c)->maxLocals - 1 - index);
}

// Places up to four argument words in r0 to r3, word i in ri, with a pair taking two words.
// Register values are moved first. Constants are loaded afterwards, so a load never overwrites a
// source that is still to be moved.
void jitCodeGen_moveArguments(JitContext* c, JitValue* const* args, int32_t n) {
  struct Pair {
    uint32_t target, source;
  };
  Pair moves[4];
  Pair loads[4];
  uint32_t sources[4];
  int32_t moveCount = 0;
  int32_t loadCount = 0;
  uint32_t word = 0;
  for (int32_t i = 0; i < n && word < 4; ++i) {
    const JitValue* v = args[i];
    const bool pair = jitValue_isPair(v);
    for (int32_t half = 0; half < (pair ? 2 : 1) && word < 4; ++half, ++word) {
      // A half with no value still takes its word, so the words of later arguments keep their
      // registers.
      if (v->type == static_cast<uint8_t>(kJitNoValue)) continue;
      const uint32_t part = half == 0 ? v->low : v->high;
      if (v->where != kJitWhereRegister)
        loads[loadCount++] = {word, part};
      else if (part != word)
        moves[moveCount++] = {word, part};
    }
  }
  if (moveCount == 1) mov(c, moves[0].target, moves[0].source);
  if (moveCount > 1) {
    for (int32_t i = 0; i < moveCount; ++i) {
      sources[i] = moves[i].source;
      // The sources are referenced so that the scratch allocation cannot hand out a register that
      // is still to be read.
      jitReg_addRef(c, sources[i]);
    }
    const int32_t scratch = jitReg_allocate(c);
    auto redirect = [&](uint32_t from, uint32_t to) {
      for (int32_t j = 0; j < moveCount; ++j)
        if (moves[j].source == from) moves[j].source = to;
    };
    const int32_t originalCount = moveCount;
    while (moveCount > 0 && scratch >= 0) {
      int32_t pick = -1;
      // Picks a move whose target no other pending move reads. Example: for r0 <- r1 and r1 <- r0
      // none qualifies, so r1 goes to the scratch register first. Then r1 <- r0 is emitted,
      // followed by r0 <- scratch.
      for (int32_t i = 0; i < moveCount && pick < 0; ++i) {
        bool read = false;
        for (int32_t j = 0; j < moveCount; ++j)
          if (j != i && moves[j].source == moves[i].target) read = true;
        if (moves[i].target == moves[i].source || !read) pick = i;
      }
      if (pick < 0) {
        // Every target is still to be read: the first source goes aside.
        const uint32_t source = moves[0].source;
        mov(c, static_cast<uint32_t>(scratch), source);
        redirect(source, static_cast<uint32_t>(scratch));
        continue;
      }
      const Pair m = moves[pick];
      mov(c, m.target, m.source);
      for (int32_t j = pick; j + 1 < moveCount; ++j) moves[j] = moves[j + 1];
      --moveCount;
      // Later moves that read m.source can read m.target instead, since it now holds the same
      // value. This frees m.source to be overwritten.
      redirect(m.source, m.target);
    }
    for (int32_t i = 0; i < originalCount; ++i) jitReg_release(c, sources[i]);
    if (scratch >= 0) jitReg_release(c, static_cast<uint32_t>(scratch));
  }
  // The load source is the constant itself. It is placed by a MOV immediate when it encodes, or by
  // a literal-pool load when it does not.
  for (int32_t i = 0; i < loadCount; ++i)
    if (armAsm_dataProcessingImm(asmOf(c), ArmOp::MOV, loads[i].target, 0, loads[i].source, nullptr, false,
                                 ArmCond::AL) == 0)
      armAsm_loadConstant(asmOf(c), loads[i].target, loads[i].source, ArmCond::AL);
}

void jitCodeGen_callLeaf(JitContext* c, JitValue* result, uint32_t target, JitValue* const* args, int32_t n) {
  // The frame gives up each call-clobbered register before the arguments are placed. The
  // references taken around this keep the registers reserved while that happens.
  for (uint32_t r : kJitCallClobbered) jitReg_addRef(c, r);
  for (uint32_t r : kJitCallClobbered) jitFrame_clobber(c, frameOf(c), r);
  for (uint32_t r : kJitCallClobbered) jitReg_release(c, r);
  jitCodeGen_moveArguments(c, args, n);
  for (int32_t i = 0; i < n; ++i) jitValue_release(c, args[i]);
  ArmAssembler* a = asmOf(c);
  // The target is loaded into ip before placeDuePool. The ADD lr, pc, #0 is then patched with the
  // distance to the return point. Example: ADD at A and BX at A+4 give pos A+8, so k = 8 - 8 = 0
  // and lr = A+8.
  armAsm_loadVmConstant(a, kArmIpReg, target, ArmCond::AL);
  placeDuePool(c);
  const int32_t add = a->pos;
  emit(c, armEnc_dataProcessing(ArmCond::AL, ArmOp::ADD, false, kArmLr, kArmPc, *armEnc_rotated(0)));
  emit(c, armEnc_bx(ArmCond::AL, kArmIpReg));
  armAsm_patchImmediate(a, add, static_cast<uint32_t>(a->pos - add - kArmPcAhead));
  // A result arrives in r0, or in r0:r1 for a pair.
  if (result == nullptr || result->type == kTypeVoid) return;
  jitReg_claim(c, 0);
  if (jitValue_isPair(result)) {
    jitReg_claim(c, 1);
    jitValue_setRegisterPair(c, result, result->type, 0, 1);
  } else {
    jitValue_setRegister(c, result, result->type, 0);
  }
}

void jitCodeGen_emitCallTo(JitContext* c, uint32_t base, int32_t offset, int32_t argWords, bool indirect) {
  if (!ok(c)) return;
  ArmAssembler* a = asmOf(c);
  placeDuePool(c);
  const int32_t add = a->pos;
  // Placeholder ADD lr, pc, #0. It is patched once the return point is known, which is after the
  // transfer and the site map that follows it.
  emit(c, armEnc_dataProcessing(ArmCond::AL, ArmOp::ADD, false, kArmLr, kArmPc, *armEnc_rotated(0)));
  if (indirect) {
    // For an indirect call, the target is loaded from [base + offset] before the jump.
    ldr(c, base, base, offset);
    mov(c, kArmPc, base);
  } else if (offset == 0) {
    mov(c, kArmPc, base);
  } else {
    emit(c, armEnc_dataProcessing(ArmCond::AL, ArmOp::ADD, false, kArmPc, base,
                                  armEnc_rotated(static_cast<uint32_t>(offset)).value_or(0)));
  }
  // The site map is emitted inline after the transfer. The patched lr returns past it, so the map
  // is never executed.
  jitFrame_emitSiteMap(c, frameOf(c), static_cast<uint32_t>(c->bci), argWords);
  const auto k = static_cast<uint32_t>(a->pos - add - kArmPcAhead);
  // A distance that has no rotated-immediate form cannot go in the ADD, and the compile fails.
  if (!armEnc_rotated(k)) {
    jitContext_fail(c);
    return;
  }
  armAsm_patchImmediate(a, add, k);
  afterTransfer(c);
}

void jitCodeGen_callGlueWord(JitContext* c, uint32_t routineWord, int32_t type) {
  if (!ok(c)) return;
  jitReg_claim(c, 3);
  jitReg_claim(c, kArmIpReg);
  // r3 receives the routine from a global word; a throw needs no routine. The glue is chosen by
  // the result's stack type: object results use the object glue, every other type the plain call
  // glue.
  if (type != kJitGlueThrow) armAsm_ldrGlobal(asmOf(c), 3, routineWord, ArmCond::AL);
  const uint32_t glue = type == kJitGlueThrow                        ? kGlueThrow
                        : vsBasicType_stackType(type) == kTypeObject ? kGlueObjectCall
                                                                     : kGlueCall;
  armAsm_ldrGlobal(asmOf(c), kArmIpReg, glue, ArmCond::AL);
  jitCodeGen_emitCallTo(c, kArmIpReg, 0, 0, false);
  jitReg_release(c, 3);
  jitReg_release(c, kArmIpReg);
}

void jitCodeGen_callGlue(JitContext* c, uint32_t routine, int32_t type) {
  if (!ok(c)) return;
  jitReg_claim(c, 3);
  jitReg_claim(c, kArmIpReg);
  placeDuePool(c);
  // Here the routine is a constant in r3 rather than a global word. The due pool is placed first,
  // ahead of the constant load.
  if (type != kJitGlueThrow) armAsm_loadVmConstant(asmOf(c), 3, routine, ArmCond::AL);
  const uint32_t glue = type == kJitGlueThrow                        ? kGlueThrow
                        : vsBasicType_stackType(type) == kTypeObject ? kGlueObjectCall
                                                                     : kGlueCall;
  armAsm_ldrGlobal(asmOf(c), kArmIpReg, glue, ArmCond::AL);
  jitCodeGen_emitCallTo(c, kArmIpReg, 0, 0, false);
  jitReg_release(c, 3);
  jitReg_release(c, kArmIpReg);
}

void jitCodeGen_pushCallResult(JitContext* c, int32_t argWords, int32_t resultType, bool fromLeaf) {
  jitFrame_afterCall(frameOf(c), argWords, kTypeVoid);
  const int32_t words = stackWords(resultType);
  // c->r2Words records the word count that r2 holds on return from a Java call, so a later return
  // can skip setting r2. A leaf call leaves it unchanged.
  if (!fromLeaf) c->r2Words = words;
  if (words == 0) return;
  JitValue v;
  jitValue_init(&v, vsBasicType_stackType(resultType));
  jitReg_claim(c, 0);
  if (words == 2) {
    jitReg_claim(c, 1);
    jitValue_setRegisterPair(c, &v, v.type, 0, 1);
  } else {
    jitValue_setRegister(c, &v, v.type, 0);
  }
  jitFrame_push(c, frameOf(c), &v);
}

void jitCodeGen_callJava(JitContext* c, const VmRef* callee, bool hasReceiver) {
  if (!ok(c)) return;
  const MethodRecord* m = vsRef_as<MethodRecord>(*callee);
  const int32_t argWords = m->parameterWords;
  // r0 is claimed for the callee's method record. The write-back puts every argument in its stack
  // slot before the call.
  jitReg_claim(c, 0);
  const uint32_t rx = reserveCallRegister(c);
  jitFrame_writeBackAll(c, frameOf(c));
  ArmAssembler* a = asmOf(c);
  if (hasReceiver) {
    JitValue receiver;
    jitValue_init(&receiver, kTypeObject);
    // The arguments fill the top argWords slots with the receiver deepest. Example: with argWords
    // 3 and top 10, the receiver is at slot 8.
    vsVirtualFrame_loadSlot(c, frameOf(c), topSlot(c) - (argWords - 1), &receiver);
    // A receiver known to be null makes no call; only the null-pointer path is emitted.
    if ((receiver.flags & kJitValueNull) != 0) {
      jitValue_release(c, &receiver);
      jitReg_release(c, 0);
      jitReg_release(c, rx);
      jitCodeGen_nullPath(c);
      return;
    }
    // The method record is loaded under the null-check condition, and the BEQ to the exception
    // item follows it.
    const ArmCond cond = jitCodeGen_nullCheckBegin(c, &receiver);
    armAsm_loadReference(a, 0, callee, ArmCond::AL);
    jitCodeGen_nullCheckEnd(c, cond);
    jitValue_release(c, &receiver);
  } else {
    armAsm_loadReference(a, 0, callee, ArmCond::AL);
  }
  const VmRef method = *callee;
  // The entry word is read directly from ownEntry when the method record lies within [heapLow,
  // heapHigh), and otherwise through the word that entryWord points at.
  if (method >= vsVmGlobals.heapLow && method < vsVmGlobals.heapHigh) {
    ldr(c, rx, 0, static_cast<int32_t>(offsetof(MethodRecord, ownEntry)));
  } else {
    ldr(c, rx, 0, static_cast<int32_t>(offsetof(MethodRecord, entryWord)));
    ldr(c, rx, rx, 0);
  }
  jitCodeGen_emitCallTo(c, rx, kCompiledCodeOwnerOffset + 4, argWords, false);
  jitReg_release(c, 0);
  jitReg_release(c, rx);
}

void jitCodeGen_callVirtual(JitContext* c, const VmRef* declared, uint32_t tableIndex, int32_t resultType) {
  (void)resultType;
  if (!ok(c)) return;
  const int32_t argWords = vsRef_as<MethodRecord>(*declared)->parameterWords;
  JitValue receiver;
  jitValue_init(&receiver, kTypeObject);
  // A receiver known to be null deoptimizes the frame instead of calling. Otherwise it is loaded
  // again after the write-back rather than kept across it.
  vsVirtualFrame_loadSlot(c, frameOf(c), topSlot(c) - (argWords - 1), &receiver);
  if ((receiver.flags & kJitValueNull) != 0) {
    jitValue_release(c, &receiver);
    jitCodeGen_deoptimizeFrame(c);
    return;
  }
  jitValue_release(c, &receiver);
  jitReg_claim(c, 0);
  const uint32_t rx = reserveCallRegister(c);
  jitFrame_writeBackAll(c, frameOf(c));
  vsVirtualFrame_loadSlot(c, frameOf(c), topSlot(c) - (argWords - 1), &receiver);
  const ArmCond cond = jitCodeGen_nullCheckBegin(c, &receiver);
  // rx follows the receiver's first word to its class info and then reads method table slot
  // tableIndex. Example: index 2 is at byte (2 + 9) * 4 = 44. Offsets beyond load reach are added
  // first.
  ldr(c, rx, receiver.low, 0, cond);
  jitCodeGen_nullCheckEnd(c, cond);
  jitValue_release(c, &receiver);
  ldr(c, rx, rx, static_cast<int32_t>(offsetof(ObjectNear, classInfo)));
  const uint32_t slotOffset = (tableIndex + kMethodTableWords) * 4;
  if (slotOffset <= static_cast<uint32_t>(kArmMemReach)) {
    ldr(c, 0, rx, static_cast<int32_t>(slotOffset));
  } else {
    dataImm(c, ArmOp::ADD, rx, rx, slotOffset);
    ldr(c, 0, rx, 0);
  }
  // r0 holds the selected method record, and its entry is reached through entryWord.
  ldr(c, rx, 0, static_cast<int32_t>(offsetof(MethodRecord, entryWord)));
  ldr(c, rx, rx, 0);
  jitCodeGen_emitCallTo(c, rx, kCompiledCodeOwnerOffset + 4, argWords, false);
  jitReg_release(c, 0);
  jitReg_release(c, rx);
}

void jitCodeGen_callInterface(JitContext* c, uint32_t interfaceId, uint32_t index, int32_t argWords,
                              int32_t resultType) {
  (void)resultType;
  if (!ok(c)) return;
  JitValue receiver;
  jitValue_init(&receiver, kTypeObject);
  vsVirtualFrame_loadSlot(c, frameOf(c), topSlot(c) - (argWords - 1), &receiver);
  const bool isNull = (receiver.flags & kJitValueNull) != 0;
  jitValue_release(c, &receiver);
  if (isNull) {
    jitCodeGen_deoptimizeFrame(c);
    return;
  }
  // The registers claimed here serve as scratch for the search: r2 class info, r3 and r10 lengths,
  // r4 cursor, r9 interface id, r0 loaded words.
  constexpr uint32_t kUsed[] = {0, 2, 3, 4, 9, 10};
  for (uint32_t r : kUsed) jitReg_claim(c, r);
  jitFrame_writeBackAll(c, frameOf(c));
  vsVirtualFrame_loadSlot(c, frameOf(c), topSlot(c) - (argWords - 1), &receiver);
  const ArmCond cond = jitCodeGen_nullCheckBegin(c, &receiver);
  ldr(c, 2, receiver.low, 0, cond);
  jitCodeGen_nullCheckEnd(c, cond);
  jitValue_release(c, &receiver);
  ldr(c, 2, 2, 0);
  ldr(c, 2, 2, static_cast<int32_t>(offsetof(ClassRecord, classInfo)));
  emit(c, armEnc_memHalf(ArmCond::AL, ArmHalf::LDRH, 3, 2,
                         static_cast<int32_t>(offsetof(ClassInfo, vtableLength)), ArmIndex::Offset));
  emit(c, armEnc_memHalf(ArmCond::AL, ArmHalf::LDRH, 10, 2,
                         static_cast<int32_t>(offsetof(ClassInfo, itableLength)), ArmIndex::Offset));
  // r4 = classInfo + 9*4 - 8 + vtableLength*4, which is 8 bytes before the first pair that follows
  // the vtable. The pre-indexed load then reads each pair's id in turn.
  dataImm(c, ArmOp::ADD, 4, 2, 4 * kMethodTableWords - 8);
  emit(c, armEnc_dataProcessing(ArmCond::AL, ArmOp::ADD, false, 4, 4, *armEnc_shiftImm(3, ArmShift::LSL, 2)));
  dataImm(c, ArmOp::MOV, 9, 0, interfaceId);
  ArmAssembler* a = asmOf(c);
  int32_t loop = 0;
  armAsm_bind(a, &loop);
  // The count is decremented with flags set. Example: with itableLength 2 the count goes 1, 0, -1,
  // and at -1 the LT branch leaves for the error work item.
  dataImm(c, ArmOp::SUB, 10, 10, 1, true);
  emit(c, armEnc_memImm(ArmCond::GE, true, false, 0, 4, 8, ArmIndex::PreIndex));
  int32_t missing = 0;
  armAsm_branch(a, &missing, false, ArmCond::LT);
  jitCompiler_queue(c, JitWorkData{kJitWorkException, c->bci, 0, missing, 0, kJitError, 0, 0, 0}, nullptr);
  emit(c, armEnc_dataProcessing(ArmCond::AL, ArmOp::CMP, false, 0, 0, *armEnc_reg(9)));
  armAsm_branch(a, &loop, false, ArmCond::NE);
  // On a match, the word after the id (r3) is added, together with index*4, to the class info
  // address. The method record is loaded from the sum.
  ldr(c, 3, 4, 4);
  dataImm(c, ArmOp::ADD, 0, 2, index * 4);
  emit(c, armEnc_memReg(ArmCond::AL, true, false, 0, 0, true, 3, ArmShift::LSL, 0, ArmIndex::Offset));
  ldr(c, 10, 0, static_cast<int32_t>(offsetof(MethodRecord, entryWord)));
  ldr(c, 10, 10, 0);
  jitCodeGen_emitCallTo(c, 10, kCompiledCodeOwnerOffset + 4, argWords, false);
  for (uint32_t r : kUsed) jitReg_release(c, r);
}

void jitCodeGen_callNativeBody(JitContext* c, int32_t resultType, uint32_t function) {
  if (!ok(c)) return;
  jitFrame_writeBackAll(c, frameOf(c));
  ArmAssembler* a = asmOf(c);
  // The native-call stub of the result's stack type (a void or an int
  // kind besides the five), behind its adapter: the glue passes the
  // thread slot, the stub takes the VM globals.
  struct Stub {
    int32_t type;
    const void* function;
  };
  const Stub stubs[] = {
      {kTypeFloat, reinterpret_cast<const void*>(&vsCompiled_nativeCallFloat)},
      {kTypeDouble, reinterpret_cast<const void*>(&vsCompiled_nativeCallDouble)},
      {kTypeLong, reinterpret_cast<const void*>(&vsCompiled_nativeCallLong)},
      {kTypeObject, reinterpret_cast<const void*>(&vsCompiled_nativeCallObject)},
      {kTypeVoid, reinterpret_cast<const void*>(&vsCompiled_nativeCallVoid)},
      {kTypeInt, reinterpret_cast<const void*>(&vsCompiled_nativeCallInt)},
  };
  const int32_t stackType = resultType == kTypeVoid ? kTypeVoid : vsBasicType_stackType(resultType);
  uint32_t stub = 0;
  // The stub is chosen by stack type. When none matches, a breakpoint instruction is emitted in
  // place of the call.
  for (const Stub& s : stubs)
    if (s.type == stackType) stub = vsWord_fromPointer(s.function);
  constexpr uint32_t kUsed[] = {1, 3, 4, 9};
  for (uint32_t r : kUsed) jitReg_claim(c, r);
  int32_t start = 0;
  // Bound here so that the whole native call is made again when the thread's waiting word is found
  // set after it returns.
  armAsm_bind(a, &start);
  const MethodRecord* m = jitCodeGen_method(c);
  if (m->parameterWords > 0) {
    const bool isStatic = (m->accessFlags & kMethodStatic) != 0;
    // nativeParameterPointer receives the address of local 0 (4 higher for a static method), or 0
    // when the method has no parameters.
    dataImm(c, ArmOp::ADD, 4, kArmFrameReg,
            static_cast<uint32_t>(jitCodeGen_frameOffsetOfLocal(c, 0) + (isStatic ? 4 : 0)));
  } else {
    dataImm(c, ArmOp::MOV, 4, 0, 0);
  }
  str(c, 4, kArmGlobalsReg, static_cast<int32_t>(offsetof(VmGlobals, nativeParameterPointer)));
  armAsm_loadConstant(a, 1, function, ArmCond::AL);
  if (stub == 0)
    armAsm_emit(a, kArmBkpt);
  else
    jitCodeGen_callGlue(c, stub, resultType);
  armAsm_ldrGlobal1024(a, 3, ArmCond::AL);
  dataImm(c, ArmOp::MOV, 9, 0, 0);
  // waiting is read and cleared in the same pass. A nonzero value loops back to start; zero clears
  // reentryData and goes on.
  ldr(c, 4, 3, kThreadWaiting);
  str(c, 9, 3, kThreadWaiting);
  emit(c, armEnc_dataProcessing(ArmCond::AL, ArmOp::CMP, false, 0, 4, *armEnc_rotated(0)));
  armAsm_branch(a, &start, false, ArmCond::NE);
  str(c, 9, 3, kThreadReentryData);
  for (uint32_t r : kUsed) jitReg_release(c, r);
  // fromLeaf is true here, so r2Words stays as this code left it.
  jitCodeGen_pushCallResult(c, 0, resultType, true);
}

void jitCodeGen_popFrame(JitContext* c) {
  const int32_t n = jitCodeGen_method(c)->maxLocals;
  // lr is reloaded from frame + 4 and the Java stack is reset to the frame base. The post-indexed
  // load then restores the caller's frame from word 0 and pops maxLocals + 2 words. Example:
  // maxLocals 3 pops 20 bytes.
  ldr(c, kArmLr, kArmFrameReg, 4);
  mov(c, kArmJavaStackReg, kArmFrameReg);
  const int32_t pop = (n + 2) * 4;
  if (pop <= kArmMemReach) {
    emit(c,
         armEnc_memImm(ArmCond::AL, true, false, kArmFrameReg, kArmJavaStackReg, pop, ArmIndex::PostIndex));
  } else {
    ldr(c, kArmFrameReg, kArmJavaStackReg, 0);
    dataImm(c, ArmOp::ADD, kArmJavaStackReg, kArmJavaStackReg, static_cast<uint32_t>(pop));
  }
}

namespace {

void leaveMonitor(JitContext* c, JitValue* value) {
  // Only synchronized methods leave a monitor.
  if ((jitCodeGen_method(c)->accessFlags & kMethodSynchronized) == 0) return;
  // The result waits on the stack while the monitor is left.
  if (value != nullptr) jitFrame_push(c, frameOf(c), value);
  jitFrame_writeBackAll(c, frameOf(c));
  jitReg_claim(c, kArmIpReg);
  armAsm_ldrGlobal(asmOf(c), kArmIpReg, kGlueMonitorExit, ArmCond::AL);
  jitCodeGen_emitCallTo(c, kArmIpReg, 0, 0, false);
  jitReg_release(c, kArmIpReg);
  // After the monitor-exit glue, r2's content is unknown.
  c->r2Words = -1;
  if (value != nullptr) jitFrame_pop(c, frameOf(c), value);
}

void returnWords(JitContext* c, int32_t words) {
  if (!ok(c)) return;
  jitCodeGen_popFrame(c);
  // r2 carries the result's word count back to the caller. It is set only when not already known
  // to hold that count.
  if (c->r2Words != words) dataImm(c, ArmOp::MOV, 2, 0, static_cast<uint32_t>(words));
  c->r2Words = words;
  mov(c, kArmPc, kArmLr);
  armAsm_flushPool(asmOf(c), false);
}

}  // namespace

void jitCodeGen_return(JitContext* c, JitValue* value) {
  if (!ok(c)) return;
  leaveMonitor(c, value);
  JitValue* args[] = {value};
  // The result moves to r0, or to r0:r1 for a pair, before the frame is popped.
  jitCodeGen_moveArguments(c, args, 1);
  jitValue_release(c, value);
  returnWords(c, stackWords(value->type));
}

void jitCodeGen_returnVoid(JitContext* c) {
  if (!ok(c)) return;
  leaveMonitor(c, nullptr);
  returnWords(c, 0);
}

void jitCodeGen_throwOut(JitContext* c, JitValue* exception) {
  if (!ok(c)) return;
  jitValue_materialize(c, exception);
  // The exception goes in r1 and the throw glue's address in r0. After the frame is popped, the
  // glue is entered with lr restored to the caller's return point.
  mov(c, 1, exception->low);
  jitValue_release(c, exception);
  armAsm_ldrGlobal(asmOf(c), 0, kGlueThrow, ArmCond::AL);
  jitCodeGen_popFrame(c);
  mov(c, kArmPc, 0);
  armAsm_flushPool(asmOf(c), false);
}

void jitCodeGen_throwToRuntime(JitContext* c, JitValue* exception) {
  if (!ok(c)) return;
  // r1 is claimed so that materializing the exception cannot place it in r1 before the move into
  // r1.
  jitReg_claim(c, 1);
  jitValue_materialize(c, exception);
  mov(c, 1, exception->low);
  jitValue_release(c, exception);
  jitFrame_writeBackAll(c, frameOf(c));
  jitCodeGen_callGlue(c, 0, kJitGlueThrow);
  jitReg_release(c, 1);
  armAsm_flushPool(asmOf(c), false);
}

namespace {

void deoptimizeThrough(JitContext* c, uint32_t word) {
  if (!ok(c)) return;
  // The line ends. The write-back leaves every value in memory for the glue to use.
  c->nextBci = -1;
  jitFrame_writeBackAll(c, frameOf(c));
  jitCodeGen_callGlueWord(c, word, kTypeVoid);
  armAsm_flushPool(asmOf(c), false);
}

}  // namespace

void jitCodeGen_deoptimize(JitContext* c) { deoptimizeThrough(c, kGlueDeoptimizeMethod); }

void jitCodeGen_deoptimizeFrame(JitContext* c) { deoptimizeThrough(c, kGlueDeoptimizeFrame); }

ArmCond jitCodeGen_nullCheckBegin(JitContext* c, JitValue* value) {
  // For a known null, CMP r0, r0 sets EQ. The NE instructions are therefore skipped and the BEQ
  // from nullCheckEnd is always taken.
  if ((value->flags & kJitValueNull) != 0) {
    emit(c, armEnc_dataProcessing(ArmCond::AL, ArmOp::CMP, false, 0, 0, *armEnc_reg(0)));
    return ArmCond::NE;
  }
  // A value known to be non-null needs no test, and AL also makes nullCheckEnd emit nothing.
  if ((value->flags & kJitValueNonNull) != 0) return ArmCond::AL;
  jitValue_materialize(c, value);
  emit(c, armEnc_dataProcessing(ArmCond::AL, ArmOp::CMP, false, 0, value->low, *armEnc_rotated(0)));
  // Once compared, the value and its frame slots are marked non-null, so later checks on them emit
  // nothing.
  value->flags |= kJitValueNonNull;
  jitFrame_noteNonNull(c->frame.object, value);
  return ArmCond::NE;
}

void jitCodeGen_nullCheckEnd(JitContext* c, ArmCond condition) {
  // Only a real test (NE) gets the BEQ to the null-pointer exception item.
  if (condition != ArmCond::NE || !ok(c)) return;
  int32_t label = 0;
  armAsm_branch(asmOf(c), &label, false, ArmCond::EQ);
  jitCompiler_queue(c, JitWorkData{kJitWorkException, c->bci, 0, label, 0, kJitNullPointer, 0, 0, 0},
                    nullptr);
}

void jitCodeGen_nullPath(JitContext* c) {
  if (!ok(c)) return;
  int32_t label = 0;
  armAsm_branch(asmOf(c), &label, false, ArmCond::AL);
  armAsm_flushPool(asmOf(c), false);
  jitCompiler_queue(c, JitWorkData{kJitWorkException, c->bci, 0, label, 0, kJitNullPointer, 0, 0, 0},
                    nullptr);
  // The line ends after the unconditional branch to the exception.
  c->nextBci = -1;
}

void jitCodeGen_yieldPoint(JitContext* c, bool force) {
  // One check serves until code follows it.
  if (!ok(c) || (!force && c->inLoopCopy != 0) || c->lastYieldEnd == c->assembler.pos) return;
  // The write-back leaves the frame's change count as it was: every loop
  // passes a yield point on its way back, and a short loop body is copied
  // once only when nothing else wrote the frame back on that way.
  const uint32_t changes = jitFrame_head(*frameOf(c))->changeCount;
  jitFrame_writeBackAll(c, frameOf(c));
  jitFrame_head(*frameOf(c))->changeCount = changes;
  ArmAssembler* a = asmOf(c);
  const int32_t scratch = jitReg_allocate(c);
  if (scratch < 0) return;
  const auto t = static_cast<uint32_t>(scratch);
  // Bit 0 of yieldWord is tested. A nonzero bit branches to the slow work item, which comes back
  // to the label bound just after the branch.
  armAsm_ldrGlobal(a, t, offsetof(VmGlobals, yieldWord), ArmCond::AL);
  emit(c, armEnc_dataProcessing(ArmCond::AL, ArmOp::TST, false, 0, t, *armEnc_rotated(1)));
  jitReg_release(c, t);
  jitFrame_clearConstant(c->frame.object, t);
  int32_t slow = 0;
  armAsm_branch(a, &slow, false, ArmCond::NE);
  int32_t back = 0;
  armAsm_bind(a, &back);
  // The slow path may change r2, so its content is unknown afterwards.
  c->r2Words = -1;
  jitCompiler_queue(c, JitWorkData{kJitWorkYield, c->bci, 0, slow, back, 0, 0, 0, 0}, nullptr);
  // The return label is also queued as an entry point at this bci.
  jitCompiler_queue(c, JitWorkData{kJitWorkEntry, c->bci, 0, back, 0, 0, 0, 0, 0}, nullptr);
  // Recording the end lets a yield point immediately following this one emit nothing.
  c->lastYieldEnd = a->pos;
}
