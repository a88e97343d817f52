// The heap's side of compiled code (see compiled_code.h).
#include "vm/core/memory/compiled_code.h"

#include <bit>
#include <cstddef>
#include <iterator>

#include "ce/substrate/fatal.h"
#include "vm/core/model/object_layout.h"
#include "vm/core/model/vm_globals.h"
#include "vm/core/startup/vm_flags.h"

VS_VMBSS(JitHeapWords) vsJit_heapWords{};

namespace {

// Alignment to 256 makes the base's low byte 0, so an entry that stores that byte into the age
// byte writes kCompiledCodeEntryAgeByte, which reads as age 0.
static_assert(alignof(VmGlobals) % 256 == 0, "the globals base's low byte is the entries' age mark");

// Both calls stay null until the compiler installs them, and every caller checks for null first.
VS_VMBSS(VsCompiledCodeAging) gAging{};
VS_VMBSS(VsCompiledCodeMoved) gMoved{};

// The entry-mark slots taken, a bit each.
struct EntryMarkSlots {
  // 2752 slots round up to 86 words; a set bit means the slot is taken, whatever its table byte
  // holds.
  uint32_t taken[(kEntryMarkSlots + 31) / 32];
};
VS_VMBSS(EntryMarkSlots) gEntryMarks{};

static_assert(offsetof(VmGlobals, entryMarks) == kEntryMarkTableOffset &&
              sizeof(VmGlobals::entryMarks) == kEntryMarkSlots);
// Slot offsets run up to 4095, which fits the 12-bit offset field of the STRB that the mask below
// strips off.
static_assert(kEntryMarkTableOffset + kEntryMarkSlots <= 4096, "a byte store's offset reaches the table");

// A table byte not entered since it was armed.
constexpr uint8_t kEntryMarkArmed = 1;
constexpr uint32_t kEntryMarkStoreMask = 0xFFFFF000;

constexpr int32_t kCodeStart = static_cast<int32_t>(kCompiledCodeHeadBytes);
// The low 12 bits of a unit: the pc delta from the previous entry.
constexpr uint32_t kDeltaMask = (1u << kJitRelocKindShift) - 1;

// The unit at a block offset: 0 (the end) below the code start.
uint32_t unitAt(const JitRelocReader* r, int32_t at) {
  // Any position in the header reads as the end unit, so no reader ever takes header bytes as
  // stream units; units are little-endian.
  if (at < kCodeStart) return kJitRelocEnd;
  const uint8_t* p = vsRef_as<uint8_t>(*r->code) + at;
  return static_cast<uint32_t>(p[0] | p[1] << 8);
}

uint32_t ageByte(VmRef block) { return vsRef_as<CompiledCodeBlock>(block)->sizeWord >> 24; }

// The block's table byte, or null when its entry stores into its header.
uint8_t* tableByte(VmRef block) {
  // A block with fewer than 4 content bytes has no first instruction word to decode.
  if (vsCompiledCode_contents(block) < 4) return nullptr;
  const uint32_t first = *vsRef_as<uint32_t>(block + kCompiledCodeHeadBytes);
  const uint32_t offset = first & ~kEntryMarkStoreMask;
  // An offset below the table's start names no slot; the highest offset, 4095, maps to index 2751,
  // the last slot.
  if ((first & kEntryMarkStoreMask) != kEntryMarkStore || offset < kEntryMarkTableOffset) return nullptr;
  return &vsVmGlobals.entryMarks[offset - kEntryMarkTableOffset];
}

bool isEntryMark(uint32_t top) {
  return top == kCompiledCodeEntryAgeByte || top == kCompiledCodeOtherEntryAgeByte;
}

}  // namespace

uint32_t vsCompiledCode_contents(VmRef block) {
  return vsRef_as<CompiledCodeBlock>(block)->sizeWord & kCompiledCodeSizeMask;
}

uint32_t vsCompiledCode_size(VmRef block) { return (vsCompiledCode_contents(block) + 23) & ~3u; }

