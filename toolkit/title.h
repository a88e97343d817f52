// The title: one line of text over an underline, the title bar of a
// screen, an alert or the permission dialog (module row 19, kind 6).
//
// An instance is a leaf record (leaf.h) with the box flag set from its
// creation; it starts disabled, so focus moves skip it. The class record
// holds the 30 handler slots, then the underline's look: its colour kind
// (1 the fixed colour, 2 the foreground, 3 the background) and the fixed
// colour.
#pragma once

#include <cstdint>

#include "toolkit/component_class.h"

inline constexpr int32_t kJoeTitleSlots = 30;

int32_t joeTitle_moduleInit(int32_t count, const char* const* options);
int32_t joeTitle_moduleFin();

// -1 without memory.
int32_t joeTitle_create(uint32_t owner);
void joeTitle_destroy(int32_t h);
// Null characters with length 0 are an empty text: 0, or -1 without memory.
int32_t joeTitle_setText(int32_t h, const uint16_t* chars, int32_t length);
int32_t joeTitle_getText(int32_t h);

// A slot of 30 or more, or a null handler, raises error 3.
void joeTitle_setHandler(int32_t slot, JoeClassHandler handler);
// Look kind 1 (the underline) with a colour kind 1..3, else error 3.
void joeTitle_setLook(int32_t kind, int32_t colourKind, uint32_t colour);
