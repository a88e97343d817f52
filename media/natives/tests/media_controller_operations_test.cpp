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

// Every fake operation appends one line here, and the tests compare the whole list, so they check
// both which operations ran and in what order; a native that must not reach its operation leaves
// the list unchanged.
std::vector<std::string> gLog;
int32_t gCount = 0;       // what the count operations answer
int32_t gFill = 0;        // what the fill operations answer
int32_t gDataLength = 0;  // the snapshot's and the recording's bytes
int32_t gTextLength = 0;  // the user controller's text length
// The bytes that the snapshot and recording data operations hand out. The tests set gDataLength
// only to 0 or 3, so a copy never reads past these three bytes.
const uint8_t kBytes[] = {7, 8, 9};

// Short helper used to build log lines from numbers.
std::string n(int32_t i) { return std::to_string(i); }
// Narrows each UTF-16 unit to one char, so only ASCII texts show up unchanged in a log line.
std::string units(const char16_t* text, int32_t count) { return std::string(text, text + count); }

// Used for both bankCount and programCount: it logs the id and the extra argument and answers
// gCount, so a test picks the list length by setting gCount before the call.
int32_t lCount(int32_t id, int32_t a) {
  gLog.push_back("count " + n(id) + " " + n(a));
  return gCount;
}
// Fills element i with 10*i + a and answers gFill. With a = 1 and count 3 the list is {1, 11, 21},
// which the first list case expects back.
int32_t lFillList(int32_t id, int32_t a, int32_t* out, int32_t count) {
  gLog.push_back("fill " + n(id) + " " + n(a) + " " + n(count));
  for (int32_t i = 0; i < count; ++i) out[i] = 10 * i + a;
  return gFill;
}

// Logs the call and answers `result`.
int32_t logged(const std::string& line, int32_t result) {
  gLog.push_back(line);
  return result;
}
// Logs the call and writes `text` (as far as it fits): its length.
int32_t loggedText(const std::string& line, const std::u16string& text, char16_t* buffer, int32_t capacity) {
  gLog.push_back(line + " " + n(capacity));
  // Copies at most capacity units but always answers the full length, so an answer above the
  // capacity shows that the text was cut.
  for (size_t i = 0; i < text.size() && static_cast<int32_t>(i) < capacity; ++i) buffer[i] = text[i];
  return static_cast<int32_t>(text.size());
}

// Built once by an immediately invoked lambda. Each operation answers its own number (7 and
// 90–94), so every native's return path is checked apart from the others. isBankQuerySupported
// answers 7, while the forwarding test expects 1 back.
const MediaMidiController kMidi = [] {
  MediaMidiController m{};
  m.isBankQuerySupported = [](int32_t id) { return logged("bank query " + n(id), 7); };
  m.getChannelVolume = [](int32_t id, int32_t channel) {
    return logged("channel volume " + n(id) + " " + n(channel), 90);
  };
  m.setChannelVolume = [](int32_t id, int32_t channel, int32_t volume) {
    return logged("set channel volume " + n(id) + " " + n(channel) + " " + n(volume), 91);
  };
  m.setProgram = [](int32_t id, int32_t channel, int32_t bank, int32_t program) {
    return logged("set program " + n(id) + " " + n(channel) + " " + n(bank) + " " + n(program), 92);
  };
  m.shortEvent = [](int32_t id, int32_t type, int32_t data1, int32_t data2) {
    return logged("short " + n(id) + " " + n(type) + " " + n(data1) + " " + n(data2), 93);
  };
  m.longEvent = [](int32_t id, const uint8_t* data, int32_t arrayLength, int32_t offset, int32_t length) {
    // The log shows the whole array as raw chars, not just the part from the offset, with the
    // offset and length logged separately. This way the log shows which array arrived.
    return logged("long " + n(id) + " " + std::string(reinterpret_cast<const char*>(data), arrayLength) +
                      " " + n(offset) + " " + n(length),
                  94);
  };
  m.programName = [](int32_t id, int32_t bank, int32_t program, char16_t* buffer, int32_t capacity) {
    return loggedText("program name " + n(id) + " " + n(bank) + " " + n(program), u"Piano", buffer, capacity);
  };
  m.keyName = [](int32_t id, int32_t bank, int32_t program, int32_t key, char16_t* buffer, int32_t capacity) {
    return loggedText("key name " + n(id) + " " + n(bank) + " " + n(program) + " " + n(key), u"Snare", buffer,
                      capacity);
  };
  // A negative channel fails with -1 before writing anything, which lets the test check that a
  // failure leaves the caller's array untouched. Otherwise bank is 5 and program is the channel,
  // so channel 3 gives {5, 3}.
  m.getProgram = [](int32_t, int32_t channel, int32_t* bank, int32_t* program) {
    if (channel < 0) return -1;
    *bank = 5;
    *program = channel;
    return 0;
  };
  // Banks and programs share one pair of count and fill fakes, so both list natives log the same
  // "count"/"fill" lines.
  m.bankCount = lCount;
  m.bankList = lFillList;
  m.programCount = lCount;
  m.programList = lFillList;
  return m;
}();

