// The player natives over fake player types of the test port: argument
// order and forwarding to the type's slots, the 64-bit time words, the
// growing text buffer, the type and protocol tables, the registries, the
// finaliser, the format queries of a MediaType object and the release of
// an input.
#include "media/natives/media_player_natives.h"

#include <string>
#include <vector>

#include "media/media_base.h"
#include "media/media_controllers.h"
#include "media/natives/media_realtime_natives.h"
#include "media/natives/tests/media_natives_fixture.h"
#include "tools/testport/test_port_media.h"
#include "vm/services/memory/memory_service.h"

namespace media_player_natives_test {

namespace {

// The fakes' global state; SetUp resets all of it before each test, because the
// anonymous-namespace globals outlive each test.
std::vector<std::string> gLog;
int32_t gTextLength = 0;            // the fake user controller's text length; -1 fails
int64_t gTime = 0;                  // the fake getTime's answer; below 0 fails
int32_t gNextId = 7;                // the fake create's answer
const uint8_t* gSetData = nullptr;  // what the fake set was given last
std::string gSetBytes;

// Appends a line to gLog and passes the result through, so a slot can log and answer in one
// expression.
int32_t logged(const std::string& line, int32_t result) {
  gLog.push_back(line);
  return result;
}
std::string id(int32_t i) { return std::to_string(i); }

// Each slot logs its arguments and answers a result of its own, so a
// native that calls the wrong slot or loses an argument is seen.
const MediaPlayerFuncs kFake = [] {
  // MediaPlayerFuncs f{} zero-initialises the record, so a slot not set here is null; the slots
  // answer 9 to 19 so the forwarding test can tell which one was reached.
  MediaPlayerFuncs f{};
  f.mediaType = kMediaTypeWav;
  f.getMIMEType = [](const char16_t** text) {
    *text = u"audio/x-wav";
    return 11;
  };
  // Accepts only data of at least 4 bytes starting with 'R': "RIFF...." answers 1, while "xyz"
  // fails on its length of 3.
  f.probe = [](const uint8_t* data, int32_t length) { return length >= 4 && data[0] == 'R' ? 1 : 0; };
  f.create = [] { return logged("create", gNextId); };
  f.destroy = [](int32_t i) { return logged("destroy " + id(i), 0); };
  // Records the pointer it was given and copies the bytes, or none for null data; extra 99 makes
  // it answer -1 so a refused set can be tested, otherwise it answers 8.
  f.set = [](int32_t i, const uint8_t* data, int32_t length, int32_t extra) {
    gSetData = data;
    gSetBytes.assign(reinterpret_cast<const char*>(data), data == nullptr ? 0 : static_cast<size_t>(length));
    return logged("set " + id(i) + " " + id(length) + " " + id(extra), extra == 99 ? -1 : 8);
  };
  f.load = [](int32_t i) { return logged("load " + id(i), 9); };
  f.start = [](int32_t i, int32_t loops) { return logged("start " + id(i) + " " + id(loops), 10); };
  f.stop = [](int32_t i) { return logged("stop " + id(i), 11); };
  f.pause = [](int32_t i) { return logged("pause " + id(i), 12); };
  f.restart = [](int32_t i) { return logged("restart " + id(i), 13); };
  f.unload = [](int32_t i) { return logged("unload " + id(i), 14); };
  f.getState = [](int32_t i) { return logged("getState " + id(i), 15); };
  // The low word is printed unsigned and the high one signed, so high 0xFFFFFFFF shows as -1 and
  // low 0xFFFFFFFF as 4294967295.
  f.setTime = [](int32_t i, int32_t high, int32_t low) {
    return logged("setTime " + id(i) + " " + id(high) + " " + std::to_string(static_cast<uint32_t>(low)), 17);
  };
  // Only player 1 is known, and a negative gTime fails; otherwise gTime is split into words, e.g.
  // 5000000000 gives high 1 and low 705032704.
  f.getTime = [](int32_t i, int32_t* high, int32_t* low) {
    if (i != 1 || gTime < 0) return -1;
    *high = static_cast<int32_t>(gTime >> 32);
    *low = static_cast<int32_t>(gTime & 0xFFFFFFFF);
    return 0;
  };
  f.getIncludedContents = [](int32_t i) { return logged("getIncludedContents " + id(i), 19); };
  return f;
}();

// Offers 4 user controllers; name fills at most `capacity` letters cycling from 'a' but answers
// the full gTextLength, so a caller can see that its buffer was too small.
const MediaUserController kUser = [] {
  MediaUserController u{};
  u.count = [] { return 4; };
  u.name = [](int32_t index, int32_t* value, char16_t* buffer, int32_t capacity) {
    gLog.push_back("name " + id(index) + " " + id(capacity));
    if (gTextLength < 0) return -1;
    *value = 77;
    for (int32_t i = 0; i < gTextLength && i < capacity; ++i)
      buffer[i] = static_cast<char16_t>(u'a' + i % 26);
    return gTextLength;
  };
  return u;
}();

// kFake under the tone type, with the user controller attached.
const MediaPlayerFuncs kWithUser = [] {
  MediaPlayerFuncs f = kFake;
  f.mediaType = kMediaTypeTone;
  f.userController = &kUser;
  return f;
}();

// Custom controller numbers and their values; 0x10000002 has value 0, which the name lookup treats
// as not offered.
const MediaCustomControllerPair kPairs[] = {{0x10000001u, 5}, {0x10000002u, 0}, {0x10000003u, 6}};
const MediaCustomControllerTable kCustom = {3, VmPtr<const MediaCustomControllerPair>::of(kPairs)};
const char kStreams = 0;  // a stream table: only its presence counts here
// The stream table is non-null, so nativeCanStream answers 1 for kWithMulti; the custom table is
// what nGetControllerName consults.
const MediaMultiController kMulti = {&kStreams, nullptr, &kCustom};

// kFake under the MIDI type, with the multi-controller record attached.
const MediaPlayerFuncs kWithMulti = [] {
  MediaPlayerFuncs f = kFake;
  f.mediaType = kMediaTypeMidi;
  f.multiController = &kMulti;
  return f;
}();

// A handler word is the address of the funcs record; nativeGetHandler answers the same value.
VmWord handler(const MediaPlayerFuncs& f) { return vsWord_fromPointer(&f); }

class MediaPlayerNativesTest : public MediaNativesTest {
 protected:
  void SetUp() override {
    MediaNativesTest::SetUp();
    gLog.clear();
    gTextLength = 0;
    gTime = 0;
    gNextId = 7;
    gSetData = nullptr;
    gSetBytes.clear();
  }
};

// Forwarding natives take the handler word first, then the player id, then the slot's own
// arguments, and answer the slot's result.
TEST_F(MediaPlayerNativesTest, PlayerNativesForwardTheirArgumentsToTheSlot) {
  const VmWord h = handler(kFake);
  // The result alone tells which slot ran, and the log tells which arguments arrived; a loop count
  // of -1 is passed through unchanged.
  expectForwarding(
      {
          {Java_com_vostel_media_core_MediaControl_nativeLoad, {h, 3}, 9, "load 3"},
          {Java_com_vostel_media_core_MediaControl_nativeStart, {h, 4, 2}, 10, "start 4 2"},
          {Java_com_vostel_media_core_MediaControl_nativeStart,
           {h, 4, static_cast<VmWord>(-1)},
           10,
           "start 4 -1"},
          {Java_com_vostel_media_core_MediaControl_nativeStop, {h, 5}, 11, "stop 5"},
          {Java_com_vostel_media_core_MediaControl_nativePause, {h, 6}, 12, "pause 6"},
          {Java_com_vostel_media_core_MediaControl_nativeRestart, {h, 7}, 13, "restart 7"},
          {Java_com_vostel_media_core_MediaControl_nativeUnload, {h, 8}, 14, "unload 8"},
          {Java_com_vostel_media_core_MediaControl_nativeGetState, {h, 9}, 15, "getState 9"},
          {Java_com_vostel_media_core_MediaControl_nativeGetIncludedContents,
           {h, 10},
           19,
           "getIncludedContents 10"},
          // A long argument: its high word, then its low word, which the pop
          // pointer meets first.
          {Java_com_vostel_media_core_MediaControl_nativeSetTime,
           {h, 11, 1, 705032704u},
           17,
           "setTime 11 1 705032704"},
          {Java_com_vostel_media_core_MediaControl_nativeSetTime,
           {h, 12, 0xFFFFFFFFu, 0xFFFFFFFFu},
           17,
           "setTime 12 -1 4294967295"},
      },
      gLog);
  EXPECT_EQ(takePending(), "");
}

// The player reads a copy of the array that lives until the data are
// replaced or detached, the player is released or the VM stops.
TEST_F(MediaPlayerNativesTest, PlayersOwnACopyOfTheirData) {
  // nCreate and nRelease take the media type, 259 for kMediaTypeWav, and freeBytes measures what
  // the native holds in the memory service.
  const VmWord h = handler(kFake);
  ASSERT_EQ(vsMemory_freePointer(vsMemory_allocPointer(16)), 0) << "a first chunk to count in";
  const uint32_t before = freeBytes();
  // nCreate answers the id from create, 7, and allocates a node for the open player.
  ASSERT_EQ(call(Java_com_vostel_media_core_MediaControl_nCreate, {259, h}), 7);
  const uint32_t created = freeBytes();
  EXPECT_LT(created, before) << "the open-player node";

  // bytes(1, ...) builds the Java byte array kept in slot 1; the set slot sees its ten bytes, but
  // at a pointer other than the array's data.
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaControl_nativeSet, {h, 7, bytes(1, "RIFF-first"), 3}), 8);
  EXPECT_EQ(gSetBytes, "RIFF-first");
  EXPECT_NE(gSetData, reinterpret_cast<const uint8_t*>(vsNativeMethod_getByteArrayData(rms_test::gSlots[1])))
      << "the player must not read the Java array";
  const uint32_t withFirst = freeBytes();
  EXPECT_LT(withFirst, created);

