// Titles: text and sizes, the underline's look and the drawing at every
// height.
#include "toolkit/title.h"

#include "toolkit/label.h"
#include "toolkit/string.h"
#include "toolkit/tests/widget_fixture.h"

namespace title_test {

using widget_test::kBlue;
using widget_test::kPaper;
using widget_test::kRed;

class TitleTest : public WidgetFixture {};

TEST_F(TitleTest, TextSetsTheSizes) {
  const int32_t t = joeTitle_create(0x55);
  EXPECT_EQ(joeComponent_getKind(t), kJoeKindTitle);
  EXPECT_EQ(joeComponent_getOwner(t), 0x55u);
  EXPECT_EQ(joeComponent_getState(t), kJoeStateDisabled);
  EXPECT_EQ(joeComponent_getBoxFlag(t), 1);
  int32_t insets[4];
  joeComponent_getMargins(t, insets);
  EXPECT_EQ(std::vector<int32_t>(insets, insets + 4), (std::vector<int32_t>{1, 1, 1, 2}));
  // No text: the insets and one line.
  EXPECT_EQ(joeTitle_getText(t), kJoeNoHandle);
  EXPECT_EQ(joeComponent_getPreferredWidth(t), 2);
  EXPECT_EQ(joeComponent_getPreferredHeight(t), lineHeight() + 3);

  const std::u16string settings = u"Settings";
  ASSERT_EQ(joeTitle_setText(t, units(settings), length(settings)), 0);
  EXPECT_EQ(joeString_length(joeTitle_getText(t)), 8);
  EXPECT_EQ(joeComponent_getPreferredWidth(t), width(settings) + 2);
  EXPECT_EQ(joeComponent_getMinimumWidth(t), width(settings) + 2);
  EXPECT_EQ(joeComponent_getMinimumHeight(t), lineHeight() + 3);

  // Null characters are an empty text, not none.
  ASSERT_EQ(joeTitle_setText(t, nullptr, 0), 0);
  ASSERT_NE(joeTitle_getText(t), kJoeNoHandle);
  EXPECT_EQ(joeString_length(joeTitle_getText(t)), 0);
  EXPECT_EQ(joeComponent_getPreferredWidth(t), 2);
  joeTitle_destroy(t);
}

TEST_F(TitleTest, ArgumentChecks) {
  const int32_t label = joeLabel_create(0);
  EXPECT_TOOLKIT_ERROR(joeTitle_getText(label), 4);
  EXPECT_TOOLKIT_ERROR(joeTitle_setHandler(kJoeTitleSlots, &widget_test::record), 3);
  EXPECT_TOOLKIT_ERROR(joeTitle_setHandler(-1, &widget_test::record), 3);
  EXPECT_TOOLKIT_ERROR(joeTitle_setHandler(0, nullptr), 3);
  EXPECT_TOOLKIT_ERROR(joeTitle_setLook(2, 1, 0xFF000000), 3);
  EXPECT_TOOLKIT_ERROR(joeTitle_setLook(1, 0, 0xFF000000), 3);
  EXPECT_TOOLKIT_ERROR(joeTitle_setLook(1, 4, 0xFF000000), 3);
  joeLabel_destroy(label);
}

// A title one pixel high is all underline: no background, no text.
TEST_F(TitleTest, OnePixelHighDrawsOnlyTheUnderline) {
  clear();
  const int32_t t = joeTitle_create(0);
  const std::u16string text = u"Hidden";
  joeTitle_setText(t, units(text), length(text));
  joeComponent_setBackground(t, kRed);
  place(t, 10, 40, 100, 1);
  paint(t);
  EXPECT_EQ(count(0, 39, 240, 3), (std::map<uint32_t, int32_t>{{kPaper & 0xFFFFFF, 620}, {0x000000, 100}}));
  EXPECT_PIXEL(10, 40, 0x000000);
  EXPECT_PIXEL(109, 40, 0x000000);
  EXPECT_PIXEL(110, 40, kPaper & 0xFFFFFF);
  // Two pixels high: the underline and one row of background.
  place(t, 10, 60, 100, 2);
  paint(t);
  EXPECT_EQ(count(10, 60, 100, 1), (std::map<uint32_t, int32_t>{{kRed & 0xFFFFFF, 100}}));
  EXPECT_EQ(count(10, 61, 100, 1), (std::map<uint32_t, int32_t>{{0x000000, 100}}));
  joeTitle_destroy(t);
}

// The underline's colour kind: fixed, foreground, background; a fixed
// colour with alpha 0 is not drawn.
TEST_F(TitleTest, UnderlineLook) {
  struct Case {
    int32_t kind;
    uint32_t colour;
    uint32_t underline;
  };
  const Case cases[] = {
      {1, kBlue, kBlue & 0xFFFFFF},
      {2, kBlue, kRed & 0xFFFFFF},
      {3, kBlue, 0x00F800},
      {1, 0x000000F8, kPaper & 0xFFFFFF},
  };
  const int32_t t = joeTitle_create(0);
  joeComponent_setForeground(t, kRed);
  joeComponent_setBackground(t, widget_test::kGreen);
  place(t, 0, 0, 50, 1);
  for (const Case& c : cases) {
    clear();
    joeTitle_setLook(1, c.kind, c.colour);
    paint(t);
    EXPECT_EQ(count(0, 0, 50, 1), (std::map<uint32_t, int32_t>{{c.underline, 50}})) << "kind " << c.kind;
  }
  joeTitle_destroy(t);
}

// The text sits on one line in the content, centred, above the underline
// and over the background.
TEST_F(TitleTest, TextCentredAboveTheUnderline) {
  clear();
  const int32_t t = joeTitle_create(0);
  const std::u16string text = u"Settings";
  joeTitle_setText(t, units(text), length(text));
  const int32_t h = lineHeight() + 3;
  place(t, 0, 100, 240, h);
  paint(t);
  // Content (1, 101, 238, 16): the text starts at 1 + (238 - w) / 2.
  const int32_t left = 1 + (238 - width(text)) / 2;
  const auto ink = columns(0, 101, 240, lineHeight(), 0x000000);
  EXPECT_GE(ink.first, left);
  EXPECT_LT(ink.second, left + width(text));
  EXPECT_LE(ink.first - left, 2);
  EXPECT_EQ(count(0, 100 + h - 1, 240, 1), (std::map<uint32_t, int32_t>{{0x000000, 240}}));
  EXPECT_EQ(count(0, 100, 240, 1), (std::map<uint32_t, int32_t>{{widget_test::kWhite, 240}}));
  joeTitle_destroy(t);
}

}  // namespace title_test
