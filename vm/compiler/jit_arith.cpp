// The code generator's arithmetic (see jit_arith.h).
#include "vm/compiler/jit_arith.h"

#include <limits>
#include <type_traits>

#include "vm/compiler/jit_codegen.h"
#include "vm/compiler/jit_compiler.h"
#include "vm/compiler/jit_frame.h"
#include "vm/compiler/jit_registers.h"
#include "vm/core/interp/exceptions.h"
#include "vm/core/interp/runtime_entries.h"
#include "vm/core/model/basic_types.h"
#include "vm/core/model/bytecodes.h"
#include "vm/core/model/vm_globals.h"
#include "vm/core/natives/math_stubs.h"
#include "vm/core/natives/soft_double.h"
#include "vm/core/natives/soft_float.h"

namespace {

// Which operations may swap their operands.
constexpr bool kCommutative[14] = {true,  false, true, false, false, false, false,
                                   false, true,  true, true,  true,  true,  false};

ArmAssembler* asmOf(JitContext* c) { return &c->assembler; }

// Every public entry below checks this first. Once the context has failed or a VM exception is
// pending, it returns at once and leaves result untouched.
bool ok(const JitContext* c) { return jitContext_ok(c) && !vsException_isPending(); }

void emit(JitContext* c, std::optional<uint32_t> word) { jitCodeGen_emit(c, word); }

// An operand 2 with no encoding fails the whole context through jitContext_fail instead of
// emitting a wrong instruction word.
void dp(JitContext* c, ArmCond cond, ArmOp op, bool s, uint32_t rd, uint32_t rn,
        std::optional<uint32_t> op2) {
  if (!op2) {
    jitContext_fail(c);
    return;
  }
  emit(c, armEnc_dataProcessing(cond, op, s, rd, rn, *op2));
}

// Every caller here passes a value with a rotated immediate form: 0, 1, 31, 32, 63, 0x80000000, or
// a mask already tested. Any value without such a form would fail the context through dp.
void dpImm(JitContext* c, ArmCond cond, ArmOp op, bool s, uint32_t rd, uint32_t rn, uint32_t value) {
  dp(c, cond, op, s, rd, rn, armEnc_rotated(value));
}

uint32_t fresh(JitContext* c) {
  const int32_t r = jitReg_allocate(c);
  return r >= 0 ? static_cast<uint32_t>(r) : 0;
}

bool isConstant(const JitValue* v) { return v->where == kJitWhereConstant; }

// The int value of a constant sits in its low word.
int32_t intOf(const JitValue* v) { return static_cast<int32_t>(v->low); }
// Joins the high and low words. For example, high 0xFFFFFFFF and low 0xFFFFFFFE give -2.
int64_t longOf(const JitValue* v) {
  return static_cast<int64_t>((static_cast<uint64_t>(v->high) << 32) | v->low);
}
// The raw 64 bits, used for double constants and for zero tests of long divisors.
uint64_t bitsOf(const JitValue* v) { return (static_cast<uint64_t>(v->high) << 32) | v->low; }

// Swaps whole descriptors, so the caller's left and right pointers then describe each other's
// operand. Callers use this to move a constant operand to the right.
void swapValues(JitValue* a, JitValue* b) {
  const JitValue t = *a;
  *a = *b;
  *b = t;
}

// The register the result of an operation on v may take: v's own when
// nothing else holds or caches it, else a fresh one. The result gets the
// reference.
uint32_t resultRegister(JitContext* c, JitValue* v) {
  // Reuse needs a single reference and no cache entry, because the operation overwrites the
  // register. The added reference belongs to the result; the operand's own reference goes when the
  // caller releases it afterwards.
  if (v->where == kJitWhereRegister && jitReg_count(c, v->low) == 1 && !jitReg_isCached(c, v->low)) {
    jitReg_addRef(c, v->low);
    // The register's contents are about to change, so any constant the frame records for it no
    // longer holds.
    jitFrame_clearConstant(c->frame.object, v->low);
    return v->low;
  }
  const uint32_t r = fresh(c);
  jitFrame_clearConstant(c->frame.object, r);
  return r;
}

void setIntResult(JitContext* c, JitValue* result, uint32_t r) {
  jitValue_setRegister(c, result, kTypeInt, r);
}

// op rd, rn, #value, the constant put in a register when no form of it
// serves.
void opConstant(JitContext* c, ArmOp op, uint32_t rd, uint32_t rn, uint32_t value, bool s = false,
                ArmCond cond = ArmCond::AL) {
  // First choice: one instruction with the value as a rotated immediate.
  if (auto imm = armEnc_rotated(value)) {
    dp(c, cond, op, s, rd, rn, imm);
    return;
  }
  // When no flags are wanted, the assembler may handle the immediate itself. A nonzero return
  // means it emitted the operation and nothing more is needed.
  if (!s && armAsm_dataProcessingImm(asmOf(c), op, rd, rn, value, nullptr, false, cond) != 0) return;
  // Last resort: the frame supplies a register holding the value, which is released once used.
  const uint32_t k = jitFrame_constantRegister(c, &c->frame.object, value);
  dp(c, cond, op, s, rd, rn, armEnc_reg(k));
  jitReg_release(c, k);
}

// Java's int and long results of an operation on two constants (the
// caller keeps zero divisors away); shift counts keep their low 5 or 6
// bits.
template <typename T>
T fold(T a, T b, int32_t op) {
  using U = std::make_unsigned_t<T>;
  // 31 for int and 63 for long, the count masks Java applies. For example, an int shifted left by
  // 33 moves by 1.
  constexpr U kCountMask = sizeof(T) * 8 - 1;
  constexpr T kMin = std::numeric_limits<T>::min();
  // Add, subtract and multiply run on unsigned copies, so overflow wraps as Java requires instead
  // of being undefined. For example, INT32_MAX + 1 gives INT32_MIN.
  const auto ua = static_cast<U>(a);
  const auto ub = static_cast<U>(b);
  switch (op) {
    case kJitAdd:
      return static_cast<T>(ua + ub);
    case kJitSub:
      return static_cast<T>(ua - ub);
    case kJitReverseSub:
      return static_cast<T>(ub - ua);
    case kJitMul:
      return static_cast<T>(ua * ub);
    case kJitDiv:
      // MIN / -1 overflows in C++, so Java's result, MIN itself, is returned directly. The
      // matching remainder is 0.
      return a == kMin && b == -1 ? a : a / b;
    case kJitRem:
      return a == kMin && b == -1 ? 0 : a % b;
    case kJitShl:
      return static_cast<T>(ua << (ub & kCountMask));
    case kJitShr:
      // Right shift of the signed value keeps the sign bit (Java's >>). The unsigned shift below
      // fills with zeros (>>>).
      return a >> (ub & kCountMask);
    case kJitUshr:
      return static_cast<T>(ua >> (ub & kCountMask));
    case kJitAnd:
      return a & b;
    case kJitOr:
      return a | b;
    case kJitXor:
      return a ^ b;
    case kJitMin:
      return a < b ? a : b;
    // Any remaining op is taken as max.
    default:
      return a > b ? a : b;
  }
}

// A division by the constant 0: the run ends in the ArithmeticException
// piece.
void divideByZero(JitContext* c, JitValue* dividend, JitValue* divisor, JitValue* result) {
  // The operands and the result are released, since no code after the branch uses them.
  jitValue_release(c, dividend);
  jitValue_release(c, divisor);
  jitValue_release(c, result);
  int32_t label = 0;
  // An unconditional branch to a label left unbound here. The queued exception work item carries
  // the label so that piece can bind it.
  armAsm_branch(asmOf(c), &label, false, ArmCond::AL);
  // The literal pool is flushed here, a point that execution never falls into after the
  // unconditional branch.
  armAsm_flushPool(asmOf(c), false);
  jitCompiler_queue(c, JitWorkData{kJitWorkException, c->bci, 0, label, 0, kJitArithmetic, 0, 0, 0}, nullptr);
  // The bytecode has no successor to compile in this run.
  c->nextBci = -1;
}

// Every op not listed becomes EOR, so only add, sub, reverse sub, and, or and xor may be passed
// in.
ArmOp intOpcode(int32_t op) {
  switch (op) {
    case kJitAdd:
      return ArmOp::ADD;
    case kJitSub:
      return ArmOp::SUB;
    case kJitReverseSub:
      return ArmOp::RSB;
    case kJitAnd:
      return ArmOp::AND;
    case kJitOr:
      return ArmOp::ORR;
    default:
      return ArmOp::EOR;
  }
}

// Shl is LSL, Shr is the sign-filling ASR, and any other op (ushr) is the zero-filling LSR.
ArmShift shiftOf(int32_t op) {
  return op == kJitShl ? ArmShift::LSL : op == kJitShr ? ArmShift::ASR : ArmShift::LSR;
}

void intShift(JitContext* c, JitValue* result, JitValue* left, JitValue* right, int32_t op) {
  jitValue_materialize(c, left);
  if (isConstant(right)) {
    // Only the count's low five bits count; a count that masks to 0 moves
    // the value (LSR and ASR #0 would shift by 32).
    const uint32_t k = right->low & 31;
    if (k == 0) {
      jitValue_copy(c, left, result);
      result->flags = 0;
    } else {
      // Counts 1 to 31 fit the immediate shift field for every shift kind.
      const uint32_t rd = resultRegister(c, left);
      dp(c, ArmCond::AL, ArmOp::MOV, false, rd, 0, armEnc_shiftImm(left->low, shiftOf(op), k));
      setIntResult(c, result, rd);
    }
  } else {
    // A register count uses its whole bottom byte on ARM, so x << 33 would give 0. Masking to 31
    // keeps Java's rule and gives x << 1.
    const uint32_t t = fresh(c);
    dpImm(c, ArmCond::AL, ArmOp::AND, false, t, right->low, 31);
    const uint32_t rd = resultRegister(c, left);
    dp(c, ArmCond::AL, ArmOp::MOV, false, rd, 0, armEnc_shiftReg(left->low, shiftOf(op), t));
    jitReg_release(c, t);
    setIntResult(c, result, rd);
  }
  jitValue_release(c, left);
  jitValue_release(c, right);
}

void intMultiply(JitContext* c, JitValue* result, JitValue* left, JitValue* right) {
  jitValue_materialize(c, left);
  // A constant multiplier goes to the assembler's constant multiply, which may write the scratch
  // register. Scratch is then released and forgets any constant the frame recorded for it.
  if (isConstant(right)) {
    const uint32_t rd = fresh(c);
    const uint32_t scratch = fresh(c);
    armAsm_multiplyByConstantWithScratch(asmOf(c), rd, left->low, right->low, scratch, false, ArmCond::AL);
    jitReg_release(c, scratch);
    jitFrame_clearConstant(c->frame.object, scratch);
    setIntResult(c, result, rd);
  } else {
    // With two register operands, a single MUL writes a fresh register.
    const uint32_t rd = fresh(c);
    emit(c, armEnc_mul(ArmCond::AL, false, rd, left->low, right->low));
    setIntResult(c, result, rd);
  }
  jitValue_release(c, left);
  jitValue_release(c, right);
}

void intMinMax(JitContext* c, JitValue* result, JitValue* left, JitValue* right, int32_t op) {
  jitValue_materialize(c, left);
  jitValue_materialize(c, right);
  const uint32_t rd = fresh(c);
  // rd starts as left. The conditional MOV takes right when left > right for min, or when left <
  // right for max, so equal operands keep left.
  dp(c, ArmCond::AL, ArmOp::CMP, false, 0, left->low, armEnc_reg(right->low));
  dp(c, ArmCond::AL, ArmOp::MOV, false, rd, 0, armEnc_reg(left->low));
  dp(c, op == kJitMin ? ArmCond::GT : ArmCond::LT, ArmOp::MOV, false, rd, 0, armEnc_reg(right->low));
  setIntResult(c, result, rd);
  jitValue_release(c, left);
  jitValue_release(c, right);
}

// Floor of log2. The argument must be nonzero, since __builtin_clz(0) is undefined. For example, 8
// gives 31 - 28 = 3, and 12 gives 3 as well.
uint32_t log2Of(uint32_t a) { return 31 - static_cast<uint32_t>(__builtin_clz(a)); }

// A leaf call of a routine of the VM's soft arithmetic.
void leaf(JitContext* c, JitValue* result, const void* routine, JitValue* a, JitValue* b) {
  JitValue* args[] = {a, b};
  // A null second operand makes a one-argument call, as the conversions use.
  jitCodeGen_callLeaf(c, result, vsWord_fromPointer(routine), args, b == nullptr ? 1 : 2);
}

}  // namespace

