// The Connection Manager over the registry's "Mode" switch (see
// ce/shell/connmgr.h). A connection handle is a small non-zero number; the
// layer keeps no record per connection, only the process's call counts and
// whether Mode 2 has already reported its one disconnection.
#include "ce/shell/connmgr.h"

#include <mutex>
#include <string>

#include "ce/fs/pathmap.h"
#include "ce/reg/regapi.h"

namespace {

// Only Mode 1 and Mode 2 change anything; any other value read, such as 3, gets the connected
// answers of Mode 0 from both establish and status, and also re-arms the Mode 2 drop.
enum : DWORD { kModeConnected = 0, kModeEstablishFails = 1, kModeDropOnce = 2 };

std::mutex lock;
VsConnMgrCounts counts{};
uintptr_t nextHandle = 1;
// True once Mode 2 has reported its one disconnection; any status query that reads another Mode
// clears it, so the next Mode 2 query drops again.
bool dropReported = false;

DWORD readMode() {
  std::string root;
  // The caller's last error is saved and restored on both returns, so the registry lookups never
  // leak an error code to the caller.
  DWORD saved = GetLastError();
  if (!vsCeFs_deviceRoot(&root)) {
    SetLastError(saved);
    return kModeConnected;
  }
  DWORD mode = kModeConnected;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Device\\ConnMgr", 0, KEY_READ, &key) == ERROR_SUCCESS) {
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    // The value counts only when it is a REG_DWORD of exactly four bytes; a missing key, another
    // type or another size leaves Mode 0.
    if (RegQueryValueExW(key, u"Mode", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
            ERROR_SUCCESS &&
        type == REG_DWORD && size == sizeof value)
      mode = value;
    RegCloseKey(key);
  }
  SetLastError(saved);
  return mode;
}

}  // namespace

HRESULT ConnMgrEstablishConnectionSync(CONNMGR_CONNECTIONINFO* info, HANDLE* connection, DWORD,
                                       DWORD* status) {
  if (info == nullptr || connection == nullptr || status == nullptr || info->cbSize != sizeof *info)
    return E_INVALIDARG;
  // Mode is read before the mutex is taken, so no registry access happens under the lock.
  DWORD mode = readMode();
  std::lock_guard<std::mutex> guard(lock);
  ++counts.establish;
  *connection = reinterpret_cast<HANDLE>(nextHandle++);
  if (mode == kModeEstablishFails) {
    *status = CONNMGR_STATUS_DISCONNECTED;
    return E_FAIL;
  }
  *status = CONNMGR_STATUS_CONNECTED;
  return S_OK;
}

HRESULT ConnMgrConnectionStatus(HANDLE connection, DWORD* status) {
  if (connection == nullptr || status == nullptr) return E_INVALIDARG;
  DWORD mode = readMode();
  std::lock_guard<std::mutex> guard(lock);
  ++counts.status;
  if (mode != kModeDropOnce) dropReported = false;
  // Trace: Mode 2 with dropReported false reports disconnected and sets it; the next Mode 2 query
  // reports connected. Under Mode 1, dropReported stays false and every query reports
  // disconnected.
  if (mode == kModeEstablishFails || (mode == kModeDropOnce && !dropReported)) {
    dropReported = mode == kModeDropOnce;
    *status = CONNMGR_STATUS_DISCONNECTED;
  } else {
    *status = CONNMGR_STATUS_CONNECTED;
  }
  return S_OK;
}

HRESULT ConnMgrReleaseConnection(HANDLE connection, LONG) {
  // Any non-null handle is accepted, even one never given out or already released.
  if (connection == nullptr) return E_INVALIDARG;
  std::lock_guard<std::mutex> guard(lock);
  ++counts.release;
  return S_OK;
}

VsConnMgrCounts vsCeConnMgr_counts() {
  std::lock_guard<std::mutex> guard(lock);
  // The counts are copied under the lock.
  return counts;
}
