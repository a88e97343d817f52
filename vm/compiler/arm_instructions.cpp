// The ARM encoders (see arm_instructions.h).
#include "vm/compiler/arm_instructions.h"

namespace {

// Registers are numbered 0..15 and fit this four-bit mask; isReg rejects any number above it.
constexpr uint32_t kRegField = 0xF;
constexpr uint32_t kRegShiftBit = 0x10;  // operand2: shifted by a register

bool isReg(uint32_t r) { return r <= kRegField; }

// The condition goes in bits 28..31, so AL (14) gives 0xE0000000.
uint32_t condBits(ArmCond cond) { return static_cast<uint32_t>(cond) << kArmCondShift; }

// The n == 0 case is split off because v >> 32 is undefined for a 32-bit value.
uint32_t rotl(uint32_t v, uint32_t n) { return n == 0 ? v : (v << n) | (v >> (32 - n)); }

// P and W bits of an addressing mode.
uint32_t indexBits(ArmIndex index) {
  // Offset sets only P; PreIndex sets P and W; PostIndex leaves both clear, because a post-indexed
  // transfer always writes back and setting W there would select the user-mode variant.
  switch (index) {
    case ArmIndex::Offset:
      return kArmPBit;
    case ArmIndex::PreIndex:
      return kArmPBit | kArmWBit;
    case ArmIndex::PostIndex:
      return 0;
  }
  // This is reached only for a value outside the three enumerators, which is then encoded as plain
  // Offset.
  return kArmPBit;
}

// Base write-back (pre-indexed with !, or post-indexed) is unpredictable
// with pc as base or with the base as the transferred register.
bool writeBackAllowed(ArmIndex index, uint32_t rd, uint32_t rn) {
  // The Offset form never writes back, so it accepts any rd and rn.
  return index == ArmIndex::Offset || (rn != kArmPc && rn != rd);
}

}  // namespace

// An operand2 immediate is imm8 rotated right by twice the 4-bit rotation, so rotating the value
// left by the same amount recovers imm8. Example: 0x3FC00 first fits at rot 11 (a 22-bit rotation
// gives 0xFF), giving 0x02000BFF; 0 fits at rot 0 as 0x02000000.
std::optional<uint32_t> armEnc_rotated(uint32_t value) {
  for (uint32_t rot = 0; rot < 16; ++rot) {
    const uint32_t imm8 = rotl(value, 2 * rot);
    if (imm8 <= 0xFF) return kArmImmBit | rot << 8 | imm8;
  }
  // Values whose set bits span more than eight bits under every even rotation, such as 0x101, have
  // no rotated form.
  return std::nullopt;
}

uint32_t armEnc_rotatedValue(uint32_t operand2) {
  const uint32_t rot = 2 * ((operand2 >> 8) & 0xF);
  const uint32_t imm8 = operand2 & 0xFF;
  // A rotation of 0 is split off because imm8 << 32 is undefined.
  return rot == 0 ? imm8 : (imm8 >> rot) | (imm8 << (32 - rot));
}

// A zero shift field means LSL #0, so the bare register number is the whole operand2.
std::optional<uint32_t> armEnc_reg(uint32_t rm) {
  if (!isReg(rm)) return std::nullopt;
  return rm;
}

std::optional<uint32_t> armEnc_shiftImm(uint32_t rm, ArmShift shift, uint32_t amount) {
  if (!isReg(rm)) return std::nullopt;
  switch (shift) {
    case ArmShift::LSL:
      if (amount > 31) return std::nullopt;
      break;
    case ArmShift::LSR:
    case ArmShift::ASR:
      if (amount < 1 || amount > 32) return std::nullopt;
      // The field has five bits, so a shift of 32 is written as 0: LSR #32 encodes as LSR with
      // amount field 0.
      amount &= 31;  // 32 is written as 0
      break;
    case ArmShift::ROR:
      if (amount < 1 || amount > 31) return std::nullopt;  // ROR #0 is RRX
      break;
  }
  // The amount goes in bits 7..11 and the type in bits 5..6, with bit 4 clear for a constant
  // shift. Example: r3 ASR #4 gives 4<<7 | 2<<5 | 3 = 0x243.
  return amount << 7 | static_cast<uint32_t>(shift) << 5 | rm;
}