// Builds a multiplier m and shift s for signed division by a constant through a high-word
// multiply. The quotient estimate is (x * m) >> (32 + s), which the caller then moves toward zero.
JitReciprocal jitArith_reciprocal(int32_t divisor, bool negate) {
  // The magnitude is taken in 64 bits, so INT32_MIN gives 2^31 rather than overflowing.
  const uint64_t a =
      divisor < 0 ? 0 - static_cast<uint64_t>(static_cast<int64_t>(divisor)) : static_cast<uint64_t>(divisor);
  uint32_t s = log2Of(static_cast<uint32_t>(a));
  // q = floor(2^(32+s) / a), and m = q + 1 rounds the reciprocal up. For a = 5: s = 2, q =
  // 3435973836, m = 3435973837.
  const uint64_t q = (uint64_t{1} << (32 + s)) / a;
  int64_t m = static_cast<int64_t>(q + 1);
  const uint64_t halved = (q + 2) >> 1;
  // The halved multiplier with one less shift is taken when its rounding error stays below 2^s.
  // For a = 5, halved = 1717986919 and halved*5 - 2^33 = 3 < 4, so m = 0x66666667 and s = 1, which
  // fits a signed word. For a = 3 the error is 2, not below 2, so m stays 0xAAAAAAAB with s = 1.
  if (s > 0 && halved * a - (uint64_t{1} << (31 + s)) < (uint64_t{1} << s)) {
    m = static_cast<int64_t>(halved);
    s -= 1;
  }
  // A negative divisor's quotient uses -m, so the product already carries the sign flip.
  if (negate) m = -m;
  // The SMULL loads only the low 32 bits of m. For example, 0xAAAAAAAB read as a signed word is m
  // - 2^32.
  JitReciprocal r{static_cast<uint32_t>(static_cast<uint64_t>(m)), false, false, s};
  if (m > INT32_MAX || m < INT32_MIN) {
    // m - 2^32 (or m + 2^32) in the SMULL, the dividend times 2^32 put
    // back on the high word.
    r.addDividend = m > 0;
    r.subtractDividend = m < 0;
  }
  return r;
}

