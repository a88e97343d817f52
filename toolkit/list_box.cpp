// Selection lists (see list_box.h).
#include "toolkit/list_box.h"

#include <algorithm>

#include "ce/substrate/vm_sections.h"
#include "ce/substrate/vm_word.h"
#include "toolkit/drawing.h"
#include "toolkit/joe_defs.h"
#include "toolkit/list_element.h"
#include "toolkit/modules.h"
#include "toolkit/object.h"
#include "toolkit/service.h"

namespace {

// Created by moduleInit and freed by moduleFin; copyStyle dereferences it, so it relies on a
// successful moduleInit.
VS_VMBSS(VmPtr<JoeListStyle>) gStyle;

uint32_t listBoxTag() { return joeWord_fromFunction(&joeListBox_moduleInit); }

#define FIELD(name) static_cast<int32_t>(offsetof(JoeListBoxRecord, name))

// Box fields are read past the item-list part, under the tag that create stores in the record.
int32_t boxInt(int32_t h, int32_t field) {
  return joeObject_getInt(h, kJoeItemListBytes, listBoxTag(), field);
}
void setBoxInt(int32_t h, int32_t field, int32_t value) {
  joeObject_setInt(h, kJoeItemListBytes, listBoxTag(), field, value);
}

// A colour whose alpha byte is 0 is skipped when painting.
constexpr uint32_t kBoxAlpha = 0xFF000000;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kGrey = 0xFF808080;
// Column indices within a style row; setAttribute numbers these parts from 1, so part 3 means the
// arrows.
enum : int32_t { kPartOuter = 0, kPartInner = 1, kPartArrows = 2 };

// The rows are normal, focused and active (see styleRow). The normal row's outer part has alpha 0,
// so a list that is merely normal draws no outer frame.
constexpr JoeListStyle kDefaultStyle = {{
    {{kJoeLookLiteral, 0}, {kJoeLookLiteral, kBlack}, {kJoeLookLiteral, kBlack}},
    {{kJoeLookLiteral, kBlack}, {kJoeLookLiteral, kGrey}, {kJoeLookLiteral, kBlack}},
    {{kJoeLookLiteral, kBlack}, {kJoeLookLiteral, kGrey}, {kJoeLookLiteral, kBlack}},
}};
// With the style_doja option, the normal row draws a black outer frame and an inner frame in the
// component's background colour.
constexpr JoeStylePart kDojaOuter = {kJoeLookLiteral, kBlack};
constexpr JoeStylePart kDojaInner = {kJoeLookBackground, 0};

// The attribute word: low byte the part or label, bits 9 to 11 the rows.
constexpr uint32_t kAttributePart = 0xFF;
// The row bits select style rows: attribute 0x0601 gives part 1 and rows (0x600 >> 9) = 3, which
// means rows 0 and 1.
constexpr uint32_t kAttributeRows = 0xE00;
// For style parts every bit in this mask outside the row bits must be clear; for the label parts
// every bit in it must be clear.
constexpr uint32_t kAttributeChecked = 0xFFFF00;
constexpr uint32_t kAttributeRowShift = 9;
constexpr uint32_t kAttributeSoftkey = 4;
constexpr uint32_t kAttributeText = 5;

// Not terminated; initLabels pairs each array with its length, 6 or 3.
constexpr uint16_t kCancel[] = {'C', 'a', 'n', 'c', 'e', 'l'};
constexpr uint16_t kEnd[] = {'E', 'n', 'd'};

// The arrows, 5 x 3, in the context's colour.
constexpr uint8_t kInk = kJoeGlyphCurrent;
constexpr uint8_t kArrowDown[kJoeGlyph5x3Columns * kJoeGlyph5x3Rows] = {
    kInk, kInk, kInk, kInk, kInk, 0, kInk, kInk, kInk, 0, 0, 0, kInk, 0, 0};
constexpr uint8_t kArrowUp[kJoeGlyph5x3Columns * kJoeGlyph5x3Rows] = {
    0, 0, kInk, 0, 0, 0, kInk, kInk, kInk, 0, kInk, kInk, kInk, kInk, kInk};

// Focused uses row 1, any state at or above active row 2, and every other state row 0.
int32_t styleRow(int32_t state) {
  if (state == kJoeStateFocused) return 1;
  if (state >= kJoeStateActive) return 2;
  return 0;
}
// The component colours come from the copied base record; a literal part uses its own argb.
uint32_t frameColour(const JoeStylePart& part, const JoeComponentRecord& base) {
  if (part.kind == kJoeLookForeground) return base.foreground;
  if (part.kind == kJoeLookBackground) return base.background;
  return part.argb;
}
// Arrows follow the foreground only; any other kind, including background, uses the part's argb.
uint32_t arrowColour(const JoeStylePart& part, const JoeComponentRecord& base) {
  return part.kind == kJoeLookForeground ? base.foreground : part.argb;
}

// Locks only the component base (offset 0, component tag) to read the content rectangle, and
// unlocks before returning.
JoeRect boxContent(int32_t h) {
  const auto* record = static_cast<const JoeComponentRecord*>(joeObject_lock(h, 0, joeComponent_tag()));
  JoeRect content;
  joeComponent_getContentRect(record, &content.x);
  joeHandle_unlock(h);
  return content;
}
JoeRect rowBounds(int32_t h) {
  return {joeComponent_getX(h), joeComponent_getY(h), joeComponent_getWidth(h), joeComponent_getHeight(h)};
}
void marginsOf(int32_t h, int32_t m[4]) { joeComponent_getMargins(h, m); }

void layOut(int32_t h) {
  const JoeRect content = boxContent(h);
  joeItemList_layout(h, &content);
}
void scrollIntoView(int32_t h) {
  const JoeRect content = boxContent(h);
  joeItemList_scrollIntoView(h, &content, joeListBox_getSelected(h));
}
// Margins are top, left, right and bottom, so widths add m[1] and m[2]: margins of 2 all round
// with an item preferred size of 50x40 give 54x44.
void updateSizes(int32_t h) {
  int32_t m[4], preferred[2], minimum[2];
  marginsOf(h, m);
  joeItemList_preferredSize(h, preferred);
  joeItemList_minimumSize(h, minimum);
  joeComponent_setMinimumSize(h, minimum[0] + m[1] + m[2], minimum[1] + m[0] + m[3]);
  joeComponent_setPreferredSize(h, preferred[0] + m[1] + m[2], preferred[1] + m[0] + m[3]);
}
// Layout comes first, so that scrolling and the sizes see the new row positions.
void refresh(int32_t h) {
  layOut(h);
  scrollIntoView(h);
  updateSizes(h);
  joeComponent_requestRepaint(h);
}
// The screen's info word is taken as the number of softkeys.
int32_t softkeyCount() { return joeScreen_getInfoWord(); }

// The list's own part of 5, 14, 15 and 35, before its widget answers.
int32_t listBoxDispatch(const JoeMessage* message) {
  const int32_t h = message->component;
  const int32_t* a = message->args;
  const int32_t selected = joeListBox_getSelected(h);
  switch (message->code) {
    case kJoeMsgState:
      // When a[1] is the disabled state and a[0] a higher one, the selected row is given focus
      // again.
      if (a[1] == kJoeStateDisabled && a[0] > kJoeStateDisabled && selected >= 0) {
        joeComponent_setState(joeItemList_itemAt(h, selected), kJoeStateFocused);
      }
      break;
    // Only rows overlapping the content rectangle are shown, with a[0] passed on; the others are
    // hidden, so rows scrolled out of view draw nothing.
    case kJoeMsgPaint:
      if (joeComponent_isShown(h)) {
        const JoeRect content = boxContent(h);
        for (int32_t i = 0; i < joeItemList_size(h); ++i) {
          const int32_t item = joeItemList_itemAt(h, i);
          const JoeRect bounds = rowBounds(item);
          if (joeRect_intersects(&bounds, &content)) {
            joeComponent_show(item, a[0]);
          } else {
            joeComponent_hide(item);
          }
        }
      }
      break;
    case kJoeMsgHide:
      for (int32_t i = 0; i < joeItemList_size(h); ++i) joeComponent_hide(joeItemList_itemAt(h, i));
      break;
    // a[0] is the deleted index. With selection 3, deleting 1 or 3 selects 2. With selection 0,
    // the index stays 0 while rows remain (now the next row), and becomes -1 when none are left.
    case kJoeMsgListDeleted:
      if (a[0] <= selected) {
        if (selected > 0) {
          joeListBox_setSelected(h, selected - 1);
        } else if (joeItemList_size(h) == 0) {
          joeListBox_setSelected(h, -1);
        }
      }
      break;
    default:
      break;
  }
  // After its own part, every message goes to the widget handler stored in create, and that
  // handler's answer is returned.
  return joeWord_toFunction<JoeClassHandler>(boxInt(h, FIELD(widgetHandler)))(message);
}

}  // namespace

