// The bytecode decoder and the visitor base (see bytecode_closure.h).
#include "vm/core/bytecode/bytecode_closure.h"

#include <cstring>

#include "vm/core/interp/pool_strings.h"
#include "vm/core/model/basic_types.h"
#include "vm/core/model/bytecodes.h"
#include "vm/core/model/constant_pool.h"
#include "vm/core/model/handles.h"
#include "vm/core/model/method_access.h"
#include "vm/core/model/model_flags.h"
#include "vm/core/model/vm_globals.h"

// Saves the current head of the local root list before pushing the empty method handle that each
// visit later assigns into. The destructor restores this head, which drops the method handle and
// every handle pushed after it. So no handle opened after the closure may be used once the closure
// is gone.
vsBytecodeClosure::vsBytecodeClosure() : savedRoots(vsLocalRootList) {
  vsHandle_pushEmpty(&method);
}

// Restoring the saved head unlinks the method handle and anything else pushed since construction,
// in one step.
vsBytecodeClosure::~vsBytecodeClosure() { vsLocalRootList = savedRoots; }

// Every visitor hook defaults to doing nothing and returning 0, so a subclass overrides only the
// instructions it cares about. Whatever a hook returns is passed back through decode to the caller
// of visit.
int32_t vsBytecodeClosure::prolog() { return 0; }
int32_t vsBytecodeClosure::epilog() { return 0; }
int32_t vsBytecodeClosure::pushInt(int32_t) { return 0; }
int32_t vsBytecodeClosure::pushLong(uint32_t, uint32_t) { return 0; }
int32_t vsBytecodeClosure::pushFloat(uint32_t) { return 0; }
int32_t vsBytecodeClosure::pushDouble(uint32_t, uint32_t) { return 0; }
int32_t vsBytecodeClosure::pushObject(const VmRef*) { return 0; }
int32_t vsBytecodeClosure::loadLocal(int32_t, uint32_t) { return 0; }
int32_t vsBytecodeClosure::storeLocal(int32_t, uint32_t) { return 0; }
int32_t vsBytecodeClosure::incrementLocal(uint32_t, int32_t) { return 0; }
int32_t vsBytecodeClosure::arrayLength() { return 0; }
int32_t vsBytecodeClosure::loadArray(int32_t) { return 0; }
int32_t vsBytecodeClosure::storeArray(int32_t) { return 0; }
int32_t vsBytecodeClosure::nop() { return 0; }
int32_t vsBytecodeClosure::pop() { return 0; }
int32_t vsBytecodeClosure::pop2() { return 0; }
int32_t vsBytecodeClosure::dup() { return 0; }
int32_t vsBytecodeClosure::dup2() { return 0; }
int32_t vsBytecodeClosure::dupX1() { return 0; }
int32_t vsBytecodeClosure::dup2X1() { return 0; }
int32_t vsBytecodeClosure::dupX2() { return 0; }
int32_t vsBytecodeClosure::dup2X2() { return 0; }
int32_t vsBytecodeClosure::swap() { return 0; }
int32_t vsBytecodeClosure::negate(int32_t) { return 0; }
int32_t vsBytecodeClosure::booleanNot() { return 0; }
int32_t vsBytecodeClosure::binaryOp(int32_t, int32_t) { return 0; }
int32_t vsBytecodeClosure::convert(int32_t, int32_t) { return 0; }
int32_t vsBytecodeClosure::branchIf(int32_t, int32_t) { return 0; }
int32_t vsBytecodeClosure::branchIfIntCompare(int32_t, int32_t) { return 0; }
int32_t vsBytecodeClosure::branchIfRefCompare(int32_t, int32_t) { return 0; }
int32_t vsBytecodeClosure::compare(int32_t, int32_t) { return 0; }
int32_t vsBytecodeClosure::branchAlways(int32_t) { return 0; }
int32_t vsBytecodeClosure::returnValue(int32_t) { return 0; }
int32_t vsBytecodeClosure::tableSwitch(uint32_t, int32_t, int32_t, int32_t) { return 0; }
int32_t vsBytecodeClosure::lookupSwitch(uint32_t, int32_t, int32_t) { return 0; }
int32_t vsBytecodeClosure::getField(uint32_t) { return 0; }
int32_t vsBytecodeClosure::putField(uint32_t) { return 0; }
int32_t vsBytecodeClosure::getStatic(uint32_t) { return 0; }
int32_t vsBytecodeClosure::putStatic(uint32_t) { return 0; }
int32_t vsBytecodeClosure::invokeInterface(uint32_t, uint32_t) { return 0; }
int32_t vsBytecodeClosure::invokeSpecial(uint32_t) { return 0; }
int32_t vsBytecodeClosure::invokeStatic(uint32_t) { return 0; }
int32_t vsBytecodeClosure::invokeVirtual(uint32_t) { return 0; }
int32_t vsBytecodeClosure::invokeNative(int32_t, uint32_t) { return 0; }
int32_t vsBytecodeClosure::throwException() { return 0; }
int32_t vsBytecodeClosure::newObject(uint32_t) { return 0; }
int32_t vsBytecodeClosure::newArray(int32_t) { return 0; }
int32_t vsBytecodeClosure::newObjectArray(uint32_t) { return 0; }
int32_t vsBytecodeClosure::newMultiArray(uint32_t, uint32_t) { return 0; }
int32_t vsBytecodeClosure::checkCast(uint32_t) { return 0; }
int32_t vsBytecodeClosure::instanceOf(uint32_t) { return 0; }
int32_t vsBytecodeClosure::monitorEnter() { return 0; }
int32_t vsBytecodeClosure::monitorExit() { return 0; }
int32_t vsBytecodeClosure::fastInvokeVirtual(uint32_t) { return 0; }
int32_t vsBytecodeClosure::fastInvokeDirect(uint32_t) { return 0; }
int32_t vsBytecodeClosure::fastInvokeSuper(uint32_t) { return 0; }
int32_t vsBytecodeClosure::fastGetField(int32_t, uint32_t) { return 0; }
int32_t vsBytecodeClosure::fastPutField(int32_t, uint32_t) { return 0; }

