// The virtual frame's operand stack against a model of the JVM's stack
// rules on symbolic values: seeded random pushes of every stack type and
// every stack bytecode (each form of the dup family), slot by slot, with no
// code emitted; the edge cases of a long's lost half and dup2's two forms.
#include "vm/compiler/jit_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "port/device.h"
#include "tests/core/core_fixture.h"
#include "vm/compiler/jit_code.h"
#include "vm/compiler/jit_context.h"
#include "vm/compiler/jit_registers.h"
#include "vm/compiler/jit_values.h"
#include "vm/core/bytecode/stack_maps.h"
#include "vm/core/interp/call_site_map.h"
#include "vm/core/interp/exceptions.h"
#include "vm/core/memory/compiled_code.h"
#include "vm/core/memory/gc_front.h"
#include "vm/core/memory/heap_allocators.h"
#include "vm/core/model/basic_types.h"
#include "vm/core/model/bytecodes.h"
#include "vm/core/model/handles.h"
#include "vm/core/model/method_access.h"
#include "vm/core/model/method_lookup.h"
#include "vm/core/model/vm_globals.h"

namespace jit_frame_test {

namespace {

constexpr uint32_t kBuffer = 1024;
constexpr int32_t kLocals = 2;
constexpr int32_t kMaxStack = 40;

// A symbolic value of the model: its stack type and its constant words.
struct Item {
  int32_t type;
  uint32_t low, high;
  bool wide() const { return type == kTypeLong || type == kTypeDouble; }
  int32_t words() const { return wide() ? 2 : 1; }
};

struct Compilation {
  Compilation() {
    vsHandle_push(&code, vsJavaHeap_newCompiledCode(kBuffer));
    jitContext_init(&c, &code.object, kBuffer);
    c.frame.object = jitFrame_new(kLocals, kMaxStack);
  }
  ~Compilation() {
    jitContext_fin(&c);
    vsHandle_close(&code);
  }
  void push(const Item& item) {
    JitValue v;
    jitValue_init(&v, item.type);
    jitValue_setPair(&c, &v, item.type, item.low, item.high);
    jitFrame_push(&c, &c.frame.object, &v);
  }
  // The frame's stack as items, bottom first; a mismatch of a second half
  // shows as a type of its own.
  std::vector<Item> stack() const {
    std::vector<Item> out;
    const int32_t top = jitFrame_head(c.frame.object)->top;
    for (int32_t s = kLocals; s <= top; ++s) {
      const JitFrameEntry* e = jitFrame_entry(c.frame.object, s);
      Item item{e->type, e->value, 0};
      if (item.wide() && s + 1 <= top) {
        const JitFrameEntry* second = jitFrame_entry(c.frame.object, s + 1);
        item.high = second->type == kJitNoValue ? second->value : 0xDEAD;
        ++s;
      }
      out.push_back(item);
    }
    return out;
  }

