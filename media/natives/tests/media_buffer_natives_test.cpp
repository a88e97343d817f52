// The buffer natives over a fake player type: the check flow over a copy
// of the bytes, the words the check slots leave, the buffer's release and
// its finaliser.
#include "media/natives/media_buffer_natives.h"

#include <string>
#include <vector>

#include "media/media_base.h"
#include "media/media_controllers.h"
#include "media/natives/tests/media_natives_fixture.h"
#include "tools/testport/test_port_media.h"

namespace media_buffer_natives_test {

namespace {

// Calls made by the fake operations, in order, compared with expected lists.
std::vector<std::string> gLog;
const uint8_t* gCheckData = nullptr;  // what the fake open-for-check read
// The bytes as the fake saw them while opening, kept after the buffer may be gone.
std::string gCheckBytes;
// What the fake checkExtent answers; a negative value also makes it skip writing `b`.
int32_t gExtentResult = 0;

std::string num(int32_t i) { return std::to_string(i); }

// A WAV player record whose check operations log their calls and answer fixed values.
const MediaPlayerFuncs kFake = [] {
  MediaPlayerFuncs f{};
  f.mediaType = kMediaTypeWav;
  f.openForCheck = [](const uint8_t* data, int32_t length) {
    gCheckData = data;
    gCheckBytes.assign(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
    gLog.push_back("open " + num(length));
    // Empty data is refused with 0, which the refused-check cases rely on; any other data gets the
    // one check id, logged later as 65537.
    return length == 0 ? 0 : kMediaCheckIdBase + 1;
  };
  f.check = [](int32_t checkId, int32_t* inOut) {
    gLog.push_back("check " + num(checkId) + " " + num(*inOut));
    *inOut = 42;
    // 3 is the answer nCheck must pass through unchanged.
    return 3;
  };
  f.checkClose = [](int32_t checkId) {
    gLog.push_back("close " + num(checkId));
    return 0;
  };
  f.checkExtent = [](int32_t checkId, int32_t* a, int32_t* b) {
    gLog.push_back("extent " + num(checkId));
    *a = 11;  // left behind also when failing
    if (gExtentResult >= 0) *b = 22;
    return gExtentResult;
  };
  // The duration as two 32-bit halves: 1 * 2^32 + 705032704 = 5000000000, which nCheckDuration
  // must join into one long. Any other check id fails with -1.
  f.getDuration = [](int32_t checkId, int32_t* high, int32_t* low) {
    if (checkId != kMediaCheckIdBase + 1) return -1;
    *high = 1;
    *low = 705032704;
    return 0;
  };
  return f;
}();

// Never called; only its presence in the optional table matters.
const MediaMetaDataController kMeta{};
// The meta-data controller sits in the fifth slot of the optional table.
const void* const kWithMetaTable[kMediaOptionalCount] = {nullptr, nullptr, nullptr, nullptr, &kMeta};
const void* const kEmptyTable[kMediaOptionalCount] = {};
// With meta-data, with an empty table and kFake with no table at all cover the three answers of
// nHasMetaData.
const MediaPlayerFuncs kWithMeta = [] {
  MediaPlayerFuncs f = kFake;
  f.optionalControllers = kWithMetaTable;
  return f;
}();
const MediaPlayerFuncs kWithoutMeta = [] {
  MediaPlayerFuncs f = kFake;
  f.optionalControllers = kEmptyTable;
  return f;
}();

// The handler word Java passes for a player record.
VmWord handler(const MediaPlayerFuncs& f) { return vsWord_fromPointer(&f); }

class MediaBufferNativesTest : public MediaNativesTest {
 protected:
  // Resets every fake's state so tests do not see each other's calls, data or extent result.
  void SetUp() override {
    MediaNativesTest::SetUp();
    gLog.clear();
    gCheckData = nullptr;
    gCheckBytes.clear();
    gExtentResult = 0;
  }
};

// The check reads a copy that lives until the check is closed or the VM
// stops; a check that cannot open leaves nothing behind.
TEST_F(MediaBufferNativesTest, ChecksReadACopyFreedOnCloseAndAtTheStop) {
  const VmWord h = handler(kFake);
  const int32_t checkId = kMediaCheckIdBase + 1;
  ASSERT_EQ(vsMemory_freePointer(vsMemory_allocPointer(16)), 0) << "a first chunk to count in";
  // Free bytes before any check, to show the copy is held while open and given back on close.
  const uint32_t before = freeBytes();

  EXPECT_EQ(call(Java_com_vostel_media_core_MediaBuffer_nOpenForCheck, {h, bytes(1, "RIFF-check")}), checkId);
  EXPECT_EQ(gCheckBytes, "RIFF-check");
  // Differing data pointers show the fake read a copy, not the Java array.
  EXPECT_NE(gCheckData,
            reinterpret_cast<const uint8_t*>(vsNativeMethod_getByteArrayData(rms_test::gSlots[1])))
      << "the check must not read the Java array";
  EXPECT_LT(freeBytes(), before);
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaBuffer_nCheckClose, {h, static_cast<VmWord>(checkId)}), 0);
  EXPECT_EQ(freeBytes(), before) << "closed with its copy";

