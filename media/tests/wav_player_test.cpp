// The WAV player on the manual clock: what reaches the device (captured
// wave-N.wav), the events, loops, the stop time, setTime, speed, checks,
// ids, suspend and resume, and hostile files.
#include "media/wav_player.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "ce/mm/mmsystem.h"
#include "media/media_controllers.h"
#include "media/tests/player_fixture.h"

namespace wav_player_test {

namespace {

// Little-endian, low byte first; lPut32 writes the low half before the high, so 0x12345678 becomes
// 78 56 34 12.
void lPut16(std::vector<uint8_t>* b, uint32_t v) {
  b->push_back(static_cast<uint8_t>(v));
  b->push_back(static_cast<uint8_t>(v >> 8));
}
void lPut32(std::vector<uint8_t>* b, uint32_t v) {
  lPut16(b, v & 0xFFFF);
  lPut16(b, v >> 16);
}
void lTag(std::vector<uint8_t>* b, const char* tag) {
  // Writes exactly four characters with no terminator.
  for (int i = 0; i < 4; ++i) b->push_back(static_cast<uint8_t>(tag[i]));
}

// The payload: a pattern that shows any shift or repeat.
std::vector<uint8_t> lPayload(size_t n) {
  std::vector<uint8_t> p(n);
  // The i / 251 term breaks the period of 256: p[256] is 1,793 mod 256 = 1, not p[0] = 0, so a
  // block repeated or shifted by 256 bytes shows.
  for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(i * 7 + i / 251);
  return p;
}

// RIFF/WAVE bytes: a LIST chunk whose text holds "data", the format, the
// payload (its size field may claim more), and a trailer of 0xEE bytes.
std::vector<uint8_t> lWav(uint16_t channels, uint32_t rate, uint16_t bits,
                          const std::vector<uint8_t>& payload, uint32_t claimedSize = 0, size_t trailer = 0) {
  std::vector<uint8_t> b;
  lTag(&b, "RIFF");
  // The RIFF size is a placeholder until the length is known at the end.
  lPut32(&b, 0);
  lTag(&b, "WAVE");
  // The LIST chunk sits at offset 12 with its text "data" at offset 20, ahead of the real chunk,
  // so a reader must skip by chunk sizes rather than search for the tag.
  lTag(&b, "LIST");
  lPut32(&b, 8);
  lTag(&b, "data");
  lPut32(&b, 4);
  lTag(&b, "fmt ");
  lPut32(&b, 16);
  // Bytes per frame: 2 channels of 16 bits give 4.
  const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
  lPut16(&b, WAVE_FORMAT_PCM);
  lPut16(&b, channels);
  lPut32(&b, rate);
  // Bytes per second: 22,050 Hz × 4 = 88,200.
  lPut32(&b, rate * align);
  lPut16(&b, align);
  lPut16(&b, bits);
  lTag(&b, "data");
  // A claimedSize of 0 writes the true payload size.
  lPut32(&b, claimedSize != 0 ? claimedSize : static_cast<uint32_t>(payload.size()));
  for (uint8_t v : payload) b.push_back(v);
  // The trailer of 0xEE bytes follows the payload, so a captured 0xEE byte shows reading past the
  // data.
  b.insert(b.end(), trailer, 0xEE);
  // The RIFF size counts all bytes after its first eight.
  const uint32_t riff = static_cast<uint32_t>(b.size() - 8);
  std::memcpy(b.data() + 4, &riff, 4);
  return b;
}

// Captured bytes are the payload from `from` on, at least `atLeast` of them
// (the resampler may have taken one frame ahead).
testing::AssertionResult lStartsAt(const std::vector<uint8_t>& captured, const std::vector<uint8_t>& payload,
                                   size_t from, size_t atLeast) {
  // Fails when fewer than atLeast bytes were captured, or more than remain in the payload from
  // from on.
  if (captured.size() < atLeast || captured.size() > payload.size() - from)
    return testing::AssertionFailure() << captured.size() << " bytes captured";
  for (size_t i = 0; i < captured.size(); ++i)
    if (captured[i] != payload[from + i])
      return testing::AssertionFailure()
             << "byte " << i << " is payload byte " << from + i << "'s "
             << "neighbour: " << int{captured[i]} << " != " << int{payload[from + i]};
  return testing::AssertionSuccess();
}

class WavPlayerTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    f_ = waveCtrl_getHandler();
  }
  // A loaded player of the bytes (kept alive by the test).
  int32_t loaded(const std::vector<uint8_t>& bytes) {
    const int32_t id = f_->create();
    EXPECT_GT(id, 0);
    // Only a pointer reaches set, so the caller must keep bytes alive as long as the player uses
    // them.
    EXPECT_EQ(f_->set(id, bytes.data(), static_cast<int32_t>(bytes.size()), 0), 0);
    EXPECT_EQ(f_->load(id), 0);
    return id;
  }
  const MediaSpeedController* speed() const {
    return static_cast<const MediaSpeedController*>(f_->optionalControllers[kMediaOptionalSpeed]);
  }
  const MediaStopController* stop() const {
    return static_cast<const MediaStopController*>(f_->optionalControllers[kMediaOptionalStop]);
  }
  int32_t time(int32_t id) {
    int32_t high = -1, low = -1;
    EXPECT_EQ(f_->getTime(id, &high, &low), 0);
    // Every time checked here fits the low word, so the high word must be 0.
    EXPECT_EQ(high, 0);
    return low;
  }
  const MediaPlayerFuncs* f_ = nullptr;
};

