// The ARM instruction set the compiler emits (ARMv5TE, ARM state,
// little-endian): the one table of data-processing opcodes with their
// constant-forming alternatives, the condition and shift codes, the fields
// of every instruction class, and the encoders that build and patch words.
//
// Every encoder checks its operands: a register out of 0..15, an offset or
// immediate out of its field, or a combination the architecture leaves
// unpredictable gives no word (std::nullopt), never a truncated one.
//
//   data processing   cond 00 I opcode S Rn Rd operand2
//   multiply          cond 0000 00AS Rd Rn Rs 1001 Rm       (long: 1UAS RdHi RdLo)
//   load/store        cond 01 I P U B W L Rn Rd offset12 | Rm shifted
//   halfword          cond 000 P U 1 W L Rn Rd hi4 1 S H 1 lo4
//   branch            cond 101 L offset24 (words, from the instruction + 8)
#pragma once

#include <cstdint>
#include <optional>

enum class ArmCond : uint8_t { EQ, NE, CS, CC, MI, PL, VS, VC, HI, LS, GE, LT, GT, LE, AL };

enum class ArmOp : uint8_t { AND, EOR, SUB, RSB, ADD, ADC, SBC, RSC, TST, TEQ, CMP, CMN, ORR, MOV, BIC, MVN };

enum class ArmShift : uint8_t { LSL, LSR, ASR, ROR };

// How a data-processing opcode takes a constant that has no rotated form
// of its own: the alternative opcode with the negated or inverted value,
// and whether (and with which second opcode) it splits into two or more
// instructions.
enum class ArmAlt : uint8_t { None, Negate, Invert };

struct ArmOpRow {
  ArmOp op;
  const char* name;
  ArmAlt alt;
  ArmOp altOp;
  bool split;
  ArmOp second;
};

inline constexpr ArmOpRow kArmOpRows[16] = {
    {ArmOp::AND, "and", ArmAlt::Invert, ArmOp::BIC, false, ArmOp::AND},
    {ArmOp::EOR, "eor", ArmAlt::None, ArmOp::EOR, true, ArmOp::EOR},
    {ArmOp::SUB, "sub", ArmAlt::Negate, ArmOp::ADD, true, ArmOp::SUB},
    {ArmOp::RSB, "rsb", ArmAlt::None, ArmOp::RSB, true, ArmOp::ADD},
    {ArmOp::ADD, "add", ArmAlt::Negate, ArmOp::SUB, true, ArmOp::ADD},
    {ArmOp::ADC, "adc", ArmAlt::None, ArmOp::ADC, true, ArmOp::ADD},
    {ArmOp::SBC, "sbc", ArmAlt::None, ArmOp::SBC, true, ArmOp::SUB},
    {ArmOp::RSC, "rsc", ArmAlt::None, ArmOp::RSC, true, ArmOp::ADD},
    {ArmOp::TST, "tst", ArmAlt::None, ArmOp::TST, false, ArmOp::TST},
    {ArmOp::TEQ, "teq", ArmAlt::None, ArmOp::TEQ, false, ArmOp::TEQ},
    {ArmOp::CMP, "cmp", ArmAlt::Negate, ArmOp::CMN, false, ArmOp::CMP},
    {ArmOp::CMN, "cmn", ArmAlt::Negate, ArmOp::CMP, false, ArmOp::CMN},
    {ArmOp::ORR, "orr", ArmAlt::None, ArmOp::ORR, true, ArmOp::ORR},
    {ArmOp::MOV, "mov", ArmAlt::Invert, ArmOp::MVN, true, ArmOp::ADD},
    {ArmOp::BIC, "bic", ArmAlt::Invert, ArmOp::AND, true, ArmOp::BIC},
    {ArmOp::MVN, "mvn", ArmAlt::Invert, ArmOp::MOV, true, ArmOp::BIC},
};

constexpr bool armOpRowsInOrder() {
  for (uint32_t i = 0; i < 16; ++i)
    if (static_cast<uint32_t>(kArmOpRows[i].op) != i) return false;
  return true;
}
static_assert(armOpRowsInOrder(), "one row per opcode, in opcode order");

