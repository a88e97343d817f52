// Date fields: the calendar, the value and its messages, the modes and the
// line keys, the display texts, the sizes and the painted field.
#include "toolkit/date_field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/date_editor.h"
#include "toolkit/object.h"
#include "toolkit/service.h"
#include "toolkit/tests/toolkit_fixture.h"

namespace {

using toolkit_test::Message;

// Every class message of the date fields, recorded before the default
// handler answers it.
std::vector<Message> gFieldMessages;
// Records the field's class message (component, code and all four arguments) and then hands it to
// the default handler, returning its answer. The field therefore behaves as usual while the tests
// read the exact order of its messages.
int32_t recordField(const JoeMessage* m) {
  gFieldMessages.push_back({m->component, m->code, {m->args[0], m->args[1], m->args[2], m->args[3]}});
  return joeDateField_defaultHandler(m);
}

// Copies a toolkit string's UTF-16 units out while they are locked. The static_cast keeps only the
// low byte of each unit, which is enough for the ASCII texts these tests compare.
std::string readText(int32_t string) {
  std::string out;
  const int32_t length = joeString_length(string);
  const uint16_t* chars = joeString_lockChars(string);
  for (int32_t i = 0; i < length; ++i) out += static_cast<char>(chars[i]);
  joeString_unlockChars(string);
  return out;
}

// Every field made through field() is recorded in fields_ and destroyed in TearDown. A test that
// destroys a field itself must create it with joeDateField_create instead, or it would be
// destroyed twice.
class DateFieldTest : public ToolkitFixture {
 protected:
  void SetUp() override {
    ToolkitFixture::SetUp();
    // Cleared per test so messages left over from an earlier test never appear in this one's
    // lists.
    gFieldMessages.clear();
    // Routes every date-field message code through recordField before any field exists. This is
    // why the created message of a new field is caught at all.
    for (int32_t code = kJoeMsgDateFieldCreated; code < kJoeDateFieldSlots; ++code) {
      joeDateField_setHandler(code, &recordField);
    }
  }
  void TearDown() override {
    for (const int32_t h : fields_) joeDateField_destroy(h);
    ToolkitFixture::TearDown();
  }
  int32_t field() {
    // The 0x77 argument comes back as the first argument of the created message.
    const int32_t h = joeDateField_create(0x77);
    EXPECT_NE(h, kJoeNoHandle);
    fields_.push_back(h);
    return h;
  }
  // std::exchange hands back what has been gathered and leaves the list empty. Each call therefore
  // sees only the messages sent since the previous call.
  static std::vector<Message> takeFieldMessages() { return std::exchange(gFieldMessages, {}); }

