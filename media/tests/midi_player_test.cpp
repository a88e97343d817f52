// The MIDI file player on the manual clock: where the device applies each
// message (captured midi-N.log), tempo changes, loops, the events of end,
// stop and unload, ids, volume, checks and hostile files.
#include "media/midi_player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "media/tests/player_fixture.h"

namespace midi_player_test {

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the low n bytes of v, most significant first. For example, v = 6 with n = 4 gives 00 00
// 00 06; any bits above 8*n are dropped.
void lPutBe(Bytes* b, uint32_t v, int n) {
  for (int i = n - 1; i >= 0; --i) b->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A Standard MIDI File of the given tracks (their event bytes, without
// end of track, which is added).
Bytes lSmf(int format, int claimedTracks, int division, const std::vector<Bytes>& tracks) {
  // Header chunk: MThd, length 6, then format, track count and division as big-endian 16-bit
  // words. The track count is written as given rather than taken from tracks.size(), so a test can
  // claim more tracks than it supplies.
  Bytes b = {'M', 'T', 'h', 'd'};
  lPutBe(&b, 6, 4);
  lPutBe(&b, static_cast<uint32_t>(format), 2);
  lPutBe(&b, static_cast<uint32_t>(claimedTracks), 2);
  lPutBe(&b, static_cast<uint32_t>(division), 2);
  for (const Bytes& t : tracks) {
    for (char c : std::string("MTrk")) b.push_back(static_cast<uint8_t>(c));
    // The length counts the four end-of-track bytes (00 FF 2F 00) appended after the events, hence
    // the +4.
    lPutBe(&b, static_cast<uint32_t>(t.size() + 4), 4);
    b.insert(b.end(), t.begin(), t.end());
    for (uint8_t c : {0x00, 0xFF, 0x2F, 0x00}) b.push_back(c);
  }
  return b;
}

// Four notes: 60 on at 0 and off at quarter 1 (tempo 500,000 µs), the tempo
// then 250,000, 64 on at quarter 2 and off at quarter 3: 0, 0.5, 0.75, 1 s.
const Bytes kTempoTrack = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,  // 500,000
                           0x00, 0x90, 60,   100,                     //
                           0x60, 0x80, 60,   0,                       // 96 ticks
                           0x00, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90,  // 250,000
                           0x60, 0x90, 64,   100,                     //
                           0x60, 0x80, 64,   0};

// The channel messages of a midi-N.log: (frame, message).
std::vector<std::pair<uint64_t, uint32_t>> lMessages(const std::vector<std::string>& log) {
  // Each line is read as a frame number and then one word. Lines whose word is "tempo" are
  // skipped, and every other word is parsed as hex. A line with an empty or non-hex word makes
  // std::stoul throw.
  std::vector<std::pair<uint64_t, uint32_t>> out;
  for (const std::string& line : log) {
    std::istringstream in(line);
    uint64_t frame = 0;
    std::string word;
    in >> frame >> word;
    // The message is packed with the status in the low byte, so "643c90" becomes 0x643C90: status
    // 90, key 3C, velocity 64.
    if (word != "tempo") out.emplace_back(frame, static_cast<uint32_t>(std::stoul(word, nullptr, 16)));
  }
  return out;
}

// Runs every test against the MIDI player's function table, on top of the PlayerTest environment.
class MidiPlayerTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    f_ = midiPlayer_getHandler();
  }
  // Creates a player, hands it the whole buffer and loads it. These are EXPECTs rather than
  // ASSERTs, so a failing step is reported and the id is still returned.
  int32_t loaded(const Bytes& bytes) {
    const int32_t id = f_->create();
    EXPECT_GT(id, 0);
    EXPECT_EQ(f_->set(id, bytes.data(), static_cast<int32_t>(bytes.size()), 0), 0);
    EXPECT_EQ(f_->load(id), 0);
    return id;
  }
  const MediaPlayerFuncs* f_ = nullptr;
};