int32_t joeListBox_moduleInit(int32_t count, const char* const* options) {
  auto* style = static_cast<JoeListStyle*>(joeMem_alloc(sizeof(JoeListStyle)));
  // Without memory the answer is -1 and gStyle keeps its old value.
  if (style == nullptr) return -1;
  *style = kDefaultStyle;
  if (joeModules_hasOption(count, options, "style_doja") != 0) {
    style->rows[0][kPartOuter] = kDojaOuter;
    style->rows[0][kPartInner] = kDojaInner;
  }
  gStyle = style;
  return 0;
}

int32_t joeListBox_moduleFin() {
  if (gStyle) joeMem_free(gStyle.get());
  gStyle = nullptr;
  return 0;
}

// A plain copy: setAttribute can change the destination without touching the module's style.
void joeListBox_copyStyle(JoeListStyle* destination) { *destination = *gStyle.get(); }

// The labels start on softkey 1; the pairs point at the constant arrays as VM words.
void joeListBox_initLabels(JoeCancelLabels* labels, int32_t end) {
  *labels = JoeCancelLabels{};
  labels->softkey = 1;
  labels->pairs[0] =
      end != 0 ? JoeCancelPair{vsWord_fromPointer(kEnd), 3} : JoeCancelPair{vsWord_fromPointer(kCancel), 6};
}

