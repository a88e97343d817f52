// Test ground of the players: the sound layer on the capture back end and
// the manual clock, a VM heap and memory service, the event system with the
// media event queue open, and readers of what the players left behind.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "ce/mm/tests/mm_fixture.h"
#include "media/media_base.h"
#include "media/midi_playback.h"
#include "media/tone_seq.h"
#include "port/media.h"
#include "tests/core/heap_fixture.h"
#include "vm/services/events/tests/event_fixture.h"

inline constexpr const char* kPlayerTestSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

class PlayerTest : public MmCaptureTest {
 protected:
  void SetUp() override {
    MmCaptureTest::SetUp();
    VsCeMmConfig config = vsCeMm_config();
    config.soundFont = kPlayerTestSoundFont;
    vsCeMm_configure(config);
    ASSERT_TRUE(vsTestHeap_boot(kTestHeapBytes, kTestHeapBytes));
    vsEventTest_start(&chunk_);
    vsVmHooks_reset();
    vsMediaBase = {};
    vsToneSeqRun = {};
    ASSERT_EQ(mediaBase_initialize(), 0);
    thread_ = mediaBase_openEventQueue(64);
  }
  void TearDown() override {
    // The VM's stop: players, check players and the playback thread go.
    vsVmHooks_call(VsVmHookKind::Stopped);
    midiPlaybackDestroy();
    vsEventTest_stop(chunk_);
    vsTestHeap_shutdown();
    MmCaptureTest::TearDown();
  }
  // The media events posted since the last take.
  std::vector<MediaEvent> events() {
    std::vector<MediaEvent> out;
    int32_t count = 0;
    while (const uint32_t* w = vsK6Event_getNextEvent(thread_, &count)) {
      if (count != 5) break;
      out.push_back({w[0], w[1], w[2], w[3], w[4]});
    }
    return out;
  }
  // The codes and second arguments, "code:value" each.
  std::vector<std::string> eventLines() {
    std::vector<std::string> lines;
    for (const MediaEvent& e : events())
      lines.push_back(std::to_string(e.code) + ":" + std::to_string(e.argument2));
    return lines;
  }
  std::vector<std::string> lines(const std::string& name) const {
    std::ifstream in(file(name));
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  // Advances the clock in steps, letting the playback thread catch up.
  void play(int32_t ms, int32_t stepMs = 5) {
    for (int32_t t = 0; t < ms; t += stepMs) {
      vsCeMm_advance(static_cast<DWORD>(stepMs));
      midiPlaybackWaitIdle();
    }
  }

 private:
  void* chunk_ = nullptr;
  int32_t thread_ = 0;
};
