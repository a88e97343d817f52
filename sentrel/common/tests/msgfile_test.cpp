/*
 * Tests message files under a CeDeviceRoot made in each test, checking results on the host through
 * root.host paths. Round-trip tests write each body kind and a record, reopen the file with
 * deletion and compare fields, sizes and bytes left. Other tests plant files to occupy numbers,
 * remove \Temp, feed crafted and truncated files to the readers, and run creators in two child
 * processes to show no number is given twice. The tests expect \Temp to start empty, so the first
 * file created takes number 1.
 */
#include "sentrel/common/msgfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ce/fs/dirops.h"
#include "ce/testing/childrunner.h"
#include "ce/testing/devroot.h"
#include "sentrel/common/errors.h"

namespace {

off_t hostSize(const CeDeviceRoot& root, const std::string& relative) {
  struct stat st {};
  // -1 when stat fails, which the tests use to show a file is gone.
  return stat(root.host(relative).c_str(), &st) == 0 ? st.st_size : -1;
}

void writeHost(const CeDeviceRoot& root, const std::string& relative, const std::vector<uint8_t>& bytes) {
  // Truncates, so each call replaces any earlier content; used to build crafted files and to
  // occupy numbers.
  std::ofstream out(root.host(relative), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> le32(uint32_t value) {
  // Same little-endian order as the files' u32 fields: 5 gives 05 00 00 00.
  return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
          static_cast<uint8_t>(value >> 24)};
}

std::vector<uint8_t> join(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

WapMsg sample(size_t payloadBytes) {
  WapMsg m;
  m.type = 1;
  m.layer = 1;
  m.validFields = 31;
  m.sourceType = 2;
  m.destinationType = 2;
  const std::u16string to = u"+15550002";
  // copy writes the nine units without a terminator; the rest of the array is zero from its
  // initializer, so the address reads back as "+15550002".
  to.copy(m.destinationAddress, to.size());
  m.destinationPort = 5000;
  m.sourcePort = 4000;
  // i * 7 wraps at 256: byte 37 is 259 - 256 = 3.
  for (size_t i = 0; i < payloadBytes; ++i) m.payload.push_back(static_cast<uint8_t>(i * 7));
  return m;
}

// 120 strings of 0 to 299 units (about 36 KB): every string and count
// boundary falls at another place within the reader's pieces, and some
// strings are longer than a piece.
std::vector<std::u16string> longList() {
  std::vector<std::u16string> items;
  for (int i = 0; i < 120; ++i)
    items.emplace_back(static_cast<size_t>(i * 37 % 300), static_cast<char16_t>(u'a' + i % 26));
  return items;
}

TEST(SentrelMessageFile, SizesAndRoundTrips) {
  CeDeviceRoot root;
  const int empty = sample(0).writeToFile();
  ASSERT_EQ(empty, 1);
  // 284 head bytes plus the 4-byte length, no payload.
  EXPECT_EQ(hostSize(root, "Temp/00001"), 288);
  const int full = sample(1000).writeToFile();
  ASSERT_EQ(full, 2);
  // 288 + 1000 payload bytes.
  EXPECT_EQ(hostSize(root, "Temp/00002"), 1288);
  SentrelMessageFile file;
  ASSERT_EQ(file.open(2, true), 1);
  WapMsg back;
  ASSERT_TRUE(back.readFromFile(file));
  // 0 shows the reader took the file exactly, including the payload read past the buffer.
  EXPECT_EQ(file.left(), 0u);
  ASSERT_TRUE(file.close());
  EXPECT_EQ(hostSize(root, "Temp/00002"), -1) << "read with deletion left the file";
  const WapMsg expected = sample(1000);
  EXPECT_EQ(back.payload, expected.payload);
  EXPECT_EQ(std::u16string(back.destinationAddress), u"+15550002");
  EXPECT_EQ(back.destinationPort, 5000u);
  EXPECT_EQ(back.sourcePort, 4000u);
  EXPECT_EQ(back.validFields, 31u);

  SentrelMessageFile strings;
  ASSERT_EQ(strings.create(), 1);
  // File 2 was deleted above while file 1 remains, so 2 is the lowest free number again.
  EXPECT_EQ(strings.number(), 2) << "lowest free number first";
  strings.writeString(u"");
  strings.writeString(nullptr);
  ASSERT_TRUE(strings.close());
  // Two strings of a 4-byte count and a 2-byte terminator each.
  EXPECT_EQ(hostSize(root, "Temp/00002"), 12) << "an empty or null string takes 6 bytes";

  struct Case {
    const char* name;
    std::function<int()> write;
    std::function<bool(SentrelMessageFile&)> readAndCompare;
  } cases[] = {
      {"push registration",
       [] {
         return writePushRegistration({u"\\Windows\\marker.exe", u"-N 7", u"*", u"x"});
       },
       [](SentrelMessageFile& f) {
         PushRegistrationBody b;
         return readPushRegistration(f, b) && b.module == u"\\Windows\\marker.exe" &&
                b.commandLine == u"-N 7" && b.filter == u"*" && b.other == u"x";
       }},
      {"alarm",
       [] {
         return writeAlarm({0x01D0000012345678ull, u"m", u"", u"o"});
       },
       [](SentrelMessageFile& f) {
         AlarmBody b;
         return readAlarm(f, b) && b.time == 0x01D0000012345678ull && b.module == u"m" &&
                b.commandLine.empty() && b.other == u"o";
       }},
      {"launch",
       [] {
         return writeLaunch({0x12345678u, u"a", u"b c"});
       },
       [](SentrelMessageFile& f) {
         LaunchBody b;
         return readLaunch(f, b) && b.window == 0x12345678u && b.module == u"a" && b.commandLine == u"b c";
       }},
      {"port list",
       [] {
         return writeStringList({u"sms://:5000", u"sms://:5001"});
       },
       [](SentrelMessageFile& f) {
         std::vector<std::u16string> items;
         return readStringList(f, items) &&
                items == std::vector<std::u16string>{u"sms://:5000", u"sms://:5001"};
       }},
      {"list whose strings straddle the reader's pieces", [] { return writeStringList(longList()); },
       [](SentrelMessageFile& f) {
         std::vector<std::u16string> items;
         return readStringList(f, items) && items == longList();
       }},
  };
  // Files 1 and 2 remain, so each writer takes the lowest free number; f, opened with deletion,
  // removes it when destroyed at the end of the iteration, freeing it for the next case.
  for (const Case& c : cases) {
    const int number = c.write();
    ASSERT_GT(number, 0) << c.name;
    SentrelMessageFile f;
    ASSERT_EQ(f.open(static_cast<uint16_t>(number), true), 1) << c.name;
    EXPECT_TRUE(c.readAndCompare(f)) << c.name;
    EXPECT_EQ(f.left(), 0u) << c.name;
  }
}

TEST(SentrelMessageFile, NextNumberSkipsPresentFiles) {
  CeDeviceRoot root;
  writeHost(root, "Temp/00001", {1});
  // Files 1 and 3 occupy their numbers.
  writeHost(root, "Temp/00003", {1});
  SentrelMessageFile file;
  ASSERT_EQ(file.create(), 1);
  EXPECT_EQ(file.number(), 2);
  SentrelMessageFile next;
  ASSERT_EQ(next.create(), 1);
  // 2 is held by the still-open file and 3 is planted, so 4 is next.
  EXPECT_EQ(next.number(), 4);
  SentrelMessageFile missing;
  EXPECT_EQ(missing.open(9, true), SentrelError_TempFileStreamCannotOpen);
}

TEST(SentrelMessageFile, NoTempDirectoryGivesNoFile) {
  CeDeviceRoot root;
  // \Temp is replaced by a plain file named Temp, so neither the listing nor creating \Temp\00001
  // can succeed, and create stops at the first error that is not "exists".
  ASSERT_TRUE(RemoveDirectoryW(u"\\Temp"));
  writeHost(root, "Temp", {1});
  SentrelMessageFile file;
  EXPECT_EQ(file.create(), SentrelError_TempFileStreamCannotGenerate);
  EXPECT_EQ(file.number(), 0);
  // writeToFile goes through the same create and fails before writing anything.
  EXPECT_EQ(sample(3).writeToFile(), SentrelError_TempFileStreamCannotGenerate);
}

// Crafted files: each reader fails, or reads terminated addresses.
TEST(SentrelMessageFile, CraftedFilesFailOrReadTerminated) {
  CeDeviceRoot root;
  // 284 bytes of 0x41 fill the whole head before the length, so every address unit is 0x4141.
  std::vector<uint8_t> unterminated(284, 0x41);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool recordReads;
    bool listReads;  // a leading count of 0 reads as an empty list
  } cases[] = {
      {"string count 0xFFFFFFFF", join({le32(1), le32(0xFFFFFFFFu), {0, 0}}), false, false},
      {"string count past the end", join({le32(1), le32(5), {0x41, 0, 0x42, 0}}), false, false},
      {"string without its terminator", join({le32(1), le32(1), {0x41, 0}}), false, false},
      {"list count 0xFFFFFFFF", join({le32(0xFFFFFFFFu), le32(0), {0, 0}}), false, false},
      {"payload length past the end", join({std::vector<uint8_t>(284, 0), le32(3), {1, 2}}), false, true},
      {"payload length 0xFFFFFFFF", join({std::vector<uint8_t>(284, 0), le32(0xFFFFFFFFu)}), false, true},
      {"unterminated addresses", join({unterminated, le32(0)}), true, false},
      {"empty list", le32(0), false, true},
  };
  for (const Case& c : cases) {
    // File 1 is rewritten for each case; it is opened without deletion, so it stays for the next
    // one.
    writeHost(root, "Temp/00001", c.bytes);
    SentrelMessageFile f;
    ASSERT_EQ(f.open(1, false), 1) << c.name;
    WapMsg m;
    EXPECT_EQ(m.readFromFile(f), c.recordReads) << c.name;
    if (c.recordReads) {
      EXPECT_EQ(m.sourceAddress[63], 0) << c.name;
      EXPECT_EQ(m.destinationAddress[63], 0) << c.name;
      // Unit 62 keeps the stored 0x4141; only unit 63 is forced to 0.
      EXPECT_EQ(m.sourceAddress[62], 0x4141) << c.name;
    }
    // open closes the previous handle first, so the same object rereads the file from byte 0 as a
    // list.
    ASSERT_EQ(f.open(1, false), 1) << c.name;
    std::vector<std::u16string> items;
    // "unterminated addresses" starts with the count 0x41414141, whose 6 bytes each exceed the 288
    // bytes; the two payload cases start with four zero bytes, read as an empty list.
    EXPECT_EQ(readStringList(f, items), c.listReads) << c.name;
  }
  // Every size up to 287 is shorter than the 288-byte head, so the first readBytes refuses it.
  for (size_t size = 0; size < 288; ++size) {
    writeHost(root, "Temp/00001", std::vector<uint8_t>(size, 0));
    SentrelMessageFile f;
    ASSERT_EQ(f.open(1, false), 1);
    WapMsg m;
    EXPECT_FALSE(m.readFromFile(f)) << "a record of " << size << " bytes";
  }
}

// 4 threads in each of 2 processes create 100 files each: all numbers
// distinct, every file holds what its creator wrote.
TEST(SentrelMessageFile, ConcurrentCreatorsNeverShareANumber) {
  CeDeviceRoot root;
  // The same peer program, run twice with the tags A and B.
  const std::string peer = vsCeTest_selfDirectory() + "/msgfile_test_peer";
  CeChild a, b;
  ASSERT_TRUE(vsCeTest_spawn({peer, "A"}, &a));
  ASSERT_TRUE(vsCeTest_spawn({peer, "B"}, &b));
  std::map<int, std::string> files;
  for (CeChild* child : {&a, &b}) {
    const CeChildResult result = vsCeTest_finish(child);
    ASSERT_EQ(result.status, 0);
    std::istringstream lines(result.output);
    std::string number, tag;
    // Each child's output is read as pairs of number and tag; a child reporting "failed" ends the
    // test.
    while (lines >> number >> tag) {
      ASSERT_NE(number, "failed") << tag;
      // emplace returns false for a number already seen, meaning two creators got the same file.
      EXPECT_TRUE(files.emplace(std::stoi(number), tag).second) << "number " << number << " given twice";
    }
  }
  // 2 processes × 4 threads × 100 files.
  ASSERT_EQ(files.size(), 800u);
  for (const auto& [number, tag] : files) {
    SentrelMessageFile f;
    // Opened with deletion, so each checked file is removed.
    ASSERT_EQ(f.open(static_cast<uint16_t>(number), true), 1) << number;
    std::vector<std::u16string> items;
    ASSERT_TRUE(readStringList(f, items)) << number;
    // The tag is widened char by char: "A" becomes u"A".
    EXPECT_EQ(items, std::vector<std::u16string>{std::u16string(tag.begin(), tag.end())}) << number;
  }
}

TEST(SentrelErrors, NamesOfTheTable) {
  EXPECT_STREQ(sentrelErrorName(1), "SentrelError_Succeeded");
  EXPECT_STREQ(sentrelErrorName(0), "SentrelError_WapSendNotFinished");
  EXPECT_STREQ(sentrelErrorName(-23), "SentrelError_AlarmListIsFull");
  // 5 has no entry in the table, so its name is null.
  EXPECT_EQ(sentrelErrorName(5), nullptr);
}

}  // namespace