int32_t joeListBox_setCancelSoftkey(JoeCancelLabels* labels, int32_t number) {
  if (number < 1 || number > kJoeSoftkeys) return -1;
  // The current pair is copied before the pairs are cleared. For example, Cancel on softkey 1 with
  // number 2 leaves pairs[0] empty, puts Cancel in pairs[1] and sets softkey to 2.
  const JoeCancelPair pair = labels->pairs[labels->softkey - 1];
  for (JoeCancelPair& p : labels->pairs) p = JoeCancelPair{};
  labels->pairs[number - 1] = pair;
  labels->softkey = static_cast<uint32_t>(number);
  return 0;
}

int32_t joeListBox_setCancelText(JoeCancelLabels* labels, uint32_t text, int32_t length) {
  // A null text is allowed only with length 0, which leaves the current softkey unlabelled.
  if (length < 0 || (text == 0 && length != 0)) return -1;
  labels->pairs[labels->softkey - 1] = {text, length};
  return 0;
}

// Example: attribute 0x0E03 with value 2 selects the arrows in all three rows (0xE00 >> 9 = 7),
// and value 2 (foreground) is within the arrows' limit. Frame parts accept kinds up to background.
void joeListBox_setAttribute(JoeListStyle* style, JoeCancelLabels* labels, uint32_t attribute, uint32_t value,
                             uint32_t extra) {
  const uint32_t part = attribute & kAttributePart;
  const uint32_t rows = (attribute & kAttributeRows) >> kAttributeRowShift;
  const uint32_t others = attribute & kAttributeChecked & ~kAttributeRows;
  if (part >= 1 && part <= kJoeStyleParts) {
    const uint32_t kinds = part == kPartArrows + 1 ? kJoeLookForeground : kJoeLookBackground;
    if (rows == 0 || others != 0 || value < kJoeLookLiteral || value > kinds)
      joeError_raise(kJoeErrorArgument);
    for (int32_t row = 0; row < kJoeStyleRows; ++row) {
      if ((rows & (1u << row)) != 0) style->rows[row][part - 1] = {value, extra};
    }
    return;
  }
  // Label attributes take no row or other bits. Part 4 sets the softkey, part 5 the text; any
  // other part keeps result at -1 and raises error 3.
  if (labels == nullptr || (attribute & kAttributeChecked) != 0) joeError_raise(kJoeErrorArgument);
  int32_t result = -1;
  if (part == kAttributeSoftkey) result = joeListBox_setCancelSoftkey(labels, static_cast<int32_t>(value));
  if (part == kAttributeText) result = joeListBox_setCancelText(labels, value, static_cast<int32_t>(extra));
  if (result != 0) joeError_raise(kJoeErrorArgument);
}

