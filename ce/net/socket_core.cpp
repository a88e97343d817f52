// The CE Winsock calls over BSD sockets (see ce/net/winsock.h).
//
// Every socket of the layer has a record in one table, keyed by its
// descriptor:
//
//   fd ──► Sock { fd, wake (eventfd), users, closed, connected,
//                 rcvbuf/sndbuf as set }
//
// The descriptor is non-blocking; a blocking call counts itself a user of
// the record, waits in poll on {fd, wake} and leaves. closesocket takes the
// record out of the table, marks it closed and signals wake; the descriptor
// is closed by whoever leaves the record last, so its number cannot be
// reused while a call still waits on it. The wake descriptor is never
// drained: once signalled, every wait on the socket ends at once.
#include "ce/net/socket_core.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "ce/base/lasterror.h"
#include "ce/core/thread.h"
#include "ce/net/tls_session.h"
#include "ce/net/winsock_values.h"

namespace vsnet {
namespace {

// Record of one socket, shared by the table and by each Use that holds it. close drops the table's
// pointer, while holders keep the record alive until they leave.
struct Sock {
  // The non-blocking host descriptor; its number is both the table key and the socket value handed
  // to callers.
  int fd = -1;
  int wake = -1;
  // Count of live Use objects, changed only under tableLock. When it falls to 0 on a closed
  // record, that Use releases the descriptors.
  int users = 0;
  // Set by close under tableLock once the record has left the table; from then on the last user to
  // leave releases the descriptors.
  bool closed = false;
  // Set only at the end of secureHandshake, after the TCP connect and any TLS handshake. shutdown
  // and SO_SECURE both test it.
  bool connected = false;
  // The size last accepted through setsockopt, or -1 when never set. getsockopt reports this value
  // instead of asking the host.
  int rcvbuf = -1;
  int sndbuf = -1;
  // SO_SECURE: the TLS session, its calls serialised by tlsLock, which is
  // never held while waiting.
  std::mutex tlsLock;
  // Created by SO_SECURE before the connect. When non-null, connect, send, recv and ioctl take
  // their TLS paths.
  tls::Session* tls = nullptr;
};

// Guards table, startups, and every record's users and closed fields.
std::mutex tableLock;
std::map<int, std::shared_ptr<Sock>> table;
// Startups not yet matched by a cleanup. open and gethostbyname refuse to work while it is 0.
int startups = 0;
// Upper bound that capped() applies to time-outs, with 0 meaning no cap; atomic, so the setter
// needs no lock.
std::atomic<uint32_t> timeoutCap{0};

// CE layouts of the records that cross the interface.
struct CeSockaddrIn {
  uint16_t family;
  // Port and address stay in network byte order; connect and getsockname copy them to and from
  // sockaddr_in without conversion.
  uint16_t port;
  uint32_t addr;
  char zero[8];
};
// connect and getsockname require buffers of at least these 16 bytes, so the layout must keep this
// size.
static_assert(sizeof(CeSockaddrIn) == 16);

// Two 16-bit fields, four bytes in all, so the pair fits the 32-bit word that both option calls
// move.
struct CeLinger {
  uint16_t onoff;
  uint16_t seconds;
};

// Handed out by gethostbyname; its pointers point into the calling thread's HostRecord.
struct CeHostent {
  char* name;
  char** aliases;
  short addrtype;
  short length;
  char** addrList;
};

// Copied byte for byte into the caller's buffer by startup; any field not set there stays zero.
struct CeWsaData {
  uint16_t version;
  uint16_t highVersion;
  char description[257];
  char status[129];
  unsigned short maxSockets;
  unsigned short maxUdpDg;
  char* vendorInfo;
};

// Most distinct addresses kept from one lookup; further ones are dropped.
constexpr int kMaxAddresses = 16;

// Backing storage for one gethostbyname result. The entry points at name, aliases, addrList and
// addrs here, so its pointers stay valid until the same thread's next lookup.
struct HostRecord {
  CeHostent entry;
  char name[256];
  char* aliases[1];
  // One slot more than the address limit, so the list stays null-terminated even with 16 entries.
  // The reset in gethostbyname zeroes it, which also leaves aliases an empty list.
  char* addrList[kMaxAddresses + 1];
  uint32_t addrs[kMaxAddresses];
};
// Per thread, so lookups on different threads never overwrite each other's record.
thread_local HostRecord hostRecord;

// Sets the calling thread's last error and returns -1, the SOCKET_ERROR result most calls give.
int fail(uint32_t error) {
  SetLastError(error);
  return -1;
}

// Maps a host errno to its Winsock code. EBADF counts as no socket, EPIPE and ESHUTDOWN as
// shutdown, and any errno not listed falls back to WSAEINVAL.
uint32_t wsaError(int error) {
  switch (error) {
    case EINTR:
      return kWsaEintr;
    case EFAULT:
      return kWsaEfault;
    case EINVAL:
      return kWsaEinval;
    case EMFILE:
    case ENFILE:
      return kWsaEmfile;
    case EAGAIN:
      return kWsaEwouldblock;
    case EINPROGRESS:
      return kWsaEinprogress;
    case EALREADY:
      return kWsaEalready;
    case ENOTSOCK:
    case EBADF:
      return kWsaEnotsock;
    case ENOPROTOOPT:
      return kWsaEnoprotoopt;
    case EPROTONOSUPPORT:
      return kWsaEprotonosupport;
    case EAFNOSUPPORT:
      return kWsaEafnosupport;
    case EADDRINUSE:
      return kWsaEaddrinuse;
    case EADDRNOTAVAIL:
      return kWsaEaddrnotavail;
    case ENETDOWN:
      return kWsaEnetdown;
    case ENETUNREACH:
      return kWsaEnetunreach;
    case ECONNABORTED:
      return kWsaEconnaborted;
    case ECONNRESET:
      return kWsaEconnreset;
    case ENOBUFS:
    case ENOMEM:
      return kWsaEnobufs;
    case EISCONN:
      return kWsaEisconn;
    case ENOTCONN:
      return kWsaEnotconn;
    case EPIPE:
    case ESHUTDOWN:
      return kWsaEshutdown;
    case ETIMEDOUT:
      return kWsaEtimedout;
    case ECONNREFUSED:
      return kWsaEconnrefused;
    case EHOSTUNREACH:
      return kWsaEhostunreach;
    default:
      return kWsaEinval;
  }
}

// Must run straight after the failing host call, before anything else can change errno.
int failErrno() { return fail(wsaError(errno)); }

// Caller holds tableLock. Runs once per record: from close when no call holds it, or from the last
// Use to leave after a close.
void releaseLocked(Sock& sock) {
  if (sock.tls != nullptr) tls::destroy(sock.tls);
  sock.tls = nullptr;
  ::close(sock.fd);
  ::close(sock.wake);
}

// A user's hold on a socket of the table; null (WSAENOTSOCK set) for a
// number that is no open socket.
class Use {
 public:
  explicit Use(uintptr_t s) {
    std::lock_guard<std::mutex> guard(tableLock);
    // Values above INT32_MAX, such as ~0 for an invalid socket, count as not found instead of
    // being truncated onto a real descriptor.
    auto it = s <= INT32_MAX ? table.find(static_cast<int>(s)) : table.end();
    if (it == table.end()) {
      SetLastError(kWsaEnotsock);
      return;
    }
    sock_ = it->second;
    // Counted under the lock that close takes, so close either sees this user or the lookup has
    // already failed.
    ++sock_->users;
  }
  ~Use() {
    if (!sock_) return;
    std::lock_guard<std::mutex> guard(tableLock);
    // Only the last user of a closed record releases it; an open record keeps its descriptors.
    if (--sock_->users == 0 && sock_->closed) releaseLocked(*sock_);
  }
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;
  // Valid only when the Use holds a record, that is, when operator bool is true.
  Sock* operator->() const { return sock_.get(); }
  explicit operator bool() const { return sock_ != nullptr; }

