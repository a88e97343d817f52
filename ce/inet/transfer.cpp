// One HTTP exchange over libcurl on a thread of its own (see transfer.h).
#include "ce/inet/transfer.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "ce/crypt/wincrypt.h"
#include "ce/inet/wininet.h"
#include "ce/net/socket_core.h"
#include "ce/net/tls_session.h"

namespace {

// Once 1 MiB of unread body is buffered, the write callback pauses curl. Taking bytes resumes it
// only after the unread part falls below half of that, 512 KiB, so curl is not paused and resumed
// on every chunk.
constexpr size_t kMaxBuffered = size_t{1} << 20;
// Limit for one header block, including a chunked body's trailers. A 70 KiB header line is over
// it.
constexpr size_t kMaxHeaderBlock = size_t{64} << 10;
// At most 10 redirects are followed. After that, a redirect's own block becomes the final
// response.
constexpr int kMaxHops = 10;
// Longest single poll in run(), so the idle clock and cancellation are checked again at least this
// often.
constexpr int kIdlePollMs = 1000;

// Uses the steady clock, so changes to the wall clock cannot trigger or delay an idle time-out.
uint64_t nowMs() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

// An ASCII case-insensitive prefix test. Casting to unsigned char keeps std::tolower defined for
// bytes above 0x7F.
bool startsWithNoCase(const std::string& text, const char* prefix) {
  size_t n = std::strlen(prefix);
  if (text.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) !=
        std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

// The value of a header of a block, or empty.
std::string headerValue(const std::string& block, const char* name) {
  // Starts after the first CRLF, which skips the status line. A line matches only if its colon
  // sits exactly at the name's length, so "Location-X: a" never matches "Location". Spaces and
  // tabs before the value are trimmed. The loop stops once begin reaches the block's final CRLF.
  size_t begin = block.find("\r\n");
  while (begin != std::string::npos && begin + 2 < block.size()) {
    begin += 2;
    size_t end = block.find("\r\n", begin);
    if (end == std::string::npos) end = block.size();
    std::string line = block.substr(begin, end - begin);
    size_t colon = line.find(':');
    if (colon != std::string::npos && colon == std::strlen(name) && startsWithNoCase(line, name)) {
      size_t value = line.find_first_not_of(" \t", colon + 1);
      return value == std::string::npos ? "" : line.substr(value);
    }
    begin = end;
  }
  return "";
}

bool isRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// One OpenSSL ex-data slot, allocated on first use through a function-local static. It lets the
// verify callback find its VsTransfer from an SSL_CTX.
int verifyIndex() {
  static int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return index;
}

}  // namespace

// Static callbacks that curl and OpenSSL call on the transfer thread. Each recovers its VsTransfer
// from a user pointer, and those that touch its fields do so under lock_, the same lock the
// caller-side methods wait on.
struct VsTransferCallbacks {
  // Called once per header line. Returning anything other than length, here 0, makes curl abort
  // the transfer.
  static size_t header(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<VsTransfer*>(user);
    size_t length = size * count;
    // The block keeps each line with a CRLF ending, whatever ending the
    // server gave it (curl also takes a bare LF).
    std::string line(data, length);
    if (!line.empty() && line.back() == '\n') {
      line.pop_back();
      if (!line.empty() && line.back() == '\r') line.pop_back();
      line += "\r\n";
    }
    std::lock_guard<std::mutex> guard(t->lock_);
    if (t->cancelled_) return 0;
    if (t->final_) {
      // Trailers of a chunked body: not kept here, but curl keeps them, so
      // they count against the cap of the header block they follow.
      t->trailerBytes_ += length;
      if (t->finalHeaders_.size() + t->trailerBytes_ > kMaxHeaderBlock) {
        t->headerTooLarge_ = true;
        return 0;
      }
      return length;
    }
    t->lastActivity_ = nowMs();
    // A status line starts a new block, replacing an interim or redirect block. The status is
    // parsed from the text after the first space: "HTTP/1.1 302 Found" gives 302, and a line with
    // no space gives 0.
    if (line.compare(0, 5, "HTTP/") == 0) {
      // By the time a status line arrives, any TLS handshake is finished, so the session details
      // can be captured.
      t->captureSession();
      t->block_ = line;
      size_t space = line.find(' ');
      t->status_ = space == std::string::npos ? 0 : std::atoi(line.c_str() + space + 1);
    } else {
      t->block_ += line;
    }
    // The cap is checked on every line, so one oversized line is enough to trigger it.
    if (t->block_.size() > kMaxHeaderBlock) {
      t->headerTooLarge_ = true;
      return 0;
    }
    // Only the blank line ends a block. A 1xx block is then left alone, to be replaced by the next
    // status line.
    if (line != "\r\n") return length;
    if (t->status_ >= 100 && t->status_ < 200) return length;
    // A redirect is followed only if following is on, the status is in the list, hops remain, and
    // Location is non-empty. It must also not switch scheme: from https a Location starting
    // "http:" is not followed, and from http one starting "https:" is not. In those cases the
    // redirect block itself becomes final. A relative Location is followed.
    if (t->setup_.follow && isRedirect(t->status_) && t->hops_ < kMaxHops) {
      std::string location = headerValue(t->block_, "Location");
      bool https = startsWithNoCase(t->setup_.url, "https:");
      bool otherScheme = startsWithNoCase(location, https ? "http:" : "https:");
      if (!location.empty() && !otherScheme) {
        // final_ stays false, so waiters keep waiting. run() issues the next request once curl
        // reports this exchange done.
        t->redirectPending_ = true;
        return length;
      }
    }
    // Publishing finalHeaders_ and notifying wakes waitHeaders(). Later blocks are only trailers.
    t->final_ = true;
    t->finalHeaders_ = t->block_;
    t->changed_.notify_all();
    return length;
  }

