// The pop-up list: a closed box that shows the checked row beside a
// drop-down arrow and, once active, opens its window with every row over
// the screen (module row 25, kind 11).
//
// The box is a single-choice item list (item_list.h) of plain rows; its
// window (popup_window.h) is made with it and shows the same rows. Opening
// (state 3 reached) runs in two steps: at once the box is marked open and
// the window made active; a deferred call (0x10004) then takes the event
// listener over (one takeover at a time, event.h), places the window so it
// fits the screen and highlights the checked row. While open every key
// goes to the window, and the repaint requests of the box and its window
// draw the window straight onto the screen and never reach Java. Leaving
// state 3 closes it: the listener is given back and 0x10005 then 0x10002
// are posted. Hidden or destroyed while open, it closes first.
//
//   JoePopupRecord: the item list's record, then
//   136 tag   140 highlighted row (-1)   144 open
//   148 window rectangle x, y, width, height   164 window (-1 none)
//
// Invariants: open holds exactly while the box is in state 3 or more and
// its window was made active; the rows belong to the box, which destroys
// them once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolkit/item_list.h"
#include "toolkit/joe_defs.h"

struct JoePopupRecord {
  JoeItemListRecord list;
  uint32_t subclassTag;
  int32_t highlighted;
  int32_t open;
  int32_t windowRect[4];
  int32_t window;
};
inline constexpr int32_t kJoePopupBytes = 168;
static_assert(sizeof(JoePopupRecord) == kJoePopupBytes);
static_assert(offsetof(JoePopupRecord, subclassTag) == kJoeItemListBytes);
static_assert(offsetof(JoePopupRecord, window) == 164);

// The arrow's default size and the margin around the content.
inline constexpr int32_t kJoePopupArrowWidth = 10;
inline constexpr int32_t kJoePopupArrowHeight = 12;
inline constexpr int32_t kJoePopupMargin = 3;

int32_t joePopupList_moduleInit(int32_t count, const char* const* options);
int32_t joePopupList_moduleFin();

// A handle, or -1 with nothing left made.
int32_t joePopupList_create(uint32_t owner);
// Closes an open box first. A handle of another module raises error 4.
void joePopupList_destroy(int32_t h);
int32_t joePopupList_isOpen(int32_t h);
int32_t joePopupList_getWindow(int32_t h);
// The rectangle the window took when it opened: x, y, width, height.
void joePopupList_getWindowRect(int32_t h, int32_t out[4]);