inline constexpr const ArmOpRow& armOp_row(ArmOp op) { return kArmOpRows[static_cast<uint32_t>(op)]; }
// TST..CMN: no destination, the flags are the result.
inline constexpr bool armOp_isCompare(ArmOp op) { return op >= ArmOp::TST && op <= ArmOp::CMN; }
// MOV and MVN take no first operand.
inline constexpr bool armOp_isMove(ArmOp op) { return op == ArmOp::MOV || op == ArmOp::MVN; }

inline constexpr const char* kArmCondNames[15] = {"eq", "ne", "cs", "cc", "mi", "pl", "vs", "vc",
                                                  "hi", "ls", "ge", "lt", "gt", "le", ""};
inline constexpr const char* kArmShiftNames[4] = {"lsl", "lsr", "asr", "ror"};

// Registers with a fixed use in generated code.
inline constexpr uint32_t kArmSp = 13;
inline constexpr uint32_t kArmLr = 14;
inline constexpr uint32_t kArmPc = 15;
inline constexpr uint32_t kArmGlobalsReg = 5;    // base of the VM globals block
inline constexpr uint32_t kArmJavaStackReg = 6;  // operand-stack pointer of generated code
inline constexpr uint32_t kArmFrameReg = 11;     // frame pointer of generated code
inline constexpr uint32_t kArmIpReg = 12;

// Instruction fields.
inline constexpr uint32_t kArmCondShift = 28;
inline constexpr uint32_t kArmImmBit = 0x02000000;        // I: operand2 is a rotated immediate
inline constexpr uint32_t kArmSBit = 0x00100000;          // S: set the flags
inline constexpr uint32_t kArmPBit = 0x01000000;          // P: offset applied before the access
inline constexpr uint32_t kArmUBit = 0x00800000;          // U: offset added
inline constexpr uint32_t kArmBBit = 0x00400000;          // B: byte access
inline constexpr uint32_t kArmWBit = 0x00200000;          // W: base written back
inline constexpr uint32_t kArmLBit = 0x00100000;          // L: load
inline constexpr uint32_t kArmMemBase = 0x04000000;       // single data transfer
inline constexpr uint32_t kArmMemRegOffset = 0x02000000;  // offset is a shifted register
inline constexpr uint32_t kArmHalfBase = 0x00000090;      // halfword and signed transfer
inline constexpr uint32_t kArmHalfImmBit = 0x00400000;    // halfword offset is an immediate
inline constexpr uint32_t kArmBranch = 0x0A000000;
inline constexpr uint32_t kArmBranchLink = 0x01000000;
inline constexpr uint32_t kArmBranchMask = 0x0E000000;  // bits 25-27: 101 branch, 010 load/store immediate
inline constexpr uint32_t kArmBranchField = 0x00FFFFFF;
inline constexpr uint32_t kArmMultiply = 0x00000090;
inline constexpr uint32_t kArmMultiplyAccumulate = 0x00200000;
inline constexpr uint32_t kArmMultiplyLong = 0x00800000;
inline constexpr uint32_t kArmMultiplySigned = 0x00400000;
inline constexpr uint32_t kArmBx = 0x012FFF10;
inline constexpr uint32_t kArmBkpt = 0xE1200070;
inline constexpr uint32_t kArmSvc = 0x0F000000;

inline constexpr int32_t kArmMemReach = 4095;        // ± bytes of a word or byte transfer
inline constexpr int32_t kArmHalfReach = 255;        // ± bytes of a halfword transfer
inline constexpr int32_t kArmBranchReach = 1 << 25;  // ± bytes of a branch
inline constexpr int32_t kArmPcAhead = 8;            // pc reads as the instruction + 8

// Addressing of a transfer.
enum class ArmIndex : uint8_t { Offset, PreIndex, PostIndex };

// Halfword and signed transfers: their S and H bits (and L).
enum class ArmHalf : uint32_t {
  STRH = 0x00000020,
  LDRH = 0x00100020,
  LDRSB = 0x00100040,
  LDRSH = 0x00100060,
};

// The rotated-immediate operand2 of a value (I bit, rotation, imm8), for
// the first even rotation that fits; none when the value has no such form.
std::optional<uint32_t> armEnc_rotated(uint32_t value);
// The value an operand2 immediate stands for.
uint32_t armEnc_rotatedValue(uint32_t operand2);

