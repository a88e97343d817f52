// Test support: the registry value that lets a program open its trace file.
#pragma once

#include <gtest/gtest.h>

#include "ce/reg/regapi.h"

// Sets HKCU "Software\Vostel" "TraceLog" to value.
inline void setTraceLog(DWORD value) {
  HKEY key;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Vostel", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, u"TraceLog", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4),
            ERROR_SUCCESS);
  RegCloseKey(key);
}
