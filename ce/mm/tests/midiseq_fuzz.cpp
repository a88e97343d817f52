// Arbitrary bytes as what a MIDI wave device is given: the format's tempo
// and resolution (bytes 0-7), then up to four headers whose sizes and loop
// flags come from one byte each (the last takes the rest), holding the
// sequencer's records. The device renders in steps of 256 frames (at most
// 64 steps) until every header is done; headers come back in the order
// written, each once, and the records applied never pass the bytes given
// times the passes of their loops.
#include <deque>
#include <vector>

#include "ce/mm/midiseq.h"
#include "tests/support/fuzz_main.h"

namespace {

constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr uint32_t kStepFrames = 256;
constexpr int kSteps = 64;
constexpr size_t kMaxHeaders = 4;

void check(bool ok) {
  if (!ok) __builtin_trap();
}

DWORD little32(const uint8_t* p) { return p[0] | DWORD{p[1]} << 8 | DWORD{p[2]} << 16 | DWORD{p[3]} << 24; }

void body(const uint8_t* data, size_t size) {
  if (size < 9 || size > 1 << 16) return;
  WAVEFORMAT_MIDI format{};
  format.wfx.wFormatTag = WAVE_FORMAT_MIDI;
  format.wfx.cbSize = kWaveFormatMidiExtra;
  format.USecPerQuarterNote = little32(data) & 0xFFFFFF;
  format.TicksPerQuarterNote = little32(data + 4);
  if (format.TicksPerQuarterNote == 0) return;  // the device refuses it at open
  std::unique_ptr<VsCeMmMidiDevice> device = VsCeMmMidiDevice::create(format, kSoundFont);
  check(device != nullptr);

  const size_t headers = 1 + data[8] % kMaxHeaders;
  size_t at = 9 + headers;
  if (at > size) return;
  std::vector<std::vector<uint8_t>> bytes(headers);
  std::vector<WAVEHDR> h(headers);
  uint64_t passes = 0;
  for (size_t i = 0; i < headers; ++i) {
    const uint8_t spec = data[9 + i];
    // Sizes in whole records and not: a record may span two headers.
    size_t length = i + 1 == headers ? size - at : std::min<size_t>(size - at, (spec & 0x1F) * 4u);
    bytes[i].assign(data + at, data + at + length);
    at += length;
    h[i].lpData = reinterpret_cast<char*>(bytes[i].data());
    h[i].dwBufferLength = static_cast<DWORD>(length);
    h[i].dwFlags =
        WHDR_PREPARED | WHDR_INQUEUE | (spec & 0x20 ? WHDR_BEGINLOOP : 0) | (spec & 0x40 ? WHDR_ENDLOOP : 0);
    h[i].dwLoops = spec >> 7 ? 3 : 1;
    passes += 3;
  }
  std::deque<WAVEHDR*> queue;
  for (WAVEHDR& header : h) queue.push_back(&header);
  std::vector<WAVEHDR*> done;
  std::vector<int32_t> out(2 * kStepFrames);
  uint64_t mixerFrame = 0;
  for (int step = 0; step < kSteps && !queue.empty(); ++step) {
    const uint32_t made = device->render(&queue, out.data(), kStepFrames, mixerFrame, &done, nullptr);
    check(made <= kStepFrames);
    mixerFrame += made;
  }
  check(done.size() + queue.size() == headers);
  for (size_t i = 0; i < done.size(); ++i) check(done[i] == &h[i]);
  uint64_t total = 0;
  for (const std::vector<uint8_t>& b : bytes) total += b.size();
  check(device->bytesApplied() <= total * passes);
  check(device->framesPlayed() == mixerFrame);
}

}  // namespace

VS_FUZZ_TARGET(body)
