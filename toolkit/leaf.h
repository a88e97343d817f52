// Leaf components that show one toolkit string: the common part of the
// title, the label and the ticker.
//
//   JoeLeafRecord (a memory handle)
//     0 the component base (component.h)
//   104 class key: the owning module's init function (checked on access)
//   108 text: a toolkit string, -1 for none
//   112 the module's own words (the ticker's offset and direction)
//
// Each module describes itself in a JoeLeafClass; create, destroy and the
// text setter are the same for all three, the sizes and the drawing are
// the module's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolkit/component.h"

struct JoeLeafRecord {
  JoeComponentRecord base;
  uint32_t classKey;
  int32_t text;
};
inline constexpr int32_t kJoeLeafBytes = 112;
static_assert(sizeof(JoeLeafRecord) == kJoeLeafBytes);
static_assert(offsetof(JoeLeafRecord, classKey) == kJoeComponentBaseBytes &&
              offsetof(JoeLeafRecord, text) == 108);

// A module's minimum and preferred sizes: {width, height} each.
using JoeLeafSizes = void (*)(int32_t h, int32_t minimum[2], int32_t preferred[2]);

struct JoeLeafClass {
  JoeClassHandler dispatch;
  int32_t (*key)(int32_t count, const char* const* options);  // the module's init
  int32_t kind;
  int32_t bytes;      // the instance size, kJoeLeafBytes at least
  uint8_t insets[4];  // top, left, right, bottom
  JoeLeafSizes sizes;
  void (*start)(int32_t h);  // the module's own words, before the sizes
};

// A new leaf: base (state 0 in the end), key, no text, the module's start,
// insets, sizes silently, 27 with the owner value, sizes again. -1 without
// memory.
int32_t joeLeaf_create(const JoeLeafClass* cls, uint32_t owner);
// 28, leaves its container, unlinks, frees the text and the handle.
void joeLeaf_destroy(const JoeLeafClass* cls, int32_t h);
// A new string of the characters (null with length 0 is empty), 29 with
// it, the old one freed: 0, or -1 with nothing changed without memory.
int32_t joeLeaf_setText(const JoeLeafClass* cls, int32_t h, const uint16_t* chars, int32_t length);
int32_t joeLeaf_getText(const JoeLeafClass* cls, int32_t h);
// Sets the minimum and the preferred size with their messages.
void joeLeaf_resize(const JoeLeafClass* cls, int32_t h);
// The module's own words after the text.
int32_t joeLeaf_getWord(const JoeLeafClass* cls, int32_t h, int32_t field);
void joeLeaf_setWord(const JoeLeafClass* cls, int32_t h, int32_t field, int32_t value);

// Replaces one of `count` handler slots: a slot outside them or a null
// handler raises error 3. Shared by every module with a class record.
void joeClass_setSlot(uint32_t* slots, int32_t count, int32_t slot, JoeClassHandler handler);
// The one look of a title or ticker, {colour kind, fixed colour}: look
// kind 1 with a colour kind 1..3, else error 3.
void joeLeaf_setLook(uint32_t look[2], int32_t kind, int32_t colourKind, uint32_t colour);
// Resolves a look colour: kind 1 the literal, 2 the foreground, 3 the
// background; other kinds give `otherwise`.
uint32_t joeLook_resolve(int32_t h, uint32_t kind, uint32_t literal, uint32_t otherwise);
// A colour with alpha 0 is not drawn.
inline bool joeLook_drawn(uint32_t argb) { return (argb >> 24) != 0; }
// Key and pointer handlers that take nothing: 0.
int32_t joeLeaf_noKey(const JoeKeyRecord* key);
int32_t joeLeaf_noPointer(const JoePointerRecord* pointer);
