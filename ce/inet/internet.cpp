// The wininet handles and calls over the transfers (see wininet.h).
//
//   session { agent, proxy, bypass, time-outs }
//     └─ connection { host, port }
//          └─ request { verb, path, secure, headers, transfer }
//
// Every object sits in one handle table under shared ownership; a parent
// lists its children's handles so closing it closes them. A call holds its
// object while it runs, so a close from another thread only cancels the
// request's transfer, which ends the waiting call.
//
// Asynchronous sessions give each request a worker (async.h) on which its
// pending calls wait and report; a request's callback and context are its
// own, the callback inherited from its parent when the handle is made.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "ce/base/codepage.h"
#include "ce/base/handle_table.h"
#include "ce/crypt/wincrypt.h"
#include "ce/inet/async.h"
#include "ce/inet/transfer.h"
#include "ce/inet/url.h"
#include "ce/inet/wininet.h"
#include "ce/reg/regapi.h"

namespace {

enum class Kind { kSession, kConnection, kRequest };

// Base of every handle's object; kind is checked by find before any downcast, and callback is
// atomic because InternetSetStatusCallbackW may swap it while a worker reads it.
struct Object {
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
  Kind kind;
  // Handle numbers of the children, guarded by treeLock; closeTree closes each of them.
  std::vector<uint32_t> children;
  std::atomic<INTERNET_STATUS_CALLBACK> callback{nullptr};
};

struct Session : Object {
  Session() : Object(Kind::kSession) {}
  std::string agent;
  std::string proxy;                // "host:port" or empty
  std::vector<std::string> bypass;  // ProxyOverride patterns
  // Time-outs in milliseconds, changed by InternetSetOptionW and copied into each transfer when
  // begin starts it.
  uint32_t connectMs = 60000;
  uint32_t sendMs = 60000;
  uint32_t receiveMs = 60000;
  // From INTERNET_FLAG_ASYNC; it sends InternetOpenUrlW and InternetReadFile through the request's
  // worker.
  bool async = false;
};

struct Connection : Object {
  Connection() : Object(Kind::kConnection) {}
  std::shared_ptr<Session> session;
  std::string host;
  // A port of INTERNET_INVALID_PORT_NUMBER is replaced by HttpOpenRequestW, according to the first
  // request's secure flag.
  INTERNET_PORT port = 0;
};

struct Request : Object {
  Request() : Object(Kind::kRequest) {}
  std::shared_ptr<Connection> connection;
  std::string verb;
  std::string path;
  bool secure = false;
  std::vector<std::pair<std::string, std::string>> headers;
  std::mutex lock;  // guards transfer, worker and pending
  std::shared_ptr<VsTransfer> transfer;
  // Set by closeTree under lock; after that begin and postPending refuse to start anything new.
  bool closed = false;
  // Passed back to every status callback of this request.
  DWORD_PTR context = 0;
  std::shared_ptr<VsInetWorker> worker;  // made by the first pending call
  int pending = 0;                       // calls queued on the worker
  // Once set, report drops every status, so the job still running after a close from inside the
  // callback calls nothing more.
  std::atomic<bool> silenced{false};     // closed from inside its callback
};

std::mutex treeLock;  // guards the children lists

VsHandleTable& table() {
  static VsHandleTable handles(CeHandleKind::Internet);
  return handles;
}

// A handle is its table number cast to a pointer; 0 is what the table returns on failure.
uint32_t number(HINTERNET h) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h)); }
HINTERNET handleOf(uint32_t n) { return reinterpret_cast<HINTERNET>(uintptr_t{n}); }

template <class T>
std::shared_ptr<T> find(HINTERNET h, Kind kind) {
  // Sets ERROR_INVALID_HANDLE for an unknown number and ERROR_INTERNET_INCORRECT_HANDLE_TYPE for
  // the wrong kind, and returns null in both cases.
  auto object = std::static_pointer_cast<Object>(table().find(number(h)));
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (object->kind != kind) {
    SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    return nullptr;
  }
  return std::static_pointer_cast<T>(object);
}

