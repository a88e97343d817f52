// A loopback HTTP server of raw routes for the Internet library's tests:
// each route answers the request whose target ends with its path with
// bytes given by the test, exactly as given (hostile ones included), and
// then closes the connection, or holds it open until the server ends. Every
// request is logged with its head as received and its body de-chunked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class VsHttpServer {
 public:
  struct Route {
    std::string path;      // matched against the end of the request target
    std::string response;  // the bytes sent back
    bool hold = false;     // keep the connection open after them
  };
  struct Logged {
    std::string head;  // request line and header lines, with the empty line
    std::string body;
  };

  explicit VsHttpServer(std::vector<Route> routes);
  ~VsHttpServer();
  VsHttpServer(const VsHttpServer&) = delete;
  VsHttpServer& operator=(const VsHttpServer&) = delete;

  uint16_t port() const { return port_; }
  // Serves these routes from now on, as a server made with them would, the
  // log empty again: one server for a run of many inputs (a fuzz target)
  // instead of a thread started and ended for each.
  void replaceRoutes(std::vector<Route> routes);
  // The requests served so far.
  std::vector<Logged> log() const;

 private:
  struct State;
  State* state_;
  uint16_t port_ = 0;
};
