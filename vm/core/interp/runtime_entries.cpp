// The runtime entries (see runtime_entries.h).
#include "vm/core/interp/runtime_entries.h"

#include "vm/core/image/image_bounds.h"
#include "vm/core/interp/compiled_calls.h"
#include "vm/core/interp/exceptions.h"
#include "vm/core/interp/frame_iterator.h"
#include "vm/core/interp/jit_policy.h"
#include "vm/core/interp/method_entries.h"
#include "vm/core/interp/method_resolution.h"
#include "vm/core/interp/pool_resolution.h"
#include "vm/core/interp/pool_strings.h"
#include "vm/core/interp/quickening.h"
#include "vm/core/interp/vm_errors.h"
#include "vm/core/memory/heap_allocators.h"
#include "vm/core/model/basic_types.h"
#include "vm/core/model/bytecodes.h"
#include "vm/core/model/class_access.h"
#include "vm/core/model/constant_pool.h"
#include "vm/core/model/handles.h"
#include "vm/core/model/method_access.h"
#include "vm/core/model/model_flags.h"
#include "vm/core/model/multi_array.h"
#include "vm/core/threads/pending_calls.h"
#include "vm/core/model/subtype.h"
#include "vm/core/model/vm_globals.h"
#include "vm/core/natives/soft_float.h"
#include "vm/core/startup/output_stream.h"
#include "vm/core/startup/vm_control.h"
#include "vm/core/startup/vm_flags.h"
#include "vm/core/threads/scheduler.h"
#include "vm/core/threads/stack_growth.h"
#include "vm/core/threads/thread_record.h"

namespace {

constexpr int32_t kNotInstantiableCode = 95;

// Hands back the exception that the raise left pending and clears it, so that the new* entries
// return the exception object to their caller instead of leaving it pending.
VmRef takePending() {
  const VmRef e = vsVmGlobals.pendingException;
  vsVmGlobals.pendingException = 0;
  return e;
}

// The pool index is the big-endian u2 after the opcode: operand bytes 0x01 and 0x02 give index
// 258.
uint16_t poolIndexAt(const uint8_t* bcp) { return static_cast<uint16_t>((bcp[1] << 8) | bcp[2]); }

// Rewrites the instruction at bci of the method into its fast form,
// unless it lies in the read-only image. A collection moves methods: callers
// that allocated pass the method read again and a bci, never an older bcp.
void rewrite(MethodRecord* method, uint32_t bci, uint8_t fast) {
  // A fast form of 0 means there is none; code inside the read-only image is never rewritten.
  if (fast != 0 && !vsObject_isInRomImage(vsWord_fromPointer(method->code + bci)))
    vsMethod_quickenAt(method, bci, fast);
}

// Initialized: the class is ready, so rewriting is allowed. BeingInitializedHere: this thread is
// initialising it, so the instruction runs but is not rewritten. Queued: an initialiser call was
// queued, so the instruction must not run yet.
enum class Holder { Initialized, BeingInitializedHere, Queued };

// Queues the initialisation of the class on the current thread when it is
// not initialised. A class that this thread is initialising already is used
// as it is, without rewriting.
Holder ensureInitialized(VmHandle& cls) {
  if (vsClass_isInitialized(vsRef_as<ClassRecord>(cls.object))) return Holder::Initialized;
  VmHandle thread;
  vsHandle_push(&thread, vsVmGlobals.currentThread);
  // The thread's pending-call list is sampled before and after vsClass_initialize; a changed head
  // means a call was queued.
  const VmRef before = vsRef_as<ThreadRecord>(thread.object)->pendingCalls;
  vsClass_initialize(&cls.object, &thread.object);
  const bool queued = vsRef_as<ThreadRecord>(thread.object)->pendingCalls != before;
  vsHandle_close(&thread);
  return queued ? Holder::Queued : Holder::BeingInitializedHere;
}

// The instruction at the current thread's top frame: its method, its
// address and its operands, with the class of its pool entry once resolved.
struct CurrentInstruction {
  FrameIterator it;
  VmHandle pool;
  VmHandle cls;

