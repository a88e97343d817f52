// Loading the class image (see image_loader.h).
#include "vm/core/image/image_loader.h"

#include <bit>
#include <cstring>

#include "vm/core/image/image_bounds.h"
#include "vm/core/image/image_walk.h"
#include "vm/core/memory/class_table.h"
#include "vm/core/memory/heap_allocators.h"
#include "vm/core/memory/java_heap.h"
#include "vm/core/memory/string_factory.h"
#include "vm/core/model/class_access.h"
#include "vm/core/model/method_lookup.h"
#include "vm/core/model/roots.h"
#include "vm/core/model/symbols.h"
#include "vm/core/model/vm_globals.h"
#include "vm/core/model/well_known_symbols.h"

namespace {

// Reads an address as a pointer to the image's words; the layout checks use it to reach each size
// word that sits right after its part.
const VmWord* word(VmWord address) { return vsWord_toPointer<const VmWord>(address); }

// One pair of the string table: the step added to the running char offset and the String's length.
// Pairs sit 4 bytes apart, and `memcpy` reads them from the byte pointer.
struct StringPair {
  uint16_t step;
  uint16_t length;
};

// Moves a word only if it points into the image's heap part. The unsigned subtraction lets one
// compare test both bounds: with imageHeap 0x1000 and heapSize 0x100, 0x1080 gives 0x80 and moves,
// while 0x0FF0 wraps to 0xFFFFFFF0 and stays.
struct Relocation {
  VmWord imageHeap;
  uint32_t heapSize;
  uint32_t delta;
  void operator()(VmWord* w) const {
    if (*w - imageHeap < heapSize) *w += delta;
  }
};

// The flag word comes after the read-only size word, 4 bytes past the read-only part's end. This
// is the same place that `vsImage_layoutFault` skips with its +8 to reach the heap part.
bool writableBlockPresent(const ImageDescriptor* image) { return *word(image->readOnly + image->readOnlySize + 4) == 1; }

// Step 4's Strings: pair i's String starts at the sum of the steps of pairs
// 0..i, its own step included.
bool buildStrings(const ImageDescriptor* image) {
  // The Strings go right after the copied block, so only the rest of the writable area is free for
  // them. Dividing, rather than multiplying the count, keeps the test from overflowing.
  const uint32_t room = image->writableSize - image->blockSize;
  if (image->stringCount > room / kStringInstanceBytes) return false;
  // The String class is taken from the last word of the image's own block, as linked. Its
  // `protoNear` becomes every String's header word.
  const ClassRecord* stringClass = vsRef_as<ClassRecord>(*word(image->writableBlock + image->blockSize - 4));
  const VmWord near = stringClass->protoNear.raw;
  StringObject* out = vsWord_toPointer<StringObject>(image->writableArea + image->blockSize);
  uint32_t offset = 0;
  // The offset includes the pair's own step. Steps 0, 5 and 3 give offsets 0, 5 and 8 into the
  // shared char array.
  for (uint32_t i = 0; i < image->stringCount; ++i) {
    StringPair pair;
    std::memcpy(&pair, vsWord_toPointer<const uint8_t>(image->stringTable) + 4 * i, sizeof pair);
    offset += pair.step;
    out[i].header = near;
    out[i].value = image->sharedChars;
    out[i].offset = static_cast<int32_t>(offset);
    out[i].count = pair.length;
  }
  return true;
}

// Moves base's word k - first for each relocation bit k in [first, end).
void relocateMarked(const VmWord* bits, uint32_t first, uint32_t end, VmWord* base, const Relocation& r) {
  // Clears bits below first in the first bit word and bits at or past end in the last one, then
  // visits each set bit lowest first. For example, with first 40 and end 70, word 1 drops bits
  // 32–39, and word 2 keeps bits 64–69. Bit 41 then moves base[1].
  for (uint32_t i = first / 32; 32 * i < end; ++i) {
    const uint32_t low = 32 * i;
    uint32_t b = bits[i];
    if (low < first) b &= ~uint32_t{0} << (first - low);
    if (end - low < 32) b &= (uint32_t{1} << (end - low)) - 1;
    for (; b != 0; b &= b - 1) r(&base[low + static_cast<uint32_t>(std::countr_zero(b)) - first]);
  }
}

}  // namespace

