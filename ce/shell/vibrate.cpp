// Vibrate, VibrateStop and VibrateGetDeviceCaps (see vibrate.h).
#include "ce/shell/vibrate.h"

#include "ce/ipc/connection.h"

HRESULT Vibrate(DWORD noteCount, const VIBRATENOTE* notes, BOOL, DWORD) {
  // A zero count with null notes is accepted; the notes themselves are never read.
  if (noteCount != 0 && notes == nullptr) return E_INVALIDARG;
  // Any non-zero server status becomes E_FAIL.
  return vsCeIpc_deviceEvent(CeDeviceEvent::VibrateOn, 0, u"") == 0 ? S_OK : E_FAIL;
}

HRESULT VibrateStop() { return vsCeIpc_deviceEvent(CeDeviceEvent::VibrateOff, 0, u"") == 0 ? S_OK : E_FAIL; }

int VibrateGetDeviceCaps(VIBRATEDEVICECAPS capability) {
  // Any other capability value gives 0.
  return capability == VDC_AMPLITUDE || capability == VDC_FREQUENCY ? 1 : 0;
}
