// The text rules of the Internet library that need no network: URL
// splitting (InternetCrackUrlW, in wininet.h), the request path as sent and
// the header lines of HttpAddRequestHeadersW.
#pragma once

#include <string>
#include <utility>
#include <vector>

// The path as it goes on the request line: the fragment dropped, spaces,
// controls and bytes above 0x7E percent-encoded, a "/" in front of a path
// that does not begin with one.
std::string vsCeInet_encodePath(const std::string& path);

// Splits CRLF-separated header lines into names and values (the value
// without leading blanks). False for a line without ':' or an empty name,
// or for a CR or LF that is not part of a CRLF.
bool vsCeInet_splitHeaders(const std::string& text,
                           std::vector<std::pair<std::string, std::string>>* headers);
