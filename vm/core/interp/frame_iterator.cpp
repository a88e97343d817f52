// Walking the frames of a green thread's Java stack (see frame_iterator.h).
#include "vm/core/interp/frame_iterator.h"

#include <cstring>
#include <utility>

#include "vm/core/bytecode/tag_stack.h"
#include "vm/core/interp/call_site_map.h"
#include "vm/core/interp/interpreter.h"
#include "vm/core/interp/interpreter_frames.h"
#include "vm/core/interp/runtime_entries.h"
#include "vm/core/memory/compiled_code.h"
#include "vm/core/memory/java_heap.h"
#include "vm/core/model/bytecodes.h"
#include "vm/core/model/handles.h"
#include "vm/core/model/method_access.h"
#include "vm/core/model/vm_globals.h"
#include "vm/core/startup/vm_control.h"
#include "vm/core/startup/vm_flags.h"
#include "vm/core/threads/stack_growth.h"
#include "vm/core/threads/thread_record.h"

// 1 between the collector's prepare and finish steps: every saved
// bytecode pointer of a live frame is in its offset form.
VS_VMBSS(uint32_t) vsFrame_collectionForm;

namespace {

constexpr VmWord kOffsetFormMask = 0xffffffu;
// The saved near of a lock record whose near record is back in its
// object's header for the collection (near records are word-aligned).
constexpr VmWord kPreparedNear = 1;

// The record holds its object's lock: the header points at the record's
// near copy, or the record was prepared for a collection.
bool ownsLock(const LockRecord* r) {
  if (r->object == 0) return false;
  return r->savedNear == kPreparedNear ||
         vsRef_as<ObjectHeader>(r->object)->near.raw == vsWord_fromPointer(&r->nearCopy);
}

inline InterpreterFrame* frame(const FrameIterator* it) { return vsFrame_atPointer(it->framePointer); }

inline VmWord codeOf(const InterpreterFrame* f) {
  return vsWord_fromPointer(vsWord_toPointer<MethodRecord>(f->method)->code);
}

// The saved bytecode pointer is an address, except in the temporary frame
// of a stack-growth call, which also carries bit 29: a word outside the
// method's code with that bit set. Addresses may have bit 29 set too. In
// the collection form the flag is bit 29 of the offset form.
bool isGrowthBcp(const InterpreterFrame* f) {
  if (vsFrame_collectionForm != 0) return (f->savedBcp & kGrowthFrameBit) != 0;
  const MethodRecord* m = vsWord_toPointer<MethodRecord>(f->method);
  const VmWord code = vsWord_fromPointer(m->code);
  return (f->savedBcp & kGrowthFrameBit) != 0 && (f->savedBcp < code || f->savedBcp - code >= m->codeLength);
}

inline VmWord bcpAddress(const InterpreterFrame* f) {
  if (vsFrame_collectionForm != 0) return codeOf(f) + (f->savedBcp & kOffsetFormMask);
  return isGrowthBcp(f) ? f->savedBcp & ~kGrowthFrameBit : f->savedBcp;
}

inline VmWord shifted(VmWord word, int32_t distance) { return word + static_cast<VmWord>(distance); }

// ---- compiled frames --------------------------------------------------
// A frame is compiled when the word before its continuation is not 0: the
// site word that compiled code keeps after each call site and before each
// entry point (tokens are preceded by 0). In the collection form its
// continuation is the offset from its block with bit 0 set (code addresses
// and tokens are word-aligned) and its method word holds the block.
constexpr VmWord kCompiledOffsetBit = 1;

inline VmWord continuationOf(const FrameIterator* it) {
  return it->continuation == 0 ? 0 : *vsWord_toPointer<VmWord>(it->continuation);
}

bool compiledFrame(const FrameIterator* it) {
  const VmWord c = continuationOf(it);
  if (c == 0) return false;
  return (c & kCompiledOffsetBit) != 0 || vsWord_toPointer<VmWord>(c)[-1] != 0;
}

inline VmWord* frameWords(const FrameIterator* it) { return vsWord_toPointer<VmWord>(it->framePointer); }

// The site word's address, and the block it lies in.
VmWord siteAddress(const FrameIterator* it) {
  const VmWord c = continuationOf(it);
  if ((c & kCompiledOffsetBit) != 0) return frameWords(it)[-1] + (c & ~kCompiledOffsetBit) - 4;
  return c - 4;
}

inline uint32_t siteWord(const FrameIterator* it) { return *vsWord_toPointer<uint32_t>(siteAddress(it)); }

VmWord blockOf(const FrameIterator* it) {
  const VmWord site = siteAddress(it);
  return site - vsCallSite_position(*vsWord_toPointer<uint32_t>(site)) - kCompiledCodeHeadBytes;
}

inline MethodRecord* compiledMethod(const FrameIterator* it) {
  return vsWord_toPointer<MethodRecord>(vsWord_toPointer<VmWord>(blockOf(it) + kCompiledCodeOwnerOffset)[0]);
}

// Only a synchronized method or one with monitors has lock records, and
// keeps its monitor-area bottom in its frame.
inline bool keepsMonitorBottom(const MethodRecord* m) {
  return (m->accessFlags & (kMethodSynchronized | kMethodHasMonitors)) != 0;
}

VmWord compiledMonitorBottom(const FrameIterator* it) {
  const VmWord empty = it->framePointer - kFrameBytesBelowFp;
  return keepsMonitorBottom(compiledMethod(it)) ? frame(it)->monitorBottom : empty;
}

// The callee's argument words on top of a compiled frame's operands: those
// of the bridge's call while its transition is the thread's top (word 16),
// else none (a callee's frame holds its own arguments).
uint32_t outgoingWords(const FrameIterator* it) {
  const ThreadRecord* t = vsRef_as<ThreadRecord>(it->thread);
  return t->compiledTransition != 0 && it->continuation == t->compiledTransition + 4 ? t->interpreterWord16 : 0;
}

// Whether slot s (locals first, then the operands from the bottom) of a
// compiled frame with `slots` visible slots holds a reference: the short
// site word counts reference bits from the top down, the long one keeps
// a tag per slot.
bool compiledSlotIsReference(const FrameIterator* it, uint32_t s, uint32_t slots) {
  const uint32_t word = siteWord(it);
  if (vsCallSite_isShort(word))
    return vsCallSite_shortIsReference(word, static_cast<int32_t>(outgoingWords(it)),
                                       static_cast<int32_t>(slots - 1 - s));
  const uint32_t* site = vsWord_toPointer<const uint32_t>(siteAddress(it));
  if (static_cast<int32_t>(s) >= vsCallSite_slotCount(site)) return false;
  return vsCallSite_tagAt(site, static_cast<int32_t>(s)) == kSiteTagReference;
}

inline uint32_t compiledSlots(const FrameIterator* it) {
  return compiledMethod(it)->maxLocals + (compiledMonitorBottom(it) - it->stackPointer) / 4;
}

// Bytes of the instructions whose saved bytecode pointer may be advanced
// past; 0 for the others.
uint32_t advanceLength(uint8_t op) {
  if (op == kOpAthrow) return 1;
  if (op == kOpInvokeinterface || op == kOpInvokeinterfaceFast) return 5;
  const bool invoke = (op >= kOpInvokevirtual && op <= kOpInvokeinterface) ||
                      (op >= kOpInvokevirtualFast && op <= kOpInvokesuperFast);
  return invoke ? 3 : 0;
}

}  // namespace