  // Handles are pushed in the order pool, then cls, and the destructor closes them in reverse
  // order before closing the iterator, keeping handle pushes and closes nested.
  explicit CurrentInstruction(VmRef thread) {
    vsFrameIterator_open(&it, thread);
    vsHandle_push(&pool, vsRef_of(vsMethod_constantPool(vsFrame_method(&it))));
    vsHandle_push(&cls, 0);
  }
  ~CurrentInstruction() {
    vsHandle_close(&cls);
    vsHandle_close(&pool);
    vsFrameIterator_close(&it);
  }
  CurrentInstruction(const CurrentInstruction&) = delete;
  CurrentInstruction& operator=(const CurrentInstruction&) = delete;

  // Operand i of the frame's stack (0 on top); read after any allocation.
  VmWord operand(uint32_t i) const { return *vsFrame_stackAt(&it, i); }
  // The instruction's address; like the operands, read after any allocation
  // (the collector moves the method with its code).
  const uint8_t* bcp() const { return vsFrame_method(&it)->code + vsFrame_bci(&it); }
  // Reads the pool index through bcp() at the moment of the call. A zero result means resolution
  // failed, and the caller returns at once.
  bool resolveClass() {
    cls.object = vsRef_of(vsConstantPool_resolveClass(&pool.object, poolIndexAt(bcp())));
    return cls.object != 0;
  }
  // The instruction's fast form, now that its entry is resolved.
  void quicken() const {
    // Method and bci are read fresh from the frame because resolveClass may have moved the method;
    // the rewrite goes through rewrite(), which spares image code.
    MethodRecord* method = vsFrame_method(&it);
    const uint32_t bci = vsFrame_bci(&it);
    rewrite(method, bci, vsMethod_fastFormAt(method, bci, 0));
  }
};

}  // namespace