void jitCodeGen_divideInt(JitContext* c, JitValue* result, JitValue* dividend, JitValue* divisor,
                          bool isRemainder) {
  // The cases are tried in order: constant zero divisor, two constants, run-time divisor through
  // the glue call, divisor ±1, power of two, and otherwise a reciprocal multiply.
  if (!ok(c)) return;
  if (isConstant(divisor) && divisor->low == 0) {
    if (isConstant(dividend)) jitValue_materialize(c, dividend);
    divideByZero(c, dividend, divisor, result);
    return;
  }
  if (isConstant(dividend) && isConstant(divisor)) {
    // Folding handles INT32_MIN / -1 as Java does: quotient INT32_MIN, remainder 0.
    jitValue_setInt(c, result,
                    fold<int32_t>(intOf(dividend), intOf(divisor), isRemainder ? kJitRem : kJitDiv));
    return;
  }
  if (!isConstant(divisor)) {
    // The glue divides r0 by r1: quotient in r1, remainder in r0; a zero
    // divisor raises ArithmeticException there.
    jitReg_claim(c, 0);
    jitReg_claim(c, 1);
    jitReg_claim(c, kArmIpReg);
    jitFrame_writeBackAll(c, &c->frame.object);
    JitValue* args[] = {dividend, divisor};
    jitCodeGen_moveArguments(c, args, 2);
    jitValue_release(c, dividend);
    jitValue_release(c, divisor);
    // The glue's address is loaded into ip and called through it.
    armAsm_ldrGlobal(asmOf(c), kArmIpReg, kGlueDivide, ArmCond::AL);
    jitCodeGen_emitCallTo(c, kArmIpReg, 0, 0, false);
    jitReg_release(c, kArmIpReg);
    // The register not holding the wanted result is released: r1 for a remainder, r0 for a
    // quotient.
    jitReg_release(c, isRemainder ? 1 : 0);
    setIntResult(c, result, isRemainder ? 0 : 1);
    return;
  }
  const int32_t d = intOf(divisor);
  jitValue_release(c, divisor);
  // Unsigned magnitude: INT32_MIN gives 0x80000000, a power of two, which the path below handles.
  const uint32_t a = d < 0 ? 0u - static_cast<uint32_t>(d) : static_cast<uint32_t>(d);
  // x % ±1 is 0, x / 1 is x, and x / -1 is -x. Negation wraps INT32_MIN to itself, as Java does.
  if (a == 1) {
    if (isRemainder) {
      jitValue_release(c, dividend);
      jitValue_setInt(c, result, 0);
    } else if (d == 1) {
      jitValue_copy(c, dividend, result);
      jitValue_release(c, dividend);
    } else {
      jitCodeGen_unary(c, result, dividend, kJitNegate);
    }
    return;
  }
  jitValue_materialize(c, dividend);
  const uint32_t rx = dividend->low;
  // Powers of two work on |x|. ADDS #0 sets N from x, and the LT RSB negates negatives, since V is
  // clear after adding 0. INT32_MIN stays 0x80000000, which the logical shift reads as 2^31.
  if ((a & (a - 1)) == 0) {
    const uint32_t k = log2Of(a);
    const uint32_t rd = resultRegister(c, dividend);
    dpImm(c, ArmCond::AL, ArmOp::ADD, true, rd, rx, 0);
    dpImm(c, ArmCond::LT, ArmOp::RSB, false, rd, rd, 0);
    if (!isRemainder) {
      // LSR on the unsigned magnitude. For example, |-7| >> 2 = 1.
      dp(c, ArmCond::AL, ArmOp::MOV, false, rd, 0, armEnc_shiftImm(rd, ArmShift::LSR, k));
    } else if (const uint32_t mask = a - 1; armEnc_rotated(mask)) {
      dpImm(c, ArmCond::AL, ArmOp::AND, false, rd, rd, mask);
    } else if (armEnc_rotated(~mask)) {
      dpImm(c, ArmCond::AL, ArmOp::BIC, false, rd, rd, ~mask);
    } else {
      dp(c, ArmCond::AL, ArmOp::MOV, false, rd, 0, armEnc_shiftImm(rd, ArmShift::LSL, 32 - k));
      dp(c, ArmCond::AL, ArmOp::MOV, false, rd, 0, armEnc_shiftImm(rd, ArmShift::LSR, 32 - k));
    }
    // The flags still hold the sign of x, since nothing after the ADDS sets them. A quotient is
    // negated when x and d differ in sign, a remainder when x is negative. For example, x = -7
    // with d = 4 gives -1 and -3, and with d = -4 gives quotient 1.
    const ArmCond restore = !isRemainder && d < 0 ? ArmCond::GE : ArmCond::LT;
    dpImm(c, restore, ArmOp::RSB, false, rd, rd, 0);
    jitValue_release(c, dividend);
    setIntResult(c, result, rd);
    return;
  }
  // The remainder uses the positive multiplier, since x % d equals x % |d| in Java.
  const JitReciprocal r = jitArith_reciprocal(d, !isRemainder && d < 0);
  const uint32_t rt = fresh(c);
  const uint32_t rlo = fresh(c);
  const uint32_t rq = fresh(c);
  for (uint32_t reg : {rt, rlo, rq}) jitFrame_clearConstant(c->frame.object, reg);
  // rt holds the multiplier, rlo the discarded low word, and rq the high word that becomes the
  // quotient.
  armAsm_loadConstant(asmOf(c), rt, r.multiply, ArmCond::AL);
  const bool adjust = r.addDividend || r.subtractDividend;
  // The flags come from the multiply only when no correction follows; otherwise the ADDS or SUBS
  // below sets them. Either way, N is the sign of the unshifted estimate.
  emit(c, armEnc_mull(ArmCond::AL, true, !adjust, rlo, rq, rt, rx));
  if (adjust) dp(c, ArmCond::AL, r.addDividend ? ArmOp::ADD : ArmOp::SUB, true, rq, rq, armEnc_reg(rx));
  // ASR keeps the floor, and MI adds 1 to a negative estimate to round toward zero. For d = 5, x =
  // -7: the high word is floor(-2.8) = -3, ASR 1 gives -2, and adding 1 gives -1, as Java's -7 /
  // 5.
  if (r.shift != 0) dp(c, ArmCond::AL, ArmOp::MOV, false, rq, 0, armEnc_shiftImm(rq, ArmShift::ASR, r.shift));
  dpImm(c, ArmCond::MI, ArmOp::ADD, false, rq, rq, 1);
  if (isRemainder) {
    // The remainder is x - q*|d|, with rlo reused as scratch. For x = -7, d = 5: q = -1, rt = -5,
    // result -2.
    armAsm_multiplyByConstantWithScratch(asmOf(c), rt, rq, a, rlo, false, ArmCond::AL);
    dp(c, ArmCond::AL, ArmOp::RSB, false, rq, rt, armEnc_reg(rx));
  }
  jitReg_release(c, rt);
  jitReg_release(c, rlo);
  jitValue_release(c, dividend);
  setIntResult(c, result, rq);
}

