// The MIDI wave-format sequencer (see midiseq.h).
#include "ce/mm/midiseq.h"

#include <fluidsynth.h>

#include <map>
#include <mutex>
#include <vector>

namespace {

// This matches the mixer's 44,100 Hz frame rate, so sequencer frames and mixer frames count alike.
constexpr uint64_t kRate = 44100;
constexpr uint64_t kMicrosPerSecond = 1000000;
// The top four bits select the record's kind: 0 for a short MIDI message, MIDI_MESSAGE_UPDATETEMPO
// for a tempo change, and anything else is skipped.
constexpr DWORD kMessageKindMask = 0xF0000000u;
constexpr uint8_t kSystemReset = 0xFF;
constexpr uint32_t kRenderChunk = 1024;

// The four bytes are decoded as little-endian whatever the host's byte order.
DWORD lLittle32(const uint8_t* p) { return p[0] | DWORD{p[1]} << 8 | DWORD{p[2]} << 16 | DWORD{p[3]} << 24; }

// Giving these levels a null log function discards their messages; it is done once per process,
// before the first synthesiser is built.
void lQuietLogs() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int level : {FLUID_WARN, FLUID_INFO, FLUID_DBG}) fluid_set_log_function(level, nullptr, nullptr);
  });
}

fluid_settings_t* lNewSettings() {
  fluid_settings_t* settings = new_fluid_settings();
  if (settings == nullptr) return nullptr;
  fluid_settings_setnum(settings, "synth.sample-rate", static_cast<double>(kRate));
  fluid_settings_setint(settings, "synth.cpu-cores", 1);
  fluid_settings_setint(settings, "synth.reverb.active", 0);
  fluid_settings_setint(settings, "synth.chorus.active", 0);
  return settings;
}

// The SoundFont at a host path, loaded once per process: a synthesiser of
// its own that never plays holds it for the process's life, and every
// sequencer of that path adds it to its synthesiser (playing only reads a
// SoundFont). Null while the path cannot be loaded; a failure is not kept,
// the next open tries again.
fluid_sfont_t* lSharedSoundFont(const std::string& path) {
  static std::mutex lock;
  // The map is allocated and never deleted, so it and its holder synthesisers stay valid through
  // process exit.
  static auto* holders = new std::map<std::string, fluid_synth_t*>;
  std::lock_guard<std::mutex> guard(lock);
  auto found = holders->find(path);
  if (found == holders->end()) {
    fluid_settings_t* settings = lNewSettings();
    fluid_synth_t* holder = settings == nullptr ? nullptr : new_fluid_synth(settings);
    // If the synthesiser or the load fails, everything built so far is freed and nothing is stored
    // for the path.
    if (holder == nullptr || fluid_synth_sfload(holder, path.c_str(), 1) == FLUID_FAILED) {
      if (holder != nullptr) delete_fluid_synth(holder);
      if (settings != nullptr) delete_fluid_settings(settings);
      return nullptr;
    }
    found = holders->emplace(path, holder).first;
  }
  // The holder loads a single SoundFont, so the one at index 0 is that SoundFont.
  return fluid_synth_get_sfont(found->second, 0);
}

// Synthesisers of closed sequencers that never sounded, by the SoundFont
// they hold: each is in the state new_fluid_synth and the SoundFont left it
// in (nothing applied, nothing rendered), so the next sequencer of that
// SoundFont takes one instead of building its own. There are never more than
// the sequencers that were open at once.
struct UnusedSynth {
  fluid_settings_t* settings;
  fluid_synth_t* synth;
};

struct UnusedSynths {
  std::mutex lock;
  std::map<fluid_sfont_t*, std::vector<UnusedSynth>> bySoundFont;
};

UnusedSynths& lUnused() {
  // The pool is allocated and never deleted, so a sequencer destroyed late in process exit can
  // still reach it.
  static auto* unused = new UnusedSynths;
  return *unused;
}

}  // namespace

VsCeMmMidiDevice::~VsCeMmMidiDevice() {
  // An unsounded synthesiser goes to the pool together with its settings, since it was built from
  // them, and it keeps the shared SoundFont added, so whoever takes it next needs no setup.
  if (synth_ != nullptr && soundFont_ != nullptr && !sounded_) {
    UnusedSynths& unused = lUnused();
    std::lock_guard<std::mutex> guard(unused.lock);
    unused.bySoundFont[soundFont_].push_back({settings_, synth_});
    return;
  }
  if (synth_ != nullptr) {
    // Removing the SoundFont first means deleting synth_ leaves it with its holder, for the other
    // sequencers that share it.
    if (soundFont_ != nullptr)
      fluid_synth_remove_sfont(synth_, soundFont_);  // the holder's, not this synth's
    delete_fluid_synth(synth_);
  }
  if (settings_ != nullptr) delete_fluid_settings(settings_);
}