void vsFrameIterator_open(FrameIterator* it, VmRef thread) {
  const ThreadRecord* t = vsRef_as<ThreadRecord>(thread);
  it->thread = thread;
  it->stackBase = vsThread_stackBase(thread);
  it->framePointer = t->savedFramePointer;
  it->stackPointer = t->savedLocals;
  it->continuation = 0;
  if (t->compiledTransition != 0) {
    // A compiled top frame: its continuation is in the transition below
    // its operands.
    it->continuation = t->compiledTransition + 4;
    it->stackPointer = t->compiledTransition + 4 * kCompiledTransitionWords;
  }
  it->previous = vsVmGlobals.frameIterators;
  vsVmGlobals.frameIterators = vsWord_fromPointer(it);
}

void vsFrameIterator_close(FrameIterator* it) { vsVmGlobals.frameIterators = it->previous; }

void vsFrameIterator_shiftAll(VmRef thread, int32_t distance) {
  for (VmWord at = vsVmGlobals.frameIterators; at != 0;) {
    FrameIterator* it = vsWord_toPointer<FrameIterator>(at);
    if (it->thread == thread) {
      it->stackBase = shifted(it->stackBase, distance);
      if (it->framePointer != 0) it->framePointer = shifted(it->framePointer, distance);
      if (it->stackPointer != 0) it->stackPointer = shifted(it->stackPointer, distance);
      if (it->continuation != 0) it->continuation = shifted(it->continuation, distance);
    }
    at = it->previous;
  }
}

