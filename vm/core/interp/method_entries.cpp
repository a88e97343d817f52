// Method entries (see method_entries.h).
#include "vm/core/interp/method_entries.h"

#include "ce/substrate/fatal.h"
#include "vm/core/interp/pool_resolution.h"
#include "vm/core/memory/compiled_code.h"
#include "vm/core/memory/write_barrier.h"
#include "vm/core/model/basic_types.h"
#include "vm/core/model/class_access.h"
#include "vm/core/model/method_access.h"
#include "vm/core/model/model_flags.h"
#include "vm/core/model/object_helpers.h"
#include "vm/core/startup/output_stream.h"
#include "vm/core/startup/vm_flags.h"

namespace {

// The names are built from the same entry list as the kinds, so kNames[kind] follows the enum's
// order.
constexpr const char* kNames[kMethodEntryKindCount] = {
#define VS_METHOD_ENTRY_NAME(symbol, kind) #symbol,
    VS_METHOD_ENTRIES(VS_METHOD_ENTRY_NAME)
#undef VS_METHOD_ENTRY_NAME
};

// Methods with 0..4 locals beyond their parameters get one of the entries NoExtraLocals to
// ExtraLocals4; any other count takes General.
constexpr int32_t kMostSpecialisedExtraLocals = 4;

// Accessor entries reach fields below this byte offset.
constexpr uint32_t kAccessorOffsetLimit = 32768;

VmWord table() { return vs_method_entries::table(); }

MethodEntryKind accessorKind(int32_t basicType) {
  switch (basicType) {
    // Boolean shares the byte accessor, double shares the two-word long one, and every other type
    // (int, float, reference) takes the one-word accessor.
    case kTypeBoolean:
    case kTypeByte:
      return kEntryAccessorByte;
    case kTypeShort:
      return kEntryAccessorShort;
    case kTypeChar:
      return kEntryAccessorChar;
    case kTypeLong:
    case kTypeDouble:
      return kEntryAccessorLong;
    default:
      return kEntryAccessorWord;
  }
}

// What the start makes of the image's body entries under the flags.
struct RomEntryRule {
  VmWord firstBody;  // the body word of the first kind that goes through the rule
  bool counted;      // every body word becomes the ladder's word
  VmWord ladder;
};

// The byte distance from the General record to the ExtraLocals4 record.
constexpr VmWord kRuledKindsSpan = (kEntryExtraLocals4 - kEntryGeneral) * kMethodEntryRecordBytes;

RomEntryRule romEntryRule() {
  const VmFlagValues& flags = vsVmFlags();
  // Mixed mode starts ROM methods on the counting ladder's first stub, else on the compile-on-call
  // stub; both words sit trap bytes below the entry, as vsMethod_setEntryAddress stores them.
  const uint32_t stub = flags.MixedMode != 0 ? 1 : kMethodStubCompileOnCall;
  return {vsMethodEntry_address(kEntryGeneral) - kMethodEntryTrapBytes,
          flags.UseCompiler != 0 && flags.ProhibitCompileMethodsInROM == 0,
          vsMethodEntry_stubAddress(stub) - kMethodEntryTrapBytes};
}

// A body word of the kinds General to ExtraLocals4 lies a whole number of
// records from the first one; its never-compile word is the same record's
// entry 4 bytes earlier. Branch-free, so that the table's loop is one
// straight run.
inline VmWord startWord(const RomEntryRule& rule, VmWord word) {
  const VmWord offset = word - rule.firstBody;
  // The unsigned difference wraps to a huge value for a word below firstBody, so it fails the
  // range test: firstBody + 2 records passes, firstBody + 3 bytes does not.
  const bool body = offset <= kRuledKindsSpan && offset % kMethodEntryRecordBytes == 0;
  const VmWord started = rule.counted ? rule.ladder : word - vs_method_entries::kBodyMinusNeverCompile;
  return body ? started : word;
}

}  // namespace

VmWord vsMethodEntry_address(MethodEntryKind kind) {
  // Each kind owns one record of the table, and its entry lies past the record's trap bytes.
  return table() + kind * kMethodEntryRecordBytes + kMethodEntryTrapBytes;
}

VmWord vsMethodEntry_neverCompileAddress(MethodEntryKind kind) {
  return table() + kind * kMethodEntryRecordBytes + kMethodNeverCompileOffset;
}

bool vsMethodEntry_isNeverCompileWord(VmWord entryWord) {
  return vsMethodEntry_kindOfWord(entryWord) >= 0 &&
         vs_method_entries::shiftedOffset(entryWord) % kMethodEntryRecordBytes == 0;
}

VmWord vsMethodEntry_stubAddress(uint32_t stub) {
  VS_ASSERT(stub >= 1 && stub <= kMethodStubCompileOnCall, "a stub of the ladder");
  // Stub k lies k * kMethodStubBytes past vsMethodStubs; only stubs 1 to kMethodStubCompileOnCall
  // are valid.
  return vsWord_fromPointer(vsMethodStubs) + stub * kMethodStubBytes;
}

