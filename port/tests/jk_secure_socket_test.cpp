// Secure socket connections of the port against a loopback TLS server: the
// hook's verdicts as connect events, the session's protocol and suite, and
// the server certificate's texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ce/base/codepage.h"
#include "ce/crypt/wincrypt.h"
#include "ce/testing/testpki.h"
#include "ce/testing/tlsserver.h"
#include "port/conn_manager.h"
#include "port/jk_socket.h"
#include "port/server_cert_text.h"
#include "port/socket.h"
#include "port/tests/trusted_pki.h"
#include "tools/testport/test_port_events.h"

namespace {

// There is no SetUp override, so the base's PKI setup runs. TearDown releases the socket layer and
// forcibly closes the data connection.
class JkSecureSocket : public TrustedPkiTest {
 protected:
  void TearDown() override {
    cJWinSock::release(true);
    cJConnManager::closeConnection(true);
  }

  // A connected secure socket to the server: the handle and the connect
  // event's value.
  static int32_t connectTo(const VsTlsServer& server, int32_t* value) {
    const std::string host = "127.0.0.1";
    // The host goes with its length, 9. The certificate verdict arrives as the first event, with
    // source 'S', kind 0 and the verdict as its value.
    int32_t h = JkSecureSocketOpen(host.data(), static_cast<int32_t>(host.size()), server.port());
    EXPECT_NE(h, -1);
    EXPECT_EQ(JkSecureSocketConnect(h), 0);
    auto events = vsTestPortEvents_waitFor(h, 1);
    EXPECT_EQ(events[0].source, 'S');
    EXPECT_EQ(events[0].kind, 0) << "type 0: connect";
    *value = events[0].value;
    return h;
  }

  static void close(int32_t h, size_t seen) {
    // After the close, the recorder is cleared, because events are keyed by handle and the next
    // case may get the same handle.
    EXPECT_EQ(JkSecureSocketClose(h), 0);
    auto events = vsTestPortEvents_waitFor(h, seen + 1);
    EXPECT_EQ(events.back().kind, 4) << "type 4: close";
    vsTestPortEvents_reset();
  }