bool vsFrame_isCompiled(const FrameIterator* it) { return compiledFrame(it); }

MethodRecord* vsFrame_method(const FrameIterator* it) {
  if (compiledFrame(it)) return compiledMethod(it);
  return vsWord_toPointer<MethodRecord>(frame(it)->method);
}

VmRef vsFrame_compiledBlock(const FrameIterator* it) { return blockOf(it); }

uint32_t vsFrame_bci(const FrameIterator* it) {
  if (compiledFrame(it)) return vsCallSite_bci(siteWord(it));
  return bcpAddress(frame(it)) - vsWord_fromPointer(vsFrame_method(it)->code);
}

uint32_t vsFrame_localCount(const FrameIterator* it) {
  if (compiledFrame(it)) return compiledMethod(it)->maxLocals;
  return (frame(it)->localsPointer - it->framePointer) / 4 - 1;
}

uint32_t vsFrame_stackDepth(const FrameIterator* it) {
  const VmWord bottom = compiledFrame(it) ? compiledMonitorBottom(it) : frame(it)->monitorBottom;
  return (bottom - it->stackPointer) / 4;
}

VmWord vsFrame_localsPointer(const FrameIterator* it) {
  if (compiledFrame(it)) return it->framePointer + 4 + 4 * VmWord{compiledMethod(it)->maxLocals};
  return frame(it)->localsPointer;
}

VmWord* vsFrame_localAt(const FrameIterator* it, uint32_t i) {
  return vsWord_toPointer<VmWord>(vsFrame_localsPointer(it) - 4 * i);
}

VmWord* vsFrame_stackAt(const FrameIterator* it, uint32_t i) {
  return vsWord_toPointer<VmWord>(it->stackPointer + 4 * i);
}

uint32_t vsFrame_lockRecordCount(const FrameIterator* it) {
  if (compiledFrame(it) && !keepsMonitorBottom(compiledMethod(it))) return 0;
  return vsFrame_lockRecordCountAt(it->framePointer);
}

LockRecord* vsFrame_lockRecordAt(const FrameIterator* it, uint32_t i) {
  return vsWord_toPointer<LockRecord>(vsFrame_lockRecordAddress(it->framePointer, i));
}

bool vsFrame_isChunkEnd(const FrameIterator* it) {
  return it->framePointer == 0 || vsWord_toPointer<VmWord>(it->framePointer)[1] == kGuardFrameTag;
}

bool vsFrame_isStackBottom(const FrameIterator* it) {
  return it->framePointer == 0 || vsGuardFrame_atPointer(it->framePointer)->interruptedFramePointer == 0;
}

bool vsFrame_isGrowthFrame(const FrameIterator* it) { return !compiledFrame(it) && isGrowthBcp(frame(it)); }

void vsFrame_caller(FrameIterator* it) {
  const InterpreterFrame* f = frame(it);
  it->stackPointer = vsFrame_localsPointer(it) + 4;
  it->continuation = vsWord_fromPointer(&f->returnToken);
  it->framePointer = f->callerFramePointer;
}

void vsFrame_nextChunk(FrameIterator* it) {
  const GuardFrame* g = vsGuardFrame_atPointer(it->framePointer);
  it->stackPointer = g->interruptedStackPointer;
  it->continuation = vsWord_fromPointer(&g->returnToken);
  it->framePointer = g->interruptedFramePointer;
  if (g->returnToken == vsInterpreter_resumeCompiledToken()) {
    // The interrupted frame is compiled and goes on from the transition
    // its glue call left just above the guard frame.
    it->continuation = g->interruptedStackPointer + 4;
    it->stackPointer = g->interruptedStackPointer + 4 * kCompiledTransitionWords;
  }
}

uint8_t vsFrame_currentBytecode(FrameIterator* it, bool advance, const uint8_t** address) {
  if (compiledFrame(it)) {
    // A compiled frame's bci is its site's; only deoptimisation moves it.
    const uint8_t* at = vsFrame_method(it)->code + vsFrame_bci(it);
    if (address != nullptr) *address = at;
    return *at;
  }
  InterpreterFrame* f = frame(it);
  const uint8_t* bcp = vsWord_toPointer<const uint8_t>(bcpAddress(f));
  const uint8_t op = *bcp;
  if (address != nullptr) *address = bcp;
  if (advance) f->savedBcp += advanceLength(op);
  return op;
}

