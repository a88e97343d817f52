// The network downloader against the loopback HTTP server of the network
// tests (netserver.py, serving a directory of this test's files) and, for
// responses that server has no route for, an in-process raw-route server:
// blocks, progress, cancellation, statuses, limits and failed allocations.
#include "port/host/net_downloader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ce/base/codepage.h"
#include "ce/base/lasterror.h"
#include "ce/testing/childrunner.h"
#include "ce/testing/httpserver.h"
#include "storage/bytebuf.h"

namespace {

// Byte i is i * 7 mod 251, so byte 40 is 280 - 251 = 29. Each byte depends only on its index, so
// the first n bytes of any longer pattern equal pattern(n). That lets a partial body be checked
// against pattern(bytes).
std::string pattern(size_t n) {
  std::string bytes(n, '\0');
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(i * 7 % 251);
  return bytes;
}

// A buffer sink that also logs what it was given.
class LoggingSink : public NetBufferSink {
 public:
  // The limit goes to the base sink. The cases below use 9999 to sit one byte under the
  // 10,000-byte files.
  LoggingSink(cByteBuf* target, uint32_t limit) : NetBufferSink(target, 4096, limit) {}
  int Begin(uint32_t length, const std::u16string& type) override {
    // The announced length and type are recorded before the base sees them, so they are kept even
    // if the base refuses.
    begun = true;
    this->length = length;
    this->type = type;
    return NetBufferSink::Begin(length, type);
  }
  // Logs the writes the buffer took.
  int Write(const uint8_t* bytes, uint32_t n) override {
    // Only writes the base accepted (result 0) are logged. A write refused for the limit or for
    // memory therefore adds nothing to the byte totals the tests sum.
    const int result = NetBufferSink::Write(bytes, n);
    if (result == 0) writes.push_back(n);
    return result;
  }
  void End() override {
    // The stalled-read test expects this to stay false, so a cancelled download must not reach
    // End.
    ended = true;
    NetBufferSink::End();
  }
  bool begun = false;
  bool ended = false;
  uint32_t length = 0;
  std::u16string type;
  std::vector<uint32_t> writes;
};

// Keeps every (received, length) report in call order, so the test can compare the whole sequence.
class ProgressLog : public NetStatusListener {
 public:
  void OnProgress(uint32_t received, uint32_t length) override { progress.emplace_back(received, length); }
  std::vector<std::pair<uint32_t, uint32_t>> progress;
};

// Answers yes to every question. The download then ends with ERROR_CANCELLED before any block
// reaches the sink.
class CancelAlways : public NetCancelQuery {
 public:
  int ShouldCancel() override { return 1; }
};

// One netserver.py for the whole program, serving a directory with the
// files "ten" (10,000 bytes) and "held" (20,000 bytes).
class Server {
 public:
  static Server& get() {
    // This function-local static spawns the server on first use only, and every test shares it.
    static Server server;
    return server;
  }
  // The base keeps no trailing slash, so paths passed here start with "/".
  std::u16string url(const std::string& path) const { return vsCeCodepage_utf16(base_ + path); }

 private:
  // Writes both pattern files into a fresh temporary directory, starts netserver.py on it and
  // takes the first line it prints as the base URL. Any failure aborts the program, because no
  // test could run without the server.
  Server() {
    char pattern_[] = "/tmp/vs_downloader_XXXXXX";
    dir_ = mkdtemp(pattern_);
    std::ofstream(dir_ + "/ten", std::ios::binary) << pattern(10000);
    std::ofstream(dir_ + "/held", std::ios::binary) << pattern(20000);
    if (!vsCeTest_spawn({"/usr/bin/python3", VS_NETSERVER, "http", "0", dir_}, &child_) ||
        !vsCeTest_readLine(&child_, &base_))
      std::abort();
    // Without this, url("/files/ten") would produce a double slash.
    base_.pop_back();  // the trailing "/"
  }
  std::string dir_;
  std::string base_;
  CeChild child_;
};

struct Outcome {
  DWORD result;
  std::vector<uint32_t> writes;
  std::string body;
  bool begun;
};

// Each call uses a fresh buffer, sink and downloader with 4096-byte blocks. Only what the sink
// accepted, the bytes left in the buffer and whether Begin ran are copied out.
Outcome fetch(const std::u16string& url, uint32_t limit, NetCancelQuery& cancel = NetCancelQuery::Never()) {
  cByteBuf buffer;
  LoggingSink sink(&buffer, limit);
  NetDownloader downloader(cancel);
  Outcome out;
  out.result = downloader.Download(url.c_str(), sink, 4096);
  out.writes = sink.writes;
  out.body.assign(reinterpret_cast<const char*>(buffer.data), buffer.size);
  out.begun = sink.begun;
  return out;
}

TEST(NetDownloader, TenThousandBytesInThreeBlocksWithProgress) {
  cByteBuf buffer;
  LoggingSink sink(&buffer, 1 << 20);
  ProgressLog listener;
  NetDownloader downloader(NetCancelQuery::Never(), listener);
  ASSERT_EQ(downloader.Download(Server::get().url("/files/ten").c_str(), sink, 4096), 0u);
  // 10,000 bytes in 4096-byte blocks: 4096 + 4096 + 1808 = 10000.
  EXPECT_EQ(sink.writes, (std::vector<uint32_t>{4096, 4096, 1808}));
  EXPECT_EQ(listener.progress,
            (std::vector<std::pair<uint32_t, uint32_t>>{{4096, 10000}, {8192, 10000}, {10000, 10000}}));
  EXPECT_EQ(sink.length, 10000u);
  EXPECT_EQ(sink.type, u"application/octet-stream");
  EXPECT_TRUE(sink.ended);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data), buffer.size), pattern(10000));
}