extern "C" {

// The thread is held in a handle across the stack check, which receives the handle's slot rather
// than the bare reference.
void vsRuntime_growStack(VmWord* threadSlot, VmWord neededStackPointer) {
  VmHandle thread;
  vsHandle_push(&thread, *threadSlot);
  vsThread_checkStack(&thread.object, neededStackPointer);
  vsHandle_close(&thread);
}

namespace {

// The compile policy's check, before the yield itself: the method of the
// top frame, when that frame runs bytecode, counts one step of its ladder.
void compileCheck(VmRef thread) {
  // With UseCompiler off, no method counts, and the policy is not called.
  if (vsVmFlags().UseCompiler == 0) return;
  FrameIterator it;
  vsFrameIterator_open(&it, thread);
  MethodRecord* method = nullptr;
  uint32_t bci = 0;
  // Only a frame that runs bytecode counts. Chunk ends, the stack bottom, growth frames and
  // compiled frames pass a null method (bci 0) to the policy, which is still called.
  if (!vsFrame_isChunkEnd(&it) && !vsFrame_isStackBottom(&it) && !vsFrame_isGrowthFrame(&it) &&
      !vsFrame_isCompiled(&it)) {
    method = vsFrame_method(&it);
    bci = vsFrame_bci(&it);
  }
  vsFrameIterator_close(&it);
  jitPolicy_onYieldPoint(method, bci);
}

}  // namespace

void vsRuntime_yieldCheck(VmWord* threadSlot) {
  VmHandle thread;
  vsHandle_push(&thread, *threadSlot);
  compileCheck(thread.object);
  // The thread yields only when the compile check left no exception pending.
  if (!vsException_isPending()) vsThread_yieldEntry(&thread.object);
  vsHandle_close(&thread);
}

namespace {

// The compiled frame at the thread's glue transition, interpreted from
// its site's bci on; its method, or null when the top frame is not
// compiled.
MethodRecord* deoptimizeTop(VmRef thread) {
  FrameIterator it;
  vsFrameIterator_open(&it, thread);
  MethodRecord* method = nullptr;
  // A non-zero continuation marks the glue transition. Only a compiled top frame is deoptimized,
  // and its method is captured before vsFrame_deoptimize rewrites the frame.
  if (it.continuation != 0 && vsFrame_isCompiled(&it)) {
    method = vsFrame_method(&it);
    vsFrame_deoptimize(&it, false);
  }
  vsFrameIterator_close(&it);
  return method;
}

}  // namespace

// Only the frame changes, and the method keeps its compiled entry for later calls.
void vsRuntime_deoptimizeFrame(VmWord* threadSlot) { deoptimizeTop(*threadSlot); }

void vsRuntime_deoptimizeMethod(VmWord* threadSlot) {
  // The method counts its way back up the ladder, whatever MixedMode
  // says: with compile-on-call it would be compiled again at once, to
  // meet the same point.
  MethodRecord* method = deoptimizeTop(*threadSlot);
  // No compiled frame, or a method no longer compiled, leaves the entry as it is.
  if (method == nullptr || !vsMethod_isCompiled(method)) return;
  // jitEntry_reset gives the default entry, which may be compile-on-call; setCounting then
  // replaces it with the first counting stub, so this order is what puts the method on the ladder.
  jitEntry_reset(method);
  jitEntry_setCounting(method);
}

// The thread goes to the monitor lock through a handle; the exit path needs no thread and ignores
// its slot.
void vsRuntime_monitorEnterSlow(VmWord* threadSlot, LockRecord* record) {
  VmHandle thread;
  vsHandle_push(&thread, *threadSlot);
  vsMonitor_lock(&thread.object, record);
  vsHandle_close(&thread);
}

void vsRuntime_monitorExitSlow(VmWord*, LockRecord* record) { vsMonitor_unlock(record); }

void vsRuntime_throwArrayIndex(VmWord*) { vsException_raiseWithCode(kArrayIndexOutOfBoundsClass, 0); }
// Each new* entry raises exactly as its throw* partner does, then takes the exception back out of
// the pending slot and returns it.
VmRef vsRuntime_newArrayIndexException(VmWord* slot) {
  vsRuntime_throwArrayIndex(slot);
  return takePending();
}
void vsRuntime_throwNullPointer(VmWord*) { vsException_raiseWithCode(kNullPointerClass, 0); }
VmRef vsRuntime_newNullPointerException(VmWord* slot) {
  vsRuntime_throwNullPointer(slot);
  return takePending();
}
void vsRuntime_throwInterfaceMethodMissing(VmWord*) {
  vsException_raiseWithCode(kVmErrorClass, kErrInterfaceMethodMissing);
}
VmRef vsRuntime_newInterfaceMethodMissing(VmWord* slot) {
  vsRuntime_throwInterfaceMethodMissing(slot);
  return takePending();
}
// Every instance made here goes through the finalizable allocator, whatever the class's flags,
// with the class held in a handle during the allocation.
VmRef vsRuntime_newInstance(VmWord*, VmRef cls) {
  VmHandle c;
  vsHandle_push(&c, cls);
  const VmRef object = vsJavaHeap_newFinalizableInstance(&c.object);
  vsHandle_close(&c);
  return object;
}
void vsRuntime_throwIllegalMonitorState(VmWord*) {
  vsException_raiseWithCode(kIllegalMonitorStateClass, 0);
}
VmRef vsRuntime_newIllegalMonitorStateException(VmWord* slot) {
  vsRuntime_throwIllegalMonitorState(slot);
  return takePending();
}
void vsRuntime_throwDivideByZero(VmWord*) {
  vsException_raiseWithCode(kArithmeticClass, kErrDivideByZero);
}
VmRef vsRuntime_newDivideByZeroException(VmWord* slot) {
  vsRuntime_throwDivideByZero(slot);
  return takePending();
}

// Resolution failure returns 0. The dimension count is operand byte 3, so at most 255, which fits
// lengths. The outermost length lies deepest on the stack: for dims 2 and a stack ending 3, 4 (4
// on top), lengths become {3, 4}.
VmRef vsRuntime_multiANewArray(VmWord* threadSlot) {
  CurrentInstruction at(*threadSlot);
  VmRef array = 0;
  if (at.resolveClass()) {
    // bcp() is read after resolveClass, which may have moved the method.
    const uint32_t dims = at.bcp()[3];
    int32_t lengths[255];
    for (uint32_t i = 0; i < dims; ++i) lengths[i] = static_cast<int32_t>(at.operand(dims - 1 - i));
    array = vsArray_newMultiDimensional(&at.cls.object, static_cast<int32_t>(dims), lengths);
  }
  return array;
}

// The class is resolved and the instruction quickened before the test; null gives 0, and
// resolution failure gives 0 with its exception pending.
int32_t vsRuntime_instanceOf(VmWord* threadSlot) {
  CurrentInstruction at(*threadSlot);
  if (!at.resolveClass()) return 0;
  at.quicken();
  const VmRef object = at.operand(0);
  return object != 0 && vsClass_isSubtypeOf(vsObject_class(object), vsRef_as<ClassRecord>(at.cls.object)) ? 1 : 0;
}

// Null always passes the cast; failure raises ClassCastException and leaves the operand on the
// stack.
void vsRuntime_checkCast(VmWord* threadSlot) {
  CurrentInstruction at(*threadSlot);
  if (!at.resolveClass()) return;
  at.quicken();
  const VmRef object = at.operand(0);
  if (object != 0 && !vsClass_isSubtypeOf(vsObject_class(object), vsRef_as<ClassRecord>(at.cls.object)))
    vsException_raiseWithCode(kClassCastClass, 0);
}

void vsRuntime_arrayStoreCheck(VmWord* threadSlot) {
  FrameIterator it;
  vsFrameIterator_open(&it, *threadSlot);
  // The stack holds value (top), index and array, so slots 0 and 2; the iterator is closed before
  // any exception is raised.
  const VmRef value = *vsFrame_stackAt(&it, 0);
  const VmRef array = *vsFrame_stackAt(&it, 2);
  vsFrameIterator_close(&it);
  ClassRecord* element = vsWord_toPointer<ClassRecord>(vsObject_class(array)->elementOrLink);
  // The element class is read from the array class's elementOrLink; storing null never fails the
  // check.
  if (value != 0 && !vsClass_isSubtypeOf(vsObject_class(value), element)) vsException_throwArrayStore(0);
}

int64_t vsRuntime_ldiv(int64_t dividend, int64_t divisor) {
  // A divisor of -1 negates in unsigned arithmetic, so the minimum value wraps to itself rather
  // than overflowing: INT64_MIN / -1 gives INT64_MIN.
  return divisor == -1 ? static_cast<int64_t>(0 - static_cast<uint64_t>(dividend)) : dividend / divisor;
}
// Any remainder by -1 is 0, which also spares the INT64_MIN % -1 case.
int64_t vsRuntime_lrem(int64_t dividend, int64_t divisor) { return divisor == -1 ? 0 : dividend % divisor; }

}  // extern "C"

