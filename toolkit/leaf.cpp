// Leaf components that show one string (see leaf.h).
#include "toolkit/leaf.h"

#include "toolkit/joe_defs.h"
#include "toolkit/object.h"
#include "toolkit/service.h"
#include "toolkit/string.h"

namespace {

// Byte offset of a record member, passed to the keyed object accessors together with the base size
// and the class key.
#define FIELD(name) static_cast<int32_t>(offsetof(JoeLeafRecord, name))

// The class key is the module's init function taken as a word; create stores it in the record, and
// every keyed access passes it so that it can be compared against that stored value.
uint32_t keyOf(const JoeLeafClass* cls) { return joeWord_fromFunction(cls->key); }

// The text handle is read after the component base, under the module's key, so a handle of another
// kind is not read as this module's leaf.
int32_t textOf(const JoeLeafClass* cls, int32_t h) {
  return joeObject_getInt(h, kJoeComponentBaseBytes, keyOf(cls), FIELD(text));
}

}  // namespace

int32_t joeLeaf_create(const JoeLeafClass* cls, uint32_t owner) {
  const int32_t h = joeHandle_alloc(cls->bytes);
  // Without memory nothing else is done and -1 goes back.
  if (h == kJoeNoHandle) return kJoeNoHandle;
  auto* record = static_cast<JoeLeafRecord*>(joeHandle_lock(h));
  joeComponent_initDefault(h, &record->base, cls->dispatch, &joeLeaf_noKey, &joeLeaf_noPointer, owner,
                           cls->kind);
  record->classKey = keyOf(cls);
  record->text = kJoeNoHandle;
  joeHandle_unlock(h);
  // The module's start runs after the unlock and before the sizes are asked, so a sizes function
  // can read the module's own words.
  if (cls->start != nullptr) cls->start(h);
  joeComponent_setMargins(h, cls->insets[0], cls->insets[1], cls->insets[2], cls->insets[3]);
  int32_t minimum[2], preferred[2];
  cls->sizes(h, minimum, preferred);
  // Silent setters: no size message goes out before the created message (27), which the owner
  // value rides on.
  joeComponent_setMinimumSizeSilent(h, minimum[0], minimum[1]);
  joeComponent_setPreferredSizeSilent(h, preferred[0], preferred[1]);
  joeComponent_send(h, kJoeMsgWidgetCreated, static_cast<int32_t>(owner));
  // The sizes are then set again, now with their messages, once handlers have seen the created
  // message.
  joeLeaf_resize(cls, h);
  // A new leaf ends disabled, after every message above.
  joeComponent_setState(h, kJoeStateDisabled);
  return h;
}

void joeLeaf_destroy(const JoeLeafClass* cls, int32_t h) {
  // The text handle is read before the record is cleared; the string is freed only after the
  // unlock, and the handle itself last.
  const int32_t text = textOf(cls, h);
  // The destroying message (28) goes out while the record is still whole; only then does the leaf
  // leave its container and unlink.
  joeComponent_send(h, kJoeMsgWidgetDestroying);
  auto* record = static_cast<JoeLeafRecord*>(joeObject_lock(h, kJoeComponentBaseBytes, keyOf(cls)));
  joeComponent_detach(h, &record->base);
  joeComponent_unlink(&record->base);
  // A zero key no longer matches keyOf, so later keyed access to this handle does not pass the key
  // comparison.
  record->classKey = 0;
  record->text = kJoeNoHandle;
  joeHandle_unlock(h);
  if (text != kJoeNoHandle) joeString_destroy(text);
  joeHandle_free(h);
}

// The new string is built first, so a failure leaves the old text in place and sends nothing; the
// old string is freed only after the text-changed message (29), while the record already holds the
// new handle.
int32_t joeLeaf_setText(const JoeLeafClass* cls, int32_t h, const uint16_t* chars, int32_t length) {
  const int32_t old = textOf(cls, h);
  const int32_t text = joeString_fromChars(chars, length);
  if (text == kJoeNoHandle) return -1;
  joeObject_setInt(h, kJoeComponentBaseBytes, keyOf(cls), FIELD(text), text);
  joeComponent_send(h, kJoeMsgTextChanged, text);
  if (old != kJoeNoHandle) joeString_destroy(old);
  return 0;
}

int32_t joeLeaf_getText(const JoeLeafClass* cls, int32_t h) { return textOf(cls, h); }

// Asks the module for both sizes again and sets them with their messages; used after anything that
// changes what the leaf shows.
void joeLeaf_resize(const JoeLeafClass* cls, int32_t h) {
  int32_t minimum[2], preferred[2];
  cls->sizes(h, minimum, preferred);
  joeComponent_setMinimumSize(h, minimum[0], minimum[1]);
  joeComponent_setPreferredSize(h, preferred[0], preferred[1]);
}

// field is a byte offset into the record, 112 or more for the module's own words, read under the
// same key comparison as the text.
int32_t joeLeaf_getWord(const JoeLeafClass* cls, int32_t h, int32_t field) {
  return joeObject_getInt(h, kJoeComponentBaseBytes, keyOf(cls), field);
}
void joeLeaf_setWord(const JoeLeafClass* cls, int32_t h, int32_t field, int32_t value) {
  joeObject_setInt(h, kJoeComponentBaseBytes, keyOf(cls), field, value);
}

void joeClass_setSlot(uint32_t* slots, int32_t count, int32_t slot, JoeClassHandler handler) {
  if (slot < 0 || slot >= count || handler == nullptr) joeError_raise(kJoeErrorArgument);
  // Handlers are stored as words; with count 30, slots 0 to 29 are accepted and slot 30 raises
  // error 3.
  slots[slot] = joeWord_fromFunction(handler);
}

// Only look kind 1 is accepted. For example, (1, 2, colour) stores {2, colour}, and
// joeLook_resolve then ignores the colour and takes the component's foreground.
void joeLeaf_setLook(uint32_t look[2], int32_t kind, int32_t colourKind, uint32_t colour) {
  if (kind != 1 || colourKind < static_cast<int32_t>(kJoeLookLiteral) ||
      colourKind > static_cast<int32_t>(kJoeLookBackground))
    joeError_raise(kJoeErrorArgument);
  look[0] = static_cast<uint32_t>(colourKind);
  look[1] = colour;
}

// The kind comes from a stored look; the literal is used only for kind 1, and any unknown kind
// falls back to the caller's default.
uint32_t joeLook_resolve(int32_t h, uint32_t kind, uint32_t literal, uint32_t otherwise) {
  switch (kind) {
    case kJoeLookLiteral:
      return literal;
    case kJoeLookForeground:
      return joeComponent_getForeground(h);
    case kJoeLookBackground:
      return joeComponent_getBackground(h);
    default:
      return otherwise;
  }
}

// Leaves take no key or pointer input, so both handlers answer 0.
int32_t joeLeaf_noKey(const JoeKeyRecord*) { return 0; }
int32_t joeLeaf_noPointer(const JoePointerRecord*) { return 0; }
#undef FIELD
