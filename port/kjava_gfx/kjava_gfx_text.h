// The text layer: what renders the characters of a font into 16-bit
// surfaces, under the font functions of jk_gfx_font.h. x86-64 renders
// through the CE layer's GDI (kjava_gfx_font_gdi.cpp); the armel programs
// take the test port's fixed-cell layer (tools/testport/test_port_font.cpp).
//
// The layer owns one drawing area, made at open with the screen rectangle's
// size, and the fonts it made for the JkFont records. Characters are UTF-16
// units; a font without a handle (record.font 0) measures 0 and draws
// nothing. Only one thread uses the layer at a time.
#pragma once

#include <cstdint>

#include "port/kjava_gfx/kjava_gfx.h"

struct JkFont;

// Makes the drawing area of width x height pixels; false when it cannot.
bool kjava_gfx_textOpen(int32_t width, int32_t height);
// Releases the drawing area.
void kjava_gfx_textClose();
// Makes the font of the record's face, style and size: sets its handle and
// its external leading, ascent, descent and height; the handle stays 0 when
// no font can be made.
void kjava_gfx_textCreateFont(JkFont* font);
// Deletes the record's font and clears its handle.
void kjava_gfx_textDeleteFont(JkFont* font);
// The advance of n characters in the font, with an italic font's overhang;
// 0 when n < 1.
int32_t kjava_gfx_textWidth(const JkFont* font, const uint16_t* chars, int32_t n);
// Draws n characters with the top-left corner of the first cell at (x, y):
// each inked pixel that lies in the surface's effective clip (and, for the
// GDI layer, within the drawing area's size from (x, y)) becomes the pixel
// colour; no other pixel changes. -1 when the surface is not writable.
int32_t kjava_gfx_textDraw(JkSurface* surface, const ClipRect* clip, const JkFont* font,
                           const uint16_t* chars, int32_t n, int32_t x, int32_t y, uint16_t pixel);