TEST(NetDownloader, OutcomesOfResponsesAndLimits) {
  Server& s = Server::get();
  VsHttpServer raw(std::vector<VsHttpServer::Route>{
      // A length that the chunked body does not reach: the read ends
      // normally, short of it.
      {"/short",
       "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nabcd\r\n0\r\n\r\n"},
      {"/nolength", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + pattern(9000)}});
  const std::u16string rawBase = vsCeCodepage_utf16("http://127.0.0.1:" + std::to_string(raw.port()));
  CancelAlways cancel;
  // A fresh fetch runs each row. bytes is the sum of the sink's accepted writes, not the buffer
  // size.
  const struct {
    const char* what;
    std::u16string url;
    uint32_t limit;
    bool cancel;
    DWORD result;
    size_t bytes;  // written to the sink
  } kCases[] = {
      {"chunked without a length", s.url("/chunked/ten"), 1 << 20, false, 0, 10000},
      {"read to the connection's end", rawBase + u"/nolength", 1 << 20, false, 0, 9000},
      {"cancel before the first block", s.url("/files/ten"), 1 << 20, true, ERROR_CANCELLED, 0},
      {"404", s.url("/missing"), 1 << 20, false, 404, 0},
      {"cut short by the server", s.url("/truncated"), 1 << 20, false, ERROR_INTERNET_CONNECTION_RESET, 10},
      {"ends short of its length", rawBase + u"/short", 1 << 20, false, ERROR_INTERNET_CONNECTION_RESET, 4},
      {"known length over the limit", s.url("/files/ten"), 9999, false, ERROR_INVALID_DATA, 0},
      {"chunked growth past the limit", s.url("/chunked/ten"), 9999, false, ERROR_INVALID_DATA, 8192},
      {"no server", u"http://127.0.0.1:1/x", 1 << 20, false, ERROR_INTERNET_CANNOT_CONNECT, 0},
      {"another scheme", u"ftp://127.0.0.1/x", 1 << 20, false, ERROR_INTERNET_UNRECOGNIZED_SCHEME, 0},
  };
  for (const auto& c : kCases) {
    // Only the cancelling rows pass CancelAlways; the others use the default that never cancels.
    const Outcome out = c.cancel ? fetch(c.url, c.limit, cancel) : fetch(c.url, c.limit);
    EXPECT_EQ(out.result, c.result) << c.what;
    size_t written = 0;
    for (uint32_t n : out.writes) written += n;
    EXPECT_EQ(written, c.bytes) << c.what;
    if (c.result == 0) {
      // Thanks to pattern's per-index bytes, a body cut at any length still compares equal to
      // pattern of that length.
      EXPECT_EQ(out.body, pattern(c.bytes)) << c.what;
    }
    if (c.result == 404) {
      // A 404 must not begin the sink at all, not just leave it empty.
      EXPECT_FALSE(out.begun) << c.what;
    }
  }
}

// Fails every allocation but the downloader's 4096-byte read block.
void* failingRealloc(void* block, size_t bytes) {
  // Only requests of exactly 4096 bytes succeed, so any buffer that must grow to hold the body
  // fails.
  return bytes == 4096 ? std::realloc(block, bytes) : nullptr;
}

