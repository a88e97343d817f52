// jitasm_cases: runs the assembler over a table of cases and prints, for
// each, its name, the text a GNU assembler must turn into the same bytes
// (one 32-bit word per line, unified syntax, branch targets relative to
// the case's first word) and the words the assembler wrote:
//
//   case <name>
//     text <line>          (one per word)
//     words <hex> ...
//
// A case whose operands must be refused prints "refused" instead of text
// and words, after checking that the assembler wrote nothing and reported
// the failure; a case that breaks this prints "error". tools/jit/asm_check.py
// assembles and disassembles everything at once and compares.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ce/substrate/low_thread.h"
#include "tests/core/heap_boot.h"
#include "vm/compiler/arm_assembler.h"
#include "vm/core/memory/compiled_code.h"
#include "vm/core/memory/heap_allocators.h"
#include "vm/core/model/handles.h"
#include "vm/core/model/vm_globals.h"

namespace {

// Each case gets its own code object of this many bytes (4096 words). runCase fills every word
// with kCanary before the case emits, so the longest cases, which pad with nops up to a pool
// reach, must fit inside it.
constexpr uint32_t kBufferBytes = 16384;

using Emitter = std::function<void(ArmAssembler*)>;

// One row of the table. text is the expected GNU source. emit drives the assembler. refused marks
// a case that must end with kArmAsmOutOfReach and leave the word at the assembler's position
// unwritten.
struct Case {
  std::string name;
  std::string text;  // lines separated by '\n'
  Emitter emit;
  bool refused = false;
};

// The *Cases functions fill this in runAll before any case runs, and cases are printed in the
// order they were registered here.
std::vector<Case> gCases;

// Registers a case expected to assemble. Its text must turn into exactly the words the emitter
// writes.
void add(std::string name, std::string text, Emitter emit) {
  gCases.push_back({std::move(name), std::move(text), std::move(emit), false});
}
// A refused case prints no text, so its text stays empty.
void addRefused(std::string name, Emitter emit) {
  gCases.push_back({std::move(name), "", std::move(emit), true});
}

// Maps 0 to 15 to the GNU register names, with 13, 14 and 15 as sp, lr and pc. r must be below 16;
// nothing checks it.
std::string reg(uint32_t r) {
  static const char* names[16] = {"r0", "r1", "r2",  "r3",  "r4",  "r5", "r6", "r7",
                                  "r8", "r9", "r10", "r11", "r12", "sp", "lr", "pc"};
  return names[r];
}

std::string hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%" PRIx32, v);
  return buf;
}

// Indexes kArmCondNames by the enum's numeric value, so the enum order must match that table.
std::string cond(ArmCond c) { return kArmCondNames[static_cast<uint32_t>(c)]; }

// "op{s}{cond} operands" of a data-processing instruction.
std::string dpText(ArmOp op, bool s, ArmCond c, uint32_t rd, uint32_t rn, const std::string& operand) {
  // Compares get no S suffix and take only rn, moves take only rd, and every other op takes rd, rn
  // and the operand. For example, (ADD, true, c, 7, 8, "r9") gives "adds", the condition, then "
  // r7, r8, r9".
  std::string t = armOp_row(op).name;
  if (s && !armOp_isCompare(op)) t += "s";
  t += cond(c) + " ";
  if (armOp_isCompare(op)) return t + reg(rn) + ", " + operand;
  if (armOp_isMove(op)) return t + reg(rd) + ", " + operand;
  return t + reg(rd) + ", " + reg(rn) + ", " + operand;
}

// An operand the encoder could not form arrives as nullopt and is passed on as nullopt.
// armAsm_emitChecked therefore sees the refusal, which is how the refused operand cases are meant
// to fail without writing a word.
void dp(ArmAssembler* a, ArmOp op, bool s, ArmCond c, uint32_t rd, uint32_t rn,
        std::optional<uint32_t> operand2) {
  armAsm_emitChecked(a, operand2 ? armEnc_dataProcessing(c, op, s, rd, rn, *operand2) : std::nullopt);
}