TEST_F(WavPlayerTest, PlaysEveryFormatToItsEndExactlyOnce) {
  struct Case {
    const char* name;
    uint16_t channels;
    uint32_t rate;
    uint16_t bits;
    size_t bytes;
    uint32_t duration;  // from whole ms of bytes per ms
    uint32_t written;   // whole buffers of 20 ms
    size_t played;      // bytes that reach the device
  } cases[] = {
      {"8-bit mono 8000 Hz, 50 buffers of 160 bytes", 1, 8000, 8, 8000, 1000000, 1000000, 8000},
      {"16-bit stereo 22050 Hz, buffers of 1764 bytes", 2, 22050, 16, 88200, 1002000, 1000000, 88200},
      {"22,050 B/s: the last buffer stops at the data", 1, 22050, 8, 22050, 1002000, 1000000, 22050},
      // 882-byte buffers would end inside a frame, and the last one never
      // be done: buffers hold whole frames (880 bytes), and what lies
      // beyond the last whole millisecond (64 ms of 44 bytes) stays unplayed.
      {"16-bit stereo 11025 Hz, buffers of whole frames", 2, 11025, 16, 2824, 64000, 64000, 2816},
  };
  int device = 0;
  for (const Case& c : cases) {
    const std::vector<uint8_t> payload = lPayload(c.bytes);
    // A 64-byte trailer that must never reach the device.
    const std::vector<uint8_t> bytes = lWav(c.channels, c.rate, c.bits, payload, 0, 64);
    const int32_t id = loaded(bytes);
    int32_t high = -1, low = -1;
    EXPECT_EQ(f_->getDuration(id, &high, &low), 0) << c.name;
    EXPECT_EQ(low, static_cast<int32_t>(c.duration)) << c.name;
    EXPECT_EQ(eventLines(), std::vector<std::string>{"4:" + std::to_string(c.duration)}) << c.name;
    ASSERT_EQ(f_->start(id, 1), 0) << c.name;
    // 1,200 ms outlasts the longest case.
    vsCeMm_advance(1200);
    EXPECT_EQ(eventLines(), std::vector<std::string>{"3:" + std::to_string(c.written)}) << c.name;
    EXPECT_EQ(f_->getState(id), kMediaStatePrefetched) << c.name;
    EXPECT_EQ(time(id), 0) << c.name;
    // Each case opens the next device, captured as wave-N.wav in order.
    const CapturedWav w = wav("wave-" + std::to_string(device++) + ".wav");
    ASSERT_TRUE(w.ok) << c.name;
    EXPECT_EQ(w.channels, c.channels) << c.name;
    EXPECT_EQ(w.rate, c.rate) << c.name;
    EXPECT_TRUE(w.data == std::vector<uint8_t>(payload.begin(), payload.begin() + c.played))
        << c.name << ": captured " << w.data.size() << " of " << c.played;
    EXPECT_EQ(f_->destroy(id), 0);
  }
}