  // Both refusals must leave the free bytes where they were.
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaBuffer_nOpenForCheck, {h, bytes(1, "")}), 0);
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaBuffer_nOpenForCheck, {h, 0}), 0) << "no array";
  EXPECT_EQ(freeBytes(), before) << "a refused check keeps no copy";

  EXPECT_EQ(call(Java_com_vostel_media_core_MediaBuffer_nOpenForCheck, {h, bytes(1, "RIFF-left")}), checkId);
  // Cleared so the log shows only what the stop does.
  gLog.clear();
  mediaBase_terminateAll();
  EXPECT_EQ(gLog, std::vector<std::string>{"close " + num(checkId)}) << "the stop closes a check left open";
  EXPECT_EQ(freeBytes(), before);
  EXPECT_EQ(takePending(), "");
}

TEST_F(MediaBufferNativesTest, CheckSlotsLeaveTheirWordsInTheArrays) {
  const VmWord h = handler(kFake);
  const auto id = static_cast<VmWord>(kMediaCheckIdBase + 1);

  // A one-word array holding 7: check must see 7 and leave its 42 in the array.
  rms_test::gSlots[1] = vsNativeMethod_newIntArray(nullptr, 1);
  vsNativeMethod_setIntArrayElement(rms_test::gSlots[1], 0, 7);
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaBuffer_nCheck, {h, id, rms_test::gSlots[1]}), 3);
  EXPECT_EQ(gLog, std::vector<std::string>{"check 65537 7"});
  EXPECT_EQ(vsNativeMethod_getIntArrayElement(rms_test::gSlots[1], 0), 42);

  const struct {
    int32_t slotResult;
    int32_t result;
    int32_t a, b;
  } cases[] = {{0, 0, 11, 22}, {5, 0, 11, 22}, {-1, -1, 11, -9}, {-7, -1, 11, -9}};
  for (const auto& c : cases) {
    gExtentResult = c.slotResult;
    const int32_t start[] = {-9, -9};
    rms_test::gSlots[1] = vsNativeMethod_newIntArray(start, 2);
    EXPECT_EQ(call(Java_com_vostel_media_core_MediaBuffer_nCheckExtent, {h, id, rms_test::gSlots[1]}),
              c.result)
        << c.slotResult;
    EXPECT_EQ(vsNativeMethod_getIntArrayElement(rms_test::gSlots[1], 0), c.a) << c.slotResult;
    EXPECT_EQ(vsNativeMethod_getIntArrayElement(rms_test::gSlots[1], 1), c.b) << c.slotResult;
  }

  call(Java_com_vostel_media_core_MediaBuffer_nCheckDuration, {h, id});
  // 1 * 2^32 + 705032704 from the fake's two halves.
  EXPECT_EQ(longResult(), 5000000000);
  call(Java_com_vostel_media_core_MediaBuffer_nCheckDuration, {h, 3});
  // Check id 3 makes the fake fail, and the -1 reaches Java as a long.
  EXPECT_EQ(longResult(), -1);
  EXPECT_EQ(takePending(), "");

  // Arrays too short for the words: an exception before any slot.
  gLog.clear();
  // A one-word array for extent, which needs two, and a null array for check; the empty log shows
  // neither slot was called.
  rms_test::gSlots[1] = vsNativeMethod_newIntArray(nullptr, 1);
  call(Java_com_vostel_media_core_MediaBuffer_nCheckExtent, {h, id, rms_test::gSlots[1]});
  EXPECT_EQ(takePending(), "java/lang/ArrayIndexOutOfBoundsException");
  call(Java_com_vostel_media_core_MediaBuffer_nCheck, {h, id, 0});
  EXPECT_EQ(takePending(), "java/lang/NullPointerException");
  EXPECT_TRUE(gLog.empty());
}

