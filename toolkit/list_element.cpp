// List elements (see list_element.h).
#include "toolkit/list_element.h"

#include <algorithm>
#include <initializer_list>

#include "ce/substrate/vm_sections.h"
#include "ce/substrate/vm_word.h"
#include "toolkit/drawing.h"
#include "toolkit/item_list.h"
#include "toolkit/modules.h"
#include "toolkit/object.h"
#include "toolkit/service.h"
#include "toolkit/string.h"
#include "toolkit/text_layout.h"

namespace {

// The single class record for all list elements, allocated by joeListElement_moduleInit and freed
// by joeListElement_moduleFin. elementClass dereferences it without a check, so the module must be
// initialized before any element is made, painted or dispatched.
VS_VMBSS(VmPtr<JoeListElementClass>) gElementClass;

JoeListElementClass& elementClass() { return *gElementClass.get(); }
// The subclass tag is the address word of joeListElement_moduleInit. joeListElement_create stores
// the same word in subclassTag, and every field accessor below passes it along with
// kJoeComponentBaseBytes.
uint32_t elementTag() { return joeWord_fromFunction(&joeListElement_moduleInit); }

#define FIELD(name) static_cast<int32_t>(offsetof(JoeListElementRecord, name))

// The accessors read or write one record field by its byte offset from FIELD. The int pair serves
// the 32-bit fields (index, checked, text, image and the cache fields), and the byte pair serves
// itemKind, fitPolicy and imageKind.
int32_t elementInt(int32_t h, int32_t field) {
  return joeObject_getInt(h, kJoeComponentBaseBytes, elementTag(), field);
}
void setElementInt(int32_t h, int32_t field, int32_t value) {
  joeObject_setInt(h, kJoeComponentBaseBytes, elementTag(), field, value);
}
int32_t elementByte(int32_t h, int32_t field) {
  return joeObject_getByte(h, kJoeComponentBaseBytes, elementTag(), field);
}
void setElementByte(int32_t h, int32_t field, int32_t value) {
  joeObject_setByte(h, kJoeComponentBaseBytes, elementTag(), field, static_cast<uint8_t>(value));
}

// The four 9 x 9 indicators, in the glyph codes.
constexpr uint8_t B = kJoeGlyphBlack, W = kJoeGlyphWhite, S = kJoeGlyphLightGrey, G = kJoeGlyphDarkGrey;
// Each table holds two glyphs of kJoeGlyph9Size squared codes, index 0 unchecked and 1 checked, as
// paintRow picks with checked != 0. Check boxes use kBoxes; radio buttons use kCircles.
constexpr uint8_t kBoxes[2][kJoeGlyph9Size * kJoeGlyph9Size] = {
    {B, B, B, B, B, B, B, B, S, B, W, W, W, W, W, W, W, S, B, W, W, W, W, W, W, W, S,
     B, W, W, W, W, W, W, W, S, B, W, W, W, W, W, W, W, S, B, W, W, W, W, W, W, W, S,
     B, W, W, W, W, W, W, W, S, B, W, W, W, W, W, W, W, S, S, S, S, S, S, S, S, S, S},
    {B, B, B, B, B, B, B, B, S, B, W, W, W, W, W, W, W, S, B, W, W, W, W, W, B, W, S,
     B, W, W, W, W, B, B, W, S, B, W, B, W, B, B, W, W, S, B, W, B, B, B, W, W, W, S,
     B, W, W, B, W, W, W, W, S, B, W, W, W, W, W, W, W, S, S, S, S, S, S, S, S, S, S},
};
constexpr uint8_t kCircles[2][kJoeGlyph9Size * kJoeGlyph9Size] = {
    {0, 0, 0, G, G, G, 0, 0, 0, 0, G, G, W, W, W, G, S, 0, 0, G, W, W, W, W, W, S, 0,
     G, W, W, W, W, W, W, W, S, G, W, W, W, W, W, W, W, S, G, W, W, W, W, W, W, W, S,
     0, G, W, W, W, W, W, S, 0, 0, S, S, W, W, W, S, S, 0, 0, 0, 0, S, S, S, 0, 0, 0},
    {0, 0, 0, G, G, G, 0, 0, 0, 0, G, G, W, W, W, G, S, 0, 0, G, W, W, W, W, W, S, 0,
     G, W, W, B, B, B, W, W, S, G, W, W, B, B, B, W, W, S, G, W, W, B, B, B, W, W, S,
     0, G, W, W, W, W, W, S, 0, 0, S, S, W, W, W, S, S, 0, 0, 0, 0, S, S, S, 0, 0, 0},
};
// The build fails if an edit of the tables clears these three cells of the checked glyphs.
static_assert(kBoxes[1][2 * 9 + 6] == B && kBoxes[1][6 * 9 + 3] == B && kCircles[1][4 * 9 + 4] == B);

constexpr uint16_t kShortcutDot = '.';
// A non-wrapping row draws its text only up to the first of these.
constexpr uint16_t kElementLineFeed = 10;
// A colour with no alpha bits is skipped: no background fill, no text and no focus frame.
constexpr uint32_t kElementAlpha = 0xFF000000;

// Where a look takes its colour from.
enum : int32_t {
  // Mode 1 takes the look's own literal colour, 2 the row's foreground and 3 its background. Mode
  // 4 takes the text colour and 5 the background as they stood before the current stage. Mode 6
  // takes the parent list's background.
  kModeLiteral = 1,
  kModeForeground = 2,
  kModeBackground = 3,
  kModeTextBefore = 4,
  kModeBackBefore = 5,
  kModeParentBack = 6,
};
// The modes each look understands, as bit masks of the mode numbers.
constexpr uint32_t modes(std::initializer_list<int32_t> list) {
  uint32_t mask = 0;
  for (const int32_t m : list) mask |= 1u << m;
  return mask;
}
// These masks are what pick honours at paint time. kSettableModes is what the setter accepts, and
// it can be wider (groups 3 to 6), in which case an accepted mode may still leave the colour
// unchanged.
constexpr uint32_t kFocusModes = modes({kModeLiteral, kModeForeground, kModeTextBefore});
constexpr uint32_t kHighlightTextModes =
    modes({kModeLiteral, kModeForeground, kModeBackground, kModeBackBefore, kModeParentBack});
constexpr uint32_t kHighlightBackModes =
    modes({kModeLiteral, kModeForeground, kModeBackground, kModeTextBefore, kModeParentBack});
constexpr uint32_t kCheckedTextModes = modes({kModeLiteral, kModeBackground, kModeParentBack});
constexpr uint32_t kCheckedBackModes = modes({kModeLiteral, kModeForeground, kModeParentBack});
// What the class-parameter setter accepts for groups 2 to 6.
constexpr uint32_t kSettableModes[7] = {
    0,
    0,
    kFocusModes,
    modes({1, 2, 3, 4, 5, 6}),
    modes({1, 2, 3, 4, 5, 6}),
    modes({1, 2, 3, kModeParentBack}),
    modes({1, 2, 3, kModeParentBack}),
};
// Dotted and solid draw a frame just inside the content rectangle of a highlighted row. Style 3
// draws none.
constexpr int32_t kFocusStyleDotted = 1;
constexpr int32_t kFocusStyleSolid = 2;
constexpr int32_t kFocusStyleNone = 3;
constexpr uint32_t kDojaCheckedBack = 0xFFC0C0C0;

// The colours a mode chooses between.
struct RowColours {
  // The inputs of pick. paintRow refreshes textBefore and backBefore right before each stage, so
  // modes 4 and 5 mean "as painted so far".
  uint32_t foreground, background, textBefore, backBefore, parentBack;
  bool hasParent;
};
// Returns keep for a mode outside 0..31 (which keeps the shift defined) or one not in allowed. The
// default branch is reached only by mode 6, because no mask sets bit 0 or any bit above 6, and
// without a parent list it also keeps. Example: highlight text mode 5 returns backBefore, so
// highlighted text takes the background colour the row had before highlighting.
uint32_t pick(int32_t mode, uint32_t allowed, uint32_t literal, const RowColours& c, uint32_t keep) {
  if (mode < 0 || mode > 31 || (allowed & (1u << mode)) == 0) return keep;
  switch (mode) {
    case kModeLiteral:
      return literal;
    case kModeForeground:
      return c.foreground;
    case kModeBackground:
      return c.background;
    case kModeTextBefore:
      return c.textBefore;
    case kModeBackBefore:
      return c.backBefore;
    default:
      return c.hasParent ? c.parentBack : keep;
  }
}

// Only with a real parent are list messages sent and the parent's background, state and size read.
bool hasList(int32_t parent) { return parent != kJoeNoParent && parent != kJoeParentDetached; }
bool checkable(int32_t kind) { return kind == kJoeItemCheckBox || kind == kJoeItemRadioButton; }
// The pictures count as set when the unchecked pixel word is non-zero. The setter for groups 7 and
// 8 rejects zero pixel words, and fillLooks leaves them zero, so glyphs are drawn until pictures
// are given.
bool pictured(const JoeRowPictures& p) { return p.unchecked != 0; }
const JoeRowPictures& picturesOf(int32_t kind) {
  // Slot 0 belongs to check boxes (group 7) and slot 1 to every other kind (group 8). Only
  // checkable kinds reach this through the callers.
  return elementClass().looks.pictures[kind == kJoeItemCheckBox ? 0 : 1];
}
// Zero for kinds without an indicator, so joeListElement_create gives them no indicator margin.
int32_t indicatorWidth(int32_t kind) {
  if (!checkable(kind)) return 0;
  return pictured(picturesOf(kind)) ? picturesOf(kind).width : kJoeIndicatorWidth;
}
int32_t indicatorHeight(int32_t kind) {
  // Without pictures the height is kJoeIndicatorWidth, the same number used for the width.
  return pictured(picturesOf(kind)) ? picturesOf(kind).height : kJoeIndicatorWidth;
}

// The widest of "0." to "9." in the font.
int32_t shortcutColumn(int32_t font) {
  // All ten digits are measured because a font may give them different widths. That way every
  // numbered row reserves the same column, whichever digit it shows.
  int32_t widest = 0;
  for (uint16_t digit = '0'; digit <= '9'; ++digit) {
    const uint16_t chars[2] = {digit, kShortcutDot};
    widest = std::max(widest, joeFont_getCharsWidth(font, chars, 2));
  }
  return widest;
}

// A snapshot of what measuring and painting read.
struct Row {
  // The record is copied while locked and unlocked at once. Measuring and painting then read only
  // the copy, while the sends they make may change the record itself.
  JoeListElementRecord r;
  int32_t top, left, right, bottom;
  int32_t imageWidth, imageHeight;
  int32_t shortcut;  // the shortcut column of a numbered row, else 0
  bool wraps;
};
// Margins come in the order top, left, right, bottom. The image size is read from an image for
// imageKind 0 and from a surface otherwise. A row wraps under the wrap policy, or under the
// default policy when boxFlag is 0.
Row rowOf(int32_t h) {
  Row row;
  const auto* record =
      static_cast<const JoeListElementRecord*>(joeObject_lock(h, kJoeComponentBaseBytes, elementTag()));
  row.r = *record;
  joeHandle_unlock(h);
  row.top = row.r.base.margins[0];
  row.left = row.r.base.margins[1];
  row.right = row.r.base.margins[2];
  row.bottom = row.r.base.margins[3];
  row.imageWidth = row.imageHeight = 0;
  if (row.r.image != kJoeNoHandle) {
    row.imageWidth = row.r.imageKind == 0 ? joeImage_getWidth(row.r.image) : joeSurface_getWidth(row.r.image);
    row.imageHeight =
        row.r.imageKind == 0 ? joeImage_getHeight(row.r.image) : joeSurface_getHeight(row.r.image);
  }
  const int32_t font = static_cast<int32_t>(row.r.base.font);
  row.shortcut = row.r.itemKind == kJoeItemNumbered ? shortcutColumn(font) : 0;
  row.wraps =
      row.r.fitPolicy == kJoeFitWrap || (row.r.fitPolicy == kJoeFitDefault && row.r.base.boxFlag == 0);
  return row;
}

// The preferred size (and the minimum, the same) from the row's content.
void measure(int32_t h) {
  // Example: an image of 16 x 16, margins 0, 10, 0, 0 and a wrapping two-line text whose first
  // line is 40 x 12 and whose block is 50 x 24. The width starts at 26, becomes 27 with the extra
  // pixel and then max(67, 60) = 67. The height is max(16, 12) = 16, plus 24 - 12, giving 28. Both
  // the preferred and the minimum size become 67 x 28.
  const Row row = rowOf(h);
  const int32_t font = static_cast<int32_t>(row.r.base.font);
  int32_t w = row.imageWidth + row.left + row.right;
  int32_t height = row.imageHeight + row.top + row.bottom;
  int32_t first[2], block[2];
  joeText_firstLineSize(font, row.r.text, first);
  joeText_blockSize(font, row.r.text, -1, block);
  // The extra pixel is added whenever image and side margins already give a positive width and the
  // text block has width, so it applies even without an image.
  if (w > 0 && block[0] > 0) w += 1;
  w += row.shortcut;
  height = std::max(height, first[1] + row.top + row.bottom);
  if (!row.wraps) {
    w += first[0];
  } else {
    w = std::max(w + first[0], block[0] + row.left + row.right + row.shortcut);
    height += std::max(0, block[1] - first[1]);
  }
  // A checkable row is at least as tall as its indicator plus the top and bottom margins.
  if (checkable(row.r.itemKind))
    height = std::max(height, indicatorHeight(row.r.itemKind) + row.top + row.bottom);
  joeComponent_setPreferredSizeSilent(h, w, height);
  joeComponent_setMinimumSizeSilent(h, w, height);
}

// The answer is cached for one width. elementDispatch clears the cache on font, text, image,
// surface and fit messages, and a silent fit change clears it too. At or above the preferred width
// the preferred height is returned without measuring.
int32_t heightForWidth(int32_t h, int32_t width) {
  if (elementInt(h, FIELD(cacheValid)) != 0 && elementInt(h, FIELD(cacheWidth)) == width)
    return elementInt(h, FIELD(cacheHeight));
  const Row row = rowOf(h);
  int32_t answer;
  if (width >= row.r.base.preferredWidth) {
    answer = row.r.base.preferredHeight;
  } else {
    const int32_t font = static_cast<int32_t>(row.r.base.font);
    const int32_t length = row.r.text == kJoeNoHandle ? 0 : joeString_length(row.r.text);
    // A non-wrapping or empty text keeps this one-line height, at least the image's height.
    int32_t height = std::max(joeFont_getHeight(font), row.imageHeight);
    if (row.wraps && length > 0) {
      // Example: width 60, side margins 10 and 0, an image 16 wide and high, and a font 12 high.
      // available = 50 and beside = 33. If five characters fit beside the image, the height starts
      // at 16 and the remaining lines are measured within 50.
      const int32_t available = std::max(0, width - row.left - row.right - row.shortcut);
      int32_t start = 0;
      if (row.r.image != kJoeNoHandle) {
        const int32_t beside = available - row.imageWidth - 1;
        start = beside > 0 ? std::max(0, joeText_fitLength(font, row.r.text, 0, beside, beside)) : 0;
        // When nothing fits beside the image, the text starts below it, so the image height alone
        // counts before the text block. Without an image, the whole block is the height.
        if (start == 0) height = row.imageHeight;
      } else {
        height = 0;
      }
      if (start < length) {
        int32_t block[2];
        joeText_blockSizeRange(font, row.r.text, start, length - start, available, block);
        height += block[1];
      }
    }
    if (checkable(row.r.itemKind)) height = std::max(height, indicatorHeight(row.r.itemKind));
    answer = height + row.top + row.bottom;
  }
  setElementInt(h, FIELD(cacheHeight), answer);
  setElementInt(h, FIELD(cacheWidth), width);
  setElementInt(h, FIELD(cacheValid), 1);
  return answer;
}

// Forwards a content change to the parent list with the row's index and the change's arguments,
// only while the element is attached.
void tellList(int32_t h, int32_t code, int32_t a1, int32_t a2 = 0, int32_t a3 = 0) {
  const int32_t parent = joeComponent_getParent(h);
  if (hasList(parent)) joeComponent_send(parent, code, a1, a2, a3);
}

// Draws `count` characters from `start`, right-aligned to `right` in
// pointer input mode.
void drawLine(int32_t g, int32_t font, int32_t text, int32_t start, int32_t count, int32_t x, int32_t right,
              int32_t y) {
  // A zero count happens when a non-wrapping text starts with a line feed. Nothing is drawn then.
  if (count <= 0) return;
  if (joeComponent_getInputMode() == 1) {
    // Right-aligned as the line shows: the spaces it ends with take no room.
    const uint16_t* chars = joeString_lockChars(text);
    // The characters stay locked only for measuring. The draw call takes the string handle.
    x = right - joeText_lineWidthOf(font, chars + start, count);
    joeString_unlockChars(text);
  }
  joeGfx_drawSubstring(g, text, start, count, x, y);
}

// Paints in order the shortcut number, the image and the text, inside the already-clipped content.
// In input mode 1 the shortcut and the image move to the right edge; x stays put and only the
// width shrinks, and the text is right-aligned.
void paintContent(int32_t g, const Row& row, const JoeRect& content, int32_t listSize, uint32_t textColour) {
  const JoeListElementLooks& looks = elementClass().looks;
  const int32_t font = static_cast<int32_t>(row.r.base.font);
  const bool mirrored = joeComponent_getInputMode() == 1;
  int32_t x = content.x;
  int32_t width = content.width;
  joeGraphics_setFont(g, font);
  joeGraphics_setColor(g, textColour);
  if (row.r.itemKind == kJoeItemNumbered) {
    // Shortcuts appear only on rows below shortcutLimit, and only when the whole list fits within
    // that limit unless shortcutsAlways is set. Example: with a limit of 9 and a list of 12 rows,
    // no numbers show unless shortcutsAlways is on, in which case rows 0 to 8 show 1 to 9.
    const bool shown =
        (listSize <= looks.shortcutLimit || looks.shortcutsAlways != 0) && row.r.index < looks.shortcutLimit;
    if (shown) {
      // Row indices 0 to 8 show the digits 1 to 9, and index 9 shows 0.
      const uint16_t digit = static_cast<uint16_t>(row.r.index < 9 ? '1' + row.r.index : '0');
      // Mirrored, the dot comes first and the pair is right-aligned.
      const uint16_t chars[2] = {mirrored ? kShortcutDot : digit, mirrored ? digit : kShortcutDot};
      const int32_t at = mirrored ? x + width - joeFont_getCharsWidth(font, chars, 2) : x;
      joeDraw_chars(g, chars, 2, at, content.y);
    }
    if (!mirrored) x += row.shortcut;
    width -= row.shortcut;
  }
  int32_t textX = x;
  int32_t firstY = content.y;
  if (row.r.image != kJoeNoHandle) {
    const int32_t at = mirrored ? x + width - row.imageWidth : x;
    if (row.r.imageKind == 0) {
      joeDraw_image(g, row.r.image, at, content.y, 0);
    } else {
      joeDraw_offScreen(g, row.r.image, at, content.y, 0);
    }
    if (!mirrored) textX = x + row.imageWidth + 1;
    // The first text line is lowered so its bottom meets the image's bottom. Example: an image 16
    // high with a 12-high font gives firstY = content.y + 4.
    firstY = content.y + std::max(0, row.imageHeight - joeFont_getHeight(font));
  }
  // The image is painted even when the text is transparent or absent.
  if ((textColour & kElementAlpha) == 0 || row.r.text == kJoeNoHandle) return;
  const int32_t length = joeString_length(row.r.text);
  // Mirrored, the text stops one pixel short of the image on the right.
  const int32_t right = x + width - (mirrored && row.r.image != kJoeNoHandle ? row.imageWidth + 1 : 0);
  const int32_t lineHeight = joeFont_getHeight(font);
  if (!row.wraps) {
    const uint16_t* chars = joeString_lockChars(row.r.text);
    const int32_t count = static_cast<int32_t>(std::find(chars, chars + length, kElementLineFeed) - chars);
    joeString_unlockChars(row.r.text);
    drawLine(g, font, row.r.text, 0, count, textX, right, firstY);
    return;
  }
  int32_t start = 0;
  int32_t y = content.y;
  if (row.r.image != kJoeNoHandle) {
    // The first line beside the image is fitted the same way as in heightForWidth, so the painted
    // lines match the measured height. Later lines start at x, under the image, at the full width.
    const int32_t beside = width - row.imageWidth - 1;
    start = beside > 0 ? std::max(0, joeText_fitLength(font, row.r.text, 0, beside, beside)) : 0;
    if (start > 0) {
      drawLine(g, font, row.r.text, 0, start, textX, right, firstY);
      y = firstY + lineHeight;
    } else {
      y = content.y + row.imageHeight;
    }
  }
  int32_t clip[4];
  joeGraphics_getClip(g, clip);
  // Lines below the clip draw nothing: a long text costs what shows.
  for (const int64_t clipBottom = int64_t{clip[1]} + clip[3]; y < clipBottom;) {
    const int32_t n = joeText_lineLength(font, row.r.text, start, width);
    if (n < 0) break;
    drawLine(g, font, row.r.text, start, n, x, x + width, y);
    start += n;
    y += lineHeight;
  }
}

// Colours pass through up to three stages. First comes the base (the disabled text colour for a
// disabled row), then the checked look for checked rows without an indicator, then the highlight
// look. A row is highlighted when it is at least focused and its list, if any, is active. Each
// stage can refer to the colours from the stage before it.
void paintRow(int32_t h, int32_t g) {
  const Row row = rowOf(h);
  const JoeComponentRecord& b = row.r.base;
  // Hidden rows and rows with no area paint nothing.
  if (b.visible == 0 || b.width < 1 || b.height < 1) return;
  const JoeListElementLooks& looks = elementClass().looks;
  const int32_t parent = b.parent;
  RowColours c = {b.foreground, b.background, 0, 0, 0, hasList(parent)};
  if (c.hasParent) c.parentBack = joeComponent_getBackground(parent);
  uint32_t text = b.state == kJoeStateDisabled ? kJoeDisabledText : b.foreground;
  uint32_t back = b.background;
  if (row.r.checked != 0 && !checkable(row.r.itemKind)) {
    c.textBefore = text;
    c.backBefore = back;
    text = pick(looks.checkedTextMode, kCheckedTextModes, looks.checkedText, c, text);
    back = pick(looks.checkedBackMode, kCheckedBackModes, looks.checkedBack, c, back);
  }
  const bool highlighted =
      b.state >= kJoeStateFocused && (!c.hasParent || joeComponent_getState(parent) == kJoeStateActive);
  if (highlighted) {
    c.textBefore = text;
    c.backBefore = back;
    text = pick(looks.highlightTextMode, kHighlightTextModes, looks.highlightText, c, text);
    back = pick(looks.highlightBackMode, kHighlightBackModes, looks.highlightBack, c, back);
  }
  const JoeRect bounds = {b.x, b.y, b.width, b.height};
  if ((back & kElementAlpha) != 0) {
    joeGraphics_setColor(g, back);
    joeDraw_fillRect(g, &bounds.x);
  }
  const bool mirrored = joeComponent_getInputMode() == 1;
  if (checkable(row.r.itemKind)) {
    // The indicator sits at the row's left edge, or at the start of the right margin in input mode
    // 1, below the top margin. placeMargins keeps the wide margin on that side.
    const int32_t x = mirrored ? b.x + b.width - row.right : b.x;
    const int32_t y = b.y + row.top;
    const JoeRowPictures& pictures = picturesOf(row.r.itemKind);
    if (pictured(pictures)) {
      const uint32_t pixels = row.r.checked != 0 ? pictures.checked : pictures.unchecked;
      joeDraw_regionARGB(g, vsWord_toPointer<const uint32_t>(pixels), 0, pictures.width, x, y, pictures.width,
                         pictures.height, 1);
    } else {
      const auto& glyphs = row.r.itemKind == kJoeItemCheckBox ? kBoxes : kCircles;
      joeGfx_drawGlyph9(g, glyphs[row.r.checked != 0 ? 1 : 0], x + 1, y + 1);
    }
  }
  JoeRect content;
  joeComponent_getContentRect(&b, &content.x);
  JoeRect saved;
  // The clip is saved and restored, so the content clip does not leak into the focus frame or
  // later painting.
  joeGraphics_getClip(g, &saved.x);
  joeGfx_clipTo(g, &content);
  const int32_t listSize = c.hasParent ? joeItemList_size(parent) : 0;
  paintContent(g, row, content, listSize, text);
  joeGraphics_setClip(g, &saved.x);
  if (highlighted && (looks.focusStyle == kFocusStyleDotted || looks.focusStyle == kFocusStyleSolid)) {
    // Refreshed to the final text colour, so the default focus mode 4 frames the row in its
    // highlighted text colour.
    c.textBefore = text;
    const uint32_t colour = pick(looks.focusMode, kFocusModes, looks.focusColour, c, text);
    if ((colour & kElementAlpha) != 0) {
      const uint32_t stroke = joeGraphics_getStrokeStyle(g);
      joeGraphics_setStrokeStyle(g,
                                 looks.focusStyle == kFocusStyleDotted ? kJoeStrokeDotted : kJoeStrokeSolid);
      joeGraphics_setColor(g, colour);
      // Width and height minus one keep the outlined rectangle inside the content.
      const int32_t frame[4] = {content.x, content.y, content.width - 1, content.height - 1};
      joeDraw_rect(g, frame);
      // The caller's stroke style is restored.
      joeGraphics_setStrokeStyle(g, stroke);
    }
  }
}

// The indicator's side follows the input mode.
void placeMargins(int32_t h) {
  // Puts the wider side margin, the indicator's room from joeListElement_create, on the left, or
  // on the right in input mode 1. Example: margins 0, 9, 0, 0 become 0, 0, 9, 0 in input mode 1.
  int32_t m[4];
  joeComponent_getMargins(h, m);
  const int32_t wide = std::max(m[1], m[2]), narrow = std::min(m[1], m[2]);
  if (joeComponent_getInputMode() == 1) {
    joeComponent_setMargins(h, m[0], narrow, wide, m[3]);
  } else {
    joeComponent_setMargins(h, m[0], wide, narrow, m[3]);
  }
}

int32_t elementDispatch(const JoeMessage* message) {
  // The cache is cleared before dispatch, so a handler that measures or asks for a height sees the
  // new content.
  switch (message->code) {
    case kJoeMsgFont:
    case kJoeMsgElementText:
    case kJoeMsgElementImage:
    case kJoeMsgElementSurface:
    case kJoeMsgElementFit:
      setElementInt(message->component, FIELD(cacheValid), 0);
      break;
    default:
      break;
  }
  // Every message goes through the class slots, which start as joeListElement_defaultHandler. A
  // slot replaced later takes effect for existing elements too.
  return joeClass_dispatch(elementClass().slots, kJoeElementSlots, message);
}
// Read from the class record at each call, so joeListElement_setActiveKeySlot also changes
// elements that already exist.
int32_t elementActiveKey(const JoeKeyRecord* key) {
  return joeWord_toFunction<JoeKeyHandler>(elementClass().activeKey)(key);
}
int32_t elementPointer(const JoePointerRecord* pointer) {
  return joeWord_toFunction<JoePointerHandler>(elementClass().pointer)(pointer);
}
// The default pointer handler answers 0 for every pointer record.
int32_t answerZero(const JoePointerRecord*) { return 0; }

// Fields not set here stay zero, including the literal colours other than the checked background
// and both picture sets. With the style_doja option, checked rows get a literal grey background,
// the shortcut limit becomes the doja limit and shortcuts always show.
void fillLooks(JoeListElementLooks* looks, bool doja) {
  *looks = JoeListElementLooks{};
  looks->focusStyle = kFocusStyleDotted;
  looks->focusMode = kModeTextBefore;
  looks->highlightTextMode = kModeTextBefore;
  looks->highlightBackMode = kModeBackBefore;
  looks->checkedTextMode = kModeForeground;
  looks->checkedBackMode = doja ? kModeLiteral : kModeBackground;
  looks->checkedBack = doja ? kDojaCheckedBack : 0;
  looks->shortcutLimit = doja ? kJoeShortcutLimitDoja : kJoeShortcutLimit;
  looks->shortcutsAlways = doja ? 1 : 0;
}

}  // namespace