  // A refused set keeps the data the player had; a replacement frees them.
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaControl_nativeSet, {h, 7, bytes(2, "RIFF-other"), 99}), -1);
  EXPECT_EQ(freeBytes(), withFirst);
  // "RIFF-again" is the same ten bytes long as "RIFF-first", so the free count returns to
  // withFirst only if the first copy was freed.
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaControl_nativeSet, {h, 7, bytes(2, "RIFF-again"), 0}), 8);
  EXPECT_EQ(gSetBytes, "RIFF-again");
  EXPECT_EQ(freeBytes(), withFirst) << "the first copy was freed";

  gLog.clear();
  // A null array reaches the slot as null data with length 0, logged as "set 7 0 5", and frees the
  // held copy, giving back the count right after create.
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaControl_nativeSet, {h, 7, 0, 5}), 8);
  EXPECT_EQ(gLog, std::vector<std::string>{"set 7 0 5"});
  EXPECT_EQ(gSetData, nullptr);
  EXPECT_EQ(freeBytes(), created) << "detached";

  EXPECT_EQ(call(Java_com_vostel_media_core_MediaControl_nativeSet, {h, 7, bytes(1, "RIFF-last"), 0}), 8);
  gLog.clear();
  // Release is by type and id: destroy is called and both the node and the copy are freed, back to
  // the count before create; a second release finds nothing and answers -1.
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaControl_nRelease, {259, 7}), 0);
  EXPECT_EQ(gLog, std::vector<std::string>{"destroy 7"});
  EXPECT_EQ(freeBytes(), before) << "released with its copy";
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaControl_nRelease, {259, 7}), -1) << "released twice";

  // The VM's stop destroys the players left open and frees their copies.
  gNextId = 8;
  // mediaBase_terminateAll destroys players still open and frees their nodes and copies, returning
  // the count to `before`.
  ASSERT_EQ(call(Java_com_vostel_media_core_MediaControl_nCreate, {259, h}), 8);
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaControl_nativeSet, {h, 8, bytes(1, "RIFF-stop"), 0}), 8);
  mediaBase_terminateAll();
  EXPECT_EQ(freeBytes(), before);

  // A player the type could not make, or that is not open, gets nothing.
  gNextId = 0;
  gLog.clear();
  // With gNextId 0 nCreate answers 0 and opens nothing, so setting data for id 9 answers -1
  // without reaching the slot: the log holds only "create".
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaControl_nCreate, {259, h}), 0);
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaControl_nativeSet, {h, 9, bytes(1, "RIFF"), 0}), -1);
  EXPECT_EQ(gLog, std::vector<std::string>{"create"});
  EXPECT_EQ(freeBytes(), before);
  EXPECT_EQ(takePending(), "");
}

