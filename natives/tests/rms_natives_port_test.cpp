// The record-file natives over the port of record files, on a fresh
// device root with two installed suites.
#include <string>

#include "natives/indexed_record_store_natives.h"
#include "natives/rms_natives.h"
#include "natives/tests/rms_natives_fixture.h"
#include "port/random_access_file.h"
#include "storage/suitestore.h"
#include "storage/tests/storage_fixture.h"

namespace {

class RmsNativesPortTest : public RmsNativesTest {
 protected:
  // Starts from a fresh file system with a seeded suite index and two added suites, "Game" and
  // "Other". Their ids are kept in order, and "Game" is made the current suite.
  void SetUp() override {
    RmsNativesTest::SetUp();
    ASSERT_EQ(ojfs_init(), 0);
    // The cached index and categories are dropped, so state from an earlier test is not reused.
    ojms_discardIndexCache();
    ojms_discardCategories();
    ojms_setSdCardInUse(false);
    writeHost(java("suites.idx"), seedIndex());
    for (const char* name : {"Game", "Other"}) {
      const OjmsSuiteInfo record = suiteRecord(name);
      int32_t id = -1;
      ASSERT_EQ(ojms_addSuiteRecord(&record, &id), 0);
      ids_.push_back(id);
    }
    ojms_setCurrentSuite(ids_[0]);
  }
  // Closes any handles the test left open and clears the quota before the file system is shut
  // down.
  void TearDown() override {
    for (int32_t handle : handles_)
      call(Java_com_vostel_rms_RandomAccessFile_nativeClose, {static_cast<VmWord>(handle)});
    JkRandomAccessFileClearQuota();
    ojms_setCurrentSuite(-1);
    ojms_discardIndexCache();
    ojms_discardCategories();
    ojfs_fini();
    RmsNativesTest::TearDown();
  }
  std::string java(const std::string& name) const { return root_.host("Storage/Vostel/java/" + name); }
  // Kinds 0, 1 and 2 map to the suffixes .rs1, .rs2 and .rs3.
  std::string uri(int32_t id, int kind) const {
    return "gfs://java/" + std::to_string(id) + ".rs" + std::to_string(kind + 1);
  }
  // Only a successful handle is recorded for closing; -1 is not.
  int32_t open(int32_t id, int kind, int32_t mode) {
    const int32_t handle = call(Java_com_vostel_rms_RandomAccessFile_nativeOpen,
                                {string(7, uri(id, kind)), static_cast<VmWord>(mode)});
    if (handle != -1) handles_.push_back(handle);
    return handle;
  }
  // Passes vendor "Test" and the suite name through slots 5 and 6.
  void enable(void (*native)(), const char* suite) { call(native, {string(5, "Test"), string(6, suite)}); }

