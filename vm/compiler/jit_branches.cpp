// The code generator's branches and switches (see jit_branches.h).
#include "vm/compiler/jit_branches.h"

#include <cstring>
#include <vector>

#include "vm/compiler/jit_codegen.h"
#include "vm/compiler/jit_compiler.h"
#include "vm/compiler/jit_frame.h"
#include "vm/compiler/jit_registers.h"
#include "vm/core/bytecode/bytecode_closure.h"
#include "vm/core/model/basic_types.h"
#include "vm/core/model/method_access.h"
#include "vm/core/model/vm_globals.h"
#include "vm/core/startup/vm_flags.h"

namespace {

// A forward branch this short (bytes past the next instruction) may be
// compiled without a branch.
constexpr int32_t kShortForward = 15;

// Indexed by condition code. The null tests 0 and 1 share EQ and NE with the equality tests 2 and
// 3, because a reference is compared with 0 the same way two ints are compared with each other.
constexpr ArmCond kArmConditions[8] = {ArmCond::EQ, ArmCond::NE, ArmCond::EQ, ArmCond::NE,
                                       ArmCond::LT, ArmCond::LE, ArmCond::GT, ArmCond::GE};

ArmAssembler* asmOf(JitContext* c) { return &c->assembler; }

// Every entry point returns at once unless the context has not failed and no exception is pending,
// so a failure stops all further emission.
bool ok(const JitContext* c) { return jitContext_ok(c) && !vsException_isPending(); }

bool isConstant(const JitValue* v) { return v->where == kJitWhereConstant; }

// CMP rn, #value, through a register when no form serves.
void compareConstant(JitContext* c, uint32_t rn, uint32_t value) {
  // A nonzero result means an immediate form encoded the compare. The constant register is
  // released at once because the CMP only reads it.
  if (armAsm_dataProcessingImm(asmOf(c), ArmOp::CMP, 0, rn, value, nullptr, true, ArmCond::AL) != 0) return;
  const uint32_t k = jitFrame_constantRegister(c, &c->frame.object, value);
  jitCodeGen_emit(c, armEnc_dataProcessing(ArmCond::AL, ArmOp::CMP, true, 0, rn, *armEnc_reg(k)));
  jitReg_release(c, k);
}

// A run item for the target bound to the label (a backward target's run
// begins with a yield point).
void queueTarget(JitContext* c, int32_t targetBci, int32_t label) {
  // Example: from bci 40, a target at 12 or at 40 is backward, so its run is flagged to begin with
  // a yield point and a loop polls on each pass. A target at 48 gets no flag.
  const int32_t flags = targetBci <= c->bci ? kJitRunYieldFirst : 0;
  jitCompiler_queue(c, JitWorkData{kJitWorkRun, targetBci, flags, label, 0, 0, 0, 0, 0}, nullptr);
}

const uint8_t* operandsOf(const JitContext* c, uint32_t table) {
  return vsRef_as<MethodRecord>(c->method.object)->code + table;
}

// memcpy reads the word without any alignment requirement and in host byte order. The index counts
// words, so index 3 covers bytes 12 to 15 of the block.
int32_t wordAt(const uint8_t* block, int32_t index) {
  int32_t w;
  std::memcpy(&w, block + 4 * index, sizeof w);
  return w;
}

// One label per distinct target of a switch, the run items queued once
// every branch to them is emitted.
struct SwitchTargets {
  std::vector<int32_t> bcis;
  std::vector<int32_t> labels;

  // Linear search, so duplicate targets share one label and one run item. A new bci is appended
  // with label 0, still unbound. The pointer returned aims into the vector and can move on the
  // next push_back, so each caller passes it straight to armAsm_branch before calling labelFor
  // again.
  int32_t* labelFor(int32_t bci) {
    for (size_t i = 0; i < bcis.size(); ++i)
      if (bcis[i] == bci) return &labels[i];
    bcis.push_back(bci);
    labels.push_back(0);
    return &labels.back();
  }
  // Called only after every branch of the switch is emitted, so each label has collected all its
  // branches before its run is queued.
  void queueAll(JitContext* c) {
    for (size_t i = 0; i < bcis.size(); ++i) queueTarget(c, bcis[i], labels[i]);
  }
};

// The shapes of the code a short forward branch skips that compile
// without the branch: one iinc, the increment made conditional.
enum class Skipped { None, Increment };

// prolog counts each instruction in the range and marks it unaccepted. Only incrementLocal accepts
// one. An instruction still unaccepted at epilog, or an illegal one, refuses the whole range.
class ForwardBranchVisitor : public vsBytecodeClosure {
 public:
  int32_t prolog() override {
    ++instructions;
    accepted = false;
    return 0;
  }
  int32_t epilog() override {
    if (!accepted) refused = true;
    return 0;
  }
  int32_t incrementLocal(uint32_t index, int32_t delta) override {
    accepted = true;
    shape = Skipped::Increment;
    local = static_cast<int32_t>(index);
    increment = delta;
    return 0;
  }
  int32_t illegalInstruction() override {
    refused = true;
    return 0;
  }

