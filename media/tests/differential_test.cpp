// The parsers against Python's readings of a fixed-seed corpus (written by
// make_corpus.py in the host tree): the MIDI device records against mido's
// merged channel messages, the WAV chunks against the wave module, the tone
// events against tone_reference.py.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "ce/substrate/low_memory.h"
#include "media/smf_parser.h"
#include "media/tone_seq.h"
#include "media/wave_chunks.h"

namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes; a file that cannot be opened yields an empty vector.
std::vector<uint8_t> lRead(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Sorting fixes the order of the run. A missing directory yields no files, which the minimum
// counts below then fail.
std::vector<fs::path> lFiles(const char* sub, const char* extension) {
  std::vector<fs::path> files;
  const fs::path dir = fs::path(VS_MEDIA_CORPUS_DIR) / sub;
  if (fs::exists(dir))
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().extension() == extension) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(MediaDifferentialTest, MidiRecordsEqualMidosMergedMessages) {
  const std::vector<fs::path> files = lFiles("smf", ".mid");
  // The minimum count keeps a missing or empty corpus from passing without checking anything.
  ASSERT_GE(files.size(), 40u) << "corpus in " << VS_MEDIA_CORPUS_DIR;
  for (const fs::path& path : files) {
    const std::vector<uint8_t> bytes = lRead(path);
    SmfParser* p = smfParser_open(bytes.data(), static_cast<int32_t>(bytes.size()));
    ASSERT_NE(p, nullptr) << path;
    std::vector<WAVEFORMAT_MIDI_MESSAGE> records;
    EXPECT_TRUE(smfParser_buildRecords(p, &records)) << path;
    smfParser_close(p);
    std::ifstream expected(fs::path(path).replace_extension(".records"));
    size_t i = 0;
    for (std::string line; std::getline(expected, line); ++i) {
      std::istringstream fields(line);
      uint32_t delta = 0, message = 0;
      // Each line of the .records file holds a decimal delta and a hexadecimal message. A fresh
      // stream is used per line, so the hex setting does not leak into the next delta.
      fields >> std::dec >> delta >> std::hex >> message;
      // Checked before indexing, so a short record list fails instead of reading past its end.
      ASSERT_LT(i, records.size()) << path << ": fewer records than mido's";
      ASSERT_EQ(records[i].DeltaTicks, delta) << path << " record " << i;
      ASSERT_EQ(records[i].MidiMsg, message) << path << " record " << i;
    }
    // i has counted the expected lines, so any extra records show up here.
    EXPECT_EQ(records.size(), i) << path << ": more records than mido's";
  }
}

TEST(MediaDifferentialTest, WavChunksEqualTheWaveModule) {
  const std::vector<fs::path> files = lFiles("wav", ".wav");
  ASSERT_GE(files.size(), 30u) << "corpus in " << VS_MEDIA_CORPUS_DIR;
  for (const fs::path& path : files) {
    const std::vector<uint8_t> bytes = lRead(path);
    std::ifstream paramsIn(fs::path(path).replace_extension(".params"));
    int channels = 0, width = 0, rate = 0, frames = 0;
    paramsIn >> channels >> width >> rate >> frames;
    const std::vector<uint8_t> payload = lRead(fs::path(path).replace_extension(".frames"));
    WaveChunks w;
    ASSERT_EQ(waveChunks_search(bytes.data(), static_cast<int32_t>(bytes.size()), &w), 0) << path;
    EXPECT_EQ(w.format.nChannels, channels) << path;
    // The .params file gives the sample width in bytes, while the format field is in bits.
    EXPECT_EQ(w.format.wBitsPerSample, width * 8) << path;
    EXPECT_EQ(w.format.nSamplesPerSec, static_cast<DWORD>(rate)) << path;
    ASSERT_EQ(w.dataSize, static_cast<int32_t>(payload.size())) << path;
    // The payload must match the file's bytes starting at the data offset that was found.
    EXPECT_TRUE(std::equal(payload.begin(), payload.end(), bytes.begin() + w.dataOffset)) << path;
  }
}

// Adapt the low-memory allocator to the int32_t size signature that toneSeq_open takes.
void* lLowAlloc(int32_t size) { return vsLow_alloc(static_cast<size_t>(size)); }
void lLowFree(void* block) { vsLow_free(block); }

// Each event's ticks are the whole 2 ms units of its reference length; the
// k tones of a REPEAT take that each but the last, which takes what the
// k-fold tone has left.
TEST(MediaDifferentialTest, ToneEventsEqualTheReferenceReading) {
  constexpr int64_t kTickUs = 2000;
  const std::vector<fs::path> files = lFiles("tone", ".seq");
  ASSERT_GE(files.size(), 60u) << "corpus in " << VS_MEDIA_CORPUS_DIR;
  vsToneSeqRun = {};
  for (const fs::path& path : files) {
    const std::vector<uint8_t> bytes = lRead(path);
    // The sequence is handed to the parser in a block from the low-memory allocator, which is
    // freed only after toneSeq_close.
    auto* copy = static_cast<uint8_t*>(vsLow_alloc(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), copy);
    ToneSeqParser* p = toneSeq_open(copy, static_cast<int32_t>(bytes.size()), kTickUs, lLowAlloc, lLowFree);
    ASSERT_NE(p, nullptr) << path;
    std::ifstream expected(fs::path(path).replace_extension(".events"));
    int64_t total = 0;
    size_t i = 0;
    for (std::string line; std::getline(expected, line); ++i) {
      std::istringstream fields(line);
      int64_t note = 0, volume = 0, numerator = 0, denominator = 1, k = 1, index = 0;
      fields >> note >> volume >> numerator >> denominator >> k >> index;
      const int64_t each = numerator / (denominator * kTickUs);
      // For example, with numerator 1,000,000, denominator 3 and k = 3: each = 1,000,000 / 6000 =
      // 166; the last tone takes 3,000,000 / 6000 − 2 × 166 = 500 − 332 = 168.
      const int64_t ticks = index < k - 1 ? each : k * numerator / (denominator * kTickUs) - (k - 1) * each;
      ToneSeqEvent e{};
      ASSERT_EQ(toneSeq_nextEvent(p, &e), 1) << path << ": fewer events than the reference's";
      ASSERT_EQ(e.note, note) << path << " event " << i;
      ASSERT_EQ(e.volume, volume) << path << " event " << i;
      ASSERT_EQ(e.ticks, ticks) << path << " event " << i;
      total += ticks;
    }
    ToneSeqEvent e{};
    EXPECT_EQ(toneSeq_nextEvent(p, &e), 0) << path << ": more events than the reference's";
    // The duration is the sum of the expected ticks times 2000 µs.
    EXPECT_EQ(toneSeq_getDuration(p), total * kTickUs) << path;
    toneSeq_close(p);
    vsLow_free(copy);
  }
}

}  // namespace
