// The socket functions of the platform port that the VM thread calls.
//
// A plain (JkSocket*) or secure (JkSecureSocket*) connection is a handle:
// the address, below 4 GiB, of its worker object. The request entries
// (connect, send, receive, shutdown, close) hand the work to the
// connection's worker thread and return 0 at once, or -30000 when the
// request cannot be posted; the worker's result arrives as a socket event
// (AmNotifySocketEvent(handle, kind, value): kind 1 connect, 2 send,
// 3 receive, 4 shutdown, 5 close) whose value is 0, a byte count, -20000
// for a time-out or -30000 for another error. The queries answer at once.
// A handle that is not an open connection gives -30000 everywhere.
//
// getMaxConnections gives how many plain (cJSocketThread) or secure
// (cJSecureSocketThread) socket connections may be open at once; the VM
// reads both once per run. Programs that run the VM link the port's
// definitions (port_net); test programs and launchers without a network
// link the test port (tools/testport) instead.
#pragma once

#include <cstdint>

class cJSocket;

// A connection: see port/jk_socket.h.
class cJSocketThread {
 public:
  // Takes the socket, makes the connection (a cJSecureSocketThread when
  // secure) in low memory and starts its worker: null (the socket deleted)
  // when any of it fails.
  static cJSocketThread* create(cJSocket* socket, bool secure);
  static int32_t getMaxConnections();
  // The open connection of a handle, plain or secure as asked, or null.
  static cJSocketThread* find(int32_t handle, bool secure);

  virtual ~cJSocketThread();
  virtual void onConnect(int32_t value);
  virtual void onSend(int32_t value);
  virtual void onReceive(int32_t value);
  virtual void onClose(int32_t value);
  virtual void onShutdown(int32_t value);

  int32_t handle() const;
  cJSocket* socket() const { return socket_; }
  // Posts a request to the worker (retried ten times): false when it fails.
  bool post(uint32_t message, uintptr_t wParam, intptr_t lParam);
  // Takes the connection out of the live set (the close's first step).
  void retire();
  virtual bool isSecure() const { return false; }

 protected:
  explicit cJSocketThread(cJSocket* socket);
  // Kind (1..5) and value of an event to the VM.
  virtual void notify(int32_t kind, int32_t value);

 private:
  static uint32_t sThreadFunc(void* self);
  void dispatch(uint32_t message, uintptr_t wParam, intptr_t lParam);
  static void destroy(cJSocketThread* self);

  uint32_t threadId_ = 0xFFFFFFFFu;
  cJSocket* socket_;
};

// A secure connection: the same worker, its events posted as secure-socket
// events (AmNotifySecureSocketEvent(handle, kind - 1, value)).
class cJSecureSocketThread : public cJSocketThread {
 public:
  static int32_t getMaxConnections();
  bool isSecure() const override { return true; }

 protected:
  friend class cJSocketThread;
  explicit cJSecureSocketThread(cJSocket* socket) : cJSocketThread(socket) {}
  void notify(int32_t kind, int32_t value) override;
};

// Results of the socket functions.
inline constexpr int32_t kJkSocketTimeout = -20000;
inline constexpr int32_t kJkSocketError = -30000;

// Event kinds of AmNotifySocketEvent.
enum : int32_t {
  kJkSocketEventConnect = 1,
  kJkSocketEventSend = 2,
  kJkSocketEventReceive = 3,
  kJkSocketEventShutdown = 4,
  kJkSocketEventClose = 5,
};

// Option ids of JkSocketSetOption and JkSocketGetOption.
enum : int32_t {
  kJkSocketOptionDelay = 1,
  kJkSocketOptionKeepAlive = 2,
  kJkSocketOptionLinger = 3,
  kJkSocketOptionRcvBuf = 4,
  kJkSocketOptionSndBuf = 5,
};

