// A loopback TLS server for the secure-socket and https tests: it presents
// a chain (DER, leaf first) with the PKI's key, and per connection either
// echoes, or sends a greeting and cuts the connection without close_notify,
// or answers one HTTP request with fixed bytes. It logs each handshake as
// "<version> <cipher>" in OpenSSL's names ("TLSv1.2
// ECDHE-RSA-AES128-GCM-SHA256"), or "failed".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class VsTlsServer {
 public:
  enum class Mode { kEcho, kGreetAndCut, kHttp };
  struct Options {
    std::vector<std::string> chain;
    std::string keyPem;
    Mode mode = Mode::kEcho;
    std::string data;        // the greeting or the HTTP response
    bool tls12Only = false;  // at most TLS 1.2, ECDHE-RSA-AES128-GCM-SHA256
  };

  explicit VsTlsServer(Options options);
  ~VsTlsServer();
  VsTlsServer(const VsTlsServer&) = delete;
  VsTlsServer& operator=(const VsTlsServer&) = delete;

  uint16_t port() const { return port_; }
  std::vector<std::string> log() const;

 private:
  struct State;
  State* state_;
  uint16_t port_ = 0;
};