// An entered table byte wins; otherwise e.g. top byte 0x45 gives (0x45 - 0x40) & 0x1F = 5, and
// either entry mark gives 0.
uint32_t vsCompiledCode_age(VmRef block) {
  const uint8_t* mark = tableByte(block);
  if (mark != nullptr && *mark == 0) return 0;
  const uint32_t top = ageByte(block);
  return isEntryMark(top) ? 0 : (top - kCompiledCodeAgedBase) & 0x1F;
}

void vsCompiledCode_setAge(VmRef block, uint32_t age) {
  uint32_t& word = vsRef_as<CompiledCodeBlock>(block)->sizeWord;
  // Keeps the 24 size bits; the age wraps at 32 (33 is stored as 1); the block's table byte, if
  // any, is re-armed.
  word = (word & kCompiledCodeSizeMask) | (kCompiledCodeAgedBase + (age & 0x1F)) << 24;
  if (uint8_t* mark = tableByte(block)) *mark = kEntryMarkArmed;
}

void vsCompiledCode_markEntered(VmRef block) {
  // With a slot, only the table byte records the entry and the age byte is left as it is.
  if (uint8_t* mark = tableByte(block)) {
    *mark = 0;
    return;
  }
  uint32_t& word = vsRef_as<CompiledCodeBlock>(block)->sizeWord;
  word = (word & kCompiledCodeSizeMask) | kCompiledCodeEntryAgeByte << 24;
}

uint32_t vsCompiledCode_takeEntryMark() {
  // The lowest free slot: a run's listing names the same bytes every time.
  EntryMarkSlots& slots = gEntryMarks;
  for (uint32_t w = 0; w < std::size(slots.taken); ++w) {
    const uint32_t free = ~slots.taken[w];
    if (free == 0) continue;
    // countr_zero of the inverted word is the lowest free bit, e.g. taken = 0b0111 in word 0 gives
    // slot 3 and offset 1347.
    const uint32_t i = 32 * w + static_cast<uint32_t>(std::countr_zero(free));
    if (i >= kEntryMarkSlots) break;
    slots.taken[w] |= 1u << (i % 32);
    vsVmGlobals.entryMarks[i] = kEntryMarkArmed;
    return kEntryMarkTableOffset + i;
  }
  // 0 can never be a slot's offset, since every slot's offset is at least 1344.
  return 0;
}

void vsCompiledCode_releaseEntryMarkAt(uint32_t offset) {
  // Offsets outside the table, 0 among them, are ignored; the table byte itself is left as it is.
  if (offset < kEntryMarkTableOffset || offset >= kEntryMarkTableOffset + kEntryMarkSlots) return;
  const uint32_t i = offset - kEntryMarkTableOffset;
  gEntryMarks.taken[i / 32] &= ~(1u << (i % 32));
}

void vsCompiledCode_releaseEntryMark(VmRef block) {
  if (const uint8_t* mark = tableByte(block))
    vsCompiledCode_releaseEntryMarkAt(kEntryMarkTableOffset + static_cast<uint32_t>(mark - vsVmGlobals.entryMarks));
}

void jitReloc_init(JitRelocReader* reader, const VmRef* code) {
  reader->code = code;
  // The last unit of the contents, e.g. n = 10 gives readPos 20 + 10 - 2 = 28; pc starts as that
  // first entry's delta.
  reader->readPos = kCodeStart + static_cast<int32_t>(vsCompiledCode_contents(*code)) - 2;
  reader->pc = 0;
  if (!jitReloc_atEnd(reader))
    reader->pc = static_cast<int32_t>(unitAt(reader, reader->readPos) & kDeltaMask);
}

bool jitReloc_atEnd(const JitRelocReader* reader) {
  const uint32_t unit = unitAt(reader, reader->readPos);
  // A bytecode-index entry cut off by the code start ends the stream too.
  return unit == kJitRelocEnd ||
         (unit >> kJitRelocKindShift == kJitRelocBci && reader->readPos - 2 < kCodeStart);
}

uint32_t jitReloc_kind(const JitRelocReader* reader) {
  return unitAt(reader, reader->readPos) >> kJitRelocKindShift;
}