void vsRuntime_fillEntryTable() {
  // The bridge word that interpreted entries go on through is set to the general kind's entry
  // point before the glue and the runtime slots are installed.
  vsVmGlobals.interpreterBridge = vsMethodEntry_address(kEntryGeneral);
  vsCompiled_installGlue();
  VmWord* t = vsVmGlobals.runtimeEntryTable;
  t[kRuntimeSlotGrowStack] = vsWord_fromPointer(reinterpret_cast<const void*>(&vsRuntime_growStack));
  t[kRuntimeSlotYieldCheck] = vsWord_fromPointer(reinterpret_cast<const void*>(&vsRuntime_yieldCheck));
  t[kRuntimeSlotMonitorEnterSlow] = vsWord_fromPointer(reinterpret_cast<const void*>(&vsRuntime_monitorEnterSlow));
  t[kRuntimeSlotMonitorExitSlow] = vsWord_fromPointer(reinterpret_cast<const void*>(&vsRuntime_monitorExitSlow));
  t[kRuntimeSlotThrowArrayIndex] = vsWord_fromPointer(reinterpret_cast<const void*>(&vsRuntime_throwArrayIndex));
  t[kRuntimeSlotNewArrayIndexException] = vsWord_fromPointer(reinterpret_cast<const void*>(&vsRuntime_newArrayIndexException));
  t[kRuntimeSlotThrowNullPointer] = vsWord_fromPointer(reinterpret_cast<const void*>(&vsRuntime_throwNullPointer));
  t[kRuntimeSlotNewNullPointerException] = vsWord_fromPointer(reinterpret_cast<const void*>(&vsRuntime_newNullPointerException));
  t[kRuntimeSlotThrowIllegalMonitorState] = vsWord_fromPointer(reinterpret_cast<const void*>(&vsRuntime_throwIllegalMonitorState));
  t[kRuntimeSlotNewIllegalMonitorStateException] = vsWord_fromPointer(reinterpret_cast<const void*>(&vsRuntime_newIllegalMonitorStateException));
  t[kRuntimeSlotThrowDivideByZero] = vsWord_fromPointer(reinterpret_cast<const void*>(&vsRuntime_throwDivideByZero));
  t[kRuntimeSlotNewDivideByZeroException] = vsWord_fromPointer(reinterpret_cast<const void*>(&vsRuntime_newDivideByZeroException));
  t[kRuntimeSlotMultiANewArray] = vsWord_fromPointer(reinterpret_cast<const void*>(&vsRuntime_multiANewArray));
  t[kRuntimeSlotInstanceOf] = vsWord_fromPointer(reinterpret_cast<const void*>(&vsRuntime_instanceOf));
  t[kRuntimeSlotCheckCast] = vsWord_fromPointer(reinterpret_cast<const void*>(&vsRuntime_checkCast));
  t[kRuntimeSlotArrayStoreCheck] = vsWord_fromPointer(reinterpret_cast<const void*>(&vsRuntime_arrayStoreCheck));
  t[kRuntimeSlotLdiv] = vsWord_fromPointer(reinterpret_cast<const void*>(&vsRuntime_ldiv));
  t[kRuntimeSlotLrem] = vsWord_fromPointer(reinterpret_cast<const void*>(&vsRuntime_lrem));
  // Slot 0 deoptimizes only the top frame, and slot 1 also moves its method back to the counting
  // ladder.
  vsVmGlobals.compiledCodeEntryTable[0] = vsWord_fromPointer(reinterpret_cast<const void*>(&vsRuntime_deoptimizeFrame));
  vsVmGlobals.compiledCodeEntryTable[1] = vsWord_fromPointer(reinterpret_cast<const void*>(&vsRuntime_deoptimizeMethod));
  // The float routines stored here are the soft-float ones from soft_float.h.
  vsVmGlobals.faddRoutine = vsWord_fromPointer(reinterpret_cast<const void*>(&vsRuntime_fadd));
  vsVmGlobals.fsubRoutine = vsWord_fromPointer(reinterpret_cast<const void*>(&vsRuntime_fsub));
  vsVmGlobals.fmulRoutine = vsWord_fromPointer(reinterpret_cast<const void*>(&vsRuntime_fmul));
  vsVmGlobals.fdivRoutine = vsWord_fromPointer(reinterpret_cast<const void*>(&vsRuntime_fdiv));
}

