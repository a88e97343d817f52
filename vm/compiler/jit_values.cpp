// Compiler values (see jit_values.h).
#include "vm/compiler/jit_values.h"

#include <cstring>

#include "vm/compiler/jit_registers.h"
#include "vm/core/memory/java_heap.h"
#include "vm/core/model/basic_types.h"
#include "vm/core/model/class_access.h"
#include "vm/core/model/model_flags.h"
#include "vm/core/model/vm_globals.h"

namespace {

bool isPairType(int32_t type) { return type == kTypeLong || type == kTypeDouble; }

void setConstant(JitContext* c, JitValue* v, int32_t type, uint32_t low, uint32_t high) {
  // The old registers are released first, and flags and aux are cleared, so a non-null, String or
  // minimum-length fact about the old value does not carry over to the constant.
  jitValue_release(c, v);
  v->type = static_cast<uint8_t>(type);
  v->where = kJitWhereConstant;
  v->flags = 0;
  v->aux = 0;
  v->low = low;
  v->high = high;
}

// A fresh register (the compilation fails when none is left: then r0
// stands in, and nothing emitted afterwards counts).
uint32_t fresh(JitContext* c) {
  // Standing in with r0 keeps callers from handling -1; after a failed allocation the context is
  // no longer ok, so nothing emitted with it is used.
  const int32_t r = jitReg_allocate(c);
  return r >= 0 ? static_cast<uint32_t>(r) : 0;
}

void emitMove(JitContext* c, uint32_t to, uint32_t from) {
  armAsm_movReg(&c->assembler, to, from, false, ArmCond::AL);
}

}  // namespace

void jitValue_init(JitValue* v, int32_t type) {
  *v = JitValue{static_cast<uint8_t>(type), kJitWhereNowhere, 0, 0, 0, 0, kJitNoRegister};
}

bool jitValue_isPair(const JitValue* v) { return isPairType(v->type); }

void jitValue_setInt(JitContext* c, JitValue* v, int32_t value) {
  setConstant(c, v, kTypeInt, static_cast<uint32_t>(value), 0);
}

void jitValue_setFloat(JitContext* c, JitValue* v, uint32_t bits) { setConstant(c, v, kTypeFloat, bits, 0); }

void jitValue_setLong(JitContext* c, JitValue* v, int64_t value) {
  const auto bits = static_cast<uint64_t>(value);
  setConstant(c, v, kTypeLong, static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32));
}

void jitValue_setDouble(JitContext* c, JitValue* v, uint64_t bits) {
  setConstant(c, v, kTypeDouble, static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32));
}

void jitValue_setWord(JitContext* c, JitValue* v, int32_t type, uint32_t word) {
  setConstant(c, v, type, word, 0);
}

void jitValue_setPair(JitContext* c, JitValue* v, int32_t type, uint32_t low, uint32_t high) {
  setConstant(c, v, type, low, high);
}

void jitValue_setRegister(JitContext* c, JitValue* v, int32_t type, uint32_t r) {
  // Releasing sets where to nowhere; the caller's reference to r passes to the value, so no new
  // reference is added here.
  jitValue_release(c, v);
  v->type = static_cast<uint8_t>(type);
  v->where = kJitWhereRegister;
  v->flags = 0;
  v->aux = 0;
  v->low = r;
  v->high = kJitNoRegister;
}

void jitValue_setRegisterPair(JitContext* c, JitValue* v, int32_t type, uint32_t low, uint32_t high) {
  // setRegister has already set high to kJitNoRegister, and the second register overwrites it
  // here.
  jitValue_setRegister(c, v, type, low);
  v->high = high;
}

void jitValue_setObject(JitContext* c, JitValue* v, const VmRef* object) {
  // Null needs no register: it is the constant 0, and it never moves.
  if (*object == 0) {
    setConstant(c, v, kTypeObject, 0, 0);
    v->flags = kJitValueNull | kJitValueFixed;
    return;
  }
  const uint32_t r = fresh(c);
  armAsm_loadReference(&c->assembler, r, object, ArmCond::AL);
  jitValue_setRegister(c, v, kTypeObject, r);
  uint8_t flags = kJitValueNonNull;
  // A reference below heapLow or at or above heapHigh is fixed and needs no barrier.
  if (*object < vsVmGlobals.heapLow || *object >= vsVmGlobals.heapHigh) flags |= kJitValueFixed;
  if (vsObject_isString(object)) flags |= kJitValueString;
  v->flags = flags;
}

