// PCM streams (see pcm.h).
#include "ce/mm/pcm.h"

namespace {

// 1.0 in the 32.32 fixed point of step and frac.
constexpr uint64_t kOne = uint64_t{1} << 32;
// A dwLoops value that is never counted down, so the loop repeats with no end.
constexpr DWORD kEndlessLoops = 0xFFFFFFFFu;

int32_t lSample(const uint8_t* bytes, WORD bits) {
  // 8-bit samples are unsigned around 128 and are scaled to the 16-bit range: 0 gives -32768 and
  // 255 gives 32512. 16-bit samples are signed little-endian.
  if (bits == 8) return (int32_t{bytes[0]} - 128) * 256;
  return static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | bytes[1] << 8));
}

}  // namespace

// Works on a copy of the cursor and stores it only on success. ended holds one past the last
// header finished outside a loop; headers inside a loop that will replay are not reported.
bool vsCeMmPcm_readBlock(const std::deque<WAVEHDR*>& queue, DWORD need, PcmCursor* at, uint8_t* bytes,
                         size_t* ends) {
  PcmCursor c = *at;
  size_t ended = 0;
  DWORD got = 0;
  while (got < need) {
    if (c.index >= queue.size()) return false;
    WAVEHDR* h = queue[c.index];
    // A loop starts only at offset 0 of a WHDR_BEGINLOOP header while no loop is active; dwLoops 0
    // counts as one pass.
    if (c.offset == 0 && !c.inLoop && (h->dwFlags & WHDR_BEGINLOOP) != 0) {
      c.inLoop = true;
      c.loopStart = c.index;
      c.loopsLeft = h->dwLoops == 0 ? 1 : h->dwLoops;
      c.loopPassBytes = 0;
    }
    const DWORD avail = h->dwBufferLength - c.offset;
    const DWORD take = avail < need - got ? avail : need - got;
    for (DWORD i = 0; i < take; ++i) bytes[got + i] = static_cast<uint8_t>(h->lpData[c.offset + i]);
    got += take;
    c.offset += take;
    if (c.inLoop) c.loopPassBytes += take;
    if (c.offset < h->dwBufferLength) continue;
    // The end of this header.
    if (c.inLoop && (h->dwFlags & WHDR_ENDLOOP) != 0) {
      // Example: dwLoops 3 counts loopsLeft 3, 2, 1, then falls through, giving three passes. A
      // pass that read no bytes ends the loop, so empty headers cannot spin forever.
      if (c.loopsLeft != 1 && c.loopPassBytes != 0) {
        if (c.loopsLeft != kEndlessLoops) --c.loopsLeft;
        c.loopPassBytes = 0;
        c.index = c.loopStart;
        c.offset = 0;
        continue;
      }
      c.inLoop = false;
      // Every header of the loop ends together with its WHDR_ENDLOOP header.
      ended = c.index + 1;
    } else if (!c.inLoop) {
      ended = c.index + 1;
    }
    ++c.index;
    c.offset = 0;
  }
  *at = c;
  *ends = ended;
  return true;
}

namespace {

bool lReadFrame(const std::deque<WAVEHDR*>& queue, const WAVEFORMATEX& format, PcmCursor* at, uint8_t* bytes,
                size_t* ends) {
  return vsCeMmPcm_readBlock(queue, format.nBlockAlign, at, bytes, ends);
}

void lDecode(const WAVEFORMATEX& format, const uint8_t* bytes, int32_t* frame) {
  frame[0] = lSample(bytes, format.wBitsPerSample);
  frame[1] =
      format.nChannels == 2 ? lSample(bytes + format.wBitsPerSample / 8, format.wBitsPerSample) : frame[0];
}

}  // namespace

