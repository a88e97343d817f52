// The texts of messaging: SMS URLs, the message text both ways and against
// hostile datagrams, the payload codec and the segment counts of the
// porting functions.
#include "port/wma_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/jk_wma.h"

namespace {

// Turns bytes into a string, so comparisons print readably on failure.
std::string text(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

TEST(WmaUrl, Table) {
  struct Row {
    const char* url;
    bool valid;
    const char* phone;
    int32_t port;
  };
  // The scheme is matched in any case. A phone may lack the '+', which is allowed only at its
  // start. No port gives -1. Ports 0 and 65535 pass, and anything larger is refused. An empty
  // phone with no port is refused.
  const Row rows[] = {
      {"sms://:5000", true, "", 5000},
      {"SMS://:5000", true, "", 5000},
      {"sMs://+15550002:5000", true, "+15550002", 5000},
      {"sms://+15550002", true, "+15550002", -1},
      {"sms://15550002", true, "15550002", -1},
      {"sms://:0", true, "", 0},
      {"sms://:65535", true, "", 65535},
      {"sms://:65536", false, "", -1},
      {"sms://+1:99999999999", false, "", -1},
      {"sms://+1:2:3", false, "", -1},  // the last ':' splits: "+1:2" is no phone
      {"sms://+", false, "", -1},
      {"sms://+:5000", false, "", -1},
      {"sms://1+2", false, "", -1},
      {"sms://+1555:", false, "", -1},
      {"sms://:", false, "", -1},
      {"sms://", false, "", -1},
      {"sms:/:5000", false, "", -1},
      {"smsx://:5000", false, "", -1},
      {"sms://:50a0", false, "", -1},
      {"sms://:-1", false, "", -1},
      {"sms://+1 555", false, "", -1},
      {"", false, "", -1},
  };
  for (const Row& row : rows) {
    WmaUrl url;
    const std::string s = row.url;
    // ASSERT stops at the first row whose validity differs, before its fields are checked.
    ASSERT_EQ(vsWmaUrl_parse(s.data(), s.size(), &url), row.valid) << row.url;
    if (!row.valid) continue;
    EXPECT_EQ(url.phone, row.phone) << row.url;
    EXPECT_EQ(url.port, row.port) << row.url;
    // In every valid row, a URL is a server URL exactly when it has no phone.
    EXPECT_EQ(url.server(), url.phone.empty()) << row.url;
  }
  WmaUrl url;
  // A null URL with zero length is refused.
  EXPECT_FALSE(vsWmaUrl_parse(nullptr, 0, &url));
  // Bytes past the given length are not read.
  EXPECT_TRUE(vsWmaUrl_parse("sms://:50001", 11, &url));
  EXPECT_EQ(url.port, 5000);
}

TEST(WmaUrl, ReservedPorts) {
  for (int32_t port :
       {2805, 2923, 2948, 2949, 5502, 5503, 5508, 5511, 5512, 9200, 9201, 9202, 9203, 9207, 49996, 49999})
    EXPECT_TRUE(vsWmaUrl_isReservedPort(port)) << port;
  // Neighbours of the reserved ports, and the ends of the range, are not reserved.
  for (int32_t port : {-1, 0, 2804, 5000, 9204, 49998, 65535})
    EXPECT_FALSE(vsWmaUrl_isReservedPort(port)) << port;
}

TEST(WmaText, RoundTrip) {
  struct Row {
    uint32_t type;
    int64_t time;
    std::string payload;
  };
  // Payloads holding CR LF and blank lines come back whole: the header ends at the first blank
  // line and the rest is taken as it is. The extreme times INT64_MAX and -1 survive too.
  const Row rows[] = {
      {kWmaTypeText, 1700000000123, "hi \xCE\xA9"},
      {kWmaTypeBinary, 0, std::string("\0\r\n\r\n\xFF", 6)},
      {kWmaTypeBinary, INT64_MAX, ""},
      {kWmaTypeText, -1, "\r\n"},
  };
  for (const Row& row : rows) {
    const std::vector<uint8_t> written = vsWmaText_write(
        row.type, row.time, reinterpret_cast<const uint8_t*>(row.payload.data()), row.payload.size());
    const WmaText read = vsWmaText_read(written.data(), written.size());
    EXPECT_EQ(read.type, row.type) << row.payload;
    EXPECT_EQ(read.sendTime, row.time) << row.payload;
    EXPECT_EQ(text(read.payload), row.payload) << row.payload;
  }
  // The exact layout of the header: Content-Type and Send-Time lines, each ended by CR LF, then a
  // blank line.
  EXPECT_EQ(text(vsWmaText_write(kWmaTypeText, 42, reinterpret_cast<const uint8_t*>("x"), 1)),
            "Content-Type=text\r\nSend-Time=42\r\n\r\nx");
  // INT64_MIN has the longest decimal form, so its header is the longest for a binary message, and
  // it still fits in kWmaMaxHeader.
  EXPECT_LE(vsWmaText_write(kWmaTypeBinary, INT64_MIN, nullptr, 0).size(), kWmaMaxHeader);
}

TEST(WmaText, HostileDatagrams) {
  struct Row {
    const char* name;
    std::string datagram;
    uint32_t type;
    int64_t time;
    std::string payload;
  };
  // A phone outside the system sends plain text with no header.
  const std::string outside = "hello";
  // Without a blank line ending the header, or with only foreign lines, the datagram is binary,
  // untimed and kept whole. A Content-Type other than exactly "text" gives binary. A Send-Time
  // that is empty, non-numeric or beyond INT64_MAX gives kWmaNoTime, while type and payload still
  // follow the header.
  const Row rows[] = {
      {"outside phone", outside, kWmaTypeBinary, kWmaNoTime, outside},
      {"empty", "", kWmaTypeBinary, kWmaNoTime, ""},
      {"CR last", "Content-Type=text\r", kWmaTypeBinary, kWmaNoTime, "Content-Type=text\r"},
      {"header without end", "Content-Type=text\r\nSend-Time=5\r\n", kWmaTypeBinary, kWmaNoTime,
       "Content-Type=text\r\nSend-Time=5\r\n"},
      {"empty line last", "Content-Type=text\r\n\r", kWmaTypeText, kWmaNoTime, ""},
      {"empty line, one byte", "Content-Type=text\r\n\r\n", kWmaTypeText, kWmaNoTime, ""},
      {"capital TEXT", "Content-Type=TEXT\r\n\r\nab", kWmaTypeBinary, kWmaNoTime, "ab"},
      {"no '='", "Content-Type\r\n\r\nab", kWmaTypeBinary, kWmaNoTime, "ab"},
      {"time overflow", "Send-Time=9223372036854775808\r\n\r\nab", kWmaTypeText, kWmaNoTime, "ab"},
      {"time max", "Send-Time=9223372036854775807\r\n\r\nab", kWmaTypeText, INT64_MAX, "ab"},
      {"time junk", "Send-Time=12x\r\n\r\nab", kWmaTypeText, kWmaNoTime, "ab"},
      {"time empty", "Send-Time=\r\n\r\nab", kWmaTypeText, kWmaNoTime, "ab"},
      {"time huge", "Send-Time=" + std::string(400, '9') + "\r\n\r\nab", kWmaTypeText, kWmaNoTime, "ab"},
      {"other lines", "X=1\r\nContent-Type=binary\r\nY\r\n\r\n\r\n", kWmaTypeBinary, kWmaNoTime, "\r\n"},
      {"only foreign lines", "a\r\nb\r\n\r\nc", kWmaTypeBinary, kWmaNoTime, "a\r\nb\r\n\r\nc"},
      {"NUL in header", std::string("Content-Type=text\0\r\n\r\nz", 23), kWmaTypeBinary, kWmaNoTime, "z"},
  };
  for (const Row& row : rows) {
    const WmaText m =
        vsWmaText_read(reinterpret_cast<const uint8_t*>(row.datagram.data()), row.datagram.size());
    EXPECT_EQ(m.type, row.type) << row.name;
    EXPECT_EQ(m.sendTime, row.time) << row.name;
    EXPECT_EQ(text(m.payload), row.payload) << row.name;
  }
}

TEST(WmaText, Utf8CountEqualsConversion) {
  struct Row {
    const char* name;
    std::string utf8;
    std::u16string utf16;
  };
  // A valid 4-byte sequence gives a surrogate pair. Each malformed sequence gives one '?' per
  // byte: for example, a cut three-byte sequence gives 2 and an F8 lead gives 5.
  const Row rows[] = {
      {"ascii", "hi", u"hi"},
      {"omega", "\xCE\xA9", u"\u03A9"},
      {"euro", "\xE2\x82\xAC", u"\u20AC"},
      {"supplementary", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"lone continuation",
       "a\x80"
       "b",
       u"a?b"},
      {"cut two-byte", "\xCE", u"?"},
      {"cut three-byte", "\xE2\x82", u"??"},
      {"overlong slash", "\xC0\xAF", u"??"},
      {"encoded surrogate", "\xED\xA0\x80", u"???"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", u"????"},
      {"F8 lead", "\xF8\x88\x80\x80\x80", u"?????"},
      {"empty", "", u""},
  };
  for (const Row& row : rows) {
    const auto* in = reinterpret_cast<const uint8_t*>(row.utf8.data());
    const size_t count = vsWmaText_utf16Length(in, row.utf8.size());
    // One 0xFFFF sentinel past the counted units shows whether the conversion writes beyond the
    // count.
    std::vector<uint16_t> out(count + 1, 0xFFFF);
    EXPECT_EQ(vsWmaText_toUtf16(in, row.utf8.size(), out.data(), count), count) << row.name;
    EXPECT_EQ(std::u16string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(count)), row.utf16)
        << row.name;
    EXPECT_EQ(out[count], 0xFFFF) << row.name << ": wrote past the count";
  }
  // A short buffer is filled and no more.
  uint16_t two[3] = {0, 0, 0xFFFF};
  EXPECT_EQ(vsWmaText_toUtf16(reinterpret_cast<const uint8_t*>("abc"), 3, two, 2), 2u);
  EXPECT_EQ(two[2], 0xFFFF);
}

TEST(WmaText, Utf16ToUtf8) {
  // A valid pair becomes one 4-byte UTF-8 sequence. A high surrogate followed by 'b', and a low
  // surrogate at the end, each become '?'.
  const uint16_t pair[] = {'a', 0xD83D, 0xDE00, 0xD800, 'b', 0xDC00};
  EXPECT_EQ(vsWmaText_toUtf8(pair, 6), "a\xF0\x9F\x98\x80?b?");
  const uint16_t omega[] = {0x3A9};
  EXPECT_EQ(vsWmaText_toUtf8(omega, 1), "\xCE\xA9");
}

// Records for the segment functions live in static storage, below 4 GiB.
JkWmaMessage gRecord;
// One element past kWmaMaxPayload, so the over-limit rows fit.
uint8_t gBytes[kWmaMaxPayload + 1];
uint16_t gUnits[kWmaMaxPayload + 1];

TEST(WmaSegments, EdgesOfThePorts) {
  struct Row {
    uint32_t type;
    int32_t length;
    uint16_t unit;  // text units' value
    int32_t segments;
  };
  // Binary: 216 bytes fit one segment and 217 need two. Text: 108 units fit one, 109 need two, and
  // 300 need three. At the largest payload, binary and Ω text both give 235 segments, and one more
  // byte or unit gives 0.
  const Row rows[] = {
      {kWmaTypeBinary, 0, 0, 1},
      {kWmaTypeBinary, 216, 0, 1},
      {kWmaTypeBinary, 217, 0, 2},
      {kWmaTypeText, 0, 'a', 1},
      {kWmaTypeText, 108, 'a', 1},
      {kWmaTypeText, 109, 'a', 2},
      {kWmaTypeText, 300, 'a', 3},
      {kWmaTypeBinary, static_cast<int32_t>(kWmaMaxPayload), 0, 235},
      {kWmaTypeBinary, static_cast<int32_t>(kWmaMaxPayload) + 1, 0, 0},
      {kWmaTypeText, static_cast<int32_t>(kWmaMaxPayload) / 2, 0x3A9, 235},
      {kWmaTypeText, static_cast<int32_t>(kWmaMaxPayload) / 2 + 1, 0x3A9, 0},
  };
  for (const Row& row : rows) {
    gRecord = {};
    gRecord.type = static_cast<int32_t>(row.type);
    if (row.type == kWmaTypeBinary) {
      gRecord.binary = gBytes;
      gRecord.binaryLength = row.length;
    } else {
      // Each unit is set to the row's value, so the text length is its unit count.
      for (int32_t i = 0; i < row.length; ++i) gUnits[i] = row.unit;
      gRecord.text = gUnits;
      gRecord.textLength = row.length;
    }
    // Id 7 and a null URL give the same counts, so the count here depends only on the record.
    EXPECT_EQ(JkWmaGetNumberOfSegments(7, &gRecord), row.segments) << row.type << " " << row.length;
    EXPECT_EQ(JkWmaGetNumberOfSegmentsByUrl(nullptr, 0, &gRecord), row.segments)
        << row.type << " " << row.length;
  }
  // No payload counts as empty; a negative length as none.
  gRecord = {};
  gRecord.type = static_cast<int32_t>(kWmaTypeBinary);
  gRecord.binaryLength = 5000;
  EXPECT_EQ(JkWmaGetNumberOfSegments(1, &gRecord), 1);
  gRecord.binary = gBytes;
  gRecord.binaryLength = -5;
  EXPECT_EQ(JkWmaGetNumberOfSegments(1, &gRecord), 1);
  // A null record counts 0 segments, the same as an over-limit payload.
  EXPECT_EQ(JkWmaGetNumberOfSegments(1, nullptr), 0);
}

}  // namespace
