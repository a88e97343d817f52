// The tone-sequence player on the manual clock (2 ms ticks): ids, channels,
// loops, the stop time, setTime, rate and tempo, pitch, linking, and when
// each message reaches the shared device (captured midi-0.log).
#include "media/tone_player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "media/media_controllers.h"
#include "media/tests/player_fixture.h"

namespace tone_player_test {

namespace {

// One note 60 of duration 16 at resolution 64, 120 beats per minute:
// 500,000 µs, 250 ticks of 2 ms.
const uint8_t kOneNote[] = {0xFE, 1, 0xFD, 30, 0xFC, 64, 60, 16};
// Note 62 for 8 (125 ticks), silence for 8, note 64 for 8.
const uint8_t kThree[] = {0xFE, 1, 62, 8, 0xFF, 8, 64, 8};

// The channel messages of a midi-N.log as (frame, message).
std::vector<std::pair<uint64_t, uint32_t>> lMessages(const std::vector<std::string>& log) {
  std::vector<std::pair<uint64_t, uint32_t>> out;
  for (const std::string& line : log) {
    std::istringstream in(line);
    uint64_t frame = 0;
    std::string word;
    in >> frame >> word;
    // Every word but tempo is read as hexadecimal, status byte lowest: 0x7F3E90 is status 0x90,
    // note 0x3E, velocity 0x7F.
    if (word != "tempo") out.emplace_back(frame, static_cast<uint32_t>(std::stoul(word, nullptr, 16)));
  }
  return out;
}

// Multiplies before dividing so the result truncates once: 2,000 µs gives 88,200,000 / 1,000,000 =
// 88 frames.
uint64_t lFrame(uint64_t us) { return us * 44100 / 1000000; }

class TonePlayerTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    f_ = tonePlayer_getHandler();
  }
  template <size_t N>
  int32_t loaded(const uint8_t (&bytes)[N]) {
    // EXPECT rather than ASSERT lets a failed step report and still return the id to the test.
    const int32_t id = f_->create();
    EXPECT_GT(id, 0);
    EXPECT_EQ(f_->set(id, bytes, static_cast<int32_t>(N), 0), 0);
    EXPECT_EQ(f_->load(id), 0);
    return id;
  }
  template <typename T>
  const T* optional(MediaOptionalController kind) const {
    // The entry at kind is cast to T unchecked, so the caller must pair each kind with its
    // controller type.
    return static_cast<const T*>(f_->optionalControllers[kind]);
  }
  const MediaLinkController* linking() const {
    return static_cast<const MediaMultiController*>(f_->multiController)->linking;
  }
  const MediaPlayerFuncs* f_ = nullptr;
};

TEST_F(TonePlayerTest, IdsWrapToOneAndFourChannelsServeFourPlayers) {
  int32_t id = f_->create();
  ASSERT_GT(id, 1) << "ids start at 2";
  // Each id is destroyed before the next create, so only one player exists while ids climb to
  // 0xFFFF; that last one stays alive until the end of the block.
  while (id != 0xFFFF) {
    ASSERT_EQ(f_->destroy(id), 0);
    id = f_->create();
  }
  // With 0xFFFF still in use, the next id wraps to 1.
  EXPECT_EQ(f_->create(), 1);
  f_->destroy(1);
  f_->destroy(id);

  int32_t players[5];
  for (int32_t& p : players) {
    p = f_->create();
    ASSERT_EQ(f_->set(p, kOneNote, sizeof kOneNote, 0), 0);
  }
  // Only four loads succeed, as the name says four channels serve four players.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(f_->load(players[i]), 0) << i;
  EXPECT_EQ(f_->load(players[4]), -1) << "a fifth load";
  EXPECT_EQ(f_->unload(players[1]), 0);
  // Unloading players[1] returns its channel, which the fifth player then takes.
  EXPECT_EQ(f_->load(players[4]), 0) << "the freed channel";
  const int32_t bare = f_->create();
  EXPECT_EQ(f_->load(bare), -1) << "no sequence";
  std::string opens;
  // Exactly one open line across all five loads shows every loaded player shares one device.
  for (const std::string& line : lines("devices.log"))
    if (line.find("open") != line.npos) opens += line + ";";
  EXPECT_EQ(opens, "0 open tag 0x3000 32 Hz 1 ch 16 bit;") << "one shared device";
}

