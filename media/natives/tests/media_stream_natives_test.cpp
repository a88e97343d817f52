// The stream natives over a fake stream type and stream table: the short
// text query, the answers without a type or a table, and the port's empty
// lists of stream types, custom sources and sinks; the stream's
// finaliser.
#include "media/natives/media_stream_natives.h"

#include <string>
#include <vector>

#include "media/media_controllers.h"
#include "media/natives/tests/media_natives_fixture.h"
#include "tools/testport/test_port_media.h"

namespace media_stream_natives_test {

namespace {

std::vector<std::string> gLog;
// The fake text callbacks report this as the text's full length whatever the capacity, so a value
// above the buffer's capacity tells the native the text was cut short.
int32_t gTextLength = 0;  // below 0: the text operations fail

std::string n(int32_t i) { return std::to_string(i); }

// Logs "<which> <id> <capacity>", fills at most min(capacity, gTextLength) characters with a
// repeating a..z run, and returns gTextLength. With gTextLength 64 and capacity 64 the text is
// a..z, a..z, a..l (26 + 26 + 12 characters).
int32_t lText(const char* which, int32_t id, char16_t* buffer, int32_t capacity) {
  gLog.push_back(std::string(which) + " " + n(id) + " " + n(capacity));
  for (int32_t i = 0; i < capacity && i < gTextLength; ++i) buffer[i] = static_cast<char16_t>(u'a' + i % 26);
  return gTextLength;
}

// Each callback either logs its arguments or returns a value that marks it, so a native's result
// shows which callback ran and with what: open answers 12 for any locator, the query 40 plus its
// id, close 0.
const MediaStreamType kType = {
    [](const char16_t** text) {
      *text = u"stream";
      // The count must match the six characters of the literal; the name test expects exactly
      // those.
      return 6;
    },
    [](const char16_t* locator, int32_t length) {
      gLog.push_back("open " + std::string(locator, locator + length));
      return 12;
    },
    [](int32_t id) { return 40 + id; },
    [](int32_t id, char16_t* buffer, int32_t capacity) { return lText("text3", id, buffer, capacity); },
    [](int32_t id, char16_t* buffer, int32_t capacity) { return lText("text4", id, buffer, capacity); },
    [](int32_t id) {
      gLog.push_back("close " + n(id));
      return 0;
    },
};

// The operations encode their arguments in decimal digits, so a result shows both the argument
// order and that the table was reached: (2, 3) gives 203, 2 gives 3, and (1, 2, 3) gives 123.
const MediaStreamTable kTable = {
    [](int32_t a, int32_t b) { return a * 100 + b; },
    [](int32_t a) { return a + 1; },
    [](int32_t a, int32_t b, int32_t c) { return a * 100 + b * 10 + c; },
};
const MediaMultiController kMulti = {&kTable, nullptr, nullptr};
// A player record whose multi-controller leads to kTable; the stream-operation and control natives
// reach the table through this record.
const MediaPlayerFuncs kWithStreams = [] {
  MediaPlayerFuncs f{};
  f.mediaType = kMediaTypeTone;
  f.multiController = &kMulti;
  return f;
}();
// The WAV and MIDI file types have no multi-controller record.
const MediaPlayerFuncs kWithout = [] {
  MediaPlayerFuncs f{};
  f.mediaType = kMediaTypeWav;
  return f;
}();

// Lets a native receive a host record's address as one of its VM arguments.
VmWord word(const void* p) { return vsWord_fromPointer(p); }

class MediaStreamNativesTest : public MediaNativesTest {
 protected:
  // The log and the text length are globals shared by every test, so each test starts from an
  // empty log and a zero length.
  void SetUp() override {
    MediaNativesTest::SetUp();
    gLog.clear();
    gTextLength = 0;
  }
};

TEST_F(MediaStreamNativesTest, ShortTextsAskOnceMoreWhenLonger) {
  const struct {
    void (*native)();
    int32_t length;
    std::string text;
    std::vector<std::string> calls;
  } cases[] = {
      {Java_com_vostel_media_core_MediaStream_nGetText3,
       64,
       std::string("abcdefghijklmnopqrstuvwxyz") + "abcdefghijklmnopqrstuvwxyz" + "abcdefghijkl",
       {"text3 12 64"}},
      {Java_com_vostel_media_core_MediaStream_nGetText4, 65, "", {"text4 12 64", "text4 12 65"}},
      {Java_com_vostel_media_core_MediaStream_nGetText3, 0, "(null)", {"text3 12 64"}},
      {Java_com_vostel_media_core_MediaStream_nGetText4, 0, "", {"text4 12 64"}},
      {Java_com_vostel_media_core_MediaStream_nGetText3, -1, "(null)", {"text3 12 64"}},
      {Java_com_vostel_media_core_MediaStream_nGetText4, -1, "(null)", {"text4 12 64"}},
      {Java_com_vostel_media_core_MediaStream_nGetText4, (1 << 30) + 1, "(null)", {"text4 12 64"}},
  };
  for (const auto& c : cases) {
    gLog.clear();
    gTextLength = c.length;
    // Stream id 12 is passed through to the callback, which is why each logged call reads "text3
    // 12 ..." or "text4 12 ...".
    const std::string got = text(static_cast<VmRef>(call(c.native, {word(&kType), 12})));
    // A length of 65 is too long for the first 64-character buffer, so a second call with capacity
    // 65 is expected; for that case only the size of the result is checked.
    if (c.length == 65) {
      EXPECT_EQ(got.size(), 65u);
    } else {
      EXPECT_EQ(got, c.text) << c.length;
    }
    EXPECT_EQ(gLog, c.calls) << c.length;
  }
  // With a zero type the native answers 0, and the first case's log shows that no callback runs.
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaStream_nGetText3, {0, 12}), 0) << "no type";
  EXPECT_EQ(takePending(), "");
}

