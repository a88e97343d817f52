// The code generator's memory operands (see jit_memory.h).
#include "vm/compiler/jit_memory.h"

#include "vm/compiler/jit_codegen.h"
#include "vm/compiler/jit_compiler.h"
#include "vm/compiler/jit_frame.h"
#include "vm/compiler/jit_registers.h"
#include "vm/core/interp/runtime_entries.h"
#include "vm/core/model/basic_types.h"
#include "vm/core/model/class_access.h"
#include "vm/core/model/model_flags.h"
#include "vm/core/model/roots.h"
#include "vm/core/model/vm_globals.h"

namespace {

// Byte offsets that compiled code reads of objects and classes. The asserts below stop the build
// if the core's layout moves away from them.
constexpr int32_t kNearOffset = 0;
constexpr int32_t kClassOfNear = 0;
constexpr int32_t kArrayLength = 4;
constexpr int32_t kSubtypeWord1 = 20;
constexpr int32_t kSubtypeWord2 = 24;
constexpr int32_t kElementClass = 44;
static_assert(offsetof(ObjectHeader, near) == kNearOffset &&
              offsetof(ObjectNear, classRecord) == kClassOfNear);
static_assert(offsetof(IntArray, length) == kArrayLength && offsetof(ObjectArray, length) == kArrayLength &&
              kArrayElementsOffset == 8);
static_assert(offsetof(ClassRecord, subtypeCache1) == kSubtypeWord1 &&
              offsetof(ClassRecord, subtypeCache2) == kSubtypeWord2 &&
              offsetof(ClassRecord, elementOrLink) == kElementClass);

ArmAssembler* asmOf(JitContext* c) { return &c->assembler; }

// Every entry point stops emitting once the context has failed or an exception is pending.
bool ok(const JitContext* c) { return jitContext_ok(c) && !vsException_isPending(); }

void emit(JitContext* c, std::optional<uint32_t> word) { jitCodeGen_emit(c, word); }

// A register for temporary use. Any constant the frame recorded for it is cleared, since the code
// about to be emitted overwrites it.
uint32_t scratch(JitContext* c) {
  const int32_t r = jitReg_allocate(c);
  const uint32_t reg = r >= 0 ? static_cast<uint32_t>(r) : 0;
  jitFrame_clearConstant(c->frame.object, reg);
  return reg;
}

bool isPair(int32_t type) { return type == kTypeLong || type == kTypeDouble; }
bool isReference(int32_t type) { return type == kTypeObject || type == kTypeArray; }

// The element size as a shift: 1-byte types give 0, 2-byte types give 1, long and double give 3,
// and every other type (int, float, references) gives 2.
uint32_t log2Size(int32_t type) {
  switch (type) {
    case kTypeBoolean:
    case kTypeByte:
      return 0;
    case kTypeChar:
    case kTypeShort:
      return 1;
    case kTypeLong:
    case kTypeDouble:
      return 3;
    default:
      return 2;
  }
}

// Halfword and signed-byte transfers reach ±255, the others ±4095.
bool halfForm(int32_t type, bool load) {
  // Byte stores use STRB, which has the full reach. Only the sign-extending byte loads need the
  // halfword encoding.
  return type == kTypeChar || type == kTypeShort || (load && (type == kTypeByte || type == kTypeBoolean));
}

void ldr(JitContext* c, uint32_t rd, uint32_t rn, int32_t offset, ArmCond cond = ArmCond::AL) {
  emit(c, armEnc_memImm(cond, true, false, rd, rn, offset, ArmIndex::Offset));
}

// A rotated immediate is used directly. Failing that, CMN with the negated value compares against
// the same value; for example, 0xFFFFFFFF becomes CMN rn, #1. Only when neither fits is the value
// put in a register.
void compareImm(JitContext* c, uint32_t rn, uint32_t value, ArmCond cond = ArmCond::AL) {
  if (auto imm = armEnc_rotated(value)) {
    emit(c, armEnc_dataProcessing(cond, ArmOp::CMP, true, 0, rn, *imm));
    return;
  }
  if (auto neg = armEnc_rotated(0u - value)) {
    emit(c, armEnc_dataProcessing(cond, ArmOp::CMN, true, 0, rn, *neg));
    return;
  }
  const uint32_t k = jitFrame_constantRegister(c, &c->frame.object, value);
  emit(c, armEnc_dataProcessing(cond, ArmOp::CMP, true, 0, rn, *armEnc_reg(k)));
  jitReg_release(c, k);
}

// One transfer of a word or part of one at [base, #offset], which fits.
void transfer(JitContext* c, bool load, int32_t type, uint32_t rd, uint32_t base, int32_t offset,
              ArmCond cond) {
  // Booleans and bytes load sign-extended with LDRSB and store as a byte. Chars load zero-extended
  // and shorts sign-extended. Every other type moves a whole word.
  switch (type) {
    case kTypeBoolean:
    case kTypeByte:
      emit(c, load ? armEnc_memHalf(cond, ArmHalf::LDRSB, rd, base, offset, ArmIndex::Offset)
                   : armEnc_memImm(cond, false, true, rd, base, offset, ArmIndex::Offset));
      return;
    case kTypeChar:
    case kTypeShort:
      emit(c, armEnc_memHalf(cond,
                             !load               ? ArmHalf::STRH
                             : type == kTypeChar ? ArmHalf::LDRH
                                                 : ArmHalf::LDRSH,
                             rd, base, offset, ArmIndex::Offset));
      return;
    default:
      emit(c, armEnc_memImm(cond, load, false, rd, base, offset, ArmIndex::Offset));
  }
}

// The value's register(s): a constant goes into a register the frame knows
// to hold it, or a fresh one.
void toRegisters(JitContext* c, JitValue* v) {
  // A value that is not a constant goes through materialize; only constants take the path below.
  if (v->where != kJitWhereConstant) {
    jitValue_materialize(c, v);
    return;
  }
  const uint32_t low = jitFrame_constantRegister(c, &c->frame.object, v->low);
  const uint32_t high =
      isPair(v->type) ? jitFrame_constantRegister(c, &c->frame.object, v->high) : kJitNoRegister;
  // The flags are put back after the register is set, so facts such as non-null or a minimum
  // length stay with the value.
  const uint8_t flags = v->flags;
  if (isPair(v->type))
    jitValue_setRegisterPair(c, v, v->type, low, high);
  else
    jitValue_setRegister(c, v, v->type, low);
  v->flags = flags;
}

// The access of a value of the type at [base, #offset]; an address out of
// the instruction's reach is formed in a scratch register first. Answers
// the scratch register holding the address when one was formed (or
// `address` asked for it), else -1.
int32_t access(JitContext* c, bool load, int32_t type, uint32_t low, uint32_t high, uint32_t base,
               int32_t offset, ArmCond cond, bool address) {
  // The last word touched decides the reach, and a pair's high word is 4 bytes further on. For
  // example, a long at offset 4092 has last 4096, beyond ±4095, so its address is formed in a
  // scratch register.
  const int32_t reach = halfForm(type, load) ? kArmHalfReach : kArmMemReach;
  const int32_t last = offset + (isPair(type) ? 4 : 0);
  int32_t formed = -1;
  if (address || offset < -reach || last > reach) {
    const uint32_t t = scratch(c);
    // SUB takes the magnitude of a negative offset. An offset the assembler cannot encode fails
    // the compilation.
    if (armAsm_dataProcessingImm(
            asmOf(c), offset < 0 ? ArmOp::SUB : ArmOp::ADD, t, base,
            offset < 0 ? 0u - static_cast<uint32_t>(offset) : static_cast<uint32_t>(offset), nullptr, false,
            cond) == 0)
      jitContext_fail(c);
    base = t;
    offset = 0;
    formed = static_cast<int32_t>(t);
  }
  // A pair moves as two word transfers: the low word at the offset and the high word 4 bytes after
  // it.
  transfer(c, load, isPair(type) ? kTypeInt : type, low, base, offset, cond);
  if (isPair(type)) transfer(c, load, kTypeInt, high, base, offset + 4, cond);
  // The caller owns any register returned and must release it or hand it to the barrier.
  return formed;
}

// A load into fresh registers of the result.
void loadInto(JitContext* c, JitValue* result, int32_t type, uint32_t base, int32_t offset, ArmCond cond) {
  // Both result registers are taken before the access, so the address scratch cannot reuse them;
  // the scratch is released right after.
  const uint32_t low = scratch(c);
  const uint32_t high = isPair(type) ? scratch(c) : kJitNoRegister;
  const int32_t formed = access(c, true, type, low, high, base, offset, cond, false);
  if (formed >= 0) jitReg_release(c, static_cast<uint32_t>(formed));
  // The result takes the type's stack type, so a narrow load enters the frame under its stack
  // type.
  const int32_t stackType = vsBasicType_stackType(type);
  if (isPair(type))
    jitValue_setRegisterPair(c, result, stackType, low, high);
  else
    jitValue_setRegister(c, result, stackType, low);
}

// The card bit of the address in the register (which it consumes).
void barrier(JitContext* c, uint32_t address) {
  const uint32_t t1 = scratch(c);
  const uint32_t t2 = scratch(c);
  const uint32_t t3 = scratch(c);
  // Afterwards, the address register and the three temporaries are all released and their recorded
  // constants forgotten.
  armAsm_emitCardBit(asmOf(c), address, t1, t2, t3, true);
  for (uint32_t r : {address, t1, t2, t3}) {
    jitReg_release(c, r);
    jitFrame_clearConstant(c->frame.object, r);
  }
}

// A store of the value (in registers) at [base, #offset]; a reference
// into the heap then marks its card.
void storeAt(JitContext* c, JitValue* value, int32_t type, uint32_t base, int32_t offset, ArmCond cond,
             bool endNullCheck) {
  // Only a reference store can need a card mark, and none is made when the value carries
  // kJitValueFixed. When a mark is needed, the address is always formed, since the barrier takes
  // it in a register.
  const bool needsBarrier = isReference(type) && (value->flags & kJitValueFixed) == 0;
  const int32_t formed = access(c, false, type, value->low, value->high, base, offset, cond, needsBarrier);
  // The value's registers are freed once it is stored. The null check region closes after the
  // store, which runs under the check's condition.
  jitValue_release(c, value);
  if (endNullCheck) jitCodeGen_nullCheckEnd(c, cond);
  if (formed < 0) return;
  if (needsBarrier)
    barrier(c, static_cast<uint32_t>(formed));
  else
    jitReg_release(c, static_cast<uint32_t>(formed));
}

// A runtime call through a glue word, the call shape of every transfer
// into the VM.
void callGlue(JitContext* c, uint32_t word) {
  // ip is claimed so the allocator does not hand it out while it holds the glue word loaded from
  // the globals. The call then goes through ip.
  jitReg_claim(c, kArmIpReg);
  armAsm_ldrGlobal(asmOf(c), kArmIpReg, word, ArmCond::AL);
  jitCodeGen_emitCallTo(c, kArmIpReg, 0, 0, false);
  jitReg_release(c, kArmIpReg);
}

// The object in r0 after an allocation, known not null.
void allocated(JitContext* c, JitValue* result) {
  // The allocation result comes back in r0, which is claimed for the result. Its flags become
  // exactly non-null, dropping any earlier ones.
  jitValue_init(result, kTypeObject);
  jitReg_claim(c, 0);
  jitValue_setRegister(c, result, kTypeObject, 0);
  result->flags = kJitValueNonNull;
}

// The byte offset of a runtime entry's slot within the globals; for example, slot 3 lies 12 bytes
// past the table's start.
uint32_t runtimeWord(int32_t slot) {
  return static_cast<uint32_t>(offsetof(VmGlobals, runtimeEntryTable)) + 4 * static_cast<uint32_t>(slot);
}

}  // namespace

