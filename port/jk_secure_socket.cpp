// Secure (SSL) socket connections: the socket switched to TLS with the
// certificate hook of the port, and the JkSecureSocket entries (see
// socket.h, jk_socket.h).
//
// The hook keeps the server's certificate and a verdict, checked in this
// order: the certificate type (-30000), the compatibility test's issuer
// (108), the dates (106 before the start, 103 after the end), an issuer the
// Root store does not know (108). The layer then checks the peer name,
// which is the host text of the open (107 when it does not match).
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "ce/base/codepage.h"
#include "ce/crypt/wincrypt.h"
#include "ce/net/winsock.h"
#include "port/jk_socket.h"
#include "port/server_cert_text.h"
#include "port/socket.h"
#include "port/trace.h"

namespace {

// The issuer name text that verdict rejects as unrecognized before the dates are looked at; it is
// compared with the whole text vsCertText_name makes of a certificate's issuer.
constexpr char16_t kTestIssuer[] = u"O=Vostel Test; CN=Rejected Test Issuer";
// What sHook returns to refuse a certificate; connectValue treats the same value, when it comes
// back as the connect error, as the sign to report the verdict the hook stored.
constexpr int kHookRejected = 2;

// Certificate errors reported through the connect event, beside the socket layer's own codes such
// as kJkSocketError.
enum : int32_t {
  kErrorCertExpired = 103,
  kErrorCertNotYetValid = 106,
  kErrorCertSitenameMismatch = 107,
  kErrorCertUnrecognizedIssuer = 108,
};

// A TCP socket switched to TLS before it connects. The certificate hook runs on the worker thread
// during the connect, while the certificate entries read from the VM thread, so lock_ guards
// certificate_, storedError_ and the session record.
class cJSecureSocket : public cJSocket {
 public:
  cJSecureSocket(const char* host, int32_t hostLength, int32_t port) : cJSocket(host, hostLength, port) {
    if (!valid_) return;
    DWORD secure = SO_SEC_SSL;
    SSLVALIDATECERTHOOK hook{sHook, this};
    SSLPROTOCOLS protocols{1, {{3, 0, 0}}};
    std::string peer = host_;
    // Each step runs only if the one before it succeeded. The peer name goes with its terminator,
    // hence size + 1, so host "a.bc" is passed as 5 bytes.
    valid_ = setsockopt(socket_, SOL_SOCKET, SO_SECURE, reinterpret_cast<const char*>(&secure),
                        sizeof secure) == 0 &&
             WSAIoctl(socket_, SO_SSL_SET_VALIDATE_CERT_HOOK, &hook, sizeof hook, nullptr, 0, nullptr,
                      nullptr, nullptr) == 0 &&
             WSAIoctl(socket_, SO_SSL_SET_PROTOCOLS, &protocols, sizeof protocols, nullptr, 0, nullptr,
                      nullptr, nullptr) == 0 &&
             WSAIoctl(socket_, SO_SSL_SET_PEERNAME, peer.data(), static_cast<DWORD>(peer.size() + 1), nullptr,
                      0, nullptr, nullptr, nullptr) == 0;
    // valid_ is already false here, so the base destructor, which closes only a valid socket, does
    // not close it a second time; vsJkSocket_open then deletes the invalid object.
    if (!valid_) closesocket(socket_);
  }

  // Drops only the hook's own reference; callers of certificate() hold their own duplicates and
  // free those themselves.
  ~cJSecureSocket() override {
    if (certificate_ != nullptr) CertFreeCertificateContext(certificate_);
  }

  // When the connect error equals kHookRejected, the verdict the hook stored is reported, e.g. 103
  // for a certificate past its end date. The layer's own peer-name failure becomes 107; anything
  // else takes the plain mapping to a timeout or the generic error.
  int32_t connectValue(int error) override {
    if (error == kHookRejected) {
      std::lock_guard<std::mutex> guard(lock_);
      return storedError_;
    }
    if (static_cast<DWORD>(error) == SEC_E_WRONG_PRINCIPAL) return kErrorCertSitenameMismatch;
    return cJSocket::connectValue(error);
  }