std::unique_ptr<VsCeMmMidiDevice> VsCeMmMidiDevice::create(const WAVEFORMAT_MIDI& format,
                                                           const std::string& soundFont) {
  // An empty path means no SoundFont is configured, so there is no MIDI device.
  if (soundFont.empty()) return nullptr;
  lQuietLogs();
  std::unique_ptr<VsCeMmMidiDevice> d(new VsCeMmMidiDevice);
  d->ticksPerQuarter_ = format.TicksPerQuarterNote;
  d->tempo_ = format.USecPerQuarterNote;
  fluid_sfont_t* shared = lSharedSoundFont(soundFont);
  // The device is dropped with null pointers here, so its destructor frees nothing.
  if (shared == nullptr) return nullptr;
  {
    UnusedSynths& unused = lUnused();
    std::lock_guard<std::mutex> guard(unused.lock);
    // operator[] creates an empty list the first time a SoundFont is seen.
    std::vector<UnusedSynth>& list = unused.bySoundFont[shared];
    if (!list.empty()) {
      d->settings_ = list.back().settings;
      d->synth_ = list.back().synth;
      d->soundFont_ = shared;
      list.pop_back();
      return d;
    }
  }
  d->settings_ = lNewSettings();
  if (d->settings_ == nullptr) return nullptr;
  d->synth_ = new_fluid_synth(d->settings_);
  // On failure the destructor frees synth_ and settings_; soundFont_ is still null, so no removal
  // is attempted.
  if (d->synth_ == nullptr || fluid_synth_add_sfont(d->synth_, shared) == FLUID_FAILED) return nullptr;
  d->soundFont_ = shared;
  return d;
}

uint64_t VsCeMmMidiDevice::dueFrame() const {
  // The anchor is kept in units of 1/(ticksPerQuarter × 1e6) frame, so it stays exact. Example:
  // with 480 ticks per quarter, a tempo of 500000 µs and 480 ticks since an anchor of 0, the
  // result is 480×500000×44100 / (480×1e6) = 22050, which is half a second; the division rounds
  // down.
  const unsigned __int128 at = anchor_ + static_cast<unsigned __int128>(ticksSinceAnchor_) * tempo_ * kRate;
  return static_cast<uint64_t>(at / (static_cast<unsigned __int128>(ticksPerQuarter_) * kMicrosPerSecond));
}

void VsCeMmMidiDevice::apply(DWORD message) {
  // This is set for every message, even a skipped one, so the synthesiser is no longer treated as
  // new and is never pooled.
  sounded_ = true;
  const DWORD kind = message & kMessageKindMask;
  if (kind == MIDI_MESSAGE_UPDATETEMPO) {
    // The ticks elapsed at the old tempo are folded into the anchor, so the new tempo only times
    // later ticks.
    anchor_ += static_cast<unsigned __int128>(ticksSinceAnchor_) * tempo_ * kRate;
    ticksSinceAnchor_ = 0;
    tempo_ = message & 0xFFFFFF;
    return;
  }
  // A short message must fit in the low three bytes.
  if (kind != 0 || (message >> 24) != 0) return;  // the frequency generator, or no short message
  const uint8_t status = message & 0xFF;
  const int d1 = (message >> 8) & 0xFF;
  const int d2 = (message >> 16) & 0xFF;
  if (status == kSystemReset) {
    fluid_synth_system_reset(synth_);
    return;
  }
  // A status byte must have its top bit set and each data byte must be 7-bit, or the message is
  // dropped.
  if (status < 0x80 || d1 >= 0x80 || d2 >= 0x80) return;
  const int channel = status & 0x0F;
  switch (status & 0xF0) {
    case 0x80:
      fluid_synth_noteoff(synth_, channel, d1);
      break;
    case 0x90:
      if (d2 == 0)
        fluid_synth_noteoff(synth_, channel, d1);
      else
        fluid_synth_noteon(synth_, channel, d1, d2);
      break;
    case 0xA0:
      fluid_synth_key_pressure(synth_, channel, d1, d2);
      break;
    case 0xB0:
      fluid_synth_cc(synth_, channel, d1, d2);
      break;
    case 0xC0:
      fluid_synth_program_change(synth_, channel, d1);
      break;
    case 0xD0:
      fluid_synth_channel_pressure(synth_, channel, d1);
      break;
    case 0xE0:
      // Pitch bend is a 14-bit value: d1 holds the low 7 bits and d2 the high 7 bits.
      fluid_synth_pitch_bend(synth_, channel, d1 | d2 << 7);
      break;
    default:
      break;  // system messages other than the reset
  }
}

