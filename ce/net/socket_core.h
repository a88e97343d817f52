// The implementation side of the CE Winsock calls (ce/net/winsock.h), in
// names and types that clash with no host socket header: winsock_api.cpp
// gives them their CE names, socket_core.cpp implements them over the host.
// Records cross as the bytes of their CE layout.
#pragma once

#include <cstdint>

namespace vsnet {

int startup(uint16_t version, void* wsaData);
int cleanup();
uintptr_t open(int af, int type, int protocol);
int connect(uintptr_t s, const void* name, int nameLength);
int send(uintptr_t s, const char* buffer, int length);
int recv(uintptr_t s, char* buffer, int length);
int shutdown(uintptr_t s, int how);
int close(uintptr_t s);
int ioctl(uintptr_t s, long command, uint32_t* argument);
int getsockname(uintptr_t s, void* name, int* nameLength);
int setsockopt(uintptr_t s, int level, int name, const char* value, int length);
int getsockopt(uintptr_t s, int level, int name, char* value, int* length);
int gethostname(char* name, int length);
// The calling thread's hostent record (CE layout), or null.
void* gethostbyname(const char* name);
// WSAIoctl of a secure socket.
int wsaIoctl(uintptr_t s, uint32_t code, const void* in, uint32_t inLength, void* out, uint32_t outLength,
             uint32_t* returned);
// The standard name of a secure socket's suite with its terminator: its
// length, or -1 (WSAEFAULT for a short buffer, WSAENOTCONN before the
// handshake).
int cipherSuiteName(uintptr_t s, char* out, int size);
void setTimeoutCap(uint32_t ms);
// ms, or the cap of setTimeoutCap when that is lower (the Internet library
// caps its time-outs with it too).
uint32_t capped(uint32_t ms);

// True for an RFC 1123 host name or a dotted IPv4 address.
bool validHostName(const char* name);

}  // namespace vsnet
