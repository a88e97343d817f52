// Rectangle arithmetic of the toolkit: {x, y, width, height} in screen
// pixels. A span ends at start + size, saturated at INT32_MAX, so no sum
// wraps. A rectangle with a negative size contains nothing and meets
// nothing; a span of size 0 meets a span it starts inside.
#pragma once

#include <cstdint>

struct JoeRect {
  int32_t x, y, width, height;
};
static_assert(sizeof(JoeRect) == 16);

// start + size, saturated.
int32_t joeRect_end(int32_t start, int32_t size);
// Inclusive at both ends; false for a negative size.
int32_t joeRect_containsPoint(const JoeRect* r, int32_t x, int32_t y);
// Both corners of b, (x, y) and (x + w, y + h), lie in a.
int32_t joeRect_containsRect(const JoeRect* a, const JoeRect* b);
int32_t joeRect_intersects(const JoeRect* a, const JoeRect* b);
// a becomes the common part; a keeps its place with size 0 when the two do
// not meet, and stays as it is when its own size is negative.
void joeRect_intersect(JoeRect* a, const JoeRect* b);