HINTERNET add(const std::shared_ptr<Object>& object, Object* parent) {
  uint32_t n = table().add(object);
  if (n == 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (parent != nullptr) {
    // The callback is copied once, when the handle is made, so a later change on the parent does
    // not reach existing children.
    object->callback.store(parent->callback.load());
    std::lock_guard<std::mutex> guard(treeLock);
    parent->children.push_back(n);
  }
  return handleOf(n);
}

// Takes exactly `length` units, so unlike the overload below it does not stop at a NUL.
std::string utf8(const WCHAR* text, size_t length) {
  return text == nullptr ? std::string() : vsCeCodepage_utf8(std::u16string(text, length));
}

std::string utf8(const WCHAR* text) {
  if (text == nullptr) return std::string();
  size_t n = 0;
  while (text[n] != 0) ++n;
  return utf8(text, n);
}

BOOL failWith(DWORD error) {
  SetLastError(error);
  return FALSE;
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A host pattern of ProxyOverride: "<local>" for names without a dot, "*"
// for any run of characters.
bool matches(const std::string& pattern, const std::string& host) {
  // "<local>" is compared exactly and matches only hosts without a dot.
  if (pattern == "<local>") return host.find('.') == std::string::npos;
  const std::string p = lower(pattern);
  const std::string h = lower(host);
  // Only the first star is a wildcard; head must start the host and tail must end it. With
  // "*.lan", "printer.lan" matches, and the length test keeps head and tail from overlapping, so
  // "ab*ba" does not match "aba".
  size_t star = p.find('*');
  if (star == std::string::npos) return p == h;
  const std::string head = p.substr(0, star);
  const std::string tail = p.substr(star + 1);
  return h.size() >= head.size() + tail.size() && h.compare(0, head.size(), head) == 0 &&
         h.compare(h.size() - tail.size(), tail.size(), tail) == 0;
}

std::string readString(HKEY key, const char16_t* name) {
  DWORD type = 0;
  DWORD size = 0;
  // The first query only learns the size, and any value type but REG_SZ gives "".
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ)
    return "";
  // The size is in bytes, so it holds size / 2 units; trailing NULs are stripped after the read.
  std::u16string text(size / 2, u'\0');
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) !=
      ERROR_SUCCESS)
    return "";
  while (!text.empty() && text.back() == 0) text.pop_back();
  return vsCeCodepage_utf8(text);
}

void readPreconfig(Session* session) {
  // The error code is restored afterwards, so registry failures here never show in InternetOpenW's
  // last error.
  DWORD saved = GetLastError();
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings", 0,
                    KEY_READ, &key) == ERROR_SUCCESS) {
    DWORD type = 0;
    DWORD enabled = 0;
    DWORD size = sizeof enabled;
    if (RegQueryValueExW(key, u"ProxyEnable", nullptr, &type, reinterpret_cast<BYTE*>(&enabled), &size) ==
            ERROR_SUCCESS &&
        type == REG_DWORD && enabled != 0)
      session->proxy = readString(key, u"ProxyServer");
    const std::string overrides = readString(key, u"ProxyOverride");
    size_t begin = 0;
    // Using <= also takes the item after the last ';'. For "a; b;" the items are "a", "b" (its
    // leading space trimmed) and an empty one, which is dropped.
    while (begin <= overrides.size()) {
      size_t end = overrides.find(';', begin);
      if (end == std::string::npos) end = overrides.size();
      std::string item = overrides.substr(begin, end - begin);
      // An item of only spaces yields npos here, and erasing from 0 to npos empties it.
      item.erase(0, item.find_first_not_of(' '));
      if (!item.empty()) session->bypass.push_back(item);
      begin = end + 1;
    }
    RegCloseKey(key);
  }
  SetLastError(saved);
}

void closeTree(uint32_t n) {
  // Removing from the table first makes a second close of the same handle find nothing and return;
  // children are swapped out under treeLock and closed without it.
  auto object = std::static_pointer_cast<Object>(table().remove(n));
  if (!object) return;
  std::vector<uint32_t> children;
  {
    std::lock_guard<std::mutex> guard(treeLock);
    children.swap(object->children);
  }
  for (uint32_t child : children) closeTree(child);
  if (object->kind == Kind::kRequest) {
    auto request = std::static_pointer_cast<Request>(object);
    std::shared_ptr<VsTransfer> transfer;
    std::shared_ptr<VsInetWorker> worker;
    {
      std::lock_guard<std::mutex> guard(request->lock);
      request->closed = true;
      transfer = request->transfer;
      worker = request->worker;
    }
    // Cancelling wakes any call still waiting on the transfer, which holds its own reference and
    // returns with the transfer's error.
    if (transfer) transfer->cancel();
    if (worker) {
      // A close from inside the callback runs on the worker: it silences the request, and finish
      // then detaches rather than joins.
      if (worker->onWorker()) request->silenced = true;
      worker->finish();
    }
  }
}

