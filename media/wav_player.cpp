// The WAV player (see wav_player.h).
#include "media/wav_player.h"

#include <algorithm>
#include <mutex>
#include <new>

#include "ce/mm/waveout.h"
#include "media/media_base.h"
#include "media/media_controllers.h"
#include "media/wave_chunks.h"
#include "port/trace.h"

namespace {

// A ring of four 20 ms buffers: nextBuffer is the oldest queued one and the next free one is
// (nextBuffer + buffersQueued) % 4.
constexpr int32_t kBuffers = 4;
constexpr int32_t kBuffersPerSecond = 50;  // 20 ms each
// A rate of 100000 is normal speed, so the range is half to double speed.
constexpr int32_t kSpeedMin = 50000;
constexpr int32_t kSpeedMax = 200000;
constexpr int32_t kVolumeMax = 127;
constexpr char16_t kMimeType[] = u"audio/x-wav";

struct WavPlayer {
  int32_t id = 0;
  int32_t state = kMediaStateEmpty;
  const uint8_t* data = nullptr;
  // An absolute offset into data, kept between dataOffset and the end of the data chunk.
  int32_t readPos = 0;  // offset of the next byte to copy
  int32_t length = 0;
  int32_t volume = 100;
  int32_t rate = 100000;
  // µs of audio queued since the data start; mediaTime counts only what the device has returned.
  int32_t positionWritten = 0;
  int32_t mediaTime = 0;
  // 1 means this pass is the last; values below 1 are never decremented, so play repeats without
  // end.
  int32_t loopCount = 0;
  int32_t buffersQueued = 0;
  int32_t nextBuffer = 0;
  int32_t byteRate = 0;
  int32_t blockAlign = 1;
  int32_t dataSize = 0;
  int32_t dataOffset = 0;
  int32_t stopHigh = kMediaNoStopHigh;
  uint32_t stopLow = kMediaNoStopLow;
  int32_t effectiveStop = kMediaNoStop;
  WAVEHDR headers[kBuffers] = {};
  char* buffers[kBuffers] = {};
  HWAVEOUT device = nullptr;
  WavPlayer* next = nullptr;