void jitCodeGen_loadField(JitContext* c, JitValue* result, JitValue* object, int32_t offset, int32_t type,
                          bool withNullCheck) {
  if (!ok(c)) return;
  // The null check, when asked for, yields the condition the load runs under; otherwise the load
  // runs under AL.
  const ArmCond cond = withNullCheck ? jitCodeGen_nullCheckBegin(c, object) : ArmCond::AL;
  jitValue_materialize(c, object);
  loadInto(c, result, type, object->low, offset, cond);
  jitCodeGen_nullCheckEnd(c, cond);
  jitValue_release(c, object);
}

void jitCodeGen_storeField(JitContext* c, JitValue* value, JitValue* object, int32_t offset, int32_t type,
                           bool withNullCheck) {
  if (!ok(c)) return;
  toRegisters(c, value);
  const ArmCond cond = withNullCheck ? jitCodeGen_nullCheckBegin(c, object) : ArmCond::AL;
  jitValue_materialize(c, object);
  storeAt(c, value, type, object->low, offset, cond, true);
  jitValue_release(c, object);
}

// Statics are widened words: the narrow types load and store whole words.
void jitCodeGen_loadStatic(JitContext* c, JitValue* result, const VmRef* holder, int32_t offset,
                           int32_t type) {
  if (!ok(c)) return;
  JitValue base;
  jitValue_init(&base, kTypeObject);
  // The class record is the base, so no null check is made. A byte static, for example, loads as a
  // whole word under its stack type.
  jitValue_setObject(c, &base, holder);
  const int32_t stackType = vsBasicType_stackType(type);
  jitCodeGen_loadField(c, result, &base, offset, stackType, false);
}

