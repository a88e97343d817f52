// The implicit list: a single-choice selection list of plain rows whose
// checked row always follows the cursor. Moving the cursor checks the new
// row silently for Java; select checks the cursor's row and tells Java
// (event 0x10008, new state 1) even when it was checked already.
//
//   JoeImplicitClass:  0 slots (41)   164 active key   168 pointer
//                    172 style (72)   244 labels (28)
//
// Its key filter is the item list's, fixed at creation. Its attribute
// setter knows only the style parts: the cancel label is not set.
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolkit/radio_button.h"

struct JoeImplicitClass {
  uint32_t slots[kJoeListWidgetSlots];
  uint32_t activeKey;
  uint32_t pointer;
  JoeListStyle style;
  JoeCancelLabels labels;
};
static_assert(offsetof(JoeImplicitClass, activeKey) == 164 && offsetof(JoeImplicitClass, pointer) == 168);
static_assert(offsetof(JoeImplicitClass, style) == 172 && sizeof(JoeImplicitClass) == 272);

int32_t joeImplicitList_moduleInit(int32_t count, const char* const* options);
int32_t joeImplicitList_moduleFin();
int32_t joeImplicitList_create(uint32_t owner);
void joeImplicitList_destroy(int32_t h);
uint32_t joeImplicitList_setHandlerSlot(int32_t code, JoeClassHandler handler);
uint32_t joeImplicitList_setActiveKeySlot(JoeKeyHandler handler);
uint32_t joeImplicitList_setPointerSlot(JoePointerHandler handler);
void joeImplicitList_paintItems(int32_t h, int32_t graphics);
// Style parts only; the cancel-label attributes raise error 3.
void joeImplicitList_setAttribute(uint32_t attribute, uint32_t value, uint32_t extra);