// Operand2 register forms: Rm; Rm shifted by a constant (LSL 0..31, LSR and
// ASR 1..32, ROR 1..31); RRX; Rm shifted by Rs.
std::optional<uint32_t> armEnc_reg(uint32_t rm);
std::optional<uint32_t> armEnc_shiftImm(uint32_t rm, ArmShift shift, uint32_t amount);
std::optional<uint32_t> armEnc_rrx(uint32_t rm);
std::optional<uint32_t> armEnc_shiftReg(uint32_t rm, ArmShift shift, uint32_t rs);

// op{cond}{s} rd, rn, operand2. Compares ignore rd (0 is written), moves
// ignore rn; compares always set the flags.
std::optional<uint32_t> armEnc_dataProcessing(ArmCond cond, ArmOp op, bool s, uint32_t rd, uint32_t rn,
                                              uint32_t operand2);

// MUL rd, rm, rs; MLA rd, rm, rs, rn (rd ≠ rm, no pc).
std::optional<uint32_t> armEnc_mul(ArmCond cond, bool s, uint32_t rd, uint32_t rm, uint32_t rs);
std::optional<uint32_t> armEnc_mla(ArmCond cond, bool s, uint32_t rd, uint32_t rm, uint32_t rs, uint32_t rn);
// UMULL/SMULL rdLo, rdHi, rm, rs (the three of rdLo, rdHi, rm distinct, no pc).
std::optional<uint32_t> armEnc_mull(ArmCond cond, bool isSigned, bool s, uint32_t rdLo, uint32_t rdHi,
                                    uint32_t rm, uint32_t rs);

// LDR/STR{B} rd, [rn, #±offset] (pre-indexed, optionally written back) or
// [rn], #±offset (post-indexed); offset within ±4095.
std::optional<uint32_t> armEnc_memImm(ArmCond cond, bool load, bool byte, uint32_t rd, uint32_t rn,
                                      int32_t offset, ArmIndex index);
// The same with a register offset, ±rm shifted by a constant.
std::optional<uint32_t> armEnc_memReg(ArmCond cond, bool load, bool byte, uint32_t rd, uint32_t rn, bool add,
                                      uint32_t rm, ArmShift shift, uint32_t amount, ArmIndex index);
// LDRH/STRH/LDRSH/LDRSB rd, [rn, #±offset]; offset within ±255.
std::optional<uint32_t> armEnc_memHalf(ArmCond cond, ArmHalf kind, uint32_t rd, uint32_t rn, int32_t offset,
                                       ArmIndex index);

// B/BL at position `at` to position `target` (word-aligned, within ±32 MiB).
std::optional<uint32_t> armEnc_branch(ArmCond cond, bool link, int32_t at, int32_t target);
// BX rm.
std::optional<uint32_t> armEnc_bx(ArmCond cond, uint32_t rm);
// BKPT #imm16 (unconditional) and SVC #imm24.
std::optional<uint32_t> armEnc_bkpt(uint32_t imm16);
std::optional<uint32_t> armEnc_svc(ArmCond cond, uint32_t imm24);

// Fields of emitted words, read and rewritten in place.
inline bool armEnc_isBranch(uint32_t word) { return (word & kArmBranchMask) == kArmBranch; }
inline bool armEnc_isMemImm(uint32_t word) { return (word & 0x0E000000) == kArmMemBase; }
// The signed 12-bit offset of a LDR/STR with an immediate offset.
int32_t armEnc_memOffset(uint32_t word);
// The word with its offset replaced (none when out of reach).
std::optional<uint32_t> armEnc_withMemOffset(uint32_t word, int32_t offset);
// The target of the branch at position `at`.
int32_t armEnc_branchTarget(uint32_t word, int32_t at);
// The branch at `at` rewritten to reach `target` (none when out of reach).
std::optional<uint32_t> armEnc_withBranchTarget(uint32_t word, int32_t at, int32_t target);
// A data-processing word with a new rotated immediate (ADD lr, pc, #k once
// k is known; none when the value has no rotated form).
std::optional<uint32_t> armEnc_withImmediate(uint32_t word, uint32_t value);
