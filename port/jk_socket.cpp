// Plain TCP socket connections: the JkSocket entries, the connection and
// socket objects and their worker threads (see jk_socket.h, socket.h).
#include "port/jk_socket.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <set>

#include "ce/core/kernel_object.h"
#include "ce/core/thread.h"
#include "ce/substrate/low_memory.h"
#include "ce/user/queue.h"
#include "port/conn_manager.h"
#include "port/socket.h"
#include "port/trace.h"
#include "vm/services/events/connection_event.h"

namespace {

// Reported by getMaxConnections for both connection kinds.
constexpr int32_t kMaxConnections = 6;
// WinSock version asked of WSAStartup; the low byte is the major version, so this asks for 2.0.
constexpr WORD kWinSockVersion = 0x0002;
// A post is tried up to 10 times in all, sleeping 100 ms before each retry, so post gives up after
// about 900 ms of waiting.
constexpr int kPostTries = 10;
constexpr DWORD kPostRetryMs = 100;

// Worker requests.
enum : UINT {
  // Requests posted to a connection's worker thread, numbered above WM_USER so they cannot be
  // taken for system messages. Send and receive carry the buffer in wParam and its length in
  // lParam; shutdown carries the mode in wParam.
  kRequestConnect = WM_USER + 1,
  kRequestSend = WM_USER + 2,
  kRequestReceive = WM_USER + 3,
  kRequestShutdown = WM_USER + 4,
  kRequestClose = WM_USER + 5,
};

// Handles that entries may reach. find turns a handle back into a pointer only after finding it
// here, and retire removes it at close, so a closed or unknown handle gives null.
std::mutex liveLock;
std::set<uint32_t> live;

// How many open connections hold WinSock: the first acquire starts it, and release cleans it up
// when the count falls to 0.
int winSockReferences = 0;

}  // namespace

// ---- cJWinSock ----

bool cJWinSock::acquire() {
  // Only the first reference starts WinSock; if WSAStartup fails the count stays 0 and the next
  // acquire tries again.
  if (winSockReferences == 0) {
    WSADATA data;
    if (WSAStartup(kWinSockVersion, &data) != 0) return false;
  }
  ++winSockReferences;
  return true;
}

void cJWinSock::release(bool force) {
  if (winSockReferences == 0) return;
  // Example: with 3 references, release(false) leaves 2 and WinSock running, while release(true)
  // sets the count to 0 and calls WSACleanup at once. With no references it does nothing.
  if (--winSockReferences > 0 && !force) return;
  winSockReferences = 0;
  WSACleanup();
}

// ---- cJSocket ----

cJSocket::cJSocket(const char* host, int32_t hostLength, int32_t port) : port_(port) {
  // A null host or a length of 0 or less leaves host_ empty; the text is copied, so the caller's
  // buffer is not needed afterwards.
  if (host != nullptr && hostLength > 0) host_.assign(host, static_cast<size_t>(hostLength));
  socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  // valid_ tells vsJkSocket_open whether the object is usable; subclasses clear it when their own
  // setup fails.
  valid_ = socket_ != INVALID_SOCKET;
}

cJSocket::~cJSocket() {
  // close() clears valid_, so a socket already closed is not closed again here.
  if (valid_) closesocket(socket_);
}

int cJSocket::shutdownMode(int32_t mode) const {
  // Mode 1 stops receiving, 2 stops sending, and any other value, 0 included, stops both.
  return mode == 1 ? SD_RECEIVE : mode == 2 ? SD_SEND : SD_BOTH;
}

