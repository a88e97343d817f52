// Labels: sizes wrapped and on one line, the height for a width, and the
// drawing in both input modes, with a title above them.
#include "toolkit/label.h"

#include <algorithm>

#include "toolkit/string.h"
#include "toolkit/tests/widget_fixture.h"
#include "toolkit/title.h"

namespace label_test {

class LabelTest : public WidgetFixture {
 protected:
  int32_t label(const std::u16string& text, int32_t oneLine = 0) {
    const int32_t l = joeLabel_create(0);
    joeComponent_setBoxFlag(l, oneLine);
    joeLabel_setText(l, units(text), length(text));
    return l;
  }
};

TEST_F(LabelTest, NullIsAnEmptyTextOneWWide) {
  const int32_t l = joeLabel_create(0x9);
  EXPECT_EQ(joeComponent_getKind(l), kJoeKindLabel);
  EXPECT_EQ(joeComponent_getState(l), kJoeStateDisabled);
  ASSERT_EQ(joeLabel_setText(l, nullptr, 0), 0);
  ASSERT_NE(joeLabel_getText(l), kJoeNoHandle);
  EXPECT_EQ(joeString_length(joeLabel_getText(l)), 0);
  EXPECT_EQ(joeComponent_getMinimumWidth(l), width(u"W"));
  EXPECT_EQ(joeComponent_getMinimumHeight(l), lineHeight());
  EXPECT_EQ(joeComponent_getPreferredWidth(l), 0);
  EXPECT_EQ(joeComponent_getPreferredHeight(l), lineHeight());
  EXPECT_TOOLKIT_ERROR(joeLabel_setHandler(kJoeLabelSlots, &widget_test::record), 3);
  joeLabel_destroy(l);
}

// Widths in "M"s (m pixels): ten of them, with insets of 3 and 4 across
// and 1 and 2 down.
TEST_F(LabelTest, HeightForAWidthWrapsInsideTheInsets) {
  const int32_t m = width(u"M"), line = lineHeight();
  ASSERT_GT(m, 1);
  const std::u16string ms = u"MMMMMMMMMM";
  const int32_t l = joeLabel_create(0);
  joeComponent_setMargins(l, 1, 3, 4, 2);
  joeLabel_setText(l, units(ms), length(ms));
  EXPECT_EQ(joeComponent_getPreferredWidth(l), 10 * m + 7);
  EXPECT_EQ(joeComponent_getPreferredHeight(l), line + 3);
  struct Case {
    int32_t width;
    int32_t lines;
  };
  const Case cases[] = {
      {20 * m, 1},             // wider than preferred: the stored height
      {10 * m + 7, 1},         // exactly preferred
      {10 * m + 6, 2},         // nine and one
      {5 * m + 7 + m / 2, 2},  // five a line
      {5 * m + 7, 2},          // exactly five a line
      {7, 10},                 // nothing inside: one character a line
      {0, 10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(joeComponent_getPreferredHeightFor(l, c.width), c.lines * line + 3) << "width " << c.width;
  }
  // A text broken only by its line feed.
  const std::u16string two = u"MMM\nMMMMM";
  joeLabel_setText(l, units(two), length(two));
  EXPECT_EQ(joeComponent_getPreferredWidth(l), std::max(width(u"MMM\n"), 5 * m) + 7);
  EXPECT_EQ(joeComponent_getPreferredHeight(l), 2 * line + 3);
  joeLabel_destroy(l);
}

TEST_F(LabelTest, OneLineReportsItsOneLineSize) {
  const std::u16string text = u"MMM\nMMMMM";
  const int32_t l = label(text, 1);
  EXPECT_EQ(joeComponent_getPreferredWidth(l), width(text));
  EXPECT_EQ(joeComponent_getPreferredHeight(l), lineHeight());
  EXPECT_EQ(joeComponent_getPreferredHeightFor(l, 20), lineHeight());
  joeLabel_destroy(l);
}

// A title and three labels: wrapped to the item, on one line (cut by its
// bounds), and right-aligned in pointer input mode.
TEST_F(LabelTest, Drawing) {
  clear();
  const std::u16string caption = u"Labels wrap to the width of the item";
  const int32_t title = joeTitle_create(0);
  const std::u16string screen = u"Screen title";
  joeTitle_setText(title, units(screen), length(screen));
  place(title, 0, 0, 240, 19);
  const int32_t wrapped = label(caption);
  joeComponent_setHAlign(wrapped, kJoeAlignLeft);
  place(wrapped, 0, 24, 100, joeComponent_getPreferredHeightFor(wrapped, 100));
  const int32_t oneLine = label(caption, 1);
  joeComponent_setHAlign(oneLine, kJoeAlignLeft);
  place(oneLine, 0, 100, 100, 16);
  const int32_t right = label(u"Right\naligned lines");
  place(right, 110, 24, 130, 32);
  for (const int32_t h : {title, wrapped, oneLine}) paint(h);
  joeComponent_setInputMode(1);
  paint(right);
  joeComponent_setInputMode(0);

  // The wrapped label is as high as its lines, ink in each.
  const int32_t lines = joeComponent_getHeight(wrapped) / 16;
  EXPECT_GE(lines, 3);
  for (int32_t i = 0; i < lines; ++i) EXPECT_NE(columns(0, 24 + 16 * i, 100, 16, 0x000000).first, -1) << i;
  // One line, cut at the label's right edge, nothing past it.
  EXPECT_GE(columns(0, 100, 100, 16, 0x000000).second, 95);
  EXPECT_EQ(columns(100, 100, 140, 16, 0x000000).first, -1);
  EXPECT_EQ(columns(0, 116, 240, 20, 0x000000).first, -1);
  // Pointer input mode: both lines end at the right edge.
  EXPECT_GE(columns(110, 40, 130, 16, 0x000000).second, 236);
  const int32_t start = 240 - width(u"aligned lines");
  EXPECT_GE(columns(110, 40, 130, 16, 0x000000).first, start);
  EXPECT_LE(columns(110, 40, 130, 16, 0x000000).first, start + 2);
  shot("label-title");
  for (const int32_t h : {title, wrapped, oneLine, right}) joeComponent_hide(h);
  joeTitle_destroy(title);
  for (const int32_t h : {wrapped, oneLine, right}) joeLabel_destroy(h);
}

}  // namespace label_test
