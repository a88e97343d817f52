// HTTP connections of MIDlets over the Internet library (see jk_http.h).
//
// Three slots, each with a worker thread that waits on the slot's
// manual-reset event and performs one command at a time:
//
//   slot { lock; ConnectState { handle, event, thread, state, command,
//          param, bodyStarted, busy }; HttpResource { connect, request,
//          host, port, path, method, https, header records, body, read
//          buffer, response header text and how much of it went out } }
//
// The JkHttp calls (VM thread) store their arguments and the command under
// the slot's lock and signal the event; the worker takes the command under
// the lock and runs it without. A command replaced before the worker took
// it ends with event 0 / 10000, so no Java waiter is left behind. A close
// always wins: it closes the request handle of a busy slot, which ends a
// blocked library call, and the worker releases the slot before it posts
// the close's event.
#include "port/http_connection.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "ce/base/codepage.h"
#include "ce/core/event.h"
#include "ce/core/kernel_object.h"
#include "ce/core/thread.h"
#include "ce/core/wait.h"
#include "ce/crypt/wincrypt.h"
#include "ce/fs/file.h"
#include "ce/inet/wininet.h"
#include "port/conn_manager.h"
#include "port/jk_http.h"
#include "port/trace.h"
#include "port/vm_window.h"
#include "vm/services/events/http_event.h"