int32_t joeListBox_create(int32_t handle, JoeListBoxRecord* record, JoeClassHandler widgetHandler,
                          JoeKeyHandler keyFilter, JoeKeyHandler activeKeyHandler,
                          JoePointerHandler pointerHandler, uint32_t owner, int32_t kind, int32_t multiple,
                          int32_t itemKind) {
  // Answers 0 when the item list could not be made, before any box field is written.
  if (joeItemList_create(handle, &record->list, &listBoxDispatch, keyFilter, activeKeyHandler, pointerHandler,
                         owner, kind, multiple, itemKind) == 0) {
    return 0;
  }
  record->subclassTag = listBoxTag();
  record->widgetHandler = joeWord_fromFunction(widgetHandler);
  record->selected = -1;
  JoeComponentRecord& base = record->list.base;
  // A new list holds no rows, so its minimum and preferred sizes are just the margins.
  for (int32_t i = 0; i < 4; ++i) base.margins[i] = static_cast<uint8_t>(kJoeListBoxMargins[i]);
  base.minimumWidth = base.preferredWidth = kJoeListBoxMargins[1] + kJoeListBoxMargins[2];
  base.minimumHeight = base.preferredHeight = kJoeListBoxMargins[0] + kJoeListBoxMargins[3];
  return 1;
}

void joeListBox_finalize(int32_t h) { joeItemList_finalize(h); }

void joeListBox_destroy(int32_t h) {
  // The box tag is cleared before the item list is torn down.
  setBoxInt(h, FIELD(subclassTag), 0);
  joeItemList_destroy(h);
}

void joeListBox_destroyView(int32_t h) {
  setBoxInt(h, FIELD(subclassTag), 0);
  joeItemList_destroyView(h);
}

void joeListBox_setSelected(int32_t h, int32_t index) {
  // -1 means no selection; setting the current index again sends nothing, and the message carries
  // the new index, then the old one.
  if (index < -1 || index >= joeItemList_size(h)) joeError_raise(kJoeErrorArgument);
  const int32_t old = boxInt(h, FIELD(selected));
  if (old == index) return;
  setBoxInt(h, FIELD(selected), index);
  joeComponent_send(h, kJoeMsgListSelection, index, old);
}

// No message is sent, so no row changes focus and nothing scrolls.
void joeListBox_setSelectedSilent(int32_t h, int32_t index) {
  if (index < -1 || index >= joeItemList_size(h)) joeError_raise(kJoeErrorArgument);
  setBoxInt(h, FIELD(selected), index);
}

int32_t joeListBox_getSelected(int32_t h) { return boxInt(h, FIELD(selected)); }

