// The assembler file of the class image (see image_writer.h).
#include "tools/romizer/image_writer.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tools/romizer/romizer_names.h"
#include "vm/core/image/image_format.h"
#include "vm/core/image/image_frames.h"
#include "vm/core/interp/method_entries.h"
#include "vm/core/model/kinds.h"
#include "vm/core/model/class_access.h"
#include "vm/core/model/object_layout.h"
#include "vm/core/model/well_known_symbols.h"

namespace {

constexpr const char* kReadOnly = "vsImage_readOnly";
constexpr const char* kHeapPart = "vsImage_heapPart";
constexpr const char* kBlock = "vsImage_writableBlock";
constexpr const char* kArea = "vsImage_writableArea";
constexpr const char* kEntryTable = "vsImage_entryTable";
// Added to a method's own record address to form the entry address of a method with no entry-table
// slot.
constexpr uint32_t kOwnEntryOffset = 16;
constexpr uint32_t kEntryWordIndex = 5;
// Passed as firstBit and bit for the read-only part, whose words never get relocation bits.
constexpr uint32_t kNoBits = UINT32_MAX;  // a part without relocation bits

// Builds the whole assembler text in out_ through run(). where_ turns VM words into a part and an
// offset, slotOf_ turns a method into its entry-table slot, and relocationBits_ is sized in run()
// before the heap part and block are written.
class Writer {
 public:
  Writer(const RomizerModel& model, const ImageLayout& layout)
      : model_(model), layout_(layout), where_(layout) {
    // Maps each method to its index in entrySlots; if a method appears twice, the later index
    // wins.
    for (uint32_t i = 0; i < model.entrySlots.size(); ++i) slotOf_[model.entrySlots[i]] = i;
  }

  std::string run();

 private:
  void line(const std::string& text) {
    out_ += text;
    out_ += '\n';
  }
  void label(const char* name, bool global) {
    if (global) line(std::string("\t.globl ") + name);
    line(std::string(name) + ":");
  }
  void word(uint32_t value) { line("\t.long " + std::to_string(value)); }
  void word(const std::string& expression) { line("\t.long " + expression); }
  // Offset 0 gives the bare label; any other offset gives, for example, at("vsImage_heapPart", 8)
  // = "vsImage_heapPart+8".
  static std::string at(const char* label, uint32_t offset) {
    return offset == 0 ? std::string(label) : std::string(label) + "+" + std::to_string(offset);
  }

  std::string reference(VmWord value, const char* owner, uint32_t index) const;
  std::string entry(VmWord value, VmWord wordAt, const std::string& owner) const;
  std::string function(VmWord value, VmWord wordAt, const std::string& owner) const;
  std::string recordWord(const ImageRecord& r, uint32_t i) const;
  void movable(const std::string& text, uint32_t bit);
  void records(const std::vector<ImageRecord>& records, uint32_t firstBit);
  uint32_t largestFrame() const;

