// The screen record and the drawing routines (see drawing.h).
#include "toolkit/drawing.h"

#include "ce/substrate/vm_sections.h"
#include "ce/substrate/vm_word.h"
#include "toolkit/component.h"
#include "toolkit/joe_defs.h"
#include "toolkit/service.h"
#include "toolkit/string.h"
#include "toolkit/text_layout.h"

namespace {

// The screen record, null until joeScreen_moduleInit succeeds; screen() dereferences it without a
// check.
VS_VMBSS(VmPtr<JoeScreenRecord>) gScreen;

JoeScreenRecord& screen() { return *gScreen.get(); }

// Reads the screen's information and size and makes a context on its
// surface: false, with the record untouched, when the context fails.
bool readScreen(JoeScreenRecord* record) {
  int32_t info[kJoeScreenInfoWords];
  joeVideo_getScreenInfo(info);
  const int32_t surface = info[kJoeScreenInfoSurface];
  const int32_t context = joeGraphics_createContext(surface);
  // Both 0 and kJoeNoHandle count as a failed context.
  if (context == 0 || context == kJoeNoHandle) return false;
  record->width = joeSurface_getWidth(surface);
  record->height = joeSurface_getHeight(surface);
  record->context = context;
  record->infoWord = info[kJoeScreenInfoKept];
  return true;
}

// Maps a glyph code to a colour: four fixed opaque colours, the graphics colour forced opaque, and
// 0, with alpha zero, for any other code.
uint32_t glyphColour(uint8_t code, uint32_t current) {
  switch (code) {
    case kJoeGlyphBlack:
      return 0xFF000000;
    case kJoeGlyphWhite:
      return 0xFFFFFFFF;
    case kJoeGlyphLightGrey:
      return 0xFFC0C0C0;
    case kJoeGlyphDarkGrey:
      return 0xFF808080;
    case kJoeGlyphCurrent:
      return current | 0xFF000000;
    default:
      return 0;
  }
}

void drawGlyph(int32_t graphics, const uint8_t* glyph, int32_t columns, int32_t rows, int32_t x, int32_t y) {
  // Sized for the 9 by 9 glyph, so columns times rows must stay within kJoeGlyph9Size squared.
  uint32_t argb[kJoeGlyph9Size * kJoeGlyph9Size];
  const uint32_t current = joeGraphics_getColor(graphics);
  for (int32_t i = 0; i < columns * rows; ++i) argb[i] = glyphColour(glyph[i], current);
  joeDraw_regionARGB(graphics, argb, 0, columns, x, y, columns, rows, 1);
}

// A colour whose alpha byte is zero is skipped.
bool drawn(uint32_t argb) { return (argb >> 24) != 0; }

void frameLine(int32_t graphics, uint32_t argb, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  joeGraphics_setColor(graphics, argb);
  joeDraw_line(graphics, x1, y1, x2, y2);
}

}  // namespace

int32_t joeScreen_moduleInit(int32_t, const char* const*) {
  auto* record = static_cast<JoeScreenRecord*>(joeMem_alloc(sizeof(JoeScreenRecord)));
  if (record == nullptr) return -1;
  // On failure the record is freed and gScreen stays null, so init returns -1.
  if (!readScreen(record)) {
    joeMem_free(record);
    return -1;
  }
  gScreen = record;
  return 0;
}

int32_t joeScreen_moduleFin() {
  if (!gScreen) return 0;
  if (screen().context != kJoeNoHandle) joeGraphics_freeContext(screen().context);
  joeMem_free(gScreen.get());
  gScreen = nullptr;
  return 0;
}

// Re-reads the screen into the live record. The old context is freed only once a new one exists;
// on failure the record keeps the old context and -1 is returned.
int32_t joeScreen_refreshContext() {
  const int32_t old = screen().context;
  if (!readScreen(&screen())) return -1;
  if (old != kJoeNoHandle) joeGraphics_freeContext(old);
  return 0;
}

int32_t joeScreen_getContext() { return screen().context; }
int32_t joeScreen_getWidth() { return screen().width; }
int32_t joeScreen_getHeight() { return screen().height; }
int32_t joeScreen_getInfoWord() { return screen().infoWord; }

// Stores the current clip in saved, then clips to the whole screen.
void joeScreen_clipAll(int32_t graphics, JoeRect* saved) {
  joeGraphics_getClip(graphics, &saved->x);
  const JoeRect all = {0, 0, joeScreen_getWidth(), joeScreen_getHeight()};
  joeGraphics_setClip(graphics, &all.x);
}

// Paints one component straight onto the screen context, under the video lock and with the
// full-screen clip, then restores the clip. Nothing happens when there is no context.
void joeScreen_paintOver(int32_t h) {
  const int32_t g = joeScreen_getContext();
  if (g == kJoeNoHandle) return;
  joeVideo_lock();
  JoeRect saved;
  joeScreen_clipAll(g, &saved);
  joeComponent_paint(h, g);
  joeGraphics_setClip(g, &saved.x);
  joeVideo_unlock();
}

// Intersects with the current clip, so the clip can only shrink.
void joeGfx_clipTo(int32_t graphics, const JoeRect* rect) {
  JoeRect clip;
  joeGraphics_getClip(graphics, &clip.x);
  joeRect_intersect(&clip, rect);
  joeGraphics_setClip(graphics, &clip.x);
}

void joeGfx_drawString(int32_t graphics, int32_t string, int32_t x, int32_t y) {
  if (string == kJoeNoHandle) return;
  const uint16_t* chars = joeString_lockChars(string);
  joeDraw_chars(graphics, chars, joeString_length(string), x, y);
  joeString_unlockChars(string);
}

