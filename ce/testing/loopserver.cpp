// Loopback TCP servers (see loopserver.h). One thread accepts and serves the
// connections one after another with poll, so a test's server costs one
// thread whatever it does; the destructor wakes it through a pipe.
#include "ce/testing/loopserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

[[noreturn]] void loopDie(const char* what) {
  std::perror(what);
  std::abort();
}

}  // namespace

struct VsLoopServer::State {
  Mode mode;
  std::string greeting;
  int listenFd = -1;
  int stop[2] = {-1, -1};
  std::vector<int> fillers;
  std::atomic<uint64_t> received{0};
  std::thread thread;

  void run() {
    std::vector<pollfd> fds;
    fds.push_back({stop[0], POLLIN, 0});
    fds.push_back({listenFd, POLLIN, 0});
    char buffer[65536];
    for (;;) {
      if (::poll(fds.data(), fds.size(), -1) < 0) continue;
      if (fds[0].revents != 0) break;
      if (fds[1].revents != 0) {
        int c = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (c >= 0) {
          if (mode == Mode::kClose) {
            ::close(c);
          } else {
            if (mode == Mode::kGreet && ::write(c, greeting.data(), greeting.size()) < 0) ::close(c);
            fds.push_back({c, static_cast<short>(mode == Mode::kEcho ? POLLIN : 0), 0});
          }
        }
      }
      for (size_t i = 2; i < fds.size(); ++i) {
        if (fds[i].revents == 0) continue;
        ssize_t n = ::recv(fds[i].fd, buffer, sizeof buffer, 0);
        if (n > 0) {
          received += static_cast<uint64_t>(n);
          for (ssize_t done = 0; done < n;) {
            ssize_t w = ::send(fds[i].fd, buffer + done, static_cast<size_t>(n - done), MSG_NOSIGNAL);
            if (w <= 0) break;
            done += w;
          }
          continue;
        }
        ::close(fds[i].fd);
        fds.erase(fds.begin() + static_cast<long>(i));
        --i;
      }
    }
    for (size_t i = 2; i < fds.size(); ++i) ::close(fds[i].fd);
  }
};

VsLoopServer::VsLoopServer(Mode mode, std::string greeting) : state_(new State) {
  state_->mode = mode;
  state_->greeting = std::move(greeting);
  state_->listenFd = vsLoop_listen(mode == Mode::kBacklog ? 0 : 16, &port_);
  if (mode == Mode::kBacklog) {
    // Fill the accept queue: a backlog of 0 holds one connection; later
    // handshakes are dropped, so a further connect waits.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port_);
    for (int i = 0; i < 3; ++i) {
      int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
      state_->fillers.push_back(fd);
    }
    return;
  }
  if (::pipe(state_->stop) != 0) loopDie("pipe");
  state_->thread = std::thread([this] { state_->run(); });
}

VsLoopServer::~VsLoopServer() {
  if (state_->thread.joinable()) vsLoop_stopThread(state_->stop, &state_->thread);
  for (int fd : state_->fillers) ::close(fd);
  ::close(state_->listenFd);
  delete state_;
}

uint64_t VsLoopServer::received() const { return state_->received.load(); }

uint16_t vsLoop_refusedPort() {
  // Bound and never listening, for the life of the process: a port let go
  // could be given to another program's server before the connect.
  static const uint16_t port = [] {
    uint16_t bound = 0;
    vsLoop_listen(-1, &bound);
    return bound;
  }();
  return port;
}

int vsLoop_listen(int backlog, uint16_t* port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) loopDie("socket");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) loopDie("bind");
  socklen_t size = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size);
  *port = ntohs(addr.sin_port);
  if (backlog >= 0 && ::listen(fd, backlog) != 0) loopDie("listen");
  return fd;
}

void vsLoop_stopThread(const int stop[2], std::thread* thread) {
  char byte = 0;
  if (::write(stop[1], &byte, 1) != 1) loopDie("write");
  thread->join();
  ::close(stop[0]);
  ::close(stop[1]);
}
