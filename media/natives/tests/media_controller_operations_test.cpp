// The operation natives of the controller kinds no built-in type offers,
// over fake records: int lists, parameter texts, data copies, texts that
// cannot fit, and the answers for a missing controller.
#include <string>
#include <vector>

#include "media/media_controllers.h"
#include "media/natives/media_controller_natives.h"
#include "media/natives/media_player_natives.h"
#include "media/natives/tests/media_natives_fixture.h"

namespace media_controller_operations_test {

namespace {

std::vector<std::string> gLog;
int32_t gCount = 0;       // what the count operations answer
int32_t gFill = 0;        // what the fill operations answer
int32_t gDataLength = 0;  // the snapshot's and the recording's bytes
int32_t gTextLength = 0;  // the user controller's text length
const uint8_t kBytes[] = {7, 8, 9};

std::string n(int32_t i) { return std::to_string(i); }
std::string units(const char16_t* text, int32_t count) { return std::string(text, text + count); }

int32_t lCount(int32_t id, int32_t a) {
  gLog.push_back("count " + n(id) + " " + n(a));
  return gCount;
}
int32_t lFillList(int32_t id, int32_t a, int32_t* out, int32_t count) {
  gLog.push_back("fill " + n(id) + " " + n(a) + " " + n(count));
  for (int32_t i = 0; i < count; ++i) out[i] = 10 * i + a;
  return gFill;
}

const MediaMidiController kMidi = [] {
  MediaMidiController m{};
  m.getProgram = [](int32_t, int32_t channel, int32_t* bank, int32_t* program) {
    if (channel < 0) return -1;
    *bank = 5;
    *program = channel;
    return 0;
  };
  m.bankCount = lCount;
  m.bankList = lFillList;
  m.programCount = lCount;
  m.programList = lFillList;
  return m;
}();

// The pairs as "key=value" joined by ',', logged with their count.
int32_t lParams(int32_t id, const void* pairs, int32_t count, const char16_t** text) {
  std::string line = "params " + n(id) + " " + n(count) + (pairs == nullptr ? " null" : " ");
  const auto* p = static_cast<const MediaParamPair*>(pairs);
  for (int32_t i = 0; i < count; ++i) {
    line += (i > 0 ? "," : "") + units(p[i].key.get(), p[i].keyLength) + "=" +
            units(p[i].value.get(), p[i].valueLength);
  }
  gLog.push_back(line);
  *text = u"done";
  return 4;
}

const MediaSnapshotController kSnapshot = [] {
  MediaSnapshotController s{};
  s.setParameters = lParams;
  s.data = [](int32_t, int32_t* length) -> const uint8_t* {
    *length = gDataLength;
    return kBytes;
  };
  s.releaseData = [](int32_t id) {
    gLog.push_back("release " + n(id));
    return 0;
  };
  return s;
}();

const MediaRecordController kRecord = [] {
  MediaRecordController r{};
  r.setParameters = lParams;
  r.setBuffer = [](int32_t, uint8_t* data, int32_t length) {
    gLog.push_back("buffer " + n(length) + " " + std::string(reinterpret_cast<const char*>(data), length));
    return 0;
  };
  return r;
}();

const MediaUserController kUser = [] {
  MediaUserController u{};
  u.setChars = [](int32_t id, int32_t a, int32_t b, const char16_t* text, int32_t count) {
    gLog.push_back("chars " + n(id) + " " + n(a) + " " + n(b) + " " + units(text, count));
    return 6;
  };
  u.text = [](int32_t, int32_t, int32_t, char16_t* buffer, int32_t capacity) {
    gLog.push_back("text " + n(capacity));
    for (int32_t i = 0; i < capacity && i < gTextLength; ++i) buffer[i] = u'x';
    return gTextLength;
  };
  return u;
}();

VmWord word(const void* p) { return vsWord_fromPointer(p); }

class MediaControllerOperationsTest : public MediaNativesTest {
 protected:
  void SetUp() override {
    MediaNativesTest::SetUp();
    gLog.clear();
    gCount = 0;
    gFill = 0;
    gDataLength = 0;
    gTextLength = 0;
  }
  // The string array of slot i.
  static VmWord strings(uint32_t i, const std::vector<std::string>& texts) {
    rms_test::gSlots[i] = vsNativeMethod_newStringArray(static_cast<int32_t>(texts.size()));
    for (size_t k = 0; k < texts.size(); ++k) {
      vsNativeMethod_setObjectArrayElement(rms_test::gSlots[i], static_cast<int32_t>(k), string(7, texts[k]));
    }
    return rms_test::gSlots[i];
  }
  static std::vector<int32_t> ints(VmRef array) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < vsNativeMethod_getIntArrayLength(array); ++i)
      out.push_back(vsNativeMethod_getIntArrayElement(array, i));
    return out;
  }
};