// A player Java forgot: the finaliser releases it once and clears its id;
// one without a player, or finalised before the class initialiser ran,
// is left alone.
TEST_F(MediaPlayerNativesTest, FinalizeReleasesAForgottenPlayerOnce) {
  // finalize reads mediaType and playerID through field ids that nInit looks up; before nInit the
  // call does nothing and playerID stays 7.
  const VmWord h = handler(kFake);
  ASSERT_EQ(call(Java_com_vostel_media_core_MediaControl_nCreate, {259, h}), 7);
  const VmRef control =
      instance(3, "com/vostel/media/core/MediaControl", {{"mediaType", 259}, {"playerID", 7}});
  ASSERT_NE(control, 0u);
  gLog.clear();
  callOn(Java_com_vostel_media_core_MediaControl_finalize, control);
  EXPECT_TRUE(gLog.empty()) << "no field ids before the class initialiser";
  EXPECT_EQ(field(control, "playerID"), 7);

  // After nInit, finalize destroys player 7 and zeroes playerID, so a third finalize has no id and
  // calls nothing.
  call(Java_com_vostel_media_core_MediaControl_nInit, {});
  gLog.clear();
  callOn(Java_com_vostel_media_core_MediaControl_finalize, control);
  EXPECT_EQ(gLog, std::vector<std::string>{"destroy 7"});
  EXPECT_EQ(field(control, "playerID"), 0);
  EXPECT_EQ(mediaBase_findPlayer(259, 7), nullptr) << "no longer open";
  callOn(Java_com_vostel_media_core_MediaControl_finalize, control);
  EXPECT_EQ(gLog, std::vector<std::string>{"destroy 7"}) << "released once";

  // The id of another type's player is not this one's: nothing to release.
  gNextId = 8;
  // Player 8 is open under type 259, but the object claims type 258; lookups use type and id
  // together, so nothing is destroyed.
  ASSERT_EQ(call(Java_com_vostel_media_core_MediaControl_nCreate, {259, h}), 8);
  const VmRef other =
      instance(4, "com/vostel/media/core/MediaControl", {{"mediaType", 258}, {"playerID", 8}});
  gLog.clear();
  callOn(Java_com_vostel_media_core_MediaControl_finalize, other);
  EXPECT_TRUE(gLog.empty());
  EXPECT_NE(mediaBase_findPlayer(259, 8), nullptr);
  EXPECT_EQ(takePending(), "");
}

