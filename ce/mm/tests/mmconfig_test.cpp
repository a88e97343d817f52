// The layer's configuration from HKLM\Device\Audio.
#include "ce/mm/mmconfig.h"

#include <gtest/gtest.h>

#include "ce/mm/tests/mm_fixture.h"
#include "ce/mm/waveout.h"
#include "ce/reg/regapi.h"
#include "ce/testing/devroot.h"

namespace {

// The byte count includes the terminating null: u"capture" has 7 units, so 16 bytes are stored.
void lSet(HKEY key, const char16_t* name, const std::u16string& text) {
  ASSERT_EQ(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                           static_cast<DWORD>((text.size() + 1) * sizeof(char16_t))),
            0);
}

TEST(MmConfigTest, BackendCaptureDirectoryAndSoundFontComeFromTheRegistry) {
  CeDeviceRoot root;
  // Shutting down first makes the next vsCeMm_config() read this fresh device root; the second
  // shutdown lets the values written below be read anew.
  vsCeMm_shutdown();
  EXPECT_EQ(vsCeMm_config().backend, "sdl") << "a fresh device plays through SDL";
  EXPECT_EQ(vsCeMm_config().soundFont, "/usr/share/sounds/sf2/TimGM6mb.sf2");
  vsCeMm_shutdown();

  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Device\\Audio", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            0);
  lSet(key, u"Backend", u"capture");
  // A device path; the expectation below shows it maps to the root's host Temp directory.
  lSet(key, u"CaptureDir", u"\\Temp");
  lSet(key, u"SoundFont", u"/nowhere/none.sf2");
  RegCloseKey(key);
  EXPECT_EQ(vsCeMm_config().backend, "capture");
  EXPECT_EQ(vsCeMm_config().captureDir, root.host("Temp"));
  EXPECT_EQ(vsCeMm_config().soundFont, "/nowhere/none.sf2");

  vsCeMm_useManualClock();
  const WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 8000, 8000, 1, 8, 0};
  HWAVEOUT device = nullptr;
  ASSERT_EQ(waveOutOpen(&device, 0, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
  vsCeMm_advance(10);
  ASSERT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
  vsCeMm_shutdown();
  // 10 ms of the mix at 44,100 Hz is 441 stereo 16-bit frames of 4 bytes each.
  EXPECT_EQ(vsTestReadWav(root.host("Temp/mix.wav")).data.size(), 441u * 4);
  EXPECT_FALSE(vsTestReadFile(root.host("Temp/devices.log")).empty());
}

}  // namespace