  static size_t write(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<VsTransfer*>(user);
    size_t length = size * count;
    std::lock_guard<std::mutex> guard(t->lock_);
    if (t->cancelled_) return 0;
    if (!t->final_) return length;  // the body of a redirect that is followed
    // Once the reader has taken every byte, the buffer is reset so it does not keep growing.
    if (t->bodyRead_ == t->body_.size()) {
      t->body_.clear();
      t->bodyRead_ = 0;
    }
    // Checked before appending, so the buffer can pass 1 MiB by one chunk. By curl's rules, data
    // refused with a pause is delivered again on resume.
    if (t->body_.size() - t->bodyRead_ >= kMaxBuffered) {
      t->paused_ = true;
      return CURL_WRITEFUNC_PAUSE;
    }
    t->body_.append(data, length);
    t->lastActivity_ = nowMs();
    t->changed_.notify_all();
    return length;
  }

  // Supplies upload bytes. With nothing queued and the upload not ended, it pauses until write()
  // or endUpload() asks run() to resume. Once the upload is ended, returning 0 ends the body.
  // Draining upload_ wakes write(), which waits for it to empty.
  static size_t read(char* buffer, size_t size, size_t count, void* user) {
    auto* t = static_cast<VsTransfer*>(user);
    std::lock_guard<std::mutex> guard(t->lock_);
    if (t->cancelled_) return CURL_READFUNC_ABORT;
    if (t->upload_.empty()) {
      if (t->uploadEnded_) return 0;
      t->paused_ = true;
      return CURL_READFUNC_PAUSE;
    }
    size_t n = std::min(size * count, t->upload_.size());
    std::memcpy(buffer, t->upload_.data(), n);
    t->upload_.erase(0, n);
    t->lastActivity_ = nowMs();
    t->changed_.notify_all();
    return n;
  }

  // A non-zero return makes curl abort, so a cancel takes effect even while no data is flowing.
  static int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<VsTransfer*>(user);
    std::lock_guard<std::mutex> guard(t->lock_);
    return t->cancelled_ ? 1 : 0;
  }