MMRESULT vsCeMmPcm_checkFormat(const WAVEFORMATEX* f) {
  if (f == nullptr || f->wFormatTag != WAVE_FORMAT_PCM) return WAVERR_BADFORMAT;
  if (f->wBitsPerSample != 8 && f->wBitsPerSample != 16) return WAVERR_BADFORMAT;
  if (f->nChannels < 1 || f->nChannels > 2) return WAVERR_BADFORMAT;
  if (f->nSamplesPerSec < 4000 || f->nSamplesPerSec > 48000) return WAVERR_BADFORMAT;
  // Example: 16-bit stereo at 22050 Hz needs nBlockAlign 4 and nAvgBytesPerSec 88200.
  if (f->nBlockAlign != f->nChannels * f->wBitsPerSample / 8 ||
      f->nAvgBytesPerSec != f->nSamplesPerSec * f->nBlockAlign)
    return WAVERR_BADFORMAT;
  return MMSYSERR_NOERROR;
}

void vsCeMmPcm_setRate(PcmStream* stream, DWORD playbackRate) {
  // Rounded up: after n mixer frames the stream has reached at least every
  // whole source frame that n x step reaches exactly.
  const unsigned __int128 step =
      ((static_cast<unsigned __int128>(stream->format.nSamplesPerSec) * playbackRate << 16) + 44099u) /
      44100u;
  stream->step = step > (unsigned __int128)UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(step);
}

// For each mixer frame: make sure cur holds a frame, interpolate toward the next frame by frac,
// add step, and read one source frame for each whole kOne crossed.
uint32_t vsCeMmPcm_render(PcmStream* s, std::deque<WAVEHDR*>* queue, int32_t* out, uint32_t frames,
                          std::vector<WAVEHDR*>* done, std::vector<uint8_t>* consumed) {
  const WORD align = s->format.nBlockAlign;
  uint8_t bytes[4];
  for (uint32_t i = 0; i < frames; ++i) {
    if (!s->haveCur) {
      size_t ends = 0;
      if (!lReadFrame(*queue, s->format, &s->cursor, bytes, &ends)) {
        for (uint32_t j = i; j < frames; ++j) out[2 * j] = out[2 * j + 1] = 0;
        return frames;
      }
      consumed->insert(consumed->end(), bytes, bytes + align);
      lDecode(s->format, bytes, s->cur);
      s->curEnds = ends;
      s->haveCur = true;
      s->frac = 0;
    }
    int32_t next[2] = {s->cur[0], s->cur[1]};
    PcmCursor peek = s->cursor;
    size_t peekEnds = 0;
    // The next frame is read through a copy of the cursor, so the stream does not move. At frac 0
    // the output is cur exactly. If no next frame exists, cur is held.
    if (s->frac != 0 && lReadFrame(*queue, s->format, &peek, bytes, &peekEnds))
      lDecode(s->format, bytes, next);
    // Example: frac 0x80000000 gives f 32768, halfway between cur and next.
    const int64_t f = static_cast<int64_t>(s->frac >> 16);  // 16 bits of fraction
    for (int c = 0; c < 2; ++c)
      out[2 * i + c] = static_cast<int32_t>(s->cur[c] + ((next[c] - s->cur[c]) * f >> 16));
    s->frac += s->step;
    bool finished = false;
    while (s->frac >= kOne) {
      s->frac -= kOne;
      if (s->curEnds != 0) {
        // The cursor's index counts from the queue's front; ending headers
        // leave it, so the cursor moves down with them.
        for (size_t k = 0; k < s->curEnds; ++k) {
          done->push_back(queue->front());
          queue->pop_front();
        }
        s->cursor.index -= s->curEnds;
        if (s->cursor.inLoop) s->cursor.loopStart -= s->curEnds;
        s->curEnds = 0;
        finished = true;
      }
      size_t ends = 0;
      if (!lReadFrame(*queue, s->format, &s->cursor, bytes, &ends)) {
        // The queue ran dry: the next call reads cur afresh once headers arrive, with frac back at
        // 0.
        s->haveCur = false;
        break;
      }
      consumed->insert(consumed->end(), bytes, bytes + align);
      lDecode(s->format, bytes, s->cur);
      s->curEnds = ends;
    }
    // Returns just after the frame that completed headers, so the caller can report them at that
    // frame.
    if (finished) return i + 1;
  }
  return frames;
}
