// The compile driver (see jit_compiler.h).
#include "vm/compiler/jit_compiler.h"

#include "vm/compiler/compile_visitor.h"
#include "vm/compiler/jit_code.h"
#include "vm/compiler/jit_codegen.h"
#include "vm/compiler/jit_frame.h"
#include "vm/compiler/jit_registers.h"
#include "vm/core/interp/exceptions.h"
#include "vm/core/interp/jit_entry_counts.h"
#include "vm/core/interp/jit_policy.h"
#include "vm/core/interp/method_entries.h"
#include "vm/core/interp/pool_resolution.h"
#include "vm/core/interp/runtime_entries.h"
#include "vm/core/loader/class_tables.h"
#include "vm/core/memory/compiled_code.h"
#include "vm/core/memory/heap_allocators.h"
#include "vm/core/memory/write_barrier.h"
#include "vm/core/model/basic_types.h"
#include "vm/core/model/bytecodes.h"
#include "vm/core/model/handles.h"
#include "vm/core/model/method_access.h"
#include "vm/core/model/model_flags.h"
#include "vm/core/model/subtype.h"
#include "vm/core/model/vm_globals.h"
#include "vm/core/model/well_known_symbols.h"
#include "vm/core/startup/vm_flags.h"

namespace {

// One state for all compilations: current is the context of the compileOnce in progress (null
// between them), stats are the counters jitCompiler_stats hands out, listing is called with each
// finished object, and compileOnly keeps finished code from being installed.
struct DriverState {
  JitContext* current;
  JitCompileStats stats;
  JitListingHook listing;
  uint32_t compileOnly;
};

VS_VMBSS(DriverState) driver = {};

// Work item layout: Object[3] {data, frame, next}.
constexpr int32_t kItemData = 0;
// Items form a singly linked list through the next slot; jitCompiler_queue pushes at the head and
// compileOnce pops from the head, so the newest item runs first.
constexpr int32_t kItemFrame = 1;
constexpr int32_t kItemNext = 2;
constexpr int32_t kItemWords = 3;
// Join state: Object[2] {int[] {creator, label, position, changeCount}, frame}.
constexpr int32_t kJoinCreator = 0;
// A join state is stored per bci in joinStates; runPiece reads creator, position and changeCount
// to decide on a loop copy, and branches to label otherwise.
constexpr int32_t kJoinLabel = 1;
constexpr int32_t kJoinPosition = 2;
constexpr int32_t kJoinChangeCount = 3;
constexpr int32_t kJoinWords = 4;
// A loop body this short is compiled a second time in line.
constexpr int32_t kLoopCopyBytes = 100;
// Added to the buffer size; with a 50-byte method and factor 4 the buffer is (50 * 4 * 2 + 1027) &
// ~3 = 1424 bytes.
constexpr int32_t kBufferSlack = 1027;
// checkBuffer raises an OutOfMemoryError once fewer than this many bytes are free in the
// assembler.
constexpr int32_t kMinFreeBytes = 8;

// The two runtime routines of each exception index: the one that makes
// the exception and the one that raises it (as VM globals words or, for
// the interface error, routine addresses).
struct ExceptionRoutines {
  // Looked up with vsWell_knownSymbol and vsClass_findLoaded when an exception piece searches the
  // handlers.
  WellKnown className;
  // Slots of the runtime entry table; -1 in the kJitError row, whose routines are called by
  // address instead.
  int32_t makeSlot;
  int32_t raiseSlot;
};
// Rows are indexed by exception index, so their order has to match the index constants.
constexpr ExceptionRoutines kExceptionRoutines[] = {
    {kSymNullPointerException, kRuntimeSlotNewNullPointerException, kRuntimeSlotThrowNullPointer},
    {kSymArrayIndexOutOfBoundsException, kRuntimeSlotNewArrayIndexException, kRuntimeSlotThrowArrayIndex},
    {kSymIllegalMonitorStateException, kRuntimeSlotNewIllegalMonitorStateException,
     kRuntimeSlotThrowIllegalMonitorState},
    {kSymArithmeticException, kRuntimeSlotNewDivideByZeroException, kRuntimeSlotThrowDivideByZero},
    {kSymError, -1, -1},
};
// Ties the row count to kJitError + 1, so the kJitError index lands on the last row.
static_assert(sizeof kExceptionRoutines / sizeof kExceptionRoutines[0] == kJitError + 1);

// Byte offset of a runtime entry table slot within VmGlobals, four bytes a slot: slot 3 is the
// table's offset plus 12.
uint32_t tableWord(int32_t slot) {
  return static_cast<uint32_t>(offsetof(VmGlobals, runtimeEntryTable)) + 4 * static_cast<uint32_t>(slot);
}

// A runtime call of exception index k's routine (make: object result).
void callExceptionRoutine(JitContext* c, int32_t k, bool make) {
  const ExceptionRoutines& r = kExceptionRoutines[k];
  // A table row goes through a VM globals word, with an object result for make and void for raise.
  if (r.makeSlot >= 0) {
    jitCodeGen_callGlueWord(c, tableWord(make ? r.makeSlot : r.raiseSlot), make ? kTypeObject : kTypeVoid);
    return;
  }
  // The kJitError row, with no table slots, calls its two routines by address.
  const void* routine = make ? reinterpret_cast<const void*>(&vsRuntime_newInterfaceMethodMissing)
                             : reinterpret_cast<const void*>(&vsRuntime_throwInterfaceMethodMissing);
  jitCodeGen_callGlue(c, vsWord_fromPointer(routine), make ? kTypeObject : kTypeVoid);
}

// The object a runtime routine left in r0.
JitValue objectInR0(JitContext* c) {
  // r0 is claimed so the allocator does not hand it out while the value lives there.
  JitValue e;
  jitValue_init(&e, kTypeObject);
  jitReg_claim(c, 0);
  jitValue_setRegister(c, &e, kTypeObject, 0);
  return e;
}

int32_t* ints(VmRef array) { return vsRef_as<IntArray>(array)->elements; }
VmRef* refs(VmRef array) { return vsRef_as<ObjectArray>(array)->elements; }

// With an exception already pending nothing is raised, so the first failure stays the one
// reported.
void checkBuffer(JitContext* c) {
  if (!vsException_isPending() && armAsm_freeSpace(&c->assembler) < kMinFreeBytes)
    vsException_throwOutOfMemoryError();
}

// The driver's loops and the finishing steps go on only while this holds.
bool going(const JitContext* c) { return !vsException_isPending() && jitContext_ok(c); }

// Makes the item's frame the current one (a copy the item keeps).
void takeFrame(JitContext* c, VmRef item) { c->frame.object = refs(item)[kItemFrame]; }

// Copies kJitWorkDataWords ints starting at d.kind, the reverse of the copy in jitCompiler_queue;
// both treat the fields from kind on as consecutive int32 words.
JitWorkData dataOf(VmRef item) {
  JitWorkData d;
  const int32_t* w = ints(refs(item)[kItemData]);
  int32_t* out = &d.kind;
  for (int32_t i = 0; i < kJitWorkDataWords; ++i) out[i] = w[i];
  return d;
}

void bindHere(JitContext* c, int32_t label) { armAsm_bind(&c->assembler, &label); }

// Exception piece: the handler this method has for exception k at the
// item's bci, or the way out of the method.
void exceptionPiece(JitContext* c, const JitWorkData& d) {
  // Binds the label the main line branched to when it queued this piece.
  bindHere(c, d.label);
  c->bci = d.bci;
  // The operand stack is empty at a handler.
  JitFrameHead* head = jitFrame_head(c->frame.object);
  // Every operand stack slot, from the first above the locals up to top, is marked empty and in
  // memory.
  for (int32_t s = head->locals; s <= head->top; ++s) {
    JitFrameEntry* e = jitFrame_entry(c->frame.object, s);
    e->type = kJitNoValue;
    e->state = kJitInMemory;
  }
  // top one below the first stack slot means an empty operand stack; spTop follows so the
  // written-back frame agrees.
  head->top = head->locals - 1;
  head->spTop = head->top;
  jitFrame_writeBackAll(c, &c->frame.object);
  jitCodeGen_emptyStack(c);
  // The handler, from the classes loaded now; a catch class not loaded yet
  // leaves the search to the VM.
  const ShortArray* table =
      vsRef_as<ShortArray>(vsMethod_exceptionTable(vsRef_as<MethodRecord>(c->method.object)));
  // A thrown class not loaded yet makes the search unknown from the start, and the VM does the
  // search.
  const VmRef thrownName = vsWellKnown_symbol(kExceptionRoutines[d.index].className);
  ClassRecord* thrown = vsRef_as<ClassRecord>(vsClass_findLoaded(thrownName));
  int32_t handler = -1;
  bool unknown = thrown == nullptr;
  // Each table entry is four shorts (start, end, target, catch type); the search stops at the
  // first matching handler, at a catch class not loaded, or at the table's end.
  for (int32_t i = 0; table != nullptr && 4 * i + 3 < table->length && handler < 0 && !unknown; ++i) {
    // Read again on every pass: table is a raw pointer, and the handle push and the class lookups
    // run between passes.
    table = vsRef_as<ShortArray>(vsMethod_exceptionTable(vsRef_as<MethodRecord>(c->method.object)));
    const auto start = static_cast<uint16_t>(table->elements[4 * i]);
    const auto end = static_cast<uint16_t>(table->elements[4 * i + 1]);
    const auto target = static_cast<uint16_t>(table->elements[4 * i + 2]);
    const auto catchType = static_cast<uint16_t>(table->elements[4 * i + 3]);
    // The range is half open: bci start is covered, bci end is not.
    if (d.bci < start || d.bci >= end) continue;
    // A catch type of 0 catches every exception.
    if (catchType == 0) {
      handler = target;
      break;
    }
    VmHandle pool;
    vsHandle_push(&pool, vsRef_of(vsMethod_constantPool(vsRef_as<MethodRecord>(c->method.object))));
    ClassRecord* catchClass = vsConstantPool_lookupLoadedClass(&pool.object, catchType);
    vsHandle_close(&pool);
    // thrown is looked up again after the pool lookup for the same reason the table is read again.
    thrown = vsRef_as<ClassRecord>(vsClass_findLoaded(thrownName));
    if (catchClass == nullptr)
      unknown = true;
    else if (vsClass_isSubtypeOf(thrown, catchClass))
      handler = target;
  }
  // Here the exception is made and handed to the VM, which searches the handlers itself.
  if (unknown) {
    callExceptionRoutine(c, d.index, true);
    JitValue e = objectInR0(c);
    jitCodeGen_throwToRuntime(c, &e);
    return;
  }
  if (handler >= 0) {
    const uint8_t first = vsRef_as<MethodRecord>(c->method.object)->code[handler];
    // A handler whose first bytecode pops the exception never reads it, so a null constant is
    // pushed and no exception object is made.
    if (first == kOpPop) {
      JitValue null;
      jitValue_init(&null, kTypeObject);
      VmRef none = 0;
      jitValue_setObject(c, &null, &none);
      jitFrame_push(c, &c->frame.object, &null);
    } else {
      // Otherwise the exception is made and pushed from r0 as the handler's one stack word.
      callExceptionRoutine(c, d.index, true);
      jitCodeGen_pushCallResult(c, 0, kTypeObject, true);
    }
    jitFrame_writeBackAll(c, &c->frame.object);
    // The handler is entered from other places too.
    jitFrame_forgetFacts(c->frame.object, c->receiverKept != 0);
    // The branch is bound when the queued run is placed: runPiece binds d.label at the run's first
    // instruction.
    int32_t label = 0;
    armAsm_branch(&c->assembler, &label, false, ArmCond::AL);
    // Control never falls through the unconditional branch, so the literal pool can go right after
    // it.
    armAsm_flushPool(&c->assembler, false);
    jitCompiler_queue(c, JitWorkData{kJitWorkRun, handler, 0, label, 0, 0, 0, 0, 0}, nullptr);
    return;
  }
  // No handler in this method: the way out for exception index k starts here.
  c->handlerPcs[d.index] = c->assembler.pos;
  // A method with monitors calls the raise routine instead of throwing out of the frame directly.
  if ((jitCodeGen_method(c)->accessFlags & (kMethodSynchronized | kMethodHasMonitors)) != 0) {
    callExceptionRoutine(c, d.index, false);
    armAsm_flushPool(&c->assembler, false);
    return;
  }
  callExceptionRoutine(c, d.index, true);
  JitValue e = objectInR0(c);
  jitCodeGen_throwOut(c, &e);
}

// The slow path of a store, cast or instance check: the runtime entry reads
// its operands from the frame written back; instanceof's result goes into
// the register the main line reads.
void checkPiece(JitContext* c, const JitWorkData& d) {
  bindHere(c, d.label);
  struct Entry {
    int32_t kind, slot, type;
  };
  // Maps the work kind to its runtime slot and result type; only the instance check answers a
  // value, an int.
  constexpr Entry kEntries[] = {{kJitWorkStoreCheck, kRuntimeSlotArrayStoreCheck, kTypeVoid},
                                {kJitWorkCast, kRuntimeSlotCheckCast, kTypeVoid},
                                {kJitWorkInstance, kRuntimeSlotInstanceOf, kTypeInt}};
  JitFrameScope scope;
  // The runtime entry reads its operands from memory, so the frame is written back first and
  // restored after the call.
  jitFrame_saveAndWriteBack(c, &scope);
  for (const Entry& e : kEntries)
    if (e.kind == d.kind) jitCodeGen_callGlueWord(c, tableWord(e.slot), e.type);
  // The result is moved only for an instance check whose item names a register (regA of -1 names
  // none).
  const bool result = d.kind == kJitWorkInstance && d.regA >= 0;
  const auto r = static_cast<uint32_t>(d.regA);
  if (result) {
    // The extra reference keeps r held across the move and the frame restore; it is released only
    // after the restore.
    jitReg_addRef(c, r);
    armAsm_movReg(&c->assembler, r, 0, false, ArmCond::AL);
  }
  jitFrame_restoreSaved(c, &scope);
  if (result) jitReg_release(c, r);
  // label2 is the main line's resume point.
  int32_t back = d.label2;
  armAsm_branch(&c->assembler, &back, false, ArmCond::AL);
  armAsm_flushPool(&c->assembler, false);
}

// A run of bytecodes from the item's bci.
void runPiece(JitContext* c, CompileVisitor* visitor, const JitWorkData& d, int32_t id) {
  ArmAssembler* a = &c->assembler;
  // Counts frame changes in this run; a join's saved count is compared with it to see whether the
  // frame is unchanged since the join.
  jitFrame_head(c->frame.object)->changeCount = 0;
  c->item = id;
  c->bci = d.bci;
  c->blockStartBci = d.bci;
  // -1: nothing is known about r2 at the start of a run.
  c->r2Words = -1;
  // The run's label is bound here at the end, so every branch queued to this run reaches its first
  // instruction.
  const int32_t start = a->pos;
  if ((d.flags & kJitRunYieldFirst) != 0) jitCodeGen_yieldPoint(c, false);
  if ((d.flags & kJitRunEntryFirst) != 0) {
    jitFrame_writeBackAll(c, &c->frame.object);
    int32_t entry = 0;
    armAsm_bind(a, &entry);
    // An entry item for this bci is queued, its label bound here, at the frame just written back.
    jitCompiler_queue(c, JitWorkData{kJitWorkEntry, d.bci, 0, entry, 0, 0, 0, 0, 0}, nullptr);
  }
  while (going(c)) {
    const int32_t bci = c->bci;
    const VmRef saved = refs(c->joinStates.object)[bci];
    if (saved != 0) {
      const int32_t* state = ints(refs(saved)[0]);
      const VmRef savedFrame = refs(saved)[1];
      // A loop copy is made only when this run made the join, the frame has not changed since, and
      // at most kLoopCopyBytes bytes lie in between; the body is then compiled once more in line.
      // inLoopCopy stays set, so the next visit to that bci takes the branch below.
      if (c->inLoopCopy == 0 && state[kJoinCreator] == id &&
          static_cast<int32_t>(jitFrame_head(c->frame.object)->changeCount) == state[kJoinChangeCount] &&
          a->pos - state[kJoinPosition] <= kLoopCopyBytes) {
        c->inLoopCopy = 1;
      } else {
        c->inLoopCopy = 0;
        VmHandle target;
        vsHandle_push(&target, savedFrame);
        // The current frame is brought into the join's saved shape before the branch, so the code
        // at the join sees the frame it was compiled for.
        jitFrame_matchTo(c, &c->frame.object, &target.object);
        vsHandle_close(&target);
        // The label is read afresh through joinStates: state is a raw pointer taken before
        // jitFrame_matchTo.
        int32_t label = ints(refs(refs(c->joinStates.object)[bci])[0])[kJoinLabel];
        armAsm_branch(a, &label, false, ArmCond::AL);
        armAsm_checkPoolDeadline(a);
        break;
      }
    } else if (ints(c->entryCounts.object)[bci] > 1 || (bci == d.bci && c->inLoopCopy == 0)) {
      // A join, or the start of a run: another run that reaches this
      // bci (a handler's, entered from an exception piece and from the
      // VM) goes on here. At a join the frame keeps what every edge in
      // agrees on: the slots the stack map holds live, all in memory, no
      // facts of this run's path. (A handler's frames come without them.)
      // A run start with one way in keeps its facts but also drops the
      // slots the map holds dead: an interpreted frame that moves in at a
      // later yield point never kept them up to date in a collection.
      const bool join = ints(c->entryCounts.object)[bci] > 1;
      jitFrame_flush(c, &c->frame.object, &c->method.object, static_cast<uint32_t>(bci), false);
      jitFrame_writeBackAll(c, &c->frame.object);
      if (join) jitFrame_forgetFacts(c->frame.object, c->receiverKept != 0);
      c->r2Words = -1;
      int32_t label = 0;
      armAsm_bind(a, &label);
      VmHandle state;
      vsHandle_push(&state, vsJavaHeap_newObjectArray(2));
      VmHandle words;
      vsHandle_push(&words, vsJavaHeap_newIntArray(kJoinWords));
      VmHandle frame;
      vsHandle_push(&frame, jitFrame_copy(&c->frame.object));
      // Any failed allocation ends the run without saving the state.
      if (state.object == 0 || words.object == 0 || frame.object == 0) {
        vsHandle_close(&state);
        break;
      }
      int32_t* w = ints(words.object);
      w[kJoinCreator] = id;
      w[kJoinLabel] = label;
      w[kJoinPosition] = a->pos;
      w[kJoinChangeCount] = static_cast<int32_t>(jitFrame_head(c->frame.object)->changeCount);
      vsJavaHeap_storeReference(&refs(state.object)[0], words.object);
      vsJavaHeap_storeReference(&refs(state.object)[1], frame.object);
      vsJavaHeap_storeReference(&refs(c->joinStates.object)[bci], state.object);
      vsHandle_close(&state);
    }
    // compileOne answering false ends the run.
    if (!visitor->compileOne()) break;
  }
  int32_t label = d.label;
  armAsm_bindAt(a, &label, start);
}

// One compilation into a buffer for the factor: the code object, or 0
// (the status says whether a larger buffer could help).
VmRef compileOnce(const VmRef* method, uint32_t bci, int32_t factor, int32_t* status, int32_t* missingSlot) {
  *status = kJitStatusOk;
  const uint32_t length = vsRef_as<MethodRecord>(*method)->codeLength;
  // Two bytes per bytecode byte times the factor, plus the slack, rounded down to a multiple of
  // four.
  const uint32_t n = (length * static_cast<uint32_t>(factor) * 2 + kBufferSlack) & ~3u;
  VmHandle code;
  vsHandle_push(&code, vsJavaHeap_newCompiledCode(n));
  // A failed allocation clears the pending exception and leaves the status Ok, so the caller may
  // try again.
  if (code.object == 0) {
    vsHandle_close(&code);
    vsPendingException() = 0;
    return 0;
  }
  // The method owning the code is stored through the write barrier.
  vsJavaHeap_storeReference(vsRef_as<VmWord>(code.object + kCompiledCodeOwnerOffset), *method);
  JitContext c;
  jitContext_init(&c, &code.object, n);
  // Set for the whole compilation and cleared before returning, so jitCompiler_current answers
  // this context meanwhile.
  driver.current = &c;
  c.method.object = *method;
  c.targetBci = static_cast<int32_t>(bci);
  jitReg_reset(&c);
  {
    CompileVisitor visitor(&c);
    int32_t monitors = 0;
    bool storesLocalZero = false;
    c.entryCounts.object = jitCompiler_countEntries(&c.method.object, &monitors, &storesLocalZero);
    // Seven per monitor counted: two monitors reserve 14.
    c.monitorReserve = 7 * monitors;
    // Kept only in an instance method that never stores local 0.
    c.receiverKept = !storesLocalZero && !vsMember_isStatic(vsRef_as<MethodRecord>(c.method.object)) ? 1 : 0;
    // Each table is made only if the one before it was; a missing frame raises an OutOfMemoryError
    // unless an exception is pending already.
    if (c.entryCounts.object != 0)
      c.joinStates.object = vsJavaHeap_newObjectArray(static_cast<int32_t>(length));
    if (c.joinStates.object != 0) c.bciFlags.object = vsJavaHeap_newByteArray(static_cast<int32_t>(length));
    if (c.bciFlags.object != 0) c.frame.object = jitFrame_fromSignature(&c.method.object);
    if (c.frame.object != 0) {
      jitCodeGen_prolog(&c);
      // The first run starts at bci 0 with a yield point before its first bytecode.
      jitCompiler_queue(&c, JitWorkData{kJitWorkRun, 0, kJitRunYieldFirst, 0, 0, 0, 0, 0, 0}, nullptr);
    } else if (!vsException_isPending()) {
      vsException_throwOutOfMemoryError();
    }
    while (going(&c) && c.workList.object != 0) {
      const VmRef item = c.workList.object;
      c.workList.object = refs(item)[kItemNext];
      // Checked before each item, so a nearly full buffer stops the compilation with an
      // OutOfMemoryError.
      checkBuffer(&c);
      if (!going(&c)) break;
      const JitWorkData d = dataOf(item);
      // Each item runs with the frame copy taken when it was queued.
      takeFrame(&c, item);
      c.bci = d.bci;
      switch (d.kind) {
        case kJitWorkRun:
          runPiece(&c, &visitor, d, d.index);
          break;
        case kJitWorkException:
          exceptionPiece(&c, d);
          break;
        case kJitWorkStoreCheck:
        case kJitWorkCast:
        case kJitWorkInstance:
          checkPiece(&c, d);
          break;
        case kJitWorkEntry:
          // An entry piece records the frame's site map and the bci at this position, then
          // branches to the label bound in the run.
          jitFrame_emitSiteMap(&c, &c.frame.object, static_cast<uint32_t>(d.bci), 0);
          jitReloc_writeBci(&c.assembler.reloc, c.assembler.pos, static_cast<uint32_t>(d.bci));
          {
            int32_t label = d.label;
            armAsm_branch(&c.assembler, &label, false, ArmCond::AL);
          }
          armAsm_flushPool(&c.assembler, false);
          break;
        case kJitWorkOverflow:
          bindHere(&c, d.label);
          jitCodeGen_overflowPiece(&c, static_cast<uint32_t>(d.regA), static_cast<uint32_t>(d.regB));
          break;
        case kJitWorkYield: {
          bindHere(&c, d.label);
          jitCodeGen_callGlueWord(&c, tableWord(kRuntimeSlotYieldCheck), kTypeVoid);
          int32_t back = d.label2;
          armAsm_branch(&c.assembler, &back, false, ArmCond::AL);
          armAsm_flushPool(&c.assembler, false);
          break;
        }
        default:
          // An unknown kind fails the compilation for good.
          jitContext_fail(&c);
          break;
      }
    }
    *missingSlot = visitor.missingSlot;
  }
  ArmAssembler* a = &c.assembler;
  checkBuffer(&c);
  if (going(&c)) {
    // The pool is forced out at the end of the code, followed by a BKPT word and the end of the
    // relocation stream.
    armAsm_flushPool(a, true);
    armAsm_emit(a, kArmBkpt);
    jitReloc_writeEnd(&a->reloc);
    checkBuffer(&c);
  }
  VmRef result = 0;
  if (going(&c)) {
    const auto codeLength = static_cast<uint32_t>(a->pos);
    // The stream's bytes from writePos to the end of the object, less two: with n = 1424 and
    // writePos at 20 + 1424 - 102, relocLength is 100.
    const uint32_t relocLength = kCompiledCodeHeadBytes + n - static_cast<uint32_t>(a->reloc.writePos) - 2;
    jitCode_compact(&code.object, codeLength, relocLength);
    result = code.object;
  } else {
    *status = jitContext_ok(&c) ? kJitStatusOk : kJitStatusFailed;
    vsPendingException() = 0;
    // On failure the entry mark is released and the object is compacted to nothing, so the whole
    // buffer goes back to the heap.
    vsCompiledCode_releaseEntryMark(code.object);
    jitCode_compact(&code.object, 0, 0);
  }
  jitContext_fin(&c);
  driver.current = nullptr;
  vsHandle_close(&code);
  return result;
}

}  // namespace

