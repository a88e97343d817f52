// The CE names of the Winsock calls (ce/net/winsock.h) over the layer's
// implementation (ce/net/socket_core.h), in a file that sees no host socket
// header.
#include "ce/net/socket_core.h"
#include "ce/net/winsock.h"

int WSAStartup(WORD version, WSADATA* data) { return vsnet::startup(version, data); }
int WSACleanup() { return vsnet::cleanup(); }
// WSA errors share the thread's last-error value, so a later call that sets GetLastError replaces
// the Winsock error, and the reverse.
int WSAGetLastError() { return static_cast<int>(GetLastError()); }
void WSASetLastError(int error) { SetLastError(static_cast<DWORD>(error)); }

SOCKET socket(int af, int type, int protocol) { return vsnet::open(af, type, protocol); }
int connect(SOCKET s, const sockaddr* name, int nameLength) { return vsnet::connect(s, name, nameLength); }
// The flags argument is dropped: only the buffer and length reach the core.
int send(SOCKET s, const char* buffer, int length, int) { return vsnet::send(s, buffer, length); }
int recv(SOCKET s, char* buffer, int length, int) { return vsnet::recv(s, buffer, length); }
int shutdown(SOCKET s, int how) { return vsnet::shutdown(s, how); }
int closesocket(SOCKET s) { return vsnet::close(s); }
int ioctlsocket(SOCKET s, long command, DWORD* argument) { return vsnet::ioctl(s, command, argument); }
int getsockname(SOCKET s, sockaddr* name, int* nameLength) { return vsnet::getsockname(s, name, nameLength); }
int setsockopt(SOCKET s, int level, int name, const char* value, int length) {
  return vsnet::setsockopt(s, level, name, value, length);
}
int getsockopt(SOCKET s, int level, int name, char* value, int* length) {
  return vsnet::getsockopt(s, level, name, value, length);
}
int gethostname(char* name, int length) { return vsnet::gethostname(name, length); }
// The core returns an untyped pointer to the thread's record, which is cast back to the CE hostent
// shape.
hostent* gethostbyname(const char* name) { return static_cast<hostent*>(vsnet::gethostbyname(name)); }

// Swaps the two bytes on every host. For 0x1234, value >> 8 is 0x12 and value << 8 is 0x123400
// after int promotion. Their OR is 0x123412, and the cast keeps 0x3412.
u_short htons(u_short value) { return static_cast<u_short>((value >> 8) | (value << 8)); }
// A byte swap is its own inverse, so the same swap converts in both directions.
u_short ntohs(u_short value) { return htons(value); }
DWORD htonl(DWORD value) { return __builtin_bswap32(value); }
DWORD ntohl(DWORD value) { return htonl(value); }

// The overlapped and completion arguments are not passed on.
int WSAIoctl(SOCKET s, DWORD code, LPVOID in, DWORD inLength, LPVOID out, DWORD outLength, LPDWORD returned,
             LPVOID, LPVOID) {
  return vsnet::wsaIoctl(s, code, in, inLength, out, outLength, returned);
}

int vsCeSsl_getCipherSuiteName(SOCKET s, char* name, int size) {
  return vsnet::cipherSuiteName(s, name, size);
}

void vsCeNet_setTimeoutCap(DWORD ms) { vsnet::setTimeoutCap(ms); }