// The pairs as "key=value" joined by ',', logged with their count.
int32_t lParams(int32_t id, const void* pairs, int32_t count, const char16_t** text) {
  // Used by both the snapshot and record fakes. The line reads "params id count", then " null"
  // when the pairs pointer is null, otherwise the pairs. For example, two pairs give "params 3 2
  // w=160,h=120".
  std::string line = "params " + n(id) + " " + n(count) + (pairs == nullptr ? " null" : " ");
  // The pairs arrive untyped and are read as MediaParamPair, whose key and value point at UTF-16
  // units with separate lengths.
  const auto* p = static_cast<const MediaParamPair*>(pairs);
  for (int32_t i = 0; i < count; ++i) {
    line += (i > 0 ? "," : "") + units(p[i].key.get(), p[i].keyLength) + "=" +
            units(p[i].value.get(), p[i].valueLength);
  }
  gLog.push_back(line);
  *text = u"done";
  return 4;
}

// In the snapshot fake, data hands out kBytes with gDataLength as the length. releaseData logs, so
// a test can see when the native gives the bytes back. The numbered operations answer 42 to 46.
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
  s.op2 = [](int32_t id) { return logged("prepare " + n(id), 42); };
  s.op3 = [](int32_t id) { return logged("retake " + n(id), 43); };
  s.op5 = [](int32_t id) { return logged("start " + n(id), 45); };
  s.op6 = [](int32_t id) { return logged("stop " + n(id), 46); };
  return s;
}();

// In the record fake, setBuffer logs the length and bytes it receives. flag answers 2, where the
// forwarding test expects 1 from the native. data logs its extra argument, so each data call shows
// in the log.
const MediaRecordController kRecord = [] {
  MediaRecordController r{};
  r.setParameters = lParams;
  r.setBuffer = [](int32_t, uint8_t* data, int32_t length) {
    gLog.push_back("buffer " + n(length) + " " + std::string(reinterpret_cast<const char*>(data), length));
    return 0;
  };
  r.flag = [](int32_t id) { return logged("recording " + n(id), 2); };
  r.op4 = [](int32_t id) { return logged("start " + n(id), 54); };
  r.op6 = [](int32_t id, int32_t a) { return logged("size limit " + n(id) + " " + n(a), 56); };
  r.op7 = [](int32_t id) { return logged("stop " + n(id), 57); };
  r.op8 = [](int32_t id) { return logged("deallocate " + n(id), 58); };
  r.data = [](int32_t id, int32_t a, int32_t* length) -> const uint8_t* {
    gLog.push_back("data " + n(id) + " " + n(a));
    *length = gDataLength;
    return kBytes;
  };
  r.op10 = [](int32_t id) { return logged("reset " + n(id), 60); };
  r.op11 = [](int32_t id) { return logged("commit " + n(id), 61); };
  r.op13 = [](int32_t id) { return logged("close " + n(id), 63); };
  r.op14 = [](int32_t id) { return logged("pause " + n(id), 64); };
  r.op15 = [](int32_t id) { return logged("resume " + n(id), 65); };
  return r;
}();

