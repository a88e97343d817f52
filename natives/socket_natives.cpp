// Natives of the socket connections (see socket_natives.h).
#include "natives/socket_natives.h"

#include "port/socket.h"
#include "vm/core/interp/exceptions.h"
#include "vm/core/natives/native_arrays.h"
#include "vm/core/natives/native_method.h"
#include "vm/services/connection/connection.h"
#include "vm/services/events/connection_event.h"
#include "vm/services/memory/memory_service.h"

namespace {

// Thrown when a record cannot be made or queued; the open natives throw it themselves when
// queuedRecord returns null without having thrown.
constexpr char kOutOfMemoryClass[] = "java/lang/OutOfMemoryError";
// The port's answer for a refused open, and the answer of nativeGetHandle for a null record.
constexpr int32_t kNoHandle = -1;

// Secure-socket event types: the port's event kind less one.
constexpr int32_t kSecureEventConnect = kJkSocketEventConnect - 1;
// The send, receive, shutdown and close types follow the same rule, so each equals the port's kind
// minus one.
constexpr int32_t kSecureEventSend = kJkSocketEventSend - 1;
constexpr int32_t kSecureEventReceive = kJkSocketEventReceive - 1;
constexpr int32_t kSecureEventShutdown = kJkSocketEventShutdown - 1;
constexpr int32_t kSecureEventClose = kJkSocketEventClose - 1;

// The port's ids by Java option constant (DELAY, LINGER, KEEPALIVE, RCVBUF,
// SNDBUF).
constexpr int32_t kPortOptions[] = {kJkSocketOptionDelay, kJkSocketOptionLinger, kJkSocketOptionKeepAlive,
                                    kJkSocketOptionRcvBuf, kJkSocketOptionSndBuf};

// The Java side's int is turned back into the record pointer through a VM word; recordValue does
// the reverse, so a value handed out by recordValue comes back here as the same record.
VsConnectionRequest* record(int32_t value) {
  return vsWord_toPointer<VsConnectionRequest>(static_cast<VmWord>(value));
}

int32_t recordValue(const VsConnectionRequest* r) { return static_cast<int32_t>(vsWord_fromPointer(r)); }

// The open plain record of the value, or null (state not 1, or none).
VsConnectionRequest* openPlain(int32_t value) {
  VsConnectionRequest* r = record(value);
  // Only state kVsConnectionOpen passes, so a record still marked kVsConnectionNew or already
  // closed is refused just as a null one is.
  return r != nullptr && r->state == kVsConnectionOpen ? r : nullptr;
}

// A new record of the kind for a port handle, queued: null when no record
// can be had; a failed queueing frees it and throws OutOfMemoryError.
VsConnectionRequest* queuedRecord(int32_t kind, int32_t handle, bool* thrown) {
  *thrown = false;
  // A null here returns with thrown still false, so the caller decides: nativeWrapHandle answers
  // -1 quietly, while the open natives throw OutOfMemoryError themselves.
  VsConnectionRequest* r = vsConnection_newRequest(kind);
  if (r == nullptr) return nullptr;
  // A nonzero answer is a failed queueing; the record is freed at once, so it is never left
  // allocated outside the queue.
  if (vsConnection_enqueueRequest(r) != 0) {
    vsConnection_freeRequest(r);
    vsNativeMethod_throwException(kOutOfMemoryClass);
    *thrown = true;
    return nullptr;
  }
  // Handle and state are set only once the record is queued, so a returned record is always queued
  // and open.
  r->handle = handle;
  r->state = kVsConnectionOpen;
  return r;
}

// The record leaves the queue before it is freed, so the queue never holds freed memory; the Java
// value of the record must not be used afterwards.
void freeRecord(VsConnectionRequest* r) {
  vsConnection_removeRequest(r);
  vsConnection_freeRequest(r);
}

// Pops the byte[] reference and pins it; a nonzero answer ends the VM instead of returning to
// Java.
void lockBuffer() {
  if (vsMemory_objectLock(static_cast<VmRef>(vsNativeMethod_popInt()), 0) != 0)
    vsNativeMethod_fatalError("failed to lock an object.");
}

void unlockBuffer() {
  if (vsMemory_objectUnlock(static_cast<VmRef>(vsNativeMethod_popInt())) != 0)
    vsNativeMethod_fatalError("failed to unlock an object.");
}

// The (host bytes, port) arguments of an open native.
struct OpenArguments {
  // The port is the last Java argument, so it is the first value popped.
  int32_t port;
  VmRef host;
};
// Pops in reverse argument order: the port first, then the host array.
OpenArguments popOpen() {
  OpenArguments a{};
  a.port = vsNativeMethod_popInt();
  a.host = static_cast<VmRef>(vsNativeMethod_popInt());
  return a;
}

// (record, byte[], off, len) from the stack, then the call on the range;
// `closed` answers a record that may not reach the port.
template <class Select, class Call, class Closed>
void transfer(Select select, Call call, Closed closed) {
  // The stack gives the arguments last to first: len, off, array, then the record value.
  const int32_t len = vsNativeMethod_popInt();
  const int32_t off = vsNativeMethod_popInt();
  const VmRef array = static_cast<VmRef>(vsNativeMethod_popInt());
  const int32_t value = vsNativeMethod_popInt();
  // Preset to -1 so that any early return below leaves -1 as the answer.
  vsNativeMethod_setReturnInt(-1);
  // A null range means the array or the off/len pair was refused, and the port is never called.
  int8_t* bytes = vsNativeMethod_getByteArrayRange(array, off, len);
  if (bytes == nullptr) return;
  // The record is checked only after the array range, so a bad array is reported even when the
  // record is closed.
  VsConnectionRequest* r = select(value);
  // The port gets a pointer already at the offset and the length; for example, off 4 and len 10
  // hand over bytes 4..13.
  vsNativeMethod_setReturnInt(r == nullptr ? closed(value) : call(r->handle, bytes, len));
}

// (record, byte[]) of an address query: the text into the whole array.
template <class Select, class Call, class Closed>
void address(Select select, Call call, Closed closed) {
  // Arguments are popped last to first: the byte[] first, then the record value.
  const VmRef array = static_cast<VmRef>(vsNativeMethod_popInt());
  const int32_t value = vsNativeMethod_popInt();
  vsNativeMethod_setReturnInt(-1);
  // A null array throws before the record is looked up, and the answer stays -1.
  if (array == 0) {
    vsNativeMethod_throwException(kNullPointerClass);
    return;
  }
  VsConnectionRequest* r = select(value);
  if (r == nullptr) {
    vsNativeMethod_setReturnInt(closed(value));
    return;
  }
  // The whole array length is the capacity given to the port, and the port's answer, its text
  // length or error, is returned unchanged.
  vsNativeMethod_setReturnInt(call(r->handle, reinterpret_cast<char*>(vsNativeMethod_getByteArrayData(array)),
                                   vsNativeMethod_getByteArrayLength(array)));
}

// Plain sockets refuse a record with -1 whatever the record is.
int32_t plainClosed(int32_t) { return -1; }

// --- secure records ---

// The record when it may reach the port: not null and not closed by the
// connection layer.
VsConnectionRequest* liveSecure(int32_t value) {
  // Unlike openPlain, any state except kVsConnectionClosed passes, so a secure record is refused
  // only when it is null or closed by the connection layer.
  VsConnectionRequest* r = record(value);
  return r != nullptr && r->state != kVsConnectionClosed ? r : nullptr;
}

// The answer of a request on a secure record that may not reach the port:
// a closed record's waiting thread gets its event with the error.
int32_t secureRefused(int32_t value, int32_t type) {
  // The record is read again here: a null one answers kJkSocketError with no event.
  VsConnectionRequest* r = record(value);
  if (r == nullptr) return kJkSocketError;
  // A closed record gets the event its Java thread waits for, carrying kJkSocketError, and the
  // native answers 0, so the Java side waits as it does after a real request.
  vsConnectionEvent_postSecureSocket(r->handle, type, kJkSocketError);
  return 0;
}

// Queries answer at once and have no waiting thread, so no event is posted.
int32_t secureQueryRefused(int32_t) { return kJkSocketError; }

}  // namespace

