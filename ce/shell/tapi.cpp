// tapiRequestMakeCall (see tapi.h).
#include "ce/shell/tapi.h"

#include <string>

#include "ce/ipc/connection.h"

namespace {

constexpr size_t kMaxNumberUnits = 256;

}  // namespace

LONG tapiRequestMakeCall(const WCHAR* destAddress, const WCHAR*, const WCHAR*, const WCHAR*) {
  size_t units = 0;
  while (destAddress != nullptr && units <= kMaxNumberUnits && destAddress[units] != 0) ++units;
  if (destAddress == nullptr || units == 0 || units > kMaxNumberUnits) return TAPIERR_INVALDESTADDRESS;
  // Any non-zero server status is reported as TAPIERR_INVALDESTADDRESS too.
  return vsCeIpc_deviceEvent(CeDeviceEvent::Call, 0, std::u16string(destAddress, units)) == 0
             ? 0
             : TAPIERR_INVALDESTADDRESS;
}
