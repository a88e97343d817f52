// The compile visitor (see compile_visitor.h).
#include "vm/compiler/compile_visitor.h"

#include <cstring>

#include "vm/compiler/jit_arith.h"
#include "vm/compiler/jit_branches.h"
#include "vm/compiler/jit_codegen.h"
#include "vm/compiler/jit_compiler.h"
#include "vm/compiler/jit_frame.h"
#include "vm/compiler/jit_memory.h"
#include "vm/core/bytecode/bci_tables.h"
#include "vm/core/interp/exception_dispatch.h"
#include "vm/core/interp/exceptions.h"
#include "vm/core/interp/method_helpers.h"
#include "vm/core/interp/pool_resolution.h"
#include "vm/core/model/basic_types.h"
#include "vm/core/model/bytecodes.h"
#include "vm/core/model/class_access.h"
#include "vm/core/model/constant_pool.h"
#include "vm/core/model/handles.h"
#include "vm/core/model/method_access.h"
#include "vm/core/model/model_flags.h"
#include "vm/core/model/signatures.h"
#include "vm/core/model/symbols.h"
#include "vm/core/model/well_known_symbols.h"

namespace {

// illegalInstruction passes this value to notYet, which stores it as missingSlot.
constexpr int32_t kSlotIllegal = 60;

// This relies on the opcodes from ireturn through return being numbered contiguously.
bool isReturn(uint8_t op) { return op >= kOpIreturn && op <= kOpReturn; }

// Long and double values occupy two operand-stack words; every other type occupies one.
int32_t wordsOf(int32_t type) { return type == kTypeLong || type == kTypeDouble ? 2 : 1; }

int32_t resultTypeOf(const MethodRecord* m) { return vsSignature_basicType(vsMethod_signature(m), false); }

bool nameIs(VmRef symbol, const char* text) {
  // The symbol is compared against the string's bytes without its terminator.
  return vsSymbol_equalsBytes(vsRef_as<VmSymbol>(symbol), reinterpret_cast<const uint8_t*>(text),
                              static_cast<uint32_t>(std::strlen(text)));
}

// inlineMath tests this marker first and routes it to the unary abs path; min and max pass their
// kJitMin and kJitMax codes through as binary operations.
constexpr int32_t kInlineAbs = 100;

// A static method of the system math class compiled in line: abs of any
// type, min and max of int and long; -1 for any other.
int32_t inlineMathOp(const MethodRecord* m, const ClassRecord* holder) {
  // Instance methods, and methods of any class other than the well-known math class, are never
  // inlined here.
  if ((m->accessFlags & kMethodStatic) == 0 ||
      vsRef_of(vsClass_name(holder)) != vsWellKnown_symbol(kSymJavaLangMath))
    return -1;
  const int32_t type = resultTypeOf(m);
  const VmRef name = vsMethod_name(m);
  // abs is accepted only when its parameter words match its result width, that is, one argument of
  // the result's type. Example: long abs(long) takes 2 words.
  if (nameIs(name, "abs") && m->parameterWords == (type == kTypeLong || type == kTypeDouble ? 2 : 1))
    return kInlineAbs;
  // min and max are inlined only for int and long; the float and double versions stay calls.
  if (type != kTypeInt && type != kTypeLong) return -1;
  if (nameIs(name, "min")) return kJitMin;
  if (nameIs(name, "max")) return kJitMax;
  return -1;
}

}  // namespace

CompileVisitor::CompileVisitor(JitContext* compilation) : c(compilation) {}

bool CompileVisitor::compileOne() {
  const auto at = static_cast<uint32_t>(c->bci);
  const MethodRecord* m = vsRef_as<MethodRecord>(c->method.object);
  const int32_t length = vsBytecodes_lengthAt(&c->method.object, at);
  // Fall-through is decided before the visit, so a visit method that sets nextBci to -1 ends the
  // run: returns, throws, deoptimization, failure and jumps.
  const bool falls = length > 0 && length != kLengthNotAllowed && vsBytecodes_canFallThrough(m->code[at]);
  c->nextBci = falls ? static_cast<int32_t>(at) + length : -1;
  vsBytecodes_visit(&c->method.object, at, this);
  // A pending exception (such as the buffer running out in prolog) or a failed context stops
  // compilation.
  if (vsException_isPending() || !jitContext_ok(c)) return false;
  c->bci = c->nextBci;
  // The result is true only when a next instruction exists inside the code, so the caller keeps
  // looping until it gets false.
  return c->nextBci >= 0 &&
         c->nextBci < static_cast<int32_t>(vsRef_as<MethodRecord>(c->method.object)->codeLength);
}

void CompileVisitor::pushValue(JitValue* value) { jitFrame_push(c, &c->frame.object, value); }

void CompileVisitor::popValue(JitValue* value) { jitFrame_pop(c, &c->frame.object, value); }