  // Called once the connection is up, just before the request goes out.
  static int connected(void* user, char*, char*, int, int) {
    auto* t = static_cast<VsTransfer*>(user);
    std::lock_guard<std::mutex> guard(t->lock_);
    // Wakes waitConnected().
    t->connected_ = true;
    t->changed_.notify_all();
    return CURL_PREREQFUNC_OK;
  }

  // OpenSSL calls this for each certificate it checks. It finds the SSL from the store context and
  // the VsTransfer from that SSL's SSL_CTX. It copies the presented chain as DER once, for
  // chain(), and keeps only the first error. It returns ok unchanged, so OpenSSL's verdict stands.
  static int verify(int ok, X509_STORE_CTX* store) {
    auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    auto* t = static_cast<VsTransfer*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), verifyIndex()));
    if (t == nullptr) return ok;
    std::lock_guard<std::mutex> guard(t->lock_);
    if (t->chain_.empty()) {
      STACK_OF(X509)* presented = X509_STORE_CTX_get0_untrusted(store);
      for (int i = 0; presented != nullptr && i < sk_X509_num(presented); ++i) {
        unsigned char* der = nullptr;
        int n = i2d_X509(sk_X509_value(presented, i), &der);
        if (n > 0) t->chain_.emplace_back(reinterpret_cast<char*>(der), static_cast<size_t>(n));
        // i2d_X509 allocated der, so it is freed here even when the encoding failed.
        OPENSSL_free(der);
      }
    }
    if (!ok && t->verifyError_ == 0) t->verifyError_ = X509_STORE_CTX_get_error(store);
    return ok;
  }

  // Trust the device's Root store alone.
  static CURLcode sslContext(CURL*, void* context, void* user) {
    auto* ctx = static_cast<SSL_CTX*>(context);
    // Together with the null CA file and path set in configure, this leaves the device Root store
    // as the only source of trust anchors.
    vsCertStore_addRootsTo(SSL_CTX_get_cert_store(ctx));
    SSL_CTX_set_ex_data(ctx, verifyIndex(), user);
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, verify);
    return CURLE_OK;
  }
};

VsTransfer::VsTransfer(VsTransferSetup setup) : setup_(std::move(setup)) {}

// Cancels and joins the thread before freeing the curl handles, because run() uses them until it
// returns.
VsTransfer::~VsTransfer() {
  cancel();
  if (thread_.joinable()) thread_.join();
  if (easy_ != nullptr) curl_easy_cleanup(static_cast<CURL*>(easy_));
  if (multi_ != nullptr) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

namespace {

void configure(CURL* easy, const VsTransferSetup& s, VsTransfer* t, curl_slist* headers) {
  curl_easy_setopt(easy, CURLOPT_URL, s.url.c_str());
  // Fixed to HTTP/1.1, over http and https only, matching the schemes InternetCrackUrlW accepts.
  // NOSIGNAL keeps curl from using signals, which are unsuitable on worker threads.
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // The list is owned by run(), which frees it only after the handle has left the multi handle.
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, s.agent.c_str());
  // An empty s.proxy makes curl use no proxy at all, even when an http_proxy-style variable is
  // set.
  curl_easy_setopt(easy, CURLOPT_PROXY, s.proxy.c_str());
  // A tunnel's "200 Connection established" is the proxy's, never the
  // response: without this it would end the wait for the final headers
  // before the origin's certificate was checked.
  curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(vsnet::capped(s.connectMs)));
  // Every exchange gets a new connection. The body is passed on still content-encoded, but with
  // chunked framing removed.
  curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
  curl_easy_setopt(easy, CURLOPT_HTTP_TRANSFER_DECODING, 1L);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, VsTransferCallbacks::header);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, t);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, VsTransferCallbacks::write);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, t);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, VsTransferCallbacks::progress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, t);
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, VsTransferCallbacks::connected);
  curl_easy_setopt(easy, CURLOPT_PREREQDATA, t);
  // Null CA file and path, so curl loads no default bundle.
  curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr);
  curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, VsTransferCallbacks::sslContext);
  curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, t);
  // HEAD sends no body and GET is a plain GET. Any other verb is sent as a POST, renamed through
  // CUSTOMREQUEST when it is not POST itself. A streamed body with a negative contentLength has no
  // declared size, and curl sends it chunked.
  if (s.verb == "HEAD") {
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else if (s.verb == "GET") {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  } else {
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    if (s.verb != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, s.verb.c_str());
    if (s.streamBody) {
      curl_easy_setopt(easy, CURLOPT_READFUNCTION, VsTransferCallbacks::read);
      curl_easy_setopt(easy, CURLOPT_READDATA, t);
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(s.contentLength));
    } else {
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(s.body.size()));
      // The size is set before COPYPOSTFIELDS so curl copies exactly that many bytes, embedded
      // NULs included.
      curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, s.body.c_str());
    }
  }
}

}  // namespace

