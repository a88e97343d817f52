// HTTP connections of the port against a raw-route loopback server: the
// events of each command, the response stream, the state rules, closes amid
// work, and the data connection's references.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "ce/net/winsock.h"
#include "ce/reg/regapi.h"
#include "ce/shell/connmgr.h"
#include "ce/substrate/low_memory.h"
#include "ce/testing/devroot.h"
#include "ce/testing/httpserver.h"
#include "port/conn_manager.h"
#include "port/jk_http.h"
#include "port/jk_socket.h"
#include "port/socket.h"
#include "tools/testport/test_port_events.h"

namespace http_connection_test {

namespace {

using Route = VsHttpServer::Route;

// A status line and headers whose Content-Length of 5 matches the "hello" the routes append.
// Alone, these 46 bytes are the header text the port hands the reader before any body, and the
// number HEAD's available count must equal.
const std::string kHead = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nX-A: 1\r\n\r\n";

// Header records and their bytes in low memory, as the natives make them.
class LowHeaders {
 public:
  // Lays out one block with the JkHttpHeader records first and the name and value bytes packed
  // after them, with no separators or terminators. For {"A","1"},{"BB","22"} it asks for 2 *
  // sizeof(JkHttpHeader) + 6 bytes, plus one. The extra byte keeps the request nonzero when the
  // list is empty.
  explicit LowHeaders(const std::vector<std::pair<std::string, std::string>>& headers) {
    size_t bytes = headers.size() * sizeof(JkHttpHeader);
    for (const auto& [n, v] : headers) bytes += n.size() + v.size();
    block_ = static_cast<uint8_t*>(vsLow_alloc(bytes + 1));
    auto* records = reinterpret_cast<JkHttpHeader*>(block_);
    uint8_t* text = block_ + headers.size() * sizeof(JkHttpHeader);
    for (size_t i = 0; i < headers.size(); ++i) {
      const auto& [n, v] = headers[i];
      std::memcpy(text, n.data(), n.size());
      // The record keeps the text's address in 32 bits. The text must therefore lie inside this
      // low block and not in the caller's strings.
      records[i].name = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(text));
      records[i].nameLength = static_cast<uint32_t>(n.size());
      text += n.size();
      std::memcpy(text, v.data(), v.size());
      records[i].value = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(text));
      records[i].valueLength = static_cast<uint32_t>(v.size());
      text += v.size();
    }
    count_ = static_cast<int32_t>(headers.size());
  }
  // The record pointers from records() point into this block, so they are dead once the object
  // goes.
  ~LowHeaders() { vsLow_free(block_); }
  const JkHttpHeader* records() const { return reinterpret_cast<const JkHttpHeader*>(block_); }
  int32_t count() const { return count_; }

 private:
  uint8_t* block_;
  int32_t count_;
};

// Each test starts with the event recorder cleared and HTTP initialized. TearDown finalizes HTTP,
// then forcibly closes the shared data connection and releases the socket layer, and sets the
// timeout cap back to 0, so no state leaks into the next test.
class JkHttp : public ::testing::Test {
 protected:
  void SetUp() override {
    vsTestPortEvents_reset();
    ASSERT_EQ(HttpInitialize(), 1);
  }
  void TearDown() override {
    HttpFinalize();
    cJConnManager::closeConnection(true);
    cJWinSock::release(true);
    vsCeNet_setTimeoutCap(0);
  }

  static std::string url(uint16_t port, const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(port) + path;
  }

  // The URL goes with an explicit length, not a terminator. `param` is the number this
  // connection's events are recorded under.
  static int32_t open(const std::string& u, int32_t method, uint32_t param) {
    return JkHttpOpen(u.data(), static_cast<int32_t>(u.size()), method, param);
  }

  // The event of param number `index` (waiting for it).
  static NetEvent event(uint32_t param, size_t index) {
    // Waits for at least index + 1 events under the param. If the recorder's wait ends with fewer,
    // a '-' source with kind -1 makes every expectation on it fail instead of indexing past the
    // end.
    auto events = vsTestPortEvents_waitFor(static_cast<int32_t>(param), index + 1);
    return events.size() > index ? events[index] : NetEvent{'-', 0, -1, -1};
  }

  static void expectEvent(uint32_t param, size_t index, int32_t kind, int32_t value, const char* what) {
    NetEvent e = event(param, index);
    // Source 'h' marks an event posted by the HTTP connection.
    EXPECT_EQ(e.source, 'h') << what;
    EXPECT_EQ(e.kind, kind) << what;
    EXPECT_EQ(e.value, value) << what;
  }

