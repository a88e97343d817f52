// Rectangle arithmetic: the four rules over a table of cases.
#include "toolkit/rect.h"

#include <gtest/gtest.h>

#include <climits>

namespace rect_test {

// Prints a rectangle as "(x, y, width, height)". The intersect test compares these strings, which
// checks all four fields at once and also shows them when a case fails.
std::string show(const JoeRect& r) {
  return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + ", " +
         std::to_string(r.height) + ")";
}

TEST(JoeRect, ContainsPoint) {
  struct Case {
    JoeRect r;
    int32_t x, y;
    int32_t in;
  };
  // Both ends are inclusive: (10, 20, 5, 5) holds (15, 25) but not (16, 25). A zero-size rectangle
  // holds its own origin, and a negative width or height holds nothing. The last end saturates at
  // INT32_MAX instead of wrapping.
  const Case cases[] = {
      {{10, 20, 5, 5}, 10, 20, 1},  {{10, 20, 5, 5}, 15, 25, 1},  // both ends inclusive
      {{10, 20, 5, 5}, 16, 25, 0},  {{10, 20, 5, 5}, 9, 20, 0},
      {{10, 20, 0, 0}, 10, 20, 1},  {{10, 20, -1, 5}, 10, 20, 0},
      {{10, 20, 5, -1}, 10, 20, 0}, {{INT32_MAX - 1, 0, 10, 1}, INT32_MAX, 0, 1},  // the end saturates
  };
  for (const Case& c : cases) {
    EXPECT_EQ(joeRect_containsPoint(&c.r, c.x, c.y), c.in) << show(c.r) << " point " << c.x << ", " << c.y;
  }
  // The end is start plus length, clamped at INT32_MAX: INT32_MAX - 1 + 10 gives INT32_MAX. A
  // negative length gives 5 + -10 = -5, with no clamp downward.
  EXPECT_EQ(joeRect_end(INT32_MAX - 1, 10), INT32_MAX);
  EXPECT_EQ(joeRect_end(5, -10), -5);
}

TEST(JoeRect, ContainsRect) {
  struct Case {
    JoeRect a, b;
    int32_t in;
  };
  // An empty rectangle at the far corner (10, 10) counts as inside. A container with negative
  // width holds nothing, not even an empty rectangle.
  const Case cases[] = {
      {{0, 0, 10, 10}, {0, 0, 10, 10}, 1}, {{0, 0, 10, 10}, {2, 2, 3, 3}, 1},
      {{0, 0, 10, 10}, {2, 2, 9, 3}, 0},   {{0, 0, 10, 10}, {-1, 2, 3, 3}, 0},
      {{0, 0, 10, 10}, {10, 10, 0, 0}, 1}, {{0, 0, -1, 10}, {0, 0, 0, 0}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(joeRect_containsRect(&c.a, &c.b), c.in) << show(c.a) << show(c.b);
}

TEST(JoeRect, IntersectsAndIntersect) {
  struct Case {
    JoeRect a, b;
    int32_t meet;
    JoeRect common;  // a after joeRect_intersect(a, b)
  };
  // Ends are exclusive. An empty b that starts inside a meets it, but one at the end or before the
  // start does not. Two equal empty rectangles do not meet, and intersect then leaves a as it was.
  // A negative a is also left unchanged. In the last case the end 100 + INT32_MAX saturates, so
  // the common width is INT32_MAX - 100.
  const Case cases[] = {
      {{0, 0, 10, 10}, {5, 5, 10, 10}, 1, {5, 5, 5, 5}},
      {{5, 5, 10, 10}, {0, 0, 10, 10}, 1, {5, 5, 5, 5}},
      {{0, 0, 10, 10}, {2, 3, 4, 5}, 1, {2, 3, 4, 5}},
      {{0, 0, 10, 10}, {10, 0, 5, 5}, 0, {0, 0, 0, 0}},  // ends are exclusive
      {{0, 0, 10, 10}, {0, 10, 5, 5}, 0, {0, 0, 0, 0}},
      {{0, 0, 10, 10}, {3, 4, 0, 0}, 1, {3, 4, 0, 0}},  // empty, starting inside
      {{3, 4, 0, 0}, {0, 0, 10, 10}, 1, {3, 4, 0, 0}},
      {{0, 0, 10, 10}, {10, 4, 0, 2}, 0, {0, 0, 0, 0}},  // empty, at the end
      {{0, 0, 10, 10}, {-1, 4, 0, 2}, 0, {0, 0, 0, 0}},  // empty, before the start
      {{2, 2, 0, 0}, {2, 2, 0, 0}, 0, {2, 2, 0, 0}},
      {{0, 0, 10, 10}, {2, 2, -1, 3}, 0, {0, 0, 0, 0}},   // b negative
      {{0, 0, -1, 10}, {0, 0, 5, 5}, 0, {0, 0, -1, 10}},  // a negative: unchanged
      {{0, 0, INT32_MAX, 4}, {100, 0, INT32_MAX, 4}, 1, {100, 0, INT32_MAX - 100, 4}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(joeRect_intersects(&c.a, &c.b), c.meet) << show(c.a) << show(c.b);
    // The copy is needed because intersect writes its result into its first argument.
    JoeRect a = c.a;
    joeRect_intersect(&a, &c.b);
    EXPECT_EQ(show(a), show(c.common)) << show(c.a) << show(c.b);
  }
}

}  // namespace rect_test