// The widget's answer to the row-height message is returned; the default handler below measures
// it.
int32_t joeListBox_askRowHeight(int32_t h, int32_t rows) {
  if (rows < 0) joeError_raise(kJoeErrorArgument);
  return joeComponent_send(h, kJoeMsgListRowHeight, rows);
}

// Rounds down: a height of 50 with margins of 2 and a font 12 high gives 46 / 12 = 3.
int32_t joeListBox_rowsThatFit(int32_t h) {
  int32_t m[4];
  marginsOf(h, m);
  return (joeComponent_getHeight(h) - m[0] - m[3]) / joeFont_getHeight(joeComponent_getFont(h));
}

void joeListBox_paint(int32_t h, int32_t graphics, const JoeListStyle* style, const JoeCancelLabels* labels) {
  JoeComponentRecord base;
  {
    // The base is copied so the lock is held only briefly, and drawing reads the copy.
    const auto* record = static_cast<const JoeComponentRecord*>(joeObject_lock(h, 0, joeComponent_tag()));
    base = *record;
    joeHandle_unlock(h);
  }
  if (base.visible == 0 || base.width < 1 || base.height < 1) return;
  const JoeStylePart* row = style->rows[styleRow(base.state)];
  const uint32_t outer = frameColour(row[kPartOuter], base);
  const uint32_t inner = frameColour(row[kPartInner], base);
  const int32_t x = base.x, y = base.y, w = base.width, height = base.height;
  const uint32_t colour = joeGraphics_getColor(graphics);
  const uint32_t stroke = joeGraphics_getStrokeStyle(graphics);
  joeGraphics_setStrokeStyle(graphics, kJoeStrokeSolid);
  // The outer frame covers the whole box, the inner frame sits 1 pixel in, and the fill sits 2
  // pixels in; each step needs the box to be big enough.
  if ((outer & kBoxAlpha) != 0) {
    const int32_t frame[4] = {x, y, w - 1, height - 1};
    joeGraphics_setColor(graphics, outer);
    joeDraw_rect(graphics, frame);
  }
  if (w > 3 && height > 3 && (inner & kBoxAlpha) != 0) {
    const int32_t frame[4] = {x + 1, y + 1, w - 3, height - 3};
    joeGraphics_setColor(graphics, inner);
    joeDraw_rect(graphics, frame);
  }
  if (w > 4 && height > 4) {
    if ((base.background & kBoxAlpha) != 0) {
      const int32_t fill[4] = {x + 2, y + 2, w - 4, height - 4};
      joeGraphics_setColor(graphics, base.background);
      joeDraw_fillRect(graphics, fill);
    }
    const uint32_t arrows = arrowColour(row[kPartArrows], base);
    const int32_t size = joeItemList_size(h);
    if ((arrows & kBoxAlpha) != 0 && size > 0) {
      JoeRect content;
      joeComponent_getContentRect(&base, &content.x);
      const JoeRect last = rowBounds(joeItemList_itemAt(h, size - 1));
      const int32_t arrowY = content.y + content.height + kJoeArrowY;
      joeGraphics_setColor(graphics, arrows);
      // The down arrow shows when the last row's bottom lies below the content, the up arrow when
      // the first row starts above it.
      if (last.y + last.height > content.y + content.height) {
        joeGfx_drawGlyph5x3(graphics, kArrowDown, content.x + kJoeArrowDownX, arrowY);
      }
      if (joeComponent_getY(joeItemList_itemAt(h, 0)) < content.y) {
        joeGfx_drawGlyph5x3(graphics, kArrowUp, content.x + kJoeArrowUpX, arrowY);
      }
    }
    joeListBox_paintItems(h, graphics);
  }
  // The caller's colour and stroke are restored before the softkey part, which only an active list
  // draws.
  joeGraphics_setColor(graphics, colour);
  joeGraphics_setStrokeStyle(graphics, stroke);
  if (base.state != kJoeStateActive) return;
  const int32_t selected = joeListBox_getSelected(h);
  int32_t flags = 0;
  if (selected >= 0) {
    // Bit 1 is set when a row exists above the selection, bit 2 when one exists below it.
    if (selected > 0) flags |= 1;
    if (selected < joeItemList_size(h) - 1) flags |= 2;
  }
  joeSoftkey_op4(flags);
  const int32_t softkeys = softkeyCount();
  // Labels are drawn only without activate-on-focus, and for at most kJoeSoftkeys keys whatever
  // the screen reports.
  if (softkeys >= 1 && base.activateOnFocus == 0) {
    joeSoftkey_resetLabels();
    for (int32_t i = 0; i < std::min(softkeys, kJoeSoftkeys); ++i) {
      const JoeCancelPair& pair = labels->pairs[i];
      if (pair.text != 0 && pair.length > 0) {
        joeSoftkey_setLabel(vsWord_toPointer<const uint16_t>(pair.text), pair.length, i + 1);
      }
    }
  }
  joeSoftkey_paint();
}

