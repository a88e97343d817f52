// The virtual stack frame's record and register caching (see jit_frame.h).
#include "vm/compiler/jit_frame.h"

#include "ce/substrate/fatal.h"
#include "vm/compiler/jit_context.h"
#include "vm/compiler/jit_registers.h"
#include "vm/compiler/jit_values.h"
#include "vm/core/bytecode/stack_maps.h"
#include "vm/core/interp/call_site_map.h"
#include "vm/core/interp/exceptions.h"
#include "vm/core/interp/method_helpers.h"
#include "vm/core/memory/heap_allocators.h"
#include "vm/core/model/basic_types.h"
#include "vm/core/model/bytecodes.h"
#include "vm/core/model/method_access.h"
#include "vm/core/model/signatures.h"

namespace {

// Slots beyond the operand stack that the code generator may use.
constexpr int32_t kExtraSlots = 2;
// Locals lie above the frame pointer's two saved words.
constexpr int32_t kLocalsBase = 8;
// A slot with no value, in memory.
constexpr JitFrameEntry kEmptyEntry{kJitNoValue, kJitWhereNowhere, kJitInMemory, 0, 0, 0};

bool isPairType(int32_t type) { return type == kTypeLong || type == kTypeDouble; }

// The base register and byte offset of a slot's word.
void slotAddress(const JitFrameHead* head, int32_t slot, uint32_t* base, int32_t* offset) {
  if (slot < head->locals) {
    *base = kArmFrameReg;
    *offset = kLocalsBase + 4 * (head->locals - 1 - slot);
  } else {
    *base = kArmJavaStackReg;
    *offset = 4 * (head->spTop - slot);
  }
}

// LDR or STR of one word of a slot.
void transfer(JitContext* c, bool load, uint32_t r, uint32_t base, int32_t offset, ArmCond cond) {
  armAsm_emitChecked(&c->assembler, armEnc_memImm(cond, load, false, r, base, offset, ArmIndex::Offset));
}

// Both words of a value at a slot of the frame (a long's low word lies 4
// bytes below its high word).
void transferValue(JitContext* c, VmRef frame, bool load, const JitValue* value, int32_t stackIndex,
                   ArmCond cond) {
  VS_ASSERT(frame != 0, "a frame");
  uint32_t base = 0;
  int32_t offset = 0;
  slotAddress(jitFrame_head(frame), stackIndex, &base, &offset);
  if (isPairType(value->type)) {
    transfer(c, load, value->low, base, offset - 4, cond);
    transfer(c, load, value->high, base, offset, cond);
  } else {
    transfer(c, load, value->low, base, offset, cond);
  }
}

}  // namespace

VmRef jitFrame_new(int32_t locals, int32_t maxStack) {
  const int32_t slots = locals + maxStack + kExtraSlots;
  const VmRef frame = vsJavaHeap_newIntArray(kJitFrameHeadWords + kJitFrameEntryWords * slots);
  if (frame == 0) return 0;
  JitFrameHead* head = jitFrame_head(frame);
  head->locals = locals;
  head->slots = slots;
  head->top = locals - 1;
  head->spTop = head->top;
  for (int32_t i = 0; i < slots; ++i) jitFrame_entry(frame, i)->type = kJitNoValue;
  return frame;
}

JitFrameHead* jitFrame_head(VmRef frame) {
  return reinterpret_cast<JitFrameHead*>(vsRef_as<IntArray>(frame)->elements);
}

JitFrameEntry* jitFrame_entry(VmRef frame, int32_t slot) {
  VS_ASSERT(slot >= 0 && slot < jitFrame_head(frame)->slots, "a slot of the frame");
  return reinterpret_cast<JitFrameEntry*>(vsRef_as<IntArray>(frame)->elements + kJitFrameHeadWords) + slot;
}

bool jitFrame_holdsRegister(VmRef frame, uint32_t r) {
  const JitFrameHead* head = jitFrame_head(frame);
  for (int32_t i = 0; i < head->slots; ++i) {
    const JitFrameEntry* e = jitFrame_entry(frame, i);
    if (e->type == kJitNoValue || e->state == kJitInMemory || e->where != kJitWhereRegister) continue;
    if (e->value == r) return true;
    if (isPairType(e->type) && i + 1 < head->slots && jitFrame_entry(frame, i + 1)->value == r) return true;
  }
  return false;
}

