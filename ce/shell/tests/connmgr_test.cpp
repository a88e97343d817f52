// The Connection Manager's modes, switched through the registry.
#include "ce/shell/connmgr.h"

#include <gtest/gtest.h>

#include "ce/reg/regapi.h"
#include "ce/testing/devroot.h"

namespace {

void setMode(DWORD mode) {
  HKEY key = nullptr;
  // ASSERT in a void helper ends only the helper; the test goes on with the old Mode.
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Device\\ConnMgr", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, u"Mode", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&mode), sizeof mode),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

HRESULT establish(HANDLE* connection, DWORD* status) {
  CONNMGR_CONNECTIONINFO info{};
  // cbSize must be the record's size or the call returns E_INVALIDARG.
  info.cbSize = sizeof info;
  info.dwParams = CONNMGR_PARAM_GUIDDESTNET;
  info.guidDestNet = IID_DestNetInternet;
  return ConnMgrEstablishConnectionSync(&info, connection, 30000, status);
}

DWORD statusOf(HANDLE connection) {
  DWORD status = 0;
  // Each use counts one status call.
  EXPECT_EQ(ConnMgrConnectionStatus(connection, &status), S_OK);
  return status;
}

TEST(ConnMgr, ModesOfTheDeviceRoot) {
  CeDeviceRoot root;
  // The counts belong to the whole process, so the test compares differences.
  VsConnMgrCounts before = vsCeConnMgr_counts();
  HANDLE connection = nullptr;
  DWORD status = 0;
  EXPECT_EQ(establish(&connection, &status), S_OK) << "no Mode: connected";
  EXPECT_EQ(status, CONNMGR_STATUS_CONNECTED);
  EXPECT_NE(connection, nullptr);
  EXPECT_EQ(statusOf(connection), CONNMGR_STATUS_CONNECTED);

  setMode(2);
  // First query under Mode 2 drops, later ones stay connected.
  EXPECT_EQ(statusOf(connection), CONNMGR_STATUS_DISCONNECTED) << "Mode 2 drops once";
  EXPECT_EQ(statusOf(connection), CONNMGR_STATUS_CONNECTED);
  EXPECT_EQ(statusOf(connection), CONNMGR_STATUS_CONNECTED);
  setMode(0);
  // This query under Mode 0 clears the drop flag, re-arming Mode 2.
  EXPECT_EQ(statusOf(connection), CONNMGR_STATUS_CONNECTED);
  setMode(2);
  EXPECT_EQ(statusOf(connection), CONNMGR_STATUS_DISCONNECTED) << "re-armed after Mode left 2";

  setMode(1);
  HANDLE failed = nullptr;
  // Mode 1 fails establishing but still counts it.
  EXPECT_EQ(establish(&failed, &status), E_FAIL);
  EXPECT_EQ(status, CONNMGR_STATUS_DISCONNECTED);
  EXPECT_EQ(ConnMgrReleaseConnection(connection, 0), S_OK);

  VsConnMgrCounts after = vsCeConnMgr_counts();
  EXPECT_EQ(after.establish - before.establish, 2u);
  EXPECT_EQ(after.status - before.status, 6u);
  EXPECT_EQ(after.release - before.release, 1u);
}

TEST(ConnMgr, WithoutADeviceRootAlwaysConnected) {
  // With CE_ROOT unset and the layer reset, no device root is found, so Mode is never read.
  unsetenv("CE_ROOT");
  vsCeTest_resetLayer();
  HANDLE connection = nullptr;
  DWORD status = 0;
  EXPECT_EQ(establish(&connection, &status), S_OK);
  EXPECT_EQ(statusOf(connection), CONNMGR_STATUS_CONNECTED);
  CONNMGR_CONNECTIONINFO wrongSize{};
  // Any size other than the record's is refused before Mode matters.
  wrongSize.cbSize = 64 + 1;
  EXPECT_EQ(ConnMgrEstablishConnectionSync(&wrongSize, &connection, 0, &status), E_INVALIDARG);
}

}  // namespace