void jitCodeGen_binaryInt(JitContext* c, JitValue* result, JitValue* left, JitValue* right, int32_t op) {
  if (!ok(c)) return;
  if (op == kJitDiv || op == kJitRem) {
    jitCodeGen_divideInt(c, result, left, right, op == kJitRem);
    return;
  }
  if (isConstant(left) && isConstant(right)) {
    jitValue_setInt(c, result, fold<int32_t>(intOf(left), intOf(right), op));
    return;
  }
  // A constant left operand moves to the right where the op allows, with sub becoming reverse sub.
  // Otherwise it is put in a register.
  if (isConstant(left)) {
    if (kCommutative[op]) {
      swapValues(left, right);
    } else if (op == kJitSub) {
      swapValues(left, right);
      op = kJitReverseSub;
    } else {
      jitValue_materialize(c, left);
    }
  }
  switch (op) {
    case kJitShl:
    case kJitShr:
    case kJitUshr:
      intShift(c, result, left, right, op);
      return;
    case kJitMul:
      intMultiply(c, result, left, right);
      return;
    case kJitMin:
    case kJitMax:
      intMinMax(c, result, left, right, op);
      return;
    default:
      break;
  }
  // What remains is add, sub, reverse sub, and, or and xor: one instruction with a register or
  // immediate right operand.
  jitValue_materialize(c, left);
  const uint32_t rd = resultRegister(c, left);
  if (isConstant(right))
    opConstant(c, intOpcode(op), rd, left->low, right->low);
  else
    dp(c, ArmCond::AL, intOpcode(op), false, rd, left->low, armEnc_reg(right->low));
  jitValue_release(c, left);
  jitValue_release(c, right);
  setIntResult(c, result, rd);
}