TEST_F(MediaControllerOperationsTest, IntListsOfACountAndAFill) {
  const struct {
    void (*native)();
    int32_t count, fill;
    std::vector<int32_t> list;  // {-1}: null
    std::string pending;
  } cases[] = {
      {Java_com_vostel_media_core_MediaMIDIController_nGetBankList, 3, 0, {1, 11, 21}, ""},
      {Java_com_vostel_media_core_MediaMIDIController_nGetProgramList, 2, 5, {1, 11}, ""},
      {Java_com_vostel_media_core_MediaMIDIController_nGetBankList, 0, 0, {}, ""},
      {Java_com_vostel_media_core_MediaMIDIController_nGetBankList, 3, -1, {-1}, ""},
      {Java_com_vostel_media_core_MediaMIDIController_nGetProgramList,
       -1,
       0,
       {-1},
       "java/lang/NegativeArraySizeException"},
  };
  for (const auto& c : cases) {
    gCount = c.count;
    gFill = c.fill;
    gLog.clear();
    const auto list = static_cast<VmRef>(call(c.native, {word(&kMidi), 4, 1}));
    EXPECT_EQ(takePending(), c.pending) << c.count << " " << c.fill;
    if (c.list == std::vector<int32_t>{-1}) {
      EXPECT_EQ(list, 0u) << c.count << " " << c.fill;
    } else {
      ASSERT_NE(list, 0u) << c.count;
      EXPECT_EQ(ints(list), c.list);
    }
    if (c.count >= 0) {
      EXPECT_EQ(gLog, (std::vector<std::string>{"count 4 1", "fill 4 1 " + n(c.count)}));
    } else {
      EXPECT_EQ(gLog, std::vector<std::string>{"count 4 1"}) << "no fill without an array";
    }
  }
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaMIDIController_nGetBankList, {0, 4, 1}), 0)
      << "no controller";

  // The program of a channel: both words, or -1 with the array untouched.
  const int32_t start[] = {-9, -9};
  rms_test::gSlots[1] = vsNativeMethod_newIntArray(start, 2);
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaMIDIController_nGetProgram,
                 {word(&kMidi), 4, 3, rms_test::gSlots[1]}),
            0);
  EXPECT_EQ(ints(rms_test::gSlots[1]), (std::vector<int32_t>{5, 3}));
  rms_test::gSlots[1] = vsNativeMethod_newIntArray(start, 2);
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaMIDIController_nGetProgram,
                 {word(&kMidi), 4, static_cast<VmWord>(-1), rms_test::gSlots[1]}),
            -1);
  EXPECT_EQ(ints(rms_test::gSlots[1]), (std::vector<int32_t>{-9, -9}));
}

TEST_F(MediaControllerOperationsTest, ParameterTextsReadBothArraysBeforeTheCall) {
  struct Case {
    const char* name;
    void (*native)();
    const void* ctl;
    std::vector<std::string> keys, values;  // {"(null)"}: a null array
    std::string result;
    std::vector<std::string> calls;
    std::string pending;
  };
  const std::vector<std::string> null = {"(null)"};
  const Case cases[] = {
      {"snapshot pairs",
       Java_com_vostel_media_core_MediaSnapshotController_nSetParameters,
       &kSnapshot,
       {"w", "h"},
       {"160", "120", "extra"},
       "done",
       {"params 3 2 w=160,h=120"},
       ""},
      {"null keys",
       Java_com_vostel_media_core_MediaSnapshotController_nSetParameters,
       &kSnapshot,
       null,
       null,
       "done",
       {"params 3 0 null"},
       ""},
      {"empty snapshot keys",
       Java_com_vostel_media_core_MediaSnapshotController_nSetParameters,
       &kSnapshot,
       {},
       {},
       "(null)",
       {},
       ""},
      {"empty record keys",
       Java_com_vostel_media_core_MediaRecordController_nSetParameters,
       &kRecord,
       {},
       {},
       "done",
       {"params 3 0 null"},
       ""},
      {"short values",
       Java_com_vostel_media_core_MediaRecordController_nSetParameters,
       &kRecord,
       {"a", "b"},
       {"1"},
       "(null)",
       {},
       "java/lang/ArrayIndexOutOfBoundsException"},
      {"null values",
       Java_com_vostel_media_core_MediaSnapshotController_nSetParameters,
       &kSnapshot,
       {"a"},
       null,
       "(null)",
       {},
       "java/lang/NullPointerException"},
  };
  for (const Case& c : cases) {
    gLog.clear();
    const VmWord keys = c.keys == null ? 0 : strings(1, c.keys);
    const VmWord values = c.values == null ? 0 : strings(2, c.values);
    const auto s = static_cast<VmRef>(call(c.native, {word(c.ctl), 3, keys, values}));
    EXPECT_EQ(takePending(), c.pending) << c.name;
    EXPECT_EQ(text(s), c.result) << c.name;
    EXPECT_EQ(gLog, c.calls) << c.name;
  }
}

