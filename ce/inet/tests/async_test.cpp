// The asynchronous side of the Internet library: the status sequence of an
// open, reads that complete at once or through REQUEST_COMPLETE, a close
// that ends a pending read, and bodies read the same as synchronous reads.
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ce/base/codepage.h"
#include "ce/inet/wininet.h"
#include "ce/testing/httpserver.h"
#include "ce/testing/loopserver.h"

namespace {

struct Status {
  DWORD code;
  DWORD_PTR result;  // of HANDLE_CREATED and REQUEST_COMPLETE
  DWORD error;
  DWORD_PTR context;
  std::thread::id thread;
};

// The statuses a session reports, for the test's thread to wait on.
class Recorder {
 public:
  static void callback(HINTERNET, DWORD_PTR context, DWORD code, void* information, DWORD length) {
    Status s{code, 0, 0, context, std::this_thread::get_id()};
    if (code == INTERNET_STATUS_HANDLE_CREATED || code == INTERNET_STATUS_REQUEST_COMPLETE) {
      EXPECT_EQ(length, sizeof(INTERNET_ASYNC_RESULT));
      auto* result = static_cast<INTERNET_ASYNC_RESULT*>(information);
      s.result = result->dwResult;
      s.error = result->dwError;
    }
    Recorder& r = *reinterpret_cast<Recorder*>(context);
    std::lock_guard<std::mutex> guard(r.lock_);
    r.statuses_.push_back(s);
    r.changed_.notify_all();
  }

  DWORD_PTR context() { return reinterpret_cast<DWORD_PTR>(this); }

  // The statuses once `completes` REQUEST_COMPLETEs have come (bounded).
  std::vector<Status> waitCompletes(size_t completes) {
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait_for(guard, std::chrono::seconds(20),
                      [&] { return count(INTERNET_STATUS_REQUEST_COMPLETE) >= completes; });
    return statuses_;
  }

  std::vector<Status> all() {
    std::lock_guard<std::mutex> guard(lock_);
    return statuses_;
  }

 private:
  size_t count(DWORD code) const {
    size_t n = 0;
    for (const Status& s : statuses_) n += s.code == code;
    return n;
  }
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<Status> statuses_;
};

class InetAsync : public ::testing::Test {
 protected:
  void SetUp() override {
    session_ = InternetOpenW(u"VsTest", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, INTERNET_FLAG_ASYNC);
    ASSERT_NE(session_, nullptr);
    ASSERT_EQ(InternetSetStatusCallbackW(session_, Recorder::callback), nullptr);
  }
  void TearDown() override { InternetCloseHandle(session_); }

  static std::u16string url(const VsHttpServer& server, const std::string& path) {
    return vsCeCodepage_utf16("http://127.0.0.1:" + std::to_string(server.port()) + path);
  }

  // Opens the URL asynchronously: the request handle once REQUEST_COMPLETE
  // has come, and the error it gave.
  HINTERNET open(const std::u16string& address, DWORD* error) {
    EXPECT_EQ(
        InternetOpenUrlW(session_, address.c_str(), nullptr, 0, INTERNET_FLAG_RELOAD, recorder_.context()),
        nullptr);
    EXPECT_EQ(GetLastError(), ERROR_IO_PENDING);
    std::vector<Status> s = recorder_.waitCompletes(++completes_);
    EXPECT_FALSE(s.empty());
    *error = s.empty() ? 0 : s.back().error;
    for (auto one = s.rbegin(); one != s.rend(); ++one)
      if (one->code == INTERNET_STATUS_HANDLE_CREATED) return reinterpret_cast<HINTERNET>(one->result);
    return nullptr;
  }

  // One read, at once or through its REQUEST_COMPLETE: the count.
  DWORD read(HINTERNET r, char* buffer, DWORD length) {
    DWORD got = 0;
    if (InternetReadFile(r, buffer, length, &got)) return got;
    EXPECT_EQ(GetLastError(), ERROR_IO_PENDING);
    const Status done = recorder_.waitCompletes(++completes_).back();
    EXPECT_EQ(done.result, DWORD_PTR{TRUE});
    return got;
  }