void jitFrame_writeBackSlot(JitContext* c, const VmRef* frame, int32_t slot) {
  JitFrameEntry* e = jitFrame_entry(*frame, slot);
  if (e->state == kJitChanged && e->type != kJitNoValue) {
    JitValue value;
    jitValue_init(&value, e->type);
    value.where = e->where;
    value.low = e->value;
    value.high = isPairType(e->type) ? jitFrame_entry(*frame, slot + 1)->value : kJitNoRegister;
    const bool constant = value.where == kJitWhereConstant;
    if (constant) {
      // A constant goes through registers that hold it.
      const uint32_t low = jitFrame_constantRegister(c, frame, value.low);
      const uint32_t high =
          isPairType(value.type) ? jitFrame_constantRegister(c, frame, value.high) : kJitNoRegister;
      jitValue_setRegisterPair(c, &value, value.type, low, high);
    }
    transferValue(c, *frame, false, &value, slot, ArmCond::AL);
    if (constant) jitValue_release(c, &value);
  }
  JitFrameEntry* written = jitFrame_entry(*frame, slot);
  if (isPairType(written->type) && slot + 1 < jitFrame_head(*frame)->slots)
    jitFrame_entry(*frame, slot + 1)->state = kJitInMemory;
  written->state = kJitInMemory;
}

void jitFrame_uncache(JitContext* c, const VmRef* frame, uint32_t r) {
  const int32_t slots = jitFrame_head(*frame)->slots;
  for (int32_t i = 0; i < slots; ++i) {
    const JitFrameEntry* e = jitFrame_entry(*frame, i);
    if (e->type == kJitNoValue || e->state == kJitInMemory || e->where != kJitWhereRegister) continue;
    const bool pair = isPairType(e->type) && i + 1 < slots;
    if (e->value == r || (pair && jitFrame_entry(*frame, i + 1)->value == r))
      jitFrame_writeBackSlot(c, frame, i);
  }
  if (r < kJitRegisterCount) jitFrame_head(*frame)->constMask &= ~(1u << r);
}

void jitCodeGen_storeToFrame(JitContext* c, const JitValue* value, int32_t stackIndex) {
  transferValue(c, c->frame.object, false, value, stackIndex, ArmCond::AL);
}

void jitCodeGen_loadFromFrame(JitContext* c, const JitValue* value, int32_t stackIndex, ArmCond cond) {
  transferValue(c, c->frame.object, true, value, stackIndex, cond);
}

void vsVirtualFrame_loadSlot(JitContext* c, const VmRef* frame, int32_t slot, JitValue* value) {
  const JitFrameEntry e = *jitFrame_entry(*frame, slot);
  const bool pair = isPairType(e.type);
  jitValue_release(c, value);
  jitValue_init(value, e.type);
  if (e.state != kJitInMemory) {
    value->where = e.where;
    value->flags = e.flags;
    value->aux = e.aux;
    value->low = e.value;
    value->high = pair ? jitFrame_entry(*frame, slot + 1)->value : kJitNoRegister;
    if (value->where == kJitWhereRegister) {
      jitReg_addRef(c, value->low);
      if (pair) jitReg_addRef(c, value->high);
    }
    return;
  }
  jitValue_materialize(c, value);
  value->flags = e.flags;
  value->aux = e.aux;
  transferValue(c, *frame, true, value, slot, ArmCond::AL);
  vsVirtualFrame_storeSlot(frame, slot, value, kJitLoaded);
}

void vsVirtualFrame_storeSlot(const VmRef* frame, int32_t slot, const JitValue* value, int8_t state) {
  *jitFrame_entry(*frame, slot) = JitFrameEntry{
      static_cast<int8_t>(value->type), value->where, state, value->flags, value->low, value->aux};
  if (isPairType(value->type))
    *jitFrame_entry(*frame, slot + 1) =
        JitFrameEntry{kJitNoValue, value->where, state, value->flags, value->high, value->aux};
}

void jitFrame_push(JitContext* c, const VmRef* frame, JitValue* value) {
  JitFrameHead* head = jitFrame_head(*frame);
  const int32_t slot = head->top + 1;
  const int32_t words = isPairType(value->type) ? 2 : 1;
  VS_ASSERT(slot + words <= head->slots, "room on the operand stack");
  head->top += words;
  // A long or double whose second half the new value overwrites.
  if (slot - 1 >= head->locals && isPairType(jitFrame_entry(*frame, slot - 1)->type)) {
    jitFrame_entry(*frame, slot - 1)->type = kJitNoValue;
    jitFrame_entry(*frame, slot)->type = kJitNoValue;
  }
  JitValue stored = *value;
  stored.type = static_cast<uint8_t>(vsBasicType_stackType(value->type));
  vsVirtualFrame_storeSlot(frame, slot, &stored, kJitChanged);
  jitValue_release(c, value);
}

