// The media event thread's queue native (see media_event_thread.h).
#include "media/natives/media_event_thread.h"

#include <cstdint>

#include "media/media_base.h"
#include "vm/core/natives/native_method.h"

extern "C" void Java_com_vostel_micro_event_MediaEventThread_initEventQueue() {
  const int32_t players = vsNativeMethod_popInt();
  vsNativeMethod_setReturnInt(mediaBase_openEventQueue(players));
}
