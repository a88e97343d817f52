// The command menu: digits, select and the cancel soft key choose or
// close; without soft keys a close row comes first; while shown the menu
// holds the listener and draws its own repaint requests.
#include "toolkit/command_menu.h"

#include "toolkit/drawing.h"
#include "toolkit/event.h"
#include "toolkit/tests/list_fixture.h"

namespace command_menu_test {

// A toolkit event other than a repaint request: code and two words.
struct Posted {
  int32_t code, p0, p1, p2;
  bool operator==(const Posted&) const = default;
};

class CommandMenuTest : public ListFixture {
 protected:
  // Full screen is switched off after every test, so a test that took the soft keys away does not
  // leave the next one without them.
  void TearDown() override {
    kjava_gfx_setFullScreen(0);
    ListFixture::TearDown();
  }
  // Builds a menu of rows "Command A", "Command B" and so on (make(3) gives A to C) in black on
  // the 0xF8F8F8 the pixel checks look for; the events raised while filling it are thrown away so
  // each test sees only its own.
  static int32_t make(int32_t commands) {
    const int32_t menu = joeCommandMenu_create(kJoeOwnerCommandMenu);
    joeComponent_setForeground(menu, 0xFF000000);
    joeComponent_setBackground(menu, 0xFFF8F8F8);
    for (int32_t i = 0; i < commands; ++i) append(menu, {u"Command " + std::u16string(1, u'A' + i)});
    takeEvents();
    return menu;
  }
  // Shown on the screen and active, as the Display leaves it.
  void open(int32_t menu) {
    // Painting shows the menu; it then passes through the normal state before focus, and the
    // assertion checks that focus turned into the active state.
    paint(menu);
    joeComponent_setState(menu, kJoeStateNormal);
    joeComponent_setState(menu, kJoeStateFocused);
    ASSERT_EQ(joeComponent_getState(menu), kJoeStateActive);
  }
  static void noSoftKeys() {
    // Full screen takes the soft keys away; the screen context has to be refreshed before the
    // toolkit sees it, and its info word then reads 0.
    ASSERT_EQ(kjava_gfx_setFullScreen(1), 1);
    ASSERT_EQ(joeScreen_refreshContext(), 0);
    ASSERT_EQ(joeScreen_getInfoWord(), 0);
  }
  // Activation changes come from open and hide rather than from a choice, so they are dropped with
  // the repaints.
  static std::vector<Posted> takePosted() {
    std::vector<Posted> out;
    for (const auto& e : takeEvents()) {
      if (e.code == kJoeEventRepaint || e.code == kJoeEventActivated || e.code == kJoeEventDeactivated)
        continue;
      out.push_back({e.code, e.params[0], e.params[1], e.params[2]});
    }
    return out;
  }
  // Each row's text is read under a lock on its characters, which is released before the next row.
  static std::vector<std::u16string> rows(int32_t menu) {
    std::vector<std::u16string> out;
    for (int32_t i = 0; i < joeItemList_size(menu); ++i) {
      const int32_t text = joeItemList_getItemText(menu, i);
      const uint16_t* chars = joeString_lockChars(text);
      out.emplace_back(reinterpret_cast<const char16_t*>(chars), joeString_length(text));
      joeString_unlockChars(text);
    }
    return out;
  }
};

// Digits count rows from 1, so digit 2 chooses row index 1; choosing it again reports a 1 in the
// third word.
TEST_F(CommandMenuTest, WithSoftKeysDigitsChooseAndBackCloses) {
  const int32_t menu = make(3);
  startSoftkeyCalls();
  open(menu);
  const auto calls = takeSoftkeyCalls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "JkSoftkeySetLabel(Back, 4, 1)"), calls.end());
  EXPECT_EQ(joeCommandMenu_hasCloseRow(menu), 0);
  takeEvents();
  click(menu, 2);
  EXPECT_EQ(takePosted(), (std::vector<Posted>{{kJoeEventValueChanged, 1, 1, 0}}));
  click(menu, 2);
  EXPECT_EQ(takePosted(), (std::vector<Posted>{{kJoeEventValueChanged, 1, 1, 1}}))
      << "chosen again: was checked";
  // With soft keys shown the cancel key is soft key 1, labelled "Back"; soft key 2 is ignored.
  click(menu, kJoeKeySoft2);
  EXPECT_EQ(takePosted(), (std::vector<Posted>{})) << "soft key 2 is not the cancel key";
  click(menu, kJoeKeySoft1);
  EXPECT_EQ(takePosted(), (std::vector<Posted>{{kJoeEventClosed, 0, 0, 0}}));
  // Down twice and select chooses row 2, the same post a digit would give.
  click(menu, kJoeKeyDown);
  click(menu, kJoeKeyDown);
  click(menu, kJoeKeySelect);
  EXPECT_EQ(takePosted(), (std::vector<Posted>{{kJoeEventValueChanged, 2, 1, 0}}));
  joeCommandMenu_destroy(menu);
}

