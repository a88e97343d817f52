// MessageBeep (see beep.h).
#include "ce/mm/beep.h"

#include <stdlib.h>

#include <cmath>
#include <mutex>
#include <vector>

#include "ce/ipc/connection.h"
#include "ce/mm/waveout.h"

namespace {

// Maps a beep type to the frequency of its tone.
struct Tone {
  UINT type;
  double hz;
};
// 0xFFFFFFFF is the simple beep of CE.
constexpr Tone kTones[] = {
    {MB_OK, 880.0},
    {MB_ICONHAND, 440.0},
    {MB_ICONQUESTION, 660.0},
    {MB_ICONEXCLAMATION, 587.33},
    {MB_ICONASTERISK, 987.77},
    {0xFFFFFFFFu, 1000.0},
};
// 4410 frames at 44,100 Hz.
constexpr int kToneFrames = 44100 / 10;  // 100 ms

std::mutex gBeepLock;
HWAVEOUT gDevice = nullptr;
struct Buffer {
  std::vector<int16_t> samples;
  WAVEHDR header{};
};
// One buffer per tone, filled on first use and kept for the life of the process.
Buffer gBuffers[sizeof kTones / sizeof kTones[0]];

// A type not in the table gets index 0, MB_OK's tone. The fade ramps over 220 frames at each end;
// at i = 110, for example, the gain is 0.5. The peak is 12000.
Buffer* lBuffer(UINT type) {
  size_t which = 0;
  for (size_t i = 0; i < sizeof kTones / sizeof kTones[0]; ++i)
    if (kTones[i].type == type) which = i;
  Buffer* b = &gBuffers[which];
  if (b->samples.empty()) {
    b->samples.resize(kToneFrames);
    for (int i = 0; i < kToneFrames; ++i) {
      // A short fade at both ends keeps the tone free of clicks.
      const double edge = std::fmin(1.0, std::fmin(i, kToneFrames - 1 - i) / 220.0);
      b->samples[i] =
          static_cast<int16_t>(12000.0 * edge * std::sin(2.0 * M_PI * kTones[which].hz * i / 44100.0));
    }
    b->header.lpData = reinterpret_cast<char*>(b->samples.data());
    b->header.dwBufferLength = static_cast<DWORD>(b->samples.size() * 2);
  }
  return b;
}

MMRESULT lQueue(Buffer* b) {
  // A buffer still queued is left alone, so repeating a beep while it plays adds nothing.
  if ((b->header.dwFlags & WHDR_INQUEUE) != 0) return MMSYSERR_NOERROR;
  b->header.dwFlags = 0;
  MMRESULT r = waveOutPrepareHeader(gDevice, &b->header, sizeof(WAVEHDR));
  if (r == MMSYSERR_NOERROR) r = waveOutWrite(gDevice, &b->header, sizeof(WAVEHDR));
  return r;
}

}  // namespace

BOOL MessageBeep(UINT type) {
  // The beep is reported to the device server before any sound is attempted.
  if (const char* root = getenv("CE_ROOT"); root != nullptr && *root != 0)
    vsCeIpc_deviceEvent(CeDeviceEvent::Beep, type, u"");
  std::lock_guard<std::mutex> lock(gBeepLock);
  Buffer* b = lBuffer(type);
  const WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 44100, 88200, 2, 16, 0};
  // The device goes with the layer's shutdown; then the next beep opens another.
  DWORD volume;
  // An invalid handle means shutdown closed the device. The header flags refer to the old device,
  // so all of them are cleared before opening a new one.
  if (gDevice == nullptr || waveOutGetVolume(gDevice, &volume) == MMSYSERR_INVALHANDLE) {
    for (Buffer& each : gBuffers) each.header.dwFlags = 0;
    if (waveOutOpen(&gDevice, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
      // Cleared so that the next beep tries again; the beep still returns TRUE.
      gDevice = nullptr;
      return TRUE;
    }
  }
  // The queueing result is ignored; MessageBeep returns TRUE on every path.
  lQueue(b);
  return TRUE;
}