  // This text contract differs from the HTTP one: the exact size returns the length, and one unit
  // short gives kJkSocketError. A 0 length skips the short call.
  static std::string text(int32_t (*get)(int32_t, char16_t*, int32_t), int32_t h) {
    int32_t length = get(h, nullptr, 0);
    if (length < 0) return "(error)";
    std::u16string buffer(static_cast<size_t>(length), u'\0');
    EXPECT_EQ(get(h, buffer.data(), length), length);
    if (length > 0) {
      EXPECT_EQ(get(h, buffer.data(), length - 1), kJkSocketError) << "one unit short";
    }
    return vsCeCodepage_utf8(buffer);
  }
};

TEST_F(JkSecureSocket, CertificateVerdictsAsConnectEvents) {
  const struct {
    const char* what;
    std::string leaf;
    std::string issuer;
    int32_t value;
  } kCases[] = {
      {"good", pki().good, pki().ca, 0},
      {"expired", pki().expired, pki().ca, 103},
      {"not yet valid", pki().notYetValid, pki().ca, 106},
      {"unknown issuer", pki().unknownIssuer, pki().otherCa, 108},
      {"test issuer", pki().testIssuer, pki().ca, 108},
      {"wrong host", pki().wrongHost, pki().ca, 107},
  };
  for (const auto& c : kCases) {
    VsTlsServer server({{c.leaf, c.issuer}, pki().keyPem, VsTlsServer::Mode::kEcho, "", false});
    int32_t value = -1;
    int32_t h = connectTo(server, &value);
    EXPECT_EQ(value, c.value) << c.what;
    close(h, 1);
  }
}

TEST_F(JkSecureSocket, SessionAndCertificateTexts) {
  const struct {
    bool tls12;
    int32_t protocol;
  } kCases[] = {{true, 4}, {false, 5}};
  for (const auto& c : kCases) {
    VsTlsServer server({{pki().good}, pki().keyPem, VsTlsServer::Mode::kEcho, "", c.tls12});
    int32_t value = -1;
    int32_t h = connectTo(server, &value);
    ASSERT_EQ(value, 0);
    EXPECT_EQ(JkSecureSocketGetProtocol(h), c.protocol);
    const std::string suite = text(JkSecureSocketGetCipherSuite, h);
    if (c.tls12) {
      EXPECT_EQ(suite, "TLS_ECDHE_RSA_WITH_AES_128_GCM_SHA256") << "ECDHE has no name in the tables";
    }
    EXPECT_EQ(suite.compare(0, 4, "TLS_"), 0) << suite;
    EXPECT_EQ(text(JkSecureSocketServerCertGetType, h), "X.509");
    // Subject and issuer texts here count a trailing NUL inside their length, which the HTTP
    // queries do not.
    EXPECT_EQ(text(JkSecureSocketServerCertGetSubject, h), std::string("O=Vostel Test; CN=127.0.0.1") + '\0');
    EXPECT_EQ(text(JkSecureSocketServerCertGetIssuer, h),
              std::string("O=Vostel Test; CN=Vostel Test CA") + '\0');
    EXPECT_EQ(text(JkSecureSocketServerCertGetSigAlgName, h), "SHA256withRSA");
    EXPECT_EQ(JkSecureSocketServerCertGetVersion(h), 3);
    uint8_t serial[4];
    // The return is the serial's byte count, 1 for this leaf and 2 for until2049.
    EXPECT_EQ(JkSecureSocketServerCertGetSerialNumber(h, serial, sizeof serial), 1);
    EXPECT_EQ(serial[0], 0x0A);

    const uint8_t out[] = {'p', 'i', 'n', 'g'};
    EXPECT_EQ(JkSecureSocketSend(h, out, 4), 0);
    // The send's outcome is the second event, kind 1, whose value is the 4 bytes sent.
    auto events = vsTestPortEvents_waitFor(h, 2);
    EXPECT_EQ(events[1].kind, 1) << "type 1: send";
    EXPECT_EQ(events[1].value, 4);
    close(h, 2);
  }
}

TEST_F(JkSecureSocket, ValidityDatesAndSerials) {
  const struct {
    const char* what;
    std::string leaf;
    bool notAfter;
    const char* text;
    int32_t form;
  } kCases[] = {
      {"ends 2049", pki().until2049, true, "491231235959Z", 0},
      {"begins 1949", pki().until2049, false, "19490601000000Z", 1},
      {"ends 2050", pki().from2050, true, "20500101000000Z", 1},
  };
  for (const auto& c : kCases) {
    VsTlsServer server({{c.leaf, pki().ca}, pki().keyPem, VsTlsServer::Mode::kEcho, "", false});
    int32_t value = -1;
    int32_t h = connectTo(server, &value);
    // The buffer starts zeroed, so buffer[length] still being 0 shows that the exact-size call
    // wrote no terminator.
    char buffer[16] = {};
    int32_t form = -1;
    // Both getters return the length on success and take the form word even for the size query.
    auto get = c.notAfter ? JkSecureSocketServerCertGetNotAfter : JkSecureSocketServerCertGetNotBefore;
    const auto length = static_cast<int32_t>(std::strlen(c.text));
    EXPECT_EQ(get(h, nullptr, 0, &form), length) << c.what;
    EXPECT_EQ(get(h, buffer, length - 1, &form), kJkSocketError) << c.what;
    EXPECT_EQ(get(h, buffer, length, &form), length) << c.what;
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(length)), c.text) << c.what;
    EXPECT_EQ(buffer[length], 0) << c.what << ": no terminator";
    EXPECT_EQ(form, c.form) << c.what;
    if (c.leaf == pki().until2049) {
      uint8_t serial[4];
      ASSERT_EQ(JkSecureSocketServerCertGetSerialNumber(h, serial, sizeof serial), 2);
      EXPECT_EQ(serial[0], 0x3E);
      EXPECT_EQ(serial[1], 0xCB);
    }
    close(h, 1);
  }
}

// Known algorithm tuples map to table names. A tuple the tables lack, including the first tuple
// with a 56-bit key in place of 128, gives back the fallback argument.
TEST(JkSecureSocketNames, SuiteNamesFromTheTables) {
  const struct {
    VsSessionAlgorithms algorithms;
    const char* name;
  } kCases[] = {
      {{0x80, 0x6801, 128, 0x8003, 128, 0xA400, 1024}, "TLS_RSA_WITH_RC4_128_MD5"},
      {{0x80, 0x6603, 168, 0x8004, 160, 0xAA02, 1024}, "TLS_DHE_DSS_WITH_3DES_EDE_CBC_SHA1"},
      {{0x80, 0x6601, 40, 0x8004, 160, 0xA400, 512}, "TLS_RSA_EXPORT_WITH_DES40_CBC_SHA1"},
      {{0x80, 0x6602, 40, 0x8003, 128, 0xAA01, 2048}, "TLS_DH_DSS_WITH_RC2_CBC_40_MD5"},
      {{0x800, 0x660E, 128, 0x800C, 256, 0xAE06, 253}, "standard"},
      {{0x80, 0x6801, 56, 0x8003, 128, 0xA400, 1024}, "standard"},
  };
  for (const auto& c : kCases) EXPECT_EQ(vsCertText_suiteName(c.algorithms, "standard"), c.name);
  // With an empty fallback, a known tuple still gives its full name, 24 characters for
  // "TLS_RSA_WITH_RC4_128_MD5".
  EXPECT_EQ(vsCertText_suiteName(kCases[0].algorithms, "").size(), 24u);
  const struct {
    DWORD value;
    int32_t protocol;
  } kProtocols[] = {{0x8, 0}, {0x20, 0}, {0x80, 1}, {0x200, 3}, {0x800, 4}, {0x2000, 5}, {0x40, -1}, {0, -1}};
  for (const auto& p : kProtocols) EXPECT_EQ(vsCertText_protocol(p.value), p.protocol) << p.value;
}

}  // namespace
