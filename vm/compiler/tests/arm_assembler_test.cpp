// The assembler on a real code object: constant forming judged by running
// the emitted words on a small model of the ARM data-processing
// instructions, multiplication by constants, the literal pool's relocation
// entries (references only), literals that follow a moving object, and a
// buffer too small for its code.
#include "vm/compiler/arm_assembler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "port/device.h"
#include "tests/core/heap_fixture.h"
#include "vm/compiler/jit_code.h"
#include "vm/core/memory/compiled_code.h"
#include "vm/core/memory/gc_front.h"
#include "vm/core/memory/heap_allocators.h"
#include "vm/core/memory/write_barrier.h"
#include "vm/core/model/handles.h"
#include "vm/core/model/vm_globals.h"

namespace {

// The flags and registers of the model.
struct Machine {
  uint32_t r[16] = {};
  bool n = false, z = false, c = false, v = false;
};

uint32_t ror(uint32_t x, uint32_t k) { return k == 0 ? x : (x >> k) | (x << (32 - k)); }

// operand2 and the shifter's carry.
uint32_t shifter(const Machine& m, uint32_t word, bool* carry) {
  *carry = m.c;
  if ((word & kArmImmBit) != 0) {
    const uint32_t rot = 2 * ((word >> 8) & 0xF);
    const uint32_t value = ror(word & 0xFF, rot);
    if (rot != 0) *carry = (value >> 31) != 0;
    return value;
  }
  const uint32_t rm = m.r[word & 0xF];
  const uint32_t type = (word >> 5) & 3;
  uint32_t amount = (word & 0x10) != 0 ? m.r[(word >> 8) & 0xF] & 0xFF : (word >> 7) & 31;
  if ((word & 0x10) == 0 && amount == 0 && type != 0) amount = type == 3 ? 0 : 32;  // LSR/ASR #32, RRX
  if ((word & 0x10) == 0 && type == 3 && ((word >> 7) & 31) == 0) {
    *carry = (rm & 1) != 0;
    return (m.c ? 0x80000000u : 0) | rm >> 1;
  }
  if (amount == 0) return rm;
  switch (type) {
    case 0:
      *carry = amount <= 32 && ((rm >> (32 - amount)) & 1);
      return amount >= 32 ? 0 : rm << amount;
    case 1:
      *carry = amount <= 32 && ((rm >> (amount - 1)) & 1);
      return amount >= 32 ? 0 : rm >> amount;
    case 2:
      *carry = ((static_cast<int32_t>(rm) >> (amount >= 32 ? 31 : amount - 1)) & 1) != 0;
      return static_cast<uint32_t>(static_cast<int32_t>(rm) >> (amount >= 32 ? 31 : amount));
    default:
      *carry = ((rm >> ((amount - 1) & 31)) & 1) != 0;
      return ror(rm, amount & 31);
  }
}

// Runs straight-line data-processing words, MUL and pc-relative LDRs of
// the code at `code` (AL condition only). False on any other word.
bool run(Machine& m, const uint32_t* code, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t w = code[i];
    if ((w >> 28) != 0xE) return false;
    m.r[15] = static_cast<uint32_t>(4 * i + 8);
    if ((w & 0x0FF000F0) == 0x00000090 || (w & 0x0FE000F0) == 0x00000090) {  // MUL
      const uint32_t result = m.r[w & 0xF] * m.r[(w >> 8) & 0xF];
      m.r[(w >> 16) & 0xF] = result;
      if ((w & kArmSBit) != 0) {
        m.n = (result >> 31) != 0;
        m.z = result == 0;
      }
      continue;
    }
    if ((w & 0x0F7F0000) == 0x051F0000) {  // LDR rd, [pc, #±k]
      const int32_t at = 4 * i + 8 + armEnc_memOffset(w);
      if (at < 0 || at % 4 != 0 || at / 4 >= count + 64) return false;
      m.r[(w >> 12) & 0xF] = code[at / 4];
      continue;
    }
    if ((w & 0x0C000000) != 0) return false;
    const uint32_t op = (w >> 21) & 0xF;
    const bool s = (w & kArmSBit) != 0;
    const uint32_t a = m.r[(w >> 16) & 0xF];
    bool carry = false;
    const uint32_t b = shifter(m, w, &carry);
    uint64_t wide = 0;
    uint32_t result = 0;
    bool arithmetic = true;
    bool overflow = false;
    const uint32_t cin = m.c ? 1 : 0;
    auto add = [&](uint32_t x, uint32_t y, uint32_t c) {
      wide = static_cast<uint64_t>(x) + y + c;
      result = static_cast<uint32_t>(wide);
      carry = (wide >> 32) != 0;
      overflow = ((~(x ^ y) & (x ^ result)) >> 31) != 0;
    };
    switch (op) {
      case 0:
      case 8:
        result = a & b;
        arithmetic = false;
        break;
      case 1:
      case 9:
        result = a ^ b;
        arithmetic = false;
        break;
      case 2:
      case 10:
        add(a, ~b, 1);
        break;
      case 3:
        add(b, ~a, 1);
        break;
      case 4:
      case 11:
        add(a, b, 0);
        break;
      case 5:
        add(a, b, cin);
        break;
      case 6:
        add(a, ~b, cin);
        break;
      case 7:
        add(b, ~a, cin);
        break;
      case 12:
        result = a | b;
        arithmetic = false;
        break;
      case 13:
        result = b;
        arithmetic = false;
        break;
      case 14:
        result = a & ~b;
        arithmetic = false;
        break;
      default:
        result = ~b;
        arithmetic = false;
        break;
    }
    if (op < 8 || op > 11) m.r[(w >> 12) & 0xF] = result;
    if (s) {
      m.n = (result >> 31) != 0;
      m.z = result == 0;
      m.c = carry;
      if (arithmetic) m.v = overflow;
    }
  }
  return true;
}

