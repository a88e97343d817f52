// URL splitting, the request path and header lines on hostile text: no
// crash, and what comes out keeps its rules (a cracked host and path fit
// their buffers; an encoded path holds only visible ASCII and no fragment;
// split headers hold no CR, LF or ':' in their names and no CR or LF in
// their values).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ce/base/codepage.h"
#include "ce/inet/url.h"
#include "ce/inet/wininet.h"
#include "tests/support/fuzz_main.h"

namespace {

void body(const uint8_t* data, size_t size) {
  if (size > 1 << 14) return;
  const std::string text(reinterpret_cast<const char*>(data), size);

  const std::u16string url = vsCeCodepage_utf16(text);
  URL_COMPONENTSW parts{};
  parts.dwStructSize = sizeof parts;
  WCHAR host[257];
  WCHAR path[257];
  parts.lpszHostName = host;
  parts.dwHostNameLength = 257;
  parts.lpszUrlPath = path;
  parts.dwUrlPathLength = 257;
  if (!url.empty() && InternetCrackUrlW(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts)) {
    if (parts.dwHostNameLength == 0 || parts.dwHostNameLength > 256 || parts.dwUrlPathLength > 256)
      __builtin_trap();
    if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) __builtin_trap();
  }

  const std::string encoded = vsCeInet_encodePath(text);
  if (encoded.empty() || encoded[0] != '/') __builtin_trap();
  for (char c : encoded) {
    auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte > 0x7E || byte == '#') __builtin_trap();
  }

  std::vector<std::pair<std::string, std::string>> headers;
  if (vsCeInet_splitHeaders(text, &headers)) {
    for (const auto& [name, value] : headers) {
      if (name.empty() || name.find_first_of("\r\n:") != std::string::npos) __builtin_trap();
      if (value.find_first_of("\r\n") != std::string::npos) __builtin_trap();
    }
  }
}

}  // namespace

VS_FUZZ_TARGET(body)
