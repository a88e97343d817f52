// Natives of the security information and server certificates (see
// security_info_natives.h).
#include "natives/security_info_natives.h"

#include <cstdio>

#include "ce/substrate/vm_word.h"
#include "natives/http_natives.h"
#include "port/jk_http.h"
#include "port/socket.h"
#include "vm/core/interp/native_bodies.h"
#include "vm/core/natives/native_arrays.h"
#include "vm/core/natives/native_fields.h"
#include "vm/core/natives/native_method.h"
#include "vm/services/connection/connection.h"
#include "vm/services/memory/memory_service.h"

namespace {

// Answers the security-information and server-certificate natives for two kinds of connection. For
// https the argument is a cell that the http natives resolve, and for secure sockets it is the
// address of a connection request record. Each entry gets its handle, asks the port in two steps
// (the length with a null buffer, then the copy) and turns the bytes into a String or int result.
// The https paths mostly return null or -1 without an exception when something fails. The socket
// paths throw IOException with a message instead.
constexpr char kIOExceptionClass[] = "java/io/IOException";
constexpr char kOutOfMemoryClass[] = "java/lang/OutOfMemoryError";
constexpr char kClosed[] = "Connection was closed.";
constexpr char kUnknown[] = "UNKNOWN";
// The handle value that marks a gone cell or a closed record.
constexpr int32_t kGone = -1;

// The protocol numbers of secure sessions: version and name.
struct ProtocolRow {
  const char* version;
  const char* name;
};
// The table is indexed by the port's protocol number, and the static_assert below ties the count
// to it.
constexpr ProtocolRow kProtocols[] = {
    {"3.0", "SSL"},  // 0 SSL 3.0
    {"3.1", "TLS"},  // 1 TLS 1.0
    {"1", "WTLS"},   // 2
    {"3.2", "TLS"},  // 3 TLS 1.1
    {"3.3", "TLS"},  // 4 TLS 1.2
    {"3.4", "TLS"},  // 5 TLS 1.3
};
constexpr int32_t kProtocolCount = static_cast<int32_t>(sizeof kProtocols / sizeof kProtocols[0]);
static_assert(kProtocolCount == 6);

using Utf16Query = int32_t (*)(int32_t, char16_t*, int32_t);

// Whether a copy step succeeded: the https queries answer 0, the socket
// ones the length copied.
bool copied(int32_t result, int32_t length) { return result == 0 || result == length; }
using DateQuery = int32_t (*)(int32_t, char*, int32_t, int32_t*);

// A String of a two-step UTF-16 query: 0 when the length is not above 0 or
// the copy fails (no exception); ok false when no memory is left.
VmRef utf16Text(Utf16Query query, int32_t handle, bool* ok) {
  *ok = true;
  // A null buffer asks for the length only. The cap keeps length*2 within the largest native
  // block.
  const int32_t length = query(handle, nullptr, 0);
  if (length <= 0 || length > static_cast<int32_t>(kVsMemory_largestBlock / 2)) return 0;
  auto* buffer = static_cast<char16_t*>(vsMemory_allocPointer(length * 2));
  if (buffer == nullptr) {
    *ok = false;
    return 0;
  }
  VmRef s = 0;
  // A failed copy still leaves ok true, just with no String. Only a missing buffer sets ok to
  // false. For example, "abc" with two terminators (length 5) reads as 3 units.
  if (copied(query(handle, buffer, length), length)) {
    // A text that the port ends with a terminator reads without it.
    int32_t units = length;
    while (units > 0 && buffer[units - 1] == u'\0') --units;
    s = vsNativeMethod_createString(reinterpret_cast<uint16_t*>(buffer), units);
  }
  vsMemory_freePointer(buffer);
  return s;
}

// The bytes of a two-step date query: false on any failure.
bool dateText(DateQuery query, int32_t handle, std::string* text, int32_t* form) {
  *form = -1;
  // form is reset first, so a port that leaves it alone reports -1. A length above 64 is refused,
  // and a length of 0 gives an empty text without a second call.
  const int32_t length = query(handle, nullptr, 0, form);
  if (length < 0 || length > 64) return false;
  text->assign(static_cast<size_t>(length), '\0');
  if (length == 0) return true;
  return copied(query(handle, text->data(), length, form), length);
}

// The serial number bytes of a two-step query: false on a failed length
// query or copy.
template <class Query>
bool serialBytes(Query query, int32_t handle, std::string* bytes) {
  const int32_t length = query(handle, nullptr, 0);
  // At most 256 serial bytes are taken, and an empty serial skips the copy.
  if (length < 0 || length > 256) return false;
  bytes->assign(static_cast<size_t>(length), '\0');
  return length == 0 || copied(query(handle, reinterpret_cast<uint8_t*>(bytes->data()), length), length);
}

// Object references go back as int results.
void returnString(VmRef s) { vsNativeMethod_setReturnInt(static_cast<int32_t>(s)); }

void returnAscii(const std::string& text) {
  returnString(vsNativeMethod_createStringUtf8(reinterpret_cast<const uint8_t*>(text.data()),
                                               static_cast<int32_t>(text.size())));
}

// --- https ---

// The handle of the cell argument, -1 for a gone cell.
int32_t popCellHandle() { return vsHttpNatives_cellHandle(vsNativeMethod_popInt()); }

void httpsText(Utf16Query query) {
  const int32_t handle = popCellHandle();
  // The 0 preset makes a gone cell or a failed copy return null without an exception. Only a
  // failed allocation throws.
  vsNativeMethod_setReturnInt(0);
  if (handle == kGone) return;
  bool ok = true;
  const VmRef s = utf16Text(query, handle, &ok);
  if (!ok) {
    vsNativeMethod_throwException(kOutOfMemoryClass);
    return;
  }
  returnString(s);
}

void httpsProtocol(bool version) {
  const int32_t handle = popCellHandle();
  vsNativeMethod_setReturnInt(0);
  if (handle == kGone) return;
  // Both stay UNKNOWN when the port's number is outside the table, because protocolRow then writes
  // nothing.
  const char* v = kUnknown;
  const char* n = kUnknown;
  vsSecurityInfo_protocolRow(JkSecurityInfoGetProtocol(handle), &v, &n);
  returnAscii(version ? v : n);
}

void httpsDate(DateQuery query) {
  // The date object's stack word: read again after the array allocation,
  // which may move objects.
  const auto* dateSlot = vsWord_toPointer<VmWord>(vsNative_popPointer);
  // The date sits above the cell on the stack, so it pops first. A null date throws before the
  // cell is looked at.
  const VmRef date = static_cast<VmRef>(vsNativeMethod_popInt());
  const int32_t handle = popCellHandle();
  vsNativeMethod_setReturnInt(-1);
  if (date == 0) {
    vsNativeMethod_throwException("java/lang/NullPointerException");
    return;
  }
  std::string text;
  int32_t form = -1;
  if (handle == kGone || !dateText(query, handle, &text, &form)) return;
  // From here a result of 0 means an empty date, and a failed array allocation also leaves 0.
  vsNativeMethod_setReturnInt(0);
  if (text.empty()) return;
  const VmRef bytes = vsNativeMethod_newByteArray(text.data(), static_cast<int32_t>(text.size()));
  if (bytes == 0) return;
  // The fields are written through the re-read slot, not through the date popped earlier. The
  // result is the length of the text.
  vsNativeMethod_setObjectFieldByName("arrayData", "[B", *dateSlot, bytes);
  vsNativeMethod_setFieldByName("timeType", "I", *dateSlot, form);
  vsNativeMethod_setReturnInt(static_cast<int32_t>(text.size()));
}

// --- SSL sockets ---

// The port handle of the record argument; -1 with IOException pending for
// a closed record or none.
int32_t popSocketHandle() {
  // The argument word is the record's address, and a null address counts as closed.
  const auto* r = vsWord_toPointer<VsConnectionRequest>(static_cast<VmWord>(vsNativeMethod_popInt()));
  if (r == nullptr || r->state == kVsConnectionClosed) {
    vsNativeMethod_throwExceptionWithMessage(kIOExceptionClass, kClosed);
    return kGone;
  }
  return r->handle;
}

// The 0 preset is the result left behind when an exception is thrown.
void socketText(Utf16Query query, const char* failure) {
  vsNativeMethod_setReturnInt(0);
  const int32_t handle = popSocketHandle();
  if (handle == kGone) return;
  bool ok = true;
  const VmRef s = utf16Text(query, handle, &ok);
  if (!ok) {
    vsNativeMethod_throwException(kOutOfMemoryClass);
  } else if (s == 0) {
    vsNativeMethod_throwExceptionWithMessage(kIOExceptionClass, failure);
  } else {
    returnString(s);
  }
}

void socketDate(DateQuery query, const char* readFailure) {
  vsNativeMethod_setReturnInt(0);
  const int32_t handle = popSocketHandle();
  if (handle == kGone) return;
  std::string text;
  int32_t form = -1;
  if (!dateText(query, handle, &text, &form)) {
    vsNativeMethod_throwExceptionWithMessage(kIOExceptionClass, readFailure);
    return;
  }
  std::string full;
  // Turns the date into its four-digit-year form. An unusable length or form throws.
  if (!vsSecurityInfo_fullDate(text, form, &full)) {
    vsNativeMethod_throwExceptionWithMessage(kIOExceptionClass, "failed to get validity period.");
    return;
  }
  returnAscii(full);
}

}  // namespace