// Returns -1 and leaves no class record when allocation fails. The record is fully filled before
// it is published in gElementClass.
int32_t joeListElement_moduleInit(int32_t count, const char* const* options) {
  auto* record = static_cast<JoeListElementClass*>(joeMem_alloc(sizeof(JoeListElementClass)));
  if (record == nullptr) return -1;
  joeClass_fillSlots(record->slots, kJoeElementSlots, &joeListElement_defaultHandler);
  record->activeKey = joeWord_fromFunction(&joeComponent_defaultActiveKey);
  record->pointer = joeWord_fromFunction(&answerZero);
  fillLooks(&record->looks, joeModules_hasOption(count, options, "style_doja") != 0);
  gElementClass = record;
  return 0;
}

int32_t joeListElement_moduleFin() {
  if (gElementClass) joeMem_free(gElementClass.get());
  gElementClass = nullptr;
  return 0;
}

int32_t joeListElement_create(uint32_t owner, int32_t kind) {
  // The kind is checked before any allocation, so a bad kind leaves nothing to undo.
  if (kind < 0 || kind >= kJoeItemKinds) joeError_raise(kJoeErrorArgument);
  const int32_t h = joeHandle_alloc(kJoeListElementBytes);
  // A failed allocation returns kJoeNoHandle without raising.
  if (h == kJoeNoHandle) return kJoeNoHandle;
  auto* record = static_cast<JoeListElementRecord*>(joeHandle_lock(h));
  joeComponent_initDefault(h, &record->base, &elementDispatch, &elementActiveKey, &elementPointer, owner,
                           kJoeKindListElement);
  record->subclassTag = elementTag();
  record->index = 0;
  record->checked = 0;
  record->text = kJoeNoHandle;
  record->itemKind = static_cast<uint8_t>(kind);
  record->fitPolicy = kJoeFitDefault;
  record->imageKind = 0;
  record->image = kJoeNoHandle;
  record->cacheValid = 0;
  joeHandle_unlock(h);
  // Only the indicator side gets a margin, and a zero one for kinds without an indicator. The
  // record must be unlocked first, because the margin setter works through the handle.
  const int32_t side = indicatorWidth(kind);
  if (joeComponent_getInputMode() == 1) {
    joeComponent_setMargins(h, 0, 0, side, 0);
  } else {
    joeComponent_setMargins(h, 0, side, 0, 0);
  }
  // Measured before the created message, so its handlers already see the preferred and minimum
  // size.
  measure(h);
  joeComponent_send(h, kJoeMsgElementCreated);
  return h;
}