// The Record and Snapshot formats and the capture locator of a MediaType
// object's type: from its optional table, none without one.
TEST_F(MediaPlayerNativesTest, FormatsAndCaptureLocatorsOfAType) {
  static const MediaFormatQueries kRecordFormats = {[] { return 2; },
                                                    [](int32_t index, const char16_t** text) {
                                                      if (index != 1) return -1;
                                                      *text = u"audio/amr";
                                                      return 9;
                                                    }};
  static const MediaFormatQueries kSnapshotFormats = {[] { return 1; },
                                                      [](int32_t index, const char16_t** text) {
                                                        *text = index == 0 ? u"encoding=png" : nullptr;
                                                        return 12;
                                                      }};
  using NameQuery = int32_t (*)(const char16_t**);
  static const NameQuery kCapture = [](const char16_t** text) {
    *text = u"capture://audio";
    return 15;
  };
  // Optional table entries 9, 10 and 11 are the snapshot formats, the input-device name query and
  // the record formats; the static_assert pins those indices.
  static const void* const kOptional[kMediaOptionalCount] = {
      nullptr, nullptr, nullptr, nullptr,           nullptr,   nullptr,
      nullptr, nullptr, nullptr, &kSnapshotFormats, &kCapture, &kRecordFormats};
  static const MediaPlayerFuncs kWithFormats = [] {
    MediaPlayerFuncs f = kFake;
    f.optionalControllers = kOptional;
    return f;
  }();
  static_assert(kMediaOptionalSnapshot == 9 && kMediaOptionalInputDevice == 10 && kMediaOptionalRecord == 11);

  call(Java_com_vostel_media_MediaManager_nativeInit, {});
  // A MediaType object whose controllerID field holds the handler word, or 0 for none, which the
  // MediaManager natives read.
  const auto typeOf = [](uint32_t slot, const MediaPlayerFuncs* f) {
    return instance(slot, "com/vostel/media/core/MediaType",
                    {{"controllerID", static_cast<int32_t>(f == nullptr ? 0 : handler(*f))}});
  };
  const VmWord with = typeOf(3, &kWithFormats);
  const VmWord without = typeOf(4, &kFake);
  const VmWord none = typeOf(5, nullptr);
  ASSERT_NE(with, 0u);
  const struct {
    void (*native)();
    std::vector<VmWord> arguments;
    std::string result;  // a count as its digits, a String, or "(null)"
  } cases[] = {
      {Java_com_vostel_media_MediaManager_nativeGetRecordFormatCount, {with}, "2"},
      {Java_com_vostel_media_MediaManager_nativeGetRecordFormat, {with, 1}, "audio/amr"},
      {Java_com_vostel_media_MediaManager_nativeGetRecordFormat, {with, 0}, "(null)"},
      {Java_com_vostel_media_MediaManager_nativeGetSnapshotFormatCount, {with}, "1"},
      {Java_com_vostel_media_MediaManager_nativeGetSnapshotFormat, {with, 0}, "encoding=png"},
      {Java_com_vostel_media_MediaManager_nativeGetSnapshotFormat, {with, 1}, "(null)"},
      {Java_com_vostel_media_MediaManager_nativeGetCaptureLocator, {with}, "capture://audio"},
      {Java_com_vostel_media_MediaManager_nativeGetRecordFormatCount, {without}, "0"},
      {Java_com_vostel_media_MediaManager_nativeGetRecordFormat, {without, 1}, "(null)"},
      {Java_com_vostel_media_MediaManager_nativeGetSnapshotFormatCount, {without}, "0"},
      {Java_com_vostel_media_MediaManager_nativeGetSnapshotFormat, {without, 0}, "(null)"},
      {Java_com_vostel_media_MediaManager_nativeGetCaptureLocator, {without}, "(null)"},
      {Java_com_vostel_media_MediaManager_nativeGetRecordFormatCount, {none}, "0"},
      {Java_com_vostel_media_MediaManager_nativeGetCaptureLocator, {none}, "(null)"},
      {Java_com_vostel_media_MediaManager_nativeGetRecordFormatCount, {0}, "0"},
      {Java_com_vostel_media_MediaManager_nativeGetSnapshotFormat, {0, 0}, "(null)"},
  };
  // The count natives answer an int and are compared by their digits; the others answer a String
  // reference, where 0 becomes "(null)". A null MediaType (object 0) answers 0 or null without an
  // exception, as the pending check shows.
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const auto& c = cases[i];
    const int32_t result = call(c.native, c.arguments);
    const bool count = c.native == Java_com_vostel_media_MediaManager_nativeGetRecordFormatCount ||
                       c.native == Java_com_vostel_media_MediaManager_nativeGetSnapshotFormatCount;
    EXPECT_EQ(count ? std::to_string(result) : text(static_cast<VmRef>(result)), c.result) << "case " << i;
  }
  EXPECT_EQ(takePending(), "");
}