TEST_F(MediaControllerOperationsTest, DataCopiesAndTheirRelease) {
  gDataLength = 0;
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaSnapshotController_nGetData, {word(&kSnapshot), 3}), 0);
  EXPECT_TRUE(gLog.empty()) << "no bytes: nothing to release";
  gDataLength = 3;
  const auto copy = static_cast<VmRef>(
      call(Java_com_vostel_media_core_MediaSnapshotController_nGetData, {word(&kSnapshot), 3}));
  ASSERT_NE(copy, 0u);
  EXPECT_EQ(arrayText(copy), std::string("\x07\x08\x09"));
  EXPECT_EQ(gLog, std::vector<std::string>{"release 3"});

  // The recording gets the array itself (pinned until the release native)
  // and its length; no controller: -1 without a call.
  gLog.clear();
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaRecordController_nSetBuffer,
                 {word(&kRecord), 3, bytes(1, "buffer")}),
            0);
  EXPECT_EQ(gLog, std::vector<std::string>{"buffer 6 buffer"});
  call(Java_com_vostel_media_core_MediaRecordController_nReleaseBuffer, {rms_test::gSlots[1]});
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaRecordController_nSetBuffer, {0, 3, bytes(1, "buffer")}),
            -1);
  EXPECT_EQ(gLog.size(), 1u);
  EXPECT_EQ(takePending(), "");
}

TEST_F(MediaControllerOperationsTest, UserTextsAndMissingControllers) {
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaUserController_nSetText,
                 {word(&kUser), 3, 1, 2, string(1, "hello")}),
            6);
  EXPECT_EQ(gLog, std::vector<std::string>{"chars 3 1 2 hello"});
  gLog.clear();
  call(Java_com_vostel_media_core_MediaUserController_nSetText, {word(&kUser), 3, 1, 2, 0});
  EXPECT_EQ(takePending(), "java/lang/NullPointerException");
  EXPECT_TRUE(gLog.empty());
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaUserController_nSetText, {0, 3, 1, 2, 0}), -1)
      << "no controller";

  // A text longer than 2^30 units has no buffer of its size: null after
  // the first call.
  gTextLength = (1 << 30) + 1;
  gLog.clear();
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaUserController_nGetText, {word(&kUser), 3, 1, 2}), 0);
  EXPECT_EQ(gLog, std::vector<std::string>{"text 128"});
  gTextLength = 200;
  EXPECT_EQ(text(static_cast<VmRef>(
                call(Java_com_vostel_media_core_MediaUserController_nGetText, {word(&kUser), 3, 1, 2}))),
            std::string(200, 'x'));

  const struct {
    void (*native)();
    std::vector<VmWord> arguments;
  } missing[] = {
      {Java_com_vostel_media_core_MediaSyncController_nSync, {0, 1, 2, 3}},
      {Java_com_vostel_media_core_MediaSyncController_nSyncWith, {0, 1}},
      {Java_com_vostel_media_core_MediaFrameController_nGetFrame, {0, 3}},
      {Java_com_vostel_media_core_MediaEventController_nGetValue2, {0, 3, 1}},
      {Java_com_vostel_media_core_MediaRecordController_nStart, {0, 3}},
      {Java_com_vostel_media_core_MediaRecordController_nSetSizeLimit, {0, 3, 100}},
      {Java_com_vostel_media_core_MediaUserController_nSetInts, {0, 3, 1, 2, 0}},
  };
  for (const auto& m : missing) EXPECT_EQ(call(m.native, m.arguments), -1);
  call(Java_com_vostel_media_core_MediaSyncController_nGetSyncTime, {0, 3});
  EXPECT_EQ(longResult(), -1);
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaEventController_nGetText0, {0, 3, 1}), 0);
  EXPECT_EQ(takePending(), "");
}

}  // namespace

}  // namespace media_controller_operations_test