TEST_F(MediaBufferNativesTest, MetaDataAndTheBuffersRelease) {
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaBuffer_nHasMetaData, {handler(kWithMeta)}), 1);
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaBuffer_nHasMetaData, {handler(kWithoutMeta)}), 0);
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaBuffer_nHasMetaData, {handler(kFake)}), 0) << "no table";

  (void)vsTestPortMedia_takeCalls();
  // Extra-data ids of 0 and below report nothing; the positive id is reported with the media type.
  mediaBuffer_release(kMediaTypeWav, 0);
  mediaBuffer_release(kMediaTypeWav, -4);
  EXPECT_TRUE(vsTestPortMedia_takeCalls().empty()) << "no extra data: nothing to report";
  mediaBuffer_release(kMediaTypeWav, 1);
  EXPECT_EQ(vsTestPortMedia_takeCalls(), std::vector<std::string>{"released 259 1"});
}

// Nothing is pinned (the natives copy the bytes), so the finaliser only
// reports extra data, whatever the lock count; the lock natives return at
// once. Before the class initialiser the finaliser does nothing.
TEST_F(MediaBufferNativesTest, FinalizeReportsOnlyExtraData) {
  // Made before nInit, so finalize has no field ids and must not report.
  const VmRef early =
      instance(3, "com/vostel/media/core/MediaBuffer", {{"mediaType", 259}, {"extraDataID", 4}});
  ASSERT_NE(early, 0u);
  (void)vsTestPortMedia_takeCalls();
  callOn(Java_com_vostel_media_core_MediaBuffer_finalize, early);
  EXPECT_TRUE(vsTestPortMedia_takeCalls().empty()) << "no field ids yet";

  call(Java_com_vostel_media_core_MediaBuffer_nInit, {});
  const struct {
    int32_t lockCount, extraDataId;
    std::vector<std::string> calls;
  } cases[] = {
      {0, 0, {}}, {2, 0, {}}, {0, -1, {}}, {0, 3, {"released 259 3"}}, {1, 5, {"released 259 5"}},
  };
  for (const auto& c : cases) {
    const VmRef buffer =
        instance(3, "com/vostel/media/core/MediaBuffer",
                 {{"mediaType", 259}, {"lockCount", c.lockCount}, {"extraDataID", c.extraDataId}});
    (void)vsTestPortMedia_takeCalls();
    callOn(Java_com_vostel_media_core_MediaBuffer_finalize, buffer);
    EXPECT_EQ(vsTestPortMedia_takeCalls(), c.calls) << c.lockCount << " " << c.extraDataId;
  }

  const uint32_t before = freeBytes();
  // Lock and unlock on an array and on null must allocate nothing and report nothing.
  const VmWord data = bytes(1, "RIFF");
  call(Java_com_vostel_media_core_MediaBuffer_nLock, {data});
  call(Java_com_vostel_media_core_MediaBuffer_nUnlock, {data});
  call(Java_com_vostel_media_core_MediaBuffer_nLock, {0});
  EXPECT_EQ(freeBytes(), before) << "the lock natives allocate nothing";
  EXPECT_EQ(takePending(), "");
  EXPECT_TRUE(vsTestPortMedia_takeCalls().empty());
}

}  // namespace

}  // namespace media_buffer_natives_test