// Returns the name of the first mismatch between the descriptor and the image's own words, or
// nullptr. Each expected address is built from the part checked before it, so the order of the
// tests matters.
const char* vsImage_layoutFault(const ImageDescriptor* image) {
  const VmWord* header = word(image->header);
  if (header[0] != 1 || header[3] != 0) return "header";
  if (image->readOnly != image->header + 4 * kImageHeaderWords) return "read-only part";
  const VmWord afterReadOnly = image->readOnly + image->readOnlySize;
  if (image->readOnlySize % 4 != 0 || *word(afterReadOnly) != image->readOnlySize) return "read-only size";
  // The +8 skips the read-only size word and the writable-block flag.
  if (image->heapPart != afterReadOnly + 8) return "heap part";
  if (image->heapSize % 4 != 0 || image->heapSize >= kImageMaxPartBytes ||
      image->readOnlySize >= kImageMaxPartBytes)
    return "part sizes";
  if (image->writableBlock != image->heapPart + image->heapSize) return "writable block";
  const VmWord* sizes = word(image->writableBlock + image->blockSize);
  // An image with no block may not ask for a writable area.
  if (image->blockSize % 4 != 0 || (image->blockSize == 0 && image->writableSize != 0)) return "block size";
  if (sizes[0] != image->writableSize) return "writable-area size";
  if (sizes[1] != image->blockSize) return "block size";
  if (sizes[2] != image->heapSize) return "heap size";
  if (sizes[3] != 0) return "word after the heap size";
  // The +16 skips the writable-area size, block size, heap size and zero words.
  if (image->roots != image->writableBlock + image->blockSize + 16) return "roots";
  if (image->rootsSize != 4 * kImageRootCount || *word(image->roots + image->rootsSize) != image->rootsSize)
    return "roots size";
  if (image->wellKnownSymbols != image->roots + image->rootsSize + 4 || image->wellKnownCount != kWellKnownCount)
    return "well-known symbols";
  const uint32_t symbolBuckets = *word(image->symbolHash);
  if (image->symbolHash != image->wellKnownSymbols + 4 * image->wellKnownCount || symbolBuckets == 0)
    return "symbol hash";
  const uint32_t stringBuckets = *word(image->stringHash);
  if (image->stringHash != image->symbolHash + 4 + 4 * (symbolBuckets + 1) || stringBuckets == 0 ||
      word(image->stringHash)[1] != 0)
    return "string hash";
  // The package list has no length, so the only check is that the class-id count does not come
  // before it.
  if (image->packageList != image->stringHash + 8 + 4 * (stringBuckets + 1) || image->classIdCount < image->packageList)
    return "package list";
  const uint32_t ids = *word(image->classIdCount);
  if (ids == 0 || ids > kMaxClassIds) return "class-id count";
  if (image->stringTable != image->classIdCount + 4 || *word(image->stringTable + 4 * image->stringCount) != image->stringCount)
    return "string count";
  // A nonzero writable area must hold the block plus one String for each pair of the string table.
  if (image->writableSize != 0 &&
      image->writableSize < image->blockSize + kStringInstanceBytes * image->stringCount)
    return "writable-area size";
  if (image->entryWords != image->stringTable + 4 * image->stringCount + 4 || image->entrySize % 4 != 0 ||
      *word(image->entryWords + image->entrySize) != image->entrySize)
    return "entry-table size";
  if (image->largestFrame > kImageMaxFrameSlots) return "largest frame";
  // Unused bits past the last word must be 0. With 40 heap bytes and 24 block bytes, there are 16
  // bits, so word 0 shifted right by 16 must be 0.
  const uint32_t bitCount = (image->heapSize + image->blockSize) / 4;
  if (image->relocationBits != image->entryWords + image->entrySize + 4 ||
      image->relocationWords != vsImage_relocationWordCount(image->heapSize, image->blockSize) ||
      *word(image->relocationBits + 4 * image->relocationWords) != image->relocationWords ||
      (bitCount % 32 != 0 && word(image->relocationBits)[bitCount / 32] >> (bitCount % 32) != 0))
    return "relocation bits";
  return nullptr;
}

