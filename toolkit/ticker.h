// The ticker: one line of text that moves sideways by half a font height
// at every tick and comes round from the other edge (module row 17,
// kind 4). The toolkit keeps no timer: the ticks are the Java side's.
//
//   the leaf record (leaf.h), then
//   112 offset: where the text starts, from the content's left edge
//   116 direction: 0 the text moves left, 1 it moves right
//
// Direction 0 runs the offset down from 0 until it falls below -(text
// width), then starts again at the content width; direction 1 runs up
// from -(text width) until it passes the content width, then starts
// again at -(text width). A new text or font starts the run again. The
// direction follows the toolkit's input mode: 1 in pointer mode.
//
// The class record holds the 33 handler slots, then the frame's look: its
// colour kind (1 the fixed colour, 2 the foreground, 3 the background)
// and the fixed colour.
#pragma once

#include <cstdint>

#include "toolkit/component_class.h"

inline constexpr int32_t kJoeTickerSlots = 33;

int32_t joeTicker_moduleInit(int32_t count, const char* const* options);
int32_t joeTicker_moduleFin();

// -1 without memory.
int32_t joeTicker_create(uint32_t owner);
void joeTicker_destroy(int32_t h);
// Null characters with length 0 are an empty text: 0, or -1 without memory.
int32_t joeTicker_setText(int32_t h, const uint16_t* chars, int32_t length);
int32_t joeTicker_getText(int32_t h);
// Sends the tick message: the text moves one step.
void joeTicker_tick(int32_t h);
// The notifying setters send (new, old) when the value changes.
void joeTicker_setOffset(int32_t h, int32_t offset);
void joeTicker_setOffsetSilent(int32_t h, int32_t offset);
int32_t joeTicker_getOffset(int32_t h);
// 0 or 1, else error 3.
void joeTicker_setDirection(int32_t h, int32_t direction);
void joeTicker_setDirectionSilent(int32_t h, int32_t direction);
int32_t joeTicker_getDirection(int32_t h);

// A slot of 33 or more, or a null handler, raises error 3.
void joeTicker_setHandler(int32_t slot, JoeClassHandler handler);
// Look kind 1 (the frame) with a colour kind 1..3, else error 3.
void joeTicker_setLook(int32_t kind, int32_t colourKind, uint32_t colour);