// Without soft keys the close row sits at index 0 and is selected; digit 1 names it and posts
// Closed. Reopened, digit 2 posts index 0, so the posted index counts commands only, the close row
// left out.
TEST_F(CommandMenuTest, WithoutSoftKeysTheCloseRowComesFirst) {
  noSoftKeys();
  const int32_t menu = make(3);
  open(menu);
  EXPECT_EQ(rows(menu),
            (std::vector<std::u16string>{u"<< Close >>", u"Command A", u"Command B", u"Command C"}));
  EXPECT_EQ(joeListBox_getSelected(menu), 0);
  takeEvents();
  click(menu, 1);
  EXPECT_EQ(takePosted(), (std::vector<Posted>{{kJoeEventClosed, 0, 0, 0}}));
  EXPECT_EQ(rows(menu).size(), 3u) << "the choice takes the close row away";
  joeComponent_hide(menu);
  open(menu);
  takeEvents();
  click(menu, 2);
  EXPECT_EQ(takePosted(), (std::vector<Posted>{{kJoeEventValueChanged, 0, 1, 0}}));
  joeComponent_hide(menu);
  EXPECT_EQ(rows(menu).size(), 3u);
  joeCommandMenu_destroy(menu);
}

// Digits name rows 1 to 10 only while the menu holds at most ten rows,
// the close row counted.
TEST_F(CommandMenuTest, DigitsNeedAtMostTenRows) {
  struct Case {
    int32_t commands;
    bool softkeys;
    int32_t digit;
    std::vector<Posted> want;
  };
  // Ten commands: digit 0 is the tenth row, index 9. Eleven: no digit works. Nine without soft
  // keys make ten rows with the close row, so digit 0 gives command 8; ten without soft keys make
  // eleven and nothing is posted. Digit 4 among three commands names no row.
  const Case cases[] = {
      {10, true, 0, {{kJoeEventValueChanged, 9, 1, 0}}},
      {11, true, 1, {}},
      {9, false, 0, {{kJoeEventValueChanged, 8, 1, 0}}},
      {10, false, 2, {}},
      {3, true, 4, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.commands << " commands, soft keys " << c.softkeys << ", digit "
                                    << c.digit);
    if (!c.softkeys) noSoftKeys();
    const int32_t menu = make(c.commands);
    open(menu);
    takeEvents();
    click(menu, c.digit);
    EXPECT_EQ(takePosted(), c.want);
    joeCommandMenu_destroy(menu);
    // Only some cases took the soft keys away, so each case puts them back before the next one.
    kjava_gfx_setFullScreen(0);
    ASSERT_EQ(joeScreen_refreshContext(), 0);
  }
}