  std::vector<int32_t> fields_;
};

// Months are 0-based here, so month 1 is February and month 9 is October; the failure text adds 1
// only for display.
TEST(DateCalendar, ValidityAcrossLeapRulesAndTheReform) {
  struct Case {
    int32_t year, month, day, hour, minute, valid;
  };
  // Februaries show both leap rules: the 29th is valid in Julian 1500 and Gregorian 2000, but not
  // in Gregorian 1900 or 2023. October 1582 rejects the 5th through the 14th and accepts the 4th
  // and the 15th. Month 12, month -1, day 0, hour 24 or -1 and minute 60 or -1 are all rejected,
  // while 23:59 is accepted.
  const Case cases[] = {
      {1900, 1, 29, 0, 0, 0}, {2000, 1, 29, 0, 0, 1}, {1500, 1, 29, 0, 0, 1}, {2023, 1, 29, 0, 0, 0},
      {1582, 9, 4, 0, 0, 1},  {1582, 9, 5, 0, 0, 0},  {1582, 9, 10, 0, 0, 0}, {1582, 9, 14, 0, 0, 0},
      {1582, 9, 15, 0, 0, 1}, {1583, 9, 10, 0, 0, 1}, {2024, 3, 31, 0, 0, 0}, {2024, 11, 31, 23, 59, 1},
      {2024, 0, 0, 0, 0, 0},  {2024, 12, 1, 0, 0, 0}, {2024, -1, 1, 0, 0, 0}, {2024, 0, 1, 24, 0, 0},
      {2024, 0, 1, -1, 0, 0}, {2024, 0, 1, 0, 60, 0}, {2024, 0, 1, 0, -1, 0}, {1, 0, 1, 0, 0, 1},
  };
  for (const Case& c : cases) {
    // isValid answers 1 or 0, so its result is compared directly with the case's expected flag.
    EXPECT_EQ(joeDateField_isValid(c.year, c.month, c.day, c.hour, c.minute), c.valid)
        << c.year << "-" << c.month + 1 << "-" << c.day << " " << c.hour << ":" << c.minute;
  }
}

TEST(DateCalendar, MonthLengths) {
  struct Case {
    int32_t year;
    int32_t days[12];
  };
  // October 1582 still reports 31 days. The ten skipped days are removed by isValid and not by
  // daysInMonth, so loops over a month must also check validity.
  const Case cases[] = {
      {2023, {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}},
      {2024, {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}},
      {1900, {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}},
      {2000, {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}},
      {1500, {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}},
      {1582, {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}},
  };
  for (const Case& c : cases) {
    for (int32_t m = 0; m < 12; ++m) {
      EXPECT_EQ(joeDateField_daysInMonth(c.year, m), c.days[m]) << c.year << " month " << m + 1;
    }
  }
}

// Every valid day of years 1 to 9999 is the weekday after the day before:
// a slip in a leap rule, the reform or the weekday formula breaks the chain.
TEST(DateCalendar, WeekdaysFollowEachOtherFromYear1To9999) {
  // The expected numbers count from 0 for Sunday, the same order as the day-name table used for
  // the display texts, so 6 is Saturday and 1 is Monday.
  EXPECT_EQ(JoeDateEditor_weekday(1, 0, 1), 6);      // Saturday
  EXPECT_EQ(JoeDateEditor_weekday(1582, 9, 4), 4);   // Thursday
  EXPECT_EQ(JoeDateEditor_weekday(1582, 9, 15), 5);  // Friday
  EXPECT_EQ(JoeDateEditor_weekday(2024, 9, 4), 5);   // Friday
  EXPECT_EQ(JoeDateEditor_weekday(2026, 11, 7), 1);  // Monday
  // The chain is seeded with 1 January of year 1. The first valid day is then skipped by the
  // days++ == 0 test, so it is not compared with itself.
  int32_t previous = JoeDateEditor_weekday(1, 0, 1);
  int64_t days = 0;
  for (int32_t year = 1; year <= 9999; ++year) {
    for (int32_t month = 0; month < 12; ++month) {
      const int32_t length = joeDateField_daysInMonth(year, month);
      for (int32_t day = 1; day <= length; ++day) {
        // Skipping the rejected days 5 to 14 October 1582 makes the 4th (Thursday, 4) and the 15th
        // (Friday, 5) neighbours in the chain.
        if (joeDateField_isValid(year, month, day, 0, 0) == 0) continue;
        if (days++ == 0) continue;
        const int32_t weekday = JoeDateEditor_weekday(year, month, day);
        if (weekday != (previous + 1) % 7) {
          // FAIL() returns from the test at the first break, so only the earliest wrong day is
          // reported.
          FAIL() << year << "-" << month + 1 << "-" << day << " is weekday " << weekday << " after "
                 << previous;
        }
        previous = weekday;
      }
    }
  }
  // The Gregorian count of those years, the Julian leap days of 100, 200,
  // 300, 500, ... 1500 and less the ten skipped days.
  EXPECT_EQ(days, 3652059 + 12 - 10);
}

// In C++, a plain % applied to a negative day count yields a negative remainder. The years at and
// near the int32 limits also push any day arithmetic to its edges. Either case would show here as
// a result outside 0 to 6.
TEST(DateCalendar, WeekdayOfAnyYearIndexesTheWeek) {
  for (const int32_t year : {0, -1, -7, -400, -2147483647 - 1, 2147483647, 2000000000}) {
    for (const int32_t month : {0, 1, 11}) {
      const int32_t weekday = JoeDateEditor_weekday(year, month, 1);
      EXPECT_TRUE(weekday >= 0 && weekday <= 6) << year << " month " << month << ": " << weekday;
    }
  }
}

// A new field has no value, shows date mode with the date line focused, and has no label. Its date
// and time texts hold placeholders in buffers of kJoeDateTextCapacity.
TEST_F(DateFieldTest, CreateSetsTheDefaultsAndPlaceholders) {
  const int32_t h = field();
  EXPECT_EQ(joeComponent_getKind(h), kJoeKindDateField);
  EXPECT_EQ(joeComponent_getActivateOnFocus(h), 1);
  int32_t m[4];
  joeComponent_getMargins(h, m);
  EXPECT_EQ(std::vector<int32_t>(m, m + 4), (std::vector<int32_t>{2, 2, 2, 2}));
  EXPECT_EQ(joeDateField_isSet(h), 0);
  EXPECT_EQ(joeDateField_getMode(h), kJoeDateModeDate);
  EXPECT_EQ(joeDateField_getFocusedLine(h), kJoeDateLineDate);
  EXPECT_EQ(joeDateField_getLabel(h), kJoeNoHandle);
  EXPECT_EQ(joeString_capacity(joeDateField_getText(h, 1)), kJoeDateTextCapacity);
  EXPECT_EQ(readText(joeDateField_getText(h, 1)), "<date>");
  EXPECT_EQ(readText(joeDateField_getText(h, 2)), "<time>");
  // Each part of an unset value is held as 255 in the locked record.
  const auto* r = static_cast<const JoeDateFieldRecord*>(joeHandle_lock(h));
  EXPECT_EQ(r->month, 255);
  EXPECT_EQ(r->day, 255);
  EXPECT_EQ(r->hour, 255);
  EXPECT_EQ(r->minute, 255);
  joeHandle_unlock(h);
  const std::vector<Message> messages = takeFieldMessages();
  ASSERT_FALSE(messages.empty());
  // The created message comes first, carrying the argument given to joeDateField_create.
  EXPECT_EQ(messages[0], (Message{h, kJoeMsgDateFieldCreated, {0x77, 0, 0, 0}}));
}

TEST_F(DateFieldTest, ValueMessagesAreSentOncePerChange) {
  const int32_t h = field();
  // Clearing an unset field sends no value message. Whatever it and the creation did send is
  // discarded on the next line.
  joeDateField_clearValue(h);  // nothing to clear
  takeFieldMessages();
  joeDateField_setValue(h, 2024, 9, 4, 13, 5);
  joeDateField_setValue(h, 2024, 9, 4, 13, 5);
  joeDateField_setValue(h, 2024, 9, 4, 13, 6);
  joeDateField_clearValue(h);
  joeDateField_clearValue(h);
  std::vector<Message> values;
  for (const Message& m : takeFieldMessages()) {
    if (m.code == kJoeMsgDateFieldValue) values.push_back(m);
  }
  // Value arguments are the year, then month, day, hour and minute packed a byte each, then 1 for
  // set. For example, 9, 4, 13, 5 packs to 0x09040D05. Repeating an unchanged value sends nothing,
  // and only the first of two clears sends its all-zero message.
  const std::vector<Message> want = {
      {h, kJoeMsgDateFieldValue, {2024, 9 << 24 | 4 << 16 | 13 << 8 | 5, 1, 0}},
      {h, kJoeMsgDateFieldValue, {2024, 9 << 24 | 4 << 16 | 13 << 8 | 6, 1, 0}},
      {h, kJoeMsgDateFieldValue, {0, 0, 0, 0}},
  };
  EXPECT_EQ(values, want);
  EXPECT_EQ(readText(joeDateField_getText(h, 1)), "<date>");
}

TEST_F(DateFieldTest, GettersAndSetters) {
  const int32_t h = field();
  joeDateField_setValue(h, 1582, 9, 15, 23, 59);
  EXPECT_EQ(joeDateField_isSet(h), 1);
  EXPECT_EQ(joeDateField_getYear(h), 1582);
  EXPECT_EQ(joeDateField_getMonth(h), 9);
  EXPECT_EQ(joeDateField_getDay(h), 15);
  EXPECT_EQ(joeDateField_getHour(h), 23);
  EXPECT_EQ(joeDateField_getMinute(h), 59);
  const uint16_t chars[] = {'D', 'a', 't', 'e'};
  // setLabel answers 0 and makes a label string from the given units.
  EXPECT_EQ(joeDateField_setLabel(h, chars, 4), 0);
  const int32_t label = joeDateField_getLabel(h);
  EXPECT_EQ(readText(label), "Date");
  takeFieldMessages();
  // A null pointer with length 0 removes the label. The single label message then carries
  // kJoeNoHandle as its first argument.
  EXPECT_EQ(joeDateField_setLabel(h, nullptr, 0), 0);
  EXPECT_EQ(joeDateField_getLabel(h), kJoeNoHandle);
  const std::vector<Message> labels = takeFieldMessages();
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0], (Message{h, kJoeMsgDateFieldLabel, {kJoeNoHandle, 0, 0, 0}}));
}