void dataProcessingCases() {
  struct Operand {
    const char* name;
    std::string text;
    std::optional<uint32_t> operand2;
  };
  // Shift amounts sit at the edges of each form: lsl 1 and 31, lsr and asr up to 32, and ror 1 and
  // 31. rrx and the four register-specified shifts are also included.
  const Operand operands[] = {
      {"imm", "#0xff000000", armEnc_rotated(0xFF000000u)},
      {"imm-small", "#200", armEnc_rotated(200)},
      {"reg", "r3", armEnc_reg(3)},
      {"lsl1", "r3, lsl #1", armEnc_shiftImm(3, ArmShift::LSL, 1)},
      {"lsl31", "r3, lsl #31", armEnc_shiftImm(3, ArmShift::LSL, 31)},
      {"lsr1", "r3, lsr #1", armEnc_shiftImm(3, ArmShift::LSR, 1)},
      {"lsr32", "r3, lsr #32", armEnc_shiftImm(3, ArmShift::LSR, 32)},
      {"asr31", "r3, asr #31", armEnc_shiftImm(3, ArmShift::ASR, 31)},
      {"asr32", "r3, asr #32", armEnc_shiftImm(3, ArmShift::ASR, 32)},
      {"ror1", "r3, ror #1", armEnc_shiftImm(3, ArmShift::ROR, 1)},
      {"ror31", "r3, ror #31", armEnc_shiftImm(3, ArmShift::ROR, 31)},
      {"rrx", "r3, rrx", armEnc_rrx(3)},
      {"lsl-reg", "r3, lsl r4", armEnc_shiftReg(3, ArmShift::LSL, 4)},
      {"lsr-reg", "r3, lsr r4", armEnc_shiftReg(3, ArmShift::LSR, 4)},
      {"asr-reg", "r3, asr r4", armEnc_shiftReg(3, ArmShift::ASR, 4)},
      {"ror-reg", "r3, ror r4", armEnc_shiftReg(3, ArmShift::ROR, 4)},
  };
  // Takes every op row against every operand, with and without S, always using rd r1 and rn r2.
  // Compare rows are tried only without S.
  for (const ArmOpRow& row : kArmOpRows) {
    for (const Operand& o : operands) {
      for (bool s : {false, true}) {
        if (s && armOp_isCompare(row.op)) continue;
        const ArmOp op = row.op;
        const std::optional<uint32_t> operand2 = o.operand2;
        add(std::string("dp ") + row.name + (s ? "s " : " ") + o.name,
            dpText(op, s, ArmCond::AL, 1, 2, o.text),
            [op, s, operand2](ArmAssembler* a) { dp(a, op, s, ArmCond::AL, 1, 2, operand2); });
      }
    }
  }
  // Conditions 0 to 14 are all tried on one adds. The case name spells 14 as "al".
  for (uint32_t c = 0; c < 15; ++c) {
    const ArmCond k = static_cast<ArmCond>(c);
    add("dp cond " + std::string(c == 14 ? "al" : kArmCondNames[c]), dpText(ArmOp::ADD, true, k, 7, 8, "r9"),
        [k](ArmAssembler* a) { dp(a, ArmOp::ADD, true, k, 7, 8, armEnc_reg(9)); });
  }
  // The rotated-immediate helper must yield an encoding that GNU assembles to the same word as
  // "#0xff000000".
  add("dp rotated 0xff000000 is rot 4", "mov r0, #0xff000000", [](ArmAssembler* a) {
    dp(a, ArmOp::MOV, false, ArmCond::AL, 0, 0, armAsm_rotatedImmediate(0xFF000000u));
  });
  add("dp mov pc, lr", "mov pc, lr",
      [](ArmAssembler* a) { armAsm_movReg(a, kArmPc, kArmLr, false, ArmCond::AL); });
  // A move of r4 to itself without S emits nothing. Only the second call writes a word, so one
  // line is expected.
  add("dp movReg same register emits nothing, with S it does", "movs r4, r4", [](ArmAssembler* a) {
    armAsm_movReg(a, 4, 4, false, ArmCond::AL);
    armAsm_movReg(a, 4, 4, true, ArmCond::AL);
  });
  // 0x101 spans nine bits, so no 8-bit value rotated by an even amount equals it.
  addRefused("dp 0x101 has no rotated form",
             [](ArmAssembler* a) { dp(a, ArmOp::MOV, false, ArmCond::AL, 0, 0, armEnc_rotated(0x101)); });
  // As immediate shifts, LSR #0 and ROR #32 have no encoding of their own (those bit patterns mean
  // LSR #32 and RRX), so both must be refused.
  addRefused("dp lsr #0", [](ArmAssembler* a) {
    dp(a, ArmOp::MOV, false, ArmCond::AL, 0, 0, armEnc_shiftImm(1, ArmShift::LSR, 0));
  });
  addRefused("dp ror #32", [](ArmAssembler* a) {
    dp(a, ArmOp::MOV, false, ArmCond::AL, 0, 0, armEnc_shiftImm(1, ArmShift::ROR, 32));
  });
  // pc as rn together with a register-specified shift is expected to be refused.
  addRefused("dp register shift with pc", [](ArmAssembler* a) {
    dp(a, ArmOp::ADD, false, ArmCond::AL, 0, kArmPc, armEnc_shiftReg(1, ArmShift::LSL, 2));
  });
  // A flag-setting move into pc is expected to be refused.
  addRefused("dp movs pc",
             [](ArmAssembler* a) { dp(a, ArmOp::MOV, true, ArmCond::AL, kArmPc, 0, armEnc_reg(kArmLr)); });
}

