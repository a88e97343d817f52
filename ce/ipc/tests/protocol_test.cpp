// The frame codec: every kind round-trips, the seed corpus holds one valid
// frame of each kind, and hostile datagrams are refused with their reason.
#include "ce/ipc/protocol.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdio>
#include <set>
#include <string>

namespace {

// A frame of the kind with a sample value in each field.
Frame sampleFrame(const FrameKindInfo& info) {
  // Gives each field the extreme value of its type: all ones for 'u', the most negative 64-bit
  // number for 'q', and for 's' a string that ends in a character outside the 16-bit range, so it
  // holds seven UTF-16 units. Any other letter gets ten bytes. The seven units make 14 bytes and
  // the ten bytes make 10, so both need two bytes of padding. The request id has four different
  // bytes, so a swapped byte order shows up.
  Frame f{info.kind, 0x01020304u, {}};
  // `info.fields` is a NUL-terminated string with one letter per field, in wire order.
  for (const char* c = info.fields; *c != 0; ++c) {
    switch (*c) {
      case 'u': f.u32(0xFFFFFFFFu); break;
      case 'q': f.i64(INT64_MIN); break;
      case 's': f.str(u"Caf\u00e9 \U0001F600"); break;
      default: f.bin({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}); break;
    }
  }
  return f;
}

// Only used after a comparison fails. For {1,2} against {1,3} it gives "first difference at byte
// 1". When one vector is a prefix of the other, as with {1} and {1,2}, it reports "sizes 1 and 2".
std::string firstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i])
      return "first difference at byte " + std::to_string(i);
  return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
}

TEST(CeProtocol, EveryKindRoundTrips) {
  for (const FrameKindInfo& info : kFrameKinds) {
    SCOPED_TRACE(info.name);
    const Frame f = sampleFrame(info);
    const std::vector<uint8_t> bytes = vsCeIpc_encode(f);
    ASSERT_FALSE(bytes.empty());
    // Every frame is a whole number of 32-bit words, with padding included.
    EXPECT_EQ(bytes.size() % 4, 0u);
    Frame back{};
    // Starts as an empty string so that streaming it is defined even when decode leaves it alone.
    const char* reason = "";
    ASSERT_TRUE(vsCeIpc_decode(bytes.data(), bytes.size(), &back, &reason)) << reason;
    EXPECT_EQ(back.kind, f.kind);
    EXPECT_EQ(back.requestId, f.requestId);
    ASSERT_EQ(back.fields.size(), f.fields.size());
    for (size_t i = 0; i < f.fields.size(); ++i) {
      EXPECT_EQ(back.fields[i].type, f.fields[i].type) << "field " << i;
      EXPECT_EQ(back.fields[i].number, f.fields[i].number) << "field " << i;
      EXPECT_EQ(back.fields[i].text, f.fields[i].text) << "field " << i;
      EXPECT_EQ(back.fields[i].bytes, f.fields[i].bytes) << "field " << i;
    }
    // Encoding the decoded frame must give the same bytes, so every frame has exactly one
    // encoding.
    const std::vector<uint8_t> again = vsCeIpc_encode(back);
    EXPECT_EQ(again, bytes) << firstDifference(again, bytes);
  }
}