std::optional<uint32_t> armEnc_rrx(uint32_t rm) {
  if (!isReg(rm)) return std::nullopt;
  // RRX is the ROR type with an amount field of 0, which armEnc_shiftImm refuses to produce; this
  // gives 0x60 | rm.
  return static_cast<uint32_t>(ArmShift::ROR) << 5 | rm;
}

std::optional<uint32_t> armEnc_shiftReg(uint32_t rm, ArmShift shift, uint32_t rs) {
  // Using pc as either register in a register-shifted operand is unpredictable, so both are
  // refused.
  if (!isReg(rm) || !isReg(rs) || rm == kArmPc || rs == kArmPc) return std::nullopt;
  // Rs goes in bits 8..11 and bit 4 marks the register shift. Example: r1 LSL r2 gives 0x211.
  return rs << 8 | static_cast<uint32_t>(shift) << 5 | kRegShiftBit | rm;
}

std::optional<uint32_t> armEnc_dataProcessing(ArmCond cond, ArmOp op, bool s, uint32_t rd, uint32_t rn,
                                              uint32_t operand2) {
  if (cond > ArmCond::AL || !isReg(rd) || !isReg(rn) || (operand2 & ~0x02000FFFu) != 0) return std::nullopt;
  const bool compare = armOp_isCompare(op);
  if (compare) {
    // Compares have no destination and exist only to set the flags, so rd is written as 0 and S is
    // forced on.
    rd = 0;
    s = true;
  }
  if (armOp_isMove(op)) rn = 0;
  const bool regShifted = (operand2 & kArmImmBit) == 0 && (operand2 & kRegShiftBit) != 0;
  // A register-shifted form reads pc unpredictably; a flag-setting write
  // of pc returns from an exception mode.
  if (regShifted && ((!compare && rd == kArmPc) || (!armOp_isMove(op) && rn == kArmPc))) return std::nullopt;
  if (s && !compare && rd == kArmPc) return std::nullopt;
  // The opcode goes in bits 21..24. Example: ADD r0, r1, #1 with AL gives 0xE0000000 | 0x00800000
  // | 1<<16 | 0x02000001 = 0xE2810001.
  return condBits(cond) | static_cast<uint32_t>(op) << 21 | (s ? kArmSBit : 0) | rn << 16 | rd << 12 |
         operand2;
}

std::optional<uint32_t> armEnc_mul(ArmCond cond, bool s, uint32_t rd, uint32_t rm, uint32_t rs) {
  if (cond > ArmCond::AL || !isReg(rd) || !isReg(rm) || !isReg(rs)) return std::nullopt;
  // ARMv5 leaves rd == rm unpredictable for MUL, so that pairing is refused; rs may equal either
  // register.
  if (rd == kArmPc || rm == kArmPc || rs == kArmPc || rd == rm) return std::nullopt;
  // Rd goes in bits 16..19, rs in bits 8..11, and rm in bits 0..3, with 1001 in bits 4..7.
  // Example: MUL r0, r1, r2 with AL gives 0xE0000291.
  return condBits(cond) | (s ? kArmSBit : 0) | rd << 16 | rs << 8 | kArmMultiply | rm;
}

std::optional<uint32_t> armEnc_mla(ArmCond cond, bool s, uint32_t rd, uint32_t rm, uint32_t rs, uint32_t rn) {
  if (!isReg(rn) || rn == kArmPc) return std::nullopt;
  // All of MUL's checks are reused; MLA then adds the A bit and rn in bits 12..15, which MUL
  // leaves zero.
  const std::optional<uint32_t> mul = armEnc_mul(cond, s, rd, rm, rs);
  if (!mul) return std::nullopt;
  return *mul | kArmMultiplyAccumulate | rn << 12;
}