// Immediates with no rotated form are tried as the complemented or negated operand of the paired
// op. For example, ADD 0xFFFFFFFC negates to 4 and becomes "sub r0, r1, #4". Failing that, the
// value is split into rotated pieces.
void constantCases() {
  struct Form {
    const char* name;
    ArmOp op;
    uint32_t rd, rn, value;
    bool s;
    std::string text;
  };
  const Form forms[] = {
      {"add #-4 is sub", ArmOp::ADD, 0, 1, 0xFFFFFFFCu, false, "sub r0, r1, #4"},
      {"mov #0xffffff00 is mvn", ArmOp::MOV, 0, 0, 0xFFFFFF00u, false, "mvn r0, #0xff"},
      {"cmp #-1 is cmn", ArmOp::CMP, 0, 0, 0xFFFFFFFFu, false, "cmn r0, #1"},
      {"cmn #-8 is cmp", ArmOp::CMN, 0, 3, 0xFFFFFFF8u, false, "cmp r3, #8"},
      {"and #~0xff00 is bic", ArmOp::AND, 2, 3, 0xFFFF00FFu, false, "bic r2, r3, #0xff00"},
      {"bic #~0xf is and", ArmOp::BIC, 2, 3, 0xFFFFFFF0u, false, "and r2, r3, #0xf"},
      {"mvn #~0x3fc is mov", ArmOp::MVN, 2, 0, 0xFFFFFC03u, true, "movs r2, #0x3fc"},
      {"sub #-0x1000 is add", ArmOp::SUB, 6, 7, 0xFFFFF000u, true, "adds r6, r7, #0x1000"},
      {"eor #-1 is mvn register", ArmOp::EOR, 0, 1, 0xFFFFFFFFu, false, "mvn r0, r1"},
      {"eors #-1 is mvns register", ArmOp::EOR, 0, 1, 0xFFFFFFFFu, true, "mvns r0, r1"},
      {"add split 0x1234", ArmOp::ADD, 0, 1, 0x1234, false, "add r0, r1, #0x34\nadd r0, r0, #0x1200"},
      {"mov split 0x1234", ArmOp::MOV, 0, 0, 0x1234, false, "mov r0, #0x34\nadd r0, r0, #0x1200"},
      {"movs split sets the flags last", ArmOp::MOV, 0, 0, 0xF000F, true,
       "mov r0, #0xf\nadds r0, r0, #0xf0000"},
      {"orr split high windows", ArmOp::ORR, 4, 4, 0x12340000, false,
       "orr r4, r4, #0x2340000\norr r4, r4, #0x10000000"},
      {"rsb split adds the rest", ArmOp::RSB, 0, 1, 0x1234, false, "rsb r0, r1, #0x34\nadd r0, r0, #0x1200"},
      {"sub split from the alternative", ArmOp::SUB, 0, 1, 0xFFFFEDCCu, false,
       "add r0, r1, #0x34\nadd r0, r0, #0x1200"},
      {"and splits as bic", ArmOp::AND, 0, 1, 0xFFFFEDCBu, false, "bic r0, r1, #0x34\nbic r0, r0, #0x1200"},
      {"adds never splits: pieces refused", ArmOp::ADD, 0, 1, 0x1234, true, ""},
      {"eor in 8-bit pieces", ArmOp::EOR, 0, 1, 0x12345678, false,
       "eor r0, r1, #0x278\neor r0, r0, #0x5400\neor r0, r0, #0x2340000\neor r0, r0, #0x10000000"},
      {"orrs in pieces, flags on the last", ArmOp::ORR, 0, 0, 0x12345678, true,
       "orr r0, r0, #0x278\norr r0, r0, #0x5400\norr r0, r0, #0x2340000\norrs r0, r0, #0x10000000"},
      {"cmp without a form emits nothing", ArmOp::CMP, 0, 1, 0x12345, false, ""},
  };
  // The return value must be 1 when text is expected and 0 when it is empty. Otherwise the lambda
  // sets failure to -1, which runCase prints as an error. An empty-text case thus passes only if
  // it reports 0 and prints no text and no words.
  for (const Form& f : forms) {
    add("const " + std::string(f.name), f.text, [f](ArmAssembler* a) {
      const int32_t done = armAsm_dataProcessingImm(a, f.op, f.rd, f.rn, f.value, nullptr, f.s, ArmCond::AL);
      if (done != (f.text.empty() ? 0 : 1)) a->failure = -1;
    });
  }
  // With no form and no provider, MOV falls back to a pool literal. The forced flush puts the word
  // at 4, and the ldr at 0 reads pc as 8, giving 4 - 8 = -4.
  add("const mov without form loads from the pool", "ldr r3, [pc, #-4]\n.word 0x12345678",
      [](ArmAssembler* a) {
        armAsm_dataProcessingImm(a, ArmOp::MOV, 3, 0, 0x12345678, nullptr, false, ArmCond::AL);
        armAsm_flushPool(a, true);
      });
  // With S, the literal is followed by a movs to set the flags. The ldr at 0 reaches the word at
  // 8: 8 - 8 = 0.
  add("const movs from the pool tests the word", "ldr r3, [pc, #0]\nmovs r3, r3\n.word 0x12345678",
      [](ArmAssembler* a) {
        armAsm_dataProcessingImm(a, ArmOp::MOV, 3, 0, 0x12345678, nullptr, true, ArmCond::AL);
        armAsm_flushPool(a, true);
      });

  // A stub provider. It offers "r9, lsl #4" only for 0xABCD and register r8 only for 0x12345, and
  // it counts complete() calls.
  struct Provider : ArmImmediateProvider {
    int32_t completed = 0;
    bool form(uint32_t value, uint32_t* operand2) override {
      if (value != 0xABCD) return false;
      *operand2 = *armEnc_shiftImm(9, ArmShift::LSL, 4);
      return true;
    }
    int32_t registerFor(uint32_t value) override { return value == 0x12345 ? 8 : -1; }
    void complete() override { ++completed; }
  };
  add("const provider's form", "add r0, r1, r9, lsl #4", [](ArmAssembler* a) {
    Provider p;
    armAsm_dataProcessingImm(a, ArmOp::ADD, 0, 1, 0xABCD, &p, false, ArmCond::AL);
  });
  // 0x12345 has no rotated form and compares do not split, so the provider's r8 is used. The
  // lambda also demands exactly one complete() call.
  add("const provider's register, then its completion", "cmp r1, r8", [](ArmAssembler* a) {
    Provider p;
    armAsm_dataProcessingImm(a, ArmOp::CMP, 0, 1, 0x12345, &p, false, ArmCond::AL);
    if (p.completed != 1) a->failure = -1;
  });
  // The expected text is two adds: 0x45 + 0x12000 = 0x12045, each a rotated immediate.
  add("const split beats the provider's register", "add r0, r1, #0x45\nadd r0, r0, #0x12000",
      [](ArmAssembler* a) {
        Provider p;
        armAsm_dataProcessingImm(a, ArmOp::ADD, 0, 1, 0x12045, &p, false, ArmCond::AL);
      });
  // The expected text is three adds with pc as the first base: 0x45 + 0x2300 + 0x10000 = 0x12345.
  add("const add to pc is not split", "add r0, pc, #0x45\nadd r0, r0, #0x2300\nadd r0, r0, #0x10000",
      [](ArmAssembler* a) {
        armAsm_dataProcessingImm(a, ArmOp::ADD, 0, kArmPc, 0x12345, nullptr, false, ArmCond::AL);
      });
}

