// Item lists: components that own an ordered list of list elements and the
// choice over them (which rows are checked, one or any number), lay the
// rows out one under another and paint those inside their content.
//
//   JoeItemListRecord (a memory handle; the modules on it extend it)
//     0 the component base (component.h)
//   104 subclass tag   108 widget handler   112 item kind   116 multiple
//   120 first checked (-1 for none)   124 items: a JoeVector of rows
//   128 fit policy   132 text (a string, -1 for none)
//
// Invariants: the row at position i has index i; a single-choice list has
// at most one row checked, and first checked is the lowest checked row.
// Every message reaches the list's dispatcher first (it follows the
// list's state into the rows' states on 5) and then the widget handler
// of the module built on it; the module's last resort is
// joeItemList_defaultHandler.
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolkit/component.h"
#include "toolkit/rect.h"

struct JoeItemListRecord {
  JoeComponentRecord base;
  uint32_t subclassTag;
  uint32_t widgetHandler;
  uint32_t itemKind;
  uint32_t multiple;
  int32_t firstChecked;
  int32_t items;
  uint32_t fitPolicy;
  int32_t text;
};
inline constexpr int32_t kJoeItemListBytes = 136;
static_assert(sizeof(JoeItemListRecord) == kJoeItemListBytes);
static_assert(offsetof(JoeItemListRecord, subclassTag) == kJoeComponentBaseBytes);
static_assert(offsetof(JoeItemListRecord, firstChecked) == 120 && offsetof(JoeItemListRecord, text) == 132);

// The module's two numbers start as the default font's height less one.
int32_t joeItemList_moduleInit(int32_t count, const char* const* options);
int32_t joeItemList_moduleFin();
// Both must be >= 0, else error 3.
void joeItemList_setNumbers(int32_t first, int32_t second);
int32_t joeItemList_firstNumber();
int32_t joeItemList_secondNumber();

// Fills a record its module has allocated and locked (kJoeItemListBytes at
// least) and links it: 1, or 0 with nothing left made or linked.
int32_t joeItemList_create(int32_t handle, JoeItemListRecord* record, JoeClassHandler widgetHandler,
                           JoeKeyHandler keyFilter, JoeKeyHandler activeKeyHandler,
                           JoePointerHandler pointerHandler, uint32_t owner, int32_t kind, int32_t multiple,
                           int32_t itemKind);
// Leaves the parent container.
void joeItemList_finalize(int32_t h);
// Destroys every row, frees the rows' vector and the text, clears the tag
// and unlinks the component; the module frees the handle.
void joeItemList_destroy(int32_t h);
// The same for a list that shows another's rows (joeItemList_share): the
// rows and their vector stay with their owner.
void joeItemList_destroyView(int32_t h);

int32_t joeItemList_size(int32_t h);
// No check of the index.
int32_t joeItemList_itemAt(int32_t h, int32_t index);
// 0..size, else error 3 and -1; -1 also when the row cannot be made.
int32_t joeItemList_insert(int32_t h, int32_t index);
// 0..size-1, else error 3.
void joeItemList_delete(int32_t h, int32_t index);

// The row operations; an index outside 0..size-1 raises error 3.
int32_t joeItemList_setItemText(int32_t h, int32_t index, const uint16_t* chars, int32_t length);
int32_t joeItemList_getItemText(int32_t h, int32_t index);
void joeItemList_setItemImage(int32_t h, int32_t index, int32_t kind, int32_t image);
int32_t joeItemList_getItemImage(int32_t h, int32_t index, int32_t kind);
void joeItemList_setItemFont(int32_t h, int32_t index, int32_t font);
int32_t joeItemList_getItemFont(int32_t h, int32_t index);
void joeItemList_setChecked(int32_t h, int32_t index, int32_t checked, int32_t notify);
int32_t joeItemList_isChecked(int32_t h, int32_t index);
int32_t joeItemList_firstChecked(int32_t h);
int32_t joeItemList_isMultiple(int32_t h);
// Policy 0..2, else error 3 and 0; 1 when it changed.
int32_t joeItemList_setFitPolicy(int32_t h, int32_t policy, int32_t notify);
int32_t joeItemList_getFitPolicy(int32_t h);
// 0, or -1 with nothing changed when the string cannot be made; null
// characters clear the text.
int32_t joeItemList_setText(int32_t h, const uint16_t* chars, int32_t length);
int32_t joeItemList_getText(int32_t h);
// Item kind, multiple, first checked, items and fit policy, as they stand.
void joeItemList_copyChoiceState(int32_t to, int32_t from);
// Makes `to` show the rows of `from`: its own (empty) vector is freed and
// the choice state copied. `to` is destroyed with joeItemList_destroyView.
void joeItemList_share(int32_t to, int32_t from);

// {largest preferred width, sum of preferred heights} and {largest
// minimum width, largest minimum height} of the rows.
void joeItemList_preferredSize(int32_t h, int32_t out[2]);
void joeItemList_minimumSize(int32_t h, int32_t out[2]);
// The rows' heights for the width, each at most limit unless it is -1.
int32_t joeItemList_preferredHeightFor(int32_t h, int32_t width, int32_t limit);
void joeItemList_layout(int32_t h, const JoeRect* area);
// Moves the rows so the row at index (every row from the first, for -1)
// lies inside the area.
void joeItemList_scrollIntoView(int32_t h, const JoeRect* area, int32_t index);
// The rows meeting the area, each clipped to its part of it; the clip is
// as it was afterwards.
void joeItemList_paintItems(int32_t h, int32_t graphics, const JoeRect* area);

// The base activation rules, as the item list's own input handlers.
int32_t joeItemList_keyFilter(const JoeKeyRecord* key);
int32_t joeItemList_activeKey(const JoeKeyRecord* key);

// The last resort of the modules on the list.
int32_t joeItemList_defaultHandler(const JoeMessage* message);
