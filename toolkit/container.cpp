// Containers (see container.h).
#include "toolkit/container.h"

#include "toolkit/drawing.h"
#include "toolkit/joe_defs.h"
#include "toolkit/object.h"
#include "toolkit/rect.h"
#include "toolkit/service.h"
#include "toolkit/vector.h"

namespace {

// The tag is the address of this module's init function stored as a word, so it differs from any
// other module's tag; init stores it in subclassTag and joeContainer_is compares against it.
uint32_t containerTag() { return joeWord_fromFunction(&joeContainer_moduleInit); }

int32_t containerDispatch(const JoeMessage* message);

// Byte offset of a record field, in the form the joeObject int accessors take.
#define FIELD(name) static_cast<int32_t>(offsetof(JoeContainerRecord, name))

int32_t containerInt(int32_t h, int32_t field) {
  return joeObject_getInt(h, kJoeComponentBaseBytes, containerTag(), field);
}
void setContainerInt(int32_t h, int32_t field, int32_t value) {
  joeObject_setInt(h, kJoeComponentBaseBytes, containerTag(), field, value);
}
int32_t childrenOf(int32_t h) { return containerInt(h, FIELD(children)); }

JoeRect boundsOf(int32_t h) {
  return {joeComponent_getX(h), joeComponent_getY(h), joeComponent_getWidth(h), joeComponent_getHeight(h)};
}
// Locks with the component tag only, so this works on any component handle; the content rect is
// copied out before the handle is unlocked.
JoeRect contentOf(int32_t h) {
  const auto* record = static_cast<const JoeComponentRecord*>(joeObject_lock(h, 0, joeComponent_tag()));
  JoeRect content;
  joeComponent_getContentRect(record, &content.x);
  joeHandle_unlock(h);
  return content;
}

// The limit is exclusive; callers shift it to allow more, e.g. insert passes count + 1 so
// appending at index count passes.
void checkIndex(int32_t index, int32_t limit) {
  if (index < 0 || index >= limit) joeError_raise(kJoeErrorArgument);
}

// On 14 the children inside the visible part of the content are shown,
// the others hidden; on 15 all are hidden. The inner handler answers.
int32_t containerDispatch(const JoeMessage* message) {
  const int32_t h = message->component;
  if (message->code == kJoeMsgPaint) {
    JoeRect visible = contentOf(h);
    const JoeRect screen = {0, 0, joeScreen_getWidth(), joeScreen_getHeight()};
    // Clipping to the screen means a child inside the content but off the screen is hidden as
    // well.
    joeRect_intersect(&visible, &screen);
    for (int32_t i = 0; i < joeContainer_count(h); ++i) {
      const int32_t child = joeContainer_childAt(h, i);
      const JoeRect bounds = boundsOf(child);
      if (joeRect_intersects(&bounds, &visible)) {
        joeComponent_show(child, message->args[0]);
      } else {
        joeComponent_hide(child);
      }
    }
  } else if (message->code == kJoeMsgHide) {
    for (int32_t i = 0; i < joeContainer_count(h); ++i) joeComponent_hide(joeContainer_childAt(h, i));
  }
  // The inner handler runs after the show and hide pass, so a painting inner handler such as
  // bodyInner, which skips children not shown, sees the updated visibility.
  const uint32_t inner = containerInt(h, FIELD(innerHandler));
  return joeWord_toFunction<JoeClassHandler>(inner)(message);
}

// A Form's body paints its children; the rest is the container's.
int32_t bodyInner(const JoeMessage* message) {
  if (message->code == kJoeMsgPaint) joeContainer_paintChildren(message->component, message->args[0]);
  return joeContainer_innerDefault(message);
}
// Every pointer event on a body returns 0.
int32_t bodyPointer(const JoePointerRecord*) { return 0; }

}  // namespace

int32_t joeContainer_moduleInit(int32_t, const char* const*) { return 0; }
int32_t joeContainer_moduleFin() { return 0; }

