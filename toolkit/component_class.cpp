// Messages, handler slots and the base answers (see component_class.h).
#include "toolkit/component_class.h"

#include "toolkit/component.h"
#include "toolkit/joe_defs.h"
#include "toolkit/object.h"
#include "toolkit/service.h"

// Reads the class handler word at offset 12 of the base record, checked against the base tag, and
// turns it back into a function, so every message to a created component goes through the handler
// its init stored.
int32_t joeComponent_send(int32_t h, int32_t code, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  const auto handler = joeWord_toFunction<JoeClassHandler>(
      joeObject_getWord(h, 0, joeComponent_tag(), offsetof(JoeComponentRecord, classHandler)));
  return joeClass_call(handler, h, code, a1, a2, a3, a4);
}

int32_t joeClass_call(JoeClassHandler handler, int32_t h, int32_t code, int32_t a1, int32_t a2, int32_t a3,
                      int32_t a4) {
  // The message lives in this frame, so a handler may use the pointer only during the call; unused
  // arguments arrive as 0 through the header's defaults.
  const JoeMessage message = {h, code, {a1, a2, a3, a4}};
  return handler(&message);
}

void joeClass_fillSlots(uint32_t* slots, int32_t count, JoeClassHandler handler) {
  // Each slot gets the same function word, so a module must call this before storing its
  // overrides, or they are overwritten.
  for (int32_t i = 0; i < count; ++i) slots[i] = joeWord_fromFunction(handler);
}

int32_t joeClass_dispatch(const uint32_t* slots, int32_t count, const JoeMessage* message) {
  // The code indexes the slots: one past them would jump through whatever
  // follows the record's slots.
  if (message->code < 0 || message->code >= count) joeError_raise(kJoeErrorArgument);
  // The same message pointer goes to the slot unchanged. With a count of 30, code 29 calls the
  // last slot, while code 30 raises error 3 before any slot is read.
  return joeWord_toFunction<JoeClassHandler>(slots[message->code])(message);
}

namespace {

// The state rule: activation events without activate-on-focus, activation
// on focus with it.
void answerState(int32_t h, int32_t now, int32_t before) {
  if (joeComponent_getActivateOnFocus(h) == 0) {
    // Only crossings of the active threshold post events: a change from below kJoeStateActive to
    // at or above it posts activated, the reverse posts deactivated, and a change that stays on
    // one side posts nothing.
    if (before < kJoeStateActive && now >= kJoeStateActive) joeEvent_postCode(h, kJoeEventActivated);
    if (before >= kJoeStateActive && now < kJoeStateActive) joeEvent_postCode(h, kJoeEventDeactivated);
  } else if (before < kJoeStateFocused && now == kJoeStateFocused) {
    // The notifying setter sends kJoeMsgState again with (active, focused); that second pass stops
    // here, because before is then focused and not below it.
    joeComponent_setState(h, kJoeStateActive);
  }
}

int32_t preferredField(int32_t h, size_t field) {
  // Reads the stored field directly rather than sending a message, so a class that overrides the
  // preferred or minimum codes never reaches this.
  return joeObject_getInt(h, 0, joeComponent_tag(), static_cast<int32_t>(field));
}

}  // namespace

int32_t joeComponent_baseHandler(const JoeMessage* message) {
  const int32_t h = message->component;
  const int32_t* a = message->args;
  switch (message->code) {
    case kJoeMsgLocation:
    case kJoeMsgPreferredSize:
    case kJoeMsgMinimumSize:
    case kJoeMsgShow:
    case kJoeMsgPaint:
    case kJoeMsgHide:
    case kJoeMsgInputModeApplied:
      return 0;
    case kJoeMsgState:
      answerState(h, a[0], a[1]);
      // Every state change asks for a repaint, after any activation event has been posted.
      joeComponent_requestRepaint(h);
      return 0;
    case kJoeMsgPreferredWidthFor:
      // The base ignores the given height or width and falls back to the plain preferred size. It
      // sends this through the class so that a class's override of that code still applies.
      return joeComponent_send(h, kJoeMsgPreferredWidth);
    case kJoeMsgPreferredHeightFor:
      return joeComponent_send(h, kJoeMsgPreferredHeight);
    case kJoeMsgPaintHidden:
      // A hidden paint becomes an ordinary paint with the same graphics argument.
      return joeComponent_send(h, kJoeMsgPaint, a[0]);
    case kJoeMsgPreferredWidth:
      return preferredField(h, offsetof(JoeComponentRecord, preferredWidth));
    case kJoeMsgPreferredHeight:
      return preferredField(h, offsetof(JoeComponentRecord, preferredHeight));
    case kJoeMsgMinimumWidth:
      return preferredField(h, offsetof(JoeComponentRecord, minimumWidth));
    case kJoeMsgMinimumHeight:
      return preferredField(h, offsetof(JoeComponentRecord, minimumHeight));
    case kJoeMsgInputModeChanged:
      // Stores 1 in the h-overflow byte in pointer mode and 0 otherwise. It answers 1, which makes
      // the input-mode broadcast follow up with code 26.
      joeObject_setByte(h, 0, joeComponent_tag(), offsetof(JoeComponentRecord, hOverflow),
                        joeComponent_getInputMode() == 1 ? 1 : 0);
      return 1;
    default:
      // Size, colours, visibility, font, alignments, activate-on-focus, the
      // box flag and every class code.
      joeComponent_requestRepaint(h);
      return 0;
  }
}
