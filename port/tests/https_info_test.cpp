// https connections of the port: certificate errors as HTTP events, and the
// security information and server certificate texts of the connection.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ce/base/codepage.h"
#include "ce/crypt/wincrypt.h"
#include "ce/testing/httpserver.h"
#include "ce/testing/testpki.h"
#include "ce/testing/tlsserver.h"
#include "port/conn_manager.h"
#include "port/jk_http.h"
#include "port/tests/trusted_pki.h"
#include "tools/testport/test_port_events.h"

namespace {

// The Content-Length of 2 matches the "ok" body.
const std::string kResponse = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";

// If the base's PKI setup failed fatally, SetUp stops before initializing HTTP. TearDown finalizes
// HTTP and then forcibly closes the data connection.
class HttpsInfo : public TrustedPkiTest {
 protected:
  void SetUp() override {
    TrustedPkiTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(HttpInitialize(), 1);
  }
  void TearDown() override {
    HttpFinalize();
    cJConnManager::closeConnection(true);
  }

  // Opens and finishes a GET: the handle and the events after the open.
  static int32_t get(const std::string& url, uint32_t param, std::vector<NetEvent>* events) {
    // After the open event, the finish yields either the finish or an error. Over https the
    // session event may come first, so one more event is awaited then. The open event itself is
    // left out of `events`.
    int32_t h = JkHttpOpen(url.data(), static_cast<int32_t>(url.size()), kJkHttpMethodGet, param);
    EXPECT_GE(h, 0);
    vsTestPortEvents_waitFor(static_cast<int32_t>(param), 1);
    EXPECT_EQ(JkHttpFinishRequest(h), 0);
    auto all = vsTestPortEvents_waitFor(static_cast<int32_t>(param), 2);
    // An https request without body posts the session event first.
    if (all.back().kind == kJkHttpEventEstablishSslSession)
      all = vsTestPortEvents_waitFor(static_cast<int32_t>(param), 3);
    events->assign(all.begin() + 1, all.end());
    return h;
  }

  static std::string text(int32_t (*query)(int32_t, char16_t*, int32_t), int32_t h) {
    // A null buffer of size 0 returns the length in UTF-16 units. One unit short must give -1, or
    // 0 when the length is 0, and the exact size gives 0. The '#' left at buffer[length] shows
    // nothing, not even a terminator, is written past the text. For "X.509", size 4 gives -1 and
    // size 5 gives 0.
    int32_t length = query(h, nullptr, 0);
    if (length < 0) return "(error)";
    std::u16string buffer(static_cast<size_t>(length) + 1, u'#');
    EXPECT_EQ(query(h, buffer.data(), length - 1), length > 0 ? -1 : 0) << "one unit short";
    EXPECT_EQ(query(h, buffer.data(), length), 0) << "exactly long enough";
    EXPECT_EQ(buffer[static_cast<size_t>(length)], u'#') << "no terminator";
    return vsCeCodepage_utf8(buffer.substr(0, static_cast<size_t>(length)));
  }
};

TEST_F(HttpsInfo, CertificateErrorsAsEvents) {
  const struct {
    const char* what;
    std::string leaf;
    std::string issuer;
    int32_t error;
  } kCases[] = {
      {"expired", pki().expired, pki().ca, kJkHttpErrorCertExpired},
      {"not yet valid", pki().notYetValid, pki().ca, kJkHttpErrorCertExpired},
      {"wrong host", pki().wrongHost, pki().ca, kJkHttpErrorCertSitenameMismatch},
      {"unknown issuer", pki().unknownIssuer, pki().otherCa, kJkHttpErrorCertUnrecognizedIssuer},
  };
  uint32_t param = 100;
  for (const auto& c : kCases) {
    // Each server presents its leaf with the given issuer. Expired and not-yet-valid leaves both
    // map to kJkHttpErrorCertExpired.
    VsTlsServer server({{c.leaf, c.issuer}, pki().keyPem, VsTlsServer::Mode::kHttp, kResponse, false});
    std::vector<NetEvent> events;
    int32_t h = get("https://127.0.0.1:" + std::to_string(server.port()) + "/", param, &events);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().kind, kJkHttpEventError) << c.what;
    EXPECT_EQ(events.back().value, c.error) << c.what;
    JkHttpClose(h);
    // events.size() + 2 counts the open, the events collected after it, and the close.
    vsTestPortEvents_waitFor(static_cast<int32_t>(param), events.size() + 2);
    ++param;
  }
}