void joeListElement_destroy(int32_t h) {
  // The destroying message goes out while the element is still whole and attached.
  joeComponent_send(h, kJoeMsgElementDestroying);
  auto* record = static_cast<JoeListElementRecord*>(joeObject_lock(h, kJoeComponentBaseBytes, elementTag()));
  joeComponent_detach(h, &record->base);
  record->subclassTag = 0;
  const int32_t text = record->text;
  record->text = kJoeNoHandle;
  joeComponent_unlink(&record->base);
  joeHandle_unlock(h);
  // The string is destroyed after the unlock. The image handle is not destroyed here.
  if (text != kJoeNoHandle) joeString_destroy(text);
  joeHandle_free(h);
}

void joeListElement_setIndex(int32_t h, int32_t index) {
  // A negative index raises. An unchanged index sends nothing, and the message carries the new
  // index, then the old one.
  if (index < 0) joeError_raise(kJoeErrorArgument);
  const int32_t old = elementInt(h, FIELD(index));
  if (old == index) return;
  setElementInt(h, FIELD(index), index);
  joeComponent_send(h, kJoeMsgElementIndex, index, old);
}
int32_t joeListElement_getIndex(int32_t h) { return elementInt(h, FIELD(index)); }
int32_t joeListElement_getItemKind(int32_t h) { return elementByte(h, FIELD(itemKind)); }

