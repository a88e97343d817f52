// The test port's network stand-ins (see test_port.h): a device without a
// network. Each call writes one trace line naming itself and its first
// argument; opens answer -1, the HTTP calls and the security information
// -1, the socket calls -30000 (no handle is ever open), both
// getMaxConnections 6, HttpInitialize and HttpFinalize 1. The forced
// releases of the socket layer and the data connection only write their
// line. They are weak: a program that links the network port (port_net,
// whole) gets the port's functions even where the test port is linked.
//
// VmStateGet is the VM window's state as the port reads it: 1, or 2
// between the launcher's SUSPENDED and RESUMED events
// (vsTestPort_setVmState); weak as well, so the VM program's own replaces it.
#include <atomic>

#include "port/conn_manager.h"
#include "port/jk_http.h"
#include "port/jk_socket.h"
#include "port/socket.h"
#include "port/trace.h"
#include "port/vm_window.h"
#include "tools/testport/test_port.h"

namespace {

constexpr int32_t kMaxConnections = 6;
constexpr int32_t kNoConnection = -1;

std::atomic<int32_t> gVmState{kVmStateRunning};

}  // namespace

#define VS_STAND_IN __attribute__((weak))

VS_STAND_IN int32_t VmStateGet() { return gVmState.load(); }
void vsTestPort_setVmState(int32_t state) { gVmState.store(state); }

// The data connection and the socket layer.
VS_STAND_IN void cJConnManager::closeConnection(bool force) {
  TracePrintfA("cJConnManager::closeConnection(%d)\n", force ? 1 : 0);
}
VS_STAND_IN void cJWinSock::release(bool force) { TracePrintfA("cJWinSock::release(%d)\n", force ? 1 : 0); }

// HTTP.
VS_STAND_IN int32_t HttpInitialize() {
  TracePrintfA("HttpInitialize()\n");
  return 1;
}
VS_STAND_IN int32_t HttpFinalize() {
  TracePrintfA("HttpFinalize()\n");
  return 1;
}
VS_STAND_IN int32_t JkHttpOpen(const char* url, int32_t urlLength, int32_t method, uint32_t) {
  TracePrintfA("JkHttpOpen(%.*s, %d)\n", url != nullptr && urlLength > 0 ? urlLength : 0,
               url != nullptr ? url : "", method);
  return kNoConnection;
}

