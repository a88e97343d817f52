// The screen record and the drawing routines on the real screen.
#include "toolkit/drawing.h"

#include <map>
#include <string>

#include "port/kjava_gfx/jk_gfx_memory.h"
#include "toolkit/tests/toolkit_fixture.h"

namespace drawing_test {

// Colours the 5-bit screen keeps exactly.
constexpr uint32_t kLight = 0xFF800000;
constexpr uint32_t kInner = 0xFF008000;
constexpr uint32_t kDark = 0xFF000080;
constexpr uint32_t kFill = 0xFFC0C0C0;
constexpr uint32_t kPaper = 0xFFF8F8F8;

class DrawingTest : public ToolkitFixture {
 protected:
  void clear(uint32_t argb) {
    const int32_t g = joeScreen_getContext();
    const int32_t all[4] = {0, 0, joeScreen_getWidth(), joeScreen_getHeight()};
    joeGraphics_setColor(g, argb);
    joeDraw_fillRect(g, all);
  }
  // The screen's pixels in the rectangle, counted by colour.
  static std::map<uint32_t, int32_t> count(int32_t x, int32_t y, int32_t w, int32_t h) {
    std::map<uint32_t, int32_t> out;
    for (int32_t j = y; j < y + h; ++j)
      for (int32_t i = x; i < x + w; ++i) ++out[pixel(i, j)];
    return out;
  }
  static uint32_t argbAt(int32_t x, int32_t y) {
    const JkSurface* screen = kjava_gfx_getVirtualScreenSurface();
    return kjava_gfx_toARGB(screen->pixels.get()[y * screen->width + x]);
  }
  const uint16_t* units(const std::u16string& text) { return reinterpret_cast<const uint16_t*>(text.data()); }
  int32_t text(const std::u16string& chars) {
    return keepString(joeString_fromChars(units(chars), static_cast<int32_t>(chars.size())));
  }
};

TEST_F(DrawingTest, Frames) {
  struct Case {
    int32_t w, h;
    int32_t light, dark, inner, fill;  // pixels of each
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0, 0}, {1, 1, 0, 1, 0, 0}, {2, 2, 1, 3, 0, 0},
      {3, 3, 3, 5, 1, 0}, {4, 4, 5, 7, 3, 1}, {6, 5, 8, 10, 6, 6},
      {1, 4, 0, 4, 0, 0}, {4, 1, 0, 4, 0, 0}, {20, 12, 29, 31, 27, 153},
  };
  const int32_t g = joeScreen_getContext();
  joeVideo_lock();
  clear(kPaper);
  joeGraphics_setColor(g, 0xFF123456);
  joeGraphics_setStrokeStyle(g, 1);
  int32_t x = 4;
  for (const int32_t raised : {1, 0}) {
    int32_t y = raised ? 4 : 40;
    x = 4;
    for (const Case& c : cases) {
      const JoeRect r = {x, y, c.w, c.h};
      // Sunken turns the colours round: b is light, c inner, a dark.
      if (raised) {
        joeGfx_drawFrame(g, &r, kLight, kInner, kDark, kFill, 1);
      } else {
        joeGfx_drawFrame(g, &r, kDark, kLight, kInner, kFill, 0);
      }
      std::map<uint32_t, int32_t> want;
      want[kPaper & 0xFFFFFF] = (c.w + 2) * (c.h + 2) - c.w * c.h;
      want[kLight & 0xFFFFFF] = c.light;
      want[kDark & 0xFFFFFF] = c.dark;
      want[kInner & 0xFFFFFF] = c.inner;
      want[kFill & 0xFFFFFF] = c.fill;
      std::erase_if(want, [](const auto& e) { return e.second == 0; });
      EXPECT_EQ(count(x - 1, y - 1, c.w + 2, c.h + 2), want)
          << (raised ? "raised " : "sunken ") << c.w << "x" << c.h;
      x += c.w + 4;
    }
  }
  // Colours with a top byte of 0 are not drawn; colour and stroke come back.
  const JoeRect r = {x, 4, 8, 8};
  joeGfx_drawFrame(g, &r, 0x00800000, kInner, kDark, 0x00C0C0C0, 1);
  EXPECT_EQ(count(x, 4, 8, 8),
            (std::map<uint32_t, int32_t>{
                {kPaper & 0xFFFFFF, 13 + 25}, {kDark & 0xFFFFFF, 15}, {kInner & 0xFFFFFF, 11}}));
  EXPECT_EQ(joeGraphics_getColor(g), 0xFF123456u);
  EXPECT_EQ(joeGraphics_getStrokeStyle(g), 1u);
  joeGraphics_setStrokeStyle(g, kJoeStrokeSolid);
  joeVideo_unlock();
  shot("drawing-frames");
}