namespace {

void longShift(JitContext* c, JitValue* result, JitValue* left, JitValue* right, int32_t op) {
  jitValue_materialize(c, left);
  const uint32_t alo = left->low;
  const uint32_t ahi = left->high;
  const bool toLeft = op == kJitShl;
  const ArmShift sh = shiftOf(op);
  // A count whose low six bits are 0 leaves the value unchanged.
  if (isConstant(right) && (right->low & 63) == 0) {
    jitValue_copy(c, left, result);
    jitValue_release(c, left);
    return;
  }
  // The result's words never alias an operand word.
  const uint32_t lo = fresh(c);
  const uint32_t hi = fresh(c);
  jitFrame_clearConstant(c->frame.object, lo);
  jitFrame_clearConstant(c->frame.object, hi);
  if (isConstant(right)) {
    const uint32_t k = right->low & 63;
    // Shift left by 1 is a 64-bit add of the value to itself, with the carry out of the low word
    // going into the high one. For example, low 0x80000000 with high 0 gives low 0, high 1.
    if (k == 1 && toLeft) {
      dp(c, ArmCond::AL, ArmOp::ADD, true, lo, alo, armEnc_reg(alo));
      dp(c, ArmCond::AL, ArmOp::ADC, false, hi, ahi, armEnc_reg(ahi));
    } else if (k == 1) {
      // MOVS shifts the high word by 1 and leaves the bit shifted out in the carry. RRX then puts
      // that carry into the low word's top bit.
      dp(c, ArmCond::AL, ArmOp::MOV, true, hi, 0, armEnc_shiftImm(ahi, sh, 1));
      dp(c, ArmCond::AL, ArmOp::MOV, false, lo, 0, armEnc_rrx(alo));
    } else if (k < 32 && toLeft) {
      // For 1 < k < 32, each word takes its own bits shifted plus the other word's bits across the
      // boundary. For k = 4: hi = ahi<<4 | alo>>28 and lo = alo<<4.
      dp(c, ArmCond::AL, ArmOp::MOV, false, hi, 0, armEnc_shiftImm(ahi, ArmShift::LSL, k));
      dp(c, ArmCond::AL, ArmOp::ORR, false, hi, hi, armEnc_shiftImm(alo, ArmShift::LSR, 32 - k));
      dp(c, ArmCond::AL, ArmOp::MOV, false, lo, 0, armEnc_shiftImm(alo, ArmShift::LSL, k));
    } else if (k < 32) {
      dp(c, ArmCond::AL, ArmOp::MOV, false, lo, 0, armEnc_shiftImm(alo, ArmShift::LSR, k));
      dp(c, ArmCond::AL, ArmOp::ORR, false, lo, lo, armEnc_shiftImm(ahi, ArmShift::LSL, 32 - k));
      dp(c, ArmCond::AL, ArmOp::MOV, false, hi, 0, armEnc_shiftImm(ahi, sh, k));
    } else if (toLeft) {
      // For k >= 32 to the left, the low word moves into the high one by k - 32; k = 32 is LSL #0,
      // a plain move.
      dp(c, ArmCond::AL, ArmOp::MOV, false, hi, 0, armEnc_shiftImm(alo, ArmShift::LSL, k - 32));
      dpImm(c, ArmCond::AL, ArmOp::MOV, false, lo, 0, 0);
    } else {
      // For k >= 32 to the right, the high word moves into the low one. k = 32 uses a plain
      // register, because an immediate LSR or ASR of 0 would mean 32. The high word becomes 0 for
      // ushr, or copies of the sign bit.
      dp(c, ArmCond::AL, ArmOp::MOV, false, lo, 0,
         k == 32 ? armEnc_reg(ahi) : armEnc_shiftImm(ahi, sh, k - 32));
      if (op == kJitUshr)
        dpImm(c, ArmCond::AL, ArmOp::MOV, false, hi, 0, 0);
      else
        dp(c, ArmCond::AL, ArmOp::MOV, false, hi, 0, armEnc_shiftImm(ahi, ArmShift::ASR, 31));
    }
  } else {
    const uint32_t t = fresh(c);
    jitFrame_clearConstant(c->frame.object, t);
    // u borrows the result word written last (lo for left shifts, hi for right shifts), so it must
    // be read before that final write.
    const uint32_t u = toLeft ? lo : hi;
    // t = count & 63 and u = 32 - t. RSBS sets LE exactly when t >= 32, and for those counts t
    // becomes t - 32. The flags then select one of two instruction groups, none of which sets
    // flags.
    dpImm(c, ArmCond::AL, ArmOp::AND, false, t, right->low, 63);
    dpImm(c, ArmCond::AL, ArmOp::RSB, true, u, t, 32);
    dpImm(c, ArmCond::LE, ArmOp::SUB, false, t, t, 32);
    if (toLeft) {
      // For t >= 32, the low word shifted by t - 32 becomes the high word, and the low word is 0.
      dp(c, ArmCond::LE, ArmOp::MOV, false, hi, 0, armEnc_shiftReg(alo, ArmShift::LSL, t));
      dpImm(c, ArmCond::LE, ArmOp::MOV, false, lo, 0, 0);
      // For t < 32, t = 0 also works: a register shift by u = 32 gives 0, so the other word adds
      // nothing.
      dp(c, ArmCond::GT, ArmOp::MOV, false, hi, 0, armEnc_shiftReg(ahi, ArmShift::LSL, t));
      dp(c, ArmCond::GT, ArmOp::ORR, false, hi, hi, armEnc_shiftReg(alo, ArmShift::LSR, u));
      dp(c, ArmCond::GT, ArmOp::MOV, false, lo, 0, armEnc_shiftReg(alo, ArmShift::LSL, t));
    } else {
      // For t >= 32, the high word shifted by t - 32 becomes the low word, and the high word is
      // zero or sign fill.
      dp(c, ArmCond::LE, ArmOp::MOV, false, lo, 0, armEnc_shiftReg(ahi, sh, t));
      if (op == kJitUshr)
        dpImm(c, ArmCond::LE, ArmOp::MOV, false, hi, 0, 0);
      else
        dp(c, ArmCond::LE, ArmOp::MOV, false, hi, 0, armEnc_shiftImm(ahi, ArmShift::ASR, 31));
      dp(c, ArmCond::GT, ArmOp::MOV, false, lo, 0, armEnc_shiftReg(alo, ArmShift::LSR, t));
      dp(c, ArmCond::GT, ArmOp::ORR, false, lo, lo, armEnc_shiftReg(ahi, ArmShift::LSL, u));
      dp(c, ArmCond::GT, ArmOp::MOV, false, hi, 0, armEnc_shiftReg(ahi, sh, t));
    }
    jitReg_release(c, t);
  }
  jitValue_release(c, left);
  jitValue_release(c, right);
  jitValue_setRegisterPair(c, result, kTypeLong, lo, hi);
}

// The long division and remainder: a leaf call, after a zero test of a
// divisor not known at compile time.
void longDivide(JitContext* c, JitValue* result, JitValue* left, JitValue* right, bool isRemainder) {
  if (isConstant(right) && bitsOf(right) == 0) {
    divideByZero(c, left, right, result);
    return;
  }
  if (!isConstant(right)) {
    const uint32_t t = fresh(c);
    jitFrame_clearConstant(c->frame.object, t);
    // ORRS of the two words sets Z only for an all-zero divisor. t is needed only for those flags
    // and is released at once.
    dp(c, ArmCond::AL, ArmOp::ORR, true, t, right->low, armEnc_reg(right->high));
    jitReg_release(c, t);
    int32_t label = 0;
    // The EQ branch targets a queued exception piece, which binds the label.
    armAsm_branch(asmOf(c), &label, false, ArmCond::EQ);
    // The piece starts from the frame as it was before the operands went.
    jitCompiler_queue(c, JitWorkData{kJitWorkException, c->bci, 0, label, 0, kJitArithmetic, 0, 0, 0},
                      nullptr);
  }
  // Both zero cases are kept away from here, so the routine only runs with a nonzero divisor.
  leaf(c, result,
       isRemainder ? reinterpret_cast<const void*>(&vsRuntime_lrem)
                   : reinterpret_cast<const void*>(&vsRuntime_ldiv),
       left, right);
}

void longMultiply(JitContext* c, JitValue* result, JitValue* left, JitValue* right) {
  jitValue_materialize(c, left);
  jitValue_materialize(c, right);
  const uint32_t lo = fresh(c);
  const uint32_t hi = fresh(c);
  jitFrame_clearConstant(c->frame.object, lo);
  jitFrame_clearConstant(c->frame.object, hi);
  // These produce the low 64 bits of the product. An unsigned multiply of the low words is
  // followed by both cross products added into the high word. ahi*bhi only affects bits above 64
  // and is left out.
  emit(c, armEnc_mull(ArmCond::AL, false, false, lo, hi, left->low, right->low));
  emit(c, armEnc_mla(ArmCond::AL, false, hi, left->low, right->high, hi));
  emit(c, armEnc_mla(ArmCond::AL, false, hi, left->high, right->low, hi));
  jitValue_release(c, left);
  jitValue_release(c, right);
  jitValue_setRegisterPair(c, result, kTypeLong, lo, hi);
}

void longMinMax(JitContext* c, JitValue* result, JitValue* left, JitValue* right, int32_t op) {
  jitValue_materialize(c, left);
  jitValue_materialize(c, right);
  const uint32_t lo = fresh(c);
  const uint32_t hi = fresh(c);
  jitFrame_clearConstant(c->frame.object, lo);
  jitFrame_clearConstant(c->frame.object, hi);
  // CMP and SBCS give the flags of the full 64-bit subtraction, so LT means left < right as signed
  // longs. hi is only a throwaway destination here, overwritten below.
  dp(c, ArmCond::AL, ArmOp::CMP, false, 0, left->low, armEnc_reg(right->low));
  dp(c, ArmCond::AL, ArmOp::SBC, true, hi, left->high, armEnc_reg(right->high));
  // LT: left below right.
  const ArmCond takeLeft = op == kJitMin ? ArmCond::LT : ArmCond::GE;
  const ArmCond takeRight = op == kJitMin ? ArmCond::GE : ArmCond::LT;
  // On equal values min takes right and max takes left; both are the same value then.
  dp(c, takeLeft, ArmOp::MOV, false, lo, 0, armEnc_reg(left->low));
  dp(c, takeLeft, ArmOp::MOV, false, hi, 0, armEnc_reg(left->high));
  dp(c, takeRight, ArmOp::MOV, false, lo, 0, armEnc_reg(right->low));
  dp(c, takeRight, ArmOp::MOV, false, hi, 0, armEnc_reg(right->high));
  jitValue_release(c, left);
  jitValue_release(c, right);
  jitValue_setRegisterPair(c, result, kTypeLong, lo, hi);
}

}  // namespace