JitContext* jitCompiler_current() { return driver.current; }

void jitCompiler_queue(JitContext* c, JitWorkData data, const VmRef* frame) {
  // Nothing is queued while an exception is pending.
  if (vsException_isPending()) return;
  // The item records the run that queued it.
  data.creator = c->item;
  // A run gets a fresh id, counting up from 1; other kinds keep the index they came with (an
  // exception piece's exception index).
  data.index = data.kind == kJitWorkRun ? ++c->items : data.index;
  VmHandle item;
  vsHandle_push(&item, vsJavaHeap_newObjectArray(kItemWords));
  VmHandle words;
  vsHandle_push(&words, vsJavaHeap_newIntArray(kJitWorkDataWords));
  VmHandle copy;
  // The item keeps its own copy of the given frame, or of the current one when none is given.
  vsHandle_push(&copy, jitFrame_copy(frame != nullptr ? frame : &c->frame.object));
  // If any of the three allocations failed the item is not linked into the list.
  if (item.object != 0 && words.object != 0 && copy.object != 0) {
    const int32_t* in = &data.kind;
    for (int32_t i = 0; i < kJitWorkDataWords; ++i) ints(words.object)[i] = in[i];
    vsJavaHeap_storeReference(&refs(item.object)[kItemData], words.object);
    vsJavaHeap_storeReference(&refs(item.object)[kItemFrame], copy.object);
    vsJavaHeap_storeReference(&refs(item.object)[kItemNext], c->workList.object);
    // Pushed at the head of the work list.
    c->workList.object = item.object;
  }
  vsHandle_close(&item);
}