  // The whole body in reads of `block`, each completed at once or by its
  // REQUEST_COMPLETE; the error that ended it (0 at the normal end).
  std::string readAll(HINTERNET r, DWORD block, DWORD* error) {
    std::string body;
    std::vector<char> buffer(block);
    *error = 0;
    for (;;) {
      DWORD got = 0;
      if (!InternetReadFile(r, buffer.data(), block, &got)) {
        if (GetLastError() != ERROR_IO_PENDING) {
          *error = GetLastError();
          return body;
        }
        const Status done = recorder_.waitCompletes(++completes_).back();
        if (done.result != TRUE) {
          *error = done.error;
          return body;
        }
      }
      if (got == 0) return body;
      EXPECT_TRUE(got == block || body.size() + got == expectedLength_) << "a short read before the end";
      body.append(buffer.data(), got);
    }
  }

  HINTERNET session_ = nullptr;
  Recorder recorder_;
  size_t completes_ = 0;
  size_t expectedLength_ = 0;
};

TEST_F(InetAsync, OpenReportsTheHandleFirstAndRequestCompleteLast) {
  VsHttpServer server(std::vector<VsHttpServer::Route>{
      {"/a", "HTTP/1.1 200 OK\r\nContent-Length: 8\r\nContent-Type: text/x-a\r\n\r\nabcdefgh"}});
  DWORD error = 0;
  HINTERNET r = open(url(server, "/a"), &error);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(error, 0u);
  const std::vector<Status> s = recorder_.all();
  const std::vector<DWORD> golden = {
      INTERNET_STATUS_HANDLE_CREATED,      INTERNET_STATUS_CONNECTING_TO_SERVER,
      INTERNET_STATUS_CONNECTED_TO_SERVER, INTERNET_STATUS_SENDING_REQUEST,
      INTERNET_STATUS_REQUEST_SENT,        INTERNET_STATUS_RECEIVING_RESPONSE,
      INTERNET_STATUS_RESPONSE_RECEIVED,   INTERNET_STATUS_REQUEST_COMPLETE};
  std::vector<DWORD> codes;
  for (const Status& one : s) codes.push_back(one.code);
  EXPECT_EQ(codes, golden);
  EXPECT_EQ(s.back().result, reinterpret_cast<DWORD_PTR>(r)) << "REQUEST_COMPLETE carries the handle too";
  for (const Status& one : s) {
    EXPECT_EQ(one.context, recorder_.context());
    EXPECT_NE(one.thread, std::this_thread::get_id()) << "status " << one.code << " on the caller's thread";
  }
  WCHAR type[32];
  DWORD size = sizeof type;
  ASSERT_TRUE(HttpQueryInfoW(r, HTTP_QUERY_CONTENT_TYPE, type, &size, nullptr));
  EXPECT_EQ(std::u16string(type), u"text/x-a");
  // The eight bytes come in one piece: once the first four are read (at
  // once or through REQUEST_COMPLETE), the other four are there.
  char buffer[8];
  DWORD got = read(r, buffer, 4);
  EXPECT_EQ(std::string(buffer, got), "abcd");
  ASSERT_TRUE(InternetReadFile(r, buffer, 4, &got)) << "the bytes are there: at once";
  EXPECT_EQ(std::string(buffer, got), "efgh");
  EXPECT_EQ(read(r, buffer, sizeof buffer), 0u) << "0 after the end";
  EXPECT_TRUE(InternetCloseHandle(r));
}

// A refused connection: HANDLE_CREATED, CONNECTING_TO_SERVER, then
// REQUEST_COMPLETE with the error, nothing in between. Another scheme fails
// at once, in both kinds of session.
TEST_F(InetAsync, FailuresOfTheOpen) {
  const std::u16string refused =
      vsCeCodepage_utf16("http://127.0.0.1:" + std::to_string(vsLoop_refusedPort()) + "/x");
  DWORD error = 0;
  HINTERNET r = open(refused, &error);
  EXPECT_EQ(error, ERROR_INTERNET_CANNOT_CONNECT);
  std::vector<DWORD> codes;
  for (const Status& one : recorder_.all()) codes.push_back(one.code);
  EXPECT_EQ(codes, (std::vector<DWORD>{INTERNET_STATUS_HANDLE_CREATED, INTERNET_STATUS_CONNECTING_TO_SERVER,
                                       INTERNET_STATUS_REQUEST_COMPLETE}));
  EXPECT_EQ(recorder_.all().back().result, 0u);
  EXPECT_TRUE(InternetCloseHandle(r));

  HINTERNET sync = InternetOpenW(u"VsTest", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  EXPECT_EQ(InternetOpenUrlW(sync, refused.c_str(), nullptr, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_CANNOT_CONNECT);
  for (HINTERNET session : {session_, sync}) {
    EXPECT_EQ(InternetOpenUrlW(session, u"ftp://127.0.0.1/x", nullptr, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_UNRECOGNIZED_SCHEME);
  }
  InternetCloseHandle(sync);
  EXPECT_EQ(recorder_.all().size(), codes.size()) << "no status for a call that failed at once";
}

// A pending read completes when its bytes come (here: the server's end,
// with fewer bytes than asked), and a close during a pending read ends it
// with 12017 before the close returns.
TEST_F(InetAsync, PendingReadsCompleteOrAreCancelled) {
  auto server = std::make_unique<VsHttpServer>(
      std::vector<VsHttpServer::Route>{{"/held", "HTTP/1.1 200 OK\r\n\r\nabcd", true}});
  DWORD error = 0;
  HINTERNET r = open(url(*server, "/held"), &error);
  ASSERT_NE(r, nullptr);
  char buffer[16] = {};
  DWORD got = 99;
  ASSERT_FALSE(InternetReadFile(r, buffer, sizeof buffer, &got));
  ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
  server.reset();  // the held connection ends: the body ends after "abcd"
  Status done = recorder_.waitCompletes(++completes_).back();
  EXPECT_EQ(done.code, INTERNET_STATUS_REQUEST_COMPLETE);
  EXPECT_EQ(done.result, DWORD_PTR{TRUE});
  EXPECT_EQ(done.error, 0u);
  EXPECT_EQ(std::string(buffer, got), "abcd");
  ASSERT_TRUE(InternetReadFile(r, buffer, sizeof buffer, &got));
  EXPECT_EQ(got, 0u) << "TRUE with 0 after the end";
  InternetCloseHandle(r);

  VsHttpServer held(std::vector<VsHttpServer::Route>{
      {"/held", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabcd", true}});
  r = open(url(held, "/held"), &error);
  ASSERT_NE(r, nullptr);
  ASSERT_FALSE(InternetReadFile(r, buffer, sizeof buffer, &got));
  ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
  EXPECT_TRUE(InternetCloseHandle(r));
  const std::vector<Status> s = recorder_.all();
  ASSERT_EQ(s.back().code, INTERNET_STATUS_REQUEST_COMPLETE) << "reported before the close returned";
  EXPECT_EQ(s.back().result, DWORD_PTR{FALSE});
  EXPECT_EQ(s.back().error, ERROR_INTERNET_OPERATION_CANCELLED);
}

// Chunked and long bodies: the same bytes as a synchronous session reads.
TEST_F(InetAsync, BodiesReadAsSynchronousReads) {
  std::string large(70000, '\0');
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 + i / 251);
  const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n1000\r\n" +
                              std::string(4096, 'c') + "\r\n3\r\nend\r\n0\r\n\r\n";
  VsHttpServer server(
      {{"/large", "HTTP/1.1 200 OK\r\nContent-Length: 70000\r\n\r\n" + large}, {"/chunked", chunked}});
  HINTERNET sync = InternetOpenW(u"VsTest", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  for (const char* path : {"/large", "/chunked"}) {
    SCOPED_TRACE(path);
    HINTERNET s = InternetOpenUrlW(sync, url(server, path).c_str(), nullptr, 0, INTERNET_FLAG_RELOAD, 0);
    ASSERT_NE(s, nullptr) << GetLastError();
    std::string expected;
    char buffer[4096];
    DWORD got = 0;
    while (InternetReadFile(s, buffer, sizeof buffer, &got) && got > 0) expected.append(buffer, got);
    InternetCloseHandle(s);
    EXPECT_EQ(expected.size(), std::string(path) == "/large" ? 70000u : 4104u);
    expectedLength_ = expected.size();
    DWORD error = 0;
    HINTERNET r = open(url(server, path), &error);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(readAll(r, 4096, &error) == expected);
    EXPECT_EQ(error, 0u);
    InternetCloseHandle(r);
  }
  InternetCloseHandle(sync);
}

TEST(InetCallback, SetReturnsThePreviousOneAndNullRemovesIt) {
  HINTERNET session =
      InternetOpenW(u"VsTest", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, INTERNET_FLAG_ASYNC);
  EXPECT_EQ(InternetSetStatusCallbackW(session, Recorder::callback), nullptr);
  EXPECT_EQ(InternetSetStatusCallbackW(session, nullptr), Recorder::callback);
  EXPECT_EQ(InternetSetStatusCallbackW(session, nullptr), nullptr);
  InternetCloseHandle(session);
  EXPECT_EQ(InternetSetStatusCallbackW(session, Recorder::callback), INTERNET_INVALID_STATUS_CALLBACK);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

}  // namespace