std::optional<uint32_t> armEnc_mull(ArmCond cond, bool isSigned, bool s, uint32_t rdLo, uint32_t rdHi,
                                    uint32_t rm, uint32_t rs) {
  if (cond > ArmCond::AL || !isReg(rdLo) || !isReg(rdHi) || !isReg(rm) || !isReg(rs)) return std::nullopt;
  if (rdLo == kArmPc || rdHi == kArmPc || rm == kArmPc || rs == kArmPc) return std::nullopt;
  // rdLo, rdHi and rm must be distinct; rs may repeat any of them.
  if (rdLo == rdHi || rdLo == rm || rdHi == rm) return std::nullopt;
  // Bit 23 selects the long form and bit 22 the signed variant. RdHi takes the field that MUL uses
  // for rd.
  return condBits(cond) | kArmMultiplyLong | (isSigned ? kArmMultiplySigned : 0) | (s ? kArmSBit : 0) |
         rdHi << 16 | rdLo << 12 | rs << 8 | kArmMultiply | rm;
}

std::optional<uint32_t> armEnc_memImm(ArmCond cond, bool load, bool byte, uint32_t rd, uint32_t rn,
                                      int32_t offset, ArmIndex index) {
  if (cond > ArmCond::AL || !isReg(rd) || !isReg(rn)) return std::nullopt;
  // The offset is stored as sign and magnitude: the magnitude goes in the 12-bit field and U marks
  // a positive offset, giving the ±4095 range. Example: -8 gives magnitude 8 with U clear.
  if (offset < -kArmMemReach || offset > kArmMemReach) return std::nullopt;
  if (!writeBackAllowed(index, rd, rn) || (byte && rd == kArmPc)) return std::nullopt;
  // The range check above keeps -offset from overflowing.
  const uint32_t magnitude = static_cast<uint32_t>(offset < 0 ? -offset : offset);
  return condBits(cond) | kArmMemBase | indexBits(index) | (offset >= 0 ? kArmUBit : 0) |
         (byte ? kArmBBit : 0) | (load ? kArmLBit : 0) | rn << 16 | rd << 12 | magnitude;
}

std::optional<uint32_t> armEnc_memReg(ArmCond cond, bool load, bool byte, uint32_t rd, uint32_t rn, bool add,
                                      uint32_t rm, ArmShift shift, uint32_t amount, ArmIndex index) {
  if (cond > ArmCond::AL || !isReg(rd) || !isReg(rn) || !isReg(rm) || rm == kArmPc) return std::nullopt;
  // With write-back, the offset register must also differ from the base.
  if (!writeBackAllowed(index, rd, rn) || (index != ArmIndex::Offset && rm == rn)) return std::nullopt;
  if (byte && rd == kArmPc) return std::nullopt;
  const std::optional<uint32_t> shifted =
      amount == 0 && shift == ArmShift::LSL ? armEnc_reg(rm) : armEnc_shiftImm(rm, shift, amount);
  if (!shifted) return std::nullopt;
  // kArmMemRegOffset is bit 25: it marks a register offset here, whereas the same bit in data
  // processing marks an immediate.
  return condBits(cond) | kArmMemBase | kArmMemRegOffset | indexBits(index) | (add ? kArmUBit : 0) |
         (byte ? kArmBBit : 0) | (load ? kArmLBit : 0) | rn << 16 | rd << 12 | *shifted;
}

std::optional<uint32_t> armEnc_memHalf(ArmCond cond, ArmHalf kind, uint32_t rd, uint32_t rn, int32_t offset,
                                       ArmIndex index) {
  // pc is refused as rd for every halfword kind, loads as well as stores.
  if (cond > ArmCond::AL || !isReg(rd) || !isReg(rn) || rd == kArmPc) return std::nullopt;
  if (offset < -kArmHalfReach || offset > kArmHalfReach) return std::nullopt;
  if (!writeBackAllowed(index, rd, rn)) return std::nullopt;
  const uint32_t magnitude = static_cast<uint32_t>(offset < 0 ? -offset : offset);
  // The 8-bit magnitude is split into nibbles in bits 8..11 and 0..3, and kind supplies the S, H
  // and L bits. Example: offset 0x34 gives 3<<8 | 4.
  return condBits(cond) | kArmHalfBase | kArmHalfImmBit | static_cast<uint32_t>(kind) | indexBits(index) |
         (offset >= 0 ? kArmUBit : 0) | rn << 16 | rd << 12 | (magnitude >> 4) << 8 | (magnitude & 0xF);
}