void jitCodeGen_storeStatic(JitContext* c, JitValue* value, const VmRef* holder, int32_t offset,
                            int32_t type) {
  if (!ok(c)) return;
  // As with loads, a narrow static is stored as a whole word of its stack type at its offset from
  // the class record.
  toRegisters(c, value);
  JitValue base;
  jitValue_init(&base, kTypeObject);
  jitValue_setObject(c, &base, holder);
  jitCodeGen_storeField(c, value, &base, offset, vsBasicType_stackType(type), false);
}

void jitCodeGen_arrayLength(JitContext* c, JitValue* result, JitValue* array) {
  // The length word at +4, loaded under the array's null check.
  jitCodeGen_loadField(c, result, array, kArrayLength, kTypeInt, true);
}

namespace {

// The null and bounds checks of an element access: none beyond the null
// check for a constant index below a known minimum length. A constant
// index that passes teaches every copy of the array its length.
void checkIndex(JitContext* c, JitValue* array, JitValue* index) {
  // The fast path needs a constant, non-negative index below the array's known minimum length.
  // With aux 6, for example, indexes 0 to 5 skip the bounds check and only the null check is
  // emitted.
  const bool constant = index->where == kJitWhereConstant;
  const auto k = static_cast<int32_t>(index->low);
  if (constant && k >= 0 && (array->flags & kJitValueMinLength) != 0 &&
      static_cast<int32_t>(array->aux) > k) {
    const ArmCond cond = jitCodeGen_nullCheckBegin(c, array);
    jitCodeGen_nullCheckEnd(c, cond);
    jitValue_materialize(c, array);
    return;
  }
  const uint32_t t = scratch(c);
  const ArmCond cond = jitCodeGen_nullCheckBegin(c, array);
  jitValue_materialize(c, array);
  // The length load is the instruction that runs under the null check's condition.
  ldr(c, t, array->low, kArrayLength, cond);
  jitCodeGen_nullCheckEnd(c, cond);
  if (constant)
    compareImm(c, t, index->low);
  else
    emit(c, armEnc_dataProcessing(ArmCond::AL, ArmOp::CMP, true, 0, t, *armEnc_reg(index->low)));
  jitReg_release(c, t);
  int32_t label = 0;
  // CMP length, index followed by LS (unsigned lower or same) branches out. An index equal to the
  // length fails, and so does a negative one read as a large unsigned value: with length 3, both
  // index 3 and index -1 (0xFFFFFFFF) take the branch.
  armAsm_branch(asmOf(c), &label, false, ArmCond::LS);
  // The branch's label goes to a queued work item that raises the index exception for this
  // bytecode out of line.
  jitCompiler_queue(c, JitWorkData{kJitWorkException, c->bci, 0, label, 0, kJitArrayIndex, 0, 0, 0}, nullptr);
  // Code after this point runs only when the index passed, so the array is non-null with at least
  // k + 1 elements. The frame records this fact for every copy of the array.
  if (constant && k >= 0) {
    array->flags |= kJitValueNonNull | kJitValueMinLength;
    array->aux = static_cast<uint32_t>(k) + 1;
    jitFrame_noteMinLength(c->frame.object, array, array->aux);
  }
}

// The element's base register and offset: [array, #8 + (k << size)] for a
// constant index, else the scaled index added into a scratch register
// (answered in *formed, -1 when none).
int32_t elementBase(JitContext* c, JitValue* array, JitValue* index, int32_t type, int32_t* offset) {
  const uint32_t shift = log2Size(type);
  // For a constant index the element sits at a fixed offset; an int at index 3 gives 8 + (3 << 2)
  // = 20. A large index may still exceed the reach, which access then handles.
  if (index->where == kJitWhereConstant) {
    *offset = static_cast<int32_t>(kArrayElementsOffset + (index->low << shift));
    return -1;
  }
  // ADD t, array, index LSL shift; the elements offset then stays as the displacement.
  const uint32_t t = scratch(c);
  emit(c, armEnc_dataProcessing(ArmCond::AL, ArmOp::ADD, false, t, array->low,
                                *armEnc_shiftImm(index->low, ArmShift::LSL, shift)));
  *offset = static_cast<int32_t>(kArrayElementsOffset);
  return static_cast<int32_t>(t);
}

// aastore's check: the value's class must be a subtype of the array's
// element class; the fast test knows the two subtype words, the slow path
// asks the VM with array, index and value on the frame.
void arrayStoreCheck(JitContext* c, JitValue* array, JitValue* index, JitValue* value) {
  armAsm_checkPoolDeadline(asmOf(c));
  // Array, index and value go on the frame so the slow path finds them there.
  jitValue_materialize(c, value);
  jitFrame_push(c, &c->frame.object, array);
  jitFrame_push(c, &c->frame.object, index);
  jitFrame_push(c, &c->frame.object, value);
  // The frame holds their references now.
  for (JitValue* v : {array, index, value}) jitValue_init(v, v->type);
  JitValue a0;
  JitValue v0;
  const int32_t top = jitFrame_head(c->frame.object)->top;
  jitValue_init(&a0, kTypeObject);
  jitValue_init(&v0, kTypeObject);
  // The array lies two slots below the top, with the index between, and the value is on top. Both
  // are reloaded into registers for the fast test.
  vsVirtualFrame_loadSlot(c, &c->frame.object, top - 2, &a0);
  vsVirtualFrame_loadSlot(c, &c->frame.object, top, &v0);
  const uint32_t ra = scratch(c);
  const uint32_t rb = scratch(c);
  const uint32_t rc = scratch(c);
  ArmAssembler* a = asmOf(c);
  int32_t done = 0;
  ldr(c, rb, a0.low, kNearOffset);
  // A null value passes without a class test: EQ skips to done, and the value's near word is
  // loaded only under NE.
  compareImm(c, v0.low, 0);
  ldr(c, ra, v0.low, kNearOffset, ArmCond::NE);
  armAsm_branch(a, &done, false, ArmCond::EQ);
  // The array's class is followed to its element class at +44, which is compared with the two
  // subtype words of the value's class. The second compare runs only when the first misses, so NE
  // means neither matched and the slow path is taken.
  ldr(c, rb, rb, kClassOfNear);
  ldr(c, ra, ra, kClassOfNear);
  ldr(c, rb, rb, kElementClass);
  ldr(c, rc, ra, kSubtypeWord1);
  ldr(c, ra, ra, kSubtypeWord2);
  emit(c, armEnc_dataProcessing(ArmCond::AL, ArmOp::CMP, true, 0, rc, *armEnc_reg(rb)));
  emit(c, armEnc_dataProcessing(ArmCond::NE, ArmOp::CMP, true, 0, ra, *armEnc_reg(rb)));
  int32_t slow = 0;
  armAsm_branch(a, &slow, false, ArmCond::NE);
  for (uint32_t r : {ra, rb, rc}) jitReg_release(c, r);
  jitValue_release(c, &a0);
  jitValue_release(c, &v0);
  armAsm_bind(a, &done);
  // The slow path returns to done. The three values are then popped back from the frame in the
  // reverse of their push order.
  jitCompiler_queue(c, JitWorkData{kJitWorkStoreCheck, c->bci, 0, slow, done, 0, 0, 0, 0}, nullptr);
  jitFrame_pop(c, &c->frame.object, value);
  jitFrame_pop(c, &c->frame.object, index);
  jitFrame_pop(c, &c->frame.object, array);
}

}  // namespace