// Returns -1 for an unknown option or an out-of-range linger, and kJkSocketError when the system
// refuses; vsJkSocket_setOption turns both into kJkSocketError.
int32_t cJSocket::setOption(int32_t option, int32_t value) {
  int word = 0;
  int level = SOL_SOCKET;
  int name = 0;
  switch (option) {
    case kJkSocketOptionDelay:
      level = IPPROTO_TCP;
      name = TCP_NODELAY;
      // The option is a delay switch, the inverse of TCP_NODELAY: value 0 sets TCP_NODELAY to 1,
      // and any other value clears it.
      word = value == 0 ? 1 : 0;
      break;
    case kJkSocketOptionKeepAlive:
      name = SO_KEEPALIVE;
      word = value != 0 ? 1 : 0;
      break;
    case kJkSocketOptionLinger: {
      // The linger time must fit the 16-bit field. Value 0 turns lingering off; e.g. 5 turns it on
      // with a 5-second linger.
      if (value < 0 || value > 65535) return -1;
      linger record{static_cast<u_short>(value > 0 ? 1 : 0), static_cast<u_short>(value)};
      if (setsockopt(socket_, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&record), sizeof record) !=
          0)
        return kJkSocketError;
      return 0;
    }
    case kJkSocketOptionRcvBuf:
    case kJkSocketOptionSndBuf:
      // The buffer sizes are a hint: whatever the system answers counts as done.
      word = value;
      setsockopt(socket_, SOL_SOCKET, option == kJkSocketOptionRcvBuf ? SO_RCVBUF : SO_SNDBUF,
                 reinterpret_cast<const char*>(&word), sizeof word);
      return 0;
    default:
      return -1;
  }
  if (setsockopt(socket_, level, name, reinterpret_cast<const char*>(&word), sizeof word) != 0)
    return kJkSocketError;
  return 0;
}

int32_t cJSocket::getOption(int32_t option, int32_t* value) {
  int level = SOL_SOCKET;
  int name = 0;
  switch (option) {
    case kJkSocketOptionDelay:
      level = IPPROTO_TCP;
      name = TCP_NODELAY;
      break;
    case kJkSocketOptionKeepAlive:
      name = SO_KEEPALIVE;
      break;
    case kJkSocketOptionLinger:
      name = SO_LINGER;
      break;
    case kJkSocketOptionRcvBuf:
      name = SO_RCVBUF;
      break;
    case kJkSocketOptionSndBuf:
      name = SO_SNDBUF;
      break;
    default:
      return -1;
  }
  // Every option read here fits in 4 bytes, the linger record's two 16-bit fields included; any
  // other returned size counts as failure.
  char bytes[4];
  int length = sizeof bytes;
  if (getsockopt(socket_, level, name, bytes, &length) != 0 || length != 4) return kJkSocketError;
  int32_t word;
  std::memcpy(&word, bytes, 4);
  // Delay and linger are turned back into the forms setOption takes: TCP_NODELAY 1 reads as 0, and
  // linger reads as its seconds when on and as 0 when off.
  if (option == kJkSocketOptionDelay) {
    *value = word != 0 ? 0 : 1;
  } else if (option == kJkSocketOptionLinger) {
    linger record;
    std::memcpy(&record, bytes, sizeof record);
    *value = record.l_onoff != 0 ? record.l_linger : 0;
  } else {
    *value = word;
  }
  return 0;
}

// Runs on the worker thread. It resolves host_ with gethostbyname and connects to the first IPv4
// address; the result is 0 or a WinSock error code, which connectValue turns into the connect
// event's value.
int cJSocket::connectPeer() {
  hostent* entry = gethostbyname(host_.c_str());
  if (entry == nullptr || entry->h_addr_list[0] == nullptr) return WSAGetLastError();
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<u_short>(port_));
  std::memcpy(&addr.sin_addr, entry->h_addr_list[0], 4);
  if (connect(socket_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) return WSAGetLastError();
  return 0;
}

// Plain sockets only map WinSock errors; the secure socket overrides this to report certificate
// verdicts.
int32_t cJSocket::connectValue(int error) { return vsJkSocket_mapError(error); }

int cJSocket::close() {
  // A second close answers WSAENOTSOCK, which vsJkSocket_mapError turns into kJkSocketError.
  if (!valid_) return static_cast<int>(WSAENOTSOCK);
  valid_ = false;
  return closesocket(socket_) == 0 ? 0 : WSAGetLastError();
}

// ---- cJSocketThread ----

int32_t vsJkSocket_mapError(int error) {
  // 0 stays 0, WSAETIMEDOUT becomes kJkSocketTimeout and every other code becomes kJkSocketError;
  // e.g. WSAECONNREFUSED gives kJkSocketError.
  if (error == 0) return 0;
  return error == static_cast<int>(WSAETIMEDOUT) ? kJkSocketTimeout : kJkSocketError;
}