void jitFrame_pop(JitContext* c, const VmRef* frame, JitValue* value) {
  JitFrameHead* head = jitFrame_head(*frame);
  int32_t slot = head->top;
  if (jitFrame_entry(*frame, slot)->type == kJitNoValue && slot - 1 > head->locals - 1 &&
      isPairType(jitFrame_entry(*frame, slot - 1)->type))
    slot -= 1;
  vsVirtualFrame_loadSlot(c, frame, slot, value);
  head = jitFrame_head(*frame);
  for (int32_t i = slot; i <= head->top; ++i) jitFrame_entry(*frame, i)->state = kJitInMemory;
  head->top = slot - 1;
}

int32_t jitFrame_typeAtDepth(VmRef frame, int32_t depth) {
  const int32_t slot = jitFrame_head(frame)->top - depth;
  const int32_t type = jitFrame_entry(frame, slot)->type;
  if (type != kJitNoValue || slot == 0) return type;
  return jitFrame_entry(frame, slot - 1)->type;
}

namespace {

// Whether the value at depth d (in slots) below the top is a category-2
// (long or double) value.
bool wideAt(VmRef frame, int32_t depth) { return isPairType(jitFrame_typeAtDepth(frame, depth)); }

// Pops n values into v[0] (the top) .. v[n - 1].
void popValues(JitContext* c, const VmRef* frame, JitValue* v, int32_t n) {
  for (int32_t i = 0; i < n; ++i) jitFrame_pop(c, frame, &v[i]);
}

// Pushes copies of the values in the order given by `order` (indexes into
// v), then releases v.
void pushValues(JitContext* c, const VmRef* frame, JitValue* v, int32_t n, const int32_t* order,
                int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    JitValue copy;
    jitValue_init(&copy, v[order[i]].type);
    jitValue_copy(c, &v[order[i]], &copy);
    jitFrame_push(c, frame, &copy);
  }
  for (int32_t i = 0; i < n; ++i) jitValue_release(c, &v[i]);
}

}  // namespace

void jitFrame_stackBytecode(JitContext* c, const VmRef* frame, uint32_t opcode) {
  JitValue v[4];
  for (JitValue& value : v) jitValue_init(&value, kTypeInt);
  // Each form: the values popped (top first) and the push order.
  auto run = [&](int32_t n, std::initializer_list<int32_t> order) {
    popValues(c, frame, v, n);
    pushValues(c, frame, v, n, order.begin(), static_cast<int32_t>(order.size()));
  };
  switch (opcode) {
    case kOpPop:
      run(1, {});
      return;
    case kOpPop2:
      if (wideAt(*frame, 0))
        run(1, {});
      else
        run(2, {});
      return;
    case kOpDup:
      run(1, {0, 0});
      return;
    case kOpDupX1:
      run(2, {0, 1, 0});
      return;
    case kOpDupX2:
      if (wideAt(*frame, 1))
        run(2, {0, 1, 0});  // value1, value2 of category 2
      else
        run(3, {0, 2, 1, 0});
      return;
    case kOpDup2:
      if (wideAt(*frame, 0))
        run(1, {0, 0});
      else
        run(2, {1, 0, 1, 0});
      return;
    case kOpDup2X1:
      if (wideAt(*frame, 0))
        run(2, {0, 1, 0});
      else
        run(3, {1, 0, 2, 1, 0});
      return;
    case kOpDup2X2: {
      const bool first = wideAt(*frame, 0);
      if (first) {
        if (wideAt(*frame, 2))
          run(2, {0, 1, 0});  // form 4: two category-2 values
        else
          run(3, {0, 2, 1, 0});  // form 2
      } else {
        if (wideAt(*frame, 2))
          run(3, {1, 0, 2, 1, 0});  // form 3
        else
          run(4, {1, 0, 3, 2, 1, 0});  // form 1
      }
      return;
    }
    case kOpSwap:
      run(2, {0, 1});
      return;
    default:
      VS_UNREACHABLE("a stack bytecode");
  }
}

void jitFrame_setTopAt(JitContext* c, const VmRef* frame, int32_t index) {
  JitFrameHead* head = jitFrame_head(*frame);
  if (head->spTop == index) return;
  const int32_t delta = -4 * (index - head->spTop);
  head->spTop = index;
  if (armAsm_dataProcessingImm(&c->assembler, ArmOp::ADD, kArmJavaStackReg, kArmJavaStackReg,
                               static_cast<uint32_t>(delta), nullptr, false, ArmCond::AL) == 0)
    jitContext_fail(c);
}

void jitFrame_writeBackAll(JitContext* c, const VmRef* frame) {
  // r6 first: the stack slots' offsets count from it.
  jitFrame_setTopAt(c, frame, jitFrame_head(*frame)->top);
  const int32_t slots = jitFrame_head(*frame)->slots;
  for (int32_t i = 0; i < slots; ++i) {
    const JitFrameEntry* e = jitFrame_entry(*frame, i);
    if (e->type != kJitNoValue && e->state != kJitInMemory) jitFrame_writeBackSlot(c, frame, i);
  }
  jitFrame_forget(frame);
  jitFrame_head(*frame)->changeCount += 1;
}