// The result of op on a, b as one ARM instruction would give it.
struct Expected {
  uint32_t result;
  bool n, z, c, v;
};

Expected model(ArmOp op, uint32_t a, uint32_t b, bool cin) {
  Machine m;
  m.c = cin;
  m.r[1] = a;
  m.r[2] = b;
  const uint32_t word = *armEnc_dataProcessing(ArmCond::AL, op, true, 0, 1, 2);
  EXPECT_TRUE(run(m, &word, 1));
  return {armOp_isCompare(op) ? 0 : m.r[0], m.n, m.z, m.c, m.v};
}

constexpr uint32_t kBytes = 8192;

// An assembler on a fresh code object. It lives on the test's (low) stack:
// its handles are VM words.
struct Asm {
  explicit Asm(uint32_t bytes = kBytes) : n(bytes) {
    vsHandle_push(&code, vsJavaHeap_newCompiledCode(n));
    EXPECT_NE(code.object, 0u);
    armAsm_init(&a, &code.object, n);
  }
  ~Asm() {
    armAsm_fin(&a);
    vsHandle_close(&code);
  }
  void restart() {
    armAsm_fin(&a);
    armAsm_init(&a, &code.object, n);
  }
  uint32_t* words() const { return vsRef_as<uint32_t>(code.object + kCompiledCodeHeadBytes); }
  // The relocation units written so far, first entry first.
  std::vector<uint16_t> units() const {
    std::vector<uint16_t> out;
    const uint8_t* base = vsRef_as<uint8_t>(code.object);
    for (int32_t at = static_cast<int32_t>(kCompiledCodeHeadBytes + n) - 2; at > a.reloc.writePos; at -= 2)
      out.push_back(static_cast<uint16_t>(base[at] | base[at + 1] << 8));
    return out;
  }

  VmHandle code;
  ArmAssembler a;
  uint32_t n;
};

using AssemblerTest = HeapTest;

