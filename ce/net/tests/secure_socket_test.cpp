// Secure sockets against a loopback TLS server: the hook's view of the
// chain, its verdicts, the peer-name check, connection information, pending
// bytes and an end without close_notify.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ce/crypt/wincrypt.h"
#include "ce/net/winsock.h"
#include "ce/testing/devroot.h"
#include "ce/testing/testpki.h"
#include "ce/testing/tlsserver.h"

namespace {

// Built once on first use and shared by every test, so all cases see the same certificates and
// key.
const VsTestPki& pki() {
  static const VsTestPki made = vsTestPki_make();
  return made;
}

// Holds the hook's last call; verdict is the value the hook returns to the layer.
struct HookCall {
  int calls = 0;
  DWORD type = 0;
  DWORD flags = 0;
  std::vector<std::string> chain;
  int verdict = 0;
};

// Copies each certificate blob byte for byte so the chain can be compared after the connect. The
// return value is the hook's verdict.
int recordingHook(DWORD type, LPVOID argument, DWORD count, BLOB* chain, DWORD flags) {
  auto* call = static_cast<HookCall*>(argument);
  ++call->calls;
  call->type = type;
  call->flags = flags;
  call->chain.clear();
  for (DWORD i = 0; i < count; ++i)
    call->chain.emplace_back(reinterpret_cast<const char*>(chain[i].pBlobData), chain[i].cbSize);
  return call->verdict;
}

class SecureSocket : public ::testing::Test {
 protected:
  void SetUp() override {
    WSADATA data;
    ASSERT_EQ(WSAStartup(0x0002, &data), 0);
    // Trusts the test CA, so a chain from it gets no issuer flag while one from otherCa does.
    ASSERT_EQ(vsCertStore_add("ROOT", reinterpret_cast<const BYTE*>(pki().ca.data()),
                              static_cast<DWORD>(pki().ca.size())),
              ERROR_SUCCESS);
  }
  void TearDown() override { WSACleanup(); }