  const RomizerModel& model_;
  const ImageLayout& layout_;
  ImageAddressMap where_;
  std::map<VmRef, uint32_t> slotOf_;
  std::vector<uint32_t> relocationBits_;  // of the heap part and the block
  std::string out_;
};

// Zero stays "0". Block and string targets both live in the writable area, with strings after the
// block: a string offset of 12 with blockSize 256 gives vsImage_writableArea+268. owner and index
// appear only in the failure message.
std::string Writer::reference(VmWord value, const char* owner, uint32_t index) const {
  if (value == 0) return "0";
  const ImageTarget t = where_.find(value);
  if (!t.ok) romizer_fail("%s: word %u points outside the image", owner, index);
  switch (t.part) {
    case ImagePart::ReadOnly:
      return at(kReadOnly, t.offset);
    case ImagePart::Heap:
      return at(kHeapPart, t.offset);
    case ImagePart::Block:
      return at(kArea, t.offset);
    case ImagePart::Strings:
      return at(kArea, layout_.blockSize + t.offset);
  }
  return "0";
}

// A word a pass bound to a symbol wins first. Otherwise the value must decode as an entry-record
// kind, and the word becomes that entry's symbol minus kMethodEntryTrapBytes.
std::string Writer::entry(VmWord value, VmWord wordAt, const std::string& owner) const {
  const auto named = model_.symbolWords.find(wordAt);
  if (named != model_.symbolWords.end()) return named->second;
  if (value == 0) return "0";
  const int32_t kind = vsMethodEntry_kindOfWord(value);
  if (kind < 0) romizer_fail("%s: entry word is not an entry record", owner.c_str());
  return std::string(vsMethodEntry_name(static_cast<MethodEntryKind>(kind))) + "-" +
         std::to_string(kMethodEntryTrapBytes);
}

// Only zero or a word bound to a symbol is accepted; any other value is a failure.
std::string Writer::function(VmWord value, VmWord wordAt, const std::string& owner) const {
  const auto named = model_.symbolWords.find(wordAt);
  if (named != model_.symbolWords.end()) return named->second;
  if (value == 0) return "0";
  romizer_fail("%s: function word not bound to a symbol", owner.c_str());
}

std::string Writer::recordWord(const ImageRecord& r, uint32_t i) const {
  const ImageWord& w = r.words[i];
  // A word that a pass named as a symbol of the program is that symbol.
  const auto named = model_.symbolWords.find(w.at);
  if (named != model_.symbolWords.end()) return named->second;
  switch (w.kind) {
    case WordKind::Scalar:
      return std::to_string(w.value);
    case WordKind::Reference:
      return reference(w.value, romizer_className(vsRef_of(vsObject_class(r.ref))).c_str(), i);
    case WordKind::Entry:
      return entry(w.value, w.at, romizer_methodName(r.ref));
    case WordKind::Function:
      return function(w.value, w.at, vsObject_kind(r.ref) == kKindMethod ? romizer_methodName(r.ref)
                                                                       : romizer_className(r.ref));
    // A method's word kEntryWordIndex points into the entry table, 4 bytes per slot (slot 3 gives
    // vsImage_entryTable+12). A method without a slot points kOwnEntryOffset bytes into its own
    // record.
    case WordKind::Address: {
      if (vsObject_kind(r.ref) == kKindMethod && i == kEntryWordIndex) {
        const auto slot = slotOf_.find(r.ref);
        if (slot != slotOf_.end()) return at(kEntryTable, 4 * slot->second);
        return reference(r.ref + kOwnEntryOffset, "method", i);
      }
      return reference(w.value, "class", i);
    }
  }
  return "0";
}

// A word of the image; of the heap part or the block, bit is its relocation
// bit: set when the word names the heap part, as the loader then moves it.
void Writer::movable(const std::string& text, uint32_t bit) {
  const size_t n = std::char_traits<char>::length(kHeapPart);
  // Marks only text that is exactly the heap-part label or that label plus an offset, so a longer
  // label sharing its first letters is left alone. Bit 37, for example, sets bit 5 of relocation
  // word 1.
  if (bit != kNoBits && text.compare(0, n, kHeapPart) == 0 && (text.size() == n || text[n] == '+')) {
    if (bit / 32 >= relocationBits_.size()) romizer_fail("relocation bit %u lies past the writable block", bit);
    relocationBits_[bit / 32] |= 1u << (bit % 32);
  }
  word(text);
}

// The records of one part; firstBit is the relocation bit of the part's
// first word, kNoBits for the read-only part.
void Writer::records(const std::vector<ImageRecord>& list, uint32_t firstBit) {
  uint32_t at = 0;
  // The heap part starts at bit 0 and the block at heapSize / 4, so the bit is the word's index
  // across heap and block together. With heapSize 64, block offset 8 is bit 18.
  const auto bitAt = [firstBit](uint32_t offset) { return firstBit == kNoBits ? kNoBits : firstBit + offset / 4; };
  for (const ImageRecord& r : list) {
    // The class word is written at the current position and moves it on 4 bytes; the record's
    // stored start must not come before it.
    if (r.classWord != 0) {
      movable(reference(r.classWord, "block", 0), bitAt(at));
      at += 4;
    }
    const uint32_t stored = r.offset + r.skip;
    if (stored < at) romizer_fail("records overlap at offset %u", stored);
    if (firstBit != kNoBits && stored % 4 != 0) romizer_fail("record at offset %u is not word-aligned", stored);
    // Fills any gap before the record with zero bytes, so each record lands at its layout offset.
    if (stored > at) line("\t.zero " + std::to_string(stored - at));
    at = stored;
    for (uint32_t i = r.skip / 4; i < r.words.size(); ++i, at += 4)
      movable(r.ref != 0 && !r.map ? recordWord(r, i) : std::to_string(r.words[i].value), bitAt(at));
    // Moves to the record's declared end, so a size larger than the words written leaves a gap
    // that the next record's .zero fills.
    at = r.offset + r.size;
  }
}

// The largest frame over all non-null classes, or 0 when there are none.
uint32_t Writer::largestFrame() const {
  uint32_t largest = 0;
  for (VmRef cls : model_.classes)
    if (cls != 0) largest = std::max(largest, vsImage_largestFrameOf(vsRef_as<ClassRecord>(cls)));
  return largest;
}

std::string Writer::run() {
  if (std::max(layout_.readOnlySize, layout_.heapSize) >= kImageMaxPartBytes)
    romizer_fail("the image's parts (read-only %u, heap %u bytes) reach 4 MiB", layout_.readOnlySize,
                 layout_.heapSize);
  line("\t.section .vsimage,\"a\",%progbits");
  line("\t.balign 16");
  label("vsImage_header", true);
  word(1);
  word(kImageLookupOptionBit);
  word(model_.version);
  word(0);
  label(kReadOnly, true);
  records(layout_.readOnly, kNoBits);
  // Must be sized before the heap part and block are written, since movable fails for any bit
  // beyond it; the read-only part above uses no bits.
  relocationBits_.assign(vsImage_relocationWordCount(layout_.heapSize, layout_.blockSize), 0);
  label("vsImage_readOnlySize", false);
  word(layout_.readOnlySize);
  word(1);
  label(kHeapPart, true);
  records(layout_.heap, 0);
  label(kBlock, true);
  records(layout_.block, layout_.heapSize / 4);
  // The string class word takes bit (heapSize + blockSize) / 4 - 1, the last word of heap and
  // block together: heap 64 and block 32 give bit 23.
  movable(reference(layout_.stringClass, "block", 0), (layout_.heapSize + layout_.blockSize) / 4 - 1);
  // The area holds the block followed by one string instance per string, for example 256 + 3 *
  // kStringInstanceBytes for a 256-byte block and three strings.
  const uint32_t areaSize = layout_.blockSize + kStringInstanceBytes * static_cast<uint32_t>(layout_.strings.size());
  word(areaSize);
  word(layout_.blockSize);
  word(layout_.heapSize);
  word(0);
  label("vsImage_roots", true);
  for (uint32_t i = 0; i < kImageRootCount; ++i) word(reference(layout_.roots[i], "root", i));
  // Each table is followed by a word giving its size; here the roots take 4 bytes each.
  word(4 * kImageRootCount);
  label("vsImage_wellKnownSymbols", true);
  for (uint32_t i = 0; i < layout_.wellKnown.size(); ++i) word(reference(layout_.wellKnown[i], "well-known symbol", i));

  label("vsImage_symbolHash", true);
  word(model_.symbolBuckets);
  for (uint32_t start : model_.symbolBucketStarts)
    word(reference(model_.mergedPool + kPoolEntriesOffset + 4 * start, "symbol hash", start));
  label("vsImage_stringHash", true);
  word(layout_.stringBuckets);
  word(0);
  for (uint32_t start : layout_.stringBucketStarts)
    word(at(kReadOnly, layout_.stringRunsOffset + kArrayElementsOffset + 4 * start));
  label("vsImage_packageList", true);
  word(0);
  // Each package is a length byte followed by its bytes, so names are limited to 255 bytes; the
  // list is then padded to a word boundary.
  for (const std::string& p : layout_.packages) {
    if (p.size() > 255) romizer_fail("package name %s is longer than 255 bytes", p.c_str());
    std::string bytes = "\t.byte " + std::to_string(p.size());
    for (unsigned char c : p) bytes += "," + std::to_string(c);
    line(bytes);
  }
  line("\t.balign 4");
  label("vsImage_classIdCount", true);
  word(layout_.classIdCount);
  label("vsImage_stringTable", true);
  for (const auto& [step, length] : layout_.stringPairs) {
    line("\t.short " + std::to_string(step));
    line("\t.short " + std::to_string(length));
  }
  word(static_cast<uint32_t>(layout_.strings.size()));
  label("vsImage_entryWords", true);
  // One word per slot, in slot order, so the indexes in slotOf_ used by recordWord pick out the
  // matching word.
  for (VmRef method : model_.entrySlots) {
    const MethodRecord* m = vsRef_as<MethodRecord>(method);
    word(entry(*m->entryWord.get(), m->entryWord.raw, romizer_methodName(method)));
  }
  const uint32_t entrySize = 4 * static_cast<uint32_t>(model_.entrySlots.size());
  word(entrySize);
  label("vsImage_relocationBits", true);
  for (uint32_t bits : relocationBits_) word(bits);
  word(static_cast<uint32_t>(relocationBits_.size()));

  line("\t.balign 4");
  // The order of these words is the descriptor's layout: each table's address, then its size or
  // count where one is given.
  label("vsImage_descriptor", true);
  word("vsImage_header");
  word(kReadOnly);
  word(layout_.readOnlySize);
  word(kHeapPart);
  word(layout_.heapSize);
  word(kBlock);
  word(layout_.blockSize);
  word(kArea);
  word(areaSize);
  word("vsImage_entryWords");
  word(kEntryTable);
  word(entrySize);
  word("vsImage_roots");
  word(4 * kImageRootCount);
  word("vsImage_wellKnownSymbols");
  word(static_cast<uint32_t>(layout_.wellKnown.size()));
  word("vsImage_symbolHash");
  word("vsImage_stringHash");
  word("vsImage_packageList");
  word("vsImage_classIdCount");
  word("vsImage_stringTable");
  word(static_cast<uint32_t>(layout_.strings.size()));
  word(reference(layout_.sharedChars, "descriptor", 0));
  word(reference(model_.mergedPool, "descriptor", 0));
  word(at(kReadOnly, layout_.symbolStart));
  word(at(kReadOnly, layout_.symbolEnd));
  word(at(kReadOnly, layout_.fieldTypeStart));
  word(at(kReadOnly, layout_.fieldTypeEnd));
  word(at(kReadOnly, layout_.signatureStart));
  word(at(kReadOnly, layout_.signatureEnd));
  word(largestFrame());
  word("vsImage_relocationBits");
  word(static_cast<uint32_t>(relocationBits_.size()));

  // Zero bytes of the same type as the compiler's VM variables there.
  line("\t.section .vmbss,\"aw\",%progbits");
  line("\t.balign 16");
  label(kArea, true);
  line("\t.zero " + std::to_string(areaSize));
  label(kEntryTable, true);
  // An empty entry table reserves nothing, so its label has the address of whatever follows.
  if (entrySize != 0) line("\t.zero " + std::to_string(entrySize));
  // Marks the object as not needing an executable stack.
  line("\t.section .note.GNU-stack,\"\",%progbits");
  return out_;
}

}  // namespace

// The text is built in full before the file is opened; a short write and a failed close are both
// reported as a write failure.
void romizer_writeImage(const RomizerModel& model, const ImageLayout& layout, const char* path) {
  const std::string text = Writer(model, layout).run();
  FILE* f = std::fopen(path, "wb");
  if (f == nullptr) romizer_fail("cannot create %s", path);
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (std::fclose(f) != 0 || !ok) romizer_fail("cannot write %s", path);
}
