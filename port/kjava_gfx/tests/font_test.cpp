// Fonts and text with this tree's text layer: the font table and its lookup,
// every request giving the default font, widths and fit counts over the
// glyph cache and the text layer, the glyph cache's failed allocation, and
// text placement, clipping and colour through graphics contexts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/kjava_gfx/jk_gfx_font.h"
#include "port/kjava_gfx/jk_gfx_image.h"
#include "port/kjava_gfx/jk_gfx_memory.h"
#include "port/kjava_gfx/jk_gfx_video.h"
#include "port/kjava_gfx/tests/gfx_test_surface.h"
#include "storage/trace.h"

namespace font_test {

namespace {

constexpr int32_t kLayerWidth = 240;
constexpr int32_t kLayerHeight = 274;

// The text layer and the glyph cache, as the VM window makes them.
class Fonts : public ::testing::Test {
 protected:
  void SetUp() override {
    jkGfxFont_setUp(kLayerWidth, kLayerHeight);
    JkFontInitialize();
  }
  void TearDown() override {
    JkFontFinalize();
    jkGfxFont_tearDown();
  }
};

struct Context {
  explicit Context(TestSurface& s) : c(JkGraphicsCreateContext(jkSurface_toHandle(s.get()))) {}
  ~Context() { JkGraphicsDestroyContext(c); }
  JkGraphicsContext* c;
};

std::vector<std::string> gLines;
void lCapture(const char* line) { gLines.emplace_back(line); }

// One character's cell: columns x0..x1 - 1, rows y0..y1 - 1.
struct Cell {
  uint16_t code;
  int32_t x0, x1, y0, y1;
  bool holds(int32_t x, int32_t y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// The cells of a text drawn at (x, y), from the font's widths and height.
std::vector<Cell> lCells(const std::u16string& text, int32_t x, int32_t y) {
  const JkFont* font = JkFontGetDefault(0);
  std::vector<Cell> cells;
  for (char16_t c : text) {
    const int32_t w = JkFontGetCharWidth(font, c);
    cells.push_back({uint16_t(c), x, x + w, y, y + JkFontGetHeight(font)});
    x += w;
  }
  return cells;
}

void lDraw(JkGraphicsContext* c, const std::u16string& text, int32_t x, int32_t y) {
  JkGraphicsDrawChars(c, reinterpret_cast<const uint16_t*>(text.data()), int32_t(text.size()), x, y);
}

// Text is drawn as in the Font natives: in printable ASCII, other scripts
// and control codes.
const std::u16string kTexts[] = {u"",      u"A",       u"Hello, World!", u"\t\n\x1F",
                                 u"\x7F ", u"\u0416x", u"\u3042\u3044",  u"mixed \u0416\u3042 text \x01"};

TEST_F(Fonts, TableOrderAndLookup) {
  for (uint32_t face = 0; face < kJkFontFaces; ++face)
    for (uint32_t style = 0; style < kJkFontStyles; ++style)
      for (uint32_t size = 0; size < kJkFontSizes; ++size) {
        const JkFont* font = jkGfxFont_lookup(face, style, size);
        EXPECT_EQ(font->index, face * 24 + style * 3 + size) << face << " " << style << " " << size;
        EXPECT_EQ(font->face, face);
        EXPECT_EQ(font->style, style);
        EXPECT_EQ(font->size, size);
        EXPECT_NE(font->font, 0u) << "no font made for record " << font->index;
        EXPECT_GT(font->height, 0) << "record " << font->index;
      }
  const JkFont* record0 = jkGfxFont_lookup(0, 0, 0);
  EXPECT_EQ(record0->index, 0u);
  EXPECT_EQ(jkGfxFont_lookup(2, 0, 0), record0);
  EXPECT_EQ(jkGfxFont_lookup(0, 8, 0), record0);
  EXPECT_EQ(jkGfxFont_lookup(1, 7, 3), record0);
  // The layer goes with its fonts; a second set-up keeps the first.
  const uint32_t handle = record0->font;
  jkGfxFont_setUp(10, 10);
  EXPECT_EQ(record0->font, handle);
  jkGfxFont_tearDown();
  EXPECT_EQ(record0->font, 0u);
  // A set-up is done by the first call that reads the records.
  jkGfxFont_setUp(kLayerWidth, kLayerHeight);
  EXPECT_EQ(record0->font, 0u);
  EXPECT_EQ(jkGfxFont_lookup(0, 0, 0), record0);
  EXPECT_NE(record0->font, 0u);
}

// Glyphs asked for and not yet made when the layer goes are made from it.
TEST_F(Fonts, GlyphsAskedForBeforeTearDownComeFromTheLayer) {
  const JkFont* font = JkFontGetDefault(0);
  const int32_t width = JkFontGetCharWidth(font, 'W');
  ASSERT_GT(width, 0);
  JkFontInitialize();
  jkGfxFont_tearDown();
  EXPECT_EQ(JkFontGetCharWidth(font, 'W'), width);
  jkGfxFont_setUp(kLayerWidth, kLayerHeight);
}

TEST_F(Fonts, EveryRequestGetsTheDefaultFont) {
  const JkFont* font = JkFontGetDefault(0);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font, jkGfxFont_lookup(0, 0, 0));
  const int32_t requests[][2] = {{0, 0}, {9, 0}, {9, 1}, {0, 64}, {32, 5}, {-1, -1}, {INT32_MIN, INT32_MAX}};
  for (const auto& r : requests) {
    EXPECT_EQ(JkFontCreate(r[0], r[1]), font) << r[0] << ", " << r[1];
    EXPECT_EQ(JkFontGetDefault(r[0]), font);
  }
  JkFontDestroy(JkFontCreate(9, 1));
  EXPECT_EQ(JkFontGetDefault(0), font);
  EXPECT_EQ(JkFontGetFaceStyle(font), 0u);
  EXPECT_EQ(JkFontGetHeight(font), JkFontGetAscent(font) + JkFontGetDescent(font));
  EXPECT_EQ(JkFontGetLeading(font), 0);
  // A null font reads as the default one.
  EXPECT_EQ(JkFontGetHeight(nullptr), JkFontGetHeight(font));
  EXPECT_EQ(JkFontGetAscent(nullptr), JkFontGetAscent(font));
  EXPECT_EQ(JkFontGetCharWidth(nullptr, 0x416), JkFontGetCharWidth(font, 0x416));
  uint32_t sizes[3] = {};
  JkFontGetSizes(sizes);
  EXPECT_EQ(sizes[0], 9u);
  EXPECT_EQ(sizes[1], 9u);
  EXPECT_EQ(sizes[2], 9u);
  TestSurface s(4, 4);
  Context g(s);
  EXPECT_EQ(JkGraphicsGetFont(g.c), font);
}

TEST_F(Fonts, CharsWidthIsTheSumOfCharWidths) {
  const JkFont* font = JkFontGetDefault(0);
  for (const std::u16string& text : kTexts) {
    int32_t sum = 0;
    for (char16_t c : text) sum += JkFontGetCharWidth(font, c);
    const auto* chars = reinterpret_cast<const uint16_t*>(text.data());
    EXPECT_EQ(JkFontGetCharsWidth(font, chars, int32_t(text.size())), sum) << "text " << text.size();
    EXPECT_EQ(JkFontGetCharsWidth(font, chars, 0), 0);
    EXPECT_EQ(JkFontGetCharsWidth(font, chars, -1), 0);
  }
  // Printable characters of both paths have ink and so an advance.
  for (char16_t c : {u'A', u'~', u'\u0416', u'\u3042'}) EXPECT_GT(JkFontGetCharWidth(font, c), 0) << int(c);
}

TEST_F(Fonts, FittingCountsLeadingCharacters) {
  const JkFont* font = JkFontGetDefault(0);
  const std::u16string text = u"Wide \u0416\u3042 text";
  const auto* chars = reinterpret_cast<const uint16_t*>(text.data());
  const int32_t n = int32_t(text.size());
  const int32_t first = JkFontGetCharWidth(font, chars[0]);
  const int32_t all = JkFontGetCharsWidth(font, chars, n);
  const int32_t last = JkFontGetCharWidth(font, chars[n - 1]);
  struct Case {
    int32_t n, maxWidth, fitting;
  };
  const Case kCases[] = {
      {n, first - 1, 0},
      {n, first, 1},
      {n, all, n},
      {n, all - 1, n - 1},
      {n, all + last, n},
      {n, INT32_MAX, n},
      {n, -1, 0},
      {n, 0, 0},
      {0, all, 0},
      {-1, all, 0},
      {6, JkFontGetCharsWidth(font, chars, 6), 6},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(JkFontGetCharsFitting(font, chars, c.n, c.maxWidth), c.fitting)
        << "n " << c.n << ", maximum " << c.maxWidth;
}

// The k-th glyph allocation fails: one trace line, and from that glyph's code
// on the cache measures 0 and draws nothing.
TEST_F(Fonts, FailedGlyphAllocationStopsTheCache) {
  const JkFont* font = JkFontGetDefault(0);
  std::vector<int32_t> widths;
  std::vector<uint16_t> allocated;  // codes in allocation order
  for (uint16_t c = 0; c < kJkGlyphCacheCodes; ++c) {
    widths.push_back(JkFontGetCharWidth(font, c));
    if (widths.back() > 0) allocated.push_back(c);
  }
  ASSERT_GE(allocated.size(), 95u);
  for (const size_t k : {size_t(1), size_t(2), size_t(34), allocated.size()}) {
    const uint16_t failing = allocated[k - 1];
    gLines.clear();
    trace_setLineWriter(lCapture);
    jkGfx_failAllocation(uint32_t(k));
    JkFontInitialize();
    EXPECT_TRUE(gLines.empty()) << "k " << k << ": the cache is filled at its first use";
    JkFontGetCharWidth(font, 0);
    jkGfx_failAllocation(0);
    trace_setLineWriter(nullptr);
    ASSERT_EQ(gLines.size(), 1u) << "k " << k;
    EXPECT_NE(gLines[0].find("jk_gfx_font.cpp("), std::string::npos) << gLines[0];
    EXPECT_NE(gLines[0].find("!!Not enough memory for cache font!!"), std::string::npos) << gLines[0];
    for (uint16_t c = 0; c < kJkGlyphCacheCodes; ++c)
      EXPECT_EQ(JkFontGetCharWidth(font, c), c < failing ? widths[c] : 0) << "k " << k << ", code " << c;

    TestSurface s(80, 20);
    s.fill(kBackground);
    Context g(s);
    JkGraphicsSetColor(g.c, 0xFF00FF);
    const std::u16string missing(1, char16_t(failing));
    lDraw(g.c, missing, 2, 2);
    EXPECT_TRUE(s.withValue(g.c->pixel).empty()) << "k " << k << ": code " << failing << " drew";
  }
  JkFontInitialize();
  for (uint16_t c = 0; c < kJkGlyphCacheCodes; ++c) EXPECT_EQ(JkFontGetCharWidth(font, c), widths[c]);
}

// Inked pixels have the context's colour and lie in the cells the widths
// give; every printable character inks its own cell.
TEST_F(Fonts, TextInksItsCells) {
  std::u16string printable;
  for (char16_t c = 32; c < 127; ++c) printable += c;
  printable += u"\u0416\u3042";
  TestSurface s(kLayerWidth, 120);
  s.fill(kBackground);
  Context g(s);
  JkGraphicsSetColor(g.c, 0xFF00FF);
  std::vector<Cell> cells;
  for (size_t line = 0; line * 16 < printable.size(); ++line) {
    const std::u16string part = printable.substr(line * 16, 16);
    const int32_t x = 3 + int32_t(line % 2) * 5;
    const int32_t y = 2 + int32_t(line) * 17;
    lDraw(g.c, part, x, y);
    for (const Cell& cell : lCells(part, x, y)) cells.push_back(cell);
  }
  std::vector<int> inked(cells.size(), 0);
  for (int32_t y = 0; y < s.height(); ++y)
    for (int32_t x = 0; x < s.width(); ++x) {
      if (s.at(x, y) == kBackground) continue;
      EXPECT_EQ(s.at(x, y), g.c->pixel) << "pixel (" << x << ", " << y << ")";
      bool inCell = false;
      for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i].holds(x, y)) {
          inCell = true;
          ++inked[i];
        }
      EXPECT_TRUE(inCell) << "ink outside every cell at (" << x << ", " << y << ")";
    }
  for (size_t i = 0; i < cells.size(); ++i)
    if (cells[i].code > 32) {
      EXPECT_GT(inked[i], 0) << "code " << cells[i].code << " inked nothing";
    } else {
      EXPECT_EQ(inked[i], 0) << "the space inked";
    }
}

// Text cut by the clip and by the surface's edges changes only what the
// unclipped text changes inside them.
TEST_F(Fonts, ClipAndEdgesCutText) {
  const std::u16string text = u"Clip \u0416\u3042 me";
  struct Case {
    int32_t x, y;
    int32_t clip[4];
  };
  const Case kCases[] = {
      {4, 4, {10, 6, 30, 8}},    {-7, 4, {0, 0, 100, 30}}, {4, -9, {0, 0, 100, 30}},
      {60, 18, {0, 0, 100, 30}}, {4, 4, {50, 0, -5, 30}},  {4, 4, {0, 0, 0, 0}},
  };
  for (const Case& c : kCases) {
    TestSurface whole(100, 30), cut(100, 30);
    whole.fill(kBackground);
    cut.fill(kBackground);
    Context gw(whole), gc(cut);
    JkGraphicsSetColor(gw.c, 0xFF00FF);
    JkGraphicsSetColor(gc.c, 0xFF00FF);
    JkGraphicsSetClip(gc.c, c.clip);
    lDraw(gw.c, text, c.x, c.y);
    lDraw(gc.c, text, c.x, c.y);
    for (int32_t y = 0; y < 30; ++y)
      for (int32_t x = 0; x < 100; ++x) {
        const bool inClip =
            x >= c.clip[0] && x < c.clip[0] + c.clip[2] && y >= c.clip[1] && y < c.clip[1] + c.clip[3];
        EXPECT_EQ(cut.at(x, y), inClip ? whole.at(x, y) : kBackground)
            << "at (" << c.x << ", " << c.y << "), pixel (" << x << ", " << y << ")";
      }
    EXPECT_FALSE(whole.withValue(gw.c->pixel).empty()) << "at (" << c.x << ", " << c.y << ") nothing drawn";
  }
}

TEST_F(Fonts, FreshContextDrawsPixelZero) {
  TestSurface s(60, 20);
  s.fill(0xFFFF);
  Context g(s);
  lDraw(g.c, u"H\u0416", 1, 1);
  const Points zero = s.withValue(0);
  EXPECT_FALSE(zero.empty());
  EXPECT_EQ(s.withValue(0xFFFF).size() + zero.size(), size_t(60 * 20));
}

TEST_F(Fonts, TextOnAnImageChangesNothing) {
  std::vector<uint32_t> argb(40 * 20, 0xFF336699);
  int32_t error = 0;
  const int32_t image = JkImageCreateFromARGB(argb.data(), 40, 20, 0, &error);
  ASSERT_NE(image, kJkInvalidHandle);
  const JkSurface* s = jkSurface_fromHandle(image);
  const std::vector<uint16_t> before(s->pixels.get(), s->pixels.get() + 40 * 20);
  JkGraphicsContext* g = JkGraphicsCreateContext(image);
  JkGraphicsSetColor(g, 0xFFFFFF);
  JkGraphicsDrawChars(g, reinterpret_cast<const uint16_t*>(u"Hi \u0416\u3042"), 5, 0, 0);
  EXPECT_EQ(std::vector<uint16_t>(s->pixels.get(), s->pixels.get() + 40 * 20), before);
  JkGraphicsDestroyContext(g);
  JkImageDestroy(image);
}

}  // namespace

}  // namespace font_test