// Maps a Java option constant by index; for example 2 gives kJkSocketOptionKeepAlive, while 5 or
// -1 gives -1.
int32_t vsSocketNatives_portOption(int32_t javaOption) {
  // The bound is computed from the table, so a constant added to kPortOptions widens the accepted
  // range.
  constexpr int32_t count = static_cast<int32_t>(sizeof kPortOptions / sizeof kPortOptions[0]);
  return javaOption >= 0 && javaOption < count ? kPortOptions[javaOption] : -1;
}

// --- SocketConnectionImpl ---

extern "C" void Java_jp_co_orvex_cldc_io_j2me_socket_SocketConnectionImpl_nativeGetMaxConnections() {
  vsNativeMethod_setReturnInt(vsConnection_getMaxSockets());
}

extern "C" void Java_jp_co_orvex_cldc_io_j2me_socket_SocketConnectionImpl_nativeGetHandle() {
  // No state check is made: a closed or new record still reports its handle.
  const VsConnectionRequest* r = record(vsNativeMethod_popInt());
  vsNativeMethod_setReturnInt(r == nullptr ? kNoHandle : r->handle);
}

extern "C" void Java_jp_co_orvex_cldc_io_j2me_socket_SocketConnectionImpl_nativeWrapHandle() {
  const int32_t handle = vsNativeMethod_popInt();
  // Preset so the handle -1 and a record without memory both answer -1.
  vsNativeMethod_setReturnInt(-1);
  if (handle == kNoHandle) return;
  bool thrown = false;
  // If thrown is set, OutOfMemoryError is already pending; otherwise a null record just leaves -1.
  VsConnectionRequest* r = queuedRecord(kVsConnectionSocket, handle, &thrown);
  if (r != nullptr) vsNativeMethod_setReturnInt(recordValue(r));
}

