// The push button: a bevelled box showing a text, an image or an
// off-screen surface, drawn sunken while the select key holds it down
// (module row 10, kind 1).
//
//   ButtonRecord (a memory handle)
//     0 the component base (component.h)
//   104 class tag: the module's init function
//   108 content type: 0 text, 1 image, 2 off-screen surface
//   112 content: the string, image or surface handle, -1 for none
//   116 pressed: 0 or 1
//
// The button activates on focus, so it takes keys whenever it is focused.
// Select pressed posts kJoeEventValueChanged (1, 0), select released
// (0, 1); a release with nothing pressed posts (0, 0) only when the
// toolkit was started with "style_doja". Changing to content of another
// type first clears the old content through its own setter, so a text
// string is freed and every setter's message sees the old handle as -1.
//
// The class record holds the 33 handler slots, the active key and pointer
// functions, three looks (normal, focused, focused and pressed: focus-frame
// style, then focus frame, text, face, light bevel, dark bevel and inner
// shadow colours as {kind, ARGB}) and the DoJa flag.
#pragma once

#include <cstdint>

#include "toolkit/component.h"

inline constexpr int32_t kJoeButtonSlots = 33;
// Content types.
enum : int32_t {
  kJoeButtonText = 0,
  kJoeButtonImage = 1,
  kJoeButtonOffScreen = 2,
};

int32_t joeButton_moduleInit(int32_t count, const char* const* options);
int32_t joeButton_moduleFin();

// -1 without memory.
int32_t joeButton_create(uint32_t owner);
void joeButton_destroy(int32_t h);

// Null characters or length 0 give no text: 0, or -1 without memory.
int32_t joeButton_setText(int32_t h, const uint16_t* chars, int32_t length);
void joeButton_setImage(int32_t h, int32_t image);
void joeButton_setOffScreen(int32_t h, int32_t surface);
// The content of that type, -1 while the content is of another.
int32_t joeButton_getText(int32_t h);
int32_t joeButton_getImage(int32_t h);
int32_t joeButton_getOffScreen(int32_t h);
int32_t joeButton_getContentType(int32_t h);
// 0 or 1, else error 3; the notifying form sends 32 (new, old) on a change.
void joeButton_setPressed(int32_t h, int32_t pressed);
void joeButton_setPressedSilent(int32_t h, int32_t pressed);
int32_t joeButton_getPressed(int32_t h);
// 1 once the toolkit started with "style_doja".
int32_t joeButton_isDoja();

// The class record's setters. A slot of 33 or more, or a null function,
// raises error 3; so do look arguments outside those the looks allow.
void joeButton_setHandler(int32_t slot, JoeClassHandler handler);
void joeButton_setActiveKeyHandler(JoeKeyHandler handler);
void joeButton_setPointerHandler(JoePointerHandler handler);
void joeButton_setLook(uint32_t selector, uint32_t kind, uint32_t value);