TEST_F(HttpsInfo, TextsOfTheConnectionsCertificate) {
  VsTlsServer server({{pki().until2049, pki().ca}, pki().keyPem, VsTlsServer::Mode::kHttp, kResponse, false});
  std::vector<NetEvent> events;
  // The request is finished without error and with the session event first, so the certificate and
  // session queries below have a connection to describe.
  int32_t h = get("https://localhost:" + std::to_string(server.port()) + "/", 200, &events);
  ASSERT_EQ(events.back().kind, kJkHttpEventFinishRequest);
  EXPECT_EQ(events.front().kind, kJkHttpEventEstablishSslSession);

  EXPECT_EQ(JkSecurityInfoGetProtocol(h), 5) << "TLS 1.3";
  EXPECT_EQ(text(JkSecurityInfoGetCipherSuite, h).compare(0, 4, "TLS_"), 0);
  EXPECT_EQ(text(JkServerCertGetType, h), "X.509");
  EXPECT_EQ(JkServerCertGetVersion(h), 3);
  EXPECT_EQ(text(JkServerCertGetSubject, h), "O=Vostel Test; CN=127.0.0.1");
  EXPECT_EQ(text(JkServerCertGetIssuer, h), "O=Vostel Test; CN=Vostel Test CA");
  EXPECT_EQ(text(JkServerCertGetSigAlgName, h), "SHA256withRSA");
  uint8_t serial[8];
  // A null buffer returns the serial's byte count, 2 here. The 2-byte call then returns 0.
  EXPECT_EQ(JkServerCertGetSerialNumber(h, nullptr, 0), 2);
  EXPECT_EQ(JkServerCertGetSerialNumber(h, serial, 2), 0);
  EXPECT_EQ(serial[0], 0x3E);
  EXPECT_EQ(serial[1], 0xCB);

  // Each date query needs a form word, and returns 0 on success rather than the length. The form
  // is 0 with the 13-character text and 1 with the 15-character one.
  const struct {
    int32_t (*query)(int32_t, char*, int32_t, int32_t*);
    const char* text;
    int32_t form;
  } kDates[] = {{JkServerCertGetNotAfter, "491231235959Z", 0},
                {JkServerCertGetNotBefore, "19490601000000Z", 1}};
  for (const auto& d : kDates) {
    char buffer[16];
    int32_t form = -1;
    const auto length = static_cast<int32_t>(std::strlen(d.text));
    EXPECT_EQ(d.query(h, nullptr, 0, &form), length);
    EXPECT_EQ(d.query(h, buffer, length, nullptr), -1) << "the form word is needed";
    EXPECT_EQ(d.query(h, buffer, length, &form), 0);
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(length)), d.text);
    EXPECT_EQ(form, d.form);
  }
  JkHttpClose(h);
}

TEST_F(HttpsInfo, PlainHttpHasNoCertificate) {
  VsHttpServer server(std::vector<VsHttpServer::Route>{{"/", kResponse}});
  std::vector<NetEvent> events;
  int32_t h = get("http://127.0.0.1:" + std::to_string(server.port()) + "/", 300, &events);
  ASSERT_EQ(events.back().kind, kJkHttpEventFinishRequest);
  char16_t buffer[64];
  char bytes[32];
  int32_t form = 0;
  uint8_t serial[8];
  // The queries run while the array is built, in order, all on one plain-http handle, plus one on
  // handle -1.
  const struct {
    const char* what;
    int32_t result;
  } kQueries[] = {
      {"protocol", JkSecurityInfoGetProtocol(h)},
      {"cipher suite", JkSecurityInfoGetCipherSuite(h, buffer, 64)},
      {"version", JkServerCertGetVersion(h)},
      {"subject", JkServerCertGetSubject(h, buffer, 64)},
      {"issuer", JkServerCertGetIssuer(h, buffer, 64)},
      {"signature", JkServerCertGetSigAlgName(h, buffer, 64)},
      {"not before", JkServerCertGetNotBefore(h, bytes, 32, &form)},
      {"not after", JkServerCertGetNotAfter(h, bytes, 32, &form)},
      {"serial", JkServerCertGetSerialNumber(h, serial, 8)},
      {"invalid handle", JkServerCertGetVersion(-1)},
  };
  for (const auto& q : kQueries) EXPECT_EQ(q.result, -1) << q.what;
  // The type text is still given over plain http, unlike every other query here.
  EXPECT_EQ(text(JkServerCertGetType, h), "X.509");
  JkHttpClose(h);
}

}  // namespace
