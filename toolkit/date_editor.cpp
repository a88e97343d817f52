// The native date and time editor (see date_editor.h).
#include "toolkit/date_editor.h"

#include <algorithm>
#include <iterator>

#include "ce/substrate/vm_sections.h"
#include "ce/substrate/vm_word.h"
#include "port/jk_video.h"
#include "port/kjava_gfx/jk_gfx_font.h"
#include "port/kjava_gfx/jk_gfx_offscreen.h"
#include "port/kjava_gfx/jk_gfx_video.h"
#include "port/lcdui_device.h"
#include "toolkit/date_field.h"
#include "toolkit/event.h"
#include "toolkit/joe_defs.h"
#include "toolkit/object.h"
#include "toolkit/string.h"

namespace {

// Three-letter names are packed end to end, so name k starts at k * kShortName. The days start at
// Sunday, matching the 0 that JoeDateEditor_weekday returns for Sunday.
constexpr char kShortMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
constexpr char kShortDays[] = "SunMonTueWedThuFriSat";
constexpr int32_t kShortName = 3;
static_assert(sizeof(kShortMonths) == 12 * kShortName + 1 && sizeof(kShortDays) == 7 * kShortName + 1);
// Both placeholders are six characters long, so formatText uses the length of kNoDate for either
// one.
constexpr char kNoDate[] = "<date>";
constexpr char kNoTime[] = "<time>";

// Room for "Www, dd Mmm " and a signed ten-digit year, or "hh:mm:00 AM".
constexpr int32_t kTextRoom = 24;
// The worst date is "Www, " (5) + "dd " (3) + "Mmm " (4) + a sign and ten digits (11) = 23
// characters; a time is 11. put writes without a bound, so kTextRoom must cover both.
static_assert(kTextRoom <= kJoeDateTextCapacity);

// Builds UTF-16 text one character at a time; length is the next free slot.
struct Text {
  uint16_t chars[kTextRoom];
  int32_t length = 0;
  void put(char c) { chars[length++] = static_cast<uint16_t>(c); }
  void put(const char* s, int32_t n) {
    for (int32_t i = 0; i < n; ++i) put(s[i]);
  }
  // Writes exactly two digits, so v must be 0..99; 7 gives "07".
  void twoDigits(int32_t v) {
    put(static_cast<char>('0' + v / 10));
    put(static_cast<char>('0' + v % 10));
  }
  // Puts the sign first, then gathers digits lowest first and puts them back in reverse. The do
  // loop still yields "0" for zero, and ten slots hold the largest magnitude, 2147483648.
  void decimal(int32_t v) {
    if (v < 0) put('-');
    // Negated as unsigned: the smallest int has no positive twin.
    uint32_t u = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
    char digits[10];
    int32_t n = 0;
    do {
      digits[n++] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u != 0);
    while (n > 0) put(digits[--n]);
  }
};

// Month names in slots of nine characters, with their lengths.
constexpr int32_t kMonthSlot = 9;
// Both kMonthNames and kMonthLengths are indexed by the zero-based month, 0 for JANUARY through 11
// for DECEMBER. Measuring and drawing use only the unpadded length.
constexpr char kMonthNames[] =
    "JANUARY  FEBRUARY MARCH    APRIL    MAY      JUNE     JULY     AUGUST   SEPTEMBEROCTOBER  NOVEMBER "
    "DECEMBER ";
constexpr int32_t kMonthLengths[12] = {7, 8, 5, 5, 3, 4, 4, 6, 9, 7, 8, 8};
static_assert(sizeof(kMonthNames) == 12 * kMonthSlot + 1);
constexpr uint16_t kBack[] = {'b', 'a', 'c', 'k'};
constexpr uint16_t kSave[] = {'s', 'a', 'v', 'e'};

// sin(6k degrees) for k = 0..14, scaled by 65536; 90 degrees is 65536.
constexpr uint16_t kSine[15] = {0,     6850,  13626, 20252, 26656, 32768, 38521, 43852,
                                48703, 53020, 56756, 59870, 62328, 64104, 65177};
// The table stops at 84 degrees; sineOf supplies kSineOne itself for index 15.
constexpr int32_t kSineOne = 65536;

// Focus values are read by mode. In the calendar, 0, 1 and 2 pick year, month and day, and 0 and 1
// equal drawCalendar's header rows. In the clock, 0 and 1 pick hour and minute.
constexpr int32_t kFocusYear = 0, kFocusMonth = 1, kFocusDay = 2;
constexpr int32_t kFocusHour = 0, kFocusMinute = 1;
// Months are zero-based here, so kReformMonth is OCTOBER in kMonthNames. Days 5 to 14 of that
// month are never drawn or chosen.
constexpr int32_t kReformYear = 1582, kReformMonth = 9, kLastJulianDay = 4, kFirstGregorianDay = 15;

// The one editor's state; `component` is -1 while it is closed.
struct DateEditorState {
  uint32_t font;
  int32_t clockTop, clockLeft;
  int32_t hour;
  int32_t headerHeight;
  int32_t day;
  uint32_t context;
  int32_t minute;
  int32_t screenWidth;
  int32_t calendarLeft;
  int32_t screenHeight;
  int32_t radius;
  int32_t headerLeft, headerTop;
  int32_t cellWidth;
  int32_t focus;
  int32_t columnWidth;
  int32_t year;
  int32_t month;
  int32_t component;
};
// The values follow the field order, and only the last one, component, is not zero, so the editor
// starts closed. font and context are VM words, turned back into pointers by the helpers below.
VS_VMDATA(DateEditorState) gEditor = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kJoeNoHandle};

