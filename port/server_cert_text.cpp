// Server certificate texts (see server_cert_text.h).
#include "port/server_cert_text.h"

#include <cstdio>
#include <cstring>

#include "ce/base/codepage.h"
#include "ce/core/systime.h"

namespace {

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

}  // namespace

std::u16string vsCertText_name(const CERT_NAME_BLOB& name) {
  const DWORD type = CERT_X500_NAME_STR | CERT_NAME_STR_SEMICOLON_FLAG;
  CERT_NAME_BLOB copy = name;
  DWORD units = CertNameToStrW(X509_ASN_ENCODING, &copy, type, nullptr, 0);
  if (units <= 1) return u"";
  std::u16string text(units, u'\0');
  CertNameToStrW(X509_ASN_ENCODING, &copy, type, text.data(), units);
  text.resize(units - 1);
  return text;
}

std::u16string vsCertText_sigAlgName(const CERT_INFO& info) {
  const char* oid = info.SignatureAlgorithm.pszObjId != nullptr ? info.SignatureAlgorithm.pszObjId : "";
  for (const SignatureName& known : kSignatureNames)
    if (std::strcmp(known.oid, oid) == 0) return vsCeCodepage_utf16(known.name);
  return vsCeCodepage_utf16(oid);
}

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
  std::string serial(reinterpret_cast<const char*>(info.SerialNumber.pbData), info.SerialNumber.cbData);
  return std::string(serial.rbegin(), serial.rend());
}
