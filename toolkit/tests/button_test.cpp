// Buttons: press and release events with and without the DoJa option,
// direction keys while held, content changes and sizes, the look checks,
// and the drawing of each look.
#include "toolkit/button.h"

#include "toolkit/alert.h"
#include "toolkit/container.h"
#include "toolkit/tests/widget_fixture.h"
#include "vm/services/memory/handle_table.h"

namespace button_test {

using toolkit_test::Message;
using widget_test::kPaper;
using widget_test::kRed;
using widget_test::kWhite;

constexpr uint32_t kLight = 0xC0C0C0;
constexpr uint32_t kShadow = 0x808080;

class ButtonTest : public WidgetFixture {
 protected:
  int32_t button(const std::u16string& text) {
    const int32_t b = joeButton_create(0x31);
    if (!text.empty()) joeButton_setText(b, units(text), length(text));
    return b;
  }
  // The events posted since the last call, as (p1, p2).
  static std::vector<std::pair<int32_t, int32_t>> posted() {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const auto& e : takeEvents()) {
      if (e.code == kJoeEventRepaint) continue;
      EXPECT_EQ(e.code, kJoeEventValueChanged);
      EXPECT_EQ(e.kind, kJoeKindButton);
      out.push_back({e.params[0], e.params[1]});
    }
    return out;
  }
};

using Posts = std::vector<std::pair<int32_t, int32_t>>;

// Focused, the button is active at once; select down and up post (1, 0)
// and (0, 1); a second press, or a release with nothing pressed, posts
// nothing.
TEST_F(ButtonTest, PressAndRelease) {
  const int32_t b = button(u"OK");
  EXPECT_EQ(joeComponent_getKind(b), kJoeKindButton);
  EXPECT_EQ(joeComponent_getActivateOnFocus(b), 1);
  joeComponent_setState(b, kJoeStateFocused);
  EXPECT_EQ(joeComponent_getState(b), kJoeStateActive);
  EXPECT_EQ(joeButton_isDoja(), 0);
  key(b, kJoeKeyPressed, kJoeKeySelect);
  EXPECT_EQ(joeButton_getPressed(b), 1);
  key(b, kJoeKeyPressed, kJoeKeySelect);
  key(b, kJoeKeyClicked, kJoeKeySelect);
  EXPECT_EQ(posted(), (Posts{{1, 0}}));
  key(b, kJoeKeyReleased, kJoeKeySelect);
  EXPECT_EQ(joeButton_getPressed(b), 0);
  key(b, kJoeKeyReleased, kJoeKeySelect);
  EXPECT_EQ(posted(), (Posts{{0, 1}}));
  EXPECT_TOOLKIT_ERROR(joeButton_setPressed(b, 2), 3);
  joeButton_destroy(b);
}