void vsFrame_relocate(const FrameIterator* it, int32_t distance, bool withRecords) {
  InterpreterFrame* f = frame(it);
  const bool compiled = compiledFrame(it);
  const bool records = !compiled || keepsMonitorBottom(compiledMethod(it));
  if (f->callerFramePointer != 0) f->callerFramePointer = shifted(f->callerFramePointer, distance);
  // A compiled frame keeps no other stack address but its monitor bottom.
  if (!compiled) f->localsPointer = shifted(f->localsPointer, distance);
  if (records) f->monitorBottom = shifted(f->monitorBottom, distance);
  if (!withRecords || !records) return;
  const uint32_t count = vsFrame_lockRecordCount(it);
  for (uint32_t i = 0; i < count; ++i) {
    LockRecord* r = vsFrame_lockRecordAt(it, i);
    if (r->object == 0 || r->savedNear == 0) continue;
    // The owning record: the object's header points at its near copy.
    ObjectHeader* header = vsRef_as<ObjectHeader>(r->object);
    const VmWord nearCopy = vsWord_fromPointer(&r->nearCopy);
    if (header->near.raw == nearCopy - static_cast<VmWord>(distance)) header->near.raw = nearCopy;
  }
}

bool vsFrame_inCollectionForm() { return vsFrame_collectionForm != 0; }

void vsFrame_deoptimize(const FrameIterator* it, bool atCall) {
  VS_ASSERT(compiledFrame(it) && (continuationOf(it) & kCompiledOffsetBit) == 0,
            "only a compiled frame outside a collection is deoptimised");
  MethodRecord* method = compiledMethod(it);
  const uint32_t bci = vsCallSite_bci(siteWord(it));
  InterpreterFrame* f = frame(it);
  f->localsPointer = vsFrame_localsPointer(it);
  if (!keepsMonitorBottom(method)) f->monitorBottom = it->framePointer - kFrameBytesBelowFp;
  f->savedBcp = vsWord_fromPointer(method->code + bci);
  f->poolBase = vsWord_fromPointer(vsMethod_constantPool(method)->entries);
  f->method = vsRef_of(method);
  *vsWord_toPointer<VmWord>(it->continuation) =
      atCall ? vsInterpreter_afterInvokeToken(advanceLength(method->code[bci]) == 5 ? 5 : 3)
             : vsInterpreter_continueAtSavedBcpToken();
}

namespace {

// Slot types held through one collection (vsThreadStacks_holdSlotTypes to
// vsThreadStacks_releaseSlotTypes): nothing a collection does changes a
// method's code, its map or the types its pool names, so one method's
// types at one bci are the same at every query of the collection. The heap
// verifier's runs before and after it, marking and the remembering of old
// frames then simulate each frame once instead of at each walk. An entry
// names its method by address; a moving collection renames it with the
// method (vsThreadStacks_visitHeldSlotTypes). The entries are VM variables:
// the few live frames of a collection share a few methods and bcis, so 64
// entries and 2 KiB of types (about 3 KiB) serve; a query that finds no
// room is simulated and not kept.
constexpr uint32_t kHeldTypeEntries = 64;
constexpr uint32_t kHeldTypeBytes = 2048;
struct HeldTypeEntry {
  VmWord method;
  uint32_t bci;
  uint32_t top;     // the simulation's slots in use
  uint32_t locals;  // the method's locals
  uint32_t at;      // the first of its `top` bytes
};
struct HeldTypes {
  uint32_t held;
  uint32_t count;
  uint32_t bytes;
  HeldTypeEntry entries[kHeldTypeEntries];
  uint8_t types[kHeldTypeBytes];
};
VS_VMBSS(HeldTypes) heldTypes{};

const HeldTypeEntry* findHeldTypes(VmWord method, uint32_t bci) {
  const HeldTypes& held = heldTypes;
  if (held.held == 0) return nullptr;
  for (uint32_t i = 0; i < held.count; ++i)
    if (held.entries[i].method == method && held.entries[i].bci == bci) return &held.entries[i];
  return nullptr;
}

void keepHeldTypes(VmWord method, uint32_t bci, uint32_t top, uint32_t locals, const uint8_t* types) {
  HeldTypes& held = heldTypes;
  if (held.held == 0 || held.count == kHeldTypeEntries || top > kHeldTypeBytes - held.bytes) return;
  held.entries[held.count++] = {method, bci, top, locals, held.bytes};
  std::memcpy(held.types + held.bytes, types, top);
  held.bytes += top;
}

// The typed slots of the frame: its locals, then as many of the simulated
// stack items as the frame holds (a growth frame's single operand is not
// one of them).
uint32_t typedSlots(const FrameIterator* it, uint32_t top, uint32_t locals) {
  const uint32_t simulated = top > locals ? top - locals : 0;
  const uint32_t depth = vsFrame_isGrowthFrame(it) ? 0 : vsFrame_stackDepth(it);
  return (top < locals ? top : locals) + (depth < simulated ? depth : simulated);
}

}  // namespace