TEST_F(AssemblerTest, ConstantFormingComputesWhatOneInstructionWould) {
  Asm as;
  std::mt19937 random(53);
  std::vector<uint32_t> values = {0,          1,          0xFF,       0x100,      0x101,      0x1234,
                                  0xFFFF,     0x10000,    0x12345678, 0x7FFFFFFF, 0x80000000, 0x80000001,
                                  0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFF00, 0xFF000000, 0x00FFFF00, 0xF000000F};
  for (int i = 0; i < 1000; ++i) values.push_back(random());
  int32_t refusals = 0;
  for (const ArmOpRow& row : kArmOpRows) {
    for (bool s : {false, true}) {
      for (uint32_t value : values) {
        as.restart();
        const int32_t done = armAsm_dataProcessingImm(&as.a, row.op, 0, 1, value, nullptr, s, ArmCond::AL);
        const int32_t count = as.a.pos / 4;  // the instructions; the pool follows
        armAsm_flushPool(&as.a, true);
        ASSERT_EQ(as.a.failure, 0);
        if (done == 0) {
          // Only compares and flag-setting arithmetic may refuse, and then
          // emit nothing.
          EXPECT_TRUE(armOp_isCompare(row.op) || (s && row.op >= ArmOp::SUB && row.op <= ArmOp::CMN))
              << row.name << " " << std::hex << value;
          EXPECT_EQ(count, 0) << row.name << " " << std::hex << value;
          ++refusals;
          continue;
        }
        for (bool cin : {false, true}) {
          const uint32_t operand = 0x9E3779B9u ^ value;
          Machine m;
          m.c = cin;
          m.r[1] = operand;
          ASSERT_TRUE(run(m, as.words(), count)) << row.name << " " << std::hex << value;
          const Expected e = model(row.op, operand, value, cin);
          const std::string what = std::string(row.name) + (s ? "s #0x" : " #0x") + [&] {
            char buf[16];
            std::snprintf(buf, sizeof buf, "%x", value);
            return std::string(buf);
          }() + (cin ? " carry in" : "");
          if (!armOp_isCompare(row.op)) {
            EXPECT_EQ(m.r[0], e.result) << what;
          }
          if (s) {
            EXPECT_EQ(m.n, e.n) << what;
            EXPECT_EQ(m.z, e.z) << what;
            // A single arithmetic instruction gives the carry and overflow
            // of the operation itself.
            const bool arithmetic = (row.op >= ArmOp::SUB && row.op <= ArmOp::RSC) || row.op == ArmOp::CMP ||
                                    row.op == ArmOp::CMN;
            if (count == 1 && arithmetic) {
              EXPECT_EQ(m.c, e.c) << what;
              EXPECT_EQ(m.v, e.v) << what;
            }
          }
        }
      }
    }
  }
  EXPECT_GT(refusals, 0);
}

TEST_F(AssemblerTest, MultiplicationByConstantsFrom0To1024) {
  Asm as;
  for (uint32_t n = 0; n <= 1024; ++n) {
    for (uint32_t rd : {0u, 1u}) {
      as.restart();
      armAsm_multiplyByConstantWithScratch(&as.a, rd, 1, n, 2, true, ArmCond::AL);
      const int32_t count = as.a.pos / 4;
      armAsm_flushPool(&as.a, true);
      ASSERT_EQ(as.a.failure, 0) << n;
      ASSERT_LE(count, 3) << "at most three instructions for " << n;
      for (uint32_t x : {0u, 1u, 7u, 0x12345u, 0xFFFFFFFFu, 0x80000000u}) {
        Machine m;
        m.r[1] = x;
        ASSERT_TRUE(run(m, as.words(), count)) << n;
        EXPECT_EQ(m.r[rd], x * n) << x << " * " << n << " into r" << rd;
        EXPECT_EQ(m.z, x * n == 0) << x << " * " << n;
      }
    }
  }
}

// The relocation units of the pool: only references inside the heap get
// a kind-1 entry; an int that happens to lie inside the heap is not
// taken for one, and is not shared with an equal reference.
TEST_F(AssemblerTest, OnlyReferencesInsideTheHeapGetRelocationEntries) {
  Asm as;
  VmHandle target;
  vsHandle_push(&target, vsJavaHeap_newIntArray(3));
  const uint32_t heapInt = vsVmGlobals.heapLow + 64;
  const VmRef outside = 8;                                      // an image address, say: never moves
  armAsm_loadConstant(&as.a, 0, heapInt, ArmCond::AL);          // pc 0, literal at 16
  armAsm_loadReference(&as.a, 1, &target.object, ArmCond::AL);  // pc 4, literal at 20
  armAsm_loadReference(&as.a, 2, &outside, ArmCond::AL);        // pc 8, literal at 24
  armAsm_loadConstant(&as.a, 3, target.object, ArmCond::AL);    // pc 12, literal at 28
  armAsm_flushPool(&as.a, true);
  ASSERT_EQ(as.a.pos, 32);
  EXPECT_EQ(as.words()[4], heapInt);
  EXPECT_EQ(as.words()[5], target.object);
  EXPECT_EQ(as.words()[6], outside);
  EXPECT_EQ(as.words()[7], target.object);
  EXPECT_EQ(as.units(), std::vector<uint16_t>{kJitRelocReference << kJitRelocKindShift | 20});
  vsHandle_close(&target);
}

