// Toolkit events (see event.h).
#include "toolkit/event.h"

#include "ce/substrate/vm_sections.h"
#include "toolkit/component.h"
#include "toolkit/joe_defs.h"
#include "toolkit/object.h"
#include "toolkit/service.h"

namespace {

// The listener cell: a function word.
VS_VMBSS(uint32_t) gListener;
// The takeover in force: its listener and the one it saved (0 for none).
struct Takeover {
  uint32_t listener;
  uint32_t saved;
};
VS_VMBSS(Takeover) gTakeover;

// Shaped as a JoeEventListener so it can sit in the cell. It never returns: every event is met
// with the state error.
int32_t refuseEvent(JoeResponseHandler, const JoeEvent*, uint32_t*) { joeError_raise(kJoeErrorState); }

}  // namespace

int32_t joeEvent_moduleInit(int32_t, const char* const*) {
  // Both cells are set afresh at each init, so any listener or takeover from before is dropped.
  gListener = joeWord_fromFunction(&refuseEvent);
  gTakeover = Takeover{};
  return 0;
}
int32_t joeEvent_moduleFin() { return 0; }

int32_t joeEvent_emptyHandler(const JoeEventRecord*) { return 0; }

void joeEvent_setListener(JoeEventListener listener) {
  if (listener == nullptr) joeError_raise(kJoeErrorArgument);
  gListener = joeWord_fromFunction(listener);
}

JoeEventListener joeEvent_getListener() { return joeWord_toFunction<JoeEventListener>(gListener); }

int32_t joeEvent_post(JoeResponseHandler handler, const JoeEvent* event) {
  if (handler == nullptr) joeError_raise(kJoeErrorState);
  // The target's hook sees the event first. A nonzero answer is final and the listener never runs;
  // 0 falls through to the listener.
  if (JoeEventHook hook = joeComponent_getEventHook(event->target)) {
    if (const int32_t answer = hook(handler, event)) return answer;
  }
  // The listener also gets the cell's address, so it can read or replace the listener in force.
  return joeEvent_getListener()(handler, event, &gListener);
}

int32_t joeEvent_postFull(JoeResponseHandler handler, int32_t type, int32_t component, int32_t code,
                          int32_t p1, int32_t p2, int32_t p3, int32_t p4) {
  const JoeEvent event = {type, component, code, {p1, p2, p3, p4}};
  return joeEvent_post(handler, &event);
}

int32_t joeEvent_postCall(JoeResponseHandler handler, int32_t component) {
  return joeEvent_postFull(handler, 0, component, kJoeEventCall, 0, 0, 0, 0);
}

int32_t joeEvent_postCode(int32_t component, int32_t code, int32_t p1, int32_t p2, int32_t p3) {
  return joeEvent_postFull(&joeEvent_emptyHandler, 0, component, code, p1, p2, p3, 0);
}

void joeEvent_takeListener(JoeEventListener listener) {
  if (listener == nullptr) joeError_raise(kJoeErrorArgument);
  // A nonzero takeover listener marks a takeover in force. The saved word is whatever listener
  // held the cell at the moment of taking, even the refusing one.
  if (gTakeover.listener != 0) joeError_raise(kJoeErrorState);
  gTakeover = {joeWord_fromFunction(listener), gListener};
  gListener = gTakeover.listener;
}

void joeEvent_giveListenerBack(JoeEventListener listener) {
  // Listeners are compared by function word. Any listener set through joeEvent_setListener during
  // the takeover is overwritten by the saved one here.
  if (gTakeover.listener == 0 || gTakeover.listener != joeWord_fromFunction(listener)) return;
  gListener = gTakeover.saved;
  gTakeover = Takeover{};
}

int32_t joeEvent_isTakenBy(JoeEventListener listener) {
  return gTakeover.listener != 0 && gTakeover.listener == joeWord_fromFunction(listener) ? 1 : 0;
}

int32_t joeEvent_passToSaved(JoeResponseHandler handler, const JoeEvent* event) {
  // It passes the live cell, which still holds the takeover's listener, rather than a cell holding
  // the saved word.
  return joeWord_toFunction<JoeEventListener>(gTakeover.saved)(handler, event, &gListener);
}

int32_t joeEvent_respond(JoeResponseHandler handler, const JoeEvent* event) {
  // The fields are reordered: the event's code becomes eventId and its target the component, and
  // the type moves to third place.
  const JoeEventRecord record = {event->code,
                                 event->target,
                                 event->type,
                                 {event->params[0], event->params[1], event->params[2], event->params[3]}};
  return handler(&record);
}