#define VS_HANDLE_CALL(name, params, handle, answer) \
  VS_STAND_IN int32_t name params {                  \
    TracePrintfA(#name "(%d)\n", handle);            \
    return answer;                                   \
  }

VS_HANDLE_CALL(JkHttpWriteHeader, (int32_t h, const JkHttpHeader*, int32_t), h, kNoConnection)
VS_HANDLE_CALL(JkHttpWrite, (int32_t h, const uint8_t*, int32_t), h, kNoConnection)
VS_HANDLE_CALL(JkHttpFlush, (int32_t h), h, kNoConnection)
VS_HANDLE_CALL(JkHttpFinishRequest, (int32_t h), h, kNoConnection)
VS_HANDLE_CALL(JkHttpRead, (int32_t h, uint8_t*, int32_t), h, kNoConnection)
VS_HANDLE_CALL(JkHttpAvailable, (int32_t h), h, kNoConnection)
VS_HANDLE_CALL(JkHttpClose, (int32_t h), h, kNoConnection)

// The security information of https connections.
VS_HANDLE_CALL(JkSecurityInfoGetProtocol, (int32_t c), c, kNoConnection)
VS_HANDLE_CALL(JkSecurityInfoGetCipherSuite, (int32_t c, char16_t*, int32_t), c, kNoConnection)
VS_HANDLE_CALL(JkServerCertGetType, (int32_t c, char16_t*, int32_t), c, kNoConnection)
VS_HANDLE_CALL(JkServerCertGetVersion, (int32_t c), c, kNoConnection)
VS_HANDLE_CALL(JkServerCertGetSubject, (int32_t c, char16_t*, int32_t), c, kNoConnection)
VS_HANDLE_CALL(JkServerCertGetIssuer, (int32_t c, char16_t*, int32_t), c, kNoConnection)
VS_HANDLE_CALL(JkServerCertGetSigAlgName, (int32_t c, char16_t*, int32_t), c, kNoConnection)
VS_HANDLE_CALL(JkServerCertGetNotBefore, (int32_t c, char*, int32_t, int32_t*), c, kNoConnection)
VS_HANDLE_CALL(JkServerCertGetNotAfter, (int32_t c, char*, int32_t, int32_t*), c, kNoConnection)
VS_HANDLE_CALL(JkServerCertGetSerialNumber, (int32_t c, uint8_t*, int32_t), c, kNoConnection)

// Sockets, plain and secure.
VS_STAND_IN int32_t cJSocketThread::getMaxConnections() {
  TracePrintfA("cJSocketThread::getMaxConnections()\n");
  return kMaxConnections;
}
VS_STAND_IN int32_t cJSecureSocketThread::getMaxConnections() {
  TracePrintfA("cJSecureSocketThread::getMaxConnections()\n");
  return kMaxConnections;
}

#define VS_SOCKET_CALLS(prefix)                                                                  \
  VS_STAND_IN int32_t prefix##Open(const char* host, int32_t hostLength, int32_t port) {         \
    TracePrintfA(#prefix "Open(%.*s, %d)\n", host != nullptr && hostLength > 0 ? hostLength : 0, \
                 host != nullptr ? host : "", port);                                             \
    return kNoConnection;                                                                        \
  }                                                                                              \
  VS_HANDLE_CALL(prefix##Connect, (int32_t h), h, kJkSocketError)                                \
  VS_HANDLE_CALL(prefix##Send, (int32_t h, const uint8_t*, int32_t), h, kJkSocketError)          \
  VS_HANDLE_CALL(prefix##Receive, (int32_t h, uint8_t*, int32_t), h, kJkSocketError)             \
  VS_HANDLE_CALL(prefix##Shutdown, (int32_t h, int32_t), h, kJkSocketError)                      \
  VS_HANDLE_CALL(prefix##Close, (int32_t h), h, kJkSocketError)                                  \
  VS_HANDLE_CALL(prefix##Available, (int32_t h), h, kJkSocketError)                              \
  VS_HANDLE_CALL(prefix##GetAddress, (int32_t h, char*, int32_t), h, kJkSocketError)             \
  VS_HANDLE_CALL(prefix##GetLocalAddress, (int32_t h, char*, int32_t), h, kJkSocketError)        \
  VS_HANDLE_CALL(prefix##GetLocalPort, (int32_t h), h, kJkSocketError)                           \
  VS_HANDLE_CALL(prefix##GetPort, (int32_t h), h, kJkSocketError)                                \
  VS_HANDLE_CALL(prefix##SetOption, (int32_t h, int32_t, int32_t), h, kJkSocketError)            \
  VS_HANDLE_CALL(prefix##GetOption, (int32_t h, int32_t), h, kJkSocketError)                     \
  VS_STAND_IN int32_t prefix##GetMaxConnections() {                                              \
    TracePrintfA(#prefix "GetMaxConnections()\n");                                               \
    return kMaxConnections;                                                                      \
  }

VS_SOCKET_CALLS(JkSocket)
VS_SOCKET_CALLS(JkSecureSocket)

VS_HANDLE_CALL(JkSecureSocketGetProtocol, (int32_t h), h, kJkSocketError)
VS_HANDLE_CALL(JkSecureSocketGetCipherSuite, (int32_t h, char16_t*, int32_t), h, kJkSocketError)
VS_HANDLE_CALL(JkSecureSocketServerCertGetType, (int32_t h, char16_t*, int32_t), h, kJkSocketError)
VS_HANDLE_CALL(JkSecureSocketServerCertGetVersion, (int32_t h), h, kJkSocketError)
VS_HANDLE_CALL(JkSecureSocketServerCertGetSubject, (int32_t h, char16_t*, int32_t), h, kJkSocketError)
VS_HANDLE_CALL(JkSecureSocketServerCertGetIssuer, (int32_t h, char16_t*, int32_t), h, kJkSocketError)
VS_HANDLE_CALL(JkSecureSocketServerCertGetSigAlgName, (int32_t h, char16_t*, int32_t), h, kJkSocketError)
VS_HANDLE_CALL(JkSecureSocketServerCertGetNotBefore, (int32_t h, char*, int32_t, int32_t*), h, kJkSocketError)
VS_HANDLE_CALL(JkSecureSocketServerCertGetNotAfter, (int32_t h, char*, int32_t, int32_t*), h, kJkSocketError)
VS_HANDLE_CALL(JkSecureSocketServerCertGetSerialNumber, (int32_t h, uint8_t*, int32_t), h, kJkSocketError)
