// System information (see sysinfo.h).
#include "ce/sysinfo/sysinfo.h"

namespace {

constexpr DWORD kMajorVersion = 4;
constexpr DWORD kMinorVersion = 20;
constexpr DWORD kBuildNumber = 1081;

}  // namespace

BOOL GetVersionExW(OSVERSIONINFOW* info) {
  if (info == nullptr || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *info = OSVERSIONINFOW{sizeof(OSVERSIONINFOW), kMajorVersion, kMinorVersion, kBuildNumber, VER_PLATFORM_WIN32_CE, {}};
  return TRUE;
}
