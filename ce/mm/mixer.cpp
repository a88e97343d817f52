// The mixer (see mixer.h).
#include "ce/mm/mixer.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <thread>

#include "ce/mm/backends.h"
#include "ce/mm/mmclock.h"
#include "ce/mm/mmconfig.h"

// This one lock guards the devices and the mixer state; the file's Locked functions expect it
// held.
std::mutex gVsCeMmLock;

namespace {

std::unique_ptr<VsCeMmBackend> gBackend;
std::map<uint32_t, std::unique_ptr<VsCeMmDevice>> gDevices;
// This is the next frame to mix; each device's pending buffer starts at this frame.
uint64_t gMixFrame = 0;
// The frame sounded last: during a synchronous delivery the one after the
// completing frame of the device being delivered.
std::atomic<uint64_t> gPlayedFrame{0};
int gNextIndex = 0;

// Clock-driven rendering with the real clock: a thread that mixes up to the
// present every 10 ms.
std::thread gDriver;
std::mutex gDriverLock;
std::condition_variable gDriverWake;
bool gDriverStop = false;
bool gDriverRunning = false;
uint64_t gDriverStartUs = 0;

// The driver wakes every 10 ms, or at once on notify, and renders up to the frame of the time
// elapsed since gDriverStartUs. gDriverLock is dropped during rendering so shutdown can set
// gDriverStop.
void lDrive() {
  std::unique_lock<std::mutex> lock(gDriverLock);
  while (!gDriverStop) {
    gDriverWake.wait_for(lock, std::chrono::milliseconds(10));
    if (gDriverStop) break;
    lock.unlock();
    // Rendering is not synchronous here: WOM_DONE callbacks are posted and not waited for.
    vsCeMmMixer_renderTo(vsCeMm_frameAt(vsCeMm_nowUs() - gDriverStartUs), false);
    lock.lock();
  }
}

// The mix is summed, clipped and handed to the back end a block of frames
// at a time, in these buffers (under gVsCeMmLock): rendering seconds of
// sound at once takes no memory in proportion to them.
constexpr size_t kMixBlock = 1024;
int64_t gSum[kMixBlock * 2];
int16_t gMix[kMixBlock * 2];

int16_t lClip(int64_t v) {
  if (v > 32767) return 32767;
  if (v < -32768) return -32768;
  return static_cast<int16_t>(v);
}

// Hands a MIDI device's report to the back end.
class MidiSink : public VsCeMmMidiSink {
 public:
  explicit MidiSink(const VsCeMmDevice& device) : device_(device) {}
  void applied(uint64_t frame, DWORD message) override { gBackend->midiApplied(device_, frame, message); }
  void rendered(const int16_t* frames, size_t n) override { gBackend->midiRendered(device_, frames, n); }

 private:
  const VsCeMmDevice& device_;
};

// Renders frames of one device into its pending buffer, up to target or to
// the first frame that completed headers.
void lRenderDevice(VsCeMmDevice* d, uint64_t target, std::vector<WAVEHDR*>* done) {
  // pending is first grown by the whole span and then trimmed to what was made.
  const uint32_t frames = static_cast<uint32_t>(target - d->renderedTo);
  const size_t at = d->pending.size();
  d->pending.resize(at + size_t{frames} * 2);
  int32_t* out = d->pending.data() + at;
  // resize fills the new frames with zeros, so a paused device contributes silence and keeps its
  // headers queued.
  if (d->paused) {
    d->renderedTo = target;
    return;
  }
  uint32_t made;
  if (d->midi != nullptr) {
    MidiSink sink(*d);
    made = d->midi->render(&d->queue, out, frames, d->renderedTo, done, &sink);
  } else {
    // consumed collects the bytes the stream read, and they are handed on to the back end.
    std::vector<uint8_t> consumed;
    made = vsCeMmPcm_render(&d->pcm, &d->queue, out, frames, done, &consumed);
    d->bytesPlayed += consumed.size();
    if (!consumed.empty()) gBackend->deviceBytes(*d, consumed.data(), consumed.size());
  }
  // After an early stop at a header, trimming keeps pending ending exactly at renderedTo.
  d->pending.resize(at + size_t{made} * 2);
  d->renderedTo += made;
}

}  // namespace

VsCeMmBackend* vsCeMmMixer_backendLocked() {
  // The back end is built on first use from the configuration in force.
  if (gBackend == nullptr) gBackend = vsCeMm_makeBackend(vsCeMm_config());
  return gBackend.get();
}

std::map<uint32_t, std::unique_ptr<VsCeMmDevice>>& vsCeMmMixer_devicesLocked() { return gDevices; }

VsCeMmDevice* vsCeMmMixer_findLocked(HWAVEOUT handle) {
  auto it = gDevices.find(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle)));
  return it == gDevices.end() ? nullptr : it->second.get();
}

