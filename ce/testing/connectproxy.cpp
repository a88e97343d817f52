// The tunnelling proxy (see connectproxy.h). One thread accepts and serves
// the connections in turn with poll; the destructor wakes it through a
// pipe.
#include "ce/testing/connectproxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "ce/testing/loopserver.h"

namespace {

// This limit is checked before each recv, so a head can pass it by up to one buffer before serve
// gives up without answering.
constexpr size_t kHeadLimit = 16 * 1024;

bool sendAll(int fd, const char* data, size_t size) {
  for (size_t done = 0; done < size;) {
    // MSG_NOSIGNAL makes a peer that has closed fail the send with EPIPE instead of raising
    // SIGPIPE.
    ssize_t n = ::send(fd, data + done, size - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// A connection to 127.0.0.1:port, or -1.
int connectLoopback(uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The port of "CONNECT 127.0.0.1:PORT HTTP/1.x", or 0.
uint16_t tunnelPort(const std::string& head) {
  const std::string prefix = "CONNECT 127.0.0.1:";
  if (head.compare(0, prefix.size(), prefix) != 0) return 0;
  char* end = nullptr;
  const unsigned long port = std::strtoul(head.c_str() + prefix.size(), &end, 10);
  if (end == head.c_str() + prefix.size() || *end != ' ' || port == 0 || port > 65535) return 0;
  return static_cast<uint16_t>(port);
}

}  // namespace

// The log is appended by the proxy thread and read through log() from others, hence the lock.
// stop[0] is the wake-up end that every poll watches.
struct VsConnectProxy::State {
  int listenFd = -1;
  int stop[2] = {-1, -1};
  mutable std::mutex lock;
  std::vector<std::string> log;
  std::thread thread;

  // Waits for fd (or the stop): false at the stop.
  bool wait(int fd) {
    pollfd fds[2] = {{stop[0], POLLIN, 0}, {fd, POLLIN, 0}};
    // This waits with no timeout. Readiness of the stop pipe, or a poll error, means stop.
    return ::poll(fds, 2, -1) > 0 && fds[0].revents == 0;
  }

  // Joins the two connections until either ends or the stop comes.
  void relay(int a, int b) {
    char buffer[16384];
    for (;;) {
      pollfd fds[3] = {{stop[0], POLLIN, 0}, {a, POLLIN, 0}, {b, POLLIN, 0}};
      if (::poll(fds, 3, -1) <= 0 || fds[0].revents != 0) return;
      for (int i = 1; i < 3; ++i) {
        // revents also reports hang-up and error; recv then returns 0 or -1 and the relay ends.
        if (fds[i].revents == 0) continue;
        const int from = fds[i].fd;
        const int to = from == a ? b : a;
        ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
        // Each chunk is sent whole before polling again, so a slow reader on one side stalls both
        // directions.
        if (n <= 0 || !sendAll(to, buffer, static_cast<size_t>(n))) return;
      }
    }
  }

  void serve(int client) {
    std::string head;
    char buffer[4096];
    size_t end;
    while ((end = head.find("\r\n\r\n")) == std::string::npos) {
      if (head.size() > kHeadLimit || !wait(client)) return;
      ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      head.append(buffer, static_cast<size_t>(n));
    }
    // Only the head through its blank line is kept for the log and the port parse.
    head.resize(end + 4);
    {
      std::lock_guard<std::mutex> guard(lock);
      // The head is logged before the port check, so refused requests appear in the log too.
      log.push_back(head);
    }
    const uint16_t port = tunnelPort(head);
    const int upstream = port != 0 ? connectLoopback(port) : -1;
    if (upstream < 0) {
      const std::string refused = "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n";
      sendAll(client, refused.data(), refused.size());
      return;
    }
    const std::string established = "HTTP/1.1 200 Connection established\r\n\r\n";
    if (sendAll(client, established.data(), established.size())) relay(client, upstream);
    ::close(upstream);
  }

  void run() {
    // Connections are served one at a time: a second client waits in the listen backlog until the
    // current tunnel ends.
    while (wait(listenFd)) {
      int client = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      serve(client);
      ::close(client);
    }
  }
};

VsConnectProxy::VsConnectProxy() : state_(new State) {
  state_->listenFd = vsLoop_listen(16, &port_);
  if (::pipe(state_->stop) != 0) {
    std::perror("pipe");
    std::abort();
  }
  // The thread starts only once the listening socket and the stop pipe exist, since run polls
  // both.
  state_->thread = std::thread([this] { state_->run(); });
}

VsConnectProxy::~VsConnectProxy() {
  // The thread must be joined before its descriptors are closed and State is deleted, since it
  // still uses them.
  vsLoop_stopThread(state_->stop, &state_->thread);
  ::close(state_->listenFd);
  delete state_;
}

std::vector<std::string> VsConnectProxy::log() const {
  std::lock_guard<std::mutex> guard(state_->lock);
  // A copy is returned under the lock, so the caller can read it while the thread goes on
  // appending.
  return state_->log;
}