// Releasing an input detaches the player's data through its set slot and
// frees the player's copy; the slot's answer comes back.
TEST_F(MediaPlayerNativesTest, ReleasingAnInputDetachesTheDataAndFreesTheCopy) {
  // nReleaseInput takes the handler word and player id and calls set with null data, length 0 and
  // extra -1, answering set's 8.
  const VmWord h = handler(kFake);
  ASSERT_EQ(vsMemory_freePointer(vsMemory_allocPointer(16)), 0) << "a first chunk to count in";
  ASSERT_EQ(call(Java_com_vostel_media_core_MediaControl_nCreate, {259, h}), 7);
  const uint32_t created = freeBytes();
  ASSERT_EQ(call(Java_com_vostel_media_core_MediaControl_nativeSet, {h, 7, bytes(1, "RIFF-input"), 0}), 8);
  ASSERT_LT(freeBytes(), created);
  gLog.clear();
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaInputDeviceControl_nReleaseInput, {h, 7}), 8);
  EXPECT_EQ(gLog, std::vector<std::string>{"set 7 0 -1"});
  EXPECT_EQ(gSetData, nullptr);
  EXPECT_EQ(freeBytes(), created) << "the copy was freed";
  // Id 9 is not open, so no copy is freed, yet the answer is still 8.
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaInputDeviceControl_nReleaseInput, {h, 9}), 8) << "not open";
  EXPECT_EQ(freeBytes(), created);
  EXPECT_EQ(takePending(), "");
}

