// Text: extents, fit counts, ExtTextOutW and DrawTextW in the DC's font.
//
// A text is UTF-16; a surrogate pair is one character, an unpaired
// surrogate draws the face's missing-glyph box. Extents are sums of whole-
// pixel advances (no kerning); the fit count is the number of leading
// characters whose running extent stays within the maximum. Glyphs are
// monochrome: each pixel is text colour or untouched. Nothing is written
// outside the DC's clip, the ETO_CLIPPED rectangle or the target bitmap.
// Texts over 65,535 units fail with ERROR_INVALID_PARAMETER.
#pragma once

#include "ce/gdi/font.h"

struct SIZE {
  LONG cx;
  LONG cy;
};

constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;

constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;

// The longest text the calls take, in UTF-16 units.
constexpr int kCeMaxTextUnits = 65535;

// The extent of `count` units: cx the sum of advances, cy the cell height.
BOOL GetTextExtentPoint32W(HDC hdc, const WCHAR* text, int count, SIZE* size);
// As GetTextExtentPoint32W; with `fit` not null, the leading characters
// (counted in UTF-16 units) within `maxExtent`; with `dx` not null, each
// unit's running extent (a pair's second unit repeats its first's).
BOOL GetTextExtentExPointW(HDC hdc, const WCHAR* text, int count, int maxExtent, int* fit, int* dx,
                           SIZE* size);
// Draws the text at (x, y) by the DC's alignment. ETO_OPAQUE fills `rect`
// with the background colour; ETO_CLIPPED clips to it; in OPAQUE mode the
// characters' cells are filled with the background first. `dx` (when not
// null) gives the advance of each unit.
BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, const WCHAR* text, UINT count,
                 const int* dx);
// Draws the text formatted in `rect` (count -1: NUL-terminated): DT_LEFT,
// DT_CENTER or DT_RIGHT; DT_TOP, DT_VCENTER or DT_BOTTOM (single lines);
// DT_SINGLELINE; DT_WORDBREAK; DT_CALCRECT (only measures, setting the
// rectangle's right and bottom); "&x" underlines x and "&&" draws "&" unless
// DT_NOPREFIX. The text's height, or 0 on failure.
int DrawTextW(HDC hdc, const WCHAR* text, int count, RECT* rect, UINT format);