void multiplyCases() {
  add("mul", "mul r0, r1, r2",
      [](ArmAssembler* a) { armAsm_emitChecked(a, armEnc_mul(ArmCond::AL, false, 0, 1, 2)); });
  add("mulsne", "mulsne r3, r4, r3",
      [](ArmAssembler* a) { armAsm_emitChecked(a, armEnc_mul(ArmCond::NE, true, 3, 4, 3)); });
  add("mla", "mla r0, r1, r2, r3",
      [](ArmAssembler* a) { armAsm_emitChecked(a, armEnc_mla(ArmCond::AL, false, 0, 1, 2, 3)); });
  add("umull", "umull r0, r1, r2, r3",
      [](ArmAssembler* a) { armAsm_emitChecked(a, armEnc_mull(ArmCond::AL, false, false, 0, 1, 2, 3)); });
  add("smull", "smull r4, r5, r6, r7",
      [](ArmAssembler* a) { armAsm_emitChecked(a, armEnc_mull(ArmCond::AL, true, false, 4, 5, 6, 7)); });
  add("smulls", "smullsgt r4, r5, r6, r6",
      [](ArmAssembler* a) { armAsm_emitChecked(a, armEnc_mull(ArmCond::GT, true, true, 4, 5, 6, 6)); });
  // Multiplies whose rd equals rm, and long multiplies whose two destinations are the same
  // register, must be refused.
  addRefused("mul rd = rm",
             [](ArmAssembler* a) { armAsm_emitChecked(a, armEnc_mul(ArmCond::AL, false, 1, 1, 2)); });
  addRefused("umull rdlo = rdhi", [](ArmAssembler* a) {
    armAsm_emitChecked(a, armEnc_mull(ArmCond::AL, false, false, 1, 1, 2, 3));
  });
  struct ByConstant {
    uint32_t n;
    std::string text;
  };
  // Constants are formed from shifts, with r2 as the scratch. 7 = 8 - 1 gives rsb of r1 from r1
  // lsl #3, and 10 = 5 * 2 gives add r2 = r1 + r1 lsl 2, then lsl 1. 11 and 22 fall back to mov
  // plus mul. 0x80000001 is 1 + 2^31, one add.
  const ByConstant forms[] = {
      {0, "rsb r0, r1, r1"},
      {1, "mov r0, r1"},
      {2, "add r0, r1, r1"},
      {7, "rsb r0, r1, r1, lsl #3"},
      {8, "mov r0, r1, lsl #3"},
      {9, "add r0, r1, r1, lsl #3"},
      {10, "add r2, r1, r1, lsl #2\nmov r0, r2, lsl #1"},
      {40, "add r2, r1, r1, lsl #2\nmov r0, r2, lsl #3"},
      {11, "mov r2, #11\nmul r0, r1, r2"},
      {22, "mov r2, #22\nmul r0, r1, r2"},
      {0x80000001u, "add r0, r1, r1, lsl #31"},
  };
  for (const ByConstant& f : forms) {
    add("multiply by " + std::to_string(f.n), f.text,
        [f](ArmAssembler* a) { armAsm_multiplyByConstantWithScratch(a, 0, 1, f.n, 2, false, ArmCond::AL); });
  }
  // rd and rm are both r1, so the constant in r2 goes in the rm slot and the result is "muls r1,
  // r2, r1".
  add("multiply in place keeps rd off rm", "mov r2, #11\nmuls r1, r2, r1",
      [](ArmAssembler* a) { armAsm_multiplyByConstantWithScratch(a, 1, 1, 11, 2, true, ArmCond::AL); });
}