// The connection owns the socket from here on. The destructor deletes it, and after a close
// socket_ is null, so that delete does nothing.
cJSocketThread::cJSocketThread(cJSocket* socket) : socket_(socket) {}

cJSocketThread::~cJSocketThread() { delete socket_; }

int32_t cJSocketThread::handle() const {
  // The handle is the low 32 bits of the object's address; find rebuilds the pointer by
  // zero-extending it after checking the live set.
  return static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this)));
}

int32_t cJSocketThread::getMaxConnections() { return kMaxConnections; }

cJSocketThread* cJSocketThread::create(cJSocket* socket, bool secure) {
  // Memory comes from vsLow_alloc, sized for the kind being made, and goes back only through
  // destroy. When allocation fails the socket is deleted here, since create took ownership of it.
  void* memory = vsLow_alloc(secure ? sizeof(cJSecureSocketThread) : sizeof(cJSocketThread));
  if (memory == nullptr) {
    delete socket;
    return nullptr;
  }
  cJSocketThread* self = secure ? static_cast<cJSocketThread*>(new (memory) cJSecureSocketThread(socket))
                                : new (memory) cJSocketThread(socket);
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, sThreadFunc, self, 0, &id);
  if (thread == nullptr) {
    // A worker that could not start never runs the message loop, so the connection is torn down
    // here the same way destroy does it.
    self->~cJSocketThread();
    vsLow_free(memory);
    return nullptr;
  }
  // The thread handle is not needed: the worker ends by itself after a close and frees the
  // connection.
  CloseHandle(thread);
  self->threadId_ = id;
  TracePrintfA("CreateThread(cJSocketThread::sThreadFunc), ThreadID=0x%08X\n", id);
  std::lock_guard<std::mutex> guard(liveLock);
  // The handle becomes reachable only after the worker exists, so every connection find returns
  // has a thread to post to.
  live.insert(static_cast<uint32_t>(self->handle()));
  return self;
}

cJSocketThread* cJSocketThread::find(int32_t handle, bool secure) {
  std::lock_guard<std::mutex> guard(liveLock);
  if (live.count(static_cast<uint32_t>(handle)) == 0) return nullptr;
  auto* self = reinterpret_cast<cJSocketThread*>(uintptr_t{static_cast<uint32_t>(handle)});
  // A handle of the other kind gives null, so a plain handle passed to a secure entry fails like
  // an unknown one.
  return self->isSecure() == secure ? self : nullptr;
}

void cJSocketThread::retire() {
  std::lock_guard<std::mutex> guard(liveLock);
  // After this, entries no longer find the connection, while the worker still holds it until its
  // close request is handled.
  live.erase(static_cast<uint32_t>(handle()));
}

void cJSocketThread::destroy(cJSocketThread* self) {
  // Mirrors create: the destructor is called directly and the memory goes back through vsLow_free,
  // not delete.
  self->~cJSocketThread();
  vsLow_free(self);
}

bool cJSocketThread::post(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (threadId_ == 0xFFFFFFFFu) return false;
  // PostThreadMessageW fails until the worker's first GetMessageW has made its message queue, and
  // also when the queue is full; the retries cover both.
  for (int i = 0; i < kPostTries; ++i) {
    if (i > 0) Sleep(kPostRetryMs);
    if (PostThreadMessageW(threadId_, message, wParam, lParam)) return true;
  }
  return false;
}

// Event results go to the application manager keyed by the handle. The secure path passes each
// event kind one lower, so kind k goes out as k - 1.
void cJSocketThread::notify(int32_t kind, int32_t value) { AmNotifySocketEvent(handle(), kind, value); }
void cJSecureSocketThread::notify(int32_t kind, int32_t value) {
  AmNotifySecureSocketEvent(handle(), kind - 1, value);
}
int32_t cJSecureSocketThread::getMaxConnections() { return kMaxConnections; }
void cJSocketThread::onConnect(int32_t value) { notify(kJkSocketEventConnect, value); }
void cJSocketThread::onSend(int32_t value) { notify(kJkSocketEventSend, value); }
void cJSocketThread::onReceive(int32_t value) { notify(kJkSocketEventReceive, value); }
void cJSocketThread::onShutdown(int32_t value) { notify(kJkSocketEventShutdown, value); }
void cJSocketThread::onClose(int32_t value) { notify(kJkSocketEventClose, value); }

