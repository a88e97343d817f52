// Plain socket connections of the port against loopback servers: each
// request's event, the option table, the queries and stale handles.
#include "port/jk_socket.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ce/net/winsock.h"
#include "ce/testing/loopserver.h"
#include "port/conn_manager.h"
#include "port/socket.h"
#include "tools/testport/test_port_events.h"

namespace {

// Each test starts from an empty event record, because handle values are reused across tests and
// an old event would otherwise match. Each test ends by setting the timeout cap back to 0 and
// calling the WinSock and connection-manager teardowns, so state left by one test does not reach
// the next.
class JkSocket : public ::testing::Test {
 protected:
  void SetUp() override { vsTestPortEvents_reset(); }
  void TearDown() override {
    vsCeNet_setTimeoutCap(0);
    cJWinSock::release(true);
    cJConnManager::closeConnection(true);
  }

  // The host goes in as bytes with an explicit length, so an empty host is passed as length 0.
  // Opening is expected to succeed even for an unresolvable or empty host; such failures show up
  // only later, as the value of the connect event.
  static int32_t open(const std::string& host, uint16_t port) {
    int32_t handle = JkSocketOpen(host.data(), static_cast<int32_t>(host.size()), port);
    EXPECT_NE(handle, -1);
    return handle;
  }

  // The next event of the handle after the `seen` ones.
  static NetEvent next(int32_t handle, size_t seen) {
    std::vector<NetEvent> events = vsTestPortEvents_waitFor(handle, seen + 1);
    // If fewer than seen + 1 events arrived within the wait, a placeholder with source '-' and
    // kind and value -1 is returned, so the callers' checks fail instead of indexing past the end.
    // For example, with seen 2 and only two events recorded, the placeholder comes back.
    return events.size() > seen ? events[seen] : NetEvent{'-', handle, -1, -1};
  }