JkGraphicsContext* context() { return vsWord_toPointer<JkGraphicsContext>(gEditor.context); }
JkFont* font() { return vsWord_toPointer<JkFont>(gEditor.font); }

// Gives a remainder in 0..n-1 for positive n even when v is negative: -1 mod 12 gives 11, and -1
// mod 60 gives 59.
int32_t floorMod(int32_t v, int32_t n) {
  const int32_t r = v % n;
  return r < 0 ? r + n : r;
}

// Copies the bytes into a nine-character buffer for the font call, so n must not exceed
// kMonthSlot. Month names, years and day numbers all fit.
int32_t widthOf(const char* s, int32_t n) {
  uint16_t chars[kMonthSlot];
  for (int32_t i = 0; i < n; ++i) chars[i] = static_cast<uint16_t>(s[i]);
  return JkFontGetCharsWidth(font(), chars, n);
}
void drawText(const char* s, int32_t n, int32_t x, int32_t y) {
  uint16_t chars[kMonthSlot];
  for (int32_t i = 0; i < n; ++i) chars[i] = static_cast<uint16_t>(s[i]);
  JkGraphicsDrawChars(context(), chars, n, x, y);
}
// The decimal digits of 0..9999, at least one: their count.
int32_t digits(int32_t v, char out[4]) {
  char reversed[4];
  int32_t n = 0;
  do {
    reversed[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0 && n < 4);
  for (int32_t i = 0; i < n; ++i) out[i] = reversed[n - 1 - i];
  return n;
}
// Leaves the context's colour set to argb, so callers set the ink again before drawing text.
void fill(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t argb) {
  const int32_t rect[4] = {x, y, w, h};
  JkGraphicsSetColor(context(), argb);
  JkGraphicsFillRect(context(), rect);
}

bool inReformMonth() { return gEditor.year == kReformYear && gEditor.month == kReformMonth; }

void labelSoftkeys() {
  JkSoftkeySetLabel(kBack, static_cast<int32_t>(std::size(kBack)), 1);
  JkSoftkeySetLabel(kSave, static_cast<int32_t>(std::size(kSave)), 2);
  JkSoftkeyPaint();
}

// Runs once per opening. cellWidth is the widest doubled digit such as "00" or "88". columnWidth
// is the widest four-digit run or month name plus 2, and at least a week row: seven cells with
// eight one-pixel lines, 7 * cellWidth + 8. headerHeight covers eight rows of fh + 1 (year, month,
// six weeks) plus one. Each left and top edge centres its block and never goes below 0.
void layOutCalendar() {
  DateEditorState& e = gEditor;
  const int32_t fh = JkFontGetHeight(font());
  e.cellWidth = 0;
  e.columnWidth = 0;
  for (char d = '0'; d <= '9'; ++d) {
    const char pair[4] = {d, d, d, d};
    const int32_t cell = widthOf(pair, 2);
    if (cell > e.cellWidth) e.cellWidth = cell;
    const int32_t year = widthOf(pair, 4);
    if (year > e.columnWidth) e.columnWidth = year;
  }
  for (int32_t m = 0; m < 12; ++m) {
    const int32_t w = widthOf(kMonthNames + m * kMonthSlot, kMonthLengths[m]);
    if (w > e.columnWidth) e.columnWidth = w;
  }
  e.columnWidth += 2;
  if (7 * e.cellWidth + 8 > e.columnWidth) e.columnWidth = 7 * e.cellWidth + 8;
  e.headerHeight = 8 * fh + 9;
  e.calendarLeft = std::max(0, (e.screenWidth - 7 * e.cellWidth - 8) / 2);
  e.headerLeft = std::max(0, (e.screenWidth - e.columnWidth) / 2);
  e.headerTop = std::max(0, (e.screenHeight - e.headerHeight) / 2);
}

// The radius is half the smaller of the width less 10 and the height less the time line and its
// gaps (fh + 15). clockTop centres the dial together with the 5-pixel gap and the time text below
// it.
void layOutClock() {
  DateEditorState& e = gEditor;
  const int32_t fh = JkFontGetHeight(font());
  e.radius = std::min(e.screenWidth - 10, e.screenHeight - fh - 15) / 2;
  e.clockLeft = (e.screenWidth - 2 * e.radius) / 2;
  e.clockTop = (e.screenHeight - 2 * e.radius - fh - 5) / 2;
}

void drawCalendar() {
  const DateEditorState& e = gEditor;
  const int32_t fh = JkFontGetHeight(font());
  const int32_t length = joeDateField_daysInMonth(e.year, e.month);
  const int32_t weekday = JoeDateEditor_weekday(e.year, e.month, e.day);
  int32_t dx = 0, dy = 0;
  // When the header block does not fit the screen, x and y estimate the far corner of the focused
  // item. dx and dy are then 0 or the negative shift that brings that corner onto the screen, and
  // every position below adds them.
  if (e.screenHeight < e.headerHeight || e.screenWidth < e.columnWidth) {
    int32_t x = (e.columnWidth + e.screenWidth) / 2, y = fh + 2;
    if (e.focus == kFocusMonth) y = 2 * fh + 3;
    if (e.focus == kFocusDay) {
      x = (e.cellWidth + 1) * (weekday + 1) + 1;
      y = (fh + 1) * (e.day / 7 + 4 + (weekday < e.day % 7 ? 1 : 0)) + 1;
    }
    dx = std::min(e.screenWidth - x, 0);
    dy = std::min(e.screenHeight - y, 0);
  }
  JkVideoLock();
  fill(0, 0, e.screenWidth, e.screenHeight, kJoeDateEditorPaper);
  JkGraphicsSetFont(context(), font());
  // Rows of one font height + 1: the year, the month, then the weeks.
  const auto rowTop = [&](int32_t row) { return e.headerTop + dy + row * (fh + 1) + 1; };
  char year[4];
  const int32_t yearDigits = digits(e.year, year);
  const char* month = kMonthNames + e.month * kMonthSlot;
  // Each entry holds a text's width and, for the year, its digit count: row 0 is the year, row 1
  // the month name.
  const int32_t lines[2][2] = {{widthOf(year, yearDigits), yearDigits},
                               {widthOf(month, kMonthLengths[e.month]), 0}};
  for (int32_t row = 0; row < 2; ++row) {
    const int32_t x = e.headerLeft + dx + (e.columnWidth - lines[row][0]) / 2;
    // The highlight is drawn only for the row whose index equals the focus, which is why
    // kFocusYear and kFocusMonth are 0 and 1.
    if (e.focus == row) fill(x - 1, rowTop(row) - 1, lines[row][0] + 2, fh + 1, kJoeDateEditorFocus);
    JkGraphicsSetColor(context(), kJoeDateEditorInk);
    if (row == 0) {
      drawText(year, yearDigits, x, rowTop(row));
    } else {
      drawText(month, kMonthLengths[e.month], x, rowTop(row));
    }
  }
  // The first day starts in the column of its weekday, with Sunday as column 0; after the seventh
  // column the next day wraps to a new row.
  int32_t column = JoeDateEditor_weekday(e.year, e.month, 1);
  int32_t row = 2;
  for (int32_t day = 1; day <= length; ++day) {
    // The skipped reform days take no cell, so in October 1582 the 15th sits in the cell right
    // after the 4th.
    if (inReformMonth() && day > kLastJulianDay && day < kFirstGregorianDay) continue;
    const int32_t left = e.calendarLeft + dx + 1 + column * (e.cellWidth + 1);
    if (e.focus == kFocusDay && day == e.day)
      fill(left, rowTop(row) - 1, e.cellWidth + 1, fh + 1, kJoeDateEditorFocus);
    char number[4];
    const int32_t n = digits(day, number);
    JkGraphicsSetColor(context(), kJoeDateEditorInk);
    drawText(number, n, left + (e.cellWidth + 1 - widthOf(number, n)) / 2, rowTop(row));
    if (++column == 7) {
      column = 0;
      ++row;
    }
  }
  // Left is always offered. Up is hidden on the year, right on the month's last day, and down once
  // the day is 25 or later.
  int32_t arrows = kJoeArrowLeft;
  if (e.focus != kFocusYear) arrows |= kJoeArrowUp;
  if (!(e.focus == kFocusDay && e.day == length)) arrows |= kJoeArrowRight;
  if (!(e.focus == kFocusDay && e.day >= 25)) arrows |= kJoeArrowDown;
  JkSoftkeyPostOp4(arrows);
  JkSoftkeyPostOp2(0);
  labelSoftkeys();
  JkVideoUnlock(1);
}

// Sine and cosine of a position on the dial (60 steps of 6 degrees),
// scaled by 65536.
int32_t sineOf(int32_t p) {
  // q is the quadrant 0..3, and in quadrants 1 and 3 the table is read backwards. For example, p =
  // 20 (120 degrees) gives q = 1 and index 30 - 20 = 10, so 56756 as for 60 degrees. p = 45 gives
  // index 15, which is kSineOne, negated because p is past 30, so -65536.
  p = floorMod(p, 60);
  const int32_t q = p / 15;
  const int32_t index = q % 2 == 0 ? p - 15 * q : 15 * (q + 1) - p;
  const int32_t value = index == 15 ? kSineOne : kSine[index];
  return p < 31 ? value : -value;
}
// Uses cos θ = sin(90° - θ), where 90 degrees is 15 dial steps.
int32_t cosineOf(int32_t p) { return sineOf(floorMod(15 - p, 60)); }

// Position 0 points up and positions run clockwise: x grows with the sine and y falls with the
// cosine. The product is taken in 64 bits because length times 65536 can pass the int range.
void drawHand(int32_t cx, int32_t cy, int32_t position, int32_t length) {
  const int32_t x = cx + static_cast<int32_t>(static_cast<int64_t>(length) * sineOf(position) / kSineOne);
  const int32_t y = cy - static_cast<int32_t>(static_cast<int64_t>(length) * cosineOf(position) / kSineOne);
  JkGraphicsDrawLine(context(), cx, cy, x, y);
}

void drawClock() {
  const DateEditorState& e = gEditor;
  const int32_t fh = JkFontGetHeight(font());
  const int32_t r = e.radius;
  const int32_t cx = e.clockLeft + r, cy = e.clockTop + r;
  JkVideoLock();
  fill(0, 0, e.screenWidth, e.screenHeight, kJoeDateEditorPaper);
  JkGraphicsSetFont(context(), font());
  JkGraphicsSetColor(context(), kJoeDateEditorInk);
  const int32_t face[4] = {e.clockLeft, e.clockTop, 2 * r, 2 * r};
  JkGraphicsDrawArc(context(), face, 0, 360);
  const int32_t marks[4][2] = {{0, -(r - 3)}, {r - 3, 0}, {0, r - 3}, {-(r - 3), 0}};
  for (const auto& m : marks) {
    const int32_t dot[4] = {cx + m[0] - 2, cy + m[1] - 2, 4, 4};
    JkGraphicsFillArc(context(), dot, 0, 360);
  }
  const int32_t hub[4] = {cx - 3, cy - 3, 6, 6};
  JkGraphicsFillArc(context(), hub, 0, 360);
  // The hour hand moves 5 steps per hour plus a share of the minutes. For example, 14:30 gives 70
  // + 150/60 = 72, which sineOf wraps to 12, two steps past the 2 o'clock position of 10.
  drawHand(cx, cy, e.minute, 3 * r / 4);
  drawHand(cx, cy, e.hour * 5 + e.minute * 5 / 60, r / 2);
  const char time[5] = {static_cast<char>('0' + e.hour / 10), static_cast<char>('0' + e.hour % 10), ':',
                        static_cast<char>('0' + e.minute / 10), static_cast<char>('0' + e.minute % 10)};
  const int32_t x = (e.screenWidth - widthOf(time, 5)) / 2;
  const int32_t y = e.clockTop + 2 * r + 5;
  // The highlight covers the two focused digits: offset 0 for the hour, or 3 for the minutes after
  // "hh:". Its x adds the width of the text before them.
  const int32_t pair = e.focus == kFocusHour ? 0 : 3;
  fill(x + widthOf(time, pair) - 1, y - 1, widthOf(time + pair, 2) + 2, fh + 1, kJoeDateEditorFocus);
  JkGraphicsSetColor(context(), kJoeDateEditorInk);
  drawText(time, 5, x, y);
  // Up and down always change the focused field, and sideways only the move to the other field is
  // offered.
  JkSoftkeyPostOp4(e.focus == kFocusHour ? (kJoeArrowUp | kJoeArrowDown | kJoeArrowRight)
                                         : (kJoeArrowUp | kJoeArrowDown | kJoeArrowLeft));
  labelSoftkeys();
  JkVideoUnlock(1);
}

bool timeMode(int32_t component) { return joeDateField_getFocusedLine(component) == kJoeDateLineTime; }

// Left and right change the focused field by one. In the reform month, stepping the day across the
// gap jumps from 4 to 15 and from 15 to 4.
void dateKey(int32_t code) {
  DateEditorState& e = gEditor;
  switch (code) {
    case kJoeKeyLeft:
      if (e.focus == kFocusYear) --e.year;
      if (e.focus == kFocusMonth) --e.month;
      if (e.focus == kFocusDay && --e.day == kFirstGregorianDay - 1 && inReformMonth())
        e.day = kLastJulianDay;
      break;
    case kJoeKeyRight:
      if (e.focus == kFocusYear) ++e.year;
      if (e.focus == kFocusMonth) ++e.month;
      if (e.focus == kFocusDay && ++e.day == kLastJulianDay + 1 && inReformMonth())
        e.day = kFirstGregorianDay;
      break;
    case kJoeKeyUp:
      if (e.focus == kFocusMonth) {
        e.focus = kFocusYear;
      } else if (e.focus == kFocusDay) {
        // Moves one week up, and in the reform month a step into the gap drops ten more. Going
        // above the first row moves the focus to the month, and the clamp below then sets day 1.
        e.day -= 7;
        if (inReformMonth() && e.day < kFirstGregorianDay) e.day -= 10;
        if (e.day <= 0) e.focus = kFocusMonth;
      }
      break;
    case kJoeKeyDown:
      if (e.focus == kFocusYear) {
        e.focus = kFocusMonth;
      } else if (e.focus == kFocusMonth) {
        e.focus = kFocusDay;
      } else if (e.day + 7 <= joeDateField_daysInMonth(e.year, e.month)) {
        e.day += inReformMonth() && e.day <= kLastJulianDay ? 17 : 7;
      }
      break;
    case kJoeKeySelect:
      // Select cycles the focus through year, month, day and back to year.
      e.focus = (e.focus + 1) % 3;
      break;
    default:
      break;
  }
  // Month overflow carries into the year before the wrap, so month -1 becomes 11 of the year
  // before. The year is then clamped and the day cut to the new month's length, so January 31
  // moved to February becomes 28 or 29.
  if (e.month < 0) --e.year;
  if (e.month > 11) ++e.year;
  e.month = floorMod(e.month, 12);
  e.year = std::clamp(e.year, kJoeDateFirstYear, kJoeDateLastYear);
  e.day = std::clamp(e.day, 1, joeDateField_daysInMonth(e.year, e.month));
  // A month or year move can land in the days the reform skipped.
  if (inReformMonth() && e.day > kLastJulianDay && e.day < kFirstGregorianDay) e.day = kFirstGregorianDay;
  e.focus = std::clamp(e.focus, kFocusYear, kFocusDay);
  drawCalendar();
}

void timeKey(int32_t code) {
  DateEditorState& e = gEditor;
  // Bound to the hour or the minute by the focus on entry; up and down change it.
  int32_t& focused = e.focus == kFocusHour ? e.hour : e.minute;
  switch (code) {
    case kJoeKeyLeft:
      e.focus = kFocusHour;
      break;
    case kJoeKeyRight:
      e.focus = kFocusMinute;
      break;
    case kJoeKeyUp:
      ++focused;
      break;
    case kJoeKeyDown:
      --focused;
      break;
    case kJoeKeySelect:
      e.focus = e.focus == kFocusHour ? kFocusMinute : kFocusHour;
      break;
    default:
      break;
  }
  // Minutes carry into the hour, but hours wrap at 24 without touching the date: 23:59 plus one
  // minute is 00:00, and 00:00 minus one is 23:59.
  if (e.minute < 0) --e.hour;
  if (e.minute >= 60) ++e.hour;
  e.minute = floorMod(e.minute, 60);
  e.hour = floorMod(e.hour, 24);
  drawClock();
}

// The active key handler of the date field class while the editor is
// open: only the field it was opened for is edited.
int32_t editorKey(const JoeKeyRecord* key) {
  const int32_t h = key->component;
  // Keys for any other date field go to the field class's own active key handler.
  if (h != gEditor.component) return joeDateField_activeKey(key);
  // Only repeated and clicked keys act; every other key type is still answered with 1.
  if (key->type != kJoeKeyRepeated && key->type != kJoeKeyClicked) return 1;
  // Soft1, labelled back, closes with the change events but stores nothing. Soft2, labelled save,
  // stores the edited value.
  if (key->code == kJoeKeySoft1) {
    JoeDateEditor_close(h, 1);
  } else if (key->code == kJoeKeySoft2) {
    JoeDateEditor_save(h);
  } else if (timeMode(h)) {
    timeKey(key->code);
  } else {
    dateKey(key->code);
  }
  return 1;
}

// Slot 14 while open: the field's own answer, then the editor over it.
int32_t editorPaint(const JoeMessage* message) {
  // The field's own handler answers every message first. Only on paint, while an editor is open,
  // is the editor drawn on top so it covers the field.
  const int32_t result = joeDateField_defaultHandler(message);
  if (message->code == kJoeMsgPaint && gEditor.component != kJoeNoHandle) {
    if (timeMode(gEditor.component)) {
      drawClock();
    } else {
      drawCalendar();
    }
  }
  return result;
}

}  // namespace