// In the user fake, setChars and setInts log what they read. text writes 'x' units up to both the
// capacity and gTextLength and answers gTextLength. So with gTextLength 200, the first call at
// capacity 128 cannot hold the whole text.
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
  // The set logs the elements; the get doubles each.
  u.setInts = [](int32_t id, int32_t a, int32_t b, const int32_t* data, int32_t count) {
    std::string line = "set ints " + n(id) + " " + n(a) + " " + n(b);
    for (int32_t i = 0; i < count; ++i) line += " " + n(data[i]);
    return logged(line, 70);
  };
  // Doubling in place lets the test see whether the values went back into the VM array: {4, -6, 8}
  // must come back as {8, -12, 16}.
  u.getInts = [](int32_t id, int32_t a, int32_t b, int32_t* data, int32_t count) {
    for (int32_t i = 0; i < count; ++i) data[i] *= 2;
    return logged("get ints " + n(id) + " " + n(a) + " " + n(b) + " " + n(count), 71);
  };
  return u;
}();

// Fields are set by position: first the sync operation, then the sync time. The sync time answers
// high 1 and low 705032704, that is 1 * 2^32 + 705032704 = 5,000,000,000.
const MediaSyncController kSync = {
    [](int32_t a, int32_t b, int32_t c) { return logged("sync " + n(a) + " " + n(b) + " " + n(c), 11); },
    [](int32_t id, int32_t* high, int32_t* low) {
      gLog.push_back("sync time " + n(id));
      *high = 1;
      *low = 705032704;
      return 0;
    }};

// Fields are set by position, in this order: query, area, location, width, height, show. They
// answer 20 to 25.
const MediaVideoController kVideo = {
    [](int32_t id) { return logged("query " + n(id), 20); },
    [](int32_t id, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f) {
      return logged(
          "area " + n(id) + " " + n(a) + " " + n(b) + " " + n(c) + " " + n(d) + " " + n(e) + " " + n(f), 21);
    },
    [](int32_t id, int32_t a, int32_t b) {
      return logged("location " + n(id) + " " + n(a) + " " + n(b), 22);
    },
    [](int32_t id) { return logged("width " + n(id), 23); },
    [](int32_t id) { return logged("height " + n(id), 24); },
    [](int32_t id) { return logged("show " + n(id), 25); }};

// Frames of 40 ms: frame f starts at f x 40,000 µs; a time before 0 fails.
const MediaFrameController kFrame = {
    [](int32_t id) { return logged("frame " + n(id), 30); },
    [](int32_t id, int32_t frame, int32_t* high, int32_t* low) {
      gLog.push_back("frame time " + n(id) + " " + n(frame));
      // The product is taken in 64 bits, so frame 125000 gives 5,000,000,000 without overflow,
      // split into high 1 and low 705032704. The words are written even for a negative frame,
      // whose answer is still -1.
      const int64_t t = int64_t{frame} * 40000;
      *high = static_cast<int32_t>(t >> 32);
      *low = static_cast<int32_t>(t & 0xFFFFFFFF);
      return frame < 0 ? -1 : 0;
    },
    [](int32_t id, int32_t high, int32_t low, int32_t* frame) {
      gLog.push_back("time frame " + n(id) + " " + n(high) + " " +
                     std::to_string(static_cast<uint32_t>(low)));
      // low is widened through uint32_t so its top bit is not sign-extended into the high word.
      // High 1 with low 705032704 gives 5,000,000,000 and frame 125000. All-ones words give t =
      // -1, which fails.
      const int64_t t = static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32 |
                                             static_cast<uint32_t>(low));
      *frame = static_cast<int32_t>(t / 40000);
      return t < 0 ? -1 : 0;
    }};

// Fields are set by position: text operations 0 and 1, value operations 2 and 3, then text
// operation 4.
const MediaEventController kEvent = {
    [](int32_t id, int32_t a, char16_t* buffer, int32_t capacity) {
      return loggedText("text0 " + n(id) + " " + n(a), u"zero", buffer, capacity);
    },
    [](int32_t id, int32_t a, char16_t* buffer, int32_t capacity) {
      return loggedText("text1 " + n(id) + " " + n(a), u"one", buffer, capacity);
    },
    [](int32_t id, int32_t a) { return logged("value2 " + n(id) + " " + n(a), 82); },
    [](int32_t id, int32_t a) { return logged("value3 " + n(id) + " " + n(a), 83); },
    [](int32_t id, int32_t a, char16_t* buffer, int32_t capacity) {
      return loggedText("text4 " + n(id) + " " + n(a), u"four", buffer, capacity);
    }};

