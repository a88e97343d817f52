// The anchor checks and the clip arithmetic of the lcdui natives.
#include "natives/lcdui_geometry.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Joins the four fields as "x,y,w,h", so a failed EXPECT_EQ shows the whole rectangle in one
// string.
std::string text(const LcduiRect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.w) + "," +
         std::to_string(r.h);
}

// Each anchor is checked twice, once for text and once for images, because the two kinds accept
// different anchors: in this table 6 passes only for images and 22 only for text, while -1 and 128
// fail for both.
TEST(LcduiGeometry, AnchorsOfTextAndImages) {
  struct Case {
    int32_t anchor;
    bool text;
    bool image;
  } const cases[] = {
      {0, true, true},        {16, false, false},  {4, false, false},     {6, false, true},
      {22, true, false},      {20, true, true},    {68, true, false},     {36, true, true},
      {17, true, true},       {18, false, false},  {6 | 1, false, false}, {2 | 8, false, true},
      {16 | 5, false, false}, {128, false, false}, {-1, false, false},    {16 | 32 | 4, false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(lcdui_isValidAnchor(c.anchor, false), c.text) << "text anchor " << c.anchor;
    EXPECT_EQ(lcdui_isValidAnchor(c.anchor, true), c.image) << "image anchor " << c.anchor;
  }
  // The offset is half the width taken negative and truncated: 7 / 2 is 3 in integer division, so
  // the result is -3, not -4.
  EXPECT_EQ(lcdui_horizontalOffset(1, 7), -3) << "HCENTER rounds towards zero";
  EXPECT_EQ(lcdui_horizontalOffset(8, 7), -7);
  EXPECT_EQ(lcdui_horizontalOffset(4, 7), 0);
  // Same halving for the vertical image offset: 5 / 2 gives 2, so -2, while 32 moves by the whole
  // height of 5.
  EXPECT_EQ(lcdui_imageVerticalOffset(2, 5), -2);
  EXPECT_EQ(lcdui_imageVerticalOffset(32, 5), -5);
  EXPECT_EQ(lcdui_imageVerticalOffset(16, 5), 0);
  // Each row holds an anchor, the font metrics and the expected offset. For example, 32|4 with
  // 13/3/1 expects -17, which is -(13 + 3 + 1). The row 32|1 with a negative descent expects -15,
  // which is -(13 + 2), so the -3 does not shorten it.
  struct Text {
    int32_t anchor, ascent, descent, leading, offset;
  } const texts[] = {{16 | 4, 13, 3, 1, 0},    {64 | 4, 13, 3, 1, -13}, {32 | 4, 13, 3, 1, -17},
                     {32 | 1, 13, -3, 2, -15}, {64 | 8, -1, 3, 0, 0},   {16 | 2 | 4, 13, 3, 1, 0},
                     {0, 13, 3, 1, 0}};
  for (const Text& t : texts) {
    EXPECT_EQ(lcdui_textVerticalOffset(t.anchor, t.ascent, t.descent, t.leading), t.offset)
        << "text anchor " << t.anchor << " metrics " << t.ascent << "/" << t.descent << "/" << t.leading;
  }
}

// Zero-sized rectangles take part as points and lines. Areas that only share an edge do not
// overlap: a 10-wide rectangle covers columns 0 to 9, so a line at x 10 misses it and one at x 9
// meets it.
TEST(LcduiGeometry, OverlapCountsLinesAndPoints) {
  EXPECT_TRUE(lcdui_overlaps({0, 0, 10, 10}, {5, 5, 0, 0})) << "a point inside";
  EXPECT_TRUE(lcdui_overlaps({5, 5, 0, 0}, {5, 5, 0, 0})) << "the same point";
  EXPECT_FALSE(lcdui_overlaps({0, 0, 10, 10}, {10, 0, 5, 5})) << "touching edges of areas";
  EXPECT_FALSE(lcdui_overlaps({0, 0, 10, 10}, {10, 0, 0, 5})) << "a line just past the far edge";
  EXPECT_TRUE(lcdui_overlaps({0, 0, 10, 10}, {9, 0, 0, 5})) << "a line on the last column";
  // Columns -5 to -2 end before column 0, so there is no overlap.
  EXPECT_FALSE(lcdui_overlaps({0, 0, 10, 10}, {-5, 0, 4, 4}));
}

// The far edges are the minimum of the two ends. In the first case min(2+100, 10) = 10 gives width
// 10-2 = 8, and min(3+100, 20) = 20 gives height 17.
TEST(LcduiGeometry, IntersectionSaturatesAndCutsByBounds) {
  EXPECT_EQ(text(lcdui_intersect({2, 3, 100, 100}, {0, 0, 10, 20})), "2,3,8,17");
  EXPECT_EQ(text(lcdui_intersect({INT32_MAX - 5, 0, 100, 4}, {0, 0, INT32_MAX, 10})), "2147483642,0,5,4")
      << "a far edge past 2^31 saturates";
  EXPECT_EQ(text(lcdui_intersect({5, 5, -3, 4}, {0, 0, 10, 10})), "5,5,5,4")
      << "a negative width counts as reaching 0x7FFFFFFF";
  // Rectangles that lie apart keep the first rectangle's origin with both sizes 0.
  EXPECT_EQ(text(lcdui_intersect({20, 20, 5, 5}, {0, 0, 10, 10})), "20,20,0,0");
}

// In the third case the upper clip {-5,-5,20,20} is first cut to the 40 x 40 surface, giving
// {0,0,15,15}. That lies inside the request {-10,-10,100,100}, so it is returned unchanged.
TEST(LcduiGeometry, CutStepOfTheClipRule) {
  // The upper clip misses the request: its top-left with size 0.
  EXPECT_EQ(text(lcdui_cut({30, 30, 4, 4}, {4, 4, 4, 4}, 40, 40)), "4,4,0,0");
  // The upper clip entirely off the surface: nothing at all.
  EXPECT_EQ(text(lcdui_cut({0, 0, 4, 4}, {100, 100, 5, 5}, 40, 40)), "0,0,0,0");
  // The upper clip is first cut to the surface.
  EXPECT_EQ(text(lcdui_cut({-10, -10, 100, 100}, {-5, -5, 20, 20}, 40, 40)), "0,0,15,15");
}

// A negative size on either side makes that side count for nothing: the other rectangle is
// returned. Otherwise the far corner is the larger end, e.g. (5+1, 6+1) = (6, 7).
TEST(LcduiGeometry, UnionSaturates) {
  EXPECT_EQ(text(lcdui_union({3, 3, -1, 5}, {0, 0, 10, 10})), "0,0,10,10") << "negative width: the bounds";
  EXPECT_EQ(text(lcdui_union({3, 3, 1, 5}, {0, 0, -10, 10})), "3,3,1,5") << "negative bounds: unchanged";
  EXPECT_EQ(text(lcdui_union({0, 0, 2, 2}, {5, 6, 1, 1})), "0,0,6,7");
  // 0 + INT32_MAX against 5 + 10: the larger far edge is INT32_MAX, so the width stays 2147483647.
  EXPECT_EQ(text(lcdui_union({0, 0, INT32_MAX, 1}, {5, 0, 10, 1})), "0,0,2147483647,1");
}

TEST(LcduiGeometry, ClipRectSumsAreExact) {
  // The view window of a fresh LayerManager, clipped at (1, 1) of 50 x 50.
  EXPECT_EQ(text(lcdui_clipRect({0, 0, 50, 50}, {1, 1, INT32_MAX, INT32_MAX})), "1,1,49,49");
  // INT32_MIN + INT32_MAX is exactly -1, so the clip covers up to -1 and misses the rectangle
  // starting at 0.
  EXPECT_EQ(text(lcdui_clipRect({0, 0, 50, 50}, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX})), "0,0,0,0")
      << "ends at -1, before the clip";
  EXPECT_EQ(text(lcdui_clipRect({0, 0, 50, 50}, {INT32_MIN, 3, INT32_MAX, 4})), "0,0,0,0");
  // The clip's far edge, INT32_MAX - 2 + 100, saturates at 0x7FFFFFFF. The rectangle also ends
  // there, so the width is 2. Vertically, the clip 2..102 against 0..9 leaves 2..9, a height of 7.
  EXPECT_EQ(text(lcdui_clipRect({INT32_MAX - 4, 0, 4, 9}, {INT32_MAX - 2, 2, 100, 100})), "2147483645,2,2,7")
      << "a clip ending at 0x7FFFFFFF";
  // The same clip ending at -1 cuts the rectangle -10..10 down to -10..-1, giving width and height
  // 9.
  EXPECT_EQ(text(lcdui_clipRect({-10, -10, 20, 20}, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX})),
            "-10,-10,9,9")
      << "ends at -1, inside the clip";
  EXPECT_EQ(text(lcdui_clipRect({-10, -10, 20, 20}, {5, -3, 0, 0})), "5,-3,0,0") << "a point inside";
}