uint32_t VsTransfer::start() {
  // curl_global_init runs once, and a failure is remembered for every later start().
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!initialised) return ERROR_INTERNET_INTERNAL_ERROR;
  multi_ = curl_multi_init();
  easy_ = curl_easy_init();
  if (multi_ == nullptr || easy_ == nullptr) return ERROR_INTERNET_INTERNAL_ERROR;
  {
    // The idle clock starts before the thread does, so the first time-out check measures from
    // start().
    std::lock_guard<std::mutex> guard(lock_);
    started_ = true;
    lastActivity_ = nowMs();
  }
  thread_ = std::thread([this] { run(); });
  return 0;
}

void VsTransfer::run() {
  auto* multi = static_cast<CURLM*>(multi_);
  auto* easy = static_cast<CURL*>(easy_);
  // An empty "Name:" entry removes curl's own header of that name, which is why only Host and
  // User-Agent go out by default.
  curl_slist* headers = curl_slist_append(nullptr, "Accept:");
  headers = curl_slist_append(headers, "Expect:");
  for (const std::string& line : setup_.headerLines) {
    // curl sends "Name;" as a header with an empty value.
    size_t colon = line.find(':');
    // "X-A:" or "X-A:  " becomes "X-A;" so the header is sent with an empty value rather than
    // removed.
    bool empty = colon != std::string::npos && line.find_first_not_of(" \t", colon + 1) == std::string::npos;
    headers = curl_slist_append(headers, empty ? (line.substr(0, colon) + ";").c_str() : line.c_str());
  }
  configure(easy, setup_, this, headers);
  curl_multi_add_handle(multi, easy);
  CURLcode code = CURLE_OK;
  for (;;) {
    bool resume;
    {
      // The resume request is taken under the lock, but curl_easy_pause is called outside it:
      // unpausing can call the callbacks at once, and they lock lock_, which is not recursive.
      std::lock_guard<std::mutex> guard(lock_);
      if (cancelled_) break;
      resume = resumeWanted_;
      resumeWanted_ = false;
      if (resume) paused_ = false;
    }
    if (resume) curl_easy_pause(easy, CURLPAUSE_CONT);
    int running = 0;
    curl_multi_perform(multi, &running);
    bool finished = false;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
      if (message->msg == CURLMSG_DONE) {
        finished = true;
        code = message->data.result;
      }
    }
    if (finished) {
      std::unique_lock<std::mutex> guard(lock_);
      // CURLINFO_REDIRECT_URL gives the resolved target. The lock is released before touching
      // curl, whose callbacks take it. A 303 is re-sent as a GET.
      if (code == CURLE_OK && redirectPending_ && !final_) {
        char* next = nullptr;
        curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &next);
        if (next != nullptr) {
          ++hops_;
          redirectPending_ = false;
          block_.clear();
          std::string url = next;
          guard.unlock();
          curl_multi_remove_handle(multi, easy);
          curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
          if (status_ == 303) curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
          curl_multi_add_handle(multi, easy);
          continue;
        }
      }
      break;
    }
    // Before the final headers the idle limit is the larger of the receive and connect times;
    // after them it is the receive time alone. While paused, the clock is reset instead, so a slow
    // reader never times out. For example, with a limit of 300 and 120 idle, the poll waits 180.
    int waitMs = kIdlePollMs;
    {
      std::lock_guard<std::mutex> guard(lock_);
      if (!paused_) {
        uint64_t limit =
            vsnet::capped(final_ ? setup_.receiveMs : std::max(setup_.receiveMs, setup_.connectMs));
        uint64_t idle = nowMs() - lastActivity_;
        if (idle >= limit) {
          // error_ is set before cancelled_, so errorLocked() reports the time-out rather than a
          // cancel.
          error_ = ERROR_INTERNET_TIMEOUT;
          cancelled_ = true;
          break;
        }
        waitMs = static_cast<int>(std::min<uint64_t>(limit - idle, kIdlePollMs));
      } else {
        lastActivity_ = nowMs();
      }
    }
    curl_multi_poll(multi, nullptr, 0, waitMs, nullptr);
  }
  // The OS errno is read before the handle is removed, so a reset peer can be told apart from
  // other receive errors.
  long osErrno = 0;
  curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &osErrno);
  curl_multi_remove_handle(multi, easy);
  curl_slist_free_all(headers);
  std::lock_guard<std::mutex> guard(lock_);
  // An error recorded earlier, such as the time-out, wins. After it come cancellation, then an
  // oversized header block, then curl's result code.
  if (error_ == 0) {
    if (cancelled_) {
      error_ = ERROR_INTERNET_OPERATION_CANCELLED;
    } else if (headerTooLarge_) {
      error_ = ERROR_HTTP_INVALID_SERVER_RESPONSE;
    } else {
      switch (code) {
        case CURLE_OK:
          break;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
          error_ = ERROR_INTERNET_NAME_NOT_RESOLVED;
          break;
        case CURLE_COULDNT_CONNECT:
          error_ = ERROR_INTERNET_CANNOT_CONNECT;
          break;
        case CURLE_OPERATION_TIMEDOUT:
          error_ = ERROR_INTERNET_TIMEOUT;
          break;
        case CURLE_PARTIAL_FILE:
          error_ = ERROR_INTERNET_CONNECTION_RESET;
          break;
        case CURLE_RECV_ERROR:
          error_ =
              osErrno == ECONNRESET ? ERROR_INTERNET_CONNECTION_RESET : ERROR_HTTP_INVALID_SERVER_RESPONSE;
          break;
        case CURLE_SEND_ERROR:
          error_ = ERROR_INTERNET_CONNECTION_ABORTED;
          break;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
          // verifyError_ comes from the verify callback. When it is 0, a failed peer verification
          // maps to a name error and any other TLS failure to a general certificate error. Issuer
          // errors map to ERROR_INTERNET_INVALID_CA.
          switch (verifyError_) {
            case 0:
              error_ = code == CURLE_PEER_FAILED_VERIFICATION ? ERROR_INTERNET_SEC_CERT_CN_INVALID
                                                              : ERROR_INTERNET_SEC_INVALID_CERT;
              break;
            case X509_V_ERR_CERT_HAS_EXPIRED:
            case X509_V_ERR_CERT_NOT_YET_VALID:
              error_ = ERROR_INTERNET_SEC_CERT_DATE_INVALID;
              break;
            case X509_V_ERR_HOSTNAME_MISMATCH:
            case X509_V_ERR_IP_ADDRESS_MISMATCH:
              error_ = ERROR_INTERNET_SEC_CERT_CN_INVALID;
              break;
            case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
            case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
            case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
            case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
            case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
            case X509_V_ERR_CERT_UNTRUSTED:
              error_ = ERROR_INTERNET_INVALID_CA;
              break;
            default:
              error_ = ERROR_INTERNET_SEC_INVALID_CERT;
              break;
          }
          break;
        case CURLE_GOT_NOTHING:
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_BAD_CONTENT_ENCODING:
        default:
          error_ = ERROR_HTTP_INVALID_SERVER_RESPONSE;
          break;
      }
    }
  }
  // A run that ended cleanly without final headers, such as a redirect with no URL to follow, is
  // still an error.
  if (error_ == 0 && !final_) error_ = ERROR_HTTP_INVALID_SERVER_RESPONSE;
  // done_ is set last, under the lock, after error_ is final, so every waiter that wakes on it
  // sees the final result.
  done_ = true;
  changed_.notify_all();
}

