// Alerts: the stack of ticker and title, scrolling with its mask, the
// picture, the title's removal, the type, moving, the children's events,
// destruction with children that outlive the alert, and the drawing at
// the top and at the end.
#include "toolkit/alert.h"

#include <cstdio>

#include "toolkit/container.h"
#include "toolkit/gauge.h"
#include "toolkit/string.h"
#include "toolkit/tests/widget_fixture.h"
#include "toolkit/text_layout.h"
#include "toolkit/ticker.h"
#include "toolkit/title.h"

namespace alert_test {

using toolkit_test::Message;

int32_t refuse(const JoeMessage*) { return 1; }

class AlertTest : public WidgetFixture {
 protected:
  // An alert over the whole screen, 240 x 274.
  static int32_t alert() {
    const int32_t a = joeAlert_create(0x44);
    place(a, 0, 0, joeScreen_getWidth(), joeScreen_getHeight());
    return a;
  }
  int32_t ticker(const std::u16string& text) {
    const int32_t t = joeTicker_create(0);
    joeTicker_setText(t, units(text), length(text));
    return t;
  }
  void title(int32_t a, const std::u16string& text) {
    ASSERT_EQ(joeAlert_setTitle(a, units(text), length(text)), 0);
  }
  void message(int32_t a, const std::u16string& text) {
    ASSERT_EQ(joeAlert_setMessage(a, units(text), length(text)), 0);
  }
  // Thirty lines of text, 480 pixels high.
  static std::u16string lines(int32_t count) {
    std::u16string out;
    for (int32_t i = 1; i <= count; ++i) {
      for (const char c : "Line " + std::to_string(i)) out.push_back(static_cast<char16_t>(c));
      if (i < count) out.push_back(u'\n');
    }
    return out;
  }
  static int32_t messageY(int32_t a) {
    int32_t at[2];
    joeAlert_getMessageLocation(a, at);
    return at[1];
  }
  static std::vector<int32_t> children(int32_t a) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < joeContainer_count(a); ++i) out.push_back(joeContainer_childAt(a, i));
    return out;
  }
  // Paints the alert and answers the scroll mask it posted.
  int32_t paintMask(int32_t a) {
    startSoftkeyCalls();
    paint(a);
    const std::vector<std::string> calls = takeSoftkeyCalls();
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls.at(0), "JkSoftkeyPostOp4(0)");
    int32_t mask = -1;
    EXPECT_EQ(std::sscanf(calls.at(1).c_str(), "JkSoftkeyPostOp2(%d)", &mask), 1) << calls.at(1);
    return mask;
  }
};

TEST_F(AlertTest, TickerAboveTitleWhateverTheOrder) {
  for (const bool tickerFirst : {true, false}) {
    const int32_t a = alert();
    const int32_t t = ticker(u"News");
    if (tickerFirst) joeAlert_setTicker(a, t);
    title(a, u"Title");
    if (!tickerFirst) joeAlert_setTicker(a, t);
    const int32_t ti = joeAlert_getTitle(a);
    EXPECT_EQ(children(a), (std::vector<int32_t>{t, ti})) << tickerFirst;
    EXPECT_EQ(joeComponent_getY(t), 0);
    EXPECT_EQ(joeComponent_getHeight(t), 20);
    EXPECT_EQ(joeComponent_getWidth(t), 240);
    EXPECT_EQ(joeComponent_getY(ti), 20);
    EXPECT_EQ(joeComponent_getHeight(ti), 19);
    EXPECT_EQ(joeAlert_getViewportHeight(a), 274 - 39);
    EXPECT_EQ(joeAlert_getViewportWidth(a), 240);
    // The ticker is the caller's: it leaves with its hook cleared.
    joeAlert_setTicker(a, kJoeNoHandle);
    EXPECT_EQ(children(a), (std::vector<int32_t>{ti}));
    EXPECT_EQ(joeComponent_getEventHook(t), nullptr);
    EXPECT_EQ(joeComponent_getY(ti), 0);
    joeAlert_destroy(a);
    joeTicker_destroy(t);
  }
  const int32_t a = alert();
  const int32_t g = joeGauge_create(0);
  EXPECT_TOOLKIT_ERROR(joeAlert_setTicker(a, g), 3);
  EXPECT_TOOLKIT_ERROR(joeAlert_setGauge(a, a), 3);
  joeGauge_destroy(g);
  joeAlert_destroy(a);
}