VmRef jitCompiler_compile(const VmRef* method, uint32_t bci) {
  const MethodRecord* m = vsRef_as<MethodRecord>(*method);
  const int32_t limit = vsVmFlags().MaxTotalCompiledCodeSize;
  // Refused with no attempt for a method with a special entry, or once the total compiled size has
  // reached a positive MaxTotalCompiledCodeSize.
  if (jitEntry_hasSpecialEntry(m) ||
      (limit > 0 && vsJit_heapWords.totalCompiledCodeSize >= static_cast<uint32_t>(limit)))
    return 0;
  VmHandle target;
  vsHandle_pushCopy(&target, method);
  vsJit_heapWords.compiling = 1;
  const int32_t factor = vsVmFlags().CompiledCodeFactor;
  int32_t status = kJitStatusOk;
  int32_t missing = -1;
  VmRef code = compileOnce(&target.object, bci, factor, &status, &missing);
  // A second attempt with twice the buffer, only after a failure that was not for good and only
  // while compilePermitted is set.
  if (code == 0 && status == kJitStatusOk && vsJit_heapWords.compilePermitted != 0)
    code = compileOnce(&target.object, bci, factor * 2, &status, &missing);
  vsJit_heapWords.compiling = 0;
  if (code == 0) {
    driver.stats.failed += 1;
    if (missing >= 0 && missing < kJitSlotCount) driver.stats.missing[missing] += 1;
    // Failing for good, or twice for room: never again.
    if (status != kJitStatusOk || vsJit_heapWords.compilePermitted != 0)
      jitEntry_setInterpreted(vsRef_as<MethodRecord>(target.object));
  }
  vsHandle_close(&target);
  return code;
}