  // The session's record, read once.
  bool info(SSLCONNECTIONINFO* out) {
    std::lock_guard<std::mutex> guard(lock_);
    // The query is repeated on each call until it succeeds once, then the cached record is used.
    // On failure *out still receives the zeroed record, and false tells the caller not to use it.
    if (!infoRead_) {
      DWORD returned = 0;
      infoRead_ = WSAIoctl(socket_, SO_SSL_GET_CONNECTION_INFO, nullptr, 0, &info_, sizeof info_, &returned,
                           nullptr, nullptr) == 0 &&
                  returned == sizeof info_;
    }
    *out = info_;
    return infoRead_;
  }

  // The server certificate (a reference the caller frees), or null.
  PCCERT_CONTEXT certificate() {
    std::lock_guard<std::mutex> guard(lock_);
    // Duplicating under the lock gives the caller its own reference, so a later hook call that
    // frees and replaces certificate_ cannot free the one being read.
    return certificate_ != nullptr ? CertDuplicateCertificateContext(certificate_) : nullptr;
  }

 private:
  // Called by the TLS layer during the handshake with the socket as argument. Only chain[0], the
  // server's own certificate, is kept; a failed decode leaves certificate_ null, which verdict
  // turns into kJkSocketError. Returning 0 accepts the certificate.
  static int sHook(DWORD type, LPVOID argument, DWORD count, BLOB* chain, DWORD flags) {
    auto* self = static_cast<cJSecureSocket*>(argument);
    std::lock_guard<std::mutex> guard(self->lock_);
    if (count > 0) {
      PCCERT_CONTEXT made =
          CertCreateCertificateContext(X509_ASN_ENCODING, chain[0].pBlobData, chain[0].cbSize);
      // A repeated hook call replaces the earlier certificate, freeing its reference first.
      if (self->certificate_ != nullptr) CertFreeCertificateContext(self->certificate_);
      self->certificate_ = made;
    }
    self->storedError_ = self->verdict(type, flags);
    return self->storedError_ == 0 ? 0 : kHookRejected;
  }

  // The first check that hits wins. For example, an expired certificate from an issuer the store
  // does not know reports 103, not 108, because the dates are checked before the issuer flag.
  int32_t verdict(DWORD type, DWORD flags) const {
    if (type != SSL_CERT_X59 || certificate_ == nullptr) return kJkSocketError;
    if (vsCertText_name(certificate_->pCertInfo->Issuer) == kTestIssuer) return kErrorCertUnrecognizedIssuer;
    // With a null time CertVerifyTimeValidity uses the current time: negative before NotBefore,
    // positive after NotAfter, 0 inside the range.
    LONG validity = CertVerifyTimeValidity(nullptr, certificate_->pCertInfo);
    if (validity < 0) return kErrorCertNotYetValid;
    if (validity > 0) return kErrorCertExpired;
    if ((flags & SSL_CERT_FLAG_ISSUER_UNKNOWN) != 0) return kErrorCertUnrecognizedIssuer;
    return 0;
  }

  std::mutex lock_;
  PCCERT_CONTEXT certificate_ = nullptr;
  int32_t storedError_ = 0;
  SSLCONNECTIONINFO info_{};
  bool infoRead_ = false;
};

// Factory handed to vsJkSocket_open; a null from the nothrow allocation is treated there as a
// failed open.
cJSocket* makeSecure(const char* host, int32_t length, int32_t port) {
  return new (std::nothrow) cJSecureSocket(host, length, port);
}

cJSecureSocket* secureSocket(int32_t handle) {
  // With secure set, find returns only connections created as secure, which is what makes the cast
  // to cJSecureSocket hold; a plain handle yields null.
  cJSocketThread* connection = cJSocketThread::find(handle, true);
  return connection != nullptr ? static_cast<cJSecureSocket*>(connection->socket()) : nullptr;
}

// A text into a buffer of `size` units: its length, or -30000 for a short
// buffer; a null buffer asks for the length.
template <class Unit>
int32_t give(const std::basic_string<Unit>& text, Unit* buffer, int32_t size) {
  // No terminator is added. Example: a 5-unit text with size 4 gives kJkSocketError and writes
  // nothing; with size 5 or more it copies 5 units and returns 5.
  const auto length = static_cast<int32_t>(text.size());
  if (buffer == nullptr) return length;
  if (size < length) return kJkSocketError;
  std::memcpy(buffer, text.data(), text.size() * sizeof(Unit));
  return length;
}

// The certificate reference is freed as soon as the text is made. *form receives the time's kind
// only when the text was handed out or its length was asked for.
int32_t certificateTime(int32_t handle, char* buffer, int32_t size, int32_t* form, bool start) {
  cJSecureSocket* socket = secureSocket(handle);
  PCCERT_CONTEXT cert = socket != nullptr ? socket->certificate() : nullptr;
  if (cert == nullptr) return kJkSocketError;
  std::string text;
  int32_t kind = 0;
  bool ok = vsCertText_time(start ? cert->pCertInfo->NotBefore : cert->pCertInfo->NotAfter, &text, &kind);
  CertFreeCertificateContext(cert);
  if (!ok) return kJkSocketError;
  int32_t result = give(text, buffer, size);
  if (result >= 0 && form != nullptr) *form = kind;
  return result;
}

}  // namespace