TEST(NetDownloader, FailedAllocationsAnswerNotEnoughMemory) {
  // Both the known-length path and the chunked path must report the failure.
  const std::u16string urls[] = {Server::get().url("/files/ten"), Server::get().url("/chunked/ten")};
  for (const std::u16string& url : urls) {
    cByteBuf_setRealloc(failingRealloc);
    const Outcome out = fetch(url, 1 << 20);
    // The hook is reset straight after the download, so the rest of the test allocates normally.
    cByteBuf_setRealloc(nullptr);
    EXPECT_EQ(out.result, ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_TRUE(out.body.empty());
  }
}

// Answers 1 from the first question after the first block's own one: only
// the waits of a stalled read ask then.
class CancelWhileStalled : public NetCancelQuery {
 public:
  // Records the constructing thread. Questions from any other thread, or before the first accepted
  // write, just report whether a yes has already been given.
  explicit CancelWhileStalled(const LoggingSink* sink) : sink_(sink), caller_(std::this_thread::get_id()) {}
  int ShouldCancel() override {
    // armed_ is atomic because other threads read it while the caller's thread sets it.
    if (std::this_thread::get_id() != caller_ || sink_->writes.empty()) return armed_ ? 1 : 0;
    // The first question on the caller's thread after a write is the one asked for that block
    // itself, and it gets no.
    if (!afterBlock_) {
      afterBlock_ = true;
      return 0;
    }
    // Every later question counts and gets yes; the test expects exactly one.
    ++asked_;
    armed_ = true;
    return 1;
  }
  int asked_ = 0;

 private:
  const LoggingSink* sink_;
  std::thread::id caller_;
  bool afterBlock_ = false;
  std::atomic<bool> armed_{false};
};

TEST(NetDownloader, CancelDuringAStalledReadEndsAtTheNextSlice) {
  cByteBuf buffer;
  LoggingSink sink(&buffer, 1 << 20);
  CancelWhileStalled cancel(&sink);
  NetDownloader downloader(cancel);
  // The "held" route sends the first 4096-byte block of the 20,000-byte file and then stalls. The
  // cancel during the wait gives ERROR_CANCELLED with one write, and End is never called.
  EXPECT_EQ(downloader.Download(Server::get().url("/held/held").c_str(), sink, 4096), ERROR_CANCELLED);
  EXPECT_EQ(sink.writes, std::vector<uint32_t>{4096});
  EXPECT_EQ(cancel.asked_, 1) << "the wait asks after each slice and ends at the first yes";
  EXPECT_FALSE(sink.ended);
}

TEST(NetDownloader, StatusNames) {
  const struct {
    uint32_t code;
    const char16_t* name;
  } kNames[] = {
      {10, u"RESOLVING_NAME"},
      {11, u"NAME_RESOLVED"},
      {20, u"CONNECTING_TO_SERVER"},
      {21, u"CONNECTED_TO_SERVER"},
      {30, u"SENDING_REQUEST"},
      {31, u"REQUEST_SENT"},
      {40, u"RECEIVING_RESPONSE"},
      {41, u"RESPONSE_RECEIVED"},
      {42, u"CTL_RESPONSE_RECEIVED"},
      {43, u"PREFETCH"},
      {50, u"CLOSING_CONNECTION"},
      {51, u"CONNECTION_CLOSED"},
      {60, u"HANDLE_CREATED"},
      {70, u"HANDLE_CLOSING"},
      {80, u"DETECTING_PROXY"},
      {100, u"REQUEST_COMPLETE"},
      {110, u"REDIRECT"},
      {120, u"INTERMEDIATE_RESPONSE"},
      {140, u"USER_INPUT_REQUIRED"},
      {200, u"STATE_CHANGE"},
      {320, u"COOKIE_SENT"},
      {321, u"COOKIE_RECEIVED"},
      {324, u"PRIVACY_IMPACTED"},
      {325, u"P3P_HEADER"},
      {326, u"P3P_POLICYREF"},
      {327, u"COOKIE_HISTORY"},
  };
  // Keeps the table at 26 rows, so a dropped or added row fails to compile.
  static_assert(std::size(kNames) == 26);
  for (const auto& n : kNames)
    EXPECT_EQ(InternetStatusName(n.code), std::u16string(u"INTERNET_STATUS_") + n.name) << n.code;
  // Unknown codes, from two threads at once: each gets its own text.
  std::u16string other;
  // Two unknown codes are asked from two threads at once, 1000 times each. Each thread must always
  // read back the decimal digits of its own code.
  std::thread second([&] {
    for (int i = 0; i < 1000; ++i) other = InternetStatusName(54321);
  });
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(InternetStatusName(12345), u"12345");
  second.join();
  EXPECT_EQ(other, u"54321");
}

}  // namespace
