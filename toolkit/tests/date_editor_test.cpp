// The native date and time editor over a date field: opening through the
// deferred call, the key scripts of the calendar and the clock, "back" and
// "save", the soft keys, the editor's hold on the class's handlers, and
// the drawn calendar and clock.
#include "toolkit/date_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "port/kjava_gfx/jk_gfx_memory.h"
#include "toolkit/date_field.h"
#include "toolkit/tests/toolkit_fixture.h"

namespace {

using toolkit_test::PostedEvent;

std::vector<int32_t> codesOf(const std::vector<PostedEvent>& events) {
  std::vector<int32_t> codes;
  for (const PostedEvent& e : events) codes.push_back(e.code);
  return codes;
}

// The calendar's cell: the widest pair of equal digits.
int32_t cellWidth(int32_t font) {
  int32_t cell = 0;
  for (uint16_t d = '0'; d <= '9'; ++d) {
    const uint16_t pair[2] = {d, d};
    cell = std::max(cell, joeFont_getCharsWidth(font, pair, 2));
  }
  return cell;
}

std::vector<int32_t> editorValues() {
  int32_t v[6];
  JoeDateEditor_values(v);
  return std::vector<int32_t>(v, v + 6);
}

class DateEditorTest : public ToolkitFixture {
 protected:
  void TearDown() override {
    for (const int32_t h : fields_) joeDateField_destroy(h);
    EXPECT_EQ(JoeDateEditor_component(), kJoeNoHandle) << "the editor is still open";
    ToolkitFixture::TearDown();
  }
  // An active field at (10, 10) of the mode, with the value when the year
  // is not 0 (-1 leaves it unset).
  int32_t field(int32_t mode, int32_t year = -1, int32_t month = 0, int32_t day = 1, int32_t hour = 0,
                int32_t minute = 0) {
    const int32_t h = joeDateField_create(5);
    EXPECT_NE(h, kJoeNoHandle);
    fields_.push_back(h);
    if (year != -1) joeDateField_setValue(h, year, month, day, hour, minute);
    joeDateField_setMode(h, mode);
    joeComponent_setLocation(h, 10, 10);
    joeComponent_setSize(h, 150, joeComponent_getPreferredHeight(h));
    joeComponent_setState(h, kJoeStateFocused);  // becomes active
    return h;
  }
  // Select, then the deferred call as the Java event thread runs it.
  void open(int32_t h) {
    takeEvents();
    click(h, kJoeKeySelect);
    const std::vector<PostedEvent> events = takeEvents();
    ASSERT_EQ(codesOf(events), (std::vector<int32_t>{kJoeEventActivated, kJoeEventCall}));
    runDeferred(events[1]);
    ASSERT_EQ(JoeDateEditor_component(), h);
  }
  void forget(int32_t h) { std::erase(fields_, h); }