  CeDeviceRoot root_;
  std::vector<int32_t> ids_;
  std::vector<int32_t> handles_;
};

TEST_F(RmsNativesPortTest, LengthKeepsThePositionAndWritesNeedEnabling) {
  writeHost(java(std::to_string(ids_[0]) + ".rs1"), "0123456789");
  JkRandomAccessFileInitQuota();
  const int32_t file = open(ids_[0], 0, kRandomAccessFileReadWrite);
  ASSERT_NE(file, -1);
  const VmWord handle = static_cast<VmWord>(file);
  // A seek from the start (whence 0) to 3. Asking for the length afterwards leaves the position at
  // 3, as the relative seek of 0 then shows.
  EXPECT_EQ(call(Java_com_vostel_rms_RandomAccessFile_nativeSeek, {handle, 3, 0}), 3);
  EXPECT_EQ(call(Java_com_vostel_rms_RandomAccessFile_nativeLength, {handle}), 10);
  EXPECT_EQ(call(Java_com_vostel_rms_RandomAccessFile_nativeSeek, {handle, 0, 1}), 3) << "the position moved";
  const VmWord buffer = bytes(0, "......");
  // Reads 4 bytes into offset 1 of the buffer, which moves the position to 7.
  EXPECT_EQ(call(Java_com_vostel_rms_RandomAccessFile_nativeRead, {handle, buffer, 1, 4}), 4);
  EXPECT_EQ(arrayText(buffer), ".3456.");
  // Writing fails with -2 until writing is enabled for "Game".
  EXPECT_EQ(call(Java_com_vostel_rms_RandomAccessFile_nativeWrite, {handle, buffer, 0, 2}), -2);
  enable(Java_com_vostel_rms_IndexedRecordStoreManager_nativeEnableWrite, "Game");
  // The write puts ".3" at positions 7 and 8, giving "0123456.39". Truncating to 8 then leaves
  // "0123456.".
  EXPECT_EQ(call(Java_com_vostel_rms_RandomAccessFile_nativeWrite, {handle, buffer, 0, 2}), 0);
  EXPECT_EQ(call(Java_com_vostel_rms_RandomAccessFile_nativeTruncate, {handle, 8}), 0);
  enable(Java_com_vostel_rms_IndexedRecordStoreManager_nativeDisableWrite, "Game");
  // Once writing is disabled again, truncation fails with -2 and the file keeps its 8 bytes.
  EXPECT_EQ(call(Java_com_vostel_rms_RandomAccessFile_nativeTruncate, {handle, 4}), -2);
  EXPECT_EQ(readHost(java(std::to_string(ids_[0]) + ".rs1")), "0123456.")
      << "written at the position the read left";
  // A seek from the end (whence 2) with offset 0 answers the length, 8.
  EXPECT_EQ(call(Java_com_vostel_rms_RandomAccessFile_nativeSeek, {handle, 0, 2}), 8);
  EXPECT_EQ(readHost(java(std::to_string(ids_[0]) + ".rs1")).size(), 8u);
  EXPECT_EQ(takePending(), "");
}

TEST_F(RmsNativesPortTest, ClosedHandlesLeaveTheRegistry) {
  writeHost(java(std::to_string(ids_[0]) + ".rs2"), "x");
  const int32_t file = open(ids_[0], 1, kRandomAccessFileRead);
  ASSERT_NE(file, -1);
  EXPECT_EQ(call(Java_com_vostel_rms_RandomAccessFile_nativeClose, {static_cast<VmWord>(file)}), 0);
  // The handle is dropped from handles_ so TearDown does not close it a second time.
  handles_.clear();
  // A closed handle answers -1 both to close and to length.
  EXPECT_EQ(call(Java_com_vostel_rms_RandomAccessFile_nativeClose, {static_cast<VmWord>(file)}), -1);
  EXPECT_EQ(call(Java_com_vostel_rms_RandomAccessFile_nativeLength, {static_cast<VmWord>(file)}), -1);
  // Kind 2 maps to .rs3, which was never written, so the open fails.
  EXPECT_EQ(open(ids_[0], 2, kRandomAccessFileRead), -1) << "missing";
}

TEST_F(RmsNativesPortTest, SuitePathsAndSpace) {
  const VmWord vendor = string(0, "Test");
  const VmWord other = string(1, "Other");
  // "Other" is found by name, and its path uses its own id for each of the three kinds.
  for (int kind = 0; kind < 3; ++kind) {
    const VmRef path =
        static_cast<VmRef>(call(Java_com_vostel_rms_IndexedRecordStoreManager_nativeGetFilePath,
                                {vendor, other, static_cast<VmWord>(kind)}));
    EXPECT_EQ(text(path), uri(ids_[1], kind));
  }
  struct Case {
    const char* vendor;
    std::string name;
    int32_t kind;
  } missing[] = {
      {"Test", "Missing", 0}, {"Test", "Other", 3}, {"Test", std::string(200, 'O'), 0}, {"", "", 0}};
  for (const Case& c : missing) {
    EXPECT_EQ(call(Java_com_vostel_rms_IndexedRecordStoreManager_nativeGetFilePath,
                   {string(2, c.vendor), string(3, c.name), static_cast<VmWord>(c.kind)}),
              0)
        << c.name.size() << " " << c.kind;
  }
  writeHost(java(std::to_string(ids_[0]) + ".rs3"), std::string(240, 's'));
  ASSERT_EQ(JkRandomAccessFileInitQuota(), 10000);
  // The answer is 10000 for every name, including missing and empty ones, even with the 240-byte
  // file in place.
  for (const char* name : {"Game", "Other", "Missing", ""}) {
    EXPECT_EQ(
        call(Java_com_vostel_rms_IndexedRecordStoreManager_nativeGetSizeAvailable, {vendor, string(4, name)}),
        10000)
        << name;
  }
  // Null vendor and suite also answer 10000 and raise nothing.
  EXPECT_EQ(call(Java_com_vostel_rms_IndexedRecordStoreManager_nativeGetSizeAvailable, {0, 0}), 10000);
  // Enabling a suite whose files are not open changes nothing.
  writeHost(java(std::to_string(ids_[0]) + ".rs1"), "");
  const int32_t file = open(ids_[0], 0, kRandomAccessFileReadWrite);
  enable(Java_com_vostel_rms_IndexedRecordStoreManager_nativeEnableWrite, "Other");
  // The handle is the file node's address, so the test reads its writeEnabled flag directly.
  EXPECT_EQ(vsWord_toPointer<RandomAccessFileNode>(static_cast<VmWord>(file))->writeEnabled, 0u);
  EXPECT_EQ(takePending(), "");
}

}  // namespace
