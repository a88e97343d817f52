// The code generator's calls, returns and prolog on the started core:
// argument marshalling (a swapped pair through a scratch, a 3-cycle, long
// pairs, constants after the moves; on ARM also run), the prolog's stack check and frame
// by the method's flags and sizes, and the return's frame teardown for a
// frame too large for one post-indexed load.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "port/device.h"
#include "tests/core/core_fixture.h"
#include "vm/compiler/jit_code.h"
#include "vm/compiler/jit_codegen.h"
#include "vm/compiler/jit_compiler.h"
#include "vm/compiler/jit_context.h"
#include "vm/compiler/jit_frame.h"
#include "vm/compiler/jit_registers.h"
#include "vm/compiler/jit_values.h"
#include "vm/core/interp/method_entries.h"
#include "vm/core/memory/compiled_code.h"
#include "vm/core/memory/heap_allocators.h"
#include "vm/core/model/basic_types.h"
#include "vm/core/model/handles.h"
#include "vm/core/model/method_lookup.h"
#include "vm/core/model/model_flags.h"
#include "vm/core/model/vm_globals.h"
#include "vm/core/startup/vm_flags.h"
#include "vm/core/threads/thread_record.h"

#if defined(__arm__)
extern "C" void vsTest_callCode(uint32_t* file, uint32_t entry);
#endif

namespace jit_calls_test {

namespace {

constexpr uint32_t kBuffer = 4096;

struct Compilation {
  explicit Compilation(uint16_t flags = kMethodStatic, uint16_t params = 0, uint16_t locals = 0,
                       uint16_t stack = 4) {
    vsHandle_push(&code, vsJavaHeap_newCompiledCode(kBuffer));
    jitContext_init(&c, &code.object, kBuffer);
    c.method.object = vsJavaHeap_newMethod(1);
    MethodRecord* m = vsRef_as<MethodRecord>(c.method.object);
    m->accessFlags = flags;
    m->parameterWords = params;
    m->maxLocals = locals;
    m->maxStack = stack;
    c.frame.object = jitFrame_new(locals, stack);
  }
  ~Compilation() {
    jitContext_fin(&c);
    vsHandle_close(&code);
  }
  std::vector<uint32_t> words() const {
    const uint32_t* at = vsRef_as<uint32_t>(code.object + kCompiledCodeHeadBytes);
    return std::vector<uint32_t>(at, at + c.assembler.pos / 4);
  }

