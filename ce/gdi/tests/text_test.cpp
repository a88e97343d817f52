// Fonts and text: the faces and versions in use, Tahoma's cell metrics,
// bold and italic, extents and fit counts in Latin, Cyrillic and Japanese,
// surrogate pairs, monochrome clipped drawing on an 8-bit DIB, DrawTextW's
// centring and prefixes, and over-long texts.
#include "ce/gdi/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ce/gdi/bitmap.h"
#include "ce/gdi/fill.h"
#include "ce/gdi/font_engine.h"

namespace {

// Builds the font from a zeroed LOGFONTW, so every field not set here stays 0; the face is copied
// up to its terminator or LF_FACESIZE units, and the caller owns the returned handle and must
// delete it.
HFONT makeFont(LONG height, LONG weight = FW_NORMAL, bool italic = false, const char16_t* face = u"Tahoma") {
  LOGFONTW logfont{};
  logfont.lfHeight = height;
  logfont.lfWeight = weight;
  logfont.lfItalic = italic ? 1 : 0;
  for (int i = 0; face[i] != 0 && i < LF_FACESIZE; ++i) logfont.lfFaceName[i] = face[i];
  return CreateFontIndirectW(&logfont);
}

// A memory DC on a top-down DIB section of `bits` per pixel (8: a grey
// ramp palette).
struct Canvas {
  // Created in the member initializer, so the DC exists before the constructor body selects the
  // DIB into it.
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  uint8_t* bits = nullptr;
  LONG width, height;
  WORD depth;

  // The negative height makes the DIB top-down, so row 0 of `bits` is the top row; the grey ramp
  // makes an 8-bit index equal its grey level, so white reads back as 255 and black as 0.
  Canvas(LONG w, LONG h, WORD bitsPerPixel) : width(w), height(h), depth(bitsPerPixel) {
    struct {
      BITMAPINFOHEADER header;
      RGBQUAD colors[256];
    } info{};
    info.header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, -h, 1, bitsPerPixel, BI_RGB, 0, 0, 0, 0, 0};
    for (int i = 0; i < 256; ++i)
      info.colors[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    void* memory = nullptr;
    bitmap = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &memory,
                              nullptr, 0);
    bits = static_cast<uint8_t*>(memory);
    // The DC's original bitmap is kept so the destructor can select it back before deleting the
    // DIB and the DC.
    previous = SelectObject(dc, bitmap);
  }
  ~Canvas() {
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // Rows are padded to whole 32-bit words: 40 pixels at 8 bits give (320 + 31) / 32 * 4 = 40
  // bytes, and 4 pixels at 32 bits give 16.
  size_t stride() const { return (static_cast<size_t>(width) * depth + 31) / 32 * 4; }
  // The 8-bit index or the 32-bit 0x00RRGGBB value at (x, y).
  uint32_t at(LONG x, LONG y) const {
    const uint8_t* row = bits + stride() * static_cast<size_t>(y);
    return depth == 8 ? row[x] : reinterpret_cast<const uint32_t*>(row)[x];
  }
  void fill(int stockBrush) const {
    const RECT all{0, 0, width, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(stockBrush)));
  }
  // The bounding box of pixels unlike `background`; empty when none.
  RECT ink(uint32_t background) const {
    // The box starts inverted, left at the width and right at 0, so with no differing pixel left
    // exceeds right; each differing pixel widens it, with right and bottom exclusive.
    RECT box{width, height, 0, 0};
    for (LONG y = 0; y < height; ++y)
      for (LONG x = 0; x < width; ++x)
        if (at(x, y) != background)
          box = RECT{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                     std::max(box.bottom, y + 1)};
    return box;
  }
};

// Returns the width only; a failed call is recorded as a test failure and yields 0 from the zeroed
// SIZE.
int extent(HDC dc, const std::u16string& text) {
  SIZE size{};
  EXPECT_TRUE(GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size));
  return size.cx;
}