// The duration comes back as two 32-bit halves of microseconds. The trace: 96 ticks at 500,000 µs
// a quarter is 0.5 s, then 96 + 96 ticks at 250,000 µs give 0.75 s and 1 s, so the total is
// 1,000,000 µs.
TEST_F(MidiPlayerTest, TempoChangesPlaceEveryMessageAndTheEndIsReportedOnce) {
  const Bytes file = lSmf(1, 1, 96, {kTempoTrack});
  const int32_t id = loaded(file);
  int32_t high = -1, low = -1;
  ASSERT_EQ(f_->getDuration(id, &high, &low), 0);
  EXPECT_EQ(high, 0);
  EXPECT_EQ(low, 1000000);
  ASSERT_EQ(f_->start(id, 1), 0);
  // At 600 ms the last note off, due at 1 s, has not been sent, so no event has been posted yet
  // and the play time reads 600,000 µs.
  vsCeMm_advance(600);
  EXPECT_TRUE(events().empty());
  ASSERT_EQ(f_->getTime(id, &high, &low), 0);
  EXPECT_EQ(low, 600000);
  vsCeMm_advance(600);
  // By 1200 ms the file has ended, and exactly one "3:0" event has been posted.
  EXPECT_EQ(eventLines(), std::vector<std::string>{"3:0"});
  EXPECT_EQ(f_->getState(id), kMediaStatePrefetched);
  const auto messages = lMessages(lines("midi-0.log"));
  // Times are in seconds and are compared as frames at 44,100 per second, within one frame. The
  // last message, due at 1 s, must sit near frame 44,100.
  const std::vector<std::pair<double, uint32_t>> expected = {
      {0.0, 0x643C90}, {0.5, 0x3C80}, {0.75, 0x644090}, {1.0, 0x4080}};
  ASSERT_EQ(messages.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(static_cast<double>(messages[i].first), expected[i].first * 44100, 1.0) << "message " << i;
    EXPECT_EQ(messages[i].second, expected[i].second) << "message " << i;
  }
}

// 0x30 is 48 ticks, half a quarter at 96 per quarter, which is 250 ms at 500,000 µs a quarter.
TEST_F(MidiPlayerTest, LoopsPlayEveryPassWithOneEndAndStopOrUnloadPostNothing) {
  const Bytes file = lSmf(0, 1, 96, {{0x00, 0x90, 60, 100, 0x30, 0x80, 60, 0}});  // 250 ms
  const int32_t id = loaded(file);
  // Three passes take 750 ms, so 1000 ms covers all of them. At two messages a pass, that is six
  // messages but still only one end event.
  ASSERT_EQ(f_->start(id, 3), 0);
  vsCeMm_advance(1000);
  EXPECT_EQ(eventLines(), std::vector<std::string>{"3:0"}) << "one end of media for all loops";
  EXPECT_EQ(lMessages(lines("midi-0.log")).size(), 6u) << "three passes";

  // A loop count of -1 never ends: after 2000 ms the player is still started.
  ASSERT_EQ(f_->start(id, -1), 0);
  vsCeMm_advance(2000);
  EXPECT_EQ(f_->getState(id), kMediaStateStarted) << "-1 loops without end";
  EXPECT_EQ(f_->pause(id), 0);
  EXPECT_EQ(f_->getState(id), kMediaStatePaused);
  // Restarting after a pause and then stopping leaves the player prefetched.
  EXPECT_EQ(f_->restart(id), 0);
  EXPECT_EQ(f_->stop(id), 0);
  EXPECT_EQ(f_->getState(id), kMediaStatePrefetched);
  ASSERT_EQ(f_->start(id, 1), 0);
  vsCeMm_advance(100);
  // Unloading in the middle of playback drops the player to realized. The 500 ms that follow must
  // post nothing, and closing device 0 is the last line in the device log.
  EXPECT_EQ(f_->unload(id), 0);
  EXPECT_EQ(f_->getState(id), kMediaStateRealized);
  vsCeMm_advance(500);
  EXPECT_TRUE(events().empty()) << "stop and unload are no end of media";
  EXPECT_EQ(lines("devices.log").back(), "0 close");
}

// a is loaded first and its messages go to midi-0.log; b's would go to midi-1.log even though b
// plays first.
TEST_F(MidiPlayerTest, FilesWithoutChannelEventsAndFormatZeroTrackCounts) {
  // Format 0 claiming three tracks is read as one; the meta-only file loads
  // with an empty buffer and ends at once.
  const Bytes format0 = lSmf(0, 3, 96, {{0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0}});
  // The only events are a text meta event (FF 03, two bytes) and a two-byte system exclusive
  // event, with no channel event at all.
  const Bytes metaOnly = lSmf(1, 1, 96, {{0x00, 0xFF, 0x03, 0x02, 'h', 'i', 0x00, 0xF0, 0x02, 0x7E, 0xF7}});
  const int32_t a = loaded(format0);
  const int32_t b = loaded(metaOnly);
  ASSERT_EQ(f_->start(b, 1), 0);
  vsCeMm_advance(10);
  // The file with no channel events ends within the first 10 ms.
  EXPECT_EQ(eventLines(), std::vector<std::string>{"3:0"});
  EXPECT_TRUE(lines("midi-1.log").empty()) << "meta and system exclusive never reach the device";
  ASSERT_EQ(f_->start(a, 1), 0);
  vsCeMm_advance(1000);
  // 96 ticks is 500 ms, so 1000 ms yields the note on, the note off and a single end event.
  EXPECT_EQ(lMessages(lines("midi-0.log")).size(), 2u);
  EXPECT_EQ(eventLines(), std::vector<std::string>{"3:0"});
}

