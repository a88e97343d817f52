// The data connection through the Connection Manager (see conn_manager.h).
#include "port/conn_manager.h"

#include <new>

#include "ce/shell/connmgr.h"
#include "port/trace.h"

namespace {

// The establish call waits at most 30000 ms (30 s) for the connection before it reports failure.
constexpr DWORD kEstablishTimeoutMs = 30000;

// The handle from the establish call, the number of openConnection users still counted, and the
// connected flag (1 or 0) of the latest establish call.
struct Instance {
  HANDLE connection = nullptr;
  uint32_t references = 0;
  uint8_t connected = 0;
};

// Null while no connection is held; openConnection or Reopen creates it and closeConnection
// deletes it.
Instance* instance = nullptr;

// One synchronous establish call for the Internet destination network.
void establish(Instance* self) {
  CONNMGR_CONNECTIONINFO info{};
  info.cbSize = sizeof info;
  info.dwParams = CONNMGR_PARAM_GUIDDESTNET;
  info.dwFlags = CONNMGR_FLAG_PROXY_HTTP | CONNMGR_FLAG_PROXY_WAP | CONNMGR_FLAG_PROXY_SOCKS4 |
                 CONNMGR_FLAG_PROXY_SOCKS5;
  info.dwPriority = CONNMGR_PRIORITY_USERINTERACTIVE;
  info.guidDestNet = IID_DestNetInternet;
  DWORD status = 0;
  HRESULT result = ConnMgrEstablishConnectionSync(&info, &self->connection, kEstablishTimeoutMs, &status);
  // A negative HRESULT is a failure and leaves connected at 0.
  self->connected = result >= 0 ? 1 : 0;
}

}  // namespace

int32_t cJConnManager::openConnection() {
  if (instance == nullptr) {
    instance = new (std::nothrow) Instance;
    // A failed allocation reports not connected and counts no reference.
    if (instance == nullptr) return 0;
    establish(instance);
  }
  // The reference is counted even when connected is 0, so each openConnection needs its own
  // closeConnection.
  ++instance->references;
  return instance->connected;
}

uint32_t cJConnManager::checkStatus() {
  if (instance == nullptr) return kStatusDisconnected;
  DWORD status = kStatusDisconnected;
  // A failing status query answers disconnected rather than the unset word.
  if (ConnMgrConnectionStatus(instance->connection, &status) < 0) return kStatusDisconnected;
  return status;
}

int32_t cJConnManager::Reopen() {
  if (instance == nullptr) {
    instance = new (std::nothrow) Instance;
    if (instance == nullptr) return 0;
  }
  // Unlike openConnection, this establishes every time and leaves the reference count as it was.
  establish(instance);
  return instance->connected;
}

void cJConnManager::closeConnection(bool force) {
  if (instance == nullptr) return;
  // With references at 2, closeConnection(false) leaves 1 and returns; closeConnection(true)
  // releases at any count.
  if (instance->references > 0) --instance->references;
  if (instance->references > 0 && !force) return;
  ConnMgrReleaseConnection(instance->connection, 0);
  TracePrintfA("cJConnManager::~cJConnManager() : ConnMgrReleaseConnection called\n");
  delete instance;
  instance = nullptr;
}
