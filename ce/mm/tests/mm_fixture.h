// Test fixture of the sound layer: a fresh capture directory, the capture
// back end and the manual clock; and a reader of the captured WAV files.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ce/mm/mmclock.h"
#include "ce/mm/mmconfig.h"

// Fields are read from the fixed offsets of a 44-byte WAV header; ok turns true only when the
// whole check below passes, so a failed read leaves zeros and empty data.
struct CapturedWav {
  WORD channels = 0;
  DWORD rate = 0;
  WORD bits = 0;
  std::vector<uint8_t> data;
  bool ok = false;
};

inline std::vector<uint8_t> vsTestReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline CapturedWav vsTestReadWav(const std::string& path) {
  CapturedWav wav;
  const std::vector<uint8_t> b = vsTestReadFile(path);
  // Only the plain 44-byte layout is accepted: "data" must start at offset 36, so a file with any
  // extra chunk before its data reads as not ok.
  if (b.size() < 44 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 36, "data", 4) != 0)
    return wav;
  wav.channels = static_cast<WORD>(b[22] | b[23] << 8);
  // The top byte is widened to DWORD before the 24-bit shift so the promoted int cannot reach its
  // sign bit.
  wav.rate = b[24] | b[25] << 8 | b[26] << 16 | static_cast<DWORD>(b[27]) << 24;
  wav.bits = static_cast<WORD>(b[34] | b[35] << 8);
  const DWORD size = b[40] | b[41] << 8 | b[42] << 16 | static_cast<DWORD>(b[43]) << 24;
  // The size must fit in what follows the header; b.size() is at least 44 here, so the subtraction
  // cannot wrap.
  if (size > b.size() - 44) return wav;
  wav.data.assign(b.begin() + 44, b.begin() + 44 + size);
  wav.ok = true;
  return wav;
}

// The stereo s16 frames of mix.wav as left samples.
inline std::vector<int16_t> vsTestLeft(const CapturedWav& wav) {
  std::vector<int16_t> left;
  // Each 4-byte frame gives its first two bytes as a little-endian sample; a trailing partial
  // frame is dropped, e.g. 10 bytes give 2 samples.
  for (size_t i = 0; i + 3 < wav.data.size(); i += 4)
    left.push_back(static_cast<int16_t>(wav.data[i] | wav.data[i + 1] << 8));
  return left;
}

class MmCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* base = getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp.
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/mmcap.XXXXXX";
    // mkdtemp rewrites the XXXXXX in place, which is why pattern is read back into dir_
    // afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    VsCeMmConfig config;
    config.backend = "capture";
    config.captureDir = dir_;
    vsCeMm_configure(config);
    vsCeMm_useManualClock();
  }
  void TearDown() override {
    // The layer is shut down before its capture directory is deleted.
    vsCeMm_shutdown();
    std::string command = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(system(command.c_str()), 0);
  }
  std::string file(const std::string& name) const { return dir_ + "/" + name; }
  CapturedWav wav(const std::string& name) const { return vsTestReadWav(file(name)); }

  std::string dir_;
};