TEST_F(MediaStreamNativesTest, StreamsTablesAndTheEmptyPortLists) {
  // The locator reaches the open callback verbatim, and the native returns the callback's 12.
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaStream_nOpen, {word(&kType), string(1, "http://x/a.wav")}),
            12);
  // With no type the open callback never runs; the log checked below holds only the first open.
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaStream_nOpen, {0, string(1, "http://x")}), 0) << "no type";
  // 40 + 2: the query callback's answer for id 2.
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaStream_nQuery, {word(&kType), 2}), 42);
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaStream_nClose, {word(&kType), 12}), 0);
  // Closing without a type answers -1 and does not reach the close callback.
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaStream_nClose, {0, 12}), -1);
  EXPECT_EQ(gLog, (std::vector<std::string>{"open http://x/a.wav", "close 12"}));
  EXPECT_EQ(
      text(static_cast<VmRef>(call(Java_com_vostel_media_core_MediaStreamType_nGetName, {word(&kType)}))),
      "stream");
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaStreamType_nGetName, {0}), 0);

  const VmWord with = word(&kWithStreams);
  const VmWord without = word(&kWithout);
  const struct {
    void (*native)();
    std::vector<VmWord> arguments;
    int32_t result;
  } cases[] = {
      {Java_com_vostel_media_core_MediaStream_nStreamOp0, {with, 2, 3}, 203},
      {Java_com_vostel_media_core_MediaStream_nStreamOp0, {with, 0, 3}, 0},
      {Java_com_vostel_media_core_MediaStream_nStreamOp0, {without, 2, 3}, 0},
      {Java_com_vostel_media_core_MediaStream_nStreamOp0, {0, 2, 3}, 0},
      {Java_com_vostel_media_core_MediaStream_nStreamOp1, {with, 2}, 3},
      {Java_com_vostel_media_core_MediaStream_nStreamOp1, {without, 2}, -1},
      {Java_com_vostel_media_core_MediaStreamControl_nIsSupported, {with}, 1},
      {Java_com_vostel_media_core_MediaStreamControl_nIsSupported, {without}, 0},
      {Java_com_vostel_media_core_MediaStreamControl_nIsSupported, {0}, 0},
      {Java_com_vostel_media_core_MediaStreamControl_nSet, {with, 1, 2, 3}, 123},
      {Java_com_vostel_media_core_MediaStreamControl_nSet, {with, 1, 0, 3}, -1},
      {Java_com_vostel_media_core_MediaStreamControl_nSet, {without, 1, 2, 3}, -1},
      {Java_com_vostel_media_core_MediaStreamType_nGetCount, {}, 0},
      {Java_com_vostel_media_core_MediaStreamType_nGet, {0}, 0},
      {Java_com_vostel_media_CustomSourcePlayerFactory_nGetCount, {}, 0},
      {Java_com_vostel_media_DataSinkFactory_nGetCount, {}, 0},
      {Java_com_vostel_media_CustomSourcePlayerFactory_nGetScheme, {0}, 0},
      {Java_com_vostel_media_CustomSourcePlayerFactory_nGetCreator, {}, 0},
      {Java_com_vostel_media_DataSinkFactory_nGetScheme, {0}, 0},
      {Java_com_vostel_media_DataSinkFactory_nGetCreator, {}, 0},
  };
  // Indexing keeps the case number available for the failure message.
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
    EXPECT_EQ(call(cases[i].native, cases[i].arguments), cases[i].result) << "case " << i;
  EXPECT_EQ(takePending(), "");
}

// The stream's finaliser closes the stream of its type, then releases it
// as a buffer; a stream without a type keeps everything.
TEST_F(MediaStreamNativesTest, FinalizeClosesTheStreamThenReleasesIt) {
  call(Java_com_vostel_media_core_MediaStream_nInit, {});
  const struct {
    VmWord type;
    int32_t extraDataId;
    std::vector<std::string> closes, hooks;
  } cases[] = {
      {word(&kType), 6, {"close 12"}, {"released 258 6"}},
      {word(&kType), 0, {"close 12"}, {}},
      {0, 6, {}, {}},
  };
  for (const auto& c : cases) {
    // The type record's word is stored in the streamControlID field, which is where the finaliser
    // finds the stream's type.
    const VmRef stream = instance(3, "com/vostel/media/core/MediaStream",
                                  {{"mediaType", 258},
                                   {"streamID", 12},
                                   {"streamControlID", static_cast<int32_t>(c.type)},
                                   {"extraDataID", c.extraDataId}});
    ASSERT_NE(stream, 0u);
    gLog.clear();
    (void)vsTestPortMedia_takeCalls();
    callOn(Java_com_vostel_media_core_MediaStream_finalize, stream);
    EXPECT_EQ(gLog, c.closes) << c.type << " " << c.extraDataId;
    EXPECT_EQ(vsTestPortMedia_takeCalls(), c.hooks) << c.type << " " << c.extraDataId;
  }
  EXPECT_EQ(takePending(), "");
}

}  // namespace

}  // namespace media_stream_natives_test