// Encode refuses a frame by returning an empty vector. 40000 units make 80000 bytes of text, which
// is past the 64 KiB limit.
TEST(CeProtocol, EncodeRefusesFieldsAgainstTheKind) {
  struct Case {
    const char* name;
    Frame frame;
  };
  const Case cases[] = {
      {"missing field", Frame{FrameKind::ShowWindow, 1, {}}.u32(4)},
      {"extra field", Frame{FrameKind::DestroyWindow, 1, {}}.u32(4).u32(5)},
      {"wrong type", Frame{FrameKind::DestroyWindow, 1, {}}.str(u"x")},
      {"unknown kind", Frame{static_cast<FrameKind>(kFrameKindCount + 1), 1, {}}},
      {"over 64 KiB", Frame{FrameKind::CreateMutex, 1, {}}.str(std::u16string(40000, u'x'))},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(vsCeIpc_encode(c.frame).empty()) << c.name;
}

// The bytes on the wire, word by word: padding after odd strings and bytes,
// empty fields, and the largest frame there may be.
TEST(CeProtocol, EncodeWritesTheWireLayout) {
  // The header is five little-endian words: the magic, version 1, the kind, the request id and the
  // total length. Here the length is 20 + 4 (hwnd) + 4 (count) + 4 (one 2-byte unit padded to a
  // word) = 32.
  const std::vector<uint8_t> title =
      vsCeIpc_encode(Frame{FrameKind::SetWindowText, 7, {}}.u32(0x0A0B0C0D).str(u"\u00e9"));
  const std::vector<uint8_t> expected = {
      0x44, 0x45, 0x43, 0x56, 1,    0, 0, 0, 4, 0, 0, 0, 7, 0, 0, 0, 32, 0, 0, 0,  // header
      0x0D, 0x0C, 0x0B, 0x0A,                                                      // hwnd
      1,    0,    0,    0,    0xE9, 0, 0, 0,                                       // one unit, padded
  };
  EXPECT_EQ(title, expected) << firstDifference(title, expected);

  Frame copy{FrameKind::SendMessage, 2, {}};
  copy.u32(1).u32(2).i64(3).i64(4).u32(5).bin({0xA1, 0xA2, 0xA3, 0xA4, 0xA5});
  std::vector<uint8_t> bytes = vsCeIpc_encode(copy);
  // 64-bit fields get no alignment padding: the first one starts at offset 28. The binary field is
  // a count word followed by its 5 bytes padded to 8.
  ASSERT_EQ(bytes.size(), 20u + 4 + 4 + 8 + 8 + 4 + 4 + 8);
  // The last 12 bytes are the binary field: the count 5, the five bytes, then three zero bytes of
  // padding.
  const std::vector<uint8_t> tail(bytes.end() - 12, bytes.end());
  const std::vector<uint8_t> tailExpected = {5, 0, 0, 0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0, 0, 0};
  EXPECT_EQ(tail, tailExpected) << firstDifference(tail, tailExpected);

  // An empty string is just its count word of 0, with no data and no padding. That makes the frame
  // 20 + 4 + 4 = 28 bytes.
  bytes = vsCeIpc_encode(Frame{FrameKind::CreateProcess, 3, {}}.str(u"").str(u""));
  const std::vector<uint8_t> empty = {0x44, 0x45, 0x43, 0x56, 1, 0, 0, 0, 16, 0, 0, 0, 3, 0,
                                      0,    0,    28,   0,    0, 0, 0, 0, 0,  0, 0, 0, 0, 0};
  EXPECT_EQ(bytes, empty) << firstDifference(bytes, empty);

  // A name of 32,756 units fills 64 KiB exactly; one unit more passes it.
  const size_t fullUnits = (kMaxFrameBytes - kFrameHeaderBytes - 4) / 2;
  // The unit is written low byte first, so the last two bytes read 0x02 then 0x01. An even count
  // needs no padding.
  bytes = vsCeIpc_encode(Frame{FrameKind::CreateMutex, 4, {}}.str(std::u16string(fullUnits, u'\u0102')));
  ASSERT_EQ(bytes.size(), kMaxFrameBytes);
  // A length of 65536 needs bit 16, so the test reads the third byte of the length word as well.
  EXPECT_EQ(bytes[16] | bytes[17] << 8 | bytes[18] << 16, static_cast<int>(kMaxFrameBytes));
  EXPECT_EQ(bytes[kMaxFrameBytes - 2], 0x02);
  EXPECT_EQ(bytes[kMaxFrameBytes - 1], 0x01);
  EXPECT_TRUE(
      vsCeIpc_encode(Frame{FrameKind::CreateMutex, 4, {}}.str(std::u16string(fullUnits + 1, u'x'))).empty());
}

// Writes `value` little-endian over bytes at..at+3, which must already exist. The test uses it to
// corrupt single header or field words.
void putWord(std::vector<uint8_t>* bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    (*bytes)[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The datagram under test is laid out as: header at 0-19, hwnd at 20, string count at 24, the
// units of "abc" at 28-33 and padding at 34-35. That is 36 bytes in all.
TEST(CeProtocol, HostileDatagramsAreRefused) {
  const std::vector<uint8_t> title =
      vsCeIpc_encode(Frame{FrameKind::SetWindowText, 9, {}}.u32(0x10000).str(u"abc"));
  ASSERT_EQ(title.size(), 20u + 4 + 4 + 8);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  std::vector<Case> cases;
  cases.push_back({"short header", std::vector<uint8_t>(title.begin(), title.begin() + 19), "short header"});
  cases.push_back({"bad magic", title, "bad magic"});
  putWord(&cases.back().bytes, 0, 0x12345678);
  cases.push_back({"bad version", title, "bad version"});
  putWord(&cases.back().bytes, 4, 2);
  cases.push_back({"kind 0", title, "unknown kind"});
  putWord(&cases.back().bytes, 8, 0);
  cases.push_back({"kind past the table", title, "unknown kind"});
  putWord(&cases.back().bytes, 8, kFrameKindCount + 1);
  cases.push_back({"length beyond the datagram", title, "length disagrees with the datagram"});
  // A stated length of 40 against a 36-byte datagram.
  putWord(&cases.back().bytes, 16, static_cast<uint32_t>(title.size() + 4));
  cases.push_back({"string past the frame", title, "string past the frame"});
  // A count of 5 needs 10 bytes from offset 28, which runs to 38 and past the 36-byte frame.
  putWord(&cases.back().bytes, 24, 5);
  cases.push_back({"huge string count", title, "string past the frame"});
  // Doubling this count does not fit in 32 bits, yet the same reason is expected.
  putWord(&cases.back().bytes, 24, 0xFFFFFFFFu);
  cases.push_back({"padding not zero", title, "padding not zero"});
  cases.back().bytes[34] = 1;
  cases.push_back({"bytes after the last field", title, "bytes after the last field"});
  // The length word is raised to 40 to match, so only the trailing word is wrong.
  cases.back().bytes.insert(cases.back().bytes.end(), {0, 0, 0, 0});
  putWord(&cases.back().bytes, 16, static_cast<uint32_t>(title.size() + 4));
  // The frame ends right after the hwnd, so the string's count word is missing.
  cases.push_back({"field past the frame", std::vector<uint8_t>(title.begin(), title.begin() + 24),
                   "field past the frame"});
  putWord(&cases.back().bytes, 16, 24);
  // 71680 zero bytes are refused for size, not for their zero magic, so the size check runs first.
  cases.push_back({"70 KiB", std::vector<uint8_t>(70 << 10), "frame too long"});
  for (const Case& c : cases) {
    Frame f{};
    const char* reason = "";
    EXPECT_FALSE(vsCeIpc_decode(c.bytes.data(), c.bytes.size(), &f, &reason)) << c.name;
    EXPECT_STREQ(reason, c.reason) << c.name;
  }
}

TEST(CeProtocol, SeedCorpusHoldsOneValidFrameOfEachKind) {
  DIR* dir = opendir(VS_PROTOCOL_CORPUS);
  ASSERT_NE(dir, nullptr) << VS_PROTOCOL_CORPUS;
  std::set<uint32_t> kinds;
  while (dirent* entry = readdir(dir)) {
    // Skips "." and ".." and any hidden file.
    if (entry->d_name[0] == '.')
      continue;
    const std::string path = std::string(VS_PROTOCOL_CORPUS) + "/" + entry->d_name;
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr) << path;
    // The buffer is one byte larger than a frame can be, so an oversized file is read past the
    // limit and refused by decode instead of being cut short.
    std::vector<uint8_t> bytes(kMaxFrameBytes + 1);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    Frame f{};
    const char* reason = "";
    EXPECT_TRUE(vsCeIpc_decode(bytes.data(), bytes.size(), &f, &reason)) << entry->d_name << ": " << reason;
    EXPECT_EQ(vsCeIpc_encode(f), bytes) << entry->d_name;
    kinds.insert(static_cast<uint32_t>(f.kind));
  }
  closedir(dir);
  // Counts distinct kinds, so two files of the same kind still pass if every kind appears.
  EXPECT_EQ(kinds.size(), kFrameKindCount);
}

}  // namespace
