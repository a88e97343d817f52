// The check-box group: the choice widget of radio_button.h with any
// number of rows checked, check-box indicators and "End" as its cancel
// label. On a platform with soft keys the group stays active after select
// until that soft key.
#pragma once

#include <cstdint>

#include "toolkit/radio_button.h"

int32_t joeCheckBox_moduleInit(int32_t count, const char* const* options);
int32_t joeCheckBox_moduleFin();
int32_t joeCheckBox_create(uint32_t owner);
void joeCheckBox_destroy(int32_t h);
uint32_t joeCheckBox_setHandlerSlot(int32_t code, JoeClassHandler handler);
uint32_t joeCheckBox_setKeyFilterSlot(JoeKeyHandler handler);
uint32_t joeCheckBox_setActiveKeySlot(JoeKeyHandler handler);
uint32_t joeCheckBox_setPointerSlot(JoePointerHandler handler);
void joeCheckBox_paintItems(int32_t h, int32_t graphics);
void joeCheckBox_setAttribute(uint32_t attribute, uint32_t value, uint32_t extra);
