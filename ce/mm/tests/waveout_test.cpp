// waveOut on the manual clock with the capture back end.
#include "ce/mm/waveout.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "ce/mm/mixer.h"
#include "ce/mm/tests/mm_fixture.h"

namespace {

// Builds a consistent PCM format: 44,100 Hz stereo 16-bit gives align 4 and 176,400 bytes per
// second.
WAVEFORMATEX lPcm(DWORD rate, WORD channels, WORD bits) {
  const WORD align = static_cast<WORD>(channels * bits / 8);
  return WAVEFORMATEX{WAVE_FORMAT_PCM, channels, rate, rate * align, align, bits, 0};
}

// Written by lCallback under the mutex, read by the test after each advance.
struct Log {
  std::mutex lock;
  std::vector<std::pair<UINT, WAVEHDR*>> messages;
  std::vector<uint64_t> doneFrames;  // mixer frame when each WOM_DONE ran
};

void lCallback(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR) {
  auto* log = reinterpret_cast<Log*>(instance);
  std::lock_guard<std::mutex> lock(log->lock);
  log->messages.emplace_back(message, reinterpret_cast<WAVEHDR*>(param1));
  // Stores the mixer's played-frame count at the moment each header's WOM_DONE runs.
  if (message == WOM_DONE) log->doneFrames.push_back(vsCeMmMixer_playedFrame());
}

// header.lpData points into this object's own bytes, so each Buffer stays in place while its
// header is queued.
struct Buffer {
  std::vector<char> bytes;
  WAVEHDR header{};
  explicit Buffer(std::vector<char> data) : bytes(std::move(data)) {
    header.lpData = bytes.data();
    header.dwBufferLength = static_cast<DWORD>(bytes.size());
  }
};

// Bytes step by 7 from seed×13 modulo 256, e.g. seed 1 gives 13, 20, 27, so buffers differ and a
// misplaced byte shows.
std::vector<char> lRamp(size_t n, int seed) {
  std::vector<char> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<char>((i * 7 + seed * 13) & 0xFF);
  return v;
}

class WaveOutTest : public MmCaptureTest {
 protected:
  // Every device opened here reports to lCallback with log_ as its instance.
  HWAVEOUT open(const WAVEFORMATEX& format) {
    HWAVEOUT device = nullptr;
    EXPECT_EQ(waveOutOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(lCallback),
                          reinterpret_cast<DWORD_PTR>(&log_), CALLBACK_FUNCTION),
              MMSYSERR_NOERROR);
    return device;
  }
  void write(HWAVEOUT device, Buffer* b) {
    ASSERT_EQ(waveOutPrepareHeader(device, &b->header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(device, &b->header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  }
  // Headers whose WOM_DONE arrived, in arrival order.
  std::vector<WAVEHDR*> done() {
    std::vector<WAVEHDR*> headers;
    for (auto& m : log_.messages)
      if (m.first == WOM_DONE) headers.push_back(m.second);
    return headers;
  }
  Log log_;
};

TEST_F(WaveOutTest, FormatTable) {
  struct Case {
    WAVEFORMATEX format;
    MMRESULT expected;
  } cases[] = {
      {lPcm(8000, 1, 8), MMSYSERR_NOERROR},
      {lPcm(4000, 2, 16), MMSYSERR_NOERROR},
      {lPcm(48000, 2, 16), MMSYSERR_NOERROR},
      {lPcm(3999, 1, 16), WAVERR_BADFORMAT},
      {lPcm(48001, 1, 16), WAVERR_BADFORMAT},
      {lPcm(22050, 3, 16), WAVERR_BADFORMAT},
      {lPcm(22050, 1, 24), WAVERR_BADFORMAT},
      {{WAVE_FORMAT_PCM, 1, 8000, 8000, 2, 8, 0}, WAVERR_BADFORMAT},    // block align
      {{WAVE_FORMAT_PCM, 2, 8000, 16000, 4, 16, 0}, WAVERR_BADFORMAT},  // byte rate
      {{2, 1, 8000, 8000, 1, 8, 0}, WAVERR_BADFORMAT},                  // tag
  };
  // Each case is only a query: the result is checked, and the handle must stay null.
  for (const Case& c : cases) {
    HWAVEOUT device = nullptr;
    EXPECT_EQ(waveOutOpen(&device, 0, &c.format, 0, 0, WAVE_FORMAT_QUERY), c.expected)
        << c.format.nSamplesPerSec << " Hz " << c.format.nChannels << " ch " << c.format.wBitsPerSample
        << " bit";
    EXPECT_EQ(device, nullptr) << "a query opens nothing";
  }
  HWAVEOUT device = nullptr;
  const WAVEFORMATEX good = lPcm(8000, 1, 8);
  // Only one device exists, so id 1 is refused.
  EXPECT_EQ(waveOutOpen(&device, 1, &good, 0, 0, CALLBACK_NULL), MMSYSERR_BADDEVICEID);
  EXPECT_EQ(waveOutGetNumDevs(), 1u);
}

TEST_F(WaveOutTest, CapturedBytesEqualWrittenAndDoneComesInOrderAtTheLastFrame) {
  HWAVEOUT device = open(lPcm(44100, 2, 16));
  // Buffers of odd sizes: frames span the headers.
  Buffer a(lRamp(4002, 1)), b(lRamp(1001, 2)), c(lRamp(2997, 3));
  write(device, &a);
  write(device, &b);
  write(device, &c);
  vsCeMm_advance(100);
  ASSERT_EQ(done(), (std::vector<WAVEHDR*>{&a.header, &b.header, &c.header}));
  // 8000 bytes = 2000 frames: a ends in frame 1000 (bytes 4000..4003), b in
  // frame 1250, c at the last whole frame.
  EXPECT_EQ(log_.doneFrames, (std::vector<uint64_t>{1001, 1251, 2000}));
  // Each finished header has WHDR_DONE set and WHDR_INQUEUE cleared.
  for (Buffer* x : {&a, &b, &c}) EXPECT_EQ(x->header.dwFlags & (WHDR_DONE | WHDR_INQUEUE), WHDR_DONE);
  std::vector<uint8_t> written;
  for (Buffer* x : {&a, &b, &c}) written.insert(written.end(), x->bytes.begin(), x->bytes.end());
  ASSERT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
  const CapturedWav w = wav("wave-0.wav");
  ASSERT_TRUE(w.ok);
  EXPECT_EQ(w.rate, 44100u);
  EXPECT_EQ(w.data, written);
  const CapturedWav mix = wav("mix.wav");
  ASSERT_TRUE(mix.ok);
  // 100 ms at 44,100 Hz is 4410 stereo frames of 4 bytes; only the first 8000 bytes are compared
  // with what was written.
  ASSERT_EQ(mix.data.size(), 4410u * 4);
  EXPECT_TRUE(std::equal(written.begin(), written.end(), mix.data.begin()))
      << "44,100 Hz stereo passes unchanged";
}

TEST_F(WaveOutTest, ResetReturnsEveryHeaderBeforeItReturnsAndCloseRefusesWhileQueued) {
  HWAVEOUT device = open(lPcm(8000, 1, 8));
  Buffer a(lRamp(800, 1)), b(lRamp(800, 2));
  write(device, &a);
  write(device, &b);
  // At 8000 bytes per second, 50 ms plays 400 of a's 800 bytes, so both headers are still queued
  // and close and unprepare refuse.
  vsCeMm_advance(50);
  EXPECT_EQ(waveOutClose(device), WAVERR_STILLPLAYING);
  EXPECT_EQ(waveOutUnprepareHeader(device, &a.header, sizeof(WAVEHDR)), WAVERR_STILLPLAYING);
  MMTIME t{TIME_BYTES, {}};
  ASSERT_EQ(waveOutGetPosition(device, &t, sizeof t), MMSYSERR_NOERROR);
  EXPECT_EQ(t.u.cb, 400u);
  ASSERT_EQ(waveOutReset(device), MMSYSERR_NOERROR);
  // Reset hands back the partly played a and the untouched b, in order, before it returns.
  EXPECT_EQ(done(), (std::vector<WAVEHDR*>{&a.header, &b.header}));
  ASSERT_EQ(waveOutGetPosition(device, &t, sizeof t), MMSYSERR_NOERROR);
  // The position starts again from zero after a reset.
  EXPECT_EQ(t.u.cb, 0u);
  EXPECT_EQ(waveOutUnprepareHeader(device, &a.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
  EXPECT_EQ(waveOutClose(device), MMSYSERR_INVALHANDLE);
  ASSERT_FALSE(log_.messages.empty());
  EXPECT_EQ(log_.messages.front().first, static_cast<UINT>(WOM_OPEN));
  EXPECT_EQ(log_.messages.back().first, static_cast<UINT>(WOM_CLOSE));
}

TEST_F(WaveOutTest, PositionInEachUnitAndPauseHoldsIt) {
  // 8000 Hz stereo 16-bit is 4 bytes per frame, so 32,000 bytes last one second: 250 ms is 2000
  // frames or 8000 bytes.
  HWAVEOUT device = open(lPcm(8000, 2, 16));
  Buffer a(lRamp(32000, 1));
  write(device, &a);
  vsCeMm_advance(250);
  MMTIME t{TIME_MS, {}};
  waveOutGetPosition(device, &t, sizeof t);
  EXPECT_EQ(t.u.ms, 250u);
  t.wType = TIME_SAMPLES;
  waveOutGetPosition(device, &t, sizeof t);
  EXPECT_EQ(t.u.sample, 2000u);
  ASSERT_EQ(waveOutPause(device), MMSYSERR_NOERROR);
  // While paused, the position stays at 8000 bytes through 500 ms.
  vsCeMm_advance(500);
  t.wType = TIME_BYTES;
  waveOutGetPosition(device, &t, sizeof t);
  EXPECT_EQ(t.u.cb, 8000u);
  ASSERT_EQ(waveOutRestart(device), MMSYSERR_NOERROR);
  // The remaining 750 ms of a plays out after restart.
  vsCeMm_advance(750);
  EXPECT_EQ(done(), std::vector<WAVEHDR*>{&a.header});
  waveOutClose(device);
}

TEST_F(WaveOutTest, PlaybackRateOneAndAHalfTakesTwoThirdsOfTheFrames) {
  HWAVEOUT device = open(lPcm(44100, 1, 16));
  // 0x18000 is 1.5 in 16.16 fixed point, so 4410 source frames take 4410 / 1.5 = 2940 mixer
  // frames.
  ASSERT_EQ(waveOutSetPlaybackRate(device, 0x18000), MMSYSERR_NOERROR);
  DWORD rate = 0;
  ASSERT_EQ(waveOutGetPlaybackRate(device, &rate), MMSYSERR_NOERROR);
  EXPECT_EQ(rate, 0x18000u);
  Buffer a(std::vector<char>(8820, 0));  // 4410 frames
  write(device, &a);
  vsCeMm_advance(200);
  ASSERT_EQ(log_.doneFrames.size(), 1u);
  EXPECT_EQ(log_.doneFrames[0], 2940u);
  waveOutClose(device);
}

TEST_F(WaveOutTest, VolumeScalesEachSideInTheMix) {
  HWAVEOUT device = open(lPcm(44100, 1, 16));
  std::vector<char> bytes;
  for (int i = 0; i < 441; ++i) {
    bytes.push_back(static_cast<char>(0x00));
    bytes.push_back(static_cast<char>(0x40));  // 16384
  }
  Buffer a(bytes);
  // The low word sets the left side (0xFFFF, full) and the high word sets the right (0x4000); the
  // mono source is sounded on both sides.
  ASSERT_EQ(waveOutSetVolume(device, 0x4000FFFF), MMSYSERR_NOERROR);  // right at a quarter
  DWORD volume = 0;
  waveOutGetVolume(device, &volume);
  EXPECT_EQ(volume, 0x4000FFFFu);
  write(device, &a);
  vsCeMm_advance(10);
  waveOutClose(device);
  const CapturedWav mix = wav("mix.wav");
  ASSERT_EQ(mix.data.size(), 441u * 4);
  const int16_t left = static_cast<int16_t>(mix.data[0] | mix.data[1] << 8);
  const int16_t right = static_cast<int16_t>(mix.data[2] | mix.data[3] << 8);
  EXPECT_EQ(left, 16384);
  // 16384 × 0x4000 / 0xFFFF is 4096 in integer arithmetic.
  EXPECT_EQ(right, 16384 * 0x4000 / 0xFFFF);
}

TEST_F(WaveOutTest, LoopsReplayTheirHeadersAndTwoDevicesMixClipped) {
  HWAVEOUT device = open(lPcm(8000, 1, 8));
  Buffer first(lRamp(100, 1)), second(lRamp(60, 2)), after(lRamp(40, 3));
  // first (3 passes) and second form the loop: the stream is first, second three times over, then
  // after, which is 3 × 160 + 40 = 520 bytes, or 65 ms at 8000 Hz.
  first.header.dwFlags = WHDR_BEGINLOOP;
  first.header.dwLoops = 3;
  second.header.dwFlags = WHDR_ENDLOOP;
  write(device, &first);
  write(device, &second);
  write(device, &after);
  vsCeMm_advance(100);
  EXPECT_EQ(done(), (std::vector<WAVEHDR*>{&first.header, &second.header, &after.header}));
  waveOutClose(device);
  std::vector<uint8_t> expected;
  for (int pass = 0; pass < 3; ++pass) {
    expected.insert(expected.end(), first.bytes.begin(), first.bytes.end());
    expected.insert(expected.end(), second.bytes.begin(), second.bytes.end());
  }
  expected.insert(expected.end(), after.bytes.begin(), after.bytes.end());
  EXPECT_EQ(wav("wave-0.wav").data, expected);

  // Two full-scale devices clip instead of wrapping.
  HWAVEOUT x = open(lPcm(44100, 1, 16));
  HWAVEOUT y = open(lPcm(44100, 1, 16));
  std::vector<char> loud;
  // Each sample is 0x7000 (28672); two of them sum to 57,344, which must clip to 32767.
  for (int i = 0; i < 10; ++i) {
    loud.push_back(static_cast<char>(0x00));
    loud.push_back(static_cast<char>(0x70));
  }
  Buffer bx(loud), by(loud);
  // The mixer frame before the writes indexes the first sample the two buffers share in mix.wav.
  const uint64_t at = vsCeMmMixer_frame();
  write(x, &bx);
  write(y, &by);
  vsCeMm_advance(1);
  waveOutClose(x);
  waveOutClose(y);
  const std::vector<int16_t> left = vsTestLeft(wav("mix.wav"));
  ASSERT_GT(left.size(), at);
  EXPECT_EQ(left[at], 32767);
  // device, x and y were opened in that order, so y writes wave-2.wav: 10 samples of 2 bytes.
  EXPECT_EQ(wav("wave-2.wav").data.size(), 20u) << "devices are numbered in open order";
}

TEST_F(WaveOutTest, DoneCallbackRefillsWithoutAGap) {
  struct Refill {
    std::vector<Buffer*> spare;
    HWAVEOUT device;
  };
  // Static so the captureless lambda can reach it and still convert to a plain function pointer
  // through unary plus.
  static Refill refill;
  Buffer a(std::vector<char>(441 * 2, 0x11)), b(std::vector<char>(441 * 2, 0x22));
  refill.spare = {&b};
  // On a's WOM_DONE, the callback prepares and writes b itself.
  auto onDone = [](HWAVEOUT device, UINT message, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
    if (message != WOM_DONE || refill.spare.empty()) return;
    Buffer* next = refill.spare.back();
    refill.spare.pop_back();
    waveOutPrepareHeader(device, &next->header, sizeof(WAVEHDR));
    waveOutWrite(device, &next->header, sizeof(WAVEHDR));
  };
  const WAVEFORMATEX format = lPcm(44100, 1, 16);
  HWAVEOUT device = nullptr;
  // The callback ignores its instance, so none is passed.
  ASSERT_EQ(waveOutOpen(&device, 0, &format, reinterpret_cast<DWORD_PTR>(+onDone), 0, CALLBACK_FUNCTION),
            MMSYSERR_NOERROR);
  write(device, &a);
  vsCeMm_advance(1000);  // one advance spans both buffers
  ASSERT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
  const std::vector<int16_t> left = vsTestLeft(wav("mix.wav"));
  ASSERT_GE(left.size(), 882u);
  // Each buffer holds 441 mono frames: index 440 is a's last (0x11 bytes read as 0x1111), 441 is
  // b's first, and 882 is silence after both.
  EXPECT_EQ(left[440], 0x1111);
  EXPECT_EQ(left[441], 0x2222) << "the refill follows at the next frame";
  EXPECT_EQ(left[882], 0);
}

}  // namespace