uint32_t vsFrame_slotTypes(const FrameIterator* it, const uint8_t** types) {
  *types = nullptr;
  if (compiledFrame(it)) {
    // The site's types, in the shared tag array when it has room (no
    // allocation here).
    const uint32_t slots = compiledSlots(it);
    const VmRef array = vsVmGlobals.stackMapTags;
    if (array == 0 || static_cast<uint32_t>(vsRef_as<ByteArray>(array)->length) < slots) return 0;
    auto* out = reinterpret_cast<uint8_t*>(vsRef_as<ByteArray>(array)->elements);
    for (uint32_t s = 0; s < slots; ++s) out[s] = compiledSlotIsReference(it, s, slots) ? kSlotReference : kSlotOther;
    *types = out;
    return slots;
  }
  const InterpreterFrame* f = frame(it);
  const uint32_t bci = vsFrame_bci(it);
  if (const HeldTypeEntry* e = findHeldTypes(f->method, bci)) {
    const HeldTypes& held = heldTypes;
    *types = held.types + e->at;
    return typedSlots(it, e->top, e->locals);
  }
  VmHandle method;
  VmHandle map;
  vsHandle_push(&method, f->method);
  vsHandle_push(&map, vsMethod_stackmap(vsRef_as<MethodRecord>(method.object)));
  uint32_t count = 0;
  {
    vsTagStackClosure closure(&method.object);
    const VmRef tags = vsTagStackClosure_computeTagsAt(&closure, &map.object, bci);
    if (tags != 0) {
      const uint32_t locals = vsRef_as<MethodRecord>(method.object)->maxLocals;
      *types = reinterpret_cast<const uint8_t*>(vsRef_as<ByteArray>(tags)->elements);
      count = typedSlots(it, closure.top, locals);
      keepHeldTypes(method.object, bci, closure.top, locals, *types);
    }
  }
  vsHandle_close(&method);
  return count;
}

namespace {

// The slots of a compiled frame that its site word marks as references.
void visitCompiledSlots(const FrameIterator* it, VsWordVisitor fn, void* context) {
  const uint32_t locals = compiledMethod(it)->maxLocals;
  const uint32_t slots = compiledSlots(it);
  const VmWord bottom = compiledMonitorBottom(it);
  for (uint32_t s = 0; s < slots; ++s) {
    if (!compiledSlotIsReference(it, s, slots)) continue;
    fn(s < locals ? vsFrame_localAt(it, s) : vsWord_toPointer<VmWord>(bottom - 4 * (s - locals + 1)), context);
  }
}

}  // namespace

