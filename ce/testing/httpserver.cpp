// The raw-route HTTP server (see httpserver.h). One thread serves the
// connections one after another; a held connection stays open, unread,
// until the destructor wakes the thread through its pipe. The routes and
// the log are shared with the test's thread under the lock.
#include "ce/testing/httpserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "ce/testing/loopserver.h"

namespace {

[[noreturn]] void die(const char* what) {
  std::perror(what);
  std::abort();
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

struct VsHttpServer::State {
  std::vector<Route> routes;
  int listenFd = -1;
  int stop[2] = {-1, -1};
  mutable std::mutex lock;
  std::vector<Logged> log;
  std::vector<int> held;
  std::thread thread;
  std::string pending;

  // Reads more bytes of a connection; false at its end or at the stop.
  bool more(int fd, std::string* in) {
    pollfd fds[2] = {{stop[0], POLLIN, 0}, {fd, POLLIN, 0}};
    if (::poll(fds, 2, -1) <= 0 || fds[0].revents != 0) return false;
    char buffer[8192];
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    in->append(buffer, static_cast<size_t>(n));
    return true;
  }

  // One request of a connection: false when it did not come whole.
  bool request(int fd, Logged* out) {
    std::string in;
    size_t end;
    while ((end = in.find("\r\n\r\n")) == std::string::npos)
      if (!more(fd, &in)) return false;
    out->head = in.substr(0, end + 4);
    std::string rest = in.substr(end + 4);
    const std::string head = lower(out->head);
    size_t cl = head.find("\r\ncontent-length:");
    if (head.find("\r\ntransfer-encoding: chunked") != std::string::npos) {
      for (;;) {
        size_t line;
        while ((line = rest.find("\r\n")) == std::string::npos)
          if (!more(fd, &rest)) return false;
        size_t size = std::strtoul(rest.c_str(), nullptr, 16);
        while (rest.size() < line + 2 + size + 2)
          if (!more(fd, &rest)) return false;
        out->body += rest.substr(line + 2, size);
        rest.erase(0, line + 2 + size + 2);
        if (size == 0) break;
      }
    } else if (cl != std::string::npos) {
      size_t size = std::strtoul(head.c_str() + cl + 17, nullptr, 10);
      while (rest.size() < size)
        if (!more(fd, &rest)) return false;
      out->body = rest.substr(0, size);
    }
    return true;
  }

  void serve(int fd) {
    Logged logged;
    if (!request(fd, &logged)) {
      ::close(fd);
      return;
    }
    std::string target;
    size_t space = logged.head.find(' ');
    size_t second = logged.head.find(' ', space + 1);
    if (space != std::string::npos && second != std::string::npos)
      target = logged.head.substr(space + 1, second - space - 1);
    std::string bytes = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
    bool hold = false;
    {
      std::lock_guard<std::mutex> guard(lock);
      log.push_back(logged);
      for (const Route& r : routes) {
        if (target.size() >= r.path.size() &&
            target.compare(target.size() - r.path.size(), r.path.size(), r.path) == 0) {
          bytes = r.response;
          hold = r.hold;
        }
      }
    }
    for (size_t done = 0; done < bytes.size();) {
      ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    if (hold) {
      held.push_back(fd);
    } else {
      ::shutdown(fd, SHUT_WR);
      ::close(fd);
    }
  }

  void run() {
    pollfd fds[2] = {{stop[0], POLLIN, 0}, {listenFd, POLLIN, 0}};
    for (;;) {
      if (::poll(fds, 2, -1) < 0) continue;
      if (fds[0].revents != 0) break;
      int c = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
      if (c >= 0) serve(c);
    }
    for (int fd : held) ::close(fd);
  }
};

VsHttpServer::VsHttpServer(std::vector<Route> routes) : state_(new State) {
  state_->routes = std::move(routes);
  state_->listenFd = vsLoop_listen(16, &port_);
  if (::pipe(state_->stop) != 0) die("pipe");
  state_->thread = std::thread([this] { state_->run(); });
}

VsHttpServer::~VsHttpServer() {
  vsLoop_stopThread(state_->stop, &state_->thread);
  ::close(state_->listenFd);
  delete state_;
}

void VsHttpServer::replaceRoutes(std::vector<Route> routes) {
  std::lock_guard<std::mutex> guard(state_->lock);
  state_->routes = std::move(routes);
  state_->log.clear();
}

std::vector<VsHttpServer::Logged> VsHttpServer::log() const {
  std::lock_guard<std::mutex> guard(state_->lock);
  return state_->log;
}
