// Fonts, the glyph cache and text drawing (see jk_gfx_font.h).
//
// The text layer's set-up and the glyph cache's filling are costly (the
// host's font configuration, 48 faces, 128 rendered glyphs) and most runs
// never measure or draw text: jkGfxFont_setUp and JkFontInitialize only
// ask for them, and the first call that reads a record, a metric, a width
// or a glyph does the work (lReady). The records' addresses do not depend on
// it, so JkFontGetDefault and JkFontCreate hand them out without it.
#include "port/kjava_gfx/jk_gfx_font.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <mutex>

#include "port/kjava_gfx/jk_gfx_memory.h"
#include "port/kjava_gfx/kjava_gfx_target.h"
#include "port/kjava_gfx/kjava_gfx_text.h"
#include "storage/trace.h"

namespace {

// The sizes the Font natives map their small, medium and large codes to.
constexpr uint32_t kNativeFontSize = 9;
constexpr uint16_t kGlyphInk = 0xFFFF;

JkFont gFonts[kJkFontCount];
bool gLayer = false;
JkFont* gDefault = nullptr;
JkSurface gGlyphs[kJkGlyphCacheCodes];

// Work asked for and not yet done (guarded by gPendingLock); gPending is
// set while either is.
std::mutex gPendingLock;
std::atomic<bool> gPending{false};
bool gLayerAsked = false;
int32_t gLayerWidth = 0;
int32_t gLayerHeight = 0;
bool gGlyphsAsked = false;

const JkFont* lFontOr(const JkFont* font) { return font != nullptr ? font : gDefault; }

int32_t lSaturate(int64_t value) { return static_cast<int32_t>(std::min<int64_t>(value, INT32_MAX)); }

void lOpenLayer() {
  if (!kjava_gfx_textOpen(gLayerWidth, gLayerHeight)) return;
  for (uint32_t i = 0; i < kJkFontCount; ++i) {
    gFonts[i] = JkFont{
        i, i / (kJkFontStyles * kJkFontSizes), i / kJkFontSizes % kJkFontStyles, i % kJkFontSizes, 0, 0, 0, 0,
        0};
    kjava_gfx_textCreateFont(&gFonts[i]);
  }
  gLayer = true;
}

void lFillGlyphs() {
  for (uint16_t c = 0; c < kJkGlyphCacheCodes; ++c) {
    const int32_t width = kjava_gfx_textWidth(gDefault, &c, 1);
    const int32_t height = gDefault->height;
    if (width <= 0 || height <= 0) continue;  // nothing to ink: an empty glyph, not a failure
    void* pixels = jkGfx_alloc(uint64_t(width) * uint64_t(height) * 2);
    if (pixels == nullptr) {
      TRACE_REPORT(kTraceLevelError, "!!Not enough memory for cache font!!");
      return;
    }
    JkSurface& glyph = gGlyphs[c];
    glyph.pixels = static_cast<uint16_t*>(pixels);
    glyph.width = width;
    glyph.height = height;
    const ClipRect cell{0, 0, static_cast<int16_t>(std::min(width, int32_t{INT16_MAX})),
                        static_cast<int16_t>(std::min(height, int32_t{INT16_MAX}))};
    kjava_gfx_textDraw(&glyph, &cell, gDefault, &c, 1, 0, 0, kGlyphInk);
  }
}

// Does the asked-for work: the layer first, then the glyphs from it.
void lReady() {
  if (!gPending.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> hold(gPendingLock);
  if (gLayerAsked) {
    gLayerAsked = false;
    lOpenLayer();
  }
  if (gGlyphsAsked) {
    gGlyphsAsked = false;
    lFillGlyphs();
  }
  gPending.store(false, std::memory_order_release);
}

void lFreeGlyphs() {
  for (JkSurface& glyph : gGlyphs) {
    jkGfx_free(glyph.pixels.get());
    glyph = JkSurface{{}, 0, 0, 1, 1};
  }
}

}  // namespace

void jkGfxFont_setUp(int32_t width, int32_t height) {
  std::lock_guard<std::mutex> hold(gPendingLock);
  if (gLayer || gLayerAsked) return;
  gLayerAsked = true;
  gLayerWidth = width;
  gLayerHeight = height;
  gPending.store(true, std::memory_order_release);
}

void jkGfxFont_tearDown() {
  {
    // Glyphs asked for while the layer stood are made from it.
    std::lock_guard<std::mutex> hold(gPendingLock);
    if (gGlyphsAsked) {
      gGlyphsAsked = false;
      if (gLayerAsked) lOpenLayer();
      lFillGlyphs();
    }
    gLayerAsked = false;
    gPending.store(false, std::memory_order_release);
  }
  if (!gLayer) return;
  for (JkFont& font : gFonts) kjava_gfx_textDeleteFont(&font);
  kjava_gfx_textClose();
  gLayer = false;
}

JkFont* jkGfxFont_lookup(uint32_t face, uint32_t style, uint32_t size) {
  lReady();
  for (JkFont& font : gFonts)
    if (font.face == face && font.style == style && font.size == size) return &font;
  return &gFonts[0];
}

const JkSurface* jkGfxFont_glyph(uint32_t code) {
  lReady();
  return code < kJkGlyphCacheCodes ? &gGlyphs[code] : nullptr;
}

void JkFontInitialize() {
  std::lock_guard<std::mutex> hold(gPendingLock);
  gDefault = &gFonts[0];
  lFreeGlyphs();
  gGlyphsAsked = true;
  gPending.store(true, std::memory_order_release);
}

void JkFontFinalize() {
  std::lock_guard<std::mutex> hold(gPendingLock);
  gGlyphsAsked = false;
  gPending.store(gLayerAsked, std::memory_order_release);
  lFreeGlyphs();
}

JkFont* JkFontGetDefault(int32_t) { return gDefault; }

void JkFontGetSizes(uint32_t sizes[3]) {
  sizes[0] = kNativeFontSize;
  sizes[1] = kNativeFontSize;
  sizes[2] = kNativeFontSize;
}

JkFont* JkFontCreate(int32_t, int32_t) { return gDefault; }

void JkFontDestroy(JkFont*) {}

// A null font (a Font object made before the fonts were) reads as the
// default font, and as 0 when there is none yet.
uint32_t JkFontGetFaceStyle(const JkFont* font) {
  lReady();
  font = lFontOr(font);
  return font != nullptr ? font->face | font->style : 0;
}

int32_t JkFontGetLeading(const JkFont* font) {
  lReady();
  font = lFontOr(font);
  return font != nullptr ? font->leading : 0;
}

int32_t JkFontGetAscent(const JkFont* font) {
  lReady();
  font = lFontOr(font);
  return font != nullptr ? font->ascent : 0;
}

int32_t JkFontGetDescent(const JkFont* font) {
  lReady();
  font = lFontOr(font);
  return font != nullptr ? font->descent : 0;
}

int32_t JkFontGetHeight(const JkFont* font) {
  lReady();
  font = lFontOr(font);
  return font != nullptr ? font->height : 0;
}

int32_t JkFontGetCharWidth(const JkFont* font, uint16_t ch) {
  lReady();
  if (ch < kJkGlyphCacheCodes) return gGlyphs[ch].width;
  font = lFontOr(font);
  return font != nullptr ? kjava_gfx_textWidth(font, &ch, 1) : 0;
}

int32_t JkFontGetCharsWidth(const JkFont* font, const uint16_t* chars, int32_t n) {
  if (n < 1 || chars == nullptr) return 0;
  int64_t sum = 0;
  for (int32_t i = 0; i < n; ++i) sum += JkFontGetCharWidth(font, chars[i]);
  return lSaturate(sum);
}

int32_t JkFontGetCharsFitting(const JkFont* font, const uint16_t* chars, int32_t n, int32_t maxWidth) {
  if (n < 1 || chars == nullptr) return 0;
  int64_t sum = 0;
  int32_t fitting = 0;
  for (; fitting < n; ++fitting) {
    sum += JkFontGetCharWidth(font, chars[fitting]);
    if (sum > maxWidth) break;
  }
  return fitting;
}

int32_t jkGfxFont_blitGlyph(JkSurface* surface, const ClipRect* clip, int32_t x, int32_t y,
                            const JkSurface* glyph, uint16_t pixel) {
  if (glyph == nullptr || glyph->pixels.raw == 0) return -1;
  GfxTarget target;
  const int32_t open = gfx_openTarget(surface, clip, &target);
  if (open != kGfxReady) return open;
  GfxPlacement p;
  if (!gfx_place(target, x, y, glyph->width, glyph->height, &p)) return 0;
  for (int64_t row = p.ys; row < p.ye; ++row) {
    const uint16_t* from = glyph->pixels.get() + (row - y) * glyph->width;
    uint16_t* to = target.row(row);
    for (int64_t column = p.xs; column < p.xe; ++column)
      if (from[column - x] != 0) to[column] = pixel;
  }
  return 0;
}

void JkGraphicsDrawChars(JkGraphicsContext* context, const uint16_t* chars, int32_t n, int32_t x, int32_t y) {
  lReady();
  if (chars == nullptr) return;
  JkSurface* surface = jkSurface_fromHandle(static_cast<int32_t>(context->surface));
  const JkFont* font = lFontOr(context->font.get());
  int64_t at = x;
  for (int32_t i = 0; i < n && at <= INT32_MAX; ++i) {
    const uint16_t c = chars[i];
    if (c < kJkGlyphCacheCodes) {
      jkGfxFont_blitGlyph(surface, &context->clip, static_cast<int32_t>(at), y, &gGlyphs[c], context->pixel);
      at += gGlyphs[c].width;
    } else if (font != nullptr) {
      kjava_gfx_textDraw(surface, &context->clip, font, &c, 1, static_cast<int32_t>(at), y, context->pixel);
      at += kjava_gfx_textWidth(font, &c, 1);
    }
  }
}
