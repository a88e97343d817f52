// The test port's push-registry stand-ins (see test_port.h): a device
// without a push daemon. Weak, so that the push port (port_push, linked
// whole) replaces them.
#include "port/jk_push.h"

#define VS_STAND_IN __attribute__((weak))

VS_STAND_IN int32_t JkPushRegisterConnection(const JkPushRegistration*) { return kJkPushRefused; }
VS_STAND_IN int32_t JkPushUnregisterConnection(const uint16_t*, int32_t) { return kJkPushRefused; }
VS_STAND_IN int32_t JkPushGetConnectionInfo(const uint16_t*, int32_t, JkPushList*) { return kJkPushFailed; }
VS_STAND_IN int32_t JkPushListConnections(const JkPushSuite*, int32_t, JkPushList*) { return kJkPushFailed; }
VS_STAND_IN int32_t JkPushRegisterAlarm(const JkPushAlarm*, int64_t* previous) {
  *previous = 0;
  return kJkPushFailed;
}