// Before every instruction: room in the buffer, and the handlers of the
// try ranges that start here queued with the frame they begin with.
int32_t CompileVisitor::prolog() {
  // Fewer than 8 free bytes (two ARM words) raises OutOfMemoryError, which compileOne then sees as
  // a pending exception.
  if (armAsm_freeSpace(&c->assembler) < 8) {
    vsException_throwOutOfMemoryError();
    return 0;
  }
  const MethodRecord* m = vsRef_as<MethodRecord>(method.object);
  // r2Words is reset to -1 before every instruction that is not a return.
  if (!isReturn(m->code[bci])) c->r2Words = -1;
  const ShortArray* table = vsRef_as<ShortArray>(vsMethod_exceptionTable(m));
  if (table == nullptr) return 0;
  // Each exception-table entry is four shorts; index 0 is the range start and index 2 is the
  // handler. The table is walked from its last entry to its first.
  for (int32_t i = table->length / 4 - 1; i >= 0; --i) {
    table = vsRef_as<ShortArray>(vsMethod_exceptionTable(vsRef_as<MethodRecord>(method.object)));
    const auto start = static_cast<uint16_t>(table->elements[4 * i]);
    const auto handler = static_cast<uint16_t>(table->elements[4 * i + 2]);
    int8_t* flags = vsRef_as<ByteArray>(c->bciFlags.object)->elements;
    // Bit 0 of the bci flags marks a start whose handlers are already queued, so a start reached
    // again by another run does not queue them twice.
    if (start != bci || (flags[start] & 1) != 0) continue;
    flags[start] |= 1;
    VmHandle entry;
    // The handler's entry frame is derived from the current frame, so it has the locals as they
    // stand at the start of the try range.
    vsHandle_push(&entry,
                  jitFrame_forHandler(&c->frame.object, &method.object, handler, c->receiverKept != 0));
    // If no frame can be made, queuing stops and any remaining entries for this start are left
    // unqueued.
    if (entry.object == 0) {
      vsHandle_close(&entry);
      return 0;
    }
    // Each handler becomes a run work item that starts at the handler bci with the frame made
    // above.
    jitCompiler_queue(c, JitWorkData{kJitWorkRun, handler, kJitRunEntryFirst, 0, 0, 0, 0, 0, 0},
                      &entry.object);
    vsHandle_close(&entry);
  }
  return 0;
}

int32_t CompileVisitor::pushConstant(int32_t type, uint32_t low, uint32_t high) {
  JitValue v;
  jitValue_init(&v, type);
  // Constants carry two words; int and float leave the high word 0.
  jitValue_setPair(c, &v, type, low, high);
  pushValue(&v);
  return 0;
}

int32_t CompileVisitor::pushInt(int32_t value) {
  return pushConstant(kTypeInt, static_cast<uint32_t>(value), 0);
}
int32_t CompileVisitor::pushLong(uint32_t low, uint32_t high) { return pushConstant(kTypeLong, low, high); }
int32_t CompileVisitor::pushFloat(uint32_t bits) { return pushConstant(kTypeFloat, bits, 0); }
int32_t CompileVisitor::pushDouble(uint32_t low, uint32_t high) {
  return pushConstant(kTypeDouble, low, high);
}

int32_t CompileVisitor::pushObject(const VmRef* object) {
  JitValue v;
  jitValue_init(&v, kTypeObject);
  jitValue_setObject(c, &v, object);
  pushValue(&v);
  return 0;
}

int32_t CompileVisitor::loadLocal(int32_t type, uint32_t index) {
  // The stack type folds narrower types. Example: a byte or char local loads as int.
  const int32_t stackType = vsBasicType_stackType(type);
  JitFrameEntry* e = jitFrame_entry(c->frame.object, static_cast<int32_t>(index));
  if (e->type != stackType && e->state == kJitInMemory) {
    // A local the frame does not know (past a join or a handler): its
    // memory holds the verified type.
    e->type = static_cast<int8_t>(stackType);
    e->flags = 0;
  }
  JitValue v;
  jitValue_init(&v, stackType);
  // The slot is read into v by the virtual frame, and v is then pushed as the operand.
  vsVirtualFrame_loadSlot(c, &c->frame.object, static_cast<int32_t>(index), &v);
  pushValue(&v);
  return 0;
}

int32_t CompileVisitor::storeLocal(int32_t type, uint32_t index) {
  JitValue v;
  jitValue_init(&v, vsBasicType_stackType(type));
  // The value is popped before the slot below is checked, so the frame already holds the operand
  // stack without it.
  popValue(&v);
  const auto slot = static_cast<int32_t>(index);
  if (slot > 0) {
    // A long or double below loses its second half: it is unusable.
    JitFrameEntry* below = jitFrame_entry(c->frame.object, slot - 1);
    // Example: with a long in slots 3 and 4, storing an int into slot 4 marks slot 3 as holding no
    // value, in memory.
    if (below->type == kTypeLong || below->type == kTypeDouble) {
      below->type = kJitNoValue;
      below->state = kJitInMemory;
    }
  }
  vsVirtualFrame_storeSlot(&c->frame.object, slot, &v, kJitChanged);
  // v is released after the frame has stored it.
  jitValue_release(c, &v);
  return 0;
}

int32_t CompileVisitor::nop() { return 0; }

int32_t CompileVisitor::stackOp() {
  // The raw opcode goes to the frame, which rearranges its entries for each pop, dup and swap
  // variant; the nine methods below all delegate here.
  jitFrame_stackBytecode(c, &c->frame.object, vsRef_as<MethodRecord>(method.object)->code[bci]);
  return 0;
}

