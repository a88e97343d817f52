// The Connection Manager calls: establish, status and release of the
// phone's data connection.
//
// There is no cellular link here: the connection is always up unless
// HKLM\Device\ConnMgr "Mode" says otherwise, read at every call:
//   0 (or absent)  connected;
//   1              establishing fails with E_FAIL and status 0x20;
//   2              the next status query reports 0x20 (disconnected), once
//                  while Mode stays 2; later queries report 0x10.
// Without a device root every call reports connected and nothing is read.
// The calls are counted (vsCeConnMgr_counts) so tests can see how often a
// program establishes and releases.
#pragma once

#include <cstdint>

#include "ce/core/windows_types.h"
#include "ce/user/message.h"

inline constexpr DWORD CONNMGR_STATUS_CONNECTED = 0x10;
inline constexpr DWORD CONNMGR_STATUS_DISCONNECTED = 0x20;

inline constexpr DWORD CONNMGR_PARAM_GUIDDESTNET = 0x1;
inline constexpr DWORD CONNMGR_FLAG_PROXY_HTTP = 0x1;
inline constexpr DWORD CONNMGR_FLAG_PROXY_WAP = 0x2;
inline constexpr DWORD CONNMGR_FLAG_PROXY_SOCKS4 = 0x4;
inline constexpr DWORD CONNMGR_FLAG_PROXY_SOCKS5 = 0x8;
inline constexpr DWORD CONNMGR_PRIORITY_USERINTERACTIVE = 0x8000;

struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};

// The Internet destination network.
inline constexpr GUID IID_DestNetInternet = {
    0x436EF144, 0xB4FB, 0x4863, {0xA0, 0x41, 0x8F, 0x90, 0x5A, 0x62, 0xC5, 0x72}};

struct CONNMGR_CONNECTIONINFO {
  DWORD cbSize;
  DWORD dwParams;
  DWORD dwFlags;
  DWORD dwPriority;
  BOOL bExclusive;
  BOOL bDisabled;
  GUID guidDestNet;
  HWND hWnd;
  UINT uMsg;
  LPARAM lParam;
  DWORD ulMaxCost;
  DWORD ulMinRcvBw;
  DWORD ulMaxConnLatency;
};

// S_OK with *status CONNMGR_STATUS_CONNECTED and a connection handle, or
// E_FAIL with CONNMGR_STATUS_DISCONNECTED (the handle is set either way).
// E_INVALIDARG for a null argument or a cbSize that is not the record's.
HRESULT ConnMgrEstablishConnectionSync(CONNMGR_CONNECTIONINFO* info, HANDLE* connection, DWORD timeoutMs,
                                       DWORD* status);
HRESULT ConnMgrConnectionStatus(HANDLE connection, DWORD* status);
HRESULT ConnMgrReleaseConnection(HANDLE connection, LONG cache);

struct VsConnMgrCounts {
  uint32_t establish;
  uint32_t status;
  uint32_t release;
};
// Layer's own: the calls made by this process so far.
VsConnMgrCounts vsCeConnMgr_counts();
