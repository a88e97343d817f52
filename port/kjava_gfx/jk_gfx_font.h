// Fonts and text: the font records handed to the Font natives and the
// toolkit, the glyph cache of the 128 ASCII codes, and text drawn through a
// graphics context.
//
//   JkFont (36 bytes, static data: below 4 GiB, so its address is a Java int)
//     0 index 0..47 | 4 face | 8 style bits | 12 size 0..2
//     16 external leading | 20 ascent | 24 descent | 28 height
//     32 the text layer's font handle (a CE 32-bit HFONT; 0 without a layer)
//
// The table holds one record per face (0 "Tahoma", 1 "Times New Roman"),
// style (1 bold, 2 italic, 4 underlined) and size (0, 1, 2: cells of 16, 12
// and 20 pixels), in the order index = face x 24 + style x 3 + size; record 0
// is the default font. The text layer (kjava_gfx_text.h) creates the
// records' fonts at set-up and deletes them at tear-down.
//
// Glyph cache: one JkSurface per code 0..127, as wide as the default font's
// advance of that code and as high as its cell, transparent, writable; a
// glyph pixel is 0xFFFF where the character is inked, else 0. Codes from the
// first failed allocation on keep width 0 and no pixels: they measure 0 and
// draw nothing. Text of other codes goes through the text layer when drawn.
//
// Every request gets the default font: JkFontCreate ignores its arguments.
// One thread draws text at a time (the VM thread).
#pragma once

#include <cstddef>
#include <cstdint>

#include "port/kjava_gfx/jk_gfx_video.h"

struct JkFont {
  uint32_t index;
  uint32_t face;
  uint32_t style;
  uint32_t size;
  int32_t leading;
  int32_t ascent;
  int32_t descent;
  int32_t height;
  uint32_t font;
};
static_assert(sizeof(JkFont) == 36);
static_assert(offsetof(JkFont, index) == 0);
static_assert(offsetof(JkFont, face) == 4);
static_assert(offsetof(JkFont, style) == 8);
static_assert(offsetof(JkFont, size) == 12);
static_assert(offsetof(JkFont, leading) == 16);
static_assert(offsetof(JkFont, ascent) == 20);
static_assert(offsetof(JkFont, descent) == 24);
static_assert(offsetof(JkFont, height) == 28);
static_assert(offsetof(JkFont, font) == 32);

constexpr uint32_t kJkFontFaces = 2;
constexpr uint32_t kJkFontStyles = 8;
constexpr uint32_t kJkFontSizes = 3;
constexpr uint32_t kJkFontCount = kJkFontFaces * kJkFontStyles * kJkFontSizes;
static_assert(kJkFontCount == 48);

constexpr uint32_t kJkFontStyleBold = 1;
constexpr uint32_t kJkFontStyleItalic = 2;
constexpr uint32_t kJkFontStyleUnderlined = 4;

// Character cell heights of sizes 0, 1 and 2.
constexpr int32_t kJkFontCellHeights[kJkFontSizes] = {16, 12, 20};

// Codes below this come from the glyph cache.
constexpr uint32_t kJkGlyphCacheCodes = 128;

// Makes record 0 the default font and asks for the glyph cache, filled from
// the text layer by the first call that reads a record, a metric, a width
// or a glyph (after the layer's own set-up); a failed glyph allocation
// then writes "!!Not enough memory for cache font!!" once and stops the
// filling.
void JkFontInitialize();
// Frees every cached glyph's pixels.
void JkFontFinalize();
// The default font; null before JkFontInitialize. Neither this nor
// JkFontCreate makes the fonts: a record's metrics are read through the
// getters below (or after jkGfxFont_lookup), which make them first.
JkFont* JkFontGetDefault(int32_t any);
// 9, 9, 9.
void JkFontGetSizes(uint32_t sizes[3]);
// The default font, whatever is asked for.
JkFont* JkFontCreate(int32_t face, int32_t styleAndSize);
// Fonts live as long as the text layer: nothing to do.
void JkFontDestroy(JkFont* font);
// Metrics; a null font reads as the default font (0 before there is one).
uint32_t JkFontGetFaceStyle(const JkFont* font);
int32_t JkFontGetLeading(const JkFont* font);
int32_t JkFontGetAscent(const JkFont* font);
int32_t JkFontGetDescent(const JkFont* font);
int32_t JkFontGetHeight(const JkFont* font);
// A code below 128: its cached glyph's width (0 when missing); else the
// text layer's advance of the character in the font.
int32_t JkFontGetCharWidth(const JkFont* font, uint16_t ch);
// The sum of the characters' JkFontGetCharWidth; 0 when n < 1.
int32_t JkFontGetCharsWidth(const JkFont* font, const uint16_t* chars, int32_t n);
// How many leading characters fit in maxWidth by the same widths; 0 when
// n < 1.
int32_t JkFontGetCharsFitting(const JkFont* font, const uint16_t* chars, int32_t n, int32_t maxWidth);
// Draws the characters left to right from (x, y), the top-left corner of the
// first character cell, in the context's clip and pixel colour: cached codes
// from the glyph cache, others one by one through the text layer in the
// context's font. Nothing changes on a surface that is not writable.
void JkGraphicsDrawChars(JkGraphicsContext* context, const uint16_t* chars, int32_t n, int32_t x, int32_t y);

// The text layer's set-up with the screen rectangle's size (nothing when it
// exists or is asked for), done by the first call that reads a record, a
// metric, a width or a glyph; and its tear-down (glyphs asked for and not
// yet made are made from the layer first), called by the display back end.
void jkGfxFont_setUp(int32_t width, int32_t height);
void jkGfxFont_tearDown();
// The record of (face, style, size): (0, 0, 0) and unknown requests give
// record 0.
JkFont* jkGfxFont_lookup(uint32_t face, uint32_t style, uint32_t size);
// The cached glyph of a code below 128 (its pixels null when missing).
const JkSurface* jkGfxFont_glyph(uint32_t code);
// Copies a glyph placed at (x, y) into the surface, within the clip: every
// non-zero glyph pixel becomes the pixel colour. -1 when the glyph is missing
// or the surface is not writable.
int32_t jkGfxFont_blitGlyph(JkSurface* surface, const ClipRect* clip, int32_t x, int32_t y,
                            const JkSurface* glyph, uint16_t pixel);