int32_t CompileVisitor::pop() { return stackOp(); }
int32_t CompileVisitor::pop2() { return stackOp(); }
int32_t CompileVisitor::dup() { return stackOp(); }
int32_t CompileVisitor::dup2() { return stackOp(); }
int32_t CompileVisitor::dupX1() { return stackOp(); }
int32_t CompileVisitor::dup2X1() { return stackOp(); }
int32_t CompileVisitor::dupX2() { return stackOp(); }
int32_t CompileVisitor::dup2X2() { return stackOp(); }
int32_t CompileVisitor::swap() { return stackOp(); }

int32_t CompileVisitor::returnValue(int32_t type) {
  // A return ends the run, so there is no next instruction.
  c->nextBci = -1;
  if (type == kTypeVoid) {
    jitCodeGen_returnVoid(c);
    return 0;
  }
  JitValue v;
  jitValue_init(&v, vsBasicType_stackType(type));
  popValue(&v);
  jitCodeGen_return(c, &v);
  return 0;
}

int32_t CompileVisitor::deoptimize() {
  // The generated code hands the method over to the interpreter at this point; every unresolved or
  // unsupported case below comes here.
  jitCodeGen_deoptimize(c);
  c->nextBci = -1;
  return 0;
}

// A call of a method bound at compile time.
int32_t CompileVisitor::compileDirectCall(const VmRef* callee, bool hasReceiver) {
  // A call that is the first instruction of a run gets a yield point before it.
  if (c->blockStartBci == c->bci) jitCodeGen_yieldPoint(c, false);
  VmHandle target;
  vsHandle_pushCopy(&target, callee);
  const MethodRecord* m = vsRef_as<MethodRecord>(target.object);
  const int32_t argWords = m->parameterWords;
  const ClassRecord* holder = vsMethod_holderClass(m);
  // An uninitialised holder is left to the interpreter so that the class gets initialised.
  if (!vsClass_isInitialized(holder)) {
    vsHandle_close(&target);
    return deoptimize();
  }
  // This matches a constructor taking only the receiver (one word) whose class is flagged as
  // having a trivial constructor.
  const bool trivialInit = hasReceiver && argWords == 1 && vsMethod_name(m) == vsWellKnown_symbol(kSymInit) &&
                           (holder->classInfo->accessFlags & kClassTrivialConstructor) != 0;
  // A one-byte body can only be a return. It counts as empty only if it is not synchronized and
  // either takes no receiver or the receiver slot, top - (argWords - 1), is known non-null.
  // Example: argWords 3 with top 10 puts the receiver at 8.
  const bool empty =
      m->codeLength == 1 && (m->accessFlags & kMethodSynchronized) == 0 &&
      (!hasReceiver ||
       (jitFrame_entry(c->frame.object, jitFrame_head(c->frame.object)->top - (argWords - 1))->flags &
        kJitValueNonNull) != 0);
  if (trivialInit || empty) {
    // Nothing to run: the arguments leave the stack.
    for (int32_t words = 0; words < argWords;) {
      JitValue v;
      jitValue_init(&v, kJitNoValue);
      popValue(&v);
      words += wordsOf(v.type);
      jitValue_release(c, &v);
    }
    vsHandle_close(&target);
    return 0;
  }
  // A getter's field is loaded in line (its null check on the receiver or
  // the static getter's argument).
  uint32_t getterOffset = 0;
  int32_t getterType = 0;
  if (vsMethod_isSimpleGetter(&target.object, &getterOffset, &getterType) != 0) {
    vsHandle_close(&target);
    return fastGetField(getterType, getterOffset);
  }
  // m is fetched again from the handle before it is used.
  m = vsRef_as<MethodRecord>(target.object);
  if (const int32_t math = inlineMathOp(m, vsMethod_holderClass(m)); math >= 0) {
    vsHandle_close(&target);
    return inlineMath(math);
  }
  const int32_t resultType = resultTypeOf(m);
  jitCodeGen_callJava(c, &target.object, hasReceiver);
  // If the call sequence ended the run (nextBci < 0), no result is pushed.
  if (c->nextBci >= 0) jitCodeGen_pushCallResult(c, argWords, resultType, false);
  vsHandle_close(&target);
  return 0;
}

int32_t CompileVisitor::compileVirtualCall(uint32_t classId, uint32_t tableIndex) {
  if (c->blockStartBci == c->bci) jitCodeGen_yieldPoint(c, false);
  const ClassInfo* info = vsClass_byId(classId)->classInfo.get();
  // A vtable index beyond this class's table deoptimizes rather than reading past the table.
  if (tableIndex >= info->vtableLength) return deoptimize();
  VmHandle declared;
  // The declared method read from the vtable supplies only the argument words and the result type;
  // the call itself is dispatched at run time by index.
  vsHandle_push(&declared, info->vtable[tableIndex]);
  const MethodRecord* m = vsRef_as<MethodRecord>(declared.object);
  const int32_t argWords = m->parameterWords;
  const int32_t resultType = resultTypeOf(m);
  jitCodeGen_callVirtual(c, &declared.object, tableIndex, resultType);
  if (c->nextBci >= 0) jitCodeGen_pushCallResult(c, argWords, resultType, false);
  vsHandle_close(&declared);
  return 0;
}