  std::vector<int32_t> fields_;
};

TEST(DateEditorSine, TableHoldsTheScaledSines) {
  for (int32_t k = 0; k <= 15; ++k) {
    const int32_t want = static_cast<int32_t>(std::lround(65536.0 * std::sin(6.0 * k * M_PI / 180.0)));
    EXPECT_EQ(JoeDateEditor_sine(k), want) << "position " << k;
    EXPECT_EQ(JoeDateEditor_sine(30 - k), want) << "position " << 30 - k;
    EXPECT_EQ(JoeDateEditor_sine(30 + k), -want) << "position " << 30 + k;
  }
}

TEST_F(DateEditorTest, SelectOpensTheEditorThroughTheDeferredCall) {
  const int32_t h = field(kJoeDateModeDate, 2024, 9, 4);
  startSoftkeyCalls();
  open(h);
  const std::vector<std::string> calls = takeSoftkeyCalls();
  EXPECT_EQ(joeDateField_isEditing(h), 1);
  EXPECT_EQ(editorValues(), (std::vector<int32_t>{2024, 9, 4, 0, 0, 2}));
  const std::vector<std::string> want = {
      "JkSoftkeyPostOp4(15)",          "JkSoftkeyPostOp2(0)", "JkSoftkeySetLabel(back, 4, 1)",
      "JkSoftkeySetLabel(save, 4, 2)", "JkSoftkeyPaint()",    "JkSoftkeySetLabel(back, 4, 1)",
      "JkSoftkeySetLabel(save, 4, 2)", "JkSoftkeyPaint()",
  };
  EXPECT_EQ(calls, want);
  // A second start of the same field is a fault of its caller.
  const JoeKeyRecord select = {h, kJoeKeyClicked, kJoeKeySelect, 0};
  EXPECT_TOOLKIT_ERROR(joeDateField_activeKey(&select), 5);
  JoeDateEditor_close(h, 0);
}

TEST_F(DateEditorTest, ADeferredCallAfterEditingEndedOpensNothing) {
  const int32_t h = field(kJoeDateModeDate);
  click(h, kJoeKeySelect);
  const std::vector<PostedEvent> events = takeEvents();
  ASSERT_EQ(events.size(), 2u);
  joeComponent_setState(h, kJoeStateNormal);
  EXPECT_EQ(codesOf(takeEvents()),
            (std::vector<int32_t>{kJoeEventChanged, kJoeEventDeactivated, kJoeEventEditEnded}));
  EXPECT_EQ(joeDateField_isEditing(h), 0);
  runDeferred(events[1]);
  EXPECT_EQ(JoeDateEditor_component(), kJoeNoHandle);
}

TEST_F(DateEditorTest, WithoutAGraphicsContextTheEditorStaysClosed) {
  const int32_t h = field(kJoeDateModeDate, 2024, 9, 4);
  click(h, kJoeKeySelect);
  const std::vector<PostedEvent> events = takeEvents();
  ASSERT_EQ(events.size(), 2u);
  jkGfx_failAllocation(1);
  runDeferred(events[1]);
  jkGfx_failAllocation(0);
  EXPECT_EQ(JoeDateEditor_component(), kJoeNoHandle);
  EXPECT_EQ(joeDateField_isEditing(h), 1);
  joeComponent_setState(h, kJoeStateNormal);
  EXPECT_EQ(joeDateField_isEditing(h), 0);
}

TEST_F(DateEditorTest, LeavingTheActiveStateClosesTheEditorWithoutSaving) {
  const int32_t h = field(kJoeDateModeDate, 2024, 9, 4);
  open(h);
  click(h, kJoeKeyRight);
  joeComponent_setState(h, kJoeStateNormal);
  EXPECT_EQ(codesOf(takeEvents()),
            (std::vector<int32_t>{kJoeEventChanged, kJoeEventDeactivated, kJoeEventEditEnded}));
  EXPECT_EQ(JoeDateEditor_component(), kJoeNoHandle);
  EXPECT_EQ(joeDateField_isEditing(h), 0);
  EXPECT_EQ(joeDateField_getDay(h), 4);
}

// Each script opens a field and checks (year, month, day, hour, minute,
// focus) after every key.
TEST_F(DateEditorTest, KeyScripts) {
  struct Step {
    int32_t code;
    std::vector<int32_t> after;
  };
  struct Script {
    const char* name;
    int32_t mode, year, month, day, hour, minute;
    std::vector<Step> steps;
  };
  const Script scripts[] = {
      {"over the reform by days",
       1,
       1582,
       9,
       4,
       0,
       0,
       {{kJoeKeyRight, {1582, 9, 15, 0, 0, 2}},
        {kJoeKeyLeft, {1582, 9, 4, 0, 0, 2}},
        {kJoeKeyDown, {1582, 9, 21, 0, 0, 2}},
        {kJoeKeyUp, {1582, 9, 4, 0, 0, 2}},
        {kJoeKeyUp, {1582, 9, 1, 0, 0, 1}}}},
      {"leap day, next year",
       1,
       2000,
       1,
       29,
       0,
       0,
       {{kJoeKeySelect, {2000, 1, 29, 0, 0, 0}}, {kJoeKeyRight, {2001, 1, 28, 0, 0, 0}}}},
      {"year bounds",
       1,
       9999,
       11,
       31,
       0,
       0,
       {{kJoeKeySelect, {9999, 11, 31, 0, 0, 0}},
        {kJoeKeyRight, {9999, 11, 31, 0, 0, 0}},
        {kJoeKeyDown, {9999, 11, 31, 0, 0, 1}},
        {kJoeKeyRight, {9999, 0, 31, 0, 0, 1}}}},
      {"first year",
       1,
       1,
       0,
       1,
       0,
       0,
       {{kJoeKeyUp, {1, 0, 1, 0, 0, 1}},
        {kJoeKeySelect, {1, 0, 1, 0, 0, 2}},
        {kJoeKeySelect, {1, 0, 1, 0, 0, 0}},
        {kJoeKeyLeft, {1, 0, 1, 0, 0, 0}}}},
      {"december on",
       1,
       2024,
       11,
       31,
       0,
       0,
       {{kJoeKeyUp, {2024, 11, 24, 0, 0, 2}},
        {kJoeKeySelect, {2024, 11, 24, 0, 0, 0}},
        {kJoeKeySelect, {2024, 11, 24, 0, 0, 1}},
        {kJoeKeyRight, {2025, 0, 24, 0, 0, 1}},
        {kJoeKeyLeft, {2024, 11, 24, 0, 0, 1}},
        {kJoeKeyDown, {2024, 11, 24, 0, 0, 2}}}},
      // Month and year moves into the skipped days of October 1582.
      {"month into the reform",
       1,
       1582,
       10,
       10,
       0,
       0,
       {{kJoeKeyUp, {1582, 10, 3, 0, 0, 2}},
        {kJoeKeyDown, {1582, 10, 10, 0, 0, 2}},
        {kJoeKeySelect, {1582, 10, 10, 0, 0, 0}},
        {kJoeKeySelect, {1582, 10, 10, 0, 0, 1}},
        {kJoeKeyLeft, {1582, 9, 15, 0, 0, 1}}}},
      {"year into the reform",
       1,
       1583,
       9,
       10,
       0,
       0,
       {{kJoeKeySelect, {1583, 9, 10, 0, 0, 0}}, {kJoeKeyLeft, {1582, 9, 15, 0, 0, 0}}}},
      {"clock",
       2,
       2024,
       0,
       1,
       23,
       59,
       {{kJoeKeyUp, {2024, 0, 1, 0, 59, 0}},
        {kJoeKeyDown, {2024, 0, 1, 23, 59, 0}},
        {kJoeKeyRight, {2024, 0, 1, 23, 59, 1}},
        {kJoeKeyUp, {2024, 0, 1, 0, 0, 1}},
        {kJoeKeyDown, {2024, 0, 1, 23, 59, 1}},
        {kJoeKeySelect, {2024, 0, 1, 23, 59, 0}},
        {kJoeKeyLeft, {2024, 0, 1, 23, 59, 0}}}},
      {"clock from midnight",
       2,
       2024,
       0,
       1,
       0,
       0,
       {{kJoeKeyDown, {2024, 0, 1, 23, 0, 0}},
        {kJoeKeySelect, {2024, 0, 1, 23, 0, 1}},
        {kJoeKeyDown, {2024, 0, 1, 22, 59, 1}}}},
  };
  for (const Script& s : scripts) {
    const int32_t h = field(s.mode, s.year, s.month, s.day, s.hour, s.minute);
    open(h);
    int32_t n = 0;
    for (const Step& step : s.steps) {
      EXPECT_EQ(key(h, kJoeKeyClicked, step.code), 1) << s.name << " key " << n;
      EXPECT_EQ(editorValues(), step.after) << s.name << " key " << n << " (" << step.code << ")";
      ++n;
    }
    JoeDateEditor_close(h, 0);
    forget(h);
    joeDateField_destroy(h);
  }
}

TEST_F(DateEditorTest, OpensOnDefaultsOrWithinTheYears) {
  const int32_t unset = field(kJoeDateModeDate);
  open(unset);
  EXPECT_EQ(editorValues(), (std::vector<int32_t>{1970, 0, 1, 0, 0, 2}));
  JoeDateEditor_close(unset, 0);
  const int32_t zero = field(kJoeDateModeDate, 0, 0, 1);
  open(zero);
  EXPECT_EQ(editorValues(), (std::vector<int32_t>{1, 0, 1, 0, 0, 2}));
  JoeDateEditor_close(zero, 0);
}

TEST_F(DateEditorTest, SaveWritesTheValueAndBackKeepsIt) {
  const int32_t h = field(kJoeDateModeBoth, 2024, 9, 4, 13, 5);
  open(h);
  click(h, kJoeKeyRight);
  takeEvents();
  click(h, kJoeKeySoft1);
  EXPECT_EQ(codesOf(takeEvents()),
            (std::vector<int32_t>{kJoeEventChanged, kJoeEventDeactivated, kJoeEventEditEnded}));
  EXPECT_EQ(joeDateField_getDay(h), 4);
  EXPECT_EQ(JoeDateEditor_component(), kJoeNoHandle);
  EXPECT_EQ(joeDateField_isEditing(h), 0);

  open(h);
  click(h, kJoeKeyRight);
  takeEvents();
  click(h, kJoeKeySoft2);
  const std::vector<PostedEvent> events = takeEvents();
  ASSERT_EQ(codesOf(events), (std::vector<int32_t>{kJoeEventChanged, kJoeEventDeactivated, kJoeEventEditEnded,
                                                   kJoeEventValueChanged}));
  EXPECT_EQ(events[3].params[0], 2024);
  EXPECT_EQ(events[3].params[1], 9 << 24 | 5 << 16 | 13 << 8 | 5);
  EXPECT_EQ(joeDateField_getDay(h), 5);
  EXPECT_EQ(joeDateField_isEditing(h), 0);

  // The class's own handlers are back: select starts a new edit, and a
  // paint draws the field, not the calendar.
  joeComponent_setState(h, kJoeStateNormal);
  takeEvents();
  const int32_t g = screenContext();
  const int32_t screen[4] = {0, 0, 240, 274};
  joeVideo_lock();
  joeGraphics_setColor(g, 0xFFC0C0C0);
  joeDraw_fillRect(g, screen);
  joeVideo_unlock();
  paint(h);
  EXPECT_PIXEL(0, 0, 0xC0C0C0);  // not the editor's white page
  EXPECT_PIXEL(11, 11, 0xF8F8F8);
}

// The editor holds the class's key handler: a second field's keys still
// reach the default handler, and the edited field's destruction takes the
// editor with it.
TEST_F(DateEditorTest, OtherFieldsAndDestructionWhileEditing) {
  const int32_t first = field(kJoeDateModeDate, 2024, 9, 4);
  const int32_t second = field(kJoeDateModeBoth, 2024, 9, 4);
  open(first);
  EXPECT_EQ(key(second, kJoeKeyClicked, kJoeKeyDown), 1);
  EXPECT_EQ(joeDateField_getFocusedLine(second), kJoeDateLineTime) << "a second field's key was taken";
  EXPECT_EQ(editorValues(), (std::vector<int32_t>{2024, 9, 4, 0, 0, 2}));
  forget(first);
  joeDateField_destroy(first);
  EXPECT_EQ(JoeDateEditor_component(), kJoeNoHandle);
  takeEvents();
  click(second, kJoeKeySelect);
  EXPECT_EQ(codesOf(takeEvents()), (std::vector<int32_t>{kJoeEventActivated, kJoeEventCall}));
  joeComponent_setState(second, kJoeStateNormal);
}

TEST_F(DateEditorTest, SoftkeyArrows) {
  struct Case {
    int32_t day, focus, mask;
  };
  const Case cases[] = {{4, 2, 15}, {4, 0, 14}, {4, 1, 15}, {25, 2, 13}, {30, 2, 13}, {31, 2, 9}};
  for (const Case& c : cases) {
    const int32_t h = field(kJoeDateModeDate, 2024, 9, c.day);
    open(h);
    for (int32_t i = 2; i != c.focus; i = (i + 1) % 3) key(h, kJoeKeyClicked, kJoeKeySelect);
    startSoftkeyCalls();
    key(h, kJoeKeyClicked, kJoeKeyPound);  // redraws, moves nothing
    const std::vector<std::string> calls = takeSoftkeyCalls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "JkSoftkeyPostOp4(" + std::to_string(c.mask) + ")")
        << "day " << c.day << " focus " << c.focus;
    EXPECT_EQ(calls[1], "JkSoftkeyPostOp2(0)");
    JoeDateEditor_close(h, 0);
    forget(h);
    joeDateField_destroy(h);
  }
  const int32_t clock = field(kJoeDateModeTime, 2024, 0, 1, 13, 5);
  startSoftkeyCalls();
  open(clock);
  key(clock, kJoeKeyClicked, kJoeKeyRight);
  std::vector<std::string> masks;
  for (const std::string& call : takeSoftkeyCalls()) {
    if (call.starts_with("JkSoftkeyPostOp")) masks.push_back(call);
  }
  EXPECT_EQ(masks, (std::vector<std::string>{"JkSoftkeyPostOp4(7)", "JkSoftkeyPostOp4(11)"}));
  JoeDateEditor_close(clock, 0);
}

