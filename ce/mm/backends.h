// The back ends of the mixer: "capture" writes what is played to files,
// "null" drops it ("sdl" is the audio device, in its own module).
//
// Capture files, in the capture directory:
//   mix.wav        the mixer's output (44,100 Hz stereo s16), from its
//                  first frame (time 0 under the manual clock)
//   wave-N.wav     per PCM device N (open order): the bytes it consumed, in
//                  its own format
//   midi-N.wav     per MIDI device N: its synthesiser's output
//   midi-N.log     per MIDI device N: "<mixer frame> <message, hex>" for
//                  each applied message, "<mixer frame> tempo <µs>" for
//                  each tempo update
//   devices.log    one line per device event: open with the format,
//                  volume, rate, pause, restart, reset, close
// The WAV headers are brought up to date after every write, so the files
// read whole at any moment.
#pragma once

#include <memory>

#include "ce/mm/mixer.h"
#include "ce/mm/mmconfig.h"

std::unique_ptr<VsCeMmBackend> vsCeMm_makeBackend(const VsCeMmConfig& config);

// A WAV file that grows: header written first, sizes patched after each
// append.
class VsCeMmWavWriter {
 public:
  VsCeMmWavWriter(const std::string& path, const WAVEFORMATEX& format);
  ~VsCeMmWavWriter();
  VsCeMmWavWriter(const VsCeMmWavWriter&) = delete;
  VsCeMmWavWriter& operator=(const VsCeMmWavWriter&) = delete;
  void append(const void* bytes, size_t n);

 private:
  FILE* file_;
  uint32_t dataBytes_ = 0;
};
