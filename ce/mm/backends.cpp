// Capture and null back ends (see backends.h).
#include "ce/mm/backends.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "ce/mm/backend_sdl.h"

namespace {

// Writes `v` as four little-endian bytes, the byte order of every WAV header field.
void lPut32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Inherits every method of VsCeMmBackend unchanged.
class NullBackend : public VsCeMmBackend {};

class CaptureBackend : public VsCeMmBackend {
 public:
  explicit CaptureBackend(std::string dir) : dir_(std::move(dir)) {
    // Stereo s16 at the mix rate: 4 bytes per frame, so the byte rate is the rate times 4.
    WAVEFORMATEX mixFormat{WAVE_FORMAT_PCM, 2, kMixRate, kMixRate * 4, 4, 16, 0};
    mix_ = std::make_unique<VsCeMmWavWriter>(dir_ + "/mix.wav", mixFormat);
    // If this open fails, `log_` stays null and deviceLog drops every line.
    log_ = std::fopen((dir_ + "/devices.log").c_str(), "w");
  }
  ~CaptureBackend() override {
    if (log_ != nullptr) std::fclose(log_);
    for (auto& entry : midiLogs_)
      if (entry.second != nullptr) std::fclose(entry.second);
  }
  // A PCM device records its own bytes in its own format. Any other format tag is treated as MIDI:
  // its synthesiser output is recorded in the mix format and its messages go to a log. Reusing an
  // index replaces that index's writer.
  void deviceOpened(const VsCeMmDevice& d) override {
    const WAVEFORMATEX& f = d.format;
    const std::string n = std::to_string(d.index);
    if (f.wFormatTag == WAVE_FORMAT_PCM) {
      waves_[d.index] = std::make_unique<VsCeMmWavWriter>(dir_ + "/wave-" + n + ".wav", f);
    } else {
      const WAVEFORMATEX synth{WAVE_FORMAT_PCM, 2, kMixRate, kMixRate * 4, 4, 16, 0};
      waves_[d.index] = std::make_unique<VsCeMmWavWriter>(dir_ + "/midi-" + n + ".wav", synth);
      midiLogs_[d.index] = std::fopen((dir_ + "/midi-" + n + ".log").c_str(), "w");
    }
    char line[160];
    std::snprintf(line, sizeof line, "open tag 0x%04x %u Hz %u ch %u bit", f.wFormatTag, f.nSamplesPerSec,
                  f.nChannels, f.wBitsPerSample);
    deviceLog(d.index, line);
  }
  void deviceLog(int index, const std::string& line) override {
    if (log_ == nullptr) return;
    std::fprintf(log_, "%d %s\n", index, line.c_str());
    std::fflush(log_);
  }
  void deviceBytes(const VsCeMmDevice& d, const uint8_t* bytes, size_t n) override {
    auto it = waves_.find(d.index);
    // Bytes from a device that has no writer are dropped.
    if (it != waves_.end()) it->second->append(bytes, n);
  }
  void deviceClosed(const VsCeMmDevice& d) override {
    waves_.erase(d.index);
    auto log = midiLogs_.find(d.index);
    if (log != midiLogs_.end()) {
      if (log->second != nullptr) std::fclose(log->second);
      midiLogs_.erase(log);
    }
  }
  void midiApplied(const VsCeMmDevice& d, uint64_t frame, DWORD message) override {
    auto log = midiLogs_.find(d.index);
    if (log == midiLogs_.end() || log->second == nullptr) return;
    // For a tempo update, the low 24 bits are the tempo in microseconds.
    if ((message & 0xF0000000u) == MIDI_MESSAGE_UPDATETEMPO)
      std::fprintf(log->second, "%llu tempo %u\n", static_cast<unsigned long long>(frame),
                   message & 0xFFFFFF);
    else
      std::fprintf(log->second, "%llu %08x\n", static_cast<unsigned long long>(frame), message);
    std::fflush(log->second);
  }
  void midiRendered(const VsCeMmDevice& d, const int16_t* frames, size_t n) override {
    auto it = waves_.find(d.index);
    // `n` is frames; each stereo s16 frame is 4 bytes.
    if (it != waves_.end()) it->second->append(frames, n * 4);
  }
  void mixed(const int16_t* frames, size_t n) override { mix_->append(frames, n * 4); }

 private:
  std::string dir_;
  std::unique_ptr<VsCeMmWavWriter> mix_;
  std::map<int, std::unique_ptr<VsCeMmWavWriter>> waves_;
  std::map<int, FILE*> midiLogs_;
  FILE* log_;
};

}  // namespace

// Writes the 44-byte header of an empty file. The RIFF size is 36, the header minus its first 8
// bytes. The format chunk is the first 16 bytes of WAVEFORMATEX, which leaves out cbSize. If the
// file cannot be opened, `file_` stays null and append does nothing.
VsCeMmWavWriter::VsCeMmWavWriter(const std::string& path, const WAVEFORMATEX& f) {
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) return;
  uint8_t header[44];
  std::memcpy(header, "RIFF", 4);
  lPut32(header + 4, 36);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  lPut32(header + 16, 16);
  // Copies the tag, channels, rate, byte rate, block align and bits fields.
  std::memcpy(header + 20, &f, 16);  // tag .. bits, little-endian as in the file
  std::memcpy(header + 36, "data", 4);
  lPut32(header + 40, 0);
  std::fwrite(header, 1, sizeof header, file_);
  std::fflush(file_);
}

VsCeMmWavWriter::~VsCeMmWavWriter() {
  if (file_ != nullptr) std::fclose(file_);
}

// The previous append left the position at offset 40, so this seeks to the end before writing. It
// then patches the RIFF size at offset 4 and the data size at 40. For example, after appending 400
// bytes in total, offset 4 holds 436 and offset 40 holds 400.
void VsCeMmWavWriter::append(const void* bytes, size_t n) {
  if (file_ == nullptr || n == 0) return;
  std::fseek(file_, 0, SEEK_END);
  std::fwrite(bytes, 1, n, file_);
  dataBytes_ += static_cast<uint32_t>(n);
  uint8_t size[4];
  lPut32(size, 36 + dataBytes_);
  std::fseek(file_, 4, SEEK_SET);
  std::fwrite(size, 1, 4, file_);
  lPut32(size, dataBytes_);
  std::fseek(file_, 40, SEEK_SET);
  std::fwrite(size, 1, 4, file_);
  std::fflush(file_);
}

std::unique_ptr<VsCeMmBackend> vsCeMm_makeBackend(const VsCeMmConfig& config) {
  // "capture" with no directory falls through to the null back end, as does any unknown name.
  if (config.backend == "capture" && !config.captureDir.empty())
    return std::make_unique<CaptureBackend>(config.captureDir);
  if (config.backend == "sdl") return vsCeMm_makeSdlBackend();
  return std::make_unique<NullBackend>();
}