// Fields are set by position. maximum takes no id; link, unlink, master, pan and get pan answer
// 101 to 105.
const MediaLinkController kLink = {
    [] { return logged("maximum", 4); },
    [](int32_t id, int32_t master) { return logged("link " + n(id) + " " + n(master), 101); },
    [](int32_t id) { return logged("unlink " + n(id), 102); },
    [](int32_t id) { return logged("master " + n(id), 103); },
    [](int32_t id, int32_t pan) { return logged("pan " + n(id) + " " + n(pan), 104); },
    [](int32_t id) { return logged("get pan " + n(id), 105); }};

// The controller handle passed as each native's first argument; the tests pass 0 instead for a
// missing controller.
VmWord word(const void* p) { return vsWord_fromPointer(p); }

class MediaControllerOperationsTest : public MediaNativesTest {
 protected:
  void SetUp() override {
    MediaNativesTest::SetUp();
    // The fakes keep their state in these globals between calls, so each test starts from an empty
    // log and zero answers.
    gLog.clear();
    gCount = 0;
    gFill = 0;
    gDataLength = 0;
    gTextLength = 0;
  }
  // The string array of slot i.
  static VmWord strings(uint32_t i, const std::vector<std::string>& texts) {
    // Builds a VM string array, keeps it in slot i and returns that slot's reference, ready to
    // pass as a native argument.
    rms_test::gSlots[i] = vsNativeMethod_newStringArray(static_cast<int32_t>(texts.size()));
    for (size_t k = 0; k < texts.size(); ++k) {
      vsNativeMethod_setObjectArrayElement(rms_test::gSlots[i], static_cast<int32_t>(k), string(7, texts[k]));
    }
    return rms_test::gSlots[i];
  }
  static std::vector<int32_t> ints(VmRef array) {
    std::vector<int32_t> out;
    // Reads every element of the VM int array, so the comparison also checks the array's length.
    for (int32_t i = 0; i < vsNativeMethod_getIntArrayLength(array); ++i)
      out.push_back(vsNativeMethod_getIntArrayElement(array, i));
    return out;
  }
};

TEST_F(MediaControllerOperationsTest, IntListsOfACountAndAFill) {
  // Each case sets what the count and fill operations answer, and gives the list and the pending
  // exception name it expects.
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
  // Traced: count 3 gives {1, 11, 21}. Count 2 with fill 5 still gives a list, so a positive fill
  // answer is not a failure. Count 0 gives an empty list, not null. Fill -1 gives null. Count -1
  // raises an exception and skips the fill.
  for (const auto& c : cases) {
    gCount = c.count;
    gFill = c.fill;
    gLog.clear();
    // The controller, player id 4 and the extra argument 1, which reach the fakes as "count 4 1".
    const auto list = static_cast<VmRef>(call(c.native, {word(&kMidi), 4, 1}));
    EXPECT_EQ(takePending(), c.pending) << c.count << " " << c.fill;
    if (c.list == std::vector<int32_t>{-1}) {
      EXPECT_EQ(list, 0u) << c.count << " " << c.fill;
    } else {
      ASSERT_NE(list, 0u) << c.count;
      EXPECT_EQ(ints(list), c.list);
    }
    // A count of 0 still calls the fill with count 0; only a negative count stops the native
    // before it.
    if (c.count >= 0) {
      EXPECT_EQ(gLog, (std::vector<std::string>{"count 4 1", "fill 4 1 " + n(c.count)}));
    } else {
      EXPECT_EQ(gLog, std::vector<std::string>{"count 4 1"}) << "no fill without an array";
    }
  }
  // With handle 0 no operation is called and the list native answers a null reference.
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaMIDIController_nGetBankList, {0, 4, 1}), 0)
      << "no controller";

  // The program of a channel: both words, or -1 with the array untouched.
  const int32_t start[] = {-9, -9};
  // Filling the array with -9 first makes an untouched array detectable after a failing call.
  rms_test::gSlots[1] = vsNativeMethod_newIntArray(start, 2);
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaMIDIController_nGetProgram,
                 {word(&kMidi), 4, 3, rms_test::gSlots[1]}),
            0);
  EXPECT_EQ(ints(rms_test::gSlots[1]), (std::vector<int32_t>{5, 3}));
  rms_test::gSlots[1] = vsNativeMethod_newIntArray(start, 2);
  // Channel -1 makes the fake fail; the native is expected to pass its -1 through and to copy
  // neither word.
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaMIDIController_nGetProgram,
                 {word(&kMidi), 4, static_cast<VmWord>(-1), rms_test::gSlots[1]}),
            -1);
  EXPECT_EQ(ints(rms_test::gSlots[1]), (std::vector<int32_t>{-9, -9}));
}