// The calendar of October 2024 (the 1st a Tuesday), focused on day 4, on
// the year and on the month; October 1582 on the 4th and the 15th;
// February 2000 on its 29th; the clock at 13:05, hour then minute.
TEST_F(DateEditorTest, DrawnCalendarsAndClock) {
  const int32_t h = field(kJoeDateModeDate, 2024, 9, 4);
  open(h);
  shot("date_editor-october-day");
  // The 4th is a Friday (column 5) in the first week row (row 2 under the
  // year and month lines); cells are the widest pair of digits + 1 wide.
  const int32_t font = joeComponent_getFont(h);
  const int32_t fh = joeFont_getHeight(font);
  const int32_t cell = cellWidth(font);
  const int32_t left = (240 - 7 * cell - 8) / 2 + 1 + 5 * (cell + 1);
  const int32_t top = (274 - (8 * fh + 9)) / 2 + 2 * (fh + 1) + 1;
  EXPECT_NE(pixel(left, top - 1), 0xF8F8F8u) << "the focused day's cell is not grey";
  EXPECT_NE(pixel(left + cell, top + fh - 1), 0xF8F8F8u);
  EXPECT_PIXEL(left - 1, top - 1, 0xF8F8F8);
  EXPECT_PIXEL(left + cell + 1, top - 1, 0xF8F8F8);
  key(h, kJoeKeyClicked, kJoeKeySelect);
  EXPECT_PIXEL(left, top - 1, 0xF8F8F8);
  shot("date_editor-october-year");
  key(h, kJoeKeyClicked, kJoeKeySelect);
  shot("date_editor-october-month");
  JoeDateEditor_close(h, 0);
  const int32_t reform = field(kJoeDateModeDate, 1582, 9, 4);
  open(reform);
  shot("date_editor-reform-4");
  key(reform, kJoeKeyClicked, kJoeKeyRight);
  shot("date_editor-reform");
  JoeDateEditor_close(reform, 0);
  const int32_t leap = field(kJoeDateModeDate, 2000, 1, 29);
  open(leap);
  shot("date_editor-february-2000");
  JoeDateEditor_close(leap, 0);
  const int32_t clock = field(kJoeDateModeTime, 2024, 0, 1, 13, 5);
  open(clock);
  // The minute hand at 5 (30 degrees), three quarters of the radius long:
  // its end is (43, -74) from the centre by the sine table.
  const int32_t radius = std::min(240 - 10, 274 - fh - 15) / 2;
  const int32_t cx = (240 - 2 * radius) / 2 + radius, cy = (274 - 2 * radius - fh - 5) / 2 + radius;
  ASSERT_EQ(3 * radius / 4, 86);
  EXPECT_PIXEL(cx + 43, cy - 74, 0x000000);
  EXPECT_PIXEL(cx + 44, cy - 75, 0xF8F8F8);
  shot("date_editor-clock-hour");
  key(clock, kJoeKeyClicked, kJoeKeyRight);
  shot("date_editor-clock-minute");
  JoeDateEditor_close(clock, 0);
}