void joeListBox_paintItems(int32_t h, int32_t graphics) {
  int32_t m[4];
  marginsOf(h, m);
  // Nothing is drawn when the margins leave no inner area.
  if (joeComponent_getWidth(h) <= m[1] + m[2] || joeComponent_getHeight(h) <= m[0] + m[3]) return;
  const JoeRect content = boxContent(h);
  joeItemList_paintItems(h, graphics, &content);
}

void joeListBox_labelCancel(const JoeCancelLabels* labels) {
  joeSoftkey_resetLabels();
  // Only the pair of the chosen softkey is drawn, on that softkey's number.
  const JoeCancelPair& pair = labels->pairs[labels->softkey - 1];
  if (pair.text != 0 && pair.length > 0) {
    joeSoftkey_setLabel(vsWord_toPointer<const uint16_t>(pair.text), pair.length,
                        static_cast<int32_t>(labels->softkey));
  }
}

void joeListBox_reportSoftkeys(int32_t h, const JoeCancelLabels* labels) {
  const int32_t selected = joeListBox_getSelected(h);
  int32_t flags = 0;
  if (selected > 0) flags |= kJoeArrowUp;
  if (selected >= 0 && selected < joeItemList_size(h) - 1) flags |= kJoeArrowDown;
  joeSoftkey_op4(flags);
  joeSoftkey_op2(0);
  if (softkeyCount() > 0) joeListBox_labelCancel(labels);
  joeSoftkey_paint();
}

int32_t joeListBox_activeKey(const JoeKeyRecord* key, const JoeCancelLabels* labels) {
  const int32_t h = key->component;
  const bool onFocus = joeComponent_getActivateOnFocus(h) != 0;
  const int32_t selected = joeListBox_getSelected(h);
  const int32_t size = joeItemList_size(h);
  switch (key->code) {
    case kJoeKeyUp:
    case kJoeKeyDown: {
      // Only repeats and clicks move the selection, and only within the rows; the answer is 1 only
      // with activate-on-focus.
      if (key->type != kJoeKeyRepeated && key->type != kJoeKeyClicked) return 0;
      if (selected == -1) return 0;
      int32_t next = selected;
      if (key->code == kJoeKeyUp && selected > 0) next = selected - 1;
      if (key->code == kJoeKeyDown && selected < size - 1) next = selected + 1;
      if (next == selected) return 0;
      joeListBox_setSelected(h, next);
      return onFocus ? 1 : 0;
    }
    case kJoeKeySelect: {
      if (key->type != kJoeKeyClicked) return 0;
      const bool multiple = joeItemList_isMultiple(h) != 0;
      if (selected >= 0) {
        const int32_t was = joeItemList_isChecked(h, selected);
        // A multiple list toggles the row; a single list can only check an unchecked row. The
        // event carries the row, its new state and its old state.
        if (multiple || was == 0) {
          joeItemList_setChecked(h, selected, was == 0 ? 1 : 0, 1);
          joeEvent_postCode(h, kJoeEventValueChanged, selected, was == 0 ? 1 : 0, was);
        }
      }
      // A multiple list with softkeys answers 0 and skips the default active-key handling.
      if (multiple && softkeyCount() > 0) return 0;
      return joeComponent_defaultActiveKey(key);
    }
    case kJoeKeySoft1:
    case kJoeKeySoft2:
    case kJoeKeySoft3:
      if (key->type == kJoeKeyClicked && softkeyCount() >= 1 && !onFocus &&
          key->code == kJoeKeySelect + static_cast<int32_t>(labels->softkey)) {
        joeComponent_setState(h, kJoeStateFocused);
      }
      return 0;
    default:
      return 0;
  }
}

