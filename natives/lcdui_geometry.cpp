// Rectangle and anchor arithmetic of the lcdui natives (see lcdui_geometry.h).
#include "natives/lcdui_geometry.h"

#include <algorithm>

namespace {

// The far edge near + size, 0x7FFFFFFF when it lies below near (a
// negative size) or beyond 32 bits.
int32_t farEdge(int32_t near, int32_t size) {
  // Example: near 2^31 - 10 with size 20 sums to 2^31 + 10, beyond 32 bits, so INT32_MAX; near 5
  // with size -3 gives 2, below near, also INT32_MAX.
  const int64_t edge = int64_t{near} + size;
  return edge < near || edge > INT32_MAX ? INT32_MAX : static_cast<int32_t>(edge);
}

// Saturates to the 32-bit range instead of truncating the high bits.
int32_t narrow(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// One axis of lcdui_bandRect.
void bandAxis(int64_t near, int32_t size, int32_t* outNear, int32_t* outSize) {
  *outNear = lcdui_band(near);
  *outSize = size < 0 ? size : static_cast<int32_t>(lcdui_band(near + size) - int64_t{*outNear});
}

}  // namespace

// Example: 2^31 becomes 2^30 - 1, while -5 is kept.
int32_t lcdui_band(int64_t v) { return static_cast<int32_t>(std::clamp(v, kLcduiBandLow, kLcduiBandHigh)); }

// Example: x -2^31 with w 2^30 puts both edges at -2^30, so w becomes 0; x 100 with w 50 stays
// (100, 50).
LcduiRect lcdui_bandRect(int64_t x, int64_t y, int32_t w, int32_t h) {
  LcduiRect out{};
  bandAxis(x, w, &out.x, &out.w);
  bandAxis(y, h, &out.y, &out.h);
  return out;
}

// Example: clip (0, 0, 100, 100) and r (-20, 10, 50, 200) give right 30 and bottom 210. x is the
// clip's 0 because -20 lies outside it, y stays 10, w = min(30, 100) - 0 = 30 and h = min(210,
// 100) - 10 = 90.
LcduiRect lcdui_clipRect(const LcduiRect& clip, const LcduiRect& r) {
  if (r.w < 0 || r.h < 0) return LcduiRect{0, 0, 0, 0};
  const int64_t right = int64_t{r.x} + r.w, bottom = int64_t{r.y} + r.h;
  const int64_t clipRight = int64_t{clip.x} + clip.w, clipBottom = int64_t{clip.y} + clip.h;
  if (right < clip.x || r.x > clipRight || bottom < clip.y || r.y > clipBottom) return LcduiRect{0, 0, 0, 0};
  const int32_t x = clip.x <= r.x && r.x <= clipRight ? r.x : clip.x;
  const int32_t y = clip.y <= r.y && r.y <= clipBottom ? r.y : clip.y;
  return LcduiRect{x, y, narrow(std::min(right, clipRight) - x), narrow(std::min(bottom, clipBottom) - y)};
}

// Example: LEFT|TOP (20) passes both checks, and LEFT|TOP|BOTTOM (52) fails with two vertical
// bits. HCENTER|VCENTER (3) passes only for an image, because the text mask drops VCENTER and
// leaves no vertical bit.
bool lcdui_isValidAnchor(int32_t anchor, bool forImage) {
  if (anchor == 0) return true;
  if (anchor < 0 || anchor >= 128) return false;
  const int32_t horizontal = anchor & (kAnchorHCenter | kAnchorLeft | kAnchorRight);
  if (horizontal != kAnchorLeft && horizontal != kAnchorHCenter && horizontal != kAnchorRight) return false;
  if (forImage) {
    const int32_t vertical = anchor & (kAnchorVCenter | kAnchorTop | kAnchorBottom | kAnchorBaseline);
    return vertical == kAnchorTop || vertical == kAnchorBottom || vertical == kAnchorVCenter;
  }
  // VCENTER is outside this mask, so LEFT|BASELINE|VCENTER (70) still passes for text.
  const int32_t vertical = anchor & (kAnchorTop | kAnchorBottom | kAnchorBaseline);
  return vertical == kAnchorTop || vertical == kAnchorBaseline || vertical == kAnchorBottom;
}

// Division truncates toward 0: width 7 with HCENTER gives -3.
int32_t lcdui_horizontalOffset(int32_t anchor, int32_t width) {
  if ((anchor & kAnchorHCenter) != 0) return lcdui_sub(0, width / 2);
  if ((anchor & kAnchorRight) != 0) return lcdui_sub(0, width);
  return 0;
}

// BOTTOM is tested before VCENTER.
int32_t lcdui_imageVerticalOffset(int32_t anchor, int32_t height) {
  if ((anchor & kAnchorBottom) != 0) return lcdui_sub(0, height);
  if ((anchor & kAnchorVCenter) != 0) return lcdui_sub(0, height / 2);
  return 0;
}

// Example: ascent 10, descent 3 and leading -2 give -13 for BOTTOM and -10 for BASELINE, since the
// negative leading counts as 0.
int32_t lcdui_textVerticalOffset(int32_t anchor, int32_t ascent, int32_t descent, int32_t leading) {
  const auto positive = [](int32_t v) { return v > 0 ? v : 0; };
  if ((anchor & kAnchorBottom) != 0)
    return lcdui_sub(0, lcdui_add(lcdui_add(positive(ascent), positive(descent)), positive(leading)));
  if ((anchor & kAnchorBaseline) != 0) return lcdui_sub(0, positive(ascent));
  return 0;
}

// Example: a point at x 5 meets b (5, width 10), but a point at x 15 misses it, because 5 + 10 <=
// 15; a point meets the near edge but not the far one.
bool lcdui_overlaps(const LcduiRect& a, const LcduiRect& b) {
  // Far edges in 64 bits: a size past 2^31 reaches beyond, never back.
  const auto misses = [](int32_t p1, int32_t s1, int32_t p2) {
    return s1 == 0 ? p1 < p2 : static_cast<int64_t>(p1) + s1 <= p2;
  };
  return !(misses(a.x, a.w, b.x) || misses(a.y, a.h, b.y) || misses(b.x, b.w, a.x) || misses(b.y, b.h, a.y));
}

// Example: r (-10, 5, 30, 10) in bounds (0, 0, 100, 8) gives x 0 and y 5, w = min(20, 100) - 0 =
// 20 and h = min(15, 8) - 5 = 3.
LcduiRect lcdui_intersect(const LcduiRect& r, const LcduiRect& bounds) {
  const int32_t right = farEdge(r.x, r.w);
  const int32_t bottom = farEdge(r.y, r.h);
  LcduiRect out{std::max(r.x, bounds.x), std::max(r.y, bounds.y), 0, 0};
  const int64_t w = std::min<int64_t>(right, int64_t{bounds.x} + bounds.w) - out.x;
  const int64_t h = std::min<int64_t>(bottom, int64_t{bounds.y} + bounds.h) - out.y;
  out.w = w < 1 ? 0 : narrow(w);
  out.h = h < 1 ? 0 : narrow(h);
  return out;
}

// b is cut to the surface first, and r is then tested and cut against that bound, so the result
// starts inside the surface.
LcduiRect lcdui_cut(const LcduiRect& r, const LcduiRect& b, int32_t width, int32_t height) {
  const LcduiRect surface{0, 0, width, height};
  if (!lcdui_overlaps(b, surface)) return LcduiRect{0, 0, 0, 0};
  const LcduiRect bound = lcdui_intersect(b, surface);
  if (!lcdui_overlaps(r, bound)) return LcduiRect{bound.x, bound.y, 0, 0};
  return lcdui_intersect(r, bound);
}

// Example: r (0, 0, 10, 10) and bounds (5, -5, 10, 5) give left 0 and top -5, w = max(10, 15) - 0
// = 15 and h = max(10, 0) + 5 = 15.
LcduiRect lcdui_union(const LcduiRect& r, const LcduiRect& bounds) {
  if (bounds.w < 0 || bounds.h < 0) return r;
  if (r.w < 0 || r.h < 0) return bounds;
  const int32_t left = std::min(r.x, bounds.x);
  const int32_t top = std::min(r.y, bounds.y);
  const int64_t w = static_cast<int64_t>(std::max(farEdge(r.x, r.w), farEdge(bounds.x, bounds.w))) - left;
  const int64_t h = static_cast<int64_t>(std::max(farEdge(r.y, r.h), farEdge(bounds.y, bounds.h))) - top;
  return LcduiRect{left, top, w < 1 ? 0 : narrow(w), h < 1 ? 0 : narrow(h)};
}
