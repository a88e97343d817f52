// The virtual frame's operand stack against a model of the JVM's stack
// rules on symbolic values: seeded random pushes of every stack type and
// every stack bytecode (each form of the dup family), slot by slot, with no
// code emitted; the edge cases of a long's lost half and dup2's two forms.
#include "vm/compiler/jit_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/core/core_fixture.h"
#include "vm/compiler/jit_context.h"
#include "vm/compiler/jit_registers.h"
#include "vm/compiler/jit_values.h"
#include "vm/core/interp/call_site_map.h"
#include "vm/core/interp/exceptions.h"
#include "vm/core/memory/heap_allocators.h"
#include "vm/core/model/basic_types.h"
#include "vm/core/model/bytecodes.h"
#include "vm/core/model/handles.h"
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
  const int32_t table[3][3] = {
      {kNothing, kLoad, kLoad},
      {kNothing, kMove, kNothing},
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

}  // namespace

}  // namespace jit_frame_test
