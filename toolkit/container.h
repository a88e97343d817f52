// Containers: components that hold an ordered list of children, keep one
// of them focused, move the focus with the up and down keys, show the
// children inside their visible area, hide the others, and paint them each
// clipped to its bounds.
//
//   JoeContainerRecord (a memory handle)
//     0 the component base (component.h)
//   104 subclass tag | 108 inner handler | 112 children: a JoeVector
//   116 focus: the focused child's index, -1 for none
//
// A module embeds a container by calling joeContainer_init with its own
// inner handler: the container's dispatcher is the class handler, does its
// part (showing and hiding the children on 14 and 15) and hands every
// message on to the inner handler. The container tells itself of changes
// with codes 27 (inserted, index), 28 (about to be removed, index),
// 29 (removed, index) and 30 (focus, new index, old index).
//
// A Form's body is a plain container of kind kJoeKindBody made by
// joeContainer_create: it paints its children on 14 and answers every
// other message as a container does.
//
// A child has at most one container at a time; its parent word names it.
// A child leaving its container (joeContainer_remove, or its own
// joeComponent_detach when it is destroyed first) leaves no trace behind;
// a container being destroyed first removes every child
// (joeContainer_removeAll), so no child keeps the handle of a freed
// container.
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolkit/component.h"

struct JoeContainerRecord {
  JoeComponentRecord base;
  uint32_t subclassTag;
  uint32_t innerHandler;
  int32_t children;
  int32_t focus;
};
inline constexpr int32_t kJoeContainerBytes = 120;
static_assert(sizeof(JoeContainerRecord) == kJoeContainerBytes);
static_assert(offsetof(JoeContainerRecord, subclassTag) == kJoeComponentBaseBytes);
static_assert(offsetof(JoeContainerRecord, children) == 112 && offsetof(JoeContainerRecord, focus) == 116);

int32_t joeContainer_moduleInit(int32_t count, const char* const* options);
int32_t joeContainer_moduleFin();

// Fills a record its module has allocated and locked (kJoeContainerBytes
// at least): 1, or 0 with nothing left made or linked.
int32_t joeContainer_init(int32_t handle, JoeContainerRecord* record, JoeClassHandler inner,
                          JoeKeyHandler activeKeyHandler, JoePointerHandler pointerHandler, uint32_t owner,
                          int32_t kind);
// A Form's body of the owner value: its handle, or -1 without memory.
int32_t joeContainer_create(uint32_t owner);
// Removes the body's children, takes it out of its own parent and frees it.
void joeContainer_destroy(int32_t h);
// Removes every child from the first, then leaves the container's own
// parent.
void joeContainer_removeAll(int32_t handle, JoeContainerRecord* record);
// Frees the children's vector and takes the record out of the component
// list; the module frees the handle.
void joeContainer_free(JoeContainerRecord* record);
// 1 for a container's handle, 0 for any other component.
int32_t joeContainer_is(int32_t h);

int32_t joeContainer_count(int32_t h);
// An index outside 0..count-1 raises error 3.
int32_t joeContainer_childAt(int32_t h, int32_t index);
// The first child of the kind, -1 when none.
int32_t joeContainer_indexOfKind(int32_t h, int32_t kind);
// 0, or -1 for child -1 or a vector that cannot grow. An index outside
// 0..count raises error 3, a child that has a container error 5.
int32_t joeContainer_insert(int32_t h, int32_t index, int32_t child);
// An index outside 0..count-1 raises error 3.
void joeContainer_remove(int32_t h, int32_t index);
int32_t joeContainer_getFocus(int32_t h);
// -1 for none; an index outside -1..count-1 raises error 3.
void joeContainer_setFocus(int32_t h, int32_t index);
// Paints the shown children that meet the content rectangle, each clipped
// to its bounds; the context's clip is as it was afterwards.
void joeContainer_paintChildren(int32_t h, int32_t graphics);
// The key handler for embedding modules: the focused child first, then up
// and down (repeated or clicked) move the focus over children in a state
// other than 0. Always 0.
int32_t joeContainer_key(const JoeKeyRecord* key);
// Answers 27 to 30 with 0 and sends the rest to the base.
int32_t joeContainer_innerDefault(const JoeMessage* message);