// A screen smaller than the calendar (80 x 100 here: the header alone is
// eight rows high, the week seven cells wide) shifts it left and up so
// that the focused day's cell ends on the screen's edge. Saturday 26
// October 2024 sits in the last column of the fifth week row.
TEST_F(DateEditorTest, ASmallScreenShiftsTheCalendarToTheFocusedDay) {
  kjava_gfx_destroyVirtualScreen();
  constexpr VirtualScreenGeometry kSmall = {2, 160, {0, 26, 80, 110}, {0, 26, 80, 100}, 0};
  ASSERT_EQ(kjava_gfx_createVirtualScreen(&kSmall, toolkit_test::screenPass, toolkit_test::screenPass), 1);
  const int32_t h = field(kJoeDateModeDate, 2024, 9, 26);
  const int32_t font = joeComponent_getFont(h);
  const int32_t fh = joeFont_getHeight(font);
  const int32_t cell = cellWidth(font);
  ASSERT_GT(7 * cell + 8, 80) << "the week fits: nothing to shift";
  ASSERT_GT(8 * fh + 9, 100);
  open(h);
  // Unshifted the cell would start at 1 + 6 * (cell + 1), past the edge.
  const int32_t dx = 80 - (7 * (cell + 1) + 1), dy = 100 - ((fh + 1) * (26 / 7 + 4) + 1);
  const int32_t left = dx + 1 + 6 * (cell + 1), top = dy + 5 * (fh + 1) + 1;
  ASSERT_GE(left, 0);
  EXPECT_NE(pixel(left, top - 1), 0xF8F8F8u) << "the focused day's cell is not grey at its corner";
  EXPECT_NE(pixel(left + cell, top + fh - 1), 0xF8F8F8u);
  EXPECT_PIXEL(left - 1, top - 1, 0xF8F8F8);
  EXPECT_EQ(left + cell, 79) << "the cell ends on the screen's last column";
  // The year's line is above the screen now; with the focus on the month
  // the header is centred on the screen, its line at its place.
  key(h, kJoeKeyClicked, kJoeKeySelect);
  key(h, kJoeKeyClicked, kJoeKeySelect);
  ASSERT_EQ(editorValues()[5], 1) << "the month has the focus";
  EXPECT_NE(pixel(40, fh + 1), 0xF8F8F8u) << "the month's line is not grey";
  EXPECT_PIXEL(40, fh, 0xF8F8F8);
  JoeDateEditor_close(h, 0);
}

}  // namespace