// The worker's loop. GetMessageW returns 0 only for the quit message that the close request posts,
// and -1 on error, which is skipped. After the loop the worker frees its own connection, so
// nothing else may destroy it.
uint32_t cJSocketThread::sThreadFunc(void* parameter) {
  auto* self = static_cast<cJSocketThread*>(parameter);
  MSG msg;
  for (;;) {
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) break;
    if (got == -1) continue;
    self->dispatch(msg.message, msg.wParam, msg.lParam);
  }
  destroy(self);
  return 0;
}

// Requests run one at a time in posting order on the worker, so a blocked connect or receive holds
// back later requests until it returns.
void cJSocketThread::dispatch(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (socket_ == nullptr) return;  // closed: nothing comes after the close
  SOCKET s = socket_->handle();
  switch (message) {
    case kRequestConnect:
      // The connect error goes through the virtual connectValue, so a secure socket can report a
      // certificate verdict instead.
      onConnect(socket_->connectValue(socket_->connectPeer()));
      break;
    case kRequestSend:
    case kRequestReceive: {
      // The buffer is the caller's and must stay valid until the send or receive event arrives,
      // since only its address crosses the queue.
      auto* buffer = reinterpret_cast<char*>(wParam);
      int length = static_cast<int>(lParam);
      int n = message == kRequestSend ? send(s, buffer, length, 0) : recv(s, buffer, length, 0);
      // A byte count is reported as it is, 0 included (a receive of 0 means the peer closed), and
      // -1 becomes a mapped error.
      int32_t value = n >= 0 ? n : vsJkSocket_mapError(WSAGetLastError());
      if (message == kRequestSend)
        onSend(value);
      else
        onReceive(value);
      break;
    }
    case kRequestShutdown: {
      int how = socket_->shutdownMode(static_cast<int32_t>(wParam));
      onShutdown(shutdown(s, how) == 0 ? 0 : vsJkSocket_mapError(WSAGetLastError()));
      break;
    }
    case kRequestClose: {
      // The socket and what it holds (a secure one's TLS session and server
      // certificate) are released before the close is told: the one told
      // may end the process at once, and its exit would tear the layers
      // below out from under this thread.
      const int32_t value = vsJkSocket_mapError(socket_->close());
      delete socket_;
      socket_ = nullptr;
      onClose(value);
      // Ends the loop in sThreadFunc, which then destroys the connection.
      PostQuitMessage(0);
      break;
    }
    default:
      break;
  }
}

// ---- Entries ----

// The entries of both kinds of connection; `secure` tells which.
namespace {

// Picks the entry's trace name by connection kind.
const char* entryName(const char* plain, const char* secure, bool isSecure) {
  return isSecure ? secure : plain;
}

// Success means only that the request was posted; the outcome comes later as the worker's event.
int32_t request(const char* name, bool secure, int32_t handle, uint32_t message, uintptr_t wParam,
                intptr_t lParam) {
  TracePrintfA("%s(0x%08X)\n", name, static_cast<uint32_t>(handle));
  cJSocketThread* connection = cJSocketThread::find(handle, secure);
  if (connection == nullptr || !connection->post(message, wParam, lParam)) return kJkSocketError;
  return 0;
}

}  // namespace

int32_t vsJkSocket_open(bool secure, cJSocket* (*make)(const char*, int32_t, int32_t), const char* host,
                        int32_t hostLength, int32_t port) {
  TracePrintfA("%s(%d)\n", entryName("JkSocketOpen", "JkSecureSocketOpen", secure), port);
  // A null host is allowed only with no length; a negative length is then treated as 0.
  if (host == nullptr && hostLength > 0) return -1;
  // Steps run in order: connection manager, WinSock, socket, worker. Each failure undoes the steps
  // already taken in reverse, and a refused connection manager open is still closed once.
  if (cJConnManager::openConnection() == 0) {
    cJConnManager::closeConnection(false);
    return -1;
  }
  if (!cJWinSock::acquire()) {
    cJConnManager::closeConnection(false);
    return -1;
  }
  cJSocket* socket = make(host, hostLength < 0 ? 0 : hostLength, port);
  // A socket whose setup failed is deleted here; a null from the factory goes straight to the undo
  // below.
  if (socket != nullptr && !socket->valid()) {
    delete socket;
    socket = nullptr;
  }
  cJSocketThread* connection = socket != nullptr ? cJSocketThread::create(socket, secure) : nullptr;
  if (connection == nullptr) {
    cJWinSock::release(false);
    cJConnManager::closeConnection(false);
    return -1;
  }
  // The handle is what every other entry takes; failures of open answer -1 rather than
  // kJkSocketError.
  return connection->handle();
}

