// The security-information natives over fakes of the port's certificate
// queries: serial numbers, the century of short dates, the protocol table,
// and what a closed SSL socket or a gone https cell answers.
#include "natives/security_info_natives.h"

#include <cstring>
#include <string>

#include "natives/http_natives.h"
#include "natives/tests/rms_natives_fixture.h"
#include "port/jk_http.h"
#include "port/socket.h"
#include "vm/core/natives/native_fields.h"
#include "vm/core/natives/native_method.h"
#include "vm/services/connection/connection.h"
#include "vm/services/memory/memory_service.h"

namespace {

// What the fakes answer: the serial bytes, the date text and its form, the
// protocol number.
std::string gSerial;
std::string gDate;
// Written to the form out-parameter of the date queries. The tests below pair 0 with the short
// forms and 1 with the four-digit year.
int32_t gForm = 0;
// Returned as the protocol number. kJkSocketError makes the socket native raise.
int32_t gProtocol = 0;

// Follows a size-query protocol. A null buffer asks for the size, for example 2 for the serial
// "\x3e\xcb". A buffer smaller than the data answers -1. Otherwise the bytes are copied without a
// terminator and 0 comes back. Empty data sizes to 0, which the serial natives take as no serial.
int32_t copyBytes(const std::string& data, void* buffer, int32_t size) {
  if (buffer == nullptr) return static_cast<int32_t>(data.size());
  if (size < static_cast<int32_t>(data.size())) return -1;
  std::memcpy(buffer, data.data(), data.size());
  return 0;
}

// The https queries answer 0 for a copy, the socket ones its length.
int32_t copyUtf16(const char* text, char16_t* buffer, int32_t size, bool answersLength) {
  // Each ASCII byte is widened to one UTF-16 unit. No terminator is written, and the size query
  // (null buffer) answers the unit count.
  const auto n = static_cast<int32_t>(std::strlen(text));
  if (buffer == nullptr) return n;
  if (size < n) return -1;
  for (int32_t i = 0; i < n; ++i) buffer[i] = static_cast<char16_t>(text[i]);
  return answersLength ? n : 0;
}

}  // namespace

// The port's certificate queries for this test. The handle is ignored and each answer comes from
// the globals above.
int32_t JkSecureSocketServerCertGetSerialNumber(int32_t, uint8_t* buffer, int32_t size) {
  return copyBytes(gSerial, buffer, size);
}
// The form is set before the copy, so both the size query and the copy report it.
int32_t JkSecureSocketServerCertGetNotAfter(int32_t, char* buffer, int32_t size, int32_t* form) {
  *form = gForm;
  return copyBytes(gDate, buffer, size);
}
int32_t JkSecureSocketServerCertGetSubject(int32_t, char16_t* buffer, int32_t size) {
  return copyUtf16("O=Vostel Test; CN=localhost", buffer, size, true);
}
int32_t JkSecureSocketGetProtocol(int32_t) { return gProtocol; }
int32_t JkServerCertGetSerialNumber(int32_t, uint8_t* buffer, int32_t size) {
  return copyBytes(gSerial, buffer, size);
}
int32_t JkServerCertGetNotBefore(int32_t, char* buffer, int32_t size, int32_t* form) {
  *form = gForm;
  return copyBytes(gDate, buffer, size);
}
int32_t JkSecurityInfoGetProtocol(int32_t) { return gProtocol; }
int32_t JkSecurityInfoGetCipherSuite(int32_t, char16_t* buffer, int32_t size) {
  return copyUtf16("TLS_AES_128_GCM_SHA256", buffer, size, false);
}
// The http open answers 11, the handle that the https test keeps in its cell.
int32_t JkHttpOpen(const char*, int32_t, int32_t, uint32_t) { return 11; }
int32_t JkHttpClose(int32_t) { return 0; }

namespace {

// Each macro pastes a method name onto a Java class prefix to name that method's native function.
#define SSL_CERT(name) Java_jp_co_orvex_cldc_io_j2me_securesocket_ServerCertificate_##name
#define SSL_INFO(name) Java_jp_co_orvex_cldc_io_j2me_securesocket_SecurityInfoImpl_##name
#define HTTPS_CERT(name) Java_jp_co_orvex_cldc_io_j2me_ServerCertificate_##name
#define HTTPS_INFO(name) Java_jp_co_orvex_cldc_io_j2me_SecurityInfoImpl_##name

class SecurityInfoNativesTest : public RmsNativesTest {
 protected:
  void SetUp() override {
    RmsNativesTest::SetUp();
    // A secure-socket request record, marked open with handle 3, so socket queries pass the state
    // check and reach the port. socket() hands its address to the natives.
    record_ = vsConnection_newRequest(kVsConnectionSecureSocket);
    ASSERT_NE(record_, nullptr);
    record_->state = kVsConnectionOpen;
    record_->handle = 3;
    // The globals are reset for each test. Protocol 4 is a valid row of the table (TLS 3.3).
    gSerial.clear();
    gDate.clear();
    gForm = 0;
    gProtocol = 4;
  }
  void TearDown() override {
    // The record is freed before the base teardown runs.
    vsConnection_freeRequest(record_);
    RmsNativesTest::TearDown();
  }
  VmWord socket() const { return vsWord_fromPointer(record_); }
  // A String result as text, "(null)" for none.
  static std::string textOf(int32_t result) { return text(static_cast<VmRef>(result)); }