  int32_t instructions = 0;
  bool accepted = false;
  bool refused = false;
  Skipped shape = Skipped::None;
  int32_t local = 0;
  int32_t increment = 0;
};

// What the branch from the current instruction to target skips, when it is
// one of the shapes above.
void analyse(JitContext* c, int32_t targetBci, ForwardBranchVisitor* v) {
  vsBytecodes_iterate(&c->method.object, static_cast<uint32_t>(c->nextBci), static_cast<uint32_t>(targetBci),
                      v);
  // Only a range of exactly one instruction, an iinc, keeps its shape. Any refusal, a second
  // instruction or a pending exception gives None, and the branch is compiled normally.
  if (vsException_isPending() || v->refused || v->instructions != 1) v->shape = Skipped::None;
}

// The local plus the increment where the branch would not have been taken.
void conditionalIncrement(JitContext* c, ArmCond notTaken, int32_t slot, int32_t increment) {
  JitFrameEntry* e = jitFrame_entry(c->frame.object, slot);
  // A slot held only in memory under another type is retyped as int, since the iinc shows it holds
  // an int.
  if (e->type != kTypeInt && e->state == kJitInMemory) {
    e->type = kTypeInt;
    e->flags = 0;
  }
  // When the slot's value already lives in a register, it is copied to a fresh one below. The
  // conditional ADD then changes no register the frame still ties to other values.
  const bool shared = e->state != kJitInMemory;
  JitValue local;
  jitValue_init(&local, kTypeInt);
  vsVirtualFrame_loadSlot(c, &c->frame.object, slot, &local);
  if (local.where == kJitWhereConstant)
    jitValue_materialize(c, &local);
  else if (shared)
    jitValue_copyToFresh(c, &local);
  // The register's content changes under the condition, so any constant the frame recorded for it
  // no longer holds.
  jitFrame_clearConstant(c->frame.object, local.low);
  // The ADD executes only under the not-taken condition, which is exactly when the skipped iinc
  // would have run. An increment with no immediate encoding fails the whole compile.
  if (armAsm_dataProcessingImm(asmOf(c), ArmOp::ADD, local.low, local.low, static_cast<uint32_t>(increment),
                               nullptr, false, notTaken) == 0)
    jitContext_fail(c);
  vsVirtualFrame_storeSlot(&c->frame.object, slot, &local, kJitChanged);
  jitValue_release(c, &local);
}

}  // namespace

ArmCond jitBranch_armCondition(int32_t cond) {
  // Codes outside 0 to 7 give condition 15, above AL; jitCodeGen_branch then emits nothing.
  return cond >= 0 && cond < 8 ? kArmConditions[cond] : static_cast<ArmCond>(15);
}

// The comparisons are signed. Codes 0 and 2, and codes 1 and 3, test the same thing.
bool jitBranch_holds(int32_t cond, int32_t left, int32_t right) {
  switch (cond) {
    case 0:
    case 2:
      return left == right;
    case 1:
    case 3:
      return left != right;
    case 4:
      return left < right;
    case 5:
      return left <= right;
    case 6:
      return left > right;
    case 7:
      return left >= right;
    default:
      return false;
  }
}

void jitCodeGen_jumpTo(JitContext* c, int32_t targetBci) {
  if (!ok(c)) return;
  // A forward jump emits no code. Setting nextBci makes the driver continue the line at the
  // target.
  if (targetBci <= c->bci) jitCodeGen_yieldPoint(c, false);
  c->nextBci = targetBci;
}

