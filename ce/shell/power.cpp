// SetPowerRequirement and ReleasePowerRequirement (see power.h).
#include "ce/shell/power.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "ce/ipc/connection.h"

namespace {

constexpr size_t kMaxDeviceUnits = 64;

std::mutex gPowerLock;
// Maps each live handle to its device name; erasing an entry is what makes a later release of that
// handle fail.
std::map<uintptr_t, std::u16string> gRequirements;  // handle -> device, guarded by gPowerLock
uintptr_t gNextHandle = 0x5000;                     // guarded by gPowerLock

}  // namespace

HANDLE SetPowerRequirement(const WCHAR* device, CEDEVICE_POWER_STATE state, ULONG_PTR deviceFlags,
                           const WCHAR*, ULONG_PTR) {
  size_t units = 0;
  while (device != nullptr && units <= kMaxDeviceUnits && device[units] != 0) ++units;
  if (device == nullptr || units == 0 || units > kMaxDeviceUnits || state < D0 || state > D4 ||
      (deviceFlags & ~POWER_NAME) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const std::u16string name(device, units);
  // The server is told first; a handle is allocated only when it accepts, and its non-zero status
  // becomes the last error.
  const uint32_t status = vsCeIpc_deviceEvent(CeDeviceEvent::PowerSet, static_cast<uint32_t>(state), name);
  if (status != 0) {
    SetLastError(status);
    return nullptr;
  }
  std::lock_guard<std::mutex> guard(gPowerLock);
  // Handles count up from 0x5000.
  const uintptr_t handle = gNextHandle++;
  gRequirements[handle] = name;
  return reinterpret_cast<HANDLE>(handle);
}

DWORD ReleasePowerRequirement(HANDLE requirement) {
  std::u16string name;
  {
    std::lock_guard<std::mutex> guard(gPowerLock);
    const auto it = gRequirements.find(reinterpret_cast<uintptr_t>(requirement));
    if (it == gRequirements.end()) return ERROR_INVALID_HANDLE;
    name = it->second;
    // The entry is removed under the lock, but the server is told after the lock is released; its
    // status is the result.
    gRequirements.erase(it);
  }
  return vsCeIpc_deviceEvent(CeDeviceEvent::PowerRelease, 0, name);
}
