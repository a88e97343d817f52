// MessageBeep's tone in the mix, and the SDL back end on SDL's dummy driver.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "ce/mm/beep.h"
#include "ce/mm/tests/mm_fixture.h"
#include "ce/mm/waveout.h"

namespace beep_sdl_test {

namespace {

using BeepTest = MmCaptureTest;

// The mix runs at 441 frames per 10 ms. The 10 ms advance places the beep at frame 441, and its
// 100 ms tone ends by frame 4851. The test expects the second beep, made while the first still
// sounds, to add no tone after that.
TEST_F(BeepTest, TheToneReachesTheMix) {
  vsCeMm_advance(10);
  EXPECT_EQ(MessageBeep(MB_OK), TRUE);
  EXPECT_EQ(MessageBeep(MB_OK), TRUE) << "a second beep while the first sounds";
  vsCeMm_advance(300);
  const std::vector<int16_t> left = vsTestLeft(wav("mix.wav"));
  // 310 ms × 441 / 10 gives 13671 frames.
  ASSERT_EQ(left.size(), 310u * 441 / 10);
  auto peak = [&left](size_t from, size_t to) {
    int m = 0;
    for (size_t i = from; i < to && i < left.size(); ++i) m = std::max(m, std::abs(int{left[i]}));
    return m;
  };
  EXPECT_EQ(peak(0, 441), 0) << "silence before the beep";
  EXPECT_GT(peak(441, 441 + 4410), 10000) << "the tone";
  EXPECT_EQ(peak(441 + 4410, left.size()), 0) << "one tone only, 100 ms long";
}

// Shared between the thread that calls the WOM_DONE callback and the waiting test.
struct Done {
  std::mutex lock;
  std::condition_variable changed;
  bool done = false;
};

// The instance argument carries the Done passed to waveOutOpen; WOM_OPEN and WOM_CLOSE are
// ignored.
void lOnDone(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR, DWORD_PTR) {
  if (message != WOM_DONE) return;
  auto* d = reinterpret_cast<Done*>(instance);
  std::lock_guard<std::mutex> lock(d->lock);
  d->done = true;
  d->changed.notify_all();
}

TEST(SdlBackendTest, PlaysABufferToItsDoneOnTheDummyDriver) {
  // Set before vsCeMm_configure, so the SDL back end opens the dummy driver.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  VsCeMmConfig config;
  config.backend = "sdl";
  vsCeMm_configure(config);
  Done done;
  // 8820 bytes of 16-bit mono at 44100 Hz make 4410 frames.
  std::vector<char> bytes(4410 * 2, 0);  // 100 ms
  WAVEHDR header{};
  header.lpData = bytes.data();
  header.dwBufferLength = static_cast<DWORD>(bytes.size());
  // Block align 2 and 88200 bytes a second agree with the rules of vsCeMmPcm_checkFormat.
  const WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 44100, 88200, 2, 16, 0};
  HWAVEOUT device = nullptr;
  ASSERT_EQ(waveOutOpen(&device, 0, &format, reinterpret_cast<DWORD_PTR>(lOnDone),
                        reinterpret_cast<DWORD_PTR>(&done), CALLBACK_FUNCTION),
            MMSYSERR_NOERROR);
  ASSERT_EQ(waveOutPrepareHeader(device, &header, sizeof header), MMSYSERR_NOERROR);
  ASSERT_EQ(waveOutWrite(device, &header, sizeof header), MMSYSERR_NOERROR);
  {
    std::unique_lock<std::mutex> lock(done.lock);
    // The dummy driver pulls in real time: the wait is for an event, with a
    // bound that only a hang reaches.
    EXPECT_TRUE(done.changed.wait_for(lock, std::chrono::seconds(30), [&done] { return done.done; }));
  }
  EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
  vsCeMm_shutdown();
  // Removed again so later tests in the process get the default driver.
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace

}  // namespace beep_sdl_test