TEST_F(MidiPlayerTest, HostileFilesAreRefusedAtSetAndOpenNothing) {
  Bytes cutTrack = lSmf(1, 1, 96, {{0x00, 0x90, 60, 100}});
  // Dropping the last three bytes leaves the end-of-track event incomplete and the buffer shorter
  // than the declared track length.
  cutTrack.erase(cutTrack.end() - 3, cutTrack.end());
  Bytes hugeTrack = lSmf(1, 1, 96, {{0x00, 0x90, 60, 100}});
  // Offset 18 is the most significant byte of the first track's length (14 header bytes plus
  // "MTrk"), so the length now points far past the buffer.
  hugeTrack[18] = 0x7F;  // track length
  struct Case {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"track cut", cutTrack},
      {"track length past the end", hugeTrack},
      {"division 0", lSmf(1, 1, 0, {{0x00, 0x90, 60, 100}})},
      {"system exclusive cut", lSmf(1, 1, 96, {{0x00, 0xF0, 0x7F, 0x01}})},
      {"meta length past the track", lSmf(1, 1, 96, {{0x00, 0xFF, 0x01, 0x8F, 0xFF, 0xFF, 0x7F}})},
      {"running status after meta",
       lSmf(1, 1, 96, {{0x00, 0x90, 60, 100, 0x00, 0xFF, 0x01, 0x00, 0x00, 60, 0}})},
      {"format 2", lSmf(2, 1, 96, {{0x00, 0x90, 60, 100}})},
      {"not a MIDI file", {'R', 'I', 'F', 'F', 0, 0, 0, 0}},
  };
  // For every hostile file: set fails, the state stays empty, load fails, openForCheck returns 0
  // rather than a check id, and destroy still succeeds.
  for (const Case& c : cases) {
    const int32_t id = f_->create();
    EXPECT_EQ(f_->set(id, c.bytes.data(), static_cast<int32_t>(c.bytes.size()), 0), -1) << c.name;
    EXPECT_EQ(f_->getState(id), kMediaStateEmpty) << c.name;
    EXPECT_EQ(f_->load(id), -1) << c.name;
    EXPECT_EQ(f_->openForCheck(c.bytes.data(), static_cast<int32_t>(c.bytes.size())), 0) << c.name;
    EXPECT_EQ(f_->destroy(id), 0) << c.name;
  }
  const Bytes good = lSmf(1, 1, 96, {{0x00, 0x90, 60, 100}});
  const int32_t id = f_->create();
  // A negative length is refused, and so is a length of 10, which is shorter than the 14-byte
  // header.
  EXPECT_EQ(f_->set(id, good.data(), -1, 0), -1) << "a negative length";
  EXPECT_EQ(f_->set(id, good.data(), 10, 0), -1) << "a length inside the header";
  EXPECT_EQ(f_->destroy(id), 0);
  // None of the refusals opened a device or posted an event.
  EXPECT_TRUE(lines("devices.log").empty());
  EXPECT_TRUE(events().empty());
}