VmWord vsRuntime_resolveConstant(MethodRecord* method, uint32_t index, const uint8_t* bcp) {
  // Resolving a string allocates: the method is held, its bytecode found
  // again by its bci.
  const uint8_t opcode = bcp[0];
  // The bci is taken before anything allocates; both rewrites below use it with the method read
  // again from its handle.
  const uint32_t bci = static_cast<uint32_t>(bcp - method->code);
  VmHandle m, pool;
  vsHandle_push(&m, vsRef_of(method));
  vsHandle_push(&pool, vsRef_of(vsMethod_constantPool(method)));
  const ConstantPool* p = vsRef_as<ConstantPool>(pool.object);
  VmWord value = 0;
  // An index past the pool raises the bad-entry error; nothing is rewritten, and 0 is returned.
  if (index >= p->count) {
    vsException_raiseWithCode(kVmErrorClass, kErrBadPoolEntry);
  } else {
    const uint8_t tag = vsConstantPool_tagAt(p, index);
    // ldc2_w returns 0: the two entries are only checked here and are left for the fast form to
    // read. An index at count - 1 fails because the second word would lie outside the pool.
    if (opcode == kOpLdc2W) {
      // A long or double: two entries, read as they stand.
      if ((tag != kTagLong && tag != kTagDouble) || index + 1 >= p->count)
        vsException_raiseWithCode(kVmErrorClass, kErrBadPoolEntry);
      else
        rewrite(vsRef_as<MethodRecord>(m.object), bci, kOpLdc2WFast);
    } else if (tag == kTagUnresolvedString) {
      value = vsConstantPool_resolveString(&pool.object, index);
    } else if (tag == kTagClassFileString) {
      // An interned class-file string is stored back as a resolved string, so later loads read the
      // entry directly; a 0 result leaves the entry untouched.
      value = vsConstantPool_internStringAt(&pool.object, index);
      if (value != 0) vsConstantPool_setEntry(vsRef_as<ConstantPool>(pool.object), index, kTagResolvedString, value);
    } else if (tag == kTagInt || tag == kTagFloat || tag == kTagResolvedString) {
      // p was read before any allocation in this branch, so indexing it directly is still current.
      value = p->entries[index];
    } else {
      vsException_raiseWithCode(kVmErrorClass, kErrBadPoolEntry);
    }
    // ldc and ldc_w are rewritten only after a successful resolution; ldc2_w was handled above.
    if (!vsException_isPending() && (opcode == kOpLdc || opcode == kOpLdcW))
      rewrite(vsRef_as<MethodRecord>(m.object), bci, opcode == kOpLdc ? kOpLdcFast : kOpLdcWFast);
  }
  vsHandle_close(&pool);
  vsHandle_close(&m);
  return value;
}

