// The GUI event bridge (see gui_event_bridge.h).
#include "toolkit/gui_event_bridge.h"

#include <cstring>

#include "ce/substrate/vm_sections.h"
#include "ce/substrate/vm_word.h"
#include "toolkit/component.h"
#include "toolkit/joe_defs.h"
#include "toolkit/service.h"
#include "vm/core/natives/native_method.h"
#include "vm/services/events/event_posters.h"
#include "vm/services/memory/trace_log.h"

namespace {

// A waiting event: the poster's arguments.
struct WaitingEvent {
  int32_t component;
  int32_t kind;
  int32_t code;
  int32_t params[4];
  int32_t type;
  uint32_t handler;
};
static_assert(sizeof(WaitingEvent) == 36);

// The overflow list: a pointer block of `capacity` entries, the first
// `count` waiting, oldest first.
struct Overflow {
  VmPtr<WaitingEvent> entries;
  int32_t count;
  int32_t capacity;
};
VS_VMBSS(Overflow) gOverflow;

constexpr int32_t kFirstCapacity = 16;

int32_t post(const WaitingEvent& e) {
  // The handler runs with a record of words and its result is dropped: the
  // poster's callback takes the same record.
  return AmPostCallbackEvent(e.component, e.kind, e.code, e.params[0], e.params[1], e.params[2], e.params[3],
                             e.type, reinterpret_cast<VsSyncCallback>(static_cast<uintptr_t>(e.handler)));
}

void keep(const WaitingEvent& e) {
  if (gOverflow.count == gOverflow.capacity) {
    const int32_t capacity = gOverflow.capacity == 0 ? kFirstCapacity : gOverflow.capacity * 2;
    auto* grown =
        static_cast<WaitingEvent*>(joeMem_alloc(capacity * static_cast<int32_t>(sizeof(WaitingEvent))));
    if (grown == nullptr) {
      vsTraceLog_error("GUI event queue full!\n");
      vsNativeMethod_fatalError("GUIToolKit error");
    }
    if (gOverflow.count > 0) {
      std::memcpy(grown, gOverflow.entries.get(),
                  static_cast<size_t>(gOverflow.count) * sizeof(WaitingEvent));
    }
    if (gOverflow.entries) joeMem_free(gOverflow.entries.get());
    gOverflow.entries = grown;
    gOverflow.capacity = capacity;
  }
  gOverflow.entries.get()[gOverflow.count++] = e;
}

}  // namespace

int32_t joeBridge_listener(JoeResponseHandler handler, const JoeEvent* event, uint32_t*) {
  // The synchronous-call queue settles a second call on the poster's thread
  // with a record of another layout: only the empty handler may ride it.
  if ((event->code == kJoeEventRepaint || event->code == kJoeEventEditEnded) &&
      handler != &joeEvent_emptyHandler) {
    joeError_raise(kJoeErrorState);
  }
  const WaitingEvent e = {
      event->target, joeComponent_getKind(event->target),
      event->code,   {event->params[0], event->params[1], event->params[2], event->params[3]},
      event->type,   vsWord_fromPointer(reinterpret_cast<const void*>(handler))};
  if (gOverflow.count == 0 && post(e) != 0) return 1;
  if (gOverflow.count == 0) vsTraceLog_error("GUI event queue full!\n");
  keep(e);
  return 1;
}

int32_t joeBridge_postRefused() {
  int32_t posted = 0;
  while (posted < gOverflow.count && post(gOverflow.entries.get()[posted]) != 0) ++posted;
  if (posted > 0) {
    WaitingEvent* entries = gOverflow.entries.get();
    std::memmove(entries, entries + posted,
                 static_cast<size_t>(gOverflow.count - posted) * sizeof(WaitingEvent));
    gOverflow.count -= posted;
  }
  return gOverflow.count;
}

void joeBridge_reset() {
  if (gOverflow.entries) joeMem_free(gOverflow.entries.get());
  gOverflow = Overflow{};
}
