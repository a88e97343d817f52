// The alert: the body of an alert screen (module row 29, kind 20), a
// container that stacks from the top an optional ticker, an optional
// title, then the scrolled content: a picture (an image or an off-screen
// surface), the message wrapped to the width and an optional gauge. Up
// and down scroll the content by kJoeAlertScrollStep pixels.
//
//   AlertRecord (a memory handle)
//     0 the container (container.h)
//   120 class key | 124 type (0 until set, then 1..5)
//   128 client width, height: the scrolled content's size
//   136 viewport width, height: what shows of it below ticker and title
//   144 view x (always 0), view y: the scroll position
//   152 picture kind (0 image, 1 off-screen) | 156 picture (-1 none)
//   160 picture x, y
//   168 message: a toolkit string, -1 for none | 172 message x, y
//   180 message width, height: the message wrapped to the width
//
// Children are found by kind: the ticker (4) is always first, the title
// (6) next, the gauge (9) last. Every child has the alert's child hook as
// its event hook, so a child's repaint request repaints the alert. The
// alert owns only its title; a ticker or gauge belongs to its Java peer,
// so destroying the alert first takes them out and clears their hooks,
// and they outlive it unparented.
//
// Each paint posts the scroll mask through the soft keys: bit 1 when the
// content goes on above the view, bit 2 when it goes on below.
//
// The class record holds the 46 handler slots, then the key hook and the
// pointer hook.
#pragma once

#include <cstdint>

#include "toolkit/component.h"

inline constexpr int32_t kJoeAlertSlots = 46;
inline constexpr int32_t kJoeAlertScrollStep = 12;
// Bits of the scroll mask.
enum : int32_t {
  kJoeAlertMoreAbove = 1,
  kJoeAlertMoreBelow = 2,
};

int32_t joeAlert_moduleInit(int32_t count, const char* const* options);
int32_t joeAlert_moduleFin();

// An alert as large as the screen: -1 without memory.
int32_t joeAlert_create(uint32_t owner);
void joeAlert_destroy(int32_t h);

// 0; -1 when the class refuses the change, which it then undoes. A type
// outside 1..5 raises error 3.
int32_t joeAlert_setType(int32_t h, int32_t type);
int32_t joeAlert_getType(int32_t h);
// Null characters with length 0 remove the title (or the message); null
// with a length raises error 3. 0, or -1 without memory.
int32_t joeAlert_setTitle(int32_t h, const uint16_t* chars, int32_t length);
int32_t joeAlert_setMessage(int32_t h, const uint16_t* chars, int32_t length);
// The title child, the message string: -1 for none.
int32_t joeAlert_getTitle(int32_t h);
int32_t joeAlert_getMessage(int32_t h);
// Ticker (kind 4) and gauge (kind 9) children, -1 for none; a component
// of another kind raises error 3. 0, or -1 when the child cannot be held.
int32_t joeAlert_setTicker(int32_t h, int32_t ticker);
int32_t joeAlert_setGauge(int32_t h, int32_t gauge);
// The picture; a picture of the other kind is cleared first.
void joeAlert_setImage(int32_t h, int32_t image);
void joeAlert_setOffScreen(int32_t h, int32_t surface);
int32_t joeAlert_getImage(int32_t h);
int32_t joeAlert_getOffScreen(int32_t h);
// Where the picture and the message are: x, y.
void joeAlert_getPictureLocation(int32_t h, int32_t out[2]);
void joeAlert_getMessageLocation(int32_t h, int32_t out[2]);

// The view metrics, each answered by its handler slot.
int32_t joeAlert_getViewportWidth(int32_t h);
int32_t joeAlert_getViewportHeight(int32_t h);
int32_t joeAlert_getClientWidth(int32_t h);
int32_t joeAlert_getClientHeight(int32_t h);
int32_t joeAlert_getViewX(int32_t h);
int32_t joeAlert_getViewY(int32_t h);

// The class record's setters: a slot of 46 or more, or a null function,
// raises error 3.
void joeAlert_setHandler(int32_t slot, JoeClassHandler handler);
void joeAlert_setKeyHook(JoeKeyHandler hook);
void joeAlert_setPointerHook(JoePointerHandler hook);