void jitCodeGen_branch(JitContext* c, int32_t cond, int32_t targetBci) {
  if (!ok(c)) return;
  const ArmCond condition = jitBranch_armCondition(cond);
  // Rejects the condition 15 that an unknown code produces.
  if (static_cast<uint8_t>(condition) > static_cast<uint8_t>(ArmCond::AL)) return;
  int32_t label = 0;
  if (targetBci > c->bci) {
    armAsm_branch(asmOf(c), &label, false, condition);
    queueTarget(c, targetBci, label);
    return;
  }
  // Backward: the fall-through leaves the line, which goes on at the
  // target (its yield point came before the operands were taken).
  armAsm_branch(asmOf(c), &label, false, jitBranch_armCondition(kJitConditionNegated[cond]));
  jitCompiler_queue(c, JitWorkData{kJitWorkRun, c->nextBci, 0, label, 0, 0, 0, 0, 0}, nullptr);
  c->nextBci = targetBci;
}

void jitCodeGen_compareAndBranch(JitContext* c, int32_t cond, int32_t targetBci, JitValue* left,
                                 JitValue* right) {
  if (!ok(c)) return;
  // With both operands constant, the branch is decided here. When taken, the line moves to the
  // target; otherwise nothing is emitted and the fall-through continues.
  if (isConstant(left)) {
    if (isConstant(right)) {
      const bool taken =
          jitBranch_holds(cond, static_cast<int32_t>(left->low), static_cast<int32_t>(right->low));
      if (taken) jitCodeGen_jumpTo(c, targetBci);
      return;
    }
    // The constant is swapped to the right so it can become a CMP immediate. The mirrored code
    // keeps the meaning: 5 < x (code 4) becomes x > 5 (code 6).
    const JitValue t = *left;
    *left = *right;
    *right = t;
    cond = kJitConditionMirrored[cond];
  }
  // A reference known not to be null against null.
  if (isConstant(right) && right->low == 0 && cond <= 3 && (left->flags & kJitValueNonNull) != 0) {
    jitValue_release(c, left);
    // Against null, not-null and not-equal (1, 3) always hold, so the branch is always taken. Null
    // and equal (0, 2) never hold, so only the fall-through remains.
    if (cond == 1 || cond == 3) jitCodeGen_jumpTo(c, targetBci);
    return;
  }
  armAsm_checkPoolDeadline(asmOf(c));
  ForwardBranchVisitor skipped;
  // Example: with nextBci 20, a target at 26 is 6 bytes ahead, under 15, and is analysed. The null
  // tests (cond < 2) are never turned into a conditional add.
  if (vsVmFlags().OptimizeForwardBranches && c->nextBci >= 0 && targetBci > c->nextBci &&
      targetBci - c->nextBci < kShortForward && cond >= 2)
    analyse(c, targetBci, &skipped);
  // CMP needs the left operand in a register. The right operand may stay a constant and is then
  // compared as an immediate.
  jitValue_materialize(c, left);
  if (isConstant(right))
    compareConstant(c, left->low, right->low);
  else
    jitCodeGen_emit(
        c, armEnc_dataProcessing(ArmCond::AL, ArmOp::CMP, true, 0, left->low, *armEnc_reg(right->low)));
  jitValue_release(c, left);
  jitValue_release(c, right);
  switch (skipped.shape) {
    // The conditional add replaces both the branch and the iinc. The line resumes at the target,
    // past the skipped instruction.
    case Skipped::Increment:
      conditionalIncrement(c, jitBranch_armCondition(kJitConditionNegated[cond]), skipped.local,
                           skipped.increment);
      c->nextBci = targetBci;
      return;
    case Skipped::None:
      break;
  }
  jitCodeGen_branch(c, cond, targetBci);
}

int32_t jitBranch_tableTarget(const JitContext* c, uint32_t table, int32_t defaultBci, int32_t low,
                              int32_t high, int32_t key) {
  // Words 0 to 2 of the block hold default, low and high, and the entry for a key is word 3 + (key
  // - low). The difference is taken in int64 so that low = INT32_MIN with key = INT32_MAX does not
  // overflow.
  if (key < low || key > high) return defaultBci;
  const uint8_t* block = operandsOf(c, table);
  return vsBytecodes_target(static_cast<uint32_t>(c->bci),
                            wordAt(block, 3 + static_cast<int32_t>(static_cast<int64_t>(key) - low)));
}

int32_t jitBranch_lookupTarget(const JitContext* c, uint32_t table, int32_t defaultBci, int32_t count,
                               int32_t key) {
  const uint8_t* block = operandsOf(c, table);
  // Layout: word 0 is the default, word 1 the count, then pairs of match and offset at words 2+2i
  // and 3+2i. The search is linear and stops at the first match.
  for (int32_t i = 0; i < count; ++i)
    if (wordAt(block, 2 + 2 * i) == key)
      return vsBytecodes_target(static_cast<uint32_t>(c->bci), wordAt(block, 3 + 2 * i));
  return defaultBci;
}