// Each call raises a toolkit error with the given code. Code 5 is for reading a part of an unset
// value, code 3 for arguments out of range, and code 4 for a handle that is not a date field.
// Valid modes run from 1 to 3, lines from 1 to 2, and texts start at 1; a null handler is refused.
TEST_F(DateFieldTest, ErrorsEndTheVm) {
  const int32_t h = field();
  EXPECT_TOOLKIT_ERROR(joeDateField_getYear(h), 5);
  EXPECT_TOOLKIT_ERROR(joeDateField_getMonth(h), 5);
  EXPECT_TOOLKIT_ERROR(joeDateField_getDay(h), 5);
  EXPECT_TOOLKIT_ERROR(joeDateField_getHour(h), 5);
  EXPECT_TOOLKIT_ERROR(joeDateField_getMinute(h), 5);
  EXPECT_TOOLKIT_ERROR(joeDateField_setValue(h, 1582, 9, 10, 0, 0), 3);
  EXPECT_TOOLKIT_ERROR(joeDateField_setValue(h, 1900, 1, 29, 0, 0), 3);
  EXPECT_TOOLKIT_ERROR(joeDateField_setMode(h, 0), 3);
  EXPECT_TOOLKIT_ERROR(joeDateField_setMode(h, 4), 3);
  EXPECT_TOOLKIT_ERROR(joeDateField_setFocusedLine(h, 3), 3);
  EXPECT_TOOLKIT_ERROR(joeDateField_getText(h, 0), 3);
  EXPECT_TOOLKIT_ERROR(joeDateField_setHandler(kJoeDateFieldSlots, &recordField), 3);
  EXPECT_TOOLKIT_ERROR(joeDateField_setHandler(0, nullptr), 3);
  // make() comes from the fixture and gives a component of another kind, used to provoke the
  // wrong-kind error.
  const int32_t other = make();
  EXPECT_TOOLKIT_ERROR(joeDateField_getMode(other), 4);
  destroy(other);
}

