// Vostel_VM: the VM window (CVmWnd), the process-wide values of the
// program and the run's application record.
//
// The program runs one MIDlet at a time. The UI thread owns the window and
// its fields; the VM thread of a run reaches the window only through
// VmWndPostMessage and writes the VM state word from its event callback.
// Words both threads touch are atomics: the state word, the AMS window,
// the resume-question flag and the flush-enabled flag.
//
// VM state word (host view):
//
//   0 idle -> 3 starting -> 1 running -> 5 suspend requested -> 2 paused
//     -> 4 resume requested -> 1 ... ; 6 stop requested ; back to 0 when
//     the VM stops and the window has torn the run down
//
// Screen geometry on the default profile: task bar 26 rows on top, menu
// bar 20 rows at the bottom; the client area (0, 26) 240 x 274, full
// screen (0, 26) 240 x 294.
#pragma once

#include <atomic>
#include <cstdint>

#include "ce/core/windows_types.h"
#include "ce/gdi/dc.h"
#include "port/host/cmdline.h"
#include "port/host/softkeys_mgr.h"
#include "port/host/vm_keys.h"
#include "port/host/window_framework.h"
#include "port/kjava_gfx/kjava_gfx_display.h"
#include "port/vm_window.h"
#include "storage/suiteindex.h"
#include "vm/services/descriptor/midp_application.h"

// VM states.
enum : int32_t {
  kVmStateIdle = 0,
  kVmStateStarting = 3,
  kVmStateResumeRequested = 4,
  kVmStateSuspendRequested = 5,
  kVmStateStopRequested = 6,
};

// The run's application record (one per MIDlet run).
struct VmApplicationRecord {
  HANDLE thread = nullptr;  // the VM thread's pseudo-handle
  uint32_t vmId = 0;
  uint32_t heapSize = 0;
  uint8_t* heapAddress = nullptr;
  JKT_MIDP_Application* startRecord = nullptr;
  uint32_t vmParamCount = 0;
  const char* const* vmParams = nullptr;
  const int32_t* vmParamLengths = nullptr;
  OjmsSuiteInfo suite{};
  int32_t midlet = -1;
};

// The record of the running MIDlet, or null.
VmApplicationRecord* VmAppRecord();
VmApplicationRecord* VmAppRecordCreate();
void VmAppRecordDelete();
// Copies the listed suite's record; 0 when the MIDlet list lacks it.
int SetSuiteMidlet(VmApplicationRecord* record, int32_t suite, int32_t midlet);

// The VM thread of a run (vm_thread.cpp).
DWORD VmThreadFunc(LPVOID);
// The stack of the VM thread.
inline constexpr DWORD kVmThreadStackBytes = 8u << 20;

class CVmWnd {
 public:
  CVmWnd();
  ~CVmWnd();
  CVmWnd(const CVmWnd&) = delete;
  CVmWnd& operator=(const CVmWnd&) = delete;

  const CMessageMap<CVmWnd>& messageMap() const { return map_; }
  void ProcessCmdLine(const WCHAR* line);

  HWND window = nullptr;