// Returns the opcode to execute: the fast form, the slow opcode itself when the holder's
// initialiser was queued, or 0 with an exception pending.
uint8_t vsRuntime_resolveStatic(MethodRecord* method, const uint8_t* bcp) {
  const uint8_t opcode = bcp[0];
  const uint16_t index = poolIndexAt(bcp);
  const uint32_t bci = static_cast<uint32_t>(bcp - method->code);
  VmHandle m, pool, accessing, holder;
  vsHandle_push(&m, vsRef_of(method));
  vsHandle_push(&pool, vsRef_of(vsMethod_constantPool(method)));
  vsHandle_push(&accessing, vsRef_of(vsMethod_holderClass(method)));
  vsHandle_push(&holder, 0);
  uint8_t result = 0;
  // An entry a get resolved answers at once, checked again for this use
  // (a put into a final static of another class is still refused).
  uint32_t offset = 0;
  ClassRecord* h = nullptr;
  // The true argument marks a static field, and the get/put flag lets the resolver refuse a put
  // into a final static of another class.
  const int32_t type = vsConstantPool_resolveField(&pool.object, index, &offset, true, opcode == kOpGetstatic,
                                                   &accessing.object, &h);
  if (!vsException_isPending() && type != kTypeNotPrimitive) {
    const uint8_t tag = vsConstantPool_tagAt(vsRef_as<ConstantPool>(pool.object), index);
    // The holder class is looked up by the id in the low 16 bits of the resolved pool entry.
    holder.object = vsRef_of(vsClass_byId(vsRef_as<ConstantPool>(pool.object)->entries[index] & 0xffff));
    const Holder state = ensureInitialized(holder);
    // When initialisation was queued, the slow opcode is returned unrewritten, so the instruction
    // passes through here again.
    if (state == Holder::Queued) {
      result = opcode;
    } else {
      result = vsBytecode_fastForm(opcode, tag, kQuickenHolderInitialized);
      // When this thread is initialising the holder, the fast form is returned but not written, so
      // later runs resolve again until the class is initialised.
      if (state == Holder::Initialized) rewrite(vsRef_as<MethodRecord>(m.object), bci, result);
    }
  }
  vsHandle_close(&holder);
  vsHandle_close(&accessing);
  vsHandle_close(&pool);
  vsHandle_close(&m);
  return vsException_isPending() ? 0 : result;
}