int32_t vsJkSocket_connect(bool secure, int32_t handle) {
  return request(entryName("JkSocketConnect", "JkSecureSocketConnect", secure), secure, handle,
                 kRequestConnect, 0, 0);
}

int32_t vsJkSocket_send(bool secure, int32_t handle, const uint8_t* buffer, int32_t length) {
  if (buffer == nullptr || length < 0) return kJkSocketError;
  return request(entryName("JkSocketSend", "JkSecureSocketSend", secure), secure, handle, kRequestSend,
                 reinterpret_cast<uintptr_t>(buffer), length);
}

int32_t vsJkSocket_receive(bool secure, int32_t handle, uint8_t* buffer, int32_t length) {
  if (buffer == nullptr || length < 0) return kJkSocketError;
  return request(entryName("JkSocketReceive", "JkSecureSocketReceive", secure), secure, handle,
                 kRequestReceive, reinterpret_cast<uintptr_t>(buffer), length);
}

int32_t vsJkSocket_shutdown(bool secure, int32_t handle, int32_t mode) {
  return request(entryName("JkSocketShutdown", "JkSecureSocketShutdown", secure), secure, handle,
                 kRequestShutdown, static_cast<uint32_t>(mode), 0);
}

int32_t vsJkSocket_close(bool secure, int32_t handle) {
  TracePrintfA("%s(0x%08X)\n", entryName("JkSocketClose", "JkSecureSocketClose", secure),
               static_cast<uint32_t>(handle));
  cJSocketThread* connection = cJSocketThread::find(handle, secure);
  if (connection == nullptr) return kJkSocketError;
  // Retiring first makes a second close, or any request after this, fail with kJkSocketError, so
  // WinSock and the connection manager are released once per handle.
  connection->retire();
  // A worker blocked in a receive or connect must come back to take the close.
  shutdown(connection->socket()->handle(), SD_BOTH);
  // Released on the calling thread, matching the acquire in open, before the worker has handled
  // the close.
  cJWinSock::release(false);
  cJConnManager::closeConnection(false);
  return connection->post(kRequestClose, 0, 0) ? 0 : kJkSocketError;
}

int32_t vsJkSocket_available(bool secure, int32_t handle) {
  cJSocketThread* connection = cJSocketThread::find(handle, secure);
  if (connection == nullptr) return kJkSocketError;
  DWORD count = 0;
  // FIONREAD gives the number of bytes that can be read without blocking.
  if (ioctlsocket(connection->socket()->handle(), static_cast<long>(FIONREAD), &count) != 0)
    return vsJkSocket_mapError(WSAGetLastError());
  return static_cast<int32_t>(count);
}

int32_t vsJkSocket_getAddress(bool secure, int32_t handle, char* buffer, int32_t size) {
  cJSocketThread* connection = cJSocketThread::find(handle, secure);
  if (connection == nullptr || buffer == nullptr) return kJkSocketError;
  const std::string& host = connection->socket()->host();
  // The address is the host text given to open, not a resolved address, and no terminator is
  // written; e.g. host "a.bc" needs size 4. A negative size always fails.
  if (static_cast<int64_t>(host.size()) > size) return kJkSocketError;
  std::memcpy(buffer, host.data(), host.size());
  return static_cast<int32_t>(host.size());
}

