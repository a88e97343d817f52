// Text measuring and line breaking (see text_layout.h).
#include "toolkit/text_layout.h"

#include <algorithm>
#include <iterator>

#include "toolkit/joe_defs.h"
#include "toolkit/service.h"
#include "toolkit/string.h"

namespace {

// The line feed ends a line and is counted as one of that line's characters.
constexpr uint16_t kLineFeed = 10;
constexpr uint16_t kSpace = ' ';
constexpr uint16_t kStar = '*';

// A string's characters, pinned for the lifetime of the view; -1 is empty.
class PinnedText {
 public:
  // Only a real handle is locked. The destructor unlocks under the same test, so each lock is
  // paired with exactly one unlock.
  explicit PinnedText(int32_t string) : string_(string) {
    if (string_ == kJoeNoHandle) return;
    chars_ = joeString_lockChars(string_);
    length_ = joeString_length(string_);
  }
  ~PinnedText() {
    if (string_ != kJoeNoHandle) joeString_unlockChars(string_);
  }
  // Copying is not allowed, because a copy would unlock the same string a second time when it is
  // destroyed.
  PinnedText(const PinnedText&) = delete;
  PinnedText& operator=(const PinnedText&) = delete;

  const uint16_t* chars() const { return chars_; }
  int32_t length() const { return length_; }
  // 0 <= start, 0 <= count, start + count <= length, else error 3.
  void checkRange(int32_t start, int32_t count) const {
    // Written as start > length_ - count so that no sum can overflow. Since count is already known
    // to be at least 0, length_ - count stays in range. Example: length 5, start 3, count 2
    // passes; count 3 fails because 3 > 2.
    if (start < 0 || count < 0 || start > length_ - count) joeError_raise(kJoeErrorArgument);
  }

 private:
  int32_t string_;
  const uint16_t* chars_ = nullptr;
  int32_t length_ = 0;
};

// Returns -1 for a -1 string before pinning it. Start equal to the length is allowed: it leaves 0
// characters available, so the result is -1 for the end of the text. The pinned text stays locked
// for the whole call.
int32_t lineLength(int32_t font, int32_t string, int32_t start, int32_t width, bool grow, bool noForce) {
  if (string == kJoeNoHandle) return -1;
  const PinnedText text(string);
  if (start < 0 || start > text.length()) joeError_raise(kJoeErrorArgument);
  return joeText_lineLengthOf(font, text.chars() + start, text.length() - start, width, grow, noForce);
}

// Lines of chars[0..count) at most maxWidth wide.
void blockSizeOf(int32_t font, const uint16_t* chars, int32_t count, int32_t maxWidth, int32_t out[2]) {
  // Every line in the loop costs one font height.
  const int32_t lineHeight = joeFont_getHeight(font);
  // A negative maxWidth means the text's own full width, so only line feeds break lines.
  if (maxWidth < 0) maxWidth = joeFont_getCharsWidth(font, chars, count);
  int32_t width = 0;
  int64_t height = 0;
  // Each pass asks for the next line with grow on and forcing on. That gives at least 1 character
  // while text remains, so the loop always advances and stops only at the -1 for the end.
  for (int32_t at = 0;;) {
    const int32_t n = joeText_lineLengthOf(font, chars + at, count - at, maxWidth, true, false);
    if (n < 0) break;
    height += lineHeight;
    // The widest line is measured without its trailing spaces. It is capped at maxWidth because a
    // forced single character can be wider than the line.
    width = std::max(width, std::min(joeText_lineWidthOf(font, chars + at, n), maxWidth));
    at += n;
  }
  out[0] = width;
  // The height is summed in 64 bits and clamped. Empty text has no lines, so its height 0 becomes
  // one line height.
  out[1] = static_cast<int32_t>(std::clamp<int64_t>(height, lineHeight, INT32_MAX));
}

}  // namespace

int32_t joeText_lineLengthOf(int32_t font, const uint16_t* chars, int32_t available, int32_t width, bool grow,
                             bool noForce) {
  // No characters left means the end of the text, shown as -1.
  if (available <= 0) return -1;
  int32_t fit = joeFont_getCharsFitting(font, chars, available, width);
  // A line feed just past the fitting characters joins the line, even though it does not fit by
  // width.
  if (fit < available && chars[fit] == kLineFeed) ++fit;
  // Only the characters that fit can hold the line's feed: a long text
  // costs its line here, not all that follows.
  const uint16_t* feed = std::find(chars, chars + fit, kLineFeed);
  // The line runs up to and including the first feed; with no feed it is every character that
  // fits. Example: "ab\ncd" with fit 5 gives n = 3.
  int32_t n = feed == chars + fit ? fit : static_cast<int32_t>(feed - chars) + 1;
  if (n > 0 && n < available && chars[n - 1] != kLineFeed) {
    // The line ends inside the text: at a space, which it takes along, or
    // after the last space that fits; inside a word only when the word
    // alone is wider than the line.
    if (chars[n] == kSpace) {
      // Example: "hello world" with fit 5 has a space at index 5, so n becomes 6 and the line is
      // "hello ".
      ++n;
    } else {
      // The search runs backwards from chars[n - 1]. base() points just past the space it found,
      // so the space stays on this line. Example: "hello world" with fit 8 finds the space at 5,
      // so n = 6. With no space, n stays at fit.
      const std::reverse_iterator<const uint16_t*> from(chars + n), to(chars);
      const auto space = std::find(from, to, kSpace);
      if (space != to) n = static_cast<int32_t>(space.base() - chars);
    }
  }
  // When nothing fits, the characters are measured one more at a time for as long as they fit.
  // Unless noForce is set, one character is then forced, so the caller still advances.
  if (grow && n == 0) {
    while (n < available && joeFont_getCharsWidth(font, chars, n + 1) <= width) ++n;
    if (!noForce && n == 0) n = 1;
  }
  return n;
}

