// The method prolog and the compiled frame (see jit_codegen.h).
#include <cstdint>

#include "vm/compiler/jit_codegen.h"
#include "vm/compiler/jit_compiler.h"
#include "vm/compiler/jit_frame.h"
#include "vm/compiler/jit_registers.h"
#include "vm/core/interp/method_entries.h"
#include "vm/core/memory/compiled_code.h"
#include "vm/core/model/handles.h"
#include "vm/core/model/model_flags.h"
#include "vm/core/model/vm_globals.h"
#include "vm/core/startup/vm_flags.h"

namespace {

// The frame's five VM words below r11, and the word among them that keeps
// the stack pointer of a method with monitors.
constexpr int32_t kFrameVmWords = 5;
constexpr int32_t kSavedStackOffset = -4 * kFrameVmWords;
// Frames below this share of StackPadding go unchecked when the method
// makes no calls.
constexpr int32_t kUncheckedPaddingShare = 4;
constexpr int32_t kCheckedStackWords = 64;
// Where the size word's top byte (the code's age) lies from the code start.
constexpr int32_t kAgeByteBelowCode = 5;

bool keepsStackPointer(const MethodRecord* m) {
  return (m->accessFlags & (kMethodSynchronized | kMethodHasMonitors)) != 0;
}

}  // namespace

void jitCodeGen_prolog(JitContext* c) {
  ArmAssembler* a = &c->assembler;
  const MethodRecord* m = jitCodeGen_method(c);
  const int32_t n = m->maxLocals;
  const int32_t p = m->parameterWords;
  const int32_t s = m->maxStack;
  // 1. The entry mark: the low byte of r5 (0) into the block's byte of the
  // entry-mark table, or with the table full into the age byte.
  if (const uint32_t mark = vsCompiledCode_takeEntryMark(); mark != 0)
    jitCodeGen_emit(c, vsCompiledCode_entryMarkStore(mark));
  else
    jitCodeGen_emit(c, armEnc_memImm(ArmCond::AL, false, true, kArmGlobalsReg, kArmPc,
                                     -(kArmPcAhead + kAgeByteBelowCode + a->pos), ArmIndex::Offset));
  // 2. The stack check: the whole frame below r6 (the locals beyond the
  // arguments, the frame words, the operand stack, the monitor records)
  // against the limit in the yield word.
  const int32_t frameBytes = 4 * (7 + n - p + s) + 4 * c->monitorReserve;
  const bool unchecked = (m->accessFlags & kMethodHasInvokes) == 0 && s < kCheckedStackWords &&
                         frameBytes <= vsVmFlags().StackPadding / kUncheckedPaddingShare;
  if (!unchecked) {
    jitReg_claim(c, 1);
    jitReg_claim(c, 2);
    armAsm_ldrGlobal(a, 2, offsetof(VmGlobals, yieldWord), ArmCond::AL);
    jitCodeGen_dataImm(c, ArmOp::ADD, 1, kArmJavaStackReg, static_cast<uint32_t>(-frameBytes));
    jitCodeGen_emit(c, armEnc_dataProcessing(ArmCond::AL, ArmOp::CMP, false, 0, 1, *armEnc_reg(2)));
    int32_t overflow = 0;
    armAsm_branch(a, &overflow, false, ArmCond::LS);
    int32_t back = 0;
    armAsm_bind(a, &back);
    jitCompiler_queue(c, JitWorkData{kJitWorkOverflow, 0, 0, overflow, back, 0, 0, 0, 1}, nullptr);
    jitReg_release(c, 1);
    jitReg_release(c, 2);
  }
  // 3. The frame: r12 the top of the arguments, locals and frame words
  // below it.
  jitCodeGen_dataImm(c, ArmOp::ADD, kArmIpReg, kArmJavaStackReg, static_cast<uint32_t>(4 * p));
  jitCodeGen_dataImm(c, ArmOp::ADD, kArmJavaStackReg, kArmIpReg, static_cast<uint32_t>(-4 * (7 + n)));
  jitCodeGen_emit(
      c, armEnc_memImm(ArmCond::AL, false, false, kArmFrameReg, kArmJavaStackReg, 20, ArmIndex::Offset));
  jitCodeGen_emit(c,
                  armEnc_memImm(ArmCond::AL, false, false, kArmLr, kArmJavaStackReg, 24, ArmIndex::Offset));
  jitCodeGen_dataImm(c, ArmOp::ADD, kArmFrameReg, kArmJavaStackReg, -kSavedStackOffset);
  if ((m->accessFlags & kMethodSynchronized) != 0) {
    // 4. The monitor: the class's mirror or the receiver in r0.
    jitReg_claim(c, 0);
    if ((m->accessFlags & kMethodStatic) != 0) {
      VmHandle mirror;
      vsHandle_push(&mirror, vsRef_of(vsMethod_holderClass(m)->mirror.get()));
      armAsm_loadReference(a, 0, &mirror.object, ArmCond::AL);
      vsHandle_close(&mirror);
    } else {
      JitValue receiver;
      jitValue_init(&receiver, kTypeObject);
      vsVirtualFrame_loadSlot(c, &c->frame.object, 0, &receiver);
      armAsm_movReg(a, 0, receiver.low, false, ArmCond::AL);
      jitValue_release(c, &receiver);
    }
    jitFrame_forget(&c->frame.object);
    jitReg_claim(c, kArmIpReg);
    armAsm_ldrGlobal(a, kArmIpReg, kGlueMonitorEnter, ArmCond::AL);
    jitCodeGen_emitCallTo(c, kArmIpReg, 0, 0, false);
    jitReg_release(c, kArmIpReg);
    jitReg_release(c, 0);
  } else if ((m->accessFlags & kMethodHasMonitors) != 0) {
    // 5. The stack pointer below the frame words, for the monitor check.
    jitCodeGen_emit(c, armEnc_memImm(ArmCond::AL, false, false, kArmJavaStackReg, kArmFrameReg,
                                     kSavedStackOffset, ArmIndex::Offset));
  }
}

void jitCodeGen_emptyStack(JitContext* c) {
  if (keepsStackPointer(jitCodeGen_method(c)))
    jitCodeGen_emit(c, armEnc_memImm(ArmCond::AL, true, false, kArmJavaStackReg, kArmFrameReg,
                                     kSavedStackOffset, ArmIndex::Offset));
  else
    jitCodeGen_dataImm(c, ArmOp::ADD, kArmJavaStackReg, kArmFrameReg,
                       static_cast<uint32_t>(kSavedStackOffset));
}

void jitCodeGen_overflowPiece(JitContext* c, uint32_t regA, uint32_t regB) {
  ArmAssembler* a = &c->assembler;
  armAsm_movReg(a, 0, regA, false, ArmCond::AL);
  armAsm_movReg(a, 1, regB, false, ArmCond::AL);
  armAsm_loadConstant(a, 3, vsMethodEntry_address(kEntryGeneral), ArmCond::AL);
  armAsm_movReg(a, kArmPc, 3, false, ArmCond::AL);
  armAsm_flushPool(a, false);
}
