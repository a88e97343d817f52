// Rendering speed of the sound layer: a MIDI sequence (a few chords on two
// channels, looping) and four looping PCM streams at 8, 11.025, 22.05 and
// 44.1 kHz through the sequencer, FluidSynth and the mixer, on the manual
// clock with the null back end. Reports mixer frames per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "ce/mm/mmclock.h"
#include "ce/mm/mmconfig.h"
#include "ce/mm/waveout.h"

namespace {

void BM_MmRender(benchmark::State& state) {
  VsCeMmConfig config;
  config.backend = "null";
  config.soundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
  vsCeMm_configure(config);
  vsCeMm_useManualClock();

  WAVEFORMAT_MIDI midi{};
  midi.wfx = {WAVE_FORMAT_MIDI, 1, 32, 32, 8, 16, kWaveFormatMidiExtra};
  midi.USecPerQuarterNote = 500000;
  midi.TicksPerQuarterNote = 4;
  std::vector<WAVEFORMAT_MIDI_MESSAGE> records;
  for (int chord = 0; chord < 8; ++chord) {
    for (int note : {48, 52, 55, 60}) {
      records.push_back({0, static_cast<DWORD>(0x90 | (note + chord) << 8 | 100 << 16)});
      records.push_back({0, static_cast<DWORD>(0x91 | (note + chord + 12) << 8 | 80 << 16)});
    }
    records.push_back({2, 0x7BB0});  // all notes off, half a beat later
    records.push_back({0, 0x7BB1});
  }
  WAVEHDR midiHeader{};
  midiHeader.lpData = reinterpret_cast<char*>(records.data());
  midiHeader.dwBufferLength = static_cast<DWORD>(records.size() * sizeof records[0]);
  midiHeader.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
  midiHeader.dwLoops = 0xFFFFFFFF;
  HWAVEOUT devices[5] = {};
  waveOutOpen(&devices[0], 0, &midi.wfx, 0, 0, CALLBACK_NULL);
  waveOutPrepareHeader(devices[0], &midiHeader, sizeof midiHeader);
  waveOutWrite(devices[0], &midiHeader, sizeof midiHeader);

  const DWORD rates[4] = {8000, 11025, 22050, 44100};
  std::vector<int16_t> samples[4];
  WAVEHDR headers[4] = {};
  for (int i = 0; i < 4; ++i) {
    const WAVEFORMATEX f{WAVE_FORMAT_PCM, 1, rates[i], rates[i] * 2, 2, 16, 0};
    samples[i].resize(rates[i] / 2);
    for (size_t k = 0; k < samples[i].size(); ++k)
      samples[i][k] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440.0 * (i + 1) * k / rates[i]));
    headers[i].lpData = reinterpret_cast<char*>(samples[i].data());
    headers[i].dwBufferLength = static_cast<DWORD>(samples[i].size() * 2);
    headers[i].dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
    headers[i].dwLoops = 0xFFFFFFFF;
    waveOutOpen(&devices[i + 1], 0, &f, 0, 0, CALLBACK_NULL);
    waveOutPrepareHeader(devices[i + 1], &headers[i], sizeof headers[i]);
    waveOutWrite(devices[i + 1], &headers[i], sizeof headers[i]);
  }
  for (auto _ : state) vsCeMm_advance(100);
  state.SetItemsProcessed(state.iterations() * 4410);
  for (HWAVEOUT d : devices) {
    waveOutReset(d);
    waveOutClose(d);
  }
  vsCeMm_shutdown();
}
BENCHMARK(BM_MmRender)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
