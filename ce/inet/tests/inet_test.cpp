// The Internet library's calls against a raw-route loopback server: what
// goes on the wire, what the queries and reads give back, and the errors of
// hostile responses, time-outs and cancellation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "ce/base/codepage.h"
#include "ce/crypt/wincrypt.h"
#include "ce/inet/wininet.h"
#include "ce/net/winsock.h"
#include "ce/reg/regapi.h"
#include "ce/testing/connectproxy.h"
#include "ce/testing/devroot.h"
#include "ce/testing/httpserver.h"
#include "ce/testing/testpki.h"
#include "ce/testing/tlsserver.h"

namespace {

using Route = VsHttpServer::Route;

// Canned response with a five-byte body "hello". Tests that compare raw headers take kOk.substr(0,
// kOk.size() - 5), which cuts off exactly those five bytes and leaves the header block through its
// blank line.
const std::string kOk = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nX-A: 1\r\n\r\nhello";

std::u16string wide(const std::string& text) { return vsCeCodepage_utf16(text); }

// Each test starts with a fresh direct session in session_. TearDown closes it and sets the
// timeout cap back to 0, so a test that lowers the cap does not carry it into the next test.
class Inet : public ::testing::Test {
 protected:
  void SetUp() override {
    session_ = InternetOpenW(u"VsTest", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    ASSERT_NE(session_, nullptr);
  }
  void TearDown() override {
    InternetCloseHandle(session_);
    vsCeNet_setTimeoutCap(0);
  }

  // Opens a connection and a request handle to host:port and returns only the request. The
  // connection handle is not kept, so callers never close it themselves. A non-null session
  // overrides session_, which the proxy tests use for their preconfigured sessions.
  HINTERNET request(uint16_t port, const char16_t* verb, const std::string& path,
                    const std::string& host = "127.0.0.1", HINTERNET session = nullptr) {
    HINTERNET c = InternetConnectW(session != nullptr ? session : session_, wide(host).c_str(), port, nullptr,
                                   nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only compile in functions that
    // return void.
    EXPECT_NE(c, nullptr);
    HINTERNET r = HttpOpenRequestW(c, verb, wide(path).c_str(), u"HTTP/1.1", nullptr, nullptr, 0, 0);
    EXPECT_NE(r, nullptr);
    return r;
  }

  // The body, or the error that ended it (0 for a normal end).
  static std::string readAll(HINTERNET r, DWORD* error) {
    std::string body;
    *error = 0;
    char buffer[4096];
    // Each pass reads up to 4096 bytes. A successful read of 0 bytes is the normal end. A failed
    // read keeps what was read so far and hands back its error.
    for (;;) {
      DWORD got = 0;
      if (!InternetReadFile(r, buffer, sizeof buffer, &got)) {
        *error = GetLastError();
        return body;
      }
      if (got == 0) return body;
      body.append(buffer, got);
    }
  }

  // Uses the two-call size protocol. The first call has a null buffer and must fail with
  // ERROR_INSUFFICIENT_BUFFER, leaving the needed size in bytes. Halving that gives the number of
  // char16_t units for the buffer. The second call fills it, and resize trims to the byte count
  // that call reports.
  static std::string rawHeaders(HINTERNET r) {
    DWORD size = 0;
    EXPECT_FALSE(HttpQueryInfoW(r, HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, &size, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    std::u16string text(size / 2, u'\0');
    EXPECT_TRUE(HttpQueryInfoW(r, HTTP_QUERY_RAW_HEADERS_CRLF, text.data(), &size, nullptr));
    text.resize(size / 2);
    return vsCeCodepage_utf8(text);
  }

  // Reads a header as a DWORD through HTTP_QUERY_FLAG_NUMBER. On failure it returns 0xFFFFFFFF and
  // leaves GetLastError untouched, so callers can check the cause, as HeaderCallsAndQueries does
  // with ERROR_HTTP_HEADER_NOT_FOUND.
  static DWORD number(HINTERNET r, DWORD level) {
    DWORD value = 0;
    DWORD size = sizeof value;
    if (!HttpQueryInfoW(r, level | HTTP_QUERY_FLAG_NUMBER, &value, &size, nullptr)) return 0xFFFFFFFFu;
    return value;
  }

  HINTERNET session_ = nullptr;
};

// A server that ends header lines with a bare LF: the raw block still
// ends every line with CRLF, and the numbers are found in it.
TEST_F(Inet, BareLfHeaderLinesComeBackWithCrlf) {
  const std::string response = "HTTP/1.1 200 OK\nContent-Length: 5\nTE: x\n\nhello";
  VsHttpServer server({{"/lf", response}});
  HINTERNET r = request(server.port(), u"GET", "/lf");
  ASSERT_TRUE(HttpSendRequestW(r, nullptr, 0, nullptr, 0)) << GetLastError();
  EXPECT_EQ(rawHeaders(r), "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nTE: x\r\n\r\n");
  EXPECT_EQ(number(r, HTTP_QUERY_CONTENT_LENGTH), 5u);
  DWORD error;
  EXPECT_EQ(readAll(r, &error), "hello");
  EXPECT_EQ(error, 0u);
}

// Three requests go to one server, and its log keeps them in order, so entries 0, 1 and 2 are the
// GET, the HEAD and the POST.
TEST_F(Inet, GetHeadAndPostOnTheWire) {
  VsHttpServer server(
      {{"/get", kOk}, {"/head", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n"}, {"/post", kOk}});
  // The Host line carries the port explicitly, since the server listens on a non-default port.
  const std::string host = "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n";

  HINTERNET r = request(server.port(), u"GET", "/get");
  ASSERT_TRUE(HttpSendRequestW(r, nullptr, 0, nullptr, 0)) << GetLastError();
  EXPECT_EQ(rawHeaders(r), kOk.substr(0, kOk.size() - 5));
  EXPECT_EQ(number(r, HTTP_QUERY_STATUS_CODE), 200u);
  EXPECT_EQ(number(r, HTTP_QUERY_CONTENT_LENGTH), 5u);
  DWORD error;
  EXPECT_EQ(readAll(r, &error), "hello");
  EXPECT_EQ(error, 0u);

  r = request(server.port(), u"HEAD", "/head");
  ASSERT_TRUE(HttpSendRequestW(r, nullptr, 0, nullptr, 0));
  // The HEAD route declares Content-Length 5 but sends no body, so the read must end at once with
  // no error rather than wait for five bytes.
  EXPECT_EQ(readAll(r, &error), "") << "no body after HEAD";
  EXPECT_EQ(error, 0u);

  r = request(server.port(), u"POST", "/post");
  std::string data = "a=1&b=2";
  ASSERT_TRUE(HttpSendRequestW(r, nullptr, 0, data.data(), static_cast<DWORD>(data.size())));

  auto log = server.log();
  ASSERT_EQ(log.size(), 3u);
  // An exact match, so any extra line the library adds fails the test, such as curl's default
  // Accept.
  EXPECT_EQ(log[0].head, "GET /get HTTP/1.1\r\n" + host + "User-Agent: VsTest\r\n\r\n")
      << "Host, User-Agent and nothing else";
  // 21 is the length of "HEAD /head HTTP/1.1\r\n": 4 + 1 + 5 + 1 + 8 + 2.
  EXPECT_EQ(log[1].head.substr(0, 21), "HEAD /head HTTP/1.1\r\n");
  // "a=1&b=2" is 7 bytes, which is where the expected Content-Length comes from.
  EXPECT_NE(log[2].head.find("Content-Length: 7\r\n"), std::string::npos);
  EXPECT_EQ(log[2].body, data);
}

// A streamed POST with an explicit Content-Length header should go out with that framing. Without
// one it should go out chunked. In both cases the two 3-byte writes are expected to arrive at the
// server as "abcdef".
TEST_F(Inet, StreamedPostsWithAndWithoutLength) {
  VsHttpServer server(std::vector<Route>{{"/up", kOk}});
  const struct {
    const char16_t* headers;
    const char* framing;
  } kCases[] = {{u"Content-Length: 6\r\n", "Content-Length: 6\r\n"},
                {nullptr, "Transfer-Encoding: chunked\r\n"}};
  for (const auto& c : kCases) {
    HINTERNET r = request(server.port(), u"POST", "/up");
    if (c.headers != nullptr) {
      // A header length of 0xFFFFFFFF means the header string is null-terminated.
      ASSERT_TRUE(HttpAddRequestHeadersW(r, c.headers, 0xFFFFFFFFu, HTTP_ADDREQ_FLAG_ADD));
    }
    ASSERT_TRUE(HttpSendRequestExW(r, nullptr, nullptr, 0, 0));
    DWORD written = 0;
    ASSERT_TRUE(InternetWriteFile(r, "abc", 3, &written));
    EXPECT_EQ(written, 3u);
    ASSERT_TRUE(InternetWriteFile(r, "def", 3, &written));
    ASSERT_TRUE(HttpEndRequestW(r, nullptr, 0, 0)) << GetLastError();
    EXPECT_EQ(number(r, HTTP_QUERY_STATUS_CODE), 200u);
  }
  auto log = server.log();
  ASSERT_EQ(log.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_NE(log[i].head.find(kCases[i].framing), std::string::npos) << log[i].head;
    EXPECT_EQ(log[i].body, "abcdef");
  }

  // Content-Length 3 is declared here. Writing 4 bytes fails because 0 + 4 > 3. The 2-byte write
  // then succeeds, which shows the rejected write counted nothing. Ending with 2 of the 3 declared
  // bytes fails.
  HINTERNET r = request(server.port(), u"POST", "/up");
  ASSERT_TRUE(HttpAddRequestHeadersW(r, u"Content-Length: 3\r\n", 0xFFFFFFFFu, HTTP_ADDREQ_FLAG_ADD));
  ASSERT_TRUE(HttpSendRequestExW(r, nullptr, nullptr, 0, 0));
  DWORD written = 0;
  EXPECT_FALSE(InternetWriteFile(r, "abcd", 4, &written)) << "more than the length given";
  EXPECT_TRUE(InternetWriteFile(r, "ab", 2, &written));
  EXPECT_FALSE(HttpEndRequestW(r, nullptr, 0, 0)) << "fewer than the length given";
}

// A followed 302 and an interim 100 are both dropped, so the raw headers and the body come only
// from the final 200: "ok", never the redirect's "xyz".
TEST_F(Inet, RawHeadersAreTheFinalBlock) {
  const std::string final = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nX-Final: yes\r\n\r\n";
  VsHttpServer server(
      {{"/moved", "HTTP/1.1 302 Found\r\nLocation: /final\r\nContent-Length: 3\r\n\r\nxyz"},
       {"/final", final + "ok"},
       {"/continue", "HTTP/1.1 100 Continue\r\nX-Interim: 1\r\n\r\n" + final + "ok"},
       {"/other", "HTTP/1.1 305 Use Proxy\r\nLocation: /final\r\nContent-Length: 0\r\n\r\n"}});
  for (const char* path : {"/moved", "/continue"}) {
    HINTERNET r = request(server.port(), u"GET", path);
    ASSERT_TRUE(HttpSendRequestW(r, nullptr, 0, nullptr, 0)) << path;
    EXPECT_EQ(rawHeaders(r), final) << path;
    DWORD error;
    EXPECT_EQ(readAll(r, &error), "ok") << path;
  }
  HINTERNET r = request(server.port(), u"GET", "/other");
  ASSERT_TRUE(HttpSendRequestW(r, nullptr, 0, nullptr, 0));
  // 305 is not among the followed statuses (301, 302, 303, 307, 308), so its own block is the
  // final one.
  EXPECT_EQ(number(r, HTTP_QUERY_STATUS_CODE), 305u) << "not a redirect that is followed";
}

TEST_F(Inet, HeaderCallsAndQueries) {
  VsHttpServer server(std::vector<Route>{
      {"/h", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n"}});
  HINTERNET r = request(server.port(), u"GET", "/h");
  // COALESCE merges the second X-Twice value into the first, giving "a, b" on the wire. X-Other is
  // still sent even though its string has no trailing CRLF.
  EXPECT_TRUE(HttpAddRequestHeadersW(r, u"X-Twice: a\r\n", 0xFFFFFFFFu, HTTP_ADDREQ_FLAG_COALESCE));
  EXPECT_TRUE(HttpAddRequestHeadersW(r, u"X-Twice: b\r\nX-Other: c", 0xFFFFFFFFu, HTTP_ADDREQ_FLAG_COALESCE));
  EXPECT_FALSE(HttpAddRequestHeadersW(r, u"NoColon\r\n", 0xFFFFFFFFu, HTTP_ADDREQ_FLAG_ADD));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // A bare LF inside a value is refused, just as a line with no colon is.
  EXPECT_FALSE(HttpAddRequestHeadersW(r, u"X-Bad: a\nb", 0xFFFFFFFFu, HTTP_ADDREQ_FLAG_ADD));
  ASSERT_TRUE(HttpSendRequestW(r, nullptr, 0, nullptr, 0));

  DWORD value = 0;
  // Two bytes is smaller than a DWORD, so the query fails and reports the 4 bytes it needs.
  DWORD size = 2;
  EXPECT_FALSE(HttpQueryInfoW(r, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &value, &size, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(size, 4u);
  // The chunked response has no Content-Length, so number() returns its sentinel.
  EXPECT_EQ(number(r, HTTP_QUERY_CONTENT_LENGTH), 0xFFFFFFFFu);
  EXPECT_EQ(GetLastError(), ERROR_HTTP_HEADER_NOT_FOUND);
  DWORD error;
  EXPECT_EQ(readAll(r, &error), "abc") << "de-chunked";
  EXPECT_EQ(error, 0u);

  auto log = server.log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].head.find("X-Twice: a, b\r\nX-Other: c\r\n"), std::string::npos) << log[0].head;
}

// Each hostile response is served at "/i", where i is its index in kCases. The expected error may
// appear either when the request is sent or while the body is read, and both paths are checked.
// The 70 KiB case is larger than the library's 64 KiB cap on a header block.
TEST_F(Inet, HostileResponsesFail) {
  const struct {
    const char* what;
    std::string response;
    DWORD error;
  } kCases[] = {
      {"truncated body", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabcd",
       ERROR_INTERNET_CONNECTION_RESET},
      {"bad chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n0\r\n\r\n",
       ERROR_HTTP_INVALID_SERVER_RESPONSE},
      {"missing last chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n",
       ERROR_INTERNET_CONNECTION_RESET},
      {"70 KiB of headers", "HTTP/1.1 200 OK\r\n" + std::string(70 * 1024, 'x') + ": y\r\n\r\n",
       ERROR_HTTP_INVALID_SERVER_RESPONSE},
      {"empty reply", "", ERROR_HTTP_INVALID_SERVER_RESPONSE},
      {"HTTP/0.9", "hello there\r\n", ERROR_HTTP_INVALID_SERVER_RESPONSE},
  };
  std::vector<Route> routes;
  for (size_t i = 0; i < std::size(kCases); ++i)
    routes.push_back({"/" + std::to_string(i), kCases[i].response});
  VsHttpServer server(routes);
  for (size_t i = 0; i < std::size(kCases); ++i) {
    HINTERNET r = request(server.port(), u"GET", "/" + std::to_string(i));
    DWORD error = 0;
    // A send that fails takes its error from GetLastError. A send that succeeds has its body read,
    // and the read supplies the error.
    if (!HttpSendRequestW(r, nullptr, 0, nullptr, 0))
      error = GetLastError();
    else
      readAll(r, &error);
    EXPECT_EQ(error, kCases[i].error) << kCases[i].what;
  }
}

TEST_F(Inet, TimeOutsAndCancellation) {
  VsHttpServer server(
      {{"/silent", "", true}, {"/stall", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc", true}});
  // Lowers the time-out so the silent route fails within the test.
  vsCeNet_setTimeoutCap(300);
  HINTERNET r = request(server.port(), u"GET", "/silent");
  EXPECT_FALSE(HttpSendRequestW(r, nullptr, 0, nullptr, 0));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_TIMEOUT);

  // Set back to 0, the same value TearDown leaves, before the stalling route is tried.
  vsCeNet_setTimeoutCap(0);
  r = request(server.port(), u"GET", "/stall");
  ASSERT_TRUE(HttpSendRequestW(r, nullptr, 0, nullptr, 0));
  char buffer[16];
  DWORD got = 0;
  // "/stall" sends 3 of its declared 100 bytes. The first read gets those 3, and nothing is left
  // buffered afterwards.
  ASSERT_TRUE(InternetReadFile(r, buffer, sizeof buffer, &got));
  EXPECT_EQ(got, 3u);
  EXPECT_EQ(vsCeInet_bufferedBytes(r), 0u);
  PCCERT_CONTEXT cert = nullptr;
  DWORD size = sizeof cert;
  // A plain-http request has no server certificate to report.
  EXPECT_FALSE(InternetQueryOptionW(r, INTERNET_OPTION_SERVER_CERT_CONTEXT, &cert, &size)) << "plain http";
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_STATE);
  DWORD error = 0;
  // This read blocks waiting for the other 97 bytes. Closing the handle from the main thread has
  // to end it.
  std::thread reader([&] {
    DWORD n = 0;
    if (!InternetReadFile(r, buffer, sizeof buffer, &n)) error = GetLastError();
  });
  EXPECT_TRUE(InternetCloseHandle(r));
  reader.join();
  // Cancelled in its wait, or, when the close came first, a handle no more.
  EXPECT_TRUE(error == ERROR_INTERNET_OPERATION_CANCELLED || error == ERROR_INVALID_HANDLE) << error;
  // The handle was already closed above, so a second close fails.
  EXPECT_FALSE(InternetCloseHandle(r));
}

// The device's proxy settings: enabled, 127.0.0.1:PORT, "<local>" bypassed.
void setRegistryProxy(uint16_t port) {
  HKEY key = nullptr;
  ASSERT_EQ(
      RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings",
                      0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
      ERROR_SUCCESS);
  DWORD on = 1;
  RegSetValueExW(key, u"ProxyEnable", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), sizeof on);
  const std::u16string server = wide("127.0.0.1:" + std::to_string(port));
  RegSetValueExW(key, u"ProxyServer", 0, REG_SZ, reinterpret_cast<const BYTE*>(server.c_str()),
                 static_cast<DWORD>((server.size() + 1) * 2));
  const std::u16string bypass = u"<local>";
  RegSetValueExW(key, u"ProxyOverride", 0, REG_SZ, reinterpret_cast<const BYTE*>(bypass.c_str()),
                 static_cast<DWORD>((bypass.size() + 1) * 2));
  RegCloseKey(key);
}

// The registry proxy is set, and an http_proxy variable points at port 1. A request to
// example.test must go to the registry proxy, while one to localhost must bypass it under
// "<local>" and reach the origin directly.
TEST_F(Inet, ProxyFromTheRegistry) {
  CeDeviceRoot root;
  VsHttpServer origin(std::vector<Route>{{"/direct", kOk}});
  VsHttpServer proxy(std::vector<Route>{{"/via", kOk}});
  setRegistryProxy(proxy.port());
  setenv("http_proxy", "http://127.0.0.1:1", 1);

  HINTERNET s = InternetOpenW(u"VsTest", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  HINTERNET viaProxy = request(80, u"GET", "/via", "example.test", s);
  ASSERT_TRUE(HttpSendRequestW(viaProxy, nullptr, 0, nullptr, 0)) << GetLastError();
  HINTERNET bypassed = request(origin.port(), u"GET", "/direct", "localhost", s);
  ASSERT_TRUE(HttpSendRequestW(bypassed, nullptr, 0, nullptr, 0)) << "<local> and http_proxy ignored";
  InternetCloseHandle(s);
  unsetenv("http_proxy");

  auto log = proxy.log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].head.substr(0, 38), "GET http://example.test/via HTTP/1.1\r\n") << "absolute form";
  EXPECT_EQ(origin.log().size(), 1u);
}

// The test CA goes into the device Root store. Each case then serves a different leaf from a fresh
// TLS server and expects either success or a certificate error matched to that leaf's fault.
TEST_F(Inet, HttpsTrustsTheRootStoreAlone) {
  CeDeviceRoot root;
  const VsTestPki pki = vsTestPki_make();
  ASSERT_EQ(vsCertStore_add("ROOT", reinterpret_cast<const BYTE*>(pki.ca.data()),
                            static_cast<DWORD>(pki.ca.size())),
            ERROR_SUCCESS);
  const struct {
    const char* what;
    std::string leaf;
    DWORD error;
  } kCases[] = {
      {"good", pki.good, 0},
      {"unknown issuer", pki.unknownIssuer, ERROR_INTERNET_INVALID_CA},
      {"expired", pki.expired, ERROR_INTERNET_SEC_CERT_DATE_INVALID},
      {"not yet valid", pki.notYetValid, ERROR_INTERNET_SEC_CERT_DATE_INVALID},
      {"wrong host", pki.wrongHost, ERROR_INTERNET_SEC_CERT_CN_INVALID},
  };
  for (const auto& c : kCases) {
    VsTlsServer server({{c.leaf}, pki.keyPem, VsTlsServer::Mode::kHttp, kOk, false});
    HINTERNET connection = InternetConnectW(session_, u"127.0.0.1", server.port(), nullptr, nullptr,
                                            INTERNET_SERVICE_HTTP, 0, 0);
    HINTERNET r =
        HttpOpenRequestW(connection, u"GET", u"/", u"HTTP/1.1", nullptr, nullptr, INTERNET_FLAG_SECURE, 0);
    BOOL sent = HttpSendRequestW(r, nullptr, 0, nullptr, 0);
    // Success is folded to 0, so one expectation covers both success and failure cases.
    EXPECT_EQ(sent ? 0u : GetLastError(), c.error) << c.what;
    if (sent) {
      DWORD error;
      EXPECT_EQ(readAll(r, &error), "hello") << c.what;
      PCCERT_CONTEXT cert = nullptr;
      DWORD size = sizeof cert;
      ASSERT_TRUE(InternetQueryOptionW(r, INTERNET_OPTION_SERVER_CERT_CONTEXT, &cert, &size));
      // The certificate reported is compared byte for byte with the leaf's DER. The context is
      // freed after the comparison.
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(cert->pbCertEncoded), cert->cbCertEncoded), c.leaf);
      CertFreeCertificateContext(cert);
      INTERNET_SECURITY_CONNECTION_INFO info{};
      size = sizeof info;
      ASSERT_TRUE(InternetQueryOptionW(r, INTERNET_OPTION_SECURITY_CONNECTION_INFO, &info, &size));
      EXPECT_EQ(info.connectionInfo.dwProtocol, 0x2000u) << "TLS 1.3";
      EXPECT_EQ(std::u16string(info.cipherInfo.szCipherSuite).compare(0, 4, u"TLS_"), 0);
    }
    InternetCloseHandle(connection);
  }
}

// An https request through the proxy: a CONNECT tunnel to the origin, the
// origin's certificate checked against Root as without a proxy.
TEST_F(Inet, HttpsThroughTheProxyTunnel) {
  CeDeviceRoot root;
  const VsTestPki pki = vsTestPki_make();
  ASSERT_EQ(vsCertStore_add("ROOT", reinterpret_cast<const BYTE*>(pki.ca.data()),
                            static_cast<DWORD>(pki.ca.size())),
            ERROR_SUCCESS);
  VsConnectProxy proxy;
  setRegistryProxy(proxy.port());
  const struct {
    const char* what;
    std::string leaf;
    DWORD error;
  } kCases[] = {
      {"good", pki.good, 0},
      {"unknown issuer", pki.unknownIssuer, ERROR_INTERNET_INVALID_CA},
  };
  HINTERNET s = InternetOpenW(u"VsTest", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  // Every case, refused or not, must add exactly one CONNECT line to the proxy log.
  size_t tunnels = 0;
  for (const auto& c : kCases) {
    VsTlsServer origin({{c.leaf}, pki.keyPem, VsTlsServer::Mode::kHttp, kOk, false});
    HINTERNET connection =
        InternetConnectW(s, u"127.0.0.1", origin.port(), nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    HINTERNET r =
        HttpOpenRequestW(connection, u"GET", u"/t", u"HTTP/1.1", nullptr, nullptr, INTERNET_FLAG_SECURE, 0);
    const BOOL sent = HttpSendRequestW(r, nullptr, 0, nullptr, 0);
    EXPECT_EQ(sent ? 0u : GetLastError(), c.error) << c.what;
    if (sent) {
      EXPECT_EQ(rawHeaders(r), kOk.substr(0, kOk.size() - 5)) << c.what << ": the origin's, not the proxy's";
      DWORD error;
      EXPECT_EQ(readAll(r, &error), "hello") << c.what;
    }
    InternetCloseHandle(connection);
    const auto log = proxy.log();
    ASSERT_EQ(log.size(), ++tunnels) << c.what;
    const std::string line = "CONNECT 127.0.0.1:" + std::to_string(origin.port()) + " HTTP/1.1\r\n";
    EXPECT_EQ(log.back().substr(0, line.size()), line) << c.what;
    // The origin logs a refused handshake only once it notices: the count
    // is known for the accepted one alone.
    if (c.error == 0) {
      const auto handshakes = origin.log();
      ASSERT_EQ(handshakes.size(), 1u) << c.what;
      // rfind(prefix, 0) == 0 tests whether the string starts with the prefix.
      EXPECT_EQ(handshakes[0].rfind("TLSv1.3 ", 0), 0u) << c.what << ": " << handshakes[0];
    }
  }
  InternetCloseHandle(s);
}

// A made-up handle value is rejected as invalid. A session handle is rejected as the wrong type
// for a read. A request left open when its session is closed becomes invalid too.
TEST_F(Inet, HandlesOfTheWrongKindOrClosed) {
  EXPECT_EQ(InternetConnectW(reinterpret_cast<HINTERNET>(uintptr_t{0x12345}), u"h", 80, nullptr, nullptr,
                             INTERNET_SERVICE_HTTP, 0, 0),
            nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  DWORD got;
  char byte;
  EXPECT_FALSE(InternetReadFile(session_, &byte, 1, &got));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  HINTERNET r = request(1, u"GET", "/");
  InternetCloseHandle(session_);
  EXPECT_FALSE(HttpSendRequestW(r, nullptr, 0, nullptr, 0)) << "closed with its session";
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // Reopens session_ so TearDown has a live handle to close.
  session_ = InternetOpenW(u"VsTest", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
}

}  // namespace
