// The data connection's reference counting, shared by sockets (and, in the
// HTTP tests, by HTTP connections), over the Connection Manager's modes.
#include "port/conn_manager.h"

#include <gtest/gtest.h>

#include <string>

#include "ce/reg/regapi.h"
#include "ce/shell/connmgr.h"
#include "ce/testing/devroot.h"
#include "ce/testing/loopserver.h"
#include "port/jk_socket.h"
#include "port/socket.h"
#include "tools/testport/test_port_events.h"

namespace conn_manager_test {

namespace {

// Creates the key if needed; the tests set 1 before an establish that fails, 2 before a status
// check that reports disconnected, and 0 to restore success.
void setMode(DWORD mode) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Device\\ConnMgr", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, u"Mode", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&mode), sizeof mode),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

// The manager's counters are cumulative across the process, so each test measures from its own
// snapshot.
VsConnMgrCounts since(const VsConnMgrCounts& before) {
  VsConnMgrCounts now = vsCeConnMgr_counts();
  return {now.establish - before.establish, now.status - before.status, now.release - before.release};
}

int32_t openSocket(uint16_t port) {
  const std::string host = "127.0.0.1";
  return JkSocketOpen(host.data(), static_cast<int32_t>(host.size()), port);
}

void closeSocket(int32_t handle) {
  ASSERT_EQ(JkSocketClose(handle), 0);
  vsTestPortEvents_waitFor(handle, 1);
}

TEST(ConnManager, SocketsShareOneEstablishAndReleaseWithTheLast) {
  CeDeviceRoot root;
  vsTestPortEvents_reset();
  VsLoopServer server(VsLoopServer::Mode::kHold);
  VsConnMgrCounts before = vsCeConnMgr_counts();
  // With no instance yet, this close must not reach the manager's release.
  cJConnManager::closeConnection(false);
  EXPECT_EQ(since(before).release, 0u) << "a close without an instance does nothing";

  int32_t a = openSocket(server.port());
  int32_t b = openSocket(server.port());
  ASSERT_NE(a, -1);
  ASSERT_NE(b, -1);
  // The second socket shares the first one's establish.
  EXPECT_EQ(since(before).establish, 1u);
  closeSocket(a);
  // One socket still holds a reference, so nothing is released.
  EXPECT_EQ(since(before).release, 0u);
  closeSocket(b);
  EXPECT_EQ(since(before).release, 1u);
  cJWinSock::release(true);
}

TEST(ConnManager, AFailedEstablishGivesItsReferenceBack) {
  CeDeviceRoot root;
  vsTestPortEvents_reset();
  VsConnMgrCounts before = vsCeConnMgr_counts();
  setMode(1);
  // In mode 1 the open fails, and the failed instance's reference is dropped, which shows up as
  // one release.
  EXPECT_EQ(openSocket(1), -1);
  EXPECT_EQ(since(before).release, 1u) << "the failed instance is gone";
  setMode(0);
  VsLoopServer server(VsLoopServer::Mode::kHold);
  int32_t h = openSocket(server.port());
  EXPECT_NE(h, -1) << "a new instance, a new establish";
  // Counted from the same snapshot: the failed establish plus this one.
  EXPECT_EQ(since(before).establish, 2u);
  closeSocket(h);
  cJWinSock::release(true);
}

TEST(ConnManager, StatusAndReopen) {
  CeDeviceRoot root;
  VsConnMgrCounts before = vsCeConnMgr_counts();
  // Without an instance the check answers disconnected without asking the manager for status.
  EXPECT_EQ(cJConnManager::checkStatus(), cJConnManager::kStatusDisconnected) << "no instance";
  EXPECT_EQ(since(before).status, 0u);
  EXPECT_EQ(cJConnManager::Reopen(), 1) << "creates the instance";
  EXPECT_EQ(cJConnManager::checkStatus(), 0x10u);
  setMode(2);
  // Mode 2 turns the status to disconnected; the following Reopen establishes again.
  EXPECT_EQ(cJConnManager::checkStatus(), cJConnManager::kStatusDisconnected);
  EXPECT_EQ(cJConnManager::Reopen(), 1);
  EXPECT_EQ(cJConnManager::checkStatus(), 0x10u);
  cJConnManager::closeConnection(true);
  // Two establishes (the first Reopen and the second) and one release from the final close.
  VsConnMgrCounts counts = since(before);
  EXPECT_EQ(counts.establish, 2u);
  EXPECT_EQ(counts.release, 1u);
}

}  // namespace

}  // namespace conn_manager_test