std::optional<uint32_t> armEnc_branch(ArmCond cond, bool link, int32_t at, int32_t target) {
  if (cond > ArmCond::AL) return std::nullopt;
  // The branch opcode is built with an empty offset field; armEnc_withBranchTarget fills it in and
  // checks alignment and reach.
  return armEnc_withBranchTarget(condBits(cond) | kArmBranch | (link ? kArmBranchLink : 0), at, target);
}

std::optional<uint32_t> armEnc_bx(ArmCond cond, uint32_t rm) {
  if (cond > ArmCond::AL || !isReg(rm) || rm == kArmPc) return std::nullopt;
  return condBits(cond) | kArmBx | rm;
}

std::optional<uint32_t> armEnc_bkpt(uint32_t imm16) {
  // kArmBkpt already holds the AL condition, so BKPT is always unconditional.
  if (imm16 > 0xFFFF) return std::nullopt;
  // The top twelve bits of imm16 go in bits 8..19 and the low four bits in bits 0..3. Example:
  // 0x1234 gives 0xE1212374.
  return kArmBkpt | (imm16 >> 4) << 8 | (imm16 & 0xF);
}

std::optional<uint32_t> armEnc_svc(ArmCond cond, uint32_t imm24) {
  if (cond > ArmCond::AL || imm24 > kArmBranchField) return std::nullopt;
  return condBits(cond) | kArmSvc | imm24;
}

int32_t armEnc_memOffset(uint32_t word) {
  const int32_t magnitude = static_cast<int32_t>(word & 0xFFF);
  // Only the U bit and the low twelve bits are read, so this is meaningful only for words that
  // pass armEnc_isMemImm. Example: U clear with field 8 gives -8.
  return (word & kArmUBit) != 0 ? magnitude : -magnitude;
}

std::optional<uint32_t> armEnc_withMemOffset(uint32_t word, int32_t offset) {
  if (offset < -kArmMemReach || offset > kArmMemReach) return std::nullopt;
  const uint32_t magnitude = static_cast<uint32_t>(offset < 0 ? -offset : offset);
  // Only U and the 12-bit field are replaced; the condition, registers and other bits are kept.
  return (word & ~(kArmUBit | 0xFFFu)) | (offset >= 0 ? kArmUBit : 0) | magnitude;
}

int32_t armEnc_branchTarget(uint32_t word, int32_t at) {
  // Shifting left by 8 and then arithmetically right by 8 copies bit 23 into the top byte.
  // Example: field 0xFFFFFE gives -2.
  const int32_t field = static_cast<int32_t>(word << 8) >> 8;  // sign-extended 24 bits
  // The offset counts words from the instruction + 8. Example: at 100 with field -2, 100 + 8 - 8 =
  // 100, a branch to itself.
  return at + kArmPcAhead + field * 4;
}

std::optional<uint32_t> armEnc_withBranchTarget(uint32_t word, int32_t at, int32_t target) {
  // The difference is taken in 64 bits so that target - at cannot overflow int32.
  const int64_t delta = static_cast<int64_t>(target) - at - kArmPcAhead;
  // The delta must be word-aligned and lie within [-2^25, 2^25). Example: at 0 with target 256,
  // delta 248 is stored as 62 (0x3E).
  if ((delta & 3) != 0 || delta < -kArmBranchReach || delta >= kArmBranchReach) return std::nullopt;
  // A negative delta is stored as the low 24 bits of its two's complement, which
  // armEnc_branchTarget sign-extends back.
  return (word & ~kArmBranchField) | (static_cast<uint32_t>(delta >> 2) & kArmBranchField);
}

std::optional<uint32_t> armEnc_withImmediate(uint32_t word, uint32_t value) {
  const std::optional<uint32_t> operand2 = armEnc_rotated(value);
  if (!operand2 || (word & kArmImmBit) == 0) return std::nullopt;
  return (word & ~0xFFFu) | *operand2;
}