extern "C" void Java_jp_co_orvex_cldc_io_j2me_socket_SocketConnectionImpl_nativeOpen() {
  const OpenArguments a = popOpen();
  // Preset to -1, the answer both for a null host and for a port refusal.
  vsNativeMethod_setReturnInt(-1);
  if (a.host == 0) {
    vsNativeMethod_throwException(kNullPointerClass);
    return;
  }
  bool thrown = false;
  // The record is queued before the port is called, with no handle yet, so a socket that opens
  // always has a record to go into.
  VsConnectionRequest* r = queuedRecord(kVsConnectionSocket, kNoHandle, &thrown);
  if (r == nullptr) {
    if (!thrown) vsNativeMethod_throwException(kOutOfMemoryClass);
    return;
  }
  // Marked kVsConnectionNew until the port gives a handle.
  r->state = kVsConnectionNew;
  // The host bytes are read within this call, so they need no pin.
  const int32_t handle = JkSocketOpen(reinterpret_cast<const char*>(vsNativeMethod_getByteArrayData(a.host)),
                                      vsNativeMethod_getByteArrayLength(a.host), a.port);
  if (handle == kNoHandle) {
    // A refusal frees the record and answers -1 without an exception.
    freeRecord(r);
    return;
  }
  r->handle = handle;
  r->state = kVsConnectionOpen;
  vsNativeMethod_setReturnInt(recordValue(r));
}

extern "C" void Java_jp_co_orvex_cldc_io_j2me_socket_SocketConnectionImpl_nativeConnect() {
  // Each query passes only for an open record; otherwise -1 without a port call.
  VsConnectionRequest* r = openPlain(vsNativeMethod_popInt());
  vsNativeMethod_setReturnInt(r == nullptr ? -1 : JkSocketConnect(r->handle));
}

extern "C" void Java_jp_co_orvex_cldc_io_j2me_socket_SocketConnectionImpl_nativeAvailable() {
  VsConnectionRequest* r = openPlain(vsNativeMethod_popInt());
  vsNativeMethod_setReturnInt(r == nullptr ? -1 : JkSocketAvailable(r->handle));
}

extern "C" void Java_jp_co_orvex_cldc_io_j2me_socket_SocketConnectionImpl_nativeGetPort() {
  VsConnectionRequest* r = openPlain(vsNativeMethod_popInt());
  vsNativeMethod_setReturnInt(r == nullptr ? -1 : JkSocketGetPort(r->handle));
}

