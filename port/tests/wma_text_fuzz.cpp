// The message-text reader and the SMS URL parser on any datagram: the
// reader's message writes and reads back unchanged, the UTF-8 count equals
// what the conversion writes, and a parsed URL has a valid port.
#include <vector>

#include "port/wma_text.h"
#include "tests/support/fuzz_main.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

void body(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return;
  WmaUrl url;
  if (vsWmaUrl_parse(reinterpret_cast<const char*>(data), size, &url))
    check(url.port >= -1 && url.port <= 65535 && (url.port >= 0 || !url.server()));
  const WmaText m = vsWmaText_read(data, size);
  check(m.type == kWmaTypeText || m.type == kWmaTypeBinary);
  check(m.payload.size() <= size);
  const std::vector<uint8_t> again = vsWmaText_write(m.type, m.sendTime, m.payload.data(), m.payload.size());
  const WmaText back = vsWmaText_read(again.data(), again.size());
  check(back.type == m.type && back.sendTime == m.sendTime && back.payload == m.payload);
  const size_t units = vsWmaText_utf16Length(data, size);
  check(units <= 2 * size);
  std::vector<uint16_t> out(units + 1, 0xFFFF);
  check(vsWmaText_toUtf16(data, size, out.data(), units) == units && out[units] == 0xFFFF);
}

}  // namespace

VS_FUZZ_TARGET(body)
