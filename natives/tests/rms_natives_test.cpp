// The record-file natives' own checks, over the test port's stand-ins (a
// device without record files): what reaches the port and what is
// refused before it.
#include "natives/rms_natives.h"

#include "natives/indexed_record_store_natives.h"
#include "natives/tests/rms_natives_fixture.h"
#include "tools/testport/test_port.h"

namespace {

using RmsNativeChecksTest = RmsNativesTest;

// Each mode is tried with capture on, so an empty trace shows that the native refused it before
// the port. Every case answers -1 because the test port has no record files.
TEST_F(RmsNativeChecksTest, OpenRefusesBadModesWithoutAPortCall) {
  const VmWord name = string(0, "gfs://java/1.rs1");
  struct Case {
    int32_t mode;
    bool reachesPort;
  } cases[] = {{3, false}, {-1, false}, {0x100, true}, {0, true}, {1, true}, {2, true}};
  for (const Case& c : cases) {
    // Capture restarts for each case, so the trace holds only this call's port line.
    vsTestPort_startCapture();
    EXPECT_EQ(call(Java_com_vostel_rms_RandomAccessFile_nativeOpen, {name, static_cast<VmWord>(c.mode)}), -1)
        << c.mode;
    const std::string trace = vsTestPort_stopCapture().trace;
    // A byte argument keeps its low byte: 0x100 is mode 0.
    const std::string line = "JkRandomAccessFileOpen(16, " + std::to_string(c.mode & 0xFF) + ")\n";
    EXPECT_EQ(trace, c.reachesPort ? line : "") << c.mode;
  }
  vsTestPort_startCapture();
  // A zero word stands for a null name. It answers -1 with no port call and, as the next lines
  // check, no pending exception.
  EXPECT_EQ(call(Java_com_vostel_rms_RandomAccessFile_nativeOpen, {0, 0}), -1) << "a null name";
  EXPECT_EQ(vsTestPort_stopCapture().trace, "");
  EXPECT_EQ(takePending(), "");
}

// Read and write run the same table on handle 7, so both must apply the same null and range checks
// before any port call.
TEST_F(RmsNativeChecksTest, ReadAndWriteCheckTheArrayBeforeThePort) {
  const VmWord array = bytes(0, "0123456789");
  // An empty exception marks a range that passes: off and len are non-negative and off+len is at
  // most 10. So {10, 0} and {4, 6} pass while {11, 0} and {5, 6} fail. {1, 0x7FFFFFFF} sums to
  // 0x80000000, past INT32_MAX, and is still refused.
  struct Case {
    VmWord array;
    int32_t off;
    int32_t len;
    const char* exception;
  } cases[] = {
      {0, 0, 0, "java/lang/NullPointerException"},
      {array, -1, 1, "java/lang/ArrayIndexOutOfBoundsException"},
      {array, 0, -1, "java/lang/ArrayIndexOutOfBoundsException"},
      {array, 0, 11, "java/lang/ArrayIndexOutOfBoundsException"},
      {array, 11, 0, "java/lang/ArrayIndexOutOfBoundsException"},
      {array, 5, 6, "java/lang/ArrayIndexOutOfBoundsException"},
      {array, 1, 0x7FFFFFFF, "java/lang/ArrayIndexOutOfBoundsException"},
      {array, 0x7FFFFFFF, 1, "java/lang/ArrayIndexOutOfBoundsException"},
      {array, 0, 10, ""},
      {array, 10, 0, ""},
      {array, 4, 6, ""},
  };
  for (void (*native)() :
       {Java_com_vostel_rms_RandomAccessFile_nativeRead, Java_com_vostel_rms_RandomAccessFile_nativeWrite}) {
    for (const Case& c : cases) {
      const int32_t result =
          call(native, {7, c.array, static_cast<VmWord>(c.off), static_cast<VmWord>(c.len)});
      // takePending hands back the pending exception and clears it, giving "" when there is none,
      // so each case sees only its own.
      EXPECT_EQ(takePending(), c.exception) << c.off << "/" << c.len;
      // The stand-ins have no file: a call that passed the checks answers -1.
      if (*c.exception == '\0') {
        EXPECT_EQ(result, -1) << c.off << "/" << c.len;
      }
    }
  }
  // The text is unchanged after every read, so no refused or file-less read wrote into the array.
  EXPECT_EQ(arrayText(array), "0123456789");
}

TEST_F(RmsNativeChecksTest, FixedAnswers) {
  EXPECT_EQ(call(Java_com_vostel_rms_RandomAccessFile_nativeGetParamA, {}), 1024);
  EXPECT_EQ(call(Java_com_vostel_rms_RandomAccessFile_nativeGetParamB, {}), 1024);
  EXPECT_EQ(call(Java_com_vostel_rms_RandomAccessFile_nativeGetZero, {}), 0);
  EXPECT_EQ(call(Java_com_vostel_rms_RandomAccessFile_nativeIsFalseA, {}), 0);
  EXPECT_EQ(call(Java_com_vostel_rms_RandomAccessFile_nativeIsFalseB, {}), 0);
  EXPECT_EQ(call(Java_com_vostel_rms_RandomAccessFile_nativeNoOp, {}), 0xDEAD);
  EXPECT_EQ(call(Java_com_vostel_rms_RandomAccessFile_nativeAddCount, {7, 1}), 0);
  // Whence values 3, -1 and 0x7F all answer -1 on handle 7 and leave no exception.
  for (int32_t whence : {3, -1, 0x7F}) {
    EXPECT_EQ(call(Java_com_vostel_rms_RandomAccessFile_nativeSeek, {7, 0, static_cast<VmWord>(whence)}), -1)
        << whence;
  }
  // The port's -1 of an unknown handle comes back as a byte.
  EXPECT_EQ(call(Java_com_vostel_rms_RandomAccessFile_nativeClose, {7}), -1);
  // Truncate and length on the same unknown handle also answer -1.
  EXPECT_EQ(call(Java_com_vostel_rms_RandomAccessFile_nativeTruncate, {7, 0}), -1);
  EXPECT_EQ(call(Java_com_vostel_rms_RandomAccessFile_nativeLength, {7}), -1);
  EXPECT_EQ(takePending(), "");
}

// With no record files, the path query answers 0 (a null String) and the free size is 0, whether
// or not vendor and name are null. The write switches return nothing, so only the absence of a
// pending exception is checked.
TEST_F(RmsNativeChecksTest, SuiteNativesWithoutRecordFiles) {
  const VmWord vendor = string(0, "Test");
  const VmWord name = string(1, "Game");
  EXPECT_EQ(call(Java_com_vostel_rms_IndexedRecordStoreManager_nativeGetFilePath, {vendor, name, 0}), 0);
  EXPECT_EQ(call(Java_com_vostel_rms_IndexedRecordStoreManager_nativeGetFilePath, {0, name, 0}), 0);
  EXPECT_EQ(call(Java_com_vostel_rms_IndexedRecordStoreManager_nativeGetSizeAvailable, {vendor, name}), 0);
  EXPECT_EQ(call(Java_com_vostel_rms_IndexedRecordStoreManager_nativeGetSizeAvailable, {0, 0}), 0);
  call(Java_com_vostel_rms_IndexedRecordStoreManager_nativeEnableWrite, {vendor, 0});
  call(Java_com_vostel_rms_IndexedRecordStoreManager_nativeDisableWrite, {vendor, name});
  EXPECT_EQ(takePending(), "");
}

}  // namespace