void memoryCases() {
  struct Mem {
    const char* name;
    std::string text;
    std::optional<uint32_t> word;
  };
  // Word and byte offsets reach plus or minus 4095, and halfword and signed forms reach plus or
  // minus 255. The refused table below tries one past each, plus illegal write-back and pc uses.
  const Mem forms[] = {
      {"ldr +4095", "ldr r0, [r1, #4095]",
       armEnc_memImm(ArmCond::AL, true, false, 0, 1, 4095, ArmIndex::Offset)},
      {"ldr -4095", "ldr r0, [r1, #-4095]",
       armEnc_memImm(ArmCond::AL, true, false, 0, 1, -4095, ArmIndex::Offset)},
      {"str pre-index", "str r0, [r1, #-4]!",
       armEnc_memImm(ArmCond::AL, false, false, 0, 1, -4, ArmIndex::PreIndex)},
      {"ldr post-index", "ldr r0, [r6], #4",
       armEnc_memImm(ArmCond::AL, true, false, 0, 6, 4, ArmIndex::PostIndex)},
      {"ldrb", "ldrbne r2, [r3, #17]", armEnc_memImm(ArmCond::NE, true, true, 2, 3, 17, ArmIndex::Offset)},
      {"strb", "strb r2, [r3]", armEnc_memImm(ArmCond::AL, false, true, 2, 3, 0, ArmIndex::Offset)},
      {"strb r5 pc-relative", "strb r5, [pc, #-21]",
       armEnc_memImm(ArmCond::AL, false, true, 5, kArmPc, -21, ArmIndex::Offset)},
      {"ldr pc-relative", "ldr r0, [pc, #100]",
       armEnc_memImm(ArmCond::AL, true, false, 0, kArmPc, 100, ArmIndex::Offset)},
      {"ldr register", "ldr r0, [r1, r2]",
       armEnc_memReg(ArmCond::AL, true, false, 0, 1, true, 2, ArmShift::LSL, 0, ArmIndex::Offset)},
      {"ldr register shifted down", "ldr r0, [r1, -r2, lsl #2]",
       armEnc_memReg(ArmCond::AL, true, false, 0, 1, false, 2, ArmShift::LSL, 2, ArmIndex::Offset)},
      {"ldrb register shift write-back", "ldrb r2, [r1, r0, lsr #3]!",
       armEnc_memReg(ArmCond::AL, true, true, 2, 1, true, 0, ArmShift::LSR, 3, ArmIndex::PreIndex)},
      {"str register post-index", "str r0, [r1], r2, asr #32",
       armEnc_memReg(ArmCond::AL, false, false, 0, 1, true, 2, ArmShift::ASR, 32, ArmIndex::PostIndex)},
      {"ldrh +255", "ldrh r0, [r1, #255]",
       armEnc_memHalf(ArmCond::AL, ArmHalf::LDRH, 0, 1, 255, ArmIndex::Offset)},
      {"strh -255", "strh r0, [r1, #-255]",
       armEnc_memHalf(ArmCond::AL, ArmHalf::STRH, 0, 1, -255, ArmIndex::Offset)},
      {"ldrsh pre-index", "ldrsh r0, [r1, #2]!",
       armEnc_memHalf(ArmCond::AL, ArmHalf::LDRSH, 0, 1, 2, ArmIndex::PreIndex)},
      {"ldrsb", "ldrsbeq r7, [r8, #-1]",
       armEnc_memHalf(ArmCond::EQ, ArmHalf::LDRSB, 7, 8, -1, ArmIndex::Offset)},
      {"ldrh post-index", "ldrh r0, [r1], #16",
       armEnc_memHalf(ArmCond::AL, ArmHalf::LDRH, 0, 1, 16, ArmIndex::PostIndex)},
  };
  for (const Mem& m : forms) {
    const std::optional<uint32_t> word = m.word;
    add(std::string("mem ") + m.name, m.text, [word](ArmAssembler* a) { armAsm_emitChecked(a, word); });
  }
  const Mem refused[] = {
      {"ldr 4096", "", armEnc_memImm(ArmCond::AL, true, false, 0, 1, 4096, ArmIndex::Offset)},
      {"ldr -4096", "", armEnc_memImm(ArmCond::AL, true, false, 0, 1, -4096, ArmIndex::Offset)},
      {"ldrh 256", "", armEnc_memHalf(ArmCond::AL, ArmHalf::LDRH, 0, 1, 256, ArmIndex::Offset)},
      {"ldrsb -256", "", armEnc_memHalf(ArmCond::AL, ArmHalf::LDRSB, 0, 1, -256, ArmIndex::Offset)},
      {"ldr write-back into its base", "",
       armEnc_memImm(ArmCond::AL, true, false, 1, 1, 4, ArmIndex::PreIndex)},
      {"ldr write-back of pc", "",
       armEnc_memImm(ArmCond::AL, true, false, 0, kArmPc, 4, ArmIndex::PostIndex)},
      {"ldr register pc offset", "",
       armEnc_memReg(ArmCond::AL, true, false, 0, 1, true, kArmPc, ArmShift::LSL, 0, ArmIndex::Offset)},
  };
  for (const Mem& m : refused) {
    const std::optional<uint32_t> word = m.word;
    addRefused(std::string("mem ") + m.name, [word](ArmAssembler* a) { armAsm_emitChecked(a, word); });
  }
  // Each global helper is one ldr from r5 at the offset the text shows. The 1036 helper is given
  // NE to show that the condition passes through.
  add("mem vm globals",
      "ldr r0, [r5, #1024]\nldrne r1, [r5, #1036]\nldr r2, [r5, #1120]\nldr r3, [r5, #1124]",
      [](ArmAssembler* a) {
        armAsm_ldrGlobal1024(a, 0, ArmCond::AL);
        armAsm_ldrGlobal1036(a, 1, ArmCond::NE);
        armAsm_ldrGlobal1120(a, 2, ArmCond::AL);
        armAsm_ldrGlobal1124(a, 3, ArmCond::AL);
      });
}

// Each line is prefixed with a newline, so the result appends to text that has no trailing
// newline. "mov r0, r0" is the word nop() writes.
std::string nops(int32_t n) {
  std::string t;
  for (int32_t i = 0; i < n; ++i) t += "\nmov r0, r0";
  return t;
}

