/*
 * Tests the UTF-8 and UTF-16 conversions of MultiByteToWideChar and WideCharToMultiByte:
 * well-formed text, the U+FFFD written for each malformed sequence, terminated input whose count
 * includes the terminator, and the errors for short buffers and a refused code page. Two helpers
 * run the usual two-call pattern, first asking for the needed size and then converting into
 * exactly that room. The last test tries every room smaller than the whole result and checks that
 * only whole code points are written before the call fails.
 */
#include "ce/base/codepage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ce/base/lasterror.h"

namespace {

// Asks for the needed unit count with a null buffer and zero room, then fills a string of exactly
// that length. The second call must report the same count. Empty input gives n = 0 and skips the
// second call.
std::u16string toWide(const std::string& text) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::u16string out(static_cast<size_t>(n), u'\0');
  if (n > 0) {
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n), n);
  }
  return out;
}

// The narrow twin of toWide. Both of its trailing null arguments are left unset.
std::string toNarrow(const std::u16string& text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  if (n > 0) {
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                                  nullptr, nullptr),
              n);
  }
  return out;
}

TEST(CeCodepage, Utf8ToUtf16) {
  struct Case {
    const char* name;
    std::string in;
    std::u16string out;
  };
  // The expected strings show how malformed input is replaced: each rejected byte of an overlong,
  // surrogate or out-of-range form gets its own U+FFFD, while a lead byte whose sequence is cut
  // short gets a single U+FFFD for the whole cut prefix.
  const Case cases[] = {
      {"ascii", "abc", u"abc"},
      {"two and three bytes", "\xc3\xa9\xe2\x82\xac", u"\u00e9\u20ac"},
      {"four bytes", "\xf0\x9f\x98\x80", u"\U0001F600"},
      {"overlong slash", "\xc0\xaf", u"\uFFFD\uFFFD"},
      {"overlong three", "\xe0\x80\xaf", u"\uFFFD\uFFFD\uFFFD"},
      {"encoded surrogate", "\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"above U+10FFFF", "\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"cut at the end", "a\xe2\x82", u"a\uFFFD"},
      {"cut before ascii", "\xe2\x82x", u"\uFFFDx"},
      {"stray continuation", "\x80x", u"\uFFFDx"},
      {"invalid lead", "\xff", u"\uFFFD"},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(toWide(c.in) == c.out) << c.name;
}

TEST(CeCodepage, Utf16ToUtf8) {
  struct Case {
    const char* name;
    std::u16string in;
    std::string out;
  };
  const Case cases[] = {
      {"bmp", u"\u0416\u20ac", "\xd0\x96\xe2\x82\xac"},
      {"pair", u"\U0001F600", "\xf0\x9f\x98\x80"},
      {"lone high", std::u16string(1, u'\xD800') + u"a", "\xef\xbf\xbd" "a"},
      {"lone low", std::u16string(1, u'\xDC00'), "\xef\xbf\xbd"},
      {"high at the end", u"a" + std::u16string(1, u'\xDBFF'), "a\xef\xbf\xbd"},
      {"reversed pair", std::u16string{u'\xDC00', u'\xD800'}, "\xef\xbf\xbd\xef\xbf\xbd"},
  };
  // Each output is also fed back through toWide and then toNarrow. It must return unchanged, so
  // the replacement characters themselves encode stably.
  for (const Case& c : cases) {
    EXPECT_EQ(toNarrow(c.in), c.out) << c.name;
    // What came out is valid and round-trips.
    EXPECT_EQ(toNarrow(toWide(c.out)), c.out) << c.name;
  }
}

TEST(CeCodepage, TerminatedInputSizesAndErrors) {
  // A length of -1 converts up to and including the terminator, so "ab" needs 3 units.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "ab", -1, nullptr, 0), 3);
  // One code point of two UTF-8 bytes plus the terminator gives 3.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u00e9", -1, nullptr, 0, nullptr, nullptr), 3);
  WCHAR small[2];
  // Cleared so the check below sees only this call's error.
  SetLastError(0);
  // "abc" with its terminator needs 4 units. With room for 2 the call returns 0.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, small, 2), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  char tiny[1];
  // An explicit length of 1 leaves out the terminator, so 2 bytes are needed and 1 is offered.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u00e9", 1, tiny, 1, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  // Code page 1252 is refused with ERROR_INVALID_PARAMETER even for a size-only query.
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "a", 1, nullptr, 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// Into every room too small for the whole result, each direction fails with
// ERROR_INSUFFICIENT_BUFFER having written the result's longest prefix of
// whole code points that fits, and nothing after it: ASCII runs of several
// lengths between multi-unit code points, a pair and a cut sequence.
TEST(CeCodepage, ShortRoomsTakeWholeCodePoints) {
  // The string is split into literals so a hex escape does not run into the next letter. It holds
  // ASCII runs of 2, 3, 1, 4 and 1 characters between a two-byte, a four-byte, a cut and a
  // three-byte sequence.
  const std::string narrow =
      "ab\xc3\xa9"
      "cde\xf0\x9f\x98\x80"
      "f\xe2\x82"
      "ghij\xe2\x82\xac"
      "k";
  const std::u16string wide = toWide(narrow);
  ASSERT_EQ(wide, u"ab\u00e9cde\U0001F600f\uFFFDghij\u20ack");
  const std::string back = toNarrow(wide);
  // Whether a unit of each result starts a code point.
  auto startsWide = [&](size_t i) { return i == 0 || wide[i] < 0xDC00 || wide[i] > 0xDFFF; };
  // A byte starts a code point unless its top two bits are 10, which marks a continuation byte.
  auto startsNarrow = [&](size_t i) { return (static_cast<unsigned char>(back[i]) & 0xC0) != 0x80; };
  // Every room from 1 up to one less than the full size is too small, so every call must fail.
  for (size_t room = 1; room < wide.size(); ++room) {
    // Walks back from the unit just past the room to the nearest code-point start. For room 7,
    // wide[7] is the low half of the surrogate pair at 6 and 7, so whole = 6 and the expected
    // output is six units followed by one '#'.
    size_t whole = room;
    while (!startsWide(whole)) --whole;
    // The '#' fill shows exactly which units the failing call overwrote.
    std::vector<WCHAR> out(room, u'#');
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, narrow.data(), static_cast<int>(narrow.size()), out.data(),
                                  static_cast<int>(room)),
              0)
        << room;
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER) << room;
    EXPECT_EQ(std::u16string(out.begin(), out.end()),
              wide.substr(0, whole) + std::u16string(room - whole, u'#'))
        << room;
  }
  // For room 3, back[3] is the second byte of the two-byte sequence at 2 and 3, so whole = 2 and
  // the expected output is "ab#".
  for (size_t room = 1; room < back.size(); ++room) {
    size_t whole = room;
    while (!startsNarrow(whole)) --whole;
    std::vector<char> out(room, '#');
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(),
                                  static_cast<int>(room), nullptr, nullptr),
              0)
        << room;
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER) << room;
    EXPECT_EQ(std::string(out.begin(), out.end()), back.substr(0, whole) + std::string(room - whole, '#'))
        << room;
  }
}

}  // namespace