// Thirty lines under a title: 480 high in a view of 255, so the view runs
// 0, 12, ... 216, 225 and back; the mask says which way there is more.
TEST_F(AlertTest, LongMessageScrollsByTwelve) {
  const int32_t a = alert();
  title(a, u"Scrolling");
  message(a, lines(30));
  EXPECT_EQ(joeAlert_getClientHeight(a), 480);
  EXPECT_EQ(joeAlert_getClientWidth(a), 240);
  EXPECT_EQ(joeAlert_getViewportHeight(a), 255);
  EXPECT_EQ(messageY(a), 19);
  joeComponent_setState(a, kJoeStateFocused);
  ASSERT_EQ(joeComponent_getState(a), kJoeStateActive);
  EXPECT_EQ(paintMask(a), kJoeAlertMoreBelow);
  std::vector<int32_t> views, masks;
  for (int32_t i = 0; i < 20; ++i) {
    key(a, i % 2 == 0 ? kJoeKeyClicked : kJoeKeyRepeated, kJoeKeyDown);
    views.push_back(joeAlert_getViewY(a));
    masks.push_back(paintMask(a));
  }
  std::vector<int32_t> want;
  for (int32_t i = 1; i <= 18; ++i) want.push_back(12 * i);
  want.push_back(225);
  want.push_back(225);
  EXPECT_EQ(views, want);
  EXPECT_EQ(masks.front(), kJoeAlertMoreAbove | kJoeAlertMoreBelow);
  EXPECT_EQ(masks.back(), kJoeAlertMoreAbove);
  EXPECT_EQ(messageY(a), 19 - 225);
  EXPECT_EQ(joeAlert_getViewX(a), 0);
  // Pressed and released keys do not scroll, nor do other keys.
  key(a, kJoeKeyPressed, kJoeKeyUp);
  key(a, kJoeKeyReleased, kJoeKeyUp);
  key(a, kJoeKeyClicked, kJoeKeyLeft);
  EXPECT_EQ(joeAlert_getViewY(a), 225);
  for (int32_t i = 0; i < 18; ++i) key(a, kJoeKeyClicked, kJoeKeyUp);
  EXPECT_EQ(joeAlert_getViewY(a), 9);
  key(a, kJoeKeyClicked, kJoeKeyUp);
  key(a, kJoeKeyClicked, kJoeKeyUp);
  EXPECT_EQ(joeAlert_getViewY(a), 0);
  EXPECT_EQ(paintMask(a), kJoeAlertMoreBelow);
  // A message that fits: nothing either way.
  message(a, u"Short");
  EXPECT_EQ(paintMask(a), 0);
  joeComponent_hide(a);
  joeAlert_destroy(a);
}

// An image replaces an off-screen picture and the reverse, each clearing
// the other first; the picture is centred under the title.
TEST_F(AlertTest, ImageAndOffScreenReplaceEachOther) {
  const int32_t a = alert();
  title(a, u"Pictures");
  const int32_t img = image(20, 10);
  const int32_t off = surface(30, 16);
  joeAlert_setHandler(kJoeMsgAlertImage, &widget_test::record);
  joeAlert_setHandler(kJoeMsgAlertOffScreen, &widget_test::record);
  joeAlert_setOffScreen(a, off);
  joeAlert_setImage(a, img);
  EXPECT_EQ(joeAlert_getOffScreen(a), kJoeNoHandle);
  EXPECT_EQ(joeAlert_getImage(a), img);
  int32_t at[2];
  joeAlert_getPictureLocation(a, at);
  EXPECT_EQ(at[0], 110);
  EXPECT_EQ(at[1], 19);
  EXPECT_EQ(joeAlert_getClientHeight(a), 10);
  joeAlert_setImage(a, img);  // the same: nothing
  joeAlert_setOffScreen(a, off);
  joeAlert_getPictureLocation(a, at);
  EXPECT_EQ(at[0], 105);
  EXPECT_EQ(joeAlert_getClientHeight(a), 16);
  EXPECT_EQ(takeSeen(), (std::vector<Message>{{a, kJoeMsgAlertOffScreen, {off, -1, 0, 0}},
                                              {a, kJoeMsgAlertOffScreen, {-1, off, 0, 0}},
                                              {a, kJoeMsgAlertImage, {img, -1, 0, 0}},
                                              {a, kJoeMsgAlertImage, {-1, img, 0, 0}},
                                              {a, kJoeMsgAlertOffScreen, {off, -1, 0, 0}}}));
  // The message follows the picture.
  message(a, u"Below");
  EXPECT_EQ(messageY(a), 19 + 16);
  joeAlert_destroy(a);
}