void nop(ArmAssembler* a) { dp(a, ArmOp::MOV, false, ArmCond::AL, 0, 0, armEnc_reg(0)); }

void branchCases() {
  // Three forward users are chained on the label, and bind patches each one to 12. The later bne
  // at 16 goes back to 12, which is ".-4".
  add("branch three forward users then bind", "b .+12\nbl .+8\nbeq .+4\nmov r0, r0\nbne .-4",
      [](ArmAssembler* a) {
        int32_t label = 0;
        armAsm_branch(a, &label, false, ArmCond::AL);
        armAsm_branch(a, &label, true, ArmCond::AL);
        armAsm_branch(a, &label, false, ArmCond::EQ);
        armAsm_bind(a, &label);
        nop(a);
        armAsm_branch(a, &label, false, ArmCond::NE);
      });
  // bindAt sets the label to 8 after both users are written, so the branches at 0 and 4 become .+8
  // and .+4.
  add("branch bound at a given position", "b .+8\nb .+4\nmov r0, r0", [](ArmAssembler* a) {
    int32_t label = 0;
    armAsm_branch(a, &label, false, ArmCond::AL);
    armAsm_branch(a, &label, false, ArmCond::AL);
    nop(a);
    armAsm_bindAt(a, &label, 8);
  });
  add("branch to itself", "b .", [](ArmAssembler* a) {
    int32_t label = 0;
    armAsm_bind(a, &label);
    armAsm_branch(a, &label, false, ArmCond::AL);
  });
  // Branch reach follows from (to - from - 8), which must lie in [-33554432, 33554428]. The first
  // branch uses 33554420 and the second -33554432, the lowest. The refused one needs 33554432, one
  // word too far.
  add("branch reach", "b .+33554428\nb .-33554424", [](ArmAssembler* a) {
    armAsm_emitChecked(a, armEnc_branch(ArmCond::AL, false, 0, 33554428));
    armAsm_emitChecked(a, armEnc_branch(ArmCond::AL, false, 4, 4 + 8 - 33554432));
  });
  addRefused("branch beyond reach", [](ArmAssembler* a) {
    armAsm_emitChecked(a, armEnc_branch(ArmCond::AL, false, 0, 33554432 + 8));
  });
  add("branch pc forms",
      "add pc, r3, #20\naddls pc, pc, r1, lsl #2\nbx r12\nadd lr, pc, #12\nmov r0, r0\nmov r0, r0\nmov r0, "
      "r0\n"
      "mov r0, r0\nsvc 0x9f0001\nbkpt #0",
      [](ArmAssembler* a) {
        armAsm_dataProcessingImm(a, ArmOp::ADD, kArmPc, 3, 20, nullptr, false, ArmCond::AL);
        dp(a, ArmOp::ADD, false, ArmCond::LS, kArmPc, kArmPc, armEnc_shiftImm(1, ArmShift::LSL, 2));
        armAsm_emitChecked(a, armEnc_bx(ArmCond::AL, kArmIpReg));
        // The add is written with 0 and patched once its target is known. at is 12, and after four
        // nops pos is 32, so the expected #12 is 32 - 12 - 8 and lr points at the svc word.
        const int32_t at = a->pos;
        dp(a, ArmOp::ADD, false, ArmCond::AL, kArmLr, kArmPc, armEnc_rotated(0));
        for (int i = 0; i < 4; ++i) nop(a);
        armAsm_patchImmediate(a, at, static_cast<uint32_t>(a->pos - at - kArmPcAhead));
        armAsm_emitChecked(a, armEnc_svc(ArmCond::AL, 0x9F0001));
        armAsm_emitChecked(a, armEnc_bkpt(0));
      });
  // 0x101 has no rotated form, so patching it into the add must be refused.
  addRefused("branch add lr, pc out of immediate reach", [](ArmAssembler* a) {
    dp(a, ArmOp::ADD, false, ArmCond::AL, kArmLr, kArmPc, armEnc_rotated(0));
    armAsm_patchImmediate(a, 0, 0x101);
  });
}

