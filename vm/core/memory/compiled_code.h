// The heap's side of compiled code: the words the heap shares with the
// dynamic compiler, the compiler's calls that the collector makes, and the
// rules the compiler asks of the heap.
//
// A compiled-code block is a heap object of kind -7 that the collector
// moves and frees like any other, but on pages that hold no other live
// object (a block starts a page when allocated, runs of blocks keep
// starting and ending on page bounds through compactions; java_heap.h):
//
//   0 header | 4, 8 header words | 12 size word | 16 method | 20 code ...
//                                  age << 24 | n                (n bytes:
//                                                  code, relocation stream)
//
// The owning method is the kind's reference word; the references the code
// embeds are found by the compiler's scanner. Marking reports the first
// reach of a block in each collection to the compiler's aging. The
// compiler installs both calls when it starts; a VM without the compiler
// installs none, allocates no block and never sets the compilation word.
//
// A full compacting collection asked for while a compilation runs would
// move the objects the compiler works on: it is refused with
// OutOfMemoryError, which ends the compilation, and compilation stays
// disallowed until a collection leaves at least 30720 bytes free.
#pragma once

#include <cstdint>

#include "ce/substrate/vm_sections.h"
#include "vm/core/memory/gc_hooks.h"

struct JitHeapWords {
  VmWord compiling;               // nonzero while a compilation runs (kept by the compiler)
  uint32_t compilePermitted;      // 1 from the heap's set-up; 0 disallows compilation
  uint32_t totalCompiledCodeSize; // bytes of the installed blocks (kept by the compiler)
  uint32_t throttled;             // 0/1: once set (the scheduler found nothing to run), set for the run
  uint32_t startupNoCompile;      // 1 from the heap's set-up until the compile policy starts
};

extern VmVariable<JitHeapWords> vsJit_heapWords;

inline constexpr uint32_t kFreeBytesToCompile = 30720;

// The relocation stream behind a block's code: 16-bit units read from the
// end of the contents downward, each kind << 12 | delta, the delta being
// the entry's pc (from the code start, offset 20) minus the previous
// entry's. Kind 2 has one unit below it (the bytecode index), kind 5 a
// count and that many character units; a reader steps over any other
// kind as one unit.
enum JitRelocKind : uint32_t {
  kJitRelocEnd = 0,        // the whole unit is 0
  kJitRelocReference = 1,  // the word at pc holds a heap reference
  kJitRelocBci = 2,        // the code of a bytecode index begins at pc
  kJitRelocComment = 5,    // a text; empty ones bridge long gaps
};
inline constexpr uint32_t kJitRelocKindShift = 12;
inline constexpr int32_t kJitRelocMaxDelta = 4095;

// The age byte (top byte of the size word): 0 never aged, 0x40 + age after
// ageing. Every entry of a compiled method without an entry-mark slot
// stores the low byte of the VM globals base there, which reads as age 0
// (as does the 0xB8 of a base ending in it).
//
// The entry-mark table. A store into the code's own page makes an
// emulator drop every translated block of that page, at each entry; so a
// block's entry stores its mark instead into a byte of its own in the
// table at the end of the VM globals block (vm_globals.h), STRB r5,
// [r5, #offset], the table's byte 0 at offset 1344. The byte is the
// block's while the block is its method's entry: taken when the
// compilation starts, given back when it fails, when the code is dropped
// after listing or when the method leaves the block (a running block whose
// method left it may still store into the byte, which keeps another
// block young for a while: harmless). 0 there means entered since the last
// ageing, which re-arms it; the age itself stays in the size word. With
// the table full, a block stores into its header as above. Where the first
// instruction of a block stores its mark is read from that instruction.
inline constexpr uint32_t kCompiledCodeAgedBase = 0x40;
inline constexpr uint32_t kCompiledCodeEntryAgeByte = 0;
inline constexpr uint32_t kCompiledCodeOtherEntryAgeByte = 0xB8;
inline constexpr uint32_t kCompiledCodeSizeMask = 0xFFFFFF;
inline constexpr uint32_t kCompiledCodeOwnerOffset = 16;  // the owning method