  // Reads the stream to its end from event `*index` on.
  static std::string readStream(int32_t handle, uint32_t param, size_t* index, size_t chunk = 16) {
    // Each read returns 0 at once, and its outcome comes as the next event, whose value is the
    // number of bytes put in the buffer. A read event of 0 ends the stream. Any other kind fails
    // the check and also ends it. `*index` is left at the number the caller's next event will
    // have.
    std::string stream;
    std::vector<uint8_t> buffer(chunk);
    for (;;) {
      EXPECT_EQ(JkHttpRead(handle, buffer.data(), static_cast<int32_t>(chunk)), 0);
      NetEvent e = event(param, (*index)++);
      if (e.kind != kJkHttpEventRead || e.value <= 0) {
        EXPECT_EQ(e.kind, kJkHttpEventRead);
        return stream;
      }
      stream.append(reinterpret_cast<char*>(buffer.data()), static_cast<size_t>(e.value));
    }
  }
};

// The port hands a GET's response to the reader as raw bytes: header text and then body, in reads
// of at most 7 bytes here. Events run open 0, finish 1, reads, then close, and nothing follows the
// close.
TEST_F(JkHttp, GetDeliversHeaderTextThenBody) {
  VsHttpServer server(std::vector<Route>{{"/get", kHead + "hello"}});
  const uint32_t param = 11;
  int32_t h = open(url(server.port(), "/get"), kJkHttpMethodGet, param);
  ASSERT_GE(h, 0);
  expectEvent(param, 0, kJkHttpEventOpen, 0, "open");
  EXPECT_EQ(JkHttpFinishRequest(h), 0);
  expectEvent(param, 1, kJkHttpEventFinishRequest, 0, "finish");
  size_t index = 2;
  EXPECT_EQ(readStream(h, param, &index, 7), kHead + "hello");
  EXPECT_EQ(JkHttpClose(h), 0);
  expectEvent(param, index, kJkHttpEventClose, 0, "close");
  // Asking for one event more than was seen and getting exactly index + 1 back shows no stray
  // event after the close.
  EXPECT_EQ(vsTestPortEvents_waitFor(param, index + 1).size(), index + 1) << "nothing else";
  // A read on a closed handle is refused synchronously with -1.
  EXPECT_EQ(JkHttpRead(h, reinterpret_cast<uint8_t*>(&index), 1), -1) << "a closed handle";
}

// Transfer-Encoding and te lines are dropped from the header text whatever their case, while TEST
// stays. The chunk size lines and the final 0 chunk are stripped, so the body arrives as "abcde".
TEST_F(JkHttp, ChunkedResponsesLoseOnlyTheirFramingLines) {
  VsHttpServer server(std::vector<Route>{
      {"/c",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nTEST: keep\r\nte: trailers\r\n\r\n"
       "3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n"}});
  const uint32_t param = 12;
  int32_t h = open(url(server.port(), "/c"), kJkHttpMethodGet, param);
  // These waits are unchecked. They only keep each command behind the previous command's event.
  event(param, 0);
  JkHttpFinishRequest(h);
  event(param, 1);
  size_t index = 2;
  EXPECT_EQ(readStream(h, param, &index), "HTTP/1.1 200 OK\r\nTEST: keep\r\n\r\nabcde");
  JkHttpClose(h);
}

TEST_F(JkHttp, HeadCountsOnlyTheHeaderText) {
  VsHttpServer server(std::vector<Route>{{"/h", kHead}});
  const uint32_t param = 13;
  int32_t h = open(url(server.port(), "/h"), kJkHttpMethodHead, param);
  event(param, 0);
  JkHttpFinishRequest(h);
  expectEvent(param, 1, kJkHttpEventFinishRequest, 0, "finish");
  // The available count is the 46 header bytes alone, although the headers announce a 5-byte body.
  EXPECT_EQ(JkHttpAvailable(h), static_cast<int32_t>(kHead.size()));
  JkHttpClose(h);
}