void poolCases() {
  // The first two loads of 0x12345678 share one word. The ldr at 0 reads pc 8 and reaches the word
  // at 12 with #4. The ldr at 4 reads pc 12, giving #0. The third, at 8, reads pc 16 and reaches
  // its own word 0x12345679 at 16.
  add("pool shares equal literals",
      "ldr r0, [pc, #4]\nldr r1, [pc, #0]\nldr r2, [pc, #0]\n.word 0x12345678\n.word 0x12345679",
      [](ArmAssembler* a) {
        armAsm_loadConstant(a, 0, 0x12345678, ArmCond::AL);
        armAsm_loadConstant(a, 1, 0x12345678, ArmCond::AL);
        armAsm_loadLiteral(a, 2, 0x12345678, 1, false, nullptr, ArmCond::AL);
        armAsm_flushPool(a, true);
      });
  // The unforced flush comes right after the ldr, well before the soft deadline, so it emits
  // nothing. Only the forced one places the word.
  add("pool unforced flush waits for the soft deadline", "ldr r0, [pc, #-4]\n.word 0x2a",
      [](ArmAssembler* a) {
        armAsm_loadConstant(a, 0, 42, ArmCond::AL);
        armAsm_flushPool(a, false);
        armAsm_flushPool(a, true);
      });
  // A zero reference becomes mov #0 with no pool entry. Any other value is loaded from the pool.
  add("pool reference or zero", "mov r0, #0\nldr r1, [pc, #-4]\n.word 0x7", [](ArmAssembler* a) {
    VmRef none = 0;
    VmRef seven = 7;  // outside the heap: no relocation entry
    armAsm_loadConstantOrZero(a, 0, &none, ArmCond::AL);
    armAsm_loadConstantOrZero(a, 1, &seven, ArmCond::AL);
    armAsm_flushPool(a, true);
  });
  {
    // The hard deadline: the pool goes out behind a branch.
    const int32_t fill = kArmPoolHardReach / 4 - 1;
    // Let R be kArmPoolHardReach. The nops fill 4 to R, the branch sits at R and the literal at R
    // + 4, so the ldr at 0 (pc 8) uses R + 4 - 8 = R - 4. The branch skips the word to the
    // trailing nop.
    add("pool dumped at the hard deadline",
        "ldr r0, [pc, #" + std::to_string(kArmPoolHardReach - 4) + "]" + nops(fill) +
            "\nb .+8\n.word 0x12345678\nmov r0, r0",
        [fill](ArmAssembler* a) {
          armAsm_loadConstant(a, 0, 0x12345678, ArmCond::AL);
          for (int32_t i = 0; i < fill; ++i) {
            nop(a);
            armAsm_checkPoolDeadline(a);
          }
          armAsm_checkPoolDeadline(a);
          nop(a);
        });
  }
  {
    // A literal placed 4088 bytes back is out of reach: a second entry.
    const int32_t fill = (kArmPoolShareReach - 8) / 4;
    // The old literal is at 4 and the nops end at 4088. The ldr r1 at 4088 reads pc 4096 and still
    // reuses it: 4 - 4096 = -4092. The ldr r2 one word later gets a new word, at #-4 after the
    // forced flush.
    add("pool literal 4088 bytes back gets a new entry",
        "ldr r0, [pc, #-4]\n.word 0x12345678" + nops(fill) +
            "\nldr r1, [pc, #-4092]\nldr r2, [pc, #-4]\n.word 0x12345678",
        [fill](ArmAssembler* a) {
          armAsm_loadConstant(a, 0, 0x12345678, ArmCond::AL);
          armAsm_flushPool(a, true);
          for (int32_t i = 0; i < fill; ++i) nop(a);
          armAsm_loadConstant(a, 1, 0x12345678, ArmCond::AL);
          armAsm_loadConstant(a, 2, 0x12345678, ArmCond::AL);
          armAsm_flushPool(a, true);
        });
  }
  {
    // The 100th pending literal makes the next check dump the pool.
    std::string text;
    // With N pending literals, ldr i sits at 4i and reads pc 4i + 8. Literal i lands at 4N + 4 +
    // 4i, after the branch at 4N, so every offset is 4N - 4.
    for (int32_t i = 0; i < kArmPoolMaxPending; ++i)
      text += "ldr r0, [pc, #" + std::to_string(4 * kArmPoolMaxPending - 4) + "]\n";
    text += "b .+" + std::to_string(4 + 4 * kArmPoolMaxPending);
    for (int32_t i = 0; i < kArmPoolMaxPending; ++i) text += "\n.word " + hex(0x10000 + i);
    add("pool 100th literal forces the dump", text, [](ArmAssembler* a) {
      for (int32_t i = 0; i < kArmPoolMaxPending; ++i) {
        armAsm_loadConstant(a, 0, 0x10000 + i, ArmCond::AL);
        armAsm_checkPoolDeadline(a);
      }
    });
  }
  // A value equal to a filled helperRoutines slot loads from r5 instead of the pool. The slot is
  // reset to 0 afterwards so later cases do not match it.
  add("pool vm constants", "ldr r4, [r5, #1188]\nldr r4, [pc, #-4]\n.word 0x0", [](ArmAssembler* a) {
    vsVmGlobals.helperRoutines[1] = 0x1234;
    armAsm_loadVmConstant(a, 4, 0x1234, ArmCond::AL);
    armAsm_loadVmConstant(a, 4, 0, ArmCond::AL);  // unfilled slots hold 0: never matched
    armAsm_flushPool(a, true);
    vsVmGlobals.helperRoutines[1] = 0;
  });
  // After 1100 nops (4400 bytes), the first load's literal is still pending, so the second load of
  // the same value must be refused rather than share it.
  addRefused("pool load beyond reach of its waiting user", [](ArmAssembler* a) {
    armAsm_loadConstant(a, 0, 0x12345678, ArmCond::AL);
    for (int32_t i = 0; i < 1100; ++i) nop(a);
    armAsm_loadConstant(a, 1, 0x12345678, ArmCond::AL);
  });
}