// Traced: the pair count comes from the keys (2 keys and 3 values give 2 pairs). Null keys and
// values call with null and 0. Empty arrays call the record operation but not the snapshot one.
// Short or null values raise an exception before any call.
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
    // The "(null)" marker becomes a 0 reference. Keys go in slot 1 and values in slot 2, so the
    // two arrays never share a slot.
    const VmWord keys = c.keys == null ? 0 : strings(1, c.keys);
    const VmWord values = c.values == null ? 0 : strings(2, c.values);
    // The arguments are the controller, player id 3, the keys and the values.
    const auto s = static_cast<VmRef>(call(c.native, {word(c.ctl), 3, keys, values}));
    EXPECT_EQ(takePending(), c.pending) << c.name;
    // Cases whose operation never runs expect "(null)" here, the same marker the cases use for a
    // null array.
    EXPECT_EQ(text(s), c.result) << c.name;
    EXPECT_EQ(gLog, c.calls) << c.name;
  }
}

TEST_F(MediaControllerOperationsTest, DataCopiesAndTheirRelease) {
  gDataLength = 0;
  // With length 0 the native answers null, and the log stays empty, so it calls no release.
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaSnapshotController_nGetData, {word(&kSnapshot), 3}), 0);
  EXPECT_TRUE(gLog.empty()) << "no bytes: nothing to release";
  gDataLength = 3;
  const auto copy = static_cast<VmRef>(
      call(Java_com_vostel_media_core_MediaSnapshotController_nGetData, {word(&kSnapshot), 3}));
  ASSERT_NE(copy, 0u);
  // The copy holds exactly the three bytes, and the single "release 3" line shows the bytes were
  // given back once, after the copy.
  EXPECT_EQ(arrayText(copy), std::string("\x07\x08\x09"));
  EXPECT_EQ(gLog, std::vector<std::string>{"release 3"});

  // The recording gets the array itself (pinned until the release native)
  // and its length; no controller: -1 without a call.
  gLog.clear();
  // bytes(1, ...) puts the array in slot 1; the log shows that the operation received its length 6
  // and its contents.
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaRecordController_nSetBuffer,
                 {word(&kRecord), 3, bytes(1, "buffer")}),
            0);
  EXPECT_EQ(gLog, std::vector<std::string>{"buffer 6 buffer"});
  // Gives back the very array that was handed over, taken from slot 1.
  call(Java_com_vostel_media_core_MediaRecordController_nReleaseBuffer, {rms_test::gSlots[1]});
  // Without a controller the native answers -1 and, as the log size below shows, calls nothing.
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaRecordController_nSetBuffer, {0, 3, bytes(1, "buffer")}),
            -1);
  EXPECT_EQ(gLog.size(), 1u);
  EXPECT_EQ(takePending(), "");
}

TEST_F(MediaControllerOperationsTest, UserTextsAndMissingControllers) {
  // The arguments are the controller, player id 3, the extra arguments 1 and 2, and the text; the
  // operation's 6 comes back unchanged.
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaUserController_nSetText,
                 {word(&kUser), 3, 1, 2, string(1, "hello")}),
            6);
  EXPECT_EQ(gLog, std::vector<std::string>{"chars 3 1 2 hello"});
  gLog.clear();
  // A null string raises NullPointerException before setChars, so nothing is logged.
  call(Java_com_vostel_media_core_MediaUserController_nSetText, {word(&kUser), 3, 1, 2, 0});
  EXPECT_EQ(takePending(), "java/lang/NullPointerException");
  EXPECT_TRUE(gLog.empty());
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaUserController_nSetText, {0, 3, 1, 2, 0}), -1)
      << "no controller";

  // A text longer than 2^30 units has no buffer of its size: null after
  // the first call.
  gTextLength = (1 << 30) + 1;
  gLog.clear();
  // The first read uses capacity 128 and learns the length 2^30 + 1, and the native answers null.
  // The single log line shows that no second read follows.
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaUserController_nGetText, {word(&kUser), 3, 1, 2}), 0);
  EXPECT_EQ(gLog, std::vector<std::string>{"text 128"});
  // With 200 units the read at 128 is too short, yet the full 200 'x' units come back, so the
  // native reads the whole length rather than the first 128.
  gTextLength = 200;
  EXPECT_EQ(text(static_cast<VmRef>(
                call(Java_com_vostel_media_core_MediaUserController_nGetText, {word(&kUser), 3, 1, 2}))),
            std::string(200, 'x'));

  // Natives of several kinds that answer an int. Each gets handle 0 and must answer -1.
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
  // This native answers a 64-bit value, read through longResult; without a controller it answers
  // -1.
  call(Java_com_vostel_media_core_MediaSyncController_nGetSyncTime, {0, 3});
  EXPECT_EQ(longResult(), -1);
  // A text native without a controller answers a null reference rather than -1, and leaves no
  // exception pending.
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaEventController_nGetText0, {0, 3, 1}), 0);
  EXPECT_EQ(takePending(), "");
}

