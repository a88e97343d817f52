// The fixed-cell text layer of the programs built without the CE layer's
// GDI (armel): every code is a cell 8 pixels wide and 16 high (ascent 13,
// descent 3, no leading) in every face, style and size. Codes 33..126 and
// 128 and above ink the block of columns 1..6 and rows 3..12 of their cell;
// the others ink nothing.
//
//   column  01234567
//   row 0   ........
//   row 3   .######.   (rows 3..12)
//   row 15  ........
#include <algorithm>
#include <climits>

#include "port/kjava_gfx/jk_gfx_font.h"
#include "port/kjava_gfx/kjava_gfx_target.h"
#include "port/kjava_gfx/kjava_gfx_text.h"

namespace {

constexpr int32_t kCellWidth = 8;
constexpr int32_t kAscent = 13;
constexpr int32_t kDescent = 3;
constexpr int32_t kInkLeft = 1;
constexpr int32_t kInkRight = 7;  // exclusive
constexpr int32_t kInkTop = 3;
constexpr int32_t kInkBottom = 13;  // exclusive

bool lInked(uint16_t c) { return (c >= 33 && c <= 126) || c >= 128; }

}  // namespace

bool kjava_gfx_textOpen(int32_t, int32_t) { return true; }

void kjava_gfx_textClose() {}

void kjava_gfx_textCreateFont(JkFont* font) {
  font->font = font->index + 1;
  font->leading = 0;
  font->ascent = kAscent;
  font->descent = kDescent;
  font->height = kAscent + kDescent;
}

void kjava_gfx_textDeleteFont(JkFont* font) { font->font = 0; }

int32_t kjava_gfx_textWidth(const JkFont* font, const uint16_t*, int32_t n) {
  return n < 1 || font->font == 0 ? 0 : int32_t(std::min<int64_t>(int64_t{n} * kCellWidth, INT32_MAX));
}

int32_t kjava_gfx_textDraw(JkSurface* surface, const ClipRect* clip, const JkFont* font,
                           const uint16_t* chars, int32_t n, int32_t x, int32_t y, uint16_t pixel) {
  GfxTarget target;
  const int32_t open = gfx_openTarget(surface, clip, &target);
  if (open != kGfxReady || font->font == 0) return open;
  for (int32_t i = 0; i < n; ++i) {
    GfxPlacement p;
    const int64_t left = int64_t{x} + int64_t{i} * kCellWidth;
    if (!lInked(chars[i]) || !gfx_place(target, left + kInkLeft, int64_t{y} + kInkTop, kInkRight - kInkLeft,
                                        kInkBottom - kInkTop, &p))
      continue;
    for (int64_t row = p.ys; row < p.ye; ++row)
      for (int64_t column = p.xs; column < p.xe; ++column) target.row(row)[column] = pixel;
  }
  return 0;
}