bool vsSecurityInfo_protocolRow(int32_t protocol, const char** version, const char** name) {
  // A number out of range leaves version and name untouched.
  if (protocol < 0 || protocol >= kProtocolCount) return false;
  *version = kProtocols[protocol].version;
  *name = kProtocols[protocol].name;
  return true;
}

bool vsSecurityInfo_fullDate(const std::string& text, int32_t form, std::string* out) {
  const size_t n = text.size();
  // Only 13, 15, 17 or 19 characters pass. Form 1 is taken as it is, and form 0 gets a century
  // chosen by its first digit. A text beginning with 7 becomes 197 and so on, one beginning with 3
  // becomes 203 and so on.
  if (n != 13 && n != 15 && n != 17 && n != 19) return false;
  if (form == 1) {
    *out = text;
    return true;
  }
  if (form != 0) return false;
  const char first = text[0];
  if (first >= '0' && first <= '4') {
    *out = "20" + text;
  } else if (first >= '5' && first <= '9') {
    *out = "19" + text;
  } else {
    return false;
  }
  return true;
}

std::string vsSecurityInfo_serialText(const uint8_t* bytes, int32_t count) {
  std::string text;
  // The buffer has room for a colon, two hex digits and the terminator. Bytes 0x0A and 0xFF give
  // 0A:FF, and no bytes give an empty text.
  char pair[4];
  for (int32_t i = 0; i < count; ++i) {
    std::snprintf(pair, sizeof pair, i == 0 ? "%02X" : ":%02X", bytes[i]);
    text += pair;
  }
  return text;
}

