// The CE Internet library (wininet) calls, synchronous, over libcurl.
//
// Handles (HINTERNET) are typed 32-bit handles (ce/base/handle_table.h):
// session (InternetOpenW) ─► connection (InternetConnectW) ─► request
// (HttpOpenRequestW). Closing a handle closes what hangs below it; closing a
// request from another thread ends a call blocked on it with
// ERROR_INTERNET_OPERATION_CANCELLED.
//
// A request's transfer runs on a thread of its own; the calls that wait
// (send, write, end, read, data available) wait on the request's condition
// for the transfer's progress. What goes on the wire: the request line
// (HTTP/1.1; the path's spaces, controls and bytes above 0x7E
// percent-encoded, no fragment), Host, User-Agent (the session's agent
// unless the request sets one), the caller's headers and the body framing
// (the caller's Content-Length, else chunked) only: no Accept, no Expect,
// no cookies. https trusts the device's Root store alone and never reuses a
// connection. GET and HEAD sent by HttpSendRequestW follow 301, 302, 303,
// 307 and 308 within their scheme, 10 at most.
//
// Responses: HttpQueryInfoW answers from the final response's header block
// as received; InternetReadFile gives the body de-chunked, never decoded; a
// cut or malformed body fails (12031 / 12152), never a normal end.
//
// INTERNET_OPEN_TYPE_PRECONFIG reads the key "Internet Settings" under
// HKCU Software, Microsoft, Windows, CurrentVersion: ProxyEnable (DWORD), ProxyServer
// ("host:port"), ProxyOverride (";"-separated host patterns, "<local>" for
// names without a dot); the host's proxy variables are ignored.
#pragma once

#include <cstdint>

#include "ce/base/lasterror.h"
#include "ce/core/systime.h"
#include "ce/core/windows_types.h"

struct HINTERNET__;
using HINTERNET = HINTERNET__*;
using INTERNET_PORT = WORD;
using DWORD_PTR = uintptr_t;

inline constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;
inline constexpr DWORD INTERNET_OPEN_TYPE_DIRECT = 1;
inline constexpr DWORD INTERNET_OPEN_TYPE_PROXY = 3;
inline constexpr DWORD INTERNET_SERVICE_HTTP = 3;
inline constexpr INTERNET_PORT INTERNET_DEFAULT_HTTP_PORT = 80;
inline constexpr INTERNET_PORT INTERNET_DEFAULT_HTTPS_PORT = 443;
inline constexpr INTERNET_PORT INTERNET_INVALID_PORT_NUMBER = 0;

inline constexpr DWORD INTERNET_FLAG_SECURE = 0x00800000;
inline constexpr DWORD INTERNET_FLAG_KEEP_CONNECTION = 0x00400000;
inline constexpr DWORD INTERNET_FLAG_NO_CACHE_WRITE = 0x04000000;
inline constexpr DWORD INTERNET_FLAG_NO_AUTO_REDIRECT = 0x00200000;

// Options.
inline constexpr DWORD INTERNET_OPTION_CONNECT_TIMEOUT = 2;
inline constexpr DWORD INTERNET_OPTION_SEND_TIMEOUT = 5;
inline constexpr DWORD INTERNET_OPTION_RECEIVE_TIMEOUT = 6;
inline constexpr DWORD INTERNET_OPTION_SECURITY_CERTIFICATE_STRUCT = 32;
// A request's TLS session (INTERNET_SECURITY_CONNECTION_INFO).
inline constexpr DWORD INTERNET_OPTION_SECURITY_CONNECTION_INFO = 66;
// A request's server certificate: a PCCERT_CONTEXT the caller frees.
inline constexpr DWORD INTERNET_OPTION_SERVER_CERT_CONTEXT = 105;

// HttpAddRequestHeadersW.
inline constexpr DWORD HTTP_ADDREQ_FLAG_ADD = 0x20000000;
inline constexpr DWORD HTTP_ADDREQ_FLAG_REPLACE = 0x80000000;
inline constexpr DWORD HTTP_ADDREQ_FLAG_COALESCE = 0x40000000;

// HttpQueryInfoW.
inline constexpr DWORD HTTP_QUERY_CONTENT_LENGTH = 5;
inline constexpr DWORD HTTP_QUERY_STATUS_CODE = 19;
inline constexpr DWORD HTTP_QUERY_RAW_HEADERS_CRLF = 22;
inline constexpr DWORD HTTP_QUERY_FLAG_NUMBER = 0x20000000;

// InternetCrackUrlW.
inline constexpr DWORD ICU_DECODE = 0x10000000;
inline constexpr DWORD ICU_ESCAPE = 0x80000000;

enum INTERNET_SCHEME : int32_t {
  INTERNET_SCHEME_UNKNOWN = -1,
  INTERNET_SCHEME_DEFAULT = 0,
  INTERNET_SCHEME_HTTP = 3,
  INTERNET_SCHEME_HTTPS = 4,
};

struct URL_COMPONENTSW {
  DWORD dwStructSize;
  WCHAR* lpszScheme;
  DWORD dwSchemeLength;
  INTERNET_SCHEME nScheme;
  WCHAR* lpszHostName;
  DWORD dwHostNameLength;
  INTERNET_PORT nPort;
  WCHAR* lpszUserName;
  DWORD dwUserNameLength;
  WCHAR* lpszPassword;
  DWORD dwPasswordLength;
  WCHAR* lpszUrlPath;
  DWORD dwUrlPathLength;
  WCHAR* lpszExtraInfo;
  DWORD dwExtraInfoLength;
};