TEST_F(WavPlayerTest, LoopsRestartTheMediaTimeAndPlayTheDataAgain) {
  // 4,000 bytes at 8,000 one-byte frames a second last 500 ms.
  const std::vector<uint8_t> payload = lPayload(4000);  // 500 ms at 8000 Hz
  const std::vector<uint8_t> bytes = lWav(1, 8000, 8, payload);
  const int32_t id = loaded(bytes);
  events();
  // Two passes: the first end posts a loop event and starts the media time again.
  ASSERT_EQ(f_->start(id, 2), 0);
  vsCeMm_advance(500);
  EXPECT_EQ(eventLines(), std::vector<std::string>{"128:500000"});
  EXPECT_LT(time(id), 100000) << "the media time starts again with the pass";
  vsCeMm_advance(600);
  EXPECT_EQ(eventLines(), std::vector<std::string>{"3:500000"});
  std::vector<uint8_t> twice = payload;
  twice.insert(twice.end(), payload.begin(), payload.end());
  // Both passes reached the same device, so the capture holds the payload twice.
  EXPECT_TRUE(wav("wave-0.wav").data == twice);

  // Started at the end: a loop count of 1 ends at once, another rewinds.
  ASSERT_EQ(f_->setTime(id, 0, 600000), 0);
  ASSERT_EQ(f_->start(id, 1), 0);
  EXPECT_EQ(eventLines(), std::vector<std::string>{"3:500000"});
  EXPECT_EQ(f_->getState(id), kMediaStatePrefetched);
  ASSERT_EQ(f_->setTime(id, 0, 600000), 0);
  ASSERT_EQ(f_->start(id, 2), 0);
  EXPECT_EQ(eventLines(), std::vector<std::string>{"128:500000"});
  vsCeMm_advance(600);
  EXPECT_EQ(eventLines(), std::vector<std::string>{"3:500000"}) << "the one pass left";
  // The remaining pass appended a third copy to the same capture.
  twice.insert(twice.end(), payload.begin(), payload.end());
  EXPECT_TRUE(wav("wave-0.wav").data == twice);

  // Endless: still going after five passes, until stopped; stop posts nothing.
  ASSERT_EQ(f_->start(id, -1), 0);
  // 2,600 ms cover five full passes of 500 ms, so five loop events.
  vsCeMm_advance(2600);
  EXPECT_EQ(eventLines().size(), 5u);
  EXPECT_EQ(f_->getState(id), kMediaStateStarted);
  EXPECT_EQ(f_->stop(id), 0);
  // Stop puts the media time back to 0.
  EXPECT_EQ(time(id), 0);
  vsCeMm_advance(600);
  EXPECT_TRUE(events().empty());
}

TEST_F(WavPlayerTest, AStopTimePausesOnceAtTheFirstBufferEndAtOrAfterIt) {
  const std::vector<uint8_t> bytes = lWav(1, 8000, 8, lPayload(8000));
  const int32_t id = loaded(bytes);
  events();
  ASSERT_EQ(stop()->setStopTime(id, 0, 510000), 0);
  int32_t high = 0, low = 0;
  ASSERT_EQ(stop()->getStopTime(id, &high, &low), 0);
  EXPECT_EQ(low, 510000);
  ASSERT_EQ(f_->start(id, 1), 0);
  vsCeMm_advance(1500);
  // Buffers end every 20 ms, so the first end at or after 510 ms is 520 ms.
  EXPECT_EQ(eventLines(), std::vector<std::string>{"2:520000"});
  EXPECT_EQ(f_->getState(id), kMediaStatePaused);
  ASSERT_EQ(stop()->getStopTime(id, &high, &low), 0);
  EXPECT_EQ(high, kMediaNoStopHigh) << "the stop time is reset";
  // Restart plays the rest, to one end of media.
  ASSERT_EQ(f_->restart(id), 0);
  // The remaining 480 ms play out and post the end event once.
  vsCeMm_advance(1500);
  EXPECT_EQ(eventLines(), std::vector<std::string>{"3:1000000"});
  EXPECT_TRUE(wav("wave-0.wav").data == lPayload(8000)) << "paused and restarted without loss";
}