void JoeDateEditor_open(int32_t component) {
  DateEditorState& e = gEditor;
  // There is only one editor at a time: an editor open on another field is closed first, without
  // events.
  if (e.component != kJoeNoHandle) JoeDateEditor_close(e.component, 0);
  int32_t info[kJkVideoPropertyWords];
  JkVideoGetScreenInfo(info);
  // The screen size comes from the surface in the screen info, and the layout below is computed
  // from it once per opening.
  e.screenWidth = JkOffScreenGetWidth(info[kJoeScreenInfoSurface]);
  e.screenHeight = JkOffScreenGetHeight(info[kJoeScreenInfoSurface]);
  JkGraphicsContext* g = JkGraphicsCreateContext(info[kJoeScreenInfoSurface]);
  if (g == kJkNoGraphicsContext) {
    // Without a context nothing can be shown: the field stays editing and
    // takes its keys as though no editor had opened.
    return;
  }
  e.context = vsWord_fromPointer(g);
  e.font = vsWord_fromPointer(JkFontCreate(kJoeDateEditorFontFace, kJoeDateEditorFontStyle));
  e.component = component;
  // A set field seeds the editor, with the year clamped into range and the day cut to the month's
  // length. An unset field starts at 1 January 1970, 00:00.
  if (joeDateField_isSet(component) != 0) {
    e.year = std::clamp(joeDateField_getYear(component), kJoeDateFirstYear, kJoeDateLastYear);
    e.month = joeDateField_getMonth(component);
    e.day = std::min(joeDateField_getDay(component), joeDateField_daysInMonth(e.year, e.month));
    e.hour = joeDateField_getHour(component);
    e.minute = joeDateField_getMinute(component);
  } else {
    e.year = 1970;
    e.month = 0;
    e.day = 1;
    e.hour = 0;
    e.minute = 0;
  }
  // The paint and key handlers are swapped in only after a context exists, and close restores
  // both.
  joeDateField_setHandler(kJoeMsgPaint, &editorPaint);
  joeDateField_setActiveKeyHandler(&editorKey);
  // The date field's focused line picks the mode: the clock with the hour focused, or the calendar
  // with the day focused.
  if (timeMode(component)) {
    e.focus = kFocusHour;
    layOutClock();
    drawClock();
  } else {
    e.focus = kFocusDay;
    layOutCalendar();
    drawCalendar();
  }
  labelSoftkeys();
}