void jitCodeGen_binaryLong(JitContext* c, JitValue* result, JitValue* left, JitValue* right, int32_t op) {
  if (!ok(c)) return;
  const bool shift = op == kJitShl || op == kJitShr || op == kJitUshr;
  // Two constants fold at compile time unless the divisor is zero, which needs the exception path
  // in longDivide.
  if (isConstant(left) && isConstant(right) && !((op == kJitDiv || op == kJitRem) && bitsOf(right) == 0)) {
    // A shift count is an int, so only its low word is used, and fold masks it to 6 bits.
    const int64_t b = shift ? static_cast<int64_t>(intOf(right)) : longOf(right);
    jitValue_setLong(c, result, fold<int64_t>(longOf(left), b, op));
    return;
  }
  if (shift) {
    longShift(c, result, left, right, op);
    return;
  }
  if (op == kJitDiv || op == kJitRem) {
    longDivide(c, result, left, right, op == kJitRem);
    return;
  }
  if (op == kJitMul) {
    longMultiply(c, result, left, right);
    return;
  }
  if (op == kJitMin || op == kJitMax) {
    longMinMax(c, result, left, right, op);
    return;
  }
  // A constant left operand moves to the right, with sub turned into reverse sub.
  if (isConstant(left) && kCommutative[op]) swapValues(left, right);
  if (isConstant(left) && op == kJitSub) {
    swapValues(left, right);
    op = kJitReverseSub;
  }
  jitValue_materialize(c, left);
  // A constant right operand stays an immediate only when both its words
  // have a rotated form (the carry must pass between the two halves).
  if (isConstant(right) && (!armEnc_rotated(right->low) || !armEnc_rotated(right->high)))
    jitValue_materialize(c, right);
  const uint32_t lo = fresh(c);
  const uint32_t hi = fresh(c);
  jitFrame_clearConstant(c->frame.object, lo);
  jitFrame_clearConstant(c->frame.object, hi);
  // AND is the default pair; with no carry, the two halves run independently.
  ArmOp first = ArmOp::AND;
  ArmOp second = ArmOp::AND;
  bool carry = true;
  switch (op) {
    case kJitAdd:
      first = ArmOp::ADD, second = ArmOp::ADC;
      break;
    case kJitSub:
      first = ArmOp::SUB, second = ArmOp::SBC;
      break;
    case kJitReverseSub:
      first = ArmOp::RSB, second = ArmOp::RSC;
      break;
    case kJitOr:
      first = second = ArmOp::ORR, carry = false;
      break;
    case kJitXor:
      first = second = ArmOp::EOR, carry = false;
      break;
    default:
      carry = false;
      break;
  }
  const auto operand = [&](bool high) {
    return isConstant(right) ? armEnc_rotated(high ? right->high : right->low)
                             : armEnc_reg(high ? right->high : right->low);
  };
  // Only the carrying ops set flags on the low half, so ADC, SBC or RSC on the high half picks up
  // the carry or borrow. For example, adding 0x1_00000001 is ADDS #1 then ADC #1.
  dp(c, ArmCond::AL, first, carry, lo, left->low, operand(false));
  dp(c, ArmCond::AL, second, false, hi, left->high, operand(true));
  jitValue_release(c, left);
  jitValue_release(c, right);
  jitValue_setRegisterPair(c, result, kTypeLong, lo, hi);
}

namespace {

using FloatRoutine = uint32_t (*)(uint32_t, uint32_t);
using DoubleRoutine = uint64_t (*)(uint64_t, uint64_t);

// Remainder, and any op not listed, maps to fmodf; doubleRoutine below does the same with fmod.
FloatRoutine floatRoutine(int32_t op) {
  switch (op) {
    case kJitAdd:
      return &vsRuntime_fadd;
    case kJitSub:
      return &vsRuntime_fsub;
    case kJitMul:
      return &vsRuntime_fmul;
    case kJitDiv:
      return &vsRuntime_fdiv;
    default:
      return &vsMath_fmodf;
  }
}

DoubleRoutine doubleRoutine(int32_t op) {
  switch (op) {
    case kJitAdd:
      return &vsRuntime_dadd;
    case kJitSub:
      return &vsRuntime_dsub;
    case kJitMul:
      return &vsRuntime_dmul;
    case kJitDiv:
      return &vsRuntime_ddiv;
    default:
      return &vsMath_fmod;
  }
}

// Add and multiply take their operands in either order: fewer moves when
// one already sits where the other must go.
void orderForCall(JitValue* left, JitValue* right, int32_t op, uint32_t secondRegister) {
  // Only add and multiply trade operands here. secondRegister is where the second argument starts:
  // 1 for floats, 2 for doubles.
  if (op != kJitAdd && op != kJitMul) return;
  if ((left->where == kJitWhereRegister && left->low == secondRegister) ||
      (right->where == kJitWhereRegister && right->low == 0))
    swapValues(left, right);
}

}  // namespace

void jitCodeGen_binaryFloat(JitContext* c, JitValue* result, JitValue* left, JitValue* right, int32_t op) {
  if (!ok(c)) return;
  const FloatRoutine routine = floatRoutine(op);
  // Constants fold through the same soft routine the generated code calls, so folded and run-time
  // results match bit for bit.
  if (isConstant(left) && isConstant(right)) {
    jitValue_setFloat(c, result, routine(left->low, right->low));
    return;
  }
  orderForCall(left, right, op, 1);
  // The result's type is set before the leaf call fills it.
  jitValue_init(result, kTypeFloat);
  leaf(c, result, reinterpret_cast<const void*>(routine), left, right);
}

void jitCodeGen_binaryDouble(JitContext* c, JitValue* result, JitValue* left, JitValue* right, int32_t op) {
  if (!ok(c)) return;
  const DoubleRoutine routine = doubleRoutine(op);
  if (isConstant(left) && isConstant(right)) {
    jitValue_setDouble(c, result, routine(bitsOf(left), bitsOf(right)));
    return;
  }
  orderForCall(left, right, op, 2);
  jitValue_init(result, kTypeDouble);
  leaf(c, result, reinterpret_cast<const void*>(routine), left, right);
}