// While shown, the menu's repaint requests are drawn at once and never
// reach the listener; other events do. Hidden, it gives the listener back.
TEST_F(CommandMenuTest, HoldsTheListenerWhileShown) {
  const int32_t menu = make(2);
  const int32_t other = makeItemList(0);
  open(menu);
  takeEvents();
  // Red paper under the menu: the near-white pixel can only come from the menu drawing itself
  // straight away.
  paper(0xFFF80000);
  joeComponent_requestRepaint(menu);
  EXPECT_EQ(takeEvents().size(), 0u);
  EXPECT_PIXEL(120, 200, 0xF8F8F8) << "drawn straight onto the screen";
  // A repaint request for another component and a non-repaint event for the menu both still reach
  // the listener.
  joeEvent_postCode(other, kJoeEventRepaint);
  joeEvent_postCode(menu, kJoeEventChanged);
  const auto passed = takeEvents();
  ASSERT_EQ(passed.size(), 2u);
  EXPECT_EQ(passed[0].component, other);
  EXPECT_EQ(passed[1].code, kJoeEventChanged);
  // Shown and hidden again, a hidden menu's repaint request posts nothing at all.
  joeComponent_hide(menu);
  joeComponent_show(menu, screenContext());
  joeComponent_hide(menu);
  takeEvents();
  joeComponent_requestRepaint(menu);
  EXPECT_EQ(takeEvents().size(), 0u) << "hidden: no request at all";
  joeComponent_show(menu, screenContext());
  takeEvents();
  joeComponent_hide(menu);
  // Once hidden, a repaint posted directly for the menu reaches the listener again.
  joeEvent_postCode(menu, kJoeEventRepaint);
  EXPECT_EQ(takeEvents().size(), 1u) << "given back";
  destroyItemList(other);
  joeCommandMenu_destroy(menu);
}

// While one menu holds the listener, showing a second one fails with error 5.
TEST_F(CommandMenuTest, ASecondTakeoverIsAnError) {
  const int32_t first = make(1);
  const int32_t second = make(1);
  open(first);
  EXPECT_TOOLKIT_ERROR(joeComponent_show(second, screenContext()), 5);
  joeCommandMenu_destroy(second);
  joeCommandMenu_destroy(first);
}

// Destroying a shown menu gives the listener back: the next menu shows.
TEST_F(CommandMenuTest, DestroyingAShownMenuGivesTheListenerBack) {
  const int32_t first = make(2);
  open(first);
  joeCommandMenu_destroy(first);
  const int32_t other = makeItemList(0);
  joeEvent_postCode(other, kJoeEventRepaint);
  EXPECT_EQ(takeEvents().size(), 1u);
  const int32_t second = make(2);
  open(second);
  EXPECT_EQ(joeComponent_isShown(second), 1);
  joeCommandMenu_destroy(second);
  destroyItemList(other);
}

// The title "Menu" centred over its underline, the rows numbered; a
// menu narrower than the title draws it from x 0.
TEST_F(CommandMenuTest, Pictures) {
  // The title is centred on the 240-pixel screen: a title 40 wide would start at x 100.
  const int32_t lineHeight = joeFont_getHeight(joeComponent_getDefaultFont());
  const int32_t titleWidth = joeFont_getCharsWidth(joeComponent_getDefaultFont(), units(u"Menu"), 4);
  const int32_t titleX = (240 - titleWidth) / 2;
  {
    const int32_t menu = make(4);
    open(menu);
    // The underline lies at y equal to the line height and runs from titleX to titleX + titleWidth
    // inclusive; the pixel just left of it is background.
    EXPECT_PIXEL(titleX, lineHeight, 0);
    EXPECT_PIXEL(titleX + titleWidth, lineHeight, 0);
    EXPECT_PIXEL(titleX - 1, lineHeight, 0xF8F8F8);
    shot("menu-softkeys");
    joeCommandMenu_destroy(menu);
  }
  {
    noSoftKeys();
    const int32_t menu = make(4);
    open(menu);
    shot("menu-close-row");
    joeCommandMenu_destroy(menu);
    kjava_gfx_setFullScreen(0);
    ASSERT_EQ(joeScreen_refreshContext(), 0);
  }
  {
    const int32_t menu = make(20);
    open(menu);
    // Nineteen downs reach the last of twenty rows, which makes the list scroll.
    for (int32_t i = 0; i < 19; ++i) click(menu, kJoeKeyDown);
    paint(menu);
    shot("menu-scrolled");
    joeCommandMenu_destroy(menu);
  }
  {
    const int32_t menu = make(1);
    // At half the title's width, centring would give a negative x, so the underline is expected to
    // start at x 0.
    joeComponent_setSize(menu, titleWidth / 2, 100);
    paper(0xFFF80000);
    open(menu);
    EXPECT_PIXEL(0, lineHeight, 0);
    joeCommandMenu_destroy(menu);
  }
}

}  // namespace command_menu_test
