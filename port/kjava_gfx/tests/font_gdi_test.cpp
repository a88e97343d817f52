// Fonts over the CE layer's GDI: the default font's metrics and advances
// against the committed table, cached and uncached characters against what
// the GDI itself draws in Tahoma, control codes drawn as spaces, and text
// copied only where it lies within the text layer's DIB.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "ce/gdi/bitmap.h"
#include "ce/gdi/fill.h"
#include "ce/gdi/font_engine.h"
#include "ce/gdi/text.h"
#include "port/kjava_gfx/jk_gfx_font.h"
#include "port/kjava_gfx/jk_gfx_video.h"
#include "port/kjava_gfx/kjava_gfx_text.h"
#include "port/kjava_gfx/tests/gfx_test_surface.h"

namespace {

// The default font (Tahoma on a 16-pixel cell) with Debian 12's fonts-wine.
struct Metrics {
  int32_t height, ascent, descent, leading;
};
constexpr Metrics kDefaultMetrics = {16, 13, 3, 0};
// Advances of codes 32..126.
constexpr int32_t kAdvances[95] = {
    4,  4, 5, 9, 7, 12, 9, 3,  5, 5, 8, 8, 4, 5,  4, 5,  // 32..47:  !"#$%&'()*+,-./
    7,  7, 7, 7, 7, 7,  7, 7,  7, 7, 5, 5, 9, 9,  9, 6,  // 48..63: 0123456789:;<=>?
    12, 8, 7, 8, 8, 7,  7, 8,  8, 4, 5, 7, 6, 10, 8, 9,  // 64..79: @ABCDEFGHIJKLMNO
    7,  9, 8, 8, 8, 8,  8, 12, 8, 7, 7, 5, 5, 5,  9, 7,  // 80..95: PQRSTUVWXYZ[\]^_
    7,  7, 7, 6, 7, 7,  4, 7,  7, 3, 4, 6, 3, 11, 7, 7,  // 96..111: `abcdefghijklmno
    7,  7, 5, 6, 4, 7,  6, 10, 6, 6, 6, 6, 6, 6,  9,     // 112..126: pqrstuvwxyz{|}~
};

class GdiFonts : public ::testing::Test {
 protected:
  void SetUp() override {
    jkGfxFont_setUp(240, 274);
    JkFontInitialize();
  }
  void TearDown() override {
    JkFontFinalize();
    jkGfxFont_tearDown();
  }
};

// Text drawn by the GDI alone: white Tahoma 16 on black in an 8-bit DIB.
class GdiReference {
 public:
  GdiReference(LONG width, LONG height) : width_(width), height_(height) {
    struct {
      BITMAPINFOHEADER header;
      RGBQUAD colors[256];
    } info{};
    info.header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
    for (int i = 0; i < 256; ++i) info.colors[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    void* memory = nullptr;
    bitmap_ = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &memory,
                               nullptr, 0);
    bits_ = static_cast<const uint8_t*>(memory);
    previousBitmap_ = SelectObject(dc_, bitmap_);
    LOGFONTW logfont{};
    logfont.lfHeight = 16;
    logfont.lfWeight = FW_NORMAL;
    const std::u16string face = u"Tahoma";
    face.copy(logfont.lfFaceName, face.size());
    font_ = CreateFontIndirectW(&logfont);
    previousFont_ = SelectObject(dc_, font_);
    SetBkMode(dc_, TRANSPARENT);
    SetTextColor(dc_, RGB(255, 255, 255));
  }
  ~GdiReference() {
    SelectObject(dc_, previousFont_);
    SelectObject(dc_, previousBitmap_);
    DeleteObject(font_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  // The inked pixels of the text drawn at (x, y).
  Points draw(const std::u16string& text, int32_t x, int32_t y) {
    const RECT all{0, 0, width_, height_};
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ExtTextOutW(dc_, x, y, 0, nullptr, text.data(), UINT(text.size()), nullptr);
    Points ink;
    const LONG stride = (width_ + 3) & ~3;
    for (LONG row = 0; row < height_; ++row)
      for (LONG column = 0; column < width_; ++column)
        if (bits_[row * stride + column] != 0) ink.insert({column, row});
    return ink;
  }

 private:
  LONG width_, height_;
  HDC dc_ = CreateCompatibleDC(nullptr);
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previousBitmap_ = nullptr;
  HFONT font_ = nullptr;
  HGDIOBJ previousFont_ = nullptr;
  const uint8_t* bits_ = nullptr;
};

Points lDrawn(const std::u16string& text, int32_t x, int32_t y, TestSurface& s) {
  s.fill(kBackground);
  JkGraphicsContext* g = JkGraphicsCreateContext(jkSurface_toHandle(s.get()));
  JkGraphicsSetColor(g, 0xFF00FF);
  JkGraphicsDrawChars(g, reinterpret_cast<const uint16_t*>(text.data()), int32_t(text.size()), x, y);
  const Points ink = s.withValue(g->pixel);
  EXPECT_EQ(ink.size() + s.withValue(kBackground).size(), size_t(s.width()) * size_t(s.height()))
      << "a pixel of another colour";
  JkGraphicsDestroyContext(g);
  return ink;
}

TEST(GdiFontFiles, InUse) {
  const std::string faces = vsCeFont_describe();
  std::printf("%s", faces.c_str());
  EXPECT_EQ(faces.find("(none)"), std::string::npos) << faces;
}

TEST_F(GdiFonts, DefaultFontEqualsTheMetricsTable) {
  const JkFont* font = JkFontGetDefault(0);
  EXPECT_EQ(JkFontGetHeight(font), kDefaultMetrics.height);
  EXPECT_EQ(JkFontGetAscent(font), kDefaultMetrics.ascent);
  EXPECT_EQ(JkFontGetDescent(font), kDefaultMetrics.descent);
  EXPECT_EQ(JkFontGetLeading(font), kDefaultMetrics.leading);
  std::ostringstream table;
  int differing = 0;
  for (uint16_t c = 32; c < 127; ++c) {
    const int32_t advance = JkFontGetCharWidth(font, c);
    table << advance << (c % 16 == 15 ? ",\n" : ", ");
    if (advance != kAdvances[c - 32] && ++differing <= 5)
      ADD_FAILURE() << "code " << c << " ('" << char(c) << "'): advance " << advance << ", table "
                    << kAdvances[c - 32];
  }
  if (differing != 0)
    ADD_FAILURE() << differing << " advances differ; the font in use gives:\n" << table.str();
}

// The glyph cache holds what the GDI draws, and other characters are drawn
// by it at drawing time, each only in its own cell.
TEST_F(GdiFonts, TextIsTheGdiRendering) {
  const JkFont* font = JkFontGetDefault(0);
  GdiReference reference(40, 24);
  TestSurface s(40, 24);
  std::u16string codes;
  for (char16_t c = 33; c < 127; ++c) codes += c;
  codes += u"\u00E9\u0416\u3042";
  for (char16_t c : codes) {
    const std::u16string text(1, c);
    const Points drawn = lDrawn(text, 5, 3, s);
    EXPECT_EQ(drawn, reference.draw(text, 5, 3)) << "code " << int(c);
    EXPECT_FALSE(drawn.empty()) << "code " << int(c);
    const int32_t width = JkFontGetCharWidth(font, c);
    for (const Point& p : drawn)
      EXPECT_TRUE(p.first >= 5 && p.first < 5 + width && p.second >= 3 && p.second < 3 + 16)
          << "code " << int(c) << " inks (" << p.first << ", " << p.second << ") outside its cell";
  }
  // Widths of uncached characters are the GDI's advances.
  for (char16_t c : {u'\u0416', u'\u3042'}) {
    const uint16_t unit = c;
    EXPECT_EQ(JkFontGetCharWidth(font, c), kjava_gfx_textWidth(font, &unit, 1));
  }
}

TEST_F(GdiFonts, ControlCodesDrawAsSpaces) {
  TestSurface s(60, 20);
  const std::u16string controls = u"\x01\t\n\x1F";
  EXPECT_TRUE(lDrawn(controls, 0, 0, s).empty());
  s.fill(kBackground);
  const JkFont* font = JkFontGetDefault(0);
  const auto* units = reinterpret_cast<const uint16_t*>(controls.data());
  kjava_gfx_textDraw(s.get(), nullptr, font, units, int32_t(controls.size()), 0, 0, kInk);
  EXPECT_TRUE(s.withValue(kInk).empty());
}

// A DIB of 6 x 9 pixels: a wider and taller character is copied only where
// it lies within the DIB from its position, never read beyond it.
TEST(GdiTextLayer, CopyIsBoundedByTheDib) {
  jkGfxFont_setUp(6, 9);
  const JkFont* font = jkGfxFont_lookup(0, 0, 0);
  GdiReference reference(40, 30);
  TestSurface s(40, 30);
  const std::u16string text = u"\u3042\u0416";
  const auto* units = reinterpret_cast<const uint16_t*>(text.data());
  struct Case {
    int32_t x, y;
  };
  for (const Case& c : {Case{3, 4}, Case{-2, 4}, Case{36, 25}}) {
    s.fill(kBackground);
    kjava_gfx_textDraw(s.get(), nullptr, font, units, 2, c.x, c.y, kInk);
    Points expected;
    for (const Point& p : reference.draw(text, c.x, c.y))
      if (p.first < c.x + 6 && p.second < c.y + 9) expected.insert(p);
    EXPECT_EQ(s.drawn(), expected) << "at (" << c.x << ", " << c.y << ")";
    if (c.x == 3) {
      EXPECT_FALSE(expected.empty());
    }
  }
  jkGfxFont_tearDown();
}

}  // namespace
