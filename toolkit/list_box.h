// Selection lists: an item list with a cursor (the selected row, moved by
// up and down, kept in view and drawn highlighted), a two-line frame in
// the colours of the list's state, scroll arrows in the bottom margin and,
// while the list is active, its cancel label on a soft key. The choice
// widgets (radio-button and check-box groups, the implicit list) are
// selection lists with class records of their own; each paints through
// joeListBox_paint with its copy of the style table and its label set.
//
//   JoeListBoxRecord
//     0 the item list (item_list.h)
//   136 subclass tag   140 widget handler   144 selected (-1 for none)
//
//   JoeListStyle: rows 0 (states 0, 1), 1 (state 2), 2 (state 3), each
//   {outer frame, inner frame, arrows} as {colour kind, ARGB}: kind 1 the
//   ARGB, 2 the foreground, 3 the background (arrows: 2 the foreground,
//   any other the ARGB). A part whose colour has alpha 0 is not drawn.
//
//   JoeCancelLabels: the soft key (1 to 3), then one {text, length} pair
//   a soft key; only the pair of the soft key is ever set.
//
// Invariants: -1 <= selected < size, and selected is -1 only while the
// list is empty; margins 3, 3, 3 and 7 (the arrows sit in the bottom one).
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolkit/item_list.h"

struct JoeStylePart {
  uint32_t kind;
  uint32_t argb;
};
inline constexpr int32_t kJoeStyleRows = 3;
inline constexpr int32_t kJoeStyleParts = 3;
struct JoeListStyle {
  JoeStylePart rows[kJoeStyleRows][kJoeStyleParts];
};
inline constexpr int32_t kJoeListStyleBytes = 72;
static_assert(sizeof(JoeListStyle) == kJoeListStyleBytes);

struct JoeCancelPair {
  uint32_t text;  // UTF-16 characters, 0 for none
  int32_t length;
};
inline constexpr int32_t kJoeSoftkeys = 3;
struct JoeCancelLabels {
  uint32_t softkey;
  JoeCancelPair pairs[kJoeSoftkeys];
};
static_assert(sizeof(JoeCancelLabels) == 28);

struct JoeListBoxRecord {
  JoeItemListRecord list;
  uint32_t subclassTag;
  uint32_t widgetHandler;
  int32_t selected;
};
inline constexpr int32_t kJoeListBoxBytes = 148;
static_assert(sizeof(JoeListBoxRecord) == kJoeListBoxBytes);
static_assert(offsetof(JoeListBoxRecord, subclassTag) == kJoeItemListBytes);
static_assert(offsetof(JoeListBoxRecord, selected) == 144);

// Margins: top, left, right, bottom.
inline constexpr int32_t kJoeListBoxMargins[4] = {3, 3, 3, 7};
// The arrows' places in the bottom margin, from the content's left and
// bottom.
inline constexpr int32_t kJoeArrowDownX = 1;
inline constexpr int32_t kJoeArrowUpX = 7;
inline constexpr int32_t kJoeArrowY = 1;

// The default style table (option "style_doja" changes row 0).
int32_t joeListBox_moduleInit(int32_t count, const char* const* options);
int32_t joeListBox_moduleFin();
void joeListBox_copyStyle(JoeListStyle* destination);

// Soft key 1 with "End" when end is set, else "Cancel".
void joeListBox_initLabels(JoeCancelLabels* labels, int32_t end);
// 0, or -1 for a number outside 1..3; the text moves to the new key.
int32_t joeListBox_setCancelSoftkey(JoeCancelLabels* labels, int32_t number);
// 0, or -1 for a negative length or no text with a length.
int32_t joeListBox_setCancelText(JoeCancelLabels* labels, uint32_t text, int32_t length);
// Low byte 1 to 3 with row bits 0x200, 0x400, 0x800: a style part; low
// byte 4 the cancel soft key, 5 its text (only with labels). Anything else
// raises error 3.
void joeListBox_setAttribute(JoeListStyle* style, JoeCancelLabels* labels, uint32_t attribute, uint32_t value,
                             uint32_t extra);

// Fills a record its module has allocated and locked (kJoeListBoxBytes at
// least): 1, or 0 with nothing left made.
int32_t joeListBox_create(int32_t handle, JoeListBoxRecord* record, JoeClassHandler widgetHandler,
                          JoeKeyHandler keyFilter, JoeKeyHandler activeKeyHandler,
                          JoePointerHandler pointerHandler, uint32_t owner, int32_t kind, int32_t multiple,
                          int32_t itemKind);
void joeListBox_finalize(int32_t h);
void joeListBox_destroy(int32_t h);
// For a list box that shows another list's rows (joeItemList_share).
void joeListBox_destroyView(int32_t h);

// -1..size-1, else error 3; the notifying form sends 37 (new, old).
void joeListBox_setSelected(int32_t h, int32_t index);
void joeListBox_setSelectedSilent(int32_t h, int32_t index);
int32_t joeListBox_getSelected(int32_t h);
// The list's height for that many rows of its first row (rows >= 0, else
// error 3).
int32_t joeListBox_askRowHeight(int32_t h, int32_t rows);
int32_t joeListBox_rowsThatFit(int32_t h);

void joeListBox_paint(int32_t h, int32_t graphics, const JoeListStyle* style, const JoeCancelLabels* labels);
void joeListBox_paintItems(int32_t h, int32_t graphics);
// The soft-key bar of a list that covers the screen: the cursor's arrows
// (up when it is past the first row, down before the last), no content
// arrows, the cancel label alone on its soft key (when the platform has
// soft keys), then the bar painted.
void joeListBox_reportSoftkeys(int32_t h, const JoeCancelLabels* labels);
// The soft keys reset and the cancel label alone on its key.
void joeListBox_labelCancel(const JoeCancelLabels* labels);
// Up, down, select and the cancel soft key while the list is active.
int32_t joeListBox_activeKey(const JoeKeyRecord* key, const JoeCancelLabels* labels);

// The widgets' last resort before the item list's.
int32_t joeListBox_defaultHandler(const JoeMessage* message);
