// Seeded random operations on players of every type on the real clock (the
// null back end renders in real time), while their callbacks and timers
// run: nothing may crash, hang or trip the sanitizers, and every device
// closes.
#include <gtest/gtest.h>

#include <random>

#include "ce/mm/mmclock.h"
#include "ce/mm/mmconfig.h"
#include "media/tests/player_fixture.h"

namespace stress_test {

namespace {

const uint8_t kTone[] = {0xFE, 1, 0xFD, 127, 0xFC, 127, 60, 2, 0xF7, 3, 62, 1, 0xFF, 1};
const uint8_t kMidi[] = {'M', 'T', 'h', 'd', 0,  0, 0,    6,  0,   0,    0,    1,  0, 96, 'M',  'T',  'r',
                         'k', 0,   0,   0,   12, 0, 0x90, 60, 100, 0x02, 0x80, 60, 0, 0,  0xFF, 0x2F, 0};

std::vector<uint8_t> lWav() {
  std::vector<uint8_t> b = {
      'R', 'I', 'F', 'F', 0, 0, 0,   0,   'W', 'A',  'V',  'E',  'f', 'm',  't',
      ' ', 16,  0,   0,   0, 1, 0,   1,   0,   0x40, 0x1F, 0,    0,   0x40, 0x1F,
      0,   0,   1,   0,   8, 0, 'd', 'a', 't', 'a',  0x80, 0x0C, 0,   0};  // 3,200 bytes: 400 ms
  // Appends the 3,200 sample bytes as a ramp of i modulo 256, so any sample value from 0 to 255
  // occurs.
  for (int i = 0; i < 3200; ++i) b.push_back(static_cast<uint8_t>(i));
  return b;
}

class StressTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    // Back to the real clock, without capture files.
    vsCeMm_shutdown();
    VsCeMmConfig config;
    config.backend = "null";
    config.soundFont = kPlayerTestSoundFont;
    vsCeMm_configure(config);
  }
};

TEST_F(StressTest, RandomOperationsOnTheRealClock) {
  const std::vector<uint8_t> wav = lWav();
  // Pairs a player's function table with the bytes and length handed to its set call.
  struct Type {
    const MediaPlayerFuncs* f;
    const uint8_t* data;
    int32_t length;
  };
  // wav is a local that lives until the test ends, so wav.data() stays valid across all 200
  // sequences.
  const Type types[] = {{JkMediaGetPlayerFuncs(kMediaTypeWav), wav.data(), static_cast<int32_t>(wav.size())},
                        {JkMediaGetPlayerFuncs(kMediaTypeTone), kTone, sizeof kTone},
                        {JkMediaGetPlayerFuncs(kMediaTypeMidi), kMidi, sizeof kMidi}};
  // The fixed seed repeats the same choice of operations on every run, so a failing sequence can
  // be found again, though timing on the real clock still varies.
  std::mt19937 rng(51);
  for (int sequence = 0; sequence < 200; ++sequence) {
    // sequence % 3 rotates WAV, tone and MIDI, so WAV and tone get 67 sequences each and MIDI 66.
    const Type& t = types[sequence % 3];
    int32_t id = t.f->create();
    ASSERT_GT(id, 0);
    t.f->set(id, t.data, t.length, 0);
    for (int step = 0; step < 12; ++step) {
      // Ten cases from rng() % 10: start owns cases 1 and 2, so it is drawn about twice as often
      // as each other operation, and only 9 reaches the default.
      switch (rng() % 10) {
        case 0:
          t.f->load(id);
          break;
        case 1:
        case 2:
          // rng() % 4 - 1 gives loop counts -1, 0, 1 or 2.
          t.f->start(id, static_cast<int32_t>(rng() % 4) - 1);
          break;
        case 3:
          t.f->pause(id);
          break;
        case 4:
          t.f->restart(id);
          break;
        case 5:
          // High word 0 and a low word from 0 to 499,999 µs.
          t.f->setTime(id, 0, static_cast<int32_t>(rng() % 500000));
          break;
        case 6:
          t.f->stop(id);
          break;
        case 7:
          t.f->suspend(id);
          t.f->resume(id);
          break;
        case 8:
          t.f->unload(id);
          break;
        default:
          if (rng() % 2 == 0) mediaBase_playNote(static_cast<int32_t>(rng() % 128), 1, 100);
          break;
      }
    }
    // destroy must return 0 whatever state the random steps left the player in; the sequence
    // number names the failing run.
    EXPECT_EQ(t.f->destroy(id), 0) << "sequence " << sequence;
    // Takes the events posted so far, so none carry into the next sequence.
    events();
  }
}

}  // namespace

}  // namespace stress_test