extern "C" void Java_jp_co_orvex_cldc_io_j2me_socket_SocketConnectionImpl_nativeClose() {
  // Any state is accepted here, because the record must be freed whatever its state.
  VsConnectionRequest* r = record(vsNativeMethod_popInt());
  vsNativeMethod_setReturnInt(-1);
  if (r == nullptr) return;
  // Only an open record reaches the port; a new or closed one is just freed and answers -1.
  if (r->state == kVsConnectionOpen) {
    // Marked closed before the port call, so the record no longer counts as open while the port
    // closes it.
    r->state = kVsConnectionClosed;
    vsNativeMethod_setReturnInt(JkSocketClose(r->handle));
  }
  // Freed in every non-null case, so the Java side must drop the value after this call.
  freeRecord(r);
}

extern "C" void Java_jp_co_orvex_cldc_io_j2me_socket_SocketConnectionImpl_nativeCloseHandle() {
  const int32_t handle = vsNativeMethod_popInt();
  // No record is involved: the bare handle goes straight to the port.
  vsNativeMethod_setReturnInt(handle == kNoHandle ? -1 : JkSocketClose(handle));
}

extern "C" void Java_jp_co_orvex_cldc_io_j2me_socket_SocketConnectionImpl_nativeReceive() {
  transfer(
      openPlain,
      [](int32_t handle, int8_t* bytes, int32_t len) {
        return JkSocketReceive(handle, reinterpret_cast<uint8_t*>(bytes), len);
      },
      plainClosed);
}

extern "C" void Java_jp_co_orvex_cldc_io_j2me_socket_SocketConnectionImpl_nativeSend() {
  transfer(
      openPlain,
      [](int32_t handle, int8_t* bytes, int32_t len) {
        return JkSocketSend(handle, reinterpret_cast<const uint8_t*>(bytes), len);
      },
      plainClosed);
}

extern "C" void Java_jp_co_orvex_cldc_io_j2me_socket_SocketConnectionImpl_nativeShutdown() {
  // The mode is the last argument, so it is popped before the record.
  const int32_t mode = vsNativeMethod_popInt();
  VsConnectionRequest* r = openPlain(vsNativeMethod_popInt());
  vsNativeMethod_setReturnInt(r == nullptr ? -1 : JkSocketShutdown(r->handle, mode));
}

extern "C" void Java_jp_co_orvex_cldc_io_j2me_socket_SocketConnectionImpl_nativeSetOption() {
  const int32_t optionValue = vsNativeMethod_popInt();
  // The Java constant is mapped before the record is checked; an unknown constant answers -1 even
  // for an open record.
  const int32_t option = vsSocketNatives_portOption(vsNativeMethod_popInt());
  VsConnectionRequest* r = openPlain(vsNativeMethod_popInt());
  vsNativeMethod_setReturnInt(r == nullptr || option < 0 ? -1
                                                         : JkSocketSetOption(r->handle, option, optionValue));
}

extern "C" void Java_jp_co_orvex_cldc_io_j2me_socket_SocketConnectionImpl_nativeGetOption() {
  // Same mapping as nativeSetOption: -1 from the table means no port call.
  const int32_t option = vsSocketNatives_portOption(vsNativeMethod_popInt());
  VsConnectionRequest* r = openPlain(vsNativeMethod_popInt());
  vsNativeMethod_setReturnInt(r == nullptr || option < 0 ? -1 : JkSocketGetOption(r->handle, option));
}

extern "C" void Java_jp_co_orvex_cldc_io_j2me_socket_SocketConnectionImpl_nativeGetLocalAddress() {
  // The port's address functions are passed directly as the call.
  address(openPlain, JkSocketGetLocalAddress, plainClosed);
}

extern "C" void Java_jp_co_orvex_cldc_io_j2me_socket_SocketConnectionImpl_nativeGetAddress() {
  address(openPlain, JkSocketGetAddress, plainClosed);
}

