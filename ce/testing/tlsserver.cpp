// The loopback TLS server (see tlsserver.h). One thread serves connections
// one after another; each wait also watches the stop pipe.
#include "ce/testing/tlsserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "ce/testing/loopserver.h"

namespace {

// Prints the errno text after `what` and aborts the whole test process; it is used only for setup
// failures, where no server could run.
[[noreturn]] void tlsDie(const char* what) {
  std::perror(what);
  std::abort();
}

}  // namespace

// `log` is the only field read from other threads, hence `lock`. `stop` is a pipe whose read end
// (stop[0]) is polled by both wait loops, so any event on it wakes the server thread.
struct VsTlsServer::State {
  Options options;
  SSL_CTX* ctx = nullptr;
  int listenFd = -1;
  int stop[2] = {-1, -1};
  mutable std::mutex lock;
  std::vector<std::string> log;
  std::thread thread;

  // Waits for the descriptor; false at the stop.
  bool ready(int fd, short events) {
    pollfd fds[2] = {{stop[0], POLLIN, 0}, {fd, events, 0}};
    // Waits with no timeout on both descriptors. It is true only when poll reported an event and
    // the stop pipe had none, so a pending stop wins over a ready socket.
    return ::poll(fds, 2, -1) > 0 && fds[0].revents == 0;
  }

  void record(const std::string& line) {
    std::lock_guard<std::mutex> guard(lock);
    log.push_back(line);
  }

  // Handles one connection from handshake to close on the server thread, so the next accept waits
  // until this returns.
  void serve(int fd) {
    SSL* ssl = SSL_new(ctx);
    SSL_set_fd(ssl, fd);
    int done;
    // SSL_accept is retried only while OpenSSL reports that it needs to read or write. Any other
    // error, or the stop, logs "failed" and drops the connection.
    while ((done = SSL_accept(ssl)) != 1) {
      int kind = SSL_get_error(ssl, done);
      if ((kind != SSL_ERROR_WANT_READ && kind != SSL_ERROR_WANT_WRITE) ||
          !ready(fd, kind == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT)) {
        record("failed");
        ERR_clear_error();
        SSL_free(ssl);
        ::close(fd);
        return;
      }
    }
    record(std::string(SSL_get_version(ssl)) + " " + SSL_CIPHER_get_name(SSL_get_current_cipher(ssl)));
    char buffer[16384];
    // No SSL_shutdown on this path, so no close_notify is sent. The client sees the TCP close
    // right after the greeting.
    if (options.mode == Mode::kGreetAndCut) {
      SSL_write(ssl, options.data.data(), static_cast<int>(options.data.size()));
    } else if (options.mode == Mode::kHttp) {
      std::string in;
      // Reads only until the blank line that ends the headers, so a request body is never waited
      // for. An error or the stop also ends the wait, and the response is still written.
      while (in.find("\r\n\r\n") == std::string::npos) {
        int n = SSL_read(ssl, buffer, sizeof buffer);
        if (n > 0) {
          in.append(buffer, static_cast<size_t>(n));
          continue;
        }
        int kind = SSL_get_error(ssl, n);
        if ((kind != SSL_ERROR_WANT_READ && kind != SSL_ERROR_WANT_WRITE) || !ready(fd, POLLIN)) break;
      }
      SSL_write(ssl, options.data.data(), static_cast<int>(options.data.size()));
      SSL_shutdown(ssl);
    } else {
      // Each record read is written back as it came, until the client closes, an error occurs or
      // the stop arrives.
      for (;;) {
        int n = SSL_read(ssl, buffer, sizeof buffer);
        if (n > 0) {
          SSL_write(ssl, buffer, n);
          continue;
        }
        int kind = SSL_get_error(ssl, n);
        if ((kind != SSL_ERROR_WANT_READ && kind != SSL_ERROR_WANT_WRITE) || !ready(fd, POLLIN)) break;
      }
      SSL_shutdown(ssl);
    }
    // Empties OpenSSL's per-thread error queue so that this connection's errors cannot show up in
    // the next one's SSL_get_error.
    ERR_clear_error();
    SSL_free(ssl);
    ::close(fd);
  }

  void run() {
    // A client that is gone must not end the test program.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    // Only this thread blocks SIGPIPE, so a write to a closed socket here fails with EPIPE instead
    // of killing the process.
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    pollfd fds[2] = {{stop[0], POLLIN, 0}, {listenFd, POLLIN, 0}};
    for (;;) {
      // A failed poll (for example EINTR) is simply retried.
      if (::poll(fds, 2, -1) < 0) continue;
      if (fds[0].revents != 0) break;
      // A failed accept is ignored and the loop polls again.
      int c = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
      if (c >= 0) serve(c);
    }
  }
};

// The thread starts last, so run() sees a complete State. chain[0] becomes the leaf and the rest
// are sent as chain certificates. The SSL_CTX calls take their own references, so each X509 is
// freed here. The key is read first but checked after the chain, so a bad certificate aborts
// first.
VsTlsServer::VsTlsServer(Options options) : state_(new State) {
  state_->options = std::move(options);
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  state_->ctx = ctx;
  BIO* bio = BIO_new_mem_buf(state_->options.keyPem.data(), static_cast<int>(state_->options.keyPem.size()));
  EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  const auto& chain = state_->options.chain;
  for (size_t i = 0; i < chain.size(); ++i) {
    const unsigned char* der = reinterpret_cast<const unsigned char*>(chain[i].data());
    X509* x = d2i_X509(nullptr, &der, static_cast<long>(chain[i].size()));
    if (x == nullptr) tlsDie("certificate");
    if (i == 0)
      SSL_CTX_use_certificate(ctx, x);
    else
      SSL_CTX_add1_chain_cert(ctx, x);
    X509_free(x);
  }
  // SSL_CTX_use_PrivateKey also fails when the key does not match the leaf certificate.
  if (key == nullptr || SSL_CTX_use_PrivateKey(ctx, key) != 1) tlsDie("key");
  EVP_PKEY_free(key);
  if (state_->options.tls12Only) {
    // The maximum version keeps TLS 1.3 suites out, so the one TLS 1.2 cipher set here is what the
    // log shows.
    SSL_CTX_set_max_proto_version(ctx, TLS1_2_VERSION);
    SSL_CTX_set_cipher_list(ctx, "ECDHE-RSA-AES128-GCM-SHA256");
  }
  state_->listenFd = vsLoop_listen(16, &port_);
  if (::pipe(state_->stop) != 0) tlsDie("pipe");
  state_->thread = std::thread([this] { state_->run(); });
}

VsTlsServer::~VsTlsServer() {
  // The thread is ended through the stop pipe before the listening socket and the context it uses
  // are released.
  vsLoop_stopThread(state_->stop, &state_->thread);
  ::close(state_->listenFd);
  SSL_CTX_free(state_->ctx);
  delete state_;
}

std::vector<std::string> VsTlsServer::log() const {
  // Returns a copy made under the lock, so callers can read it while the thread appends.
  std::lock_guard<std::mutex> guard(state_->lock);
  return state_->log;
}