void jitCodeGen_loadElement(JitContext* c, JitValue* result, JitValue* array, JitValue* index, int32_t type) {
  if (!ok(c)) return;
  checkIndex(c, array, index);
  int32_t offset = 0;
  const int32_t formed = elementBase(c, array, index, type, &offset);
  // The base is the formed address when the index was in a register, else the array itself.
  loadInto(c, result, type, formed >= 0 ? static_cast<uint32_t>(formed) : array->low, offset, ArmCond::AL);
  if (formed >= 0) jitReg_release(c, static_cast<uint32_t>(formed));
  jitValue_release(c, array);
  jitValue_release(c, index);
}

void jitCodeGen_storeElement(JitContext* c, JitValue* value, JitValue* array, JitValue* index, int32_t type) {
  if (!ok(c)) return;
  // A non-constant index must be in a register, since checkIndex compares it and elementBase
  // scales it.
  if (index->where != kJitWhereConstant) jitValue_materialize(c, index);
  checkIndex(c, array, index);
  // A value known to be null skips the store check.
  if (isReference(type) && (value->flags & kJitValueNull) == 0) arrayStoreCheck(c, array, index, value);
  toRegisters(c, value);
  int32_t offset = 0;
  const int32_t formed = elementBase(c, array, index, type, &offset);
  storeAt(c, value, type, formed >= 0 ? static_cast<uint32_t>(formed) : array->low, offset, ArmCond::AL,
          false);
  if (formed >= 0) jitReg_release(c, static_cast<uint32_t>(formed));
  jitValue_release(c, array);
  jitValue_release(c, index);
}

