// The texts of SMS messaging, shared by the messaging port and its tests:
// the SMS URL, the message text that crosses Sentrel, the UTF-8 codec of
// message payloads and the segment count. Pure functions over bytes; every
// input may come from another phone or a MIDlet and is bounds-checked.
//
// SMS URL: "sms://" (any letter case), then the phone (an optional "+" and
// decimal digits only), then optionally ":" and the port (decimal digits,
// below 65536); the last ":" separates phone and port. A server URL has no
// phone and a port; a client URL has a phone and maybe a port.
//
// Message text:
//   "Content-Type=text\r\n" or "Content-Type=binary\r\n"
//   "Send-Time=<decimal milliseconds since 1970-01-01 UTC>\r\n"
//   "\r\n"
//   payload (UTF-8 text or binary bytes)
// Reading: a line ends at a CR and the byte after the CR is skipped; an
// empty line ends the header. A "Content-Type" line makes the message text
// when its value (after the first "=") is exactly "text", else binary; a
// "Send-Time" line gives the time (a value that is not a plain decimal
// number of 64 bits gives none). Lines of other names are ignored. A
// datagram without a header of this format (no empty line, or no
// "Content-Type" or "Send-Time" line before it) comes from a phone outside
// the system: a binary message of the whole datagram, without a time.
//
// UTF-8 decoding: one step serves both the count of UTF-16 units and the
// conversion, so a count always equals what the conversion writes; an
// invalid or overlong sequence, an encoded surrogate or a value above
// U+10FFFF becomes one "?" per offending byte. Encoding: an unpaired
// surrogate becomes "?".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr uint32_t kWmaTypeText = 1;
inline constexpr uint32_t kWmaTypeBinary = 2;
inline constexpr int64_t kWmaNoTime = -1;

// The carrier's largest datagram, less the longest header the writer makes:
// a payload above this cannot be sent (0 segments).
inline constexpr uint32_t kWmaMaxDatagram = 60000;
inline constexpr uint32_t kWmaMaxHeader = 55;  // "Content-Type=binary\r\n" + "Send-Time=<20>\r\n" + "\r\n"
inline constexpr uint32_t kWmaMaxPayload = kWmaMaxDatagram - kWmaMaxHeader;
static_assert(kWmaMaxHeader == 21 + 10 + 20 + 2 + 2, "longest header");

struct WmaUrl {
  std::string phone;  // empty for a server URL
  int32_t port = -1;  // -1 when the URL has none
  bool server() const { return phone.empty(); }
};

// Parses an SMS URL: false when it is not one.
bool vsWmaUrl_parse(const char* text, size_t length, WmaUrl* out);

// The 16 ports no message is sent to (and no server opens).
bool vsWmaUrl_isReservedPort(int32_t port);

struct WmaText {
  uint32_t type = kWmaTypeText;
  int64_t sendTime = kWmaNoTime;
  std::vector<uint8_t> payload;
};

// The message text of a message.
std::vector<uint8_t> vsWmaText_write(uint32_t type, int64_t sendTime, const uint8_t* payload, size_t length);
// Reads a received datagram.
WmaText vsWmaText_read(const uint8_t* data, size_t length);

// UTF-16 units of the UTF-8 bytes.
size_t vsWmaText_utf16Length(const uint8_t* utf8, size_t length);
// Converts into at most `units` units: the number written.
size_t vsWmaText_toUtf16(const uint8_t* utf8, size_t length, uint16_t* out, size_t units);
std::string vsWmaText_toUtf8(const uint16_t* text, size_t units);

// Segments of a message of that type whose payload has that many bytes
// (binary) or UTF-16 units (text): ceil((n + 40) / 256) with n the bytes
// of a binary message or twice the units of a text; 0 when the payload's
// bytes on the carrier (binary bytes or UTF-8 bytes) exceed kWmaMaxPayload.
int32_t vsWmaText_segments(uint32_t type, size_t units, size_t carrierBytes);
