// The command menu: the full-screen list of a screen's commands, numbered
// rows under a centred, underlined title "Menu" (module row 24, kind 12).
//
// It is a selection list (list_box.h) of numbered rows whose margins leave
// room for the title. While shown it holds the one takeover of the event
// listener (event.h): its repaint requests are drawn straight onto the
// screen. With soft keys its cancel label ("Back" on soft key 1) leaves it;
// without, a first row "<< Close >>" is added while it is shown. A choice
// posts 0x10008 (command index, 1, previous checked state); closing without
// a choice posts 0x10009. The close row is never counted in an index.
//
//   JoeCommandMenuRecord: the selection list's record, then
//   148 tag (the module's init function)   152 close row present
//
// Invariants: the close row, when present, is row 0 and the menu is
// shown; a shown menu holds the takeover, and destroying a shown menu
// hides it first, which gives the listener back.
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolkit/joe_defs.h"
#include "toolkit/list_box.h"

struct JoeCommandMenuRecord {
  JoeListBoxRecord box;
  uint32_t subclassTag;
  int32_t closeRow;
};
inline constexpr int32_t kJoeCommandMenuBytes = 156;
static_assert(sizeof(JoeCommandMenuRecord) == kJoeCommandMenuBytes);
static_assert(offsetof(JoeCommandMenuRecord, subclassTag) == kJoeListBoxBytes);

// Margins: top (the default font's height plus this), left, right, bottom.
inline constexpr int32_t kJoeMenuTitleGap = 2;
inline constexpr int32_t kJoeMenuSideMargin = 12;
// Digits choose rows only in a menu of at most this many rows.
inline constexpr int32_t kJoeMenuDigitRows = 10;

int32_t joeCommandMenu_moduleInit(int32_t count, const char* const* options);
int32_t joeCommandMenu_moduleFin();

// A handle, or -1 with nothing left made.
int32_t joeCommandMenu_create(uint32_t owner);
// Hides a shown menu first. A handle of another module raises error 4.
void joeCommandMenu_destroy(int32_t h);
// 1 while the close row is present.
int32_t joeCommandMenu_hasCloseRow(int32_t h);
