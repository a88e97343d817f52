// List elements: the rows of an item list. A row is an optional indicator
// (check box or radio button) in its side margin, or a shortcut number
// ("1." to "9.", "0."), then an optional image of one of two kinds (0 an
// image, 1 an off-screen surface), then a text wrapped over lines or cut
// to its first line. A row measures itself, keeps its height for the last
// width asked, paints itself plain, checked or highlighted, and tells the
// list that owns it (its parent word) of every change of its content.
//
//   JoeListElementRecord (a memory handle; component kind 14)
//     0 the component base (component.h)
//   104 subclass tag   108 index   112 checked   116 text (a string, -1)
//   120 item kind u8 | fit policy u8 | image kind u8 | -
//   124 image (-1 for none)
//   128 height cache: height | 132 for width | 136 valid
//
// The module's class record (one, made at start, freed at stop):
//
//     0 36 handler slots (codes 0 to 35)   144 active key slot   148 pointer slot
//   152 looks: focus frame style, mode, colour; highlight text mode, colour;
//       highlight background mode, colour; checked text mode, colour; checked
//       background mode, colour; shortcut limit; shortcuts always; check-box
//       and radio-button pictures {unchecked, checked, width, height}
//
// A mode picks a colour: 1 the literal beside it, 2 the foreground, 3 the
// background, 4 the text colour before highlighting, 5 the background
// before highlighting, 6 the parent's background; which modes each look
// understands is in setClassParameter. Pictures are ARGB pixel arrays.
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolkit/component.h"
#include "toolkit/joe_defs.h"

struct JoeListElementRecord {
  JoeComponentRecord base;
  uint32_t subclassTag;
  int32_t index;
  uint32_t checked;
  int32_t text;
  uint8_t itemKind;
  uint8_t fitPolicy;
  uint8_t imageKind;
  uint8_t pad;
  int32_t image;
  int32_t cacheHeight;
  int32_t cacheWidth;
  int32_t cacheValid;
};
inline constexpr int32_t kJoeListElementBytes = 140;
static_assert(sizeof(JoeListElementRecord) == kJoeListElementBytes);
static_assert(offsetof(JoeListElementRecord, subclassTag) == kJoeComponentBaseBytes);
static_assert(offsetof(JoeListElementRecord, itemKind) == 120 &&
              offsetof(JoeListElementRecord, image) == 124);
static_assert(offsetof(JoeListElementRecord, cacheValid) == 136);

struct JoeRowPictures {
  uint32_t unchecked;  // ARGB pixels, width x height
  uint32_t checked;
  int32_t width;
  int32_t height;
};
struct JoeListElementLooks {
  int32_t focusStyle;
  int32_t focusMode;
  uint32_t focusColour;
  int32_t highlightTextMode;
  uint32_t highlightText;
  int32_t highlightBackMode;
  uint32_t highlightBack;
  int32_t checkedTextMode;
  uint32_t checkedText;
  int32_t checkedBackMode;
  uint32_t checkedBack;
  int32_t shortcutLimit;
  int32_t shortcutsAlways;
  JoeRowPictures pictures[2];  // check box, radio button
};
struct JoeListElementClass {
  uint32_t slots[kJoeElementSlots];
  uint32_t activeKey;
  uint32_t pointer;
  JoeListElementLooks looks;
};
static_assert(offsetof(JoeListElementClass, activeKey) == 144);
static_assert(offsetof(JoeListElementClass, looks) == 152);
static_assert(sizeof(JoeListElementClass) == 236);

// Indicator column of check-box and radio-button rows without pictures.
inline constexpr int32_t kJoeIndicatorWidth = 11;
// Numbered rows show shortcuts in lists of at most this many rows (the
// second with option "style_doja").
inline constexpr int32_t kJoeShortcutLimit = 10;
inline constexpr int32_t kJoeShortcutLimitDoja = 9;
// The text colour of a disabled row.
inline constexpr uint32_t kJoeDisabledText = 0xFFDFDFDF;
// The literal of a picture record's first word.
inline constexpr uint32_t kJoePictureRecordTag = 1;

int32_t joeListElement_moduleInit(int32_t count, const char* const* options);
int32_t joeListElement_moduleFin();

// A row of the kind (0 to 3, else error 3) with the owner value: the
// handle, or -1 without memory.
int32_t joeListElement_create(uint32_t owner, int32_t kind);
void joeListElement_destroy(int32_t h);

// A negative index raises error 3.
void joeListElement_setIndex(int32_t h, int32_t index);
int32_t joeListElement_getIndex(int32_t h);
int32_t joeListElement_getItemKind(int32_t h);
// 0, or -1 with the old text kept when the string cannot be made.
int32_t joeListElement_setText(int32_t h, const uint16_t* chars, int32_t length);
int32_t joeListElement_getText(int32_t h);
// Image kind 0 or 1 (else error 3); an image of the other kind is dropped
// first.
void joeListElement_setImage(int32_t h, int32_t kind, int32_t image);
int32_t joeListElement_getImage(int32_t h, int32_t kind);
void joeListElement_setChecked(int32_t h, int32_t checked, int32_t notify);
int32_t joeListElement_isChecked(int32_t h);
// Policy 0 to 2, else error 3.
void joeListElement_setFitPolicy(int32_t h, int32_t policy, int32_t notify);
int32_t joeListElement_getFitPolicy(int32_t h);
// Margins and rows font heights; negative rows raise error 3.
int32_t joeListElement_heightForRows(int32_t h, int32_t rows);

// The class record: a slot below 36 and a function, else error 3; the
// answers are the class record's address and the slot's offset.
uint32_t joeListElement_setHandlerSlot(int32_t code, JoeClassHandler handler);
uint32_t joeListElement_setActiveKeySlot(JoeKeyHandler handler);
// Groups 1 to 8 (see the looks above); a value out of its range raises
// error 3. Group 1 answers the offset of the looks, the others the class
// record's address.
uint32_t joeListElement_setClassParameter(int32_t group, uint32_t value, uint32_t extra);
const JoeListElementLooks* joeListElement_looks();

// The answers of the module's own default slots.
int32_t joeListElement_defaultHandler(const JoeMessage* message);
