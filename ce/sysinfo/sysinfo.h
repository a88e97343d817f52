// System information: the OS version (CE 4.20).
#pragma once

#include "ce/base/lasterror.h"
#include "ce/core/windows_types.h"

struct OSVERSIONINFOW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
};

constexpr DWORD VER_PLATFORM_WIN32_CE = 3;

// 4.20, VER_PLATFORM_WIN32_CE; FALSE with ERROR_INVALID_PARAMETER unless
// dwOSVersionInfoSize is the structure's size.
BOOL GetVersionExW(OSVERSIONINFOW* info);