VsCeMmDevice* vsCeMmMixer_addLocked(std::unique_ptr<VsCeMmDevice> device) {
  VsCeMmBackend* backend = vsCeMmMixer_backendLocked();
  // The driver thread runs only under the real clock and when the back end does not pull frames
  // itself.
  if (!vsCeMm_isManualClock() && !backend->pulls()) {
    std::lock_guard<std::mutex> lock(gDriverLock);
    if (!gDriverRunning) {
      gDriverStop = false;
      // The start time is set back so that the current time maps to gMixFrame. Example: with
      // gMixFrame 44100, the start is one second before now.
      gDriverStartUs = vsCeMm_nowUs() - gMixFrame * 1000000u / kMixRate;
      gDriver = std::thread(lDrive);
      gDriverRunning = true;
    }
  }
  backend->start();
  // A new device starts at the mixer frame, so its pending buffer lines up with the other
  // devices'.
  device->renderedTo = gMixFrame;
  device->index = gNextIndex++;
  VsCeMmDevice* added = device.get();
  gDevices.emplace(device->handle, std::move(device));
  backend->deviceOpened(*added);
  return added;
}

void vsCeMmMixer_logLocked(const VsCeMmDevice& device, const std::string& line) {
  vsCeMmMixer_backendLocked()->deviceLog(device.index, line);
}

void vsCeMmMixer_finishLocked(const VsCeMmDevice& device, const std::vector<WAVEHDR*>& headers,
                              std::vector<VsCeMmCallback>* calls) {
  for (WAVEHDR* h : headers) {
    h->dwFlags = (h->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
    if (device.proc != nullptr)
      calls->push_back({device.proc, reinterpret_cast<HWAVEOUT>(uintptr_t{device.handle}), WOM_DONE,
                        device.instance, reinterpret_cast<DWORD_PTR>(h)});
  }
}

uint64_t vsCeMmMixer_frame() {
  std::lock_guard<std::mutex> lock(gVsCeMmLock);
  return gMixFrame;
}

void vsCeMmMixer_renderTo(uint64_t target, bool synchronous) {
  std::unique_lock<std::mutex> lock(gVsCeMmLock);
  // A target at or behind the mixed frame leaves everything unchanged.
  if (target <= gMixFrame) return;
  VsCeMmBackend* backend = vsCeMmMixer_backendLocked();
  bool again = true;
  while (again) {
    again = false;
    for (auto& entry : gDevices) {
      VsCeMmDevice* d = entry.second.get();
      while (d->renderedTo < target) {
        std::vector<WAVEHDR*> done;
        lRenderDevice(d, target, &done);
        if (done.empty()) continue;
        std::vector<VsCeMmCallback> calls;
        vsCeMmMixer_finishLocked(*d, done, &calls);
        // A callback delivered synchronously sees the frame after the header's last frame as the
        // frame played.
        if (synchronous) gPlayedFrame.store(d->renderedTo);
        for (const VsCeMmCallback& call : calls) vsCeMmCallbacks_post(call);
        if (synchronous && !calls.empty()) {
          // The lock is released while the callbacks run, since they may call back into the layer
          // and take it.
          lock.unlock();
          vsCeMmCallbacks_flush();
          lock.lock();
          // The device map may have changed, so the scan restarts from the beginning rather than
          // use stale iterators.
          again = true;  // the callbacks may have opened or closed devices
          break;
        }
      }
      if (again) break;
    }
  }
  // Now every device's pending buffer holds the frames from gMixFrame up to target, including the
  // buffer of a device opened during a callback.
  const size_t frames = static_cast<size_t>(target - gMixFrame);
  for (size_t from = 0; from < frames; from += kMixBlock) {
    const size_t n = std::min(kMixBlock, frames - from);
    std::fill(gSum, gSum + n * 2, int64_t{0});
    for (auto& entry : gDevices) {
      const VsCeMmDevice* d = entry.second.get();
      // The low word is the left gain and the high word the right. Example: with 0x8000FFFF, left
      // plays at full scale and right at about half.
      const int64_t gain[2] = {d->volume & 0xFFFF, d->volume >> 16};
      const int32_t* in = d->pending.data() + from * 2;
      // Summing in int64 keeps many loud devices from overflowing before the clip; dividing by
      // 0xFFFF makes gain 0xFFFF unity.
      for (size_t i = 0; i < n * 2; ++i) gSum[i] += int64_t{in[i]} * gain[i & 1] / 0xFFFF;
    }
    for (size_t i = 0; i < n * 2; ++i) gMix[i] = lClip(gSum[i]);
    backend->mixed(gMix, n);
  }
  for (auto& entry : gDevices) {
    VsCeMmDevice* d = entry.second.get();
    // The mixed frames are dropped, so pending again starts at the new gMixFrame.
    d->pending.erase(d->pending.begin(), d->pending.begin() + static_cast<std::ptrdiff_t>(frames * 2));
  }
  gMixFrame = target;
  gPlayedFrame.store(target);
}

uint64_t vsCeMmMixer_playedFrame() { return gPlayedFrame.load(); }

void vsCeMmMixer_shutdown() {
  {
    std::lock_guard<std::mutex> lock(gDriverLock);
    // The driver is stopped before gVsCeMmLock is taken, since the driver's renderTo takes that
    // lock.
    gDriverStop = true;
    gDriverWake.notify_all();
  }
  if (gDriver.joinable()) gDriver.join();
  std::unique_ptr<VsCeMmBackend> backend;
  {
    std::lock_guard<std::mutex> lock(gVsCeMmLock);
    gDriverRunning = false;
    backend = std::move(gBackend);
    gDevices.clear();
    gMixFrame = 0;
    gPlayedFrame.store(0);
    gNextIndex = 0;
  }
  // An audio device's callback may be waiting for the lock: stopped without it.
  if (backend != nullptr) backend->stop();
}