extern "C" void Java_jp_co_orvex_cldc_io_j2me_socket_SocketConnectionImpl_nativeGetLocalPort() {
  VsConnectionRequest* r = openPlain(vsNativeMethod_popInt());
  const int32_t port = r == nullptr ? -1 : JkSocketGetLocalPort(r->handle);
  // Any answer outside 0..65535, a negative error included, becomes -1; for example 70000 gives
  // -1.
  vsNativeMethod_setReturnInt(port >= 0 && port <= 0xFFFF ? port : -1);
}

extern "C" void Java_jp_co_orvex_cldc_io_j2me_socket_SocketConnectionImpl_lockBuffer() { lockBuffer(); }
extern "C" void Java_jp_co_orvex_cldc_io_j2me_socket_SocketConnectionImpl_unlockBuffer() { unlockBuffer(); }

// --- SecureConnectionImpl and its streams ---

extern "C" void Java_jp_co_orvex_cldc_io_j2me_securesocket_SecureConnectionImpl_nativeGetMaxConnections() {
  vsNativeMethod_setReturnInt(vsConnection_getMaxSecureSockets());
}

extern "C" void Java_jp_co_orvex_cldc_io_j2me_securesocket_SecureConnectionImpl_nativeGetHandle() {
  // Like the plain version, this reports the handle of a record in any state.
  const VsConnectionRequest* r = record(vsNativeMethod_popInt());
  vsNativeMethod_setReturnInt(r == nullptr ? kNoHandle : r->handle);
}

extern "C" void Java_jp_co_orvex_cldc_io_j2me_securesocket_SecureConnectionImpl_nativeOpen() {
  const OpenArguments a = popOpen();
  // Secure open refuses with 0, not -1 as the plain open does.
  vsNativeMethod_setReturnInt(0);
  if (a.host == 0) {
    vsNativeMethod_throwException(kNullPointerClass);
    return;
  }
  // The port socket is opened before any record exists, the reverse of the plain open.
  const int32_t handle =
      JkSecureSocketOpen(reinterpret_cast<const char*>(vsNativeMethod_getByteArrayData(a.host)),
                         vsNativeMethod_getByteArrayLength(a.host), a.port);
  // A refusal answers 0 without an exception.
  if (handle == kNoHandle) return;
  bool thrown = false;
  VsConnectionRequest* r = queuedRecord(kVsConnectionSecureSocket, handle, &thrown);
  if (r == nullptr) {
    // Closing the new socket ensures no port handle is left without a record.
    JkSecureSocketClose(handle);
    if (!thrown) vsNativeMethod_throwException(kOutOfMemoryClass);
    return;
  }
  vsNativeMethod_setReturnInt(recordValue(r));
}

extern "C" void Java_jp_co_orvex_cldc_io_j2me_securesocket_SecureConnectionImpl_nativeConnect() {
  // The value is kept because secureRefused reads the record again itself.
  const int32_t value = vsNativeMethod_popInt();
  VsConnectionRequest* r = liveSecure(value);
  vsNativeMethod_setReturnInt(r == nullptr ? secureRefused(value, kSecureEventConnect)
                                           : JkSecureSocketConnect(r->handle));
}

extern "C" void Java_jp_co_orvex_cldc_io_j2me_securesocket_SecureConnectionImpl_nativeShutdown() {
  // The mode is popped first, being the last argument.
  const int32_t mode = vsNativeMethod_popInt();
  const int32_t value = vsNativeMethod_popInt();
  VsConnectionRequest* r = liveSecure(value);
  vsNativeMethod_setReturnInt(r == nullptr ? secureRefused(value, kSecureEventShutdown)
                                           : JkSecureSocketShutdown(r->handle, mode));
}

extern "C" void Java_jp_co_orvex_cldc_io_j2me_securesocket_SecureConnectionImpl_nativeClose() {
  const int32_t value = vsNativeMethod_popInt();
  VsConnectionRequest* r = record(value);
  if (r == nullptr) {
    // A null record gets no event, because there is no handle to post it on.
    vsNativeMethod_setReturnInt(kJkSocketError);
    return;
  }
  if (r->state == kVsConnectionClosed) {
    // The connection layer closed the socket and left the record to us;
    // the close's waiter still gets its event.
    vsConnectionEvent_postSecureSocket(r->handle, kSecureEventClose, 0);
    // The close reports success to Java, since the socket is already closed.
    vsNativeMethod_setReturnInt(0);
  } else {
    // Any record not closed by the connection layer, open or otherwise, reaches the port's close.
    vsNativeMethod_setReturnInt(JkSecureSocketClose(r->handle));
  }
  // Freed in both branches, so the value is dead afterwards.
  freeRecord(r);
}

