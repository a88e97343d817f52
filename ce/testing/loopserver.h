// Loopback TCP servers for the network tests: each listens on 127.0.0.1 on
// a port of the system's choice and serves one behaviour from its own
// thread until destroyed. Written over the host's sockets, so the tests of
// the CE Winsock calls talk to something that is not the layer itself.
#pragma once

#include <cstdint>
#include <string>
#include <thread>

class VsLoopServer {
 public:
  enum class Mode {
    kEcho,     // every connection: sends back what it receives until the peer ends
    kClose,    // every connection: closed at once
    kHold,     // every connection: held open, nothing sent, until the server ends
    kGreet,    // every connection: the greeting in one write, then held
    kBacklog,  // listens with a full backlog and never accepts: connects hang
  };

  explicit VsLoopServer(Mode mode, std::string greeting = "");
  ~VsLoopServer();
  VsLoopServer(const VsLoopServer&) = delete;
  VsLoopServer& operator=(const VsLoopServer&) = delete;

  uint16_t port() const { return port_; }
  // The bytes that all connections received so far (echo mode).
  uint64_t received() const;

 private:
  struct State;
  State* state_;
  uint16_t port_ = 0;
};

// A loopback port on which nothing listens (connects are refused); it stays
// bound, so no other server is given it.
uint16_t vsLoop_refusedPort();

// A socket bound to 127.0.0.1 on a port of the system's choice (into port),
// listening with the backlog (not listening when it is negative); aborts
// the test program when the host refuses.
int vsLoop_listen(int backlog, uint16_t* port);

// Ends a server thread that polls the read end of its stop pipe: wakes it
// with one byte, joins it and closes both ends.
void vsLoop_stopThread(const int stop[2], std::thread* thread);