std::shared_ptr<VsTransfer> transferOf(const std::shared_ptr<Request>& request) {
  std::lock_guard<std::mutex> guard(request->lock);
  return request->transfer;
}

// Starts a new exchange of the request: 0 or the error.
DWORD begin(const std::shared_ptr<Request>& request, bool stream, const std::string& body, bool follow,
            std::shared_ptr<VsTransfer>* started) {
  const Connection& c = *request->connection;
  const Session& s = *c.session;
  VsTransferSetup setup;
  setup.url = std::string(request->secure ? "https://" : "http://") + c.host + ":" + std::to_string(c.port) +
              request->path;
  setup.verb = request->verb;
  setup.agent = s.agent;
  // Redirects are followed only when the caller asks and the verb is GET or HEAD.
  setup.follow = follow && (request->verb == "GET" || request->verb == "HEAD");
  setup.streamBody = stream;
  setup.body = body;
  for (const auto& [name, value] : request->headers) {
    setup.headerLines.push_back(name + ": " + value);
    // A Content-Length request header also sets the transfer's content length, parsed with atoll.
    if (lower(name) == "content-length") setup.contentLength = std::atoll(value.c_str());
  }
  // The proxy is used unless some bypass pattern matches the host.
  if (!s.proxy.empty() && std::none_of(s.bypass.begin(), s.bypass.end(),
                                       [&](const std::string& p) { return matches(p, c.host); }))
    setup.proxy = s.proxy;
  setup.connectMs = s.connectMs;
  setup.sendMs = s.sendMs;
  setup.receiveMs = s.receiveMs;
  auto transfer = std::make_shared<VsTransfer>(std::move(setup));
  {
    std::lock_guard<std::mutex> guard(request->lock);
    // Checked under the lock after the setup is built, so a closed request never gets a new
    // transfer; a close after this point finds it and cancels it.
    if (request->closed) return ERROR_INTERNET_OPERATION_CANCELLED;
    request->transfer = transfer;
  }
  *started = transfer;
  return transfer->start();
}

// Starts a new exchange and, unless it streams its body, waits for the
// response head.
BOOL send(const std::shared_ptr<Request>& request, bool stream, const std::string& body, bool follow) {
  std::shared_ptr<VsTransfer> transfer;
  DWORD error = begin(request, stream, body, follow, &transfer);
  // A streamed send returns at once; its body comes from InternetWriteFile and ends with
  // HttpEndRequestW.
  if (error == 0 && !stream) error = transfer->waitHeaders();
  return error == 0 ? TRUE : failWith(error);
}

// A status to the request's callback, on its worker, with no lock held.
void report(const std::shared_ptr<Request>& request, HINTERNET handle, DWORD status, void* information,
            DWORD length) {
  // The callback is read again at each report, so a swap takes effect from the next status.
  INTERNET_STATUS_CALLBACK callback = request->callback.load();
  if (callback == nullptr || request->silenced) return;
  callback(handle, request->context, status, information, length);
}

void reportComplete(const std::shared_ptr<Request>& request, HINTERNET handle, DWORD_PTR result,
                    DWORD error) {
  // The result is reported as 0 whenever there is an error.
  INTERNET_ASYNC_RESULT outcome{error == 0 ? result : 0, error};
  report(request, handle, INTERNET_STATUS_REQUEST_COMPLETE, &outcome, sizeof outcome);
}

// Queues a call on the request's worker, made with the first one: false
// once the request is closed.
bool postPending(const std::shared_ptr<Request>& request, std::function<void()> job) {
  std::lock_guard<std::mutex> guard(request->lock);
  if (request->closed) return false;
  // The worker is made on the first pending call; pending is raised before posting so readAsync
  // sees the job, and lowered again if the worker has already finished.
  if (!request->worker) request->worker = std::make_shared<VsInetWorker>();
  ++request->pending;
  if (request->worker->post(std::move(job))) return true;
  --request->pending;
  return false;
}

void endPending(const std::shared_ptr<Request>& request) {
  std::lock_guard<std::mutex> guard(request->lock);
  --request->pending;
}