void jitFrame_forget(const VmRef* frame) {
  JitFrameHead* head = jitFrame_head(*frame);
  for (int32_t i = 0; i < head->slots; ++i) jitFrame_entry(*frame, i)->state = kJitInMemory;
  head->constMask = 0;
}

void jitFrame_forgetFacts(VmRef frame, bool keepReceiver) {
  const int32_t slots = jitFrame_head(frame)->slots;
  for (int32_t i = 0; i < slots; ++i) {
    JitFrameEntry* e = jitFrame_entry(frame, i);
    e->flags = keepReceiver && i == 0 && e->type == kTypeObject ? kJitValueNonNull : 0;
    e->aux = 0;
  }
}

void jitFrame_clearConstant(VmRef frame, uint32_t r) {
  if (r < kJitRegisterCount) jitFrame_head(frame)->constMask &= ~(1u << r);
}

uint32_t jitFrame_constantRegister(JitContext* c, const VmRef* frame, uint32_t constant) {
  const JitFrameHead* head = jitFrame_head(*frame);
  for (uint32_t r = 0; r < kJitRegisterCount; ++r)
    if ((head->constMask & (1u << r)) != 0 && head->constRegs[r] == constant) {
      jitReg_addRef(c, r);
      return r;
    }
  const int32_t fresh = jitReg_allocate(c);
  if (fresh < 0) return 0;
  const auto r = static_cast<uint32_t>(fresh);
  if (armAsm_dataProcessingImm(&c->assembler, ArmOp::MOV, r, 0, constant, nullptr, false, ArmCond::AL) == 0)
    jitContext_fail(c);
  JitFrameHead* known = jitFrame_head(*frame);
  known->constRegs[r] = constant;
  known->constMask |= 1u << r;
  return r;
}

VmRef jitFrame_copy(const VmRef* frame) {
  const JitFrameHead* head = jitFrame_head(*frame);
  const int32_t words = kJitFrameHeadWords + kJitFrameEntryWords * head->slots;
  const VmRef copy = vsJavaHeap_newIntArray(words);
  if (copy == 0) return 0;
  const int32_t* from = vsRef_as<IntArray>(*frame)->elements;
  int32_t* to = vsRef_as<IntArray>(copy)->elements;
  for (int32_t i = 0; i < words; ++i) to[i] = from[i];
  return copy;
}

void jitFrame_afterCall(const VmRef* frame, int32_t argSlots, int32_t resultType) {
  JitFrameHead* head = jitFrame_head(*frame);
  for (int32_t i = head->top - argSlots + 1; i <= head->top; ++i) *jitFrame_entry(*frame, i) = kEmptyEntry;
  head->top -= argSlots;
  if (resultType != kTypeVoid) {
    const int32_t slot = head->top + 1;
    const int32_t type = vsBasicType_stackType(resultType);
    head->top += isPairType(type) ? 2 : 1;
    *jitFrame_entry(*frame, slot) =
        JitFrameEntry{static_cast<int8_t>(type), kJitWhereNowhere, kJitInMemory, 0, 0, 0};
    if (isPairType(type)) *jitFrame_entry(*frame, slot + 1) = kEmptyEntry;
  }
  head->spTop = head->top;
}

namespace {

// The registers (one or two) of a slot's value as the entry holds it.
struct SlotRegs {
  uint32_t low, high;
};

SlotRegs regsOf(VmRef frame, int32_t slot) {
  const JitFrameEntry* e = jitFrame_entry(frame, slot);
  return {e->value, isPairType(e->type) ? jitFrame_entry(frame, slot + 1)->value : kJitNoRegister};
}

// Whether the frame keeps register r for a slot other than `slot`.
bool usedElsewhere(VmRef frame, int32_t slot, uint32_t r) {
  const int32_t slots = jitFrame_head(frame)->slots;
  for (int32_t j = 0; j < slots; ++j) {
    const JitFrameEntry* e = jitFrame_entry(frame, j);
    if (j == slot || e->type == kJitNoValue || e->state == kJitInMemory || e->where != kJitWhereRegister)
      continue;
    const SlotRegs regs = regsOf(frame, j);
    if (regs.low == r || regs.high == r) return true;
  }
  return false;
}

// The current slot's value into the target's registers.
void moveInto(JitContext* c, VmRef frame, int32_t slot, const SlotRegs& to) {
  const JitFrameEntry* e = jitFrame_entry(frame, slot);
  const bool pair = isPairType(e->type);
  if (e->where == kJitWhereConstant) {
    const uint32_t high = pair ? jitFrame_entry(frame, slot + 1)->value : 0;
    if (armAsm_dataProcessingImm(&c->assembler, ArmOp::MOV, to.low, 0, e->value, nullptr, false,
                                 ArmCond::AL) == 0 ||
        (pair && armAsm_dataProcessingImm(&c->assembler, ArmOp::MOV, to.high, 0, high, nullptr, false,
                                          ArmCond::AL) == 0))
      jitContext_fail(c);
    return;
  }
  const SlotRegs from = regsOf(frame, slot);
  ArmAssembler* a = &c->assembler;
  if (!pair || to.low != from.high) {
    armAsm_movReg(a, to.low, from.low, false, ArmCond::AL);
    if (pair) armAsm_movReg(a, to.high, from.high, false, ArmCond::AL);
  } else if (to.high != from.low) {
    // The low word's new register holds the high word: that goes first.
    armAsm_movReg(a, to.high, from.high, false, ArmCond::AL);
    armAsm_movReg(a, to.low, from.low, false, ArmCond::AL);
  } else {
    // The two words trade registers.
    const auto eor = [a](uint32_t rd, uint32_t rn, uint32_t rm) {
      armAsm_emitChecked(a, armEnc_dataProcessing(ArmCond::AL, ArmOp::EOR, false, rd, rn, *armEnc_reg(rm)));
    };
    eor(from.low, from.low, from.high);
    eor(from.high, from.low, from.high);
    eor(from.low, from.low, from.high);
  }
}

}  // namespace