  VsConnectionRequest* record_ = nullptr;
};

// Each serial byte becomes two upper-case hex digits, joined by colons, with leading zeros kept:
// 0x0A gives "0A" and {0x00, 0xFF, 0x10} gives "00:FF:10". The three-byte case needs an explicit
// length because its first byte is NUL. An empty serial raises IOException.
TEST_F(SecurityInfoNativesTest, SerialNumbersReadAsHexPairs) {
  struct Case {
    std::string bytes;
    const char* text;
  } const cases[] = {{"\x0a", "0A"}, {"\x3e\xcb", "3E:CB"}, {std::string("\x00\xff\x10", 3), "00:FF:10"}};
  for (const Case& c : cases) {
    gSerial = c.bytes;
    EXPECT_EQ(textOf(call(SSL_CERT(nativeGetSerialNumber), {socket()})), c.text);
    EXPECT_EQ(takePending(), "");
  }
  gSerial.clear();
  call(SSL_CERT(nativeGetSerialNumber), {socket()});
  EXPECT_EQ(takePending(), "java/io/IOException \"failed to get serial number.\"");
}

// Short dates get their century: 0..4 the 2000s, 5..9 the 1900s; long ones
// stay; a length other than 13, 15, 17 or 19 fails.
TEST_F(SecurityInfoNativesTest, SocketDatesComeWithAFourDigitYear) {
  // Worked example: "500101000000Z" starts with 5, so "19" goes in front, giving
  // "19500101000000Z". "20500101000000Z" at form 1 comes back unchanged. The 15-character
  // "3501010000+0100" also gets "20" in front.
  struct Case {
    std::string text;
    int32_t form;
    const char* result;
  } const cases[] = {
      {"350101000000Z", 0, "20350101000000Z"},     {"491231235959Z", 0, "20491231235959Z"},
      {"500101000000Z", 0, "19500101000000Z"},     {"20500101000000Z", 1, "20500101000000Z"},
      {"3501010000+0100", 0, "203501010000+0100"},
  };
  for (const Case& c : cases) {
    gDate = c.text;
    gForm = c.form;
    EXPECT_EQ(textOf(call(SSL_CERT(nativeGetNotAfter), {socket()})), c.result) << c.text;
    EXPECT_EQ(takePending(), "") << c.text;
  }
  // These fail: 11 characters, 16 characters, form 2, and a non-digit in the year.
  struct Bad {
    std::string text;
    int32_t form;
  } const bad[] = {{"3501010000Z", 0}, {"35010100000000Z0", 0}, {"350101000000Z", 2}, {"X50101000000Z", 0}};
  for (const Bad& b : bad) {
    gDate = b.text;
    gForm = b.form;
    call(SSL_CERT(nativeGetNotAfter), {socket()});
    EXPECT_EQ(takePending(), "java/io/IOException \"failed to get validity period.\"") << b.text;
  }
}

// With the record closed, every certificate and security-info query raises the same IOException. i
// names the native that broke the expectation.
TEST_F(SecurityInfoNativesTest, AClosedSocketRaisesForEveryQuery) {
  record_->state = kVsConnectionClosed;
  void (*const natives[])() = {SSL_CERT(nativeGetType),       SSL_CERT(nativeGetVersion),
                               SSL_CERT(nativeGetSubject),    SSL_CERT(nativeGetIssuer),
                               SSL_CERT(nativeGetSigAlgName), SSL_CERT(nativeGetNotBefore),
                               SSL_CERT(nativeGetNotAfter),   SSL_CERT(nativeGetSerialNumber),
                               SSL_INFO(nativeGetProtocol),   SSL_INFO(nativeGetCipherSuite)};
  int i = 0;
  for (auto native : natives) {
    call(native, {socket()});
    EXPECT_EQ(takePending(), "java/io/IOException \"Connection was closed.\"") << "native " << i++;
  }
}

TEST_F(SecurityInfoNativesTest, SocketQueriesOfAnOpenRecord) {
  // The subject comes back as given, through the UTF-16 copy that answers the length.
  EXPECT_EQ(textOf(call(SSL_CERT(nativeGetSubject), {socket()})), "O=Vostel Test; CN=localhost");
  // The test port's stand-in refuses the issuer.
  call(SSL_CERT(nativeGetIssuer), {socket()});
  EXPECT_EQ(takePending(), "java/io/IOException \"failed to get issuer field.\"");
  // Protocol numbers come back unchanged, while the error value raises instead.
  for (int32_t protocol : {0, 1, 3, 4, 5}) {
    gProtocol = protocol;
    EXPECT_EQ(call(SSL_INFO(nativeGetProtocol), {socket()}), protocol);
  }
  gProtocol = kJkSocketError;
  call(SSL_INFO(nativeGetProtocol), {socket()});
  EXPECT_EQ(takePending(), "java/io/IOException \"Failed to get security protocol.\"");
}

// Rows 0..5 map a protocol to its version and name. 6 and -1 have no row and answer false.
TEST_F(SecurityInfoNativesTest, ProtocolTable) {
  struct Row {
    int32_t protocol;
    const char* version;
    const char* name;
  } const rows[] = {{0, "3.0", "SSL"}, {1, "3.1", "TLS"}, {2, "1", "WTLS"},
                    {3, "3.2", "TLS"}, {4, "3.3", "TLS"}, {5, "3.4", "TLS"}};
  for (const Row& r : rows) {
    const char* version = nullptr;
    const char* name = nullptr;
    ASSERT_TRUE(vsSecurityInfo_protocolRow(r.protocol, &version, &name)) << r.protocol;
    EXPECT_STREQ(version, r.version);
    EXPECT_STREQ(name, r.name);
  }
  const char* version = nullptr;
  const char* name = nullptr;
  EXPECT_FALSE(vsSecurityInfo_protocolRow(6, &version, &name));
  EXPECT_FALSE(vsSecurityInfo_protocolRow(-1, &version, &name));
}

// https: a cell; one holding -1 (gone) answers null or -1 without the port.
TEST_F(SecurityInfoNativesTest, HttpsQueriesByCell) {
  auto* cell = static_cast<int32_t*>(vsMemory_allocPointer(4));
  ASSERT_NE(cell, nullptr);
  *cell = 11;
  const VmWord c = vsWord_fromPointer(cell);
  gProtocol = 5;
  // Protocol 5 reads as version "3.4" and name "TLS", as in the table. 9 has no row and reads as
  // "UNKNOWN".
  EXPECT_EQ(textOf(call(HTTPS_INFO(nativeGetProtocolVersion), {c})), "3.4");
  EXPECT_EQ(textOf(call(HTTPS_INFO(nativeGetProtocolName), {c})), "TLS");
  gProtocol = 9;
  EXPECT_EQ(textOf(call(HTTPS_INFO(nativeGetProtocolName), {c})), "UNKNOWN");
  EXPECT_EQ(textOf(call(HTTPS_INFO(nativeGetCipherSuite), {c})), "TLS_AES_128_GCM_SHA256");
  gSerial = "\x3e\xcb";
  EXPECT_EQ(textOf(call(HTTPS_CERT(nativeGetSerialNumber), {c})), "3E:CB");
  gSerial.clear();
  // Over https an empty serial yields a null String and, unlike the socket native, raises no
  // exception.
  EXPECT_EQ(textOf(call(HTTPS_CERT(nativeGetSerialNumber), {c})), "(null)") << "no bytes";

  // A ValidityDate object is made in slot 6 for the date query to fill.
  ASSERT_NE(load("jp/co/orvex/cldc/io/j2me/ValidityDate"), 0u);
  ASSERT_EQ(vsNativeMethod_newObjectByName("jp/co/orvex/cldc/io/j2me/ValidityDate", &rms_test::gSlots[6]), 0);
  gDate = "350101000000Z";
  gForm = 0;
  // The https date query answers the date's length, 13. It stores the bytes with no century added
  // and puts the form into timeType.
  EXPECT_EQ(call(HTTPS_CERT(nativeGetNotBefore), {c, rms_test::gSlots[6]}), 13);
  EXPECT_EQ(arrayText(vsNativeMethod_getObjectFieldByName("arrayData", "[B", rms_test::gSlots[6])), gDate);
  EXPECT_EQ(vsNativeMethod_getFieldByName("timeType", "I", rms_test::gSlots[6]), 0);

  *cell = -1;
  EXPECT_EQ(textOf(call(HTTPS_INFO(nativeGetCipherSuite), {c})), "(null)");
  EXPECT_EQ(call(HTTPS_CERT(nativeGetVersion), {c}), -1);
  EXPECT_EQ(call(HTTPS_CERT(nativeGetNotBefore), {c, rms_test::gSlots[6]}), -1);
  EXPECT_EQ(takePending(), "");
  // The cell is released through the same memory service that allocated it.
  vsMemory_freePointer(cell);
}

}  // namespace