// Direction keys, repeated or clicked, are taken only while select holds
// the button down.
TEST_F(ButtonTest, DirectionKeysOnlyWhileHeld) {
  const int32_t b = button(u"OK");
  joeComponent_setState(b, kJoeStateFocused);
  struct Case {
    int32_t type, code, free, held;
  };
  const Case cases[] = {
      {kJoeKeyClicked, kJoeKeyLeft, 0, 1}, {kJoeKeyRepeated, kJoeKeyDown, 0, 1},
      {kJoeKeyClicked, kJoeKeyUp, 0, 1},   {kJoeKeyRepeated, kJoeKeyRight, 0, 1},
      {kJoeKeyPressed, kJoeKeyLeft, 0, 0}, {kJoeKeyReleased, kJoeKeyUp, 0, 0},
      {kJoeKeyClicked, kJoeKey0, 0, 0},    {kJoeKeyClicked, kJoeKeySoft1, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(key(b, c.type, c.code), c.free) << c.type << " " << c.code;
  key(b, kJoeKeyPressed, kJoeKeySelect);
  for (const Case& c : cases) EXPECT_EQ(key(b, c.type, c.code), c.held) << c.type << " " << c.code << " held";
  key(b, kJoeKeyReleased, kJoeKeySelect);
  EXPECT_EQ(key(b, kJoeKeyClicked, kJoeKeyLeft), 0);
  joeButton_destroy(b);
}

// Started with "style_doja", a release with nothing pressed posts (0, 0).
TEST_F(ButtonTest, DojaReleaseWithoutPress) {
  joeModules_finAll();
  const char* const options[] = {"other", "style_doja"};
  ASSERT_EQ(joeModules_initAll(2, options, &joeServiceTable_vm), 0);
  joeEvent_setListener(&toolkit_test::recordEvent);
  EXPECT_EQ(joeButton_isDoja(), 1);
  const int32_t b = button(u"OK");
  joeComponent_setState(b, kJoeStateFocused);
  key(b, kJoeKeyReleased, kJoeKeySelect);
  key(b, kJoeKeyPressed, kJoeKeySelect);
  key(b, kJoeKeyReleased, kJoeKeySelect);
  EXPECT_EQ(posted(), (Posts{{0, 0}, {1, 0}, {0, 1}}));
  joeButton_destroy(b);
}

// Content of another type is cleared through its own setter first: the
// text string is freed and the image's message sees -1 as the old
// content.
TEST_F(ButtonTest, ContentChangesAndSizes) {
  // Images and surfaces measure by their size.
  const int32_t picture = image(20, 10);
  const int32_t off = surface(30, 8);
  const int32_t c = joeButton_create(0);
  joeButton_setImage(c, picture);
  EXPECT_EQ(joeComponent_getPreferredWidth(c), 25);
  EXPECT_EQ(joeComponent_getPreferredHeight(c), 15);
  EXPECT_EQ(joeComponent_getPreferredHeightFor(c, 10), 15);
  joeButton_setOffScreen(c, off);
  EXPECT_EQ(joeComponent_getPreferredWidth(c), 35);
  EXPECT_EQ(joeComponent_getPreferredHeight(c), 13);
  joeButton_destroy(c);

  const int32_t b = joeButton_create(0);
  EXPECT_EQ(joeComponent_getMinimumWidth(b), width(u"W") + 5);
  EXPECT_EQ(joeComponent_getMinimumHeight(b), lineHeight() + 5);
  EXPECT_EQ(joeComponent_getPreferredWidth(b), width(u"W") + 5);
  const std::u16string ms = u"MMMMMMMMMM";
  joeButton_setText(b, units(ms), length(ms));
  const int32_t text = joeButton_getText(b);
  ASSERT_NE(text, kJoeNoHandle);
  const int32_t m = width(u"M");
  EXPECT_EQ(joeComponent_getPreferredWidth(b), 10 * m + 5);
  EXPECT_EQ(joeComponent_getPreferredHeight(b), lineHeight() + 5);
  // Five and a half "M" inside: five a line.
  EXPECT_EQ(joeComponent_getPreferredHeightFor(b, 5 * m + m / 2 + 5), 2 * lineHeight() + 5);
  joeComponent_setBoxFlag(b, 1);
  EXPECT_EQ(joeComponent_getPreferredHeightFor(b, 5 * m + m / 2 + 5), lineHeight() + 5);

  const int32_t contentCodes[] = {kJoeMsgTextChanged, kJoeMsgButtonImage, kJoeMsgButtonOffScreen};
  for (const int32_t code : contentCodes) joeButton_setHandler(code, &widget_test::record);
  joeButton_setImage(b, picture);
  EXPECT_EQ(vsMemory_handleArray(static_cast<VmWord>(text)), 0u) << "the text's string is freed";
  EXPECT_EQ(joeButton_getText(b), kJoeNoHandle);
  EXPECT_EQ(joeButton_getImage(b), picture);
  EXPECT_EQ(joeButton_getContentType(b), kJoeButtonImage);
  joeButton_setOffScreen(b, off);
  EXPECT_EQ(joeButton_getImage(b), kJoeNoHandle);
  EXPECT_EQ(joeButton_getOffScreen(b), off);
  joeButton_setText(b, nullptr, 0);
  EXPECT_EQ(takeSeen(), (std::vector<Message>{{b, kJoeMsgTextChanged, {-1, text, 0, 0}},
                                              {b, kJoeMsgButtonImage, {picture, -1, 0, 0}},
                                              {b, kJoeMsgButtonImage, {-1, picture, 0, 0}},
                                              {b, kJoeMsgButtonOffScreen, {off, -1, 0, 0}},
                                              {b, kJoeMsgButtonOffScreen, {-1, off, 0, 0}},
                                              {b, kJoeMsgTextChanged, {-1, -1, 0, 0}}}));
  joeButton_destroy(b);
}

TEST_F(ButtonTest, LookAndSetterChecks) {
  // Entries 1-4 in the focused looks, 5-7 in the normal and focused ones,
  // 8-10 in the pressed one alone.
  joeButton_setLook(0x10801, 0, 2);
  joeButton_setLook(0x10002, 4, 0);
  joeButton_setLook(0x803, 3, 0);
  joeButton_setLook(0xA05, 1, 0xFF00F800);
  joeButton_setLook(0x10008, 2, 0);
  joeButton_setLook(0x1000A, 3, 0);
  struct Case {
    uint32_t selector, kind, value;
  };
  const Case refused[] = {
      {0x201, 0, 1},   {0x801, 0, 0},   {0x801, 0, 4}, {0x10002, 3, 0}, {0x803, 0, 0},
      {0x804, 4, 0},   {0x10005, 1, 0}, {0x205, 4, 0}, {0x10808, 1, 0}, {0x808, 1, 0},
      {0x1000B, 1, 0}, {0x10000, 1, 0}, {0x3, 1, 0},   {0x1803, 1, 0},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(testing::Message() << "selector 0x" << std::hex << c.selector);
    EXPECT_TOOLKIT_ERROR(joeButton_setLook(c.selector, c.kind, c.value), 3);
  }
  EXPECT_TOOLKIT_ERROR(joeButton_setHandler(kJoeButtonSlots, &widget_test::record), 3);
  EXPECT_TOOLKIT_ERROR(joeButton_setActiveKeyHandler(nullptr), 3);
  EXPECT_TOOLKIT_ERROR(joeButton_setPointerHandler(nullptr), 3);
}

// Inside a container the focused look shows only while the container is
// active.
TEST_F(ButtonTest, FocusedLookFollowsTheParent) {
  const int32_t parent = joeAlert_create(0);
  const int32_t b = button(u"OK");
  ASSERT_EQ(joeContainer_insert(parent, 0, b), 0);
  place(b, 10, 10, 60, 24);
  joeComponent_setState(b, kJoeStateFocused);
  // The frame's top left corner: content (12, 12).
  for (const int32_t state : {kJoeStateNormal, kJoeStateActive}) {
    clear();
    joeComponent_setState(parent, state);
    paint(b);
    EXPECT_PIXEL(12, 12, state == kJoeStateActive ? 0x000000 : kWhite);
  }
  joeComponent_hide(b);
  joeButton_destroy(b);
  joeAlert_destroy(parent);
}

// Normal, focused, pressed, disabled, an image, and a button 3 pixels
// wide with bevels alone.
TEST_F(ButtonTest, Drawing) {
  clear();
  std::vector<int32_t> buttons;
  const auto make = [&](const std::u16string& text, int32_t x, int32_t y, int32_t w, int32_t state) {
    const int32_t b = button(text);
    place(b, x, y, w, 24);
    joeComponent_setState(b, state);
    buttons.push_back(b);
    return b;
  };
  make(u"Normal", 4, 4, 70, kJoeStateNormal);
  make(u"Focused", 84, 4, 70, kJoeStateFocused);
  joeButton_setPressedSilent(make(u"Pressed", 164, 4, 70, kJoeStateFocused), 1);
  make(u"Disabled", 4, 34, 70, kJoeStateDisabled);
  joeButton_setImage(make(u"", 84, 34, 70, kJoeStateNormal), image(16, 16));
  joeComponent_setBackground(make(u"Thin", 164, 34, 3, kJoeStateNormal), kRed);
  for (const int32_t b : buttons) paint(b);

  // Normal (4, 4, 70, 24): light top and left, dark bottom and right,
  // the shadow inside them, the face from (5, 5) 67 by 21.
  EXPECT_EQ(count(4, 4, 69, 1), (std::map<uint32_t, int32_t>{{kLight, 69}}));
  EXPECT_EQ(count(4, 5, 1, 22), (std::map<uint32_t, int32_t>{{kLight, 22}}));
  EXPECT_EQ(count(4, 27, 70, 1), (std::map<uint32_t, int32_t>{{0x000000, 70}}));
  EXPECT_EQ(count(73, 4, 1, 24), (std::map<uint32_t, int32_t>{{0x000000, 24}}));
  EXPECT_EQ(count(5, 26, 68, 1), (std::map<uint32_t, int32_t>{{kShadow, 68}}));
  EXPECT_EQ(count(72, 5, 1, 21), (std::map<uint32_t, int32_t>{{kShadow, 21}}));
  EXPECT_EQ(count(5, 5, 3, 21), (std::map<uint32_t, int32_t>{{kWhite, 63}}));
  // Pressed (164, 4): the bevels turned round, the shadow top and left,
  // the face and content one pixel down and right.
  EXPECT_EQ(count(164, 4, 69, 1), (std::map<uint32_t, int32_t>{{0x000000, 69}}));
  EXPECT_PIXEL(233, 4, kLight);
  EXPECT_EQ(count(165, 5, 68, 1), (std::map<uint32_t, int32_t>{{kShadow, 68}}));
  EXPECT_EQ(count(165, 6, 1, 21), (std::map<uint32_t, int32_t>{{kShadow, 21}}));
  EXPECT_PIXEL(166, 26, kWhite);
  // Focused (84, 4): a dotted frame around the content (86, 6, 65, 19).
  const auto frame = count(86, 6, 64, 1);
  EXPECT_GT(frame.at(0x000000), 20);
  EXPECT_GT(frame.at(kWhite), 20);
  // Disabled: no black inside the bevels, the text light grey.
  const auto disabled = count(6, 36, 65, 19);
  EXPECT_EQ(disabled.count(0x000000), 0u);
  EXPECT_EQ(disabled.size(), 2u);
  // The image centred in the content (86, 36, 65, 19): (110, 37).
  EXPECT_PIXEL(110, 37, widget_test::kBlue & 0xFFFFFF);
  EXPECT_PIXEL(111, 38, kRed & 0xFFFFFF);
  EXPECT_PIXEL(109, 37, kWhite);
  // Three wide: the bevels only, no face (red) between them.
  EXPECT_EQ(count(164, 34, 2, 1), (std::map<uint32_t, int32_t>{{kLight, 2}}));
  EXPECT_EQ(count(166, 34, 1, 24), (std::map<uint32_t, int32_t>{{0x000000, 24}}));
  EXPECT_EQ(count(165, 35, 1, 22), (std::map<uint32_t, int32_t>{{kPaper & 0xFFFFFF, 22}}));
  shot("button-looks");
  for (const int32_t b : buttons) {
    joeComponent_hide(b);
    joeButton_destroy(b);
  }
}

}  // namespace button_test
