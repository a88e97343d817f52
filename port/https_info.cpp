// The security information of an https connection and its server
// certificate (see jk_http.h), from the connection's real certificate
// (INTERNET_OPTION_SERVER_CERT_CONTEXT) and TLS session
// (INTERNET_OPTION_SECURITY_CONNECTION_INFO), in the texts the secure
// sockets use.
#include <cstring>
#include <string>

#include "ce/base/codepage.h"
#include "ce/crypt/wincrypt.h"
#include "ce/inet/wininet.h"
#include "port/http_connection.h"
#include "port/jk_http.h"
#include "port/server_cert_text.h"
#include "port/trace.h"

namespace {

// The connection's certificate (freed by the caller), or null (logged).
PCCERT_CONTEXT certificateOf(const char* name, int32_t connection) {
  if (connection == -1) {
    TracePrintfA("%s : Connection handle error\n", name);
    return nullptr;
  }
  HINTERNET request = vsJkHttp_requestOf(connection);
  if (request == nullptr) {
    TracePrintfA("%s : Get resource error\n", name);
    return nullptr;
  }
  // The option writes a certificate context pointer into cert, so size is the pointer's size;
  // every caller frees the returned context with CertFreeCertificateContext.
  PCCERT_CONTEXT cert = nullptr;
  DWORD size = sizeof cert;
  if (!InternetQueryOptionW(request, INTERNET_OPTION_SERVER_CERT_CONTEXT, &cert, &size)) {
    TracePrintfA("%s : Get cert info error\n", name);
    return nullptr;
  }
  return cert;
}

// Fills *info with the TLS session of the request. It gives false, with one log line, when the
// connection is -1, has no request handle, or the query fails.
bool sessionOf(const char* name, int32_t connection, INTERNET_SECURITY_CONNECTION_INFO* info) {
  HINTERNET request = connection != -1 ? vsJkHttp_requestOf(connection) : nullptr;
  // The query reads size as the room in info.
  DWORD size = sizeof *info;
  if (request == nullptr ||
      !InternetQueryOptionW(request, INTERNET_OPTION_SECURITY_CONNECTION_INFO, info, &size)) {
    TracePrintfA("%s : Get security info error\n", name);
    return false;
  }
  return true;
}

// Delivers a text in units of Unit. A null buffer gives the length; a buffer of at least that many
// units gets the text without terminator and 0; a smaller size gives -1. Example: "X.509" gives 5
// for a null buffer, -1 for size 4, and 0 with five units copied for size 5.
template <class Unit>
int32_t give(const char* name, const std::basic_string<Unit>& text, Unit* buffer, int32_t size) {
  const auto length = static_cast<int32_t>(text.size());
  if (buffer == nullptr) {
    TracePrintfA("%s : Success\n", name);
    return length;
  }
  if (size < length) {
    TracePrintfA("%s : Storage buffer size error\n", name);
    return -1;
  }
  // memcpy counts bytes, so the unit count is scaled: five char16_t units copy 10 bytes.
  std::memcpy(buffer, text.data(), text.size() * sizeof(Unit));
  TracePrintfA("%s : Success\n", name);
  return 0;
}

int32_t nameText(const char* name, int32_t connection, char16_t* buffer, int32_t size, bool subject) {
  PCCERT_CONTEXT cert = certificateOf(name, connection);
  if (cert == nullptr) return -1;
  const std::u16string text = vsCertText_name(subject ? cert->pCertInfo->Subject : cert->pCertInfo->Issuer);
  // The certificate is released as soon as the text is built, before any return, so no path after
  // the lookup keeps it.
  CertFreeCertificateContext(cert);
  return give(name, text, buffer, size);
}

int32_t timeText(const char* name, int32_t connection, char* buffer, int32_t size, int32_t* form,
                 bool start) {
  // A null form is refused before the certificate is fetched, so nothing needs freeing.
  if (form == nullptr) return -1;
  PCCERT_CONTEXT cert = certificateOf(name, connection);
  if (cert == nullptr) return -1;
  std::string text;
  int32_t kind = 0;
  bool ok = vsCertText_time(start ? cert->pCertInfo->NotBefore : cert->pCertInfo->NotAfter, &text, &kind);
  // The free comes before the conversion check so the failure return does not keep the
  // certificate.
  CertFreeCertificateContext(cert);
  if (!ok) {
    TracePrintfA("%s : Change FTime to SysTime error\n", name);
    return -1;
  }
  int32_t result = give(name, text, buffer, size);
  // *form is written only when give succeeds, that is on a length report or a copy; on -1 it keeps
  // its old value.
  if (result >= 0) *form = kind;
  return result;
}

}  // namespace

