// Text boxes: sizes, the messages they refuse, scrolling, and the field's
// look in every state group, masked, right to left and in "style_doja".
#include "toolkit/text_box.h"

#include <string>

#include "toolkit/drawing.h"
#include "toolkit/service.h"
#include "toolkit/tests/toolkit_fixture.h"

namespace text_box_test {

const uint16_t* units(const char16_t* s) { return reinterpret_cast<const uint16_t*>(s); }
int32_t len(const char16_t* s) { return static_cast<int32_t>(std::char_traits<char16_t>::length(s)); }

constexpr char16_t kThreeLines[] = u"First line\nSecond\nThird";

class TextBoxTest : public ToolkitFixture {
 protected:
  void TearDown() override {
    for (const int32_t h : boxes_) joeTextBox_destroy(h);
    joeComponent_setInputMode(0);
    ToolkitFixture::TearDown();
  }
  int32_t box(int32_t x, int32_t y, int32_t w, int32_t h, const char16_t* text) {
    const int32_t b = joeTextBox_create(0);
    EXPECT_NE(b, kJoeNoHandle);
    boxes_.push_back(b);
    joeComponent_setLocation(b, x, y);
    joeComponent_setSize(b, w, h);
    EXPECT_EQ(joeText_setContent(b, units(text), len(text)), 0);
    return b;
  }
  // Starts the toolkit again with the options.
  static void restart(const char* option) {
    joeModules_finAll();
    const char* const options[] = {option};
    ASSERT_EQ(joeModules_initAll(1, options, &joeServiceTable_vm), 0);
    joeEvent_setListener(&toolkit_test::recordEvent);
  }
  int32_t fontHeight() { return joeFont_getHeight(joeComponent_getDefaultFont()); }
  void clearScreen() {
    const int32_t all[4] = {0, 0, 240, 274};
    joeGraphics_setColor(screenContext(), 0xFFFFFFFF);
    joeVideo_lock();
    joeDraw_fillRect(screenContext(), all);
    joeVideo_unlock();
  }
  std::vector<int32_t> boxes_;
};

TEST_F(TextBoxTest, SizesFollowFontContentAndWidth) {
  const int32_t b = box(0, 0, 100, 40, u"ab");
  const uint16_t w = 'W';
  const int32_t font = joeComponent_getDefaultFont();
  // Margins: inset 1 + 3 left and top, 1 + 2 right and bottom.
  EXPECT_EQ(joeComponent_getMinimumWidth(b), joeFont_getCharsWidth(font, &w, 1) + 7);
  EXPECT_EQ(joeComponent_getMinimumHeight(b), fontHeight() + 7);
  EXPECT_EQ(joeComponent_getPreferredWidth(b), 240) << "a short text still prefers the screen's width";
  EXPECT_EQ(joeComponent_getPreferredHeight(b), fontHeight() + 7);
  ASSERT_EQ(joeText_setContent(b, units(kThreeLines), len(kThreeLines)), 0);
  EXPECT_EQ(joeComponent_getPreferredHeight(b), 3 * fontHeight() + 7);
  // A long line broken at a narrow width, once the box flag is off.
  const std::u16string longLine(80, u'm');
  ASSERT_EQ(joeText_setContent(b, units(longLine.c_str()), 80), 0);
  EXPECT_GT(joeComponent_getPreferredWidth(b), 240);
  EXPECT_EQ(joeTextBox_getBoxFlag(b), 1);
  EXPECT_EQ(joeComponent_getPreferredHeightFor(b, 100), fontHeight() + 7);
  joeTextBox_setBoxFlag(b, 0);
  EXPECT_GT(joeComponent_getPreferredHeightFor(b, 100), 2 * fontHeight() + 7);
  EXPECT_EQ(joeTextBox_linesHeight(b, 4), 4 * fontHeight() + 7);
}

TEST_F(TextBoxTest, RefusedMessagesEndTheVm) {
  const int32_t b = box(0, 0, 100, 40, u"ab");
  EXPECT_TOOLKIT_ERROR(joeTextBox_request42(b, 1, 0), -1);
  EXPECT_TOOLKIT_ERROR(joeTextBox_request42(b, 1, 1), 3);
  EXPECT_TOOLKIT_ERROR(joeTextBox_setHandler(kJoeTextBoxSlots, &joeTextBox_defaultHandler), 3);
  EXPECT_TOOLKIT_ERROR(joeTextBox_setHandler(14, nullptr), 3);
}

TEST_F(TextBoxTest, ScrollingStaysWithinTheContent) {
  const int32_t b = box(0, 0, 240, fontHeight() + 7, kThreeLines);
  paint(b);
  takeEvents();
  EXPECT_EQ(joeTextBox_scroll(b, -5), 0);
  EXPECT_TRUE(takeEvents().empty()) << "scrolling up at 0 asks for no repaint";
  EXPECT_EQ(joeTextBox_scroll(b, 1000), 1);
  EXPECT_EQ(joeTextBox_getScroll(b), 2 * fontHeight());
  EXPECT_EQ(takeEvents().size(), 1u);
  EXPECT_EQ(joeTextBox_scroll(b, 1), 0);
  EXPECT_EQ(joeTextBox_scroll(b, -fontHeight()), 1);
  EXPECT_EQ(joeTextBox_getScroll(b), fontHeight());
}

// Three-line boxes in states 0 to 3 and masked, in two columns.
TEST_F(TextBoxTest, LooksByState) {
  clearScreen();
  const int32_t height = 3 * fontHeight() + 7;
  std::vector<int32_t> shown;
  for (int32_t state = 0; state <= 4; ++state) {
    const int32_t b = box(4 + state / 3 * 118, 4 + state % 3 * (height + 4), 110, height, kThreeLines);
    if (state == 4) {
      joeText_setPassword(b, 1);
    } else {
      joeText_setEditable(b, 0);
      joeComponent_setState(b, state);
    }
    paint(b);
    shown.push_back(b);
  }
  // The frame of the first box by hand: (x0, y0) = (5, 5), (x1, y1) =
  // (5 + 110 - 3, 5 + height - 3); state 0 has no outer frame.
  const int32_t x1 = 112, y1 = 2 + height;
  EXPECT_PIXEL(5, 5, 0x808080);
  EXPECT_PIXEL(6, 6, 0x000000);
  EXPECT_PIXEL(x1, y1, 0xC0C0C0);
  EXPECT_PIXEL(4, 4, 0xF8F8F8) << "state 0 draws no outer frame";
  EXPECT_PIXEL(7, 7, 0xF8F8F8) << "the white fill";
  // States 2 and 3 draw the outer frame in black.
  const int32_t top2 = 4 + 2 * (height + 4);
  EXPECT_PIXEL(4, top2, 0x000000);
  EXPECT_PIXEL(113, top2 + height - 1, 0x000000);
  shot("text_box-states");
}

TEST_F(TextBoxTest, DisabledTextIsLightGrey) {
  clearScreen();
  const int32_t b = box(0, 0, 120, fontHeight() + 7, u"MMM");
  joeComponent_setForeground(b, 0xFF0000FF);
  joeComponent_setState(b, kJoeStateDisabled);
  paint(b);
  // The ink is light grey (as the screen keeps 0xFFDFDFDF), never the
  // foreground.
  int32_t grey = 0, blue = 0;
  for (int32_t y = 4; y < 4 + fontHeight(); ++y) {
    for (int32_t x = 4; x < 117; ++x) {
      grey += pixel(x, y) == 0xD8D8D8 ? 1 : 0;
      blue += pixel(x, y) == 0x0000F8 ? 1 : 0;
    }
  }
  EXPECT_GT(grey, 0);
  EXPECT_EQ(blue, 0);
}

TEST_F(TextBoxTest, PointerModeDrawsFromTheRight) {
  clearScreen();
  joeComponent_setInputMode(1);
  const int32_t height = 3 * fontHeight() + 7;
  const int32_t plain = box(4, 4, 200, height, kThreeLines);
  const int32_t masked = box(4, 8 + height, 200, height, kThreeLines);
  joeText_setPassword(masked, 1);
  paint(plain);
  paint(masked);
  shot("text_box-right");
}

TEST_F(TextBoxTest, DojaStyleInvertsTheFocusedField) {
  restart("style_doja");
  clearScreen();
  const int32_t height = 3 * fontHeight() + 7;
  const int32_t normal = box(4, 4, 200, height, kThreeLines);
  const int32_t focused = box(4, 8 + height, 200, height, kThreeLines);
  joeText_setEditable(focused, 0);
  joeComponent_setState(focused, kJoeStateFocused);
  paint(normal);
  paint(focused);
  // No inset: the edges start at the box's corner, and the focused fill is
  // the foreground colour.
  EXPECT_PIXEL(4, 4, 0x808080);
  EXPECT_PIXEL(4, 8 + height, 0x808080);
  EXPECT_PIXEL(2 + 4 + 2, 8 + height + height - 3, 0x000000);
  shot("text_box-doja");
}

}  // namespace text_box_test
