// System information (see sysinfo.h).
#include "ce/sysinfo/sysinfo.h"

#include <sys/sysinfo.h>
#include <unistd.h>

#include <cstdint>

#include "ce/reg/regapi.h"

namespace {

constexpr DWORD kMajorVersion = 4;
constexpr DWORD kMinorVersion = 20;
constexpr DWORD kBuildNumber = 1081;

constexpr const char16_t* kDeviceKey = u"Device";
constexpr const char16_t* kMemoryKey = u"Device\\Memory";

// A DWORD value of an HKLM key; false when the key or a DWORD is missing.
bool readDword(const char16_t* keyName, const char16_t* name, DWORD* value) {
  HKEY key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyName, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD type = 0;
  DWORD read = 0;
  DWORD size = sizeof read;
  const LONG status = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&read), &size);
  // The key is closed before the checks below, so no return after a successful open keeps it open.
  RegCloseKey(key);
  // A value of another type, or a REG_DWORD whose size is not four bytes, counts as missing, and
  // *value is left as the caller set it.
  if (status != ERROR_SUCCESS || type != REG_DWORD || size != sizeof read) return false;
  *value = read;
  return true;
}

// Saturates instead of wrapping: a host with 8 GiB gives 0xFFFFFFFF, not 0.
DWORD clamp32(uint64_t value) { return value > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(value); }

}  // namespace

BOOL GetVersionExW(OSVERSIONINFOW* info) {
  // Only a size equal to the structure's is accepted, smaller or larger alike; szCSDVersion is
  // returned empty.
  if (info == nullptr || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *info = OSVERSIONINFOW{sizeof(OSVERSIONINFOW), kMajorVersion,         kMinorVersion,
                         kBuildNumber,           VER_PLATFORM_WIN32_CE, {}};
  return TRUE;
}

LANGID GetUserDefaultUILanguage() {
  DWORD language = 0;
  // A stored 0, or anything above 0xFFFF that a WORD cannot hold, falls back to the default just
  // as a missing value does; 0x10419 would otherwise be cut to 0x0419.
  if (!readDword(kDeviceKey, u"UILanguage", &language) || language == 0 || language > 0xFFFF)
    return kCeDefaultUILanguage;
  return static_cast<LANGID>(language);
}

void GlobalMemoryStatus(MEMORYSTATUS* status) {
  if (status == nullptr) return;
  MEMORYSTATUS m{};
  m.dwLength = sizeof m;
  struct sysinfo host {};
  const bool hostRead = sysinfo(&host) == 0;
  // sysinfo(2) counts in mem_unit bytes; a zero unit is taken as 1, and the unit is 64-bit, so the
  // products below are formed in 64 bits before clamp32.
  const uint64_t unit = hostRead && host.mem_unit != 0 ? host.mem_unit : 1;
  DWORD total = 0;
  DWORD avail = 0;
  // The profile is used only when both values read; if either is missing, both figures come from
  // the host, so a profile total is never paired with a host figure.
  if (!readDword(kMemoryKey, u"TotalPhys", &total) || !readDword(kMemoryKey, u"AvailPhys", &avail)) {
    total = hostRead ? clamp32(host.totalram * unit) : 0;
    avail = hostRead ? clamp32(host.freeram * unit) : 0;
  }
  // Keeps total - avail from wrapping below zero in the load below.
  if (avail > total) avail = total;
  m.dwTotalPhys = total;
  m.dwAvailPhys = avail;
  // Computed in 64 bits and truncated: a total of 3145728 with 1536 available gives 3144192 * 100
  // / 3145728 = 99.
  m.dwMemoryLoad = total == 0 ? 0 : static_cast<DWORD>((static_cast<uint64_t>(total - avail) * 100) / total);
  m.dwTotalPageFile = hostRead ? clamp32(host.totalswap * unit) : 0;
  m.dwAvailPageFile = hostRead ? clamp32(host.freeswap * unit) : 0;
  // A CE process's slot: 32 MiB of virtual addresses.
  m.dwTotalVirtual = 32u << 20;
  m.dwAvailVirtual = 32u << 20;
  *status = m;
}

void GetSystemInfo(SYSTEM_INFO* info) {
  if (info == nullptr) return;
  const long page = sysconf(_SC_PAGESIZE);
  const long processors = sysconf(_SC_NPROCESSORS_ONLN);
  SYSTEM_INFO s{};
  s.wProcessorArchitecture = PROCESSOR_ARCHITECTURE_ARM;
  // sysconf returns -1 on failure, hence the fallbacks of 4096 bytes and one processor.
  s.dwPageSize = page > 0 ? static_cast<DWORD>(page) : 4096;
  s.lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(static_cast<uintptr_t>(0x10000));
  s.lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(static_cast<uintptr_t>(0x7FFFFFFF));
  s.dwNumberOfProcessors = processors > 0 ? static_cast<DWORD>(processors) : 1;
  // One bit per processor, so 4 processors give 0xF; from 32 on every bit is set, since shifting a
  // 32-bit 1 by 32 is undefined.
  s.dwActiveProcessorMask = s.dwNumberOfProcessors >= 32 ? 0xFFFFFFFFu : (1u << s.dwNumberOfProcessors) - 1;
  s.dwAllocationGranularity = 0x10000;
  *info = s;
}