// Prints the face description and VS_FONT_PACKAGES, and fails when the description reports
// "(none)" anywhere.
TEST(CeText, FacesAndVersionsInUse) {
  const std::string faces = vsCeFont_describe();
  std::printf("%s%s", faces.c_str(), VS_FONT_PACKAGES);
  EXPECT_EQ(faces.find("(none)"), std::string::npos) << faces;
}

TEST(CeText, TahomaCellMetrics) {
  struct Case {
    LONG cell, ascent, descent;
  };
  // A positive lfHeight asks for the cell height; in every case ascent plus descent fills the
  // cell, for example 16 = 13 + 3.
  const Case kCases[] = {{16, 13, 3}, {12, 10, 2}, {20, 17, 3}, {14, 12, 2}};
  Canvas canvas(4, 4, 32);
  for (const Case& c : kCases) {
    const HFONT font = makeFont(c.cell);
    const HGDIOBJ old = SelectObject(canvas.dc, font);
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(canvas.dc, &tm));
    EXPECT_EQ(tm.tmHeight, c.cell);
    EXPECT_EQ(tm.tmAscent, c.ascent) << "cell " << c.cell;
    EXPECT_EQ(tm.tmDescent, c.descent) << "cell " << c.cell;
    EXPECT_EQ(tm.tmExternalLeading, 0) << "cell " << c.cell;
    // Selecting the old font back here leaves the DC's original font selected for the check after
    // the loop.
    SelectObject(canvas.dc, old);
    DeleteObject(font);
  }
  // SYSTEM_FONT and lfHeight 0 are the 14-pixel cell.
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextMetricsW(canvas.dc, &tm));
  EXPECT_EQ(tm.tmHeight, 14);
}

