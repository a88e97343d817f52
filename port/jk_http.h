// The HTTP functions of the platform port that the VM thread calls.
//
// Every call returns at once; its outcome arrives later as an HTTP event
// posted through AmNotifyHttpEvent(param, event, value), where param is the
// caller's value given to JkHttpOpen. A GET without headers or body runs
//   JkHttpOpen -> event 1, JkHttpFinishRequest -> event 6,
//   JkHttpRead ... -> event 7 with the bytes placed in the buffer: first the
//   response header text (status line, header lines and the empty line,
//   without "Transfer-Encoding" lines), then the body, then 0 at its end,
//   JkHttpClose -> event 8.
// A failure posts event 0 with an error code. A command that a later call
// replaced before the worker took it, or that a close cut short, ends with
// event 0 and 10000 before the close's event.
#pragma once

#include <cstdint>

enum : int32_t {
  kJkHttpMethodGet = 1,
  kJkHttpMethodHead = 2,
  kJkHttpMethodPost = 3,
};

enum : int32_t {
  kJkHttpEventError = 0,
  kJkHttpEventOpen = 1,
  kJkHttpEventEstablishSslSession = 2,
  kJkHttpEventWriteHeader = 3,
  kJkHttpEventWrite = 4,
  kJkHttpEventFlush = 5,
  kJkHttpEventFinishRequest = 6,
  kJkHttpEventRead = 7,
  kJkHttpEventClose = 8,
};

// The error code of a failure that is not the Internet library's.
inline constexpr int32_t kJkHttpErrorCustomerSpecMin = 10000;

// Error codes of event 0 (besides kJkHttpErrorCustomerSpecMin).
enum : int32_t {
  kJkHttpErrorTimeout = 1,
  kJkHttpErrorCertBadExtensions = 101,
  kJkHttpErrorCertExpired = 103,
  kJkHttpErrorCertNotYetValid = 106,
  kJkHttpErrorCertSitenameMismatch = 107,
  kJkHttpErrorCertUnrecognizedIssuer = 108,
  kJkHttpErrorCertBadTime = 114,
};

// One request header as the natives hand it over: the addresses (below
// 4 GiB) and lengths of the name and value bytes, not terminated.
struct JkHttpHeader {
  uint32_t name;
  uint32_t nameLength;
  uint32_t value;
  uint32_t valueLength;
};
static_assert(sizeof(JkHttpHeader) == 16);

// The session and the three workers: once per MIDlet run. 1 or 0.
int32_t HttpInitialize();
int32_t HttpFinalize();

// A handle (0 or more) or -1.
int32_t JkHttpOpen(const char* url, int32_t urlLength, int32_t method, uint32_t param);
// Each: 0 when the command was handed to the worker, else -1.
int32_t JkHttpWriteHeader(int32_t handle, const JkHttpHeader* headers, int32_t count);
int32_t JkHttpWrite(int32_t handle, const uint8_t* data, int32_t length);
// Posts event 5 at once.
int32_t JkHttpFlush(int32_t handle);
int32_t JkHttpFinishRequest(int32_t handle);
int32_t JkHttpRead(int32_t handle, uint8_t* buffer, int32_t length);
// The bytes a read can give without waiting, or -1.
int32_t JkHttpAvailable(int32_t handle);
int32_t JkHttpClose(int32_t handle);

// The security information of an https connection and its server
// certificate. Texts: a null buffer gives the length; a buffer of at least
// that length receives the text without terminator and 0 is returned; a
// smaller one gives -1. Every query gives -1 for a connection without a
// server certificate (plain http included), except the type, "X.509".
int32_t JkSecurityInfoGetProtocol(int32_t connection);
int32_t JkSecurityInfoGetCipherSuite(int32_t connection, char16_t* buffer, int32_t size);
int32_t JkServerCertGetType(int32_t connection, char16_t* buffer, int32_t size);
int32_t JkServerCertGetVersion(int32_t connection);
int32_t JkServerCertGetSubject(int32_t connection, char16_t* buffer, int32_t size);
int32_t JkServerCertGetIssuer(int32_t connection, char16_t* buffer, int32_t size);
int32_t JkServerCertGetSigAlgName(int32_t connection, char16_t* buffer, int32_t size);
// Bytes; *form (not null) receives 0 for the short form, 1 for the long one.
int32_t JkServerCertGetNotBefore(int32_t connection, char* buffer, int32_t size, int32_t* form);
int32_t JkServerCertGetNotAfter(int32_t connection, char* buffer, int32_t size, int32_t* form);
int32_t JkServerCertGetSerialNumber(int32_t connection, uint8_t* buffer, int32_t size);
