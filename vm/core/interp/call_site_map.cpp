// Call-site stack-map words (see call_site_map.h).
#include "vm/core/interp/call_site_map.h"

#include "ce/substrate/fatal.h"

namespace {

// A 32-bit map word holds eight 4-bit nibbles.
constexpr uint32_t kNibblesPerWord = 8;
// The slot count takes nibbles 0-3 (16 bits), so the tag of slot i is nibble 4 + i.
constexpr uint32_t kCountNibbles = 4;

// The short form's bit of the slot at depth d with k argument slots.
uint32_t referenceBit(int32_t k, int32_t depth) {
  // Argument slots fill bits from 0 upward and the other slots from bit 12 downward; e.g. k = 2,
  // depth 3 gives bit 12 - 1 = 11.
  return depth < k ? static_cast<uint32_t>(depth)
                   : static_cast<uint32_t>(kSiteShortMaxTopIndex - (depth - k));
}

// Nibble j of the map whose first word is map(0).
template <class Word>
uint8_t nibble(Word word, uint32_t j) {
  // Example: j = 9 reads word 1, shifted right by 4.
  return static_cast<uint8_t>((word(j / kNibblesPerWord) >> (4 * (j % kNibblesPerWord))) & 0xF);
}

}  // namespace

bool vsCallSite_fitsShort(uint32_t bci, uint32_t position, int32_t n, const uint8_t* tags) {
  if (bci > kSiteShortMaxBci || position > kSiteShortMaxPosition || n > kSiteShortMaxTopIndex + 1)
    return false;
  for (int32_t i = 0; i < n; ++i)
    if (tags[i] != kSiteTagEmpty && tags[i] != kSiteTagInt && tags[i] != kSiteTagReference) return false;
  return true;
}

uint32_t vsCallSite_shortWord(uint32_t bci, uint32_t position, int32_t n, const uint8_t* tags, int32_t k) {
  VS_ASSERT(vsCallSite_fitsShort(bci, position, n, tags), "a site of the short form");
  // position / 4 drops the two cleared low bits; at most 1023, it fits the 10-bit field.
  uint32_t word = kSiteShortBit | (position / 4) << kSiteShortPositionShift | bci << kSiteShortBciShift;
  for (int32_t i = 0; i < n; ++i)
    if (tags[i] == kSiteTagReference) word |= 1u << referenceBit(k, n - 1 - i);
  return word;
}

bool vsCallSite_longWord(uint32_t bci, uint32_t position, uint32_t* word) {
  if (bci > kSiteLongMaxBci || position / 4 > kSiteLongMaxPositionWords) return false;
  *word = bci | (position / 4 + 1) << kSiteLongPositionShift;
  return true;
}

int32_t vsCallSite_tagMapWords(int32_t n) {
  // This is ceil((n + 4) / 8); e.g. n = 5 gives 2 words, n = 4 gives 1.
  return static_cast<int32_t>((static_cast<uint32_t>(n) + kCountNibbles + kNibblesPerWord - 1) /
                              kNibblesPerWord);
}

void vsCallSite_writeTagMap(uint32_t* words, int32_t n, const uint8_t* tags) {
  VS_ASSERT(n >= 0 && n <= kSiteMaxSlots, "a slot count of 16 bits");
  const int32_t count = vsCallSite_tagMapWords(n);
  // The tags are OR-ed in below, so every word is cleared first.
  for (int32_t w = 0; w < count; ++w) words[w] = 0;
  words[0] = static_cast<uint32_t>(n);
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t j = kCountNibbles + static_cast<uint32_t>(i);
    words[j / kNibblesPerWord] |= uint32_t{tags[i] & 0xFu} << (4 * (j % kNibblesPerWord));
  }
}

uint32_t vsCallSite_bci(uint32_t word) {
  if (vsCallSite_isShort(word)) return (word >> kSiteShortBciShift) & kSiteShortMaxBci;
  return word & kSiteLongMaxBci;
}

uint32_t vsCallSite_position(uint32_t word) {
  if (vsCallSite_isShort(word)) return ((word >> kSiteShortPositionShift) & 0x3FF) * 4;
  // Removes the 1 that vsCallSite_longWord added.
  return (((word >> kSiteLongPositionShift) & 0x7FFF) - 1) * 4;
}

bool vsCallSite_shortIsReference(uint32_t word, int32_t k, int32_t depth) {
  // Depths past 12 have no bit and read as non-references.
  if (depth < 0 || depth > kSiteShortMaxTopIndex) return false;
  return ((word >> referenceBit(k, depth)) & 1) != 0;
}

int32_t vsCallSite_slotCount(const uint32_t* site) { return static_cast<int32_t>(site[-1] & 0xFFFF); }

uint8_t vsCallSite_tagAt(const uint32_t* site, int32_t i) {
  // Map word w stands at site[-1 - w], so the map runs downward from the site word.
  return nibble([site](uint32_t w) { return site[-1 - static_cast<int32_t>(w)]; },
                kCountNibbles + static_cast<uint32_t>(i));
}