void jitFrame_matchTo(JitContext* c, const VmRef* frame, const VmRef* targetFrame) {
  // The target is the frame being matched: the register searches of the
  // write-backs below leave the registers it wants alone.
  c->matched.object = *targetFrame;
  const VmRef* target = &c->matched.object;
  jitFrame_head(*frame)->constMask = 0;
  jitFrame_setTopAt(c, frame, jitFrame_head(*target)->spTop);
  const int32_t slots = jitFrame_head(*frame)->slots;
  VS_ASSERT(slots == jitFrame_head(*target)->slots, "frames of one method");
  for (int32_t i = 0; i < slots; ++i)
    if (jitFrame_entry(*frame, i)->type != jitFrame_entry(*target, i)->type)
      jitFrame_entry(*frame, i)->type = kJitNoValue;
  // The slots the table acts on: a value in the target, not a constant.
  auto acted = [&](int32_t i) {
    const JitFrameEntry* t = jitFrame_entry(*target, i);
    return t->type != kJitNoValue && !(t->state != kJitInMemory && t->where == kJitWhereConstant);
  };
  auto currentState = [&](int32_t i) {
    const JitFrameEntry* e = jitFrame_entry(*frame, i);
    return e->type == kJitNoValue ? static_cast<int8_t>(kJitInMemory) : e->state;
  };
  // A register the target wants that the frame still keeps for another
  // slot: write everything back first.
  bool conflict = false;
  for (int32_t i = 0; i < slots && !conflict; ++i) {
    if (!acted(i)) continue;
    // Every target state but 0 fills the target's registers.
    if (jitFrame_entry(*target, i)->state == kJitInMemory) continue;
    const SlotRegs want = regsOf(*target, i);
    conflict = usedElsewhere(*frame, i, want.low) ||
               (want.high != kJitNoRegister && usedElsewhere(*frame, i, want.high));
  }
  if (conflict) jitFrame_writeBackAll(c, frame);
  jitFrame_setTopAt(c, frame, jitFrame_head(*target)->spTop);
  for (int32_t i = 0; i < slots; ++i) {
    const int8_t from = currentState(i);
    const int8_t to = jitFrame_entry(*target, i)->state;
    if (!acted(i)) {
      // A constant the target knows: its memory must still agree with it
      // unless the target holds it changed.
      if (jitFrame_entry(*target, i)->type != kJitNoValue && from == kJitChanged && to != kJitChanged)
        jitFrame_writeBackSlot(c, frame, i);
      continue;
    }
    const SlotRegs want = regsOf(*target, i);
    // A changed value goes to memory unless the target keeps it changed;
    // the entry keeps its registers for the move.
    if (from == kJitChanged && to != kJitChanged) jitFrame_writeBackSlot(c, frame, i);
    const bool load = from == kJitInMemory && to != kJitInMemory;
    const bool move = from != kJitInMemory && to != kJitInMemory;
    if (load) {
      JitValue v;
      jitValue_init(&v, jitFrame_entry(*target, i)->type);
      v.where = kJitWhereRegister;
      v.low = want.low;
      v.high = want.high;
      transferValue(c, *frame, true, &v, i, ArmCond::AL);
    } else if (move) {
      const SlotRegs have = regsOf(*frame, i);
      const bool constant = jitFrame_entry(*frame, i)->where == kJitWhereConstant;
      if (constant || have.low != want.low || have.high != want.high) moveInto(c, *frame, i, want);
    }
  }
  const int32_t words = kJitFrameHeadWords + kJitFrameEntryWords * slots;
  const int32_t* from = vsRef_as<IntArray>(*target)->elements;
  int32_t* to = vsRef_as<IntArray>(*frame)->elements;
  const uint32_t changeCount = jitFrame_head(*frame)->changeCount;
  for (int32_t i = 0; i < words; ++i) to[i] = from[i];
  jitFrame_head(*frame)->changeCount = changeCount;
  jitFrame_head(*frame)->constMask = 0;
  c->matched.object = 0;
}