int32_t joeListElement_setText(int32_t h, const uint16_t* chars, int32_t length) {
  // If the string cannot be made, -1 is returned and the old text stays. Otherwise the old string
  // is destroyed after the new one is stored, and the message carries the new handle.
  const int32_t text = joeString_fromChars(chars, length);
  if (text == kJoeNoHandle) return -1;
  const int32_t old = elementInt(h, FIELD(text));
  setElementInt(h, FIELD(text), text);
  if (old != kJoeNoHandle) joeString_destroy(old);
  joeComponent_send(h, kJoeMsgElementText, text);
  return 0;
}
int32_t joeListElement_getText(int32_t h) { return elementInt(h, FIELD(text)); }

void joeListElement_setImage(int32_t h, int32_t kind, int32_t image) {
  if (kind != 0 && kind != 1) joeError_raise(kJoeErrorArgument);
  // One slot holds either an image (kind 0) or a surface (kind 1). A held item of the other kind
  // is first cleared through the recursive call, so its own message reaches the list. Example:
  // holding a surface and setting an image first sends the surface message (none, old surface),
  // then the image message (new image, none).
  const int32_t held = elementInt(h, FIELD(image));
  if (held != kJoeNoHandle && elementByte(h, FIELD(imageKind)) != kind)
    joeListElement_setImage(h, 1 - kind, kJoeNoHandle);
  const int32_t old = joeListElement_getImage(h, kind);
  if (old == image) return;
  setElementInt(h, FIELD(image), image);
  setElementByte(h, FIELD(imageKind), kind);
  joeComponent_send(h, kind == 0 ? kJoeMsgElementImage : kJoeMsgElementSurface, image, old);
}
int32_t joeListElement_getImage(int32_t h, int32_t kind) {
  return elementByte(h, FIELD(imageKind)) == kind ? elementInt(h, FIELD(image)) : kJoeNoHandle;
}