// The fused aload_0 plus getfield form is visited as two calls: first a load of local 0 as an
// object, then, unless that left an exception pending, a field read. The field read's operand byte
// at bci + 1 counts words, so operand 3 gives byte offset 12. A subclass overriding loadLocal and
// fastGetField sees both calls, and the field read's result is returned.
int32_t vsBytecodeClosure::fastLoadThisGetField(int32_t type) {
  const int32_t result = loadLocal(kTypeObject, 0);
  if (vsException_isPending()) return result;
  const uint8_t operand = vsMethod_codeByteAt(vsRef_as<MethodRecord>(method.object), bci + 1);
  return fastGetField(type, 4u * operand);
}

int32_t vsBytecodeClosure::reserved() { return 0; }
int32_t vsBytecodeClosure::illegalInstruction() { return 0; }

namespace {

// Types by opcode order: the loads and stores, the array elements, the
// arithmetic block, the returns.
constexpr int32_t kLocalTypes[5] = {kTypeInt, kTypeLong, kTypeFloat, kTypeDouble, kTypeObject};
constexpr int32_t kElementTypes[8] = {kTypeInt,    kTypeLong, kTypeFloat, kTypeDouble,
                                      kTypeObject, kTypeByte, kTypeChar,  kTypeShort};
constexpr int32_t kArithmeticTypes[4] = {kTypeInt, kTypeLong, kTypeFloat, kTypeDouble};
constexpr int32_t kReturnTypes[6] = {kTypeInt, kTypeLong, kTypeFloat, kTypeDouble, kTypeObject, kTypeVoid};
// Conditions of ifeq .. ifle and of if_icmpeq .. if_icmple.
constexpr int32_t kConditions[6] = {2, 3, 4, 7, 6, 5};
// binaryOp numbers add, sub, mul, div and rem as 0 to 4 from the iadd block, and the shift and
// logic block continues from 5 in opcode order: shl 5, shr 6, ushr 7, and 8, or 9, xor 10.
constexpr int32_t kOpShl = 5;
// i2l .. i2s as (from, to).
constexpr int32_t kConversions[15][2] = {
    {kTypeInt, kTypeLong},   {kTypeInt, kTypeFloat},    {kTypeInt, kTypeDouble},
    {kTypeLong, kTypeInt},   {kTypeLong, kTypeFloat},   {kTypeLong, kTypeDouble},
    {kTypeFloat, kTypeInt},  {kTypeFloat, kTypeLong},   {kTypeFloat, kTypeDouble},
    {kTypeDouble, kTypeInt}, {kTypeDouble, kTypeLong},  {kTypeDouble, kTypeFloat},
    {kTypeInt, kTypeByte},   {kTypeInt, kTypeChar},     {kTypeInt, kTypeShort}};
// Fast field forms: put byte .. reference, get byte .. reference, char.
constexpr int32_t kFastFieldTypes[15] = {kTypeByte,   kTypeShort, kTypeInt,    kTypeLong,   kTypeFloat,
                                         kTypeDouble, kTypeObject, kTypeByte,  kTypeShort,  kTypeInt,
                                         kTypeLong,   kTypeFloat,  kTypeDouble, kTypeObject, kTypeChar};

// Ties each table's size to the opcode range that indexes it: five compare opcodes from lcmp to
// dcmpg, and fifteen entries each for the conversions and the fast field forms. A renumbered
// opcode then fails the build instead of indexing past a table.
static_assert(kOpDcmpg - kOpLcmp == 4 && kOpI2s - kOpI2l + 1 == 15);
static_assert(kOpGetfieldCharFast - kOpPutfieldByteFast + 1 == 15);

bool pending() { return vsException_isPending(); }

const MethodRecord* methodOf(const vsBytecodeClosure* c) { return vsRef_as<MethodRecord>(c->method.object); }

// Reads the operand through the big-endian 16-bit reader and sign-extends it, so bytes 0xff 0xfb
// give -5, a backward branch.
int32_t branchOffset16(const MethodRecord* m, uint32_t at) {
  return static_cast<int16_t>(vsMethod_codeU2At(m, at));
}

// The fast field operand is little-endian, unlike branch offsets and pool indexes: bytes 0x10 then
// 0x01 give 0x0110, which is 272.
uint32_t fieldOperand(const MethodRecord* m, uint32_t at) {
  return vsMethod_codeByteAt(m, at) | uint32_t{vsMethod_codeByteAt(m, at + 1)} << 8;
}

// The fast field operand counts bytes for 1- and 2-byte fields, words for
// the others.
uint32_t fieldByteOffset(int32_t type, uint32_t operand) {
  // A short field with operand 6 is at byte 6; an int field with operand 6 is at byte 24.
  return vsBasicType_byteSize(type) <= 2 ? operand : 4 * operand;
}

// Pushes the constant at a pool index. An index at or past count is an illegal instruction, and so
// is any tag other than int, float or one of the three string tags.
int32_t ldc(vsBytecodeClosure* c, uint32_t index) {
  const ConstantPool* pool = vsMethod_constantPool(methodOf(c));
  if (index >= pool->count) return c->illegalInstruction();
  const uint8_t tag = vsConstantPool_tagAt(pool, index);
  const VmWord entry = pool->entries[index];
  switch (tag) {
    case kTagInt: return c->pushInt(static_cast<int32_t>(entry));
    case kTagFloat: return c->pushFloat(entry);
    case kTagResolvedString:
    case kTagUnresolvedString:
    case kTagClassFileString: {
      VmHandle string;
      // A resolved string pushes its pool entry as it is. When the closure does not resolve
      // strings, an unresolved or class-file string pushes 0 instead, so such a visitor never
      // triggers resolution or interning.
      if (tag == kTagResolvedString || !c->resolvesStrings) {
        vsHandle_push(&string, tag == kTagResolvedString ? entry : 0);
      } else {
        // The resolve and intern calls take the pool by handle. This one is closed before the
        // result's handle is pushed, so pushes and closes stay in stack order.
        VmHandle poolHandle;
        vsHandle_push(&poolHandle, vsRef_of(pool));
        const VmRef s = tag == kTagUnresolvedString ? vsConstantPool_resolveString(&poolHandle.object, index)
                                                    : vsConstantPool_internStringAt(&poolHandle.object, index);
        vsHandle_close(&poolHandle);
        // If resolving or interning left an exception pending, nothing is pushed, no hook runs,
        // and 0 is returned; the caller sees the pending exception.
        if (pending()) return 0;
        vsHandle_push(&string, s);
      }
      // The value reaches pushObject through a handle, which is closed only after the hook
      // returns.
      const int32_t result = c->pushObject(&string.object);
      vsHandle_close(&string);
      return result;
    }
    default: return c->illegalInstruction();
  }
}

// A long or double spans two pool slots, so index + 1 must also be below count. Both words go to
// the hook in pool order.
int32_t ldc2(vsBytecodeClosure* c, uint32_t index) {
  const ConstantPool* pool = vsMethod_constantPool(methodOf(c));
  if (index + 1 >= pool->count) return c->illegalInstruction();
  const uint8_t tag = vsConstantPool_tagAt(pool, index);
  if (tag == kTagLong) return c->pushLong(pool->entries[index], pool->entries[index + 1]);
  if (tag == kTagDouble) return c->pushDouble(pool->entries[index], pool->entries[index + 1]);
  return c->illegalInstruction();
}

// Layout is the wide opcode at bci, the modified opcode at bci + 1, and a 16-bit local index at
// bci + 2. For iinc a signed 16-bit increment follows at bci + 4, so bytes 0xff 0xfe add -2. Any
// other modified opcode is illegal.
int32_t wide(vsBytecodeClosure* c, const MethodRecord* m, uint32_t bci) {
  const uint8_t op = vsMethod_codeByteAt(m, bci + 1);
  const uint32_t index = vsMethod_codeU2At(m, bci + 2);
  if (op >= kOpIload && op <= kOpAload) return c->loadLocal(kLocalTypes[op - kOpIload], index);
  if (op >= kOpIstore && op <= kOpAstore) return c->storeLocal(kLocalTypes[op - kOpIstore], index);
  if (op == kOpIinc) return c->incrementLocal(index, static_cast<int16_t>(vsMethod_codeU2At(m, bci + 4)));
  return c->illegalInstruction();
}

// One instruction whose bytes lie inside the code.
int32_t decode(vsBytecodeClosure* c, uint32_t bci) {
  const MethodRecord* m = methodOf(c);
  const uint8_t op = vsMethod_codeByteAt(m, bci);
  const uint8_t byte1 = vsMethod_codeByteAt(m, bci + 1);
  // Switch operands start at the first multiple of 4 after the opcode byte: bci 2 or 3 gives 4,
  // bci 4 gives 8, bci 36 gives 40.
  const uint32_t table = (bci + 4) & ~uint32_t{3};
  // iconst_m1 sits directly before iconst_0, so the difference runs from -1 to 5.
  if (op >= kOpIconstM1 && op <= kOpIconst5) return c->pushInt(op - kOpIconst0);
  // The twenty short-form loads come in groups of four per type. lload_2 is 6 past iload_0, which
  // gives type index 1 (long) and slot 2. Stores follow the same scheme.
  if (op >= kOpIload0 && op <= kOpAload3) return c->loadLocal(kLocalTypes[(op - kOpIload0) / 4], (op - kOpIload0) % 4);
  if (op >= kOpIstore0 && op <= kOpAstore3)
    return c->storeLocal(kLocalTypes[(op - kOpIstore0) / 4], (op - kOpIstore0) % 4);
  if (op >= kOpIload && op <= kOpAload) return c->loadLocal(kLocalTypes[op - kOpIload], byte1);
  if (op >= kOpIstore && op <= kOpAstore) return c->storeLocal(kLocalTypes[op - kOpIstore], byte1);
  if (op >= kOpIaload && op <= kOpSaload) return c->loadArray(kElementTypes[op - kOpIaload]);
  if (op >= kOpIastore && op <= kOpSastore) return c->storeArray(kElementTypes[op - kOpIastore]);
  // In the arithmetic block the type changes fastest. lsub is 5 past iadd, so the type is long and
  // the operation is 1.
  if (op >= kOpIadd && op <= kOpDrem) return c->binaryOp(kArithmeticTypes[(op - kOpIadd) % 4], (op - kOpIadd) / 4);
  if (op >= kOpIneg && op <= kOpDneg) return c->negate(kArithmeticTypes[op - kOpIneg]);
  // Shifts and logic ops alternate int and long. lushr is 5 past ishl, so it is long with
  // operation 5 + 2 = 7.
  if (op >= kOpIshl && op <= kOpLxor)
    return c->binaryOp((op - kOpIshl) % 2 == 0 ? kTypeInt : kTypeLong, kOpShl + (op - kOpIshl) / 2);
  if (op >= kOpI2l && op <= kOpI2s) return c->convert(kConversions[op - kOpI2l][0], kConversions[op - kOpI2l][1]);
  // Branch offsets are relative to the branch's own bci. The hook gets the absolute target
  // computed by vsBytecodes_target.
  if (op >= kOpIfeq && op <= kOpIfle) return c->branchIf(kConditions[op - kOpIfeq], vsBytecodes_target(bci, branchOffset16(m, bci + 1)));
  if (op >= kOpIfIcmpeq && op <= kOpIfIcmple)
    return c->branchIfIntCompare(kConditions[op - kOpIfIcmpeq], vsBytecodes_target(bci, branchOffset16(m, bci + 1)));
  if (op >= kOpIreturn && op <= kOpReturn) return c->returnValue(kReturnTypes[op - kOpIreturn]);
  // Put forms index kFastFieldTypes from its start. Get forms also subtract kOpPutfieldByteFast,
  // which relies on the get opcodes following the seven put opcodes directly, so byte get lands at
  // index 7 and the char form at 14.
  if (op >= kOpPutfieldByteFast && op <= kOpPutfieldRefFast) {
    const int32_t type = kFastFieldTypes[op - kOpPutfieldByteFast];
    return c->fastPutField(type, fieldByteOffset(type, fieldOperand(m, bci + 1)));
  }
  if (op >= kOpGetfieldByteFast && op <= kOpGetfieldCharFast) {
    const int32_t type = kFastFieldTypes[op - kOpPutfieldByteFast];
    return c->fastGetField(type, fieldByteOffset(type, fieldOperand(m, bci + 1)));
  }
  // Read once for every remaining case that takes a 16-bit big-endian operand, such as a pool
  // index. Cases with a one-byte operand use byte1 instead.
  const uint32_t index = vsMethod_codeU2At(m, bci + 1);
  switch (op) {
    case kOpNop: return c->nop();
    case kOpAconstNull: {
      VmHandle null;
      vsHandle_pushEmpty(&null);
      const int32_t result = c->pushObject(&null.object);
      vsHandle_close(&null);
      return result;
    }
    case kOpLconst0:
    // pushLong and pushDouble take the low word first, then the high word. So lconst_1 is (1, 0)
    // and dconst_1 is (0, 0x3ff00000), the high half of IEEE 754 double 1.0.
    case kOpLconst1: return c->pushLong(op - kOpLconst0, 0);
    case kOpFconst0: return c->pushFloat(0);
    // Floats are passed as raw IEEE 754 bit patterns: 0x3f800000 is 1.0f and 0x40000000 is 2.0f.
    case kOpFconst1: return c->pushFloat(0x3f800000);
    case kOpFconst2: return c->pushFloat(0x40000000);
    case kOpDconst0: return c->pushDouble(0, 0);
    case kOpDconst1: return c->pushDouble(0, 0x3ff00000);
    case kOpBipush:
    // The byte is sign-extended, so 0xff pushes -1. The IntArith variant is visited only as its
    // push.
    case kOpBipushIntArith: return c->pushInt(static_cast<int8_t>(byte1));
    case kOpSipush:
    case kOpSipushIntArith: return c->pushInt(static_cast<int16_t>(index));
    case kOpLdc:
    case kOpLdcFast: return ldc(c, byte1);
    case kOpLdcW:
    case kOpLdcWFast: return ldc(c, index);
    case kOpLdc2W:
    case kOpLdc2WFast: return ldc2(c, index);
    case kOpPop: return c->pop();
    case kOpPop2: return c->pop2();
    case kOpDup: return c->dup();
    case kOpDupX1: return c->dupX1();
    case kOpDupX2: return c->dupX2();
    case kOpDup2: return c->dup2();
    case kOpDup2X1: return c->dup2X1();
    case kOpDup2X2: return c->dup2X2();
    case kOpSwap: return c->swap();
    case kOpIinc: return c->incrementLocal(byte1, static_cast<int8_t>(vsMethod_codeByteAt(m, bci + 2)));
    // The second argument is a code shared by lcmp, by the fcmpl/dcmpl pair (4) and by the
    // fcmpg/dcmpg pair (6). Within a pair only the type differs.
    case kOpLcmp: return c->compare(kTypeLong, 2);
    case kOpFcmpl: return c->compare(kTypeFloat, 4);
    case kOpFcmpg: return c->compare(kTypeFloat, 6);
    case kOpDcmpl: return c->compare(kTypeDouble, 4);
    case kOpDcmpg: return c->compare(kTypeDouble, 6);
    case kOpIfAcmpeq: return c->branchIfRefCompare(2, vsBytecodes_target(bci, branchOffset16(m, bci + 1)));
    case kOpIfAcmpne: return c->branchIfRefCompare(3, vsBytecodes_target(bci, branchOffset16(m, bci + 1)));
    case kOpIfnull: return c->branchIf(0, vsBytecodes_target(bci, branchOffset16(m, bci + 1)));
    case kOpIfnonnull: return c->branchIf(1, vsBytecodes_target(bci, branchOffset16(m, bci + 1)));
    case kOpGoto: return c->branchAlways(vsBytecodes_target(bci, branchOffset16(m, bci + 1)));
    // goto_w carries a 32-bit big-endian offset, read with the big-endian reader.
    case kOpGotoW: return c->branchAlways(vsBytecodes_target(bci, vsMethod_codeBigEndianIntAt(m, bci + 1)));
    // The hook gets where the operands start, the absolute default target, and low and high; the
    // jump table is left for it to read from table. lookupswitch instead passes the default target
    // and the pair count. Both read their words with the machine-order reader, not the big-endian
    // one used for goto_w.
    case kOpTableswitch:
      return c->tableSwitch(table, vsBytecodes_target(bci, vsMethod_codeIntAt(m, table)), vsMethod_codeIntAt(m, table + 4),
                            vsMethod_codeIntAt(m, table + 8));
    case kOpLookupswitch:
      return c->lookupSwitch(table, vsBytecodes_target(bci, vsMethod_codeIntAt(m, table)), vsMethod_codeIntAt(m, table + 4));
    case kOpGetstatic:
    case kOpGetstaticFast:
    case kOpGetstatic2Fast: return c->getStatic(index);
    case kOpPutstatic:
    case kOpPutstaticFast:
    case kOpPutstatic2Fast:
    case kOpPutstaticRefFast: return c->putStatic(index);
    case kOpGetfield: return c->getField(index);
    case kOpPutfield: return c->putField(index);
    case kOpInvokevirtual: return c->invokeVirtual(index);
    case kOpInvokespecial: return c->invokeSpecial(index);
    case kOpInvokestatic:
    case kOpInvokestaticFast: return c->invokeStatic(index);
    case kOpInvokeinterface:
    // The count byte sits at bci + 3, after the 16-bit index; multianewarray keeps its dimension
    // byte in the same place.
    case kOpInvokeinterfaceFast: return c->invokeInterface(index, vsMethod_codeByteAt(m, bci + 3));
    case kOpNew:
    case kOpNewFast: return c->newObject(index);
    case kOpNewarray: return c->newArray(byte1);
    case kOpAnewarray:
    case kOpAnewarrayFast: return c->newObjectArray(index);
    case kOpArraylength: return c->arrayLength();
    case kOpAthrow: return c->throwException();
    case kOpCheckcast:
    case kOpCheckcastFast: return c->checkCast(index);
    case kOpInstanceof:
    case kOpInstanceofFast: return c->instanceOf(index);
    case kOpMonitorenter: return c->monitorEnter();
    case kOpMonitorexit: return c->monitorExit();
    case kOpWide: return wide(c, m, bci);
    case kOpMultianewarray: return c->newMultiArray(index, vsMethod_codeByteAt(m, bci + 3));
    case kOpInvokevirtualFast: return c->fastInvokeVirtual(index);
    case kOpInvokedirectFast: return c->fastInvokeDirect(index);
    case kOpInvokesuperFast: return c->fastInvokeSuper(index);
    // These forms carry a one-byte word operand, so byte1 of 5 means byte offset 20.
    case kOpGetfieldWord1IntFast: return c->fastGetField(kTypeInt, 4u * byte1);
    case kOpGetfieldWord1RefFast: return c->fastGetField(kTypeObject, 4u * byte1);
    case kOpAload0GetfieldWord1RefFast: return c->fastLoadThisGetField(kTypeObject);
    case kOpAload0GetfieldWord1IntFast: return c->fastLoadThisGetField(kTypeInt);
    case kOpInot: return c->booleanNot();
    // The fused loads stand for their load, the fused pushes for their push;
    // what follows them stays in place.
    case kOpAloadGetfield:
    case kOpAloadDaloadUpdate: return c->loadLocal(kLocalTypes[kOpAload - kOpIload], byte1);
    case kOpIloadArrayLoad:
    case kOpIloadOffsetArrayLoad:
    case kOpIloadIntArith:
    case kOpIloadLengthBranch:
    case kOpIloadCompareBranch: return c->loadLocal(kLocalTypes[0], byte1);
    case kOpDloadArith: return c->loadLocal(kLocalTypes[kOpDload - kOpIload], byte1);
    // The native function word is copied from bytes 4 to 7 of the method's code, whatever the bci;
    // memcpy avoids an unaligned load. byte1 is the result type, so the stub is visited as the
    // call followed by a return of that type. The return is skipped if the call left an exception
    // pending.
    case kOpInvokeNative: {
      uint32_t function;
      std::memcpy(&function, m->code + 4, 4);
      const int32_t result = c->invokeNative(byte1, function);
      if (pending()) return result;
      return c->returnValue(byte1);
    }
    default: return c->illegalInstruction();  // jsr, ret, jsr_w, 186, 202, 251 .. 255
  }
}

// The length of the instruction at bci when it lies inside the code, else 0.
uint32_t lengthInside(const VmRef* method, uint32_t bci) {
  // Returns 0 when bci is past the end, when the length is non-positive or disallowed, or when the
  // instruction runs past codeLength. For example, with codeLength 3, a sipush at bci 1 would end
  // at 4 > 3 and yields 0.
  const MethodRecord* m = vsRef_as<MethodRecord>(*method);
  if (bci >= m->codeLength) return 0;
  const int32_t length = vsBytecodes_lengthAt(method, bci);
  if (length <= 0 || length == kLengthNotAllowed || bci + static_cast<uint32_t>(length) > m->codeLength) return 0;
  return static_cast<uint32_t>(length);
}

}  // namespace