TEST_F(AlertTest, RemovedTitleClosesTheGap) {
  const int32_t a = alert();
  title(a, u"Gone soon");
  message(a, u"Text");
  EXPECT_EQ(messageY(a), 19);
  const int32_t ti = joeAlert_getTitle(a);
  EXPECT_EQ(joeComponent_getOwner(ti), 0x44u);
  EXPECT_EQ(joeComponent_getKind(ti), kJoeKindTitle);
  title(a, u"Renamed");
  EXPECT_EQ(joeAlert_getTitle(a), ti);
  ASSERT_EQ(joeAlert_setTitle(a, nullptr, 0), 0);
  EXPECT_EQ(joeAlert_getTitle(a), kJoeNoHandle);
  EXPECT_EQ(joeContainer_count(a), 0);
  EXPECT_EQ(messageY(a), 0);
  EXPECT_EQ(joeAlert_getViewportHeight(a), 274);
  // No message: nothing below the picture.
  ASSERT_EQ(joeAlert_setMessage(a, nullptr, 0), 0);
  EXPECT_EQ(joeAlert_getMessage(a), kJoeNoHandle);
  EXPECT_EQ(joeAlert_getClientHeight(a), 0);
  EXPECT_TOOLKIT_ERROR(joeAlert_setTitle(a, nullptr, 3), 3);
  EXPECT_TOOLKIT_ERROR(joeAlert_setMessage(a, nullptr, 1), 3);
  joeAlert_destroy(a);
}

// Types 1 to 5; 0 is refused once a type is set; a refusing class keeps
// the old type and gets -1.
TEST_F(AlertTest, Type) {
  const int32_t a = alert();
  EXPECT_EQ(joeComponent_getKind(a), kJoeKindAlert);
  EXPECT_EQ(joeComponent_getActivateOnFocus(a), 1);
  EXPECT_EQ(joeComponent_getPreferredWidth(a), 240);
  EXPECT_EQ(joeComponent_getMinimumHeight(a), 274);
  EXPECT_EQ(joeAlert_getType(a), kJoeAlertTypeNone);
  EXPECT_EQ(joeAlert_setType(a, kJoeAlertTypeNone), 0);
  EXPECT_EQ(joeAlert_setType(a, kJoeAlertTypeError), 0);
  EXPECT_EQ(joeAlert_getType(a), kJoeAlertTypeError);
  EXPECT_TOOLKIT_ERROR(joeAlert_setType(a, 0), 3);
  EXPECT_TOOLKIT_ERROR(joeAlert_setType(a, 6), 3);
  joeAlert_setHandler(kJoeMsgAlertType, &refuse);
  EXPECT_EQ(joeAlert_setType(a, kJoeAlertTypeInfo), -1);
  EXPECT_EQ(joeAlert_getType(a), kJoeAlertTypeError);
  EXPECT_EQ(joeAlert_setType(a, kJoeAlertTypeError), 0);
  EXPECT_TOOLKIT_ERROR(joeAlert_setHandler(kJoeAlertSlots, &refuse), 3);
  EXPECT_TOOLKIT_ERROR(joeAlert_setKeyHook(nullptr), 3);
  EXPECT_TOOLKIT_ERROR(joeAlert_setPointerHook(nullptr), 3);
  joeAlert_destroy(a);
}

// Moving the alert moves its content; a shown child's repaint request
// repaints the alert instead.
TEST_F(AlertTest, MovesAndAnswersForItsChildren) {
  const int32_t a = alert();
  const int32_t t = ticker(u"Moving on");
  joeAlert_setTicker(a, t);
  message(a, u"Text");
  joeComponent_setLocation(a, 0, 10);
  EXPECT_EQ(joeComponent_getY(t), 10);
  EXPECT_EQ(messageY(a), 30);
  paint(a);
  takeEvents();
  joeTicker_tick(t);
  const auto events = takeEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].component, a);
  EXPECT_EQ(events[0].code, kJoeEventRepaint);
  joeComponent_hide(a);
  joeAlert_destroy(a);
  joeTicker_destroy(t);
}

