// Configuration and lifetime of the sound layer.
//
// The back end ("sdl", "capture" or "null"; default "null"), the capture
// directory (a CE path) and the SoundFont (a host path; default Debian's
// TimGM6mb) come from HKLM\Device\Audio ("Backend", "CaptureDir",
// "SoundFont") at first use, or from vsCeMm_configure, which launchers and
// tests call before they play anything. vsCeMm_shutdown ends the layer's
// threads, closes the capture files and returns to the monotonic clock;
// every device must be closed and every timer killed before.
#pragma once

#include <string>

struct VsCeMmConfig {
  std::string backend;     // "sdl", "capture" or "null"
  std::string captureDir;  // host directory of the capture files
  std::string soundFont;   // host path of the General MIDI SoundFont ("" none)
};

// Debian's General MIDI SoundFont, the default.
inline constexpr const char* kVsCeMm_defaultSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

void vsCeMm_configure(const VsCeMmConfig& config);
void vsCeMm_shutdown();

// The configuration in force (read from the registry on first use).
const VsCeMmConfig& vsCeMm_config();