TEST_F(JkHttp, PostSendsWithTheFirstWrite) {
  VsHttpServer server(std::vector<Route>{{"/p", kHead + "hello"}});
  const uint32_t param = 14;
  int32_t h = open(url(server.port(), "/p"), kJkHttpMethodPost, param);
  event(param, 0);
  // The Content-Length of 6 matches the two 3-byte writes. The header name given twice must reach
  // the server merged into one comma-joined line.
  LowHeaders headers({{"Content-Length", "6"}, {"X-Twice", "a"}, {"X-Twice", "b"}});
  // A body write before the headers are set is refused outright, with no event.
  EXPECT_EQ(JkHttpWrite(h, reinterpret_cast<const uint8_t*>("abc"), 3), -1) << "state 1";
  EXPECT_EQ(JkHttpWriteHeader(h, headers.records(), headers.count()), 0);
  expectEvent(param, 1, kJkHttpEventWriteHeader, 0, "headers");
  EXPECT_EQ(JkHttpWrite(h, reinterpret_cast<const uint8_t*>("abc"), 3), 0);
  expectEvent(param, 2, kJkHttpEventWrite, 3, "first write");
  EXPECT_EQ(JkHttpWrite(h, reinterpret_cast<const uint8_t*>("def"), 3), 0);
  expectEvent(param, 3, kJkHttpEventWrite, 3, "second write");
  EXPECT_EQ(JkHttpFlush(h), 0);
  expectEvent(param, 4, kJkHttpEventFlush, 0, "flush");
  EXPECT_EQ(JkHttpFinishRequest(h), 0);
  // Plain http posts no session event between the flush and the finish, so the finish is event 5.
  expectEvent(param, 5, kJkHttpEventFinishRequest, 0, "finish, no SSL event");
  size_t index = 6;
  EXPECT_EQ(readStream(h, param, &index), kHead + "hello");
  // Setting headers again after the response has been read is still accepted, here with zero
  // records.
  EXPECT_EQ(JkHttpWriteHeader(h, headers.records(), 0), 0) << "after a read";
  JkHttpClose(h);
  auto log = server.log();
  // Only one request may reach the server, and its body is both writes joined in order.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].body, "abcdef");
  EXPECT_NE(log[0].head.find("X-Twice: a, b\r\n"), std::string::npos);
}

// There are three slots, so a fourth open is refused. A closed slot can be opened again at once.
// Malformed URLs, a method outside the known ones, a null URL and unknown handles are all refused
// with -1.
TEST_F(JkHttp, SlotsUrlsAndStates) {
  VsHttpServer server(std::vector<Route>{{"/", kHead + "hello"}});
  int32_t handles[3];
  for (uint32_t i = 0; i < 3; ++i) {
    handles[i] = open(url(server.port(), "/"), kJkHttpMethodGet, 20 + i);
    ASSERT_GE(handles[i], 0);
    event(20 + i, 0);
  }
  EXPECT_EQ(open(url(server.port(), "/"), kJkHttpMethodGet, 30), -1) << "a fourth";
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(JkHttpClose(handles[i]), 0);
    expectEvent(20 + i, 1, kJkHttpEventClose, 0, "close");
  }
  for (uint32_t i = 0; i < 3; ++i) {
    int32_t h = open(url(server.port(), "/"), kJkHttpMethodGet, 40 + i);
    EXPECT_GE(h, 0) << "the close's event comes after the slot is free";
    handles[i] = h;
  }
  for (int32_t h : handles) JkHttpClose(h);
  // The 300 'p' path makes the whole URL longer still, since the scheme, host and port come before
  // it.
  const std::string longPath = url(server.port(), "/" + std::string(300, 'p'));
  const struct {
    const char* what;
    std::string u;
    int32_t method;
  } kRefused[] = {{"a 300-unit path", longPath, kJkHttpMethodGet},
                  {"no scheme", "127.0.0.1/", kJkHttpMethodGet},
                  {"method 4", url(server.port(), "/"), 4},
                  {"empty", "", kJkHttpMethodGet}};
  for (const auto& c : kRefused) EXPECT_EQ(open(c.u, c.method, 50), -1) << c.what;
  EXPECT_EQ(JkHttpOpen(nullptr, 3, kJkHttpMethodGet, 50), -1);
  EXPECT_EQ(JkHttpClose(-1), -1);
  EXPECT_EQ(JkHttpFinishRequest(123456), -1);
}