TEST_F(TonePlayerTest, EventsSoundFromTheTicksThatFetchThem) {
  const int32_t id = loaded(kThree);
  // Counting the messages written at load lets the check below skip them and look only at what
  // start produced.
  const size_t atLoad = lMessages(lines("midi-0.log")).size();
  ASSERT_EQ(f_->start(id, 1), 0);
  vsCeMm_advance(1000);
  EXPECT_EQ(eventLines(), (std::vector<std::string>{"4:0", "3:756000"}));
  EXPECT_EQ(f_->getState(id), kMediaStatePrefetched);
  std::vector<std::pair<uint64_t, uint32_t>> notes;
  const auto all = lMessages(lines("midi-0.log"));
  // Masking with 0xE0 keeps status bytes 0x80 to 0x9F, the note-offs and note-ons of every
  // channel.
  for (size_t i = atLoad; i < all.size(); ++i)
    if ((all[i].second & 0xE0) == 0x80) notes.push_back(all[i]);
  // Each event of countdown N sounds N + 1 ticks: 62 at tick 1 (2 ms), the
  // silence at 127, 64 at 253, its off at 379.
  const std::vector<std::pair<uint64_t, uint32_t>> expected = {{lFrame(2000), 0x7F3E90},
                                                               {lFrame(254000), 0x3E80},
                                                               {lFrame(506000), 0x7F4090},
                                                               {lFrame(758000), 0x4080}};
  EXPECT_EQ(notes, expected);
}

TEST_F(TonePlayerTest, LoopsPostLoopEventsThenTheEnd) {
  const int32_t id = loaded(kOneNote);
  events();
  ASSERT_EQ(f_->start(id, 3), 0);
  vsCeMm_advance(2000);
  // Three passes give two loop events, then the end event, each at 502,000 µs.
  EXPECT_EQ(eventLines(), (std::vector<std::string>{"128:502000", "128:502000", "3:502000"}));

  ASSERT_EQ(f_->start(id, -1), 0);
  vsCeMm_advance(3000);
  // Five events within 3,000 ms, with the player still started.
  EXPECT_EQ(eventLines().size(), 5u);
  EXPECT_EQ(f_->getState(id), kMediaStateStarted) << "-1 loops until stopped";
  ASSERT_EQ(f_->stop(id), 0);
  vsCeMm_advance(1000);
  EXPECT_TRUE(events().empty());
}