TEST_F(DateFieldTest, ModesSetTheirLine) {
  const int32_t h = field();
  takeFieldMessages();
  // A line can be focused even when the current mode does not show it, as the time line is here in
  // date mode.
  joeDateField_setFocusedLine(h, kJoeDateLineTime);
  joeDateField_setMode(h, kJoeDateModeBoth);
  EXPECT_EQ(joeDateField_getFocusedLine(h), kJoeDateLineTime);
  joeDateField_setMode(h, kJoeDateModeTime);
  EXPECT_EQ(joeDateField_getFocusedLine(h), kJoeDateLineTime);
  joeDateField_setMode(h, kJoeDateModeDate);
  EXPECT_EQ(joeDateField_getFocusedLine(h), kJoeDateLineDate);
  const std::vector<Message> want = {
      {h, kJoeMsgDateFieldLine, {2, 1, 0, 0}}, {h, kJoeMsgDateFieldMode, {3, 1, 0, 0}},
      {h, kJoeMsgDateFieldMode, {2, 3, 0, 0}}, {h, kJoeMsgDateFieldMode, {1, 2, 0, 0}},
      {h, kJoeMsgDateFieldLine, {1, 2, 0, 0}},
  };
  EXPECT_EQ(takeFieldMessages(), want);
}

TEST_F(DateFieldTest, UpAndDownMoveBetweenTheLinesOfBothModes) {
  const int32_t h = field();
  // Focusing an activate-on-focus field makes it active at once, and only an active field receives
  // these keys.
  joeComponent_setState(h, kJoeStateFocused);  // activate-on-focus: active
  ASSERT_EQ(joeComponent_getState(h), kJoeStateActive);
  EXPECT_EQ(key(h, kJoeKeyClicked, kJoeKeyDown), 0) << "date mode";
  joeDateField_setMode(h, kJoeDateModeBoth);
  struct Step {
    int32_t type, code, answer, line;
  };
  // Only clicked and repeated keys move between lines, and a move answers 1 to mark the key as
  // taken. Pressed and released keys, a step past the first or last line, and left are not taken
  // and leave the line unchanged.
  const Step steps[] = {
      {kJoeKeyPressed, kJoeKeyDown, 0, 1},  {kJoeKeyClicked, kJoeKeyDown, 1, 2},
      {kJoeKeyRepeated, kJoeKeyDown, 0, 2}, {kJoeKeyClicked, kJoeKeyDown, 0, 2},
      {kJoeKeyReleased, kJoeKeyUp, 0, 2},   {kJoeKeyRepeated, kJoeKeyUp, 1, 1},
      {kJoeKeyClicked, kJoeKeyUp, 0, 1},    {kJoeKeyClicked, kJoeKeyLeft, 0, 1},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(key(h, s.type, s.code), s.answer) << "type " << s.type << " key " << s.code;
    EXPECT_EQ(joeDateField_getFocusedLine(h), s.line) << "type " << s.type << " key " << s.code;
  }
}