// The secure entries are the plain ones with secure set, which selects secure connections in find
// and the secure event path; only open differs, by its socket factory.
int32_t JkSecureSocketOpen(const char* host, int32_t hostLength, int32_t port) {
  return vsJkSocket_open(true, makeSecure, host, hostLength, port);
}
int32_t JkSecureSocketConnect(int32_t handle) { return vsJkSocket_connect(true, handle); }
int32_t JkSecureSocketSend(int32_t handle, const uint8_t* buffer, int32_t length) {
  return vsJkSocket_send(true, handle, buffer, length);
}
int32_t JkSecureSocketReceive(int32_t handle, uint8_t* buffer, int32_t length) {
  return vsJkSocket_receive(true, handle, buffer, length);
}
int32_t JkSecureSocketShutdown(int32_t handle, int32_t mode) {
  return vsJkSocket_shutdown(true, handle, mode);
}
int32_t JkSecureSocketClose(int32_t handle) { return vsJkSocket_close(true, handle); }
int32_t JkSecureSocketAvailable(int32_t handle) { return vsJkSocket_available(true, handle); }
int32_t JkSecureSocketGetAddress(int32_t handle, char* buffer, int32_t size) {
  return vsJkSocket_getAddress(true, handle, buffer, size);
}
int32_t JkSecureSocketGetLocalAddress(int32_t handle, char* buffer, int32_t size) {
  return vsJkSocket_getLocalAddress(true, handle, buffer, size);
}
int32_t JkSecureSocketGetLocalPort(int32_t handle) { return vsJkSocket_getLocalPort(true, handle); }
int32_t JkSecureSocketGetPort(int32_t handle) { return vsJkSocket_getPort(true, handle); }
int32_t JkSecureSocketSetOption(int32_t handle, int32_t option, int32_t value) {
  return vsJkSocket_setOption(true, handle, option, value);
}
int32_t JkSecureSocketGetOption(int32_t handle, int32_t option) {
  return vsJkSocket_getOption(true, handle, option);
}
// The secure kind reports the same limit as the plain kind.
int32_t JkSecureSocketGetMaxConnections() { return cJSecureSocketThread::getMaxConnections(); }

int32_t JkSecureSocketGetProtocol(int32_t handle) {
  cJSecureSocket* socket = secureSocket(handle);
  SSLCONNECTIONINFO info;
  if (socket == nullptr || !socket->info(&info)) return kJkSocketError;
  // A negative answer from vsCertText_protocol is reported as kJkSocketError.
  const int32_t protocol = vsCertText_protocol(info.dwProtocol);
  return protocol < 0 ? kJkSocketError : protocol;
}