  VmHandle code;
  JitContext c;
};

uint32_t mov(uint32_t rd, uint32_t rm) { return 0xE1A00000u | rd << 12 | rm; }
uint32_t movImm(uint32_t rd, uint32_t imm) { return 0xE3A00000u | rd << 12 | imm; }

std::string hex(const std::vector<uint32_t>& words) {
  std::string out;
  char buffer[12];
  for (uint32_t w : words) {
    std::snprintf(buffer, sizeof buffer, "%08x ", w);
    out += buffer;
  }
  return out;
}

// An argument: a register value (low, high for a pair) or a constant.
struct Arg {
  int32_t type;
  bool constant;
  uint32_t low, high;
};

struct MarshalCase {
  const char* name;
  std::vector<Arg> args;
  std::vector<uint32_t> expected;
};

using JitCallsTest = CoreTest;

}  // namespace

#if defined(__arm__)
// The moves run by the processor: every register starts distinct, and
// argument i's words end in the registers that follow argument i - 1's,
// r5-r11 untouched (the VM's registers and those no move may take).
void runMoves(Compilation* comp, const MarshalCase& k) {
  armAsm_movReg(&comp->c.assembler, kArmPc, kArmLr, false, ArmCond::AL);
  ASSERT_TRUE(jitContext_ok(&comp->c)) << k.name;
  JkDeviceInitInstructionCache();
  ASSERT_TRUE(jitCode_flushInstructionCache(comp->code.object));
  uint32_t before[16] = {};
  for (uint32_t r = 0; r < 12; ++r) before[r] = 0x1000u + r;
  uint32_t file[16];
  std::memcpy(file, before, sizeof file);
  vsTest_callCode(file, comp->code.object + kCompiledCodeHeadBytes);
  uint32_t r = 0;
  for (const Arg& a : k.args) {
    EXPECT_EQ(file[r], a.constant ? a.low : before[a.low]) << k.name << " r" << r;
    ++r;
    if (a.type == kTypeLong) {
      EXPECT_EQ(file[r], a.constant ? a.high : before[a.high]) << k.name << " r" << r;
      ++r;
    }
  }
  for (uint32_t kept = 5; kept < 12; ++kept) EXPECT_EQ(file[kept], before[kept]) << k.name << " r" << kept;
}
#endif

TEST_F(JitCallsTest, ArgumentsReachTheirRegistersThroughAScratchWhenTheyCycle) {
  // The scratch is the first free register of the rotating order: r2 when
  // r0 and r1 are the sources, r3 when r0 to r2 are.
  const MarshalCase cases[] = {
      {"swapped pair", {{kTypeInt, false, 1, 0}, {kTypeInt, false, 0, 0}}, {mov(2, 1), mov(1, 0), mov(0, 2)}},
      {"3-cycle",
       {{kTypeInt, false, 1, 0}, {kTypeInt, false, 2, 0}, {kTypeInt, false, 0, 0}},
       {mov(3, 1), mov(1, 2), mov(2, 0), mov(0, 3)}},
      {"long pair moved down", {{kTypeLong, false, 2, 3}}, {mov(0, 2), mov(1, 3)}},
      {"long pairs trading places",
       {{kTypeLong, false, 2, 3}, {kTypeLong, false, 0, 1}},
       {mov(4, 2), mov(2, 0), mov(0, 4), mov(4, 3), mov(3, 1), mov(1, 4)}},
      {"constant after the move",
       {{kTypeInt, true, 5, 0}, {kTypeInt, false, 0, 0}},
       {mov(1, 0), movImm(0, 5)}},
      {"in place", {{kTypeInt, false, 0, 0}, {kTypeInt, false, 1, 0}}, {}},
  };
  for (const MarshalCase& k : cases) {
    Compilation comp;
    std::vector<JitValue> values(k.args.size());
    std::vector<JitValue*> pointers;
    for (size_t i = 0; i < k.args.size(); ++i) {
      const Arg& a = k.args[i];
      jitValue_init(&values[i], a.type);
      if (a.constant) {
        jitValue_setPair(&comp.c, &values[i], a.type, a.low, a.high);
      } else if (a.type == kTypeLong) {
        jitReg_addRef(&comp.c, a.low);
        jitReg_addRef(&comp.c, a.high);
        jitValue_setRegisterPair(&comp.c, &values[i], a.type, a.low, a.high);
      } else {
        jitReg_addRef(&comp.c, a.low);
        jitValue_setRegister(&comp.c, &values[i], a.type, a.low);
      }
      pointers.push_back(&values[i]);
    }
    jitCodeGen_moveArguments(&comp.c, pointers.data(), static_cast<int32_t>(pointers.size()));
    EXPECT_EQ(hex(comp.words()), hex(k.expected)) << k.name;
#if defined(__arm__)
    runMoves(&comp, k);
#endif
    for (JitValue& v : values) jitValue_release(&comp.c, &v);
    for (uint32_t r = 0; r < kJitRegisterCount; ++r)
      EXPECT_EQ(jitReg_count(&comp.c, r), 0) << k.name << " r" << r;
  }
}

namespace {

struct PrologCase {
  const char* name;
  uint16_t flags, params, locals, stack;
  bool checked;
  int32_t frameBytes;  // what the check subtracts from r6
};

// The words of "ADD rd, rn, #-bytes" as the assembler forms it (SUB).
bool hasStackCheck(const std::vector<uint32_t>& words) {
  const uint32_t ldrYield =
      *armEnc_memImm(ArmCond::AL, true, false, 2, kArmGlobalsReg,
                     static_cast<int32_t>(offsetof(VmGlobals, yieldWord)), ArmIndex::Offset);
  for (uint32_t w : words)
    if (w == ldrYield) return true;
  return false;
}

}  // namespace

TEST_F(JitCallsTest, ThePrologChecksTheStackOfMethodsThatCallOrNeedMuchOfIt) {
  const PrologCase cases[] = {
      {"native of stack 10", kMethodStatic | kMethodNative, 1, 1, 10, false, 0},
      {"leaf of stack 63", kMethodStatic, 0, 0, 63, false, 0},
      {"leaf of stack 64", kMethodStatic, 0, 0, 64, true, 4 * (7 + 64)},
      {"caller", kMethodStatic | kMethodHasInvokes, 0, 0, 2, true, 4 * (7 + 2)},
      {"leaf with many locals", kMethodStatic, 1, 300, 2, true, 4 * (7 + 300 - 1 + 2)},
  };
  for (const PrologCase& k : cases) {
    Compilation comp(k.flags, k.params, k.locals, k.stack);
    jitCodeGen_prolog(&comp.c);
    const std::vector<uint32_t> words = comp.words();
    ASSERT_FALSE(words.empty()) << k.name;
    // The entry mark first: STRB r5, [r5, #offset] into a byte of the
    // entry-mark table.
    EXPECT_EQ(words[0] & 0xFFFFF000u, kEntryMarkStore) << k.name << ": " << hex(words);
    EXPECT_GE(words[0] & 0xFFFu, kEntryMarkTableOffset) << k.name;
    vsCompiledCode_releaseEntryMark(comp.code.object);
    EXPECT_EQ(hasStackCheck(words), k.checked) << k.name << ": " << hex(words);
    if (k.checked) {
      // LDR r2, [r5, #1028]; SUB r1, r6, #bytes (one or two words); CMP r1, r2; BLS.
      EXPECT_EQ(words[2] & 0xFFFFF000u, 0xE2461000u) << k.name << ": " << hex(words);
    }
    EXPECT_EQ(comp.c.workList.object != 0, k.checked) << k.name << ": the overflow piece is queued";
  }
}

// Each compilation takes the lowest free byte of the entry-mark table;
// with the table full the mark goes into the block's own age byte,
// STRB r5, [pc, #-13].
TEST_F(JitCallsTest, TheEntryMarkTakesTheLowestFreeTableByteOrTheHeaderWhenTheTableIsFull) {
  std::vector<uint32_t> taken;
  for (uint32_t mark = vsCompiledCode_takeEntryMark(); mark != 0; mark = vsCompiledCode_takeEntryMark())
    taken.push_back(mark);
  ASSERT_EQ(taken.size(), kEntryMarkSlots);
  {
    Compilation full;
    jitCodeGen_prolog(&full.c);
    EXPECT_EQ(full.words()[0],
              *armEnc_memImm(ArmCond::AL, false, true, kArmGlobalsReg, kArmPc, -13, ArmIndex::Offset));
  }
  vsCompiledCode_releaseEntryMarkAt(taken[7]);
  vsCompiledCode_releaseEntryMarkAt(taken[3]);
  {
    Compilation first;
    jitCodeGen_prolog(&first.c);
    EXPECT_EQ(first.words()[0], vsCompiledCode_entryMarkStore(kEntryMarkTableOffset + 3));
    Compilation second;
    jitCodeGen_prolog(&second.c);
    EXPECT_EQ(second.words()[0], vsCompiledCode_entryMarkStore(kEntryMarkTableOffset + 7));
  }
  for (uint32_t i = 0; i < kEntryMarkSlots; ++i) vsCompiledCode_releaseEntryMarkAt(kEntryMarkTableOffset + i);
}

TEST_F(JitCallsTest, TwoParametersAmongFiveLocalsMoveTheStackPointer48BytesBelowTheArguments) {
  Compilation comp(kMethodStatic, 2, 5, 2);
  jitCodeGen_prolog(&comp.c);
  const std::vector<uint32_t> w = comp.words();
  const std::vector<uint32_t> frame = {
      0xE286C008,  // ADD r12, r6, #8
      0xE24C6030,  // SUB r6, r12, #48
      0xE586B014,  // STR r11, [r6, #20]
      0xE586E018,  // STR lr, [r6, #24]
      0xE286B014,  // ADD r11, r6, #20
  };
  ASSERT_EQ(w.size(), 1 + frame.size()) << hex(w);
  EXPECT_EQ(hex(std::vector<uint32_t>(w.begin() + 1, w.end())), hex(frame));
}

TEST_F(JitCallsTest, TheReturnTearsTheFrameDownAndSetsR2OnlyWhenItIsNotKnown) {
  {
    Compilation comp(kMethodStatic, 0, 3, 2);
    jitCodeGen_returnVoid(&comp.c);
    jitCodeGen_returnVoid(&comp.c);
    const std::vector<uint32_t> expected = {
        0xE59BE004, 0xE1A0600B, 0xE496B014, movImm(2, 0), 0xE1A0F00E,  // the first sets r2
        0xE59BE004, 0xE1A0600B, 0xE496B014, 0xE1A0F00E,                // the second knows it
    };
    EXPECT_EQ(hex(comp.words()), hex(expected));
  }
  {
    // 1022 locals: (n + 2) * 4 = 4096 is past a load's offset.
    Compilation comp(kMethodStatic, 0, 1022, 2);
    comp.c.r2Words = 0;
    jitCodeGen_returnVoid(&comp.c);
    const std::vector<uint32_t> expected = {
        0xE59BE004, 0xE1A0600B, 0xE596B000, 0xE2866A01,  // LDR r11, [r6]; ADD r6, r6, #4096
        0xE1A0F00E,
    };
    EXPECT_EQ(hex(comp.words()), hex(expected));
    EXPECT_TRUE(jitContext_ok(&comp.c));
  }
}

// A virtual call of table slot `index` of a one-argument method on the
// receiver that r7 holds.
void callVirtualOnR7(Compilation* comp, uint32_t index) {
  VmHandle declared;
  vsHandle_push(&declared, vsJavaHeap_newMethod(1));
  vsRef_as<MethodRecord>(declared.object)->parameterWords = 1;
  JitValue receiver;
  jitValue_init(&receiver, kTypeObject);
  jitReg_addRef(&comp->c, 7);
  jitValue_setRegister(&comp->c, &receiver, kTypeObject, 7);
  jitFrame_push(&comp->c, &comp->c.frame.object, &receiver);
  jitCodeGen_callVirtual(&comp->c, &declared.object, index, kTypeVoid);
  vsHandle_close(&declared);
}

TEST_F(JitCallsTest, AVirtualCallReachesTableSlotsPastALoadsOffsetThroughItsRegister) {
  struct Case {
    uint32_t index;
    bool throughRegister;
  } cases[] = {{10, false}, {1014, false}, {1015, true}};
  for (const Case& k : cases) {
    Compilation comp(kMethodStatic, 0, 0, 4);
    callVirtualOnR7(&comp, k.index);
    const std::vector<uint32_t> w = comp.words();
    const uint32_t offset = (k.index + 9) * 4;
    bool direct = false;
    bool viaAdd = false;
    for (size_t i = 0; i < w.size(); ++i) {
      // LDR r0, [rX, #offset], or ADD rX, rX, #offset then LDR r0, [rX].
      if ((w[i] & 0xFFF0F000u) == 0xE5900000u && (w[i] & 0xFFF) == offset) direct = true;
      if (i + 1 < w.size() && (w[i] & 0xFFF00000u) == 0xE2800000u &&
          (w[i + 1] & 0xFFF0FFFFu) == 0xE5900000u && armEnc_rotatedValue(w[i] & 0xFFF) == offset)
        viaAdd = true;
    }
    EXPECT_EQ(direct, !k.throughRegister) << k.index << ": " << hex(w);
    EXPECT_EQ(viaAdd, k.throughRegister) << k.index << ": " << hex(w);
    EXPECT_TRUE(jitContext_ok(&comp.c)) << k.index;
  }
}

TEST_F(JitCallsTest, ACallNeverTransfersThroughTheLinkRegisterItsReturnAddressTakes) {
  // The allocator's cursor on every register of its cycle: the next one
  // handed out is each register in turn, lr (after r12) among them.
  for (const uint32_t last : {0u, 1u, 2u, 3u, 4u, 7u, 8u, 9u, 10u, 12u, 14u}) {
    Compilation comp(kMethodStatic, 0, 0, 4);
    comp.c.freeCursor = static_cast<int32_t>(last);
    callVirtualOnR7(&comp, 10);
    const std::vector<uint32_t> w = comp.words();
    int32_t transfers = 0;
    for (uint32_t word : w)
      if ((word & 0xFFF0FFFFu) == 0xE280F014u) {  // ADD pc, rX, #20
        ++transfers;
        EXPECT_NE((word >> 16) & 0xF, 14u) << "after r" << last << ": " << hex(w);
      }
    EXPECT_EQ(transfers, 1) << hex(w);
    EXPECT_TRUE(jitContext_ok(&comp.c)) << last;
  }
}

// The first register an instruction before the call's transfer overwrites
// while it still holds an operand nothing kept (stored, or moved or used
// as a source): -1 when none. Loads and data-processing results write;
// stores and data-processing sources keep.
int32_t firstLostRegister(const std::vector<uint32_t>& words, uint32_t live) {
  for (uint32_t w : words) {
    const bool memory = ((w >> 26) & 3) == 1;
    const bool dataProcessing = ((w >> 26) & 3) == 0 && ((w >> 4) & 9) != 9;
    const uint32_t rd = (w >> 12) & 15;
    if (memory && ((w >> 20) & 1) == 0) live &= ~(1u << rd);
    if (dataProcessing) {
      live &= ~(1u << ((w >> 16) & 15));
      if (((w >> 25) & 1) == 0) live &= ~(1u << (w & 15));
    }
    const uint32_t op = (w >> 21) & 15;
    const bool writes = (memory && ((w >> 20) & 1) == 1) || (dataProcessing && (op < 8 || op > 11));
    if (writes && rd == kArmPc) return -1;
    if (writes && (live & (1u << rd)) != 0) return static_cast<int32_t>(rd);
  }
  return -1;
}

TEST_F(JitCallsTest, AStaticCallKeepsTheOperandsOfR0AndOfItsCallRegisterBeforeLoadingThem) {
  // With the allocator's cursor on each register of its cycle, the call
  // register is the next one; an operand in r0 and the argument in that
  // register are both changed, in no slot of memory yet.
  for (const uint32_t last : {1u, 2u, 3u, 4u, 7u, 8u, 9u, 10u, 12u}) {
    const uint32_t next = static_cast<uint32_t>(kJitNextRegister[last]);
    Compilation comp(kMethodStatic, 0, 0, 4);
    VmHandle callee;
    vsHandle_push(&callee, vsJavaHeap_newMethod(1));
    vsRef_as<MethodRecord>(callee.object)->parameterWords = 1;
    for (const uint32_t r : {0u, next}) {
      JitValue v;
      jitValue_init(&v, kTypeInt);
      jitReg_addRef(&comp.c, r);
      jitValue_setRegister(&comp.c, &v, kTypeInt, r);
      jitFrame_push(&comp.c, &comp.c.frame.object, &v);
    }
    comp.c.freeCursor = static_cast<int32_t>(last);
    jitCodeGen_callJava(&comp.c, &callee.object, false);
    EXPECT_TRUE(jitContext_ok(&comp.c)) << last;
    const std::vector<uint32_t> w = comp.words();
    EXPECT_EQ(firstLostRegister(w, 1u | 1u << next), -1) << "cursor after r" << last << ": " << hex(w);
    vsHandle_close(&callee);
  }
}

TEST_F(JitCallsTest, AReturnDistanceWithoutARotatedFormFailsTheCompilation) {
  // A glue call's return point lies past the site's tag map, one word per
  // eight slots: from about 2,000 locals the distance k of its ADD lr, pc,
  // #k passes 1020, where only some multiples of 4 have a form.
  int32_t failed = 0;
  int32_t compiled = 0;
  for (uint16_t locals = 2000; locals <= 2120; locals += 8) {
    Compilation comp(kMethodStatic, 0, locals, 2);
    jitCodeGen_callGlueWord(&comp.c, kGlueCall, kTypeVoid);
    const std::vector<uint32_t> w = comp.words();
    ASSERT_GE(w.size(), 4u) << locals;
    // LDR r3, LDR r12, then the ADD; the site word ends the call.
    const uint32_t k = static_cast<uint32_t>(4 * (w.size() - 2) - 8);
    const bool form = armEnc_rotated(k).has_value();
    EXPECT_EQ(jitContext_ok(&comp.c), form) << locals << " locals, k " << k;
    if (form) {
      EXPECT_EQ(armEnc_rotatedValue(w[2] & 0xFFF), k) << locals;
      ++compiled;
    } else {
      EXPECT_EQ(comp.c.status, kJitStatusFailed) << locals << ": status 1, the method never compiled again";
      ++failed;
    }
  }
  EXPECT_GT(failed, 0);
  EXPECT_GT(compiled, 0);
}

// A native method's compiled body: the parameter pointer (0 without
// parameters, else the address above the first parameter word of a static
// native) at 1136, the glue call of the native's stub, then the re-entry
// loop: a native that left its thread waiting runs again from the pointer's
// set-up; otherwise its re-entry data is cleared.
TEST_F(JitCallsTest, ANativeBodySetsTheParameterPointerAndCallsAgainWhileItsThreadWaits) {
  const struct {
    const char* cls;
    const char* name;
    const char* descriptor;
    uint32_t setUp;  // the word before STR r4, [r5, #1136]
  } kCases[] = {
      {"java/lang/Thread", "yield", "()V", 0xE3A04000},   // MOV r4, #0
      {"java/lang/Thread", "sleep", "(J)V", 0xE28B4010},  // ADD r4, r11, #16: above locals 0-1
  };
  const uint32_t storePointer =
      *armEnc_memImm(ArmCond::AL, false, false, 4, kArmGlobalsReg,
                     static_cast<int32_t>(offsetof(VmGlobals, nativeParameterPointer)), ArmIndex::Offset);
  const auto threadWord = [](bool load, uint32_t r, size_t offset) {
    return *armEnc_memImm(ArmCond::AL, load, false, r, 3, static_cast<int32_t>(offset), ArmIndex::Offset);
  };
  for (const auto& k : kCases) {
    VmHandle m;
    vsHandle_push(&m, vsClass_findMethodInClass(loaded(k.cls), symbol(k.name), descriptor(k.descriptor)));
    ASSERT_NE(m.object, 0u) << k.name;
    ASSERT_NE(vsRef_as<MethodRecord>(m.object)->accessFlags & kMethodNative, 0) << k.name;
    VmHandle code;
    vsHandle_push(&code, jitCompiler_compile(&m.object, 0));
    ASSERT_NE(code.object, 0u) << k.name;
    const uint32_t* words = vsRef_as<uint32_t>(code.object + kCompiledCodeHeadBytes);
    const uint32_t n = vsCompiledCode_contents(code.object) / 4;
    std::vector<uint32_t> w(words, words + n);
    size_t at = 0;
    while (at < w.size() && w[at] != storePointer) ++at;
    ASSERT_LT(at, w.size()) << k.name << ": " << hex(w);
    ASSERT_GT(at, 0u);
    EXPECT_EQ(w[at - 1], k.setUp) << k.name;
    // The loop after the call: waiting read and cleared, a branch back to
    // the set-up while it was set, the re-entry data cleared after.
    const std::vector<uint32_t> tail = {threadWord(true, 4, offsetof(ThreadRecord, waiting)),
                                        threadWord(false, 9, offsetof(ThreadRecord, waiting)), 0xE3540000};
    const auto found =
        std::search(w.begin() + static_cast<std::ptrdiff_t>(at), w.end(), tail.begin(), tail.end());
    ASSERT_NE(found, w.end()) << k.name << ": " << hex(w);
    const auto bne = static_cast<size_t>(found - w.begin()) + tail.size();
    ASSERT_LT(bne + 1, w.size());
    EXPECT_EQ(w[bne] >> 24, 0x1Au) << k.name << ": BNE";
    const int32_t back = static_cast<int32_t>(w[bne] << 8) >> 8;
    EXPECT_EQ(static_cast<int32_t>(bne) + 2 + back, static_cast<int32_t>(at - 1))
        << k.name << ": to the set-up";
    EXPECT_EQ(w[bne + 1], threadWord(false, 9, offsetof(ThreadRecord, reentryData))) << k.name;
    vsHandle_close(&m);
  }
}

TEST_F(JitCallsTest, TheDriverCompilesWhatItCanAndRetiresWhatItCannot) {
  VmHandle empty;
  vsHandle_push(&empty,
                vsClass_findMethodInClass(loaded("java/lang/Object"), symbol("<init>"), descriptor("()V")));
  VmHandle arithmetic;
  vsHandle_push(&arithmetic,
                vsClass_findMethodInClass(loaded("java/lang/Math"), symbol("abs"), descriptor("(I)I")));
  ASSERT_NE(empty.object, 0u);
  ASSERT_NE(arithmetic.object, 0u);

  VmHandle code;
  vsHandle_push(&code, jitCompiler_compile(&empty.object, 0));
  ASSERT_NE(code.object, 0u);
  EXPECT_FALSE(vsException_isPending());
  const uint32_t* words = vsRef_as<uint32_t>(code.object + kCompiledCodeHeadBytes);
  EXPECT_EQ(words[0], vsCompiledCode_entryMarkStore(kEntryMarkTableOffset)) << "the table's first byte";
  EXPECT_EQ(*vsRef_as<VmRef>(code.object + kCompiledCodeOwnerOffset), empty.object);

  // A comparison and a branch compile; an undefined opcode fails the
  // method for good, and gives its table byte back.
  EXPECT_NE(jitCompiler_compile(&arithmetic.object, 0), 0u);
  MethodRecord* abs = vsRef_as<MethodRecord>(arithmetic.object);
  const uint8_t first = abs->code[0];
  abs->code[0] = 186;
  EXPECT_EQ(jitCompiler_compile(&arithmetic.object, 0), 0u);
  vsRef_as<MethodRecord>(arithmetic.object)->code[0] = first;
  EXPECT_FALSE(vsException_isPending());
  EXPECT_EQ(vsCompiledCode_takeEntryMark(), kEntryMarkTableOffset + 2) << "the failed compilation's byte";
  for (uint32_t i = 0; i < 3; ++i) vsCompiledCode_releaseEntryMarkAt(kEntryMarkTableOffset + i);
  EXPECT_TRUE(vsMethodEntry_isNeverCompileWord(*vsRef_as<MethodRecord>(arithmetic.object)->entryWord.get()));

  const uint32_t total = vsJit_heapWords.totalCompiledCodeSize;
  vsJit_heapWords.totalCompiledCodeSize = 100;
  vsVmFlags().MaxTotalCompiledCodeSize = 100;
  EXPECT_EQ(jitCompiler_compile(&empty.object, 0), 0u);
  vsVmFlags().MaxTotalCompiledCodeSize = 101;
  EXPECT_NE(jitCompiler_compile(&empty.object, 0), 0u);
  vsVmFlags().MaxTotalCompiledCodeSize = 0;
  vsJit_heapWords.totalCompiledCodeSize = total;
  vsHandle_close(&empty);
}

}  // namespace jit_calls_test
