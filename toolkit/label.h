// The label: a text that wraps over as many lines as its width asks, or
// stays on one line while its box flag is set (module row 18, kind 5).
//
// An instance is a leaf record (leaf.h) with no insets; it starts
// disabled. The class record is the 30 handler slots. Its minimum size is
// one "W" by one line; its preferred size the text broken only at its line
// feeds, or its one-line size with the box flag; its height for a width
// narrower than that the text wrapped to the width.
#pragma once

#include <cstdint>

#include "toolkit/component_class.h"

inline constexpr int32_t kJoeLabelSlots = 30;

int32_t joeLabel_moduleInit(int32_t count, const char* const* options);
int32_t joeLabel_moduleFin();

// -1 without memory.
int32_t joeLabel_create(uint32_t owner);
void joeLabel_destroy(int32_t h);
// Null characters with length 0 are an empty text: 0, or -1 without memory.
int32_t joeLabel_setText(int32_t h, const uint16_t* chars, int32_t length);
int32_t joeLabel_getText(int32_t h);
// A slot of 30 or more, or a null handler, raises error 3.
void joeLabel_setHandler(int32_t slot, JoeClassHandler handler);