int32_t jitCompiler_compileAndInstall(MethodRecord* method, uint32_t bci) {
  const VmFlagValues& flags = vsVmFlags();
  if (jitEntry_hasSpecialEntry(method) || vsJit_heapWords.startupNoCompile != 0 ||
      vsMethod_isCompiled(method))
    return 0;
  const int32_t length = method->codeLength;
  // An empty method or one outside MinMethodToCompile..MaxMethodToCompile is counted as refused
  // and marked interpreted.
  if (length == 0 || length < flags.MinMethodToCompile || length > flags.MaxMethodToCompile) {
    driver.stats.refused += 1;
    jitEntry_setInterpreted(method);
    return 0;
  }
  VmHandle target;
  vsHandle_push(&target, vsRef_of(method));
  VmHandle code;
  vsHandle_push(&code, jitCompiler_compile(&target.object, bci));
  int32_t installed = 0;
  if (code.object != 0 && !vsException_isPending()) {
    driver.stats.compiled += 1;
    if (driver.listing != nullptr) driver.listing(&target.object, &code.object);
    // With compileOnly the code is made and listed but never installed: its entry mark is released
    // and the method stays interpreted.
    if (driver.compileOnly != 0) {
      vsCompiledCode_releaseEntryMark(code.object);
      jitEntry_setInterpreted(vsRef_as<MethodRecord>(target.object));
    } else {
      // The instruction cache is flushed before the entry address is set, so the method never runs
      // over stale instructions.
      jitCode_flushInstructionCache(code.object);
      vsMethod_setEntryAddress(vsRef_as<MethodRecord>(target.object), code.object + kCompiledCodeHeadBytes);
      // The contents rounded up to a whole word: 101 bytes count as 104.
      jitCode_noteCompiled((vsCompiledCode_contents(code.object) + 3) & ~3u);
      installed = 1;
    }
  }
  vsHandle_close(&target);
  // 1 only when the code was installed.
  return installed;
}

JitCompileStats jitCompiler_stats() { return driver.stats; }

void jitCompiler_setListingHook(JitListingHook hook) { driver.listing = hook; }

void jitCompiler_setCompileOnly(bool compileOnly) { driver.compileOnly = compileOnly ? 1 : 0; }

void jitCompiler_start() {
  // Registers the compile-and-install call with the policy and the flush of moved code with the
  // collector.
  jitPolicy_setCompileCall(&jitCompiler_compileAndInstall);
  vsJit_setCodeMovedCall(&jitCode_flushMoved);
}