// Every forwarding native of these kinds: its operation gets the arguments
// in declaration order (the player id first) and its answer comes back.
TEST_F(MediaControllerOperationsTest, OperationsGetTheirArgumentsInOrderAndAnswer) {
  // -5 travels as a VmWord; the logs show "-5", so the natives hand these words on as signed
  // 32-bit values.
  const VmWord minus5 = static_cast<VmWord>(-5);
  // Each entry gives the native, its arguments, the answer expected and the log line the operation
  // should leave. Notable cases: bank query 7 and recording 2 both come back as 1; syncWith 4 logs
  // "sync 4 0 0"; 0x90 logs as 144. The time map answers frame 125000, or -1 for all-ones words.
  expectForwarding(
      {
          {Java_com_vostel_media_core_MediaMIDIController_nIsBankQuerySupported,
           {word(&kMidi), 3},
           1,
           "bank query 3"},
          {Java_com_vostel_media_core_MediaMIDIController_nGetChannelVolume,
           {word(&kMidi), 3, 9},
           90,
           "channel volume 3 9"},
          {Java_com_vostel_media_core_MediaMIDIController_nSetChannelVolume,
           {word(&kMidi), 3, 9, 100},
           91,
           "set channel volume 3 9 100"},
          {Java_com_vostel_media_core_MediaMIDIController_nSetProgram,
           {word(&kMidi), 3, 9, 2, 40},
           92,
           "set program 3 9 2 40"},
          {Java_com_vostel_media_core_MediaMIDIController_nShortMidiEvent,
           {word(&kMidi), 3, 0x90, 60, 127},
           93,
           "short 3 144 60 127"},
          {Java_com_vostel_media_core_MediaMIDIController_nLongMidiEvent,
           {word(&kMidi), 3, bytes(1, "sysex"), 1, 3},
           94,
           "long 3 sysex 1 3"},
          {Java_com_vostel_media_core_MediaSyncController_nSync, {word(&kSync), 1, 2, 3}, 11, "sync 1 2 3"},
          {Java_com_vostel_media_core_MediaSyncController_nSyncWith, {word(&kSync), 4}, 11, "sync 4 0 0"},
          {Java_com_vostel_media_core_MediaVideoController_nQuery, {word(&kVideo), 3}, 20, "query 3"},
          {Java_com_vostel_media_core_MediaVideoController_nSetArea,
           {word(&kVideo), 3, 1, 2, 3, 4, 5, minus5},
           21,
           "area 3 1 2 3 4 5 -5"},
          {Java_com_vostel_media_core_MediaVideoController_nSetLocation,
           {word(&kVideo), 3, 10, 20},
           22,
           "location 3 10 20"},
          {Java_com_vostel_media_core_MediaVideoController_nGetWidth, {word(&kVideo), 3}, 23, "width 3"},
          {Java_com_vostel_media_core_MediaVideoController_nGetHeight, {word(&kVideo), 3}, 24, "height 3"},
          {Java_com_vostel_media_core_MediaVideoController_nShow, {word(&kVideo), 3}, 25, "show 3"},
          {Java_com_vostel_media_core_MediaFrameController_nGetFrame, {word(&kFrame), 3}, 30, "frame 3"},
          {Java_com_vostel_media_core_MediaFrameController_nMapTimeToFrame,
           {word(&kFrame), 3, 1, 705032704u},
           125000,
           "time frame 3 1 705032704"},
          {Java_com_vostel_media_core_MediaFrameController_nMapTimeToFrame,
           {word(&kFrame), 3, 0xFFFFFFFFu, 0xFFFFFFFFu},
           -1,
           "time frame 3 -1 4294967295"},
          {Java_com_vostel_media_core_MediaSnapshotController_nPrepare,
           {word(&kSnapshot), 3},
           42,
           "prepare 3"},
          {Java_com_vostel_media_core_MediaSnapshotController_nStart, {word(&kSnapshot), 3}, 45, "start 3"},
          {Java_com_vostel_media_core_MediaSnapshotController_nStop, {word(&kSnapshot), 3}, 46, "stop 3"},
          {Java_com_vostel_media_core_MediaRecordController_nIsRecording,
           {word(&kRecord), 3},
           1,
           "recording 3"},
          {Java_com_vostel_media_core_MediaRecordController_nStart, {word(&kRecord), 3}, 54, "start 3"},
          {Java_com_vostel_media_core_MediaRecordController_nSetSizeLimit,
           {word(&kRecord), 3, 4096},
           56,
           "size limit 3 4096"},
          {Java_com_vostel_media_core_MediaRecordController_nStop, {word(&kRecord), 3}, 57, "stop 3"},
          {Java_com_vostel_media_core_MediaRecordController_nDeallocate,
           {word(&kRecord), 3},
           58,
           "deallocate 3"},
          {Java_com_vostel_media_core_MediaRecordController_nReset, {word(&kRecord), 3}, 60, "reset 3"},
          {Java_com_vostel_media_core_MediaRecordController_nCommit, {word(&kRecord), 3}, 61, "commit 3"},
          {Java_com_vostel_media_core_MediaRecordController_nClose, {word(&kRecord), 3}, 63, "close 3"},
          {Java_com_vostel_media_core_MediaRecordController_nPause, {word(&kRecord), 3}, 64, "pause 3"},
          {Java_com_vostel_media_core_MediaRecordController_nResume, {word(&kRecord), 3}, 65, "resume 3"},
          {Java_com_vostel_media_core_MediaEventController_nGetValue2,
           {word(&kEvent), 3, 6},
           82,
           "value2 3 6"},
          {Java_com_vostel_media_core_MediaEventController_nGetValue3,
           {word(&kEvent), 3, 6},
           83,
           "value3 3 6"},
          {Java_com_vostel_media_core_MediaMultiController_nGetMaximum, {word(&kLink)}, 4, "maximum"},
          {Java_com_vostel_media_core_MediaMultiController_nLink, {word(&kLink), 3, 1}, 101, "link 3 1"},
          {Java_com_vostel_media_core_MediaMultiController_nUnlink, {word(&kLink), 3}, 102, "unlink 3"},
          {Java_com_vostel_media_core_MediaMultiController_nGetMaster, {word(&kLink), 3}, 103, "master 3"},
          {Java_com_vostel_media_core_MediaMultiController_nSetPan,
           {word(&kLink), 3, minus5},
           104,
           "pan 3 -5"},
          {Java_com_vostel_media_core_MediaMultiController_nGetPan, {word(&kLink), 3}, 105, "get pan 3"},
      },
      gLog);

  // The retake releases the snapshot's bytes first.
  gLog.clear();
  // The snapshot's retake is expected to call releaseData before the retake operation, as the two
  // log lines show in that order.
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaSnapshotController_nRetake, {word(&kSnapshot), 3}), 43);
  EXPECT_EQ(gLog, (std::vector<std::string>{"release 3", "retake 3"}));
}

