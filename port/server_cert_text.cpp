// Server certificate texts (see server_cert_text.h).
#include "port/server_cert_text.h"

#include <cstdio>
#include <cstring>

#include "ce/base/codepage.h"
#include "ce/core/systime.h"

namespace {

// Pairs a signature algorithm's dotted OID text with the name that vsCertText_sigAlgName reports
// for it.
struct SignatureName {
  const char* oid;
  const char* name;
};

constexpr SignatureName kSignatureNames[] = {
    {"1.2.840.113549.1.1.2", "MD2withRSA"},     {"1.2.840.113549.1.1.4", "MD5withRSA"},
    {"1.2.840.113549.1.1.5", "SHA1withRSA"},    {"1.2.840.113549.1.1.11", "SHA256withRSA"},
    {"1.2.840.113549.1.1.12", "SHA384withRSA"}, {"1.2.840.113549.1.1.13", "SHA512withRSA"},
    {"1.2.840.113549.1.1.14", "SHA224withRSA"}, {"1.2.840.10040.4.3", "SHA1withDSA"},
    {"1.2.840.10045.4.1", "SHA1withECDSA"},     {"1.2.840.10045.4.3.2", "SHA256withECDSA"},
    {"1.2.840.10045.4.3.3", "SHA384withECDSA"}, {"1.2.840.10045.4.3.4", "SHA512withECDSA"},
};

// Names the key exchange of a suite: a strength above 512 bits gives the plain name, and 512 or
// less gives the _EXPORT name, so RSA of 512 bits gives "RSA_EXPORT" and RSA of 1024 bits gives
// "RSA". Any other algorithm gives "UNKNOWN", which makes vsCertText_suiteName fall back to the
// provider's name.
const char* exchangeName(DWORD algorithm, DWORD strength) {
  bool strong = strength > 512;
  switch (algorithm) {
    case 0xA400:  // CALG_RSA_KEYX
    case 0x2400:  // CALG_RSA_SIGN
      return strong ? "RSA" : "RSA_EXPORT";
    case 0xAA01:
      return strong ? "DH_DSS" : "DH_DSS_EXPORT";  // CALG_DH_SF
    case 0xAA02:
      return strong ? "DHE_DSS" : "DHE_DSS_EXPORT";  // CALG_DH_EPHEM
    default:
      return "UNKNOWN";
  }
}

// Names the bulk cipher together with its key size, and only the listed pairs have names: DES of
// 56 bits gives "DES_CBC", but DES of 64 bits gives "UNKNOWN", as does any other unlisted pair.
const char* cipherName(DWORD algorithm, DWORD strength) {
  switch (algorithm) {
    case 0x6603:
      return "3DES_EDE_CBC";  // CALG_3DES
    case 0x6601:              // CALG_DES
      return strength == 40 ? "DES40_CBC" : strength == 56 ? "DES_CBC" : "UNKNOWN";
    case 0x6602:
      return strength == 40 ? "RC2_CBC_40" : "UNKNOWN";  // CALG_RC2
    case 0x6801:                                         // CALG_RC4
      return strength == 40 ? "RC4_40" : strength == 128 ? "RC4_128" : "UNKNOWN";
    default:
      return "UNKNOWN";
  }
}

// The strength of the hash plays no part in its name.
const char* hashName(DWORD algorithm) {
  switch (algorithm) {
    case 0x8001:
      return "MD2";
    case 0x8002:
      return "MD4";
    case 0x8003:
      return "MD5";
    case 0x8004:
      return "SHA1";
    case 0x8005:
      return "MAC";
    default:
      return "UNKNOWN";
  }
}

}  // namespace

int32_t vsCertText_protocol(DWORD protocol) {
  switch (protocol) {
    case 0x8:   // SP_PROT_SSL2_CLIENT
    case 0x20:  // SP_PROT_SSL3_CLIENT
      return 0;
    case 0x80:
      return 1;  // TLS 1.0
    case 0x200:
      return 3;  // TLS 1.1
    case 0x800:
      return 4;  // TLS 1.2
    case 0x2000:
      return 5;  // TLS 1.3
    default:
      return -1;
  }
}

