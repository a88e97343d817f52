// Rectangle arithmetic (see rect.h).
#include "toolkit/rect.h"

#include <algorithm>

namespace {

// One axis of intersects: ends are exclusive, and an empty span meets the
// other when it starts inside it.
bool spansMeet(int32_t a, int32_t aSize, int32_t b, int32_t bSize) {
  // Both ends go through joeRect_end, so a span reaching past INT32_MAX is compared at its
  // saturated end instead of at a wrapped negative one.
  const int32_t aEnd = joeRect_end(a, aSize);
  const int32_t bEnd = joeRect_end(b, bSize);
  // An empty span meets the other only if it starts inside it. For example, a at 5 with size 0
  // against b at 0 with size 5 gives bEnd 5, and 5 < 5 fails, so they do not meet.
  if (aSize == 0) return a >= b && a < bEnd;
  if (bSize == 0) return b >= a && b < aEnd;
  return aEnd > b && bEnd > a;
}

}  // namespace

// The sum is formed in 64 bits and then clamped, so start 2147483000 with size 1000 gives
// INT32_MAX instead of a negative end.
int32_t joeRect_end(int32_t start, int32_t size) {
  const int64_t end = static_cast<int64_t>(start) + size;
  return static_cast<int32_t>(std::clamp<int64_t>(end, INT32_MIN, INT32_MAX));
}

int32_t joeRect_containsPoint(const JoeRect* r, int32_t x, int32_t y) {
  if (r->width < 0 || r->height < 0) return 0;
  return r->x <= x && x <= joeRect_end(r->x, r->width) && r->y <= y && y <= joeRect_end(r->y, r->height);
}

// Both corners are tested with the inclusive containsPoint, so an equal rectangle counts as
// contained: a and b both {0,0,10,10} put b's far corner (10,10) on a's edge.
int32_t joeRect_containsRect(const JoeRect* a, const JoeRect* b) {
  return joeRect_containsPoint(a, b->x, b->y) &&
         joeRect_containsPoint(a, joeRect_end(b->x, b->width), joeRect_end(b->y, b->height));
}

int32_t joeRect_intersects(const JoeRect* a, const JoeRect* b) {
  if (a->width < 0 || a->height < 0 || b->width < 0 || b->height < 0) return 0;
  return spansMeet(a->x, a->width, b->x, b->width) && spansMeet(a->y, a->height, b->y, b->height);
}

void joeRect_intersect(JoeRect* a, const JoeRect* b) {
  if (a->width < 0 || a->height < 0) return;
  // When the two do not meet, a keeps its place and gets size 0. A b with a negative size always
  // takes this path.
  if (!joeRect_intersects(a, b)) {
    a->width = 0;
    a->height = 0;
    return;
  }
  const int32_t x = std::max(a->x, b->x);
  const int32_t y = std::max(a->y, b->y);
  const int32_t right = std::min(joeRect_end(a->x, a->width), joeRect_end(b->x, b->width));
  const int32_t bottom = std::min(joeRect_end(a->y, a->height), joeRect_end(b->y, b->height));
  a->x = x;
  a->y = y;
  // A meeting empty span gives 0 here: a at x 5 with width 0 inside b from 0 with width 10 gives x
  // 5, right 5 and width 0.
  a->width = std::max(0, right - x);
  a->height = std::max(0, bottom - y);
}