// Returns `kImageMalformed`, `kImageNoRoom` or `kImageLoaded`. The copies come before step 7,
// because relocation rewrites the copied words, roots and well-known symbols in place.
int32_t vsImage_load(const ImageDescriptor* image) {
  if (vsImage_layoutFault(image) != nullptr) return kImageMalformed;
  VmGlobals& g = vsVmGlobals;
  // Step 1: strictly larger, and the copy must fit above the top in one run.
  if (vsJavaHeap_freeMemory() <= image->heapSize || g.heapHigh - g.allocationTop < image->heapSize)
    return kImageNoRoom;

  // Step 2.
  vsImage_bounds = {image->readOnly, image->readOnlySize, image->writableArea, image->writableSize};
  // Step 3: the young window reaches heap end, and the copy goes to the top.
  g.allocationEnd = g.heapHigh;
  // The heap part is copied to the current allocation top. It is still at its linked addresses, so
  // the delta is copy minus heapPart.
  const VmWord copy = g.allocationTop;
  // `blockSize` stays 0 here. Step 7 relocates the writable area, and step 9 reads the String
  // class, only once step 4 has set it.
  vsImage_state = {image->entryTable, image->entrySize, 0, 0, 0, copy};
  std::memcpy(vsWord_toPointer<void>(copy), vsWord_toPointer<const void>(image->heapPart), image->heapSize);

  // Step 4.
  if (image->writableSize > 0 && writableBlockPresent(image)) {
    std::memcpy(vsWord_toPointer<void>(image->writableArea), vsWord_toPointer<const void>(image->writableBlock),
                image->blockSize);
    std::memcpy(vsWord_toPointer<void>(image->entryTable), vsWord_toPointer<const void>(image->entryWords),
                image->entrySize);
    if (!buildStrings(image)) return kImageMalformed;
    vsImage_state.blockSize = image->blockSize;
  }

  // Step 5.
  std::memcpy(vsPersistentRoots, vsWord_toPointer<const void>(image->roots), image->rootsSize);
  std::memcpy(vsWellKnownSymbols, vsWord_toPointer<const void>(image->wellKnownSymbols), 4 * kWellKnownCount);

  // Step 6.
  Relocation r{image->heapPart, image->heapSize, copy - image->heapPart};
  // The top moves past the copy before step 8 allocates, so the new arrays land above the image's
  // objects.
  g.allocationTop = copy + (image->heapSize & ~uint32_t{3});

  // Step 7: the heap part's and the copied block's words by their bits.
  const VmWord* bits = word(image->relocationBits);
  const uint32_t heapWords = image->heapSize / 4;
  // Bits 0 to heapWords−1 cover the heap part. The block's bits follow from heapWords, and their
  // words are rebased onto the writable area.
  relocateMarked(bits, 0, heapWords, vsWord_toPointer<VmWord>(copy), r);
  // Roots, well-known symbols and the globals' reference words have no bits, so each is tested
  // against the heap part's range instead.
  for (VmRef& root : vsPersistentRoots) r(&root);
  for (VmRef& symbol : vsWellKnownSymbols) r(&symbol);
  for (VmWord VmGlobals::*w : kVmGlobalsReferenceWords) r(&(g.*w));
  if (vsImage_state.blockSize != 0) {
    relocateMarked(bits, heapWords, heapWords + image->blockSize / 4, vsWord_toPointer<VmWord>(image->writableArea), r);
    // This is read after relocation, so the String class word already points into the copy if it
    // named the heap part.
    vsImage_state.stringClass = *word(image->writableArea + image->blockSize - 4);
  }

  // Step 8.
  vsRoot(kRootSymbolTable) = vsJavaHeap_newObjectArray(kSymbolTableInitialLength);
  // A result of 0 means the heap had no room for the table.
  if (vsRoot(kRootSymbolTable) == 0) return kImageNoRoom;
  vsRoot(kRootInternTable) = vsJavaHeap_newObjectArray(kInternTableInitialLength);
  if (vsRoot(kRootInternTable) == 0) return kImageNoRoom;

  // Step 9, with the words the lookups read.
  vsImage_state.classIdCount = *word(image->classIdCount);
  vsClassTable_setCount(vsImage_state.classIdCount);
  g.mergedPool = image->mergedPool;
  vsSymbolTable_rom = vsWord_toPointer<RomSymbolTable>(image->symbolHash);
  vsSymbolTable_imageArea[0] = image->symbolArea[0];
  vsSymbolTable_imageArea[1] = image->symbolArea[1];
  for (int i = 0; i < 2; ++i) {
    vsSymbolTable_imageFieldTypes[i] = image->fieldTypeSymbols[i];
    vsSymbolTable_imageSignatures[i] = image->signatureSymbols[i];
  }
  vsInternTable_rom = vsWord_toPointer<RomStringTable>(image->stringHash);
  // Bit 0 of header word 1 selects the method-lookup option.
  vsMethodLookup_imageOption = word(image->header)[1] & kImageLookupOptionBit;
  return kImageLoaded;
}

// Clears the loader's bounds, state and table pointers, and resets the table counts to 0. The heap
// copy and the roots are left as they are.
void vsImage_unload() {
  vsImage_bounds = {};
  vsImage_state = {};
  vsSymbolTable_rom = nullptr;
  for (int i = 0; i < 2; ++i)
    vsSymbolTable_imageArea[i] = vsSymbolTable_imageFieldTypes[i] = vsSymbolTable_imageSignatures[i] = 0;
  vsSymbolTable_count = 0;
  vsInternTable_rom = nullptr;
  vsInternTable_count = 0;
  vsMethodLookup_imageOption = 0;
}