MethodRecord* vsRuntime_resolveInvokeStatic(MethodRecord* method, const uint8_t* bcp) {
  const uint16_t index = poolIndexAt(bcp);
  const uint32_t bci = static_cast<uint32_t>(bcp - method->code);
  VmHandle m, pool, accessing, holder;
  vsHandle_push(&m, vsRef_of(method));
  vsHandle_push(&pool, vsRef_of(vsMethod_constantPool(method)));
  vsHandle_push(&accessing, vsRef_of(vsMethod_holderClass(method)));
  vsHandle_push(&holder, 0);
  MethodRecord* callee = nullptr;
  const ConstantPool* p = vsRef_as<ConstantPool>(pool.object);
  // An entry already bound to a method skips resolution; anything else, including an index past
  // the pool, goes through resolveStaticMethod.
  if (index >= p->count || vsConstantPool_tagAt(p, index) != kTagBoundMethod)
    vsConstantPool_resolveStaticMethod(&pool.object, &accessing.object, index);
  if (!vsException_isPending()) {
    callee = vsRef_as<MethodRecord>(vsRef_as<ConstantPool>(pool.object)->entries[index]);
    holder.object = vsRef_of(vsMethod_holderClass(callee));
    // The instruction is rewritten only for a holder already initialised; a queued or in-progress
    // initialisation keeps the slow form.
    if (ensureInitialized(holder) == Holder::Initialized)
      rewrite(vsRef_as<MethodRecord>(m.object), bci, kOpInvokestaticFast);
    // The callee is read from the pool again because ensureInitialized may allocate and move it.
    callee = vsRef_as<MethodRecord>(vsRef_as<ConstantPool>(pool.object)->entries[index]);
  }
  vsHandle_close(&holder);
  vsHandle_close(&accessing);
  vsHandle_close(&pool);
  vsHandle_close(&m);
  return vsException_isPending() ? nullptr : callee;
}

