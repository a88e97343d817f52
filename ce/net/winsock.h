// The CE Winsock calls (a subset of Winsock 2) over BSD sockets.
//
// A SOCKET is the host's descriptor. WSAStartup and WSACleanup count their
// users; a cleanup never closes sockets of other users, and calls other than
// WSAStartup fail with WSANOTINITIALISED while the count is 0.
//
// Blocking calls (connect, send, recv) wait with poll on the descriptor and
// on a wake descriptor of the socket: closesocket from another thread, or
// shutdown of a socket that is not connected, ends a blocked connect with
// WSAEINTR, a blocked recv with 0 and a blocked send with WSAESHUTDOWN. A
// closed socket's descriptor is released when its last blocked call has
// left, so the number is never reused under a waiting call. send never
// raises SIGPIPE. connect gives WSAETIMEDOUT after 75 s, or after the cap of
// vsCeNet_setTimeoutCap.
//
// Options keep the Windows shapes: BOOL values for TCP_NODELAY and
// SO_KEEPALIVE, the {u_short, u_short} linger record, and SO_RCVBUF and
// SO_SNDBUF read back the value that was set. Every length is 4 bytes.
//
// gethostbyname resolves AF_INET addresses into a record of the calling
// thread; a text that is not an RFC 1123 host name or a dotted address fails
// with WSAHOST_NOT_FOUND without a lookup.
//
// This header takes the CE spellings (socket, sockaddr_in, SOL_SOCKET ...):
// a file that includes it includes no host socket header.
#pragma once

#include <cstdint>

#include "ce/base/lasterror.h"
#include "ce/core/windows_types.h"
#include "ce/net/winsock_values.h"

using SOCKET = uintptr_t;
using u_short = unsigned short;

inline constexpr SOCKET INVALID_SOCKET = ~SOCKET{0};
inline constexpr int SOCKET_ERROR = -1;

inline constexpr int AF_INET = kWsAfInet;
inline constexpr int SOCK_STREAM = kWsSockStream;
inline constexpr int IPPROTO_TCP = kWsIpprotoTcp;
inline constexpr int SOL_SOCKET = kWsSolSocket;
inline constexpr int SO_KEEPALIVE = kWsSoKeepAlive;
inline constexpr int SO_LINGER = kWsSoLinger;
inline constexpr int SO_SNDBUF = kWsSoSndBuf;
inline constexpr int SO_RCVBUF = kWsSoRcvBuf;
inline constexpr int TCP_NODELAY = kWsTcpNoDelay;
inline constexpr int SD_RECEIVE = kWsSdReceive;
inline constexpr int SD_SEND = kWsSdSend;
inline constexpr int SD_BOTH = kWsSdBoth;
inline constexpr DWORD FIONREAD = kWsFionread;

inline constexpr DWORD WSAEINTR = kWsaEintr;
inline constexpr DWORD WSAENOTSOCK = kWsaEnotsock;
inline constexpr DWORD WSAENOPROTOOPT = kWsaEnoprotoopt;
inline constexpr DWORD WSAECONNRESET = kWsaEconnreset;
inline constexpr DWORD WSAENOTCONN = kWsaEnotconn;
inline constexpr DWORD WSAESHUTDOWN = kWsaEshutdown;
inline constexpr DWORD WSAETIMEDOUT = kWsaEtimedout;
inline constexpr DWORD WSAECONNREFUSED = kWsaEconnrefused;
inline constexpr DWORD WSANOTINITIALISED = kWsaNotInitialised;
inline constexpr DWORD WSAHOST_NOT_FOUND = kWsaHostNotFound;

struct WSADATA {
  WORD wVersion;
  WORD wHighVersion;
  char szDescription[257];
  char szSystemStatus[129];
  unsigned short iMaxSockets;
  unsigned short iMaxUdpDg;
  char* lpVendorInfo;
};

struct in_addr {
  uint32_t s_addr;  // network order
};

struct sockaddr {
  u_short sa_family;
  char sa_data[14];
};

struct sockaddr_in {
  short sin_family;
  u_short sin_port;  // network order
  in_addr sin_addr;
  char sin_zero[8];
};
static_assert(sizeof(sockaddr_in) == 16 && sizeof(sockaddr) == 16);

struct linger {
  u_short l_onoff;
  u_short l_linger;
};
static_assert(sizeof(linger) == 4);

struct hostent {
  char* h_name;
  char** h_aliases;
  short h_addrtype;
  short h_length;
  char** h_addr_list;
};