uint32_t jitReloc_bciAt(const JitRelocReader* reader) { return unitAt(reader, reader->readPos - 2); }

void jitReloc_next(JitRelocReader* reader) {
  const uint32_t kind = jitReloc_kind(reader);
  // One unit for most kinds, two for a bytecode index, and for a comment two plus its count, e.g.
  // count 3 gives 10 bytes.
  int32_t step = 2;
  if (kind == kJitRelocBci) step += 2;
  if (kind == kJitRelocComment) {
    // A count that reaches below the code start ends the stream there.
    const int32_t count = static_cast<int32_t>(unitAt(reader, reader->readPos - 2));
    step += 2 + 2 * count;
  }
  reader->readPos -= step;
  if (!jitReloc_atEnd(reader))
    reader->pc += static_cast<int32_t>(unitAt(reader, reader->readPos) & kDeltaMask);
}

int32_t jitReloc_streamEnd(VmRef block) {
  JitRelocReader r;
  jitReloc_init(&r, &block);
  while (!jitReloc_atEnd(&r)) jitReloc_next(&r);
  // Reaching the code start also reads as the end unit, and a cut-off bytecode index stops on a
  // nonzero unit; only an end unit at or above the code start counts.
  return unitAt(&r, r.readPos) == kJitRelocEnd && r.readPos >= kCodeStart ? r.readPos - kCodeStart : -1;
}

int32_t jitReloc_findBci(VmRef block, uint32_t bci) {
  JitRelocReader r;
  // The first matching entry wins; later entries for the same index are never reached.
  for (jitReloc_init(&r, &block); !jitReloc_atEnd(&r); jitReloc_next(&r))
    if (jitReloc_kind(&r) == kJitRelocBci && jitReloc_bciAt(&r) == bci) return r.pc;
  return -1;
}

void vsJit_setCollectorCalls(VsCompiledCodeAging aging) { gAging = aging; }

void vsJit_setCodeMovedCall(VsCompiledCodeMoved moved) { gMoved = moved; }

void jitCode_noteMoved(VmWord start, uint32_t bytes) {
  // Empty ranges are not reported.
  if (gMoved != nullptr && bytes != 0) gMoved(start, bytes);
}

void jitReloc_forEachReference(VmRef block, VsWordVisitor visit, void* context) {
  // Empty contents have no stream to read.
  if (vsCompiledCode_contents(block) == 0) return;
  JitRelocReader r;
  for (jitReloc_init(&r, &block); !jitReloc_atEnd(&r); jitReloc_next(&r)) {
    if (jitReloc_kind(&r) != kJitRelocReference) continue;
    // An aligned word of the code, below the stream.
    const bool inCode = r.pc % 4 == 0 && kCodeStart + r.pc + 4 <= r.readPos;
    VS_ASSERT(inCode, "a relocated word is an aligned word of the code");
    if (inCode)
      visit(vsRef_as<VmWord>(block + kCompiledCodeHeadBytes + static_cast<uint32_t>(r.pc)), context);
  }
}

void jitCode_ageOrUnlink(VmRef block) {
  if (gAging != nullptr) gAging(block);
}

bool vsJit_agesCompiledCode() { return gAging != nullptr; }

bool vsGC_compiledCodeInUse(VmRef block) {
  const uint8_t* mark = tableByte(block);
  // An entry's mark in the age byte, or a cleared table byte, means the block ran since its last
  // ageing.
  return !isEntryMark(ageByte(block)) && (mark == nullptr || *mark != 0);
}

bool vsJit_codeSizeBelowLimit() {
  const int32_t limit = vsVmFlags().MaxTotalCompiledCodeSize;
  // A flag value of 0 or below means no limit.
  return limit < 1 || vsJit_heapWords.totalCompiledCodeSize < static_cast<uint32_t>(limit);
}

bool vsJit_refusesCollection(bool full) {
  const VmFlagValues& flags = vsVmFlags();
  return full && flags.UseCompiler != 0 && flags.MixedMode != 0 && vsJit_heapWords.compiling != 0;
}