TEST_F(WavPlayerTest, SetTimeStartsFromItsWholeSecondAndSuspendKeepsThePosition) {
  const std::vector<uint8_t> payload = lPayload(24000);  // 3 s
  const std::vector<uint8_t> bytes = lWav(1, 8000, 8, payload);
  const int32_t id = loaded(bytes);
  // Half past two seconds; the read-back keeps the exact time, while the bytes come from the whole
  // second, 2 × 8,000 = byte 16,000.
  ASSERT_EQ(f_->setTime(id, 0, 2500000), 0);
  EXPECT_EQ(time(id), 2500000);
  ASSERT_EQ(f_->start(id, 1), 0);
  vsCeMm_advance(400);
  EXPECT_EQ(time(id), 2500000 + 400000);
  // 400 ms at 8 bytes per ms is at least 3,200 bytes.
  EXPECT_TRUE(lStartsAt(wav("wave-0.wav").data, payload, 16000, 3200));

  // Suspend releases the device; resume reloads and continues from the
  // whole second of the position written.
  f_->stop(id);
  ASSERT_EQ(f_->setTime(id, 0, 1200000), 0);
  ASSERT_EQ(f_->start(id, 1), 0);
  vsCeMm_advance(100);
  events();
  ASSERT_EQ(f_->suspend(id), 0);
  // Suspend closes the device but leaves the state as it was.
  EXPECT_EQ(f_->getState(id), kMediaStateStarted) << "the state reads as before";
  EXPECT_EQ(lines("devices.log").back(), "0 close");
  ASSERT_EQ(f_->resume(id), 0);
  EXPECT_EQ(eventLines(), std::vector<std::string>{"4:3000000"}) << "the reload posts the duration again";
  vsCeMm_advance(2000);
  EXPECT_EQ(eventLines(), std::vector<std::string>{"3:3000000"});
  // The position of 1.2 s plus 100 ms falls in whole second 1, so the resumed device, the second
  // opened, starts at byte 8,000.
  EXPECT_TRUE(lStartsAt(wav("wave-1.wav").data, payload, 8000, 8000));
}

TEST_F(WavPlayerTest, SpeedAndVolumeReachTheDevice) {
  const std::vector<uint8_t> bytes = lWav(1, 8000, 8, lPayload(8000));
  const int32_t id = loaded(bytes);
  EXPECT_EQ(speed()->setRate(id, 150000), 0);
  EXPECT_EQ(speed()->getRate(id), 150000);
  // Rates run from 50,000 to 200,000 inclusive; one step past either end is refused.
  EXPECT_EQ(speed()->setRate(id, 49999), -1);
  EXPECT_EQ(speed()->setRate(id, 200001), -1);
  EXPECT_EQ(speed()->getRate(id), 150000) << "a refused speed keeps the rate";
  int32_t lo = 0, hi = 0;
  EXPECT_EQ(speed()->getRateRange(id, &lo, &hi), 0);
  EXPECT_EQ(lo, 50000);
  EXPECT_EQ(hi, 200000);
  // Id 99 has no player.
  EXPECT_EQ(speed()->getRateRange(99, &lo, &hi), -1);
  EXPECT_EQ(f_->volumeController->setVolume(id, 64), 0);
  EXPECT_EQ(f_->volumeController->setVolume(id, 128), -1);
  EXPECT_EQ(f_->volumeController->getVolume(id), 64);
  const std::vector<std::string> log = lines("devices.log");
  // The device gets volume × 512 in both 16-bit halves: 64 gives 0x8000, and the 100 set at load
  // gives 0xC800.
  EXPECT_NE(std::find(log.begin(), log.end(), "0 volume 0x80008000"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "0 volume 0xc800c800"), log.end()) << "100 at load";
}

