// Text measuring and line breaking over the real default font.
#include "toolkit/text_layout.h"

#include <string>

#include "toolkit/tests/toolkit_fixture.h"

namespace text_layout_test {

const uint16_t* units(const std::u16string& text) { return reinterpret_cast<const uint16_t*>(text.data()); }

class TextLayoutTest : public ToolkitFixture {
 protected:
  int32_t text(const std::u16string& chars) {
    return keepString(joeString_fromChars(units(chars), static_cast<int32_t>(chars.size())));
  }
  int32_t widthOf(const std::u16string& chars) const {
    return joeFont_getCharsWidth(font_, units(chars), static_cast<int32_t>(chars.size()));
  }
  // Set once the toolkit has started.
  int32_t font_ = 0;
  void SetUp() override {
    ToolkitFixture::SetUp();
    font_ = joeComponent_getDefaultFont();
  }
};

TEST_F(TextLayoutTest, LineLengths) {
  const int32_t wide = 1000;
  const int32_t ab = text(u"ab\ncd");
  // The line feed belongs to the first line.
  EXPECT_EQ(joeText_lineLength(font_, ab, 0, wide), 3);
  EXPECT_EQ(joeText_lineLength(font_, ab, 3, wide), 2);
  EXPECT_EQ(joeText_lineLength(font_, ab, 5, wide), -1);
  EXPECT_EQ(joeText_lineLength(font_, kJoeNoHandle, 0, wide), -1);

  const int32_t words = text(u"WWWW");
  const int32_t w = widthOf(u"W");
  ASSERT_GT(w, 1);
  struct Case {
    int32_t width;
    int32_t line;
    int32_t fit;  // joeText_fitLength with a second width of 0
  };
  const Case cases[] = {
      {w - 1, 1, 0},  // nothing fits: the line still takes one, fitting takes none
      {0, 1, 0},     {w, 1, 1}, {2 * w + 1, 2, 2}, {wide, 4, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(joeText_lineLength(font_, words, 0, c.width), c.line) << "width " << c.width;
    EXPECT_EQ(joeText_fitLength(font_, words, 0, c.width, 0), c.fit) << "width " << c.width;
  }
  // The second width serves when nothing fits the first.
  EXPECT_EQ(joeText_fitLength(font_, words, 1, 0, 2 * w), 2);
  EXPECT_EQ(joeText_fitLength(font_, words, 4, wide, wide), -1);

  EXPECT_TOOLKIT_ERROR(joeText_lineLength(font_, words, 5, wide), 3);
  EXPECT_TOOLKIT_ERROR(joeText_lineLength(font_, words, -1, wide), 3);
}

// Lines end at words: after the last space that fits, inside a word only
// when the word alone is wider than the line.
TEST_F(TextLayoutTest, LinesBreakAtSpaces) {
  const int32_t text = this->text(u"ab cd efgh\nij");
  struct Case {
    const char16_t* fits;  // the characters that fit the width
    int32_t start;
    int32_t line;  // joeText_lineLength
    int32_t fit;   // joeText_fitLength with a second width of 0
  };
  const Case cases[] = {
      {u"ab cd e", 0, 6, 6},       // back to the space before "efgh"
      {u"ab c", 0, 3, 3},          // back to the first space
      {u"ab", 0, 3, 3},            // the space just past the fit goes with the line
      {u"ab ", 0, 3, 3},           // the fit ends with the space
      {u"efg", 6, 3, 3},           // "efgh" alone is wider: broken inside
      {u"ab cd efgh", 0, 11, 11},  // the line feed ends the line
      {u"efgh\nij", 6, 5, 5},      // a feed before the width's end
      {u"i", 11, 1, 1},            // the last word, inside: no space in it
  };
  for (const Case& c : cases) {
    const std::u16string fits(c.fits);
    const std::string name =
        "\"" + std::string(fits.begin(), fits.end()) + "\" from " + std::to_string(c.start);
    EXPECT_EQ(joeText_lineLength(font_, text, c.start, widthOf(fits)), c.line) << name;
    EXPECT_EQ(joeText_fitLength(font_, text, c.start, widthOf(fits), 0), c.fit) << name;
  }
  // A block of the width of "ab cd e" holds "ab cd " and "efgh\n", then "ij".
  int32_t size[2];
  joeText_blockSize(font_, text, widthOf(u"ab cd e"), size);
  EXPECT_EQ(size[1], 3 * joeFont_getHeight(font_));
}

TEST_F(TextLayoutTest, Sizes) {
  const int32_t height = joeFont_getHeight(font_);
  const int32_t abc = text(u"abc");
  int32_t size[2];

  joeText_blockSize(font_, abc, -1, size);
  EXPECT_EQ(size[0], widthOf(u"abc"));
  EXPECT_EQ(size[1], height);
  joeText_size(font_, abc, size);
  EXPECT_EQ(size[0], widthOf(u"abc"));
  EXPECT_EQ(size[1], height);
  joeText_blockSize(font_, kJoeNoHandle, 50, size);
  EXPECT_EQ(size[0], 0);
  EXPECT_EQ(size[1], height);

  // Two lines; the wider one sets the width, never beyond the maximum.
  const int32_t two = text(u"ab\ncde");
  joeText_blockSize(font_, two, 1000, size);
  EXPECT_EQ(size[0], std::max(widthOf(u"ab\n"), widthOf(u"cde")));
  EXPECT_EQ(size[1], 2 * height);
  joeText_firstLineSize(font_, two, size);
  EXPECT_EQ(size[0], widthOf(u"ab\n"));
  // One character a line, each wider than the block.
  joeText_blockSize(font_, abc, 1, size);
  EXPECT_EQ(size[0], 1);
  EXPECT_EQ(size[1], 3 * height);
  joeText_blockSizeRange(font_, two, 3, 3, 1000, size);
  EXPECT_EQ(size[0], widthOf(u"cde"));
  EXPECT_EQ(size[1], height);
  EXPECT_EQ(joeText_substringWidth(font_, two, 3, 2), widthOf(u"cd"));
  EXPECT_TOOLKIT_ERROR(joeText_substringWidth(font_, two, 4, 3), 3);
  EXPECT_TOOLKIT_ERROR(joeText_blockSizeRange(font_, two, -1, 2, 10, size), 3);
}

TEST_F(TextLayoutTest, MaskedBlocks) {
  const int32_t height = joeFont_getHeight(font_);
  const int32_t star = widthOf(u"*");
  const int32_t ten = text(u"0123456789");
  struct Case {
    int32_t maxWidth;
    int32_t width;
    int32_t lines;
  };
  const Case cases[] = {
      {3 * star, 3 * star, 4}, {3 * star + star - 1, 3 * star, 4}, {0, star, 10},  // at least one a line
      {-1, 10 * star, 1},      {1000 * star, 1000 * star, 1},
  };
  int32_t size[2];
  for (const Case& c : cases) {
    joeText_maskedBlockSize(font_, ten, c.maxWidth, size);
    EXPECT_EQ(size[0], c.width) << "max width " << c.maxWidth;
    EXPECT_EQ(size[1], c.lines * height) << "max width " << c.maxWidth;
  }
  joeText_maskedBlockSize(font_, kJoeNoHandle, 100, size);
  EXPECT_EQ(size[0], 0);
  EXPECT_EQ(size[1], height);
}

}  // namespace text_layout_test
