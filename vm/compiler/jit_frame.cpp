// The virtual stack frame's record and register caching (see jit_frame.h).
#include "vm/compiler/jit_frame.h"

#include "ce/substrate/fatal.h"
#include "vm/compiler/jit_context.h"
#include "vm/compiler/jit_registers.h"
#include "vm/compiler/jit_values.h"
#include "vm/core/memory/heap_allocators.h"
#include "vm/core/model/basic_types.h"
#include "vm/core/model/bytecodes.h"

namespace {

// Slots beyond the operand stack that the code generator may use.
constexpr int32_t kExtraSlots = 2;
// Locals lie above the frame pointer's two saved words.
constexpr int32_t kLocalsBase = 8;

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
    if (value.where == kJitWhereConstant) {
      // A constant goes through a register; the slot's own value is kept.
      jitValue_materialize(c, &value);
      e = jitFrame_entry(*frame, slot);
    }
    transferValue(c, *frame, false, &value, slot, ArmCond::AL);
    if (e->where == kJitWhereConstant) jitValue_release(c, &value);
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