TEST_F(AssemblerTest, AReferenceLiteralFollowsItsObjectThroughACollection) {
  Asm as;
  VmHandle target;
  EXPECT_NE(vsJavaHeap_newIntArray(100), 0u);  // garbage below: the target moves
  vsHandle_push(&target, vsJavaHeap_newIntArray(1));
  vsRef_as<IntArray>(target.object)->elements[0] = 77;
  const VmRef before = target.object;
  armAsm_loadReference(&as.a, 0, &target.object, ArmCond::AL);
  vsGC_requestFullCollection();
  vsGC_collect(0);
  ASSERT_LT(target.object, before);
  armAsm_loadReference(&as.a, 1, &target.object, ArmCond::AL);  // the same literal
  armAsm_flushPool(&as.a, true);
  EXPECT_EQ(as.a.pos, 12);
  EXPECT_EQ(as.words()[2], target.object);
  EXPECT_EQ(vsRef_as<IntArray>(as.words()[2])->elements[0], 77);
  vsHandle_close(&target);
}

// A finished block through a compaction: the reference literal follows its
// object; an int that happens to lie inside the heap stays as it was.
TEST_F(AssemblerTest, ACompactionMovesReferenceLiteralsOnly) {
  VmHandle target;
  EXPECT_NE(vsJavaHeap_newIntArray(200), 0u);  // garbage below: everything moves
  vsHandle_push(&target, vsJavaHeap_newIntArray(1));
  Asm as(256);
  const uint32_t heapInt = vsVmGlobals.heapLow + 64;
  armAsm_loadConstant(&as.a, 0, heapInt, ArmCond::AL);
  armAsm_loadReference(&as.a, 1, &target.object, ArmCond::AL);
  armAsm_flushPool(&as.a, true);
  jitReloc_writeEnd(&as.a.reloc);
  ASSERT_EQ(as.a.failure, 0);
  const VmRef before = target.object;
  vsGC_requestFullCollection();
  vsGC_collect(0);
  ASSERT_LT(target.object, before);
  EXPECT_EQ(as.words()[2], heapInt) << "an int is not a reference";
  EXPECT_EQ(as.words()[3], target.object) << "the reference moved with its object";
  vsHandle_close(&target);
}

// A buffer too small: words stop being stored 12 bytes before the stream,
// units 10 bytes before the code, patches under 8 free bytes; positions go
// on counting, and nothing past the block changes.
TEST_F(AssemblerTest, ATooSmallBufferWritesNothingOutsideTheBlock) {
  constexpr uint32_t kSmall = 64;
  VmHandle small;
  vsHandle_push(&small, vsJavaHeap_newCompiledCode(kSmall));
  VmHandle after;
  vsHandle_push(&after, vsJavaHeap_newIntArray(4));
  for (int32_t i = 0; i < 4; ++i) vsRef_as<IntArray>(after.object)->elements[i] = 0x5A5A5A5A;
  const uint32_t header = *vsRef_as<uint32_t>(after.object);
  ArmAssembler a;
  armAsm_init(&a, &small.object, kSmall);
  int32_t label = 0;
  for (int32_t i = 0; i < 40; ++i) {
    armAsm_branch(&a, &label, false, ArmCond::AL);
    jitReloc_writeBci(&a.reloc, a.pos, static_cast<uint32_t>(i));
    armAsm_loadConstant(&a, 0, 0x1000 + i, ArmCond::AL);
  }
  armAsm_bind(&a, &label);
  armAsm_flushPool(&a, true);
  jitReloc_writeEnd(&a.reloc);
  EXPECT_EQ(a.failure, 0);
  EXPECT_LT(armAsm_freeSpace(&a), 0) << "the shortfall stays visible";
  EXPECT_EQ(a.pos, 40 * 8 + 40 * 4);
  EXPECT_EQ(*vsRef_as<uint32_t>(after.object), header);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(vsRef_as<IntArray>(after.object)->elements[i], 0x5A5A5A5A) << i;
  armAsm_fin(&a);
  vsHandle_close(&small);
  EXPECT_EQ(vsTestHeap_walk().empty(), false);
}

}  // namespace