int32_t joeListBox_defaultHandler(const JoeMessage* message) {
  const int32_t h = message->component;
  const int32_t* a = message->args;
  switch (message->code) {
    case kJoeMsgLocation:
    case kJoeMsgSize:
      layOut(h);
      scrollIntoView(h);
      return 0;
    case kJoeMsgFont:
    case kJoeMsgListItemText:
    case kJoeMsgListItemImage:
    case kJoeMsgListItemSurface:
    case kJoeMsgListItemFont:
    case kJoeMsgListFit:
      refresh(h);
      return 0;
    case kJoeMsgPreferredHeightFor: {
      int32_t m[4];
      marginsOf(h, m);
      // The inner width is clamped at 0: 100 with margins of 2 gives 96, and the top and bottom
      // margins are added back.
      const int32_t inner = std::max(0, a[0] - m[1] - m[2]);
      return joeItemList_preferredHeightFor(h, inner, -1) + m[0] + m[3];
    }
    case kJoeMsgListInserted: {
      layOut(h);
      const int32_t selected = joeListBox_getSelected(h);
      // The first row inserted into an unselected list becomes selected; an insert at or before
      // the selection shifts the selection down one.
      if (selected == -1 && a[0] == 0) {
        joeListBox_setSelected(h, 0);
      } else if (selected >= a[0]) {
        joeListBox_setSelected(h, selected + 1);
      } else {
        scrollIntoView(h);
      }
      joeComponent_requestRepaint(h);
      updateSizes(h);
      return 0;
    }
    case kJoeMsgListDeleted: {
      const int32_t selected = joeListBox_getSelected(h);
      // The dispatch step has already moved the selection, so the row now selected regains focus
      // if it is below focused.
      if (selected >= 0) {
        const int32_t item = joeItemList_itemAt(h, selected);
        if (joeComponent_getState(item) < kJoeStateFocused) joeComponent_setState(item, kJoeStateFocused);
      }
      refresh(h);
      return 0;
    }
    case kJoeMsgListSelection: {
      const int32_t size = joeItemList_size(h);
      // The old row may have been deleted, so it is unfocused only while its index still lies
      // within the rows.
      if (a[1] != -1 && a[1] < size) joeComponent_setState(joeItemList_itemAt(h, a[1]), kJoeStateNormal);
      if (a[0] != -1) joeComponent_setState(joeItemList_itemAt(h, a[0]), kJoeStateFocused);
      scrollIntoView(h);
      joeComponent_requestRepaint(h);
      return 0;
    }
    case kJoeMsgListRowHeight: {
      const bool empty = joeItemList_size(h) == 0;
      // An empty list gets one row just for measuring, and it is deleted afterwards; failing to
      // insert it raises the item error.
      if (empty && joeItemList_insert(h, 0) != 0) joeError_raise(kJoeErrorItem);
      int32_t m[4];
      marginsOf(h, m);
      const int32_t answer = joeListElement_heightForRows(joeItemList_itemAt(h, 0), a[0]) + m[0] + m[3];
      if (empty) joeItemList_delete(h, 0);
      return answer;
    }
    default:
      return joeItemList_defaultHandler(message);
  }
}
#undef FIELD