// The caller holds lock_. The wakeup breaks run()'s poll early, and is skipped once done_ is set
// because run() has finished with the multi handle.
void VsTransfer::wakeLocked() {
  if (multi_ != nullptr && !done_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

// Does nothing after the transfer is done, so a finished transfer keeps its own result.
void VsTransfer::cancel() {
  std::lock_guard<std::mutex> guard(lock_);
  if (done_) return;
  cancelled_ = true;
  wakeLocked();
  changed_.notify_all();
}

uint32_t VsTransfer::errorLocked() const { return error_ != 0 ? error_ : ERROR_INTERNET_OPERATION_CANCELLED; }

// Returns 0 once the final headers exist, even if the body fails later. A cancel before the
// transfer is done gives ERROR_INTERNET_OPERATION_CANCELLED.
uint32_t VsTransfer::waitHeaders() {
  std::unique_lock<std::mutex> guard(lock_);
  changed_.wait(guard, [this] { return final_ || done_ || cancelled_; });
  if (final_) return 0;
  if (!done_) return ERROR_INTERNET_OPERATION_CANCELLED;
  return errorLocked();
}

// An overflowing write is refused before anything is queued, so it counts nothing. Otherwise the
// call blocks until the read callback has drained upload_, or the transfer ends.
uint32_t VsTransfer::write(const void* data, uint32_t length) {
  std::unique_lock<std::mutex> guard(lock_);
  if (setup_.contentLength >= 0 && uploaded_ + length > setup_.contentLength) return ERROR_INVALID_PARAMETER;
  if (done_ || cancelled_) return errorLocked();
  upload_.append(static_cast<const char*>(data), length);
  uploaded_ += length;
  resumeWanted_ = true;
  wakeLocked();
  changed_.wait(guard, [this] { return upload_.empty() || done_ || cancelled_; });
  if (!upload_.empty()) return errorLocked();
  return 0;
}

// The declared length must be met exactly. Marking the upload ended lets the read callback return
// 0, and the call then waits for the response headers.
uint32_t VsTransfer::endUpload() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (setup_.contentLength >= 0 && uploaded_ != setup_.contentLength) return ERROR_INVALID_PARAMETER;
    uploadEnded_ = true;
    resumeWanted_ = true;
    wakeLocked();
  }
  return waitHeaders();
}