// The ticker and the gauge belong to their peers and outlive the alert:
// destroyed with them shown, the alert leaves them unparented and
// unhooked, so their next repaint requests reach the listener (not the
// freed alert).
TEST_F(AlertTest, ChildrenOutliveTheAlert) {
  const int32_t a = alert();
  const int32_t t = ticker(u"Still ticking");
  const int32_t g = joeGauge_create(0);
  joeGauge_setMaxValue(g, 10);
  ASSERT_EQ(joeAlert_setTicker(a, t), 0);
  ASSERT_EQ(joeAlert_setGauge(a, g), 0);
  title(a, u"Owned");
  paint(a);
  ASSERT_TRUE(joeComponent_isShown(t) && joeComponent_isShown(g));
  joeAlert_destroy(a);
  takeEvents();
  joeTicker_tick(t);
  joeGauge_setValue(g, 3);
  EXPECT_EQ(joeComponent_getParent(t), kJoeNoParent);
  EXPECT_EQ(joeComponent_getParent(g), kJoeNoParent);
  EXPECT_EQ(joeComponent_getEventHook(t), nullptr);
  EXPECT_EQ(joeComponent_getEventHook(g), nullptr);
  const auto events = takeEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].component, t);
  EXPECT_EQ(events[1].component, g);
  joeComponent_hide(t);
  joeComponent_hide(g);
  joeTicker_destroy(t);
  joeGauge_destroy(g);
}

// Every part: ticker, title, image, a message longer than the view and a
// gauge, at the top and scrolled to the end.
TEST_F(AlertTest, Drawing) {
  clear();
  const int32_t a = alert();
  title(a, u"Alert");
  const int32_t t = ticker(u"Ticker above the title");
  joeAlert_setTicker(a, t);
  joeAlert_setImage(a, image(32, 32));
  const std::u16string text =
      u"This message is wrapped to the width of the alert, then scrolled by the keys.\n" + lines(13);
  message(a, text);
  const int32_t g = joeGauge_create(0);
  joeGauge_setMaxValue(g, 10);
  joeGauge_setValue(g, 4);
  joeAlert_setGauge(a, g);
  joeAlert_setType(a, kJoeAlertTypeInfo);
  // The image's 32, the message's lines (15 of 16 in the 16-pixel font:
  // two wrapped, thirteen more) and the gauge's 16 (288) in a view of 235.
  const int32_t string = keepString(joeString_fromChars(units(text), length(text)));
  int32_t block[2];
  joeText_blockSize(font_, string, 240, block);
  const int32_t client = 32 + block[1] + 16;
  EXPECT_EQ(joeAlert_getClientHeight(a), client);
  EXPECT_EQ(paintMask(a), kJoeAlertMoreBelow);
  // Ticker frame, title underline, the image centred below them.
  EXPECT_PIXEL(0, 0, 0x000000);
  EXPECT_PIXEL(0, 38, 0x000000);
  EXPECT_PIXEL(104, 39, widget_test::kBlue & 0xFFFFFF);
  EXPECT_PIXEL(105, 40, widget_test::kRed & 0xFFFFFF);
  EXPECT_PIXEL(103, 39, widget_test::kWhite);
  shot("alert-top");

  joeComponent_setState(a, kJoeStateFocused);
  for (int32_t i = 0; i < 12; ++i) key(a, kJoeKeyClicked, kJoeKeyDown);
  EXPECT_EQ(joeAlert_getViewY(a), client - 235);
  clear();
  EXPECT_EQ(paintMask(a), kJoeAlertMoreAbove);
  // The gauge ends at the bottom: its inner frame at (1, 274 - 16 + 1),
  // 70 + 4 wide; the title still covers what scrolled under it.
  EXPECT_EQ(joeComponent_getY(g), 274 - 16);
  EXPECT_PIXEL(1, 259, 0x000000);
  EXPECT_PIXEL(71, 272, 0x000000);
  EXPECT_EQ(count(0, 21, 240, 17).count(0x0000F8), 0u);
  shot("alert-end");
  joeComponent_hide(a);
  joeAlert_destroy(a);
  joeComponent_hide(t);
  joeComponent_hide(g);
  joeTicker_destroy(t);
  joeGauge_destroy(g);
}

}  // namespace alert_test