namespace {

struct PoolEntry {
  uint8_t tag;
  VmWord value;
};

PoolEntry entryOf(const VmRef* method, uint32_t index) {
  const ConstantPool* pool = vsMethod_constantPool(vsRef_as<MethodRecord>(*method));
  // The tag is read twice: once as the entry's tag and once as the tag the checked read expects.
  return {vsConstantPool_tagAt(pool, index),
          vsConstantPool_checkedEntry(pool, index, vsConstantPool_tagAt(pool, index))};
}

bool isVirtualTag(uint8_t tag) {
  return tag >= kTagResolvedVirtualBase + 4 && tag <= kTagResolvedVirtualBase + 14;
}
bool isInterfaceTag(uint8_t tag) {
  return tag >= kTagResolvedInterfaceBase + 4 && tag <= kTagResolvedInterfaceBase + 14;
}

}  // namespace

// Members not resolved yet are left to the interpreter, which resolves
// them (loading and initialising classes as it must) before a later
// compilation meets them bound.
int32_t CompileVisitor::invokeStatic(uint32_t index) {
  const PoolEntry e = entryOf(&method.object, index);
  // Only an entry already bound to a method is compiled; any other tag deoptimizes.
  if (e.tag != kTagBoundMethod) return deoptimize();
  VmHandle callee;
  vsHandle_push(&callee, e.value);
  compileDirectCall(&callee.object, false);
  vsHandle_close(&callee);
  return 0;
}

int32_t CompileVisitor::invokeSpecial(uint32_t index) {
  const PoolEntry e = entryOf(&method.object, index);
  // A bound entry is called directly; a resolved virtual entry is treated as a super call.
  if (e.tag == kTagBoundMethod) return fastInvokeDirect(index);
  if (isVirtualTag(e.tag)) return fastInvokeSuper(index);
  return deoptimize();
}

int32_t CompileVisitor::invokeVirtual(uint32_t index) {
  const PoolEntry e = entryOf(&method.object, index);
  // A bound entry skips dispatch and is called directly.
  if (e.tag == kTagBoundMethod) return fastInvokeDirect(index);
  if (isVirtualTag(e.tag)) return fastInvokeVirtual(index);
  return deoptimize();
}

int32_t CompileVisitor::fastInvokeVirtual(uint32_t index) {
  const PoolEntry e = entryOf(&method.object, index);
  // The entry packs the class id in its high 16 bits and the vtable index in its low 16 bits.
  // Example: 0x00050003 gives class 5, index 3.
  return compileVirtualCall(e.value >> 16, e.value & 0xffff);
}

int32_t CompileVisitor::fastInvokeDirect(uint32_t index) {
  const PoolEntry e = entryOf(&method.object, index);
  VmHandle callee;
  vsHandle_push(&callee, e.value);
  compileDirectCall(&callee.object, true);
  vsHandle_close(&callee);
  return 0;
}

int32_t CompileVisitor::fastInvokeSuper(uint32_t index) {
  const PoolEntry e = entryOf(&method.object, index);
  const ClassInfo* info = vsClass_byId(e.value >> 16)->classInfo.get();
  // The method is taken from the named class's vtable and called directly, without dispatch on the
  // receiver.
  if ((e.value & 0xffff) >= info->vtableLength) return deoptimize();
  VmHandle callee;
  vsHandle_push(&callee, info->vtable[e.value & 0xffff]);
  compileDirectCall(&callee.object, true);
  vsHandle_close(&callee);
  return 0;
}

int32_t CompileVisitor::invokeInterface(uint32_t index, uint32_t argumentCount) {
  const PoolEntry e = entryOf(&method.object, index);
  if (!isInterfaceTag(e.tag)) return deoptimize();
  if (c->blockStartBci == c->bci) jitCodeGen_yieldPoint(c, false);
  // The tag's offset from the interface base is used as the call's result type.
  const int32_t resultType = e.tag - kTagResolvedInterfaceBase;
  const auto argWords = static_cast<int32_t>(argumentCount);
  jitCodeGen_callInterface(c, e.value >> 16, e.value & 0xffff, argWords, resultType);
  if (c->nextBci >= 0) jitCodeGen_pushCallResult(c, argWords, resultType, false);
  return 0;
}

int32_t CompileVisitor::invokeNative(int32_t resultType, uint32_t function) {
  jitCodeGen_callNativeBody(c, resultType, function);
  return 0;
}

int32_t CompileVisitor::throwException() {
  c->nextBci = -1;
  JitValue exception;
  jitValue_init(&exception, kTypeObject);
  popValue(&exception);
  // A receiver known to be the null constant becomes the NullPointerException path, with no throw
  // emitted.
  if ((exception.flags & kJitValueNull) != 0) {
    jitValue_release(c, &exception);
    jitCodeGen_nullPath(c);
    return 0;
  }
  const ArmCond cond = jitCodeGen_nullCheckBegin(c, &exception);
  jitCodeGen_nullCheckEnd(c, cond);
  const MethodRecord* m = vsRef_as<MethodRecord>(method.object);
  // The search for a handler covering this bci is made at compile time.
  const bool covered = vsMethod_findExceptionHandler(&method.object, nullptr, true, bci) >= 0;
  // When no handler covers this bci and the method holds no monitors, the frame is discarded and
  // the exception leaves the method directly; otherwise the runtime dispatches it.
  if (!covered && (m->accessFlags & (kMethodSynchronized | kMethodHasMonitors)) == 0) {
    jitFrame_forget(&c->frame.object);
    jitCodeGen_throwOut(c, &exception);
  } else {
    jitCodeGen_throwToRuntime(c, &exception);
  }
  return 0;
}

