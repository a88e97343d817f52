// The pop-up list's window: the open list of a pop-up drawn over the
// screen (module row 27, kind 15).
//
// A selection list (list_box.h) that shows the rows of its pop-up
// (joeItemList_share): the rows, their checks and their vector belong to
// the pop-up, which destroys them; the window only lays them out while it
// is open. Select chooses the cursor's row on the pop-up (0x10008 from the
// pop-up: index, 1, previous checked state) and closes; the cancel soft
// key ("Cancel" on soft key 1) closes without a choice. Leaving state 3
// sets the pop-up back to state 2, which closes it.
//
//   JoePopupWindowRecord: the selection list's record, then
//   148 tag (the module's init function)   152 the owning pop-up
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolkit/joe_defs.h"
#include "toolkit/list_box.h"

struct JoePopupWindowRecord {
  JoeListBoxRecord box;
  uint32_t subclassTag;
  int32_t popup;
};
inline constexpr int32_t kJoePopupWindowBytes = 156;
static_assert(sizeof(JoePopupWindowRecord) == kJoePopupWindowBytes);
static_assert(offsetof(JoePopupWindowRecord, subclassTag) == kJoeListBoxBytes);

int32_t joePopupWindow_moduleInit(int32_t count, const char* const* options);
int32_t joePopupWindow_moduleFin();

// The window of the pop-up, showing its rows: a handle, or -1 with nothing
// left made.
int32_t joePopupWindow_create(uint32_t owner, int32_t popup);
// Unlinks and frees the window; the shared rows stay with the pop-up.
void joePopupWindow_destroy(int32_t h);
int32_t joePopupWindow_getPopup(int32_t h);
