// The native date and time editor (see date_editor.h).
#include "toolkit/date_editor.h"

#include "toolkit/date_field.h"
#include "toolkit/joe_defs.h"
#include "toolkit/string.h"

namespace {

constexpr char kShortMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
constexpr char kShortDays[] = "SunMonTueWedThuFriSat";
constexpr int32_t kShortName = 3;
static_assert(sizeof(kShortMonths) == 12 * kShortName + 1 && sizeof(kShortDays) == 7 * kShortName + 1);
constexpr char kNoDate[] = "<date>";
constexpr char kNoTime[] = "<time>";

// Room for "Www, dd Mmm " and a signed ten-digit year, or "hh:mm:00 AM".
constexpr int32_t kTextRoom = 24;
static_assert(kTextRoom <= kJoeDateTextCapacity);

struct Text {
  uint16_t chars[kTextRoom];
  int32_t length = 0;
  void put(char c) { chars[length++] = static_cast<uint16_t>(c); }
  void put(const char* s, int32_t n) {
    for (int32_t i = 0; i < n; ++i) put(s[i]);
  }
  void twoDigits(int32_t v) {
    put(static_cast<char>('0' + v / 10));
    put(static_cast<char>('0' + v % 10));
  }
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

}  // namespace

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
  w %= 7;
  return static_cast<int32_t>(w < 0 ? w + 7 : w);
}

void JoeDateEditor_formatText(int32_t component, int32_t part, int32_t target) {
  if (part != kJoeDateLineDate && part != kJoeDateLineTime) return;
  Text text;
  if (joeDateField_isSet(component) == 0) {
    text.put(part == kJoeDateLineDate ? kNoDate : kNoTime, sizeof(kNoDate) - 1);
  } else if (part == kJoeDateLineDate) {
    const int32_t year = joeDateField_getYear(component);
    const int32_t month = joeDateField_getMonth(component);
    const int32_t day = joeDateField_getDay(component);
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
    text.twoDigits(hour >= 12 ? hour - 12 : hour);
    text.put(':');
    text.twoDigits(joeDateField_getMinute(component));
    text.put(":00 ", 4);
    text.put(hour < 12 ? 'A' : 'P');
    text.put('M');
  }
  joeString_set(target, text.chars, text.length);
}