void jitCodeGen_newInstance(JitContext* c, JitValue* result, const VmRef* cls) {
  if (!ok(c)) return;
  // A finalizable class's instance is registered for its finalizer: a
  // runtime call (r1 the class) instead of the allocation glue.
  const bool finalizable = (vsRef_as<ClassRecord>(*cls)->classInfo->accessFlags & kClassFinalizable) != 0;
  const uint32_t r = finalizable ? 1 : 0;
  jitReg_claim(c, r);
  // The frame is written back before the call so its values are in memory across the call.
  jitFrame_writeBackAll(c, &c->frame.object);
  armAsm_loadReference(asmOf(c), r, cls, ArmCond::AL);
  if (finalizable)
    jitCodeGen_callGlue(c, vsWord_fromPointer(reinterpret_cast<const void*>(&vsRuntime_newInstance)),
                        kTypeObject);
  else
    callGlue(c, kGlueNewInstance);
  jitReg_release(c, r);
  allocated(c, result);
}

namespace {

// r0 the class, r1 the length and (for primitive arrays) r2 the object's
// size in bytes, (size * length + 11) & ~3, computed as the length goes.
void arrayCall(JitContext* c, JitValue* result, JitValue* length, const VmRef* arrayClass,
               int32_t elementType, uint32_t glue) {
  for (uint32_t r : {0u, 1u, 2u}) jitReg_claim(c, r);
  jitFrame_writeBackAll(c, &c->frame.object);
  ArmAssembler* a = asmOf(c);
  const bool constant = length->where == kJitWhereConstant;
  if (constant)
    armAsm_loadConstant(a, 1, length->low, ArmCond::AL);
  else
    armAsm_movReg(a, 1, length->low, false, ArmCond::AL);
  if (elementType >= 0) {
    const uint32_t shift = log2Size(elementType);
    if (constant) {
      // A negative length is not folded: the glue raises its exception.
      const uint32_t bytes = (length->low << shift) + (shift < 2 ? 11u : 8u);
      armAsm_loadConstant(a, 2, shift < 2 ? bytes & ~3u : bytes, ArmCond::AL);
    } else if (shift == 0) {
      // The same sum is computed at run time from r1. For bytes it is ADD then BIC; for chars the
      // length is doubled first; for wider elements the length is shifted and 8 is added.
      jitCodeGen_dataImm(c, ArmOp::ADD, 2, 1, 11);
      jitCodeGen_dataImm(c, ArmOp::BIC, 2, 2, 3);
    } else if (shift == 1) {
      emit(c, armEnc_dataProcessing(ArmCond::AL, ArmOp::MOV, false, 2, 0,
                                    *armEnc_shiftImm(1, ArmShift::LSL, 1)));
      jitCodeGen_dataImm(c, ArmOp::ADD, 2, 2, 11);
      jitCodeGen_dataImm(c, ArmOp::BIC, 2, 2, 3);
    } else {
      emit(c, armEnc_dataProcessing(ArmCond::AL, ArmOp::MOV, false, 2, 0,
                                    *armEnc_shiftImm(1, ArmShift::LSL, shift)));
      jitCodeGen_dataImm(c, ArmOp::ADD, 2, 2, 8);
    }
  }
  jitValue_release(c, length);
  armAsm_loadReference(a, 0, arrayClass, ArmCond::AL);
  callGlue(c, glue);
  for (uint32_t r : {0u, 1u, 2u}) jitReg_release(c, r);
  // Only a positive constant length gives the result a known minimum length, which lets later
  // constant indexes below it skip their bounds checks.
  const bool known = constant && static_cast<int32_t>(length->low) > 0;
  const uint32_t count = length->low;
  allocated(c, result);
  if (known) {
    result->flags |= kJitValueMinLength;
    result->aux = count;
  }
}

}  // namespace