// iinc: the local as an int plus the constant, stored back changed.
int32_t CompileVisitor::incrementLocal(uint32_t index, int32_t delta) {
  const auto slot = static_cast<int32_t>(index);
  JitFrameEntry* e = jitFrame_entry(c->frame.object, slot);
  // As in loadLocal, a slot of unknown type that is in memory is taken as an int.
  if (e->type != kTypeInt && e->state == kJitInMemory) {
    e->type = kTypeInt;
    e->flags = 0;
  }
  JitValue local;
  JitValue constant;
  JitValue sum;
  jitValue_init(&local, kTypeInt);
  jitValue_init(&constant, kTypeInt);
  jitValue_init(&sum, kTypeInt);
  vsVirtualFrame_loadSlot(c, &c->frame.object, slot, &local);
  jitValue_setInt(c, &constant, delta);
  // The constant delta is added through the ordinary int addition, which can fold or fit it as an
  // immediate; the sum is stored back marked changed.
  jitCodeGen_binaryInt(c, &sum, &local, &constant, kJitAdd);
  vsVirtualFrame_storeSlot(&c->frame.object, slot, &sum, kJitChanged);
  jitValue_release(c, &sum);
  return 0;
}

// The operand of a unary operation popped, the result pushed.
int32_t CompileVisitor::unary(int32_t type, int32_t op) {
  JitValue operand;
  JitValue result;
  jitValue_init(&operand, type);
  jitValue_init(&result, type);
  popValue(&operand);
  jitCodeGen_unary(c, &result, &operand, op);
  pushValue(&result);
  return 0;
}

int32_t CompileVisitor::negate(int32_t type) { return unary(type, kJitNegate); }

// The logical not is compiled as an is-zero test on an int.
int32_t CompileVisitor::booleanNot() { return unary(kTypeInt, kJitIsZero); }

int32_t CompileVisitor::binaryOp(int32_t type, int32_t op) {
  const bool shift = op == kJitShl || op == kJitShr || op == kJitUshr;
  JitValue left;
  JitValue right;
  JitValue result;
  // A shift amount is always an int, even when the shifted value is a long.
  jitValue_init(&right, shift ? kTypeInt : type);
  jitValue_init(&left, type);
  jitValue_init(&result, type);
  // The right operand is on top of the stack, so it is popped first.
  popValue(&right);
  popValue(&left);
  switch (type) {
    case kTypeInt:
      jitCodeGen_binaryInt(c, &result, &left, &right, op);
      break;
    case kTypeLong:
      jitCodeGen_binaryLong(c, &result, &left, &right, op);
      break;
    case kTypeFloat:
      jitCodeGen_binaryFloat(c, &result, &left, &right, op);
      break;
    default:
      // Double is the only remaining type reaching default.
      jitCodeGen_binaryDouble(c, &result, &left, &right, op);
      break;
  }
  // A division by the constant 0 ends the run without a result.
  if (result.where != kJitWhereNowhere) pushValue(&result);
  return 0;
}

int32_t CompileVisitor::convert(int32_t from, int32_t to) {
  JitValue operand;
  JitValue result;
  jitValue_init(&operand, from);
  // The result takes the stack type of the target. Example: i2b produces an int.
  jitValue_init(&result, vsBasicType_stackType(to));
  popValue(&operand);
  jitCodeGen_convert(c, &result, &operand, from, to);
  pushValue(&result);
  return 0;
}

// Math.abs, min and max in line: the arguments popped, the result pushed.
int32_t CompileVisitor::inlineMath(int32_t op) {
  JitValue right;
  JitValue left;
  JitValue result;
  if (op == kInlineAbs) {
    jitValue_init(&left, kJitNoValue);
    popValue(&left);
    // abs takes its result type from the popped operand, so one path serves all four types.
    jitValue_init(&result, left.type);
    jitCodeGen_unary(c, &result, &left, kJitAbs);
    pushValue(&result);
    return 0;
  }
  jitValue_init(&right, kJitNoValue);
  jitValue_init(&left, kJitNoValue);
  popValue(&right);
  popValue(&left);
  // min and max take their result type from the left operand; the inlining check allows only int
  // and long here.
  jitValue_init(&result, left.type);
  if (left.type == kTypeInt)
    jitCodeGen_binaryInt(c, &result, &left, &right, op);
  else
    jitCodeGen_binaryLong(c, &result, &left, &right, op);
  pushValue(&result);
  return 0;
}