int32_t joeContainer_init(int32_t handle, JoeContainerRecord* record, JoeClassHandler inner,
                          JoeKeyHandler activeKeyHandler, JoePointerHandler pointerHandler, uint32_t owner,
                          int32_t kind) {
  // containerDispatch is installed as the class handler; joeContainer_is relies on this to
  // recognise containers.
  joeComponent_initDefault(handle, &record->base, &containerDispatch, activeKeyHandler, pointerHandler, owner,
                           kind);
  const int32_t children = joeVector_create();
  // Without a child vector, the base is unlinked and 0 tells joeContainer_create to free the
  // handle.
  if (children == kJoeNoHandle) {
    joeComponent_unlink(&record->base);
    return 0;
  }
  record->subclassTag = containerTag();
  record->innerHandler = joeWord_fromFunction(inner);
  record->children = children;
  // -1 means no child has focus.
  record->focus = -1;
  return 1;
}

int32_t joeContainer_create(uint32_t owner) {
  const int32_t h = joeHandle_alloc(kJoeContainerBytes);
  if (h == kJoeNoHandle) return kJoeNoHandle;
  auto* record = static_cast<JoeContainerRecord*>(joeHandle_lock(h));
  const int32_t made =
      joeContainer_init(h, record, &bodyInner, &joeContainer_key, &bodyPointer, owner, kJoeKindBody);
  joeHandle_unlock(h);
  if (made == 0) {
    joeHandle_free(h);
    return kJoeNoHandle;
  }
  return h;
}

void joeContainer_destroy(int32_t h) {
  // Checked before the tagged lock, so a non-container handle raises a handle error.
  if (joeContainer_is(h) == 0) joeError_raise(kJoeErrorHandle);
  auto* record = static_cast<JoeContainerRecord*>(joeObject_lock(h, kJoeComponentBaseBytes, containerTag()));
  // Children are removed while the vector still exists, so each gets its parent reset and the
  // removal messages are sent.
  joeContainer_removeAll(h, record);
  joeContainer_free(record);
  joeHandle_unlock(h);
  joeHandle_free(h);
}

void joeContainer_removeAll(int32_t handle, JoeContainerRecord* record) {
  while (joeContainer_count(handle) > 0) joeContainer_remove(handle, 0);
  joeComponent_detach(handle, &record->base);
}

void joeContainer_free(JoeContainerRecord* record) {
  joeVector_destroy(record->children);
  // Clearing the tag makes joeContainer_is return 0 for this record afterwards.
  record->subclassTag = 0;
  joeComponent_unlink(&record->base);
}

int32_t joeContainer_is(int32_t h) {
  // Every container has the dispatcher as its class handler, so only a
  // record large enough to hold the subclass tag is read there.
  const auto* record = static_cast<const JoeContainerRecord*>(joeObject_lock(h, 0, joeComponent_tag()));
  const bool is = record->base.classHandler == joeWord_fromFunction(&containerDispatch) &&
                  record->subclassTag == containerTag();
  joeHandle_unlock(h);
  return is ? 1 : 0;
}

int32_t joeContainer_count(int32_t h) { return joeVector_count(childrenOf(h)); }

int32_t joeContainer_childAt(int32_t h, int32_t index) { return joeVector_get(childrenOf(h), index); }

int32_t joeContainer_indexOfKind(int32_t h, int32_t kind) {
  for (int32_t i = 0; i < joeContainer_count(h); ++i) {
    if (joeComponent_getKind(joeContainer_childAt(h, i)) == kind) return i;
  }
  return -1;
}

int32_t joeContainer_insert(int32_t h, int32_t index, int32_t child) {
  // Valid indices run from 0 to count, e.g. 0 to 3 with three children.
  checkIndex(index, joeContainer_count(h) + 1);
  if (child == kJoeNoHandle) return -1;
  if (joeComponent_getParent(child) != kJoeNoParent) joeError_raise(kJoeErrorState);
  // A failed vector insert returns -1 before focus or parent change, leaving the container as it
  // was.
  if (joeVector_insert(childrenOf(h), child, index) != 0) return -1;
  const int32_t focus = containerInt(h, FIELD(focus));
  // Keeps the focus on the same child: focus 2 with an insert at 1 becomes 3. A focus of -1 is
  // never shifted, since index is at least 0.
  if (focus >= index) setContainerInt(h, FIELD(focus), focus + 1);
  joeComponent_setParent(child, h);
  joeComponent_send(h, kJoeMsgContainerInserted, index);
  return 0;
}

