// Text boxes: a text component shown in a sunken, framed field, plain or
// masked with "*", scrolled by lines, edited by the native text editor once
// active. The module owns the field's look: three style blocks (states
// other than 2 and 3, focused, active) of six entries each: outer frame,
// text, fill, outer top-left edge, inner top-left edge, bottom-right edge.
// The option "style_doja" insets no frame and inverts the focused field.
//
//   JoeTextBoxRecord (a memory handle)
//     0 the text component (text_component.h)
//   164 subclass tag   168 scroll offset (pixels)   172 viewing
//
// The class record (one, made by the module's start) holds 43 handler
// slots, the key filter, active key handler and pointer handler that every
// box calls through it, the style blocks, the frame inset, the layout and
// view modes and the soft-key label table. The native editor borrows slots
// 14 and 27..37 and the active key handler while it is in use.
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolkit/text_component.h"

struct JoeTextBoxRecord {
  JoeTextRecord text;
  uint32_t subclassTag;
  int32_t scroll;
  int32_t viewing;
};
inline constexpr int32_t kJoeTextBoxBytes = 176;
static_assert(sizeof(JoeTextBoxRecord) == kJoeTextBoxBytes);
static_assert(offsetof(JoeTextBoxRecord, subclassTag) == kJoeTextBytes);
static_assert(offsetof(JoeTextBoxRecord, viewing) == 172);

int32_t joeTextBox_moduleInit(int32_t count, const char* const* options);
int32_t joeTextBox_moduleFin();

// A box of kind 8 (its sizes computed, 39 sent with the owner value), or -1
// without memory.
int32_t joeTextBox_create(uint32_t owner);
// Closes an editor open on the box without writing back, sends 40, leaves
// the parent and frees the box.
void joeTextBox_destroy(int32_t h);
// Message 42, which no box supports; a third argument other than 0 raises
// error 3 first.
int32_t joeTextBox_request42(int32_t h, int32_t value, int32_t mustBeZero);
// Font height x lines plus the top and bottom margins.
int32_t joeTextBox_linesHeight(int32_t h, int32_t lines);
void joeTextBox_setBoxFlag(int32_t h, int32_t flag);
int32_t joeTextBox_getBoxFlag(int32_t h);
// Slot 0..42 and a function, else error 3.
void joeTextBox_setHandler(int32_t slot, JoeClassHandler handler);
// The class's active key handler (null raises error 3).
void joeTextBox_setActiveKeyHandler(JoeKeyHandler handler);
// 1 when the offset changed (a repaint is asked for), else 0.
int32_t joeTextBox_scroll(int32_t h, int32_t delta);
int32_t joeTextBox_getScroll(int32_t h);

// The module's own handlers: the default answer to every code, and the
// active key handler (the viewing keys, then the select click returns a
// box without activate-on-focus to state 2).
int32_t joeTextBox_defaultHandler(const JoeMessage* message);
int32_t joeTextBox_activeKey(const JoeKeyRecord* key);
