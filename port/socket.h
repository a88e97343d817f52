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
  // Takes the socket, makes the connection in low memory and starts its
  // worker: null (the socket deleted) when any of it fails.
  static cJSocketThread* create(cJSocket* socket);
  static int32_t getMaxConnections();
  // The open connection of a handle, or null.
  static cJSocketThread* find(int32_t handle);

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

class cJSecureSocketThread {
 public:
  static int32_t getMaxConnections();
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

int32_t JkSecureSocketClose(int32_t handle);
