// The listing of compiled code (see jit_listing.h).
#include "vm/compiler/jit_listing.h"

#include <vector>

#include "vm/compiler/arm_instructions.h"
#include "vm/core/interp/call_site_map.h"
#include "vm/core/memory/compiled_code.h"
#include "vm/core/model/class_access.h"
#include "vm/core/model/kinds.h"
#include "vm/core/model/vm_globals.h"
#include "vm/core/startup/type_text.h"

// The linker's bounds of the loaded program image. A literal that falls between them is an address
// of the program's own code or data.
extern "C" char __executable_start[];
extern "C" char _end[];

namespace {

// What each word of the compiled code is taken for. Every word starts as kCode, and the passes
// below narrow it; the kind decides how the word prints.
enum WordKind : uint8_t { kCode, kLiteral, kReference, kSite, kTagMap };

// A word matches when its bits under the mask equal the pattern. The ARM condition nibble lies
// outside both masks, so any condition matches.
constexpr uint32_t kAddLrPc = 0x028FE000;  // ADD lr, pc, #imm (any condition bits cleared)
constexpr uint32_t kAddLrPcMask = 0x0FFFF000;
constexpr uint32_t kLdrPcMask = 0x0F7F0000;  // LDR rd, [pc, #±imm]
constexpr uint32_t kLdrPc = 0x051F0000;

bool isProgramAddress(uint32_t value) {
  return value >= vsWord_fromPointer(__executable_start) && value < vsWord_fromPointer(_end);
}

// The call-site record ending at word `site` (its site word): the tag map
// words before it.
void markSite(std::vector<uint8_t>* kinds, const uint32_t* words, int32_t site) {
  (*kinds)[site] = kSite;
  // A short record is its site word alone, with no tag map before it.
  if (vsCallSite_isShort(words[site])) return;
  // The slot count read from the site word gives the number of map words. The marking stops at
  // word 0, so it never indexes below the first word.
  const int32_t mapWords = vsCallSite_tagMapWords(vsCallSite_slotCount(&words[site]));
  for (int32_t w = 1; w <= mapWords && site - w >= 0; ++w) (*kinds)[site - w] = kTagMap;
}

}  // namespace