TEST_F(DrawingTest, GlyphColourCodes) {
  const int32_t g = joeScreen_getContext();
  const uint8_t small[kJoeGlyph5x3Columns * kJoeGlyph5x3Rows] = {
      kJoeGlyphBlack,
      kJoeGlyphWhite,
      kJoeGlyphLightGrey,
      kJoeGlyphDarkGrey,
      kJoeGlyphCurrent,
      0,
      5,
      254,
      kJoeGlyphBlack,
      kJoeGlyphCurrent,
      kJoeGlyphWhite,
      0,
      0,
      0,
      kJoeGlyphDarkGrey,
  };
  // The screen keeps 5 bits a channel and one opacity bit: a transparent
  // code leaves a transparent pixel for the compositor.
  constexpr uint32_t o = 0x08000000;
  // clang-format off
  const uint32_t want[kJoeGlyph5x3Columns * kJoeGlyph5x3Rows] = {
      o | 0x000000, o | 0xF8F8F8, o | 0xC0C0C0, o | 0x808080, o | 0x008000,
      0,            0,            0,            o | 0x000000, o | 0x008000,
      o | 0xF8F8F8, 0,            0,            0,            o | 0x808080,
  };
  // clang-format on
  uint8_t big[kJoeGlyph9Size * kJoeGlyph9Size] = {};
  big[0] = kJoeGlyphBlack;
  big[8] = kJoeGlyphDarkGrey;
  big[80] = kJoeGlyphCurrent;
  joeVideo_lock();
  clear(0xFFF80000);
  // The current colour is made opaque.
  joeGraphics_setColor(g, 0x00008000);
  joeGfx_drawGlyph5x3(g, small, 10, 20);
  joeGfx_drawGlyph9(g, big, 30, 20);
  joeVideo_unlock();
  for (int32_t i = 0; i < kJoeGlyph5x3Columns * kJoeGlyph5x3Rows; ++i) {
    const int32_t x = 10 + i % kJoeGlyph5x3Columns, y = 20 + i / kJoeGlyph5x3Columns;
    EXPECT_EQ(argbAt(x, y), want[i]) << "code " << +small[i] << " at " << x << ", " << y;
  }
  EXPECT_PIXEL(15, 20, 0xF80000);
  EXPECT_PIXEL(30, 20, 0x000000);
  EXPECT_PIXEL(38, 20, 0x808080);
  EXPECT_PIXEL(38, 28, 0x008000);
  EXPECT_EQ(count(30, 20, 9, 9)[0], 79);  // 78 transparent and the black corner
  EXPECT_EQ(argbAt(31, 20), 0u);
}

// Three alignments, then the plain block in pointer input mode, which
// lays out as the right-aligned one.
TEST_F(DrawingTest, TextBlocks) {
  const int32_t g = joeScreen_getContext();
  const int32_t s = text(u"Lines of text\nbroken to the width of the block");
  const int32_t height = joeFont_getHeight(joeGraphics_getFont(g));
  const int32_t box = 6 * height;
  joeVideo_lock();
  clear(kPaper);
  joeGraphics_setColor(g, 0xFF000000);
  const int32_t alignments[] = {kJoeAlignLeft, kJoeAlignCentre, kJoeAlignRight};
  for (int32_t i = 0; i < 3; ++i) joeGfx_drawTextBlockAligned(g, s, 10, 4 + i * box, 110, alignments[i]);
  joeComponent_setInputMode(1);
  joeGfx_drawTextBlock(g, s, 125, 4 + 2 * box, 110);
  joeComponent_setInputMode(0);
  joeGfx_drawTextBlock(g, s, 125, 4, 110);
  // Nothing for a width below 1 or no string.
  joeGfx_drawTextBlock(g, s, 125, 4 + box, 0);
  joeGfx_drawTextBlock(g, kJoeNoHandle, 125, 4 + box, 110);
  joeVideo_unlock();
  for (const int32_t top : {4, 4 + 2 * box}) {
    for (int32_t y = top; y < top + box; ++y)
      for (int32_t x = 0; x < 110; ++x) ASSERT_EQ(pixel(10 + x, y), pixel(125 + x, y)) << x << ", " << y;
  }
  EXPECT_EQ(count(125, 4 + box, 110, box).size(), 1u);
  // Lines break at the feed and at the width: the last line ends at the
  // right edge in the right-aligned block.
  EXPECT_NE(count(10, 4, 110, height).size(), 1u);
  shot("drawing-text-block");
}

