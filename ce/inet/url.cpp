// URL splitting, path encoding and header lines (see url.h, wininet.h).
#include "ce/inet/url.h"

#include <cstring>

#include "ce/inet/wininet.h"

namespace {

// Compares without regard to case by folding only A to Z in text, so ascii must already be lower
// case; "HTTPS" matches "https", but a length difference fails at once.
bool equalsAscii(const std::u16string& text, const char* ascii) {
  size_t n = std::strlen(ascii);
  if (text.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    char16_t c = text[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    if (c != static_cast<char16_t>(ascii[i])) return false;
  }
  return true;
}

// One component: copied into the caller's buffer, or pointed at within the
// URL, as the caller asked. False with ERROR_INSUFFICIENT_BUFFER when the
// buffer is too small.
bool give(const WCHAR* url, size_t begin, size_t end, WCHAR** field, DWORD* length) {
  // A null field with a nonzero length asks for a pointer into the URL and its length, with no
  // terminator. A null field with length 0 means the component is not wanted and is left
  // untouched.
  size_t n = end - begin;
  if (*field == nullptr) {
    if (*length != 0) {
      *field = const_cast<WCHAR*>(url + begin);
      *length = static_cast<DWORD>(n);
    }
    return true;
  }
  // The buffer must also hold the terminator: for "host" (n 4) a length of 4 fails and sets
  // *length to 5, the size needed. On success *length excludes the terminator.
  if (*length <= n) {
    *length = static_cast<DWORD>(n + 1);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return false;
  }
  std::memcpy(*field, url + begin, n * sizeof(WCHAR));
  (*field)[n] = 0;
  *length = static_cast<DWORD>(n);
  return true;
}

BOOL invalid() {
  SetLastError(ERROR_INTERNET_INVALID_URL);
  return FALSE;
}

}  // namespace

BOOL InternetCrackUrlW(const WCHAR* url, DWORD length, DWORD, URL_COMPONENTSW* c) {
  if (url == nullptr || c == nullptr || c->dwStructSize != sizeof *c) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  size_t size = length;
  // A length of 0 means the URL runs to its terminator.
  if (size == 0)
    while (url[size] != 0) ++size;
  const std::u16string text(url, size);
  size_t colon = text.find(u':');
  if (colon == std::u16string::npos || colon == 0) return invalid();
  const std::u16string scheme = text.substr(0, colon);
  INTERNET_SCHEME number = equalsAscii(scheme, "http")    ? INTERNET_SCHEME_HTTP
                           : equalsAscii(scheme, "https") ? INTERNET_SCHEME_HTTPS
                                                          : INTERNET_SCHEME_UNKNOWN;
  if (number == INTERNET_SCHEME_UNKNOWN) {
    SetLastError(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
    return FALSE;
  }
  // compare with a count of 2 also fails when fewer than two characters follow the colon, so
  // "http:" alone is invalid.
  if (text.compare(colon + 1, 2, u"//") != 0) return invalid();
  size_t authority = colon + 3;
  size_t authorityEnd = text.find_first_of(u"/?#", authority);
  if (authorityEnd == std::u16string::npos) authorityEnd = size;
  size_t at = text.rfind(u'@', authorityEnd);
  size_t userBegin = authority;
  size_t userEnd = authority;
  size_t passBegin = authority;
  size_t passEnd = authority;
  size_t hostBegin = authority;
  if (at != std::u16string::npos && at >= authority) {
    size_t split = text.find(u':', authority);
    userEnd = split != std::u16string::npos && split < at ? split : at;
    passBegin = userEnd < at ? userEnd + 1 : at;
    passEnd = at;
    hostBegin = at + 1;
  }
  // The first ':' after the host starts within the authority begins the port. Without one, the
  // scheme's default port is kept.
  size_t portColon = text.find(u':', hostBegin);
  size_t hostEnd = portColon != std::u16string::npos && portColon < authorityEnd ? portColon : authorityEnd;
  if (hostEnd == hostBegin) return invalid();
  INTERNET_PORT port =
      number == INTERNET_SCHEME_HTTPS ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT;
  if (hostEnd < authorityEnd) {
    uint32_t value = 0;
    // A port ':' with no digits is invalid. The check after each digit rejects "65536" at its last
    // digit.
    if (hostEnd + 1 == authorityEnd) return invalid();
    for (size_t i = hostEnd + 1; i < authorityEnd; ++i) {
      char16_t d = text[i];
      if (d < u'0' || d > u'9') return invalid();
      value = value * 10 + (d - u'0');
      if (value > 65535) return invalid();
    }
    port = static_cast<INTERNET_PORT>(value);
  }
  size_t pathEnd = size;
  // The query and fragment are split off only when the caller asked for extra info, by a buffer or
  // a nonzero length. Otherwise the path runs to the end of the URL.
  bool extraApart = c->lpszExtraInfo != nullptr || c->dwExtraInfoLength != 0;
  if (extraApart) {
    size_t extra = text.find_first_of(u"?#", authorityEnd);
    if (extra != std::u16string::npos) pathEnd = extra;
  }
  c->nScheme = number;
  c->nPort = port;
  // The components are given in this order, and a failure stops at that component. nScheme, nPort
  // and the components before it are already set.
  if (!give(url, 0, colon, &c->lpszScheme, &c->dwSchemeLength)) return FALSE;
  if (!give(url, hostBegin, hostEnd, &c->lpszHostName, &c->dwHostNameLength)) return FALSE;
  if (!give(url, userBegin, userEnd, &c->lpszUserName, &c->dwUserNameLength)) return FALSE;
  if (!give(url, passBegin, passEnd, &c->lpszPassword, &c->dwPasswordLength)) return FALSE;
  if (!give(url, authorityEnd, pathEnd, &c->lpszUrlPath, &c->dwUrlPathLength)) return FALSE;
  if (extraApart && !give(url, pathEnd, size, &c->lpszExtraInfo, &c->dwExtraInfoLength)) return FALSE;
  return TRUE;
}

std::string vsCeInet_encodePath(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Encoding stops at the first '#'. '%' and '?' pass unchanged, so escapes and the query already
  // in the path stay. "a b" becomes "/a%20b", and an empty path becomes "/".
  for (char c : path) {
    auto byte = static_cast<unsigned char>(c);
    if (byte == '#') break;
    if (byte <= 0x20 || byte > 0x7E) {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  if (out.empty() || out[0] != '/') out = "/" + out;
  return out;
}

bool vsCeInet_splitHeaders(const std::string& text,
                           std::vector<std::pair<std::string, std::string>>* headers) {
  size_t begin = 0;
  // Empty lines are skipped, so blank and trailing CRLFs are accepted. The name is not trimmed,
  // and only leading blanks leave the value. Pairs found before a failing line stay appended to
  // headers. "A: 1\r\n\r\nB:\t2" gives ("A","1") and ("B","2").
  while (begin < text.size()) {
    size_t end = text.find("\r\n", begin);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(begin, end - begin);
    begin = end + 2;
    if (line.empty()) continue;
    if (line.find_first_of("\r\n") != std::string::npos) return false;
    size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    size_t value = line.find_first_not_of(" \t", colon + 1);
    headers->emplace_back(line.substr(0, colon), value == std::string::npos ? "" : line.substr(value));
  }
  return true;
}
