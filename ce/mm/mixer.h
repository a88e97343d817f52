// The process's mixer: its devices, its lock and its back end.
//
// Every open wave-output device renders into a buffer of its own, ahead of
// the mixer, up to the frame being mixed; a device stops early at the frame
// that completed a header, so that under the manual clock the header's
// WOM_DONE (and whatever its callback writes) is dealt with before the
// device renders on: playback stays gapless for any advance. Then the mixer
// sums the devices, each scaled by its volume halves (low word left, high
// word right) / 65535, clips to 16 bits and hands the frames to the back
// end. 44,100 Hz stereo s16.
//
// gVsCeMmLock guards the devices and the mixer; callbacks run without it.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ce/mm/callback_thread.h"
#include "ce/mm/midiseq.h"
#include "ce/mm/mmsystem.h"
#include "ce/mm/pcm.h"

constexpr uint32_t kMixRate = 44100;

struct VsCeMmDevice {
  uint32_t handle = 0;
  int index = 0;  // open order, from 0 (capture file names); set by the mixer
  WAVEFORMATEX format{};
  WAVEOUTPROC proc = nullptr;
  DWORD_PTR instance = 0;
  DWORD volume = 0xFFFFFFFFu;
  DWORD playbackRate = 0x10000;
  bool paused = false;
  std::deque<WAVEHDR*> queue;  // written and not yet done
  PcmStream pcm;
  std::unique_ptr<VsCeMmMidiDevice> midi;  // the MIDI wave format; null for PCM
  uint64_t bytesPlayed = 0;                // read by the stream since open or reset
  uint64_t renderedTo = 0;                 // the mixer frame that pending ends at
  std::vector<int32_t> pending;            // stereo frames from the mixer's frame on
};

// What receives the mixed frames and the devices' history.
class VsCeMmBackend {
 public:
  virtual ~VsCeMmBackend() = default;
  virtual void deviceOpened(const VsCeMmDevice&) {}
  virtual void deviceLog(int, const std::string&) {}
  virtual void deviceBytes(const VsCeMmDevice&, const uint8_t*, size_t) {}
  virtual void deviceClosed(const VsCeMmDevice&) {}
  // A MIDI device applied a message at a mixer frame; rendered its synthesiser.
  virtual void midiApplied(const VsCeMmDevice&, uint64_t, DWORD) {}
  virtual void midiRendered(const VsCeMmDevice&, const int16_t*, size_t) {}
  virtual void mixed(const int16_t*, size_t) {}
  // True when the back end pulls frames itself (an audio device); false when
  // the layer's clock drives the mixer.
  virtual bool pulls() const { return false; }
  virtual void start() {}
  virtual void stop() {}
};

extern std::mutex gVsCeMmLock;

// Under the lock: the back end in force (made on first use), the devices.
VsCeMmBackend* vsCeMmMixer_backendLocked();
std::map<uint32_t, std::unique_ptr<VsCeMmDevice>>& vsCeMmMixer_devicesLocked();
VsCeMmDevice* vsCeMmMixer_findLocked(HWAVEOUT handle);
// Adds a device at the current mixer frame; starts the clock-driven
// rendering on first use.
VsCeMmDevice* vsCeMmMixer_addLocked(std::unique_ptr<VsCeMmDevice> device);
void vsCeMmMixer_logLocked(const VsCeMmDevice& device, const std::string& line);

// Renders and mixes up to the mixer frame target. With synchronous set,
// every WOM_DONE of the rendered frames is delivered before the devices
// render past it (the manual clock); otherwise they are posted.
void vsCeMmMixer_renderTo(uint64_t target, bool synchronous);
// The next frame the mixer mixes.
uint64_t vsCeMmMixer_frame();
// The end of what has been sounded; inside a WOM_DONE delivered under the
// manual clock, the frame after the header's last one.
uint64_t vsCeMmMixer_playedFrame();
// Under the lock: marks the headers done (WHDR_DONE, no WHDR_INQUEUE) and
// appends their WOM_DONE callbacks to *calls.
void vsCeMmMixer_finishLocked(const VsCeMmDevice& device, const std::vector<WAVEHDR*>& headers,
                              std::vector<VsCeMmCallback>* calls);
// Ends the rendering thread and drops the back end (the devices are closed).
void vsCeMmMixer_shutdown();