int32_t JkSecurityInfoGetProtocol(int32_t connection) {
  INTERNET_SECURITY_CONNECTION_INFO info;
  if (!sessionOf("JkSecurityInfoGetProtocol", connection, &info)) return -1;
  return vsCertText_protocol(info.connectionInfo.dwProtocol);
}

int32_t JkSecurityInfoGetCipherSuite(int32_t connection, char16_t* buffer, int32_t size) {
  const char* name = "JkSecurityInfoGetCipherSuite";
  INTERNET_SECURITY_CONNECTION_INFO info;
  if (!sessionOf(name, connection, &info)) return -1;
  VsSessionAlgorithms algorithms;
  // The byte copy into VsSessionAlgorithms is valid only while both layouts match in size; a
  // mismatch stops the build.
  static_assert(sizeof algorithms == sizeof info.connectionInfo);
  std::memcpy(&algorithms, &info.connectionInfo, sizeof algorithms);
  const std::string suite =
      vsCertText_suiteName(algorithms, vsCeCodepage_utf8(std::u16string(info.cipherInfo.szCipherSuite)));
  // An empty suite name gives -1, not a length of 0.
  if (suite.empty()) return -1;
  return give(name, vsCeCodepage_utf16(suite), buffer, size);
}

// The connection is not used, so this gives "X.509" even for plain http.
int32_t JkServerCertGetType(int32_t, char16_t* buffer, int32_t size) {
  return give("JkServerCertGetType", std::u16string(u"X.509"), buffer, size);
}

int32_t JkServerCertGetVersion(int32_t connection) {
  PCCERT_CONTEXT cert = certificateOf("JkServerCertGetVersion", connection);
  if (cert == nullptr) return -1;
  // dwVersion counts from zero, so a stored 2 is reported as version 3.
  auto version = static_cast<int32_t>(cert->pCertInfo->dwVersion + 1);
  CertFreeCertificateContext(cert);
  return version;
}

int32_t JkServerCertGetSubject(int32_t connection, char16_t* buffer, int32_t size) {
  return nameText("JkServerCertGetSubject", connection, buffer, size, true);
}

int32_t JkServerCertGetIssuer(int32_t connection, char16_t* buffer, int32_t size) {
  return nameText("JkServerCertGetIssuer", connection, buffer, size, false);
}

int32_t JkServerCertGetSigAlgName(int32_t connection, char16_t* buffer, int32_t size) {
  const char* name = "JkServerCertGetSigAlgName";
  PCCERT_CONTEXT cert = certificateOf(name, connection);
  if (cert == nullptr) return -1;
  const std::u16string text = vsCertText_sigAlgName(*cert->pCertInfo);
  CertFreeCertificateContext(cert);
  return give(name, text, buffer, size);
}

int32_t JkServerCertGetNotBefore(int32_t connection, char* buffer, int32_t size, int32_t* form) {
  return timeText("JkServerCertGetNotBefore", connection, buffer, size, form, true);
}

int32_t JkServerCertGetNotAfter(int32_t connection, char* buffer, int32_t size, int32_t* form) {
  return timeText("JkServerCertGetNotAfter", connection, buffer, size, form, false);
}

int32_t JkServerCertGetSerialNumber(int32_t connection, uint8_t* buffer, int32_t size) {
  const char* name = "JkServerCertGetSerialNumber";
  PCCERT_CONTEXT cert = certificateOf(name, connection);
  if (cert == nullptr) return -1;
  const std::string serial = vsCertText_serial(*cert->pCertInfo);
  CertFreeCertificateContext(cert);
  // The serial's bytes travel in a std::string, so size and the result count bytes.
  return give(name, serial, reinterpret_cast<char*>(buffer), size);
}