// The contents n (code and stream), the block bytes ((n + 23) & ~3), the
// age, and setting it.
uint32_t vsCompiledCode_contents(VmRef block);
uint32_t vsCompiledCode_size(VmRef block);
uint32_t vsCompiledCode_age(VmRef block);
void vsCompiledCode_setAge(VmRef block, uint32_t age);
// The mark an entry of the block stores (it runs: age 0, kept).
void vsCompiledCode_markEntered(VmRef block);

inline constexpr uint32_t kEntryMarkTableOffset = 1344;
inline constexpr uint32_t kEntryMarkSlots = 4096 - kEntryMarkTableOffset;
// STRB r5, [r5, #offset]: a block's first instruction with a slot.
inline constexpr uint32_t kEntryMarkStore = 0xE5C55000;
inline constexpr uint32_t vsCompiledCode_entryMarkStore(uint32_t offset) { return kEntryMarkStore | offset; }
// The lowest free slot for a compilation: its byte's offset from the VM
// globals base, armed; 0 when the table is full.
uint32_t vsCompiledCode_takeEntryMark();
// Gives back the slot at that offset (0: none).
void vsCompiledCode_releaseEntryMarkAt(uint32_t offset);
// Gives back the slot the block's first instruction stores into, if any.
void vsCompiledCode_releaseEntryMark(VmRef block);

// Reader of a block's stream, from its first entry (the last unit of the
// contents) down. It never reads below the code start: a stream that runs
// into it ends there.
struct JitRelocReader {
  const VmRef* code;  // the block (a handle slot)
  int32_t readPos;    // block offset of the current entry
  int32_t pc;         // pc of the current entry
};

void jitReloc_init(JitRelocReader* reader, const VmRef* code);
bool jitReloc_atEnd(const JitRelocReader* reader);
uint32_t jitReloc_kind(const JitRelocReader* reader);
// The bytecode index below a kind-2 entry.
uint32_t jitReloc_bciAt(const JitRelocReader* reader);
void jitReloc_next(JitRelocReader* reader);
// The end unit's offset from the code start; -1 for a stream that runs
// into the code start.
int32_t jitReloc_streamEnd(VmRef block);
// The pc of the first kind-2 entry of the bytecode index, or -1.
int32_t jitReloc_findBci(VmRef block, uint32_t bci);

// The compiler's aging: called for every block a collection's marking
// reaches.
using VsCompiledCodeAging = void (*)(VmRef block);

// Installs the compiler's call (null: none).
void vsJit_setCollectorCalls(VsCompiledCodeAging aging);

// The compiler's call after a compaction moved objects, compiled code
// perhaps among them: [start, start + bytes) holds every moved word, whose
// instruction cache is to be flushed (null: none, the default).
using VsCompiledCodeMoved = void (*)(VmWord start, uint32_t bytes);
void vsJit_setCodeMovedCall(VsCompiledCodeMoved moved);
// The compaction's report of the range it moved objects into.
void jitCode_noteMoved(VmWord start, uint32_t bytes);

// The object scanner's step for a block: visit gets the address of every
// code word that the stream's kind-1 entries name.
void jitReloc_forEachReference(VmRef block, VsWordVisitor visit, void* context);
// Marking's report of a block reached: the installed aging, or nothing.
void jitCode_ageOrUnlink(VmRef block);
// True when aging is installed and so wants the blocks reached.
bool vsJit_agesCompiledCode();

// A block is in use unless its age byte is 0 (never aged) or an entry's
// mark, or its table byte says it was entered.
bool vsGC_compiledCodeInUse(VmRef block);
// True when MaxTotalCompiledCodeSize is below 1 (no limit) or the total
// compiled-code size is below it; asked before each compilation.
bool vsJit_codeSizeBelowLimit();

// True when a collection must be refused: it is full and a compilation
// is in progress, with UseCompiler and MixedMode on.
bool vsJit_refusesCollection(bool full);