TEST_F(DateFieldTest, DisplayTexts) {
  struct Case {
    int32_t year, month, day, hour, minute;
    const char* date;
    const char* time;
  };
  // Dates are formatted as a weekday, a two-digit day, the month name and an unpadded year. Times
  // use a 12-hour clock in which 12 and 0 both show as 00, with PM from hour 12 onward, and the
  // seconds are always 00. For example, 13:05 becomes 01:05:00 PM.
  const Case cases[] = {
      {2026, 11, 7, 13, 5, "Mon, 07 Dec 2026", "01:05:00 PM"},
      {2024, 9, 4, 12, 30, "Fri, 04 Oct 2024", "00:30:00 PM"},
      {2024, 1, 29, 0, 30, "Thu, 29 Feb 2024", "00:30:00 AM"},
      {5, 0, 1, 11, 59, "Thu, 01 Jan 5", "11:59:00 AM"},
      {1582, 9, 4, 23, 0, "Thu, 04 Oct 1582", "11:00:00 PM"},
      {1582, 9, 15, 0, 0, "Fri, 15 Oct 1582", "00:00:00 AM"},
  };
  const int32_t h = field();
  for (const Case& c : cases) {
    joeDateField_setValue(h, c.year, c.month, c.day, c.hour, c.minute);
    EXPECT_EQ(readText(joeDateField_getText(h, 1)), c.date) << c.date;
    EXPECT_EQ(readText(joeDateField_getText(h, 2)), c.time) << c.date;
  }
  joeDateField_clearValue(h);
  EXPECT_EQ(readText(joeDateField_getText(h, 1)), "<date>");
  EXPECT_EQ(readText(joeDateField_getText(h, 2)), "<time>");
}