  // A secure socket with the hook and, when given, the peer name: the
  // connect's result (0 or the error).
  static int connectSecure(SOCKET s, uint16_t port, HookCall* call, const char* peer) {
    // SO_SECURE must come before the connect, because the layer refuses it on a connected socket.
    DWORD secure = SO_SEC_SSL;
    EXPECT_EQ(setsockopt(s, SOL_SOCKET, SO_SECURE, reinterpret_cast<const char*>(&secure), sizeof secure), 0);
    SSLVALIDATECERTHOOK hook{recordingHook, call};
    EXPECT_EQ(
        WSAIoctl(s, SO_SSL_SET_VALIDATE_CERT_HOOK, &hook, sizeof hook, nullptr, 0, nullptr, nullptr, nullptr),
        0);
    // The list's content does not matter; the layer only checks its size.
    SSLPROTOCOLS protocols{1, {{3, 0, 0}}};
    EXPECT_EQ(WSAIoctl(s, SO_SSL_SET_PROTOCOLS, &protocols, sizeof protocols, nullptr, 0, nullptr, nullptr,
                       nullptr),
              0);
    if (peer != nullptr) {
      // The length includes the terminator; the layer stops at the first NUL.
      EXPECT_EQ(WSAIoctl(s, SO_SSL_SET_PEERNAME, const_cast<char*>(peer),
                         static_cast<DWORD>(std::strlen(peer) + 1), nullptr, 0, nullptr, nullptr, nullptr),
                0);
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(0x7F000001);
    if (connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return 0;
    // For a rejected verdict, the last error is the hook's verdict value itself.
    return WSAGetLastError();
  }

  CeDeviceRoot root_;
};

TEST_F(SecureSocket, HookSeesTheChainAndTheIssuerFlag) {
  const struct {
    const char* what;
    std::string leaf;
    std::string issuer;
    DWORD flags;
  } kCases[] = {{"trusted", pki().good, pki().ca, 0},
                {"unknown issuer", pki().unknownIssuer, pki().otherCa, SSL_CERT_FLAG_ISSUER_UNKNOWN},
                {"expired, trusted issuer", pki().expired, pki().ca, 0}};
  // The expired leaf still connects: the hook sees flags 0, and its verdict of 0 accepts the
  // chain.
  for (const auto& c : kCases) {
    VsTlsServer server({{c.leaf, c.issuer}, pki().keyPem, VsTlsServer::Mode::kEcho, "", false});
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    HookCall call;
    EXPECT_EQ(connectSecure(s, server.port(), &call, nullptr), 0) << c.what;
    EXPECT_EQ(call.calls, 1) << c.what;
    EXPECT_EQ(call.type, SSL_CERT_X59) << c.what;
    EXPECT_EQ(call.flags, c.flags) << c.what;
    ASSERT_EQ(call.chain.size(), 2u) << c.what;
    EXPECT_TRUE(call.chain[0] == c.leaf && call.chain[1] == c.issuer)
        << c.what << ": the chain byte for byte";
    // An echo round trip confirms data flows through the session; the loop allows for short
    // receives.
    EXPECT_EQ(send(s, "ping", 4, 0), 4);
    char echo[4];
    int got = 0;
    while (got < 4) {
      int n = recv(s, echo + got, 4 - got, 0);
      ASSERT_GT(n, 0) << WSAGetLastError();
      got += n;
    }
    EXPECT_EQ(std::string(echo, 4), "ping");
    closesocket(s);
  }
}

TEST_F(SecureSocket, HookVerdictAndPeerNameFailTheConnect) {
  VsTlsServer good({{pki().good}, pki().keyPem, VsTlsServer::Mode::kEcho, "", false});
  VsTlsServer wrong({{pki().wrongHost}, pki().keyPem, VsTlsServer::Mode::kEcho, "", false});
  const struct {
    const char* what;
    uint16_t port;
    int verdict;
    const char* peer;
    int result;
  } kCases[] = {
      {"hook says 2", good.port(), 2, nullptr, 2},
      {"name by address", good.port(), 0, "127.0.0.1", 0},
      {"name by host name", good.port(), 0, "localhost", 0},
      {"wrong host", wrong.port(), 0, "127.0.0.1", static_cast<int>(SEC_E_WRONG_PRINCIPAL)},
      {"wrong host, no name set", wrong.port(), 0, nullptr, 0},
  };
  // A verdict of 2 becomes connect error 2. A peer name the certificate does not match gives
  // SEC_E_WRONG_PRINCIPAL, while with no name set the same server is accepted.
  for (const auto& c : kCases) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    HookCall call;
    call.verdict = c.verdict;
    EXPECT_EQ(connectSecure(s, c.port, &call, c.peer), c.result) << c.what;
    closesocket(s);
  }
}

TEST_F(SecureSocket, ConnectionInformationMatchesTheServer) {
  const struct {
    bool tls12;
    DWORD protocol;
  } kCases[] = {{true, 0x800}, {false, 0x2000}};
  // The server runs TLS 1.2, or TLS 1.3 when tls12 is false; each case expects its own dwProtocol
  // value.
  for (const auto& c : kCases) {
    VsTlsServer server({{pki().good}, pki().keyPem, VsTlsServer::Mode::kEcho, "", c.tls12});
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    HookCall call;
    ASSERT_EQ(connectSecure(s, server.port(), &call, nullptr), 0);
    SSLCONNECTIONINFO info{};
    DWORD returned = 0;
    ASSERT_EQ(
        WSAIoctl(s, SO_SSL_GET_CONNECTION_INFO, nullptr, 0, &info, sizeof info, &returned, nullptr, nullptr),
        0);
    EXPECT_EQ(returned, 28u);
    EXPECT_EQ(info.dwProtocol, c.protocol);
    char name[128];
    ASSERT_GT(vsCeSsl_getCipherSuiteName(s, name, sizeof name), 0);
    char echo = 'x';
    ASSERT_EQ(send(s, &echo, 1, 0), 1);
    // The echo round trip makes sure the server has logged the handshake before the log is read.
    ASSERT_EQ(recv(s, &echo, 1, 0), 1) << "the server has logged its handshake";
    auto log = server.log();
    ASSERT_EQ(log.size(), 1u);
    if (c.tls12) {
      EXPECT_EQ(log[0], "TLSv1.2 ECDHE-RSA-AES128-GCM-SHA256");
      EXPECT_STREQ(name, "TLS_ECDHE_RSA_WITH_AES_128_GCM_SHA256");
      EXPECT_EQ(info.aiCipher, 0x660Eu);
      EXPECT_EQ(info.dwCipherStrength, 128u);
      EXPECT_EQ(info.aiHash, 0x800Cu);
      EXPECT_EQ(info.aiExch, 0xAE06u);
    } else {
      // Under TLS 1.3, the server's suite name and the layer's standard name are the same string.
      EXPECT_EQ(log[0], std::string("TLSv1.3 ") + name) << "TLS 1.3 suites have one name";
    }
    closesocket(s);
  }
}

TEST_F(SecureSocket, PendingBytesAndAnEndWithoutCloseNotify) {
  // The server sends ten bytes in one record, then drops the connection without close_notify.
  VsTlsServer server({{pki().good}, pki().keyPem, VsTlsServer::Mode::kGreetAndCut, "0123456789", false});
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  HookCall call;
  ASSERT_EQ(connectSecure(s, server.port(), &call, nullptr), 0);
  char first;
  ASSERT_EQ(recv(s, &first, 1, 0), 1);
  DWORD available = 0;
  EXPECT_EQ(ioctlsocket(s, static_cast<long>(FIONREAD), &available), 0);
  EXPECT_EQ(available, 9u) << "the rest of the 10-byte record, decrypted";
  char rest[9];
  EXPECT_EQ(recv(s, rest, 9, 0), 9);
  // Without close_notify, the end is reported as WSAECONNRESET, not as the 0 of an orderly end.
  EXPECT_EQ(recv(s, rest, 9, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSAECONNRESET));
  closesocket(s);
}

}  // namespace