void jitCodeGen_newArray(JitContext* c, JitValue* result, JitValue* length, int32_t elementType) {
  if (!ok(c)) return;
  // The primitive array class comes from the roots by element type. The element type also selects
  // the size computation.
  arrayCall(c, result, length, &vsRoot(vsRoot_primitiveArray(elementType)), elementType, kGlueNewArray);
}

void jitCodeGen_newObjectArray(JitContext* c, JitValue* result, JitValue* length, const VmRef* arrayClass) {
  if (!ok(c)) return;
  // An object array passes -1 as its element type, so no size goes in r2.
  arrayCall(c, result, length, arrayClass, -1, kGlueNewObjectArray);
}

void jitCodeGen_multiNewArray(JitContext* c, int32_t dimensions) {
  if (!ok(c)) return;
  jitFrame_writeBackAll(c, &c->frame.object);
  // The frame top with the counts still on it, saved before the call.
  const int32_t countsTop = jitFrame_head(c->frame.object)->top;
  jitCodeGen_callGlueWord(c, runtimeWord(kRuntimeSlotMultiANewArray), kTypeObject);
  jitCodeGen_pushCallResult(c, dimensions, kTypeObject, true);
  // Unlike a Java callee, the runtime entry pops nothing: r6 still stands
  // for the last count until the next write-back moves it to the array.
  jitFrame_head(c->frame.object)->spTop = countsTop;
}

