// Method entries: where a call of a method lands.
//
// Every method record points at an entry word that holds (entry address -
// 20); a caller jumps to the word's value + 20. The entry points of the
// interpreter's kinds are one table of read-only records in code
// (method_entries.S), in the order of method_entry_list.h:
//
//   vsMethodEntries: | traps (20) | entry point ... | traps (20) | entry ...
//                    ^ record of kind 0 (32 bytes)   ^ record of kind 1
//
// so an entry word of an interpreted kind holds the address of its record,
// and the kind is (word - table) / 32. Byte 16 of a record is the kind's
// never-compile entry (word = the record - 4): the same interpreted code,
// for a method the compile policy will never ask about again. The code that
// runs at each entry point comes with the interpreter; until then the
// records hold traps only.
//
// The counting ladder (method_entry_list.h) lives in a second table:
//
//   vsMethodStubs: | lead (20) | stub 1 | stub 2 | ... | stub 20 | final | compile-on-call |
//
// A method on stub k (1..20) moves to stub k + 1 (stub 20 to the final
// stub) at each counted call or yield point; at the final stub the policy
// decides.
//
// The interpreted kind of a method follows from its extra locals (max
// locals - parameter words): 0 to 4 give the specialised kinds, more, or a
// synchronized method, the general kind; the romizer shares the choice
// and stores body entries. A parsed method starts on the first counting
// stub (the compile-on-call stub with UseCompiler on and MixedMode off);
// at VM start the image's body entries go the same way, or, with
// UseCompiler off or ProhibitCompileMethodsInROM on, to their kinds'
// never-compile entries.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vm/core/interp/method_entry_list.h"
#include "vm/core/model/object_layout.h"
#include "vm/core/model/vm_globals.h"

enum MethodEntryKind : uint8_t {
#define VS_METHOD_ENTRY_KIND(symbol, kind) kEntry##kind,
  VS_METHOD_ENTRIES(VS_METHOD_ENTRY_KIND)
#undef VS_METHOD_ENTRY_KIND
      kMethodEntryKindCount
};

inline constexpr uint32_t kMethodEntryRecordBytes = VS_METHOD_ENTRY_RECORD_BYTES;
inline constexpr uint32_t kMethodEntryTrapBytes = VS_METHOD_ENTRY_TRAP_BYTES;
static_assert(kMethodEntryRecordBytes % 4 == 0 && kMethodEntryRecordBytes > kMethodEntryTrapBytes);
static_assert(kMethodEntryKindCount == 27, "general, 0-4 extra locals, 5 accessors, 13 intrinsics, 3 native-direct");

// The stubs of the ladder: 1..20 count, then the final and the
// compile-on-call stub; 0 is no stub.
inline constexpr uint32_t kMethodCountingStubs = VS_METHOD_COUNTING_STUBS;
inline constexpr uint32_t kMethodStubFinal = VS_METHOD_COUNTING_STUBS + 1;
inline constexpr uint32_t kMethodStubCompileOnCall = VS_METHOD_COUNTING_STUBS + 2;
inline constexpr uint32_t kMethodStubBytes = VS_METHOD_STUB_BYTES;
static_assert(kMethodStubCompileOnCall == VS_METHOD_STUB_COUNT);
static_assert(kMethodStubBytes == kMethodEntryTrapBytes, "stub k's entry word is stub k - 1's address");
inline constexpr uint32_t kMethodNeverCompileOffset = 16;  // in a record
static_assert(offsetof(VmGlobals, yieldWord) == VS_GLOBALS_YIELD_WORD);
static_assert(offsetof(VmGlobals, interpreterBridge) == VS_GLOBALS_INTERPRETER_BRIDGE);
static_assert(offsetof(VmGlobals, stubDecisionMethod) == VS_GLOBALS_STUB_DECISION_METHOD);
static_assert(offsetof(VmGlobals, stubDecisionResult) == VS_GLOBALS_STUB_DECISION_RESULT);
static_assert(offsetof(MethodRecord, entryWord) == VS_METHOD_ENTRY_WORD);
static_assert(offsetof(MethodRecord, maxLocals) == VS_METHOD_ACCESSOR_OFFSET);

// The entry point of a kind (its record + 20).
VmWord vsMethodEntry_address(MethodEntryKind kind);
// The never-compile entry point of a kind (its record + 16).
VmWord vsMethodEntry_neverCompileAddress(MethodEntryKind kind);
extern "C" const uint8_t vsMethodEntries[];
extern "C" const uint8_t vsMethodStubs[];

