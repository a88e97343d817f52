// AmsWnd, the main window of Vostel_AMS: its state, its message map, the
// command lines it is handed, the busy rules, the deferred messages, the
// splash and what activation brings forward.
//
// One object lives for the program's lifetime (owned by WinMain); it is
// the window framework's registered object of its class, which is the
// process-wide pointer: AmsPostMessage and AmsMainWindow reach the window
// through it and do nothing without it. Everything runs on the program's
// UI thread; other threads only post to the window.
//
// States (the `state` field):
//
//   0 none ──kind 2──> AMS_LIST_BEGIN ──> 2 list shown
//   any but 4 ──a run, once the VM program has announced itself──> 4
//   any ──VM_NOTIFY_START/SUSPEND/RESUME_MIDLET──> 4 MIDlet in the VM
//   any ──VM_NOTIFY_STOP_MIDLET, VM_NOTIFY_KILL_VM_PROCESS──> 2
//   2 ──AMS_LIST_EXIT──> 0, the program ends
//
// (3, installing, belongs to the installer.) In any state but 0 a command
// line only brings a window forward (ApplyBusyRules). A run asked for
// before the VM program has announced itself waits in the deferred list
// for that announcement; the last such request wins.
//
// The VM side of the window (the VM messages, the resume question, the
// launcher) is vm_link.cpp's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ams/ams_command.h"
#include "ams/ams_dialog.h"
#include "ams/deferred_message.h"
#include "ce/user/window.h"
#include "port/host/cmdline.h"
#include "port/host/window_framework.h"

// The window calls that the shell's rules make, so that checks can record
// them; the default makes the real calls.
class CMainMidletList;

class AmsWindowCalls {
 public:
  virtual ~AmsWindowCalls() = default;
  virtual BOOL Foreground(HWND window);
  virtual HWND Activate(HWND window);
  virtual BOOL Exists(HWND window);
  virtual BOOL Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

class AmsWnd {
 public:
  enum State : uint32_t { kNone = 0, kListShown = 2, kInstalling = 3, kMidlet = 4 };
  static constexpr uint16_t kNoId = 0xFFFF;

  AmsWnd();
  ~AmsWnd();
  AmsWnd(const AmsWnd&) = delete;
  AmsWnd& operator=(const AmsWnd&) = delete;

  const CMessageMap<AmsWnd>& messageMap() const { return map_; }
  // The class's window procedure: the framework's dispatch, then the
  // replay of the deferred messages waiting for the message just handled.
  static LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  // The busy rules: what a command line of `command` does in a state other
  // than 0.
  void ApplyBusyRules(const AmsCommand& command);
  // Replaces the window calls (null: the real ones); for checks.
  void SetWindowCalls(AmsWindowCalls* calls) { calls_ = calls != nullptr ? calls : &realCalls_; }

  // The second start's hand-over and the first start's line.
  CmdLineStack& commandStack() { return commands_; }
  DeferredMessageList& deferred() { return deferred_; }

  HWND window = nullptr;
  uint32_t state = kNone;
  // The list window, made by the first AMS_LIST_BEGIN; null until then and
  // after AMS_LIST_EXIT. AMS_LIST_BEGIN with wParam 1 reloads it.
  std::unique_ptr<CMainMidletList> list;
  uint8_t vmLoaded = 0;  // the VM program has announced its window
  uint16_t suiteId = kNoId;
  uint16_t midletIndex = kNoId;
  uint8_t resumeQuestion = 0;  // asked (or being asked) for this pause
  HANDLE powerRequirement = nullptr;
  CWaitCursor waitCursor;

 private:
  LRESULT OnCreate(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnPaint(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnDestroy(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnCommand(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnActivate(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnCopyData(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnCommandLine(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnAnimation(UINT message, WPARAM wParam, LPARAM lParam);
  // vm_link.cpp
  LRESULT OnAmsListBegin(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnAmsListRunMidlet(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnAmsListExit(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnAmsLoadVmResult(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnShowResumeDialog(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnGetResourceString(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnVmNotifyCreateVmProcess(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnVmNotifyKillVmProcess(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnVmNotifyStartMidlet(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnVmNotifySuspendMidlet(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnVmNotifyResumeMidlet(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnVmNotifyStopMidlet(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnVmNotifyGetState(UINT message, WPARAM wParam, LPARAM lParam);

  // vm_link.cpp: the MIDlet identifier's run, now or once the VM program
  // has announced itself (the last request waiting wins).
  void RunWhenVmAnnounced(uint32_t midlet);
  // In state 4, a VM window that is gone is taken as the VM program's end:
  // true when it was.
  bool ForgetVmIfGone();
  // The VM program's end: the link forgets the VM and its MIDlet.
  void VmProgramEnded();

  CMessageMap<AmsWnd> map_;
  CmdLineStack commands_;
  DeferredMessageList deferred_;
  AmsWindowCalls realCalls_;
  AmsWindowCalls* calls_ = &realCalls_;
};

// Posts to the main window; FALSE when there is none.
BOOL AmsPostMessage(UINT message, WPARAM wParam, LPARAM lParam);
// The main window, or null.
HWND AmsMainWindow();
