// SMS URL, message text, payload codec and segments (see wma_text.h).
#include "port/wma_text.h"

#include <cstring>

namespace {

constexpr char kScheme[] = "sms://";
constexpr size_t kSchemeLength = sizeof kScheme - 1;

constexpr int32_t kReservedPorts[] = {2805, 2923, 2948, 2949, 5502, 5503, 5508,  5511,
                                      5512, 9200, 9201, 9202, 9203, 9207, 49996, 49999};
// Ties the table to the count of 16 reserved ports given in wma_text.h, so adding or removing a
// port fails to compile until both agree.
static_assert(sizeof kReservedPorts / sizeof kReservedPorts[0] == 16, "16 reserved ports");

constexpr char kContentType[] = "Content-Type";
constexpr char kSendTime[] = "Send-Time";
constexpr uint16_t kReplacement = '?';

// Segment size and per-message overhead on the carrier, in bytes.
constexpr size_t kSegmentBytes = 256;
// Added before rounding up: a 216-byte binary payload gives (216 + 40 + 255) / 256 = 1 segment,
// and 217 bytes give 512 / 256 = 2.
constexpr size_t kSegmentOverhead = 40;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A prefix match only, so a line such as "Content-Types=text" also counts as a Content-Type line.
bool startsWith(const uint8_t* line, size_t length, const char* prefix) {
  const size_t n = std::strlen(prefix);
  return length >= n && std::memcmp(line, prefix, n) == 0;
}

// A plain decimal number of 64 bits with an optional "-": false otherwise.
bool parseTime(const uint8_t* text, size_t length, int64_t* out) {
  size_t i = 0;
  const bool negative = length > 0 && text[0] == '-';
  if (negative) i = 1;
  if (i == length) return false;
  uint64_t value = 0;
  // A negative number may reach one past INT64_MAX in magnitude, so "-9223372036854775808" parses
  // while "9223372036854775808" does not.
  const uint64_t limit = negative ? static_cast<uint64_t>(INT64_MAX) + 1 : static_cast<uint64_t>(INT64_MAX);
  for (; i < length; ++i) {
    if (!isDigit(static_cast<char>(text[i]))) return false;
    const uint64_t digit = text[i] - '0';
    // Equivalent to value * 10 + digit > limit without overflowing. With limit INT64_MAX, value
    // 922337203685477580 and digit 8, (limit - 8) / 10 is 922337203685477579, so it fails. With
    // the negative limit, the bound is 922337203685477580, so it passes.
    if (value > (limit - digit) / 10) return false;
    value = value * 10 + digit;
  }
  *out = negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
  return true;
}

// One UTF-8 sequence at p (p < end): its code point (or "?") and length.
uint32_t decodeOne(const uint8_t* p, const uint8_t* end, size_t* used) {
  *used = 1;
  // *used stays 1 on every failing path, so each offending byte becomes one "?". For C0 80, the
  // overlong lead yields "?", then the lone 0x80 hits the else branch and yields another.
  const uint8_t b = *p;
  if (b < 0x80) return b;
  size_t n;
  uint32_t cp;
  uint32_t min;
  if ((b & 0xE0) == 0xC0) {
    n = 2, cp = b & 0x1Fu, min = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    n = 3, cp = b & 0x0Fu, min = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    n = 4, cp = b & 0x07u, min = 0x10000;
  } else {
    return kReplacement;
  }
  // A sequence cut off by the end of the buffer is never read past end.
  if (static_cast<size_t>(end - p) < n) return kReplacement;
  for (size_t i = 1; i < n; ++i) {
    if ((p[i] & 0xC0) != 0x80) return kReplacement;
    cp = cp << 6 | (p[i] & 0x3Fu);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
  *used = n;
  return cp;
}

// The UTF-16 units of the text: counted, and written while room is left.
size_t decode(const uint8_t* utf8, size_t length, uint16_t* out, size_t units) {
  const uint8_t* p = utf8;
  const uint8_t* end = utf8 + length;
  size_t written = 0;
  // Counts every unit even when out is null or full, which is how vsWmaText_utf16Length and
  // vsWmaText_toUtf16 agree on the same count.
  auto put = [&](uint32_t unit) {
    if (out != nullptr && written < units) out[written] = static_cast<uint16_t>(unit);
    ++written;
  };
  while (p < end) {
    size_t used = 0;
    const uint32_t cp = decodeOne(p, end, &used);
    p += used;
    if (cp >= 0x10000) {
      // Code points above the BMP become a surrogate pair. U+1F600 gives 0xF600, so 0xD800 + 0x3D
      // = 0xD83D, then 0xDC00 + 0x200 = 0xDE00.
      put(0xD800 + ((cp - 0x10000) >> 10));
      put(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      put(cp);
    }
  }
  return written;
}

}  // namespace

bool vsWmaUrl_parse(const char* text, size_t length, WmaUrl* out) {
  if (text == nullptr || length < kSchemeLength) return false;
  for (size_t i = 0; i < kSchemeLength; ++i)
    if (lower(text[i]) != kScheme[i]) return false;
  const char* rest = text + kSchemeLength;
  const size_t restLength = length - kSchemeLength;
  // No ":" leaves colon at restLength, so the whole rest is the phone and the port stays -1.
  size_t colon = restLength;
  for (size_t i = restLength; i > 0; --i)
    if (rest[i - 1] == ':') {
      colon = i - 1;
      break;
    }
  // The phone: an optional "+" and digits.
  size_t i = 0;
  if (i < colon && rest[i] == '+') ++i;
  const size_t digitsFrom = i;
  for (; i < colon; ++i)
    if (!isDigit(rest[i])) return false;
  const bool hasPhone = colon > 0;
  if (hasPhone && i == digitsFrom) return false;  // "+" alone
  WmaUrl url;
  url.phone.assign(rest, colon);
  if (colon < restLength) {
    const size_t from = colon + 1;
    if (from == restLength) return false;
    int32_t port = 0;
    for (size_t k = from; k < restLength; ++k) {
      if (!isDigit(rest[k])) return false;
      port = port * 10 + (rest[k] - '0');
      // Checking after each digit keeps port at or below 655359, so int32_t cannot overflow on
      // long digit runs.
      if (port > 65535) return false;
    }
    url.port = port;
  }
  if (!hasPhone && url.port < 0) return false;  // "sms://": neither
  *out = std::move(url);
  return true;
}

bool vsWmaUrl_isReservedPort(int32_t port) {
  for (int32_t reserved : kReservedPorts)
    if (reserved == port) return true;
  return false;
}

std::vector<uint8_t> vsWmaText_write(uint32_t type, int64_t sendTime, const uint8_t* payload, size_t length) {
  std::string header = std::string(kContentType) + "=" + (type == kWmaTypeText ? "text" : "binary") + "\r\n" +
                       kSendTime + "=" + std::to_string(sendTime) + "\r\n\r\n";
  std::vector<uint8_t> text(header.begin(), header.end());
  if (length > 0) text.insert(text.end(), payload, payload + length);
  return text;
}

WmaText vsWmaText_read(const uint8_t* data, size_t length) {
  WmaText m;
  bool known = false;
  size_t pos = 0;
  while (pos < length) {
    size_t cr = pos;
    while (cr < length && data[cr] != '\r') ++cr;
    if (cr == length) break;  // no line end: no empty line comes
    const uint8_t* line = data + pos;
    const size_t lineLength = cr - pos;
    // Skips the CR and whatever byte follows it. A CR as the last byte ends at length, so the
    // payload is empty.
    const size_t next = cr + 2 <= length ? cr + 2 : length;
    if (lineLength == 0) {
      // An empty line before any Content-Type or Send-Time line means the data is not this format.
      if (!known) break;
      m.payload.assign(data + next, data + length);
      return m;
    }
    const uint8_t* eq = static_cast<const uint8_t*>(std::memchr(line, '=', lineLength));
    const uint8_t* value = eq != nullptr ? eq + 1 : line + lineLength;
    const size_t valueLength = static_cast<size_t>(line + lineLength - value);
    if (startsWith(line, lineLength, kContentType)) {
      known = true;
      m.type = valueLength == 4 && std::memcmp(value, "text", 4) == 0 ? kWmaTypeText : kWmaTypeBinary;
    } else if (startsWith(line, lineLength, kSendTime)) {
      // With only a Send-Time line, the type stays the WmaText default, text.
      known = true;
      int64_t time = kWmaNoTime;
      m.sendTime = eq != nullptr && parseTime(value, valueLength, &time) ? time : kWmaNoTime;
    }
    pos = next;
  }
  // Not this format: the whole datagram as a binary message.
  WmaText outside;
  outside.type = kWmaTypeBinary;
  if (length > 0) outside.payload.assign(data, data + length);
  return outside;
}

size_t vsWmaText_utf16Length(const uint8_t* utf8, size_t length) { return decode(utf8, length, nullptr, 0); }

size_t vsWmaText_toUtf16(const uint8_t* utf8, size_t length, uint16_t* out, size_t units) {
  const size_t all = decode(utf8, length, out, units);
  // The total may exceed the room given, so the result is clamped to the units actually written.
  return all < units ? all : units;
}

std::string vsWmaText_toUtf8(const uint16_t* text, size_t units) {
  std::string out;
  // A lower bound only: each unit yields at least one byte.
  out.reserve(units);
  for (size_t i = 0; i < units; ++i) {
    uint32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = kReplacement;
    }
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | cp >> 6);
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | cp >> 12);
      out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | cp >> 18);
      out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

int32_t vsWmaText_segments(uint32_t type, size_t units, size_t carrierBytes) {
  if (carrierBytes > kWmaMaxPayload) return 0;
  // Text counts two bytes per UTF-16 unit whatever its UTF-8 size. So 108 units give 256 / 256 = 1
  // segment, and 109 units give 2.
  const size_t n = type == kWmaTypeBinary ? carrierBytes : 2 * units;
  return static_cast<int32_t>((n + kSegmentOverhead + kSegmentBytes - 1) / kSegmentBytes);
}
