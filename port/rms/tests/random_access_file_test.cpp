// The record files of the running suite on a fresh device root: quota
// accounting, write enabling, handle checks and the suite paths.
#include "port/random_access_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/support/strconv.h"
#include "storage/suitestore.h"
#include "storage/tests/storage_fixture.h"

namespace {

// Exercises the record-file functions on a storage fixture that holds two installed suites, Game
// as the running suite and Other. Each test writes host files directly, sets the quota with
// JkRandomAccessFileInitQuota, opens files by their gfs URI through the open helper, and checks
// answers, quota and host contents. The helpers remember every handle still open, so TearDown can
// close them, clear the quota and unset the current suite, leaving the next test an empty list.
// node() reads a handle back as its node, so tests can check fields the API does not expose.
std::u16string wide(const std::string& text) { return Utf8ToWString(text); }

// The string's units seen as the uint16_t the API takes; valid while the string lives.
const uint16_t* unitsOf(const std::u16string& text) { return reinterpret_cast<const uint16_t*>(text.data()); }

class RecordFileTest : public StorageTest {
 protected:
  void SetUp() override {
    StorageTest::SetUp();
    // The fixture's add registers a suite in the index; enable below assumes these suites carry
    // the vendor "Test".
    suite_ = add("Game");
    other_ = add("Other");
    // Game is the running suite, so the quota and available space describe it.
    ojms_setCurrentSuite(suite_);
  }
  void TearDown() override {
    // Handles a test left open are closed here, so no node outlives its test.
    for (int32_t handle : opened_) JkRandomAccessFileClose(handle);
    JkRandomAccessFileClearQuota();
    ojms_setCurrentSuite(-1);
    StorageTest::TearDown();
  }
  std::string uri(int32_t id, int kind) const {
    return "gfs://java/" + std::to_string(id) + ".rs" + std::to_string(kind + 1);
  }
  std::string host(int32_t id, int kind) const {
    // The same file as uri, as a host path the test can write and read directly.
    return java(std::to_string(id) + ".rs" + std::to_string(kind + 1));
  }
  int32_t open(int32_t id, int kind, int32_t mode) {
    const std::u16string name = wide(uri(id, kind));
    const int32_t handle = JkRandomAccessFileOpen(unitsOf(name), static_cast<int32_t>(name.size()), mode);
    // Only real handles are remembered, so -1 is never passed to close.
    if (handle != -1) opened_.push_back(handle);
    return handle;
  }
  void close(int32_t handle) {
    EXPECT_EQ(JkRandomAccessFileClose(handle), 0);
    // Removed from opened_ so TearDown does not close it a second time.
    std::erase(opened_, handle);
  }
  void enable(const std::string& name, bool on = true) {
    const std::u16string vendor = u"Test", suite = wide(name);
    if (on) {
      // The vendor length 4 matches "Test".
      JkRecordStoreEnableWrite(unitsOf(vendor), 4, unitsOf(suite), static_cast<int32_t>(suite.size()));
    } else {
      JkRecordStoreDisableWrite(unitsOf(vendor), 4, unitsOf(suite), static_cast<int32_t>(suite.size()));
    }
  }
  static int32_t write(int32_t handle, const std::string& bytes) {
    return JkRandomAccessFileWrite(handle, bytes.data(), static_cast<int32_t>(bytes.size()));
  }
  static RandomAccessFileNode* node(int32_t handle) {
    // Reads the node through its handle, which points at live memory only while the handle is
    // open.
    return vsWord_toPointer<RandomAccessFileNode>(static_cast<VmWord>(handle));
  }