TEST(CeText, FontsKeepTheirDescription) {
  // A face name filling all 32 units, unterminated: read to its end.
  LOGFONTW logfont{};
  // A negative lfHeight asks for the em height rather than the cell height.
  logfont.lfHeight = -13;
  logfont.lfWeight = FW_BOLD;
  logfont.lfUnderline = 1;
  for (int i = 0; i < LF_FACESIZE; ++i) logfont.lfFaceName[i] = static_cast<WCHAR>(u'A' + i % 26);
  const HFONT font = CreateFontIndirectW(&logfont);
  ASSERT_NE(font, nullptr);
  LOGFONTW back{};
  EXPECT_EQ(GetObjectW(font, sizeof back, &back), static_cast<int>(sizeof back));
  // GetObjectW must hand back the LOGFONTW byte for byte, including the 32 unterminated face
  // units.
  EXPECT_EQ(std::memcmp(&back, &logfont, sizeof back), 0);
  Canvas canvas(4, 4, 32);
  const HGDIOBJ old = SelectObject(canvas.dc, font);
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextMetricsW(canvas.dc, &tm));
  EXPECT_EQ(tm.tmHeight, 16) << "em height 13 is Tahoma's 16-pixel cell";
  EXPECT_EQ(tm.tmUnderlined, 1);
  EXPECT_EQ(tm.tmWeight, FW_BOLD);
  SelectObject(canvas.dc, old);
  EXPECT_TRUE(DeleteObject(font));
  // The error code is cleared first, so the check below sees only what the null call set.
  SetLastError(0);
  EXPECT_EQ(CreateFontIndirectW(nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(CeText, BoldIsWiderAndItalicOverhangs) {
  Canvas canvas(4, 4, 32);
  const HFONT regular = makeFont(16), bold = makeFont(16, FW_BOLD), italic = makeFont(16, FW_NORMAL, true);
  const HGDIOBJ old = SelectObject(canvas.dc, regular);
  const int regularWidth = extent(canvas.dc, u"Hello");
  SelectObject(canvas.dc, bold);
  EXPECT_GT(extent(canvas.dc, u"Hello"), regularWidth);
  SelectObject(canvas.dc, italic);
  ABC f{};
  // For the italic face, a negative C width means the glyph's ink runs past its advance on the
  // right.
  ASSERT_TRUE(GetCharABCWidthsW(canvas.dc, u'f', u'f', &f));
  EXPECT_LT(f.abcC, 0) << "A " << f.abcA << " B " << f.abcB;
  EXPECT_GT(f.abcB, 0u);
  SelectObject(canvas.dc, old);
  for (const HFONT font : {regular, bold, italic}) DeleteObject(font);
}

TEST(CeText, ExtentsAreSumsOfSingleAdvancesInEveryScript) {
  Canvas canvas(4, 4, 32);
  const HFONT font = makeFont(16);
  const HGDIOBJ old = SelectObject(canvas.dc, font);
  for (const std::u16string text : {u"Hello", u"Привет", u"こんにちは"}) {
    int sum = 0;
    for (const char16_t c : text) {
      ABC abc{};
      ASSERT_TRUE(GetCharABCWidthsW(canvas.dc, c, c, &abc));
      EXPECT_GT(abc.abcB, 0u) << "character " << static_cast<int>(c) << " has no ink";
      sum += extent(canvas.dc, std::u16string(1, c));
      // A single character's extent must equal A + B + C, and the whole text's extent below must
      // be the plain sum of these, so no pair of characters is kerned.
      EXPECT_EQ(abc.abcA + static_cast<int>(abc.abcB) + abc.abcC, extent(canvas.dc, std::u16string(1, c)));
    }
    EXPECT_EQ(extent(canvas.dc, text), sum) << std::string(text.begin(), text.end());
  }
  SelectObject(canvas.dc, old);
  DeleteObject(font);
}

// No font is selected, so every measure here uses the DC's default font, whose cell is 14 pixels.
TEST(CeText, FitCountEdges) {
  Canvas canvas(4, 4, 32);
  const std::u16string text = u"Hello";
  const int first = extent(canvas.dc, u"H"), all = extent(canvas.dc, text);
  const int allButLast = extent(canvas.dc, u"Hell");
  struct Case {
    int max, fit;
  };
  // Fit counts the characters whose running extent is at most max: `first` fits exactly one and
  // `first - 1` none, `all - 1` stops after "Hell", and a negative max fits nothing.
  const Case kCases[] = {{0, 0},       {first - 1, 0}, {first, 1}, {allButLast, 4},
                         {all - 1, 4}, {all, 5},       {-1, 0}};
  for (const Case& c : kCases) {
    int fit = -1;
    int dx[5] = {};
    SIZE size{};
    ASSERT_TRUE(GetTextExtentExPointW(canvas.dc, text.data(), 5, c.max, &fit, dx, &size));
    EXPECT_EQ(fit, c.fit) << "max " << c.max;
    // dx holds running extents whatever the max is, so its last entry is the whole width in every
    // case.
    EXPECT_EQ(dx[4], all);
    EXPECT_EQ(dx[0], first);
    EXPECT_EQ(size.cx, all);
    EXPECT_EQ(size.cy, 14);
  }
}

TEST(CeText, ASurrogatePairIsOneCharacter) {
  Canvas canvas(4, 4, 32);
  const char16_t pair[] = {0xD835, 0xDC00};  // U+1D400, from a fallback face
  const char16_t lone[] = {0xD835};
  ABC abc{}, box{};
  // The code point above 0xFFFF is passed directly as both the first and the last character.
  ASSERT_TRUE(GetCharABCWidthsW(canvas.dc, 0x1D400, 0x1D400, &abc));
  ASSERT_TRUE(GetCharABCWidthsW(canvas.dc, 0xD835, 0xD835, &box));
  const int one = abc.abcA + static_cast<int>(abc.abcB) + abc.abcC;
  const int boxWidth = box.abcA + static_cast<int>(box.abcB) + box.abcC;
  EXPECT_GT(abc.abcB, 0u);
  EXPECT_EQ(extent(canvas.dc, std::u16string(pair, 2)), one);
  EXPECT_EQ(extent(canvas.dc, std::u16string(lone, 1)), boxWidth);
  // A missing glyph box has ink; the pair is not two of them.
  EXPECT_GT(box.abcB, 0u);
  EXPECT_NE(one, 2 * boxWidth);
  int fit = 0;
  int dx[2] = {};
  SIZE size{};
  // Fit and dx count UTF-16 units: the pair fits as 2 units and both dx entries hold its single
  // advance; one pixel less fits neither unit.
  ASSERT_TRUE(GetTextExtentExPointW(canvas.dc, pair, 2, one, &fit, dx, &size));
  EXPECT_EQ(fit, 2);
  EXPECT_EQ(dx[0], one);
  EXPECT_EQ(dx[1], one);
  ASSERT_TRUE(GetTextExtentExPointW(canvas.dc, pair, 2, one - 1, &fit, dx, &size));
  EXPECT_EQ(fit, 0);
}

// White text in transparent mode on a black 8-bit grey DIB, clipped: only
// bytes 0 and 255, ink only within the clip, the guard border untouched.
TEST(CeText, MonochromeClippedTextOnAGreyDib) {
  struct Case {
    const char* what;
    RECT clip;
    bool inkExpected;
  };
  // The last clip runs past the 64 x 24 canvas on the right and bottom, so drawing must stay
  // within the canvas as well as the clip.
  const Case kCases[] = {{"wide clip", {4, 4, 60, 20}, true},
                         {"3 x 3 clip", {10, 8, 13, 11}, true},
                         {"clip past the right and bottom", {40, 10, 200, 200}, true}};
  const std::u16string text = u"Hg Привет こんにちは";
  for (const Case& c : kCases) {
    // A fresh canvas for each case, so ink from one clip cannot show up in the next.
    Canvas canvas(64, 24, 8);
    canvas.fill(BLACK_BRUSH);
    SetBkMode(canvas.dc, TRANSPARENT);
    SetTextColor(canvas.dc, RGB(255, 255, 255));
    // The text starts at (2, 2) with the default top-left alignment, which places the cell's
    // top-left corner there.
    ASSERT_TRUE(ExtTextOutW(canvas.dc, 2, 2, ETO_CLIPPED, &c.clip, text.data(),
                            static_cast<UINT>(text.size()), nullptr));
    int inside = 0;
    for (LONG y = 0; y < canvas.height; ++y)
      for (LONG x = 0; x < canvas.width; ++x) {
        const uint32_t v = canvas.at(x, y);
        // Any byte other than 0 or 255 would mean glyph edges were blended rather than drawn
        // whole.
        ASSERT_TRUE(v == 0 || v == 255) << c.what << ": byte " << v << " at (" << x << ", " << y << ")";
        const bool within = x >= c.clip.left && x < c.clip.right && y >= c.clip.top && y < c.clip.bottom;
        if (v == 255) {
          ASSERT_TRUE(within) << c.what << ": ink outside the clip at (" << x << ", " << y << ")";
          ++inside;
        }
      }
    EXPECT_EQ(inside > 0, c.inkExpected) << c.what;
  }
}

// The background mode is left at its default, and the checks rely on it being opaque: every pixel
// of the text cells must be the blue background or red ink.
TEST(CeText, OpaqueModeFillsTheCellsFirst) {
  Canvas canvas(40, 20, 32);
  canvas.fill(BLACK_BRUSH);
  SetBkColor(canvas.dc, RGB(0, 0, 255));
  SetTextColor(canvas.dc, RGB(255, 0, 0));
  ASSERT_TRUE(ExtTextOutW(canvas.dc, 3, 2, 0, nullptr, u"Hi", 2, nullptr));
  const int width = extent(canvas.dc, u"Hi");
  int red = 0;
  for (LONG y = 0; y < canvas.height; ++y)
    for (LONG x = 0; x < canvas.width; ++x) {
      // The cell is the text's extent wide and 14 rows (the default cell) high from (3, 2);
      // outside it the black fill must survive.
      const bool cell = x >= 3 && x < 3 + width && y >= 2 && y < 16;
      const uint32_t v = canvas.at(x, y);
      if (!cell)
        ASSERT_EQ(v, 0u) << "(" << x << ", " << y << ")";
      else
        ASSERT_TRUE(v == 0x0000FFu || v == 0xFF0000u) << "(" << x << ", " << y << ")";
      // At least one red pixel shows the glyphs were drawn after the background fill, not under
      // it.
      red += v == 0xFF0000u;
    }
  EXPECT_GT(red, 0);
}

TEST(CeText, DrawTextCentresTheText) {
  Canvas canvas(120, 40, 32);
  canvas.fill(WHITE_BRUSH);
  RECT rect{0, 0, 120, 40};
  // DT_VCENTER puts the 14-row cell at (40 - 14) / 2 = 13, and the returned height is that one
  // cell.
  const int height = DrawTextW(canvas.dc, u"Vostel_VM", -1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  EXPECT_EQ(height, 14);
  const RECT ink = canvas.ink(0xFFFFFF);
  ASSERT_LT(ink.left, ink.right);
  // The margins may differ by a pixel because centring halves the leftover width with integer
  // division and the ink need not fill the advances.
  EXPECT_LE(std::abs((ink.left - 0) - (120 - ink.right)), 1) << ink.left << ".." << ink.right;
  // The cell, 14 high, starts 13 down; ink stays within it.
  EXPECT_GE(ink.top, 13);
  EXPECT_LE(ink.bottom, 27);
  // DT_CALCRECT measures without drawing.
  Canvas blank(120, 40, 32);
  blank.fill(WHITE_BRUSH);
  // DT_CALCRECT keeps left and top, sets right to left plus the text width, and sets bottom to 6 +
  // 14 = 20.
  RECT calc{5, 6, 7, 8};
  EXPECT_EQ(DrawTextW(blank.dc, u"Vostel_VM", -1, &calc, DT_CALCRECT | DT_SINGLELINE), 14);
  EXPECT_EQ(calc.right - calc.left, extent(blank.dc, u"Vostel_VM"));
  EXPECT_EQ(calc.bottom, 20);
  // The ink box of an untouched canvas stays inverted, with left greater than right - 1.
  EXPECT_GT(blank.ink(0xFFFFFF).left, blank.ink(0xFFFFFF).right - 1);
}

TEST(CeText, DrawTextPrefixes) {
  struct Case {
    const char* what;
    std::u16string text;
    UINT format;
    std::u16string shown;
    bool underline;
  };
  // "&&" shows one ampersand and "&x" underlines x; with DT_NOPREFIX both characters are measured
  // and shown as written.
  const Case kCases[] = {
      {"&& draws one &", u"a&&b", 0, u"a&b", false},
      {"&x underlines x", u"&x", 0, u"x", true},
      {"no prefix", u"&x", DT_NOPREFIX, u"&x", false},
      {"plain", u"x", 0, u"x", false},
  };
  for (const Case& c : kCases) {
    Canvas canvas(40, 20, 32);
    canvas.fill(WHITE_BRUSH);
    RECT calc{0, 0, 40, 20};
    DrawTextW(canvas.dc, c.text.data(), static_cast<int>(c.text.size()), &calc, c.format | DT_CALCRECT);
    // Measured with DT_CALCRECT from left 0, so right equals the shown text's width.
    EXPECT_EQ(calc.right, extent(canvas.dc, c.shown)) << c.what;
    RECT rect{0, 0, 40, 20};
    DrawTextW(canvas.dc, c.text.data(), static_cast<int>(c.text.size()), &rect, c.format | DT_SINGLELINE);
    // An underline puts ink below the baseline (row 12 on): 'x' has none.
    bool below = false;
    // Rows 12 and 13 are the last two of the 14-row cell; only cases that show a lone x are
    // checked, since they differ only in the underline.
    for (LONG y = 12; y < 14; ++y)
      for (LONG x = 0; x < 40; ++x) below = below || canvas.at(x, y) != 0xFFFFFFu;
    if (c.shown == u"x") {
      EXPECT_EQ(below, c.underline) << c.what;
    }
  }
}

TEST(CeText, DrawTextWrapsWordsAndBreaksLines) {
  Canvas canvas(4, 4, 32);
  const int word = extent(canvas.dc, u"Test");
  // The box is two pixels wider than "Test", so "Test Test" wraps to two lines and the newline
  // starts a third: 3 × 14 = 42, and the widest line, with its trailing space trimmed, is exactly
  // "Test".
  RECT rect{0, 0, word + 2, 100};
  const std::u16string text = u"Test Test\nTest";
  EXPECT_EQ(
      DrawTextW(canvas.dc, text.data(), static_cast<int>(text.size()), &rect, DT_WORDBREAK | DT_CALCRECT),
      3 * 14);
  EXPECT_EQ(rect.right, word);
  RECT one{0, 0, word + 2, 100};
  // With DT_SINGLELINE the newline does not break, so the whole text is one 14-row line.
  EXPECT_EQ(
      DrawTextW(canvas.dc, text.data(), static_cast<int>(text.size()), &one, DT_SINGLELINE | DT_CALCRECT),
      14);
  // Japanese has no spaces: it breaks between characters.
  const std::u16string japanese = u"こんにちはこんにちは";
  // The box holds exactly five characters, so the ten break between characters into two lines.
  RECT narrow{0, 0, extent(canvas.dc, u"こんにちは"), 100};
  EXPECT_EQ(DrawTextW(canvas.dc, japanese.c_str(), -1, &narrow, DT_WORDBREAK | DT_CALCRECT), 2 * 14);
}

TEST(CeText, OverLongTextsFailAtOnce) {
  Canvas canvas(8, 8, 32);
  // One million units is past the accepted length, so each call below must fail.
  const std::u16string text(1000000, u'a');
  RECT rect{0, 0, 8, 8};
  SIZE size{};
  int fit = 0;
  struct Case {
    const char* what;
    bool result;
  };
  // Cleared first: the Case array's initializer makes all five calls in order before any check,
  // and the final error code must come from them.
  SetLastError(0);
  const Case kCases[] = {
      {"ExtTextOutW", ExtTextOutW(canvas.dc, 0, 0, 0, nullptr, text.data(), 1000000, nullptr) != FALSE},
      {"GetTextExtentPoint32W", GetTextExtentPoint32W(canvas.dc, text.data(), 1000000, &size) != FALSE},
      {"GetTextExtentExPointW",
       GetTextExtentExPointW(canvas.dc, text.data(), 1000000, 10, &fit, nullptr, &size) != FALSE},
      {"DrawTextW", DrawTextW(canvas.dc, text.data(), 1000000, &rect, 0) != 0},
      {"DrawTextW, NUL-terminated", DrawTextW(canvas.dc, text.c_str(), -1, &rect, 0) != 0},
  };
  for (const Case& c : kCases) EXPECT_FALSE(c.result) << c.what;
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // 65,535 units are taken.
  EXPECT_TRUE(GetTextExtentPoint32W(canvas.dc, text.data(), 65535, &size));
  // Another face, and a name that matches no face, must both still yield a font handle.
  for (const char16_t* face : {u"Times New Roman", u"NoSuchFace"}) {
    const HFONT font = makeFont(16, FW_NORMAL, false, face);
    EXPECT_NE(font, nullptr);
    DeleteObject(font);
  }
}

}  // namespace