void jitValue_materialize(JitContext* c, JitValue* v) {
  // A value already in registers keeps them, with no move and no new references.
  if (v->where == kJitWhereRegister) return;
  const bool constant = v->where == kJitWhereConstant;
  const uint32_t low = fresh(c);
  // Both registers are allocated before either load, so the high register never reuses the low
  // one.
  const uint32_t high = isPairType(v->type) ? fresh(c) : kJitNoRegister;
  // Only a constant is loaded; a value that was nowhere receives registers with nothing placed in
  // them.
  if (constant) {
    armAsm_loadConstant(&c->assembler, low, v->low, ArmCond::AL);
    if (high != kJitNoRegister) armAsm_loadConstant(&c->assembler, high, v->high, ArmCond::AL);
  }
  v->where = kJitWhereRegister;
  v->low = low;
  v->high = high;
}

void jitValue_copy(JitContext* c, const JitValue* src, JitValue* dst) {
  // If dst were released first when it is src, the references src is about to share would be
  // dropped.
  if (src == dst) return;
  jitValue_release(c, dst);
  *dst = *src;
  // A constant copy takes no references; a register copy adds one reference per register, so src
  // and dst must each be released.
  if (src->where != kJitWhereRegister) return;
  jitReg_addRef(c, src->low);
  if (isPairType(src->type)) jitReg_addRef(c, src->high);
}

void jitValue_copyToFresh(JitContext* c, JitValue* v) {
  if (v->where != kJitWhereRegister) return;
  // The new registers are taken while the old ones still hold references, so they always differ
  // from the old ones and each MOV reads an intact source.
  const uint32_t low = fresh(c);
  const uint32_t high = isPairType(v->type) ? fresh(c) : kJitNoRegister;
  emitMove(c, low, v->low);
  if (high != kJitNoRegister) emitMove(c, high, v->high);
  jitReg_release(c, v->low);
  if (isPairType(v->type)) jitReg_release(c, v->high);
  v->low = low;
  v->high = high;
}

void jitValue_release(JitContext* c, JitValue* v) {
  if (v->where == kJitWhereRegister) {
    jitReg_release(c, v->low);
    if (isPairType(v->type)) jitReg_release(c, v->high);
  }
  // After a release the value is nowhere, so a second release drops nothing.
  v->where = kJitWhereNowhere;
}

bool jitValue_foldStaticField(JitContext* c, JitValue* v, const ClassRecord* holder, const FieldEntry* field,
                              int32_t type) {
  constexpr uint16_t kFinalStatic = kFieldFinal | kFieldStatic;
  // The field must carry both the final and the static bits; either bit alone is not enough.
  if ((field->accessFlags & kFinalStatic) != kFinalStatic || !vsClass_isInitialized(holder)) return false;
  const uint8_t* at = reinterpret_cast<const uint8_t*>(holder) + field->offset;
  // Reading through memcpy makes no assumption about the alignment of the field's bytes; the
  // result has the type of the sample.
  auto read = [at](auto sample) {
    decltype(sample) value;
    std::memcpy(&value, at, sizeof value);
    return value;
  };
  switch (type) {
    case kTypeBoolean:
      // Boolean and char are zero-extended: a char 0xFFFF becomes the int 65535, while the byte
      // 0xFF below becomes -1.
      jitValue_setWord(c, v, kTypeInt, read(uint8_t{}));
      return true;
    case kTypeChar:
      jitValue_setWord(c, v, kTypeInt, read(uint16_t{}));
      return true;
    case kTypeByte:
      jitValue_setInt(c, v, read(int8_t{}));
      return true;
    case kTypeShort:
      jitValue_setInt(c, v, read(int16_t{}));
      return true;
    case kTypeInt:
      jitValue_setInt(c, v, read(int32_t{}));
      return true;
    case kTypeFloat:
      jitValue_setFloat(c, v, read(uint32_t{}));
      return true;
    case kTypeLong:
      jitValue_setLong(c, v, read(int64_t{}));
      return true;
    case kTypeDouble:
      jitValue_setDouble(c, v, read(uint64_t{}));
      return true;
    case kTypeObject:
    case kTypeArray: {
      const VmRef ref = read(VmRef{});
      // Only references from youngStart up to heapHigh are refused, since they may move; older
      // references and those outside the heap are folded.
      if (ref >= vsJavaHeap.youngStart && ref < vsVmGlobals.heapHigh) return false;
      VmHandle object;
      // The handle keeps the reference visible to the collector while setObject loads it.
      vsHandle_push(&object, ref);
      jitValue_setObject(c, v, &object.object);
      vsHandle_close(&object);
      return true;
    }
    default:
      // For any other type the answer is false and v is left as it was.
      return false;
  }
}