void joeListElement_setChecked(int32_t h, int32_t checked, int32_t notify) {
  // Any non-zero value counts as 1. Without notify, no message is sent, so the default handler
  // neither tells the list nor repaints.
  const int32_t value = checked != 0 ? 1 : 0;
  const int32_t old = elementInt(h, FIELD(checked));
  if (old == value) return;
  setElementInt(h, FIELD(checked), value);
  if (notify != 0) joeComponent_send(h, kJoeMsgElementChecked, value, old);
}
int32_t joeListElement_isChecked(int32_t h) { return elementInt(h, FIELD(checked)); }

void joeListElement_setFitPolicy(int32_t h, int32_t policy, int32_t notify) {
  // An out-of-range policy raises. An unchanged policy does nothing.
  if (policy < 0 || policy >= kJoeFitPolicies) joeError_raise(kJoeErrorArgument);
  const int32_t old = elementByte(h, FIELD(fitPolicy));
  if (old == policy) return;
  setElementByte(h, FIELD(fitPolicy), policy);
  if (notify != 0) {
    joeComponent_send(h, kJoeMsgElementFit, policy, old);
  } else {
    // Silent, yet the size and the cache follow the policy.
    setElementInt(h, FIELD(cacheValid), 0);
    measure(h);
  }
}
int32_t joeListElement_getFitPolicy(int32_t h) { return elementByte(h, FIELD(fitPolicy)); }