// Each macro builds the exported native name for one of the two https classes or one of the two
// securesocket classes.
#define HTTPS_INFO(name) extern "C" void Java_jp_co_orvex_cldc_io_j2me_SecurityInfoImpl_##name()
#define HTTPS_CERT(name) extern "C" void Java_jp_co_orvex_cldc_io_j2me_ServerCertificate_##name()
#define SSL_INFO(name) extern "C" void Java_jp_co_orvex_cldc_io_j2me_securesocket_SecurityInfoImpl_##name()
#define SSL_CERT(name) extern "C" void Java_jp_co_orvex_cldc_io_j2me_securesocket_ServerCertificate_##name()

HTTPS_INFO(nativeGetProtocolVersion) { httpsProtocol(true); }
HTTPS_INFO(nativeGetProtocolName) { httpsProtocol(false); }
HTTPS_INFO(nativeGetCipherSuite) { httpsText(JkSecurityInfoGetCipherSuite); }

HTTPS_CERT(nativeGetSubject) { httpsText(JkServerCertGetSubject); }
HTTPS_CERT(nativeGetIssuer) { httpsText(JkServerCertGetIssuer); }
HTTPS_CERT(nativeGetSigAlgName) { httpsText(JkServerCertGetSigAlgName); }
HTTPS_CERT(nativeGetType) { httpsText(JkServerCertGetType); }

