// Call-site words through encoder and decoder: a table of the forms' limits
// and seeded random frames, the tag map's words standing last to first
// before the site word, and the sites no form can encode.
#include "vm/core/interp/call_site_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// The site as code holds it: the tag map (last word first) then the
// site word; `site` points at the site word.
struct PlacedSite {
  std::vector<uint32_t> code;
  const uint32_t* site() const { return code.data() + code.size() - 1; }
};

// Encodes the site the way the compiler chooses: the short form when it
// fits, else the long one behind its tag map. False when neither fits.
bool place(uint32_t bci, uint32_t position, const std::vector<uint8_t>& tags, int32_t k, PlacedSite* out) {
  const auto n = static_cast<int32_t>(tags.size());
  if (vsCallSite_fitsShort(bci, position, n, tags.data())) {
    out->code = {vsCallSite_shortWord(bci, position, n, tags.data(), k)};
    return true;
  }
  uint32_t word = 0;
  if (!vsCallSite_longWord(bci, position, &word)) return false;
  std::vector<uint32_t> map(static_cast<size_t>(vsCallSite_tagMapWords(n)));
  vsCallSite_writeTagMap(map.data(), n, tags.data());
  out->code.assign(map.rbegin(), map.rend());
  out->code.push_back(word);
  return true;
}

// Whether the decoded site tells the same story: bci, position and, for
// every slot, a reference exactly where the frame has one (the short form
// keeps only that), or the slot's own tag (long form).
void expectRoundTrip(const std::string& name, uint32_t bci, uint32_t position,
                     const std::vector<uint8_t>& tags, int32_t k, bool shortForm) {
  PlacedSite placed;
  ASSERT_TRUE(place(bci, position, tags, k, &placed)) << name;
  const uint32_t word = *placed.site();
  EXPECT_EQ(vsCallSite_isShort(word), shortForm) << name;
  EXPECT_EQ(vsCallSite_bci(word), bci) << name;
  EXPECT_EQ(vsCallSite_position(word), position & ~3u) << name;
  const auto n = static_cast<int32_t>(tags.size());
  if (vsCallSite_isShort(word)) {
    for (int32_t i = 0; i < n; ++i)
      EXPECT_EQ(vsCallSite_shortIsReference(word, k, n - 1 - i), tags[i] == kSiteTagReference)
          << name << " slot " << i;
    return;
  }
  ASSERT_EQ(placed.code.size(), static_cast<size_t>(vsCallSite_tagMapWords(n)) + 1) << name;
  EXPECT_EQ(vsCallSite_slotCount(placed.site()), n) << name;
  for (int32_t i = 0; i < n; ++i)
    EXPECT_EQ(vsCallSite_tagAt(placed.site(), i), tags[i]) << name << " slot " << i;
}

TEST(CallSiteMap, TheFormsLimitsRoundTrip) {
  const std::vector<uint8_t> ints13(13, kSiteTagInt);
  const std::vector<uint8_t> ints14(14, kSiteTagInt);
  const std::vector<uint8_t> refs = {kSiteTagReference, kSiteTagInt, kSiteTagReference, kSiteTagEmpty,
                                     kSiteTagReference};
  const struct {
    const char* name;
    uint32_t bci, position;
    std::vector<uint8_t> tags;
    int32_t k;
    bool shortForm;
  } kCases[] = {
      {"bci 255", 255, 40, refs, 0, true},
      {"bci 256", 256, 40, refs, 0, false},
      {"bci 300", 300, 40, refs, 2, false},
      {"position 4092", 7, 4092, refs, 1, true},
      {"position 4096", 7, 4096, refs, 1, false},
      {"top index 12", 7, 40, ints13, 0, true},
      {"top index 13", 7, 40, ints14, 0, false},
      {"a float slot", 7, 40, {kSiteTagFloat, kSiteTagReference}, 0, false},
      {"a long", 7, 40, {kSiteTagLong, kSiteTagLongHigh}, 0, false},
      {"a double", 7, 40, {kSiteTagReference, kSiteTagDouble, kSiteTagDoubleHigh}, 0, false},
      {"k outgoing arguments", 7, 40, refs, 3, true},
      {"every slot an argument", 7, 40, refs, 5, true},
      {"no slots", 0, 0, {}, 0, true},
      {"the largest bci and position", 65535, 4 * 32766, refs, 0, false},
  };
  for (const auto& c : kCases) expectRoundTrip(c.name, c.bci, c.position, c.tags, c.k, c.shortForm);
}