int32_t joeListElement_heightForRows(int32_t h, int32_t rows) {
  if (rows < 0) joeError_raise(kJoeErrorArgument);
  // Goes through the dispatch, so a replaced slot can answer. The default answer is the top and
  // bottom margins plus rows times the font height. Example: margins 2 and 2 with a 12-high font
  // and 3 rows give 40.
  return joeComponent_send(h, kJoeMsgElementRows, rows);
}

uint32_t joeListElement_setHandlerSlot(int32_t code, JoeClassHandler handler) {
  // The new handler serves every element at once. The return is the class record's address word.
  if (code < 0 || code >= kJoeElementSlots || handler == nullptr) joeError_raise(kJoeErrorArgument);
  elementClass().slots[code] = joeWord_fromFunction(handler);
  return vsWord_fromPointer(gElementClass.get());
}

uint32_t joeListElement_setActiveKeySlot(JoeKeyHandler handler) {
  if (handler == nullptr) joeError_raise(kJoeErrorArgument);
  elementClass().activeKey = joeWord_fromFunction(handler);
  // Unlike the other setters, this returns the slot's offset in the class record.
  return offsetof(JoeListElementClass, activeKey);
}

// Group 1 sets the focus style. Groups 2 to 6 set a mode and its literal colour (extra) for focus,
// highlight text, highlight back, checked text and checked back. Groups 7 and 8 take a picture
// record for check boxes and for other kinds. Every check runs before any write, so a rejected
// call changes nothing.
uint32_t joeListElement_setClassParameter(int32_t group, uint32_t value, uint32_t extra) {
  JoeListElementLooks& looks = elementClass().looks;
  const auto mode = static_cast<int32_t>(value);
  switch (group) {
    case 1:
      if (mode < kFocusStyleDotted || mode > kFocusStyleNone) joeError_raise(kJoeErrorArgument);
      looks.focusStyle = mode;
      // Group 1 alone returns the offset of the looks in the class record, not the record's
      // address.
      return offsetof(JoeListElementClass, looks);
    case 2:
    case 3:
    case 4:
    case 5:
    case 6: {
      // Example: group 2 with mode 3 raises, because focus accepts only modes 1, 2 and 4.
      if (mode < 1 || mode > 6 || (kSettableModes[group] & (1u << mode)) == 0)
        joeError_raise(kJoeErrorArgument);
      int32_t* modeField[7] = {nullptr,
                               nullptr,
                               &looks.focusMode,
                               &looks.highlightTextMode,
                               &looks.highlightBackMode,
                               &looks.checkedTextMode,
                               &looks.checkedBackMode};
      uint32_t* colourField[7] = {nullptr,
                                  nullptr,
                                  &looks.focusColour,
                                  &looks.highlightText,
                                  &looks.highlightBack,
                                  &looks.checkedText,
                                  &looks.checkedBack};
      *modeField[group] = mode;
      *colourField[group] = extra;
      break;
    }
    case 7:
    case 8: {
      const auto* record = value == 0 ? nullptr : vsWord_toPointer<const uint32_t>(value);
      // The record must start with kJoePictureRecordTag, followed by two non-zero words and two
      // words that are non-negative as int32, and extra must be 0.
      if (record == nullptr || extra != 0 || record[0] != kJoePictureRecordTag || record[1] == 0 ||
          record[2] == 0 || static_cast<int32_t>(record[3]) < 0 || static_cast<int32_t>(record[4]) < 0) {
        joeError_raise(kJoeErrorArgument);
      }
      looks.pictures[group - 7] = {record[1], record[2], static_cast<int32_t>(record[3]),
                                   static_cast<int32_t>(record[4])};
      break;
    }
    default:
      joeError_raise(kJoeErrorArgument);
  }
  return vsWord_fromPointer(gElementClass.get());
}

