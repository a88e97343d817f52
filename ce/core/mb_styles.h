// The MB_ values shared by MessageBeep (its sound types) and MessageBoxW
// (its styles): the button set MB_OK and the icons.
#pragma once

#include <cstdint>

#include "ce/core/windows_types.h"

using UINT = uint32_t;

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONASTERISK = 0x00000040;