// Blocks until body bytes, the end, or a cancel. With nothing left and the transfer done, it
// returns error_, which is 0 for a normal end.
uint32_t VsTransfer::read(void* buffer, uint32_t length, uint32_t* got) {
  std::unique_lock<std::mutex> guard(lock_);
  *got = 0;
  changed_.wait(guard, [this] { return body_.size() > bodyRead_ || done_ || cancelled_; });
  size_t ready = body_.size() - bodyRead_;
  if (ready == 0) {
    if (cancelled_ && !done_) return ERROR_INTERNET_OPERATION_CANCELLED;
    return error_;
  }
  size_t n = std::min<size_t>(ready, length);
  takeLocked(buffer, n);
  *got = static_cast<uint32_t>(n);
  return 0;
}

// Called with lock_ held. Resumes a paused transfer once unread bytes drop below kMaxBuffered / 2.
void VsTransfer::takeLocked(void* buffer, size_t n) {
  std::memcpy(buffer, body_.data() + bodyRead_, n);
  bodyRead_ += n;
  if (paused_ && body_.size() - bodyRead_ < kMaxBuffered / 2) {
    resumeWanted_ = true;
    wakeLocked();
  }
}

// Waits for min(length, 1 MiB) bytes, because the buffer pauses at about 1 MiB and a larger wait
// could never be met. It may return fewer bytes if the transfer ends. With wait false and not
// enough ready, it returns false and takes nothing.
bool VsTransfer::take(void* buffer, uint32_t length, bool wait, uint32_t* got, uint32_t* error) {
  std::unique_lock<std::mutex> guard(lock_);
  const size_t want = std::min<size_t>(length, kMaxBuffered);
  auto ready = [&] { return body_.size() - bodyRead_ >= want || done_ || cancelled_; };
  *got = 0;
  *error = 0;
  if (!wait && !ready()) return false;
  changed_.wait(guard, ready);
  // A cancelled exchange gives no more bytes, even those it had received.
  const size_t n = cancelled_ ? 0 : std::min(body_.size() - bodyRead_, want);
  if (n == 0) {
    *error = cancelled_ ? errorLocked() : error_;
    return true;
  }
  takeLocked(buffer, n);
  *got = static_cast<uint32_t>(n);
  return true;
}