// The method handle and bci are set first so every hook can read them. prolog, the instruction
// hook and epilog then run in turn; a pending exception after any step returns that step's result
// and skips the rest. Otherwise the instruction hook's result is dropped and epilog's is returned.
int32_t vsBytecodes_visit(const VmRef* method, uint32_t bci, vsBytecodeClosure* closure) {
  vsHandle_assign(&closure->method.object, method);
  closure->bci = bci;
  int32_t result = closure->prolog();
  if (pending()) return result;
  result = lengthInside(&closure->method.object, bci) == 0 ? closure->illegalInstruction() : decode(closure, bci);
  if (pending()) return result;
  return closure->epilog();
}

// Visits each instruction starting in [from, to), stepping by its length. An unreadable
// instruction, or one running past to, ends the walk with illegalInstruction at its bci. The
// method and bci are set beforehand because visit is not called for it. Returns the last visit's
// result, or 0 if from >= to.
int32_t vsBytecodes_iterate(const VmRef* method, uint32_t from, uint32_t to, vsBytecodeClosure* closure) {
  int32_t result = 0;
  uint32_t bci = from;
  while (bci < to) {
    const uint32_t length = lengthInside(method, bci);
    if (length == 0 || length > to - bci) {
      vsHandle_assign(&closure->method.object, method);
      closure->bci = bci;
      return closure->illegalInstruction();
    }
    result = vsBytecodes_visit(method, bci, closure);
    if (pending()) return result;
    bci += length;
  }
  return result;
}
