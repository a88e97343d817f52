// Hostile HTTP responses, served raw by a loopback server in this process,
// read through the Internet library and the port's HTTP connection: no
// crash, no hang, and what reaches the reader keeps its rules (the open
// gives event 1; the request gives 2 or 6 or an error; every read gives a
// count within its buffer, 0 at the end, or an error; the header text
// holds no Transfer-Encoding or TE line in any case; no more body bytes
// than were served; the close ends with event 8). Each input is also
// opened with InternetOpenUrlW in an asynchronous session and read to its
// end: HANDLE_CREATED first, one REQUEST_COMPLETE per pending call, reads
// within their buffer, no more body bytes than were served. Inputs that
// name a "location" are left out: a redirect would leave the loopback host.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "ce/inet/wininet.h"
#include "ce/net/winsock.h"
#include "ce/testing/httpserver.h"
#include "port/jk_http.h"
#include "tests/support/fuzz_main.h"
#include "tools/testport/test_port_events.h"

namespace {

constexpr DWORD kLayerTimeoutMs = 300;
constexpr int32_t kReadSize = 512;

uint32_t gParam = 0;

// The next event of the connection (index counted by the caller); traps
// when none comes within the recorder's bound.
NetEvent event(uint32_t param, size_t* index) {
  const std::vector<NetEvent> events = vsTestPortEvents_waitFor(static_cast<int32_t>(param), *index + 1);
  if (events.size() <= *index) __builtin_trap();
  return events[(*index)++];
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

void checkHeader(const std::string& header) {
  for (size_t begin = 0; begin < header.size();) {
    size_t end = header.find("\r\n", begin);
    end = end == std::string::npos ? header.size() : end + 2;
    const std::string line = header.substr(begin, end - begin);
    begin = end;
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string name = lower(line.substr(0, colon));
    if (name == "transfer-encoding" || name == "te") __builtin_trap();
  }
}

// The statuses of the asynchronous session, for the fuzzer's thread.
struct AsyncState {
  std::mutex lock;
  std::condition_variable changed;
  HINTERNET created = nullptr;
  int completes = 0;
  INTERNET_ASYNC_RESULT last{};
};

AsyncState gAsync;

void asyncCallback(HINTERNET, DWORD_PTR, DWORD status, void* information, DWORD) {
  std::lock_guard<std::mutex> guard(gAsync.lock);
  if (status == INTERNET_STATUS_HANDLE_CREATED) {
    if (gAsync.created != nullptr || gAsync.completes != 0) __builtin_trap();
    gAsync.created = reinterpret_cast<HINTERNET>(static_cast<INTERNET_ASYNC_RESULT*>(information)->dwResult);
  } else if (status == INTERNET_STATUS_REQUEST_COMPLETE) {
    if (gAsync.created == nullptr) __builtin_trap();
    gAsync.last = *static_cast<INTERNET_ASYNC_RESULT*>(information);
    ++gAsync.completes;
    gAsync.changed.notify_all();
  }
}

// The result of the pending call number n (traps when it does not come).
INTERNET_ASYNC_RESULT waitComplete(int n) {
  std::unique_lock<std::mutex> guard(gAsync.lock);
  if (!gAsync.changed.wait_for(guard, std::chrono::seconds(20), [n] { return gAsync.completes >= n; }))
    __builtin_trap();
  if (gAsync.completes != n) __builtin_trap();
  return gAsync.last;
}

void readAsync(const std::string& url, size_t size) {
  static HINTERNET session = [] {
    HINTERNET s = InternetOpenW(u"fuzz", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, INTERNET_FLAG_ASYNC);
    InternetSetStatusCallbackW(s, asyncCallback);
    return s;
  }();
  {
    std::lock_guard<std::mutex> guard(gAsync.lock);
    gAsync.created = nullptr;
    gAsync.completes = 0;
  }
  const std::u16string wide(url.begin(), url.end());
  if (InternetOpenUrlW(session, wide.c_str(), nullptr, 0, INTERNET_FLAG_RELOAD, 1) != nullptr ||
      GetLastError() != ERROR_IO_PENDING)
    __builtin_trap();
  int pending = 1;
  const bool opened = waitComplete(pending).dwError == 0;
  HINTERNET request = gAsync.created;
  char buffer[kReadSize];
  size_t total = 0;
  for (size_t reads = 0; opened; ++reads) {
    if (reads > size + 2) __builtin_trap();
    DWORD got = 0;
    if (!InternetReadFile(request, buffer, sizeof buffer, &got)) {
      if (GetLastError() != ERROR_IO_PENDING) break;
      if (waitComplete(++pending).dwError != 0) break;
    }
    if (got > sizeof buffer) __builtin_trap();
    if (got == 0) break;
    total += got;
  }
  if (total > size || !InternetCloseHandle(request)) __builtin_trap();
}

void body(const uint8_t* data, size_t size) {
  if (size > 1 << 14) return;
  const std::string response(reinterpret_cast<const char*>(data), size);
  if (lower(response).find("location") != std::string::npos) return;
  static const bool ready = [] {
    vsCeNet_setTimeoutCap(kLayerTimeoutMs);
    return HttpInitialize() == 1;
  }();
  if (!ready) __builtin_trap();
  vsTestPortEvents_reset();
  // One server for the run: a thread started and ended for each input cost
  // more than the input (each end unmaps its stack on every core).
  static VsHttpServer& server = *new VsHttpServer({});
  server.replaceRoutes({{"/r", response}});
  const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/r";
  const uint32_t param = ++gParam;
  const int32_t h = JkHttpOpen(url.data(), static_cast<int32_t>(url.size()), kJkHttpMethodGet, param);
  if (h < 0) __builtin_trap();
  size_t index = 0;
  if (event(param, &index).kind != kJkHttpEventOpen) __builtin_trap();
  bool ok = JkHttpFinishRequest(h) == 0;
  while (ok) {
    const NetEvent e = event(param, &index);
    if (e.kind == kJkHttpEventFinishRequest) break;
    if (e.kind == kJkHttpEventError)
      ok = false;
    else if (e.kind != kJkHttpEventEstablishSslSession)
      __builtin_trap();
  }
  std::string stream;
  std::vector<uint8_t> buffer(kReadSize);
  // Each read that gives bytes takes at least one of them from what was
  // served or from the header text, which is never longer than that.
  for (size_t reads = 0; ok; ++reads) {
    if (reads > 2 * size + 2 || JkHttpRead(h, buffer.data(), kReadSize) != 0) __builtin_trap();
    const NetEvent e = event(param, &index);
    if (e.kind == kJkHttpEventError) break;
    if (e.kind != kJkHttpEventRead || e.value < 0 || e.value > kReadSize) __builtin_trap();
    if (e.value == 0) break;
    stream.append(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(e.value));
  }
  const size_t headerEnd = stream.find("\r\n\r\n");
  checkHeader(stream.substr(0, headerEnd == std::string::npos ? stream.size() : headerEnd + 2));
  if (headerEnd != std::string::npos && stream.size() - (headerEnd + 4) > size) __builtin_trap();
  if (JkHttpClose(h) != 0) __builtin_trap();
  for (;;) {
    const int32_t kind = event(param, &index).kind;
    if (kind == kJkHttpEventClose) break;
    if (kind != kJkHttpEventError) __builtin_trap();
  }
  readAsync(url, size);
}

}  // namespace

VS_FUZZ_TARGET(body)