TEST_F(TonePlayerTest, StopTimeSetTimeRateAndTempo) {
  const auto* stop = optional<MediaStopController>(kMediaOptionalStop);
  const int32_t id = loaded(kOneNote);
  events();
  struct Case {
    const char* name;
    int32_t high;
    int32_t low;
  } stops[] = {{"stop time 0", 0, 0}, {"a negative high word", -1, 5000000}};
  for (const Case& c : stops) {
    ASSERT_EQ(stop->setStopTime(id, c.high, c.low), 0);
    ASSERT_EQ(f_->start(id, 1), 0);
    vsCeMm_advance(20);
    EXPECT_EQ(eventLines(), std::vector<std::string>{"2:2000"}) << c.name;
    EXPECT_EQ(f_->getState(id), kMediaStatePaused) << c.name;
    // Stopping between cases lets the next one start from the beginning.
    ASSERT_EQ(f_->stop(id), 0);
  }

  // setTime while started: on from there, no event.
  ASSERT_EQ(f_->start(id, 1), 0);
  vsCeMm_advance(10);
  // A jump 400 ms into the 500 ms note, read back unchanged by getTime.
  ASSERT_EQ(f_->setTime(id, 0, 400000), 0);
  int32_t high = -1, low = -1;
  ASSERT_EQ(f_->getTime(id, &high, &low), 0);
  EXPECT_EQ(low, 400000);
  vsCeMm_advance(50);
  EXPECT_TRUE(events().empty());
  EXPECT_EQ(f_->getState(id), kMediaStateStarted);
  // The remaining 100 ms plus the tick lag ends the note at 502,000 µs.
  vsCeMm_advance(500);
  EXPECT_EQ(eventLines(), std::vector<std::string>{"3:502000"}) << "the rest of the note";

  // Rate 200000 and tempo 240000 each halve the countdown: 125 + 1 ticks.
  const auto* speed = optional<MediaSpeedController>(kMediaOptionalSpeed);
  const auto* tempo = optional<MediaTempoController>(kMediaOptionalTempo);
  // Tempo is reported as beats per minute times 1,000.
  EXPECT_EQ(tempo->get(id), 120000);
  EXPECT_EQ(speed->setRate(id, 200000), 0);
  ASSERT_EQ(f_->start(id, 1), 0);
  vsCeMm_advance(600);
  // A halved countdown of 250 ticks gives 125, sounding 126 ticks of 2 ms, or 252,000 µs.
  EXPECT_EQ(eventLines(), std::vector<std::string>{"3:252000"}) << "rate";
  // The rate goes back to 100,000 first, so only the tempo halves the next run.
  EXPECT_EQ(speed->setRate(id, 100000), 0);
  EXPECT_EQ(tempo->set(id, 240000), 0);
  ASSERT_EQ(f_->start(id, 1), 0);
  vsCeMm_advance(600);
  EXPECT_EQ(eventLines(), std::vector<std::string>{"3:252000"}) << "tempo";
  EXPECT_EQ(tempo->set(id, 0), -1);
  EXPECT_EQ(speed->setRate(id, -5), -1);
  // The refused tempo of 0 left the earlier 240,000 in place.
  EXPECT_EQ(tempo->get(id), 240000);
}

TEST_F(TonePlayerTest, PitchBendsAndVolumeAndPanWaitForAChannel) {
  const int32_t id = f_->create();
  EXPECT_EQ(f_->volumeController->setVolume(id, 50), 0);
  EXPECT_EQ(linking()->setPan(id, 20), 0);
  // Volume and pan are stored without opening a device, and reach it only at load.
  EXPECT_TRUE(lines("devices.log").empty()) << "nothing without a channel";
  ASSERT_EQ(f_->set(id, kOneNote, sizeof kOneNote, 0), 0);
  const auto* pitch = optional<MediaPitchController>(kMediaOptionalPitch);
  struct Case {
    int32_t pitch;
    // Pitch 1,000 is one semitone of a twelve-semitone range: 8,192 + 8,192 / 12 = 8,874 = 0x45 <<
    // 7 | 0x2A; ±12,000 hits the ends 0 and 0x3FFF, and -24,000 is clamped to 0.
    uint32_t bend;  // 0xE0 | low 7 bits << 8 | high 7 bits << 16
  } cases[] = {{0, 0x4000E0}, {1000, 0x452AE0}, {-12000, 0x0000E0}, {12000, 0x7F7FE0}, {-24000, 0x0000E0}};
  ASSERT_EQ(f_->load(id), 0);
  for (const Case& c : cases) {
    ASSERT_EQ(pitch->set(id, c.pitch), 0);
    ASSERT_EQ(f_->start(id, 1), 0);
    // Four milliseconds let the start emit its bend; the stop readies the next case.
    vsCeMm_advance(4);
    ASSERT_EQ(f_->stop(id), 0);
    const auto messages = lMessages(lines("midi-0.log"));
    std::vector<uint32_t> bends;
    for (const auto& m : messages)
      if ((m.second & 0xF0) == 0xE0) bends.push_back(m.second);
    ASSERT_FALSE(bends.empty());
    EXPECT_EQ(bends.back(), c.bend) << "pitch " << c.pitch;
  }
  const auto messages = lMessages(lines("midi-0.log"));
  std::vector<uint32_t> atLoad;
  // The first eight messages come from the load: controllers 101 and 100 at 0 select the bend
  // range, data entry sets 12 semitones with fine 0, 127 and 127 deselect it, then controller 7 at
  // 0x32 (50) and controller 10 at 0x14 (20) carry the stored volume and pan.
  for (size_t i = 0; i < 8; ++i) atLoad.push_back(messages[i].second);
  EXPECT_EQ(atLoad, (std::vector<uint32_t>{0x0065B0, 0x0064B0, 0x0C06B0, 0x0026B0, 0x7F65B0, 0x7F64B0,
                                           0x3207B0, 0x140AB0}))
      << "the bend range, then the stored volume and pan";
}

