// The objects behind a socket connection of the port (port/socket.h).
//
// A connection is a cJSocketThread, made in low memory so that its address
// is the handle Java holds, owning its cJSocket; the worker thread handles
// the requests posted to it one at a time and, after the close, destroys
// both. Every entry first finds the handle in the live set of connections,
// so a stale or forged handle is refused without being dereferenced; the
// close takes the handle out of the set before the worker frees it.
//
//   handle ──► cJSocketThread { threadId, socket ──► cJSocket { SOCKET,
//                               port, host, valid } }
//
// cJWinSock counts the connections' references to the socket layer
// (WSAStartup on the first, WSACleanup when the last goes, or by force at
// the end of a MIDlet run).
#pragma once

#include <cstdint>
#include <string>

#include "ce/net/winsock.h"
#include "port/socket.h"

class cJWinSock {
 public:
  // A reference to the socket layer: false when it cannot be started.
  static bool acquire();
  // Drops a reference; cleans up when none is left, or at once with force.
  static void release(bool force);
};

class cJSocket {
 public:
  cJSocket(const char* host, int32_t hostLength, int32_t port);
  virtual ~cJSocket();
  // The shutdown how of a port mode.
  virtual int shutdownMode(int32_t mode) const;
  // The option table: 0, -1 for an unknown id or a refused value,
  // -30000 when the system refuses.
  virtual int32_t setOption(int32_t option, int32_t value);
  virtual int32_t getOption(int32_t option, int32_t* value);

  SOCKET handle() const { return socket_; }
  const std::string& host() const { return host_; }
  int32_t port() const { return port_; }
  bool valid() const { return valid_; }
  // Resolves the host and connects: 0 or the Winsock error.
  virtual int connectPeer();
  // The connect event's value of a connect's result.
  virtual int32_t connectValue(int error);
  // closesocket: 0 or the Winsock error; the socket is no longer valid.
  int close();

 protected:
  SOCKET socket_ = INVALID_SOCKET;
  int32_t port_;
  std::string host_;
  bool valid_ = false;
};

// The Winsock error of a worker's call as an event value.
int32_t vsJkSocket_mapError(int error);

// The entries of both kinds of connection (`secure` tells which), behind
// the JkSocket and JkSecureSocket functions of port/socket.h. Open makes
// its socket with `make` and fails when that socket is not valid.
int32_t vsJkSocket_open(bool secure, cJSocket* (*make)(const char*, int32_t, int32_t), const char* host,
                        int32_t hostLength, int32_t port);
int32_t vsJkSocket_connect(bool secure, int32_t handle);
int32_t vsJkSocket_send(bool secure, int32_t handle, const uint8_t* buffer, int32_t length);
int32_t vsJkSocket_receive(bool secure, int32_t handle, uint8_t* buffer, int32_t length);
int32_t vsJkSocket_shutdown(bool secure, int32_t handle, int32_t mode);
int32_t vsJkSocket_close(bool secure, int32_t handle);
int32_t vsJkSocket_available(bool secure, int32_t handle);
int32_t vsJkSocket_getAddress(bool secure, int32_t handle, char* buffer, int32_t size);
int32_t vsJkSocket_getLocalAddress(bool secure, int32_t handle, char* buffer, int32_t size);
int32_t vsJkSocket_getLocalPort(bool secure, int32_t handle);
int32_t vsJkSocket_getPort(bool secure, int32_t handle);
int32_t vsJkSocket_setOption(bool secure, int32_t handle, int32_t option, int32_t value);
int32_t vsJkSocket_getOption(bool secure, int32_t handle, int32_t option);
