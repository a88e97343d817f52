// The compile driver: one compilation of one Java method from start to
// end. It sizes the code buffer from the bytecode length, emits the prolog,
// keeps the work list of code pieces, walks runs of bytecodes through the
// compile visitor, finishes and compacts the code object, retries once
// with a doubled CompiledCodeFactor when the buffer was too small, and
// installs the result as the method's entry.
//
// A work item is one heap Object[3] {int[] data, frame copy, next item};
// the list is newest first and is reached through the compilation record,
// so a collection during the compilation moves it whole:
//
//   data: kind | bci | flags | label | label2 | index | creator | regA | regB
//
// Kinds: 0 a run of bytecodes from bci (flag 1: a yield point first, flag
// 2: an entry point first); 1 the exception piece of exception index
// `index` at bci; 5 the entry point of bci (its site word, a bci record
// and a branch to `label`); 6 the prolog's stack-overflow path (into the
// interpreter's general entry); 7 the yield check's slow path (the runtime
// entry, then back to `label2`); 2, 3 and 4 the slow paths of the array
// store check, checkcast and instanceof (the runtime entry with the
// operands on the frame, instanceof's result moved into regA, then back to
// `label2`).
//
// Failure is the pending-exception word: a buffer that fills up makes the
// preallocated OutOfMemoryError pending, and every step returns at its
// next test. A compilation that cannot succeed with a larger buffer sets
// the status word to 1.
#pragma once

#include <cstdint>

#include "vm/compiler/jit_context.h"
#include "vm/core/model/object_layout.h"

enum JitWorkKind : int32_t {
  kJitWorkRun = 0,
  kJitWorkException = 1,
  kJitWorkStoreCheck = 2,
  kJitWorkCast = 3,
  kJitWorkInstance = 4,
  kJitWorkEntry = 5,
  kJitWorkOverflow = 6,
  kJitWorkYield = 7,
};

// Flag values of a run item.
inline constexpr int32_t kJitRunYieldFirst = 1;
inline constexpr int32_t kJitRunEntryFirst = 2;

// The exception indexes of the exception pieces and of handlerPcs.
enum JitExceptionIndex : int32_t {
  kJitNullPointer = 0,
  kJitArrayIndex = 1,
  kJitIllegalMonitorState = 2,
  kJitArithmetic = 3,
  kJitError = 4,
};

struct JitWorkData {
  int32_t kind;
  int32_t bci;
  int32_t flags;
  int32_t label;
  int32_t label2;
  int32_t index;
  int32_t creator;
  int32_t regA;
  int32_t regB;
};
inline constexpr int32_t kJitWorkDataWords = sizeof(JitWorkData) / 4;
static_assert(kJitWorkDataWords == 9);

// Queues a work item with a copy of the frame (the current one when frame
// is null); the creator is the item being compiled.
void jitCompiler_queue(JitContext* c, JitWorkData data, const VmRef* frame);

// The compilation running now, or null.
JitContext* jitCompiler_current();

// Compiles and installs the method, whose frame runs at bci: 1 when its
// entry is the new code, else 0 (a method the compiler refuses gets its
// never-compile entry).
int32_t jitCompiler_compileAndInstall(MethodRecord* method, uint32_t bci);
// The code object of the method, or 0 (nothing installed, no exception
// pending afterwards).
VmRef jitCompiler_compile(const VmRef* method, uint32_t bci);

// What the compilations of this run did: compiled, refused before
// compiling (by length), failed (status 1 or out of room twice), and of
// the failures those that met an instruction group not compiled yet, by
// the visitor slot of the group.
inline constexpr int32_t kJitSlotCount = 61;
struct JitCompileStats {
  uint32_t compiled;
  uint32_t refused;
  uint32_t failed;
  uint32_t missing[kJitSlotCount];
};
JitCompileStats jitCompiler_stats();

// Each compiled code object is handed here before it is installed (or,
// with compile-only, dropped): the launcher's listing. Null: none.
using JitListingHook = void (*)(const VmRef* method, const VmRef* code);
void jitCompiler_setListingHook(JitListingHook hook);
// With compile-only set the driver compiles but never installs.
void jitCompiler_setCompileOnly(bool compileOnly);

// Installs the driver as the compile policy's compile call.
void jitCompiler_start();