TEST_F(WavPlayerTest, ChecksIdsAndRefusals) {
  const std::vector<uint8_t> good = lWav(1, 8000, 8, lPayload(800));
  const int32_t check = f_->openForCheck(good.data(), static_cast<int32_t>(good.size()));
  // Check ids lie above kMediaCheckIdBase, apart from player ids.
  ASSERT_GT(check, kMediaCheckIdBase);
  EXPECT_EQ(f_->check(check, nullptr), 0);
  // rfind with position 0 is a prefix test.
  EXPECT_EQ(lines("devices.log").front().rfind("0 open tag 0x0001 8000 Hz", 0), 0u);
  EXPECT_EQ(lines("devices.log").back(), "0 close") << "a check opens and closes the device";
  EXPECT_EQ(f_->checkClose(check), 0);

  // Smallest free ids.
  const int32_t a = f_->create(), b = f_->create(), c = f_->create();
  EXPECT_EQ(std::vector<int32_t>({a, b, c}), std::vector<int32_t>({1, 2, 3}));
  EXPECT_EQ(f_->destroy(b), 0);
  EXPECT_EQ(f_->destroy(b), -1);
  // Ids reuse the smallest free value, so the destroyed 2 comes back.
  EXPECT_EQ(f_->create(), 2);

  // Files that fail at load leave nothing open.
  std::vector<uint8_t> badFormat = good;
  // Offset 50 is the low byte of the bits-per-sample field: 12 RIFF, 16 LIST and 8 fmt header
  // bytes, plus 14 into the format.
  badFormat[50] = 12;  // 12 bits per sample
  std::vector<uint8_t> noData = good;
  std::memcpy(noData.data() + 20, "dat!", 4);  // in the LIST text
  // Offset 20 is the LIST text and offset 52 the real data chunk's tag; both must change, or the
  // first would still read as data.
  std::memcpy(noData.data() + 52, "dat!", 4);
  // Forty bytes end inside the format body, which spans offsets 36 to 51.
  std::vector<uint8_t> truncated(good.begin(), good.begin() + 40);
  // An empty payload makes the data size field 0.
  const std::vector<uint8_t> empty = lWav(1, 8000, 8, {});
  struct Case {
    const char* name;
    const std::vector<uint8_t>* bytes;
    int32_t load;
  } cases[] = {{"a format no device takes", &badFormat, -1},
               {"no data chunk", &noData, -1},
               {"cut inside the format", &truncated, -1},
               {"data size 0 loads but does not start", &empty, 0}};
  // Counts device opens, to show which loads opened a device.
  auto opens = [this] {
    const std::vector<std::string> log = lines("devices.log");
    return std::count_if(log.begin(), log.end(),
                         [](const std::string& l) { return l.find(" open ") != l.npos; });
  };
  const auto opensBefore = opens();
  for (const Case& k : cases) {
    const int32_t id = f_->create();
    ASSERT_EQ(f_->set(id, k.bytes->data(), static_cast<int32_t>(k.bytes->size()), 0), 0);
    EXPECT_EQ(f_->load(id), k.load) << k.name;
    if (k.load == 0) {
      EXPECT_EQ(f_->start(id, 1), -1) << k.name;
      EXPECT_EQ(f_->getState(id), kMediaStatePrefetched) << k.name << ": the state is unchanged";
    }
    EXPECT_EQ(f_->destroy(id), 0) << k.name;
  }
  const int32_t negative = f_->create();
  ASSERT_EQ(f_->set(negative, good.data(), -1, 0), 0);
  EXPECT_EQ(f_->load(negative), -1) << "a negative length";
  // A negative length yields 0 rather than a check id.
  EXPECT_EQ(f_->openForCheck(good.data(), -1), 0);
  EXPECT_EQ(f_->destroy(negative), 0);
  EXPECT_EQ(opens(), opensBefore + 1) << "only the empty file's device opened";
  // Devices are numbered from 0, so the empty file's device is number opensBefore, and it was the
  // last closed.
  EXPECT_EQ(lines("devices.log").back(), std::to_string(opensBefore) + " close");
  // An unknown id reads as state 0.
  EXPECT_EQ(f_->getState(999), 0);
}