namespace {

uint8_t tagOf(int32_t type) {
  switch (type) {
    case kTypeInt:
      return kSiteTagInt;
    case kTypeObject:
    case kTypeArray:
      return kSiteTagReference;
    case kTypeFloat:
      return kSiteTagFloat;
    case kTypeLong:
      return kSiteTagLong;
    case kTypeDouble:
      return kSiteTagDouble;
    default:
      return kSiteTagEmpty;
  }
}

}  // namespace

void jitFrame_emitSiteMap(JitContext* c, const VmRef* frame, uint32_t bci, int32_t k) {
  const JitFrameHead* head = jitFrame_head(*frame);
  const int32_t n = head->top + 1;
  // Tags of slots 0 .. top, second halves after their first.
  uint8_t small[64];
  uint8_t* tags = small;
  VmHandle buffer;
  vsHandle_pushEmpty(&buffer);
  if (n > static_cast<int32_t>(sizeof small)) {
    buffer.object = vsJavaHeap_newByteArray(n);
    if (buffer.object == 0) {
      vsHandle_close(&buffer);
      jitContext_fail(c);
      return;
    }
  }
  if (buffer.object != 0) tags = reinterpret_cast<uint8_t*>(vsRef_as<ByteArray>(buffer.object)->elements);
  for (int32_t i = 0; i < n; ++i) {
    const int32_t type = jitFrame_entry(*frame, i)->type;
    const int32_t below = i > 0 ? jitFrame_entry(*frame, i - 1)->type : kJitNoValue;
    if (type == kJitNoValue && below == kTypeLong)
      tags[i] = kSiteTagLongHigh;
    else if (type == kJitNoValue && below == kTypeDouble)
      tags[i] = kSiteTagDoubleHigh;
    else
      tags[i] = tagOf(type);
  }
  const auto position = static_cast<uint32_t>(c->assembler.pos);
  ArmAssembler* a = &c->assembler;
  if (vsCallSite_fitsShort(bci, position, n, tags)) {
    armAsm_emit(a, vsCallSite_shortWord(bci, position, n, tags, k));
  } else {
    const int32_t mapWords = vsCallSite_tagMapWords(n);
    uint32_t word = 0;
    if (n > kSiteMaxSlots ||
        !vsCallSite_longWord(bci, position + 4 * static_cast<uint32_t>(mapWords), &word)) {
      vsHandle_close(&buffer);
      vsException_throwOutOfMemoryError();
      jitContext_fail(c);
      return;
    }
    VmHandle map;
    vsHandle_push(&map, vsJavaHeap_newIntArray(mapWords));
    if (map.object == 0) {
      vsHandle_close(&buffer);
      jitContext_fail(c);
      return;
    }
    if (buffer.object != 0) tags = reinterpret_cast<uint8_t*>(vsRef_as<ByteArray>(buffer.object)->elements);
    vsCallSite_writeTagMap(reinterpret_cast<uint32_t*>(vsRef_as<IntArray>(map.object)->elements), n, tags);
    for (int32_t w = mapWords - 1; w >= 0; --w)
      armAsm_emit(a, static_cast<uint32_t>(vsRef_as<IntArray>(map.object)->elements[w]));
    armAsm_emit(a, word);
  }
  vsHandle_close(&buffer);
}

namespace {

// Calls fn(entry) for every slot (first halves and second halves alike)
// whose value, in a state other than 0, lies in register r.
template <class Fn>
void forSlotsIn(VmRef frame, uint32_t r, Fn fn) {
  const int32_t slots = jitFrame_head(frame)->slots;
  for (int32_t i = 0; i < slots; ++i) {
    JitFrameEntry* e = jitFrame_entry(frame, i);
    if (e->state != kJitInMemory && e->where == kJitWhereRegister && e->value == r &&
        (e->type != kJitNoValue || (i > 0 && isPairType(jitFrame_entry(frame, i - 1)->type))))
      fn(e, i);
  }
}

}  // namespace

