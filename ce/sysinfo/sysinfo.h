// System information: the OS version (CE 4.20), the user's UI language,
// the memory figures and the page size.
//
// The UI language is HKLM "Device" "UILanguage" (a DWORD, written as 0x0409
// by `cedevice init`), else 0x0409. The memory figures are the host's
// (sysinfo(2), each clamped to 0xFFFFFFFF) unless HKLM "Device\Memory"
// holds both "TotalPhys" and "AvailPhys" as DWORDs: a device profile, so a
// picture showing them does not depend on the host.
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

using LANGID = WORD;
constexpr LANGID kCeDefaultUILanguage = 0x0409;

LANGID GetUserDefaultUILanguage();

// Every field is 32 bits wide, as on the device.
struct MEMORYSTATUS {
  DWORD dwLength;
  DWORD dwMemoryLoad;  // percent of physical memory in use
  DWORD dwTotalPhys;
  DWORD dwAvailPhys;
  DWORD dwTotalPageFile;
  DWORD dwAvailPageFile;
  DWORD dwTotalVirtual;
  DWORD dwAvailVirtual;
};

// Fills the figures (dwLength is set to the structure's size).
void GlobalMemoryStatus(MEMORYSTATUS* status);

struct SYSTEM_INFO {
  WORD wProcessorArchitecture;
  WORD wReserved;
  DWORD dwPageSize;
  LPVOID lpMinimumApplicationAddress;
  LPVOID lpMaximumApplicationAddress;
  DWORD dwActiveProcessorMask;
  DWORD dwNumberOfProcessors;
  DWORD dwProcessorType;
  DWORD dwAllocationGranularity;
  WORD wProcessorLevel;
  WORD wProcessorRevision;
};

constexpr WORD PROCESSOR_ARCHITECTURE_ARM = 5;

// The host's page size; an ARM processor, as the device has.
void GetSystemInfo(SYSTEM_INFO* info);