TEST_F(WavPlayerTest, ADataSizeBeyondTheBytesPlaysOnlyThoseThere) {
  const std::vector<uint8_t> payload = lPayload(1600);
  // The size field claims 1,000,000 bytes, but with no trailer the file ends after 1,600.
  const std::vector<uint8_t> bytes = lWav(1, 8000, 8, payload, 1000000);
  const int32_t id = loaded(bytes);
  // 1,600 bytes at 8 per ms give 200,000 µs.
  EXPECT_EQ(eventLines(), std::vector<std::string>{"4:200000"});
  ASSERT_EQ(f_->start(id, 1), 0);
  vsCeMm_advance(400);
  EXPECT_EQ(eventLines(), std::vector<std::string>{"3:200000"});
  EXPECT_TRUE(wav("wave-0.wav").data == payload);
}

// The fixed-seed corpus of files Python's wave module wrote (with their
// frames as wave reads them): each plays to its end, and the device gets
// its frames, all but less than a millisecond's (the player counts its
// position in whole bytes per ms).
TEST_F(WavPlayerTest, CorpusFilesPlayTheFramesTheWaveModuleReads) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  const fs::path dir = fs::path(VS_MEDIA_CORPUS_DIR) / "wav";
  if (fs::exists(dir))
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().extension() == ".wav") files.push_back(entry.path());
  // Sorting fixes the order, so each file's device number and capture name are the same on every
  // run.
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 30u) << "corpus in " << VS_MEDIA_CORPUS_DIR;
  auto read = [](const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  int device = 0;
  for (const fs::path& path : files) {
    const std::vector<uint8_t> bytes = read(path);
    std::vector<uint8_t> frames = read(fs::path(path).replace_extension(".frames"));
    std::ifstream params(fs::path(path).replace_extension(".params"));
    int channels = 0, width = 0, rate = 0;
    // Width is in bytes per sample, so bits are width × 8.
    params >> channels >> width >> rate;
    // Bytes per millisecond, truncated: 44,100 × 2 × 2 / 1,000 = 176.
    const size_t bytesPerMs = static_cast<size_t>(rate * channels * width / 1000);
    const int32_t id = f_->create();
    ASSERT_EQ(f_->set(id, bytes.data(), static_cast<int32_t>(bytes.size()), 0), 0) << path;
    ASSERT_EQ(f_->load(id), 0) << path;
    // The start result is checked only for files long enough to play.
    const int32_t started = f_->start(id, 1);
    if (frames.size() < bytesPerMs) {
      // Less than a millisecond: nothing to play.
      EXPECT_EQ(f_->destroy(id), 0) << path;
      // The load still opened a device, so its capture number is passed over.
      ++device;
      continue;
    }
    ASSERT_EQ(started, 0) << path;
    vsCeMm_advance(1000);
    EXPECT_EQ(f_->getState(id), kMediaStatePrefetched) << path;
    const CapturedWav w = wav("wave-" + std::to_string(device++) + ".wav");
    EXPECT_EQ(w.channels, channels) << path;
    EXPECT_EQ(w.bits, width * 8) << path;
    EXPECT_EQ(w.rate, static_cast<DWORD>(rate)) << path;
    // All but less than a millisecond's bytes: at least frames.size() - bytesPerMs + 1 of them.
    EXPECT_TRUE(lStartsAt(w.data, frames, 0, frames.size() - bytesPerMs + 1))
        << path << " of " << frames.size();
    EXPECT_EQ(f_->destroy(id), 0) << path;
    // Takes this file's events, so none carry into the next.
    events();
  }
}

}  // namespace

}  // namespace wav_player_test
