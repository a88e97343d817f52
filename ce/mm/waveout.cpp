// waveOut (see waveout.h).
#include "ce/mm/waveout.h"

#include <unistd.h>

#include <cstdio>

#include "ce/mm/callback_thread.h"
#include "ce/mm/mixer.h"
#include "ce/mm/mmconfig.h"

namespace {

// Handles count up and are never reused while the process runs (a stale
// handle finds nothing); they stay small numbers, never host pointers.
uint32_t gNextHandle = 0x100;

// Turns the device's small counter value into the opaque handle handed to callers.
HWAVEOUT lHandle(const VsCeMmDevice& d) { return reinterpret_cast<HWAVEOUT>(uintptr_t{d.handle}); }

// Runs the collected callbacks in order on the calling thread, with param2 always 0.
void lRun(const std::vector<VsCeMmCallback>& calls) {
  for (const VsCeMmCallback& c : calls) c.proc(c.device, c.message, c.instance, c.param1, 0);
}

// Rejects a null header or a size smaller than WAVEHDR; a larger size is accepted.
MMRESULT lCheckHeader(const WAVEHDR* header, UINT size) {
  if (header == nullptr || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  return MMSYSERR_NOERROR;
}

// E.g. lHex("volume", 0x4000FFFF) gives "volume 0x4000ffff" for the device log.
std::string lHex(const char* what, DWORD value) {
  char line[64];
  std::snprintf(line, sizeof line, "%s 0x%08x", what, value);
  return line;
}

// The MIDI wave format: a whole WAVEFORMAT_MIDI with a resolution, and a
// SoundFont to play it with.
MMRESULT lCheckMidi(const WAVEFORMATEX* format) {
  const auto* midi = reinterpret_cast<const WAVEFORMAT_MIDI*>(format);
  // cbSize is checked first, so the MIDI fields are read only when the format claims to carry
  // them.
  if (format->cbSize < kWaveFormatMidiExtra || midi->TicksPerQuarterNote == 0) return WAVERR_BADFORMAT;
  const std::string& soundFont = vsCeMm_config().soundFont;
  // Queries check this too, so an unset or unreadable SoundFont makes even a MIDI query fail with
  // MMSYSERR_NODRIVER.
  if (soundFont.empty() || access(soundFont.c_str(), R_OK) != 0) return MMSYSERR_NODRIVER;
  return MMSYSERR_NOERROR;
}

}  // namespace

UINT waveOutGetNumDevs() { return 1; }

MMRESULT waveOutOpen(HWAVEOUT* device, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR callback,
                     DWORD_PTR instance, DWORD flags) {
  // Only device 0 and WAVE_MAPPER exist.
  if (deviceId != 0 && deviceId != WAVE_MAPPER) return MMSYSERR_BADDEVICEID;
  const DWORD kind = flags & CALLBACK_TYPEMASK;
  // Only null and function callbacks are accepted, and any flag bit outside the callback type and
  // WAVE_FORMAT_QUERY is refused.
  if ((kind != CALLBACK_NULL && kind != CALLBACK_FUNCTION) ||
      (flags & ~(CALLBACK_TYPEMASK | WAVE_FORMAT_QUERY)))
    return MMSYSERR_INVALFLAG;
  if (format == nullptr) return MMSYSERR_INVALPARAM;
  const bool midi = format->wFormatTag == WAVE_FORMAT_MIDI;
  const MMRESULT checked = midi ? lCheckMidi(format) : vsCeMmPcm_checkFormat(format);
  if (checked != MMSYSERR_NOERROR) return checked;
  // A query ends after the format check, before the handle pointer is checked, so device may be
  // null and nothing is created.
  if ((flags & WAVE_FORMAT_QUERY) != 0) return MMSYSERR_NOERROR;
  if (device == nullptr) return MMSYSERR_INVALPARAM;
  auto d = std::make_unique<VsCeMmDevice>();
  if (midi) {
    d->midi = VsCeMmMidiDevice::create(*reinterpret_cast<const WAVEFORMAT_MIDI*>(format),
                                       vsCeMm_config().soundFont);
    // If the synthesiser cannot be created, d is released here and no handle is issued.
    if (d->midi == nullptr) return MMSYSERR_NODRIVER;
  }
  d->format = *format;
  // Only the base WAVEFORMATEX is copied, so cbSize is cleared to match what is stored.
  d->format.cbSize = 0;
  d->proc = kind == CALLBACK_FUNCTION ? reinterpret_cast<WAVEOUTPROC>(callback) : nullptr;
  d->instance = instance;
  d->pcm.format = d->format;
  // Sets the stream's step from the device's starting playback rate before the mixer can read it.
  vsCeMmPcm_setRate(&d->pcm, d->playbackRate);
  VsCeMmDevice* added;
  {
    std::lock_guard<std::mutex> lock(gVsCeMmLock);
    // Numbering under the lock gives concurrent opens distinct handles.
    d->handle = gNextHandle++;
    added = vsCeMmMixer_addLocked(std::move(d));
    *device = lHandle(*added);
  }
  // WOM_OPEN runs directly on the opening thread, outside the lock.
  if (added->proc != nullptr) added->proc(*device, WOM_OPEN, instance, 0, 0);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT device) {
  // Callbacks posted for this device come first: none arrives after the close.
  vsCeMmCallbacks_flush();
  WAVEOUTPROC proc;
  DWORD_PTR instance;
  {
    std::lock_guard<std::mutex> lock(gVsCeMmLock);
    VsCeMmDevice* d = vsCeMmMixer_findLocked(device);
    if (d == nullptr) return MMSYSERR_INVALHANDLE;
    // While any header is queued, close refuses; waveOutReset empties the queue first.
    if (!d->queue.empty()) return WAVERR_STILLPLAYING;
    proc = d->proc;
    instance = d->instance;
    vsCeMmMixer_logLocked(*d, "close");
    vsCeMmMixer_backendLocked()->deviceClosed(*d);
    // The backend sees the close before the device is erased; d is not touched after the erase.
    vsCeMmMixer_devicesLocked().erase(d->handle);
  }
  // WOM_CLOSE is called outside the lock, after the flush above, so it is the device's last
  // message.
  if (proc != nullptr) proc(device, WOM_CLOSE, instance, 0, 0);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size) {
  if (MMRESULT r = lCheckHeader(header, size)) return r;
  std::lock_guard<std::mutex> lock(gVsCeMmLock);
  if (vsCeMmMixer_findLocked(device) == nullptr) return MMSYSERR_INVALHANDLE;
  // A queued header cannot be prepared again; preparing an idle header twice succeeds.
  if ((header->dwFlags & WHDR_INQUEUE) != 0) return WAVERR_STILLPLAYING;
  header->dwFlags |= WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size) {
  if (MMRESULT r = lCheckHeader(header, size)) return r;
  std::lock_guard<std::mutex> lock(gVsCeMmLock);
  if (vsCeMmMixer_findLocked(device) == nullptr) return MMSYSERR_INVALHANDLE;
  if ((header->dwFlags & WHDR_INQUEUE) != 0) return WAVERR_STILLPLAYING;
  header->dwFlags &= ~WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutWrite(HWAVEOUT device, WAVEHDR* header, UINT size) {
  if (MMRESULT r = lCheckHeader(header, size)) return r;
  std::lock_guard<std::mutex> lock(gVsCeMmLock);
  VsCeMmDevice* d = vsCeMmMixer_findLocked(device);
  if (d == nullptr) return MMSYSERR_INVALHANDLE;
  // Only prepared headers that are not already queued are accepted, so a header never sits in a
  // queue twice.
  if ((header->dwFlags & WHDR_PREPARED) == 0) return WAVERR_UNPREPARED;
  if ((header->dwFlags & WHDR_INQUEUE) != 0) return WAVERR_STILLPLAYING;
  // Clears DONE and sets INQUEUE, keeping PREPARED and any loop flags.
  header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
  d->queue.push_back(header);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutReset(HWAVEOUT device) {
  std::vector<VsCeMmCallback> calls;
  {
    std::lock_guard<std::mutex> lock(gVsCeMmLock);
    VsCeMmDevice* d = vsCeMmMixer_findLocked(device);
    if (d == nullptr) return MMSYSERR_INVALHANDLE;
    // The whole queue, including a partly played head, is copied out and finished; the WOM_DONE
    // calls are collected in calls and delivered after the lock is released.
    std::vector<WAVEHDR*> all(d->queue.begin(), d->queue.end());
    d->queue.clear();
    vsCeMmMixer_finishLocked(*d, all, &calls);
    if (d->midi != nullptr) d->midi->reset();
    // The stream state is cleared but its format and step are kept, so a playback rate set earlier
    // survives the reset.
    const WAVEFORMATEX format = d->pcm.format;
    const uint64_t step = d->pcm.step;
    d->pcm = PcmStream{};
    d->pcm.format = format;
    d->pcm.step = step;
    // The position restarts at zero and a paused device resumes.
    d->bytesPlayed = 0;
    d->paused = false;
    vsCeMmMixer_logLocked(*d, "reset");
  }
  // Every WOM_DONE is delivered before the reset returns: inline on the
  // callback thread, else posted behind what is queued and waited for.
  if (vsCeMmCallbacks_onCallbackThread()) {
    lRun(calls);
  } else {
    for (const VsCeMmCallback& c : calls) vsCeMmCallbacks_post(c);
    vsCeMmCallbacks_flush();
  }
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutPause(HWAVEOUT device) {
  std::lock_guard<std::mutex> lock(gVsCeMmLock);
  VsCeMmDevice* d = vsCeMmMixer_findLocked(device);
  if (d == nullptr) return MMSYSERR_INVALHANDLE;
  d->paused = true;
  vsCeMmMixer_logLocked(*d, "pause");
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutRestart(HWAVEOUT device) {
  std::lock_guard<std::mutex> lock(gVsCeMmLock);
  VsCeMmDevice* d = vsCeMmMixer_findLocked(device);
  if (d == nullptr) return MMSYSERR_INVALHANDLE;
  d->paused = false;
  vsCeMmMixer_logLocked(*d, "restart");
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutSetVolume(HWAVEOUT device, DWORD volume) {
  std::lock_guard<std::mutex> lock(gVsCeMmLock);
  VsCeMmDevice* d = vsCeMmMixer_findLocked(device);
  if (d == nullptr) return MMSYSERR_INVALHANDLE;
  d->volume = volume;
  vsCeMmMixer_logLocked(*d, lHex("volume", volume));
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetVolume(HWAVEOUT device, DWORD* volume) {
  if (volume == nullptr) return MMSYSERR_INVALPARAM;
  std::lock_guard<std::mutex> lock(gVsCeMmLock);
  VsCeMmDevice* d = vsCeMmMixer_findLocked(device);
  if (d == nullptr) return MMSYSERR_INVALHANDLE;
  *volume = d->volume;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutSetPlaybackRate(HWAVEOUT device, DWORD rate) {
  std::lock_guard<std::mutex> lock(gVsCeMmLock);
  VsCeMmDevice* d = vsCeMmMixer_findLocked(device);
  if (d == nullptr) return MMSYSERR_INVALHANDLE;
  // MIDI devices have no playback rate.
  if (d->format.wFormatTag != WAVE_FORMAT_PCM) return MMSYSERR_NOTSUPPORTED;
  // A zero rate is refused.
  if (rate == 0) return MMSYSERR_INVALPARAM;
  d->playbackRate = rate;
  vsCeMmPcm_setRate(&d->pcm, rate);
  vsCeMmMixer_logLocked(*d, lHex("rate", rate));
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetPlaybackRate(HWAVEOUT device, DWORD* rate) {
  if (rate == nullptr) return MMSYSERR_INVALPARAM;
  std::lock_guard<std::mutex> lock(gVsCeMmLock);
  VsCeMmDevice* d = vsCeMmMixer_findLocked(device);
  if (d == nullptr) return MMSYSERR_INVALHANDLE;
  if (d->format.wFormatTag != WAVE_FORMAT_PCM) return MMSYSERR_NOTSUPPORTED;
  *rate = d->playbackRate;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetPosition(HWAVEOUT device, MMTIME* time, UINT size) {
  if (time == nullptr || size < sizeof(MMTIME)) return MMSYSERR_INVALPARAM;
  std::lock_guard<std::mutex> lock(gVsCeMmLock);
  VsCeMmDevice* d = vsCeMmMixer_findLocked(device);
  if (d == nullptr) return MMSYSERR_INVALHANDLE;
  uint64_t bytes, samples, ms;
  if (d->midi != nullptr) {
    // MIDI: the records applied, and the synthesiser's frames.
    bytes = d->midi->bytesApplied();
    samples = d->midi->framesPlayed();
    // MIDI time comes from synthesiser frames at the mix rate.
    ms = samples * 1000u / kMixRate;
  } else {
    // The frame being sounded has been read but not yet played through.
    bytes = d->bytesPlayed - (d->pcm.haveCur ? d->format.nBlockAlign : 0);
    // Samples count frames: 8000 bytes of stereo 16-bit is 2000.
    samples = bytes / d->format.nBlockAlign;
    ms = samples * 1000u / d->format.nSamplesPerSec;
  }
  switch (time->wType) {
    case TIME_MS:
      time->u.ms = static_cast<DWORD>(ms);
      break;
    case TIME_SAMPLES:
      time->u.sample = static_cast<DWORD>(samples);
      break;
    // An unsupported time type falls back to bytes, and wType is rewritten to say so.
    default:
      time->wType = TIME_BYTES;
      time->u.cb = static_cast<DWORD>(bytes);
      break;
  }
  return MMSYSERR_NOERROR;
}
