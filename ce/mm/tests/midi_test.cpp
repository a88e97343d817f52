// The MIDI wave format on the manual clock: the format checks, message
// frames from ticks and tempo, loops, the position, the synthesiser's note
// (its pitch and its release) and a synthesiser handed on unused.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "ce/mm/mixer.h"
#include "ce/mm/tests/mm_fixture.h"
#include "ce/mm/waveout.h"

namespace midi_test {

namespace {

constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

WAVEFORMAT_MIDI lFormat(DWORD tempo, DWORD ticks) {
  WAVEFORMAT_MIDI f{};
  f.wfx = {WAVE_FORMAT_MIDI, 1, 32, 32, 8, 16, kWaveFormatMidiExtra};
  f.USecPerQuarterNote = tempo;
  f.TicksPerQuarterNote = ticks;
  return f;
}

struct Records {
  std::vector<WAVEFORMAT_MIDI_MESSAGE> records;
  WAVEHDR header{};
  explicit Records(std::vector<WAVEFORMAT_MIDI_MESSAGE> r) : records(std::move(r)) {
    header.lpData = reinterpret_cast<char*>(records.data());
    header.dwBufferLength = static_cast<DWORD>(records.size() * sizeof(WAVEFORMAT_MIDI_MESSAGE));
  }
};

std::vector<WAVEHDR*> gDone;
std::mutex gDoneLock;
void lOnDone(HWAVEOUT, UINT message, DWORD_PTR, DWORD_PTR header, DWORD_PTR) {
  std::lock_guard<std::mutex> lock(gDoneLock);
  if (message == WOM_DONE) gDone.push_back(reinterpret_cast<WAVEHDR*>(header));
}

class MidiTest : public MmCaptureTest {
 protected:
  void SetUp() override {
    MmCaptureTest::SetUp();
    VsCeMmConfig config = vsCeMm_config();
    config.soundFont = kSoundFont;
    vsCeMm_configure(config);
    gDone.clear();
  }
  HWAVEOUT open(const WAVEFORMAT_MIDI& format) {
    HWAVEOUT device = nullptr;
    EXPECT_EQ(waveOutOpen(&device, WAVE_MAPPER, &format.wfx, reinterpret_cast<DWORD_PTR>(lOnDone), 0,
                          CALLBACK_FUNCTION),
              MMSYSERR_NOERROR);
    return device;
  }
  static void write(HWAVEOUT device, Records* r) {
    ASSERT_EQ(waveOutPrepareHeader(device, &r->header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(device, &r->header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  }
  std::vector<std::string> log(int n) const {
    std::ifstream in(file("midi-" + std::to_string(n) + ".log"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

TEST_F(MidiTest, FormatChecks) {
  struct Case {
    const char* name;
    WAVEFORMAT_MIDI format;
    MMRESULT expected;
  } cases[] = {
      {"good", lFormat(500000, 96), MMSYSERR_NOERROR},
      {"extra size 9",
       [] {
         auto f = lFormat(500000, 96);
         f.wfx.cbSize = 9;
         return f;
       }(),
       WAVERR_BADFORMAT},
      {"no resolution", lFormat(500000, 0), WAVERR_BADFORMAT},
  };
  for (const Case& c : cases) {
    HWAVEOUT device = nullptr;
    EXPECT_EQ(waveOutOpen(&device, 0, &c.format.wfx, 0, 0, WAVE_FORMAT_QUERY), c.expected) << c.name;
  }
  HWAVEOUT device = open(lFormat(500000, 96));
  EXPECT_EQ(waveOutSetPlaybackRate(device, 0x20000), MMSYSERR_NOTSUPPORTED);
  waveOutClose(device);
  VsCeMmConfig config = vsCeMm_config();
  config.soundFont = "/nonexistent/none.sf2";
  vsCeMm_configure(config);
  const WAVEFORMAT_MIDI good = lFormat(500000, 96);
  EXPECT_EQ(waveOutOpen(&device, 0, &good.wfx, 0, 0, CALLBACK_NULL), MMSYSERR_NODRIVER);
}

TEST_F(MidiTest, MessagesFallAtTheFramesOfTheirTicksAndTempo) {
  HWAVEOUT device = open(lFormat(500000, 480));  // 480 ticks = 0.5 s = 22050 frames
  vsCeMm_advance(10);                            // the device opened at frame 0, the records come at 441
  Records r({{0, 0x643C90},
             {480, 0x003C80},
             {0, MIDI_MESSAGE_UPDATETEMPO | 250000},
             {480, 0x643E90},  // 0.25 s at the new tempo
             {1, 0x40003E90},  // a data byte with the top bit: dropped
             {0x7FFFFFFF, 0x003E80}});
  write(device, &r);
  vsCeMm_advance(1000);
  EXPECT_EQ(log(0), (std::vector<std::string>{"441 00643c90", "22491 00003c80", "22491 tempo 250000",
                                              "33516 00643e90", "33538 40003e90"}));
  MMTIME t{TIME_MS, {}};
  ASSERT_EQ(waveOutGetPosition(device, &t, sizeof t), MMSYSERR_NOERROR);
  EXPECT_EQ(t.u.ms, 1010u);
  EXPECT_TRUE(gDone.empty()) << "the last record lies some 6 days ahead";
  ASSERT_EQ(waveOutReset(device), MMSYSERR_NOERROR);
  EXPECT_EQ(gDone, std::vector<WAVEHDR*>{&r.header});
  ASSERT_EQ(waveOutGetPosition(device, &t, sizeof t), MMSYSERR_NOERROR);
  EXPECT_EQ(t.u.ms, 0u);
  // After the reset a delta-0 record applies at once.
  Records now({{0, 0x643C90}, {0, 0x003C80}});
  write(device, &now);
  vsCeMm_advance(1);
  EXPECT_EQ(log(0).size(), 7u);
  EXPECT_EQ(log(0)[5], "44541 00643c90");
  EXPECT_EQ(gDone.back(), &now.header);
  EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
}

TEST_F(MidiTest, LoopsReplayTheRecordsAndDoneComesAfterTheLastPass) {
  HWAVEOUT device = open(lFormat(1000000, 100));  // 100 ticks a second: a tick is 441 frames
  Records r({{0, 0x643C90}, {1, 0x003C80}});
  r.header.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
  r.header.dwLoops = 3;
  write(device, &r);
  vsCeMm_advance(100);
  EXPECT_EQ(log(0), (std::vector<std::string>{"0 00643c90", "441 00003c80", "441 00643c90", "882 00003c80",
                                              "882 00643c90", "1323 00003c80"}));
  EXPECT_EQ(gDone, std::vector<WAVEHDR*>{&r.header});
  waveOutClose(device);
}

// The power of the left channel at a frequency over a window (Goertzel).
double lPower(const std::vector<int16_t>& s, size_t from, size_t n, double hz) {
  const double w = 2.0 * M_PI * hz / 44100.0;
  const double c = 2.0 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (size_t i = from; i < from + n && i < s.size(); ++i) {
    const double s0 = s[i] + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - c * s1 * s2;
}

TEST_F(MidiTest, MiddleCSoundsAt261HzAndDiesAfterItsRelease) {
  HWAVEOUT device = open(lFormat(500000, 2));  // a tick is 0.25 s
  Records r({{0, 0x7F3C90}, {2, 0x003C80}});   // 0.5 s of note 60
  write(device, &r);
  vsCeMm_advance(2000);
  waveOutClose(device);
  const std::vector<int16_t> left = vsTestLeft(wav("midi-0.wav"));
  ASSERT_EQ(left.size(), 88200u);
  const size_t window = 8820;  // 0.2 s
  double best = 0, bestHz = 0;
  for (double hz = 240.0; hz <= 285.0; hz += 0.2) {
    const double p = lPower(left, 2205, window, hz);
    if (p > best) best = p, bestHz = hz;
  }
  EXPECT_NEAR(bestHz, 261.63, 2.6) << "within 1 %";
  const double after = lPower(left, 22050 + 44100, window, bestHz);
  EXPECT_LT(10 * std::log10(after / best), -40.0) << "1 s after the note off";
}

TEST_F(MidiTest, ASynthesiserHandedOnSoundsAsANewOne) {
  // Device 0 sounds and is closed; device 1 is closed before it rendered a
  // frame, its synthesiser left as new for device 2; device 3 opens after
  // device 2 sounded. All that sound play the same records to the same bytes.
  auto play = [&] {
    HWAVEOUT device = open(lFormat(500000, 2));  // a tick is 0.25 s
    Records r({{0, 0x0530C0}, {0, 0x7F3C90}, {0, 0x6040B0}, {1, 0x003C80}, {0, 0x0000FF}, {0, 0x503E90}});
    write(device, &r);
    vsCeMm_advance(500);
    EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
  };
  play();
  EXPECT_EQ(waveOutClose(open(lFormat(500000, 2))), MMSYSERR_NOERROR);
  play();
  play();
  const CapturedWav first = wav("midi-0.wav");
  ASSERT_TRUE(first.ok);
  ASSERT_EQ(first.data.size(), 22050u * 4);
  EXPECT_NE(vsTestLeft(first), std::vector<int16_t>(22050, 0));
  for (const char* name : {"midi-2.wav", "midi-3.wav"}) EXPECT_EQ(wav(name).data, first.data) << name;
}

}  // namespace

}  // namespace midi_test