namespace {

void monitorCall(JitContext* c, JitValue* object, uint32_t glue) {
  jitReg_claim(c, 0);
  jitFrame_writeBackAll(c, &c->frame.object);
  // The object is passed as the call's single argument before the glue call.
  JitValue* args[] = {object};
  jitCodeGen_moveArguments(c, args, 1);
  jitValue_release(c, object);
  callGlue(c, glue);
  jitReg_release(c, 0);
}

// The fast subtype test of the object on top of the frame against the
// class: `yes` runs when it passes, `no` jumps to the slow path; a null
// object skips both to done.
void typeTest(JitContext* c, const VmRef* cls, int32_t kind, int32_t resultRegister) {
  armAsm_checkPoolDeadline(asmOf(c));
  JitValue object;
  JitValue target;
  jitValue_init(&object, kTypeObject);
  jitValue_init(&target, kTypeObject);
  // The object is read from the top slot without popping it. It stays on the frame for the slow
  // path and for instanceof's pop.
  vsVirtualFrame_loadSlot(c, &c->frame.object, jitFrame_head(c->frame.object)->top, &object);
  jitValue_materialize(c, &object);
  jitValue_setObject(c, &target, cls);
  const uint32_t ra = scratch(c);
  const uint32_t rb = scratch(c);
  ArmAssembler* a = asmOf(c);
  int32_t done = 0;
  // For instanceof, a null object writes 0 to the result register. Either way, EQ branches to done
  // with no class test.
  compareImm(c, object.low, 0);
  if (resultRegister >= 0)
    emit(c, armEnc_dataProcessing(ArmCond::EQ, ArmOp::MOV, false, static_cast<uint32_t>(resultRegister), 0,
                                  *armEnc_rotated(0)));
  ldr(c, rb, object.low, kNearOffset, ArmCond::NE);
  armAsm_branch(a, &done, false, ArmCond::EQ);
  ldr(c, rb, rb, kClassOfNear);
  // The two subtype words of the object's class are compared with the target class. EQ after
  // either compare is a fast pass and writes 1 for instanceof; NE goes to the slow path.
  ldr(c, ra, rb, kSubtypeWord1);
  ldr(c, rb, rb, kSubtypeWord2);
  emit(c, armEnc_dataProcessing(ArmCond::AL, ArmOp::CMP, true, 0, ra, *armEnc_reg(target.low)));
  emit(c, armEnc_dataProcessing(ArmCond::NE, ArmOp::CMP, true, 0, rb, *armEnc_reg(target.low)));
  if (resultRegister >= 0)
    emit(c, armEnc_dataProcessing(ArmCond::EQ, ArmOp::MOV, false, static_cast<uint32_t>(resultRegister), 0,
                                  *armEnc_rotated(1)));
  int32_t slow = 0;
  armAsm_branch(a, &slow, false, ArmCond::NE);
  jitReg_release(c, ra);
  jitReg_release(c, rb);
  jitValue_release(c, &object);
  jitValue_release(c, &target);
  armAsm_bind(a, &done);
  // The work item, of the caller's kind, gets the slow label, the done label to return to, and the
  // result register (-1 for checkcast).
  jitCompiler_queue(c, JitWorkData{kind, c->bci, 0, slow, done, 0, 0, resultRegister, 0}, nullptr);
}

}  // namespace

void jitCodeGen_monitorEnter(JitContext* c, JitValue* object) {
  if (!ok(c)) return;
  monitorCall(c, object, kGlueLockObject);
}

void jitCodeGen_monitorExit(JitContext* c, JitValue* object) {
  if (!ok(c)) return;
  monitorCall(c, object, kGlueUnlockObject);
}

void jitCodeGen_checkCast(JitContext* c, const VmRef* cls) {
  if (!ok(c)) return;
  typeTest(c, cls, kJitWorkCast, -1);
}

void jitCodeGen_instanceOf(JitContext* c, const VmRef* cls) {
  if (!ok(c)) return;
  // The result register is taken before the test, so the test's scratch registers differ from it.
  const uint32_t r = scratch(c);
  typeTest(c, cls, kJitWorkInstance, static_cast<int32_t>(r));
  JitValue object;
  jitValue_init(&object, kTypeObject);
  // The object left on the frame by the test is popped and replaced by the int result in r.
  jitFrame_pop(c, &c->frame.object, &object);
  jitValue_release(c, &object);
  JitValue result;
  jitValue_init(&result, kTypeInt);
  jitValue_setRegister(c, &result, kTypeInt, r);
  jitFrame_push(c, &c->frame.object, &result);
}