// A handle, or -1 when the data connection, the socket layer, the objects
// or the worker thread cannot be had.
int32_t JkSocketOpen(const char* host, int32_t hostLength, int32_t port);
int32_t JkSocketConnect(int32_t handle);
int32_t JkSocketSend(int32_t handle, const uint8_t* buffer, int32_t length);
int32_t JkSocketReceive(int32_t handle, uint8_t* buffer, int32_t length);
// Mode 1 the receive side, 2 the send side, any other both.
int32_t JkSocketShutdown(int32_t handle, int32_t mode);
// Shuts the socket down (a blocked receive ends with 0), releases the
// connection's socket-layer and data-connection references and hands the
// close to the worker, which then ends and frees the connection.
int32_t JkSocketClose(int32_t handle);
int32_t JkSocketAvailable(int32_t handle);
// The host text given at open (no terminator) and its length.
int32_t JkSocketGetAddress(int32_t handle, char* buffer, int32_t size);
// The socket's own IPv4 address as dotted decimal text and its length.
int32_t JkSocketGetLocalAddress(int32_t handle, char* buffer, int32_t size);
int32_t JkSocketGetLocalPort(int32_t handle);
int32_t JkSocketGetPort(int32_t handle);
int32_t JkSocketSetOption(int32_t handle, int32_t option, int32_t value);
int32_t JkSocketGetOption(int32_t handle, int32_t option);
int32_t JkSocketGetMaxConnections();

// The secure connections: the same entries, on secure handles only (a
// failed SSL set-up makes the open fail), and the session's questions. Text
// results: a null buffer asks for the length; a short buffer gives -30000.
int32_t JkSecureSocketOpen(const char* host, int32_t hostLength, int32_t port);
int32_t JkSecureSocketConnect(int32_t handle);
int32_t JkSecureSocketSend(int32_t handle, const uint8_t* buffer, int32_t length);
int32_t JkSecureSocketReceive(int32_t handle, uint8_t* buffer, int32_t length);
int32_t JkSecureSocketShutdown(int32_t handle, int32_t mode);
int32_t JkSecureSocketClose(int32_t handle);
int32_t JkSecureSocketAvailable(int32_t handle);
int32_t JkSecureSocketGetAddress(int32_t handle, char* buffer, int32_t size);
int32_t JkSecureSocketGetLocalAddress(int32_t handle, char* buffer, int32_t size);
int32_t JkSecureSocketGetLocalPort(int32_t handle);
int32_t JkSecureSocketGetPort(int32_t handle);
int32_t JkSecureSocketSetOption(int32_t handle, int32_t option, int32_t value);
int32_t JkSecureSocketGetOption(int32_t handle, int32_t option);
int32_t JkSecureSocketGetMaxConnections();
// 0 SSL 2/3, 1 TLS 1.0, 3 TLS 1.1, 4 TLS 1.2, 5 TLS 1.3, else -30000.
int32_t JkSecureSocketGetProtocol(int32_t handle);
// UTF-16 units.
int32_t JkSecureSocketGetCipherSuite(int32_t handle, char16_t* buffer, int32_t size);
int32_t JkSecureSocketServerCertGetType(int32_t handle, char16_t* buffer, int32_t size);
int32_t JkSecureSocketServerCertGetVersion(int32_t handle);
int32_t JkSecureSocketServerCertGetSubject(int32_t handle, char16_t* buffer, int32_t size);
int32_t JkSecureSocketServerCertGetIssuer(int32_t handle, char16_t* buffer, int32_t size);
int32_t JkSecureSocketServerCertGetSigAlgName(int32_t handle, char16_t* buffer, int32_t size);
// Bytes; *form receives 0 for the short form, 1 for the long one.
int32_t JkSecureSocketServerCertGetNotBefore(int32_t handle, char* buffer, int32_t size, int32_t* form);
int32_t JkSecureSocketServerCertGetNotAfter(int32_t handle, char* buffer, int32_t size, int32_t* form);
int32_t JkSecureSocketServerCertGetSerialNumber(int32_t handle, uint8_t* buffer, int32_t size);
