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

int32_t refuseEvent(JoeResponseHandler, const JoeEvent*, uint32_t*) { joeError_raise(kJoeErrorState); }

}  // namespace

int32_t joeEvent_moduleInit(int32_t, const char* const*) {
  gListener = joeWord_fromFunction(&refuseEvent);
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
  if (JoeEventHook hook = joeComponent_getEventHook(event->target)) {
    if (const int32_t answer = hook(handler, event)) return answer;
  }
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