void JoeDateEditor_close(int32_t component, int32_t notify) {
  DateEditorState& e = gEditor;
  // The font and context are released only when this component is the open one, but the editing
  // flag and both handlers are reset in every case.
  if (e.component == component) {
    JkFontDestroy(font());
    JkGraphicsDestroyContext(context());
    e.font = 0;
    e.context = 0;
    e.component = kJoeNoHandle;
  }
  joeDateField_setEditing(component, 0);
  joeDateField_setActiveKeyHandler(nullptr);
  joeDateField_setHandler(kJoeMsgPaint, &joeDateField_defaultHandler);
  // With notify, the three events go out in this order: changed, deactivated, edit ended.
  if (notify != 0) {
    joeEvent_postCode(component, kJoeEventChanged);
    joeEvent_postCode(component, kJoeEventDeactivated);
    joeEvent_postCode(component, kJoeEventEditEnded);
  }
}

void JoeDateEditor_save(int32_t component) {
  const DateEditorState& e = gEditor;
  // The edited values are copied first; close then runs with its events before the value is
  // stored.
  const int32_t year = e.year, month = e.month, day = e.day, hour = e.hour, minute = e.minute;
  JoeDateEditor_close(component, 1);
  joeDateField_setValue(component, year, month, day, hour, minute);
  // Packs the month from bit 24, the day from bit 16, the hour from bit 8 and the minute at bit 0.
  // For example, March 5 at 14:30 (month 2) packs to 0x02050E1E. The value is sent to the default
  // handler as a message and then posted as a value-changed event.
  const int32_t packed = month << 24 | day << 16 | hour << 8 | minute;
  joeClass_call(&joeDateField_defaultHandler, component, kJoeMsgDateFieldValue, year, packed);
  joeEvent_postCode(component, kJoeEventValueChanged, year, packed);
}