 private:
  std::shared_ptr<Sock> sock_;
};

// kWoken means the socket's wake was signalled, either by close or by shutdown of an unconnected
// socket.
enum class Wait { kReady, kTimeout, kWoken };

// Waits for events on the socket, or for its wake; timeoutMs -1 waits for
// ever. A suspension or termination of the calling thread is met here (its
// interruption descriptor); the wait then goes on with the time left.
Wait waitFor(const Use& sock, short events, int timeoutMs) {
  // Negative when the thread has no interruption descriptor; poll then watches only the first two
  // entries.
  const int interrupt = vsCeThread_interruptionFd();
  pollfd fds[3] = {{sock->fd, events, 0}, {sock->wake, POLLIN, 0}, {interrupt, POLLIN, 0}};
  // For timeoutMs -1 the deadline is computed but never read.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Each round recomputes the time left, rounding up. With 300 ms and an interruption at 120 ms,
    // the next poll waits 180 ms.
    int left = timeoutMs;
    if (timeoutMs >= 0) {
      const auto rest =
          std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      left = rest.count() > 0 ? static_cast<int>(rest.count()) : 0;
    }
    int n = ::poll(fds, interrupt >= 0 ? 3 : 2, left);
    // A signal ends poll early; the loop retries with the time still left.
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) return Wait::kTimeout;
    // Checked before the socket's own events, so a signalled wake wins even when data is also
    // ready. Because wake is never drained, every later wait returns here too.
    if (fds[1].revents != 0) return Wait::kWoken;
    // The interruption is taken only when the socket itself reports nothing. The interruption
    // point may suspend or end the thread; if it returns, the wait resumes.
    if (fds[0].revents == 0 && interrupt >= 0 && fds[2].revents != 0) {
      vsCeThread_interruptionPoint();
      continue;
    }
    // Also reached on POLLERR or POLLHUP of the descriptor; the caller's next host call then
    // reports the condition.
    return Wait::kReady;
  }
}