void joeContainer_remove(int32_t h, int32_t index) {
  checkIndex(index, joeContainer_count(h));
  // Sent before any change, so handlers still find the child at index.
  joeComponent_send(h, kJoeMsgContainerRemoving, index);
  const int32_t focus = containerInt(h, FIELD(focus));
  if (focus == index) {
    // Going through setFocus returns the child to the normal state and sends the focus message.
    joeContainer_setFocus(h, -1);
  } else if (focus > index) {
    setContainerInt(h, FIELD(focus), focus - 1);
  }
  joeComponent_setParent(joeContainer_childAt(h, index), kJoeNoParent);
  joeVector_remove(childrenOf(h), index);
  joeComponent_send(h, kJoeMsgContainerRemoved, index);
}

int32_t joeContainer_getFocus(int32_t h) { return containerInt(h, FIELD(focus)); }

void joeContainer_setFocus(int32_t h, int32_t index) {
  // Shifting both sides by one accepts -1 (no focus) up to count - 1.
  checkIndex(index + 1, joeContainer_count(h) + 1);
  const int32_t old = containerInt(h, FIELD(focus));
  if (index == old) return;
  if (old != -1) joeComponent_setState(joeContainer_childAt(h, old), kJoeStateNormal);
  if (index != -1) joeComponent_setState(joeContainer_childAt(h, index), kJoeStateFocused);
  setContainerInt(h, FIELD(focus), index);
  joeComponent_send(h, kJoeMsgContainerFocus, index, old);
}

void joeContainer_paintChildren(int32_t h, int32_t graphics) {
  JoeRect saved;
  joeGraphics_getClip(graphics, &saved.x);
  const JoeRect content = contentOf(h);
  joeGfx_clipTo(graphics, &content);
  JoeRect area;
  // The clip is read back after clipTo, and that area bounds every child below.
  joeGraphics_getClip(graphics, &area.x);
  for (int32_t i = 0; i < joeContainer_count(h); ++i) {
    const int32_t child = joeContainer_childAt(h, i);
    JoeRect bounds = boundsOf(child);
    if (!joeComponent_isShown(child) || !joeRect_intersects(&bounds, &area)) continue;
    // Each child is clipped to its own bounds within the area, so it cannot paint over its
    // siblings.
    joeRect_intersect(&bounds, &area);
    joeGraphics_setClip(graphics, &bounds.x);
    joeComponent_paint(child, graphics);
  }
  // The caller's clip is restored after all children are painted.
  joeGraphics_setClip(graphics, &saved.x);
}

int32_t joeContainer_key(const JoeKeyRecord* key) {
  const int32_t h = key->component;
  const int32_t focus = joeContainer_getFocus(h);
  if (focus != -1) {
    const JoeKeyRecord forChild = {joeContainer_childAt(h, focus), key->type, key->code, key->extra};
    // A nonzero result from the focused child means it used the key, so focus does not move.
    if (joeComponent_key(&forChild) != 0) return 0;
  }
  if (key->type != kJoeKeyRepeated && key->type != kJoeKeyClicked) return 0;
  int32_t step = 0;
  if (key->code == kJoeKeyUp) step = -1;
  if (key->code == kJoeKeyDown) step = 1;
  if (step == 0) return 0;
  const int32_t count = joeContainer_count(h);
  // Without focus, Down starts at 0 and Up at -1, so Up then does nothing. With focus 3 of 4
  // children, Down tries 4, leaves the loop and keeps the focus; disabled children are skipped.
  int32_t i = focus == -1 ? (step > 0 ? 0 : -1) : focus + step;
  for (; i >= 0 && i < count; i += step) {
    if (joeComponent_getState(joeContainer_childAt(h, i)) != kJoeStateDisabled) {
      joeContainer_setFocus(h, i);
      break;
    }
  }
  return 0;
}

int32_t joeContainer_innerDefault(const JoeMessage* message) {
  // Inserted, removing, removed and focus messages get 0 here; all other codes go to the component
  // base handler.
  if (message->code >= kJoeMsgContainerInserted && message->code <= kJoeMsgContainerFocus) return 0;
  return joeComponent_baseHandler(message);
}
#undef FIELD