// A conditional branch: its yield point (a backward target, or the first
// instruction of a run) comes before the operands leave the frame, so the
// entry it makes describes the frame as the interpreter's yield leaves it.
void CompileVisitor::branchYield(int32_t target) {
  // A yield point is made for a backward branch (target <= bci) and for a branch that is the first
  // instruction of a run.
  if (target <= c->bci || c->blockStartBci == c->bci) jitCodeGen_yieldPoint(c, false);
}

int32_t CompileVisitor::branchIf(int32_t cond, int32_t target) {
  branchYield(target);
  // Conditions 0 and 1 compare a reference with null (a reference of 0); every other condition
  // compares an int with 0.
  const bool reference = cond <= 1;
  JitValue value;
  JitValue zero;
  jitValue_init(&value, reference ? kTypeObject : kTypeInt);
  jitValue_init(&zero, reference ? kTypeObject : kTypeInt);
  popValue(&value);
  if (reference) {
    VmRef none = 0;
    jitValue_setObject(c, &zero, &none);
  } else {
    jitValue_setInt(c, &zero, 0);
  }
  jitCodeGen_compareAndBranch(c, cond, target, &value, &zero);
  return 0;
}

int32_t CompileVisitor::comparePair(int32_t type, int32_t cond, int32_t target) {
  branchYield(target);
  JitValue left;
  JitValue right;
  jitValue_init(&right, type);
  jitValue_init(&left, type);
  popValue(&right);
  popValue(&left);
  jitCodeGen_compareAndBranch(c, cond, target, &left, &right);
  return 0;
}

int32_t CompileVisitor::branchIfIntCompare(int32_t cond, int32_t target) {
  return comparePair(kTypeInt, cond, target);
}

int32_t CompileVisitor::branchIfRefCompare(int32_t cond, int32_t target) {
  return comparePair(kTypeObject, cond, target);
}

// lcmp is compiled with the conditional branch after it; before anything
// else the frame is handed to the interpreter. Float and double compares
// call the soft routines.
int32_t CompileVisitor::compare(int32_t type, int32_t kind) {
  JitValue left;
  JitValue right;
  JitValue result;
  jitValue_init(&right, type);
  jitValue_init(&left, type);
  jitValue_init(&result, kTypeInt);
  popValue(&right);
  popValue(&left);
  if (type != kTypeLong) {
    jitCodeGen_compareFloat(c, &result, &left, &right, type, kind);
    pushValue(&result);
    return 0;
  }
  const MethodRecord* m = vsRef_as<MethodRecord>(method.object);
  // Reading the next opcode is guarded at the end of the code, where 0 stands in for no opcode.
  const uint32_t next = bci + 1 < m->codeLength ? m->code[bci + 1] : 0u;
  const bool branchFollows = next >= kOpIfeq && next <= kOpIfle;
  // Unless a conditional branch follows or both operands are constants, the operands are pushed
  // back in their original order and the whole frame is handed to the interpreter.
  if (!branchFollows && (left.where != kJitWhereConstant || right.where != kJitWhereConstant)) {
    pushValue(&left);
    pushValue(&right);
    jitCodeGen_deoptimizeFrame(c);
    return 0;
  }
  // The long compare receives the following branch opcode so that the two are compiled together.
  jitCodeGen_compareLong(c, &result, &left, &right, next);
  pushValue(&result);
  return 0;
}

int32_t CompileVisitor::branchAlways(int32_t target) {
  jitCodeGen_jumpTo(c, target);
  return 0;
}

int32_t CompileVisitor::tableSwitch(uint32_t table, int32_t defaultTarget, int32_t low, int32_t high) {
  JitValue key;
  jitValue_init(&key, kTypeInt);
  popValue(&key);
  // A constant key selects its target at compile time and becomes a plain jump.
  if (key.where == kJitWhereConstant) {
    jitCodeGen_jumpTo(
        c, jitBranch_tableTarget(c, table, defaultTarget, low, high, static_cast<int32_t>(key.low)));
    return 0;
  }
  jitCodeGen_tableSwitch(c, &key, table, defaultTarget, low, high);
  return 0;
}

int32_t CompileVisitor::lookupSwitch(uint32_t table, int32_t defaultTarget, int32_t pairs) {
  JitValue key;
  jitValue_init(&key, kTypeInt);
  popValue(&key);
  if (key.where == kJitWhereConstant) {
    jitCodeGen_jumpTo(c,
                      jitBranch_lookupTarget(c, table, defaultTarget, pairs, static_cast<int32_t>(key.low)));
    return 0;
  }
  jitCodeGen_lookupSwitch(c, &key, table, defaultTarget, pairs);
  return 0;
}

namespace {

// A class of the method's pool that is loaded already (and, for an
// instance class, initialised when asked), or 0.
VmRef loadedClass(const VmRef* method, uint32_t index, bool initialised) {
  VmHandle pool;
  vsHandle_push(&pool, vsRef_of(vsMethod_constantPool(vsRef_as<MethodRecord>(*method))));
  ClassRecord* cls = vsConstantPool_lookupLoadedClass(&pool.object, index);
  vsHandle_close(&pool);
  // Array classes pass even when they are not initialised; only instance classes need
  // initialisation.
  if (cls == nullptr || (initialised && !vsClass_isArrayClass(cls) && !vsClass_isInitialized(cls))) return 0;
  return vsRef_of(cls);
}

}  // namespace

