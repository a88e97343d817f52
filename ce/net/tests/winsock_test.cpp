// The CE Winsock calls against loopback servers of the test's own.
#include "ce/net/winsock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "ce/core/thread.h"
#include "ce/core/wait.h"
#include "ce/testing/loopserver.h"

namespace {

class Winsock : public ::testing::Test {
 protected:
  void SetUp() override {
    WSADATA data;
    ASSERT_EQ(WSAStartup(0x0002, &data), 0);
  }
  void TearDown() override {
    // Resets the cap so a capped test does not shorten connects in later tests.
    vsCeNet_setTimeoutCap(0);
    WSACleanup();
  }

  static sockaddr_in loopback(uint16_t port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(0x7F000001);
    return addr;
  }

  static SOCKET connected(uint16_t port) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    EXPECT_NE(s, INVALID_SOCKET);
    sockaddr_in addr = loopback(port);
    EXPECT_EQ(connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << WSAGetLastError();
    return s;
  }

  // Returns 0 on success, or the last error.
  static int connectError(SOCKET s, uint16_t port) {
    sockaddr_in addr = loopback(port);
    if (connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return 0;
    return WSAGetLastError();
  }
};

TEST_F(Winsock, EchoesOneMebibyteBothWays) {
  VsLoopServer server(VsLoopServer::Mode::kEcho);
  SOCKET s = connected(server.port());
  std::string out(1 << 20, '\0');
  // A pattern that varies along the buffer, so lost or misordered chunks fail the comparison.
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(i * 7 + i / 251);
  // Sent from its own thread: send returns only once every byte is written, and the echo server
  // takes more only as the main thread reads back, so both sides must run together.
  std::thread sender([&] { EXPECT_EQ(send(s, out.data(), static_cast<int>(out.size()), 0), 1 << 20); });
  std::string in;
  char buffer[8192];
  while (in.size() < out.size()) {
    int n = recv(s, buffer, sizeof buffer, 0);
    ASSERT_GT(n, 0) << WSAGetLastError();
    in.append(buffer, static_cast<size_t>(n));
  }
  sender.join();
  EXPECT_TRUE(in == out);
  EXPECT_EQ(closesocket(s), 0);
}

TEST_F(Winsock, ShutdownFromAnotherThreadEndsABlockedReceive) {
  VsLoopServer server(VsLoopServer::Mode::kHold);
  SOCKET s = connected(server.port());
  // -2 marks a receive that has not returned yet.
  int got = -2;
  std::thread reader([&] {
    char byte;
    got = recv(s, &byte, 1, 0);
  });
  // The socket is connected, so the host shutdown ends the blocked receive with 0. The server
  // holds the connection and sends nothing.
  EXPECT_EQ(shutdown(s, SD_BOTH), 0);
  reader.join();
  EXPECT_EQ(got, 0);
  closesocket(s);
}

TEST_F(Winsock, CloseFromAnotherThreadEndsABlockedReceive) {
  VsLoopServer server(VsLoopServer::Mode::kHold);
  SOCKET s = connected(server.port());
  int got = -2;
  int error = 0;
  std::thread reader([&] {
    char byte;
    got = recv(s, &byte, 1, 0);
    error = WSAGetLastError();
  });
  EXPECT_EQ(closesocket(s), 0);
  reader.join();
  // Woken in its wait (0), or, when the close came first, a socket no more.
  EXPECT_TRUE(got == 0 || (got == SOCKET_ERROR && error == static_cast<int>(WSAENOTSOCK)))
      << got << " " << error;
  char byte;
  // After the close, the number is gone from the table.
  EXPECT_EQ(recv(s, &byte, 1, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSAENOTSOCK));
}

// A thread blocked in a receive meets its suspension and its termination
// there: resumed, its receive goes on and gets the byte; terminated, it
// ends with the code given and the receive never returns. Each reader
// first receives one byte, so it is past its start when it is reached.
TEST_F(Winsock, SuspendAndTerminateReachABlockedReceive) {
  VsLoopServer server(VsLoopServer::Mode::kEcho);
  struct Reader {
    SOCKET s;
    std::atomic<int> first;
    int second;
    char byte;
  };
  // first starts at -2 so startReader's spin loop can tell when the first receive has returned.
  Reader reader{connected(server.port()), {-2}, -2, 0};
  const LPTHREAD_START_ROUTINE receive = [](LPVOID p) -> DWORD {
    auto* r = static_cast<Reader*>(p);
    char first;
    r->first = recv(r->s, &first, 1, 0);
    r->second = recv(r->s, &r->byte, 1, 0);
    return 0;
  };
  auto startReader = [&]() -> HANDLE {
    reader.first = -2;
    reader.second = -2;
    HANDLE t = CreateThread(nullptr, 0, receive, &reader, 0, nullptr);
    // This byte satisfies the first receive, after which the reader blocks in the second.
    EXPECT_EQ(send(reader.s, "a", 1, 0), 1);
    while (reader.first.load() == -2) std::this_thread::yield();
    EXPECT_EQ(reader.first.load(), 1);
    return t;
  };

  HANDLE t = startReader();
  ASSERT_NE(t, nullptr);
  // SuspendThread returns the previous count of 0, and ResumeThread returns the count before
  // resuming, 1.
  EXPECT_EQ(SuspendThread(t), 0u);
  EXPECT_EQ(ResumeThread(t), 1u);
  // The byte sent after the resume is what the second receive gets.
  EXPECT_EQ(send(reader.s, "x", 1, 0), 1);
  EXPECT_EQ(WaitForSingleObject(t, 20000), WAIT_OBJECT_0);
  EXPECT_EQ(reader.second, 1);
  EXPECT_EQ(reader.byte, 'x');
  CloseHandle(t);

  t = startReader();
  ASSERT_NE(t, nullptr);
  // The thread ends with code 7 from inside its wait, so second keeps its starting value of -2.
  EXPECT_TRUE(TerminateThread(t, 7));
  ASSERT_EQ(WaitForSingleObject(t, 20000), WAIT_OBJECT_0) << "the receive never met the termination";
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, 7u);
  EXPECT_EQ(reader.second, -2);
  CloseHandle(t);
  closesocket(reader.s);
}

TEST_F(Winsock, ConnectToAFullBacklogEndsByShutdownOrTimeOut) {
  // The server's backlog is full, so the connect stays in progress until something ends it.
  VsLoopServer server(VsLoopServer::Mode::kBacklog);
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  int error = -1;
  std::thread connector([&] { error = connectError(s, server.port()); });
  // Shutdown of the unconnected socket signals its wake. Whether it lands before the connect
  // starts or while the connect waits, the connect ends with WSAEINTR.
  shutdown(s, SD_BOTH);
  connector.join();
  EXPECT_EQ(error, static_cast<int>(WSAEINTR));
  closesocket(s);

  // With a 300 ms cap, the same connect ends with WSAETIMEDOUT instead of waiting the full connect
  // time.
  vsCeNet_setTimeoutCap(300);
  s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  EXPECT_EQ(connectError(s, server.port()), static_cast<int>(WSAETIMEDOUT));
  closesocket(s);
}

TEST_F(Winsock, RefusedAndUnresolvedPeers) {
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  EXPECT_EQ(connectError(s, vsLoop_refusedPort()), static_cast<int>(WSAECONNREFUSED));
  closesocket(s);

  const struct {
    const char* name;
    bool resolves;
  } kHosts[] = {{"bad_host!", false}, {"", false},         {"-lead.example", false},
                {"a..b", false},      {"localhost", true}, {"127.0.0.1", true}};
  for (const auto& host : kHosts) {
    // Clears the last error so a stale value cannot satisfy the check.
    SetLastError(0);
    hostent* entry = gethostbyname(host.name);
    EXPECT_EQ(entry != nullptr, host.resolves) << host.name;
    if (entry == nullptr) {
      EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSAHOST_NOT_FOUND)) << host.name;
      continue;
    }
    ASSERT_EQ(entry->h_addrtype, AF_INET);
    ASSERT_EQ(entry->h_length, 4);
    in_addr first;
    memcpy(&first, entry->h_addr_list[0], 4);
    EXPECT_EQ(ntohl(first.s_addr) >> 24, 127u) << host.name;
  }
}