void jitCodeGen_unary(JitContext* c, JitValue* result, JitValue* operand, int32_t op) {
  if (!ok(c)) return;
  const int32_t type = operand->type;
  // Constants fold bitwise. Int and long negation wraps through unsigned, so MIN stays MIN. Float
  // and double abs clears the sign bit and negate flips it, leaving the other bits of -0.0 and NaN
  // intact.
  if (isConstant(operand)) {
    switch (type) {
      case kTypeInt: {
        const int32_t v = intOf(operand);
        // isZero gives 1 or 0, abs of a non-negative value keeps it, and every other case is
        // negation.
        const int32_t r = op == kJitIsZero          ? (v == 0 ? 1 : 0)
                          : op == kJitAbs && v >= 0 ? v
                                                    : static_cast<int32_t>(0u - static_cast<uint32_t>(v));
        jitValue_setInt(c, result, r);
        return;
      }
      case kTypeLong: {
        const int64_t v = longOf(operand);
        jitValue_setLong(c, result,
                         op == kJitAbs && v >= 0 ? v : static_cast<int64_t>(0 - static_cast<uint64_t>(v)));
        return;
      }
      case kTypeFloat:
        jitValue_setFloat(c, result, op == kJitAbs ? operand->low & 0x7FFFFFFFu : operand->low ^ 0x80000000u);
        return;
      default:
        jitValue_setDouble(
            c, result,
            (static_cast<uint64_t>(op == kJitAbs ? operand->high & 0x7FFFFFFFu : operand->high ^ 0x80000000u)
             << 32) |
                operand->low);
        return;
    }
  }
  jitValue_materialize(c, operand);
  const uint32_t rs = operand->low;
  if (type == kTypeInt) {
    const uint32_t rd = resultRegister(c, operand);
    if (op == kJitNegate) {
      dpImm(c, ArmCond::AL, ArmOp::RSB, false, rd, rs, 0);
    } else if (op == kJitAbs) {
      // Abs: ADDS #0 sets N from rs, then LT negates. V is clear after adding 0, so LT means
      // negative.
      dpImm(c, ArmCond::AL, ArmOp::ADD, true, rd, rs, 0);
      dpImm(c, ArmCond::LT, ArmOp::RSB, false, rd, rs, 0);
    } else {
      // CMP comes before the writes because rd may be the operand's own register.
      dpImm(c, ArmCond::AL, ArmOp::CMP, false, 0, rs, 0);
      dpImm(c, ArmCond::EQ, ArmOp::MOV, false, rd, 0, 1);
      dpImm(c, ArmCond::NE, ArmOp::MOV, false, rd, 0, 0);
    }
    jitValue_release(c, operand);
    setIntResult(c, result, rd);
    return;
  }
  const uint32_t lo = fresh(c);
  const uint32_t hi = fresh(c);
  jitFrame_clearConstant(c->frame.object, lo);
  jitFrame_clearConstant(c->frame.object, hi);
  if (type == kTypeLong) {
    dp(c, ArmCond::AL, ArmOp::MOV, false, lo, 0, armEnc_reg(operand->low));
    dp(c, ArmCond::AL, ArmOp::MOV, false, hi, 0, armEnc_reg(operand->high));
    int32_t done = 0;
    if (op == kJitAbs) {
      dpImm(c, ArmCond::AL, ArmOp::CMP, false, 0, hi, 0);
      armAsm_branch(asmOf(c), &done, false, ArmCond::GE);
    }
    // A pair is negated by RSBS on the low word, with RSC passing the borrow into the high word.
    // For example, -1 (both words 0xFFFFFFFF) gives low 1, high 0. Abs branches over this when the
    // high word is not negative.
    dpImm(c, ArmCond::AL, ArmOp::RSB, true, lo, lo, 0);
    dpImm(c, ArmCond::AL, ArmOp::RSC, false, hi, hi, 0);
    if (op == kJitAbs) armAsm_bind(asmOf(c), &done);
    jitValue_release(c, operand);
    jitValue_setRegisterPair(c, result, kTypeLong, lo, hi);
    return;
  }
  const ArmOp signOp = op == kJitAbs ? ArmOp::BIC : ArmOp::EOR;
  if (type == kTypeFloat) {
    // A float needs one word, so the second fresh register is given back.
    jitReg_release(c, hi);
    dpImm(c, ArmCond::AL, signOp, false, lo, rs, 0x80000000u);
    jitValue_release(c, operand);
    jitValue_setRegister(c, result, kTypeFloat, lo);
    return;
  }
  // A double's sign is bit 31 of its high word, so the low word is copied unchanged.
  dp(c, ArmCond::AL, ArmOp::MOV, false, lo, 0, armEnc_reg(operand->low));
  dpImm(c, ArmCond::AL, signOp, false, hi, operand->high, 0x80000000u);
  jitValue_release(c, operand);
  jitValue_setRegisterPair(c, result, kTypeDouble, lo, hi);
}

void jitCodeGen_convert(JitContext* c, JitValue* result, JitValue* operand, int32_t from, int32_t to) {
  if (!ok(c)) return;
  if (from == kTypeInt && (to == kTypeByte || to == kTypeChar || to == kTypeShort)) {
    if (isConstant(operand)) {
      const int32_t v = intOf(operand);
      jitValue_setInt(c, result,
                      to == kTypeByte   ? static_cast<int8_t>(v)
                      : to == kTypeChar ? static_cast<int32_t>(static_cast<uint16_t>(v))
                                        : static_cast<int16_t>(v));
      return;
    }
    // Narrowing shifts the value up by 24 or 16 and back down. ASR sign-extends byte and short,
    // and LSR zero-extends char. For example, 0x1FF as a byte becomes 0xFF000000, then -1.
    const uint32_t k = to == kTypeByte ? 24 : 16;
    const uint32_t rd = resultRegister(c, operand);
    dp(c, ArmCond::AL, ArmOp::MOV, false, rd, 0, armEnc_shiftImm(operand->low, ArmShift::LSL, k));
    dp(c, ArmCond::AL, ArmOp::MOV, false, rd, 0,
       armEnc_shiftImm(rd, to == kTypeChar ? ArmShift::LSR : ArmShift::ASR, k));
    jitValue_release(c, operand);
    setIntResult(c, result, rd);
    return;
  }
  if (from == kTypeInt && to == kTypeLong) {
    if (isConstant(operand)) {
      jitValue_setLong(c, result, intOf(operand));
      return;
    }
    const uint32_t hi = fresh(c);
    jitFrame_clearConstant(c->frame.object, hi);
    // The high word is 32 copies of the int's sign bit.
    dp(c, ArmCond::AL, ArmOp::MOV, false, hi, 0, armEnc_shiftImm(operand->low, ArmShift::ASR, 31));
    // The result shares the operand's register as its low word. addRef gives the result its own
    // reference before the operand's is released.
    jitReg_addRef(c, operand->low);
    jitValue_setRegisterPair(c, result, kTypeLong, operand->low, hi);
    jitValue_release(c, operand);
    return;
  }
  if (from == kTypeLong && to == kTypeInt) {
    if (isConstant(operand)) {
      jitValue_setInt(c, result, intOf(operand));
      return;
    }
    // The result keeps the low word's register with its own reference, and the high word is
    // dropped.
    jitReg_addRef(c, operand->low);
    jitValue_setRegister(c, result, kTypeInt, operand->low);
    jitValue_release(c, operand);
    return;
  }
  // Every conversion with a float or double is a call, constants too.
  struct Row {
    int32_t from, to;
    const void* routine;
  };
  const Row rows[] = {
      {kTypeInt, kTypeFloat, reinterpret_cast<const void*>(&vsRuntime_i2f)},
      {kTypeInt, kTypeDouble, reinterpret_cast<const void*>(&vsRuntime_i2d)},
      {kTypeLong, kTypeFloat, reinterpret_cast<const void*>(&vsRuntime_l2f)},
      {kTypeLong, kTypeDouble, reinterpret_cast<const void*>(&vsRuntime_l2d)},
      {kTypeFloat, kTypeInt, reinterpret_cast<const void*>(&vsRuntime_f2i)},
      {kTypeFloat, kTypeLong, reinterpret_cast<const void*>(&vsRuntime_f2l)},
      {kTypeFloat, kTypeDouble, reinterpret_cast<const void*>(&vsRuntime_f2d)},
      {kTypeDouble, kTypeInt, reinterpret_cast<const void*>(&vsRuntime_d2i)},
      {kTypeDouble, kTypeLong, reinterpret_cast<const void*>(&vsRuntime_d2l)},
      {kTypeDouble, kTypeFloat, reinterpret_cast<const void*>(&vsRuntime_d2f)},
  };
  // A pair not found in the table releases the operand and fails the context.
  for (const Row& row : rows) {
    if (row.from != from || row.to != to) continue;
    jitValue_init(result, to);
    leaf(c, result, row.routine, operand, nullptr);
    return;
  }
  jitValue_release(c, operand);
  jitContext_fail(c);
}