// Resolves a field, invoke or class entry by opcode and always quickens on success, returning the
// fast opcode, or 0 with an exception pending.
uint8_t vsRuntime_resolveMember(MethodRecord* method, const uint8_t* bcp) {
  const uint8_t opcode = bcp[0];
  const uint16_t index = poolIndexAt(bcp);
  const uint32_t bci = static_cast<uint32_t>(bcp - method->code);
  VmHandle m, pool, accessing;
  vsHandle_push(&m, vsRef_of(method));
  vsHandle_push(&pool, vsRef_of(vsMethod_constantPool(method)));
  vsHandle_push(&accessing, vsRef_of(vsMethod_holderClass(method)));
  // Getfield and putfield resolve as instance fields; the three invokes resolve by opcode; every
  // other opcode here resolves its pool entry as a class.
  switch (opcode) {
    case kOpGetfield:
    case kOpPutfield: {
      uint32_t offset = 0;
      ClassRecord* holder = nullptr;
      vsConstantPool_resolveField(&pool.object, index, &offset, false, opcode == kOpGetfield, &accessing.object,
                                  &holder);
      break;
    }
    case kOpInvokevirtual:
    case kOpInvokespecial:
    case kOpInvokeinterface:
      vsConstantPool_resolveInvoke(&pool.object, &accessing.object, index, opcode);
      break;
    default:
      vsConstantPool_resolveClass(&pool.object, index);
      break;
  }
  uint8_t fast = 0;
  if (!vsException_isPending()) {
    MethodRecord* resolving = vsRef_as<MethodRecord>(m.object);
    // The method is read from its handle because resolution may have moved it.
    fast = vsMethod_fastFormAt(resolving, bci, 0);
    // Image code was rewritten when the image was built; its operands are
    // final, so its slow forms never reach here.
    if (fast == 0 || vsObject_isInRomImage(vsWord_fromPointer(resolving->code + bci)))
      vsVm_fatal("slow bytecode without a fast form");
    vsMethod_quickenAt(resolving, bci, fast);
  }
  vsHandle_close(&accessing);
  vsHandle_close(&pool);
  vsHandle_close(&m);
  return fast;
}

// Returns the new object, or 0 either with an exception pending or, when the class's initialiser
// was queued, with nothing allocated.
VmRef vsRuntime_new(MethodRecord* method, const uint8_t* bcp) {
  // Resolving and allocating may collect and move the method: it is held,
  // and its instruction rewritten by bci.
  const uint16_t index = poolIndexAt(bcp);
  const uint32_t bci = static_cast<uint32_t>(bcp - method->code);
  VmHandle m, pool, cls;
  vsHandle_push(&m, vsRef_of(method));
  vsHandle_push(&pool, vsRef_of(vsMethod_constantPool(method)));
  vsHandle_push(&cls, vsRef_of(vsConstantPool_resolveClass(&pool.object, index)));
  VmRef object = 0;
  if (cls.object != 0) {
    const ClassRecord* c = vsRef_as<ClassRecord>(cls.object);
    const uint32_t flags = c->classInfo->accessFlags;
    // Arrays, interfaces and abstract classes raise VmError with kNotInstantiableCode, and nothing
    // is allocated.
    if (vsClass_isArrayClass(c) || (flags & (kClassInterface | kClassAbstract)) != 0) {
      vsException_raiseWithCode(kVmErrorClass, kNotInstantiableCode);
    } else {
      const Holder state = ensureInitialized(cls);
      if (state != Holder::Queued) {
        // Finalizable classes use their own allocator; others take the instance size from
        // instanceKind.
        const bool finalizable = (flags & kClassFinalizable) != 0;
        const uint32_t size = static_cast<uint32_t>(vsRef_as<ClassRecord>(cls.object)->instanceKind);
        object = finalizable ? vsJavaHeap_newFinalizableInstance(&cls.object) : vsJavaHeap_newInstance(&cls.object, size);
        // Only non-finalizable classes that were already initialised are rewritten to new's fast
        // form; the others come back here on every execution.
        if (object != 0 && !finalizable && state == Holder::Initialized)
          rewrite(vsRef_as<MethodRecord>(m.object), bci, kOpNewFast);
      }
    }
  }
  vsHandle_close(&cls);
  vsHandle_close(&pool);
  vsHandle_close(&m);
  return object;
}

void vsVm_fatal(const char* message) {
  // The message goes to the log stream before the VM exits with kFatalVm.
  vsOutputStream_printLine(vsOutputStream_log(), "%s", message);
  vsVm_exitAfterShutdown(kFatalVm);
}