void vsFrame_visitRoots(const FrameIterator* it, VsWordVisitor fn, void* context) {
  InterpreterFrame* f = frame(it);
  if (compiledFrame(it)) {
    visitCompiledSlots(it, fn, context);
  } else {
    fn(&f->method, context);
    const uint8_t* types = nullptr;
    const uint32_t typed = vsFrame_slotTypes(it, &types);
    if (types == nullptr) vsVm_fatal("a frame's slots cannot be typed");
    const uint32_t locals = vsRef_as<MethodRecord>(f->method)->maxLocals;
    for (uint32_t k = 0; k < typed; ++k) {
      if (types[k] != kSlotReference) continue;
      VmWord* slot = k < locals ? vsFrame_localAt(it, k)
                                : vsWord_toPointer<VmWord>(f->monitorBottom - 4 * (k - locals + 1));
      fn(slot, context);
    }
  }
  const uint32_t records = vsFrame_lockRecordCount(it);
  for (uint32_t i = 0; i < records; ++i) {
    LockRecord* r = vsFrame_lockRecordAt(it, i);
    fn(&r->object, context);
    // Only the record that took the lock has its other fields written; a
    // free, recursive or still contending record keeps whatever the stack
    // held before. A prepared record's saved near is in its object's header.
    if (!ownsLock(r)) continue;
    fn(&r->owner, context);
    if (r->savedNear != kPreparedNear) fn(&r->savedNear, context);
    fn(&r->monitor, context);
    fn(reinterpret_cast<VmWord*>(&r->nearCopy.classRecord), context);
    fn(reinterpret_cast<VmWord*>(&r->nearCopy.classInfo), context);
  }
  if (compiledFrame(it) && (continuationOf(it) & kCompiledOffsetBit) != 0) {
    // Its block last (the reads above go through it), in the method word
    // in the collection form. Outside it the frame has no word that holds
    // the block: the heap verifier checks and reaches the block from its
    // walk of the stacks.
    fn(&f->method, context);
  }
}

void vsFrame_visitGuardWords(const FrameIterator* it, VsWordVisitor fn, void* context) {
  GuardFrame* g = vsGuardFrame_atPointer(it->framePointer);
  fn(&g->nextCall, context);
  fn(&g->savedPendingException, context);
  fn(&g->savedResults[2], context);
}

void vsFrame_prepareForCollection(const FrameIterator* it) {
  InterpreterFrame* f = frame(it);
  if (compiledFrame(it)) {
    // The continuation becomes an offset from its block, which the method
    // word holds for the collector; the block runs, so it is kept young.
    const VmWord block = blockOf(it);
    VmWord* continuation = vsWord_toPointer<VmWord>(it->continuation);
    *continuation = (*continuation - block) | kCompiledOffsetBit;
    f->method = block;
    vsCompiledCode_markEntered(block);
  } else {
    const VmWord flags = isGrowthBcp(f) ? kGrowthFrameBit : 0;
    f->savedBcp = ((bcpAddress(f) - codeOf(f)) & kOffsetFormMask) | flags;
  }
  const uint32_t records = vsFrame_lockRecordCount(it);
  for (uint32_t i = 0; i < records; ++i) {
    LockRecord* r = vsFrame_lockRecordAt(it, i);
    if (!ownsLock(r)) continue;
    vsRef_as<ObjectHeader>(r->object)->near.raw = r->savedNear;
    r->savedNear = kPreparedNear;
  }
}

void vsFrame_finishCollection(const FrameIterator* it) {
  InterpreterFrame* f = frame(it);
  if (compiledFrame(it)) {
    // The continuation follows its (moved) block.
    VmWord* continuation = vsWord_toPointer<VmWord>(it->continuation);
    *continuation = f->method + (*continuation & ~kCompiledOffsetBit);
  } else {
    const VmWord address = codeOf(f) + (f->savedBcp & kOffsetFormMask);
    f->savedBcp = (f->savedBcp & kGrowthFrameBit) != 0 ? address | kGrowthFrameBit : address;
    f->poolBase = vsWord_fromPointer(vsMethod_constantPool(vsWord_toPointer<MethodRecord>(f->method))->entries);
  }
  const uint32_t records = vsFrame_lockRecordCount(it);
  for (uint32_t i = 0; i < records; ++i) {
    LockRecord* r = vsFrame_lockRecordAt(it, i);
    if (r->object == 0 || r->savedNear != kPreparedNear) continue;
    ObjectHeader* header = vsRef_as<ObjectHeader>(r->object);
    r->savedNear = header->near.raw;
    header->near.raw = vsWord_fromPointer(&r->nearCopy);
  }
}

namespace {

// Calls onFrame on every interpreted frame and onGuard on every guard
// frame of the thread's stack, newest first.
template <class OnFrame, class OnGuard>
void forEachFrame(VmRef thread, OnFrame onFrame, OnGuard onGuard) {
  FrameIterator it;
  vsFrameIterator_open(&it, thread);
  while (it.framePointer != 0) {
    if (!vsFrame_isChunkEnd(&it)) {
      onFrame(&it);
      vsFrame_caller(&it);
      continue;
    }
    onGuard(&it);
    if (vsFrame_isStackBottom(&it)) break;
    vsFrame_nextChunk(&it);
  }
  vsFrameIterator_close(&it);
}

// Calls fn with the owner of every chunk of the stack-chunk list that its
// owner still runs on.
template <class Fn>
void forEachLiveStack(Fn fn) {
  for (VmRef chunk = vsJavaHeap.stackChunkList; chunk != 0;) {
    const StackChunk* c = vsRef_as<StackChunk>(chunk);
    if (c->owner != 0 && vsRef_as<ThreadRecord>(c->owner)->stackChunk == chunk) fn(c->owner);
    chunk = c->next;
  }
}

}  // namespace