void sequenceCases() {
  // With the check, the stores run only under hi, that is when r1 <= r0 < r2. The address shifted
  // right by 2 and then by 3 picks the byte off r1, and r0 & 7 of the word index picks the bit
  // ORed in.
  add("card bit in range",
      "ldr r1, [r5, #1120]\nldr r2, [r5, #1124]\ncmp r0, r1\ncmpcs r2, r0\nldrhi r1, [r5, #1036]\nmovhi r0, "
      "r0, lsr #2\n"
      "ldrbhi r2, [r1, r0, lsr #3]!\nmovhi r3, #1\nandhi r0, r0, #7\norrhi r2, r2, r3, lsl r0\nstrbhi r2, "
      "[r1]",
      [](ArmAssembler* a) { armAsm_emitCardBit(a, 0, 1, 2, 3, true); });
  // Without the check, the same sequence runs unconditionally and the two bound loads and compares
  // are left out.
  add("card bit unchecked",
      "ldr r1, [r5, #1036]\nmov r0, r0, lsr #2\nldrb r2, [r1, r0, lsr #3]!\nmov r3, #1\nand r0, r0, #7\n"
      "orr r2, r2, r3, lsl r0\nstrb r2, [r1]",
      [](ArmAssembler* a) { armAsm_emitCardBit(a, 0, 1, 2, 3, false); });
  // The two words written before the cut are expected to come back one between each pair of the
  // three words written after it.
  add("replayer interleaves the cut words", "mov r7, #1\nmov r0, #10\nmov r7, #2\nmov r0, #11\nmov r7, #3",
      [](ArmAssembler* a) {
        ArmReplayer r;
        armAsm_replayerInit(&r, a);
        dp(a, ArmOp::MOV, false, ArmCond::AL, 0, 0, armEnc_rotated(10));
        dp(a, ArmOp::MOV, false, ArmCond::AL, 0, 0, armEnc_rotated(11));
        armAsm_replayerCut(&r);
        for (uint32_t i = 1; i <= 3; ++i) dp(a, ArmOp::MOV, false, ArmCond::AL, 7, 0, armEnc_rotated(i));
      });
}

}  // namespace

namespace {

constexpr uint32_t kCanary = 0xE7F000F0;  // a permanently undefined instruction

// Runs one case on a fresh code object and prints it; false when it broke.
bool runCase(const Case& c) {
  // Everything this case allocates above this mark is dropped at the end, so each case starts on
  // the same heap.
  const VmWord top = vsTestHeap_top();
  VmHandle code;
  vsHandle_push(&code, vsJavaHeap_newCompiledCode(kBufferBytes));
  std::printf("case %s\n", c.name.c_str());
  if (code.object == 0) {
    std::printf("  error no code object\n");
    vsHandle_close(&code);
    return false;
  }
  uint32_t* words = vsRef_as<uint32_t>(code.object + kCompiledCodeHeadBytes);
  for (uint32_t i = 0; i < kBufferBytes / 4; ++i) words[i] = kCanary;
  ArmAssembler a;
  armAsm_init(&a, &code.object, kBufferBytes);
  c.emit(&a);
  // words is taken again from code.object after emitting, so it follows whatever the handle holds
  // at that point.
  words = vsRef_as<uint32_t>(code.object + kCompiledCodeHeadBytes);
  bool ok = true;
  if (c.refused) {
    // pos must be non-negative to index words, and the word at pos must still be the canary. A
    // refused case must also report exactly kArmAsmOutOfReach.
    const bool untouched = a.pos >= 0 && words[a.pos / 4] == kCanary;
    ok = a.failure == kArmAsmOutOfReach && untouched;
    if (ok)
      std::printf("  refused\n");
    else
      std::printf("  error not refused (failure %d, next word %s)\n", a.failure,
                  untouched ? "untouched" : "written");
  } else if (a.failure != 0) {
    std::printf("  error failure %d\n", a.failure);
    ok = false;
  } else {
    size_t start = 0;
    while (start < c.text.size()) {
      // find returns npos on the last line, and min clamps it to the size. An empty text prints no
      // lines.
      const size_t end = std::min(c.text.find('\n', start), c.text.size());
      std::printf("  text %s\n", c.text.substr(start, end - start).c_str());
      start = end + 1;
    }
    std::printf("  words");
    // Only words below pos are printed, as eight lowercase hex digits each.
    for (int32_t i = 0; i < a.pos / 4; ++i) std::printf(" %08" PRIx32, words[i]);
    std::printf("\n");
  }
  // The assembler is finished before its handle closes and before the heap above the mark is
  // dropped.
  armAsm_fin(&a);
  vsHandle_close(&code);
  vsTestHeap_dropAbove(top);
  return ok;
}

// The cases run on a thread with a low stack: handles are VM words.
void* runAll(void* status) {
  // Status 2 marks a setup failure, distinct from 1 for a failing case.
  if (!vsTestHeap_boot(kTestHeapBytes, kTestHeapBytes)) {
    std::fprintf(stderr, "jitasm_cases: no heap\n");
    *static_cast<int*>(status) = 2;
    return nullptr;
  }
  dataProcessingCases();
  constantCases();
  multiplyCases();
  memoryCases();
  branchCases();
  poolCases();
  sequenceCases();
  bool ok = true;
  // runCase is evaluated before ok, so every case runs and prints even after one has failed.
  for (const Case& c : gCases) ok = runCase(c) && ok;
  vsTestHeap_shutdown();
  *static_cast<int*>(status) = ok ? 0 : 1;
  return nullptr;
}

}  // namespace

int main() {
  // status stays 2 unless runAll sets it.
  int status = 2;
  LowThread t;
  // The cases run on their own thread with a 1 MiB stack. main only waits for it and returns the
  // status it left.
  if (!vsLowThread_start(&t, runAll, &status, size_t{1} << 20)) {
    std::fprintf(stderr, "jitasm_cases: no thread\n");
    return 2;
  }
  vsLowThread_join(&t, nullptr);
  return status;
}