bool jitEntry_hasSpecialEntry(const MethodRecord* method) {
  const VmWord word = *method->entryWord.get();
  if (vsMethodEntry_stubOfWord(word) != 0 || vsMethod_isCompiled(method)) return false;
  const int32_t kind = vsMethodEntry_kindOfWord(word);
  // Special means a word outside the table's kinds (kind < 0), a kind past ExtraLocals4 such as an
  // accessor, or a never-compile word.
  return kind < 0 || kind > kEntryExtraLocals4 || vsMethodEntry_isNeverCompileWord(word);
}

const char* vsMethodEntry_name(MethodEntryKind kind) { return kNames[kind]; }

void vsMethod_setEntryAddress(MethodRecord* method, VmWord entryAddress) {
  // The stored word is trap bytes below the entry address, the same form jitEntry_setRomEntries
  // writes.
  vsJavaHeap_storeIfHeapReference(method->entryWord.get(), entryAddress - kMethodEntryTrapBytes);
}

MethodEntryKind vsMethodEntry_interpretedKind(const MethodRecord* method) {
  const int32_t extra = static_cast<int32_t>(method->maxLocals) - method->parameterWords;
  // With maxLocals 5 and 2 parameter words, extra is 3, giving NoExtraLocals + 3; a synchronized
  // method, or extra 5, gets General.
  if ((method->accessFlags & kMethodSynchronized) != 0 || extra < 0 || extra > kMostSpecialisedExtraLocals)
    return kEntryGeneral;
  return static_cast<MethodEntryKind>(kEntryNoExtraLocals + extra);
}

void jitEntry_setInterpreted(MethodRecord* method) {
  vsMethod_setEntryAddress(method, vsMethodEntry_neverCompileAddress(vsMethodEntry_interpretedKind(method)));
}

void jitEntry_setCounting(MethodRecord* method) { vsMethod_setEntryAddress(method, vsMethodEntry_stubAddress(1)); }

void jitEntry_setDefault(MethodRecord* method, int32_t keepCompiled) {
  const VmFlagValues& flags = vsVmFlags();
  // With the compiler on outside mixed mode, the method goes to the compile-on-call stub, unless
  // keepCompiled is set and it holds a special entry; every other case restarts the counting
  // ladder.
  if (flags.UseCompiler != 0 && flags.MixedMode == 0 && !(keepCompiled != 0 && jitEntry_hasSpecialEntry(method)))
    vsMethod_setEntryAddress(method, vsMethodEntry_stubAddress(kMethodStubCompileOnCall));
  else
    jitEntry_setCounting(method);
}

void jitEntry_reset(MethodRecord* method) {
  if (vsMethod_isCompiled(method)) {
    // The method leaves its block, and the block its entry-mark slot.
    vsCompiledCode_releaseEntryMark(*method->entryWord.get());
    // The mark and the size are read from the entry word before jitEntry_setDefault overwrites it.
    const uint32_t bytes = vsCompiledCode_size(*method->entryWord.get());
    JitHeapWords& words = vsJit_heapWords;
    // Clamped so that a size larger than the running total leaves 0 rather than wrapping.
    words.totalCompiledCodeSize = words.totalCompiledCodeSize >= bytes ? words.totalCompiledCodeSize - bytes : 0;
    if (vsVmFlags().EnableCompiledCodeSizeLog != 0)
      vsOutputStream_printLine(vsOutputStream_log(), "Total JIT code size %d bytes (unlinked %d bytes)",
                               static_cast<int32_t>(words.totalCompiledCodeSize), static_cast<int32_t>(bytes));
  }
  jitEntry_setDefault(method, 1);
}

// The words are code addresses, never heap references: stored as they are.
void jitEntry_setRomEntries(VmWord* table, uint32_t count) {
  const RomEntryRule rule = romEntryRule();
  for (uint32_t i = 0; i < count; ++i) table[i] = startWord(rule, table[i]);
}

void jitEntry_setFastAccessor(const VmRef* method) {
  uint32_t offset = 0;
  int32_t type = 0;
  // Only simple getters of a field below offset 32768 get an accessor entry; any other method
  // keeps its entry.
  if (vsMethod_isSimpleGetter(method, &offset, &type) == 0 || offset >= kAccessorOffsetLimit) return;
  MethodRecord* m = vsRef_as<MethodRecord>(*method);
  // maxStack now holds the field's basic type and maxLocals its offset, which the limit keeps
  // within 16 bits.
  m->maxStack = static_cast<uint16_t>(type);
  m->maxLocals = static_cast<uint16_t>(offset);
  vsMethod_setEntryAddress(m, vsMethodEntry_address(accessorKind(type)));
}