HTTPS_CERT(nativeGetVersion) {
  const int32_t handle = popCellHandle();
  // The port's version goes back unchecked, and only a gone cell gives -1.
  vsNativeMethod_setReturnInt(handle == kGone ? -1 : JkServerCertGetVersion(handle));
}

HTTPS_CERT(nativeGetNotBefore) { httpsDate(JkServerCertGetNotBefore); }
HTTPS_CERT(nativeGetNotAfter) { httpsDate(JkServerCertGetNotAfter); }

HTTPS_CERT(nativeGetSerialNumber) {
  const int32_t handle = popCellHandle();
  vsNativeMethod_setReturnInt(0);
  if (handle == kGone) return;
  std::string bytes;
  // A failed query throws, but an empty serial returns null.
  if (!serialBytes(JkServerCertGetSerialNumber, handle, &bytes)) {
    vsNativeMethod_throwExceptionWithMessage(kIOExceptionClass, "failed to get a certificate.");
    return;
  }
  if (bytes.empty()) return;
  returnAscii(vsSecurityInfo_serialText(reinterpret_cast<const uint8_t*>(bytes.data()),
                                        static_cast<int32_t>(bytes.size())));
}

SSL_INFO(nativeGetProtocol) {
  vsNativeMethod_setReturnInt(-1);
  const int32_t handle = popSocketHandle();
  if (handle == kGone) return;
  // The row lookup only checks that the number is in range. The result is the number itself, not
  // its text.
  const int32_t protocol = JkSecureSocketGetProtocol(handle);
  const char* version = nullptr;
  const char* name = nullptr;
  if (!vsSecurityInfo_protocolRow(protocol, &version, &name)) {
    vsNativeMethod_throwExceptionWithMessage(kIOExceptionClass, "Failed to get security protocol.");
    return;
  }
  vsNativeMethod_setReturnInt(protocol);
}

SSL_INFO(nativeGetCipherSuite) { socketText(JkSecureSocketGetCipherSuite, "failed to get cipher suite."); }

SSL_CERT(nativeGetType) { socketText(JkSecureSocketServerCertGetType, "failed to get certificate type."); }
SSL_CERT(nativeGetSubject) { socketText(JkSecureSocketServerCertGetSubject, "failed to get subject field."); }
SSL_CERT(nativeGetIssuer) { socketText(JkSecureSocketServerCertGetIssuer, "failed to get issuer field."); }
SSL_CERT(nativeGetSigAlgName) {
  socketText(JkSecureSocketServerCertGetSigAlgName, "failed to get signature algorithm.");
}

SSL_CERT(nativeGetVersion) {
  vsNativeMethod_setReturnInt(-1);
  const int32_t handle = popSocketHandle();
  if (handle == kGone) return;
  const int32_t version = JkSecureSocketServerCertGetVersion(handle);
  // A negative version from the port counts as a failure.
  if (version < 0) {
    vsNativeMethod_throwExceptionWithMessage(kIOExceptionClass, "failed to get certificate version.");
    return;
  }
  vsNativeMethod_setReturnInt(version);
}

SSL_CERT(nativeGetNotBefore) {
  socketDate(JkSecureSocketServerCertGetNotBefore, "failed to get validated date.");
}
SSL_CERT(nativeGetNotAfter) {
  socketDate(JkSecureSocketServerCertGetNotAfter, "failed to get validity period.");
}

SSL_CERT(nativeGetSerialNumber) {
  vsNativeMethod_setReturnInt(0);
  const int32_t handle = popSocketHandle();
  if (handle == kGone) return;
  std::string bytes;
  // Unlike the https variant, an empty serial is also a failure here.
  if (!serialBytes(JkSecureSocketServerCertGetSerialNumber, handle, &bytes) || bytes.empty()) {
    vsNativeMethod_throwExceptionWithMessage(kIOExceptionClass, "failed to get serial number.");
    return;
  }
  returnAscii(vsSecurityInfo_serialText(reinterpret_cast<const uint8_t*>(bytes.data()),
                                        static_cast<int32_t>(bytes.size())));
}