int32_t JoeDateEditor_component() { return gEditor.component; }

// The order is year, month, day, hour, minute, then focus, whose meaning depends on the mode.
void JoeDateEditor_values(int32_t out[6]) {
  const DateEditorState& e = gEditor;
  out[0] = e.year;
  out[1] = e.month;
  out[2] = e.day;
  out[3] = e.hour;
  out[4] = e.minute;
  out[5] = e.focus;
}

int32_t JoeDateEditor_sine(int32_t position) { return sineOf(position); }

// A Zeller-style count giving 0 for Sunday through 6 for Saturday; the Julian branch adds 5 in
// place of the century terms. For example, 1 January 1970 gives m 13 and y 1969, then 35 + 4 - 19
// + 492 + 1969 + 1 = 2482, and 2482 mod 7 = 4, Thursday.
int32_t JoeDateEditor_weekday(int32_t year, int32_t month, int32_t day) {
  // January and February count as months 13 and 14 of the year before.
  int64_t m = month + 1;
  int64_t y = year;
  if (m < 3) {
    m += 12;
    y -= 1;
  }
  int64_t w = joeDateField_isGregorian(year, month, day) != 0
                  ? (13 * m + 8) / 5 + y / 400 - y / 100 + y / 4 + y + day
                  : (13 * m + 8) / 5 + y / 4 + y + day + 5;
  // The sum can be negative for early years, so the remainder is moved into 0..6.
  w %= 7;
  return static_cast<int32_t>(w < 0 ? w + 7 : w);
}

