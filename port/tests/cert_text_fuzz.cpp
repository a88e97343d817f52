// Hostile DER through the certificate texts of the secure sockets and the
// https information, and through the check of the compatibility test's
// certificate file: no crash, and what comes out keeps its rules (a time is
// YYMMDDhhmmssZ for the years 1950-2049 and YYYYMMDDhhmmssZ for the others;
// the serial has the certificate's byte count; a signature algorithm always
// has a name; the file check answers 0, 108 or 114, and 108 for bytes that
// are no certificate).
#include <cstdint>
#include <string>

#include "ce/crypt/wincrypt.h"
#include "port/http_connection.h"
#include "port/jk_http.h"
#include "port/server_cert_text.h"
#include "tests/support/fuzz_main.h"
#include "tools/testport/test_port_events.h"

namespace {

bool digits(const std::string& text, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

void checkTime(const FILETIME& time) {
  std::string text;
  int32_t form = -1;
  if (!vsCertText_time(time, &text, &form)) return;
  const size_t length = form == 0 ? 13 : 15;
  if ((form != 0 && form != 1) || text.size() != length || text.back() != 'Z' || !digits(text, 0, length - 1))
    __builtin_trap();
  if (form == 1) {
    const int year = std::stoi(text.substr(0, 4));
    if (year >= 1950 && year <= 2049) __builtin_trap();
  }
}

void body(const uint8_t* data, size_t size) {
  if (size > 1 << 13) return;
  vsTestPortEvents_reset();
  PCCERT_CONTEXT cert = CertCreateCertificateContext(X509_ASN_ENCODING, data, static_cast<DWORD>(size));
  const int32_t verdict = vsJkHttp_checkCertificate(data, size);
  if (verdict != 0 && verdict != kJkHttpErrorCertUnrecognizedIssuer && verdict != kJkHttpErrorCertBadTime)
    __builtin_trap();
  if (cert == nullptr) {
    if (verdict != kJkHttpErrorCertUnrecognizedIssuer) __builtin_trap();
    return;
  }
  const CERT_INFO& info = *cert->pCertInfo;
  vsCertText_name(info.Subject);
  vsCertText_name(info.Issuer);
  if (vsCertText_sigAlgName(info).empty()) __builtin_trap();
  checkTime(info.NotBefore);
  checkTime(info.NotAfter);
  if (vsCertText_serial(info).size() != info.SerialNumber.cbData) __builtin_trap();
  CertFreeCertificateContext(cert);
}

}  // namespace

VS_FUZZ_TARGET(body)