// Adds 1 to the eventfd counter, leaving it readable from then on. A write refused because the
// counter is at its maximum still leaves it readable, so the result is ignored.
void wake(Sock& sock) {
  uint64_t one = 1;
  ssize_t written = ::write(sock.wake, &one, sizeof one);
  (void)written;
}

// After the TCP connect: the TLS handshake and certificate checks of a
// secure socket, then the socket counts as connected.
int secureHandshake(const Use& sock) {
  // Without a session, the only step left is to mark the socket connected.
  if (sock->tls != nullptr) {
    for (;;) {
      uint32_t error = 0;
      int step;
      {
        // The lock covers one handshake step and is dropped before any wait, so other calls on the
        // session are not held up by a slow peer.
        std::lock_guard<std::mutex> guard(sock->tlsLock);
        step = tls::handshake(sock->tls, sock->fd, &error);
      }
      if (step == tls::kDone) break;
      // The session supplies the error, such as a hook's verdict, and it becomes the connect's
      // last error.
      if (step == tls::kFailed) return fail(error);
      short events = step == tls::kWantRead ? POLLIN : POLLOUT;
      // Each wait gets the full capped connect time afresh, so the handshake as a whole can run
      // longer than one such period.
      switch (waitFor(sock, events, static_cast<int>(capped(kWsConnectTimeoutMs)))) {
        case Wait::kWoken:
          return fail(kWsaEintr);
        case Wait::kTimeout:
          return fail(kWsaEtimedout);
        case Wait::kReady:
          break;
      }
    }
  }
  sock->connected = true;
  return 0;
}

// A TLS read or write, waiting as the session asks: bytes, or -1 with the
// error set; woken, a read gives 0 and a write WSAESHUTDOWN.
int secureIo(const Use& sock, char* buffer, int length, bool writing) {
  // Loops until the session gives bytes or fails. A kWantRead or kWantWrite answer makes it wait,
  // without a time-out, for that direction.
  for (;;) {
    uint32_t error = 0;
    int n;
    {
      std::lock_guard<std::mutex> guard(sock->tlsLock);
      n = writing ? tls::write(sock->tls, buffer, length, &error)
                  : tls::read(sock->tls, buffer, length, &error);
    }
    // A read of 0 is passed on as the end of the stream.
    if (n >= 0) return n;
    if (n == tls::kFailed) return fail(error);
    // Woken by close, a read reports an end of stream and a write WSAESHUTDOWN, matching the plain
    // paths of recv and send.
    if (waitFor(sock, n == tls::kWantRead ? POLLIN : POLLOUT, -1) == Wait::kWoken)
      return writing ? fail(kWsaEshutdown) : 0;
  }
}

}  // namespace