TEST_F(Winsock, SendToAClosedPeerFailsWithoutASignal) {
  VsLoopServer server(VsLoopServer::Mode::kClose);
  SOCKET s = connected(server.port());
  char byte;
  // The first receive sees the peer's close as 0.
  EXPECT_EQ(recv(s, &byte, 1, 0), 0) << "the peer closed";
  std::string block(65536, 'x');
  int result = 0;
  // Up to 64 sends of 64 KiB. The early ones may be taken into buffers before the reset arrives,
  // so the loop stops at the first failure.
  for (int i = 0; i < 64 && result != SOCKET_ERROR; ++i) result = send(s, block.data(), 65536, 0);
  EXPECT_EQ(result, SOCKET_ERROR);
  int error = WSAGetLastError();
  // Either code is accepted, depending on whether the host reports ECONNRESET or EPIPE;
  // MSG_NOSIGNAL keeps either case from raising a signal.
  EXPECT_TRUE(error == static_cast<int>(WSAECONNRESET) || error == static_cast<int>(WSAESHUTDOWN)) << error;
  closesocket(s);
}

TEST_F(Winsock, OptionsInWindowsShapes) {
  VsLoopServer server(VsLoopServer::Mode::kHold);
  SOCKET s = connected(server.port());
  auto get = [&](int level, int name) {
    int value = -1;
    int length = 4;
    EXPECT_EQ(getsockopt(s, level, name, reinterpret_cast<char*>(&value), &length), 0) << name;
    EXPECT_EQ(length, 4);
    return value;
  };
  auto set = [&](int level, int name, int value) {
    return setsockopt(s, level, name, reinterpret_cast<const char*>(&value), 4);
  };
  EXPECT_EQ(set(IPPROTO_TCP, TCP_NODELAY, 1), 0);
  EXPECT_EQ(get(IPPROTO_TCP, TCP_NODELAY), 1);
  EXPECT_EQ(set(IPPROTO_TCP, TCP_NODELAY, 0), 0);
  EXPECT_EQ(get(IPPROTO_TCP, TCP_NODELAY), 0);
  EXPECT_EQ(set(SOL_SOCKET, SO_KEEPALIVE, 1), 0);
  EXPECT_EQ(get(SOL_SOCKET, SO_KEEPALIVE), 1);
  // Buffer sizes come back exactly as set, not doubled.
  EXPECT_EQ(set(SOL_SOCKET, SO_RCVBUF, 12000), 0);
  EXPECT_EQ(get(SOL_SOCKET, SO_RCVBUF), 12000);
  EXPECT_EQ(set(SOL_SOCKET, SO_SNDBUF, 9000), 0);
  EXPECT_EQ(get(SOL_SOCKET, SO_SNDBUF), 9000);

  // Windows linger shape: two 16-bit fields, which the layer packs into and out of its 4-byte
  // word.
  linger on{1, 7};
  EXPECT_EQ(setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&on), sizeof on), 0);
  linger back{};
  int length = sizeof back;
  EXPECT_EQ(getsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<char*>(&back), &length), 0);
  EXPECT_EQ(back.l_onoff, 1);
  EXPECT_EQ(back.l_linger, 7);

  EXPECT_EQ(set(SOL_SOCKET, 0x7777, 1), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSAENOPROTOOPT));
  int value = 0;
  // A length under 4 fails the call.
  int shortLength = 2;
  EXPECT_EQ(getsockopt(s, SOL_SOCKET, SO_KEEPALIVE, reinterpret_cast<char*>(&value), &shortLength),
            SOCKET_ERROR);
  closesocket(s);
}

