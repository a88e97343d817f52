// Power requirements of devices: SetPowerRequirement keeps a device at a
// power state until ReleasePowerRequirement (or the process's end).
//
// The device server counts the requirements on the backlight ("BKL1:"):
// the backlight is on while any process holds one ("backlight on|off" in
// device.log, an indicator on the task bar). Requirements on other devices
// are logged and change nothing. Handles belong to the process that set
// them.
#pragma once

#include "ce/base/lasterror.h"
#include "ce/core/windows_types.h"

enum CEDEVICE_POWER_STATE : int32_t {
  PwrDeviceUnspecified = -1,
  D0 = 0,  // full on
  D1 = 1,
  D2 = 2,
  D3 = 3,
  D4 = 4,  // off
  PwrDeviceMaximum = 5,
};

constexpr ULONG_PTR POWER_NAME = 0x00000001;

// A requirement handle, or null with ERROR_INVALID_PARAMETER for a null or
// empty device name, a name of more than 64 units, a state outside D0..D4,
// or flags other than POWER_NAME.
HANDLE SetPowerRequirement(const WCHAR* device, CEDEVICE_POWER_STATE state, ULONG_PTR deviceFlags,
                           const WCHAR* systemState, ULONG_PTR stateFlags);
// ERROR_SUCCESS, or ERROR_INVALID_HANDLE for a handle this process did not
// get from SetPowerRequirement or already released.
DWORD ReleasePowerRequirement(HANDLE requirement);
