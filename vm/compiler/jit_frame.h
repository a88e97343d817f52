// The virtual stack frame: the compile-time model of a compiled method's
// memory frame, one entry per local and operand-stack slot telling where
// the slot's current value is. This first form holds the frame's record,
// its entries and the register caching the register searches ask about;
// the frame operations of the code generator build on it.
//
// A frame is one heap int[] (so a collection moves it as a whole; the
// compiler reaches it through handles):
//
//   word 0 spTop | 1 top | 2 locals | 3 slots | 4 constMask | 5 changeCount
//   | 6 .. 21 constRegs[16] | 22 .. entries, 3 words each
//
//   entry: byte 0 type (i8) | 1 where | 2 state (i8) | 3 flags | value | aux
//
// State 0: only in memory (where is meaningless); 1: loaded (the register
// or constant agrees with memory); 2: changed (memory is stale). A long or
// double keeps its low register or word in its first slot and its high one
// in the second slot's value word; the second slot's type is 32.
//
// Memory layout of compiled frames, which the slot stores follow: for a
// method with n local words, local i lies at [r11 + 8 + 4 * (n - 1 - i)];
// operand-stack slot i (i >= n) at [r6 + 4 * (spTop - i)]. A long or
// double's address is that of its first slot: its low word lies 4 bytes
// below it, its high word at it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vm/compiler/arm_instructions.h"
#include "vm/core/model/handles.h"
#include "vm/core/model/object_layout.h"

struct JitContext;
struct JitValue;

// Entry fields.
inline constexpr int8_t kJitNoValue = 32;  // type: no value, or a long's second slot
enum JitWhere : uint8_t { kJitWhereNowhere = 0, kJitWhereConstant = 1, kJitWhereRegister = 2 };
enum JitSlotState : int8_t { kJitInMemory = 0, kJitLoaded = 1, kJitChanged = 2 };

struct JitFrameEntry {
  int8_t type;
  uint8_t where;
  int8_t state;
  uint8_t flags;
  uint32_t value;  // register or constant (the high one in a long's second slot)
  uint32_t aux;
};
static_assert(sizeof(JitFrameEntry) == 12 && offsetof(JitFrameEntry, value) == 4 &&
              offsetof(JitFrameEntry, aux) == 8);

struct JitFrameHead {
  int32_t spTop;   // the slot r6 stands for in the generated code
  int32_t top;     // the current top slot (locals - 1: empty stack)
  int32_t locals;  // local words of the method
  int32_t slots;   // entries
  uint32_t constMask;
  uint32_t changeCount;
  uint32_t constRegs[16];
};
static_assert(sizeof(JitFrameHead) == 88 && offsetof(JitFrameHead, constRegs) == 24);
inline constexpr int32_t kJitFrameHeadWords = sizeof(JitFrameHead) / 4;
inline constexpr int32_t kJitFrameEntryWords = sizeof(JitFrameEntry) / 4;

// A frame of the method's locals and its operand stack of maxStack slots
// (two slots more, as the code generator may push past it): every entry
// empty (type 32, in memory), the stack empty and r6 at its top.
[[nodiscard]] VmRef jitFrame_new(int32_t locals, int32_t maxStack);
JitFrameHead* jitFrame_head(VmRef frame);
JitFrameEntry* jitFrame_entry(VmRef frame, int32_t slot);

// True when a slot (in a state other than 0) keeps its value, or half of
// it, in register r.
bool jitFrame_holdsRegister(VmRef frame, uint32_t r);
// Writes the slot back to memory when it is changed (register values;
// constants through a register that holds them) and leaves it in memory.
void jitFrame_writeBackSlot(JitContext* c, const VmRef* frame, int32_t slot);
// Register r is about to serve another value: the slots held in it are
// written back (changed ones) and left in memory, and r no longer holds a
// known constant.
void jitFrame_uncache(JitContext* c, const VmRef* frame, uint32_t r);

// A slot's value: the entry's value with one more reference of each
// register; a slot only in memory is loaded into fresh registers (and is
// loaded from then on).
void vsVirtualFrame_loadSlot(JitContext* c, const VmRef* frame, int32_t slot, JitValue* value);
// Writes the value into the slot (a long or double's second slot takes
// type 32 and the high word) in the state; the frame only caches the
// value's registers, holding no reference.
void vsVirtualFrame_storeSlot(const VmRef* frame, int32_t slot, const JitValue* value, int8_t state);

// The operand stack. push: top moves up by the value's words (a long half
// left below the new slot empties both its halves) and the value, whose
// references the caller gives up, is stored changed. pop: the top value
// (with its references) into *value; its slots are left in memory.
void jitFrame_push(JitContext* c, const VmRef* frame, JitValue* value);
void jitFrame_pop(JitContext* c, const VmRef* frame, JitValue* value);
// The type of the slot depth slots below the top, or of the slot below it
// when that is a second half.
int32_t jitFrame_typeAtDepth(VmRef frame, int32_t depth);

// The stack bytecodes (pop, pop2, dup, dup_x1, dup_x2, dup2, dup2_x1,
// dup2_x2, swap) as pops and pushes in the JVM's order; no code unless a
// slot only in memory has to be loaded.
void jitFrame_stackBytecode(JitContext* c, const VmRef* frame, uint32_t opcode);

