// The port's media rows over the real players, and the VM's stop: every
// player left of each type, check players included, is destroyed and the
// playback thread ends.
#include <gtest/gtest.h>

#include <string>

#include "media/tests/player_fixture.h"
#include "port/media.h"

namespace port_media_test {

namespace {

using PortMediaTest = PlayerTest;

const uint8_t kTone[] = {0xFE, 1, 60, 8};
// The one-track MIDI input used for both the check player and the player in these tests.
const uint8_t kMidi[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0,    0,  0,   1,    0,    96, 'M',
                         'T', 'r', 'k', 0,   0, 0, 8, 0, 0x90, 60, 100, 0x60, 0x80, 60, 0};
const uint8_t kWav[] = {'R', 'I', 'F',  'F',  36 + 8, 0, 0, 0, 'W', 'A', 'V', 'E',  'f',
                        'm', 't', ' ',  16,   0,      0, 0, 1, 0,   1,   0,   0x40, 0x1F,
                        0,   0,   0x40, 0x1F, 0,      0, 1, 0, 8,   0,   'd', 'a',  't',
                        'a', 8,   0,    0,    0,      1, 2, 3, 4,   5,   6,   7,    8};

// The type list has three entries in a fixed order. Each row's data must probe as its own type,
// and each function table reports that type.
TEST_F(PortMediaTest, TheTypeListAndItsRecords) {
  int32_t count = 0;
  const int32_t* types = JkMediaGetTypeList(&count);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(std::vector<int32_t>(types, types + 3), (std::vector<int32_t>{259, 257, 258}));
  const struct {
    int32_t type;
    std::u16string mime;
    const uint8_t* data;
    int32_t length;
  } rows[] = {{kMediaTypeWav, u"audio/x-wav", kWav, sizeof kWav},
              {kMediaTypeTone, u"audio/x-tone-seq", kTone, sizeof kTone},
              {kMediaTypeMidi, u"audio/midi", kMidi, sizeof kMidi}};
  for (const auto& row : rows) {
    const MediaPlayerFuncs* f = JkMediaGetPlayerFuncs(row.type);
    ASSERT_NE(f, nullptr) << row.type;
    EXPECT_EQ(f->mediaType, static_cast<uint32_t>(row.type));
    const char16_t* text = nullptr;
    // getMIMEType returns the length in UTF-16 units, and the text is compared over exactly that
    // many characters.
    ASSERT_EQ(f->getMIMEType(&text), static_cast<int32_t>(row.mime.size()));
    EXPECT_EQ(std::u16string(text, row.mime.size()), row.mime);
    EXPECT_EQ(mediaBase_probeType(row.data, row.length), row.type) << "each type probes its own data";
    EXPECT_EQ(JkMediaIsSupportedType(row.type), 1);
  }
  // An unknown type has no table, 256 is unsupported, and realtime MIDI is not offered.
  EXPECT_EQ(JkMediaGetPlayerFuncs(300), nullptr);
  EXPECT_EQ(JkMediaIsSupportedType(256), 0);
  EXPECT_EQ(JkMediaIsRealtimeMidiSupported(), 0);
}

// Each type leaves a passing check player and a player started with endless looping. Their device
// closes are then checked in order.
TEST_F(PortMediaTest, TheVmStopDestroysEveryPlayerLeftAndEndsTheThread) {
  const struct {
    int32_t type;
    const uint8_t* data;
    int32_t length;
  } rows[] = {{kMediaTypeWav, kWav, sizeof kWav},
              {kMediaTypeTone, kTone, sizeof kTone},
              {kMediaTypeMidi, kMidi, sizeof kMidi}};
  std::vector<std::pair<const MediaPlayerFuncs*, int32_t>> left;
  for (const auto& row : rows) {
    const MediaPlayerFuncs* f = JkMediaGetPlayerFuncs(row.type);
    const int32_t check = f->openForCheck(row.data, row.length);
    ASSERT_GT(check, kMediaCheckIdBase) << row.type;
    ASSERT_EQ(f->check(check, nullptr), 0) << row.type;
    const int32_t player = f->create();
    ASSERT_EQ(f->set(player, row.data, row.length, 0), 0) << row.type;
    ASSERT_EQ(f->load(player), 0) << row.type;
    ASSERT_EQ(f->start(player, -1), 0) << row.type;
    // Check ids are recorded with kMediaCheckIdBase subtracted, and getIncludedContents is asked
    // about that form afterwards.
    left.emplace_back(f, check - kMediaCheckIdBase);
    left.emplace_back(f, player);
  }
  // A single tone on the shared output, with the thread caught up and the clock moved on, so that
  // the stop also meets the thread's open device.
  ASSERT_EQ(mediaBase_playNote(60, 1000, 100), 0);
  midiPlaybackWaitIdle();
  vsCeMm_advance(50);
  vsVmHooks_call(VsVmHookKind::Stopped);
  // After the stop, no id of any type, check or player, is still known.
  for (const auto& [f, id] : left) EXPECT_EQ(f->getIncludedContents(id), 0) << f->mediaType << " " << id;
  std::string closes;
  for (const std::string& line : lines("devices.log"))
    if (line.find("close") != line.npos) closes += line + ";";
  // The WAV check's device, then at the stop the WAV player's, the MIDI
  // player's and last the shared output, which the thread holds after the
  // tone player let it go.
  EXPECT_EQ(closes, "0 close;1 close;3 close;2 close;") << "every device closed";
}

}  // namespace

}  // namespace port_media_test
