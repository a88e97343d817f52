// The component base: the record every toolkit component starts with, the
// module defaults, the global component list, the setters that notify the
// component's class, display, keys and pointers.
//
//   JoeComponentRecord (a memory handle; subclass fields follow at 104)
//     0 tag          4 previous      8 next         12 class handler
//    16 key filter  20 active key   24 pointer     28 owner value
//    32 kind u8 | activate-on-focus u8 | shown u8 | -
//    36 parent      40 event hook   44 x  48 y  52 width  56 height
//    60 foreground  64 background   68 margins u8: top, left, right, bottom
//    72 visible | h align | v align | h overflow  (u8 each)
//    76 v overflow | editing | box flag | -       (u8 each)
//    80 state       84 font         88 preferred w, h   96 minimum w, h
//   104 subclass tag (kJoeComponentBaseBytes)
//
// Handles link the list (previous, next, -1 at the ends) from the module's
// head to its tail. A record changes only through the setters below: a
// notifying setter that changes a value sends its class the value's
// message with (new, old), or (new x, new y, old x, old y) for pairs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolkit/component_class.h"
#include "toolkit/event.h"

struct JoeKeyRecord {
  int32_t component;
  int32_t type;
  int32_t code;
  int32_t extra;
};
struct JoePointerRecord {
  int32_t component;
  int32_t words[4];
};

using JoeKeyHandler = int32_t (*)(const JoeKeyRecord* key);
using JoePointerHandler = int32_t (*)(const JoePointerRecord* pointer);

struct JoeComponentRecord {
  uint32_t tag;
  int32_t previous;
  int32_t next;
  uint32_t classHandler;
  uint32_t keyFilter;
  uint32_t activeKeyHandler;
  uint32_t pointerHandler;
  uint32_t owner;
  uint8_t kind;
  uint8_t activateOnFocus;
  uint8_t shown;
  uint8_t pad0;
  int32_t parent;
  uint32_t eventHook;
  int32_t x, y, width, height;
  uint32_t foreground;
  uint32_t background;
  uint8_t margins[4];  // top, left, right, bottom
  uint8_t visible;
  uint8_t hAlign;
  uint8_t vAlign;
  uint8_t hOverflow;
  uint8_t vOverflow;
  uint8_t editing;
  uint8_t boxFlag;
  uint8_t pad1;
  int32_t state;
  uint32_t font;
  int32_t preferredWidth, preferredHeight;
  int32_t minimumWidth, minimumHeight;
};
inline constexpr int32_t kJoeComponentBaseBytes = 104;
static_assert(sizeof(JoeComponentRecord) == kJoeComponentBaseBytes);
static_assert(offsetof(JoeComponentRecord, classHandler) == 12 && offsetof(JoeComponentRecord, owner) == 28);
static_assert(offsetof(JoeComponentRecord, kind) == 32 && offsetof(JoeComponentRecord, parent) == 36);
static_assert(offsetof(JoeComponentRecord, eventHook) == 40 && offsetof(JoeComponentRecord, x) == 44);
static_assert(offsetof(JoeComponentRecord, foreground) == 60 && offsetof(JoeComponentRecord, margins) == 68);
static_assert(offsetof(JoeComponentRecord, visible) == 72 && offsetof(JoeComponentRecord, vOverflow) == 76);
static_assert(offsetof(JoeComponentRecord, state) == 80 && offsetof(JoeComponentRecord, font) == 84);
static_assert(offsetof(JoeComponentRecord, preferredWidth) == 88 &&
              offsetof(JoeComponentRecord, minimumHeight) == 100);

// Margins are 0..127; alignments 0 centre, 1 left/top, 2 right/bottom.
inline constexpr int32_t kJoeMarginLimit = 127;
inline constexpr int32_t kJoeAlignLimit = 3;
inline constexpr int32_t kJoeDefaultValues = 6;
// Parent words that name no container.
inline constexpr int32_t kJoeNoParent = -1;
inline constexpr int32_t kJoeParentDetached = -2;

// The base record's tag.
uint32_t joeComponent_tag();

// Module rows: the defaults block (-1 without memory or a default font).
int32_t joeComponent_moduleInit(int32_t count, const char* const* options);
int32_t joeComponent_moduleFin();

int32_t joeComponent_getDefaultFont();
void joeComponent_setInputMode(int32_t mode);  // 0 or 1 (pointer), else error 3
int32_t joeComponent_getInputMode();
void joeComponent_setDefault(int32_t index, uint32_t value);  // index 0..5, else error 3
uint32_t joeComponent_getDefault(int32_t index);
// Sends every listed component 25, and 26 to those that answer 1.
void joeComponent_broadcastInputMode();
// The first and last components of the list, -1 when empty.
int32_t joeComponent_listHead();
int32_t joeComponent_listTail();

// Fills the base fields of a record its module has allocated and locked and
// links it at the tail of the list: 1.
int32_t joeComponent_init(int32_t handle, JoeComponentRecord* record, JoeClassHandler classHandler,
                          JoeKeyHandler keyFilter, JoeKeyHandler activeKeyHandler,
                          JoePointerHandler pointerHandler, uint32_t owner, int32_t kind);
