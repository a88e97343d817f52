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
// Asynchronous sessions (INTERNET_FLAG_ASYNC): InternetOpenUrlW and a read
// whose bytes are not all there return FALSE (or NULL) with
// ERROR_IO_PENDING, and the request's worker thread carries the call on
// and reports through the status callback, never under a layer lock, with
// the context given at open: for an open HANDLE_CREATED with the handle
// first, the connection statuses, then REQUEST_COMPLETE; for a read
// REQUEST_COMPLETE. A close from another thread ends a pending call with
// its REQUEST_COMPLETE (ERROR_INTERNET_OPERATION_CANCELLED) before the
// close returns; a close from inside the callback silences the handle.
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
inline constexpr DWORD INTERNET_FLAG_RELOAD = 0x80000000;
// InternetOpenW: the session's calls complete through the status callback.
inline constexpr DWORD INTERNET_FLAG_ASYNC = 0x10000000;

// Status codes of the status callback.
inline constexpr DWORD INTERNET_STATUS_RESOLVING_NAME = 10;
inline constexpr DWORD INTERNET_STATUS_NAME_RESOLVED = 11;
inline constexpr DWORD INTERNET_STATUS_CONNECTING_TO_SERVER = 20;
inline constexpr DWORD INTERNET_STATUS_CONNECTED_TO_SERVER = 21;
inline constexpr DWORD INTERNET_STATUS_SENDING_REQUEST = 30;
inline constexpr DWORD INTERNET_STATUS_REQUEST_SENT = 31;
inline constexpr DWORD INTERNET_STATUS_RECEIVING_RESPONSE = 40;
inline constexpr DWORD INTERNET_STATUS_RESPONSE_RECEIVED = 41;
inline constexpr DWORD INTERNET_STATUS_CTL_RESPONSE_RECEIVED = 42;
inline constexpr DWORD INTERNET_STATUS_PREFETCH = 43;
inline constexpr DWORD INTERNET_STATUS_CLOSING_CONNECTION = 50;
inline constexpr DWORD INTERNET_STATUS_CONNECTION_CLOSED = 51;
inline constexpr DWORD INTERNET_STATUS_HANDLE_CREATED = 60;
inline constexpr DWORD INTERNET_STATUS_HANDLE_CLOSING = 70;
inline constexpr DWORD INTERNET_STATUS_DETECTING_PROXY = 80;
inline constexpr DWORD INTERNET_STATUS_REQUEST_COMPLETE = 100;
inline constexpr DWORD INTERNET_STATUS_REDIRECT = 110;
inline constexpr DWORD INTERNET_STATUS_INTERMEDIATE_RESPONSE = 120;
inline constexpr DWORD INTERNET_STATUS_USER_INPUT_REQUIRED = 140;
inline constexpr DWORD INTERNET_STATUS_STATE_CHANGE = 200;
inline constexpr DWORD INTERNET_STATUS_COOKIE_SENT = 320;
inline constexpr DWORD INTERNET_STATUS_COOKIE_RECEIVED = 321;
inline constexpr DWORD INTERNET_STATUS_PRIVACY_IMPACTED = 324;
inline constexpr DWORD INTERNET_STATUS_P3P_HEADER = 325;
inline constexpr DWORD INTERNET_STATUS_P3P_POLICYREF = 326;
inline constexpr DWORD INTERNET_STATUS_COOKIE_HISTORY = 327;

// The information of HANDLE_CREATED (dwResult: the handle) and of
// REQUEST_COMPLETE (dwResult: the handle after an open, TRUE after a read;
// 0 or FALSE with dwError on failure).
struct INTERNET_ASYNC_RESULT {
  DWORD_PTR dwResult;
  DWORD dwError;
};

using INTERNET_STATUS_CALLBACK = void (*)(HINTERNET handle, DWORD_PTR context, DWORD status,
                                          void* information, DWORD informationLength);
inline const INTERNET_STATUS_CALLBACK INTERNET_INVALID_STATUS_CALLBACK =
    reinterpret_cast<INTERNET_STATUS_CALLBACK>(~uintptr_t{0});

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
inline constexpr DWORD HTTP_QUERY_CONTENT_TYPE = 1;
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
// The handle's callback, inherited by the handles made from it afterwards:
// the previous one (NULL for none); NULL removes it;
// INTERNET_INVALID_STATUS_CALLBACK for a bad handle.
INTERNET_STATUS_CALLBACK InternetSetStatusCallbackW(HINTERNET handle, INTERNET_STATUS_CALLBACK callback);
// A GET of an http or https URL (another scheme: 12006) on a session; the
// flags INTERNET_FLAG_RELOAD and the headers are taken. Synchronous: the
// request handle once the response head is there. Asynchronous: NULL with
// ERROR_IO_PENDING; the handle comes with HANDLE_CREATED.
HINTERNET InternetOpenUrlW(HINTERNET session, const WCHAR* url, const WCHAR* headers, DWORD headersLength,
                           DWORD flags, DWORD_PTR context);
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
// Asynchronous session: complete at once (TRUE) when length bytes, or all
// that remain of the body, are there; else FALSE with ERROR_IO_PENDING,
// and buffer and *read are filled before REQUEST_COMPLETE; they must stay
// valid until then.
BOOL InternetReadFile(HINTERNET request, void* buffer, DWORD length, DWORD* read);
BOOL InternetCloseHandle(HINTERNET handle);
BOOL InternetCrackUrlW(const WCHAR* url, DWORD length, DWORD flags, URL_COMPONENTSW* components);

// Layer's own: the body bytes received and not yet read, without waiting
// (0 for a handle that is no request).
DWORD vsCeInet_bufferedBytes(HINTERNET request);
