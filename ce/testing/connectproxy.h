// A loopback proxy for the tunnel tests: it serves one connection after
// another; a connection asks "CONNECT 127.0.0.1:PORT HTTP/1.1" (any other
// target or method is answered 403 and closed), gets "HTTP/1.1 200
// Connection established" and is then joined byte for byte to that port
// until either side ends. Every request head is logged as received.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class VsConnectProxy {
 public:
  VsConnectProxy();
  ~VsConnectProxy();
  VsConnectProxy(const VsConnectProxy&) = delete;
  VsConnectProxy& operator=(const VsConnectProxy&) = delete;

  uint16_t port() const { return port_; }
  // The request heads so far (request line and header lines, with the
  // empty line).
  std::vector<std::string> log() const;

 private:
  struct State;
  State* state_;
  uint16_t port_ = 0;
};