TEST_F(DrawingTest, StringsAndClip) {
  const int32_t g = joeScreen_getContext();
  const int32_t s = text(u"abcdef");
  EXPECT_TOOLKIT_ERROR(joeGfx_drawSubstring(g, s, 4, 3, 0, 0), 3);
  EXPECT_TOOLKIT_ERROR(joeGfx_drawSubstring(g, s, -1, 1, 0, 0), 3);
  joeGfx_drawSubstring(g, kJoeNoHandle, 4, 3, 0, 0);
  joeGfx_drawString(g, kJoeNoHandle, 0, 0);

  // The clip narrows to the common part and never widens.
  const int32_t start[4] = {10, 10, 100, 100};
  joeGraphics_setClip(g, start);
  const JoeRect narrow = {50, 0, 100, 30};
  joeGfx_clipTo(g, &narrow);
  int32_t clip[4];
  joeGraphics_getClip(g, clip);
  EXPECT_EQ(std::vector<int32_t>(clip, clip + 4), (std::vector<int32_t>{50, 10, 60, 20}));
  const JoeRect apart = {200, 200, 5, 5};
  joeGfx_clipTo(g, &apart);
  joeGraphics_getClip(g, clip);
  EXPECT_EQ(clip[2], 0);
  EXPECT_EQ(clip[3], 0);

  // Drawn characters land inside the clip only.
  joeVideo_lock();
  clear(kPaper);
  const int32_t all[4] = {0, 0, joeScreen_getWidth(), joeScreen_getHeight()};
  joeGraphics_setClip(g, all);
  joeGraphics_setColor(g, 0xFF000000);
  joeGfx_drawSubstring(g, s, 2, 2, 20, 20);
  joeVideo_unlock();
  EXPECT_GT(count(20, 20, 40, 20)[0], 0);
}

TEST_F(DrawingTest, ScreenRecordFollowsFullScreen) {
  EXPECT_EQ(joeScreen_getWidth(), 240);
  EXPECT_EQ(joeScreen_getHeight(), 274);
  const int32_t before = joeScreen_getContext();
  ASSERT_NE(before, kJoeNoHandle);

  kjava_gfx_setFullScreen(1);
  EXPECT_EQ(joeScreen_getHeight(), 274);  // read once until refreshed
  ASSERT_EQ(joeScreen_refreshContext(), 0);
  EXPECT_EQ(joeScreen_getWidth(), 240);
  EXPECT_EQ(joeScreen_getHeight(), 294);
  int32_t clip[4];
  joeGraphics_getClip(joeScreen_getContext(), clip);
  EXPECT_EQ(clip[3], 294);

  kjava_gfx_setFullScreen(0);
  ASSERT_EQ(joeScreen_refreshContext(), 0);
  EXPECT_EQ(joeScreen_getHeight(), 274);

  // A context that cannot be made keeps the old one.
  const int32_t kept = joeScreen_getContext();
  jkGfx_failAllocation(1);
  EXPECT_EQ(joeScreen_refreshContext(), -1);
  jkGfx_failAllocation(0);
  EXPECT_EQ(joeScreen_getContext(), kept);
  joeGraphics_getClip(kept, clip);
  EXPECT_EQ(clip[3], 274);
}

}  // namespace drawing_test