void jitCodeGen_compareFloat(JitContext* c, JitValue* result, JitValue* left, JitValue* right, int32_t type,
                             int32_t kind) {
  if (!ok(c)) return;
  // Kind 4 selects the fcmpl/dcmpl routines and any other kind the g forms; the two differ in the
  // value given for NaN.
  const bool less = kind == 4;
  if (type == kTypeFloat) {
    const auto routine = less ? &vsRuntime_fcmpl : &vsRuntime_fcmpg;
    if (isConstant(left) && isConstant(right)) {
      jitValue_setInt(c, result, routine(left->low, right->low));
      return;
    }
    jitValue_init(result, kTypeInt);
    leaf(c, result, reinterpret_cast<const void*>(routine), left, right);
    return;
  }
  const auto routine = less ? &vsRuntime_dcmpl : &vsRuntime_dcmpg;
  if (isConstant(left) && isConstant(right)) {
    jitValue_setInt(c, result, routine(bitsOf(left), bitsOf(right)));
    return;
  }
  jitValue_init(result, kTypeInt);
  leaf(c, result, reinterpret_cast<const void*>(routine), left, right);
}

void jitCodeGen_compareLong(JitContext* c, JitValue* result, JitValue* left, JitValue* right,
                            uint32_t nextOpcode) {
  if (!ok(c)) return;
  // Only two constants give the -1/0/1 value. Otherwise rd holds a value shaped for the test that
  // nextOpcode names.
  if (isConstant(left) && isConstant(right)) {
    const int64_t a = longOf(left);
    const int64_t b = longOf(right);
    jitValue_setInt(c, result, a < b ? -1 : a > b ? 1 : 0);
    return;
  }
  const uint32_t rd = fresh(c);
  jitFrame_clearConstant(c->frame.object, rd);
  const bool equality = nextOpcode == kOpIfeq || nextOpcode == kOpIfne;
  const bool greater = nextOpcode == kOpIfgt || nextOpcode == kOpIfle;
  // Here rd is 0 exactly when the longs are equal. Against a zero constant, rd is the OR of the
  // words. Otherwise EORS compares the low words, and only when they match (EQ) does the high
  // words' EOR replace it.
  if (equality) {
    if (isConstant(left)) swapValues(left, right);
    if (isConstant(right) && bitsOf(right) == 0) {
      dp(c, ArmCond::AL, ArmOp::ORR, false, rd, left->low, armEnc_reg(left->high));
    } else {
      if (isConstant(right) && (!armEnc_rotated(right->low) || !armEnc_rotated(right->high)))
        jitValue_materialize(c, right);
      const auto word = [&](bool high) {
        const uint32_t w = high ? right->high : right->low;
        return isConstant(right) ? armEnc_rotated(w) : armEnc_reg(w);
      };
      dp(c, ArmCond::AL, ArmOp::EOR, true, rd, left->low, word(false));
      dp(c, ArmCond::EQ, ArmOp::EOR, false, rd, left->high, word(true));
    }
  } else {
    // The sign of a - b (ifgt and ifle: of b - a, turned into 1 or 0).
    if (greater) swapValues(left, right);
    // Against 0, the high word's sign bit is already the sign of left - 0.
    if (isConstant(right) && bitsOf(right) == 0 && !greater) {
      dp(c, ArmCond::AL, ArmOp::MOV, false, rd, 0, armEnc_reg(left->high));
    } else if (isConstant(right) && bitsOf(right) == 0 && greater) {
      // After the swap this tests the original right's high word, so LT holds exactly when the
      // original left, 0, is greater.
      dpImm(c, ArmCond::AL, ArmOp::CMP, false, 0, left->high, 0);
    } else {
      if (isConstant(left) && (!armEnc_rotated(left->low) || !armEnc_rotated(left->high)))
        jitValue_materialize(c, left);
      if (isConstant(right) && (!armEnc_rotated(right->low) || !armEnc_rotated(right->high)))
        jitValue_materialize(c, right);
      // A constant left, which the swap can produce, becomes RSBS/RSCS on the right's registers,
      // still giving the flags of left - right.
      if (isConstant(left)) {
        dp(c, ArmCond::AL, ArmOp::RSB, true, rd, right->low, armEnc_rotated(left->low));
        dp(c, ArmCond::AL, ArmOp::RSC, true, rd, right->high, armEnc_rotated(left->high));
      } else if (isConstant(right)) {
        dp(c, ArmCond::AL, ArmOp::CMP, false, 0, left->low, armEnc_rotated(right->low));
        dp(c, ArmCond::AL, ArmOp::SBC, true, rd, left->high, armEnc_rotated(right->high));
      } else {
        // CMP and SBCS give the flags of left - right over 64 bits, and rd gets the high word of
        // the difference.
        dp(c, ArmCond::AL, ArmOp::CMP, false, 0, left->low, armEnc_reg(right->low));
        dp(c, ArmCond::AL, ArmOp::SBC, true, rd, left->high, armEnc_reg(right->high));
      }
      // On overflow MVN flips rd, so bit 31 of rd equals N xor V and is set exactly when left <
      // right.
      if (!greater) dp(c, ArmCond::VS, ArmOp::MVN, false, rd, 0, armEnc_reg(rd));
    }
    // After the swap, LT means the original left was greater than the original right.
    if (greater) {
      dpImm(c, ArmCond::LT, ArmOp::MOV, false, rd, 0, 1);
      dpImm(c, ArmCond::GE, ArmOp::MOV, false, rd, 0, 0);
    }
  }
  jitValue_release(c, left);
  jitValue_release(c, right);
  setIntResult(c, result, rd);
}