// Builds the name only when all three parts are known: RSA key exchange of 2048 bits, RC4 of 128
// and MD5 give "TLS_RSA_WITH_RC4_128_MD5". A single "UNKNOWN" part returns standard unchanged, so
// a suite these tables lack keeps the provider's own name.
std::string vsCertText_suiteName(const VsSessionAlgorithms& a, const std::string& standard) {
  const std::string exchange = exchangeName(a.exchange, a.exchangeStrength);
  const std::string cipher = cipherName(a.cipher, a.cipherStrength);
  const std::string hash = hashName(a.hash);
  if (exchange != "UNKNOWN" && cipher != "UNKNOWN" && hash != "UNKNOWN")
    return "TLS_" + exchange + "_WITH_" + cipher + "_" + hash;
  return standard;
}

std::u16string vsCertText_name(const CERT_NAME_BLOB& name) {
  // The flags ask for X.500 attribute text with "; " between the name's parts.
  const DWORD type = CERT_X500_NAME_STR | CERT_NAME_STR_SEMICOLON_FLAG;
  // CertNameToStrW takes a non-const blob pointer, so it is given a local copy and not the
  // caller's blob.
  CERT_NAME_BLOB copy = name;
  // With no buffer, the first call returns the units needed, counting the terminating NUL. A
  // result of 1 means the text would be only the NUL, so empty text is returned.
  DWORD units = CertNameToStrW(X509_ASN_ENCODING, &copy, type, nullptr, 0);
  if (units <= 1) return u"";
  std::u16string text(units, u'\0');
  CertNameToStrW(X509_ASN_ENCODING, &copy, type, text.data(), units);
  // Drops the NUL that the second call wrote into the last unit.
  text.resize(units - 1);
  return text;
}

std::u16string vsCertText_sigAlgName(const CERT_INFO& info) {
  // A null OID is compared as empty text, and then its own text is converted.
  const char* oid = info.SignatureAlgorithm.pszObjId != nullptr ? info.SignatureAlgorithm.pszObjId : "";
  for (const SignatureName& known : kSignatureNames)
    if (std::strcmp(known.oid, oid) == 0) return vsCeCodepage_utf16(known.name);
  return vsCeCodepage_utf16(oid);
}

// When the conversion fails, text and form are left as they were. Year 2049 gives "49…Z" with form
// 0, and 2050 gives "2050…Z" with form 1. Month, day and time fields are each zero-padded to two
// digits.
bool vsCertText_time(const FILETIME& time, std::string* text, int32_t* form) {
  SYSTEMTIME t;
  if (!FileTimeToSystemTime(&time, &t)) return false;
  char buffer[32];
  bool shortForm = t.wYear >= 1950 && t.wYear <= 2049;
  if (shortForm)
    std::snprintf(buffer, sizeof buffer, "%02u%02u%02u%02u%02u%02uZ", t.wYear % 100u, t.wMonth, t.wDay,
                  t.wHour, t.wMinute, t.wSecond);
  else
    std::snprintf(buffer, sizeof buffer, "%04u%02u%02u%02u%02u%02uZ", t.wYear, t.wMonth, t.wDay, t.wHour,
                  t.wMinute, t.wSecond);
  *text = buffer;
  *form = shortForm ? 0 : 1;
  return true;
}

std::string vsCertText_serial(const CERT_INFO& info) {
  // CryptoAPI keeps the serial number least significant byte first, so the bytes are copied and
  // then returned reversed: a serial stored as 01 02 gives 02 01.
  std::string serial(reinterpret_cast<const char*>(info.SerialNumber.pbData), info.SerialNumber.cbData);
  return std::string(serial.rbegin(), serial.rend());
}
