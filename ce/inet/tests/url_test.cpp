// URL splitting, the request path as sent and header lines.
#include "ce/inet/url.h"

#include <gtest/gtest.h>

#include <string>

#include "ce/base/codepage.h"
#include "ce/inet/wininet.h"

namespace {

// Prints "(null)" for a null component, so a failure message shows it instead of crashing. The
// length is in WCHARs.
std::string narrow(const WCHAR* text, DWORD length) {
  return text == nullptr ? "(null)" : vsCeCodepage_utf8(std::u16string(text, length));
}

// Each component buffer holds 257 WCHARs. Its length field is set to that capacity before the call
// and holds the component's length after a successful crack. Unlike encodePath, the path here
// keeps its fragment.
TEST(InetUrl, CrackTable) {
  const struct {
    const char* url;
    bool ok;
    INTERNET_SCHEME scheme;
    const char* host;
    int port;
    const char* path;
  } kCases[] = {
      {"http://example.com", true, INTERNET_SCHEME_HTTP, "example.com", 80, ""},
      {"https://example.com/", true, INTERNET_SCHEME_HTTPS, "example.com", 443, "/"},
      {"HTTP://Host:8080/a/b?x=1#f", true, INTERNET_SCHEME_HTTP, "Host", 8080, "/a/b?x=1#f"},
      {"http://user:pw@127.0.0.1:81/p", true, INTERNET_SCHEME_HTTP, "127.0.0.1", 81, "/p"},
      {"http://h?q", true, INTERNET_SCHEME_HTTP, "h", 80, "?q"},
      {"ftp://example.com/", false, INTERNET_SCHEME_UNKNOWN, "", 0, ""},
      {"http:/example.com", false, INTERNET_SCHEME_UNKNOWN, "", 0, ""},
      {"http://:80/", false, INTERNET_SCHEME_UNKNOWN, "", 0, ""},
      {"http://h:99999/", false, INTERNET_SCHEME_UNKNOWN, "", 0, ""},
      {"http://h:8x/", false, INTERNET_SCHEME_UNKNOWN, "", 0, ""},
      {"http://h:/", false, INTERNET_SCHEME_UNKNOWN, "", 0, ""},
      {"nothing", false, INTERNET_SCHEME_UNKNOWN, "", 0, ""},
  };
  // The rejected cases are: a non-http scheme, a single slash, an empty host, port 99999 (above
  // 65535), a port with a non-digit, and an empty port.
  for (const auto& c : kCases) {
    const std::u16string url = vsCeCodepage_utf16(c.url);
    URL_COMPONENTSW parts{};
    parts.dwStructSize = sizeof parts;
    WCHAR host[257];
    WCHAR path[257];
    parts.lpszHostName = host;
    parts.dwHostNameLength = 257;
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = 257;
    BOOL ok = InternetCrackUrlW(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts);
    EXPECT_EQ(ok != FALSE, c.ok) << c.url;
    // Fields are skipped when either side says failure, so a mismatch is reported once, by the
    // check above.
    if (!ok || !c.ok) continue;
    EXPECT_EQ(parts.nScheme, c.scheme) << c.url;
    EXPECT_EQ(narrow(host, parts.dwHostNameLength), c.host) << c.url;
    EXPECT_EQ(parts.nPort, c.port) << c.url;
    EXPECT_EQ(narrow(path, parts.dwUrlPathLength), c.path) << c.url;
  }
}

TEST(InetUrl, CrackBuffersAndExtraInfo) {
  const std::u16string url = u"http://host.example/path/x?query=1";
  URL_COMPONENTSW parts{};
  parts.dwStructSize = sizeof parts;
  WCHAR small[4];
  parts.lpszHostName = small;
  parts.dwHostNameLength = 4;
  // A URL length of 0 means the URL is null-terminated. "host.example" is 12 characters, so 13
  // with the terminator are needed but only 4 are available.
  EXPECT_FALSE(InternetCrackUrlW(url.c_str(), 0, 0, &parts));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(parts.dwHostNameLength, 13u) << "the size needed, with the terminator";

  URL_COMPONENTSW apart{};
  apart.dwStructSize = sizeof apart;
  apart.dwUrlPathLength = 1;  // pointers into the URL
  // A non-zero length with a null pointer asks for the query to be split from the path into its
  // own component.
  apart.dwExtraInfoLength = 1;
  ASSERT_TRUE(InternetCrackUrlW(url.c_str(), 0, 0, &apart));
  EXPECT_EQ(narrow(apart.lpszUrlPath, apart.dwUrlPathLength), "/path/x");
  EXPECT_EQ(narrow(apart.lpszExtraInfo, apart.dwExtraInfoLength), "?query=1");

  URL_COMPONENTSW wrongSize{};
  // A dwStructSize one byte short must be refused.
  wrongSize.dwStructSize = sizeof wrongSize - 1;
  EXPECT_FALSE(InternetCrackUrlW(url.c_str(), 0, 0, &wrongSize));
}

// Expected rules: an empty path becomes "/", and a missing leading slash is added. A fragment is
// dropped. Spaces, control bytes and bytes above 0x7E become upper-case %XX, one per byte of
// UTF-8. The query and any existing %XX pass through unchanged.
TEST(InetUrl, PathEncoding) {
  const struct {
    std::string in;
    std::string out;
  } kCases[] = {
      {"", "/"},
      {"/a b", "/a%20b"},
      {"/x#frag", "/x"},
      {"/\x01\x7f", "/%01%7F"},
      {"/\xc3\xa9", "/%C3%A9"},
      {"/ok?a=1&b=%41", "/ok?a=1&b=%41"},
      {"?q", "/?q"},
      {"relative", "/relative"},
  };
  for (const auto& c : kCases) EXPECT_EQ(vsCeInet_encodePath(c.in), c.out) << c.in;
}

TEST(InetUrl, HeaderLines) {
  std::vector<std::pair<std::string, std::string>> headers;
  // A blank line in the middle does not stop parsing, since C follows it. Spaces are trimmed
  // before a value but kept after it, giving "three  ".
  EXPECT_TRUE(vsCeInet_splitHeaders("A: 1\r\nB:2\r\n\r\nC:   three  \r\n", &headers));
  ASSERT_EQ(headers.size(), 3u);
  EXPECT_EQ(headers[0], (std::pair<std::string, std::string>{"A", "1"}));
  EXPECT_EQ(headers[1], (std::pair<std::string, std::string>{"B", "2"}));
  EXPECT_EQ(headers[2], (std::pair<std::string, std::string>{"C", "three  "}));
  // Rejected: no colon, an empty name, a lone CR or LF inside the text, and a trailing lone CR.
  const char* kBad[] = {"NoColon", ": empty name", "A: 1\rB: 2", "A: 1\nB: 2", "A: x\r"};
  for (const char* bad : kBad) {
    std::vector<std::pair<std::string, std::string>> ignored;
    EXPECT_FALSE(vsCeInet_splitHeaders(bad, &ignored)) << bad;
  }
}

}  // namespace
