// The numbers of the CE Winsock interface: option levels and names, ioctl
// codes and the WSA error codes. Their CE names (ce/net/winsock.h) are made
// from these, so the layer's implementation, which also sees the host's
// socket headers (whose macros take the CE spellings), names them here.
#pragma once

#include <cstdint>

enum : int32_t {
  kWsAfInet = 2,
  kWsSockStream = 1,
  kWsIpprotoTcp = 6,
  kWsSolSocket = 0xFFFF,
  // Options of SOL_SOCKET.
  kWsSoKeepAlive = 0x0008,
  kWsSoLinger = 0x0080,
  kWsSoSndBuf = 0x1001,
  kWsSoRcvBuf = 0x1002,
  kWsSoSecure = 0x2001,
  // Options of IPPROTO_TCP.
  kWsTcpNoDelay = 0x0001,
  // Values of SO_SECURE.
  kWsSoSecSsl = 0x2004,
  // shutdown modes.
  kWsSdReceive = 0,
  kWsSdSend = 1,
  kWsSdBoth = 2,
};

// ioctlsocket: the bytes that can be read without waiting.
inline constexpr uint32_t kWsFionread = 0x4004667Fu;

// WSAGetLastError codes.
enum : uint32_t {
  kWsaEintr = 10004,
  kWsaEfault = 10014,
  kWsaEinval = 10022,
  kWsaEmfile = 10024,
  kWsaEwouldblock = 10035,
  kWsaEinprogress = 10036,
  kWsaEalready = 10037,
  kWsaEnotsock = 10038,
  kWsaEnoprotoopt = 10042,
  kWsaEprotonosupport = 10043,
  kWsaEafnosupport = 10047,
  kWsaEaddrinuse = 10048,
  kWsaEaddrnotavail = 10049,
  kWsaEnetdown = 10050,
  kWsaEnetunreach = 10051,
  kWsaEconnaborted = 10053,
  kWsaEconnreset = 10054,
  kWsaEnobufs = 10055,
  kWsaEisconn = 10056,
  kWsaEnotconn = 10057,
  kWsaEshutdown = 10058,
  kWsaEtimedout = 10060,
  kWsaEconnrefused = 10061,
  kWsaEhostunreach = 10065,
  kWsaNotInitialised = 10093,
  kWsaHostNotFound = 11001,
  kWsaNoData = 11004,
};

// How long connect waits for the peer before WSAETIMEDOUT.
inline constexpr uint32_t kWsConnectTimeoutMs = 75000;

// Secure sockets: the WSAIoctl codes, the hook's certificate type and flag,
// and the error of a peer name the certificate does not match.
inline constexpr uint32_t kWsSslSetValidateCertHook = 0x90730008u;
inline constexpr uint32_t kWsSslSetProtocols = 0x90730003u;
inline constexpr uint32_t kWsSslSetPeerName = 0x90730002u;
inline constexpr uint32_t kWsSslGetConnectionInfo = 0x5073000Eu;
inline constexpr uint32_t kSslCertX509 = 1;
inline constexpr uint32_t kSslCertFlagIssuerUnknown = 1;
inline constexpr uint32_t kSecEWrongPrincipal = 0x80090322u;