int32_t vsJkSocket_getLocalAddress(bool secure, int32_t handle, char* buffer, int32_t size) {
  cJSocketThread* connection = cJSocketThread::find(handle, secure);
  if (connection == nullptr || buffer == nullptr) return kJkSocketError;
  sockaddr_in local{};
  int length = sizeof local;
  if (getsockname(connection->socket()->handle(), reinterpret_cast<sockaddr*>(&local), &length) != 0)
    return kJkSocketError;
  uint32_t addr = ntohl(local.sin_addr.s_addr);
  char text[16];
  int n = std::snprintf(text, sizeof text, "%u.%u.%u.%u", addr >> 24, (addr >> 16) & 0xFF, (addr >> 8) & 0xFF,
                        addr & 0xFF);
  if (n > size) return kJkSocketError;
  std::memcpy(buffer, text, static_cast<size_t>(n));
  return n;
}

int32_t vsJkSocket_getLocalPort(bool secure, int32_t handle) {
  cJSocketThread* connection = cJSocketThread::find(handle, secure);
  if (connection == nullptr) return kJkSocketError;
  sockaddr_in local{};
  int length = sizeof local;
  if (getsockname(connection->socket()->handle(), reinterpret_cast<sockaddr*>(&local), &length) != 0)
    return kJkSocketError;
  // The record holds the port in network order, hence ntohs.
  return ntohs(local.sin_port);
}

int32_t vsJkSocket_getPort(bool secure, int32_t handle) {
  cJSocketThread* connection = cJSocketThread::find(handle, secure);
  // The port passed to open, not one read from the socket.
  return connection != nullptr ? connection->socket()->port() : kJkSocketError;
}

int32_t vsJkSocket_setOption(bool secure, int32_t handle, int32_t option, int32_t value) {
  cJSocketThread* connection = cJSocketThread::find(handle, secure);
  if (connection == nullptr) return kJkSocketError;
  // Both -1 and system failures from setOption come out as kJkSocketError.
  return connection->socket()->setOption(option, value) == 0 ? 0 : kJkSocketError;
}

int32_t vsJkSocket_getOption(bool secure, int32_t handle, int32_t option) {
  cJSocketThread* connection = cJSocketThread::find(handle, secure);
  if (connection == nullptr) return kJkSocketError;
  int32_t value = 0;
  // A failed read returns kJkSocketError in place of the value.
  return connection->socket()->getOption(option, &value) == 0 ? value : kJkSocketError;
}

namespace {
cJSocket* makePlain(const char* host, int32_t length, int32_t port) {
  return new (std::nothrow) cJSocket(host, length, port);
}
}  // namespace

// The plain entries pass secure as false, which selects plain connections in find and the plain
// event path.
int32_t JkSocketOpen(const char* host, int32_t hostLength, int32_t port) {
  return vsJkSocket_open(false, makePlain, host, hostLength, port);
}
int32_t JkSocketConnect(int32_t handle) { return vsJkSocket_connect(false, handle); }
int32_t JkSocketSend(int32_t handle, const uint8_t* buffer, int32_t length) {
  return vsJkSocket_send(false, handle, buffer, length);
}
int32_t JkSocketReceive(int32_t handle, uint8_t* buffer, int32_t length) {
  return vsJkSocket_receive(false, handle, buffer, length);
}
int32_t JkSocketShutdown(int32_t handle, int32_t mode) { return vsJkSocket_shutdown(false, handle, mode); }
int32_t JkSocketClose(int32_t handle) { return vsJkSocket_close(false, handle); }
int32_t JkSocketAvailable(int32_t handle) { return vsJkSocket_available(false, handle); }
int32_t JkSocketGetAddress(int32_t handle, char* buffer, int32_t size) {
  return vsJkSocket_getAddress(false, handle, buffer, size);
}
int32_t JkSocketGetLocalAddress(int32_t handle, char* buffer, int32_t size) {
  return vsJkSocket_getLocalAddress(false, handle, buffer, size);
}
int32_t JkSocketGetLocalPort(int32_t handle) { return vsJkSocket_getLocalPort(false, handle); }
int32_t JkSocketGetPort(int32_t handle) { return vsJkSocket_getPort(false, handle); }
int32_t JkSocketSetOption(int32_t handle, int32_t option, int32_t value) {
  return vsJkSocket_setOption(false, handle, option, value);
}
int32_t JkSocketGetOption(int32_t handle, int32_t option) {
  return vsJkSocket_getOption(false, handle, option);
}
int32_t JkSocketGetMaxConnections() { return cJSocketThread::getMaxConnections(); }
