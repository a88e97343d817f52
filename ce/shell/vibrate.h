// The vibrator: Vibrate starts it, VibrateStop ends it; the device server
// logs "vibrate on|off" at each change and shows an indicator on the task
// bar while it runs. The vibrator ends with the process that started it.
// Notes are not played: any request vibrates until stopped (the phone's
// vibrator has one strength and no pattern).
#pragma once

#include "ce/core/windows_types.h"

struct VIBRATENOTE {
  BYTE bAmplitude;
  DWORD dwFrequency;
  DWORD dwDuration;
};

enum VIBRATEDEVICECAPS : int32_t {
  VDC_AMPLITUDE = 0,
  VDC_FREQUENCY = 1,
};

// S_OK once the vibrator runs; E_INVALIDARG for notes without a note array.
HRESULT Vibrate(DWORD noteCount, const VIBRATENOTE* notes, BOOL repeat, DWORD timeoutMs);
// S_OK (also when it was not running).
HRESULT VibrateStop();
// 1 for both capabilities (one amplitude, one frequency); 0 for others.
int VibrateGetDeviceCaps(VIBRATEDEVICECAPS capability);