// The band runs from -2^30 to 2^30 - 1. A start past the top clamps to 1073741823 with width 0. In
// the next case the end INT32_MIN - 7 + INT32_MAX = -8 is kept and the start clamps to -2^30, so
// the width is 2^30 - 8 = 1073741816.
TEST(LcduiGeometry, BandKeepsWhatARectangleCoversOfASurface) {
  EXPECT_EQ(text(lcdui_bandRect(int64_t{INT32_MAX} + 100, 5, 10, 10)), "1073741823,5,0,10");
  EXPECT_EQ(text(lcdui_bandRect(int64_t{INT32_MIN} - 7, 0, INT32_MAX, 3)), "-1073741824,0,1073741816,3")
      << "ends at -8";
  // The end here is -2^31 + 100 + INT32_MAX = 99, so the width is 99 + 2^30 = 1073741923.
  EXPECT_EQ(text(lcdui_bandRect(-(int64_t{1} << 31) + 100, 0, INT32_MAX, 1)), "-1073741824,0,1073741923,1")
      << "reaches 99 from far left";
  // The negative width passes through as it is. The height from y 4 is cut at the band's top:
  // 1073741823 - 4 = 1073741819.
  EXPECT_EQ(text(lcdui_bandRect(3, 4, -5, INT32_MAX)), "3,4,-5,1073741819") << "a negative size is kept";
  EXPECT_EQ(text(lcdui_bandRect(int64_t{INT32_MIN} * 2, 0, 5, 5)), "-1073741824,0,0,5")
      << "wholly below the band";
  // lcdui_band clamps one value into the band: anything above goes to 2^30 - 1, and a value
  // inside, such as -12, is returned unchanged.
  EXPECT_EQ(lcdui_band(int64_t{INT32_MAX} * 2), 1073741823);
  EXPECT_EQ(lcdui_band(-12), -12);
}

}  // namespace