void jitCodeGen_tableSwitch(JitContext* c, JitValue* key, uint32_t table, int32_t defaultBci, int32_t low,
                            int32_t high) {
  if (!ok(c)) return;
  // The straight line ends here, so every target, the default included, becomes a queued run.
  c->nextBci = -1;
  ArmAssembler* a = asmOf(c);
  jitValue_materialize(c, key);
  const int32_t t = jitReg_allocate(c);
  if (t < 0) return;
  const auto rt = static_cast<uint32_t>(t);
  jitFrame_clearConstant(c->frame.object, rt);
  // rt = key - low, with low as an immediate when it encodes and through a constant register when
  // it does not.
  if (armAsm_dataProcessingImm(a, ArmOp::SUB, rt, key->low, static_cast<uint32_t>(low), nullptr, false,
                               ArmCond::AL) == 0) {
    const uint32_t k = jitFrame_constantRegister(c, &c->frame.object, static_cast<uint32_t>(low));
    jitCodeGen_emit(c, armEnc_dataProcessing(ArmCond::AL, ArmOp::SUB, false, rt, key->low, *armEnc_reg(k)));
    jitReg_release(c, k);
  }
  jitValue_release(c, key);
  // One unsigned compare checks both bounds. Example: with low 10 and high 13, span is 3. Key 12
  // gives rt 2, which is LS and takes the table. Key 9 wraps to 0xFFFFFFFF, which is HI and goes
  // to the default.
  const auto span = static_cast<uint32_t>(high) - static_cast<uint32_t>(low);
  compareConstant(c, rt, span);
  // The pool goes before the table when it would fall due inside it.
  const int64_t tableBytes = 4 * (static_cast<int64_t>(span) + 3);
  if (a->pendingCount > 0 && a->pos + tableBytes >= a->softDeadline) {
    int32_t behind = 0;
    armAsm_branch(a, &behind, false, ArmCond::AL);
    armAsm_flushPool(a, true);
    armAsm_bind(a, &behind);
  }
  // ADDLS pc, pc, rt << 2 reads pc 8 bytes ahead, which skips the B HI that follows. With rt 0
  // control lands on the first table entry.
  jitCodeGen_emit(c, armEnc_dataProcessing(ArmCond::LS, ArmOp::ADD, false, kArmPc, kArmPc,
                                           *armEnc_shiftImm(rt, ArmShift::LSL, 2)));
  jitReg_release(c, rt);
  SwitchTargets targets;
  // Reached only out of range (HI), because an in-range key has already left through the ADD.
  armAsm_branch(a, targets.labelFor(defaultBci), false, ArmCond::HI);
  const uint8_t* block = operandsOf(c, table);
  for (uint32_t i = 0; i <= span && ok(c); ++i) {
    block = operandsOf(c, table);
    const int32_t target =
        vsBytecodes_target(static_cast<uint32_t>(c->bci), wordAt(block, 3 + static_cast<int32_t>(i)));
    armAsm_branch(a, targets.labelFor(target), false, ArmCond::AL);
  }
  targets.queueAll(c);
  // The line has ended, so the pending pool is placed right after the table.
  armAsm_flushPool(a, false);
}

void jitCodeGen_lookupSwitch(JitContext* c, JitValue* key, uint32_t table, int32_t defaultBci,
                             int32_t count) {
  if (!ok(c)) return;
  c->nextBci = -1;
  ArmAssembler* a = asmOf(c);
  jitValue_materialize(c, key);
  SwitchTargets targets;
  for (int32_t i = 0; i < count && ok(c); ++i) {
    const uint8_t* block = operandsOf(c, table);
    // Each pair is a CMP against the match and a BEQ to its target. The pool deadline is checked
    // between pairs, where a pool can be placed.
    const auto match = static_cast<uint32_t>(wordAt(block, 2 + 2 * i));
    const int32_t target = vsBytecodes_target(static_cast<uint32_t>(c->bci), wordAt(block, 3 + 2 * i));
    compareConstant(c, key->low, match);
    armAsm_branch(a, targets.labelFor(target), false, ArmCond::EQ);
    armAsm_checkPoolDeadline(a);
  }
  jitValue_release(c, key);
  // When no match is found, control falls to an unconditional branch to the default.
  armAsm_branch(a, targets.labelFor(defaultBci), false, ArmCond::AL);
  targets.queueAll(c);
  armAsm_flushPool(a, false);
}