  VmHandle code;
  JitContext c;
};

bool operator==(const Item& a, const Item& b) {
  return a.type == b.type && a.low == b.low && (!a.wide() || a.high == b.high);
}

std::string text(const std::vector<Item>& items) {
  std::string out;
  for (const Item& i : items) out += std::to_string(i.type) + ":" + std::to_string(i.low) + " ";
  return out;
}

// The JVM's rule of a stack bytecode on the model: the values popped (top
// first) and the order they are pushed back in, or false when the
// categories on top do not allow the bytecode.
bool rule(const std::vector<Item>& s, uint32_t op, int32_t* popped, std::vector<int32_t>* order) {
  auto form = [&](int32_t n, std::vector<int32_t> pushes) {
    *popped = n;
    *order = std::move(pushes);
    return true;
  };
  auto cat = [&](int32_t depth) {
    return depth < static_cast<int32_t>(s.size()) ? (s[s.size() - 1 - depth].wide() ? 2 : 1) : 0;
  };
  switch (op) {
    case kOpPop:
      if (cat(0) != 1) return false;
      return form(1, {});
    case kOpPop2:
      if (cat(0) == 2) return form(1, {});
      if (cat(0) == 1 && cat(1) == 1) return form(2, {});
      return false;
    case kOpDup:
      if (cat(0) != 1) return false;
      return form(1, {0, 0});
    case kOpDupX1:
      if (cat(0) != 1 || cat(1) != 1) return false;
      return form(2, {0, 1, 0});
    case kOpDupX2:
      if (cat(0) != 1) return false;
      if (cat(1) == 2) return form(2, {0, 1, 0});
      if (cat(1) == 1 && cat(2) == 1) return form(3, {0, 2, 1, 0});
      return false;
    case kOpDup2:
      if (cat(0) == 2) return form(1, {0, 0});
      if (cat(0) == 1 && cat(1) == 1) return form(2, {1, 0, 1, 0});
      return false;
    case kOpDup2X1:
      if (cat(0) == 2 && cat(1) == 1) return form(2, {0, 1, 0});
      if (cat(0) == 1 && cat(1) == 1 && cat(2) == 1) return form(3, {1, 0, 2, 1, 0});
      return false;
    case kOpDup2X2:
      if (cat(0) == 2 && cat(1) == 2) return form(2, {0, 1, 0});
      if (cat(0) == 2 && cat(1) == 1 && cat(2) == 1) return form(3, {0, 2, 1, 0});
      if (cat(0) == 1 && cat(1) == 1 && cat(2) == 2) return form(3, {1, 0, 2, 1, 0});
      if (cat(0) == 1 && cat(1) == 1 && cat(2) == 1 && cat(3) == 1) return form(4, {1, 0, 3, 2, 1, 0});
      return false;
    case kOpSwap:
      if (cat(0) != 1 || cat(1) != 1) return false;
      return form(2, {0, 1});
    default:
      return false;
  }
}

int32_t stackWords(const std::vector<Item>& s) {
  int32_t n = 0;
  for (const Item& i : s) n += i.words();
  return n;
}

using JitFrameTest = CoreTest;

TEST_F(JitFrameTest, StackBytecodesFollowTheJvmRulesOnRandomStacks) {
  const uint32_t kOps[] = {kOpPop,  kOpPop2,   kOpDup,    kOpDupX1, kOpDupX2,
                           kOpDup2, kOpDup2X1, kOpDup2X2, kOpSwap};
  const int32_t kTypes[] = {kTypeInt, kTypeLong, kTypeFloat, kTypeDouble, kTypeObject};
  std::mt19937 random(1105);
  // Each form of each bytecode: opcode, values popped, values pushed.
  std::map<uint32_t, int32_t> formsSeen;
  for (int32_t round = 0; round < 200; ++round) {
    Compilation k;
    std::vector<Item> model;
    uint32_t next = 1;
    for (int32_t step = 0; step < 60; ++step) {
      const bool pushing = random() % 3 == 0 || model.size() < 2;
      if (pushing && stackWords(model) + 2 <= kMaxStack - 8) {
        const Item item{kTypes[random() % std::size(kTypes)], next, next ^ 0xA5A50000u};
        ++next;
        model.push_back(item);
        k.push(item);
      } else {
        const size_t which = random() % std::size(kOps);
        int32_t popped = 0;
        std::vector<int32_t> order;
        if (!rule(model, kOps[which], &popped, &order)) continue;
        if (stackWords(model) + 4 > kMaxStack) continue;
        ++formsSeen[kOps[which] << 8 | static_cast<uint32_t>(popped) << 4 |
                    static_cast<uint32_t>(order.size())];
        std::vector<Item> values(model.end() - popped, model.end());
        std::reverse(values.begin(), values.end());
        model.resize(model.size() - static_cast<size_t>(popped));
        for (int32_t i : order) model.push_back(values[static_cast<size_t>(i)]);
        jitFrame_stackBytecode(&k.c, &k.c.frame.object, kOps[which]);
      }
      ASSERT_EQ(k.stack(), model) << "round " << round << " step " << step << "\nframe " << text(k.stack())
                                  << "\nmodel " << text(model);
      ASSERT_EQ(jitFrame_head(k.c.frame.object)->top, kLocals - 1 + stackWords(model));
    }
    EXPECT_EQ(k.c.assembler.pos, 0) << "constants need no code";
    for (uint32_t r = 0; r < kJitRegisterCount; ++r) EXPECT_EQ(k.c.counts[r], 0) << "r" << r;
  }
  // pop, pop2 (2), dup, dup_x1, dup_x2 (2), dup2 (2), dup2_x1 (2), dup2_x2 (4), swap.
  EXPECT_EQ(formsSeen.size(), 16u);
  for (const auto& [form, count] : formsSeen) EXPECT_GT(count, 5) << "form " << std::hex << form;
}

TEST_F(JitFrameTest, AnIntOverALongsSecondHalfEmptiesTheLongAndDup2KnowsItsForms) {
  Compilation k;
  k.push({kTypeLong, 1, 2});
  // One slot dropped from the top: the long's second half is overwritten.
  jitFrame_head(k.c.frame.object)->top -= 1;
  k.push({kTypeInt, 3, 0});
  EXPECT_EQ(jitFrame_entry(k.c.frame.object, kLocals)->type, kJitNoValue);
  EXPECT_EQ(jitFrame_entry(k.c.frame.object, kLocals + 1)->type, kTypeInt);
  EXPECT_EQ(jitFrame_typeAtDepth(k.c.frame.object, 0), kTypeInt);
  // dup2 of a long: one two-slot value more; of two ints: both again.
  Compilation wide;
  wide.push({kTypeLong, 5, 6});
  jitFrame_stackBytecode(&wide.c, &wide.c.frame.object, kOpDup2);
  EXPECT_EQ(wide.stack(), (std::vector<Item>{{kTypeLong, 5, 6}, {kTypeLong, 5, 6}}));
  Compilation narrow;
  narrow.push({kTypeInt, 7, 0});
  narrow.push({kTypeInt, 8, 0});
  jitFrame_stackBytecode(&narrow.c, &narrow.c.frame.object, kOpDup2);
  EXPECT_EQ(narrow.stack(),
            (std::vector<Item>{{kTypeInt, 7, 0}, {kTypeInt, 8, 0}, {kTypeInt, 7, 0}, {kTypeInt, 8, 0}}));
  EXPECT_EQ(jitFrame_typeAtDepth(wide.c.frame.object, 0), kTypeLong) << "the second half reads as its long";
}

TEST_F(JitFrameTest, PoppingASlotOnlyInMemoryLoadsItIntoFreshRegisters) {
  Compilation k;
  // A long in memory at the top of a stack of three words (r6 at slot
  // locals + 2): its low word 4 bytes below its slot's address.
  JitFrameHead* head = jitFrame_head(k.c.frame.object);
  head->top = kLocals + 2;
  head->spTop = head->top;
  *jitFrame_entry(k.c.frame.object, kLocals) = JitFrameEntry{kTypeInt, 0, kJitInMemory, 0, 0, 0};
  *jitFrame_entry(k.c.frame.object, kLocals + 1) = JitFrameEntry{kTypeLong, 0, kJitInMemory, 0, 0, 0};
  *jitFrame_entry(k.c.frame.object, kLocals + 2) = JitFrameEntry{kJitNoValue, 0, kJitInMemory, 0, 0, 0};
  JitValue v;
  jitValue_init(&v, kTypeInt);
  jitFrame_pop(&k.c, &k.c.frame.object, &v);
  ASSERT_EQ(v.where, kJitWhereRegister);
  EXPECT_EQ(v.type, kTypeLong);
  const uint32_t* words = vsRef_as<uint32_t>(k.code.object + kCompiledCodeHeadBytes);
  ASSERT_EQ(k.c.assembler.pos, 8);
  EXPECT_EQ(words[0], *armEnc_memImm(ArmCond::AL, true, false, v.low, kArmJavaStackReg, 0, ArmIndex::Offset));
  EXPECT_EQ(words[1],
            *armEnc_memImm(ArmCond::AL, true, false, v.high, kArmJavaStackReg, 4, ArmIndex::Offset));
  EXPECT_EQ(jitFrame_head(k.c.frame.object)->top, kLocals);
  EXPECT_EQ(k.c.counts[v.low], 1);
  jitValue_release(&k.c, &v);
}

uint32_t mem(bool load, uint32_t r, uint32_t base, int32_t offset) {
  return *armEnc_memImm(ArmCond::AL, load, false, r, base, offset, ArmIndex::Offset);
}
uint32_t mov(uint32_t to, uint32_t from) {
  return *armEnc_dataProcessing(ArmCond::AL, ArmOp::MOV, false, to, 0, *armEnc_reg(from));
}

std::vector<uint32_t> emitted(const Compilation& k) {
  const uint32_t* at = vsRef_as<uint32_t>(k.code.object + kCompiledCodeHeadBytes);
  return std::vector<uint32_t>(at, at + k.c.assembler.pos / 4);
}

// The join table for an int in local 0 (at [r11, #8]) and a long in locals
// 0 and 1 (low word at [r11, #8], high at [r11, #12]): the current value
// in r4 (r4:r7), the target's in r8 (r8:r9).
TEST_F(JitFrameTest, MatchingFollowsTheJoinTable) {
  enum Action { kNothing = 0, kLoad = 1, kStore = 2, kMove = 4 };
  // A loaded slot the target holds changed in another register is moved:
  // the target's code reads that register.
  const int32_t table[3][3] = {
      {kNothing, kLoad, kLoad},
      {kNothing, kMove, kMove},
      {kStore, kStore | kMove, kMove},
  };
  for (bool wide : {false, true}) {
    for (int8_t from = 0; from < 3; ++from) {
      for (int8_t to = 0; to < 3; ++to) {
        const std::string name =
            std::string(wide ? "long " : "int ") + std::to_string(from) + " -> " + std::to_string(to);
        Compilation k;
        const int32_t locals = wide ? 2 : 1;
        k.c.frame.object = jitFrame_new(locals, 2);
        VmHandle target;
        vsHandle_push(&target, jitFrame_new(locals, 2));
        const int8_t type = static_cast<int8_t>(wide ? kTypeLong : kTypeInt);
        *jitFrame_entry(k.c.frame.object, 0) = JitFrameEntry{type, kJitWhereRegister, from, 0, 4, 0};
        *jitFrame_entry(target.object, 0) = JitFrameEntry{type, kJitWhereRegister, to, 0, 8, 0};
        if (wide) {
          *jitFrame_entry(k.c.frame.object, 1) = JitFrameEntry{kJitNoValue, kJitWhereRegister, from, 0, 7, 0};
          *jitFrame_entry(target.object, 1) = JitFrameEntry{kJitNoValue, kJitWhereRegister, to, 0, 9, 0};
        }
        jitFrame_matchTo(&k.c, &k.c.frame.object, &target.object);
        std::vector<uint32_t> expected;
        const int32_t action = table[from][to];
        if (action & kLoad) {
          expected.push_back(mem(true, 8, kArmFrameReg, 8));
          if (wide) expected.push_back(mem(true, 9, kArmFrameReg, 12));
        }
        if (action & kStore) {
          expected.push_back(mem(false, 4, kArmFrameReg, 8));
          if (wide) expected.push_back(mem(false, 7, kArmFrameReg, 12));
        }
        if (action & kMove) {
          expected.push_back(mov(8, 4));
          if (wide) expected.push_back(mov(9, 7));
        }
        EXPECT_EQ(emitted(k), expected) << name;
        EXPECT_EQ(jitFrame_entry(k.c.frame.object, 0)->state, to) << name;
        EXPECT_EQ(jitFrame_entry(k.c.frame.object, 0)->value, 8u) << name;
        vsHandle_close(&target);
      }
    }
  }
  // Changed in the same register on both sides: nothing at all.
  Compilation same;
  same.c.frame.object = jitFrame_new(1, 2);
  VmHandle target;
  vsHandle_push(&target, jitFrame_new(1, 2));
  *jitFrame_entry(same.c.frame.object, 0) = JitFrameEntry{kTypeInt, kJitWhereRegister, kJitChanged, 0, 4, 0};
  *jitFrame_entry(target.object, 0) = JitFrameEntry{kTypeInt, kJitWhereRegister, kJitChanged, 0, 4, 0};
  jitFrame_matchTo(&same.c, &same.c.frame.object, &target.object);
  EXPECT_TRUE(emitted(same).empty());
  vsHandle_close(&target);
}

// Two slots swap registers at the join: the frame is written back first,
// then both are loaded where the target wants them.
TEST_F(JitFrameTest, ARegisterStillInUseWritesTheWholeFrameBackFirst) {
  Compilation k;
  k.c.frame.object = jitFrame_new(2, 2);
  VmHandle target;
  vsHandle_push(&target, jitFrame_new(2, 2));
  *jitFrame_entry(k.c.frame.object, 0) = JitFrameEntry{kTypeInt, kJitWhereRegister, kJitChanged, 0, 4, 0};
  *jitFrame_entry(k.c.frame.object, 1) = JitFrameEntry{kTypeInt, kJitWhereRegister, kJitChanged, 0, 7, 0};
  *jitFrame_entry(target.object, 0) = JitFrameEntry{kTypeInt, kJitWhereRegister, kJitLoaded, 0, 7, 0};
  *jitFrame_entry(target.object, 1) = JitFrameEntry{kTypeInt, kJitWhereRegister, kJitLoaded, 0, 4, 0};
  jitFrame_matchTo(&k.c, &k.c.frame.object, &target.object);
  EXPECT_EQ(emitted(k),
            (std::vector<uint32_t>{mem(false, 4, kArmFrameReg, 12), mem(false, 7, kArmFrameReg, 8),
                                   mem(true, 7, kArmFrameReg, 12), mem(true, 4, kArmFrameReg, 8)}));
  vsHandle_close(&target);
}

TEST_F(JitFrameTest, TopMovesCallsAndSiteMaps) {
  Compilation k;
  // setTopAt: r6 three slots up is SUB r6, r6, #12; at the same slot nothing.
  jitFrame_setTopAt(&k.c, &k.c.frame.object, kLocals + 2);
  jitFrame_setTopAt(&k.c, &k.c.frame.object, kLocals + 2);
  EXPECT_EQ(emitted(k),
            (std::vector<uint32_t>{*armEnc_dataProcessing(ArmCond::AL, ArmOp::SUB, false, kArmJavaStackReg,
                                                          kArmJavaStackReg, *armEnc_rotated(12))}));
  // A call of three argument slots returning a long: the result in memory,
  // r6 at the new top.
  k.push({kTypeObject, 1, 0});
  k.push({kTypeInt, 2, 0});
  k.push({kTypeLong, 3, 4});
  jitFrame_afterCall(&k.c.frame.object, 3, kTypeLong);
  const JitFrameHead* head = jitFrame_head(k.c.frame.object);
  EXPECT_EQ(head->top, kLocals + 2);
  EXPECT_EQ(head->spTop, head->top);
  EXPECT_EQ(jitFrame_entry(k.c.frame.object, kLocals + 1)->type, kTypeLong);
  EXPECT_EQ(jitFrame_entry(k.c.frame.object, kLocals + 1)->state, kJitInMemory);
  // Its site map: a long on the stack takes the long form, with the tag map
  // before the site word.
  const int32_t before = k.c.assembler.pos;
  jitFrame_emitSiteMap(&k.c, &k.c.frame.object, 300, 0);
  const std::vector<uint32_t> words = emitted(k);
  const uint32_t* site = vsRef_as<uint32_t>(k.code.object + kCompiledCodeHeadBytes) + words.size() - 1;
  EXPECT_FALSE(vsCallSite_isShort(*site));
  EXPECT_EQ(vsCallSite_bci(*site), 300u);
  EXPECT_EQ(vsCallSite_position(*site), static_cast<uint32_t>(k.c.assembler.pos - 4));
  EXPECT_EQ(k.c.assembler.pos - before, 4 * (vsCallSite_tagMapWords(kLocals + 3) + 1));
  EXPECT_EQ(vsCallSite_slotCount(site), kLocals + 3);
  EXPECT_EQ(vsCallSite_tagAt(site, kLocals), kSiteTagReference);
  EXPECT_EQ(vsCallSite_tagAt(site, kLocals + 1), kSiteTagLong);
  EXPECT_EQ(vsCallSite_tagAt(site, kLocals + 2), kSiteTagLongHigh);
  // A bci beyond the long form: the preallocated OutOfMemoryError, and the
  // compilation fails.
  jitFrame_emitSiteMap(&k.c, &k.c.frame.object, 65536, 0);
  EXPECT_TRUE(vsException_isPending());
  EXPECT_EQ(k.c.status, kJitStatusFailed);
  vsVmGlobals.pendingException = 0;
}

TEST_F(JitFrameTest, WritingBackStoresChangedSlotsAndConstantsThroughKnownRegisters) {
  Compilation k;
  k.push({kTypeInt, 0x12345, 0});
  k.push({kTypeInt, 0x12345, 0});
  jitFrame_writeBackAll(&k.c, &k.c.frame.object);
  // r6 up to the top (slot locals + 1), the constant formed once in r0 and
  // stored to both slots.
  const std::vector<uint32_t> words = emitted(k);
  ASSERT_GE(words.size(), 3u);
  EXPECT_EQ(words.front(), *armEnc_dataProcessing(ArmCond::AL, ArmOp::SUB, false, kArmJavaStackReg,
                                                  kArmJavaStackReg, *armEnc_rotated(8)));
  EXPECT_EQ(words[words.size() - 2], mem(false, 0, kArmJavaStackReg, 4));
  EXPECT_EQ(words.back(), mem(false, 0, kArmJavaStackReg, 0));
  EXPECT_EQ(jitFrame_entry(k.c.frame.object, kLocals)->state, kJitInMemory);
  EXPECT_EQ(jitFrame_head(k.c.frame.object)->changeCount, 1u);
  EXPECT_EQ(jitFrame_head(k.c.frame.object)->constMask, 0u);
  for (uint32_t r = 0; r < kJitRegisterCount; ++r) EXPECT_EQ(k.c.counts[r], 0) << "r" << r;
}

// A register about to change: its slots move to a fresh register with one
// MOV, or, with none free, go back to memory; and what checks learn about
// a reference reaches every slot that holds it.
TEST_F(JitFrameTest, ClobberingMovesOrStoresTheSlotsOfARegister) {
  Compilation k;
  *jitFrame_entry(k.c.frame.object, 0) = JitFrameEntry{kTypeObject, kJitWhereRegister, kJitLoaded, 0, 4, 0};
  *jitFrame_entry(k.c.frame.object, 1) = JitFrameEntry{kTypeObject, kJitWhereRegister, kJitChanged, 0, 4, 0};
  jitFrame_head(k.c.frame.object)->constMask = 1u << 4;
  jitFrame_clobber(&k.c, &k.c.frame.object, 4);
  EXPECT_EQ(emitted(k), std::vector<uint32_t>{mov(0, 4)});
  EXPECT_EQ(jitFrame_entry(k.c.frame.object, 0)->value, 0u);
  EXPECT_EQ(jitFrame_entry(k.c.frame.object, 1)->value, 0u);
  EXPECT_EQ(jitFrame_head(k.c.frame.object)->constMask, 0u);
  EXPECT_EQ(k.c.counts[0], 0);
  JitValue v;
  jitValue_init(&v, kTypeObject);
  v.where = kJitWhereRegister;
  v.low = 0;
  jitFrame_noteMinLength(k.c.frame.object, &v, 9);
  EXPECT_EQ(jitFrame_entry(k.c.frame.object, 0)->flags, kJitValueNonNull | kJitValueMinLength);
  EXPECT_EQ(jitFrame_entry(k.c.frame.object, 1)->aux, 9u);
  jitFrame_setChangedFor(k.c.frame.object, 0);
  EXPECT_EQ(jitFrame_entry(k.c.frame.object, 0)->state, kJitChanged);
  // No register free: both slots are written back instead.
  for (uint32_t r : {1u, 2u, 3u, 4u, 7u, 8u, 9u, 10u, 12u, 14u}) jitReg_addRef(&k.c, r);
  const int32_t before = k.c.assembler.pos;
  jitFrame_clobber(&k.c, &k.c.frame.object, 0);
  EXPECT_EQ(k.c.assembler.pos - before, 8);
  EXPECT_EQ(emitted(k).back(), mem(false, 0, kArmFrameReg, 8)) << "local 1 of two";
  EXPECT_FALSE(jitFrame_holdsRegister(k.c.frame.object, 0));
}

// A method of the loader's fixture classes, held by the test, with the
// compact stack maps verification leaves.
struct Method {
  Method(const char* cls, const char* name, const char* signature) {
    vsHandle_pushEmpty(&held);
    VmHandle holder;
    vsHandle_push(&holder, vsRef_of(CoreTest::loaded(cls)));
    held.object = vsClass_findMethodInClass(CoreTest::loaded(cls), CoreTest::symbol(name),
                                            CoreTest::descriptor(signature));
    EXPECT_NE(held.object, 0u) << name;
    if (held.object != 0 && !vsStackMap_isCompact(record())) {
      EXPECT_TRUE(vsStackMap_compressClass(&holder.object)) << cls;
    }
    vsHandle_close(&holder);
  }
  ~Method() { vsHandle_close(&held); }
  const MethodRecord* record() const { return vsRef_as<MethodRecord>(held.object); }
  // The bci of its first stack-map entry with that many stack items (the
  // top one a reference when asked).
  uint32_t mapBci(uint32_t stackItems, bool referenceOnTop = false) const {
    const auto* map = vsRef_as<CountedRecord>(vsMethod_stackmap(record()));
    for (uint32_t i = 0; i < map->count; ++i) {
      const uint32_t top = vsStackMap_localCount(map, i) + stackItems - 1;
      if (vsStackMap_stackCount(map, i) == stackItems &&
          (!referenceOnTop || vsStackMap_isReference(map, i, top)))
        return vsStackMap_bci(map, i);
    }
    ADD_FAILURE() << "no map entry with " << stackItems << " stack items";
    return 0;
  }
  VmHandle held;
};

std::vector<int32_t> types(VmRef frame) {
  std::vector<int32_t> out;
  for (int32_t i = 0; i < jitFrame_head(frame)->slots; ++i) out.push_back(jitFrame_entry(frame, i)->type);
  return out;
}

TEST_F(JitFrameTest, TheFirstFrameFollowsTheSignature) {
  constexpr int32_t N = kJitNoValue;
  struct Case {
    const char* cls;
    const char* name;
    const char* signature;
    std::vector<int32_t> locals;  // the types of the locals' slots
  };
  const Case kCases[] = {
      {"code/Negations", "not", "(Z)Z", {kTypeInt}},
      {"code/Negations", "zeroOf", "(ZII)Z", {kTypeInt, kTypeInt, kTypeInt, N}},
      {"code/Maps",
       "count",
       "(Ljava/lang/Object;[Ljava/lang/String;)I",
       {kTypeObject, kTypeObject, kTypeObject, N, N}},
      {"code/Maps",
       "many",
       "(Ljava/lang/Object;JLjava/lang/Object;IIIIIIIIIILjava/lang/Object;)J",
       {kTypeObject, kTypeObject, kTypeLong, N, kTypeObject, kTypeInt, kTypeInt, kTypeInt, kTypeInt, kTypeInt,
        kTypeInt, kTypeInt, kTypeInt, kTypeInt, kTypeInt, kTypeObject, N, N, N}},
  };
  for (const Case& k : kCases) {
    Method m(k.cls, k.name, k.signature);
    VmHandle frame;
    vsHandle_push(&frame, jitFrame_fromSignature(&m.held.object));
    ASSERT_NE(frame.object, 0u) << k.name;
    const JitFrameHead* head = jitFrame_head(frame.object);
    EXPECT_EQ(head->locals, m.record()->maxLocals) << k.name;
    EXPECT_EQ(head->top, head->locals - 1) << k.name;
    EXPECT_EQ(head->spTop, head->top) << k.name;
    std::vector<int32_t> got = types(frame.object);
    ASSERT_GE(got.size(), k.locals.size()) << k.name;
    EXPECT_EQ(std::vector<int32_t>(got.begin(), got.begin() + static_cast<ptrdiff_t>(k.locals.size())),
              k.locals)
        << k.name;
    for (size_t i = k.locals.size(); i < got.size(); ++i) EXPECT_EQ(got[i], N) << k.name << " slot " << i;
    const bool isStatic = vsMember_isStatic(m.record());
    for (int32_t i = 0; i < head->slots; ++i) {
      const JitFrameEntry* e = jitFrame_entry(frame.object, i);
      EXPECT_EQ(e->state, kJitInMemory) << k.name << " slot " << i;
      EXPECT_EQ(e->flags, i == 0 && !isStatic ? kJitValueNonNull : 0) << k.name << " slot " << i;
    }
    vsHandle_close(&frame);
  }
}

// At a join every slot forgets what its path knew; an instance method
// that never stores local 0 keeps its receiver non-null, and only that
// (not a length or a String, not in another slot, not an int in slot 0).
TEST_F(JitFrameTest, ForgettingFactsKeepsOnlyTheReceiverWhenAsked) {
  Method m("code/Maps", "count", "(Ljava/lang/Object;[Ljava/lang/String;)I");
  constexpr uint8_t kAll = kJitValueNonNull | kJitValueMinLength | kJitValueFixed | kJitValueString;
  const struct {
    const char* what;
    int8_t slot0Type;
    bool keep;
    std::vector<uint8_t> flags;  // slots 0..2 afterwards
  } cases[] = {
      {"forgotten", kTypeObject, false, {0, 0, 0}},
      {"receiver kept", kTypeObject, true, {kJitValueNonNull, 0, 0}},
      {"an int in slot 0", kTypeInt, true, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    VmHandle frame;
    vsHandle_push(&frame, jitFrame_fromSignature(&m.held.object));
    ASSERT_NE(frame.object, 0u) << c.what;
    for (int32_t i = 0; i < 3; ++i) {
      JitFrameEntry* e = jitFrame_entry(frame.object, i);
      e->type = i == 0 ? c.slot0Type : static_cast<int8_t>(kTypeObject);
      e->flags = kAll;
      e->aux = 5;
    }
    jitFrame_forgetFacts(frame.object, c.keep);
    for (int32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(jitFrame_entry(frame.object, i)->flags, c.flags[static_cast<size_t>(i)])
          << c.what << " slot " << i;
      EXPECT_EQ(jitFrame_entry(frame.object, i)->aux, 0u) << c.what << " slot " << i;
    }
    vsHandle_close(&frame);
  }
}

// The handler of Negations.guarded, where the map holds no local live:
// the stack emptied but for the exception, every slot in memory, the
// locals emptied; no code, and the frame it came from unchanged.
TEST_F(JitFrameTest, AHandlersFrameHoldsTheExceptionAndNoDeadLocal) {
  Method m("code/Negations", "guarded", "(I)Z");
  Compilation k;
  k.c.frame.object = jitFrame_fromSignature(&m.held.object);
  ASSERT_NE(k.c.frame.object, 0u);
  const int32_t locals = jitFrame_head(k.c.frame.object)->locals;
  ASSERT_GE(locals, 2);
  *jitFrame_entry(k.c.frame.object, 0) = JitFrameEntry{kTypeInt, kJitWhereRegister, kJitChanged, 0, 4, 0};
  *jitFrame_entry(k.c.frame.object, 1) = JitFrameEntry{kTypeInt, kJitWhereConstant, kJitChanged, 0, 1, 0};
  k.push({kTypeInt, 7, 0});
  k.push({kTypeLong, 8, 9});
  const std::vector<int32_t> before = types(k.c.frame.object);
  VmHandle handler;
  vsHandle_push(&handler, jitFrame_forHandler(&k.c.frame.object, &m.held.object, m.mapBci(1, true), false));
  ASSERT_NE(handler.object, 0u);
  EXPECT_EQ(k.c.assembler.pos, 0);
  EXPECT_EQ(types(k.c.frame.object), before) << "the frame itself is kept";
  std::vector<int32_t> expected(static_cast<size_t>(jitFrame_head(handler.object)->slots), kJitNoValue);
  expected[static_cast<size_t>(locals)] = kTypeObject;
  EXPECT_EQ(types(handler.object), expected);
  const JitFrameHead* head = jitFrame_head(handler.object);
  EXPECT_EQ(head->top, locals);
  EXPECT_EQ(head->spTop, locals);
  EXPECT_EQ(head->constMask, 0u);
  for (int32_t i = 0; i < head->slots; ++i)
    EXPECT_EQ(jitFrame_entry(handler.object, i)->state, kJitInMemory) << "slot " << i;
  vsHandle_close(&handler);
}

// At the loop head of Maps.count (locals this, o, names, n, i; no stack;
// the unused receiver dead): the receiver, a local of the other kind and a
// stack slot are emptied; with keep, two
// locals sharing r4 part (one keeps r4, the other gets r0 by a MOV) and a
// constant gets a register of its own; with no register free they go to
// memory instead.
TEST_F(JitFrameTest, FlushingAtAJoinFollowsTheStackMapAndPartsSharedRegisters) {
  Method m("code/Maps", "count", "(Ljava/lang/Object;[Ljava/lang/String;)I");
  const uint32_t bci = m.mapBci(0);
  auto setUp = [&](Compilation& k) {
    k.c.frame.object = jitFrame_fromSignature(&m.held.object);
    ASSERT_NE(k.c.frame.object, 0u);
    ASSERT_EQ(jitFrame_head(k.c.frame.object)->locals, 5);
    *jitFrame_entry(k.c.frame.object, 1) = JitFrameEntry{kTypeObject, kJitWhereRegister, kJitLoaded, 0, 4, 0};
    *jitFrame_entry(k.c.frame.object, 2) =
        JitFrameEntry{kTypeObject, kJitWhereRegister, kJitChanged, 0, 4, 0};
    *jitFrame_entry(k.c.frame.object, 3) =
        JitFrameEntry{kTypeObject, kJitWhereRegister, kJitChanged, 0, 7, 0};
    *jitFrame_entry(k.c.frame.object, 4) =
        JitFrameEntry{kTypeInt, kJitWhereConstant, kJitChanged, 0, 0x55, 0};
    k.push({kTypeInt, 3, 0});
    jitFrame_head(k.c.frame.object)->constMask = 1u << 7;
  };
  // Without keep: the types alone.
  Compilation plain;
  setUp(plain);
  jitFrame_flush(&plain.c, &plain.c.frame.object, &m.held.object, bci, false);
  EXPECT_TRUE(emitted(plain).empty());
  std::vector<int32_t> expected = {kJitNoValue, kTypeObject, kTypeObject, kJitNoValue, kTypeInt};
  expected.resize(static_cast<size_t>(jitFrame_head(plain.c.frame.object)->slots), kJitNoValue);
  EXPECT_EQ(types(plain.c.frame.object), expected)
      << "the receiver, n as a reference and the stack slot are dead";
  EXPECT_EQ(jitFrame_head(plain.c.frame.object)->constMask, 0u);
  // With keep and registers free.
  Compilation kept;
  setUp(kept);
  jitFrame_flush(&kept.c, &kept.c.frame.object, &m.held.object, bci, true);
  EXPECT_EQ(emitted(kept),
            (std::vector<uint32_t>{mov(0, 4), *armEnc_dataProcessing(ArmCond::AL, ArmOp::MOV, false, 1, 0,
                                                                     *armEnc_rotated(0x55))}));
  EXPECT_EQ(jitFrame_entry(kept.c.frame.object, 1)->value, 4u);
  EXPECT_EQ(jitFrame_entry(kept.c.frame.object, 2)->value, 0u);
  EXPECT_EQ(jitFrame_entry(kept.c.frame.object, 2)->state, kJitChanged);
  EXPECT_EQ(jitFrame_entry(kept.c.frame.object, 4)->where, kJitWhereRegister);
  EXPECT_EQ(jitFrame_entry(kept.c.frame.object, 4)->value, 1u);
  EXPECT_EQ(jitFrame_entry(kept.c.frame.object, 4)->state, kJitChanged);
  for (uint32_t r = 0; r < kJitRegisterCount; ++r) EXPECT_EQ(kept.c.counts[r], 0) << "r" << r;
  // With keep and every register but r4 holding a value: local 2 goes to
  // memory ([r11, #16]); the constant too ([r11, #8]), through r4, which
  // the write-back's search evicts from local 1.
  Compilation full;
  setUp(full);
  for (uint32_t r : {0u, 1u, 2u, 3u, 7u, 8u, 9u, 10u, 12u, 14u}) jitReg_addRef(&full.c, r);
  jitFrame_flush(&full.c, &full.c.frame.object, &m.held.object, bci, true);
  EXPECT_EQ(emitted(full), (std::vector<uint32_t>{mem(false, 4, kArmFrameReg, 16),
                                                  *armEnc_dataProcessing(ArmCond::AL, ArmOp::MOV, false, 4, 0,
                                                                         *armEnc_rotated(0x55)),
                                                  mem(false, 4, kArmFrameReg, 8)}));
  for (int32_t local : {1, 2, 4})
    EXPECT_EQ(jitFrame_entry(full.c.frame.object, local)->state, kJitInMemory) << "local " << local;
}

// Around out-of-line code: save stores the changed slots (a constant
// through a register formed for it), restore loads the registers back and
// leaves the constant known again, with no code for it.
TEST_F(JitFrameTest, SavingWritesBackAndRestoringMatchesTheCopy) {
  Compilation k;
  *jitFrame_entry(k.c.frame.object, 0) = JitFrameEntry{kTypeInt, kJitWhereRegister, kJitChanged, 0, 4, 0};
  *jitFrame_entry(k.c.frame.object, 1) = JitFrameEntry{kTypeInt, kJitWhereConstant, kJitChanged, 0, 0x66, 0};
  JitFrameScope scope;
  jitFrame_saveAndWriteBack(&k.c, &scope);
  const uint32_t movConstant =
      *armEnc_dataProcessing(ArmCond::AL, ArmOp::MOV, false, 0, 0, *armEnc_rotated(0x66));
  EXPECT_EQ(emitted(k), (std::vector<uint32_t>{mem(false, 4, kArmFrameReg, 12), movConstant,
                                               mem(false, 0, kArmFrameReg, 8)}));
  EXPECT_EQ(jitFrame_entry(k.c.frame.object, 0)->state, kJitInMemory);
  const int32_t saved = k.c.assembler.pos;
  jitFrame_restoreSaved(&k.c, &scope);
  const std::vector<uint32_t> words = emitted(k);
  EXPECT_EQ(std::vector<uint32_t>(words.begin() + saved / 4, words.end()),
            std::vector<uint32_t>{mem(true, 4, kArmFrameReg, 12)});
  EXPECT_EQ(jitFrame_entry(k.c.frame.object, 0)->state, kJitChanged);
  EXPECT_EQ(jitFrame_entry(k.c.frame.object, 1)->where, kJitWhereConstant);
  EXPECT_EQ(k.c.matched.object, 0u);
  for (uint32_t r = 0; r < kJitRegisterCount; ++r) EXPECT_EQ(k.c.counts[r], 0) << "r" << r;
}

// A fixed script of frame operations, several of which allocate (the first
// frame, copies, a handler's frame, the long site map's tag words). The
// words it emits.
std::vector<uint32_t> frameScript(const VmRef* method, uint32_t joinBci) {
  Compilation k;
  k.c.frame.object = jitFrame_fromSignature(method);
  EXPECT_NE(k.c.frame.object, 0u);
  JitValue v;
  jitValue_init(&v, kTypeObject);
  vsVirtualFrame_loadSlot(&k.c, &k.c.frame.object, 1, &v);
  jitFrame_push(&k.c, &k.c.frame.object, &v);
  k.push({kTypeLong, 0x1234, 0x5678});
  k.push({kTypeInt, 77, 0});
  jitFrame_stackBytecode(&k.c, &k.c.frame.object, kOpDupX2);
  JitFrameScope scope;
  jitFrame_saveAndWriteBack(&k.c, &scope);
  k.push({kTypeInt, 5, 0});
  jitValue_init(&v, kTypeInt);
  jitFrame_pop(&k.c, &k.c.frame.object, &v);
  jitValue_release(&k.c, &v);
  jitFrame_restoreSaved(&k.c, &scope);
  jitFrame_clobber(&k.c, &k.c.frame.object, 0);
  VmHandle handler;
  vsHandle_push(&handler, jitFrame_forHandler(&k.c.frame.object, method, joinBci, true));
  VmHandle copy;
  vsHandle_push(&copy, jitFrame_copy(&k.c.frame.object));
  jitFrame_emitSiteMap(&k.c, &k.c.frame.object, 300, 1);
  jitFrame_flush(&k.c, &k.c.frame.object, method, joinBci, true);
  jitFrame_matchTo(&k.c, &k.c.frame.object, &copy.object);
  jitFrame_matchTo(&k.c, &k.c.frame.object, &handler.object);
  jitFrame_writeBackAll(&k.c, &k.c.frame.object);
  vsHandle_close(&handler);
  EXPECT_TRUE(jitContext_ok(&k.c));
  return emitted(k);
}

TEST_F(JitFrameTest, ACollectionAtEveryAllocationChangesNoWord) {
  Method m("code/Maps", "many", "(Ljava/lang/Object;JLjava/lang/Object;IIIIIIIIIILjava/lang/Object;)J");
  const uint32_t joinBci = m.mapBci(0);
  const std::vector<uint32_t> calm = frameScript(&m.held.object, joinBci);
  EXPECT_GT(calm.size(), 10u);
  const GcStress saved = vsGC_stress;
  vsGC_stress = GcStress{1, 1, 1, 0};
  const std::vector<uint32_t> stressed = frameScript(&m.held.object, joinBci);
  const uint32_t collections = vsGC_stress.collections;
  vsGC_stress = saved;
  EXPECT_GT(collections, 5u) << "collections ran";
  ASSERT_EQ(stressed.size(), calm.size());
  for (size_t i = 0; i < calm.size(); ++i)
    ASSERT_EQ(stressed[i], calm[i]) << "word " << i << " of " << calm.size();
}

#if defined(__arm__)
extern "C" void vsTest_callCode(uint32_t* file, uint32_t entry);

// The frame operations' code, run over a memory frame and a register file:
// seeded random frames of 1 to 16 slots with every stack type, state,
// register sharing and constants. Each slot has a value; afterwards the
// value must be wherever the resulting frame says it is (memory for states
// 0 and 1, the registers for 1 and 2), r6 where its spTop says, and no
// other memory word changed.
struct Machine {
  static constexpr int32_t kWords = 128;
  static constexpr int32_t kLocalsAt = 100;  // r11 = &mem[kLocalsAt]
  static constexpr int32_t kStackAt = 90;    // stack slot i at mem[kStackAt - i]
  uint32_t mem[kWords];
  uint32_t regs[16];
  int32_t locals = 0;

  int32_t wordOf(int32_t slot) const {
    return slot < locals ? kLocalsAt + 2 + (locals - 1 - slot) : kStackAt - slot;
  }
  uint32_t r6For(int32_t spTop) const {
    return vsWord_fromPointer(&mem[kStackAt]) - 4 * static_cast<uint32_t>(spTop);
  }
};

// One slot's value: its words (high only for long and double).
struct SlotValue {
  uint32_t low, high;
};

constexpr uint32_t kAllocatable[] = {0, 1, 2, 3, 4, 7, 8, 9, 10, 12, 14};

// A random frame over `types` (first halves; second halves kNoValue) with
// values: states, registers (sometimes shared by equal one-word values)
// and constants.
// Constants fix their slot's value (fixed): a later frame over the same
// values shares no register into such a slot.
void randomEntries(std::mt19937& random, VmRef frame, const std::vector<int32_t>& slotTypes,
                   std::vector<SlotValue>* values, std::vector<bool>* fixed, bool shareRegisters) {
  const int32_t slots = jitFrame_head(frame)->slots;
  std::vector<uint32_t> unused(std::begin(kAllocatable), std::end(kAllocatable));
  std::shuffle(unused.begin(), unused.end(), random);
  std::vector<int32_t> oneWordRegisterSlots;
  for (int32_t i = 0; i < slots; ++i) {
    const int32_t type = slotTypes[static_cast<size_t>(i)];
    JitFrameEntry* e = jitFrame_entry(frame, i);
    *e = JitFrameEntry{static_cast<int8_t>(type), kJitWhereNowhere, kJitInMemory, 0, 0, 0};
    if (type == kJitNoValue) continue;
    const bool pair = type == kTypeLong || type == kTypeDouble;
    const auto state = static_cast<int8_t>(random() % 3);
    e->state = state;
    JitFrameEntry* second = pair ? jitFrame_entry(frame, i + 1) : nullptr;
    if (pair) *second = JitFrameEntry{kJitNoValue, kJitWhereNowhere, state, 0, 0, 0};
    if (state != kJitInMemory) {
      const bool constant = random() % 4 == 0;
      if (constant) {
        (*fixed)[static_cast<size_t>(i)] = true;
        e->where = kJitWhereConstant;
        e->value = (*values)[static_cast<size_t>(i)].low;
        if (pair) {
          second->where = kJitWhereConstant;
          second->value = (*values)[static_cast<size_t>(i)].high;
        }
      } else if (!pair && shareRegisters && !(*fixed)[static_cast<size_t>(i)] &&
                 !oneWordRegisterSlots.empty() && random() % 4 == 0) {
        // The value of an earlier slot, in its register.
        const int32_t j = oneWordRegisterSlots[random() % oneWordRegisterSlots.size()];
        e->where = kJitWhereRegister;
        e->value = jitFrame_entry(frame, j)->value;
        (*values)[static_cast<size_t>(i)] = (*values)[static_cast<size_t>(j)];
      } else if (unused.size() >= (pair ? 2u : 1u)) {
        e->where = kJitWhereRegister;
        e->value = unused.back();
        unused.pop_back();
        if (pair) {
          second->where = kJitWhereRegister;
          second->value = unused.back();
          unused.pop_back();
        } else {
          oneWordRegisterSlots.push_back(i);
        }
      } else {
        e->state = kJitInMemory;
        if (pair) second->state = kJitInMemory;
      }
    }
    if (pair) ++i;
  }
}

// Slot types: random stack types up to the top, empty above it; no long
// or double across the locals' end.
std::vector<int32_t> randomTypes(std::mt19937& random, int32_t locals, int32_t slots, int32_t top) {
  const int32_t kKinds[] = {kTypeInt, kTypeFloat, kTypeObject, kTypeLong, kTypeDouble, kJitNoValue};
  std::vector<int32_t> out(static_cast<size_t>(slots), kJitNoValue);
  for (int32_t i = 0; i <= top; ++i) {
    int32_t type = kKinds[random() % std::size(kKinds)];
    const bool pair = type == kTypeLong || type == kTypeDouble;
    if (pair && (i + 1 > top || i + 1 == locals)) type = kTypeInt;
    out[static_cast<size_t>(i)] = type;
    if (type == kTypeLong || type == kTypeDouble) ++i;
  }
  return out;
}

// The machine before: each slot's value where `frame` says it is, garbage
// everywhere else.
void placeValues(std::mt19937& random, Machine* m, VmRef frame, const std::vector<SlotValue>& values) {
  for (uint32_t& w : m->mem) w = static_cast<uint32_t>(random());
  for (uint32_t& r : m->regs) r = static_cast<uint32_t>(random());
  const JitFrameHead* head = jitFrame_head(frame);
  for (int32_t i = 0; i < head->slots; ++i) {
    const JitFrameEntry* e = jitFrame_entry(frame, i);
    if (e->type == kJitNoValue) continue;
    const bool pair = e->type == kTypeLong || e->type == kTypeDouble;
    const SlotValue& v = values[static_cast<size_t>(i)];
    if (e->state != kJitChanged) {
      m->mem[m->wordOf(i)] = pair ? v.high : v.low;
      if (pair) m->mem[m->wordOf(i + 1)] = v.low;
    }
    if (e->state != kJitInMemory && e->where == kJitWhereRegister) {
      m->regs[e->value] = v.low;
      if (pair) m->regs[jitFrame_entry(frame, i + 1)->value] = v.high;
    }
    if (pair) ++i;
  }
}

// Runs the code the compilation emitted over the machine: r5 points at the
// register file's copy for r12 and lr, which the code's own prologue and
// epilogue load and store.
void runOver(Compilation& k, Machine* m, int32_t spTop) {
  ArmAssembler* a = &k.c.assembler;
  armAsm_emitChecked(
      a, armEnc_memImm(ArmCond::AL, false, false, kArmIpReg, kArmGlobalsReg, 48, ArmIndex::Offset));
  armAsm_emitChecked(a,
                     armEnc_memImm(ArmCond::AL, false, false, kArmLr, kArmGlobalsReg, 56, ArmIndex::Offset));
  armAsm_emitChecked(a, armEnc_memImm(ArmCond::AL, true, false, kArmPc, kArmSp, 8, ArmIndex::PostIndex));
  armAsm_flushPool(a, true);
  ASSERT_EQ(a->failure, 0);
  JkDeviceInitInstructionCache();
  ASSERT_TRUE(jitCode_flushInstructionCache(k.code.object));
  uint32_t file[16] = {};
  for (uint32_t r = 0; r < 12; ++r) file[r] = m->regs[r];
  file[5] = vsWord_fromPointer(m->regs);
  file[6] = m->r6For(spTop);
  file[11] = vsWord_fromPointer(&m->mem[Machine::kLocalsAt]);
  vsTest_callCode(file, k.code.object + kCompiledCodeHeadBytes);
  for (uint32_t r = 0; r < 12; ++r)
    if (r != 5) m->regs[r] = file[r];
  m->regs[6] = file[6];
}

// The prologue: lr kept on the native stack, r12 and lr from the file.
void prologue(Compilation& k) {
  ArmAssembler* a = &k.c.assembler;
  armAsm_emitChecked(a, armEnc_memImm(ArmCond::AL, false, false, kArmLr, kArmSp, -8, ArmIndex::PreIndex));
  armAsm_emitChecked(
      a, armEnc_memImm(ArmCond::AL, true, false, kArmIpReg, kArmGlobalsReg, 48, ArmIndex::Offset));
  armAsm_emitChecked(a,
                     armEnc_memImm(ArmCond::AL, true, false, kArmLr, kArmGlobalsReg, 56, ArmIndex::Offset));
}

// Every slot's value where the frame says it is; every other word of the
// machine's memory as before. The first fault, or "".
std::string check(const Machine& before, const Machine& after, VmRef frame,
                  const std::vector<SlotValue>& values) {
  std::vector<bool> slotWord(Machine::kWords, false);
  const JitFrameHead* head = jitFrame_head(frame);
  char text[160];
  if (after.regs[6] != after.r6For(head->spTop)) {
    std::snprintf(text, sizeof text, "r6 %08x, spTop %d wants %08x", after.regs[6], head->spTop,
                  after.r6For(head->spTop));
    return text;
  }
  for (int32_t i = 0; i < head->slots; ++i) slotWord[static_cast<size_t>(after.wordOf(i))] = true;
  for (int32_t w = 0; w < Machine::kWords; ++w)
    if (!slotWord[static_cast<size_t>(w)] && after.mem[w] != before.mem[w]) {
      std::snprintf(text, sizeof text, "word %d outside the frame written", w);
      return text;
    }
  for (int32_t i = 0; i < head->slots; ++i) {
    const JitFrameEntry* e = jitFrame_entry(frame, i);
    if (e->type == kJitNoValue) continue;
    const bool pair = e->type == kTypeLong || e->type == kTypeDouble;
    const SlotValue& v = values[static_cast<size_t>(i)];
    if (e->state != kJitChanged) {
      const uint32_t high = after.mem[after.wordOf(i)];
      const uint32_t low = pair ? after.mem[after.wordOf(i + 1)] : high;
      if (low != v.low || (pair && high != v.high)) {
        std::snprintf(text, sizeof text, "slot %d (type %d, state %d): memory %08x:%08x, value %08x:%08x", i,
                      e->type, e->state, pair ? high : 0, low, pair ? v.high : 0, v.low);
        return text;
      }
    }
    if (e->state != kJitInMemory && e->where == kJitWhereRegister) {
      const uint32_t lowReg = e->value;
      const uint32_t highReg = pair ? jitFrame_entry(frame, i + 1)->value : 0;
      if (after.regs[lowReg] != v.low || (pair && after.regs[highReg] != v.high)) {
        std::snprintf(text, sizeof text,
                      "slot %d (type %d, state %d): r%u/r%u hold %08x:%08x, value %08x:%08x", i, e->type,
                      e->state, lowReg, highReg, pair ? after.regs[highReg] : 0, after.regs[lowReg],
                      pair ? v.high : 0, v.low);
        return text;
      }
    }
    if (e->state != kJitInMemory && e->where == kJitWhereConstant &&
        (e->value != v.low || (pair && jitFrame_entry(frame, i + 1)->value != v.high)))
      return "slot " + std::to_string(i) + ": a constant that is not its value";
    if (pair) ++i;
  }
  return "";
}

// A description of a frame for failure messages.
std::string describe(VmRef frame) {
  std::string out = "spTop " + std::to_string(jitFrame_head(frame)->spTop) + " top " +
                    std::to_string(jitFrame_head(frame)->top) + ":";
  for (int32_t i = 0; i < jitFrame_head(frame)->slots; ++i) {
    const JitFrameEntry* e = jitFrame_entry(frame, i);
    out += " [" + std::to_string(e->type) + " s" + std::to_string(e->state) +
           (e->where == kJitWhereConstant ? " #" : " r") + std::to_string(e->value) + "]";
  }
  return out;
}

enum class FrameOp { MatchTo, WriteBackAll, FlushKeep, Clobber, Uncache };

TEST_F(JitFrameTest, EmittedFrameCodeKeepsEverySlotsValue) {
  Method method("code/Maps", "count", "(Ljava/lang/Object;[Ljava/lang/String;)I");
  std::mt19937 random(11105);
  const struct {
    FrameOp op;
    const char* name;
    int32_t rounds;
  } kOps[] = {{FrameOp::MatchTo, "matchTo", 3000},
              {FrameOp::WriteBackAll, "writeBackAll", 300},
              {FrameOp::FlushKeep, "flush keep", 300},
              {FrameOp::Clobber, "clobber", 300},
              {FrameOp::Uncache, "uncache", 300}};
  for (const auto& op : kOps) {
    int32_t failed = 0;
    for (int32_t round = 0; round < op.rounds; ++round) {
      Compilation k;
      const int32_t locals = static_cast<int32_t>(random() % 8);
      const int32_t maxStack = static_cast<int32_t>(random() % 7);
      k.c.frame.object = jitFrame_new(locals, maxStack);
      const int32_t slots = jitFrame_head(k.c.frame.object)->slots;
      const int32_t top =
          locals - 1 + static_cast<int32_t>(random() % static_cast<uint32_t>(slots - locals + 1));
      const std::vector<int32_t> slotTypes = randomTypes(random, locals, slots, top);
      std::vector<bool> fixed(static_cast<size_t>(slots), false);
      std::vector<SlotValue> values(static_cast<size_t>(slots));
      for (SlotValue& v : values)
        v = {static_cast<uint32_t>(random()) >> (random() % 32), static_cast<uint32_t>(random())};
      VmHandle target;
      vsHandle_pushEmpty(&target);
      JitFrameHead* head = jitFrame_head(k.c.frame.object);
      head->top = top;
      head->spTop = locals - 1 + static_cast<int32_t>(random() % static_cast<uint32_t>(top - locals + 2));
      std::vector<int32_t> targetTypes = slotTypes;
      if (op.op == FrameOp::MatchTo) {
        // The target first (its constants fix the values), then the
        // current frame: some slots dead at the join.
        for (size_t i = 0; i < targetTypes.size(); ++i) {
          if (targetTypes[i] == kJitNoValue || random() % 8 != 0) continue;
          const bool pair = targetTypes[i] == kTypeLong || targetTypes[i] == kTypeDouble;
          targetTypes[i] = kJitNoValue;
          if (pair) ++i;
        }
        target.object = jitFrame_new(locals, maxStack);
        randomEntries(random, target.object, targetTypes, &values, &fixed, false);
        jitFrame_head(target.object)->top = top;
        jitFrame_head(target.object)->spTop =
            locals - 1 + static_cast<int32_t>(random() % static_cast<uint32_t>(top - locals + 2));
      }
      randomEntries(random, k.c.frame.object, slotTypes, &values, &fixed, true);
      const int32_t startSpTop = jitFrame_head(k.c.frame.object)->spTop;
      Machine before;
      before.locals = locals;
      placeValues(random, &before, k.c.frame.object, values);
      const std::string was = describe(k.c.frame.object);
      prologue(k);
      uint32_t trashed = kJitNoRegister;
      switch (op.op) {
        case FrameOp::MatchTo:
          jitFrame_matchTo(&k.c, &k.c.frame.object, &target.object);
          break;
        case FrameOp::WriteBackAll:
          jitFrame_writeBackAll(&k.c, &k.c.frame.object);
          break;
        case FrameOp::FlushKeep:
          // A bci without a map entry: the types stay.
          jitFrame_flush(&k.c, &k.c.frame.object, &method.held.object, 0xFFFF, true);
          break;
        case FrameOp::Clobber:
        case FrameOp::Uncache:
          trashed = kAllocatable[random() % std::size(kAllocatable)];
          if (op.op == FrameOp::Clobber)
            jitFrame_clobber(&k.c, &k.c.frame.object, trashed);
          else
            jitFrame_uncache(&k.c, &k.c.frame.object, trashed);
          // The register changes right after.
          armAsm_loadConstant(&k.c.assembler, trashed, 0x5A5A5A5Au, ArmCond::AL);
          break;
      }
      if (!jitContext_ok(&k.c)) {
        // Every register wanted by the target and a constant to store
        // first: the compilation fails rather than take one of them.
        ASSERT_EQ(op.op, FrameOp::MatchTo) << op.name << " round " << round;
        ASSERT_EQ(k.c.status, kJitStatusFailed) << op.name << " round " << round;
        ++failed;
        vsHandle_close(&target);
        continue;
      }
      for (uint32_t r = 0; r < kJitRegisterCount; ++r)
        ASSERT_EQ(k.c.counts[r], 0) << op.name << " round " << round << " r" << r;
      if (trashed != kJitNoRegister) {
        ASSERT_FALSE(jitFrame_holdsRegister(k.c.frame.object, trashed)) << op.name << " round " << round;
      }
      Machine after = before;
      runOver(k, &after, startSpTop);
      const std::string fault = check(before, after, k.c.frame.object, values);
      std::string code;
      for (uint32_t w : emitted(k)) {
        char hex[12];
        std::snprintf(hex, sizeof hex, " %08x", w);
        code += hex;
      }
      ASSERT_EQ(fault, "") << op.name << " round " << round << " locals " << locals << "\nbefore " << was
                           << "\nafter  " << describe(k.c.frame.object)
                           << (target.object != 0 ? "\ntarget " + describe(target.object) : "") << "\ncode"
                           << code;
      vsHandle_close(&target);
    }
    EXPECT_LT(failed, op.rounds / 50) << op.name << ": compilations that ran out of registers";
  }
}
#endif

}  // namespace

}  // namespace jit_frame_test