void jitFrame_clobber(JitContext* c, const VmRef* frame, uint32_t r) {
  jitFrame_clearConstant(*frame, r);
  if (!jitFrame_holdsRegister(*frame, r)) return;
  const int32_t fresh = jitReg_tryAllocate(c);
  if (fresh < 0) {
    jitFrame_uncache(c, frame, r);
    return;
  }
  const auto to = static_cast<uint32_t>(fresh);
  armAsm_movReg(&c->assembler, to, r, false, ArmCond::AL);
  forSlotsIn(*frame, r, [to](JitFrameEntry* e, int32_t) { e->value = to; });
  // The frame caches the new register without holding a reference.
  jitReg_release(c, to);
}

void jitFrame_setChangedFor(VmRef frame, uint32_t r) {
  forSlotsIn(frame, r, [frame](JitFrameEntry* e, int32_t i) {
    e->state = kJitChanged;
    // A second half changes with its first.
    if (e->type == kJitNoValue) jitFrame_entry(frame, i - 1)->state = kJitChanged;
  });
}

void jitFrame_noteNonNull(VmRef frame, const JitValue* value) {
  if (value->where != kJitWhereRegister) return;
  forSlotsIn(frame, value->low, [](JitFrameEntry* e, int32_t) {
    if (e->type == kTypeObject || e->type == kTypeArray) e->flags |= kJitValueNonNull;
  });
}

void jitFrame_noteMinLength(VmRef frame, const JitValue* value, uint32_t length) {
  if (value->where != kJitWhereRegister) return;
  forSlotsIn(frame, value->low, [length](JitFrameEntry* e, int32_t) {
    if (e->type != kTypeObject && e->type != kTypeArray) return;
    e->flags |= kJitValueNonNull | kJitValueMinLength;
    e->aux = length;
  });
}

VmRef jitFrame_fromSignature(const VmRef* method) {
  const MethodRecord* m = vsRef_as<MethodRecord>(*method);
  VmHandle frame;
  vsHandle_push(&frame, jitFrame_new(m->maxLocals, m->maxStack));
  if (frame.object == 0) {
    vsHandle_close(&frame);
    return 0;
  }
  m = vsRef_as<MethodRecord>(*method);
  const bool isStatic = vsMember_isStatic(m);
  VmHandle signature;
  vsHandle_push(&signature, vsMethod_signature(m));
  SignatureIterator it;
  vsSignatureIterator_init(&it, &signature.object, isStatic, true);
  const int32_t locals = jitFrame_head(frame.object)->locals;
  int32_t slot = 0;
  for (; !vsSignatureIterator_atEnd(&it); vsSignatureIterator_next(&it)) {
    const int32_t type = vsBasicType_stackType(it.type);
    const int32_t words = isPairType(type) ? 2 : 1;
    // Locals too few for the parameters (verification refuses such a
    // method): the rest stay empty.
    if (slot + words > locals) break;
    const uint8_t flags = it.index == 0 && !isStatic ? kJitValueNonNull : 0;
    *jitFrame_entry(frame.object, slot) =
        JitFrameEntry{static_cast<int8_t>(type), kJitWhereNowhere, kJitInMemory, flags, 0, 0};
    slot += words;
  }
  vsHandle_close(&signature);
  const VmRef result = frame.object;
  vsHandle_close(&frame);
  return result;
}

namespace {

// Empties a slot, both halves of a long or double.
void emptySlot(VmRef frame, int32_t slot) {
  JitFrameEntry* e = jitFrame_entry(frame, slot);
  if (isPairType(e->type) && slot + 1 < jitFrame_head(frame)->slots)
    *jitFrame_entry(frame, slot + 1) = kEmptyEntry;
  *e = kEmptyEntry;
}

// Empties the slots the method's stack map at bci holds dead (beyond its
// locals or stack items) or of the other kind, reference or not. Without
// an entry at exactly bci the frame stays as it is.
void applyStackMap(VmRef frame, const MethodRecord* m, uint32_t bci) {
  const VmRef mapRef = vsMethod_stackmap(m);
  if (mapRef == 0 || !vsStackMap_isCompact(m)) return;
  const auto* map = vsRef_as<CountedRecord>(mapRef);
  const int32_t entry = vsStackMap_findEntry(map, bci);
  if (entry < 0 || vsStackMap_bci(map, static_cast<uint32_t>(entry)) != bci) return;
  const auto i = static_cast<uint32_t>(entry);
  const auto mapLocals = static_cast<int32_t>(vsStackMap_localCount(map, i));
  const auto mapStack = static_cast<int32_t>(vsStackMap_stackCount(map, i));
  const JitFrameHead* head = jitFrame_head(frame);
  // The map's slot of a frame slot, or -1 beyond the map.
  auto mapSlot = [&](int32_t slot) -> int32_t {
    if (slot < head->locals) return slot < mapLocals ? slot : -1;
    const int32_t item = slot - head->locals;
    return item < mapStack ? mapLocals + item : -1;
  };
  for (int32_t slot = 0; slot < head->slots; ++slot) {
    const JitFrameEntry* e = jitFrame_entry(frame, slot);
    if (e->type == kJitNoValue) continue;
    const bool pair = isPairType(e->type);
    const bool reference = e->type == kTypeObject || e->type == kTypeArray;
    bool dead = false;
    for (int32_t half = 0; half < (pair ? 2 : 1) && !dead; ++half) {
      const int32_t k = mapSlot(slot + half);
      dead = k < 0 || vsStackMap_isReference(map, i, static_cast<uint32_t>(k)) != reference;
    }
    if (dead) emptySlot(frame, slot);
    if (pair) ++slot;
  }
}

}  // namespace