int32_t joeComponent_initDefault(int32_t handle, JoeComponentRecord* record, JoeClassHandler classHandler,
                                 JoeKeyHandler activeKeyHandler, JoePointerHandler pointerHandler,
                                 uint32_t owner, int32_t kind);
// The default key filter: activate on the select key's click.
int32_t joeComponent_defaultKeyFilter(const JoeKeyRecord* key);
// The default active key handler: the select key's click ends the activity
// (state 2) of a component without activate-on-focus. Always 0.
int32_t joeComponent_defaultActiveKey(const JoeKeyRecord* key);
// Removes the component from its parent container, when it has one.
void joeComponent_detach(int32_t handle, JoeComponentRecord* record);
// Takes the record out of the list and clears its tag.
void joeComponent_unlink(JoeComponentRecord* record);

// Notifying setters.
void joeComponent_setLocation(int32_t h, int32_t x, int32_t y);
void joeComponent_setSize(int32_t h, int32_t width, int32_t height);
void joeComponent_setForeground(int32_t h, uint32_t argb);
void joeComponent_setBackground(int32_t h, uint32_t argb);
void joeComponent_setVisible(int32_t h, int32_t visible);
void joeComponent_setState(int32_t h, int32_t state);
void joeComponent_setFont(int32_t h, int32_t font);
void joeComponent_setHAlign(int32_t h, int32_t align);
void joeComponent_setVAlign(int32_t h, int32_t align);
void joeComponent_setHOverflow(int32_t h, int32_t align);
void joeComponent_setVOverflow(int32_t h, int32_t align);
void joeComponent_setPreferredSize(int32_t h, int32_t width, int32_t height);
void joeComponent_setMinimumSize(int32_t h, int32_t width, int32_t height);
void joeComponent_setActivateOnFocus(int32_t h, int32_t on);
void joeComponent_setBoxFlag(int32_t h, int32_t on);

// Silent setters.
void joeComponent_setMargins(int32_t h, int32_t top, int32_t left, int32_t right, int32_t bottom);
void joeComponent_setActivateOnFocusSilent(int32_t h, int32_t on);
void joeComponent_setPreferredSizeSilent(int32_t h, int32_t width, int32_t height);
void joeComponent_setMinimumSizeSilent(int32_t h, int32_t width, int32_t height);
// A parent other than -1 while one is set raises error 5.
void joeComponent_setParent(int32_t h, int32_t parent);
void joeComponent_setEventHook(int32_t h, JoeEventHook hook);
void joeComponent_setEditing(int32_t h, int32_t on);

// Getters. The preferred and minimum sizes are asked of the class (20..23).
int32_t joeComponent_getX(int32_t h);
int32_t joeComponent_getY(int32_t h);
int32_t joeComponent_getWidth(int32_t h);
int32_t joeComponent_getHeight(int32_t h);
uint32_t joeComponent_getForeground(int32_t h);
uint32_t joeComponent_getBackground(int32_t h);
int32_t joeComponent_getVisible(int32_t h);
int32_t joeComponent_getState(int32_t h);
int32_t joeComponent_getFont(int32_t h);
int32_t joeComponent_getHAlign(int32_t h);
int32_t joeComponent_getVAlign(int32_t h);
int32_t joeComponent_getHOverflow(int32_t h);
int32_t joeComponent_getVOverflow(int32_t h);
int32_t joeComponent_getActivateOnFocus(int32_t h);
int32_t joeComponent_getBoxFlag(int32_t h);
int32_t joeComponent_isEditing(int32_t h);
int32_t joeComponent_getKind(int32_t h);
uint32_t joeComponent_getOwner(int32_t h);
int32_t joeComponent_getParent(int32_t h);
JoeEventHook joeComponent_getEventHook(int32_t h);
void joeComponent_getMargins(int32_t h, int32_t out[4]);
int32_t joeComponent_getPreferredWidth(int32_t h);
int32_t joeComponent_getPreferredHeight(int32_t h);
int32_t joeComponent_getMinimumWidth(int32_t h);
int32_t joeComponent_getMinimumHeight(int32_t h);
// Messages 17 and 18; a negative argument raises error 3.
int32_t joeComponent_getPreferredWidthFor(int32_t h, int32_t height);
int32_t joeComponent_getPreferredHeightFor(int32_t h, int32_t width);

// Display.
void joeComponent_show(int32_t h, int32_t graphics);
void joeComponent_hide(int32_t h);
void joeComponent_paint(int32_t h, int32_t graphics);
int32_t joeComponent_isShown(int32_t h);
// Posts 0x10000 for a shown component; a hidden one posts nothing.
void joeComponent_requestRepaint(int32_t h);
// The bounds less the margins, never negative: x, y, width, height.
void joeComponent_getContentRect(const JoeComponentRecord* record, int32_t out[4]);
// Where a w x h box goes in `area` (x, y, width, height) under the
// component's alignments: x, y.
void joeComponent_align(const JoeComponentRecord* record, int32_t w, int32_t h, const int32_t area[4],
                        int32_t out[2]);

// Input.
int32_t joeComponent_key(const JoeKeyRecord* key);
int32_t joeComponent_pointer(const JoePointerRecord* pointer);
