// The TLS side of a secure socket (SO_SECURE), over OpenSSL, in neutral
// types: socket_core.cpp owns the waiting, this file the protocol. Every
// call is non-blocking; a result kWant* asks the caller to wait for the
// descriptor and call again. The caller serialises the calls on a session
// and never holds its lock while it waits.
#pragma once

#include <cstdint>
#include <string>

namespace vsnet::tls {

enum : int { kDone = 0, kWantRead = -2, kWantWrite = -3, kFailed = -1 };

// The certificate hook of the socket: (type, argument, chain count, chain
// of CE BLOB records, flags) -> 0 to accept.
using Hook = int (*)(uint32_t type, void* argument, uint32_t count, void* chain, uint32_t flags);

struct Session;

Session* create();
void destroy(Session* session);
void setHook(Session* session, Hook hook, void* argument);
void setPeerName(Session* session, const std::string& name);

// One step of the handshake on the connected descriptor: kDone, kWant*, or
// kFailed with *error the WSA error. After the handshake the hook runs with
// the presented chain, then the peer name is checked.
int handshake(Session* session, int fd, uint32_t* error);
// Bytes moved (0 at close_notify), kWant*, or kFailed with *error.
int read(Session* session, char* buffer, int length, uint32_t* error);
int write(Session* session, const char* buffer, int length, uint32_t* error);
// Decrypted bytes ready (processing a record that has arrived).
uint32_t pending(Session* session);
// The 28-byte SSLCONNECTIONINFO of the session: false before the handshake.
bool connectionInfo(Session* session, void* out);
// The negotiated suite's standard name, or empty before the handshake.
std::string cipherName(Session* session);
// The same two for an OpenSSL session (SSL*) of another owner (the
// Internet library's): false / empty when it has no cipher yet.
bool connectionInfoOf(void* ssl, void* out);
std::string cipherNameOf(void* ssl);
// Sends close_notify, best effort.
void close(Session* session);

}  // namespace vsnet::tls