// A slot's worker runs from the slot's first command; at HttpFinalize each of
// the three ends with its line, whether it ran or not.
TEST_F(JkHttp, EveryWorkerEndsWithItsLineWhetherItRanOrNot) {
  // Params 60 + 10 * used + i keep every pass's events apart, for example 80 and 81 when two slots
  // are used.
  VsHttpServer server(std::vector<Route>{{"/", kHead + "hello"}});
  const std::string endLine = "HttpThread : HTTP_THREAD_END\n";
  for (uint32_t used = 0; used <= 3; ++used) {
    SCOPED_TRACE("slots used: " + std::to_string(used));
    for (uint32_t i = 0; i < used; ++i) {
      const uint32_t param = 60 + 10 * used + i;
      const int32_t h = open(url(server.port(), "/"), kJkHttpMethodGet, param);
      ASSERT_GE(h, 0);
      expectEvent(param, 0, kJkHttpEventOpen, 0, "open");
      EXPECT_EQ(JkHttpClose(h), 0);
      expectEvent(param, 1, kJkHttpEventClose, 0, "close");
    }
    // Clearing before the finalize leaves only the finalize's own trace lines to count.
    vsTestPortEvents_reset();
    HttpFinalize();
    const std::vector<std::string> trace = vsTestPortEvents_trace();
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.front(), "HttpFinalize()\n");
    EXPECT_EQ(std::count(trace.begin(), trace.end(), endLine), 3);
    // Re-initializing keeps the next pass and TearDown's HttpFinalize working on an initialized
    // port.
    ASSERT_EQ(HttpInitialize(), 1);
  }
}