bool validHostName(const char* name) {
  size_t length = std::strlen(name);
  // An empty name, or one over 253 characters, fails before any label is examined.
  if (length == 0 || length > 253) return false;
  const char* label = name;
  for (;;) {
    const char* end = std::strchr(label, '.');
    // The last label runs to the terminator.
    if (end == nullptr) end = name + length;
    size_t size = static_cast<size_t>(end - label);
    // Each label must have 1 to 63 characters and must neither start nor end with a hyphen.
    if (size == 0 || size > 63 || label[0] == '-' || end[-1] == '-') return false;
    for (const char* p = label; p < end; ++p) {
      char c = *p;
      bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
      if (!ok) return false;
    }
    if (*end == 0) break;
    label = end + 1;
  }
  return true;
}

// Returns the error itself (WSAEFAULT for a null buffer) instead of setting the last error. A
// failed call is not counted.
int startup(uint16_t version, void* wsaData) {
  if (wsaData == nullptr) return static_cast<int>(kWsaEfault);
  CeWsaData data{};
  data.version = version;
  data.highVersion = 0x0202;
  std::strcpy(data.description, "WinSock 2.2");
  std::strcpy(data.status, "Running");
  // Writes sizeof(CeWsaData) bytes, so the caller's buffer must be at least that large.
  std::memcpy(wsaData, &data, sizeof data);
  std::lock_guard<std::mutex> guard(tableLock);
  // Each successful startup counts once and each cleanup undoes one; the layer stays usable while
  // any remain.
  ++startups;
  return 0;
}

int cleanup() {
  std::lock_guard<std::mutex> guard(tableLock);
  // A cleanup with no startup left fails with WSANOTINITIALISED and leaves the count at 0.
  if (startups == 0) return fail(kWsaNotInitialised);
  --startups;
  return 0;
}

// Returns the descriptor number as the socket, or ~0 with the last error set.
uintptr_t open(int af, int type, int protocol) {
  {
    std::lock_guard<std::mutex> guard(tableLock);
    if (startups == 0) {
      fail(kWsaNotInitialised);
      return ~uintptr_t{0};
    }
  }
  // Only IPv4 TCP streams are supported; protocol 0 selects TCP.
  if (af != kWsAfInet) {
    fail(kWsaEafnosupport);
    return ~uintptr_t{0};
  }
  if (type != kWsSockStream || (protocol != 0 && protocol != kWsIpprotoTcp)) {
    fail(kWsaEprotonosupport);
    return ~uintptr_t{0};
  }
  auto sock = std::make_shared<Sock>();
  // Non-blocking, so every blocking call can wait in poll alongside wake.
  sock->fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
  if (sock->fd < 0) {
    failErrno();
    return ~uintptr_t{0};
  }
  sock->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // If the eventfd fails, the socket descriptor is closed here, since no record holds it yet.
  if (sock->wake < 0) {
    failErrno();
    ::close(sock->fd);
    return ~uintptr_t{0};
  }
  std::lock_guard<std::mutex> guard(tableLock);
  // Entered only once both descriptors exist, so every record in the table has a valid fd and
  // wake.
  table[sock->fd] = sock;
  return static_cast<uintptr_t>(sock->fd);
}

