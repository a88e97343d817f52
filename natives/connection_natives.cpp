// Natives of the connection framework (see connection_natives.h).
#include "natives/connection_natives.h"

#include <cstring>

#include "vm/core/model/handles.h"
#include "vm/core/natives/native_arrays.h"
#include "vm/core/natives/native_method.h"
#include "vm/services/connection/protocol_registry.h"
#include "vm/services/connection/url_checker.h"
#include "vm/services/events/connection_event.h"
#include "vm/services/lifecycle/lifecycle_state.h"
#include "vm/services/memory/memory_service.h"
#include "vm/services/text/char_codes.h"

namespace {

// The string's text as ASCII, in the shared conversion buffer (withAlloc
// false) or a block of its own; null for a null string or no memory. The
// result goes with vsCharCodes_freeConverted.
uint8_t* asciiOf(VmRef string, bool withAlloc) {
  if (string == 0) return nullptr;
  VmHandle s;
  // The string is read through a pushed handle across the allocation below. The handle is closed
  // on every path.
  vsHandle_pushEmpty(&s);
  s.object = string;
  const int32_t count = vsNativeMethod_getStringLength(&s.object);
  // Two bytes per UTF-16 unit, with at least two so that an empty string still gets a block. For
  // example, "http" needs 8 bytes.
  uint16_t* units = static_cast<uint16_t*>(vsMemory_allocPointer(count > 0 ? count * 2 : 2));
  uint8_t* text = nullptr;
  if (units != nullptr) {
    vsNativeMethod_getStringRegion(&s.object, 0, count, units);
    int32_t length = 0;
    text = withAlloc ? vsCharCodes_unicode2asciiWithAlloc(units, count, &length)
                     : vsCharCodes_unicode2asciiWithBuffer(units, count, &length);
    // The units are freed once converted. The result is the converted text.
    vsMemory_freePointer(units);
  }
  vsHandle_close(&s);
  return text;
}

void returnString(const char* text) {
  // Null text answers reference 0, that is Java null.
  vsNativeMethod_setReturnInt(text == nullptr ? 0
                                              : static_cast<int32_t>(vsNativeMethod_createStringUtf8(
                                                    reinterpret_cast<const uint8_t*>(text),
                                                    static_cast<int32_t>(std::strlen(text)))));
}

}  // namespace

extern "C" void Java_com_vostel_io_GenericConnection_nativeGetProtocolName() {
  // The only argument is the scheme string. A null one leads to a null protocol, and the free
  // below is still called with it.
  uint8_t* protocol = asciiOf(static_cast<VmRef>(vsNativeMethod_popInt()), false);
  const char* className = protocol == nullptr
                              ? nullptr
                              : vsGenericConnection_getClassName(reinterpret_cast<const char*>(protocol));
  vsCharCodes_freeConverted(protocol);
  returnString(className);
}

extern "C" void Java_com_vostel_io_GenericConnection_nativeSetProtocolName() {
  // The arguments pop in reverse, so the class name, being the second argument, comes first.
  const VmRef className = static_cast<VmRef>(vsNativeMethod_popInt());
  const VmRef protocolName = static_cast<VmRef>(vsNativeMethod_popInt());
  VmHandle keep;
  // The class name is held in a handle while the scheme's conversion allocates.
  vsHandle_pushEmpty(&keep);
  keep.object = className;
  // The scheme gets a block of its own because converting the name uses the shared buffer, which
  // would otherwise overwrite it.
  uint8_t* protocol = asciiOf(protocolName, true);
  uint8_t* name = protocol == nullptr ? nullptr : asciiOf(keep.object, false);
  const bool taken =
      name != nullptr && vsGenericConnection_register(reinterpret_cast<const char*>(protocol),
                                                      reinterpret_cast<const char*>(name)) == 0;
  // Both results are freed, null ones included, whether or not registration happened.
  vsCharCodes_freeConverted(name);
  vsCharCodes_freeConverted(protocol);
  vsHandle_close(&keep);
  vsNativeMethod_setReturnInt(taken ? 1 : 0);
}

extern "C" void Java_com_vostel_io_URLChecker_nativeGetCheckerClassName() {
  returnString(vsURLChecker_getClassName());
}

extern "C" void Java_jp_co_orvex_cldc_io_MIDPURLChecker_nativeIsTrusted() {
  vsNativeMethod_setReturnInt(vsVm_getTrustedFlag() == 1 ? 1 : 0);
}

extern "C" void Java_jp_co_orvex_cldc_micro_event_ConnectionEventThread_initEventQueue() {
  // For this instance method the argument is popped first, then the receiver.
  vsNativeMethod_popInt();  // the unused size
  vsNativeMethod_popInt();  // this
  vsNativeMethod_setReturnInt(vsConnectionEvent_initQueues());
}

extern "C" void Java_jp_co_orvex_cldc_micro_event_ConnectionEventThread_getBufferSize() {
  vsNativeMethod_setReturnInt(vsConnectionEvent_getBufferSize());
}

extern "C" void Java_com_vostel_tck_socket2http_Protocol_nativeExit() { vsNativeMethod_exit(0); }

extern "C" void Java_com_vostel_io_NativeBuffer_allocate() {
  const int32_t size = vsNativeMethod_popInt();
  // A null source is passed, so the new array's contents are not copied from anywhere.
  vsNativeMethod_setReturnInt(static_cast<int32_t>(vsNativeMethod_newByteArray(nullptr, size)));
}
