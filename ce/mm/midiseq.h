// The sequencer of a wave-output device in the MIDI wave format.
//
// The device's headers hold WAVEFORMAT_MIDI_MESSAGE records. The sequencer
// reads them across headers and loops (as PCM reads sample frames), places
// each at the exact device frame its delta ticks reach at the current tempo
// (frames counted from an anchor that moves at every tempo update, in
// 128-bit arithmetic, so no delta or tempo overflows), applies it there and
// renders a FluidSynth synthesiser of its own between messages (no driver,
// one core, 44,100 Hz, reverb and chorus off). The SoundFont is loaded once
// per process and path, and shared by the sequencers' synthesisers; the
// synthesiser of a sequencer closed before it applied or rendered anything
// serves the next one opened, being as new. A record written while the
// device has nothing queued counts its delta from the frame being rendered.
//
// Messages: 0x10000000 | tempo sets µs per quarter note; the frequency
// generator's messages are skipped; status 0xFF resets the synthesiser; a
// message whose status lacks the top bit or whose data bytes have it is
// dropped. A header is done when its last record has been applied.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "ce/mm/mmsystem.h"
#include "ce/mm/pcm.h"

struct _fluid_hashtable_t;
struct _fluid_sfont_t;
struct _fluid_synth_t;

// What the sequencer reports of its work (the capture back end's midi-N files).
class VsCeMmMidiSink {
 public:
  virtual ~VsCeMmMidiSink() = default;
  virtual void applied(uint64_t mixerFrame, DWORD message) = 0;
  virtual void rendered(const int16_t* frames, size_t n) = 0;
};

class VsCeMmMidiDevice {
 public:
  ~VsCeMmMidiDevice();
  // A sequencer for the format with the SoundFont loaded: null when the
  // SoundFont cannot be loaded.
  static std::unique_ptr<VsCeMmMidiDevice> create(const WAVEFORMAT_MIDI& format,
                                                  const std::string& soundFont);
  // Renders up to `frames` frames from mixer frame `mixerFrame` on, applying
  // the records that fall due; stops right after a record that completed
  // headers (into *done), which may be before any frame is rendered.
  uint32_t render(std::deque<WAVEHDR*>* queue, int32_t* out, uint32_t frames, uint64_t mixerFrame,
                  std::vector<WAVEHDR*>* done, VsCeMmMidiSink* sink);
  // waveOutReset: the cursor to the start, every sound off.
  void reset();
  uint64_t framesPlayed() const { return frame_; }
  uint64_t bytesApplied() const { return bytesApplied_; }

 private:
  VsCeMmMidiDevice() = default;
  void apply(DWORD message);
  uint64_t dueFrame() const;

  _fluid_hashtable_t* settings_ = nullptr;
  _fluid_synth_t* synth_ = nullptr;
  _fluid_sfont_t* soundFont_ = nullptr;  // the process's, lent to synth_
  uint64_t ticksPerQuarter_ = 1;
  uint64_t tempo_ = 500000;
  PcmCursor cursor_;
  bool havePending_ = false;  // a record read and not yet applied
  DWORD pendingDelta_ = 0;
  DWORD pendingMessage_ = 0;
  size_t pendingEnds_ = 0;
  bool idle_ = true;              // nothing queued at the last look: the next record counts from now
  unsigned __int128 anchor_ = 0;  // exact frame of the last tempo anchor x (ticks per quarter x 1e6)
  uint64_t ticksSinceAnchor_ = 0;
  uint64_t frame_ = 0;  // device frames rendered since open or reset
  uint64_t bytesApplied_ = 0;
  bool sounded_ = false;  // a message applied or a frame rendered: synth_ is no longer as new
};