// The object operand of an access that is the null constant: the access
// becomes the NullPointerException piece.
bool CompileVisitor::nullObject(JitValue* object) {
  // The operand is released here; callers release any other operands they popped.
  if ((object->flags & kJitValueNull) == 0) return false;
  jitValue_release(c, object);
  jitCodeGen_nullPath(c);
  return true;
}

int32_t CompileVisitor::arrayLength() {
  JitValue array;
  JitValue length;
  jitValue_init(&array, kTypeObject);
  jitValue_init(&length, kTypeInt);
  popValue(&array);
  if (nullObject(&array)) return 0;
  jitCodeGen_arrayLength(c, &length, &array);
  pushValue(&length);
  return 0;
}

int32_t CompileVisitor::loadArray(int32_t type) {
  JitValue index;
  JitValue array;
  JitValue element;
  jitValue_init(&index, kTypeInt);
  jitValue_init(&array, kTypeObject);
  jitValue_init(&element, vsBasicType_stackType(type));
  // The index is on top of the stack, so it is popped before the array.
  popValue(&index);
  popValue(&array);
  if (nullObject(&array)) {
    jitValue_release(c, &index);
    return 0;
  }
  jitCodeGen_loadElement(c, &element, &array, &index, type);
  pushValue(&element);
  return 0;
}

int32_t CompileVisitor::storeArray(int32_t type) {
  JitValue value;
  JitValue index;
  JitValue array;
  jitValue_init(&value, vsBasicType_stackType(type));
  jitValue_init(&index, kTypeInt);
  jitValue_init(&array, kTypeObject);
  popValue(&value);
  popValue(&index);
  popValue(&array);
  if (nullObject(&array)) {
    jitValue_release(c, &index);
    jitValue_release(c, &value);
    return 0;
  }
  jitCodeGen_storeElement(c, &value, &array, &index, type);
  return 0;
}

int32_t CompileVisitor::getField(uint32_t index) {
  uint32_t offset = 0;
  int32_t type = 0;
  // A field that is not yet resolved deoptimizes, so the interpreter resolves it first.
  if (vsConstantPool_tryResolveField(&method.object, index, &offset, &type, false, true) == 0)
    return deoptimize();
  return fastGetField(type, offset);
}

int32_t CompileVisitor::putField(uint32_t index) {
  uint32_t offset = 0;
  int32_t type = 0;
  if (vsConstantPool_tryResolveField(&method.object, index, &offset, &type, false, false) == 0)
    return deoptimize();
  return fastPutField(type, offset);
}

int32_t CompileVisitor::fastGetField(int32_t type, uint32_t byteOffset) {
  JitValue object;
  JitValue field;
  jitValue_init(&object, kTypeObject);
  jitValue_init(&field, vsBasicType_stackType(type));
  popValue(&object);
  if (nullObject(&object)) return 0;
  jitCodeGen_loadField(c, &field, &object, static_cast<int32_t>(byteOffset), type, true);
  pushValue(&field);
  return 0;
}

int32_t CompileVisitor::fastPutField(int32_t type, uint32_t byteOffset) {
  JitValue value;
  JitValue object;
  jitValue_init(&value, vsBasicType_stackType(type));
  jitValue_init(&object, kTypeObject);
  popValue(&value);
  popValue(&object);
  if (nullObject(&object)) {
    jitValue_release(c, &value);
    return 0;
  }
  jitCodeGen_storeField(c, &value, &object, static_cast<int32_t>(byteOffset), type, true);
  return 0;
}

// A static field whose holder is initialised: its class record is the
// base. Anything else is left to the interpreter, which resolves and
// initialises.
bool CompileVisitor::staticField(uint32_t index, VmHandle* holder, int32_t* offset, int32_t* type) {
  const PoolEntry e = entryOf(&method.object, index);
  const int32_t fieldType = e.tag - static_cast<int32_t>(kTagResolvedFieldBase);
  // The field type is the tag's offset from the field base, and it must lie between boolean and
  // array.
  if (fieldType < kTypeBoolean || fieldType > kTypeArray) return false;
  // Unlike method entries, a static field entry keeps the class id in its low 16 bits and the byte
  // offset in its high 16 bits.
  ClassRecord* cls = vsClass_byId(e.value & 0xffff);
  if (cls == nullptr || (!vsClass_isArrayClass(cls) && !vsClass_isInitialized(cls))) return false;
  // The holder is pushed only on success, so callers close it only on that path.
  vsHandle_push(holder, vsRef_of(cls));
  *offset = static_cast<int32_t>(e.value >> 16);
  *type = fieldType;
  return true;
}

int32_t CompileVisitor::getStatic(uint32_t index) {
  VmHandle holder;
  int32_t offset = 0;
  int32_t type = 0;
  if (!staticField(index, &holder, &offset, &type)) return deoptimize();
  JitValue field;
  jitValue_init(&field, vsBasicType_stackType(type));
  jitCodeGen_loadStatic(c, &field, &holder.object, offset, type);
  vsHandle_close(&holder);
  pushValue(&field);
  return 0;
}