TEST_F(MidiPlayerTest, IdsWrapVolumeAndChecks) {
  int32_t id = f_->create();
  ASSERT_GT(id, 0);
  // Destroying each id before the next create keeps at most one player alive while the ids climb
  // to 0xFFFF. The loop only ends if ids keep increasing.
  while (id != 0xFFFF) {
    ASSERT_EQ(f_->destroy(id), 0);
    id = f_->create();
  }
  const int32_t last = id;
  // With 65535 still alive, the next id wraps to 1, not 0.
  EXPECT_EQ(f_->create(), 1) << "after 65535 comes 1";
  f_->destroy(last);
  f_->destroy(1);

  const Bytes file = lSmf(0, 1, 96, {{0x00, 0x90, 60, 100, 0x30, 0x80, 60, 0}});
  // Check ids lie above kMediaCheckIdBase, and a check player reports the same 250,000 µs
  // duration. After checkClose the same id fails check with -1.
  const int32_t check = f_->openForCheck(file.data(), static_cast<int32_t>(file.size()));
  ASSERT_GT(check, kMediaCheckIdBase);
  EXPECT_EQ(f_->check(check, nullptr), 0);
  int32_t high = 0, low = 0;
  EXPECT_EQ(f_->getDuration(check, &high, &low), 0);
  EXPECT_EQ(low, 250000);
  EXPECT_EQ(f_->checkClose(check), 0);
  EXPECT_EQ(f_->check(check, nullptr), -1);

  const int32_t p = f_->create();
  // A volume set before loading is accepted. After loading, 128 is refused and the stored 64 is
  // kept.
  EXPECT_EQ(f_->volumeController->setVolume(p, 64), 0) << "stored before load";
  ASSERT_EQ(f_->set(p, file.data(), static_cast<int32_t>(file.size()), 0), 0);
  ASSERT_EQ(f_->load(p), 0);
  EXPECT_EQ(f_->volumeController->setVolume(p, 128), -1);
  EXPECT_EQ(f_->volumeController->getVolume(p), 64);
  const std::vector<std::string> log = lines("devices.log");
  // The device log must contain this exact volume line for device 0.
  EXPECT_NE(std::find(log.begin(), log.end(), "0 volume 0x80008000"), log.end());
  // Seeking this player is refused. getIncludedContents answers 1 for the live id and 0 for p + 1,
  // which was never created.
  EXPECT_EQ(f_->setTime(p, 0, 0), -1);
  EXPECT_EQ(f_->getIncludedContents(p), 1);
  EXPECT_EQ(f_->getIncludedContents(p + 1), 0);

  // Suspend releases the device; resume starts the file again.
  ASSERT_EQ(f_->start(p, 1), 0);
  vsCeMm_advance(100);
  // Suspending closes device 0 while the state still reads started.
  ASSERT_EQ(f_->suspend(p), 0);
  EXPECT_EQ(f_->getState(p), kMediaStateStarted);
  EXPECT_EQ(lines("devices.log").back(), "0 close");
  // After resume the file plays from the beginning on a new device: 300 ms covers its 250 ms,
  // giving one end event and two messages in midi-1.log.
  ASSERT_EQ(f_->resume(p), 0);
  vsCeMm_advance(300);
  EXPECT_EQ(eventLines(), std::vector<std::string>{"3:0"});
  EXPECT_EQ(lMessages(lines("midi-1.log")).size(), 2u);
}

// The fixed-seed corpus of short files with mido's playback times: every
// channel message reaches the device within one frame of its tempo-mapped
// time.
TEST_F(MidiPlayerTest, CorpusMessagesFallOnMidosTempoMappedTimes) {
  namespace fs = std::filesystem;
  // Gathers every .mid file under VS_MEDIA_CORPUS_DIR/smfplay in sorted order. A missing directory
  // leaves the list empty, and the size assertion then fails.
  std::vector<fs::path> files;
  const fs::path dir = fs::path(VS_MEDIA_CORPUS_DIR) / "smfplay";
  if (fs::exists(dir))
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().extension() == ".mid") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 10u) << "corpus in " << VS_MEDIA_CORPUS_DIR;
  // Each file in turn writes the next midi-N.log, so this counter follows the sorted file order.
  int device = 0;
  for (const fs::path& path : files) {
    std::ifstream in(path, std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const int32_t id = loaded(bytes);
    // The frame is taken before start, so message frames are compared relative to the moment
    // playback began.
    const uint64_t startFrame = vsCeMm_frameAt(vsCeMm_nowUs());
    ASSERT_EQ(f_->start(id, 1), 0) << path;
    // 2500 ms per file must reach the single end event, so every corpus file has to be shorter
    // than that.
    vsCeMm_advance(2500);
    EXPECT_EQ(eventLines(), std::vector<std::string>{"3:0"}) << path;
    const auto messages = lMessages(lines("midi-" + std::to_string(device++) + ".log"));
    // The sibling .seconds file holds one line per expected message: seconds, then the message in
    // hex. The counts are checked in both directions.
    std::ifstream expected(fs::path(path).replace_extension(".seconds"));
    size_t i = 0;
    for (std::string line; std::getline(expected, line); ++i) {
      std::istringstream fields(line);
      double seconds = 0;
      uint32_t message = 0;
      fields >> seconds >> std::hex >> message;
      ASSERT_LT(i, messages.size()) << path << ": fewer messages than mido's";
      EXPECT_NEAR(static_cast<double>(messages[i].first - startFrame), seconds * 44100, 1.0)
          << path << " message " << i;
      EXPECT_EQ(messages[i].second, message) << path << " message " << i;
    }
    EXPECT_EQ(messages.size(), i) << path << ": more messages than mido's";
    EXPECT_EQ(f_->destroy(id), 0);
  }
}

}  // namespace

}  // namespace midi_player_test