int connect(uintptr_t s, const void* name, int nameLength) {
  Use sock(s);
  if (!sock) return -1;
  // The buffer must hold the whole 16-byte CE address; a shorter one fails with WSAEFAULT.
  if (name == nullptr || nameLength < static_cast<int>(sizeof(CeSockaddrIn))) return fail(kWsaEfault);
  CeSockaddrIn ce;
  std::memcpy(&ce, name, sizeof ce);
  if (ce.family != kWsAfInet) return fail(kWsaEafnosupport);
  sockaddr_in host{};
  host.sin_family = AF_INET;
  host.sin_port = ce.port;
  host.sin_addr.s_addr = ce.addr;
  // Zero-time check of wake. A shutdown that came before this connect ends it with WSAEINTR
  // instead of letting it start.
  if (waitFor(sock, 0, 0) == Wait::kWoken) return fail(kWsaEintr);
  // An immediate success goes straight to the handshake.
  if (::connect(sock->fd, reinterpret_cast<sockaddr*>(&host), sizeof host) == 0) return secureHandshake(sock);
  if (errno != EINPROGRESS) return failErrno();
  // Writability means the attempt has finished, whether it succeeded or not; the limit is the
  // connect time after capped().
  switch (waitFor(sock, POLLOUT, static_cast<int>(capped(kWsConnectTimeoutMs)))) {
    case Wait::kWoken:
      return fail(kWsaEintr);
    case Wait::kTimeout:
      return fail(kWsaEtimedout);
    case Wait::kReady:
      break;
  }
  int error = 0;
  socklen_t size = sizeof error;
  // The finished attempt's outcome is read from SO_ERROR; a refused port gives ECONNREFUSED and so
  // WSAECONNREFUSED.
  if (::getsockopt(sock->fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return failErrno();
  if (error != 0) return fail(wsaError(error));
  return secureHandshake(sock);
}

int send(uintptr_t s, const char* buffer, int length) {
  Use sock(s);
  if (!sock) return -1;
  // A null buffer is allowed only with length 0, which returns 0 without any host call.
  if (length < 0 || (buffer == nullptr && length > 0)) return fail(kWsaEfault);
  if (sock->tls != nullptr) {
    int sent = 0;
    // Writes until every byte is taken. An error after some bytes went out still returns -1, so
    // the count already sent is not reported.
    while (sent < length) {
      int n = secureIo(sock, const_cast<char*>(buffer) + sent, length - sent, true);
      if (n < 0) return n;
      sent += n;
    }
    return sent;
  }
  int sent = 0;
  while (sent < length) {
    // MSG_NOSIGNAL turns a write to a closed peer into EPIPE (WSAESHUTDOWN) instead of SIGPIPE.
    // MSG_DONTWAIT keeps the host call from blocking, so all waiting happens in waitFor.
    ssize_t n =
        ::send(sock->fd, buffer + sent, static_cast<size_t>(length - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n >= 0) {
      sent += static_cast<int>(n);
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN) return failErrno();
    // Waits for room without a time-out; a close ends the send with WSAESHUTDOWN.
    if (waitFor(sock, POLLOUT, -1) == Wait::kWoken) return fail(kWsaEshutdown);
  }
  return sent;
}

int recv(uintptr_t s, char* buffer, int length) {
  Use sock(s);
  if (!sock) return -1;
  if (length < 0 || (buffer == nullptr && length > 0)) return fail(kWsaEfault);
  if (sock->tls != nullptr) return secureIo(sock, buffer, length, false);
  for (;;) {
    // Returns whatever is available, possibly fewer bytes than asked for; 0 means the peer ended
    // the stream.
    ssize_t n = ::recv(sock->fd, buffer, static_cast<size_t>(length), MSG_DONTWAIT);
    if (n >= 0) return static_cast<int>(n);
    if (errno == EINTR) continue;
    if (errno != EAGAIN) return failErrno();
    // Woken by close, the receive returns 0 as if the stream had ended.
    if (waitFor(sock, POLLIN, -1) == Wait::kWoken) return 0;
  }
}

int shutdown(uintptr_t s, int how) {
  Use sock(s);
  if (!sock) return -1;
  // Any other value of how fails with WSAEINVAL before the connection state is checked.
  int mode = how == kWsSdReceive ? SHUT_RD : how == kWsSdSend ? SHUT_WR : how == kWsSdBoth ? SHUT_RDWR : -1;
  if (mode < 0) return fail(kWsaEinval);
  // The wake is never drained, so every later wait on this socket ends at once, and a later
  // connect fails with WSAEINTR at its first check.
  if (!sock->connected) {
    // A connect in progress (or about to begin) ends with WSAEINTR.
    wake(*sock.operator->());
    return fail(kWsaEnotconn);
  }
  // A connected socket is not woken through wake; the host shutdown acts directly on the
  // descriptor that blocked calls poll.
  if (::shutdown(sock->fd, mode) != 0) return failErrno();
  return 0;
}

int close(uintptr_t s) {
  std::lock_guard<std::mutex> guard(tableLock);
  // Lookup and erase happen under one lock, so a second close of the same number fails with
  // WSAENOTSOCK.
  auto it = s <= INT32_MAX ? table.find(static_cast<int>(s)) : table.end();
  if (it == table.end()) return fail(kWsaEnotsock);
  std::shared_ptr<Sock> sock = it->second;
  table.erase(it);
  // The session is closed here only when no call holds the record.
  if (sock->tls != nullptr && sock->users == 0) tls::close(sock->tls);
  sock->closed = true;
  // Signalled before any release, because releaseLocked closes the wake descriptor. Blocked calls
  // then leave, and the last of them releases the record.
  wake(*sock);
  if (sock->users == 0) releaseLocked(*sock);
  return 0;
}

int ioctl(uintptr_t s, long command, uint32_t* argument) {
  Use sock(s);
  if (!sock) return -1;
  if (argument == nullptr) return fail(kWsaEfault);
  // Only FIONREAD is handled; every other command fails with WSAEINVAL.
  if (static_cast<uint32_t>(command) != kWsFionread) return fail(kWsaEinval);
  // A secure socket reports the decrypted bytes the session holds, not the encrypted bytes waiting
  // on the descriptor.
  if (sock->tls != nullptr) {
    std::lock_guard<std::mutex> guard(sock->tlsLock);
    *argument = tls::pending(sock->tls);
    return 0;
  }
  int count = 0;
  if (::ioctl(sock->fd, FIONREAD, &count) != 0) return failErrno();
  *argument = static_cast<uint32_t>(count);
  return 0;
}

int getsockname(uintptr_t s, void* name, int* nameLength) {
  Use sock(s);
  if (!sock) return -1;
  if (name == nullptr || nameLength == nullptr || *nameLength < static_cast<int>(sizeof(CeSockaddrIn)))
    return fail(kWsaEfault);
  sockaddr_in host{};
  socklen_t size = sizeof host;
  if (::getsockname(sock->fd, reinterpret_cast<sockaddr*>(&host), &size) != 0) return failErrno();
  CeSockaddrIn ce{};
  ce.family = kWsAfInet;
  ce.port = host.sin_port;
  ce.addr = host.sin_addr.s_addr;
  // Writes the 16-byte CE layout with the CE family value, then sets the length to 16.
  std::memcpy(name, &ce, sizeof ce);
  *nameLength = sizeof ce;
  return 0;
}

int setsockopt(uintptr_t s, int level, int name, const char* value, int length) {
  Use sock(s);
  if (!sock) return -1;
  // Every option value is read as at least a 32-bit word; a shorter value fails with WSAEFAULT.
  if (value == nullptr || length < 4) return fail(kWsaEfault);
  int32_t word;
  std::memcpy(&word, value, 4);
  // Boolean options treat any nonzero word as on.
  int on = word != 0 ? 1 : 0;
  if (level == kWsIpprotoTcp && name == kWsTcpNoDelay) {
    if (::setsockopt(sock->fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0) return failErrno();
    return 0;
  }
  if (level != kWsSolSocket) return fail(kWsaEnoprotoopt);
  switch (name) {
    case kWsSoSecure:
      // Accepted only with SO_SEC_SSL and only before the connect. A repeated call keeps the
      // session already created.
      if (word != kWsSoSecSsl || sock->connected) return fail(kWsaEinval);
      if (sock->tls == nullptr) sock->tls = tls::create();
      return 0;
    case kWsSoKeepAlive:
      if (::setsockopt(sock->fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) != 0) return failErrno();
      return 0;
    // The first four bytes are read as CeLinger, which the length check above already covers.
    case kWsSoLinger: {
      CeLinger ce;
      std::memcpy(&ce, value, sizeof ce);
      ::linger host{ce.onoff != 0 ? 1 : 0, ce.seconds};
      if (::setsockopt(sock->fd, SOL_SOCKET, SO_LINGER, &host, sizeof host) != 0) return failErrno();
      return 0;
    }
    case kWsSoRcvBuf:
    case kWsSoSndBuf: {
      // Negative sizes are refused, and a size is remembered only after the host accepts it.
      if (word < 0) return fail(kWsaEinval);
      bool rcv = name == kWsSoRcvBuf;
      if (::setsockopt(sock->fd, SOL_SOCKET, rcv ? SO_RCVBUF : SO_SNDBUF, &word, sizeof word) != 0)
        return failErrno();
      (rcv ? sock->rcvbuf : sock->sndbuf) = word;
      return 0;
    }
    default:
      return fail(kWsaEnoprotoopt);
  }
}

int getsockopt(uintptr_t s, int level, int name, char* value, int* length) {
  Use sock(s);
  if (!sock) return -1;
  if (value == nullptr || length == nullptr || *length < 4) return fail(kWsaEfault);
  int32_t word = 0;
  socklen_t size = sizeof word;
  if (level == kWsIpprotoTcp && name == kWsTcpNoDelay) {
    if (::getsockopt(sock->fd, IPPROTO_TCP, TCP_NODELAY, &word, &size) != 0) return failErrno();
    word = word != 0 ? 1 : 0;
  } else if (level != kWsSolSocket) {
    return fail(kWsaEnoprotoopt);
  } else if (name == kWsSoKeepAlive) {
    if (::getsockopt(sock->fd, SOL_SOCKET, SO_KEEPALIVE, &word, &size) != 0) return failErrno();
    word = word != 0 ? 1 : 0;
  } else if (name == kWsSoLinger) {
    ::linger host{};
    size = sizeof host;
    if (::getsockopt(sock->fd, SOL_SOCKET, SO_LINGER, &host, &size) != 0) return failErrno();
    // Packs the pair into the word, so the caller receives the CE linger shape.
    CeLinger ce{static_cast<uint16_t>(host.l_onoff != 0 ? 1 : 0), static_cast<uint16_t>(host.l_linger)};
    std::memcpy(&word, &ce, sizeof ce);
  } else if (name == kWsSoRcvBuf || name == kWsSoSndBuf) {
    bool rcv = name == kWsSoRcvBuf;
    // After setting 12000, the call returns 12000. With no setting, a host value of 24000 is
    // reported as 12000.
    int set = rcv ? sock->rcvbuf : sock->sndbuf;
    if (set >= 0) {
      word = set;
    } else if (::getsockopt(sock->fd, SOL_SOCKET, rcv ? SO_RCVBUF : SO_SNDBUF, &word, &size) != 0) {
      return failErrno();
    } else {
      word /= 2;  // the host reports twice the size it was given
    }
  } else {
    return fail(kWsaEnoprotoopt);
  }
  // Every option answers with exactly four bytes.
  std::memcpy(value, &word, 4);
  *length = 4;
  return 0;
}

int gethostname(char* name, int length) {
  char host[256] = {};
  // Reads at most 255 bytes into a zeroed 256-byte buffer, so the name always ends in a
  // terminator.
  if (::gethostname(host, sizeof host - 1) != 0) return failErrno();
  // The caller's buffer must hold the name and its terminator: "box" needs a length of at least 4.
  if (name == nullptr || length <= static_cast<int>(std::strlen(host))) return fail(kWsaEfault);
  std::strcpy(name, host);
  return 0;
}

void* gethostbyname(const char* name) {
  {
    std::lock_guard<std::mutex> guard(tableLock);
    if (startups == 0) {
      fail(kWsaNotInitialised);
      return nullptr;
    }
  }
  // Malformed names fail with WSAHOST_NOT_FOUND without any lookup.
  if (name == nullptr || !validHostName(name)) {
    fail(kWsaHostNotFound);
    return nullptr;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  int rc = ::getaddrinfo(name, nullptr, &hints, &found);
  if (rc != 0) {
    // No address of the family gives WSANO_DATA; any other failure gives WSAHOST_NOT_FOUND.
    fail(rc == EAI_NODATA || rc == EAI_ADDRFAMILY ? kWsaNoData : kWsaHostNotFound);
    return nullptr;
  }
  HostRecord& r = hostRecord;
  // Resets the thread's record, zeroing every list so each ends null-terminated.
  r = HostRecord{};
  // validHostName limits names to 253 characters, so the copy always fits with its terminator.
  std::strncpy(r.name, name, sizeof r.name - 1);
  int count = 0;
  for (addrinfo* a = found; a != nullptr && count < kMaxAddresses; a = a->ai_next) {
    uint32_t addr = reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr.s_addr;
    // A repeated address is skipped, so each address appears once and the limit counts only
    // distinct ones.
    if (std::find(r.addrs, r.addrs + count, addr) != r.addrs + count) continue;
    r.addrs[count] = addr;
    r.addrList[count] = reinterpret_cast<char*>(&r.addrs[count]);
    ++count;
  }
  ::freeaddrinfo(found);
  // Each address in the list is 4 bytes, in network byte order.
  r.entry = CeHostent{r.name, r.aliases, static_cast<short>(kWsAfInet), 4, r.addrList};
  return &r.entry;
}

int wsaIoctl(uintptr_t s, uint32_t code, const void* in, uint32_t inLength, void* out, uint32_t outLength,
             uint32_t* returned) {
  Use sock(s);
  if (!sock) return -1;
  // Every code needs a session; a plain socket fails with WSAEINVAL.
  if (sock->tls == nullptr) return fail(kWsaEinval);
  if (returned != nullptr) *returned = 0;
  // Held for the whole call, since none of the branches waits.
  std::lock_guard<std::mutex> guard(sock->tlsLock);
  switch (code) {
    case kWsSslSetValidateCertHook: {
      struct CeHook {
        tls::Hook function;
        void* argument;
      } hook;
      // The input is a function pointer followed by its argument, copied as one record.
      if (in == nullptr || inLength < sizeof hook) return fail(kWsaEfault);
      std::memcpy(&hook, in, sizeof hook);
      tls::setHook(sock->tls, hook.function, hook.argument);
      return 0;
    }
    case kWsSslSetProtocols:
      // Any list: the versions the system allows (TLS 1.2 and 1.3).
      if (in == nullptr || inLength < 4) return fail(kWsaEfault);
      // The list is checked only for its size and otherwise ignored.
      return 0;
    case kWsSslSetPeerName:
      if (in == nullptr) return fail(kWsaEfault);
      // The name ends at the first NUL within inLength, or at inLength if there is none.
      tls::setPeerName(sock->tls, std::string(static_cast<const char*>(in),
                                              strnlen(static_cast<const char*>(in), inLength)));
      return 0;
    case kWsSslGetConnectionInfo:
      // The output must take the 28-byte record; if the session has no information yet, the call
      // fails with WSAENOTCONN.
      if (out == nullptr || outLength < 28) return fail(kWsaEfault);
      if (!tls::connectionInfo(sock->tls, out)) return fail(kWsaEnotconn);
      if (returned != nullptr) *returned = 28;
      return 0;
    default:
      return fail(kWsaEinval);
  }
}

int cipherSuiteName(uintptr_t s, char* out, int size) {
  Use sock(s);
  if (!sock) return -1;
  if (sock->tls == nullptr) return fail(kWsaEinval);
  std::string name;
  {
    std::lock_guard<std::mutex> guard(sock->tlsLock);
    name = tls::cipherName(sock->tls);
  }
  if (name.empty()) return fail(kWsaEnotconn);
  // The size must exceed the name's length to leave room for the terminator.
  if (out == nullptr || size <= static_cast<int>(name.size())) return fail(kWsaEfault);
  std::memcpy(out, name.c_str(), name.size() + 1);
  return static_cast<int>(name.size());
}

// A value of 0 removes the cap.
void setTimeoutCap(uint32_t ms) { timeoutCap.store(ms); }

uint32_t capped(uint32_t ms) {
  uint32_t cap = timeoutCap.load();
  // With a cap of 300, 30000 gives 300 and 200 stays 200; with a cap of 0, 30000 stays 30000.
  return cap != 0 && cap < ms ? cap : ms;
}

}  // namespace vsnet