// The open of an asynchronous InternetOpenUrlW, on the worker.
void openPending(const std::shared_ptr<Request>& request, HINTERNET handle) {
  INTERNET_ASYNC_RESULT created{reinterpret_cast<DWORD_PTR>(handle), 0};
  // Statuses go in order: handle created, connecting, then connected, sending and sent only once
  // the connection is known, response statuses once the head has arrived, and complete last, with
  // the handle as the result.
  report(request, handle, INTERNET_STATUS_HANDLE_CREATED, &created, sizeof created);
  report(request, handle, INTERNET_STATUS_CONNECTING_TO_SERVER, nullptr, 0);
  std::shared_ptr<VsTransfer> transfer;
  DWORD error = begin(request, false, "", true, &transfer);
  if (error == 0 && transfer->waitConnected()) {
    report(request, handle, INTERNET_STATUS_CONNECTED_TO_SERVER, nullptr, 0);
    report(request, handle, INTERNET_STATUS_SENDING_REQUEST, nullptr, 0);
    report(request, handle, INTERNET_STATUS_REQUEST_SENT, nullptr, 0);
  }
  if (error == 0) error = transfer->waitHeaders();
  if (error == 0) {
    report(request, handle, INTERNET_STATUS_RECEIVING_RESPONSE, nullptr, 0);
    report(request, handle, INTERNET_STATUS_RESPONSE_RECEIVED, nullptr, 0);
  }
  // Lowered before the completion report, so a read made inside that callback finds no queued call
  // and can take its bytes at once.
  endPending(request);
  reportComplete(request, handle, reinterpret_cast<DWORD_PTR>(handle), error);
}

// A read of an asynchronous session: at once when its bytes are there,
// else on the worker.
BOOL readAsync(const std::shared_ptr<Request>& request, HINTERNET handle,
               const std::shared_ptr<VsTransfer>& transfer, void* buffer, DWORD length, DWORD* read) {
  {
    std::lock_guard<std::mutex> guard(request->lock);
    uint32_t got = 0;
    uint32_t error = 0;
    // Calls still queued come first, so the bytes keep their order.
    if (request->pending == 0 && transfer->take(buffer, length, false, &got, &error)) {
      *read = got;
      return error == 0 ? TRUE : failWith(error);
    }
  }
  // The caller's buffer and read are written later on the worker, so they must stay valid until
  // the request-complete status.
  auto job = [request, handle, transfer, buffer, length, read] {
    uint32_t got = 0;
    uint32_t error = 0;
    transfer->take(buffer, length, true, &got, &error);
    *read = got;
    endPending(request);
    reportComplete(request, handle, TRUE, error);
  };
  if (!postPending(request, job)) return failWith(ERROR_INTERNET_OPERATION_CANCELLED);
  // FALSE with ERROR_IO_PENDING means the result arrives as INTERNET_STATUS_REQUEST_COMPLETE with
  // TRUE as the result.
  return failWith(ERROR_IO_PENDING);
}

}  // namespace

HINTERNET InternetOpenW(const WCHAR* agent, DWORD accessType, const WCHAR* proxy, const WCHAR* proxyBypass,
                        DWORD flags) {
  auto session = std::make_shared<Session>();
  session->agent = utf8(agent);
  session->async = (flags & INTERNET_FLAG_ASYNC) != 0;
  // Preconfigured sessions read their proxy and bypass list from the registry; an explicit bypass
  // string is kept as a single pattern and is not split.
  if (accessType == INTERNET_OPEN_TYPE_PRECONFIG) {
    readPreconfig(session.get());
  } else if (accessType == INTERNET_OPEN_TYPE_PROXY) {
    session->proxy = utf8(proxy);
    std::string bypass = utf8(proxyBypass);
    if (!bypass.empty()) session->bypass.push_back(bypass);
  } else if (accessType != INTERNET_OPEN_TYPE_DIRECT) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return add(session, nullptr);
}

INTERNET_STATUS_CALLBACK InternetSetStatusCallbackW(HINTERNET handle, INTERNET_STATUS_CALLBACK callback) {
  auto object = std::static_pointer_cast<Object>(table().find(number(handle)));
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INTERNET_INVALID_STATUS_CALLBACK;
  }
  // Works on a handle of any kind and returns the callback it replaces.
  return object->callback.exchange(callback);
}

