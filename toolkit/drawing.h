// The toolkit's screen record and its shared drawing routines.
//
// The screen record (made by the module's init, freed by its fin) holds the
// screen's size, a graphics context on the screen surface, and the ninth
// word of the screen information, which the widgets read as their number
// of soft keys. The size changes when the screen switches to or from full
// screen, so a refresh reads it again along with a new context.
//
// Drawing goes through the service table. Text comes from toolkit strings
// (-1 draws nothing); frames are three-dimensional edges in three colours
// and a fill; glyphs are small bitmaps of one byte a pixel in the glyph
// codes of joe_defs.h. Colours whose top byte is 0 are not drawn.
#pragma once

#include <cstdint>

#include "toolkit/rect.h"

struct JoeScreenRecord {
  int32_t width;
  int32_t height;
  int32_t context;  // -1 when none
  int32_t infoWord;
};
static_assert(sizeof(JoeScreenRecord) == 16);

// Module row: -1 when the record or its context cannot be made.
int32_t joeScreen_moduleInit(int32_t count, const char* const* options);
int32_t joeScreen_moduleFin();
// Reads the screen information and size again and makes a fresh context:
// 0, or -1 with the old context kept when no context can be made.
int32_t joeScreen_refreshContext();
int32_t joeScreen_getContext();
int32_t joeScreen_getWidth();
int32_t joeScreen_getHeight();
int32_t joeScreen_getInfoWord();
// Sets the context's clip to the whole screen; the old clip goes to saved.
void joeScreen_clipAll(int32_t graphics, JoeRect* saved);
// Paints the component straight onto the screen, above everything else,
// inside one video lock that marks the screen dirty: the screen context
// clipped to the whole screen, its clip restored afterwards.
void joeScreen_paintOver(int32_t h);

// Narrows the context's clip to its intersection with the rectangle.
void joeGfx_clipTo(int32_t graphics, const JoeRect* rect);
void joeGfx_drawString(int32_t graphics, int32_t string, int32_t x, int32_t y);
// 0 <= start, 0 <= count, start + count <= length, else error 3.
void joeGfx_drawSubstring(int32_t graphics, int32_t string, int32_t start, int32_t count, int32_t x,
                          int32_t y);
// Lines broken to width in the context's font, right-aligned in pointer
// input mode, else left-aligned.
void joeGfx_drawTextBlock(int32_t graphics, int32_t string, int32_t x, int32_t y, int32_t width);
// Alignment kJoeAlignCentre, kJoeAlignLeft or kJoeAlignRight.
void joeGfx_drawTextBlockAligned(int32_t graphics, int32_t string, int32_t x, int32_t y, int32_t width,
                                 int32_t alignment);
// Raised: a is the light edge, b the inner shade, c the dark edge; sunken
// turns them round (b light, c inner, a dark). The context's colour and
// stroke style are kept.
void joeGfx_drawFrame(int32_t graphics, const JoeRect* rect, uint32_t a, uint32_t b, uint32_t c,
                      uint32_t fill, int32_t raised);
// 9 x 9 and 5 columns x 3 rows, row by row.
void joeGfx_drawGlyph9(int32_t graphics, const uint8_t* glyph, int32_t x, int32_t y);
void joeGfx_drawGlyph5x3(int32_t graphics, const uint8_t* glyph, int32_t x, int32_t y);
