// Rectangle and anchor arithmetic shared by the lcdui natives: the anchor
// checks and offsets of text and images, the overlap test, and the clip
// steps that cut a requested rectangle down to bounds.
//
// A rectangle is four signed 32-bit ints {x, y, w, h}. Edges and sizes are
// computed in 64 bits: a far edge beyond 32 bits stays beyond the near one
// instead of wrapping round. A coordinate moved by the translation is kept
// in a band of +-2^30, far beyond any surface (at most 32767 pixels a
// side), so that what a rectangle covers of a surface is exact while its
// near edge plus its size never leaves 32 bits. A size of 0 is a line or a
// point: the overlap test still counts it.
#pragma once

#include <cstdint>

struct LcduiRect {
  int32_t x;
  int32_t y;
  int32_t w;
  int32_t h;
};

// The anchor bits of Graphics.
inline constexpr int32_t kAnchorHCenter = 1;
inline constexpr int32_t kAnchorVCenter = 2;
inline constexpr int32_t kAnchorLeft = 4;
inline constexpr int32_t kAnchorRight = 8;
inline constexpr int32_t kAnchorTop = 16;
inline constexpr int32_t kAnchorBottom = 32;
inline constexpr int32_t kAnchorBaseline = 64;

// a + b as Java adds ints.
inline int32_t lcdui_add(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t lcdui_sub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

inline constexpr int64_t kLcduiBandLow = -(int64_t{1} << 30);
inline constexpr int64_t kLcduiBandHigh = (int64_t{1} << 30) - 1;

// v moved into the band when beyond it.
int32_t lcdui_band(int64_t v);
// The rectangle (x, y, w, h), its position given in 64 bits: edges beyond
// the band are cut to it; a negative size is kept (only the position is
// moved into the band).
LcduiRect lcdui_bandRect(int64_t x, int64_t y, int32_t w, int32_t h);

// The clipRect step: r cut by the clip, the rule's sums exact. (0, 0, 0, 0)
// for a negative size of r, or when r misses the clip (touching edges still
// meet); else the near edges of r inside the clip (the clip's otherwise) up
// to the nearer far edges.
LcduiRect lcdui_clipRect(const LcduiRect& clip, const LcduiRect& r);

// Anchor 0 is valid; 128 and above are not. The horizontal bits must be
// exactly one of LEFT, HCENTER, RIGHT; an image's vertical bits exactly one
// of TOP, BOTTOM, VCENTER; text's (VCENTER ignored) one of TOP, BOTTOM,
// BASELINE.
bool lcdui_isValidAnchor(int32_t anchor, bool forImage);

// The x offset for a width: HCENTER -(w / 2), RIGHT -w, else 0.
int32_t lcdui_horizontalOffset(int32_t anchor, int32_t width);
// The y offset of an image of the height: BOTTOM -h, VCENTER -(h / 2).
int32_t lcdui_imageVerticalOffset(int32_t anchor, int32_t height);
// The y offset of text in a font of these metrics: BOTTOM subtracts the
// ascent, the descent and the leading, BASELINE the ascent, each only when
// above 0; TOP (and VCENTER, which text ignores) 0.
int32_t lcdui_textVerticalOffset(int32_t anchor, int32_t ascent, int32_t descent, int32_t leading);

// Whether a and b overlap, sizes of 0 counting as lines or points; far
// edges in 64 bits, so a huge size never wraps round to miss.
bool lcdui_overlaps(const LcduiRect& a, const LcduiRect& b);

// r cut down to the bounds with saturated far edges; sizes below 1 give 0.
LcduiRect lcdui_intersect(const LcduiRect& r, const LcduiRect& bounds);

// The cut step of the clip rule: r cut by the bound b within the surface
// (0, 0, width, height). (0, 0, 0, 0) when b misses the surface; b's
// top-left with size 0 when r misses b.
LcduiRect lcdui_cut(const LcduiRect& r, const LcduiRect& b, int32_t width, int32_t height);

// The saturating union: r unchanged for bounds of negative size, the bounds
// for an r of negative size, else the rectangle over both.
LcduiRect lcdui_union(const LcduiRect& r, const LcduiRect& bounds);