  // Truncated: a byte rate of 8000 gives 8 bytes per ms; lOpenDevice refuses byte rates that would
  // give 0.
  int32_t bytesPerMs() const { return byteRate / 1000; }
  // Whole milliseconds: 80,004 bytes at 8 bytes per ms gives 10,000 ms, which is 10,000,000 µs.
  int32_t durationUs() const { return bytesPerMs() == 0 ? 0 : dataSize / bytesPerMs() * 1000; }
};

// Guards the player list and every player. Device open, reset and close run without it, because
// the device callback lOnDevice takes it.
std::mutex gLock;
WavPlayer* gPlayers = nullptr;

// Events collected under the lock, posted after it is released.
struct Pending {
  // At most three events: lOnDevice adds at most two (end of media or looped, then stopped at
  // time), and waveCtrl_start adds one.
  MediaEvent events[3];
  int count = 0;
  void add(int32_t id, uint32_t code, int32_t value) {
    events[count++] = {static_cast<uint32_t>(id), kMediaTypeWav, code, 0, static_cast<uint32_t>(value)};
  }
  void post() {
    // The event is passed by the address of its first field.
    for (int i = 0; i < count; ++i) mediaBase_postEvent(&events[i].playerId);
  }
};

int32_t lTrace(const char* name, int32_t result) {
  TracePrintfA("%s %s\n", name, result == 0 ? "JKMEDIA_RESULT_OK" : "JKMEDIA_RESULT_ERROR");
  return result;
}

WavPlayer* lFind(int32_t id) {
  for (WavPlayer* p = gPlayers; p != nullptr; p = p->next)
    if (p->id == id) return p;
  return nullptr;
}

// A player or check id: check ids name the player id + 0x10000.
WavPlayer* lFindAny(int32_t id) { return lFind(id > kMediaCheckIdBase ? id - kMediaCheckIdBase : id); }

void lSetTime(WavPlayer* p, int32_t t) {
  // Only whole seconds move the read position: at byte rate 8000, t = 2,500,000 reads from
  // dataOffset + 16,000, while both times keep 2,500,000. The position is clamped to the end of
  // the data.
  const int64_t at = p->dataOffset + int64_t{t / 1000000} * p->byteRate;
  const int64_t end = int64_t{p->dataOffset} + p->dataSize;
  p->readPos = static_cast<int32_t>(at < end ? at : end);
  p->positionWritten = t;
  p->mediaTime = t;
}

// Fills buffer i and writes it: 1, or 0 when no data are left.
int32_t lFill(WavPlayer* p, int32_t i) {
  const int32_t bpm = p->bytesPerMs();
  const int32_t pMs = p->positionWritten / 1000;
  const int32_t tMs = p->dataSize / bpm;
  // The end comes when the queued time reaches the data length, both in whole ms.
  if (pMs >= tMs) return 0;
  int64_t n = int64_t{tMs - pMs} * bpm;
  // One buffer holds at most 20 ms (byteRate / 50 bytes); at 8000 bytes per second and blockAlign
  // 2 that is 160 bytes, which adds 20,000 µs below.
  if (n > p->byteRate / kBuffersPerSecond) n = p->byteRate / kBuffersPerSecond;
  const int64_t left = int64_t{p->dataOffset} + p->dataSize - p->readPos;
  if (n > left) n = left;
  n -= n % p->blockAlign;  // a buffer ending inside a frame would never be done
  if (n <= 0) return 0;
  std::copy(p->data + p->readPos, p->data + p->readPos + n, p->buffers[i]);
  p->readPos += static_cast<int32_t>(n);
  p->positionWritten += static_cast<int32_t>(n / bpm * 1000);
  WAVEHDR& h = p->headers[i];
  // A header is cleared before each prepare so flags from its last use do not carry over.
  h = WAVEHDR{};
  h.lpData = p->buffers[i];
  h.dwBufferLength = static_cast<DWORD>(n);
  if (waveOutPrepareHeader(p->device, &h, sizeof h) != MMSYSERR_NOERROR ||
      waveOutWrite(p->device, &h, sizeof h) != MMSYSERR_NOERROR)
    return 0;
  ++p->buffersQueued;
  return 1;
}

// Fills the free buffers in order, up to four queued: the number written.
int32_t lFillFree(WavPlayer* p) {
  int32_t written = 0;
  // Stops at the first buffer that cannot be filled.
  while (p->buffersQueued < kBuffers) {
    if (lFill(p, (p->nextBuffer + p->buffersQueued) % kBuffers) == 0) break;
    ++written;
  }
  return written;
}

// Frees the buffer memory and empties the ring.
void lFreeBuffers(WavPlayer* p) {
  for (int32_t i = 0; i < kBuffers; ++i) {
    delete[] p->buffers[i];
    p->buffers[i] = nullptr;
    p->headers[i] = WAVEHDR{};
  }
  p->buffersQueued = 0;
  p->nextBuffer = 0;
}

void lOnDevice(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR);

// Finds the chunks and opens the device with the file's format: 0, or -1.
// Called without the lock (the device calls back on open).
int32_t lOpenDevice(int32_t id, const uint8_t* data, int32_t length, WaveChunks* chunks, HWAVEOUT* device) {
  // At least one byte per millisecond is required, because lFill and lOnDevice divide by
  // bytesPerMs.
  if (waveChunks_search(data, length, chunks) != 0 || chunks->format.nAvgBytesPerSec / 1000 == 0 ||
      chunks->format.nAvgBytesPerSec > 0x7FFFFFFFu / 2)
    return -1;
  // A format query only asks whether the device can play the format; nothing is opened.
  if (waveOutOpen(nullptr, WAVE_MAPPER, &chunks->format, 0, 0, WAVE_FORMAT_QUERY) != MMSYSERR_NOERROR)
    return -1;
  // The player id is the callback's instance, so lOnDevice looks the player up by id and a
  // destroyed player is simply not found.
  return waveOutOpen(device, WAVE_MAPPER, &chunks->format, reinterpret_cast<DWORD_PTR>(lOnDevice),
                     static_cast<DWORD_PTR>(id), CALLBACK_FUNCTION) == MMSYSERR_NOERROR
             ? 0
             : -1;
}

// Returns every queued buffer and closes the device (no lock held).
void lRelease(HWAVEOUT device) {
  if (device == nullptr) return;
  waveOutReset(device);
  waveOutClose(device);
}

void lOnDevice(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR) {
  if (message != WOM_DONE) return;
  Pending pending;
  {
    std::lock_guard<std::mutex> lock(gLock);
    WavPlayer* p = lFind(static_cast<int32_t>(instance));
    // Callbacks for players that are neither started nor paused are dropped; stop sets the state
    // first, so the buffers that waveOutReset returns land here.
    if (p == nullptr || (p->state != kMediaStateStarted && p->state != kMediaStatePaused)) return;
    WAVEHDR& h = p->headers[p->nextBuffer];
    // Buffers come back in queue order, so only the oldest header is accepted.
    if (reinterpret_cast<WAVEHDR*>(param1) != &h || p->buffersQueued == 0) return;
    waveOutUnprepareHeader(p->device, &h, sizeof h);
    --p->buffersQueued;
    p->nextBuffer = (p->nextBuffer + 1) % kBuffers;
    // Media time advances by the whole milliseconds of the returned buffer.
    p->mediaTime += static_cast<int32_t>(h.dwBufferLength / p->bytesPerMs() * 1000);
    // A paused player takes back its buffers but queues no new ones.
    if (p->state != kMediaStateStarted) return;
    lFillFree(p);
    // No buffer could be queued, so the data are used up; the queued time before the rewind is
    // reported.
    if (p->buffersQueued == 0) {
      const int32_t before = p->positionWritten;
      lSetTime(p, 0);
      // On the last pass the player returns to Prefetched at time 0; otherwise a positive count is
      // decremented and the ring is refilled from the start.
      if (p->loopCount == 1) {
        p->state = kMediaStatePrefetched;
        pending.add(p->id, kMediaEventEndOfMedia, before);
      } else {
        if (p->loopCount > 0) --p->loopCount;
        p->nextBuffer = 0;
        lFillFree(p);
        pending.add(p->id, kMediaEventLooped, before);
      }
    }
    // The stop time is checked once per returned buffer, about every 20 ms, and is cleared after
    // it fires.
    if (p->state == kMediaStateStarted && p->effectiveStop <= p->mediaTime) {
      p->state = kMediaStatePaused;
      waveOutPause(p->device);
      p->stopHigh = kMediaNoStopHigh;
      p->stopLow = kMediaNoStopLow;
      p->effectiveStop = kMediaNoStop;
      pending.add(p->id, kMediaEventStoppedAtTime, p->mediaTime);
    }
  }
  pending.post();
}

int32_t lGetMimeType(const char16_t** text) {
  if (text != nullptr) *text = kMimeType;
  // The length without the terminator: 11 for "audio/x-wav".
  return static_cast<int32_t>(sizeof kMimeType / sizeof kMimeType[0]) - 1;
}

int32_t lProbe(const uint8_t* data, int32_t length) {
  // Checks "RIFF" at 0 and "WAVE" at 8; the size field in bytes 4..7 is not checked.
  return data != nullptr && length >= 12 && std::equal(data, data + 4, "RIFF") &&
                 std::equal(data + 8, data + 12, "WAVE")
             ? 1
             : 0;
}

// Takes the smallest free id from 1 up, and returns 0 when ids would reach kMediaCheckIdBase (so
// check ids stay distinct) or memory runs out. The caller holds gLock.
int32_t lCreateLocked() {
  int32_t id = 1;
  for (bool taken = true; taken;) {
    taken = lFind(id) != nullptr;
    if (taken) ++id;
  }
  if (id >= kMediaCheckIdBase) return 0;
  auto* p = new (std::nothrow) WavPlayer;
  if (p == nullptr) return 0;
  p->id = id;
  WavPlayer** tail = &gPlayers;
  while (*tail != nullptr) tail = &(*tail)->next;
  *tail = p;
  return id;
}

int32_t waveCtrl_create() {
  std::lock_guard<std::mutex> lock(gLock);
  return lCreateLocked();
}

// A check player is an ordinary Realized player; the caller gets its id plus kMediaCheckIdBase.
int32_t lOpenForCheck(const uint8_t* data, int32_t length) {
  if (data == nullptr || length <= 0) return 0;
  std::lock_guard<std::mutex> lock(gLock);
  const int32_t id = lCreateLocked();
  if (id == 0) return 0;
  WavPlayer* p = lFind(id);
  p->data = data;
  p->length = length;
  p->state = kMediaStateRealized;
  return id + kMediaCheckIdBase;
}

// Copies the data under the lock, then opens the device without it and closes it at once, so a
// success only shows the format can be played. No player has the check id, so callbacks with that
// instance find nothing.
int32_t waveCtrl_check(int32_t checkId, int32_t*) {
  const uint8_t* data = nullptr;
  int32_t length = 0;
  {
    std::lock_guard<std::mutex> lock(gLock);
    WavPlayer* p = lFindAny(checkId);
    if (p == nullptr) {
      TracePrintfA("waveCtrl_check not get player\n");
      return -1;
    }
    data = p->data;
    length = p->length;
  }
  if (data == nullptr) {
    TracePrintfA("waveCtrl_check not set data\n");
    return -1;
  }
  WaveChunks chunks{};
  HWAVEOUT device = nullptr;
  if (lOpenDevice(checkId, data, length, &chunks, &device) != 0) {
    TracePrintfA("waveCtrl_check search data chunk error\n");
    return -1;
  }
  waveOutClose(device);
  return lTrace("waveCtrl_check", 0);
}

int32_t waveCtrl_stop(int32_t id);
int32_t waveCtrl_unload(int32_t id);

int32_t waveCtrl_destroy(int32_t id) {
  // Stop and unload take the lock themselves and return -1 when the player is not in their states,
  // so they run first, before the lock.
  waveCtrl_stop(id);
  waveCtrl_unload(id);
  std::lock_guard<std::mutex> lock(gLock);
  for (WavPlayer** at = &gPlayers; *at != nullptr; at = &(*at)->next) {
    if ((*at)->id != id) continue;
    WavPlayer* p = *at;
    *at = p->next;
    lFreeBuffers(p);
    delete p;
    return lTrace("waveCtrl_destroy", 0);
  }
  return lTrace("waveCtrl_destroy", -1);
}

int32_t lCheckClose(int32_t checkId) {
  return checkId > kMediaCheckIdBase ? waveCtrl_destroy(checkId - kMediaCheckIdBase) : -1;
}

// Reports 0 and 0 for any known id.
int32_t lCheckExtent(int32_t checkId, int32_t* a, int32_t* b) {
  if (a == nullptr || b == nullptr) return -1;
  std::lock_guard<std::mutex> lock(gLock);
  if (lFindAny(checkId) == nullptr) return -1;
  *a = 0;
  *b = 0;
  return 0;
}

int32_t waveCtrl_set(int32_t id, const uint8_t* data, int32_t length, int32_t) {
  std::lock_guard<std::mutex> lock(gLock);
  WavPlayer* p = lFind(id);
  // The data can only change before load; null data sets the player back to Empty.
  if (p == nullptr || p->state >= kMediaStatePrefetched) return lTrace("waveCtrl_set", -1);
  p->data = data;
  p->length = data != nullptr ? length : 0;
  p->state = data != nullptr ? kMediaStateRealized : kMediaStateEmpty;
  return lTrace("waveCtrl_set", 0);
}

int32_t waveVolCtrl_setVolume(int32_t id, int32_t volume);

// Reads the data under the lock, opens the device without it, then commits under the lock again,
// after checking that the player still exists and is Realized, since another call may have run in
// between.
int32_t waveCtrl_load(int32_t id) {
  const uint8_t* data = nullptr;
  int32_t length = 0;
  {
    std::lock_guard<std::mutex> lock(gLock);
    WavPlayer* p = lFind(id);
    if (p == nullptr || p->state != kMediaStateRealized || p->data == nullptr)
      return lTrace("waveCtrl_load", -1);
    data = p->data;
    length = p->length;
  }
  WaveChunks chunks{};
  HWAVEOUT device = nullptr;
  if (lOpenDevice(id, data, length, &chunks, &device) != 0) return lTrace("waveCtrl_load", -1);
  int32_t duration = 0;
  int32_t volume = 0;
  {
    std::lock_guard<std::mutex> lock(gLock);
    WavPlayer* p = lFind(id);
    bool ok = p != nullptr && p->state == kMediaStateRealized;
    for (int32_t i = 0; ok && i < kBuffers; ++i) {
      // Each buffer holds one 20 ms block, the most lFill copies.
      p->buffers[i] = new (std::nothrow) char[chunks.format.nAvgBytesPerSec / kBuffersPerSecond];
      ok = p->buffers[i] != nullptr;
    }
    if (!ok) {
      if (p != nullptr) lFreeBuffers(p);
    } else {
      p->device = device;
      // Once the player owns the device, the local handle is cleared so the close below runs only
      // on failure.
      device = nullptr;
      p->byteRate = static_cast<int32_t>(chunks.format.nAvgBytesPerSec);
      p->blockAlign = chunks.format.nBlockAlign;
      p->dataOffset = chunks.dataOffset;
      p->dataSize = chunks.dataSize;
      p->readPos = chunks.dataOffset;
      p->state = kMediaStatePrefetched;
      duration = p->durationUs();
      volume = p->volume;
    }
  }
  if (device != nullptr) {
    waveOutClose(device);
    return lTrace("waveCtrl_load", -1);
  }
  const MediaEvent event{static_cast<uint32_t>(id), kMediaTypeWav, kMediaEventDuration, 0,
                         static_cast<uint32_t>(duration)};
  // The duration event is posted outside the lock, then the stored volume is applied to the new
  // device.
  mediaBase_postEvent(&event.playerId);
  waveVolCtrl_setVolume(id, volume);
  return lTrace("waveCtrl_load", 0);
}

int32_t waveCtrl_start(int32_t id, int32_t loopCount) {
  Pending pending;
  int32_t result = -1;
  {
    std::lock_guard<std::mutex> lock(gLock);
    WavPlayer* p = lFind(id);
    if (p != nullptr && p->dataSize > 0 && p->state == kMediaStatePrefetched) {
      p->loopCount = loopCount;
      p->buffersQueued = 0;
      p->nextBuffer = 0;
      p->state = kMediaStateStarted;
      result = 0;
      const int32_t duration = p->durationUs();
      // If the last pass queued everything, start handles the end of a pass first: with a loop
      // count of 1 it reports end of media and stays Prefetched, otherwise it counts one loop.
      if (p->positionWritten >= duration) {
        lSetTime(p, 0);
        if (p->loopCount == 1) {
          p->state = kMediaStatePrefetched;
          pending.add(id, kMediaEventEndOfMedia, duration);
        } else {
          if (p->loopCount > 0) --p->loopCount;
          pending.add(id, kMediaEventLooped, duration);
        }
      }
      if (p->state == kMediaStateStarted) {
        // Recomputes readPos and sets mediaTime to the queued time, then restarts the device (it
        // may have been paused by a stop time) and fills the ring.
        lSetTime(p, p->positionWritten);
        waveOutRestart(p->device);
        lFillFree(p);
      }
    }
  }
  pending.post();
  return lTrace("waveCtrl_start", result);
}

int32_t waveCtrl_stop(int32_t id) {
  HWAVEOUT device = nullptr;
  {
    std::lock_guard<std::mutex> lock(gLock);
    WavPlayer* p = lFind(id);
    if (p == nullptr || (p->state != kMediaStateStarted && p->state != kMediaStatePaused))
      return lTrace("waveCtrl_stop", -1);
    // Prefetched is set before the reset so that lOnDevice drops the returned buffers; the reset
    // runs without the lock because it calls back.
    p->state = kMediaStatePrefetched;
    device = p->device;
  }
  waveOutReset(device);
  std::lock_guard<std::mutex> lock(gLock);
  if (WavPlayer* p = lFind(id)) {
    // All four headers are unprepared and the position goes back to 0.
    for (WAVEHDR& h : p->headers) waveOutUnprepareHeader(p->device, &h, sizeof h);
    p->buffersQueued = 0;
    p->nextBuffer = 0;
    lSetTime(p, 0);
  }
  return lTrace("waveCtrl_stop", 0);
}

int32_t waveCtrl_pause(int32_t id) {
  std::lock_guard<std::mutex> lock(gLock);
  WavPlayer* p = lFind(id);
  if (p == nullptr || p->state != kMediaStateStarted) return lTrace("waveCtrl_pause", -1);
  p->state = kMediaStatePaused;
  waveOutPause(p->device);
  return lTrace("waveCtrl_pause", 0);
}

// The ring is refilled before the device restarts.
int32_t waveCtrl_restart(int32_t id) {
  std::lock_guard<std::mutex> lock(gLock);
  WavPlayer* p = lFind(id);
  if (p == nullptr || p->dataSize == 0 || p->state != kMediaStatePaused)
    return lTrace("waveCtrl_restart", -1);
  lFillFree(p);
  p->state = kMediaStateStarted;
  waveOutRestart(p->device);
  return lTrace("waveCtrl_restart", 0);
}

int32_t waveCtrl_unload(int32_t id) {
  HWAVEOUT device = nullptr;
  {
    std::lock_guard<std::mutex> lock(gLock);
    WavPlayer* p = lFind(id);
    if (p == nullptr || p->state < kMediaStatePrefetched) return lTrace("waveCtrl_unload", -1);
    // The device is detached under the lock, reset and closed without it, and only then are the
    // buffers freed.
    p->state = kMediaStateRealized;
    device = p->device;
    p->device = nullptr;
  }
  lRelease(device);
  std::lock_guard<std::mutex> lock(gLock);
  if (WavPlayer* p = lFind(id)) lFreeBuffers(p);
  return lTrace("waveCtrl_unload", 0);
}

int32_t waveCtrl_getState(int32_t id) {
  std::lock_guard<std::mutex> lock(gLock);
  WavPlayer* p = lFind(id);
  return p == nullptr ? 0 : p->state;
}

int32_t waveCtrl_getDuration(int32_t id, int32_t* high, int32_t* low) {
  if (high == nullptr || low == nullptr) return 0;
  *high = -1;
  *low = -1;
  std::lock_guard<std::mutex> lock(gLock);
  WavPlayer* p = lFindAny(id);
  // Accepts check ids; high and low stay -1 when the player has no loaded data.
  if (p == nullptr || p->byteRate == 0 || p->dataSize == 0) return -1;
  *high = 0;
  *low = p->durationUs();
  return 0;
}

int32_t waveCtrl_setTime(int32_t id, int32_t high, int32_t low) {
  std::lock_guard<std::mutex> lock(gLock);
  WavPlayer* p = lFind(id);
  if (p == nullptr) return lTrace("waveCtrl_setTime", -1);
  lSetTime(p, mediaTimeArgument(high, static_cast<uint32_t>(low)));
  return lTrace("waveCtrl_setTime", 0);
}

int32_t waveCtrl_getTime(int32_t id, int32_t* high, int32_t* low) {
  if (high == nullptr || low == nullptr) return -1;
  std::lock_guard<std::mutex> lock(gLock);
  WavPlayer* p = lFind(id);
  *high = 0;
  *low = p == nullptr ? 0 : p->mediaTime;
  return p == nullptr ? -1 : 0;
}

int32_t waveCtrl_getIncludedContents(int32_t id) {
  std::lock_guard<std::mutex> lock(gLock);
  return lFind(id) != nullptr ? 1 : 0;
}

// Stop and unload reset the position and state, so both are saved first and written back, leaving
// a player without a device that resume can rebuild.
int32_t waveCtrl_suspend(int32_t id) {
  int32_t state = 0;
  int32_t position = 0;
  {
    std::lock_guard<std::mutex> lock(gLock);
    WavPlayer* p = lFind(id);
    if (p == nullptr) return -1;
    state = p->state;
    position = p->positionWritten;
  }
  if (state == kMediaStateStarted || state == kMediaStatePaused) waveCtrl_stop(id);
  if (state >= kMediaStatePrefetched) waveCtrl_unload(id);
  std::lock_guard<std::mutex> lock(gLock);
  if (WavPlayer* p = lFind(id)) {
    p->state = state;
    p->positionWritten = position;
  }
  return 0;
}

int32_t waveSpCtrl_setSpeed(int32_t id, int32_t rate);

int32_t waveCtrl_resume(int32_t id) {
  int32_t state = 0;
  int32_t position = 0;
  int32_t volume = 0;
  int32_t rate = 0;
  int32_t loopCount = 0;
  {
    std::lock_guard<std::mutex> lock(gLock);
    WavPlayer* p = lFind(id);
    if (p == nullptr) return -1;
    state = p->state;
    if (state < kMediaStatePrefetched) return 0;
    position = p->positionWritten;
    volume = p->volume;
    rate = p->rate;
    loopCount = p->loopCount;
    // Set to Realized so that waveCtrl_load accepts the player; a player saved as Paused comes
    // back Prefetched.
    p->state = kMediaStateRealized;
  }
  if (waveCtrl_load(id) != 0) return -1;
  waveCtrl_setTime(id, 0, position);
  waveVolCtrl_setVolume(id, volume);
  if (rate != 100000) waveSpCtrl_setSpeed(id, rate);
  if (state == kMediaStateStarted) waveCtrl_start(id, loopCount);
  return 0;
}

int32_t waveVolCtrl_setVolume(int32_t id, int32_t volume) {
  std::lock_guard<std::mutex> lock(gLock);
  WavPlayer* p = lFind(id);
  if (p == nullptr || volume < 0 || volume > kVolumeMax) return lTrace("waveVolCtrl_setVolume", -1);
  // Volume x 0x2000200 puts volume x 512 in both 16-bit channel halves: 127 gives 65,024, 100
  // gives 51,200.
  if (p->device != nullptr) waveOutSetVolume(p->device, static_cast<DWORD>(volume) * 0x2000200u);
  p->volume = volume;
  return lTrace("waveVolCtrl_setVolume", 0);
}

int32_t waveVolCtrl_getVolume(int32_t id) {
  std::lock_guard<std::mutex> lock(gLock);
  WavPlayer* p = lFind(id);
  return p == nullptr ? 0 : p->volume;
}

int32_t waveStopCtrl_setStopTime(int32_t id, int32_t high, int32_t low) {
  std::lock_guard<std::mutex> lock(gLock);
  WavPlayer* p = lFind(id);
  if (p == nullptr) return lTrace("waveStopCtrl_setStopTime", -1);
  p->stopHigh = high;
  p->stopLow = static_cast<uint32_t>(low);
  // Cached so that lOnDevice compares a single value.
  p->effectiveStop = mediaEffectiveStopTime(high, p->stopLow);
  return lTrace("waveStopCtrl_setStopTime", 0);
}

int32_t waveStopCtrl_getStopTime(int32_t id, int32_t* high, int32_t* low) {
  if (high == nullptr || low == nullptr) return -1;
  std::lock_guard<std::mutex> lock(gLock);
  WavPlayer* p = lFind(id);
  if (p == nullptr) return -1;
  *high = p->stopHigh;
  *low = static_cast<int32_t>(p->stopLow);
  return 0;
}

int32_t waveSpCtrl_setSpeed(int32_t id, int32_t rate) {
  std::lock_guard<std::mutex> lock(gLock);
  WavPlayer* p = lFind(id);
  if (p == nullptr) return lTrace("waveSpCtrl_setSpeed", -1);
  if (rate < kSpeedMin || rate > kSpeedMax) {
    TracePrintfA("waveSpCtrl_setSpeed range over \n");
    return lTrace("waveSpCtrl_setSpeed", -1);
  }
  // Steps of 1/16 in 16.16 fixed point.
  const DWORD fixed = static_cast<DWORD>(rate * 16 / 100000) * 4096u;
  // Needs a loaded device; on failure the stored rate stays unchanged.
  if (p->device == nullptr || waveOutSetPlaybackRate(p->device, fixed) != MMSYSERR_NOERROR)
    return lTrace("waveSpCtrl_setSpeed", -1);
  p->rate = rate;
  return lTrace("waveSpCtrl_setSpeed", 0);
}

int32_t waveSpCtrl_getSpeed(int32_t id) {
  std::lock_guard<std::mutex> lock(gLock);
  WavPlayer* p = lFind(id);
  DWORD fixed = 0;
  if (p == nullptr || p->device == nullptr || waveOutGetPlaybackRate(p->device, &fixed) != MMSYSERR_NOERROR)
    return -1;
  // Back from 16.16: 0x18000 >> 12 = 24 sixteenths, 24 x 100000 >> 4 = 150000.
  return static_cast<int32_t>(((fixed >> 12) * 100000u) >> 4);
}

int32_t waveSpCtrl_getSpeedRange(int32_t id, int32_t* minimum, int32_t* maximum) {
  if (minimum == nullptr || maximum == nullptr) return -1;
  std::lock_guard<std::mutex> lock(gLock);
  const bool known = lFind(id) != nullptr;
  *minimum = known ? kSpeedMin : 0;
  *maximum = known ? kSpeedMax : 0;
  return known ? 0 : -1;
}

const MediaVolumeController kVolume = {waveVolCtrl_setVolume, waveVolCtrl_getVolume};
const MediaSpeedController kSpeed = {waveSpCtrl_setSpeed, waveSpCtrl_getSpeed, waveSpCtrl_getSpeedRange};
const MediaStopController kStop = {waveStopCtrl_setStopTime, waveStopCtrl_getStopTime};
// The optional controller slots: none in the first, then speed and stop time.
const void* const kOptional[kMediaOptionalCount] = {nullptr, &kSpeed, &kStop};

// Positional initialisation, so the order must match the fields of MediaPlayerFuncs.
const MediaPlayerFuncs kFuncs = {kMediaTypeWav,
                                 lGetMimeType,
                                 lProbe,
                                 lOpenForCheck,
                                 waveCtrl_check,
                                 lCheckClose,
                                 lCheckExtent,
                                 waveCtrl_create,
                                 waveCtrl_destroy,
                                 waveCtrl_set,
                                 waveCtrl_load,
                                 waveCtrl_start,
                                 waveCtrl_stop,
                                 waveCtrl_pause,
                                 waveCtrl_restart,
                                 waveCtrl_unload,
                                 waveCtrl_getState,
                                 waveCtrl_getDuration,
                                 waveCtrl_setTime,
                                 waveCtrl_getTime,
                                 waveCtrl_getIncludedContents,
                                 waveCtrl_suspend,
                                 waveCtrl_resume,
                                 &kMediaNullEventController,
                                 &kVolume,
                                 &kMediaNullUserController,
                                 nullptr,
                                 kOptional};

}  // namespace

const MediaPlayerFuncs* waveCtrl_getHandler() { return &kFuncs; }

void waveCtrl_destroyAll() {
  // The head's id is read under the lock and the player is destroyed outside it, since destroy
  // takes the lock itself; check players sit in the same list and go too.
  for (;;) {
    int32_t id = 0;
    {
      std::lock_guard<std::mutex> lock(gLock);
      if (gPlayers == nullptr) return;
      id = gPlayers->id;
    }
    waveCtrl_destroy(id);
  }
}
