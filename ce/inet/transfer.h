// One HTTP exchange of a request handle over libcurl, run by a thread of
// its own (ce/inet/wininet.h tells the behaviour the calls see).
//
// The thread drives one curl easy handle in a multi handle of its own and
// waits in curl_multi_poll, which the calling threads wake: to cancel, to
// resume a body paused because the reader's buffer is full, or to hand over
// upload data. All state below sits under the transfer's lock; the calling
// threads wait on its condition.
//
//   block   header lines of the response being received ─► final block
//           (the final block and any trailers after it: at most 64 KiB)
//   body    bytes received, not yet read (≤ 1 MiB, then the transfer pauses)
//   upload  bytes written by the caller, not yet taken by curl
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct VsTransferSetup {
  std::string url;
  std::string verb;
  std::vector<std::string> headerLines;  // "Name: value"
  std::string agent;
  bool follow = false;      // GET and HEAD sent by HttpSendRequestW
  bool streamBody = false;  // HttpSendRequestExW: the body comes through write
  int64_t contentLength = -1;
  std::string body;   // the optional data of HttpSendRequestW
  std::string proxy;  // "host:port", or empty for none
  uint32_t connectMs = 60000;
  uint32_t receiveMs = 60000;
  uint32_t sendMs = 60000;
};

class VsTransfer {
 public:
  explicit VsTransfer(VsTransferSetup setup);
  ~VsTransfer();
  VsTransfer(const VsTransfer&) = delete;
  VsTransfer& operator=(const VsTransfer&) = delete;

  // Each returns 0 or the wininet error; the waits end on cancel.
  uint32_t start();
  // Waits for the final response's header block.
  uint32_t waitHeaders();
  // Hands upload bytes over and waits until curl took them.
  uint32_t write(const void* data, uint32_t length);
  // Ends the upload, then waits for the headers.
  uint32_t endUpload();
  // Waits for body bytes or the end; *got 0 at the end of the body.
  uint32_t read(void* buffer, uint32_t length, uint32_t* got);
  // Takes length bytes, or what remains once the body has ended (or 1 MiB,
  // as much as is ever buffered): true with *error 0 or the error that
  // ended the body when nothing remains. Without wait, false and nothing
  // taken while those bytes are not all there.
  bool take(void* buffer, uint32_t length, bool wait, uint32_t* got, uint32_t* error);
  // Waits until the connection is up or the exchange has gone past it;
  // true when it came up.
  bool waitConnected();
  // Waits for body bytes or the end; their count.
  uint32_t available(uint32_t* count);
  // Body bytes received and unread, without waiting.
  uint32_t buffered();
  std::string headers();
  // The server's certificate chain (DER, leaf first) of an https exchange.
  std::vector<std::string> chain();
  // The TLS session of an https exchange: its 28-byte SSLCONNECTIONINFO and
  // the suite's standard name; false before the response or for http.
  bool session(std::string* info, std::string* suite);
  void cancel();

 private:
  void run();
  void wakeLocked();
  // Keeps the TLS session's description; with the lock held, on the
  // transfer's thread.
  void captureSession();
  uint32_t errorLocked() const;
  // Takes n of the ready body bytes; asks for more when the buffer has
  // drained below half while curl is paused.
  void takeLocked(void* buffer, size_t n);

  friend struct VsTransferCallbacks;

  VsTransferSetup setup_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::thread thread_;
  void* multi_ = nullptr;
  void* easy_ = nullptr;

  bool started_ = false;
  bool connected_ = false;  // curl is about to send the request
  bool cancelled_ = false;
  bool done_ = false;  // the thread has finished the exchange
  uint32_t error_ = 0;
  bool resumeWanted_ = false;
  bool paused_ = false;

  std::string block_;
  int status_ = 0;
  bool redirectPending_ = false;
  bool final_ = false;
  std::string finalHeaders_;
  size_t trailerBytes_ = 0;  // trailer lines after the final block
  bool headerTooLarge_ = false;
  int hops_ = 0;

  std::string body_;
  size_t bodyRead_ = 0;

  std::string upload_;
  bool uploadEnded_ = false;
  int64_t uploaded_ = 0;

  std::vector<std::string> chain_;
  std::string sessionInfo_;
  std::string suiteName_;
  long verifyError_ = 0;
  uint64_t lastActivity_ = 0;
};