void joeGfx_drawSubstring(int32_t graphics, int32_t string, int32_t start, int32_t count, int32_t x,
                          int32_t y) {
  if (string == kJoeNoHandle) return;
  const uint16_t* chars = joeString_lockChars(string);
  const int32_t length = joeString_length(string);
  // Written as start > length - count so that start + count cannot overflow. The characters are
  // unlocked before the error is raised.
  if (start < 0 || count < 0 || start > length - count) {
    joeString_unlockChars(string);
    joeError_raise(kJoeErrorArgument);
  }
  joeDraw_chars(graphics, chars + start, count, x, y);
  joeString_unlockChars(string);
}

void joeGfx_drawTextBlock(int32_t graphics, int32_t string, int32_t x, int32_t y, int32_t width) {
  // Input mode 1 draws right-aligned, and any other mode left-aligned.
  joeGfx_drawTextBlockAligned(graphics, string, x, y, width,
                              joeComponent_getInputMode() == 1 ? kJoeAlignRight : kJoeAlignLeft);
}

void joeGfx_drawTextBlockAligned(int32_t graphics, int32_t string, int32_t x, int32_t y, int32_t width,
                                 int32_t alignment) {
  // A missing string or a width under 1 draws nothing.
  if (string == kJoeNoHandle || width < 1) return;
  const int32_t font = joeGraphics_getFont(graphics);
  const int32_t lineHeight = joeFont_getHeight(font);
  const uint16_t* chars = joeString_lockChars(string);
  const int32_t length = joeString_length(string);
  // Each pass takes from the text layout the next line that fits the width, draws it and moves
  // down one line height; a negative length ends the loop.
  for (int32_t start = 0;;) {
    const int32_t n = joeText_lineLengthOf(font, chars + start, length - start, width, true, false);
    if (n < 0) break;
    const int32_t lineWidth = joeFont_getCharsWidth(font, chars + start, n);
    int32_t at = x;
    if (alignment == kJoeAlignCentre) at = x + (width - lineWidth) / 2;
    if (alignment == kJoeAlignRight) at = x + width - lineWidth;
    joeDraw_chars(graphics, chars + start, n, at, y);
    start += n;
    y += lineHeight;
  }
  joeString_unlockChars(string);
}

// Raised uses a for the top and left edges, b for the inner bottom-right lines and c for the
// bottom and right edges. Sunken uses b for the top and left edges, c for the inner top-left lines
// and a for the bottom and right edges. Colour and stroke are restored at the end.
void joeGfx_drawFrame(int32_t graphics, const JoeRect* rect, uint32_t a, uint32_t b, uint32_t c,
                      uint32_t fill, int32_t raised) {
  const int32_t x = rect->x;
  const int32_t y = rect->y;
  const int32_t w = rect->width;
  const int32_t h = rect->height;
  const uint32_t light = raised ? a : b;
  const uint32_t inner = raised ? b : c;
  const uint32_t dark = raised ? c : a;
  const uint32_t colour = joeGraphics_getColor(graphics);
  const uint32_t stroke = joeGraphics_getStrokeStyle(graphics);
  joeGraphics_setStrokeStyle(graphics, kJoeStrokeSolid);
  if (drawn(light)) {
    // The top and left edges stop one pixel short, so the dark bottom and right edges own those
    // corners.
    if (w >= 2) frameLine(graphics, light, x, y, x + w - 2, y);
    if (h >= 2) frameLine(graphics, light, x, y + 1, x, y + h - 2);
  }
  if (drawn(dark)) {
    if (w >= 1) frameLine(graphics, dark, x, y + h - 1, x + w - 1, y + h - 1);
    if (h >= 1) frameLine(graphics, dark, x + w - 1, y, x + w - 1, y + h - 1);
  }
  if (drawn(inner) && w >= 3 && h >= 3) {
    if (raised) {
      frameLine(graphics, inner, x + 1, y + h - 2, x + w - 2, y + h - 2);
      frameLine(graphics, inner, x + w - 2, y + 1, x + w - 2, y + h - 2);
    } else {
      frameLine(graphics, inner, x + 1, y + 1, x + w - 2, y + 1);
      frameLine(graphics, inner, x + 1, y + 1, x + 1, y + h - 2);
    }
  }
  if (drawn(fill) && w >= 4 && h >= 4) {
    // The fill sits inside the inner lines: inset 1 when raised, since its inner lines are at the
    // bottom-right, and 2 when sunken, and w - 3 by h - 3 either way, so w = 10 gives a fill 7
    // wide.
    const int32_t inset = raised ? 1 : 2;
    const int32_t box[4] = {x + inset, y + inset, w - 3, h - 3};
    joeGraphics_setColor(graphics, fill);
    joeDraw_fillRect(graphics, box);
  }
  joeGraphics_setColor(graphics, colour);
  joeGraphics_setStrokeStyle(graphics, stroke);
}

// One code byte per pixel, turned into colours by glyphColour.
void joeGfx_drawGlyph9(int32_t graphics, const uint8_t* glyph, int32_t x, int32_t y) {
  drawGlyph(graphics, glyph, kJoeGlyph9Size, kJoeGlyph9Size, x, y);
}

void joeGfx_drawGlyph5x3(int32_t graphics, const uint8_t* glyph, int32_t x, int32_t y) {
  drawGlyph(graphics, glyph, kJoeGlyph5x3Columns, kJoeGlyph5x3Rows, x, y);
}