namespace {

constexpr int kSlots = 3;
// Five minutes, set as both the receive and the send timeout of the session.
constexpr DWORD kLibraryTimeoutMs = 300000;
// How long HttpFinalize waits for a resumed worker to return before it terminates it.
constexpr DWORD kWorkerEndWaitMs = 200;
constexpr int kWorkerPriority = 5;
// A worker's last line, written by the worker or, for one that never ran,
// by HttpFinalize in its place.
constexpr const char* kWorkerEndLine = "HttpThread : HTTP_THREAD_END\n";
constexpr size_t kMaxHostUnits = 256;
constexpr size_t kMaxPathUnits = 256;
// The test certificate is read in 128-byte pieces up to about 4096 bytes;
// vsJkHttp_checkCertificate refuses anything larger.
constexpr DWORD kCertFileMax = 4096;
constexpr DWORD kCertFilePiece = 128;

// A slot's state keeps the last command handed over, and callSlot checks calls against it.
// kCommandThreadEnd is set only by HttpFinalize and is never a state.
enum : int32_t {
  kCommandNone = 0,
  kCommandOpen = 1,
  kCommandWriteHeader = 2,
  kCommandWrite = 3,
  kCommandFinishRequest = 4,
  kCommandRead = 5,
  kCommandClose = 6,
  kCommandThreadEnd = 7,
};

struct Slot {
  std::mutex lock;
  // ConnectState.
  int32_t handle = -1;
  HANDLE event = nullptr;
  HANDLE thread = nullptr;
  // The worker is created suspended at HttpInitialize and resumed by the
  // slot's first command: a run that opens no connection runs no worker
  // (the CE layer starts a host thread at the first resume).
  bool workerResumed = false;
  // The worker clears command when it takes it, but state stays at the last hand-over until the
  // slot is released.
  int32_t state = kCommandNone;
  int32_t command = kCommandNone;
  // The Java waiter's value, passed back with every event of the slot.
  uint32_t param = 0;
  // Set once HttpSendRequestExW has begun a body; it tells commandFinishRequest to end that
  // request instead of sending a new one.
  bool bodyStarted = false;
  // True while the worker runs a command without the lock; JkHttpClose reads it to decide whether
  // to close the request handle itself.
  bool busy = false;
  // HttpResource.
  HINTERNET connect = nullptr;
  HINTERNET request = nullptr;
  std::u16string host;
  INTERNET_PORT port = 0;
  std::u16string path;
  const char16_t* method = u"GET";
  bool https = false;
  // The header records, the body and the read buffer are the caller's memory, stored by pointer.
  // They must stay valid until the worker posts the command's event.
  const JkHttpHeader* headers = nullptr;
  int32_t headerCount = 0;
  const uint8_t* body = nullptr;
  int32_t bodyLength = 0;
  uint8_t* readBuffer = nullptr;
  int32_t readLength = 0;
  // The filtered response header, handed to reads before any body byte; headerSent counts the
  // bytes already copied out.
  std::string headerText;
  size_t headerSent = 0;
  bool headerFetched = false;
  bool headerDelivered = false;
};

Slot slots[kSlots];
HINTERNET session = nullptr;
uint32_t nextHandle = 1;
// Opens counted against the connection manager; the last close lets the connection go only if
// openedForHttp shows this module opened it.
int32_t openCount = 0;
bool openedForHttp = false;

void post(uint32_t param, int32_t event, int32_t value) { AmNotifyHttpEvent(param, event, value); }

// The event-0 code of the Internet library's last error.
int32_t mappedError() {
  // Read straight after the failing call, so callers must take the code before making any other
  // library call.
  DWORD error = GetLastError();
  switch (error) {
    case ERROR_INTERNET_TIMEOUT:
      return kJkHttpErrorTimeout;
    case ERROR_INTERNET_SEC_CERT_DATE_INVALID:
      return kJkHttpErrorCertExpired;
    case ERROR_INTERNET_SEC_CERT_CN_INVALID:
      return kJkHttpErrorCertSitenameMismatch;
    case ERROR_INTERNET_INVALID_CA:
      return kJkHttpErrorCertUnrecognizedIssuer;
    case ERROR_INTERNET_SEC_INVALID_CERT:
      return kJkHttpErrorCertBadExtensions;
    default:
      TracePrintfA("GetLastError Value = %u\n", static_cast<unsigned>(error));
      return kJkHttpErrorCustomerSpecMin;
  }
}

// Each slot's lock is held only for its comparison, so vsJkHttp_requestOf and the callers that
// change fields lock the slot again.
Slot* slotOf(int32_t handle) {
  for (Slot& slot : slots) {
    std::lock_guard<std::mutex> guard(slot.lock);
    if (slot.handle == handle && handle != -1) return &slot;
  }
  return nullptr;
}

// Frees the slot's resource; with the slot's lock held.
void releaseLocked(Slot& slot) {
  // The request is closed before its connection. The event, thread, busy flag and resumed flag are
  // left alone, so the worker keeps serving the slot.
  if (slot.request != nullptr) InternetCloseHandle(slot.request);
  if (slot.connect != nullptr) InternetCloseHandle(slot.connect);
  slot.request = nullptr;
  slot.connect = nullptr;
  slot.host.clear();
  slot.path.clear();
  slot.headers = nullptr;
  slot.headerCount = 0;
  slot.body = nullptr;
  slot.bodyLength = 0;
  slot.readBuffer = nullptr;
  slot.readLength = 0;
  slot.headerText.clear();
  slot.headerSent = 0;
  slot.headerFetched = false;
  slot.headerDelivered = false;
  slot.https = false;
  slot.handle = -1;
  slot.state = kCommandNone;
  slot.command = kCommandNone;
  slot.param = 0;
  slot.bodyStarted = false;
}

// Hands a command to the worker, resumed by its slot's first command; with
// the slot's lock held. A command still waiting is replaced and ends with
// 10000.
int32_t handOverLocked(Slot& slot, int32_t command, const char* name) {
  // The worker starts only here, at its slot's first command; a failed resume leaves the slot as
  // it was and returns -1.
  if (!slot.workerResumed) {
    if (ResumeThread(slot.thread) == kSuspendCountFailed) {
      TracePrintfA("%s : Error can not ResumeThread\n", name);
      return -1;
    }
    slot.workerResumed = true;
  }
  // Handing over the same command again just merges with the waiting one. A different one, e.g. a
  // close arriving while a read still waits, first ends the waiting command's Java waiter with an
  // error.
  if (slot.command != kCommandNone && slot.command != command)
    post(slot.param, kJkHttpEventError, kJkHttpErrorCustomerSpecMin);
  // state is set before SetEvent, so the worker, which reads state after waking, already sees the
  // new command.
  slot.state = command;
  slot.command = command;
  if (!SetEvent(slot.event)) {
    slot.state = kCommandNone;
    TracePrintfA("%s : Error can not HttpEventSet\n", name);
    return -1;
  }
  return 0;
}

bool connectionUp() {
  if (cJConnManager::checkStatus() != cJConnManager::kStatusDisconnected) return true;
  if (cJConnManager::Reopen() != 0) return true;
  TracePrintfA("cJConnManager::Reopen failed\n");
  return false;
}

// The name of a header line in lower case; empty for a line without a colon.
std::string lowerName(const std::string& line) {
  // Example: "Content-Length: 5\r\n" gives "content-length".
  const size_t colon = line.find(':');
  std::string name = colon == std::string::npos ? "" : line.substr(0, colon);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// Whether a Transfer-Encoding line names a coding that frames the body:
// any value but "identity" (of any case, blanks around it), which leaves
// the body as it is and its length to Content-Length.
bool framesBody(const std::string& line) {
  // Example: "Transfer-Encoding:  Chunked \r\n" yields "chunked", which frames the body; "
  // IDENTITY" does not.
  const size_t colon = line.find(':');
  std::string value = colon == std::string::npos ? "" : line.substr(colon + 1);
  const size_t first = value.find_first_not_of(" \t\r\n");
  const size_t last = value.find_last_not_of(" \t\r\n");
  value = first == std::string::npos ? "" : value.substr(first, last - first + 1);
  for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return value != "identity";
}

// The response header text without its Transfer-Encoding and TE lines
// (names of any case); with the slot's lock held. A body sent with a
// transfer coding other than identity has no length of its own, whatever a
// Content-Length line says (the coding wins), so such lines go too and
// Java finds no length.
bool fetchHeaderLocked(Slot& slot) {
  // The first query asks only for the size in bytes. The buffer gets one spare unit and is then
  // cut to the size the second call reports.
  if (slot.headerFetched) return true;
  DWORD size = 0;
  HttpQueryInfoW(slot.request, HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, &size, nullptr);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return false;
  std::u16string raw(size / sizeof(WCHAR) + 1, u'\0');
  if (!HttpQueryInfoW(slot.request, HTTP_QUERY_RAW_HEADERS_CRLF, raw.data(), &size, nullptr)) return false;
  raw.resize(size / sizeof(WCHAR));
  const std::string text = vsCeCodepage_utf8(raw);
  std::vector<std::string> lines;
  bool coded = false;
  // Lines keep their "\r\n", so the kept ones join back unchanged, and a last line without one is
  // kept whole. The coding is found over all lines first because a Content-Length line may come
  // before the Transfer-Encoding one.
  for (size_t begin = 0; begin < text.size();) {
    size_t end = text.find("\r\n", begin);
    end = end == std::string::npos ? text.size() : end + 2;
    lines.push_back(text.substr(begin, end - begin));
    coded = coded || (lowerName(lines.back()) == "transfer-encoding" && framesBody(lines.back()));
    begin = end;
  }
  std::string kept;
  for (const std::string& line : lines) {
    const std::string name = lowerName(line);
    if (name == "transfer-encoding" || name == "te" || (coded && name == "content-length")) continue;
    kept += line;
  }
  slot.headerText = kept;
  slot.headerSent = 0;
  slot.headerFetched = true;
  return true;
}

// A CR or LF would start a new header line, and a colon in a name would split it; an empty text
// passes.
bool unsafeText(const uint8_t* text, uint32_t length, bool name) {
  for (uint32_t i = 0; i < length; ++i)
    if (text[i] == '\r' || text[i] == '\n' || (name && text[i] == ':')) return true;
  return false;
}

// The header records carry 32-bit addresses; 0 becomes null, which commandWriteHeader accepts only
// with a zero length.
const uint8_t* lowPointer(uint32_t address) { return reinterpret_cast<const uint8_t*>(uintptr_t{address}); }

// ---- Worker commands (run without the slot's lock) ----

void commandOpen(Slot& slot) {
  std::u16string host;
  std::u16string path;
  const char16_t* method;
  bool https;
  INTERNET_PORT port;
  uint32_t param;
  {
    std::lock_guard<std::mutex> guard(slot.lock);
    host = slot.host;
    path = slot.path;
    method = slot.method;
    https = slot.https;
    port = slot.port;
    param = slot.param;
  }
  HINTERNET connect =
      InternetConnectW(session, host.c_str(), port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
  HINTERNET request = nullptr;
  if (connect != nullptr) {
    // Secure requests get only INTERNET_FLAG_SECURE; plain ones skip cache writes and ask to keep
    // the connection.
    DWORD flags =
        https ? INTERNET_FLAG_SECURE : (INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_KEEP_CONNECTION);
    request = HttpOpenRequestW(connect, method, path.c_str(), u"HTTP/1.1", nullptr, nullptr, flags, 0);
  }
  if (request == nullptr) {
    // The error is mapped before InternetCloseHandle, so GetLastError still holds the failing
    // call's code.
    int32_t code = mappedError();
    if (connect != nullptr) InternetCloseHandle(connect);
    post(param, kJkHttpEventError, code);
    return;
  }
  // Handles are stored only on success; after a failure the slot keeps its handle but has no
  // request until it is closed.
  std::lock_guard<std::mutex> guard(slot.lock);
  slot.connect = connect;
  slot.request = request;
  post(param, kJkHttpEventOpen, 0);
}

void commandWriteHeader(Slot& slot) {
  std::unique_lock<std::mutex> guard(slot.lock);
  const JkHttpHeader* headers = slot.headers;
  int32_t count = slot.headerCount;
  HINTERNET request = slot.request;
  uint32_t param = slot.param;
  guard.unlock();
  for (int32_t i = 0; i < count; ++i) {
    const JkHttpHeader& h = headers[i];
    const uint8_t* name = lowPointer(h.name);
    const uint8_t* value = lowPointer(h.value);
    // A record needs a nonempty name, and a null pointer is accepted only with a zero length. The
    // first bad record ends the command; records already added stay on the request.
    if ((name == nullptr && h.nameLength > 0) || (value == nullptr && h.valueLength > 0) ||
        h.nameLength == 0 || unsafeText(name, h.nameLength, true) ||
        unsafeText(value, h.valueLength, false)) {
      post(param, kJkHttpEventError, kJkHttpErrorCustomerSpecMin);
      return;
    }
    const std::string line = std::string(reinterpret_cast<const char*>(name), h.nameLength) + ": " +
                             std::string(reinterpret_cast<const char*>(value), h.valueLength) + "\r\n";
    const std::u16string wide = vsCeCodepage_utf16(line);
    if (!HttpAddRequestHeadersW(request, wide.c_str(), static_cast<DWORD>(wide.size()),
                                HTTP_ADDREQ_FLAG_COALESCE)) {
      post(param, kJkHttpEventError, mappedError());
      return;
    }
  }
  post(param, kJkHttpEventWriteHeader, 0);
}

void commandWrite(Slot& slot) {
  std::unique_lock<std::mutex> guard(slot.lock);
  HINTERNET request = slot.request;
  uint32_t param = slot.param;
  const uint8_t* body = slot.body;
  int32_t length = slot.bodyLength;
  // bodyStarted is set before the send, so only the first write of a request begins it with
  // HttpSendRequestExW, and later writes go straight to InternetWriteFile.
  bool first = !slot.bodyStarted;
  slot.bodyStarted = true;
  guard.unlock();
  if (first && !HttpSendRequestExW(request, nullptr, nullptr, 0, 0)) {
    post(param, kJkHttpEventError, mappedError());
    return;
  }
  DWORD written = 0;
  if (!InternetWriteFile(request, body, static_cast<DWORD>(length), &written)) {
    post(param, kJkHttpEventError, mappedError());
    return;
  }
  // The event carries the count the library reports as written, not the length asked for.
  post(param, kJkHttpEventWrite, static_cast<int32_t>(written));
}

// The certificate file of the compatibility test, when present: its
// verdict (vsJkHttp_checkCertificate), else 0.
int32_t checkCertificateFile() {
  HANDLE file =
      CreateFileW(u"\\Storage\\tck.cer", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  std::string der;
  BYTE piece[kCertFilePiece];
  DWORD got = 0;
  // The size check comes before each piece, so the text can pass 4096 bytes by up to 127; it is
  // cut back to 4096 afterwards.
  while (der.size() < kCertFileMax && ReadFile(file, piece, sizeof piece, &got, nullptr) && got > 0)
    der.append(reinterpret_cast<const char*>(piece), got);
  CloseHandle(file);
  if (der.size() > kCertFileMax) der.resize(kCertFileMax);
  return vsJkHttp_checkCertificate(reinterpret_cast<const uint8_t*>(der.data()), der.size());
}

void commandFinishRequest(Slot& slot) {
  std::unique_lock<std::mutex> guard(slot.lock);
  HINTERNET request = slot.request;
  uint32_t param = slot.param;
  bool bodyStarted = slot.bodyStarted;
  bool https = slot.https;
  slot.bodyStarted = false;
  guard.unlock();
  // A request whose body went out through HttpSendRequestExW ends with HttpEndRequestW; one
  // without a body is sent whole by HttpSendRequestW.
  if (bodyStarted) {
    if (!HttpEndRequestW(request, nullptr, 0, 0)) {
      post(param, kJkHttpEventError, mappedError());
      return;
    }
  } else {
    if (!HttpSendRequestW(request, nullptr, 0, nullptr, 0)) {
      post(param, kJkHttpEventError, mappedError());
      return;
    }
    // Only an https request sent without a body posts the SSL event and checks the test
    // certificate. A certificate error is posted, yet FinishRequest still follows.
    if (https) {
      post(param, kJkHttpEventEstablishSslSession, 0);
      int32_t verdict = checkCertificateFile();
      if (verdict != 0) post(param, kJkHttpEventError, verdict);
    }
  }
  // The header state is reset so that the first read after this request starts with the new
  // response header.
  guard.lock();
  slot.headerText.clear();
  slot.headerSent = 0;
  slot.headerFetched = false;
  slot.headerDelivered = false;
  guard.unlock();
  post(param, kJkHttpEventFinishRequest, 0);
}

void commandRead(Slot& slot) {
  std::unique_lock<std::mutex> guard(slot.lock);
  uint32_t param = slot.param;
  uint8_t* buffer = slot.readBuffer;
  int32_t length = slot.readLength;
  HINTERNET request = slot.request;
  if (!slot.headerDelivered) {
    if (!fetchHeaderLocked(slot)) {
      guard.unlock();
      post(param, kJkHttpEventError, mappedError());
      return;
    }
    // Example: a 300-byte header read in 256-byte pieces gives 256 bytes, then 44, and only the
    // third read reaches the body. A header read never mixes in body bytes.
    size_t rest = slot.headerText.size() - slot.headerSent;
    size_t n = std::min(rest, static_cast<size_t>(length));
    std::memcpy(buffer, slot.headerText.data() + slot.headerSent, n);
    slot.headerSent += n;
    if (slot.headerSent == slot.headerText.size()) {
      slot.headerDelivered = true;
      slot.headerText.clear();
    }
    guard.unlock();
    post(param, kJkHttpEventRead, static_cast<int32_t>(n));
    return;
  }
  guard.unlock();
  DWORD contentLength = 0;
  DWORD size = sizeof contentLength;
  if (!HttpQueryInfoW(request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &contentLength, &size,
                      nullptr))
    contentLength = 0;
  // The read asks for Content-Length when it fits the buffer, else for the whole buffer.
  // Content-Length 100 with a 4096-byte buffer asks for 100; no length or a zero length asks for
  // 4096.
  DWORD want = contentLength > 0 && contentLength <= static_cast<DWORD>(length) ? contentLength
                                                                                : static_cast<DWORD>(length);
  DWORD got = 0;
  if (!InternetReadFile(request, buffer, want, &got)) {
    post(param, kJkHttpEventError, mappedError());
    return;
  }
  post(param, kJkHttpEventRead, static_cast<int32_t>(got));
}

void commandClose(Slot& slot) {
  uint32_t param;
  {
    std::lock_guard<std::mutex> guard(slot.lock);
    param = slot.param;
    releaseLocked(slot);
  }
  // Once the VM leaves the running state, a close with a nonzero param posts nothing.
  if (param == 0 || VmStateGet() == kVmStateRunning) post(param, kJkHttpEventClose, 0);
}

DWORD HttpThread(void* parameter) {
  Slot& slot = *static_cast<Slot*>(parameter);
  for (;;) {
    if (WaitForSingleObject(slot.event, INFINITE) != WAIT_OBJECT_0) return static_cast<DWORD>(-1);
    int32_t command;
    {
      std::lock_guard<std::mutex> guard(slot.lock);
      // The event is manual-reset, so it is reset under the lock in the same step as the command
      // is taken. A later hand-over, which needs the lock, sets it again after this.
      if (!ResetEvent(slot.event)) return static_cast<DWORD>(-1);
      command = slot.command;
      slot.command = kCommandNone;
      // The end request is checked before state overrides the command, so HttpFinalize always ends
      // the worker.
      if (command == kCommandThreadEnd) {
        TracePrintfA("%s", kWorkerEndLine);
        return 0;
      }
      // state wins over command: a slot whose last hand-over was a close runs the close, and one
      // released to None runs nothing.
      if (slot.state == kCommandClose) command = kCommandClose;
      if (slot.state == kCommandNone) command = kCommandNone;
      slot.busy = true;
    }
    switch (command) {
      case kCommandNone:
        TracePrintfA("HttpThread : HTTP_COMMAND_NONE\n");
        break;
      case kCommandOpen:
        commandOpen(slot);
        break;
      case kCommandWriteHeader:
        commandWriteHeader(slot);
        break;
      case kCommandWrite:
        commandWrite(slot);
        break;
      case kCommandFinishRequest:
        commandFinishRequest(slot);
        break;
      case kCommandRead:
        commandRead(slot);
        break;
      case kCommandClose:
        commandClose(slot);
        break;
      default:
        TracePrintfA("Error : HttpThread get [default]=%d\n", command);
        break;
    }
    std::lock_guard<std::mutex> guard(slot.lock);
    slot.busy = false;
  }
}

// A JkHttp call's slot in one of the allowed states: the slot, or null
// (logged) for the invalid handle, an unknown handle or another state.
Slot* callSlot(const char* name, int32_t handle, std::initializer_list<int32_t> states,
               bool checkConnection) {
  // Checks run in this order: invalid handle, connection (which may reopen it), lookup, then
  // state. An empty list accepts any state.
  TracePrintfA("%s(%d)\n", name, handle);
  if (handle == -1) {
    TracePrintfA("%s : Error connection is JK_INVALID_HANDLE\n", name);
    return nullptr;
  }
  if (checkConnection && !connectionUp()) return nullptr;
  Slot* slot = slotOf(handle);
  if (slot == nullptr) {
    TracePrintfA("%s : Error can not get Resource\n", name);
    return nullptr;
  }
  if (states.size() > 0) {
    std::lock_guard<std::mutex> guard(slot->lock);
    bool allowed = false;
    for (int32_t s : states) allowed = allowed || slot->state == s;
    if (!allowed) {
      TracePrintfA("%s : Error invalid connection status\n", name);
      return nullptr;
    }
  }
  return slot;
}

// Splits the URL into the slot: false when it does not parse or its host or
// path is longer than 256 units.
bool parseUrlLocked(Slot& slot, const char* url, int32_t length) {
  if (length < 1) return false;
  const std::u16string wide = vsCeCodepage_utf16(std::string(url, static_cast<size_t>(length)));
  URL_COMPONENTSW parts{};
  parts.dwStructSize = sizeof parts;
  WCHAR host[kMaxHostUnits + 1];
  WCHAR path[kMaxPathUnits + 1];
  parts.lpszHostName = host;
  parts.dwHostNameLength = kMaxHostUnits + 1;
  parts.lpszUrlPath = path;
  parts.dwUrlPathLength = kMaxPathUnits + 1;
  if (!InternetCrackUrlW(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &parts)) return false;
  slot.https = parts.nScheme == INTERNET_SCHEME_HTTPS;
  slot.port = parts.nPort != 0 ? parts.nPort
                               : (slot.https ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT);
  slot.host.assign(host, parts.dwHostNameLength);
  slot.path.assign(path, parts.dwUrlPathLength);
  return true;
}

}  // namespace

int32_t vsJkHttp_checkCertificate(const uint8_t* der, size_t size) {
  // A text larger than the file limit is refused before parsing.
  if (size > kCertFileMax) return kJkHttpErrorCertUnrecognizedIssuer;
  PCCERT_CONTEXT cert = CertCreateCertificateContext(X509_ASN_ENCODING, der, static_cast<DWORD>(size));
  if (cert == nullptr) return kJkHttpErrorCertUnrecognizedIssuer;
  const DWORD type = CERT_X500_NAME_STR | CERT_NAME_STR_SEMICOLON_FLAG;
  // With a null buffer, CertNameToStrW returns the length needed including the terminator, so 1 or
  // less means an empty name.
  DWORD subject = CertNameToStrW(X509_ASN_ENCODING, &cert->pCertInfo->Subject, type, nullptr, 0);
  DWORD issuer = CertNameToStrW(X509_ASN_ENCODING, &cert->pCertInfo->Issuer, type, nullptr, 0);
  SYSTEMTIME time;
  // Both validity times need only convert; they are not compared with the current time. An
  // unrecognized issuer outranks a bad time.
  bool times = FileTimeToSystemTime(&cert->pCertInfo->NotBefore, &time) &&
               FileTimeToSystemTime(&cert->pCertInfo->NotAfter, &time);
  CertFreeCertificateContext(cert);
  if (subject <= 1 || issuer <= 1) return kJkHttpErrorCertUnrecognizedIssuer;
  return times ? 0 : kJkHttpErrorCertBadTime;
}

HINTERNET vsJkHttp_requestOf(int32_t handle) {
  Slot* slot = handle != -1 ? slotOf(handle) : nullptr;
  if (slot == nullptr) return nullptr;
  std::lock_guard<std::mutex> guard(slot->lock);
  // The handle is compared again under the lock, since slotOf released the lock after finding the
  // slot.
  return slot->handle == handle ? slot->request : nullptr;
}

int32_t HttpInitialize() {
  TracePrintfA("HttpInitialize()\n");
  for (Slot& slot : slots) {
    std::lock_guard<std::mutex> guard(slot.lock);
    // A slot that already has a worker is skipped, so a repeat call creates no second worker, and
    // the session too is opened only once. The first failure returns 0 with earlier slots already
    // set up.
    if (slot.thread != nullptr) continue;
    releaseLocked(slot);
    slot.event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (slot.event == nullptr) return 0;
    slot.thread = CreateThread(nullptr, 0, HttpThread, &slot, CREATE_SUSPENDED, nullptr);
    if (slot.thread == nullptr || !SetThreadPriority(slot.thread, kWorkerPriority)) return 0;
  }
  if (session != nullptr) return 1;
  session = InternetOpenW(u"MSIE", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  if (session == nullptr) return 0;
  DWORD timeout = kLibraryTimeoutMs;
  InternetSetOptionW(session, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout);
  InternetSetOptionW(session, INTERNET_OPTION_SEND_TIMEOUT, &timeout, sizeof timeout);
  return 1;
}

int32_t HttpFinalize() {
  TracePrintfA("HttpFinalize()\n");
  // The session is closed first; each slot is then released and told to end, under its lock.
  if (session != nullptr) InternetCloseHandle(session);
  session = nullptr;
  for (Slot& slot : slots) {
    std::lock_guard<std::mutex> guard(slot.lock);
    releaseLocked(slot);
    slot.command = kCommandThreadEnd;
    if (slot.event != nullptr) SetEvent(slot.event);
  }
  // Resumed workers get kWorkerEndWaitMs to return before they are terminated. Afterwards each
  // slot is reset so HttpInitialize can set it up again.
  for (Slot& slot : slots) {
    if (slot.thread == nullptr) continue;
    if (!slot.workerResumed) {
      // A worker that never ran ends at once, with the line it would write.
      TracePrintfA("%s", kWorkerEndLine);
      TerminateThread(slot.thread, 0);
    } else if (WaitForSingleObject(slot.thread, kWorkerEndWaitMs) != WAIT_OBJECT_0) {
      TerminateThread(slot.thread, 0);
    }
    CloseHandle(slot.thread);
    CloseHandle(slot.event);
    std::lock_guard<std::mutex> guard(slot.lock);
    slot.thread = nullptr;
    slot.workerResumed = false;
    slot.event = nullptr;
    slot.command = kCommandNone;
  }
  return 1;
}

int32_t JkHttpOpen(const char* url, int32_t urlLength, int32_t method, uint32_t param) {
  TracePrintfA("JkHttpOpen(%.*s, %d)\n", url != nullptr && urlLength > 0 ? urlLength : 0,
               url != nullptr ? url : "", method);
  if (url == nullptr) {
    TracePrintfA("JkHttpOpen : Error url is null / param : %u\n", param);
    return -1;
  }
  // Only an open made while none is counted asks the connection manager; its failure is only
  // traced and the open goes on. Later opens need connectionUp.
  if (!openedForHttp && openCount == 0) {
    if (cJConnManager::openConnection() == 0)
      TracePrintfA("cJConnManager::openConnection fail\n");
    else
      openedForHttp = true;
  } else if (!connectionUp()) {
    return -1;
  }
  // openCount rises before the slot search and falls again on each failure path below.
  ++openCount;
  const char16_t* verb = method == kJkHttpMethodGet    ? u"GET"
                         : method == kJkHttpMethodHead ? u"HEAD"
                         : method == kJkHttpMethodPost ? u"POST"
                                                       : nullptr;
  for (Slot& slot : slots) {
    std::lock_guard<std::mutex> guard(slot.lock);
    if (slot.handle != -1 || slot.event == nullptr) continue;
    // An unknown method also fails here, after a free slot is found; with all slots taken, the
    // error traced is the ConnectState one instead.
    if (verb == nullptr || !parseUrlLocked(slot, url, urlLength)) {
      TracePrintfA("JkHttpOpen : Error can not parse url / param : %u\n", param);
      releaseLocked(slot);
      --openCount;
      return -1;
    }
    // 0xFFFFFFFF as int32 would be -1, the invalid handle, so the counter restarts at 0 and handle
    // 0 is issued next.
    if (nextHandle == 0xFFFFFFFFu) {
      TracePrintfA("JkHttpOpen : Error DevHttpConnection / param : %u\n", param);
      nextHandle = 0;
    }
    slot.handle = static_cast<int32_t>(nextHandle++);
    slot.method = verb;
    slot.param = param;
    int32_t handle = slot.handle;
    if (handOverLocked(slot, kCommandOpen, "JkHttpOpen") != 0) {
      releaseLocked(slot);
      --openCount;
      return -1;
    }
    return handle;
  }
  TracePrintfA("JkHttpOpen : Error can not get ConnectState / param : %u\n", param);
  --openCount;
  return -1;
}

int32_t JkHttpWriteHeader(int32_t handle, const JkHttpHeader* headers, int32_t count) {
  // Headers may be written after an open, another header write or a read; the records are not
  // copied.
  Slot* slot = callSlot("JkHttpWriteHeader", handle, {kCommandOpen, kCommandWriteHeader, kCommandRead}, true);
  if (slot == nullptr) return -1;
  if (headers == nullptr || count < 0) {
    TracePrintfA("JkHttpWriteHeader : Error header is JK_NULL\n");
    return -1;
  }
  std::lock_guard<std::mutex> guard(slot->lock);
  slot->headers = headers;
  slot->headerCount = count;
  return handOverLocked(*slot, kCommandWriteHeader, "JkHttpWriteHeader");
}

int32_t JkHttpWrite(int32_t handle, const uint8_t* data, int32_t length) {
  // A body write must follow a header write or another write; a zero length is allowed.
  Slot* slot = callSlot("JkHttpWrite", handle, {kCommandWriteHeader, kCommandWrite}, true);
  if (slot == nullptr || data == nullptr || length < 0) return -1;
  std::lock_guard<std::mutex> guard(slot->lock);
  slot->body = data;
  slot->bodyLength = length;
  return handOverLocked(*slot, kCommandWrite, "JkHttpWrite");
}

int32_t JkHttpFlush(int32_t handle) {
  Slot* slot = callSlot("JkHttpFlush", handle, {}, true);
  if (slot == nullptr) return -1;
  uint32_t param;
  {
    std::lock_guard<std::mutex> guard(slot->lock);
    param = slot->param;
  }
  // No library call is made: the flush event goes out at once from the calling thread.
  post(param, kJkHttpEventFlush, 0);
  return 0;
}

int32_t JkHttpFinishRequest(int32_t handle) {
  Slot* slot = callSlot("JkHttpFinishRequest", handle,
                        {kCommandOpen, kCommandWriteHeader, kCommandWrite, kCommandRead}, true);
  if (slot == nullptr) return -1;
  std::lock_guard<std::mutex> guard(slot->lock);
  return handOverLocked(*slot, kCommandFinishRequest, "JkHttpFinishRequest");
}

int32_t JkHttpRead(int32_t handle, uint8_t* buffer, int32_t length) {
  Slot* slot = callSlot("JkHttpRead", handle, {}, true);
  if (slot == nullptr || buffer == nullptr || length <= 0) return -1;
  std::lock_guard<std::mutex> guard(slot->lock);
  slot->readBuffer = buffer;
  slot->readLength = length;
  // Any state is accepted here; a state other than FinishRequest or Read is only traced, and the
  // read still goes to the worker.
  if (slot->state != kCommandFinishRequest && slot->state != kCommandRead)
    TracePrintfA("JkHttpRead : Error invalid connection status\n");
  return handOverLocked(*slot, kCommandRead, "JkHttpRead");
}

int32_t JkHttpAvailable(int32_t handle) {
  // No connection check here, and a slot without a request gives -1. The count is the unsent
  // header plus the library's buffered body bytes, with the body left out for HEAD. The header may
  // be fetched here, on the caller's thread.
  Slot* slot = callSlot("JkHttpAvailable", handle, {}, false);
  if (slot == nullptr) return -1;
  std::lock_guard<std::mutex> guard(slot->lock);
  if (slot->request == nullptr) return -1;
  int64_t count = 0;
  if (!slot->headerDelivered) {
    if (!fetchHeaderLocked(*slot)) return -1;
    count = static_cast<int64_t>(slot->headerText.size() - slot->headerSent);
  }
  if (std::u16string(slot->method) == u"HEAD") return static_cast<int32_t>(count);
  return static_cast<int32_t>(count + vsCeInet_bufferedBytes(slot->request));
}

int32_t JkHttpClose(int32_t handle) {
  Slot* slot = callSlot("JkHttpClose", handle, {}, false);
  if (slot == nullptr) return -1;
  // The last close lets the connection go, but only when this module opened it.
  if (openCount > 0 && --openCount == 0 && openedForHttp) {
    cJConnManager::closeConnection(true);
    openedForHttp = false;
  }
  std::lock_guard<std::mutex> guard(slot->lock);
  if (slot->busy && slot->request != nullptr) {
    // Ends a library call the worker is blocked in.
    InternetCloseHandle(slot->request);
    // Nulled so the release in commandClose does not close the request a second time.
    slot->request = nullptr;
  }
  return handOverLocked(*slot, kCommandClose, "JkHttpClose");
}