// Header names or values with CR, LF or a colon give an error event with
// kJkHttpErrorCustomerSpecMin in place of the header event. A response that announces 10 bytes and
// serves 3, and a route with an empty response, end their read sequence with the same error.
TEST_F(JkHttp, UnsafeHeadersAndHostileResponsesPostErrors) {
  VsHttpServer server(
      std::vector<Route>{{"/t", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc"}, {"/e", ""}});
  const struct {
    const char* what;
    std::string name;
    std::string value;
  } kHeaders[] = {
      {"CR in a value", "X-A", "a\rb"}, {"LF in a name", "X\nA", "a"}, {"colon in a name", "X:A", "a"}};
  // Params 60 to 62 go to the header cases and 63 and 64 to the two paths.
  uint32_t param = 60;
  for (const auto& c : kHeaders) {
    int32_t h = open(url(server.port(), "/t"), kJkHttpMethodGet, param);
    event(param, 0);
    LowHeaders headers(std::vector<std::pair<std::string, std::string>>{{c.name, c.value}});
    JkHttpWriteHeader(h, headers.records(), 1);
    expectEvent(param, 1, kJkHttpEventError, kJkHttpErrorCustomerSpecMin, c.what);
    JkHttpClose(h);
    // The close's event is number 2, after the open and the error.
    event(param++, 2);
  }
  for (const char* path : {"/t", "/e"}) {
    int32_t h = open(url(server.port(), path), kJkHttpMethodGet, param);
    event(param, 0);
    JkHttpFinishRequest(h);
    NetEvent e = event(param, 1);
    uint8_t buffer[64];
    // Reading goes on while the last event is the finish or a read with bytes. The first other
    // event ends the loop and must be the error. A clean 0 read would also end it and then fail
    // the checks below.
    for (size_t index = 2; e.kind == kJkHttpEventFinishRequest || (e.kind == kJkHttpEventRead && e.value > 0);
         ++index) {
      JkHttpRead(h, buffer, sizeof buffer);
      e = event(param, index);
    }
    EXPECT_EQ(e.kind, kJkHttpEventError) << path;
    EXPECT_EQ(e.value, kJkHttpErrorCustomerSpecMin) << path;
    JkHttpClose(h);
    ++param;
  }
}

TEST_F(JkHttp, ACloseEndsWaitingAndBlockedCommands) {
  // The route serves the 46 header bytes and only "he" of the announced 5-byte body, so a third
  // read has nothing to wait for.
  VsHttpServer server(std::vector<Route>{{"/stall", kHead + "he", true}});
  const uint32_t param = 70;
  int32_t h = open(url(server.port(), "/stall"), kJkHttpMethodGet, param);
  event(param, 0);
  JkHttpFinishRequest(h);
  event(param, 1);
  // A buffer of exactly the header text's size makes the first read take the header text and
  // nothing more.
  std::vector<uint8_t> buffer(kHead.size());
  JkHttpRead(h, buffer.data(), static_cast<int32_t>(buffer.size()));
  expectEvent(param, 2, kJkHttpEventRead, static_cast<int32_t>(kHead.size()), "the header text");
  JkHttpRead(h, buffer.data(), static_cast<int32_t>(buffer.size()));
  expectEvent(param, 3, kJkHttpEventRead, 2, "what came of the body");
  JkHttpRead(h, buffer.data(), static_cast<int32_t>(buffer.size()));  // blocks in the library
  LowHeaders headers(std::vector<std::pair<std::string, std::string>>{{"X-A", "1"}});
  EXPECT_EQ(JkHttpWriteHeader(h, headers.records(), 1), 0);  // waits behind it
  EXPECT_EQ(JkHttpClose(h), 0);
  // Each command ends with an event before the close's: the read with 10000
  // (cut short by the close, or replaced while it waited), the header write
  // with 10000 (replaced by the close) or done when the worker took it
  // before the close came.
  NetEvent read = event(param, 4);
  NetEvent write = event(param, 5);
  EXPECT_EQ(read.kind, kJkHttpEventError);
  EXPECT_EQ(read.value, kJkHttpErrorCustomerSpecMin);
  EXPECT_TRUE((write.kind == kJkHttpEventError && write.value == kJkHttpErrorCustomerSpecMin) ||
              (write.kind == kJkHttpEventWriteHeader && write.value == 0))
      << write.kind << "/" << write.value;
  expectEvent(param, 6, kJkHttpEventClose, 0, "then the close");
  // Seven events in all: open, finish, three reads' outcomes, the header write, the close.
  EXPECT_EQ(vsTestPortEvents_waitFor(param, 7).size(), 7u) << "nothing after the close";
}

// Writes the DWORD "Mode" under Device\ConnMgr, which the test uses to steer later opens: 2 makes
// the next HTTP command establish again, and 1 makes socket opens fail.
void setMode(DWORD mode) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Device\\ConnMgr", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, u"Mode", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&mode), sizeof mode);
  RegCloseKey(key);
}

// Counter deltas since a snapshot, all unsigned, so every count must only have grown.
VsConnMgrCounts since(const VsConnMgrCounts& before) {
  VsConnMgrCounts now = vsCeConnMgr_counts();
  return {now.establish - before.establish, now.status - before.status, now.release - before.release};
}

// Two sockets and an HTTP connection share one established data connection. Closing the last HTTP
// handle releases it even while sockets stay open, and the socket closes that follow release
// nothing more. With mode 1, sockets fail to open while HTTP still opens.
TEST_F(JkHttp, SharesTheDataConnectionWithSockets) {
  CeDeviceRoot root;
  VsHttpServer server(std::vector<Route>{{"/", kHead + "hello"}});
  const std::string host = "127.0.0.1";
  VsConnMgrCounts before = vsCeConnMgr_counts();
  int32_t s1 = JkSocketOpen(host.data(), 9, server.port());
  int32_t s2 = JkSocketOpen(host.data(), 9, server.port());
  int32_t h = open(url(server.port(), "/"), kJkHttpMethodGet, 80);
  ASSERT_NE(s1, -1);
  ASSERT_NE(s2, -1);
  ASSERT_GE(h, 0);
  event(80, 0);
  EXPECT_EQ(since(before).establish, 1u) << "one establish for all three";

  setMode(2);
  // In mode 2, the finish re-establishes the connection before it sends, taking the establish
  // count from 1 to 2.
  EXPECT_EQ(JkHttpFinishRequest(h), 0) << "reopened first";
  EXPECT_EQ(since(before).establish, 2u);
  event(80, 1);
  EXPECT_EQ(JkHttpClose(h), 0);
  event(80, 2);
  EXPECT_EQ(since(before).release, 1u) << "the last HTTP close releases while sockets remain";
  EXPECT_EQ(JkSocketClose(s1), 0);
  EXPECT_EQ(JkSocketClose(s2), 0);
  // A socket's events are keyed by its handle. Waiting for each close event lets the closes finish
  // before the release count is read.
  vsTestPortEvents_waitFor(s1, 1);
  vsTestPortEvents_waitFor(s2, 1);
  EXPECT_EQ(since(before).release, 1u) << "socket closes without an instance do nothing";

  setMode(1);
  EXPECT_EQ(JkSocketOpen(host.data(), 9, server.port()), -1);
  int32_t again = open(url(server.port(), "/"), kJkHttpMethodGet, 81);
  EXPECT_GE(again, 0) << "HTTP goes on without the connection";
  expectEvent(81, 0, kJkHttpEventOpen, 0, "open");
  JkHttpClose(again);
  event(81, 1);
}

}  // namespace

}  // namespace http_connection_test