  int32_t suite_ = -1;
  int32_t other_ = -1;
  std::vector<int32_t> opened_;
};

TEST_F(RecordFileTest, QuotaStartsFromTheSizesOfTheSuitesRecordFiles) {
  struct Case {
    int32_t sizes[3];
    int32_t returned;
    int32_t remaining;
  } cases[] = {
      {{-1, -1, -1}, 10240, 10240},
      {{4000, 7000, -1}, -760, 0},
      {{0, -1, 100}, 10140, 10140},
      {{10240, -1, -1}, 0, 0},
  };
  // A size of -1 means the file is absent; 4000 plus 7000 makes 11000 bytes, so -760 is returned
  // while the quota stays 0.
  for (const Case& c : cases) {
    for (int kind = 0; kind < 3; ++kind) {
      // Each case starts from removed files, so an earlier case's sizes do not count.
      std::remove(host(suite_, kind).c_str());
      if (c.sizes[kind] >= 0)
        writeHost(host(suite_, kind), std::string(static_cast<size_t>(c.sizes[kind]), 'x'));
    }
    // Another suite's files count for that suite alone.
    writeHost(host(other_, 0), std::string(3000, 'y'));
    EXPECT_EQ(JkRandomAccessFileInitQuota(), c.returned)
        << c.sizes[0] << "/" << c.sizes[1] << "/" << c.sizes[2];
    // gfs always has free space to spare: the quota answers.
    EXPECT_EQ(JkRecordStoreGetSizeAvailable(), c.remaining) << c.returned;
  }
  // Clearing the quota leaves nothing to add, whatever the free space.
  JkRandomAccessFileClearQuota();
  EXPECT_EQ(JkRecordStoreGetSizeAvailable(), 0);
  ojms_setCurrentSuite(-1);
  // With no current suite, InitQuota returns the suite id -1 and the quota stays 0.
  EXPECT_EQ(JkRandomAccessFileInitQuota(), -1);
  EXPECT_EQ(JkRecordStoreGetSizeAvailable(), 0);
}

TEST_F(RecordFileTest, OpenModesNeedAnExistingFileExceptCreate) {
  // Modes 3 and -1 fail the range check, read and read-write fail because the file is absent, and
  // none of them creates it.
  for (int32_t mode : {kRandomAccessFileRead, kRandomAccessFileReadWrite, 3, -1}) {
    EXPECT_EQ(open(suite_, 0, mode), -1) << mode;
    EXPECT_FALSE(hostExists(host(suite_, 0))) << mode;
  }
  const int32_t created = open(suite_, 0, kRandomAccessFileCreate);
  ASSERT_NE(created, -1);
  EXPECT_TRUE(hostExists(host(suite_, 0)));
  close(created);
  // A null name or a zero length is refused before the file is looked at.
  EXPECT_EQ(JkRandomAccessFileOpen(nullptr, 5, 0), -1);
  const std::u16string name = wide(uri(suite_, 0));
  EXPECT_EQ(JkRandomAccessFileOpen(unitsOf(name), 0, 0), -1);
  const int32_t reader = open(suite_, 0, kRandomAccessFileRead);
  ASSERT_NE(reader, -1);
  // A fresh node starts with a counter of 0 and writing disabled.
  EXPECT_EQ(node(reader)->counter, 0);
  EXPECT_EQ(node(reader)->writeEnabled, 0u);
}

TEST_F(RecordFileTest, OnlyGrowthCostsQuota) {
  writeHost(host(suite_, 0), std::string(500, 'a'));
  // 10240 minus the 500 bytes on disk.
  ASSERT_EQ(JkRandomAccessFileInitQuota(), 9740);
  const int32_t file = open(suite_, 0, kRandomAccessFileReadWrite);
  ASSERT_NE(file, -1);
  // The flag is checked before anything is written, so the file keeps its 500 bytes of 'a'.
  EXPECT_EQ(write(file, std::string(100, 'b')), -2) << "writing was never enabled";
  enable("Game");
  EXPECT_EQ(write(file, std::string(100, 'b')), 0);
  // Bytes 0 to 99 lie within the known size of 500, so nothing is charged.
  EXPECT_EQ(JkRecordStoreGetSizeAvailable(), 9740) << "100 bytes inside the file";
  EXPECT_EQ(JkRandomAccessFileSeek(file, 0, 2), 500);
  EXPECT_EQ(write(file, std::string(100, 'c')), 0);
  EXPECT_EQ(JkRecordStoreGetSizeAvailable(), 9640) << "100 bytes at its end";
  EXPECT_EQ(JkRandomAccessFileSeek(file, 550, 0), 550);
  // Writing at 550 ends at 650, 50 bytes past the size of 600: 9640 minus 50 is 9590.
  EXPECT_EQ(write(file, std::string(100, 'd')), 0);
  EXPECT_EQ(JkRecordStoreGetSizeAvailable(), 9590) << "half inside, half beyond";
  // The file reads 'b' at 0 to 99, the old 'a' up to 499, 'c' up to 549 and 'd' up to 649.
  EXPECT_EQ(readHost(host(suite_, 0)),
            std::string(100, 'b') + std::string(400, 'a') + std::string(50, 'c') + std::string(100, 'd'));
  enable("Game", false);
  EXPECT_EQ(write(file, "e"), -2);
}

TEST_F(RecordFileTest, AFullQuotaStillAllowsWritesInsideTheFile) {
  writeHost(host(suite_, 0), std::string(4000, 'a'));
  writeHost(host(suite_, 1), std::string(6240, 'b'));
  // 4000 plus 6240 fills the 10240 quota exactly.
  ASSERT_EQ(JkRandomAccessFileInitQuota(), 0);
  const int32_t file = open(suite_, 1, kRandomAccessFileReadWrite);
  enable("Game");
  EXPECT_EQ(JkRandomAccessFileSeek(file, 6000, 0), 6000);
  // Bytes 6000 to 6239 end at the known size, so the empty quota does not stop them.
  EXPECT_EQ(write(file, std::string(240, 'z')), 0);
  EXPECT_EQ(write(file, "!"), -1) << "one growing byte";
  EXPECT_EQ(JkRandomAccessFileSeek(file, 6200, 0), 6200);
  EXPECT_EQ(write(file, std::string(41, '!')), -1) << "a write that ends one byte beyond";
  // Refused writes change nothing: the file still ends at 6240 with the 'z' bytes.
  EXPECT_EQ(readHost(host(suite_, 1)), std::string(6000, 'b') + std::string(240, 'z'));
  EXPECT_EQ(JkRandomAccessFileTruncate(file, 6241), -1) << "a growing truncate";
  // Shrinking needs no quota, and 6240 minus 100 gives back 6140.
  EXPECT_EQ(JkRandomAccessFileTruncate(file, 100), 0);
  EXPECT_EQ(readHost(host(suite_, 1)), std::string(100, 'b'));
  EXPECT_EQ(JkRecordStoreGetSizeAvailable(), 6140) << "the bytes cut off are free again";
}

// A store deleted (its file cut to 0) leaves the whole of its space to the
// next store in the same run; another suite's files never count.
TEST_F(RecordFileTest, EmptiedFilesGiveTheirBytesBack) {
  writeHost(host(suite_, 0), std::string(240, 'a'));
  writeHost(host(other_, 0), std::string(5000, 'o'));
  // 10240 minus the suite's own 240 bytes; Other's 5000 bytes do not count.
  ASSERT_EQ(JkRandomAccessFileInitQuota(), 10000);
  const int32_t file = open(suite_, 1, kRandomAccessFileCreate);
  enable("Game");
  for (int round = 0; round < 3; ++round) {
    int32_t fitted = 0;
    while (write(file, std::string(100, 'f')) == 0) ++fitted;
    // 100 writes of 100 bytes use exactly the 10000 bytes left, and the 101st is refused.
    EXPECT_EQ(fitted, 100) << "round " << round;
    EXPECT_EQ(JkRandomAccessFileTruncate(file, 0), 0);
    // The position stays at 10000 after the truncate; without this seek, the next round's first
    // write would need 10100 bytes of quota.
    EXPECT_EQ(JkRandomAccessFileSeek(file, 0, 0), 0);
    // Each round's truncate to 0 refunds all 10000 bytes.
    EXPECT_EQ(JkRecordStoreGetSizeAvailable(), 10000) << "round " << round;
  }
  // Growing the emptied file to 50 charges 50, so 10000 becomes 9950.
  EXPECT_EQ(JkRandomAccessFileTruncate(file, 50), 0) << "a growing truncate after the refund";
  EXPECT_EQ(JkRecordStoreGetSizeAvailable(), 9950);
  close(file);
  const int32_t again = open(suite_, 0, kRandomAccessFileCreate);
  ASSERT_NE(again, -1);
  // Opening rs1 with create empties its 240 bytes: 9950 plus 240 is 10190.
  EXPECT_EQ(JkRecordStoreGetSizeAvailable(), 10190) << "create-always empties the file it opens";
}

TEST_F(RecordFileTest, TruncateBeyondTheSizeIsCharged) {
  ASSERT_EQ(JkRandomAccessFileInitQuota(), 10240);
  const int32_t file = open(suite_, 2, kRandomAccessFileCreate);
  // Truncate checks the write-enabled flag before the quota, so this answers -2.
  EXPECT_EQ(JkRandomAccessFileTruncate(file, 1000), -2);
  enable("Game");
  EXPECT_EQ(JkRandomAccessFileTruncate(file, 1000), 0);
  EXPECT_EQ(JkRecordStoreGetSizeAvailable(), 9240);
  // Growing from 1000 to 10241 needs 9241 bytes, one more than the 9240 left; the file keeps its
  // 1000 bytes.
  EXPECT_EQ(JkRandomAccessFileTruncate(file, 10241), -1);
  EXPECT_EQ(readHost(host(suite_, 2)).size(), 1000u);
  // 9240 bytes of growth equal the quota exactly, so the truncate succeeds and leaves 0.
  EXPECT_EQ(JkRandomAccessFileTruncate(file, 10240), 0);
  EXPECT_EQ(JkRecordStoreGetSizeAvailable(), 0);
}

TEST_F(RecordFileTest, CreateAlwaysAccountsFromAnEmptyFile) {
  writeHost(host(suite_, 0), std::string(500, 'a'));
  ASSERT_EQ(JkRandomAccessFileInitQuota(), 9740);
  const int32_t file = open(suite_, 0, kRandomAccessFileCreate);
  // Create-always empties the file, so its known size is 0 whatever was on disk.
  EXPECT_EQ(node(file)->size, 0u);
  enable("Game");
  EXPECT_EQ(write(file, std::string(100, 'b')), 0);
  // 9740 plus the 500 bytes given back, minus the 100 written, gives 10140.
  EXPECT_EQ(JkRecordStoreGetSizeAvailable(), 10140) << "the 500 bytes emptied are free again";
  EXPECT_EQ(readHost(host(suite_, 0)), std::string(100, 'b'));
}

TEST_F(RecordFileTest, ClosedAndForgedHandlesAreRefused) {
  // Each record file holds the 3 bytes "abc".
  for (int kind = 0; kind < 3; ++kind) writeHost(host(suite_, kind), "abc");
  JkRandomAccessFileInitQuota();
  const int32_t first = open(suite_, 0, kRandomAccessFileReadWrite);
  const int32_t second = open(suite_, 1, kRandomAccessFileRead);
  const int32_t third = open(suite_, 2, kRandomAccessFileRead);
  ASSERT_NE(third, -1);
  enable("Game");
  close(second);
  // first + 4 matches no node's address in the list, so every call refuses it like a closed
  // handle.
  const int32_t forged = first + 4;
  char buffer[4] = {};
  for (int32_t bad : {second, forged, 0, -1}) {
    EXPECT_EQ(JkRandomAccessFileRead(bad, buffer, 1), -1) << bad;
    EXPECT_EQ(JkRandomAccessFileWrite(bad, "x", 1), -1) << bad;
    EXPECT_EQ(JkRandomAccessFileSeek(bad, 0, 0), -1) << bad;
    EXPECT_EQ(JkRandomAccessFileTruncate(bad, 0), -1) << bad;
    EXPECT_EQ(JkRandomAccessFileClose(bad), -1) << bad;
    // The counter calls have no answer; for bad handles they must leave every node untouched.
    JkRandomAccessFileAddCount(bad, 1);
    JkRandomAccessFileSubCount(bad, 1);
  }
  // The list stays whole around the unlinked node: both ends still work.
  close(third);
  // second was unlinked from the middle and third from the tail, so this open relies on the
  // repaired tail pointer.
  const int32_t fourth = open(suite_, 2, kRandomAccessFileRead);
  EXPECT_EQ(JkRandomAccessFileRead(fourth, buffer, 4), 3);
  // A read at the end answers 0, not -1.
  EXPECT_EQ(JkRandomAccessFileRead(fourth, buffer, 4), 0) << "at the end";
  // Overwrites "abc" in place, so no quota is charged.
  EXPECT_EQ(write(first, "xyz"), 0);
  close(first);
  close(fourth);
  EXPECT_EQ(readHost(host(suite_, 0)), "xyz");
}

TEST_F(RecordFileTest, SeekAnswersThePositionAndRefusesOtherWhence) {
  writeHost(host(suite_, 0), std::string(10, 'a'));
  const int32_t file = open(suite_, 0, kRandomAccessFileRead);
  // Position 4, then 3 further to 7, then 2 before the end of the 10-byte file at 8.
  EXPECT_EQ(JkRandomAccessFileSeek(file, 4, 0), 4);
  EXPECT_EQ(JkRandomAccessFileSeek(file, 3, 1), 7);
  EXPECT_EQ(JkRandomAccessFileSeek(file, -2, 2), 8);
  EXPECT_EQ(JkRandomAccessFileSeek(file, 0, 3), -1);
  EXPECT_EQ(JkRandomAccessFileSeek(file, 0, -1), -1);
  // A refused whence leaves the position alone, so seeking 0 from the current position still
  // answers 8.
  EXPECT_EQ(JkRandomAccessFileSeek(file, 0, 1), 8);
}

TEST_F(RecordFileTest, CountersNeverGoBelowZero) {
  writeHost(host(suite_, 0), "");
  const int32_t file = open(suite_, 0, kRandomAccessFileRead);
  struct Step {
    bool add;
    int32_t n;
    int32_t expected;
  } steps[] = {{true, 2, 2}, {true, 0, 2}, {true, -3, 2}, {false, 1, 1}, {false, 5, 0}, {true, 1, 1}};
  // Adds of 0 and -3 are ignored, and subtracting 5 from 1 stops at 0.
  for (const Step& s : steps) {
    if (s.add) {
      JkRandomAccessFileAddCount(file, s.n);
    } else {
      JkRandomAccessFileSubCount(file, s.n);
    }
    EXPECT_EQ(node(file)->counter, s.expected) << (s.add ? "add " : "sub ") << s.n;
  }
}

TEST_F(RecordFileTest, SpaceUnknownIsBoundedByTheQuota) {
  // A suite whose directory no connector serves cannot tell its free space.
  OjmsSuiteInfo record = suiteRecord("Lost");
  // No connector serves this directory, so ojfs cannot report its free space.
  std::strcpy(record.directory, "nowhere://java/");
  int32_t lost = -1;
  ASSERT_EQ(ojms_addSuiteRecord(&record, &lost), 0);
  ojms_setCurrentSuite(lost);
  // Its record files cannot be stat'ed, so nothing counts against the quota.
  EXPECT_EQ(JkRandomAccessFileInitQuota(), 10240);
  // Unknown space answers 30720, and the smaller quota of 10240 wins.
  EXPECT_EQ(JkRecordStoreGetSizeAvailable(), 10240);
  JkRandomAccessFileClearQuota();
  EXPECT_EQ(JkRecordStoreGetSizeAvailable(), 0);
}

TEST_F(RecordFileTest, FilePathsOfInstalledSuitesOnly) {
  const std::u16string vendor = u"Test", name = u"Other";
  // 64 units hold each URI and its terminating 0.
  uint16_t buffer[64];
  for (int32_t kind = 0; kind < 3; ++kind) {
    const std::u16string expected = wide(uri(other_, kind));
    // A null buffer asks only for the length in units.
    EXPECT_EQ(JkRecordStoreGetFilePath(unitsOf(vendor), 4, unitsOf(name), 5, kind, nullptr),
              static_cast<int32_t>(expected.size()));
    ASSERT_EQ(JkRecordStoreGetFilePath(unitsOf(vendor), 4, unitsOf(name), 5, kind, buffer), 0);
    // The terminating 0 written by the call ends the string here.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(buffer)), expected);
  }
  // 64 ASCII letters are 64 UTF-8 bytes, one more than the index keeps.
  const std::u16string longName(64, u'G');
  const std::u16string missing = u"Missing";
  struct Case {
    const char* what;
    const std::u16string* vendor;
    const std::u16string* name;
    int32_t kind;
  } cases[] = {
      {"kind 3", &vendor, &name, 3},
      {"kind -1", &vendor, &name, -1},
      {"not installed", &vendor, &missing, 0},
      {"vendor and name swapped", &name, &vendor, 0},
      {"64-character name", &vendor, &longName, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        JkRecordStoreGetFilePath(unitsOf(*c.vendor), static_cast<int32_t>(c.vendor->size()), unitsOf(*c.name),
                                 static_cast<int32_t>(c.name->size()), c.kind, nullptr),
        -1)
        << c.what;
  }
  // A null vendor is refused, whatever the other arguments are.
  EXPECT_EQ(JkRecordStoreGetFilePath(nullptr, 0, unitsOf(name), 5, 0, nullptr), -1);
  EXPECT_EQ(JkRandomAccessFileGetParamA(), 1024);
  EXPECT_EQ(JkRandomAccessFileGetParamB(), 1024);
}

TEST_F(RecordFileTest, EnablingWritesTouchesOnlyTheNamedSuitesOpenFiles) {
  writeHost(host(suite_, 0), "");
  writeHost(host(other_, 0), "");
  JkRandomAccessFileInitQuota();
  const int32_t mine = open(suite_, 0, kRandomAccessFileReadWrite);
  const int32_t theirs = open(other_, 0, kRandomAccessFileReadWrite);
  enable("Missing");
  // An unknown suite resolves to no path, so no flag changes.
  EXPECT_EQ(node(mine)->writeEnabled + node(theirs)->writeEnabled, 0u);
  enable("Other");
  EXPECT_EQ(node(mine)->writeEnabled, 0u);
  // Only the node whose URI is Other's record file is enabled.
  EXPECT_EQ(node(theirs)->writeEnabled, 1u);
  // Writing another suite's file spends the running suite's quota.
  EXPECT_EQ(write(theirs, std::string(40, 'o')), 0);
  // Both files were empty, so the quota of 10240 loses just the 40 bytes written.
  EXPECT_EQ(JkRecordStoreGetSizeAvailable(), 10200);
  enable("Other", false);
  EXPECT_EQ(node(theirs)->writeEnabled, 0u);
}

}  // namespace