TEST(CallSiteMap, ReferenceBitsCountArgumentsFromTheTopAndTheRestFromBit12) {
  // Slots 0..4; references at 0, 2 and 4 (depths 4, 2 and 0).
  const uint8_t tags[] = {kSiteTagReference, kSiteTagInt, kSiteTagReference, kSiteTagInt, kSiteTagReference};
  const uint32_t low13 = (1u << kSiteShortReferenceBits) - 1;
  EXPECT_EQ(vsCallSite_shortWord(0, 0, 5, tags, 0) & low13, 1u << 12 | 1u << 10 | 1u << 8);
  EXPECT_EQ(vsCallSite_shortWord(0, 0, 5, tags, 2) & low13, 1u << 0 | 1u << 12 | 1u << 10);
  EXPECT_EQ(vsCallSite_shortWord(0, 0, 5, tags, 5) & low13, 1u << 0 | 1u << 2 | 1u << 4);
}

TEST(CallSiteMap, TheTagMapStandsLastWordFirstBeforeTheSiteWord) {
  // 13 slots: 17 nibbles, three words.
  std::vector<uint8_t> tags(13);
  for (size_t i = 0; i < tags.size(); ++i) tags[i] = static_cast<uint8_t>(i % 8);
  PlacedSite placed;
  ASSERT_TRUE(place(1000, 64, tags, 0, &placed));
  ASSERT_EQ(placed.code.size(), 4u);
  EXPECT_EQ(placed.code[2], 13u | 0x10u << 16 | 0x32u << 24) << "first word: the count, slots 0 to 3";
  EXPECT_EQ(placed.code[1], 0x32107654u) << "second word: slots 4 to 11";
  EXPECT_EQ(placed.code[0], 0x4u) << "last word: slot 12";
}

TEST(CallSiteMap, SitesBeyondTheLongFormAreRefused) {
  uint32_t word = 0;
  EXPECT_FALSE(vsCallSite_longWord(65536, 40, &word));
  EXPECT_FALSE(vsCallSite_longWord(7, 4 * 32767, &word)) << "position / 4 + 1 = 32768";
  EXPECT_TRUE(vsCallSite_longWord(7, 4 * 32766, &word));
}

TEST(CallSiteMap, RandomFramesRoundTrip) {
  std::mt19937 random(105);
  for (int32_t round = 0; round < 2000; ++round) {
    const auto n = static_cast<int32_t>(random() % 24);
    std::vector<uint8_t> tags;
    while (static_cast<int32_t>(tags.size()) < n) {
      // Narrow tags mostly, so that both forms come up.
      const uint32_t pick = random() % 10;
      if (pick < 4) {
        tags.push_back(kSiteTagInt);
      } else if (pick < 7) {
        tags.push_back(kSiteTagReference);
      } else if (pick < 8) {
        tags.push_back(kSiteTagEmpty);
      } else if (pick < 9) {
        tags.push_back(kSiteTagFloat);
      } else if (static_cast<int32_t>(tags.size()) + 2 <= n) {
        const bool isLong = (random() & 1) != 0;
        tags.push_back(isLong ? kSiteTagLong : kSiteTagDouble);
        tags.push_back(isLong ? kSiteTagLongHigh : kSiteTagDoubleHigh);
      }
    }
    const uint32_t bci = random() % 400;
    const uint32_t position = (random() % 6000) & ~3u;
    const int32_t k = n == 0 ? 0 : static_cast<int32_t>(random() % static_cast<uint32_t>(n + 1));
    const bool shortForm = vsCallSite_fitsShort(bci, position, n, tags.data());
    expectRoundTrip("round " + std::to_string(round), bci, position, tags, k, shortForm);
    if (HasFailure()) return;
  }
}

}  // namespace