// Errors.
inline constexpr DWORD ERROR_INTERNET_TIMEOUT = 12002;
inline constexpr DWORD ERROR_INTERNET_INTERNAL_ERROR = 12004;
inline constexpr DWORD ERROR_INTERNET_INVALID_URL = 12005;
inline constexpr DWORD ERROR_INTERNET_UNRECOGNIZED_SCHEME = 12006;
inline constexpr DWORD ERROR_INTERNET_NAME_NOT_RESOLVED = 12007;
inline constexpr DWORD ERROR_INTERNET_INVALID_OPTION = 12009;
inline constexpr DWORD ERROR_INTERNET_INCORRECT_HANDLE_TYPE = 12018;
inline constexpr DWORD ERROR_INTERNET_OPERATION_CANCELLED = 12017;
inline constexpr DWORD ERROR_INTERNET_INCORRECT_HANDLE_STATE = 12019;
inline constexpr DWORD ERROR_INTERNET_CANNOT_CONNECT = 12029;
inline constexpr DWORD ERROR_INTERNET_CONNECTION_ABORTED = 12030;
inline constexpr DWORD ERROR_INTERNET_CONNECTION_RESET = 12031;
inline constexpr DWORD ERROR_INTERNET_SEC_CERT_DATE_INVALID = 12037;
inline constexpr DWORD ERROR_INTERNET_SEC_CERT_CN_INVALID = 12038;
inline constexpr DWORD ERROR_INTERNET_INVALID_CA = 12045;
inline constexpr DWORD ERROR_HTTP_HEADER_NOT_FOUND = 12150;
inline constexpr DWORD ERROR_HTTP_INVALID_SERVER_RESPONSE = 12152;
inline constexpr DWORD ERROR_INTERNET_SEC_INVALID_CERT = 12169;

struct INTERNET_BUFFERSW;

struct SecPkgContext_ConnectionInfo {
  DWORD dwProtocol;
  DWORD aiCipher;
  DWORD dwCipherStrength;
  DWORD aiHash;
  DWORD dwHashStrength;
  DWORD aiExch;
  DWORD dwExchStrength;
};
static_assert(sizeof(SecPkgContext_ConnectionInfo) == 28);

struct SecPkgContext_CipherInfo {
  DWORD dwVersion;
  DWORD dwProtocol;
  DWORD dwCipherSuite;
  DWORD dwBaseCipherSuite;
  WCHAR szCipherSuite[64];  // the standard name of the suite
  WCHAR szCipher[64];
  DWORD dwCipherLen;
  DWORD dwCipherBlockLen;
  WCHAR szHash[64];
  DWORD dwHashLen;
  WCHAR szExchange[64];
  DWORD dwMinExchangeLen;
  DWORD dwMaxExchangeLen;
  WCHAR szCertificate[64];
  DWORD dwKeyType;
};

struct INTERNET_SECURITY_CONNECTION_INFO {
  DWORD dwSize;
  BOOL fSecure;
  SecPkgContext_ConnectionInfo connectionInfo;
  SecPkgContext_CipherInfo cipherInfo;
};

HINTERNET InternetOpenW(const WCHAR* agent, DWORD accessType, const WCHAR* proxy, const WCHAR* proxyBypass,
                        DWORD flags);
BOOL InternetSetOptionW(HINTERNET handle, DWORD option, void* buffer, DWORD length);
// Sessions: the time-outs. Requests: 66 and 105 (above), after the
// response of an https exchange (ERROR_INTERNET_INCORRECT_HANDLE_STATE
// before it or for http).
BOOL InternetQueryOptionW(HINTERNET handle, DWORD option, void* buffer, DWORD* length);
HINTERNET InternetConnectW(HINTERNET session, const WCHAR* server, INTERNET_PORT port, const WCHAR* user,
                           const WCHAR* password, DWORD service, DWORD flags, DWORD_PTR context);
HINTERNET HttpOpenRequestW(HINTERNET connection, const WCHAR* verb, const WCHAR* path, const WCHAR* version,
                           const WCHAR* referrer, const WCHAR** acceptTypes, DWORD flags, DWORD_PTR context);
// length -1: up to the terminator.
BOOL HttpAddRequestHeadersW(HINTERNET request, const WCHAR* headers, DWORD length, DWORD modifiers);
BOOL HttpSendRequestW(HINTERNET request, const WCHAR* headers, DWORD headersLength, void* optional,
                      DWORD optionalLength);
BOOL HttpSendRequestExW(HINTERNET request, INTERNET_BUFFERSW* in, INTERNET_BUFFERSW* out, DWORD flags,
                        DWORD_PTR context);
BOOL InternetWriteFile(HINTERNET request, const void* buffer, DWORD length, DWORD* written);
BOOL HttpEndRequestW(HINTERNET request, INTERNET_BUFFERSW* out, DWORD flags, DWORD_PTR context);
BOOL HttpQueryInfoW(HINTERNET request, DWORD infoLevel, void* buffer, DWORD* length, DWORD* index);
BOOL InternetQueryDataAvailable(HINTERNET request, DWORD* available, DWORD flags, DWORD_PTR context);
BOOL InternetReadFile(HINTERNET request, void* buffer, DWORD length, DWORD* read);
BOOL InternetCloseHandle(HINTERNET handle);
BOOL InternetCrackUrlW(const WCHAR* url, DWORD length, DWORD flags, URL_COMPONENTSW* components);

// Layer's own: the body bytes received and not yet read, without waiting
// (0 for a handle that is no request).
DWORD vsCeInet_bufferedBytes(HINTERNET request);
