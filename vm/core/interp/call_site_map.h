// The stack-map word that compiled code places directly after each call
// site, and the tag map of its long form: the compiler encodes them, the
// stack walker and the collector read them. Two forms:
//
//   short (bit 31 = 1): | 1 | position / 4 (10) | bci (8) | reference bits (13) |
//   long  (bit 31 = 0): | 0 | position / 4 + 1 (15) | bci (16) |
//
// position is the site word's offset from code start (two low bits
// cleared). The short form needs bci <= 255, position <= 4092, a top slot
// index of at most 12 and only empty, int and reference slots. With k the
// call's outgoing argument slots (0 at yield and entry points), a
// reference slot at depth d below the top (the top slot is depth 0) sets
// bit d when d < k, else bit 12 - (d - k).
//
// The long form's tag map stands in the code before the site word, its
// words from the last to the first (the first word directly before the
// site word). Read as 4-bit nibbles from bit 0 up: nibbles 0-3 hold the
// slot count n (top index + 1), nibble 4 + i the tag of slot i;
// ceil((n + 4) / 8) words.
//
//   ... | tag word 2 | tag word 1 | tag word 0 | site word |
#pragma once

#include <cstdint>

// Slot tags of the tag map.
enum CallSiteTag : uint8_t {
  kSiteTagEmpty = 0,
  kSiteTagReference = 1,
  kSiteTagInt = 2,  // also boolean, char, byte, short
  kSiteTagLong = 3,
  kSiteTagLongHigh = 4,
  kSiteTagFloat = 5,
  kSiteTagDouble = 6,
  kSiteTagDoubleHigh = 7,
};

inline constexpr uint32_t kSiteShortBit = 0x80000000u;
inline constexpr uint32_t kSiteShortPositionShift = 21;
inline constexpr uint32_t kSiteShortBciShift = 13;
inline constexpr uint32_t kSiteShortReferenceBits = 13;
inline constexpr uint32_t kSiteShortMaxBci = 255;
inline constexpr uint32_t kSiteShortMaxPosition = 4092;
inline constexpr int32_t kSiteShortMaxTopIndex = 12;
inline constexpr uint32_t kSiteLongPositionShift = 16;
inline constexpr uint32_t kSiteLongMaxBci = 65535;
inline constexpr uint32_t kSiteLongMaxPositionWords = 32766;  // position / 4 + 1 stays below 32768
inline constexpr int32_t kSiteMaxSlots = 65535;               // the count's 16 bits

// True when the site can take the short form: the bci and position fit
// and the n slots' tags are all empty, int or reference, n <= 13.
bool vsCallSite_fitsShort(uint32_t bci, uint32_t position, int32_t n, const uint8_t* tags);
// The short word of the n slots with k outgoing argument slots.
uint32_t vsCallSite_shortWord(uint32_t bci, uint32_t position, int32_t n, const uint8_t* tags, int32_t k);
// The long word; false when the bci or the position cannot be encoded.
bool vsCallSite_longWord(uint32_t bci, uint32_t position, uint32_t* word);
// The words of the tag map of n slots, and the map itself (words[0] is
// the first word, the one placed directly before the site word).
int32_t vsCallSite_tagMapWords(int32_t n);
void vsCallSite_writeTagMap(uint32_t* words, int32_t n, const uint8_t* tags);

// Reading: the form, the bci and the position of a site word.
inline bool vsCallSite_isShort(uint32_t word) { return (word & kSiteShortBit) != 0; }
uint32_t vsCallSite_bci(uint32_t word);
uint32_t vsCallSite_position(uint32_t word);
// Short form: whether the slot at depth d below the top holds a reference.
bool vsCallSite_shortIsReference(uint32_t word, int32_t k, int32_t depth);
// Long form: the slot count and the tag of slot i from the map that stands
// before the site word at `site` (its first word at site[-1]).
int32_t vsCallSite_slotCount(const uint32_t* site);
uint8_t vsCallSite_tagAt(const uint32_t* site, int32_t i);