#if defined(__arm__)
// The emitted code itself, run by the processor (qemu-arm as an arm926 in
// the armel tree): what the model above predicts is what the code does.
extern "C" void vsTest_callCode(uint32_t* file, uint32_t entry);

namespace {

struct Executed {
  uint32_t r[12];
  bool n, z, c, v;
};

// Appends the return, flushes the pool and runs the code from its start.
Executed execute(Asm& as, const uint32_t (&in)[12], bool carry) {
  armAsm_movReg(&as.a, kArmPc, kArmLr, false, ArmCond::AL);
  armAsm_flushPool(&as.a, true);
  EXPECT_EQ(as.a.failure, 0);
  JkDeviceInitInstructionCache();
  EXPECT_TRUE(jitCode_flushInstructionCache(as.code.object));
  uint32_t file[16] = {};
  for (int i = 0; i < 12; ++i) file[i] = in[i];
  file[15] = carry ? 1u << 29 : 0;
  vsTest_callCode(file, as.code.object + kCompiledCodeHeadBytes);
  Executed e{};
  for (int i = 0; i < 12; ++i) e.r[i] = file[i];
  e.n = (file[15] >> 31) & 1;
  e.z = (file[15] >> 30) & 1;
  e.c = (file[15] >> 29) & 1;
  e.v = (file[15] >> 28) & 1;
  return e;
}

// A constant-forming case of the executed tests: op #value on the operand
// in r1 into r0, with the carry flag as given and N, Z, V clear before it.
struct FormingCase {
  uint32_t value;
  uint32_t operand;
  bool cin;
  bool emitted = false;
  int32_t words = 0;   // the sequence's words
  uint32_t r0 = 0;     // after the sequence
  uint32_t flags = 0;  // NZCV after the sequence (CPSR bits 28-31)
};

constexpr uint32_t kCarryFlag = 1u << 29;

// Runs the cases of one operation in batches of 256 on one code object.
// A run of new code costs the emulator a translation of every word, so a
// case per run, or a case with its own loads and stores, would cost far
// more than its sequence: each case is its sequence and "BL step", where
// `step` stores r0 and the flags through r8 and `take` (the rest of `step`)
// takes the next case's r0 (when `r0` is given), operand into r1, value
// into r3 (when a provider is given, which offers r3) and flags from the
// table at r9.
void runFormingCases(ArmOp op, bool s, ArmImmediateProvider* provider, std::optional<uint32_t> r0,
                     std::vector<FormingCase>& cases) {
  constexpr size_t kBatch = 256;
  constexpr uint32_t kPushLr = 0xE52DE004u;       // STR lr, [sp, #-4]!
  constexpr uint32_t kPopLr = 0xE49DE004u;        // LDR lr, [sp], #4
  constexpr uint32_t kReturn = 0xE1A0F00Eu;       // MOV pc, lr
  constexpr uint32_t kTakeR0 = 0xE4990004u;       // LDR r0, [r9], #4
  constexpr uint32_t kTakeR1 = 0xE4991004u;       // LDR r1, [r9], #4
  constexpr uint32_t kTakeR2 = 0xE4992004u;       // LDR r2, [r9], #4
  constexpr uint32_t kTakeR3 = 0xE4993004u;       // LDR r3, [r9], #4
  constexpr uint32_t kMsrFlagsR2 = 0xE128F002u;   // MSR CPSR_f, r2
  constexpr uint32_t kMrsR2 = 0xE10F2000u;        // MRS r2, CPSR
  constexpr uint32_t kStoreR0Next = 0xE4880004u;  // STR r0, [r8], #4
  constexpr uint32_t kStoreR2Next = 0xE4882004u;  // STR r2, [r8], #4
  Asm as(65536);
  std::vector<uint32_t> table;
  std::vector<uint32_t> out(2 * kBatch);
  for (size_t first = 0; first < cases.size(); first += kBatch) {
    const size_t end = std::min(cases.size(), first + kBatch);
    as.restart();
    table.clear();
    armAsm_emit(&as.a, kPushLr);
    int32_t start = 0;
    armAsm_branch(&as.a, &start, false, ArmCond::AL);
    const int32_t step = as.a.pos;
    armAsm_emit(&as.a, kMrsR2);
    armAsm_emit(&as.a, kStoreR0Next);
    armAsm_emit(&as.a, kStoreR2Next);
    const int32_t take = as.a.pos;
    if (r0) armAsm_emit(&as.a, kTakeR0);
    armAsm_emit(&as.a, kTakeR1);
    if (provider != nullptr) armAsm_emit(&as.a, kTakeR3);
    armAsm_emit(&as.a, kTakeR2);
    armAsm_emit(&as.a, kMsrFlagsR2);
    armAsm_emit(&as.a, kReturn);
    armAsm_bind(&as.a, &start);
    armAsm_emitChecked(&as.a, armEnc_branch(ArmCond::AL, true, as.a.pos, take));
    for (size_t i = first; i < end; ++i) {
      FormingCase& c = cases[i];
      if (r0) table.push_back(*r0);
      table.push_back(c.operand);
      if (provider != nullptr) table.push_back(c.value);
      table.push_back(c.cin ? kCarryFlag : 0);
      const int32_t at = as.a.pos;
      c.emitted = armAsm_dataProcessingImm(&as.a, op, 0, 1, c.value, provider, s, ArmCond::AL) == 1;
      c.words = (as.a.pos - at) / 4;
      armAsm_emitChecked(&as.a, armEnc_branch(ArmCond::AL, true, as.a.pos, step));
      armAsm_checkPoolDeadline(&as.a);
    }
    table.resize(table.size() + 4, 0);  // what the last step takes
    armAsm_emit(&as.a, kPopLr);
    uint32_t in[12] = {};
    in[8] = vsWord_fromPointer(out.data());
    in[9] = vsWord_fromPointer(table.data());
    execute(as, in, false);
    ASSERT_EQ(as.a.failure, 0) << armOp_row(op).name;
    for (size_t i = first; i < end; ++i) {
      cases[i].r0 = out[2 * (i - first)];
      cases[i].flags = out[2 * (i - first) + 1];
    }
  }
}

bool isArithmetic(ArmOp op) {
  return (op >= ArmOp::SUB && op <= ArmOp::RSC) || op == ArmOp::CMP || op == ArmOp::CMN;
}

// Each case as it would run alone: r0 0x55 and r1 the operand before it.
TEST_F(AssemblerTest, ExecutedConstantFormingMatchesTheModel) {
  std::mt19937 random(5);
  std::vector<uint32_t> values = {0,          1,          0xFF,       0x100,      0x101,
                                  0x1234,     0xFFFF,     0x12345678, 0x7FFFFFFF, 0x80000000,
                                  0xFFFFFFFF, 0xFFFFFF00, 0xFF000000, 0xF000000F};
  for (int i = 0; i < 320; ++i) values.push_back(random());
  for (const ArmOpRow& row : kArmOpRows) {
    for (bool s : {false, true}) {
      std::vector<FormingCase> cases;
      for (uint32_t value : values) cases.push_back({value, 0x9E3779B9u ^ value, (value & 1) != 0});
      runFormingCases(row.op, s, nullptr, 0x55, cases);
      if (HasFatalFailure()) return;
      for (const FormingCase& c : cases) {
        if (!c.emitted) continue;
        const Expected e = model(row.op, c.operand, c.value, c.cin);
        const std::string what = std::string(row.name) + (s ? "s " : " ") + std::to_string(c.value);
        if (!armOp_isCompare(row.op)) {
          EXPECT_EQ(c.r0, e.result) << what;
        }
        if (s) {
          EXPECT_EQ(((c.flags >> 31) & 1) != 0, e.n) << what;
          EXPECT_EQ(((c.flags >> 30) & 1) != 0, e.z) << what;
          if (c.words == 1 && isArithmetic(row.op)) {
            EXPECT_EQ(((c.flags >> 29) & 1) != 0, e.c) << what;
            EXPECT_EQ(((c.flags >> 28) & 1) != 0, e.v) << what;
          }
        }
      }
    }
  }
}

// A provider that holds every value asked for in r3 (the batch loads it
// there before each case).
struct RegisterProvider : ArmImmediateProvider {
  int32_t registerFor(uint32_t) override { return 3; }
};

// dataProcessingImm of every opcode, with and without S, with the default
// provider and one that offers a register, over edge values and 10^4
// random ones, run in batches: each case loads its operand into r1 (and
// the value into r3), sets the carry flag, runs the emitted sequence and
// stores r0 and the flags through r8. The results match the model; flags
// that no instruction may set stay as they were, and carry and overflow
// are those of the operation itself where no split happened.
TEST_F(AssemblerTest, ExecutedConstantFormingInBatchesMatchesTheModel) {
  std::mt19937 random(11);
  std::vector<uint32_t> values = {0,          1,          0xFF,       0x100,      0x101,      0x1234,
                                  0xFFFF,     0x10000,    0x12345678, 0x7FFFFFFF, 0x80000000, 0x80000001,
                                  0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFF00, 0xFF000000, 0x00FFFF00, 0xF000000F};
  for (int i = 0; i < 10000; ++i) values.push_back(random());
  int64_t checked = 0;
  for (const ArmOpRow& row : kArmOpRows) {
    for (bool s : {false, true}) {
      for (bool withRegister : {false, true}) {
        const bool setsFlags = s || armOp_isCompare(row.op);
        std::vector<FormingCase> cases;
        for (uint32_t value : values) {
          const uint32_t operand = static_cast<uint32_t>(random());
          cases.push_back({value, operand, (random() & 1) != 0});
        }
        RegisterProvider provider;
        runFormingCases(row.op, s, withRegister ? &provider : nullptr, std::nullopt, cases);
        if (HasFatalFailure()) return;
        for (const FormingCase& c : cases) {
          // Formatted only for a failure's message.
          const auto what = [&] {
            char text[96];
            std::snprintf(text, sizeof text, "%s%s #0x%x on 0x%x%s%s", row.name, s ? "s" : "", c.value,
                          c.operand, c.cin ? ", carry in" : "", withRegister ? ", register provider" : "");
            return std::string(text);
          };
          if (!c.emitted) {
            // Only flag-setting arithmetic and compares may refuse, and
            // not when a register holds the value.
            EXPECT_TRUE(setsFlags && row.op >= ArmOp::SUB && row.op <= ArmOp::CMN && !withRegister) << what();
            EXPECT_EQ(c.words, 0) << what();
            continue;
          }
          const Expected e = model(row.op, c.operand, c.value, c.cin);
          const bool n = (c.flags >> 31) & 1, z = (c.flags >> 30) & 1, carry = (c.flags >> 29) & 1,
                     v = (c.flags >> 28) & 1;
          if (!armOp_isCompare(row.op)) {
            EXPECT_EQ(c.r0, e.result) << what();
          }
          if (!setsFlags) {
            EXPECT_FALSE(n || z || v) << what() << ": flags set without S";
            EXPECT_EQ(carry, c.cin) << what() << ": carry changed without S";
            ++checked;
            continue;
          }
          EXPECT_EQ(n, e.n) << what();
          EXPECT_EQ(z, e.z) << what();
          if (c.words == 1 && isArithmetic(row.op)) {
            EXPECT_EQ(carry, e.c) << what();
            EXPECT_EQ(v, e.v) << what();
          }
          ++checked;
        }
        if (HasFailure()) return;
      }
    }
  }
  EXPECT_GT(checked, 16 * 2 * 2 * 10000 / 2);
}

// Each product as it would run alone (r0 and the scratch r2 clear, r1 the
// factor), in one run: each case stores r0 through r8.
TEST_F(AssemblerTest, ExecutedMultiplicationByConstants) {
  constexpr uint32_t kStoreR0Next = 0xE4880004u;  // STR r0, [r8], #4
  constexpr uint32_t kLast = 1024;
  Asm as(65536);
  for (uint32_t n = 0; n <= kLast; ++n) {
    armAsm_loadConstant(&as.a, 0, 0, ArmCond::AL);
    armAsm_loadConstant(&as.a, 2, 0, ArmCond::AL);
    armAsm_loadConstant(&as.a, 1, 0x12345u + n, ArmCond::AL);
    armAsm_multiplyByConstantWithScratch(&as.a, 0, 1, n, 2, false, ArmCond::AL);
    armAsm_emit(&as.a, kStoreR0Next);
    armAsm_checkPoolDeadline(&as.a);
  }
  std::vector<uint32_t> out(kLast + 1);
  uint32_t in[12] = {};
  in[8] = vsWord_fromPointer(out.data());
  execute(as, in, false);
  ASSERT_EQ(as.a.failure, 0);
  for (uint32_t n = 0; n <= kLast; ++n) {
    const uint32_t x = 0x12345u + n;
    EXPECT_EQ(out[n], x * n) << n;
  }
}

// Branch chains and pool loads across a dump, run.
TEST_F(AssemblerTest, ExecutedBranchChainsAndPoolLoads) {
  Asm as;
  int32_t skip = 0;
  armAsm_loadConstant(&as.a, 0, 0x12345678, ArmCond::AL);
  armAsm_branch(&as.a, &skip, false, ArmCond::AL);
  armAsm_dataProcessingImm(&as.a, ArmOp::MOV, 1, 0, 0xBAD, nullptr, false, ArmCond::AL);
  armAsm_branch(&as.a, &skip, false, ArmCond::AL);
  armAsm_dataProcessingImm(&as.a, ArmOp::MOV, 1, 0, 0xBAD, nullptr, false, ArmCond::AL);
  armAsm_bind(&as.a, &skip);
  for (int32_t i = 0; i < 1200; ++i) {  // the pool is dumped on the way
    armAsm_dataProcessingImm(&as.a, ArmOp::ADD, 2, 2, 1, nullptr, false, ArmCond::AL);
    armAsm_checkPoolDeadline(&as.a);
  }
  armAsm_loadConstant(&as.a, 3, 0x12345678, ArmCond::AL);  // out of reach of the first: a new literal
  armAsm_loadConstant(&as.a, 4, 0xCAFEF00D, ArmCond::AL);
  const Executed x = execute(as, {0, 7, 0}, false);
  EXPECT_EQ(x.r[0], 0x12345678u);
  EXPECT_EQ(x.r[1], 7u) << "the branches skipped both moves";
  EXPECT_EQ(x.r[2], 1200u) << "every add ran, the dumped pool was jumped over";
  EXPECT_EQ(x.r[3], 0x12345678u);
  EXPECT_EQ(x.r[4], 0xCAFEF00Du);
}

// The generated card bit sets the bit the heap's barrier sets, and nothing
// for an address outside the heap.
TEST_F(AssemblerTest, ExecutedCardBitMatchesTheBarrier) {
  Asm as;
  const VmWord low = vsVmGlobals.heapLow;
  const VmWord high = vsVmGlobals.heapHigh;
  const uint32_t globals = vsWord_fromPointer(&vsVmGlobals);
  const uint32_t* first = vsGC_bitmapWord(low);
  const uint32_t* last = vsGC_bitmapWord(high - 4);
  for (VmWord a : {low - 4, low, low + 4, low + 128, high - 8, high - 4, high, high + 4}) {
    const bool inside = a >= low && a < high;
    uint32_t expected = 0;
    if (inside) {
      VmWord* slot = vsWord_toPointer<VmWord>(a);
      const VmWord saved = *slot;
      *vsGC_bitmapWord(a) = 0;
      vsJavaHeap_storeReference(slot, 1);
      expected = *vsGC_bitmapWord(a);
      *slot = saved;
      *vsGC_bitmapWord(a) = 0;
    }
    const uint32_t firstBefore = *first;
    const uint32_t lastBefore = *last;
    as.restart();
    armAsm_emitCardBit(&as.a, 0, 1, 2, 3, true);
    uint32_t in[12] = {a};
    in[kArmGlobalsReg] = globals;
    execute(as, in, false);
    if (inside) {
      EXPECT_EQ(*vsGC_bitmapWord(a), expected) << std::hex << a;
      EXPECT_NE(expected, 0u) << std::hex << a;
    } else {
      EXPECT_EQ(*first, firstBefore) << std::hex << a;
      EXPECT_EQ(*last, lastBefore) << std::hex << a;
    }
  }
}

}  // namespace
#endif