// r6 to the slot index: ADD r6, r6, #-4 * (index - spTop) when it
// differs from spTop.
void jitFrame_setTopAt(JitContext* c, const VmRef* frame, int32_t index);
// Every changed slot written back, every state 0, no known constants, r6
// at the top, changeCount raised.
void jitFrame_writeBackAll(JitContext* c, const VmRef* frame);
// Every state 0 and no known constants, without code (the memory frame is
// known to be current).
void jitFrame_forget(const VmRef* frame);
// No slot keeps what the path that reached here knew of its value (the
// null constant, non-null, a minimum length, no barrier needed, a String,
// an element class): at a join or a handler's entry, control also comes
// from paths that knew otherwise. With keepReceiver (an instance method
// that never stores local 0, so every path holds its receiver there),
// local 0 stays non-null.
void jitFrame_forgetFacts(VmRef frame, bool keepReceiver);
// Register r no longer holds a known constant.
void jitFrame_clearConstant(VmRef frame, uint32_t r);
// A register holding the constant: one known to hold it, else a fresh one
// loaded with it and remembered (the caller gets its reference).
uint32_t jitFrame_constantRegister(JitContext* c, const VmRef* frame, uint32_t constant);
// A new frame with copies of all fields.
[[nodiscard]] VmRef jitFrame_copy(const VmRef* frame);
// The frame a compiled method starts with: one slot per parameter word
// from the method's signature, of its stack type and in memory (the
// receiver of an instance method known non-null), every further slot empty
// and the stack empty. 0 when the heap is exhausted.
[[nodiscard]] VmRef jitFrame_fromSignature(const VmRef* method);
// The frame at the exception handler at bci: a copy with the operand stack
// emptied and one reference (the thrown exception) pushed, every slot in
// memory with r6 at the top, no known constants or facts (but the
// receiver's, as jitFrame_forgetFacts keeps it), and the locals the
// method's stack map holds dead there emptied. 0 when the heap is
// exhausted.
[[nodiscard]] VmRef jitFrame_forHandler(const VmRef* frame, const VmRef* method, uint32_t bci,
                                        bool keepReceiver);
// At a join (bci): the slots the method's stack map holds dead there, or
// of the other kind (reference or not), are emptied. With keep, each
// constant slot then gets a free register of its own, and each slot whose
// register an earlier slot also holds gets a copy in a free register; a
// slot that finds none is written back. No known constants afterwards.
void jitFrame_flush(JitContext* c, const VmRef* frame, const VmRef* method, uint32_t bci, bool keep);

// A scope around out-of-line code: save keeps a copy of the
// context's frame (no known constants) and writes the frame back; restore
// matches the frame to the copy and drops it (closing the handles opened
// since the save, as handles nest).
struct JitFrameScope {
  VmHandle saved;
};
void jitFrame_saveAndWriteBack(JitContext* c, JitFrameScope* scope);
void jitFrame_restoreSaved(JitContext* c, JitFrameScope* scope);
// After a call: the arguments' slots leave the stack, the result (unless
// void) is pushed in memory, and r6 stands for the new top.
void jitFrame_afterCall(const VmRef* frame, int32_t argSlots, int32_t resultType);

// Register r is about to change: it loses its known constant, and the
// slots it holds move to one fresh register (one MOV) when one is free,
// else they are written back.
void jitFrame_clobber(JitContext* c, const VmRef* frame, uint32_t r);
// Every slot held in register r becomes changed.
void jitFrame_setChangedFor(VmRef frame, uint32_t r);
// After a null check (or a length check), every reference slot held in
// the value's register shares the knowledge: flag 2 (and flag 4 with the
// length as aux word).
void jitFrame_noteNonNull(VmRef frame, const JitValue* value);
void jitFrame_noteMinLength(VmRef frame, const JitValue* value, uint32_t length);

// Makes the frame equal the saved target at a join: no known constants,
// r6 at the target's spTop, slots whose types differ emptied, the whole
// frame written back first when a slot's action needs a register that
// another slot still uses, then each slot by the join table (rows: the
// current state, columns: the target's):
//
//   current \ target   0         1                2
//   0                 nothing   load             load
//   1                 nothing   move             move
//   2                 store     store and move   move
//
// (load: the slot's memory into the target's registers; store: the
// current value to memory; move: the current value into the target's
// registers where they differ). A loaded slot the target holds changed
// is moved too: the target's code reads the target's registers. Slots the target holds as constants only
// need a changed value stored when the target's memory must agree (state
// below 2). Afterwards the frame's entries are the target's. While it
// runs, the target is the context's frame being matched (the register
// searches leave its registers alone); afterwards there is none.
void jitFrame_matchTo(JitContext* c, const VmRef* frame, const VmRef* target);

// The call-site map of the frame at the current position: the tag map
// (long form) and the site word, emitted for the bci with k outgoing
// argument slots. A site no form can encode makes the preallocated
// OutOfMemoryError pending and fails the compilation.
void jitFrame_emitSiteMap(JitContext* c, const VmRef* frame, uint32_t bci, int32_t k);

// The frame-slot transfers of the code generator on the current frame: the
// value's register(s) to the slot's memory, and the slot's memory into the
// value's register(s) (under the condition).
void jitCodeGen_storeToFrame(JitContext* c, const JitValue* value, int32_t stackIndex);
void jitCodeGen_loadFromFrame(JitContext* c, const JitValue* value, int32_t stackIndex, ArmCond cond);