void jitListing_print(const VsOutputStream* out, const VmRef* method, const VmRef* code) {
  const auto* m = vsRef_as<MethodRecord>(*method);
  const uint32_t* words = vsRef_as<uint32_t>(*code + kCompiledCodeHeadBytes);
  // The code ends at the breakpoint the driver puts after the last pool.
  int32_t count = 0;
  // Contents is in bytes. The scan stops at the end of the contents when no breakpoint is found,
  // and a breakpoint that is found stays in the listing.
  const auto contents = static_cast<int32_t>(vsCompiledCode_contents(*code) / 4);
  while (count < contents && words[count] != kArmBkpt) ++count;
  if (count < contents) ++count;
  std::vector<uint8_t> kinds(static_cast<size_t>(count), kCode);
  // Reference literals and bytecode entries from the stream.
  JitRelocReader reader;
  for (jitReloc_init(&reader, code); !jitReloc_atEnd(&reader); jitReloc_next(&reader)) {
    // The relocation's pc is a byte offset into the code. Entries outside the scanned words are
    // ignored.
    const int32_t at = reader.pc / 4;
    if (at < 0 || at >= count) continue;
    if (jitReloc_kind(&reader) == kJitRelocReference) kinds[at] = kReference;
    // A bytecode entry follows its call-site record, so the site word is the word just before it.
    // An entry at word 0 has no record to mark.
    if (jitReloc_kind(&reader) == kJitRelocBci && at > 0) markSite(&kinds, words, at - 1);
  }
  for (int32_t i = 0; i < count; ++i) {
    if (kinds[i] != kCode) continue;
    const uint32_t w = words[i];
    // A pc-relative LDR names a literal word: its 12-bit offset is added or subtracted by the U
    // bit from a pc that reads kArmPcAhead bytes ahead. Only words still taken for code become
    // literals, so references and records keep their kind.
    if ((w & kLdrPcMask) == kLdrPc) {
      const int32_t offset = static_cast<int32_t>(w & 0xFFF) * ((w & kArmUBit) != 0 ? 1 : -1);
      const int32_t target = (4 * i + kArmPcAhead + offset) / 4;
      if (target >= 0 && target < count && kinds[target] == kCode) kinds[target] = kLiteral;
    }
    if ((w & kAddLrPcMask) == kAddLrPc && i + 1 < count) {
      // ADD lr, pc, #imm sets the return address of the transfer that follows. Its rotated
      // immediate, counted from the pc ahead, gives the word of the return point.
      const int32_t back = (4 * i + kArmPcAhead + static_cast<int32_t>(armEnc_rotatedValue(w & 0xFFF))) / 4;
      // The words between the transfer and the return point: a pool, then
      // the record (its site word last).
      if (back > i + 2 && back <= count) markSite(&kinds, words, back - 1);
    }
  }
  vsOutputStream_print(out, "case ");
  vsTypeText_printMethod(out, m);
  vsOutputStream_print(out, "\n");
  std::vector<uint32_t> shown(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    uint32_t w = words[i];
    switch (kinds[i]) {
      case kCode:
        vsOutputStream_print(out, "  text .inst 0x%08x\n", w);
        break;
      case kReference: {
        const auto kind = vsRef_as<ObjectHeader>(w)->near->classRecord->instanceKind;
        vsOutputStream_print(out, "  text .word 0 @ ");
        if (kind == kKindMethod) {
          vsOutputStream_print(out, "method ");
          vsTypeText_printMethod(out, vsRef_as<MethodRecord>(w));
        } else if (kind == kKindInstanceClass || kind == kKindObjectArrayClass ||
                   kind == kKindTypeArrayClass) {
          // A class record: the base of its statics, or a class operand.
          vsOutputStream_print(out, "class ");
          vsTypeText_printClassName(out, vsRef_as<ClassRecord>(w));
        } else {
          vsOutputStream_print(out, "object of ");
          vsTypeText_printClassName(out, vsObject_class(w));
        }
        vsOutputStream_print(out, "\n");
        // A reference word also prints as 0 in the words line, since object addresses differ
        // between runs.
        w = 0;
        break;
      }
      case kLiteral:
        // A value inside the program image or between the heap bounds is taken for an address and
        // zeroed. Any other value prints as it is.
        if (isProgramAddress(w) || (w >= vsVmGlobals.heapLow && w < vsVmGlobals.heapHigh)) {
          vsOutputStream_print(out, "  text .word 0 @ address\n");
          w = 0;
        } else {
          vsOutputStream_print(out, "  text .word 0x%08x @ literal\n", w);
        }
        break;
      case kSite:
        vsOutputStream_print(out, "  text .word 0x%08x @ site bci %d", w,
                             static_cast<int32_t>(vsCallSite_bci(w)));
        // A short site word packs its reference bits in its low kSiteShortReferenceBits bits. For
        // a long record, the slot count is read from the record that ends at this word.
        if (vsCallSite_isShort(w))
          vsOutputStream_print(out, " refs 0x%x\n", w & ((1u << kSiteShortReferenceBits) - 1));
        else
          vsOutputStream_print(out, " slots %d\n", vsCallSite_slotCount(&words[i]));
        break;
      case kTagMap:
        vsOutputStream_print(out, "  text .word 0x%08x @ tags\n", w);
        break;
    }
    // The words line takes each word after the zeroing above.
    shown[static_cast<size_t>(i)] = w;
  }
  vsOutputStream_print(out, "  words");
  for (uint32_t w : shown) vsOutputStream_print(out, " %08x", w);
  vsOutputStream_print(out, "\n");
}
