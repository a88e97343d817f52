// jknet: the network port from the command line.
//
//   jknet http METHOD URL [-H 'K: V']... [--body FILE]
//   jknet socket|ssl HOST PORT [--info]
//   jknet https-info URL
//
// Every event the port posts goes to standard error as "event SOURCE KIND
// VALUE"; the stream goes to standard output: for http the header text and
// the body as the reads deliver them, for sockets what the peer sends after
// standard input was sent (with --info, for ssl, only the session and
// certificate texts). https-info sends a GET and prints the connection's
// session and certificate texts in the same lines as ssl --info:
//   protocol: N / cipher suite: NAME / type: X.509 / version: N /
//   subject: TEXT / issuer: TEXT / signature: NAME /
//   notBefore: TIME (form F) / notAfter: TIME (form F) / serial: XX XX...
// Exit status 0, or 1 after an error event or refusal.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "ce/base/codepage.h"
#include "ce/substrate/low_memory.h"
#include "port/jk_http.h"
#include "port/socket.h"
#include "tools/testport/test_port_events.h"

namespace {

using Event = NetEvent;

Event next() { return vsTestPortEvents_next(); }

int usage() {
  std::fprintf(stderr,
               "usage: jknet http METHOD URL [-H 'K: V']... [--body FILE]\n"
               "       jknet socket|ssl HOST PORT [--info]\n"
               "       jknet https-info URL\n");
  return 2;
}

// The security information functions of a secure socket or of an https
// connection (same shapes).
struct InfoFunctions {
  int32_t (*protocol)(int32_t);
  int32_t (*cipherSuite)(int32_t, char16_t*, int32_t);
  int32_t (*type)(int32_t, char16_t*, int32_t);
  int32_t (*version)(int32_t);
  int32_t (*subject)(int32_t, char16_t*, int32_t);
  int32_t (*issuer)(int32_t, char16_t*, int32_t);
  int32_t (*sigAlgName)(int32_t, char16_t*, int32_t);
  int32_t (*notBefore)(int32_t, char*, int32_t, int32_t*);
  int32_t (*notAfter)(int32_t, char*, int32_t, int32_t*);
  int32_t (*serial)(int32_t, uint8_t*, int32_t);
};

const InfoFunctions kSocketInfo = {JkSecureSocketGetProtocol,
                                   JkSecureSocketGetCipherSuite,
                                   JkSecureSocketServerCertGetType,
                                   JkSecureSocketServerCertGetVersion,
                                   JkSecureSocketServerCertGetSubject,
                                   JkSecureSocketServerCertGetIssuer,
                                   JkSecureSocketServerCertGetSigAlgName,
                                   JkSecureSocketServerCertGetNotBefore,
                                   JkSecureSocketServerCertGetNotAfter,
                                   JkSecureSocketServerCertGetSerialNumber};

const InfoFunctions kHttpsInfo = {JkSecurityInfoGetProtocol, JkSecurityInfoGetCipherSuite,
                                  JkServerCertGetType,       JkServerCertGetVersion,
                                  JkServerCertGetSubject,    JkServerCertGetIssuer,
                                  JkServerCertGetSigAlgName, JkServerCertGetNotBefore,
                                  JkServerCertGetNotAfter,   JkServerCertGetSerialNumber};

void printText(const char* label, int32_t (*get)(int32_t, char16_t*, int32_t), int32_t h) {
  int32_t n = get(h, nullptr, 0);
  std::u16string text(n > 0 ? static_cast<size_t>(n) : 0, u'\0');
  if (n > 0) get(h, text.data(), n);
  while (!text.empty() && text.back() == 0) text.pop_back();
  std::printf("%s: %s\n", label, vsCeCodepage_utf8(text).c_str());
}

void printTime(const char* label, int32_t (*get)(int32_t, char*, int32_t, int32_t*), int32_t h) {
  char text[32] = {};
  int32_t form = -1;
  int32_t n = get(h, text, sizeof text - 1, &form);
  std::printf("%s: %s (form %d)\n", label, n >= 0 ? text : "", form);
}

void printInfo(const InfoFunctions& f, int32_t h) {
  std::printf("protocol: %d\n", f.protocol(h));
  printText("cipher suite", f.cipherSuite, h);
  printText("type", f.type, h);
  std::printf("version: %d\n", f.version(h));
  printText("subject", f.subject, h);
  printText("issuer", f.issuer, h);
  printText("signature", f.sigAlgName, h);
  printTime("notBefore", f.notBefore, h);
  printTime("notAfter", f.notAfter, h);
  // The length first: a filled buffer answers 0 on an https connection.
  uint8_t serial[64];
  const int32_t n = f.serial(h, nullptr, 0);
  const bool got = n > 0 && n <= static_cast<int32_t>(sizeof serial) && f.serial(h, serial, n) >= 0;
  std::printf("serial:");
  for (int32_t i = 0; got && i < n; ++i) std::printf(" %02X", serial[i]);
  std::printf("\n");
}

// Waits for the event of a command: false (reported) for an error event.
bool expect(int32_t kind, Event* out = nullptr) {
  Event e = next();
  if (out != nullptr) *out = e;
  if (e.kind == kind) return true;
  std::fprintf(stderr, "jknet: error event %d %d\n", e.kind, e.value);
  return false;
}

// An HTTP exchange; with `info` the connection's security information is
// printed in place of the response.
int http(const std::vector<std::string>& args, bool info = false) {
  if (args.size() < 2) return usage();
  const std::string& method = args[0];
  const std::string& url = args[1];
  int32_t number = method == "GET"    ? kJkHttpMethodGet
                   : method == "HEAD" ? kJkHttpMethodHead
                   : method == "POST" ? kJkHttpMethodPost
                                      : 0;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  for (size_t i = 2; i < args.size(); ++i) {
    if (args[i] == "-H" && i + 1 < args.size()) {
      const std::string& line = args[++i];
      size_t colon = line.find(':');
      if (colon == std::string::npos) return usage();
      size_t value = line.find_first_not_of(' ', colon + 1);
      headers.emplace_back(line.substr(0, colon), value == std::string::npos ? "" : line.substr(value));
    } else if (args[i] == "--body" && i + 1 < args.size()) {
      std::ifstream in(args[++i], std::ios::binary);
      body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else {
      return usage();
    }
  }
  if (HttpInitialize() != 1) return 1;
  int32_t h = JkHttpOpen(url.data(), static_cast<int32_t>(url.size()), number, 1);
  bool ok = h >= 0 && expect(kJkHttpEventOpen);
  // Header records and body in low memory, as the natives hand them over.
  size_t bytes = headers.size() * sizeof(JkHttpHeader) + body.size() + 1;
  for (const auto& [n, v] : headers) bytes += n.size() + v.size();
  auto* block = static_cast<uint8_t*>(vsLow_alloc(bytes));
  if (ok && !headers.empty()) {
    auto* records = reinterpret_cast<JkHttpHeader*>(block);
    uint8_t* text = block + headers.size() * sizeof(JkHttpHeader);
    for (size_t i = 0; i < headers.size(); ++i) {
      const auto& [n, v] = headers[i];
      std::memcpy(text, n.data(), n.size());
      records[i] = {static_cast<uint32_t>(reinterpret_cast<uintptr_t>(text)), static_cast<uint32_t>(n.size()),
                    0, static_cast<uint32_t>(v.size())};
      text += n.size();
      std::memcpy(text, v.data(), v.size());
      records[i].value = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(text));
      text += v.size();
    }
    ok = JkHttpWriteHeader(h, records, static_cast<int32_t>(headers.size())) == 0 &&
         expect(kJkHttpEventWriteHeader);
  }
  if (ok && !body.empty()) {
    uint8_t* data = block + bytes - body.size() - 1;
    std::memcpy(data, body.data(), body.size());
    ok = JkHttpWrite(h, data, static_cast<int32_t>(body.size())) == 0 && expect(kJkHttpEventWrite);
  }
  if (ok) {
    ok = JkHttpFinishRequest(h) == 0;
    Event e{};
    while (ok) {
      e = next();
      if (e.kind == kJkHttpEventFinishRequest) break;
      if (e.kind != kJkHttpEventEstablishSslSession) {
        std::fprintf(stderr, "jknet: error event %d %d\n", e.kind, e.value);
        ok = false;
      }
    }
  }
  if (ok && info) printInfo(kHttpsInfo, h);
  std::vector<uint8_t> buffer(4096);
  while (ok && !info) {
    Event e{};
    ok = JkHttpRead(h, buffer.data(), static_cast<int32_t>(buffer.size())) == 0 &&
         expect(kJkHttpEventRead, &e);
    if (!ok || e.value == 0) break;
    std::fwrite(buffer.data(), 1, static_cast<size_t>(e.value), stdout);
  }
  std::fflush(stdout);
  if (h >= 0 && JkHttpClose(h) == 0) {
    while (next().kind != kJkHttpEventClose) {
    }
  }
  vsLow_free(block);
  HttpFinalize();
  return ok ? 0 : 1;
}

int socketClient(bool secure, const std::vector<std::string>& args) {
  if (args.size() < 2) return usage();
  const std::string& host = args[0];
  int32_t port = std::atoi(args[1].c_str());
  bool info = args.size() > 2 && args[2] == "--info";
  auto open = secure ? JkSecureSocketOpen : JkSocketOpen;
  int32_t h = open(host.data(), static_cast<int32_t>(host.size()), port);
  if (h == -1) return 1;
  // Secure events number their kinds from 0.
  const int32_t base = secure ? 1 : 0;
  Event connected{};
  bool ok = (secure ? JkSecureSocketConnect : JkSocketConnect)(h) == 0 &&
            expect(kJkSocketEventConnect - base, &connected) && connected.value == 0;
  if (!ok) std::fprintf(stderr, "jknet: connect failed: %d\n", connected.value);
  if (ok && secure && info) printInfo(kSocketInfo, h);
  auto* buffer = static_cast<uint8_t*>(vsLow_alloc(65536));
  if (ok && !info) {
    std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    std::memcpy(buffer, input.data(), std::min<size_t>(input.size(), 65536));
    if (!input.empty()) {
      auto sendFn = secure ? JkSecureSocketSend : JkSocketSend;
      ok = sendFn(h, buffer, static_cast<int32_t>(std::min<size_t>(input.size(), 65536))) == 0 &&
           expect(kJkSocketEventSend - base);
    }
    auto receive = secure ? JkSecureSocketReceive : JkSocketReceive;
    while (ok) {
      Event e{};
      ok = receive(h, buffer, 65536) == 0 && expect(kJkSocketEventReceive - base, &e) && e.value >= 0;
      if (!ok || e.value == 0) break;
      std::fwrite(buffer, 1, static_cast<size_t>(e.value), stdout);
    }
  }
  std::fflush(stdout);
  if ((secure ? JkSecureSocketClose : JkSocketClose)(h) == 0) {
    while (next().kind != kJkSocketEventClose - base) {
    }
  }
  vsLow_free(buffer);
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  // Events on standard error; the port's trace lines too when JKNET_TRACE is set.
  vsTestPortEvents_echo(stderr, std::getenv("JKNET_TRACE") != nullptr ? stderr : nullptr);
  const std::string command = argv[1];
  std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "http") return http(args);
  if (command == "https-info") {
    if (args.size() != 1) return usage();
    return http({"GET", args[0]}, true);
  }
  if (command == "socket" || command == "ssl") return socketClient(command == "ssl", args);
  return usage();
}
