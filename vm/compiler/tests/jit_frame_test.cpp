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
#include "vm/compiler/jit_values.h"
#include "vm/core/memory/heap_allocators.h"
#include "vm/core/model/basic_types.h"
#include "vm/core/model/bytecodes.h"
#include "vm/core/model/handles.h"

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

}  // namespace