// Trailing spaces are dropped but a trailing line feed is not. Example: "ab  " measures as "ab".
int32_t joeText_lineWidthOf(int32_t font, const uint16_t* chars, int32_t count) {
  while (count > 0 && chars[count - 1] == kSpace) --count;
  return joeFont_getCharsWidth(font, chars, count);
}

// A -1 string pins as zero characters.
int32_t joeText_width(int32_t font, int32_t string) {
  const PinnedText text(string);
  return joeFont_getCharsWidth(font, text.chars(), text.length());
}

int32_t joeText_substringWidth(int32_t font, int32_t string, int32_t start, int32_t count) {
  const PinnedText text(string);
  text.checkRange(start, count);
  return joeFont_getCharsWidth(font, text.chars() + start, count);
}

// The height is one font height, whatever line feeds the text holds.
void joeText_size(int32_t font, int32_t string, int32_t out[2]) {
  out[0] = joeText_width(font, string);
  out[1] = joeFont_getHeight(font);
}

void joeText_firstLineSize(int32_t font, int32_t string, int32_t out[2]) {
  const PinnedText text(string);
  const uint16_t* end = text.chars() + text.length();
  const uint16_t* feed = std::find(text.chars(), end, kLineFeed);
  // The count includes the feed itself. With no feed, it is the whole string.
  const int32_t count = static_cast<int32_t>((feed == end ? end : feed + 1) - text.chars());
  out[0] = joeFont_getCharsWidth(font, text.chars(), count);
  out[1] = joeFont_getHeight(font);
}

void joeText_blockSize(int32_t font, int32_t string, int32_t maxWidth, int32_t out[2]) {
  const PinnedText text(string);
  blockSizeOf(font, text.chars(), text.length(), maxWidth, out);
}

void joeText_blockSizeRange(int32_t font, int32_t string, int32_t start, int32_t count, int32_t maxWidth,
                            int32_t out[2]) {
  const PinnedText text(string);
  // The range is checked before the pointer is offset, so blockSizeOf only ever reads inside the
  // string.
  text.checkRange(start, count);
  blockSizeOf(font, text.chars() + start, count, maxWidth, out);
}

void joeText_maskedBlockSize(int32_t font, int32_t string, int32_t maxWidth, int32_t out[2]) {
  const int32_t lineHeight = joeFont_getHeight(font);
  if (string == kJoeNoHandle) {
    out[0] = 0;
    out[1] = lineHeight;
    return;
  }
  // The length is held in 64 bits so that star * length cannot overflow.
  const int64_t length = joeString_length(string);
  const int32_t star = joeFont_getCharsWidth(font, &kStar, 1);
  // A negative maxWidth puts every star on one line.
  const int64_t width = maxWidth < 0 ? star * length : maxWidth;
  // At least one star per line. A star narrower than 1 also avoids dividing by zero.
  const int64_t perLine = star < 1 ? 1 : std::max<int64_t>(1, width / star);
  const int64_t lines = std::max<int64_t>(1, (length + perLine - 1) / perLine);
  // The width is a full line of stars, even when the last line holds fewer.
  out[0] = static_cast<int32_t>(std::min<int64_t>(star * perLine, INT32_MAX));
  out[1] = static_cast<int32_t>(std::min<int64_t>(lineHeight * lines, INT32_MAX));
}

int32_t joeText_lineLength(int32_t font, int32_t string, int32_t start, int32_t width) {
  // Grow and force are both on, so the result is at least 1 character, or -1 at the end.
  return lineLength(font, string, start, width, true, false);
}

int32_t joeText_fitLength(int32_t font, int32_t string, int32_t start, int32_t width, int32_t secondWidth) {
  // Without grow, 0 means that nothing fits, while -1 at the end passes through every step
  // unchanged.
  int32_t n = lineLength(font, string, start, width, false, true);
  if (n == 0) n = lineLength(font, string, start, secondWidth, false, true);
  // The last try grows one character at a time but never forces, so 0 can still come back.
  if (n == 0) n = lineLength(font, string, start, width, true, true);
  return n;
}