// nativeGetTime answers a long, read from the thread's result words by longResult.
TEST_F(MediaPlayerNativesTest, TheMediaTimeJoinsTheTwoWordsOrIsMinusOne) {
  const struct {
    int32_t id;
    int64_t time;
    int64_t expected;
  } cases[] = {
      {1, 5000000000, 5000000000},      // high 1, low 705,032,704
      {1, 0xFFFFFFFFll, 0xFFFFFFFFll},  // the low word is unsigned
      {1, 0, 0},
      {2, 7, -1},  // the fake knows no player 2
      {1, -3, -1},
  };
  // 0xFFFFFFFF must stay 4294967295, which needs the low word joined as unsigned rather than
  // sign-extended to -1; an unknown player (id 2) or a negative time makes the slot fail, giving
  // -1.
  for (const auto& c : cases) {
    gTime = c.time;
    call(Java_com_vostel_media_core_MediaControl_nativeGetTime, {handler(kFake), static_cast<VmWord>(c.id)});
    EXPECT_EQ(longResult(), c.expected) << c.id << " " << c.time;
  }
}

// The name native first asks with a 128-char buffer; if the answered length is larger it asks once
// more with exactly that capacity, so 128 takes one call and 129 two.
TEST_F(MediaPlayerNativesTest, UserControllerNamesGrowTheirBufferOnce) {
  const VmWord h = handler(kWithUser);
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaControl_nativeGetUserControllerCount, {h}), 4);
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaControl_nativeGetUserControllerCount, {handler(kFake)}), 0)
      << "no user controller";

  const struct {
    int32_t length;
    std::vector<std::string> calls;
  } cases[] = {
      {0, {"name 2 128"}},
      {128, {"name 2 128"}},
      {129, {"name 2 128", "name 2 129"}},
      {1000, {"name 2 128", "name 2 1000"}},
  };
  for (const auto& c : cases) {
    gLog.clear();
    gTextLength = c.length;
    // A one-element int array for the out value, which the name query sets to 77.
    rms_test::gSlots[1] = vsNativeMethod_newIntArray(nullptr, 1);
    const auto s = static_cast<VmRef>(call(
        Java_com_vostel_media_core_MediaControl_nativeGetUserControllerName, {h, 2, rms_test::gSlots[1]}));
    ASSERT_NE(s, 0u) << c.length;
    const std::string name = text(s);
    ASSERT_EQ(name.size(), static_cast<size_t>(c.length));
    if (c.length > 0) {
      // The last letter is 'a' + (length - 1) % 26; for 129 that is 128 % 26 = 24, giving 'y'.
      EXPECT_EQ(name.back(), static_cast<char>('a' + (c.length - 1) % 26)) << c.length;
    }
    EXPECT_EQ(gLog, c.calls) << c.length;
    EXPECT_EQ(vsNativeMethod_getIntArrayElement(rms_test::gSlots[1], 0), 77) << "the out value";
  }

  // A failing query and a type without a user controller give null and
  // leave the out value alone.
  gTextLength = -1;
  rms_test::gSlots[1] = vsNativeMethod_newIntArray(nullptr, 1);
  EXPECT_EQ(
      call(Java_com_vostel_media_core_MediaControl_nativeGetUserControllerName, {h, 0, rms_test::gSlots[1]}),
      0);
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaControl_nativeGetUserControllerName,
                 {handler(kFake), 0, rms_test::gSlots[1]}),
            0);
  EXPECT_EQ(vsNativeMethod_getIntArrayElement(rms_test::gSlots[1], 0), 0);
  EXPECT_EQ(takePending(), "");

  // A missing or empty out array throws before the query.
  gLog.clear();
  // A null out array gives NullPointerException and an empty one ArrayIndexOutOfBoundsException,
  // both before the name slot is called, so gLog stays empty.
  call(Java_com_vostel_media_core_MediaControl_nativeGetUserControllerName, {h, 0, 0});
  EXPECT_EQ(takePending(), "java/lang/NullPointerException");
  rms_test::gSlots[1] = vsNativeMethod_newIntArray(nullptr, 0);
  call(Java_com_vostel_media_core_MediaControl_nativeGetUserControllerName, {h, 0, rms_test::gSlots[1]});
  EXPECT_EQ(takePending(), "java/lang/ArrayIndexOutOfBoundsException");
  EXPECT_TRUE(gLog.empty());
}