// Texts, 64-bit times, int arrays and the recording's bytes.
TEST_F(MediaControllerOperationsTest, TextsTimesIntArraysAndRecordedBytes) {
  // Each case gives a text native, its arguments, the text expected and the log line, whose last
  // number is the capacity used.
  const struct {
    void (*native)();
    std::vector<VmWord> arguments;
    std::string text;
    std::string call;
  } texts[] = {
      {Java_com_vostel_media_core_MediaMIDIController_nGetProgramName,
       {word(&kMidi), 3, 2, 40},
       "Piano",
       "program name 3 2 40 128"},
      {Java_com_vostel_media_core_MediaMIDIController_nGetKeyName,
       {word(&kMidi), 3, 2, 40, 38},
       "Snare",
       "key name 3 2 40 38 128"},
      {Java_com_vostel_media_core_MediaEventController_nGetText0,
       {word(&kEvent), 3, 6},
       "zero",
       "text0 3 6 128"},
      {Java_com_vostel_media_core_MediaEventController_nGetText1,
       {word(&kEvent), 3, 6},
       "one",
       "text1 3 6 128"},
      {Java_com_vostel_media_core_MediaEventController_nGetText4,
       {word(&kEvent), 3, 6},
       "four",
       "text4 3 6 128"},
  };
  // Every text here fits in one read at capacity 128, so each native calls its operation exactly
  // once.
  for (const auto& c : texts) {
    gLog.clear();
    EXPECT_EQ(text(static_cast<VmRef>(call(c.native, c.arguments))), c.text) << c.call;
    EXPECT_EQ(gLog, std::vector<std::string>{c.call});
  }
  gLog.clear();
  for (const auto& c : texts) {
    std::vector<VmWord> arguments = c.arguments;
    // Handle 0 replaces the controller; each of these natives must answer null without calling
    // anything.
    arguments[0] = 0;
    EXPECT_EQ(call(c.native, arguments), 0) << c.call << ": no controller, null";
  }
  EXPECT_TRUE(gLog.empty()) << "no call without a controller";

  gLog.clear();
  // The sync time's high 1 and low 705032704 must come back joined as 5,000,000,000.
  call(Java_com_vostel_media_core_MediaSyncController_nGetSyncTime, {word(&kSync), 3});
  EXPECT_EQ(longResult(), 5000000000);
  // Frame 125000 at 40,000 per frame gives 5,000,000,000.
  call(Java_com_vostel_media_core_MediaFrameController_nMapFrameToTime, {word(&kFrame), 3, 125000});
  EXPECT_EQ(longResult(), 5000000000);
  // Frame -1 makes the fake fail; the native is expected to answer -1 rather than the -40000 the
  // fake wrote.
  call(Java_com_vostel_media_core_MediaFrameController_nMapFrameToTime,
       {word(&kFrame), 3, static_cast<VmWord>(-1)});
  EXPECT_EQ(longResult(), -1) << "a failing map";
  EXPECT_EQ(gLog, (std::vector<std::string>{"sync time 3", "frame time 3 125000", "frame time 3 -1"}));

  // The ints: the set reads the elements, the get writes into them.
  const int32_t values[] = {4, -6, 8};
  // The same array in slot 1 serves both calls, so the get's writes land where the set read.
  rms_test::gSlots[1] = vsNativeMethod_newIntArray(values, 3);
  gLog.clear();
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaUserController_nSetInts,
                 {word(&kUser), 3, 1, 2, rms_test::gSlots[1]}),
            70);
  // The get answers 71, and the doubled elements must be visible in the VM array afterwards.
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaUserController_nGetInts,
                 {word(&kUser), 3, 1, 2, rms_test::gSlots[1]}),
            71);
  EXPECT_EQ(gLog, (std::vector<std::string>{"set ints 3 1 2 4 -6 8", "get ints 3 1 2 3"}));
  EXPECT_EQ(ints(rms_test::gSlots[1]), (std::vector<int32_t>{8, -12, 16}));
  gLog.clear();
  // A null array raises NullPointerException before getInts runs.
  call(Java_com_vostel_media_core_MediaUserController_nGetInts, {word(&kUser), 3, 1, 2, 0});
  EXPECT_EQ(takePending(), "java/lang/NullPointerException");
  // Without a controller the native answers -1 and, together with the null case, leaves the log
  // empty.
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaUserController_nGetInts, {0, 3, 1, 2, rms_test::gSlots[1]}),
            -1);
  EXPECT_TRUE(gLog.empty());

  // The recording's bytes are copied; none give null.
  gDataLength = 3;
  // The extra argument 7 reaches the recording's data operation, logged as "data 3 7".
  const auto copy = static_cast<VmRef>(
      call(Java_com_vostel_media_core_MediaRecordController_nGetData, {word(&kRecord), 3, 7}));
  ASSERT_NE(copy, 0u);
  EXPECT_EQ(arrayText(copy), std::string("\x07\x08\x09"));
  gDataLength = 0;
  // Length 0 gives a null reference, but the operation still ran both times. Unlike the snapshot,
  // no release line follows either copy.
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaRecordController_nGetData, {word(&kRecord), 3, 7}), 0);
  EXPECT_EQ(gLog, (std::vector<std::string>{"data 3 7", "data 3 7"}));
}

}  // namespace

}  // namespace media_controller_operations_test