uint32_t VsCeMmMidiDevice::render(std::deque<WAVEHDR*>* queue, int32_t* out, uint32_t frames,
                                  uint64_t mixerFrame, std::vector<WAVEHDR*>* done, VsCeMmMidiSink* sink) {
  uint32_t made = 0;
  // This holds one chunk of interleaved stereo s16 frames, on the stack.
  int16_t buffer[kRenderChunk * 2];
  for (;;) {
    if (!havePending_) {
      uint8_t record[sizeof(WAVEFORMAT_MIDI_MESSAGE)];
      size_t ends = 0;
      // ends receives the number of queue headers this record finishes.
      if (vsCeMmPcm_readBlock(*queue, sizeof record, &cursor_, record, &ends)) {
        if (idle_) {
          // After the queue ran dry, the anchor moves to the frame now being rendered, so the new
          // record's delta counts from here and not from the last record.
          anchor_ = static_cast<unsigned __int128>(frame_) * ticksPerQuarter_ * kMicrosPerSecond;
          ticksSinceAnchor_ = 0;
          idle_ = false;
        }
        pendingDelta_ = lLittle32(record);
        pendingMessage_ = lLittle32(record + 4);
        pendingEnds_ = ends;
        // Deltas are relative to the previous record, so the ticks accumulate.
        ticksSinceAnchor_ += pendingDelta_;
        havePending_ = true;
      } else {
        idle_ = true;
      }
    }
    // A due record is applied before any frame is rendered; the continue lets several records due
    // at the same frame apply back to back.
    if (havePending_ && dueFrame() <= frame_) {
      apply(pendingMessage_);
      bytesApplied_ += sizeof(WAVEFORMAT_MIDI_MESSAGE);
      havePending_ = false;
      if (sink != nullptr) sink->applied(mixerFrame + made, pendingMessage_);
      if (pendingEnds_ != 0) {
        for (size_t k = 0; k < pendingEnds_; ++k) {
          done->push_back(queue->front());
          queue->pop_front();
        }
        // The cursor's indices are positions in the queue, so they shift down by the headers just
        // popped.
        cursor_.index -= pendingEnds_;
        if (cursor_.inLoop) cursor_.loopStart -= pendingEnds_;
        pendingEnds_ = 0;
        // The early return lets the caller deliver WOM_DONE before any later frame is rendered.
        return made;
      }
      continue;
    }
    if (made == frames) return made;
    uint64_t until = frames;
    if (havePending_) {
      // Here dueFrame() > frame_, or the record would have been applied above. Example: with made
      // 100, frame_ 5000 and the record due at 5030, rendering stops at 130 and the record is
      // applied there.
      const uint64_t due = made + (dueFrame() - frame_);
      if (due < until) until = due;
    }
    while (made < until) {
      const uint32_t n = static_cast<uint32_t>(until - made < kRenderChunk ? until - made : kRenderChunk);
      sounded_ = true;
      // Left samples go to even slots and right samples to odd slots (offsets 0 and 1, increment
      // 2).
      fluid_synth_write_s16(synth_, static_cast<int>(n), buffer, 0, 2, buffer, 1, 2);
      for (uint32_t i = 0; i < 2 * n; ++i) out[2 * made + i] = buffer[i];
      if (sink != nullptr) sink->rendered(buffer, n);
      made += n;
      frame_ += n;
    }
  }
}

// Tempo and anchor are left as they are; idle_ makes the next record re-anchor at frame 0.
void VsCeMmMidiDevice::reset() {
  cursor_ = PcmCursor{};
  havePending_ = false;
  pendingEnds_ = 0;
  idle_ = true;
  frame_ = 0;
  bytesApplied_ = 0;
  // Channel -1 means every channel.
  if (sounded_) fluid_synth_all_sounds_off(synth_, -1);  // nothing sounds in a synthesiser never used
}