// The test port's table pairs the types Wav, Tone, Midi and 300 with handlers, 300 having none;
// nativeGetTypes lists the types with a record in table order, 259, 257 and 258.
TEST_F(MediaPlayerNativesTest, TypesFollowTheHandlerTable) {
  vsTestPortMedia_set({kMediaTypeWav, kMediaTypeTone, kMediaTypeMidi, 300},
                      {&kFake, &kWithUser, &kWithMulti, nullptr});
  call(Java_com_vostel_media_core_MediaType_nativeInit, {});
  const auto types = static_cast<VmRef>(call(Java_com_vostel_media_core_MediaType_nativeGetTypes, {}));
  ASSERT_NE(types, 0u);
  const int32_t* elements = vsNativeMethod_getIntArrayData(types);
  EXPECT_EQ(std::vector<int32_t>(elements, elements + vsNativeMethod_getIntArrayLength(types)),
            (std::vector<int32_t>{259, 257, 258}))
      << "a type without a record is left out";

  // nativeGetHandler answers the address of the type's record, or 0 for a type without one (300)
  // or one not in the table (1).
  EXPECT_EQ(static_cast<VmWord>(call(Java_com_vostel_media_core_MediaType_nativeGetHandler, {257})),
            handler(kWithUser));
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaType_nativeGetHandler, {300}), 0);
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaType_nativeGetHandler, {1}), 0);

  // 300 counts as supported although it has no record; 256 does not.
  for (int32_t type : {257, 258, 259, 300})
    EXPECT_EQ(
        call(Java_com_vostel_media_core_MediaProfile_nativeIsSupportedType, {static_cast<VmWord>(type)}), 1)
        << type;
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaProfile_nativeIsSupportedType, {256}), 0);

  // kWithUser and kWithMulti copy kFake's probe, so all three accept "RIFF...."; the answer 259 is
  // the first entry, Wav, and no match or a null array gives -1.
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaType_nativeProbe, {bytes(1, "RIFF....")}), 259);
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaType_nativeProbe, {bytes(1, "xyz")}), -1);
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaType_nativeProbe, {0}), -1) << "a null array";
  EXPECT_EQ(takePending(), "");
}

// getMIMEType answers 11, the length of "audio/x-wav"; handler 0 gives null and 0, and streaming
// needs a multi record.
TEST_F(MediaPlayerNativesTest, TypeQueriesOfAHandler) {
  EXPECT_EQ(text(static_cast<VmRef>(
                call(Java_com_vostel_media_core_MediaType_nativeGetMimeType, {handler(kFake)}))),
            "audio/x-wav");
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaType_nativeGetMimeType, {0}), 0);
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaType_nativeCanStream, {0}), 0);
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaType_nativeCanStream, {handler(kFake)}), 0)
      << "no multi record";
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaType_nativeCanStream, {handler(kWithMulti)}), 1);
  EXPECT_EQ(takePending(), "");
}

// Only "http" is offered, at index 0; any other index, including -1 and 0x7FFFFFFF, gives null.
TEST_F(MediaPlayerNativesTest, ProtocolsAndFixedAnswers) {
  EXPECT_EQ(call(Java_com_vostel_media_MediaManager_nativeGetProtocolCount, {}), 1);
  const struct {
    int32_t index;
    std::string text;
  } cases[] = {{0, "http"}, {1, "(null)"}, {2, "(null)"}, {-1, "(null)"}, {0x7FFFFFFF, "(null)"}};
  for (const auto& c : cases) {
    EXPECT_EQ(text(static_cast<VmRef>(call(Java_com_vostel_media_MediaManager_nativeGetProtocol,
                                           {static_cast<VmWord>(c.index)}))),
              c.text)
        << c.index;
  }
  EXPECT_EQ(call(Java_com_vostel_media_MediaManager_nativeIsRealtimeMidiSupported, {}), 0);
  EXPECT_EQ(call(Java_com_vostel_media_option_mmapi_MMAPIOptions_nativeGetOptions, {}), 0);
  EXPECT_EQ(call(Java_com_vostel_media_AbstractHandler_nativeGetHandlerCount, {}), 0);
  // With an empty handler registry the names native leaves the array's elements null.
  rms_test::gSlots[1] = vsNativeMethod_newStringArray(2);
  call(Java_com_vostel_media_AbstractHandler_nativeGetHandlerNames, {rms_test::gSlots[1]});
  EXPECT_EQ(vsNativeMethod_getObjectArrayElement(rms_test::gSlots[1], 0), 0u) << "no handler names";
  EXPECT_EQ(takePending(), "");
}