VmRef jitFrame_forHandler(const VmRef* frame, const VmRef* method, uint32_t bci, bool keepReceiver) {
  const VmRef copy = jitFrame_copy(frame);
  if (copy == 0) return 0;
  JitFrameHead* head = jitFrame_head(copy);
  for (int32_t slot = head->locals; slot < head->slots; ++slot) *jitFrame_entry(copy, slot) = kEmptyEntry;
  for (int32_t slot = 0; slot < head->locals; ++slot) jitFrame_entry(copy, slot)->state = kJitInMemory;
  *jitFrame_entry(copy, head->locals) =
      JitFrameEntry{static_cast<int8_t>(kTypeObject), kJitWhereNowhere, kJitInMemory, 0, 0, 0};
  head->top = head->locals;
  head->spTop = head->top;
  head->constMask = 0;
  jitFrame_forgetFacts(copy, keepReceiver);
  applyStackMap(copy, vsRef_as<MethodRecord>(*method), bci);
  return copy;
}

void jitFrame_flush(JitContext* c, const VmRef* frame, const VmRef* method, uint32_t bci, bool keep) {
  applyStackMap(*frame, vsRef_as<MethodRecord>(*method), bci);
  if (keep) {
    // Registers an earlier slot keeps.
    uint32_t taken = 0;
    const int32_t slots = jitFrame_head(*frame)->slots;
    for (int32_t slot = 0; slot < slots; ++slot) {
      const JitFrameEntry e = *jitFrame_entry(*frame, slot);
      if (e.type == kJitNoValue) continue;
      const bool pair = isPairType(e.type);
      if (e.state != kJitInMemory) {
        const SlotRegs have = regsOf(*frame, slot);
        const bool constant = e.where == kJitWhereConstant;
        const bool shared =
            !constant && ((taken & (1u << have.low)) != 0 || (pair && (taken & (1u << have.high)) != 0));
        if (constant || shared) {
          // Registers of its own, taken without a reference: the frame
          // only caches them.
          const int32_t low = jitReg_tryAllocate(c);
          const int32_t high = pair && low >= 0 ? jitReg_tryAllocate(c) : -1;
          if (low >= 0) jitReg_release(c, static_cast<uint32_t>(low));
          if (high >= 0) jitReg_release(c, static_cast<uint32_t>(high));
          if (low < 0 || (pair && high < 0)) {
            jitFrame_writeBackSlot(c, frame, slot);
          } else {
            const SlotRegs to{static_cast<uint32_t>(low),
                              pair ? static_cast<uint32_t>(high) : kJitNoRegister};
            moveInto(c, *frame, slot, to);
            JitFrameEntry* first = jitFrame_entry(*frame, slot);
            first->where = kJitWhereRegister;
            first->value = to.low;
            if (pair) {
              jitFrame_entry(*frame, slot + 1)->where = kJitWhereRegister;
              jitFrame_entry(*frame, slot + 1)->value = to.high;
            }
          }
        }
        const JitFrameEntry* now = jitFrame_entry(*frame, slot);
        if (now->state != kJitInMemory && now->where == kJitWhereRegister) {
          const SlotRegs kept = regsOf(*frame, slot);
          taken |= 1u << kept.low;
          if (pair) taken |= 1u << kept.high;
        }
      }
      if (pair) ++slot;
    }
  }
  jitFrame_head(*frame)->constMask = 0;
}

void jitFrame_saveAndWriteBack(JitContext* c, JitFrameScope* scope) {
  vsHandle_push(&scope->saved, jitFrame_copy(&c->frame.object));
  if (scope->saved.object == 0) {
    jitContext_fail(c);
    return;
  }
  jitFrame_head(scope->saved.object)->constMask = 0;
  jitFrame_writeBackAll(c, &c->frame.object);
}

void jitFrame_restoreSaved(JitContext* c, JitFrameScope* scope) {
  if (scope->saved.object != 0) jitFrame_matchTo(c, &c->frame.object, &scope->saved.object);
  vsHandle_close(&scope->saved);
}
