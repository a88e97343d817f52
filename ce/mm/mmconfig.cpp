// Configuration and lifetime of the sound layer (see mmconfig.h).
#include "ce/mm/mmconfig.h"

#include <mutex>

#include "ce/base/codepage.h"
#include "ce/fs/pathmap.h"
#include "ce/mm/callback_thread.h"
#include "ce/mm/mixer.h"
#include "ce/mm/mmclock.h"
#include "ce/mm/mmtimer.h"
#include "ce/reg/regapi.h"

namespace {

std::mutex gConfigLock;
bool gConfigured = false;
VsCeMmConfig gConfig;

// A REG_SZ value of HKLM\Device\Audio as UTF-8 ("" when missing).
std::string lAudioValue(HKEY key, const char16_t* name) {
  WCHAR text[512];
  DWORD type = 0;
  // One WCHAR is reserved for the terminator; size is in bytes.
  DWORD size = sizeof text - sizeof(WCHAR);
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) != 0 ||
      type != REG_SZ)
    return "";
  // A registry string may come back without a terminator, so one is written after the bytes
  // returned.
  text[size / sizeof(WCHAR)] = 0;
  char utf8[1024];
  // With a length of -1 the terminator is converted too; on failure, such as a result too long for
  // the buffer, n is 0 and the value reads as "".
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
  return n > 0 ? std::string(utf8) : std::string();
}

void lReadRegistry() {
  // The defaults are set first: the null back end and the default SoundFont. A missing key or
  // value leaves them in place.
  gConfig = VsCeMmConfig{};
  gConfig.backend = "null";
  gConfig.soundFont = kVsCeMm_defaultSoundFont;
  HKEY key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Device\\Audio", 0, KEY_READ, &key) != 0) return;
  const std::string backend = lAudioValue(key, u"Backend");
  if (!backend.empty()) gConfig.backend = backend;
  WCHAR text[512];
  DWORD type = 0;
  DWORD size = sizeof text - sizeof(WCHAR);
  if (RegQueryValueExW(key, u"CaptureDir", nullptr, &type, reinterpret_cast<BYTE*>(text), &size) == 0 &&
      type == REG_SZ) {
    text[size / sizeof(WCHAR)] = 0;
    std::string host;
    // CaptureDir is a CE path; it is kept only when it maps to a host path, and otherwise the
    // directory stays empty.
    if (vsCeFs_hostPath(text, &host)) gConfig.captureDir = host;
  }
  const std::string soundFont = lAudioValue(key, u"SoundFont");
  if (!soundFont.empty()) gConfig.soundFont = soundFont;
  RegCloseKey(key);
}

}  // namespace

void vsCeMm_configure(const VsCeMmConfig& config) {
  std::lock_guard<std::mutex> lock(gConfigLock);
  // A configured value replaces the registry, which is then never read until shutdown.
  gConfig = config;
  gConfigured = true;
}

const VsCeMmConfig& vsCeMm_config() {
  std::lock_guard<std::mutex> lock(gConfigLock);
  if (!gConfigured) {
    // The registry is read at most once between shutdowns.
    lReadRegistry();
    gConfigured = true;
  }
  return gConfig;
}

void vsCeMm_shutdown() {
  // Timers end first, so nothing posts callbacks or renders while the callback thread and then the
  // mixer shut down. Clearing gConfigured lets the next use read the registry again.
  vsCeMmTimer_shutdown();
  vsCeMmCallbacks_shutdown();
  vsCeMmMixer_shutdown();
  vsCeMm_leaveManualClock();
  std::lock_guard<std::mutex> lock(gConfigLock);
  gConfigured = false;
  gConfig = VsCeMmConfig{};
}
