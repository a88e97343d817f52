// TLS sessions of secure sockets over OpenSSL (see tls_session.h).
//
// Trust is the device's Root store: after the handshake the presented chain
// is verified against it (dates not considered, the hook checks those), and
// the hook gets SSL_CERT_FLAG_ISSUER_UNKNOWN when it does not verify. Any
// protocol list means TLS 1.2 to 1.3, the versions the system's OpenSSL
// allows.
#include "ce/net/tls_session.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include "ce/crypt/wincrypt.h"
#include "ce/net/winsock_values.h"

namespace vsnet::tls {
namespace {

// OpenSSL writes with write(2): a peer that is gone would raise SIGPIPE. The
// guard blocks it in the calling thread for one call and takes a SIGPIPE the
// call raised (the write's error is reported instead).
class SigpipeGuard {
 public:
  SigpipeGuard() {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe, &saved_);
  }
  ~SigpipeGuard() {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    if (!wasPending_) {
      timespec zero{0, 0};
      while (sigtimedwait(&pipe, nullptr, &zero) > 0) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
  }
  SigpipeGuard(const SigpipeGuard&) = delete;
  SigpipeGuard& operator=(const SigpipeGuard&) = delete;

 private:
  sigset_t saved_;
  bool wasPending_ = false;
};

// CE's BLOB record as the hook receives it.
struct CeBlob {
  uint32_t cbSize;
  uint8_t* pBlobData;
};

struct CeConnectionInfo {
  uint32_t dwProtocol;
  uint32_t aiCipher;
  uint32_t dwCipherStrength;
  uint32_t aiHash;
  uint32_t dwHashStrength;
  uint32_t aiExch;
  uint32_t dwExchStrength;
};
static_assert(sizeof(CeConnectionInfo) == 28);

SSL_CTX* clientContext() {
  static SSL_CTX* ctx = [] {
    SSL_CTX* c = SSL_CTX_new(TLS_client_method());
    SSL_CTX_set_min_proto_version(c, TLS1_2_VERSION);
    SSL_CTX_set_verify(c, SSL_VERIFY_NONE, nullptr);
    return c;
  }();
  return ctx;
}

bool issuerKnown(STACK_OF(X509) * chain) {
  if (chain == nullptr || sk_X509_num(chain) == 0) return false;
  X509_STORE* store = X509_STORE_new();
  vsCertStore_addRootsTo(store);
  X509_STORE_set_flags(store, X509_V_FLAG_NO_CHECK_TIME);
  X509_STORE_CTX* ctx = X509_STORE_CTX_new();
  X509_STORE_CTX_init(ctx, store, sk_X509_value(chain, 0), chain);
  bool ok = X509_verify_cert(ctx) == 1;
  X509_STORE_CTX_free(ctx);
  X509_STORE_free(store);
  return ok;
}

uint32_t digestAlgorithm(int nid) {
  switch (nid) {
    case NID_sha256:
      return 0x800C;  // CALG_SHA_256
    case NID_sha384:
      return 0x800D;  // CALG_SHA_384
    case NID_sha512:
      return 0x800E;  // CALG_SHA_512
    case NID_sha1:
      return 0x8004;  // CALG_SHA1
    case NID_md5:
      return 0x8003;  // CALG_MD5
    default:
      return 0;
  }
}

uint32_t cipherAlgorithm(int nid) {
  switch (nid) {
    case NID_aes_128_gcm:
    case NID_aes_128_cbc:
      return 0x660E;  // CALG_AES_128
    case NID_aes_256_gcm:
    case NID_aes_256_cbc:
      return 0x6610;  // CALG_AES_256
    case NID_des_ede3_cbc:
      return 0x6603;  // CALG_3DES
    case NID_rc4:
      return 0x6801;  // CALG_RC4
    default:
      return 0;  // no CE value (ChaCha20 ...)
  }
}

uint32_t exchangeAlgorithm(int nid) {
  switch (nid) {
    case NID_kx_rsa:
      return 0xA400;  // CALG_RSA_KEYX
    case NID_kx_dhe:
      return 0xAA02;  // CALG_DH_EPHEM
    case NID_kx_ecdhe:
    case NID_kx_any:
      return 0xAE06;  // CALG_ECDH_EPHEM
    default:
      return 0;
  }
}

uint32_t protocolOf(int version) {
  switch (version) {
    case TLS1_3_VERSION:
      return 0x2000;  // SP_PROT_TLS1_3_CLIENT
    case TLS1_2_VERSION:
      return 0x800;  // SP_PROT_TLS1_2_CLIENT
    case TLS1_1_VERSION:
      return 0x200;  // SP_PROT_TLS1_1_CLIENT
    case TLS1_VERSION:
      return 0x80;  // SP_PROT_TLS1_CLIENT
    default:
      return 0;
  }
}

// A failed read or write: the WSA error.
uint32_t ioError(SSL* ssl, int result) {
  int kind = SSL_get_error(ssl, result);
  unsigned long reason = ERR_peek_last_error();
  ERR_clear_error();
  if (kind == SSL_ERROR_SYSCALL && errno == EPIPE) return kWsaEshutdown;
  if (kind == SSL_ERROR_SYSCALL ||
      (kind == SSL_ERROR_SSL && ERR_GET_REASON(reason) == SSL_R_UNEXPECTED_EOF_WHILE_READING))
    return kWsaEconnreset;  // the peer ended without close_notify
  return kWsaEconnaborted;
}

}  // namespace

struct Session {
  SSL* ssl = nullptr;
  Hook hook = nullptr;
  void* hookArgument = nullptr;
  std::string peerName;
  bool handshaken = false;
};

Session* create() { return new Session; }

void destroy(Session* session) {
  const bool used = session->ssl != nullptr;
  if (used) SSL_free(session->ssl);
  delete session;
  // OpenSSL keeps random generators and an error queue for each thread that
  // used it, freed when the thread ends. A socket's worker ends just after
  // its close is told, and the one told may end the process first: the
  // calling thread's state goes with the session (made again if the thread
  // uses TLS later).
  if (used) OPENSSL_thread_stop();
}

void setHook(Session* session, Hook hook, void* argument) {
  session->hook = hook;
  session->hookArgument = argument;
}

void setPeerName(Session* session, const std::string& name) { session->peerName = name; }

int handshake(Session* session, int fd, uint32_t* error) {
  if (session->ssl == nullptr) {
    session->ssl = SSL_new(clientContext());
    SSL_set_fd(session->ssl, fd);
    if (!session->peerName.empty()) {
      ASN1_OCTET_STRING* ip = a2i_IPADDRESS(session->peerName.c_str());
      if (ip == nullptr) SSL_set_tlsext_host_name(session->ssl, session->peerName.c_str());
      ASN1_OCTET_STRING_free(ip);
    }
  }
  int result;
  {
    SigpipeGuard guard;
    result = SSL_connect(session->ssl);
  }
  if (result != 1) {
    int kind = SSL_get_error(session->ssl, result);
    if (kind == SSL_ERROR_WANT_READ) return kWantRead;
    if (kind == SSL_ERROR_WANT_WRITE) return kWantWrite;
    ERR_clear_error();
    *error = kWsaEconnreset;
    return kFailed;
  }
  session->handshaken = true;
  STACK_OF(X509)* chain = SSL_get_peer_cert_chain(session->ssl);
  if (session->hook != nullptr) {
    std::vector<std::vector<uint8_t>> ders;
    for (int i = 0; chain != nullptr && i < sk_X509_num(chain); ++i) {
      unsigned char* der = nullptr;
      int n = i2d_X509(sk_X509_value(chain, i), &der);
      ders.emplace_back(der, der + (n > 0 ? n : 0));
      OPENSSL_free(der);
    }
    std::vector<CeBlob> blobs;
    for (auto& d : ders) blobs.push_back({static_cast<uint32_t>(d.size()), d.data()});
    uint32_t flags = issuerKnown(chain) ? 0 : kSslCertFlagIssuerUnknown;
    int verdict = session->hook(kSslCertX509, session->hookArgument, static_cast<uint32_t>(blobs.size()),
                                blobs.data(), flags);
    if (verdict != 0) {
      *error = static_cast<uint32_t>(verdict);
      return kFailed;
    }
  }
  if (!session->peerName.empty()) {
    X509* leaf = chain != nullptr && sk_X509_num(chain) > 0 ? sk_X509_value(chain, 0) : nullptr;
    const std::string& name = session->peerName;
    bool match = leaf != nullptr && (X509_check_host(leaf, name.c_str(), name.size(), 0, nullptr) == 1 ||
                                     X509_check_ip_asc(leaf, name.c_str(), 0) == 1);
    if (!match) {
      *error = kSecEWrongPrincipal;
      return kFailed;
    }
  }
  return kDone;
}

int read(Session* session, char* buffer, int length, uint32_t* error) {
  if (length == 0) return 0;
  SigpipeGuard guard;
  int n = SSL_read(session->ssl, buffer, length);
  if (n > 0) return n;
  int kind = SSL_get_error(session->ssl, n);
  if (kind == SSL_ERROR_WANT_READ) return kWantRead;
  if (kind == SSL_ERROR_WANT_WRITE) return kWantWrite;
  if (kind == SSL_ERROR_ZERO_RETURN) return 0;
  *error = ioError(session->ssl, n);
  return kFailed;
}

int write(Session* session, const char* buffer, int length, uint32_t* error) {
  if (length == 0) return 0;
  SigpipeGuard guard;
  int n = SSL_write(session->ssl, buffer, length);
  if (n > 0) return n;
  int kind = SSL_get_error(session->ssl, n);
  if (kind == SSL_ERROR_WANT_READ) return kWantRead;
  if (kind == SSL_ERROR_WANT_WRITE) return kWantWrite;
  *error = ioError(session->ssl, n);
  return kFailed;
}

uint32_t pending(Session* session) {
  if (!session->handshaken) return 0;
  char byte;
  if (SSL_pending(session->ssl) == 0 && SSL_peek(session->ssl, &byte, 1) <= 0) ERR_clear_error();
  return static_cast<uint32_t>(SSL_pending(session->ssl));
}

bool connectionInfoOf(void* handle, void* out) {
  auto* ssl = static_cast<SSL*>(handle);
  const SSL_CIPHER* cipher = ssl != nullptr ? SSL_get_current_cipher(ssl) : nullptr;
  if (cipher == nullptr) return false;
  CeConnectionInfo info{};
  info.dwProtocol = protocolOf(SSL_version(ssl));
  info.aiCipher = cipherAlgorithm(SSL_CIPHER_get_cipher_nid(cipher));
  info.dwCipherStrength = static_cast<uint32_t>(SSL_CIPHER_get_bits(cipher, nullptr));
  const EVP_MD* digest = SSL_CIPHER_get_handshake_digest(cipher);
  info.aiHash = digest != nullptr ? digestAlgorithm(EVP_MD_get_type(digest)) : 0;
  info.dwHashStrength = digest != nullptr ? static_cast<uint32_t>(EVP_MD_get_size(digest) * 8) : 0;
  info.aiExch = exchangeAlgorithm(SSL_CIPHER_get_kx_nid(cipher));
  EVP_PKEY* key = nullptr;
  if (SSL_get_peer_tmp_key(ssl, &key) == 1) {
    info.dwExchStrength = static_cast<uint32_t>(EVP_PKEY_get_bits(key));
    EVP_PKEY_free(key);
  }
  std::memcpy(out, &info, sizeof info);
  return true;
}

std::string cipherNameOf(void* handle) {
  auto* ssl = static_cast<SSL*>(handle);
  const SSL_CIPHER* cipher = ssl != nullptr ? SSL_get_current_cipher(ssl) : nullptr;
  const char* name = cipher != nullptr ? SSL_CIPHER_standard_name(cipher) : nullptr;
  return name != nullptr ? name : "";
}

bool connectionInfo(Session* session, void* out) {
  return session->handshaken && connectionInfoOf(session->ssl, out);
}

std::string cipherName(Session* session) { return session->handshaken ? cipherNameOf(session->ssl) : ""; }

void close(Session* session) {
  if (session->ssl != nullptr && session->handshaken) {
    SigpipeGuard guard;
    SSL_shutdown(session->ssl);
    ERR_clear_error();
  }
}

}  // namespace vsnet::tls