int32_t CompileVisitor::putStatic(uint32_t index) {
  VmHandle holder;
  int32_t offset = 0;
  int32_t type = 0;
  if (!staticField(index, &holder, &offset, &type)) return deoptimize();
  JitValue value;
  jitValue_init(&value, vsBasicType_stackType(type));
  popValue(&value);
  jitCodeGen_storeStatic(c, &value, &holder.object, offset, type);
  vsHandle_close(&holder);
  return 0;
}

int32_t CompileVisitor::newObject(uint32_t index) {
  VmHandle cls;
  vsHandle_push(&cls, loadedClass(&method.object, index, true));
  // Only an initialised class that is not an array class can be instantiated here.
  if (cls.object == 0 || vsClass_isArrayClass(vsRef_as<ClassRecord>(cls.object))) {
    vsHandle_close(&cls);
    return deoptimize();
  }
  JitValue object;
  jitCodeGen_newInstance(c, &object, &cls.object);
  vsHandle_close(&cls);
  pushValue(&object);
  return 0;
}

int32_t CompileVisitor::newArray(int32_t arrayType) {
  JitValue length;
  JitValue array;
  jitValue_init(&length, kTypeInt);
  popValue(&length);
  // A primitive array needs no class lookup; arrayType selects the element type.
  jitCodeGen_newArray(c, &array, &length, arrayType);
  pushValue(&array);
  return 0;
}

// The array class must exist already: the interpreter makes it. An array
// initialises no class, but an instance element class must be initialised
// before the code is trusted with it; an interface need not be, since
// nothing but its own static fields would ever initialise it (a method
// making an array of an interface type would otherwise never stay
// compiled: its every compilation ends at this point).
int32_t CompileVisitor::newObjectArray(uint32_t index) {
  VmHandle arrayClass;
  // The first lookup does not initialise, so the interface flag can be read; the second lookup
  // requires initialisation for any other class.
  VmRef element = loadedClass(&method.object, index, false);
  if (element != 0 && (vsRef_as<ClassRecord>(element)->classInfo->accessFlags & kClassInterface) == 0)
    element = loadedClass(&method.object, index, true);
  // An element class without an array class yet gives 0, which then deoptimizes.
  vsHandle_push(&arrayClass, element == 0 ? 0 : vsRef_of(vsRef_as<ClassRecord>(element)->arrayClass.get()));
  if (arrayClass.object == 0) {
    vsHandle_close(&arrayClass);
    return deoptimize();
  }
  JitValue length;
  JitValue array;
  jitValue_init(&length, kTypeInt);
  popValue(&length);
  jitCodeGen_newObjectArray(c, &array, &length, &arrayClass.object);
  vsHandle_close(&arrayClass);
  pushValue(&array);
  return 0;
}

int32_t CompileVisitor::newMultiArray(uint32_t, uint32_t dimensions) {
  // Only the dimension count is passed; the class index is not used here.
  jitCodeGen_multiNewArray(c, static_cast<int32_t>(dimensions));
  return 0;
}

// checkcast and instanceof keep the object on the frame, where the slow
// path's runtime entry reads it.
int32_t CompileVisitor::typeCheck(uint32_t index, bool cast) {
  VmHandle cls;
  vsHandle_push(&cls, loadedClass(&method.object, index, false));
  if (cls.object == 0) {
    vsHandle_close(&cls);
    return deoptimize();
  }
  const JitFrameEntry* top = jitFrame_entry(c->frame.object, jitFrame_head(c->frame.object)->top);
  // Only a value known to be the null constant, not one held in memory, is folded: checkcast lets
  // null pass, so nothing is emitted; instanceof of null is replaced by 0.
  if (top->state != kJitInMemory && (top->flags & kJitValueNull) != 0) {
    if (!cast) {
      JitValue object;
      jitValue_init(&object, kTypeObject);
      popValue(&object);
      jitValue_release(c, &object);
      pushInt(0);
    }
  } else if (cast) {
    jitCodeGen_checkCast(c, &cls.object);
  } else {
    jitCodeGen_instanceOf(c, &cls.object);
  }
  vsHandle_close(&cls);
  return 0;
}

int32_t CompileVisitor::checkCast(uint32_t index) { return typeCheck(index, true); }

int32_t CompileVisitor::instanceOf(uint32_t index) { return typeCheck(index, false); }

int32_t CompileVisitor::monitor(bool enter) {
  JitValue object;
  jitValue_init(&object, kTypeObject);
  popValue(&object);
  // Locking the null constant becomes the NullPointerException path; any other object gets a null
  // check before enter or exit.
  if (nullObject(&object)) return 0;
  const ArmCond cond = jitCodeGen_nullCheckBegin(c, &object);
  jitCodeGen_nullCheckEnd(c, cond);
  if (enter)
    jitCodeGen_monitorEnter(c, &object);
  else
    jitCodeGen_monitorExit(c, &object);
  return 0;
}

int32_t CompileVisitor::monitorEnter() { return monitor(true); }

int32_t CompileVisitor::monitorExit() { return monitor(false); }

int32_t CompileVisitor::notYet(int32_t slot) {
  missingSlot = slot;
  // Failing the context makes compileOne return false once this visit ends.
  jitContext_fail(c);
  c->nextBci = -1;
  return 0;
}

int32_t CompileVisitor::illegalInstruction() { return notYet(kSlotIllegal); }