// Years a caller never checked: the day name stays in its table and the
// whole year fits the buffer.
TEST_F(DateFieldTest, AnyYearFormatsWithinTheBuffer) {
  struct Case {
    int32_t year;
    const char* tail;
  };
  // The year -2147483648 is a negative number with ten digits. The tail checks that every digit
  // and the sign reach the date text.
  const Case cases[] = {
      {-7, " Jan -7"}, {2000000000, " Jan 2000000000"}, {-2147483647 - 1, " Jan -2147483648"}};
  const int32_t h = field();
  for (const Case& c : cases) {
    joeDateField_setValue(h, c.year, 0, 1, 0, 0);
    const std::string date = readText(joeDateField_getText(h, 1));
    ASSERT_GE(date.size(), 8u) << c.year;
    // The first three characters must be one of the seven names, whatever weekday the extreme year
    // yields.
    EXPECT_NE(std::string("SunMonTueWedThuFriSat").find(date.substr(0, 3)), std::string::npos) << date;
    EXPECT_EQ(date.substr(4, 3), " 01") << date;
    EXPECT_EQ(date.substr(7), c.tail) << date;
  }
}

TEST_F(DateFieldTest, SizesFollowTheShownLines) {
  const int32_t h = field();
  const int32_t font = joeComponent_getFont(h);
  const int32_t line = joeFont_getHeight(font);
  const uint16_t w = 'W';
  // The minimum width is one 'W' plus the 2-pixel margin on each side, whatever the mode.
  const int32_t minWidth = joeFont_getCharsWidth(font, &w, 1) + 4;
  const auto widthOf = [&](int32_t string) {
    const uint16_t* chars = joeString_lockChars(string);
    const int32_t width = joeFont_getCharsWidth(font, chars, joeString_length(string));
    joeString_unlockChars(string);
    return width;
  };
  // The value is set before measuring, so the widths are those of the real texts and not of the
  // placeholders.
  joeDateField_setValue(h, 2026, 11, 7, 13, 5);
  const int32_t date = widthOf(joeDateField_getText(h, 1)), time = widthOf(joeDateField_getText(h, 2));
  struct Case {
    int32_t mode, lines, textWidth;
  };
  // Both mode stacks two lines, and its preferred width follows the wider of the two texts.
  const Case cases[] = {{1, 1, date}, {2, 1, time}, {3, 2, date > time ? date : time}};
  for (const Case& c : cases) {
    joeDateField_setMode(h, c.mode);
    EXPECT_EQ(joeComponent_getMinimumWidth(h), minWidth) << "mode " << c.mode;
    EXPECT_EQ(joeComponent_getMinimumHeight(h), c.lines * line + 4) << "mode " << c.mode;
    EXPECT_EQ(joeComponent_getPreferredWidth(h), c.textWidth + 4) << "mode " << c.mode;
    EXPECT_EQ(joeComponent_getPreferredHeight(h), c.lines * line + 4) << "mode " << c.mode;
  }
}