int32_t JkSecureSocketGetCipherSuite(int32_t handle, char16_t* buffer, int32_t size) {
  cJSecureSocket* socket = secureSocket(handle);
  SSLCONNECTIONINFO info;
  if (socket == nullptr || !socket->info(&info)) return kJkSocketError;
  VsSessionAlgorithms algorithms;
  // The session record is reinterpreted byte for byte as VsSessionAlgorithms; the static_assert
  // stops the build if the two sizes differ.
  static_assert(sizeof algorithms == sizeof info);
  std::memcpy(&algorithms, &info, sizeof info);
  char standard[128];
  // The name is built from the session's algorithms together with the layer's own suite name when
  // that query reports a positive length. An empty result is an error; otherwise it is converted
  // to UTF-16 and handed out through give.
  const std::string name = vsCertText_suiteName(
      algorithms,
      vsCeSsl_getCipherSuiteName(socket->handle(), standard, sizeof standard) > 0 ? standard : "");
  if (name.empty()) return kJkSocketError;
  return give(vsCeCodepage_utf16(name), buffer, size);
}

int32_t JkSecureSocketServerCertGetType(int32_t handle, char16_t* buffer, int32_t size) {
  // The type is fixed text and needs only a live secure handle, not a stored certificate; a buffer
  // of size 5 receives all 5 units.
  if (secureSocket(handle) == nullptr) return kJkSocketError;
  return give(std::u16string(u"X.509"), buffer, size);
}

int32_t JkSecureSocketServerCertGetVersion(int32_t handle) {
  cJSecureSocket* socket = secureSocket(handle);
  PCCERT_CONTEXT cert = socket != nullptr ? socket->certificate() : nullptr;
  if (cert == nullptr) return kJkSocketError;
  // dwVersion counts from 0, so a version 3 certificate, stored as 2, is reported as 3.
  auto version = static_cast<int32_t>(cert->pCertInfo->dwVersion + 1);
  CertFreeCertificateContext(cert);
  return version;
}

namespace {

// Shared by the subject and issuer entries. Example: a name text of 4 units is handed out as 5
// with its terminator, so a buffer of size 4 gets kJkSocketError.
int32_t nameText(int32_t handle, char16_t* buffer, int32_t size, bool subject) {
  cJSecureSocket* socket = secureSocket(handle);
  PCCERT_CONTEXT cert = socket != nullptr ? socket->certificate() : nullptr;
  if (cert == nullptr) return kJkSocketError;
  std::u16string text = vsCertText_name(subject ? cert->pCertInfo->Subject : cert->pCertInfo->Issuer);
  CertFreeCertificateContext(cert);
  text.push_back(u'\0');  // the length includes the terminator
  return give(text, buffer, size);
}

}  // namespace

int32_t JkSecureSocketServerCertGetSubject(int32_t handle, char16_t* buffer, int32_t size) {
  return nameText(handle, buffer, size, true);
}

int32_t JkSecureSocketServerCertGetIssuer(int32_t handle, char16_t* buffer, int32_t size) {
  return nameText(handle, buffer, size, false);
}

int32_t JkSecureSocketServerCertGetSigAlgName(int32_t handle, char16_t* buffer, int32_t size) {
  cJSecureSocket* socket = secureSocket(handle);
  PCCERT_CONTEXT cert = socket != nullptr ? socket->certificate() : nullptr;
  if (cert == nullptr) return kJkSocketError;
  // The name is built while the reference is held, and the reference is freed before the copy, the
  // same order as the other certificate entries.
  const std::u16string name = vsCertText_sigAlgName(*cert->pCertInfo);
  CertFreeCertificateContext(cert);
  return give(name, buffer, size);
}

int32_t JkSecureSocketServerCertGetNotBefore(int32_t handle, char* buffer, int32_t size, int32_t* form) {
  return certificateTime(handle, buffer, size, form, true);
}

int32_t JkSecureSocketServerCertGetNotAfter(int32_t handle, char* buffer, int32_t size, int32_t* form) {
  return certificateTime(handle, buffer, size, form, false);
}

int32_t JkSecureSocketServerCertGetSerialNumber(int32_t handle, uint8_t* buffer, int32_t size) {
  cJSecureSocket* socket = secureSocket(handle);
  PCCERT_CONTEXT cert = socket != nullptr ? socket->certificate() : nullptr;
  if (cert == nullptr) return kJkSocketError;
  // The serial arrives as a byte string and goes out through the char form of give, so the length
  // returned is its byte count.
  const std::string serial = vsCertText_serial(*cert->pCertInfo);
  CertFreeCertificateContext(cert);
  return give(serial, reinterpret_cast<char*>(buffer), size);
}