 private:
  LRESULT OnCreate(UINT, WPARAM, LPARAM);
  LRESULT OnDestroy(UINT, WPARAM, LPARAM);
  LRESULT OnActivate(UINT, WPARAM, LPARAM);
  LRESULT OnSetFocus(UINT, WPARAM, LPARAM);
  LRESULT OnKillFocus(UINT, WPARAM, LPARAM);
  LRESULT OnPaint(UINT, WPARAM, LPARAM);
  LRESULT OnCopyData(UINT, WPARAM, LPARAM);
  LRESULT OnKeyDown(UINT, WPARAM, LPARAM);
  LRESULT OnKeyUp(UINT, WPARAM, LPARAM);
  LRESULT OnHotKey(UINT, WPARAM, LPARAM);
  LRESULT OnCommand(UINT, WPARAM, LPARAM);
  LRESULT OnTimer(UINT, WPARAM, LPARAM);
  LRESULT OnAmsAnimation(UINT, WPARAM, LPARAM);
  LRESULT OnVmCmdPostResumeDialog(UINT, WPARAM, LPARAM);
  LRESULT OnVmCmdKillVmProcess(UINT, WPARAM, LPARAM);
  LRESULT OnVmCmdStartMidlet(UINT, WPARAM, LPARAM);
  LRESULT OnVmNotifyStartMidlet(UINT, WPARAM, LPARAM);
  LRESULT OnVmCmdSuspendMidlet(UINT, WPARAM, LPARAM);
  LRESULT OnVmNotifySuspendMidlet(UINT, WPARAM, LPARAM);
  LRESULT OnVmCmdResumeMidlet(UINT, WPARAM, LPARAM);
  LRESULT OnVmNotifyResumeMidlet(UINT, WPARAM, LPARAM);
  LRESULT OnVmCmdStopMidlet(UINT, WPARAM, LPARAM);
  LRESULT OnVmNotifyStopMidlet(UINT, WPARAM, LPARAM);
  LRESULT OnVmCmdGetState(UINT, WPARAM, LPARAM);
  LRESULT OnVmCmdSetAmsWindow(UINT, WPARAM, LPARAM);
  LRESULT OnSoftkeys(UINT, WPARAM, LPARAM);
  LRESULT OnSetFullScreenMode(UINT, WPARAM, LPARAM);
  LRESULT OnVmCmdAskResume(UINT, WPARAM, LPARAM);

  bool PlatformSetUp();
  void PlatformTearDown();
  // A failed start: the run is torn down as a stop does (see vm_window.cpp).
  LRESULT StartFailed(const char16_t* text, bool animationOff);
  void TearDownRun();
  void PostSoftKey(int32_t key);
  // Posts a key message's events behind those the VM's key queue refused.
  void PostKeys(const VmKeyOutcome& o);
  void PaintMidlet(HDC dc);

  CMessageMap<CVmWnd> map_;
  HWND menuBar_ = nullptr;
  cSoftKeysMgr softKeys_;
  uint32_t platformInitialised_ = 0;
  VirtualScreenGeometry geometry_{};
  FrameBufferDesc frameBuffer_{};
  uint32_t fullScreenMode_ = 0;
  uint32_t displayOpen_ = 0;
  uint32_t directFlush_ = 0;
  uintptr_t timerId_ = 0;
  CWaitCursor waitCursor_;
  uint8_t hidden_ = 1;
  uint8_t midletActive_ = 0;
  HANDLE vmThread_ = nullptr;
  uint32_t startedByCommandLine_ = 0;
  CmdLineStack texts_;
  VmKeyBacklog keyBacklog_;
  // The picture of the running MIDlet for WM_PAINT: a screen-sized 16-bit
  // DIB section the virtual screen is flushed into.
  HDC paintDc_ = nullptr;
  HBITMAP paintBitmap_ = nullptr;
  HGDIOBJ paintOld_ = nullptr;
  uint8_t* paintBits_ = nullptr;
};

// Process-wide values (vm_main.cpp).
HINSTANCE VmInstance();
void VmStateSet(int32_t state);
void AmsWndFind();
void AmsWndSet(HWND window);
HWND AmsWndGet();
BOOL AmsWndPostMessage(UINT message, WPARAM wParam, LPARAM lParam);
// 1 while the resume question is asked or requested.
extern std::atomic<uint8_t> gResumeQuestionPending;
// 1 when the command line held "-TCK".
extern std::atomic<uint32_t> gCompatibilityTest;
// 0 while the VM has the video locked.
extern std::atomic<uint8_t> gFlushEnabled;

// VM_CMD_KILL_VM_PROCESS ended the program while its VM thread may run:
// WinMain then leaves without static destructors.
void VmMarkKilled();

int32_t VmScreenLocked();
int32_t VmScreenUnlocked();
