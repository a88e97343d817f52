// Gauges: the bar's length, value and maximum, the running mode's steps,
// the keys in both input modes, the look checks and the drawing in every
// state.
#include "toolkit/gauge.h"

#include <climits>

#include "toolkit/tests/widget_fixture.h"

namespace gauge_test {

using toolkit_test::Message;
using widget_test::kBlue;
using widget_test::kWhite;

class GaugeTest : public WidgetFixture {};

TEST_F(GaugeTest, BarLength) {
  struct Case {
    int32_t value, maximum, width, length;
  };
  const Case cases[] = {
      {1, 1, 236, 236},                  // the maximum fills the content
      {0, 1, 236, 0},                    // nothing at 0
      {1, 1000, 50, 1},                  // above 0 shows a pixel
      {999, 1000, 50, 49},               // below the edge
      {0x8000000, 0x10000000, 100, 50},  // sixteenths of a large maximum
      {19999999, 20000000, 236, 235},    // the product passes 2^31
      {9000000, 9100000, 236, 233},      // a product just below 2^31
      {INT_MAX - 1, INT_MAX, 236, 235},  // reaching the edge below the maximum
      {INT_MAX, INT_MAX, 236, 236},      // and at it
      {0x7FFFFFF, 0x7FFFFFF, 240, 240},  // the largest maximum in exact steps
  };
  for (const Case& c : cases)
    EXPECT_EQ(joeGauge_barLength(c.value, c.maximum, c.width), c.length)
        << c.value << " of " << c.maximum << " in " << c.width;
}

TEST_F(GaugeTest, ValueFollowsTheMaximum) {
  const int32_t g = joeGauge_create(0x21);
  EXPECT_EQ(joeComponent_getKind(g), kJoeKindGauge);
  EXPECT_EQ(joeGauge_getMode(g), kJoeGaugeInteractive);
  EXPECT_EQ(joeGauge_getValue(g), 0);
  EXPECT_EQ(joeGauge_getMaxValue(g), 1);
  EXPECT_EQ(joeComponent_getPreferredWidth(g), 74);  // 70 and the margins
  EXPECT_EQ(joeComponent_getPreferredHeight(g), 16);
  EXPECT_EQ(joeComponent_getMinimumWidth(g), 16);
  joeGauge_setMaxValue(g, 3);
  joeGauge_setValue(g, 5);
  EXPECT_EQ(joeGauge_getValue(g), 3);
  joeGauge_setMaxValue(g, 1000);
  EXPECT_EQ(joeComponent_getPreferredWidth(g), 240 + 4);  // the screen's width at most
  joeGauge_setValue(g, 5);
  joeGauge_setHandler(kJoeMsgGaugeValue, &widget_test::record);
  joeGauge_setHandler(kJoeMsgGaugeMaximum, &widget_test::record);
  joeGauge_setMaxValue(g, 2);
  EXPECT_EQ(joeGauge_getValue(g), 2);
  EXPECT_EQ(takeSeen(), (std::vector<Message>{{g, kJoeMsgGaugeMaximum, {2, 1000, 0, 0}},
                                              {g, kJoeMsgGaugeValue, {2, 5, 0, 0}}}));
  // The silent forms clamp alike and tell nothing.
  joeGauge_setValueSilent(g, 9);
  EXPECT_EQ(joeGauge_getValue(g), 2);
  joeGauge_setMaxValueSilent(g, 1);
  EXPECT_EQ(joeGauge_getValue(g), 1);
  EXPECT_TRUE(takeSeen().empty());

  EXPECT_TOOLKIT_ERROR(joeGauge_setValue(g, -1), 3);
  EXPECT_TOOLKIT_ERROR(joeGauge_setMaxValue(g, 0), 3);
  EXPECT_TOOLKIT_ERROR(joeGauge_setMode(g, 2), 3);
  EXPECT_TOOLKIT_ERROR(joeGauge_increment(g, 1), 5);
  EXPECT_TOOLKIT_ERROR(joeGauge_idle(g, 1), 5);
  joeGauge_destroy(g);
}

// The running mode: maximum 10, increments and decrements wrap round.
TEST_F(GaugeTest, RunningModeSteps) {
  const int32_t g = joeGauge_create(0);
  joeGauge_setMaxValue(g, 50);
  joeGauge_setValue(g, 40);
  joeGauge_setMode(g, kJoeGaugeRunning);
  EXPECT_EQ(joeGauge_getMaxValue(g), 10);
  EXPECT_EQ(joeGauge_getValue(g), 10);
  joeGauge_increment(g, 7);
  EXPECT_EQ(joeGauge_getValue(g), 0);
  joeGauge_increment(g, 8);
  EXPECT_EQ(joeGauge_getValue(g), 1);
  joeGauge_decrement(g, 9);
  joeGauge_decrement(g, 9);
  EXPECT_EQ(joeGauge_getValue(g), 10);
  joeGauge_setHandler(kJoeMsgGaugeIdle, &widget_test::record);
  joeGauge_idle(g, 3);
  EXPECT_EQ(joeGauge_getStepArgument(g), 3);
  EXPECT_EQ(joeGauge_getValue(g), 10);
  EXPECT_EQ(takeSeen(), (std::vector<Message>{{g, kJoeMsgGaugeIdle, {3, 9, 0, 0}}}));
  joeGauge_destroy(g);
}

// Left and right while active, repeated or clicked: each change posted
// (new, old); at the ends they are taken and change nothing. In pointer
// input mode left raises the value. Select ends the activity.
TEST_F(GaugeTest, Keys) {
  const int32_t g = joeGauge_create(0);
  joeGauge_setMaxValue(g, 2);
  joeComponent_setState(g, kJoeStateFocused);
  EXPECT_EQ(key(g, kJoeKeyClicked, kJoeKeyRight), 0);  // not active yet: the filter
  EXPECT_EQ(joeGauge_getValue(g), 0);
  EXPECT_EQ(key(g, kJoeKeyClicked, kJoeKeySelect), 0);
  EXPECT_EQ(joeComponent_getState(g), kJoeStateActive);
  takeEvents();
  struct Step {
    int32_t inputMode, type, code, taken, value;
  };
  const Step steps[] = {
      {0, kJoeKeyClicked, kJoeKeyRight, 1, 1}, {0, kJoeKeyRepeated, kJoeKeyRight, 1, 2},
      {0, kJoeKeyClicked, kJoeKeyRight, 1, 2}, {0, kJoeKeyPressed, kJoeKeyLeft, 0, 2},
      {0, kJoeKeyReleased, kJoeKeyLeft, 0, 2}, {0, kJoeKeyClicked, kJoeKeyLeft, 1, 1},
      {1, kJoeKeyClicked, kJoeKeyLeft, 1, 2},  {1, kJoeKeyClicked, kJoeKeyRight, 1, 1},
      {1, kJoeKeyClicked, kJoeKeyRight, 1, 0}, {1, kJoeKeyClicked, kJoeKeyRight, 1, 0},
      {0, kJoeKeyClicked, kJoeKeyUp, 0, 0},
  };
  std::vector<std::pair<int32_t, int32_t>> posted;
  for (const Step& s : steps) {
    joeComponent_setInputMode(s.inputMode);
    EXPECT_EQ(key(g, s.type, s.code), s.taken) << s.type << " " << s.code;
    EXPECT_EQ(joeGauge_getValue(g), s.value) << s.type << " " << s.code;
  }
  joeComponent_setInputMode(0);
  for (const auto& e : takeEvents()) {
    EXPECT_EQ(e.code, kJoeEventValueChanged);
    EXPECT_EQ(e.kind, kJoeKindGauge);
    posted.push_back({e.params[0], e.params[1]});
  }
  EXPECT_EQ(posted,
            (std::vector<std::pair<int32_t, int32_t>>{{1, 0}, {2, 1}, {1, 2}, {2, 1}, {1, 2}, {0, 1}}));
  key(g, kJoeKeyClicked, kJoeKeySelect);
  EXPECT_EQ(joeComponent_getState(g), kJoeStateFocused);
  joeGauge_destroy(g);
}

TEST_F(GaugeTest, LookAndSetterChecks) {
  // Frames take kinds 1-5 in any state, bar and fill 1-3 outside state 1.
  joeGauge_setLook(0xF01, 5, 0);
  joeGauge_setLook(0x102, 4, 0);
  joeGauge_setLook(0xD03, 3, 0);
  joeGauge_setLook(0x804, 1, 0xFF00F800);
  EXPECT_TOOLKIT_ERROR(joeGauge_setLook(0x203, 1, 0), 3);
  EXPECT_TOOLKIT_ERROR(joeGauge_setLook(0x004, 1, 0), 3);
  EXPECT_TOOLKIT_ERROR(joeGauge_setLook(0x1101, 1, 0), 3);
  EXPECT_TOOLKIT_ERROR(joeGauge_setLook(0x103, 4, 0), 3);
  EXPECT_TOOLKIT_ERROR(joeGauge_setLook(0x101, 6, 0), 3);
  EXPECT_TOOLKIT_ERROR(joeGauge_setLook(0x105, 1, 0), 3);
  EXPECT_TOOLKIT_ERROR(joeGauge_setLook(0x101, 0, 0), 3);
  EXPECT_TOOLKIT_ERROR(joeGauge_setHandler(kJoeGaugeSlots, &widget_test::record), 3);
  EXPECT_TOOLKIT_ERROR(joeGauge_setKeyFilter(nullptr), 3);
  EXPECT_TOOLKIT_ERROR(joeGauge_setActiveKeyHandler(nullptr), 3);
  EXPECT_TOOLKIT_ERROR(joeGauge_setPointerHandler(nullptr), 3);
}

// Gauges of maximum 10 at 0, 5 and 10 in the four states, a row in
// pointer input mode, and the bar of a large maximum.
TEST_F(GaugeTest, Drawing) {
  clear();
  std::vector<int32_t> gauges;
  const auto make = [&](int32_t x, int32_t y, int32_t w, int32_t maximum, int32_t value, int32_t state) {
    const int32_t g = joeGauge_create(0);
    joeComponent_setForeground(g, kBlue);
    joeGauge_setMaxValue(g, maximum);
    joeGauge_setValue(g, value);
    joeComponent_setState(g, state);
    place(g, x, y, w, 16);
    gauges.push_back(g);
    return g;
  };
  for (int32_t state = 0; state < 4; ++state)
    for (int32_t i = 0; i < 3; ++i) paint(make(2 + 80 * i, 4 + 20 * state, 76, 10, 5 * i, state));
  joeComponent_setInputMode(1);
  for (int32_t i = 0; i < 3; ++i) paint(make(2 + 80 * i, 90, 76, 10, 5 * i, kJoeStateFocused));
  joeComponent_setInputMode(0);
  paint(make(0, 116, 240, 20000000, 19999999, kJoeStateNormal));

  constexpr uint32_t blue = kBlue & 0xFFFFFF;
  // State 0 at 0: no outer frame, the inner one, white inside.
  EXPECT_PIXEL(2, 4, 0xF8F8F8);
  EXPECT_PIXEL(3, 5, 0x000000);
  EXPECT_PIXEL(75, 18, 0x000000);
  EXPECT_EQ(count(4, 6, 72, 12), (std::map<uint32_t, int32_t>{{kWhite, 72 * 12}}));
  // State 2 at half (82, 44): the outer frame too; the content (84, 46,
  // 72, 12) is 36 columns of bar, then the fill.
  EXPECT_PIXEL(82, 44, 0x000000);
  EXPECT_PIXEL(157, 59, 0x000000);
  EXPECT_EQ(count(84, 46, 36, 12), (std::map<uint32_t, int32_t>{{blue, 36 * 12}}));
  EXPECT_EQ(count(120, 46, 36, 12), (std::map<uint32_t, int32_t>{{kWhite, 36 * 12}}));
  // Full in state 3 (162, 64): all of the content.
  EXPECT_EQ(count(164, 66, 72, 12), (std::map<uint32_t, int32_t>{{blue, 72 * 12}}));
  // Pointer input mode at half (82, 90): the bar is the right half.
  EXPECT_EQ(count(84, 92, 36, 12), (std::map<uint32_t, int32_t>{{kWhite, 36 * 12}}));
  EXPECT_EQ(count(120, 92, 36, 12), (std::map<uint32_t, int32_t>{{blue, 36 * 12}}));
  // 19,999,999 of 20,000,000 in 236 columns: 235 of them, one short.
  EXPECT_EQ(count(2, 118, 235, 12), (std::map<uint32_t, int32_t>{{blue, 235 * 12}}));
  EXPECT_EQ(count(237, 118, 1, 12), (std::map<uint32_t, int32_t>{{kWhite, 12}}));
  shot("gauge-states");
  for (const int32_t g : gauges) {
    joeComponent_hide(g);
    joeGauge_destroy(g);
  }
}

}  // namespace gauge_test