  static void expectEvent(int32_t handle, size_t seen, int32_t kind, int32_t value, const char* what) {
    NetEvent event = next(handle, seen);
    EXPECT_EQ(event.source, 's') << what;
    EXPECT_EQ(event.kind, kind) << what;
    EXPECT_EQ(event.value, value) << what;
  }
};

// Each request returns 0 at once, and its result arrives later as the handle's next event, in
// request order: the connect event is number 0, the send event number 1, then one event per
// receive.
TEST_F(JkSocket, ConnectSendReceiveClose) {
  VsLoopServer server(VsLoopServer::Mode::kEcho);
  int32_t h = open("127.0.0.1", server.port());
  EXPECT_EQ(JkSocketConnect(h), 0);
  expectEvent(h, 0, kJkSocketEventConnect, 0, "connect");
  const uint8_t out[] = {'h', 'e', 'l', 'l', 'o'};
  EXPECT_EQ(JkSocketSend(h, out, 5), 0);
  expectEvent(h, 1, kJkSocketEventSend, 5, "send");
  uint8_t in[5] = {};
  size_t got = 0;
  size_t seen = 2;
  // A receive can deliver fewer bytes than asked, so each pass asks only for the bytes still
  // missing and adds the event's value. For example, 3 bytes and then 2 end the loop at 5; a value
  // of 0 or less stops the test instead of looping forever.
  while (got < 5) {
    ASSERT_EQ(JkSocketReceive(h, in + got, static_cast<int32_t>(5 - got)), 0);
    NetEvent event = next(h, seen++);
    ASSERT_EQ(event.kind, kJkSocketEventReceive);
    ASSERT_GT(event.value, 0);
    got += static_cast<size_t>(event.value);
  }
  EXPECT_EQ(std::memcmp(in, out, 5), 0);
  EXPECT_EQ(JkSocketShutdown(h, 2), 0);
  expectEvent(h, seen, kJkSocketEventShutdown, 0, "shutdown of the send side");
  EXPECT_EQ(JkSocketClose(h), 0);
  expectEvent(h, seen + 1, kJkSocketEventClose, 0, "close");

  // Each call in the table below runs in the order listed, after the close event. Every entry
  // point, and a handle value that was never issued, must answer kJkSocketError.
  uint8_t byte;
  char text[8];
  const struct {
    const char* entry;
    int32_t result;
  } kStale[] = {
      {"connect", JkSocketConnect(h)},
      {"send", JkSocketSend(h, &byte, 1)},
      {"receive", JkSocketReceive(h, &byte, 1)},
      {"shutdown", JkSocketShutdown(h, 3)},
      {"close", JkSocketClose(h)},
      {"available", JkSocketAvailable(h)},
      {"address", JkSocketGetAddress(h, text, 8)},
      {"local address", JkSocketGetLocalAddress(h, text, 8)},
      {"local port", JkSocketGetLocalPort(h)},
      {"port", JkSocketGetPort(h)},
      {"set option", JkSocketSetOption(h, 1, 0)},
      {"get option", JkSocketGetOption(h, 1)},
      {"forged", JkSocketGetPort(0x1234)},
  };
  for (const auto& c : kStale) EXPECT_EQ(c.result, kJkSocketError) << c.entry << " on a closed handle";
}

// JkSocketConnect itself returns 0 in every case; the failure is reported only through the connect
// event's value, with kJkSocketTimeout kept apart from kJkSocketError.
TEST_F(JkSocket, ConnectFailures) {
  VsLoopServer backlog(VsLoopServer::Mode::kBacklog);
  vsCeNet_setTimeoutCap(300);
  const struct {
    const char* what;
    std::string host;
    uint16_t port;
    int32_t value;
  } kCases[] = {
      {"time-out", "127.0.0.1", backlog.port(), kJkSocketTimeout},
      {"refused", "127.0.0.1", vsLoop_refusedPort(), kJkSocketError},
      {"unresolvable", "bad_host!", 80, kJkSocketError},
      {"empty host", "", 80, kJkSocketError},
  };
  for (const auto& c : kCases) {
    vsTestPortEvents_reset();  // a freed connection's address comes back as a later handle
    int32_t h = open(c.host, c.port);
    EXPECT_EQ(JkSocketConnect(h), 0);
    expectEvent(h, 0, kJkSocketEventConnect, c.value, c.what);
    EXPECT_EQ(JkSocketClose(h), 0);
    // Waiting for the second event, the close, keeps this handle's late events from arriving after
    // the next case's reset.
    vsTestPortEvents_waitFor(h, 2);
  }
}

// A receive event with value 0 marks the end of the stream, both when the peer closes and when the
// handle is closed while a receive is still pending.
TEST_F(JkSocket, PeerCloseAndCloseDuringReceive) {
  VsLoopServer closing(VsLoopServer::Mode::kClose);
  int32_t h = open("localhost", closing.port());
  JkSocketConnect(h);
  expectEvent(h, 0, kJkSocketEventConnect, 0, "connect");
  uint8_t buffer[16];
  JkSocketReceive(h, buffer, sizeof buffer);
  expectEvent(h, 1, kJkSocketEventReceive, 0, "the peer closed");
  JkSocketClose(h);
  // Three events are expected here: connect, receive and close.
  vsTestPortEvents_waitFor(h, 3);
  vsTestPortEvents_reset();

  VsLoopServer holding(VsLoopServer::Mode::kHold);
  h = open("127.0.0.1", holding.port());
  JkSocketConnect(h);
  expectEvent(h, 0, kJkSocketEventConnect, 0, "connect");
  JkSocketReceive(h, buffer, sizeof buffer);
  // The close answers at once. The pending receive's event still comes first, then the close
  // event.
  EXPECT_EQ(JkSocketClose(h), 0) << "while the worker waits in its receive";
  expectEvent(h, 1, kJkSocketEventReceive, 0, "the receive ends");
  expectEvent(h, 2, kJkSocketEventClose, 0, "then the close");
}

// Options are set and read back before any connect. A nonzero delay reads back as 1, as when 5 is
// set. The rejected linger values 70000 and -1 read back 0, the value set by the row before them.
TEST_F(JkSocket, OptionTable) {
  VsLoopServer server(VsLoopServer::Mode::kHold);
  int32_t h = open("127.0.0.1", server.port());
  const struct {
    int32_t option;
    int32_t set;
    int32_t setResult;
    int32_t read;
  } kCases[] = {
      {kJkSocketOptionDelay, 0, 0, 0},
      {kJkSocketOptionDelay, 1, 0, 1},
      {kJkSocketOptionDelay, 5, 0, 1},
      {kJkSocketOptionKeepAlive, 1, 0, 1},
      {kJkSocketOptionKeepAlive, 0, 0, 0},
      {kJkSocketOptionLinger, 5, 0, 5},
      {kJkSocketOptionLinger, 0, 0, 0},
      {kJkSocketOptionLinger, 70000, kJkSocketError, 0},
      {kJkSocketOptionLinger, -1, kJkSocketError, 0},
      {kJkSocketOptionRcvBuf, 20000, 0, 20000},
      {kJkSocketOptionSndBuf, 30000, 0, 30000},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(JkSocketSetOption(h, c.option, c.set), c.setResult) << c.option << " set " << c.set;
    EXPECT_EQ(JkSocketGetOption(h, c.option), c.read) << c.option << " after " << c.set;
  }
  // Option 9 for a set and option 0 for a get are outside the table and answer kJkSocketError.
  EXPECT_EQ(JkSocketSetOption(h, 9, 1), kJkSocketError);
  EXPECT_EQ(JkSocketGetOption(h, 0), kJkSocketError);
  JkSocketClose(h);
  // Only the close event is waited for, since this handle never connected.
  vsTestPortEvents_waitFor(h, 1);
}

TEST_F(JkSocket, AddressesPortsAndAvailableBytes) {
  VsLoopServer server(VsLoopServer::Mode::kGreet, "0123456789");
  const std::string host = "127.0.0.1";
  int32_t h = open(host, server.port());
  char text[32] = {};
  EXPECT_EQ(JkSocketGetAddress(h, text, 8), kJkSocketError) << "one byte short";
  EXPECT_EQ(JkSocketGetAddress(h, nullptr, 32), kJkSocketError);
  EXPECT_EQ(JkSocketGetAddress(h, text, 9), 9);
  EXPECT_EQ(std::string(text, 9), host);
  EXPECT_EQ(JkSocketGetPort(h), server.port());

  JkSocketConnect(h);
  expectEvent(h, 0, kJkSocketEventConnect, 0, "connect");
  std::memset(text, 0, sizeof text);
  // After connecting, the local address is the socket's own, with the same 9-byte minimum as the
  // peer address.
  EXPECT_EQ(JkSocketGetLocalAddress(h, text, sizeof text), 9);
  EXPECT_STREQ(text, "127.0.0.1") << "the socket's own address, not the host name's";
  EXPECT_EQ(JkSocketGetLocalAddress(h, text, 8), kJkSocketError);
  EXPECT_GT(JkSocketGetLocalPort(h), 0);

  uint8_t first;
  JkSocketReceive(h, &first, 1);
  expectEvent(h, 1, kJkSocketEventReceive, 1, "one byte of the greeting");
  // The server greets with 10 bytes and one was received, so 9 remain available.
  EXPECT_EQ(JkSocketAvailable(h), 9);
  EXPECT_EQ(JkSocketGetMaxConnections(), 6);
  JkSocketClose(h);
  // Three events are expected: connect, receive and close.
  vsTestPortEvents_waitFor(h, 3);
}

}  // namespace