void vsThreadStack_visitRoots(VmRef thread, VsWordVisitor fn, void* context) {
  forEachFrame(
      thread, [&](const FrameIterator* it) { vsFrame_visitRoots(it, fn, context); },
      [&](const FrameIterator* it) { vsFrame_visitGuardWords(it, fn, context); });
}

void vsThreadStacks_prepareForCollection() {
  forEachLiveStack([](VmRef thread) {
    forEachFrame(thread, vsFrame_prepareForCollection, [](const FrameIterator*) {});
  });
  vsFrame_collectionForm = 1;
}

void vsThreadStacks_finishCollection() {
  forEachLiveStack([](VmRef thread) {
    // The stack limit still names the chunk's place before the collection.
    ThreadRecord* t = vsRef_as<ThreadRecord>(thread);
    const VmWord before = t->stackLimit - static_cast<uint32_t>(vsVmFlags().StackPadding);
    if (t->stackChunk != before) vsThreadStack_relocate(thread, static_cast<int32_t>(t->stackChunk - before), false);
    forEachFrame(thread, vsFrame_finishCollection, [](const FrameIterator*) {});
  });
  vsFrame_collectionForm = 0;
}

void vsThreadStacks_holdSlotTypes() {
  HeldTypes& held = heldTypes;
  held.held = 1;
  held.count = 0;
  held.bytes = 0;
}

void vsThreadStacks_releaseSlotTypes() {
  HeldTypes& held = heldTypes;
  held.held = 0;
  held.count = 0;
}

void vsThreadStacks_visitHeldSlotTypes(VsWordVisitor fn, void* context) {
  HeldTypes& held = heldTypes;
  for (uint32_t i = 0; i < held.count; ++i) fn(&held.entries[i].method, context);
}

void vsThreadStacks_verify(const VsStackCheck* check) {
  forEachLiveStack([check](VmRef thread) {
    const ThreadRecord* t = vsRef_as<ThreadRecord>(thread);
    const VmWord chunk = t->stackChunk;
    const VmWord base = vsThread_stackBase(thread);
    // 0: not saved (the stack pointer is saved only while switched out).
    const std::pair<VmWord, const char*> saved[] = {{t->savedLocals, "saved locals pointer outside its chunk"},
                                                    {t->savedFramePointer, "saved frame pointer outside its chunk"},
                                                    {t->stackPointer, "saved stack pointer outside its chunk"}};
    for (const auto& [word, what] : saved)
      if (word != 0 && word - chunk > base - chunk) check->fault(what, word, check->context);
    forEachFrame(
        thread,
        [check](const FrameIterator* it) {
          if (compiledFrame(it)) {
            const VmRef block = blockOf(it);
            const VmWord code = block + kCompiledCodeHeadBytes;
            const VmWord c = continuationOf(it);
            if (c - code >= vsCompiledCode_contents(block))
              check->fault("compiled continuation outside its block", c, check->context);
            if (vsCallSite_bci(siteWord(it)) >= compiledMethod(it)->codeLength)
              check->fault("compiled frame's bci outside its method", siteAddress(it), check->context);
            check->compiled(block, check->context);
          }
          const uint32_t records = vsFrame_lockRecordCount(it);
          for (uint32_t i = 0; i < records; ++i) {
            LockRecord* r = vsFrame_lockRecordAt(it, i);
            if (r->object != 0) check->lock(r->object, vsWord_fromPointer(&r->nearCopy), check->context);
          }
        },
        [](const FrameIterator*) {});
  });
}

void vsFrameIterator_visitRoots(VsWordVisitor fn, void* context) {
  for (VmWord at = vsVmGlobals.frameIterators; at != 0;) {
    FrameIterator* it = vsWord_toPointer<FrameIterator>(at);
    fn(&it->thread, context);
    at = it->previous;
  }
}
