// PCM streams of wave-output devices: format checks, the byte stream over a
// device's headers with its loops, and the conversion to the mixer's 44,100
// Hz stereo frames.
//
// The stream reads whole sample frames across header boundaries. Resampling
// is linear interpolation at a 32.32 step of (rate x playback rate) / 44,100
// source frames per mixer frame, so a playback rate changes the pitch with
// the speed; at 44,100 Hz and rate 1.0 the samples pass unchanged. A header
// ends when the last frame holding its bytes has been sounded and the
// stream has moved past it.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "ce/mm/mmsystem.h"

// MMSYSERR_NOERROR for a PCM format this layer plays, else WAVERR_BADFORMAT.
MMRESULT vsCeMmPcm_checkFormat(const WAVEFORMATEX* format);

// Where the stream reads: a header of the queue, an offset in it, and the
// loop being played.
struct PcmCursor {
  size_t index = 0;
  DWORD offset = 0;
  bool inLoop = false;
  size_t loopStart = 0;  // index of the WHDR_BEGINLOOP header
  DWORD loopsLeft = 0;
  uint64_t loopPassBytes = 0;
};

struct PcmStream {
  WAVEFORMATEX format{};
  uint64_t step = 0;  // source frames per mixer frame, 32.32
  uint64_t frac = 0;  // position between cur and the next frame, 32.32
  bool haveCur = false;
  int32_t cur[2] = {0, 0};
  size_t curEnds = 0;  // headers that end with cur
  PcmCursor cursor;
};

// Reads `need` bytes at the cursor across headers and loops. Headers the
// block finishes are counted in *ends (the queue's front ones, in order).
// False, cursor unchanged, when the queue does not hold them all.
bool vsCeMmPcm_readBlock(const std::deque<WAVEHDR*>& queue, DWORD need, PcmCursor* at, uint8_t* bytes,
                         size_t* ends);

// Sets the format and the playback rate (16.16) of a stream.
void vsCeMmPcm_setRate(PcmStream* stream, DWORD playbackRate);

// Renders up to frames mixer frames from the queue into out (stereo, added
// to nothing: written). Stops after the frame that completed headers; those
// leave the front of the queue into *done. Bytes consumed are appended to
// *consumed. Returns the frames written; when the queue runs dry the rest
// is silence and all frames count.
uint32_t vsCeMmPcm_render(PcmStream* stream, std::deque<WAVEHDR*>* queue, int32_t* out, uint32_t frames,
                          std::vector<WAVEHDR*>* done, std::vector<uint8_t>* consumed);