TEST_F(Winsock, AvailableBytesAndLocalName) {
  VsLoopServer server(VsLoopServer::Mode::kGreet, "0123456789");
  SOCKET s = connected(server.port());
  char first;
  ASSERT_EQ(recv(s, &first, 1, 0), 1);
  DWORD available = 0;
  EXPECT_EQ(ioctlsocket(s, static_cast<long>(FIONREAD), &available), 0);
  EXPECT_EQ(available, 9u) << "the rest of the one 10-byte write";

  sockaddr_in local{};
  int length = sizeof local;
  EXPECT_EQ(getsockname(s, reinterpret_cast<sockaddr*>(&local), &length), 0);
  EXPECT_EQ(local.sin_family, AF_INET);
  EXPECT_EQ(ntohl(local.sin_addr.s_addr), 0x7F000001u);
  EXPECT_NE(local.sin_port, 0);
  closesocket(s);
}

// Not a fixture test, so it begins with the layer not started. Two startups need two cleanups, and
// a third cleanup fails.
TEST(WinsockStartup, CallsNeedAStartedLayer) {
  EXPECT_EQ(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSANOTINITIALISED));
  WSADATA data;
  ASSERT_EQ(WSAStartup(0x0002, &data), 0);
  ASSERT_EQ(WSAStartup(0x0002, &data), 0);
  EXPECT_EQ(WSACleanup(), 0);
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  EXPECT_NE(s, INVALID_SOCKET) << "one user is left";
  closesocket(s);
  EXPECT_EQ(WSACleanup(), 0);
  EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
}

}  // namespace
