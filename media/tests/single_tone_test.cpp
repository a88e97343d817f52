// Single tones on the playback thread and the shared MIDI output, on the
// manual clock (5 ms steps, the thread caught up after each): when each
// message reaches the device, due order, destroy, stop-all, and the device
// shared with tone players.
#include <gtest/gtest.h>

#include <sstream>

#include "media/midi_comm.h"
#include "media/tests/player_fixture.h"
#include "media/tone_player.h"

namespace single_tone_test {

namespace {

// The channel messages of a midi-N.log as "frame message" lines.
std::vector<std::string> lMessages(const std::vector<std::string>& log) {
  std::vector<std::string> out;
  for (const std::string& line : log)
    if (line.find("tempo") == std::string::npos) out.push_back(line);
  return out;
}

using SingleToneTest = PlayerTest;

TEST_F(SingleToneTest, ANoteOffFallsOnTheFirstTimerTickAtOrAfterItsDuration) {
  vsCeMm_advance(2);  // the thread's 5 ms timer starts here: ticks at 7, 12, ...
  ASSERT_EQ(mediaBase_playNote(60, 300, 90), 0);
  midiPlaybackWaitIdle();
  vsCeMm_advance(13);
  midiPlaybackWaitIdle();
  ASSERT_EQ(mediaBase_playNote(62, 300, 100), 0);
  midiPlaybackWaitIdle();
  play(400, 1);  // each tick's sends made before the clock moves on
  auto frame = [](int ms) { return std::to_string(ms * 441 / 10); };
  // Due at 302 ms (a tick) and at 315 ms (sent by the tick of 317 ms).
  EXPECT_EQ(lMessages(lines("midi-0.log")),
            (std::vector<std::string>{"88 005a07b0", "88 000000c0", "88 007f3c90", frame(15) + " 006407b0",
                                      frame(15) + " 000000c0", frame(15) + " 007f3e90",
                                      frame(302) + " 00003c80", frame(317) + " 00003e80"}));
}

TEST_F(SingleToneTest, EventsGoInDueOrderAndDestroyDropsThosePending) {
  ASSERT_EQ(mediaBase_playNote(60, 500, 100), 0);
  ASSERT_EQ(mediaBase_playNote(62, 100, 100), 0);
  ASSERT_EQ(mediaBase_playNote(64, 900, 100), 0);
  midiPlaybackWaitIdle();
  play(600);
  std::vector<std::string> offs;
  for (const std::string& line : lMessages(lines("midi-0.log")))
    if (line.size() > 4 && line.substr(line.size() - 2) == "80") offs.push_back(line);
  EXPECT_EQ(offs, (std::vector<std::string>{"4410 00003e80", "22050 00003c80"}));
  midiPlaybackDestroy();
  EXPECT_EQ(lines("devices.log").back(), "0 close") << "the thread closed the output";
  vsCeMm_advance(500);
  for (const std::string& line : lines("midi-0.log"))
    EXPECT_EQ(line.find("00004080"), std::string::npos) << "the pending note off was not sent";
}

TEST_F(SingleToneTest, StopAllSendsEveryNoteOffOnChannelZeroAndTheVmStopEndsTheThread) {
  tonePlayerStopAllNotes();
  EXPECT_TRUE(lines("devices.log").empty()) << "without a thread nothing is sent";
  ASSERT_EQ(mediaBase_playNote(60, 50, 100), 0);
  midiPlaybackWaitIdle();
  vsCeMm_advance(10);
  const size_t before = lMessages(lines("midi-0.log")).size();
  JkMediaToneStopAllNotes();
  midiPlaybackWaitIdle();
  vsCeMm_advance(10);
  const std::vector<std::string> after = lMessages(lines("midi-0.log"));
  ASSERT_EQ(after.size(), before + 128);
  for (int n = 0; n < 128; ++n) {
    char expected[16];
    std::snprintf(expected, sizeof expected, " %08x", n << 8 | 0x80);
    EXPECT_NE(after[before + static_cast<size_t>(n)].find(expected), std::string::npos) << "note " << n;
  }
  vsVmHooks_call(VsVmHookKind::Stopped);
  EXPECT_EQ(lines("devices.log").back(), "0 close");
  EXPECT_EQ(midiCommSendShort(0x90, 60, 100), MMSYSERR_INVALHANDLE);
}

TEST_F(SingleToneTest, TonesAndTonePlayersShareOneDevice) {
  const MediaPlayerFuncs* f = tonePlayer_getHandler();
  ASSERT_EQ(mediaBase_playNote(60, 20, 100), 0);  // before
  play(30);
  const uint8_t sequence[] = {0xFE, 1, 60, 8};
  const int32_t id = f->create();
  ASSERT_EQ(f->set(id, sequence, sizeof sequence, 0), 0);
  ASSERT_EQ(f->load(id), 0);
  ASSERT_EQ(mediaBase_playNote(62, 20, 100), 0);  // during
  play(30);
  ASSERT_EQ(f->unload(id), 0);
  ASSERT_EQ(mediaBase_playNote(64, 20, 100), 0);  // after
  play(30);
  const std::vector<std::string> log = lines("devices.log");
  EXPECT_EQ(
      std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.find("open") != l.npos; }),
      1);
  std::string notes;
  for (const std::string& line : lMessages(lines("midi-0.log")))
    if (line.substr(line.size() - 2) == "90") notes += line.substr(line.size() - 4, 2) + " ";
  EXPECT_EQ(notes, "3c 3e 40 ");
}

}  // namespace

}  // namespace single_tone_test
