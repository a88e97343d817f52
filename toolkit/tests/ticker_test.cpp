// Tickers: the offset's run in both directions, with and without text,
// the restart on a new text, the direction following the input mode, and
// the drawing after a counted number of ticks.
#include "toolkit/ticker.h"

#include "toolkit/string.h"
#include "toolkit/tests/widget_fixture.h"

namespace ticker_test {

using toolkit_test::Message;

class TickerTest : public WidgetFixture {
 protected:
  int32_t step() const { return lineHeight() / 2; }
};

// Ten "M" are 100 pixels in the 16-pixel font; the ticker is 64 wide, 60
// inside its insets.
TEST_F(TickerTest, OffsetRuns) {
  if (width(u"M") != 10 || lineHeight() != 16) GTEST_SKIP() << "the runs are counted for the 16-pixel font";
  struct Case {
    const char* name;
    int32_t direction;
    bool text;
    std::vector<int32_t> offsets;  // after each tick
  };
  const Case cases[] = {
      {"left", 0, true, {-8, -16, -24, -32, -40, -48, -56, -64, -72, -80, -88, -96, 60, 52}},
      {"right", 1, true, {-92, -84, -76, -68, -60, -52, -44, -36, -28, -20,  -12,
                          -4,  4,   12,  20,  28,  36,  44,  52,  60,  -100, -92}},
      {"left, no text", 0, false, {60, 52, 44, 36, 28, 20, 12, 4, 60}},
      {"right, no text", 1, false, {8, 16, 24, 32, 40, 48, 56, 0, 8}},
  };
  const std::u16string ms = u"MMMMMMMMMM";
  for (const Case& c : cases) {
    const int32_t t = joeTicker_create(0);
    place(t, 0, 0, 64, 20);
    joeTicker_setDirectionSilent(t, c.direction);
    if (c.text) {
      joeTicker_setText(t, units(ms), length(ms));
      EXPECT_EQ(joeTicker_getOffset(t), c.direction == 1 ? -100 : 0) << c.name;
    }
    std::vector<int32_t> seen;
    for (size_t i = 0; i < c.offsets.size(); ++i) {
      joeTicker_tick(t);
      seen.push_back(joeTicker_getOffset(t));
    }
    EXPECT_EQ(seen, c.offsets) << c.name;
    joeTicker_destroy(t);
  }
}

// A new text starts the run again, each offset change told with (new,
// old).
TEST_F(TickerTest, NewTextRestarts) {
  const int32_t t = joeTicker_create(0);
  place(t, 0, 0, 64, 20);
  const std::u16string first = u"MMMM", second = u"MMMMMM";
  joeTicker_setText(t, units(first), length(first));
  for (int32_t i = 0; i < 3; ++i) joeTicker_tick(t);
  joeTicker_setHandler(kJoeMsgTickerOffset, &widget_test::record);
  joeTicker_setText(t, units(second), length(second));
  EXPECT_EQ(joeTicker_getOffset(t), 0);
  joeTicker_setDirection(t, 1);
  joeTicker_tick(t);
  joeTicker_setText(t, units(first), length(first));
  EXPECT_EQ(joeTicker_getOffset(t), -width(first));
  EXPECT_EQ(takeSeen(), (std::vector<Message>{{t, kJoeMsgTickerOffset, {0, -3 * step(), 0, 0}},
                                              {t, kJoeMsgTickerOffset, {step(), 0, 0, 0}},
                                              {t, kJoeMsgTickerOffset, {-width(first), step(), 0, 0}}}));
  // The silent form tells nothing.
  joeTicker_setOffsetSilent(t, 5);
  EXPECT_EQ(joeTicker_getOffset(t), 5);
  EXPECT_TRUE(takeSeen().empty());
  joeTicker_destroy(t);
}

TEST_F(TickerTest, InputModeTurnsTheDirection) {
  const int32_t t = joeTicker_create(0);
  EXPECT_EQ(joeComponent_getKind(t), kJoeKindTicker);
  EXPECT_EQ(joeTicker_getDirection(t), 0);
  joeTicker_setHandler(kJoeMsgTickerDirection, &widget_test::record);
  joeComponent_setInputMode(1);
  joeComponent_broadcastInputMode();
  EXPECT_EQ(joeTicker_getDirection(t), 1);
  const int32_t late = joeTicker_create(0);
  EXPECT_EQ(joeTicker_getDirection(late), 1);
  joeComponent_setInputMode(0);
  joeComponent_broadcastInputMode();
  EXPECT_EQ(takeSeen(), (std::vector<Message>{{t, kJoeMsgTickerDirection, {1, 0, 0, 0}},
                                              {t, kJoeMsgTickerDirection, {0, 1, 0, 0}},
                                              {late, kJoeMsgTickerDirection, {0, 1, 0, 0}}}));
  EXPECT_TOOLKIT_ERROR(joeTicker_setDirection(t, 2), 3);
  EXPECT_TOOLKIT_ERROR(joeTicker_setDirectionSilent(t, -1), 3);
  EXPECT_TOOLKIT_ERROR(joeTicker_setHandler(kJoeTickerSlots, &widget_test::record), 3);
  EXPECT_TOOLKIT_ERROR(joeTicker_setLook(1, 5, 0), 3);
  joeTicker_destroy(late);
  joeTicker_destroy(t);
}

// Three tickers of one text after 0, 3 and 10 ticks: each is the first
// moved left by half a line (8 pixels) a tick inside its frame.
TEST_F(TickerTest, DrawingAfterTicks) {
  clear();
  const std::u16string news = u"News: the ticker scrolls left";
  const int32_t ticks[] = {0, 3, 10};
  int32_t tickers[3];
  for (int32_t i = 0; i < 3; ++i) {
    tickers[i] = joeTicker_create(0);
    joeTicker_setText(tickers[i], units(news), length(news));
    place(tickers[i], 0, 24 * i, 240, 20);
    for (int32_t k = 0; k < ticks[i]; ++k) joeTicker_tick(tickers[i]);
    paint(tickers[i]);
  }
  // The frame, the background inside it.
  for (const int32_t y : {0, 19})
    EXPECT_EQ(count(0, y, 240, 1), (std::map<uint32_t, int32_t>{{0x000000, 240}})) << y;
  EXPECT_EQ(count(0, 1, 1, 18), (std::map<uint32_t, int32_t>{{0x000000, 18}}));
  EXPECT_PIXEL(1, 1, widget_test::kWhite);
  EXPECT_PIXEL(238, 18, widget_test::kWhite);
  // Text rows 2..17, clipped to columns 2..237.
  for (int32_t i = 1; i < 3; ++i) {
    const int32_t shift = step() * ticks[i];
    for (int32_t y = 2; y < 18; ++y)
      for (int32_t x = 2; x < 238 - shift; ++x)
        ASSERT_EQ(pixel(x, 24 * i + y), pixel(x + shift, y)) << ticks[i] << " ticks at " << x << ", " << y;
  }
  // Ink cut at the content's left edge: the column inside the frame stays
  // clear.
  EXPECT_NE(columns(2, 24 * 2 + 2, 4, 16, 0x000000).first, -1);
  EXPECT_EQ(columns(1, 24 * 2 + 2, 1, 16, 0x000000).first, -1);
  shot("ticker-ticks");
  for (const int32_t t : tickers) {
    joeComponent_hide(t);
    joeTicker_destroy(t);
  }
}

}  // namespace ticker_test