namespace vs_method_entries {

inline VmWord table() { return vsWord_fromPointer(vsMethodEntries); }

// The word's offset from the table, shifted so that a body word reads
// 32k + 4 and a never-compile word 32k (unsigned: the never-compile word of
// kind 0 lies below the table).
inline constexpr VmWord kBodyMinusNeverCompile = kMethodEntryTrapBytes - kMethodNeverCompileOffset;
inline VmWord shiftedOffset(VmWord entryWord) { return entryWord - table() + kBodyMinusNeverCompile; }

}  // namespace vs_method_entries

// The kind whose body or never-compile entry an entry word holds, or -1 for
// another word (inline, as stubOfWord: every call reads both).
inline int32_t vsMethodEntry_kindOfWord(VmWord entryWord) {
  const VmWord offset = vs_method_entries::shiftedOffset(entryWord);
  const VmWord within = offset % kMethodEntryRecordBytes;
  if ((within != 0 && within != vs_method_entries::kBodyMinusNeverCompile) ||
      offset / kMethodEntryRecordBytes >= kMethodEntryKindCount)
    return -1;
  return static_cast<int32_t>(offset / kMethodEntryRecordBytes);
}
// True when the word holds the body or never-compile entry of `kind`: the
// same answer as kindOfWord(entryWord) == kind, without its division, for
// a constant kind (a record's two offsets differ only in the one bit that
// no multiple of the record size has).
inline bool vsMethodEntry_holdsKind(VmWord entryWord, MethodEntryKind kind) {
  static_assert(vs_method_entries::kBodyMinusNeverCompile == 4 && kMethodEntryRecordBytes % 8 == 0);
  return (vs_method_entries::shiftedOffset(entryWord) & ~vs_method_entries::kBodyMinusNeverCompile) ==
         static_cast<VmWord>(kind) * kMethodEntryRecordBytes;
}
// True when the word holds a never-compile entry.
bool vsMethodEntry_isNeverCompileWord(VmWord entryWord);
// The entry point of stub k (1..22), and the stub an entry word holds (0
// for none).
VmWord vsMethodEntry_stubAddress(uint32_t stub);
inline uint32_t vsMethodEntry_stubOfWord(VmWord entryWord) {
  const VmWord offset = entryWord - vsWord_fromPointer(vsMethodStubs);
  if (offset % kMethodStubBytes != 0 || offset / kMethodStubBytes >= kMethodStubCompileOnCall) return 0;
  return offset / kMethodStubBytes + 1;
}
// True for an entry that is neither a body entry, nor a stub, nor compiled
// code: the never-compile entries, accessors, intrinsics and native-direct
// entries.
bool jitEntry_hasSpecialEntry(const MethodRecord* method);
// The symbol of a kind's entry point ("vsInterpreter_entryGeneral").
const char* vsMethodEntry_name(MethodEntryKind kind);

// The one setter of a method's entry: stores (address - 20) into the word
// that the method's entry-word pointer names.
void vsMethod_setEntryAddress(MethodRecord* method, VmWord entryAddress);

// The interpreted kind of a method.
MethodEntryKind vsMethodEntry_interpretedKind(const MethodRecord* method);
// The never-compile entry of the method's interpreted kind.
void jitEntry_setInterpreted(MethodRecord* method);
// The first counting stub.
void jitEntry_setCounting(MethodRecord* method);
// The compile-on-call stub when UseCompiler is on, MixedMode off and not
// (keepCompiled and a special entry); otherwise the first counting stub.
void jitEntry_setDefault(MethodRecord* method, int32_t keepCompiled);
// A method leaves its compiled code: its block's bytes come off the total
// compiled-code size (logged as "Total JIT code size %d bytes (unlinked %d
// bytes)" with EnableCompiledCodeSizeLog), then it takes its default entry.
void jitEntry_reset(MethodRecord* method);
// At VM start, every word of the image's method-entry table (the slots that
// the image's methods other than those with their own item 5 name, one slot
// a method): a body entry of the kinds General to ExtraLocals4 becomes the
// ladder's start (as jitEntry_setDefault) with UseCompiler on and
// ProhibitCompileMethodsInROM off, else its never-compile entry; any other
// word stays. No other word is written, and no method record is read.
void jitEntry_setRomEntries(VmWord* table, uint32_t count);
// Gives a simple getter its accessor entry, storing the field's type and
// byte offset in max stack and max locals; other methods stay as they are.
void jitEntry_setFastAccessor(const VmRef* method);