// The power of a frequency in the left channel over a window (Goertzel).
double lPower(const std::vector<int16_t>& s, size_t from, size_t n, double hz) {
  // Goertzel coefficient for hz at the 44,100 Hz sample rate; the loop below also stops at the end
  // of s.
  const double c = 2.0 * std::cos(2.0 * M_PI * hz / 44100.0);
  double s1 = 0, s2 = 0;
  for (size_t i = from; i < from + n && i < s.size(); ++i) {
    const double s0 = s[i] + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  // Squared magnitude of the hz component over the window.
  return s1 * s1 + s2 * s2 - c * s1 * s2;
}

TEST_F(TonePlayerTest, APitchOfOneSemitoneSoundsNoteSixtyAsCSharp) {
  const int32_t id = loaded(kOneNote);
  ASSERT_EQ(optional<MediaPitchController>(kMediaOptionalPitch)->set(id, 1000), 0);
  ASSERT_EQ(f_->start(id, 1), 0);
  vsCeMm_advance(600);
  ASSERT_EQ(f_->unload(id), 0);
  const std::vector<int16_t> left = vsTestLeft(wav("midi-0.wav"));
  double best = 0, bestHz = 0;
  // Scans 250 to 300 Hz in 0.2 Hz steps for the strongest frequency; the C sharp above middle C is
  // 277.18 Hz, and 2.77 Hz is 1 % of it.
  for (double hz = 250.0; hz <= 300.0; hz += 0.2) {
    // At 44,100 samples a second, 4,410 and 8,820 samples skip 0.1 s and measure 0.2 s.
    const double p = lPower(left, 4410, 8820, hz);  // 0.1 to 0.3 s
    if (p > best) best = p, bestHz = hz;
  }
  EXPECT_NEAR(bestHz, 277.18, 2.77) << "within 1 %";
}

TEST_F(TonePlayerTest, LinkedPlayersFollowTheirMaster) {
  const int32_t a = loaded(kOneNote);
  const int32_t b = loaded(kOneNote);
  const int32_t c = loaded(kOneNote);
  const MediaLinkController* link = linking();
  EXPECT_EQ(link->maximum(), 4);
  EXPECT_EQ(link->link(a, a), -1);
  // Linking to itself or to an id with no player is refused.
  EXPECT_EQ(link->link(a, 999), -1);
  ASSERT_EQ(link->link(a, b), 0);
  EXPECT_EQ(link->link(a, b), 0) << "again";
  // A player that already has a master cannot become one.
  EXPECT_EQ(link->link(c, a), -1) << "a is linked itself";
  EXPECT_EQ(link->master(a), b);
  EXPECT_EQ(link->master(b), -1);
  // Only the master b drives the group: starting b also starts a, and pause and stop below carry
  // over to a the same way.
  EXPECT_EQ(f_->start(a, 1), -1) << "a linked player drives no group";
  ASSERT_EQ(f_->start(b, 1), 0);
  EXPECT_EQ(f_->getState(a), kMediaStateStarted);
  vsCeMm_advance(10);
  // Once the master has played, no new player may join its group.
  EXPECT_EQ(link->link(c, b), -1) << "b has played";
  ASSERT_EQ(f_->pause(b), 0);
  EXPECT_EQ(f_->getState(a), kMediaStatePaused);
  ASSERT_EQ(f_->stop(b), 0);
  EXPECT_EQ(f_->getState(a), kMediaStatePrefetched);
  EXPECT_EQ(link->unlink(a), 0);
  EXPECT_EQ(link->master(a), -1);
}

}  // namespace

}  // namespace tone_player_test