// Only the device release reaches the test port; it logs "player released 9", and the
// blocking-complete notice adds nothing to the port's log.
TEST_F(MediaPlayerNativesTest, HooksAndEventsFromJava) {
  call(Java_com_vostel_media_core_MediaControl_nativeNotifyDeviceReleased, {9});
  call(Java_com_vostel_media_core_MediaControl_nativeNotifyBlockingComplete, {1});
  EXPECT_EQ(vsTestPortMedia_takeCalls(), std::vector<std::string>{"player released 9"});
  // The queue is not open: the event is dropped, and the answer is still 1.
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaControl_nativePostEvent, {handler(kFake), 3, 259}), 1);
  EXPECT_EQ(takePending(), "");
}

// Registries: names of custom controllers come from the newest entry of
// their number, and only for numbers the type's table offers.
TEST_F(MediaPlayerNativesTest, CustomControllerNamesComeFromTheRegistry) {
  // nGetControllerName takes the handler word and the controller number.
  const VmWord h = handler(kWithMulti);
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaControl_nGetControllerName, {h, 0x10000001u}), 0)
      << "the registry starts empty";

  // Entries are added by address and must outlive the registry, hence static; add answers its
  // argument, and two entries share 0x10000001.
  static MediaControllerTypeEntry older = {{}, 0x10000001u, VmPtr<const char>::of("Older"), 5};
  static MediaControllerTypeEntry newer = {{}, 0x10000001u, VmPtr<const char>::of("Newer"), 5};
  static MediaControllerTypeEntry absent = {{}, 0x10000002u, VmPtr<const char>::of("Absent"), 6};
  static MediaControllerTypeEntry builtIn = {{}, 3, VmPtr<const char>::of("Tempo"), 5};
  EXPECT_EQ(mediaCtlTypes_add(&older), &older);
  mediaCtlTypes_add(&newer);
  mediaCtlTypes_add(&absent);
  mediaCtlTypes_add(&builtIn);

  const struct {
    VmWord handler;
    uint32_t type;
    std::string name;
  } cases[] = {
      {h, 0x10000001u, "Newer"},
      {h, 0x10000002u, "(null)"},               // its pair's value is 0
      {h, 0x10000003u, "(null)"},               // offered, but never registered
      {h, 0x10000004u, "(null)"},               // not in the table
      {h, 3, "(null)"},                         // a built-in number: Java names it
      {handler(kFake), 0x10000001u, "(null)"},  // no multi-controller record
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text(static_cast<VmRef>(
                  call(Java_com_vostel_media_core_MediaControl_nGetControllerName, {c.handler, c.type}))),
              c.name)
        << std::hex << c.type;
  }

  // findValue answers the value paired with the number, or 0 for a null table or one whose pair
  // pointer is empty.
  EXPECT_EQ(mediaCtlTypes_findValue(&kCustom, 0x10000003u), 6u);
  EXPECT_EQ(mediaCtlTypes_findValue(nullptr, 0x10000003u), 0u);
  const MediaCustomControllerTable noPairs = {3, {}};
  EXPECT_EQ(mediaCtlTypes_findValue(&noPairs, 0x10000003u), 0u);

  // The handler registry answers each entry's index, 0 then 1, and lists names newest first:
  // "second", then "first".
  static MediaHandlerEntry first = {{}, VmPtr<const char>::of("first"), 5};
  static MediaHandlerEntry second = {{}, VmPtr<const char>::of("second"), 6};
  EXPECT_EQ(mediaHandlers_add(&first), 0);
  EXPECT_EQ(mediaHandlers_add(&second), 1);
  EXPECT_EQ(call(Java_com_vostel_media_AbstractHandler_nativeGetHandlerCount, {}), 2);
  rms_test::gSlots[1] = vsNativeMethod_newStringArray(2);
  call(Java_com_vostel_media_AbstractHandler_nativeGetHandlerNames, {rms_test::gSlots[1]});
  EXPECT_EQ(text(vsNativeMethod_getObjectArrayElement(rms_test::gSlots[1], 0)), "second");
  EXPECT_EQ(text(vsNativeMethod_getObjectArrayElement(rms_test::gSlots[1], 1)), "first");
  EXPECT_EQ(takePending(), "");
}

}  // namespace

}  // namespace media_player_natives_test
