// Sine, arcs, pies and rounded rectangles.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "port/kjava_gfx/kjava_gfx.h"
#include "port/kjava_gfx/tests/gfx_test_surface.h"

namespace arc_test {

namespace {

// Values are 16.16 fixed point, so 65536 is 1.0, 30 degrees gives 32768 and 1 degree gives 1143.
// Angles reduce modulo 360 with negative ones mirrored (-90 gives -65536, 450 gives 65536);
// INT_MIN is -128 modulo 360, which is 232, and INT_MAX modulo 360 is 127.
TEST(Sine, Table) {
  const std::pair<int32_t, int32_t> cases[] = {
      {0, 0},        {90, 65536},    {30, 32768},  {1, 1143},     {270, -65536},
      {360, 0},      {-90, -65536},  {450, 65536}, {180, 0},      {-360, 0},
      {88, 65496},   {91, 65516},    {-1, -1143},  {720, 0},      {INT_MIN, kjava_gfx_sin(232)},
      {INT_MAX, kjava_gfx_sin(INT_MAX % 360)},
  };
  for (auto [angle, value] : cases)
    EXPECT_EQ(kjava_gfx_sin(angle), value) << angle;
  // A tolerance of 40 in 65536 is about 0.0006 against the true sine over the whole circle.
  for (int32_t angle = 0; angle <= 360; ++angle)
    EXPECT_NEAR(kjava_gfx_sin(angle), 65536 * std::sin(angle * M_PI / 180), 40) << angle;
}

enum class Shape { Arc, DottedArc, Pie, RoundRect, DottedRoundRect, FilledRoundRect };

// p and q are the start angle and extent for arcs and pies, and the two corner values for round
// rects. FilledRoundRect leaves the switch and reaches the final return.
int32_t draw(Shape shape, JkSurface* s, const ClipRect* clip, int32_t x, int32_t y, int32_t w,
             int32_t h, int32_t p, int32_t q) {
  switch (shape) {
    case Shape::Arc:
      return kjava_gfx_drawArc(s, clip, kInk, x, y, w, h, p, q);
    case Shape::DottedArc:
      return kjava_gfx_drawArcDotted(s, clip, kInk, x, y, w, h, p, q);
    case Shape::Pie:
      return kjava_gfx_fillArc(s, clip, kInk, x, y, w, h, p, q);
    case Shape::RoundRect:
      return kjava_gfx_drawRoundRect(s, clip, kInk, x, y, w, h, p, q);
    case Shape::DottedRoundRect:
      return kjava_gfx_drawRoundRectDotted(s, clip, kInk, x, y, w, h, p, q);
    case Shape::FilledRoundRect:
      break;
  }
  return kjava_gfx_fillRoundRect(s, clip, kInk, x, y, w, h, p, q);
}

// Each call draws with no clip on a fresh 20 x 20 surface, checks the return code (0, or -1 for a
// refusal) and returns the points drawn.
Points drawOn20(Shape shape, int32_t x, int32_t y, int32_t w, int32_t h, int32_t p, int32_t q,
                int32_t expectedResult = 0) {
  TestSurface s(20, 20);
  EXPECT_EQ(draw(shape, s.get(), nullptr, x, y, w, h, p, q), expectedResult);
  return s.drawn();
}

struct ShapeCase {
  const char* name;
  Shape shape;
  int32_t x, y, w, h, p, q;
  Points expected;
};

TEST(Curves, Table) {
  // A 4 x 4 ellipse is a ring without corners: rows 0 and 4 over columns 1 to 3, and columns 0 and
  // 4 over rows 1 to 3.
  const Points ring = unite({rowRun(0, 1, 3), rowRun(4, 1, 3), columnRun(0, 1, 3),
                             columnRun(4, 1, 3)});
  // An outline of width w spans w + 1 columns (the round rect reaches column 10), a filled shape
  // spans w (the filled round rect ends at 9). A 0 x 0 ellipse still draws its point while a 0 x 0
  // pie draws nothing.
  const ShapeCase cases[] = {
      {"point ellipse", Shape::Arc, 0, 0, 0, 0, 0, 360, {{0, 0}}},
      {"ellipse 4 x 4", Shape::Arc, 0, 0, 4, 4, 0, 360, ring},
      {"dotted ellipse", Shape::DottedArc, 0, 0, 4, 4, 0, 360,
       {{0, 2}, {4, 2}, {1, 0}, {3, 0}, {1, 4}, {3, 4}}},
      {"extent 0", Shape::Arc, 0, 0, 4, 4, 30, 0, {}},
      {"negative size", Shape::Arc, 0, 0, -1, 4, 0, 360, {}},
      {"pie 5 x 5", Shape::Pie, 0, 0, 5, 5, 0, 360,
       unite({rowRun(0, 1, 3), rowRun(4, 1, 3), rowRun(1, 0, 4), rowRun(2, 0, 4),
              rowRun(3, 0, 4)})},
      {"pie 1 x 1", Shape::Pie, 6, 7, 1, 1, 0, 360, {{6, 7}}},
      {"pie 0 x 0", Shape::Pie, 6, 7, 0, 0, 0, 360, {}},
      {"round rect", Shape::RoundRect, 0, 0, 10, 6, 4, 4,
       unite({rowRun(0, 1, 9), rowRun(6, 1, 9), columnRun(0, 1, 5), columnRun(10, 1, 5)})},
      {"dotted round rect", Shape::DottedRoundRect, 0, 0, 10, 6, 4, 4,
       {{10, 4}, {0, 4}, {0, 2}, {10, 2}, {9, 6}, {1, 6}, {1, 0}, {9, 0}, {0, 3}, {3, 0}, {5, 0},
        {7, 0}, {4, 6}, {6, 6}}},
      // A corner of height 0 reaches no row beyond the rectangle.
      {"flat corners", Shape::RoundRect, 6, 2, 10, 1, 3, 1,
       unite({rowRun(2, 6, 16), rowRun(3, 6, 16)})},
      {"filled round rect", Shape::FilledRoundRect, 0, 0, 10, 6, 5, 5,
       unite({rowRun(0, 1, 8), rowRun(5, 1, 8), rowRun(1, 0, 9), rowRun(2, 0, 9),
              rowRun(3, 0, 9), rowRun(4, 0, 9)})},
  };
  for (const ShapeCase& c : cases)
    EXPECT_EQ(drawOn20(c.shape, c.x, c.y, c.w, c.h, c.p, c.q), c.expected) << c.name;
}

TEST(Curves, PartialArcsAndPiesCoverTheirQuarters) {
  // Java angles: start 90, extent 270 covers all but the top-right quarter.
  const Points whole = drawOn20(Shape::Arc, 0, 0, 16, 16, 0, 360);
  Points threeQuarters;
  for (const Point& p : whole)
    if (!(p.first > 8 && p.second < 8))
      threeQuarters.insert(p);
  EXPECT_EQ(drawOn20(Shape::Arc, 0, 0, 16, 16, 90, 270), threeQuarters);
  // A negative extent sweeps clockwise, so 0 and -90 cover the same quarter as 270 and 90.
  EXPECT_EQ(drawOn20(Shape::Arc, 0, 0, 16, 16, 0, -90),
            drawOn20(Shape::Arc, 0, 0, 16, 16, 270, 90));

  // Quarter and half pies of a 9 x 9 disc centred on (4, 4).
  const Points disc = drawOn20(Shape::Pie, 0, 0, 9, 9, 0, 360);
  auto part = [&](auto keep) {
    Points kept;
    for (const Point& p : disc)
      if (keep(p.first, p.second))
        kept.insert(p);
    return kept;
  };
  struct PieCase {
    int32_t start, extent;
    bool (*keep)(int32_t, int32_t);
  };
  // Angles run counterclockwise from the positive x axis with y growing downward, so 0..90 is the
  // top-right quarter. Each predicate keeps the centre row and column, so neighbouring quarters
  // share the axes through (4, 4).
  const PieCase pies[] = {
      {0, 90, [](int32_t x, int32_t y) { return x >= 4 && y <= 4; }},
      {90, 90, [](int32_t x, int32_t y) { return x <= 4 && y <= 4; }},
      {180, 90, [](int32_t x, int32_t y) { return x <= 4 && y >= 4; }},
      {270, 90, [](int32_t x, int32_t y) { return x >= 4 && y >= 4; }},
      {0, 180, [](int32_t, int32_t y) { return y <= 4; }},
      {180, 180, [](int32_t, int32_t y) { return y >= 4; }},
      {90, 180, [](int32_t x, int32_t) { return x <= 4; }},
      {270, 180, [](int32_t x, int32_t) { return x >= 4; }},
      {90, -90, [](int32_t x, int32_t y) { return x >= 4 && y <= 4; }},
      {0, 270, [](int32_t x, int32_t y) { return !(x > 4 && y > 4); }},
      {180, 270, [](int32_t x, int32_t y) { return !(x < 4 && y < 4); }},
  };
  for (const PieCase& c : pies)
    EXPECT_EQ(drawOn20(Shape::Pie, 0, 0, 9, 9, c.start, c.extent), part(c.keep))
        << c.start << " " << c.extent;
}

// Pies that meet at start + extent must leave no pixel out along the shared edge; starts from -45
// and ends up to 700 also exercise angle reduction.
TEST(Curves, ComplementaryPiesCoverTheWholePie) {
  const Points whole = drawOn20(Shape::Pie, 1, 2, 17, 12, 0, 360);
  for (int32_t start = -45; start < 360; start += 15) {
    for (int32_t extent = 5; extent < 360; extent += 25) {
      const Points a = drawOn20(Shape::Pie, 1, 2, 17, 12, start, extent);
      const Points b = drawOn20(Shape::Pie, 1, 2, 17, 12, start + extent, 360 - extent);
      EXPECT_EQ(unite({a, b}), whole) << start << " " << extent;
    }
  }
}

TEST(Curves, RoundRectFallbacksAndRefusals) {
  // A corner value of 0, a negative one, or (filled) an arc width of 1 gives the plain rectangle.
  EXPECT_EQ(drawOn20(Shape::RoundRect, 2, 3, 9, 5, 0, 4),
            [] {
              TestSurface s(20, 20);
              kjava_gfx_drawRect(s.get(), nullptr, kInk, 2, 3, 9, 5);
              return s.drawn();
            }());
  EXPECT_EQ(drawOn20(Shape::DottedRoundRect, 2, 3, 9, 5, 4, -1),
            [] {
              TestSurface s(20, 20);
              kjava_gfx_drawRectDotted(s.get(), nullptr, kInk, 2, 3, 9, 5);
              return s.drawn();
            }());
  EXPECT_EQ(drawOn20(Shape::FilledRoundRect, 2, 3, 9, 5, 1, 4),
            [] {
              TestSurface s(20, 20);
              kjava_gfx_fillRect(s.get(), nullptr, kInk, 2, 3, 9, 5);
              return s.drawn();
            }());
  // A corner wider or taller than the rectangle (10 > 9, 6 > 5) is refused with -1 and draws
  // nothing.
  EXPECT_TRUE(drawOn20(Shape::RoundRect, 2, 3, 9, 5, 10, 4, -1).empty());
  EXPECT_TRUE(drawOn20(Shape::DottedRoundRect, 2, 3, 9, 5, 4, 6, -1).empty());
  EXPECT_TRUE(drawOn20(Shape::FilledRoundRect, 2, 3, 9, 5, 10, 4, -1).empty());
  // A rectangle outside the clip is nothing to refuse.
  EXPECT_TRUE(drawOn20(Shape::RoundRect, 30, 3, 9, 5, 10, 4, 0).empty());
}

TEST(Curves, RadiiAboveTheLimitDrawNothing) {
  // over / 2 is one above the largest radius; placing the shape at -over / 2 keeps its centre at
  // column 0, on the surface. The pie and filled cases add 1 to reach the same radius.
  const int32_t over = 2 * (kGfxMaxRadius + 1);
  for (Shape shape : {Shape::Arc, Shape::DottedArc, Shape::RoundRect, Shape::DottedRoundRect})
    EXPECT_TRUE(drawOn20(shape, -over / 2, 0, over, over, over, over).empty());
  EXPECT_TRUE(drawOn20(Shape::Pie, -over / 2, 0, over + 1, over + 1, 0, 360).empty());
  EXPECT_TRUE(drawOn20(Shape::FilledRoundRect, 0, 0, over + 1, 8, over + 1, 4).empty());
  // Even the extreme integers draw nothing, and the return is still 0.
  EXPECT_TRUE(drawOn20(Shape::Arc, INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MIN, INT_MAX).empty());
  // The largest radius still draws: the left end of a flat ellipse.
  EXPECT_EQ(drawOn20(Shape::Arc, 0, 5, 2 * kGfxMaxRadius, 0, 0, 360), rowRun(5, 0, 19));
}

// Every drawn point lies within one pixel (Chebyshev) of the true ellipse of
// its quadrant, here a circle of radius 1000, whose walker terms pass 2^32.
TEST(Curves, LargeCircleStaysOnTheCircle) {
  const int32_t r = 1000;
  TestSurface s(2 * r + 1, 2 * r + 1, 8);
  EXPECT_EQ(kjava_gfx_drawArc(s.get(), nullptr, kInk, 0, 0, 2 * r, 2 * r, 0, 360), 0);
  const Points points = s.drawn();
  // A full circle of radius r has well over 4r outline pixels, so a sparse or broken outline fails
  // here.
  ASSERT_GT(points.size(), 4u * r);
  // f is negative inside the circle centred on (r, r) and positive outside.
  auto f = [&](int64_t dx, int64_t dy) { return dx * dx + dy * dy - int64_t{r} * r; };
  for (const Point& p : points) {
    const int64_t dx = p.first - r;
    const int64_t dy = p.second - r;
    bool inside = false;
    bool outside = false;
    // The 3 x 3 neighbourhood must hold a point on each side (or on) the circle, which is what
    // puts the curve within one pixel.
    for (int64_t ex = -1; ex <= 1; ++ex)
      for (int64_t ey = -1; ey <= 1; ++ey) {
        inside |= f(dx + ex, dy + ey) <= 0;
        outside |= f(dx + ex, dy + ey) >= 0;
      }
    ASSERT_TRUE(inside && outside) << p.first << "," << p.second;
    // Mirroring about x = r and swapping x and y together yield all eight symmetries of the
    // circle.
    EXPECT_TRUE(points.count({2 * r - p.first, p.second}) && points.count({p.second, p.first}))
        << p.first << "," << p.second;
  }
}

TEST(Curves, RefusedTargets) {
  TestSurface s(10, 10);
  // A surface marked not writable makes every shape return -1 and leaves it untouched.
  s.get()->writable = 0;
  for (Shape shape : {Shape::Arc, Shape::DottedArc, Shape::Pie, Shape::RoundRect,
                      Shape::DottedRoundRect, Shape::FilledRoundRect})
    EXPECT_EQ(draw(shape, s.get(), nullptr, 1, 1, 6, 6, 3, 3), -1);
  EXPECT_TRUE(s.drawn().empty());
}

}  // namespace

}  // namespace arc_test
