// Rectangle outlines, dotted outlines and filled rectangles.
#include <gtest/gtest.h>

#include <climits>

#include "port/kjava_gfx/kjava_gfx.h"
#include "port/kjava_gfx/tests/gfx_test_surface.h"

namespace rect_test {

namespace {

enum class Kind { Outline, Dotted, Fill };

struct RectCase {
  const char* name;
  Kind kind;
  ClipRect clip;  // width 0: no clip
  int32_t x, y, w, h;
  Points expected;
};

// Dispatches on kind and returns the drawing call's result; Fill leaves the switch and reaches the
// trailing return, so every enum value yields a result without a default label.
int32_t draw(Kind kind, JkSurface* s, const ClipRect* clip, int32_t x, int32_t y, int32_t w,
             int32_t h) {
  switch (kind) {
    case Kind::Outline:
      return kjava_gfx_drawRect(s, clip, kInk, x, y, w, h);
    case Kind::Dotted:
      return kjava_gfx_drawRectDotted(s, clip, kInk, x, y, w, h);
    case Kind::Fill:
      break;
  }
  return kjava_gfx_fillRect(s, clip, kInk, x, y, w, h);
}

// Collects every pixel with both corners inclusive; box(1, 2, 3, 3) gives the six pixels a fill at
// (1, 2) of width 3 and height 2 covers.
Points box(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  Points p;
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1; ++x)
      p.insert({x, y});
  return p;
}

// The expected sets show that an outline spans x..x+w and y..y+h inclusive (the outline at 2, 2 of
// width 4 reaches column 6), while a fill spans only x..x+w-1. In "outline past both sides" both
// vertical sides are off the surface, so only rows 4 and 6 remain, cut to columns 0..19. A dotted
// outline inks every second pixel along its perimeter: the flat one from 0 to 4 gives 0, 2 and 4.
TEST(Rect, Table) {
  const RectCase cases[] = {
      {"flat outline", Kind::Outline, {}, 2, 3, 10, 0, rowRun(3, 2, 12)},
      {"negative width", Kind::Outline, {}, 2, 3, -1, 4, {}},
      {"single pixel outline", Kind::Outline, {}, 7, 7, 0, 0, {{7, 7}}},
      {"outline", Kind::Outline, {}, 2, 2, 4, 3,
       unite({rowRun(2, 2, 6), rowRun(5, 2, 6), columnRun(2, 2, 5), columnRun(6, 2, 5)})},
      {"outline without its clipped left side", Kind::Outline, {4, 0, 16, 20}, 2, 2, 4, 3,
       unite({rowRun(2, 4, 6), rowRun(5, 4, 6), columnRun(6, 2, 5)})},
      {"outline around the clip", Kind::Outline, {5, 5, 5, 5}, 0, 0, 19, 19, {}},
      {"outline at the extremes", Kind::Outline, {}, -1, -1, INT_MAX, INT_MAX, {}},
      {"outline past both sides", Kind::Outline, {}, -5, 4, INT_MAX, 2,
       unite({rowRun(4, 0, 19), rowRun(6, 0, 19)})},
      {"dotted 2 x 1", Kind::Dotted, {}, 3, 4, 2, 1, {{3, 4}, {5, 4}, {4, 5}}},
      {"dotted 3 x 2", Kind::Dotted, {}, 1, 1, 3, 2, {{1, 1}, {3, 1}, {4, 2}, {3, 3}, {1, 3}}},
      {"dotted flat", Kind::Dotted, {}, 0, 0, 4, 0, {{0, 0}, {2, 0}, {4, 0}}},
      {"fill", Kind::Fill, {}, 1, 2, 3, 2, box(1, 2, 3, 3)},
      {"fill of width 0", Kind::Fill, {}, 1, 2, 0, 2, {}},
      {"fill of one pixel", Kind::Fill, {}, 9, 9, 1, 1, {{9, 9}}},
      {"fill clipped", Kind::Fill, {2, 3, 4, 5}, 0, 0, 20, 20, box(2, 3, 5, 7)},
      {"fill from the extremes", Kind::Fill, {}, INT_MIN, INT_MIN, INT_MAX, INT_MAX, {}},
      {"fill past the extremes", Kind::Fill, {}, -5, -5, INT_MAX, INT_MAX, box(0, 0, 19, 19)},
  };
  // Each case draws on a fresh 20 x 20 surface, so no case sees pixels left by an earlier one.
  for (const RectCase& c : cases) {
    TestSurface s(20, 20);
    // A zero clip width stands for no clip and passes nullptr.
    const ClipRect* clip = c.clip.width != 0 ? &c.clip : nullptr;
    // Success is 0 even when nothing is drawn, as for the negative width or the outline lying
    // wholly around its clip.
    EXPECT_EQ(draw(c.kind, s.get(), clip, c.x, c.y, c.w, c.h), 0) << c.name;
    EXPECT_EQ(s.drawn(), c.expected) << c.name;
  }
}

TEST(Rect, WideFillsAreExactForEveryColourRowWidth) {
  // Spans below and above the one-by-one limit, the doubling steps and the
  // 512-pixel blocks of the colour row.
  for (int32_t width : {8, 9, 63, 64, 65, 100, 511, 512, 513, 1000, 1025}) {
    // 1100 columns leave room for the widest span, which ends at column 49 + 1025 = 1074.
    TestSurface s(1100, 4);
    EXPECT_EQ(kjava_gfx_fillRect(s.get(), nullptr, kInk, 50, 0, width, 3), 0);
    // Each of rows 0 to 2 must be inked exactly from column 50 to 49 + width; width 8 gives
    // columns 50..57, with no pixel missing or beyond.
    EXPECT_EQ(s.drawn(), unite({rowRun(0, 50, 49 + width), rowRun(1, 50, 49 + width),
                                rowRun(2, 50, 49 + width)}))
        << width;
  }
}

TEST(Rect, RefusedAndEmptyTargets) {
  TestSurface s(10, 10);
  // With writable cleared, every kind must refuse with -1.
  s.get()->writable = 0;
  for (Kind kind : {Kind::Outline, Kind::Dotted, Kind::Fill})
    EXPECT_EQ(draw(kind, s.get(), nullptr, 1, 1, 5, 5), -1);
  s.get()->writable = 1;
  // A clip of height 0 admits no pixel, yet the calls still report 0.
  const ClipRect empty{0, 0, 10, 0};
  for (Kind kind : {Kind::Outline, Kind::Dotted, Kind::Fill})
    EXPECT_EQ(draw(kind, s.get(), &empty, 1, 1, 5, 5), 0);
  // Checks that neither the refused calls nor the empty-clip calls changed any pixel.
  EXPECT_TRUE(s.drawn().empty());
}

// rows[i] holds the inclusive x span expected on row firstRow + i; rows not listed must stay
// empty.
struct TriangleCase {
  const char* name;
  ClipRect clip;  // width 0: no clip
  int32_t xs[3];
  int32_t ys[3];
  std::vector<std::pair<int32_t, int32_t>> rows;  // x0..x1 of rows from firstRow on
  int32_t firstRow;
};

// In "clipped on all sides" the clip {2, 1, 3, 2} admits columns 2..4 of rows 1 and 2, giving two
// runs from row 1. In "top vertex above the surface" the rows above 0 fall off the surface, so the
// runs start at row 0.
TEST(Triangle, Table) {
  const TriangleCase cases[] = {
      {"right angle", {}, {0, 4, 0}, {0, 0, 4}, {{0, 4}, {0, 3}, {0, 2}, {0, 1}, {0, 0}}, 0},
      {"one row", {}, {7, 2, 12}, {5, 5, 5}, {{2, 12}}, 5},
      {"one point", {}, {3, 3, 3}, {3, 3, 3}, {{3, 3}}, 3},
      {"top vertex above the surface", {}, {0, 0, 8}, {-4, 4, 4},
       {{0, 4}, {0, 5}, {0, 6}, {0, 7}, {0, 8}}, 0},
      // A shallow upper edge hands over to the lower edge at the middle row:
      // the row below it is not filled out to the middle vertex.
      {"shallow upper edge", {}, {0, 10, 0}, {0, 2, 6},
       {{0, 2}, {0, 7}, {0, 10}, {0, 8}, {0, 6}, {0, 3}, {0, 1}}, 0},
      {"clipped on all sides", {2, 1, 3, 2}, {0, 19, 0}, {0, 0, 19}, {{2, 4}, {2, 4}}, 1},
      {"upper edge wholly above the clip", {0, 5, 20, 15}, {0, 6, 0}, {0, 2, 8},
       {{0, 3}, {0, 2}, {0, 1}, {0, 0}}, 5},
  };
  for (const TriangleCase& c : cases) {
    TestSurface s(20, 20);
    const ClipRect* clip = c.clip.width != 0 ? &c.clip : nullptr;
    EXPECT_EQ(kjava_gfx_fillTriangle(s.get(), clip, kInk, c.xs, c.ys), 0) << c.name;
    Points expected;
    for (size_t i = 0; i < c.rows.size(); ++i) {
      // Merges each row's run into one set, so it can be compared whole against the drawn pixels.
      const Points run = rowRun(c.firstRow + int32_t(i), c.rows[i].first, c.rows[i].second);
      expected.insert(run.begin(), run.end());
    }
    EXPECT_EQ(s.drawn(), expected) << c.name;
  }
}

TEST(Triangle, ExtremeVerticesTakeOnlyTheVisibleRows) {
  // Its shallow edges would be walked 2^32 columns long pixel by pixel.
  TestSurface s(20, 20);
  const int32_t xs[3] = {INT32_MIN, INT32_MAX, 0};
  const int32_t ys[3] = {50, 51, 200};
  // All three vertices lie at row 50 or below, under the 20-row surface, so nothing may be drawn.
  EXPECT_EQ(kjava_gfx_fillTriangle(s.get(), nullptr, kInk, xs, ys), 0);
  EXPECT_TRUE(s.drawn().empty());
  const int32_t wide[3] = {INT32_MIN, INT32_MAX, 0};
  const int32_t rows[3] = {-1, 0, 1};
  // Rows -1 to 1: only rows 0 and 1 are on the surface, and each must be filled across all 20
  // columns.
  EXPECT_EQ(kjava_gfx_fillTriangle(s.get(), nullptr, kInk, wide, rows), 0);
  // Both shallow edges run half their width along each of the two rows.
  EXPECT_EQ(s.drawn(), unite({rowRun(0, 0, 19), rowRun(1, 0, 19)}));
}

TEST(Triangle, RefusedTarget) {
  TestSurface s(10, 10);
  s.get()->writable = 0;
  const int32_t xs[3] = {0, 5, 0};
  const int32_t ys[3] = {0, 0, 5};
  // Refusal returns -1 and leaves the surface untouched.
  EXPECT_EQ(kjava_gfx_fillTriangle(s.get(), nullptr, kInk, xs, ys), -1);
  EXPECT_TRUE(s.drawn().empty());
}

}  // namespace

}  // namespace rect_test
