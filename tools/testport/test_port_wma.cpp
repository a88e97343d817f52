// The test port's messaging stand-ins (see test_port.h): a device without
// SMS. Weak, so that the messaging port (port_wma, linked whole) replaces
// them.
#include "port/jk_wma.h"
#include "port/trace.h"

#define VS_STAND_IN __attribute__((weak))

VS_STAND_IN int32_t JkWmaOpen(const uint8_t* url, int32_t length, int32_t* id) {
  TracePrintfA("JkWmaOpen(%.*s)\n", length, reinterpret_cast<const char*>(url));
  *id = -1;
  return kJkWmaError;
}
VS_STAND_IN int32_t JkWmaClose(int32_t) { return kJkWmaOk; }
VS_STAND_IN int32_t JkWmaSend(int32_t, const JkWmaMessage*) { return kJkWmaError; }
VS_STAND_IN int32_t JkWmaGetReceivedMessageInfo(int32_t, JkWmaMessage*) { return kJkWmaError; }
VS_STAND_IN int32_t JkWmaReceiveMessage(int32_t, JkWmaMessage*) { return kJkWmaError; }
VS_STAND_IN int32_t JkWmaIsPermittedToReceive(int32_t) { return kJkWmaError; }