// One field a row: modes 1, 2, 3 unfocused, mode 3 focused on its time
// line, mode 3 active on its date line, mode 2 active, and one without a
// value; then the same with the pointer input mode's right-aligned texts.
TEST_F(DateFieldTest, PaintedFields) {
  const int32_t g = screenContext();
  joeVideo_lock();
  // The whole 240 by 274 screen is painted grey under the video lock, so unframed edges can be
  // told from frames.
  const int32_t screen[4] = {0, 0, 240, 274};
  joeGraphics_setColor(g, 0xFFC0C0C0);
  joeDraw_fillRect(g, screen);
  joeVideo_unlock();
  struct Row {
    int32_t mode, state, line;
    bool value;
  };
  const Row rows[] = {
      {1, 1, 1, true}, {2, 1, 2, true}, {3, 1, 1, true},  {3, 2, 2, true},
      {3, 3, 1, true}, {2, 3, 2, true}, {3, 1, 1, false},
  };
  std::vector<int32_t> shown;
  int32_t y = 4;
  for (const Row& r : rows) {
    const int32_t h = field();
    if (r.value) joeDateField_setValue(h, 2024, 9, 4, 13, 5);
    joeDateField_setMode(h, r.mode);
    joeDateField_setFocusedLine(h, r.line);
    // The first call activates the field, as focusing does for this kind. Rows meant to stay
    // merely focused call it once more, and the ASSERT confirms that each row ends in its own
    // state.
    if (r.state >= kJoeStateFocused) joeComponent_setState(h, kJoeStateFocused);  // becomes active
    if (r.state == kJoeStateFocused) joeComponent_setState(h, kJoeStateFocused);
    joeComponent_setState(h, r.state);
    ASSERT_EQ(joeComponent_getState(h), r.state);
    joeComponent_setLocation(h, 10, y);
    joeComponent_setSize(h, 150, joeComponent_getPreferredHeight(h));
    // Each field sits 6 pixels below the previous one, which leaves grey between rows.
    y += joeComponent_getPreferredHeight(h) + 6;
    paint(h);
    shown.push_back(h);
  }
  const int32_t line = joeFont_getHeight(joeComponent_getFont(shown[0]));
  // Unfocused: no frame over the grey, a white inside.
  EXPECT_PIXEL(10, 4, 0xC0C0C0);
  // Pure white is stored as 0xF8F8F8 because the screen keeps 5 bits per channel.
  EXPECT_PIXEL(11, 5, 0xF8F8F8);  // white as the screen keeps it
  // Focused: a black frame; the focused line's dotted outline runs along
  // its band inside the margins, black and white in turns.
  const int32_t focusedTop = joeComponent_getY(shown[3]);
  EXPECT_PIXEL(10, focusedTop, 0x000000);
  EXPECT_PIXEL(159, focusedTop, 0x000000);
  // The focused time line's band starts below the 2-pixel top margin and one font line down.
  const int32_t outlineTop = focusedTop + 2 + line;  // the time line
  // This is the last column inside the right margin of a 150-wide field placed at x = 10, that is
  // 10 + 150 - 2 - 1 = 157.
  const int32_t right = 10 + 150 - 2 - 1;
  int32_t black = 0, white = 0;
  for (int32_t x = right - 11; x <= right; ++x) (pixel(x, outlineTop) == 0 ? black : white) += 1;
  EXPECT_GT(black, 0) << "no dotted outline";
  EXPECT_GT(white, 0) << "the outline is not dotted";
  // The unfocused date line above it has no outline.
  int32_t dateBlack = 0;
  for (int32_t x = right - 11; x <= right; ++x) dateBlack += pixel(x, focusedTop + 2) == 0 ? 1 : 0;
  EXPECT_EQ(dateBlack, 0);
  shot("date_field-states");
  // The input mode is set for all components rather than per field, so it is restored to 0 before
  // the next test.
  joeComponent_setInputMode(1);
  for (const int32_t h : shown) paint(h);
  shot("date_field-right");
  joeComponent_setInputMode(0);
}

TEST_F(DateFieldTest, DestroySendsItsMessageAndFreesTheTexts) {
  // Created without field() so that TearDown does not destroy it a second time.
  const int32_t h = joeDateField_create(1);
  const uint16_t chars[] = {'L'};
  joeDateField_setLabel(h, chars, 1);
  takeFieldMessages();
  joeDateField_destroy(h);
  const std::vector<Message> messages = takeFieldMessages();
  // Destroying the field sends exactly one message, and afterwards the component list is empty.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].code, kJoeMsgDateFieldDestroyed);
  EXPECT_EQ(joeComponent_listHead(), kJoeNoHandle);
}

}  // namespace