void JoeDateEditor_formatText(int32_t component, int32_t part, int32_t target) {
  // Any other part leaves the target unchanged.
  if (part != kJoeDateLineDate && part != kJoeDateLineTime) return;
  Text text;
  if (joeDateField_isSet(component) == 0) {
    text.put(part == kJoeDateLineDate ? kNoDate : kNoTime, sizeof(kNoDate) - 1);
  } else if (part == kJoeDateLineDate) {
    const int32_t year = joeDateField_getYear(component);
    const int32_t month = joeDateField_getMonth(component);
    const int32_t day = joeDateField_getDay(component);
    // For example, 1 January 1970 gives "Thu, 01 Jan 1970".
    text.put(kShortDays + kShortName * JoeDateEditor_weekday(year, month, day), kShortName);
    text.put(',');
    text.put(' ');
    text.twoDigits(day);
    text.put(' ');
    text.put(kShortMonths + kShortName * month, kShortName);
    text.put(' ');
    text.decimal(year);
  } else {
    const int32_t hour = joeDateField_getHour(component);
    // The text is twelve-hour with hour 12 shown as 00: 14:05 gives "02:05:00 PM" and 00:30 gives
    // "00:30:00 AM". The seconds are always :00.
    text.twoDigits(hour >= 12 ? hour - 12 : hour);
    text.put(':');
    text.twoDigits(joeDateField_getMinute(component));
    text.put(":00 ", 4);
    text.put(hour < 12 ? 'A' : 'P');
    text.put('M');
  }
  joeString_set(target, text.chars, text.length);
}