// The live looks, so later class-parameter changes show through this pointer.
const JoeListElementLooks* joeListElement_looks() { return &elementClass().looks; }

int32_t joeListElement_defaultHandler(const JoeMessage* message) {
  const int32_t h = message->component;
  const int32_t* a = message->args;
  switch (message->code) {
    case kJoeMsgFont:
      // The font change remeasures, forwards both message arguments to the list with the row's
      // index, and repaints.
      measure(h);
      tellList(h, kJoeMsgListItemFont, joeListElement_getIndex(h), a[0], a[1]);
      joeComponent_requestRepaint(h);
      return 0;
    case kJoeMsgPaint:
      paintRow(h, a[0]);
      return 0;
    case kJoeMsgPreferredWidthFor:
      // The width, as every component answers.
      return joeComponent_send(h, kJoeMsgPreferredWidth);
    case kJoeMsgPreferredHeightFor:
      // Uses the per-width cache in heightForWidth.
      return heightForWidth(h, a[0]);
    case kJoeMsgInputModeChanged:
      // Margins are swapped before the base handler runs.
      placeMargins(h);
      return joeComponent_baseHandler(message);
    case kJoeMsgElementCreated:
    case kJoeMsgElementDestroying:
    case kJoeMsgElementIndex:
      // The default handler only acknowledges these messages. A replaced slot may act on them.
      return 0;
    case kJoeMsgElementText:
      measure(h);
      tellList(h, kJoeMsgListItemText, joeListElement_getIndex(h), a[0]);
      joeComponent_requestRepaint(h);
      return 0;
    case kJoeMsgElementImage:
    case kJoeMsgElementSurface:
      measure(h);
      tellList(h, message->code == kJoeMsgElementImage ? kJoeMsgListItemImage : kJoeMsgListItemSurface,
               joeListElement_getIndex(h), a[0], a[1]);
      joeComponent_requestRepaint(h);
      return 0;
    case kJoeMsgElementChecked:
      // The checked state changes neither size nor cache, so nothing is remeasured.
      tellList(h, kJoeMsgListItemChecked, joeListElement_getIndex(h), a[0], a[1]);
      joeComponent_requestRepaint(h);
      return 0;
    case kJoeMsgElementFit:
      measure(h);
      joeComponent_requestRepaint(h);
      return 0;
    case kJoeMsgElementRows: {
      int32_t m[4];
      joeComponent_getMargins(h, m);
      // Uses the current margins and font, not the row's content.
      return m[0] + m[3] + a[0] * joeFont_getHeight(joeComponent_getFont(h));
    }
    default:
      return joeComponent_baseHandler(message);
  }
}
#undef FIELD