// Returns false when the final headers, the end or a cancel come without the connection callback
// having run.
bool VsTransfer::waitConnected() {
  std::unique_lock<std::mutex> guard(lock_);
  changed_.wait(guard, [this] { return connected_ || final_ || done_ || cancelled_; });
  return connected_;
}

// Waits the same way read() does, but only counts bytes. A count of 0 pairs with the end's error,
// or with a cancel.
uint32_t VsTransfer::available(uint32_t* count) {
  std::unique_lock<std::mutex> guard(lock_);
  changed_.wait(guard, [this] { return body_.size() > bodyRead_ || done_ || cancelled_; });
  *count = static_cast<uint32_t>(body_.size() - bodyRead_);
  if (*count == 0 && cancelled_ && !done_) return ERROR_INTERNET_OPERATION_CANCELLED;
  return *count == 0 ? error_ : 0;
}

// Does not wait, and gives 0 when every received byte has been taken.
uint32_t VsTransfer::buffered() {
  std::lock_guard<std::mutex> guard(lock_);
  return static_cast<uint32_t>(body_.size() - bodyRead_);
}

std::string VsTransfer::headers() {
  std::lock_guard<std::mutex> guard(lock_);
  return finalHeaders_;
}

// Called from the header callback with lock_ held, and fills the session details at most once. It
// reads only from the OpenSSL backend, taking the fixed-size info block and the cipher name.
void VsTransfer::captureSession() {
  if (!sessionInfo_.empty()) return;
  curl_tlssessioninfo* tls = nullptr;
  if (curl_easy_getinfo(static_cast<CURL*>(easy_), CURLINFO_TLS_SSL_PTR, &tls) != CURLE_OK ||
      tls == nullptr || tls->backend != CURLSSLBACKEND_OPENSSL || tls->internals == nullptr)
    return;
  char info[28];
  if (!vsnet::tls::connectionInfoOf(tls->internals, info)) return;
  sessionInfo_.assign(info, sizeof info);
  suiteName_ = vsnet::tls::cipherNameOf(tls->internals);
}

// Returns false until a TLS session has been captured, which is always the case for plain http.
bool VsTransfer::session(std::string* info, std::string* suite) {
  std::lock_guard<std::mutex> guard(lock_);
  if (sessionInfo_.empty()) return false;
  *info = sessionInfo_;
  *suite = suiteName_;
  return true;
}

std::vector<std::string> VsTransfer::chain() {
  std::lock_guard<std::mutex> guard(lock_);
  return chain_;
}