int WSAStartup(WORD version, WSADATA* data);
int WSACleanup();
int WSAGetLastError();
void WSASetLastError(int error);

SOCKET socket(int af, int type, int protocol);
int connect(SOCKET s, const sockaddr* name, int nameLength);
int send(SOCKET s, const char* buffer, int length, int flags);
int recv(SOCKET s, char* buffer, int length, int flags);
int shutdown(SOCKET s, int how);
int closesocket(SOCKET s);
int ioctlsocket(SOCKET s, long command, DWORD* argument);
int getsockname(SOCKET s, sockaddr* name, int* nameLength);
int setsockopt(SOCKET s, int level, int name, const char* value, int length);
int getsockopt(SOCKET s, int level, int name, char* value, int* length);
int gethostname(char* name, int length);
hostent* gethostbyname(const char* name);

u_short htons(u_short value);
u_short ntohs(u_short value);
DWORD htonl(DWORD value);
DWORD ntohl(DWORD value);

// ---- Secure sockets ----
// setsockopt(SOL_SOCKET, SO_SECURE, SO_SEC_SSL) before connect makes the
// socket a TLS client: connect then also runs the handshake (SNI from the
// peer name) and calls the certificate hook on the connecting thread with
// SSL_CERT_X59, the presented chain (DER, leaf first) and
// SSL_CERT_FLAG_ISSUER_UNKNOWN unless the chain verifies against the Root
// store; a non-zero hook result fails connect with that value. A peer name
// the leaf does not match (subjectAltName, else CN) then fails it with
// SEC_E_WRONG_PRINCIPAL. send and recv carry the TLS stream, FIONREAD counts
// decrypted bytes, an end without close_notify is WSAECONNRESET.
inline constexpr int SO_SECURE = kWsSoSecure;
inline constexpr DWORD SO_SEC_SSL = kWsSoSecSsl;
inline constexpr DWORD SO_SSL_SET_VALIDATE_CERT_HOOK = kWsSslSetValidateCertHook;
inline constexpr DWORD SO_SSL_SET_PROTOCOLS = kWsSslSetProtocols;
inline constexpr DWORD SO_SSL_SET_PEERNAME = kWsSslSetPeerName;
inline constexpr DWORD SO_SSL_GET_CONNECTION_INFO = kWsSslGetConnectionInfo;
inline constexpr DWORD SSL_CERT_X59 = kSslCertX509;
inline constexpr DWORD SSL_CERT_FLAG_ISSUER_UNKNOWN = kSslCertFlagIssuerUnknown;
inline constexpr DWORD SEC_E_WRONG_PRINCIPAL = kSecEWrongPrincipal;

struct BLOB {
  DWORD cbSize;
  BYTE* pBlobData;
};

using SSLVALIDATECERTFUNC = int (*)(DWORD type, LPVOID argument, DWORD chainLength, BLOB* chain, DWORD flags);

struct SSLVALIDATECERTHOOK {
  SSLVALIDATECERTFUNC HookFunc;
  LPVOID pvArg;
};

struct SSLPROTOCOL {
  DWORD dwProtocol;
  DWORD dwVersion;
  DWORD dwFlags;
};

struct SSLPROTOCOLS {
  DWORD dwCount;
  SSLPROTOCOL ProtocolList[1];
};

struct SSLCONNECTIONINFO {
  DWORD dwProtocol;
  DWORD aiCipher;
  DWORD dwCipherStrength;
  DWORD aiHash;
  DWORD dwHashStrength;
  DWORD aiExch;
  DWORD dwExchStrength;
};
static_assert(sizeof(SSLCONNECTIONINFO) == 28);

int WSAIoctl(SOCKET s, DWORD code, LPVOID in, DWORD inLength, LPVOID out, DWORD outLength, LPDWORD returned,
             LPVOID overlapped, LPVOID completion);

// Layer's own: the standard name of a secure socket's negotiated suite
// ("TLS_ECDHE_RSA_WITH_AES_128_GCM_SHA256"), which SSLCONNECTIONINFO cannot
// always express: its length (the terminator written too), or SOCKET_ERROR.
int vsCeSsl_getCipherSuiteName(SOCKET s, char* name, int size);

// Layer's own: caps every time-out of the network calls at ms (0: no cap);
// the test hooks and the launchers' --net-timeout use it.
void vsCeNet_setTimeoutCap(DWORD ms);