HINTERNET InternetOpenUrlW(HINTERNET handle, const WCHAR* url, const WCHAR* headers, DWORD headersLength,
                           DWORD, DWORD_PTR context) {
  auto session = find<Session>(handle, Kind::kSession);
  if (!session) return nullptr;
  if (url == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  URL_COMPONENTSW parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwHostNameLength = 1;  // pointed at within the URL
  parts.dwUrlPathLength = 1;
  if (!InternetCrackUrlW(url, 0, 0, &parts)) return nullptr;
  // This connection gets no handle: the request is added under the session, so closing the session
  // closes it.
  auto connection = std::make_shared<Connection>();
  connection->session = session;
  connection->host = utf8(parts.lpszHostName, parts.dwHostNameLength);
  connection->port = parts.nPort;
  auto request = std::make_shared<Request>();
  request->connection = connection;
  request->verb = "GET";
  request->path = vsCeInet_encodePath(utf8(parts.lpszUrlPath, parts.dwUrlPathLength));
  request->secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  request->context = context;
  HINTERNET opened = add(request, session.get());
  if (opened == nullptr) return nullptr;
  // Extra headers are added before sending; on failure the handle is closed, and the error is
  // saved across closeTree.
  if (headers != nullptr && headersLength != 0 &&
      !HttpAddRequestHeadersW(opened, headers, headersLength, HTTP_ADDREQ_FLAG_ADD)) {
    const DWORD error = GetLastError();
    closeTree(number(opened));
    SetLastError(error);
    return nullptr;
  }
  // Asynchronous opens return null with ERROR_IO_PENDING; the handle arrives through
  // HANDLE_CREATED and as the request-complete result.
  if (session->async) {
    if (!postPending(request, [request, opened] { openPending(request, opened); })) {
      closeTree(number(opened));
      SetLastError(ERROR_INTERNET_OPERATION_CANCELLED);
      return nullptr;
    }
    SetLastError(ERROR_IO_PENDING);
    return nullptr;
  }
  if (!send(request, false, "", true)) {
    const DWORD error = GetLastError();
    closeTree(number(opened));
    SetLastError(error);
    return nullptr;
  }
  return opened;
}

BOOL InternetSetOptionW(HINTERNET handle, DWORD option, void* buffer, DWORD length) {
  auto session = find<Session>(handle, Kind::kSession);
  if (!session) return FALSE;
  // Every option takes exactly one DWORD, copied with memcpy so an unaligned buffer is fine.
  if (buffer == nullptr || length != sizeof(DWORD)) return failWith(ERROR_INVALID_PARAMETER);
  DWORD value;
  std::memcpy(&value, buffer, sizeof value);
  switch (option) {
    case INTERNET_OPTION_CONNECT_TIMEOUT:
      session->connectMs = value;
      return TRUE;
    case INTERNET_OPTION_SEND_TIMEOUT:
      session->sendMs = value;
      return TRUE;
    case INTERNET_OPTION_RECEIVE_TIMEOUT:
      session->receiveMs = value;
      return TRUE;
    default:
      return failWith(ERROR_INTERNET_INVALID_OPTION);
  }
}

namespace {

BOOL queryRequestOption(HINTERNET handle, DWORD option, void* buffer, DWORD* length) {
  auto request = find<Request>(handle, Kind::kRequest);
  if (!request) return FALSE;
  auto transfer = transferOf(request);
  if (option == INTERNET_OPTION_SERVER_CERT_CONTEXT) {
    std::vector<std::string> chain = transfer ? transfer->chain() : std::vector<std::string>();
    if (!request->secure || chain.empty()) return failWith(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    // A null or short buffer gets the needed length and ERROR_INSUFFICIENT_BUFFER, the usual
    // two-call size query.
    if (buffer == nullptr || *length < sizeof(PCCERT_CONTEXT)) {
      *length = sizeof(PCCERT_CONTEXT);
      return failWith(ERROR_INSUFFICIENT_BUFFER);
    }
    // The server's own certificate is the first of the chain; the context goes to the caller, who
    // frees it.
    PCCERT_CONTEXT context =
        CertCreateCertificateContext(X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(chain[0].data()),
                                     static_cast<DWORD>(chain[0].size()));
    if (context == nullptr) return FALSE;
    std::memcpy(buffer, &context, sizeof context);
    *length = sizeof context;
    return TRUE;
  }
  std::string info;
  std::string suite;
  if (!request->secure || !transfer || !transfer->session(&info, &suite))
    return failWith(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
  if (buffer == nullptr || *length < sizeof(INTERNET_SECURITY_CONNECTION_INFO)) {
    *length = sizeof(INTERNET_SECURITY_CONNECTION_INFO);
    return failWith(ERROR_INSUFFICIENT_BUFFER);
  }
  INTERNET_SECURITY_CONNECTION_INFO out{};
  out.dwSize = sizeof out;
  out.fSecure = TRUE;
  std::memcpy(&out.connectionInfo, info.data(), sizeof out.connectionInfo);
  out.cipherInfo.dwProtocol = out.connectionInfo.dwProtocol;
  const std::u16string name = vsCeCodepage_utf16(suite);
  // At most 63 units are copied; out was zero-filled, so the name ends with a NUL.
  std::memcpy(out.cipherInfo.szCipherSuite, name.data(), std::min<size_t>(name.size(), 63) * sizeof(WCHAR));
  std::memcpy(buffer, &out, sizeof out);
  *length = sizeof out;
  return TRUE;
}

}  // namespace

BOOL InternetQueryOptionW(HINTERNET handle, DWORD option, void* buffer, DWORD* length) {
  if (length == nullptr) return failWith(ERROR_INVALID_PARAMETER);
  // These two options need a request handle; every other option needs a session.
  if (option == INTERNET_OPTION_SERVER_CERT_CONTEXT || option == INTERNET_OPTION_SECURITY_CONNECTION_INFO)
    return queryRequestOption(handle, option, buffer, length);
  auto session = find<Session>(handle, Kind::kSession);
  if (!session) return FALSE;
  DWORD value;
  switch (option) {
    case INTERNET_OPTION_CONNECT_TIMEOUT:
      value = session->connectMs;
      break;
    case INTERNET_OPTION_SEND_TIMEOUT:
      value = session->sendMs;
      break;
    case INTERNET_OPTION_RECEIVE_TIMEOUT:
      value = session->receiveMs;
      break;
    default:
      return failWith(ERROR_INTERNET_INVALID_OPTION);
  }
  if (buffer == nullptr || *length < sizeof value) {
    *length = sizeof value;
    return failWith(ERROR_INSUFFICIENT_BUFFER);
  }
  std::memcpy(buffer, &value, sizeof value);
  *length = sizeof value;
  return TRUE;
}

HINTERNET InternetConnectW(HINTERNET handle, const WCHAR* server, INTERNET_PORT port, const WCHAR*,
                           const WCHAR*, DWORD service, DWORD, DWORD_PTR) {
  auto session = find<Session>(handle, Kind::kSession);
  if (!session) return nullptr;
  if (server == nullptr || server[0] == 0 || service != INTERNET_SERVICE_HTTP) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto connection = std::make_shared<Connection>();
  connection->session = session;
  connection->host = utf8(server);
  connection->port = port;
  return add(connection, session.get());
}

HINTERNET HttpOpenRequestW(HINTERNET handle, const WCHAR* verb, const WCHAR* path, const WCHAR*, const WCHAR*,
                           const WCHAR**, DWORD flags, DWORD_PTR) {
  auto connection = find<Connection>(handle, Kind::kConnection);
  if (!connection) return nullptr;
  auto request = std::make_shared<Request>();
  request->connection = connection;
  // A null or empty verb means GET.
  request->verb = verb == nullptr || verb[0] == 0 ? "GET" : utf8(verb);
  request->path = vsCeInet_encodePath(utf8(path));
  request->secure = (flags & INTERNET_FLAG_SECURE) != 0;
  // Filled in by the first request opened on the connection, so later requests keep that port
  // whatever their own secure flag.
  if (connection->port == INTERNET_INVALID_PORT_NUMBER)
    connection->port = request->secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT;
  return add(request, connection.get());
}

BOOL HttpAddRequestHeadersW(HINTERNET handle, const WCHAR* headers, DWORD length, DWORD modifiers) {
  auto request = find<Request>(handle, Kind::kRequest);
  if (!request) return FALSE;
  if (headers == nullptr) return failWith(ERROR_INVALID_PARAMETER);
  std::vector<std::pair<std::string, std::string>> lines;
  // A length of all ones means the text is NUL-terminated.
  const std::string text = length == 0xFFFFFFFFu ? utf8(headers) : utf8(headers, length);
  if (!vsCeInet_splitHeaders(text, &lines)) return failWith(ERROR_INVALID_PARAMETER);
  std::lock_guard<std::mutex> guard(request->lock);
  for (const auto& line : lines) {
    const std::string& name = line.first;
    const std::string& value = line.second;
    const std::string key = lower(name);
    auto same = std::find_if(request->headers.begin(), request->headers.end(),
                             [&key](const auto& h) { return lower(h.first) == key; });
    // Coalesce appends to the first same-named header ("a" then "b" gives "a, b"); replace
    // overwrites it; otherwise the line is added even if it duplicates one.
    if (same != request->headers.end() && (modifiers & HTTP_ADDREQ_FLAG_COALESCE) != 0) {
      same->second += ", " + value;
    } else if (same != request->headers.end() && (modifiers & HTTP_ADDREQ_FLAG_REPLACE) != 0) {
      same->second = value;
    } else {
      request->headers.emplace_back(name, value);
    }
  }
  return TRUE;
}

BOOL HttpSendRequestW(HINTERNET handle, const WCHAR* headers, DWORD headersLength, void* optional,
                      DWORD optionalLength) {
  auto request = find<Request>(handle, Kind::kRequest);
  if (!request) return FALSE;
  if (headers != nullptr && headersLength != 0 &&
      !HttpAddRequestHeadersW(handle, headers, headersLength, HTTP_ADDREQ_FLAG_ADD))
    return FALSE;
  std::string body;
  // A null optional gives an empty body whatever optionalLength says.
  if (optional != nullptr) body.assign(static_cast<const char*>(optional), optionalLength);
  return send(request, false, body, true);
}

BOOL HttpSendRequestExW(HINTERNET handle, INTERNET_BUFFERSW*, INTERNET_BUFFERSW*, DWORD, DWORD_PTR) {
  auto request = find<Request>(handle, Kind::kRequest);
  if (!request) return FALSE;
  // Streams the body and never follows redirects; the buffers and flags are ignored.
  return send(request, true, "", false);
}

BOOL InternetWriteFile(HINTERNET handle, const void* buffer, DWORD length, DWORD* written) {
  auto request = find<Request>(handle, Kind::kRequest);
  if (!request) return FALSE;
  if (written == nullptr || (buffer == nullptr && length > 0)) return failWith(ERROR_INVALID_PARAMETER);
  *written = 0;
  auto transfer = transferOf(request);
  // No transfer means nothing has been sent on this request yet.
  if (!transfer) return failWith(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  DWORD error = transfer->write(buffer, length);
  if (error != 0) return failWith(error);
  *written = length;
  return TRUE;
}

BOOL HttpEndRequestW(HINTERNET handle, INTERNET_BUFFERSW*, DWORD, DWORD_PTR) {
  auto request = find<Request>(handle, Kind::kRequest);
  if (!request) return FALSE;
  auto transfer = transferOf(request);
  if (!transfer) return failWith(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  DWORD error = transfer->endUpload();
  return error == 0 ? TRUE : failWith(error);
}

BOOL HttpQueryInfoW(HINTERNET handle, DWORD infoLevel, void* buffer, DWORD* length, DWORD*) {
  auto request = find<Request>(handle, Kind::kRequest);
  if (!request) return FALSE;
  if (length == nullptr) return failWith(ERROR_INVALID_PARAMETER);
  auto transfer = transferOf(request);
  if (!transfer) return failWith(ERROR_HTTP_HEADER_NOT_FOUND);
  const std::string block = transfer->headers();
  if (block.empty()) return failWith(ERROR_HTTP_HEADER_NOT_FOUND);
  // The low 16 bits select the item; the high bits carry flags such as HTTP_QUERY_FLAG_NUMBER.
  const DWORD level = infoLevel & 0xFFFF;
  std::string text;
  if (level == HTTP_QUERY_RAW_HEADERS_CRLF) {
    text = block;
  } else if (level == HTTP_QUERY_STATUS_CODE) {
    size_t space = block.find(' ');
    size_t end = block.find_first_of(" \r\n", space + 1);
    if (space == std::string::npos) return failWith(ERROR_HTTP_HEADER_NOT_FOUND);
    // Takes the text between the first space and the next space or line end: "HTTP/1.1 404 Not
    // Found" gives "404".
    text = block.substr(space + 1, end - space - 1);
  } else if (level == HTTP_QUERY_CONTENT_LENGTH || level == HTTP_QUERY_CONTENT_TYPE) {
    const char* name = level == HTTP_QUERY_CONTENT_LENGTH ? "content-length" : "content-type";
    std::vector<std::pair<std::string, std::string>> lines;
    size_t first = block.find("\r\n");
    // Skips the status line before splitting, so only header lines are searched.
    std::string rest = first == std::string::npos ? "" : block.substr(first + 2);
    if (!vsCeInet_splitHeaders(rest, &lines)) lines.clear();
    auto found =
        std::find_if(lines.begin(), lines.end(), [name](const auto& h) { return lower(h.first) == name; });
    if (found == lines.end()) return failWith(ERROR_HTTP_HEADER_NOT_FOUND);
    text = found->second;
  } else {
    return failWith(ERROR_HTTP_HEADER_NOT_FOUND);
  }
  if ((infoLevel & HTTP_QUERY_FLAG_NUMBER) != 0) {
    // Only 1 to 10 digits pass, and the value must fit 32 bits: "4294967296" has 10 digits but is
    // refused.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 10)
      return failWith(ERROR_HTTP_HEADER_NOT_FOUND);
    uint64_t value = std::stoull(text);
    if (value > 0xFFFFFFFFu) return failWith(ERROR_HTTP_HEADER_NOT_FOUND);
    if (buffer == nullptr || *length < sizeof(DWORD)) {
      *length = sizeof(DWORD);
      return failWith(ERROR_INSUFFICIENT_BUFFER);
    }
    auto word = static_cast<DWORD>(value);
    std::memcpy(buffer, &word, sizeof word);
    *length = sizeof word;
    return TRUE;
  }
  const std::u16string wide = vsCeCodepage_utf16(text);
  // The needed size counts the NUL, but on success the length excludes it: "200" needs 8 bytes and
  // returns 6.
  const DWORD bytes = static_cast<DWORD>((wide.size() + 1) * sizeof(WCHAR));
  if (buffer == nullptr || *length < bytes) {
    *length = bytes;
    return failWith(ERROR_INSUFFICIENT_BUFFER);
  }
  std::memcpy(buffer, wide.c_str(), bytes);
  *length = bytes - sizeof(WCHAR);
  return TRUE;
}

BOOL InternetQueryDataAvailable(HINTERNET handle, DWORD* available, DWORD, DWORD_PTR) {
  auto request = find<Request>(handle, Kind::kRequest);
  if (!request) return FALSE;
  if (available == nullptr) return failWith(ERROR_INVALID_PARAMETER);
  auto transfer = transferOf(request);
  if (!transfer) return failWith(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  uint32_t count = 0;
  DWORD error = transfer->available(&count);
  *available = count;
  return error == 0 ? TRUE : failWith(error);
}

BOOL InternetReadFile(HINTERNET handle, void* buffer, DWORD length, DWORD* read) {
  auto request = find<Request>(handle, Kind::kRequest);
  if (!request) return FALSE;
  if (read == nullptr || (buffer == nullptr && length > 0)) return failWith(ERROR_INVALID_PARAMETER);
  *read = 0;
  auto transfer = transferOf(request);
  if (!transfer) return failWith(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  // A zero-length read succeeds at once with nothing read and never reaches the transfer or the
  // worker.
  if (length == 0) return TRUE;
  if (request->connection->session->async) return readAsync(request, handle, transfer, buffer, length, read);
  uint32_t got = 0;
  DWORD error = transfer->read(buffer, length, &got);
  *read = got;
  return error == 0 ? TRUE : failWith(error);
}

BOOL InternetCloseHandle(HINTERNET handle) {
  auto object = table().find(number(handle));
  if (!object) return failWith(ERROR_INVALID_HANDLE);
  // The lookup only chooses the error; closeTree removes the handle and closes everything below
  // it.
  closeTree(number(handle));
  return TRUE;
}

DWORD vsCeInet_bufferedBytes(HINTERNET handle) {
  auto object = std::static_pointer_cast<Object>(table().find(number(handle)));
  // Returns 0 for an unknown handle, one that is not a request, or a request not yet sent.
  if (!object || object->kind != Kind::kRequest) return 0;
  auto transfer = transferOf(std::static_pointer_cast<Request>(object));
  return transfer ? transfer->buffered() : 0;
}