extern "C" void Java_jp_co_orvex_cldc_io_j2me_securesocket_SecureConnectionImpl_nativeSetOption() {
  const int32_t optionValue = vsNativeMethod_popInt();
  // Secure options are passed through unmapped, as port ids, unlike the plain natives.
  const int32_t option = vsNativeMethod_popInt();
  VsConnectionRequest* r = liveSecure(vsNativeMethod_popInt());
  vsNativeMethod_setReturnInt(r == nullptr ? kJkSocketError
                                           : JkSecureSocketSetOption(r->handle, option, optionValue));
}

extern "C" void Java_jp_co_orvex_cldc_io_j2me_securesocket_SecureConnectionImpl_nativeGetOption() {
  const int32_t option = vsNativeMethod_popInt();
  VsConnectionRequest* r = liveSecure(vsNativeMethod_popInt());
  vsNativeMethod_setReturnInt(r == nullptr ? kJkSocketError : JkSecureSocketGetOption(r->handle, option));
}

extern "C" void Java_jp_co_orvex_cldc_io_j2me_securesocket_SecureConnectionImpl_nativeGetAddress() {
  // Address queries on a refused record answer kJkSocketError and post no event.
  address(liveSecure, JkSecureSocketGetAddress, secureQueryRefused);
}

extern "C" void Java_jp_co_orvex_cldc_io_j2me_securesocket_SecureConnectionImpl_nativeGetLocalAddress() {
  address(liveSecure, JkSecureSocketGetLocalAddress, secureQueryRefused);
}

extern "C" void Java_jp_co_orvex_cldc_io_j2me_securesocket_SecureConnectionImpl_nativeGetPort() {
  VsConnectionRequest* r = liveSecure(vsNativeMethod_popInt());
  vsNativeMethod_setReturnInt(r == nullptr ? kJkSocketError : JkSecureSocketGetPort(r->handle));
}

extern "C" void Java_jp_co_orvex_cldc_io_j2me_securesocket_SecureConnectionImpl_nativeGetLocalPort() {
  VsConnectionRequest* r = liveSecure(vsNativeMethod_popInt());
  vsNativeMethod_setReturnInt(r == nullptr ? kJkSocketError : JkSecureSocketGetLocalPort(r->handle));
}

extern "C" void Java_jp_co_orvex_cldc_io_j2me_securesocket_SecureConnectionImpl_lockBuffer() { lockBuffer(); }
extern "C" void Java_jp_co_orvex_cldc_io_j2me_securesocket_SecureConnectionImpl_unlockBuffer() {
  unlockBuffer();
}

extern "C" void Java_jp_co_orvex_cldc_io_j2me_securesocket_SecureSocketOutputStream_nativeWrite() {
  transfer(
      liveSecure,
      [](int32_t handle, int8_t* bytes, int32_t len) {
        return JkSecureSocketSend(handle, reinterpret_cast<const uint8_t*>(bytes), len);
      },
      [](int32_t value) { return secureRefused(value, kSecureEventSend); });
}

extern "C" void Java_jp_co_orvex_cldc_io_j2me_securesocket_SecureSocketInputStream_nativeRead() {
  transfer(
      liveSecure,
      [](int32_t handle, int8_t* bytes, int32_t len) {
        return JkSecureSocketReceive(handle, reinterpret_cast<uint8_t*>(bytes), len);
      },
      [](int32_t value) { return secureRefused(value, kSecureEventReceive); });
}

extern "C" void Java_jp_co_orvex_cldc_io_j2me_securesocket_SecureSocketInputStream_nativeAvailable() {
  VsConnectionRequest* r = liveSecure(vsNativeMethod_popInt());
  // Like the other queries, a refused record answers kJkSocketError with no event.
  vsNativeMethod_setReturnInt(r == nullptr ? kJkSocketError : JkSecureSocketAvailable(r->handle));
}
