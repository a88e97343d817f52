// The controller natives over fake controller records: which records a
// type offers, the forwarding of the operations, the range defaults, the
// 64-bit stop time and the meta-data texts.
#include "media/natives/media_controller_natives.h"

#include <string>
#include <vector>

#include "media/media_base.h"
#include "media/media_controllers.h"
#include "media/natives/tests/media_natives_fixture.h"
#include "tools/testport/test_port_media.h"

namespace media_controller_natives_test {

namespace {

std::vector<std::string> gLog;
bool gFail = false;  // the range and stop-time operations fail

// Records the line and returns a result unique to each operation, so a forwarded call shows both
// what reached the fake and whose answer came back.
int32_t logged(const std::string& line, int32_t result) {
  gLog.push_back(line);
  return result;
}
std::string n(int32_t i) { return std::to_string(i); }

const MediaVolumeController kVolume = {
    [](int32_t id, int32_t v) { return logged("volume " + n(id) + " " + n(v), 1); },
    [](int32_t id) { return logged("get volume " + n(id), 2); }};
const MediaTempoController kTempo = {
    [](int32_t id, int32_t v) { return logged("tempo " + n(id) + " " + n(v), 3); },
    [](int32_t id) { return logged("get tempo " + n(id), 4); }};
// The range operation writes its bounds even when failing, so the natives must use the answer, not
// the written values.
const MediaSpeedController kSpeed = {
    [](int32_t id, int32_t v) { return logged("rate " + n(id) + " " + n(v), 5); },
    [](int32_t id) { return logged("get rate " + n(id), 6); },
    [](int32_t, int32_t* low, int32_t* high) {
      *low = 50000;
      *high = 200000;
      return gFail ? -1 : 0;
    }};
const MediaPitchController kPitch = {
    [](int32_t id, int32_t v) { return logged("pitch " + n(id) + " " + n(v), 7); },
    [](int32_t id) { return logged("get pitch " + n(id), 8); },
    [](int32_t, int32_t* low, int32_t* high) {
      *low = -12000;
      *high = 12000;
      return gFail ? -1 : 0;
    }};
// The stop setter logs `low` unsigned, so the pushed 705032704 prints unchanged.
const MediaStopController kStop = {
    [](int32_t id, int32_t high, int32_t low) {
      return logged("stop " + n(id) + " " + n(high) + " " + std::to_string(static_cast<uint32_t>(low)), 9);
    },
    [](int32_t, int32_t* high, int32_t* low) {
      *high = 0x7FFFFFFF;
      *low = -1;
      return gFail ? -1 : 0;
    }};
// Two keys; the key text is copied only up to the capacity, but its full length is answered; the
// value operation always fails.
const MediaMetaDataController kMeta = {[](int32_t id) { return logged("keys " + n(id), 2); },
                                       [](int32_t, int32_t index, char16_t* buffer, int32_t capacity) {
                                         const std::u16string text = index == 0 ? u"title" : u"author";
                                         for (size_t i = 0;
                                              i < text.size() && static_cast<int32_t>(i) < capacity; ++i)
                                           buffer[i] = text[i];
                                         return static_cast<int32_t>(text.size());
                                       },
                                       [](int32_t, int32_t, char16_t*, int32_t) { return -1; }};
// Only its address is compared.
const MediaLinkController kLink = {};
const char kRecord = 0;  // a record only present, never called

// Every optional slot filled: tempo, speed, stop, pitch and meta-data, then seven present-only
// records.
const void* const kAll[kMediaOptionalCount] = {&kTempo,  &kSpeed,  &kStop,   &kPitch,  &kMeta,   &kRecord,
                                               &kRecord, &kRecord, &kRecord, &kRecord, &kRecord, &kRecord};
// Tempo and one other record offered; the getter cases expect both withheld, as the case comment
// explains.
const void* const kTempoAlone[kMediaOptionalCount] = {&kTempo, nullptr, nullptr,  nullptr, nullptr, nullptr,
                                                      nullptr, nullptr, &kRecord, nullptr, nullptr, nullptr};
// The linking entry is what the multi getter hands out; kWithoutLinking has a first entry but no
// linking entry, so it gives null.
const MediaMultiController kWithLinking = {nullptr, &kLink, nullptr};
const MediaMultiController kWithoutLinking = {&kRecord, nullptr, nullptr};

// A tone-type record with volume, event and user controllers plus the given tables.
MediaPlayerFuncs make(const void* const* optional, const MediaMultiController* multi) {
  MediaPlayerFuncs f{};
  f.mediaType = kMediaTypeTone;
  f.volumeController = &kVolume;
  f.eventController = &kRecord;
  f.userController = &kRecord;
  f.multiController = multi;
  f.optionalControllers = optional;
  return f;
}
const MediaPlayerFuncs kFull = make(kAll, &kWithLinking);
const MediaPlayerFuncs kPartial = make(kTempoAlone, &kWithoutLinking);
// A MIDI record with only a volume controller, no multi or optional table.
const MediaPlayerFuncs kVolumeOnly = [] {
  MediaPlayerFuncs f{};
  f.mediaType = kMediaTypeMidi;
  f.volumeController = &kVolume;
  return f;
}();

VmWord word(const void* p) { return vsWord_fromPointer(p); }

class MediaControllerNativesTest : public MediaNativesTest {
 protected:
  void SetUp() override {
    MediaNativesTest::SetUp();
    gLog.clear();
    gFail = false;
  }
};

TEST_F(MediaControllerNativesTest, GettersHandOutTheRecordsATypeOffers) {
  const struct {
    const char* name;
    void (*getter)();
    const void* full;     // with every record
    const void* partial;  // Tempo without Speed, Frame without Video, no linking
  } cases[] = {
      {"volume", Java_com_vostel_media_core_MediaVolumeController_nGetController, &kVolume, &kVolume},
      {"event", Java_com_vostel_media_core_MediaEventController_nGetController, &kRecord, &kRecord},
      {"user", Java_com_vostel_media_core_MediaUserController_nGetController, &kRecord, &kRecord},
      {"multi", Java_com_vostel_media_core_MediaMultiController_nGetController, &kLink, nullptr},
      {"tempo", Java_com_vostel_media_core_MediaTempoController_nGetController, &kTempo, nullptr},
      {"speed", Java_com_vostel_media_core_MediaSpeedController_nGetController, &kSpeed, nullptr},
      {"stop", Java_com_vostel_media_core_MediaStopController_nGetController, &kStop, nullptr},
      {"pitch", Java_com_vostel_media_core_MediaPitchController_nGetController, &kPitch, nullptr},
      {"meta", Java_com_vostel_media_core_MediaMetaDataController_nGetController, &kMeta, nullptr},
      {"midi", Java_com_vostel_media_core_MediaMIDIController_nGetController, &kRecord, nullptr},
      {"sync", Java_com_vostel_media_core_MediaSyncController_nGetController, &kRecord, nullptr},
      {"video", Java_com_vostel_media_core_MediaVideoController_nGetController, &kRecord, nullptr},
      {"frame", Java_com_vostel_media_core_MediaFrameController_nGetController, &kRecord, nullptr},
      {"snapshot", Java_com_vostel_media_core_MediaSnapshotController_nGetController, &kRecord, nullptr},
      {"record", Java_com_vostel_media_core_MediaRecordController_nGetController, &kRecord, nullptr},
  };
  for (const auto& c : cases) {
    // Each getter must answer the record's own word; a handler of 0 gives 0.
    EXPECT_EQ(static_cast<VmWord>(call(c.getter, {word(&kFull)})), word(c.full)) << c.name;
    EXPECT_EQ(static_cast<VmWord>(call(c.getter, {word(&kPartial)})), word(c.partial)) << c.name;
    EXPECT_EQ(call(c.getter, {0}), 0) << c.name << ": no handler";
    // With kVolumeOnly only the volume getter finds something; all others must give null.
    const void* midi =
        c.getter == Java_com_vostel_media_core_MediaVolumeController_nGetController ? &kVolume : nullptr;
    EXPECT_EQ(static_cast<VmWord>(call(c.getter, {word(&kVolumeOnly)})), word(midi)) << c.name << ": MIDI";
  }
}

TEST_F(MediaControllerNativesTest, OperationsForwardTheirArguments) {
  // Each case calls the native with the words shown and expects the fake's result and one log
  // line; 0xFFFFD120 is the 32-bit word of -12000, which must arrive as a signed pitch.
  expectForwarding(
      {
          {Java_com_vostel_media_core_MediaVolumeController_nSetVolume,
           {word(&kVolume), 4, 64},
           1,
           "volume 4 64"},
          {Java_com_vostel_media_core_MediaVolumeController_nGetVolume,
           {word(&kVolume), 4},
           2,
           "get volume 4"},
          {Java_com_vostel_media_core_MediaTempoController_nSetTempo,
           {word(&kTempo), 5, 120000},
           3,
           "tempo 5 120000"},
          {Java_com_vostel_media_core_MediaTempoController_nGetTempo, {word(&kTempo), 5}, 4, "get tempo 5"},
          {Java_com_vostel_media_core_MediaSpeedController_nSetRate,
           {word(&kSpeed), 6, 200000},
           5,
           "rate 6 200000"},
          {Java_com_vostel_media_core_MediaSpeedController_nGetRate, {word(&kSpeed), 6}, 6, "get rate 6"},
          {Java_com_vostel_media_core_MediaPitchController_nSetPitch,
           {word(&kPitch), 7, 0xFFFFD120u},
           7,
           "pitch 7 -12000"},
          {Java_com_vostel_media_core_MediaPitchController_nGetPitch, {word(&kPitch), 7}, 8, "get pitch 7"},
          {Java_com_vostel_media_core_MediaStopController_nSetStopTime,
           {word(&kStop), 8, 1, 705032704u},
           9,
           "stop 8 1 705032704"},
          {Java_com_vostel_media_core_MediaMetaDataController_nGetKeyCount, {word(&kMeta), 9}, 2, "keys 9"},
      },
      gLog);
}

TEST_F(MediaControllerNativesTest, RangesStopTimesAndTheirFailures) {
  const struct {
    void (*native)();
    VmWord controller;
    int32_t value;
    int32_t failed;
  } cases[] = {
      {Java_com_vostel_media_core_MediaSpeedController_nGetMinRate, word(&kSpeed), 50000, 100000},
      {Java_com_vostel_media_core_MediaSpeedController_nGetMaxRate, word(&kSpeed), 200000, 100000},
      {Java_com_vostel_media_core_MediaPitchController_nGetMinPitch, word(&kPitch), -12000, 0},
      {Java_com_vostel_media_core_MediaPitchController_nGetMaxPitch, word(&kPitch), 12000, 0},
  };
  // On failure the rate natives answer 100000 and the pitch natives 0, whatever bounds the fake
  // wrote.
  for (const auto& c : cases) {
    gFail = false;
    EXPECT_EQ(call(c.native, {c.controller, 1}), c.value);
    gFail = true;
    EXPECT_EQ(call(c.native, {c.controller, 1}), c.failed) << c.value;
  }
  gFail = false;
  call(Java_com_vostel_media_core_MediaStopController_nGetStopTime, {word(&kStop), 1});
  // 0x7FFFFFFF high and -1 low joined as a long are the largest long.
  EXPECT_EQ(longResult(), 0x7FFFFFFFFFFFFFFF) << "no stop time";
  gFail = true;
  call(Java_com_vostel_media_core_MediaStopController_nGetStopTime, {word(&kStop), 1});
  EXPECT_EQ(longResult(), -1);
}

TEST_F(MediaControllerNativesTest, MetaDataTextsAndSingleTones) {
  const struct {
    void (*native)();
    VmWord controller;
    int32_t index;
    std::string text;
  } cases[] = {
      {Java_com_vostel_media_core_MediaMetaDataController_nGetKey, word(&kMeta), 0, "title"},
      {Java_com_vostel_media_core_MediaMetaDataController_nGetKey, word(&kMeta), 1, "author"},
      {Java_com_vostel_media_core_MediaMetaDataController_nGetKeyValue, word(&kMeta), 0, "(null)"},  // fails
      {Java_com_vostel_media_core_MediaMetaDataController_nGetKey, 0, 0, "(null)"},  // no controller
  };
  // "(null)" is how text() shows a null String; the failing value operation and the missing
  // controller must both give it.
  for (const auto& c : cases) {
    EXPECT_EQ(text(static_cast<VmRef>(call(c.native, {c.controller, 3, static_cast<VmWord>(c.index)}))),
              c.text)
        << c.index;
  }

  // The note is forwarded to the port, which answers 0 until the test port is told to answer -1.
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaToneSeqController_nPlayNote, {69, 200, 127}), 0);
  vsTestPortMedia_setPlayNoteResult(-1);
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaToneSeqController_nPlayNote, {60, 1, 0}), -1);
  EXPECT_EQ(vsTestPortMedia_takeCalls(), (std::vector<std::string>{"play 69 200 127", "play 60 1 0"}));
  EXPECT_EQ(takePending(), "");
}

}  // namespace

}  // namespace media_controller_natives_test
