// The application manager's side of the VM link (see vm_link.h) and
// AmsWnd's handlers of the VM's messages and of the requests that involve
// the VM.
//
// A run goes through AMS_LIST_RUN_MIDLET: made at once while the VM program
// has announced itself, else kept in the deferred list for that
// announcement (VM_NOTIFY_CREATE_VM_PROCESS), the latest request replacing
// an earlier one, and the VM program found or started.
//
// The resume question is asked once per pause: the flag is set by the
// question and cleared by the VM's resume or stop, or when the VM program
// ends.
#include "ams/vm_link.h"

#include <cstring>
#include <memory>
#include <string>

#include "ams/ams_resource_ids.h"
#include "ams/ams_strings.h"
#include "ams/ams_wnd.h"
#include "ams/midlet_list.h"
#include "ce/base/codepage.h"
#include "ce/core/wait.h"
#include "ce/proc/process.h"
#include "ce/ui/msgbox.h"
#include "ce/user/queue.h"
#include "ce/user/window.h"
#include "port/host/ojms_list.h"
#include "port/host/ojthread.h"
#include "port/host/vm_messages.h"
#include "port/support/regread.h"
#include "port/support/tracefile.h"

namespace {

// Starts the VM program: CreateProcessW, then its BOOL to the manager.
class RunExeThread : public OJThread {
 public:
  RunExeThread(std::u16string path, HWND notify)
      : OJThread(u"OJThread", false), path_(std::move(path)), notify_(notify) {}

 protected:
  void run() override {
    const BOOL started = CreateProcessW(path_.c_str(), arguments_.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                        nullptr, nullptr, nullptr);
    PostMessageW(notify_, AMS_LOAD_VM_RESULT, static_cast<WPARAM>(started), 0);
  }
  void finalize() override {}

 private:
  std::u16string path_;
  std::u16string arguments_;  // always empty
  HWND notify_;
};

HWND gVmWindow = nullptr;
uint32_t gMidletState = kVmLinkNoMidlet;
std::unique_ptr<RunExeThread> m_RunExeThread;

bool lRunsVm() { return RegGetVostelDword(u"Ams_Run_Vm") == 1; }

// Waits for a launcher started earlier to end and drops it.
void lEndLauncher() {
  if (m_RunExeThread == nullptr) return;
  if (m_RunExeThread->threadHandle() != nullptr)
    WaitForSingleObject(m_RunExeThread->threadHandle(), INFINITE);
  m_RunExeThread.reset();
}

// The suite record of `suite`: the list is built (the storage started once)
// when it lacks the suite, as after a start that showed no list.
bool lSuiteRecord(int32_t suite, OjmsSuiteInfo* out) {
  static bool started = false;
  if (cOjmsList::GetMidletById(suite, out)) return true;
  if (!started) started = cOjmsList::Init() == 1;
  if (!started) return false;
  cOjmsList::BuildMidletList();
  return cOjmsList::GetMidletById(suite, out) != 0;
}

// The VM reports its resume from a pause even when a stop ended the pause,
// and a question asked on activation is posted: either can come after the
// stop. A suspend, resume or question while no MIDlet runs is such a late
// report and changes nothing (taken as news, it would put the manager back
// in state 4 and ask the resume question for a MIDlet that has ended).
bool lLateReport(const char16_t* what) {
  if (gMidletState != kVmLinkNoMidlet) return false;
  TracePrintfW(u"AmsWnd: %s without a MIDlet, ignored\n", what);
  return true;
}

}  // namespace

HWND VmLinkWindow() { return gVmWindow; }
uint32_t VmLinkMidletState() { return gMidletState; }

void VmLinkStartVmProgram(HWND ams) {
  if (IsWindow(gVmWindow)) return;
  gMidletState = kVmLinkNoMidlet;
  gVmWindow = FindWindowW(u"Vostel_VM", nullptr);
  if (gVmWindow != nullptr) {
    PostMessageW(ams, VM_NOTIFY_CREATE_VM_PROCESS, reinterpret_cast<WPARAM>(gVmWindow), 0);
    PostMessageW(gVmWindow, VM_CMD_SET_AMS_WINDOW, reinterpret_cast<WPARAM>(ams), 0);
    return;
  }
  if (!lRunsVm()) return;
  const std::u16string path =
      RegReadString(HKEY_CURRENT_USER, u"Software\\Vostel", u"Vostel_Dir") + u"\\Vostel_VM.exe";
  TracePrintfW(u"m_RunExeThread.WaitUntilExit(INFINITE)\n");
  lEndLauncher();
  m_RunExeThread = std::make_unique<RunExeThread>(path, ams);
  m_RunExeThread->start(2);
}

void VmLinkTeardown() {
  if (lRunsVm() && gVmWindow != nullptr) PostMessageW(gVmWindow, WM_DESTROY, 0, 0);
  gVmWindow = nullptr;
  lEndLauncher();
}

void AmsWnd::RunWhenVmAnnounced(uint32_t midlet) {
  if (vmLoaded != 0 && calls_->Exists(VmLinkWindow())) {
    calls_->Post(window, AMS_LIST_RUN_MIDLET, midlet, 0);
    return;
  }
  deferred_.Replace({VM_NOTIFY_CREATE_VM_PROCESS, window, AMS_LIST_RUN_MIDLET, midlet, 0});
  VmLinkStartVmProgram(window);
}

bool AmsWnd::ForgetVmIfGone() {
  if (calls_->Exists(VmLinkWindow())) return false;
  TracePrintfW(u"AmsWnd: the VM window is gone\n");
  VmProgramEnded();
  return true;
}

void AmsWnd::VmProgramEnded() {
  if (lRunsVm() && gVmWindow != nullptr) PostMessageW(gVmWindow, WM_DESTROY, 0, 0);
  gVmWindow = nullptr;
  gMidletState = kVmLinkNoMidlet;
  vmLoaded = 0;
  resumeQuestion = 0;
  suiteId = kNoId;
  midletIndex = kNoId;
  waitCursor.Off();
  ShowWindow(window, SW_SHOW);
  state = kListShown;
}

LRESULT AmsWnd::OnAmsListBegin(UINT, WPARAM wParam, LPARAM) {
  VmLinkStartVmProgram(window);
  if (list == nullptr) {
    list = std::make_unique<CMainMidletList>();
    list->Create(kAmsDialogList, window);
  } else if (wParam == 1) {
    list->Reload();
  }
  // Without its template (a language library that lacks it) there is no
  // list: the main window shows.
  const HWND shown = list->window() != nullptr ? list->window() : window;
  ShowWindow(shown, SW_SHOW);
  UpdateWindow(shown);
  SetActiveWindow(shown);
  SetForegroundWindow(shown);
  state = kListShown;
  return 1;
}

LRESULT AmsWnd::OnAmsListRunMidlet(UINT, WPARAM wParam, LPARAM) {
  const auto midlet = static_cast<uint32_t>(wParam);
  if (vmLoaded == 0 || !calls_->Exists(VmLinkWindow())) {
    // Kept for the announcement: a choice made while the VM program starts
    // is not lost.
    TracePrintfW(u"AmsWnd::OnAmsListRunMidlet(): Vm is not Loaded\n");
    if (vmLoaded != 0) VmProgramEnded();
    RunWhenVmAnnounced(midlet);
    return 0;
  }
  if (state == kMidlet) return 0;
  suiteId = static_cast<uint16_t>(midlet & 0xFFFF);
  midletIndex = static_cast<uint16_t>(midlet >> 16);
  state = kMidlet;
  calls_->Post(VmLinkWindow(), VM_CMD_START_MIDLET, midlet, 0);
  waitCursor.On();
  return 0;
}

LRESULT AmsWnd::OnAmsListExit(UINT, WPARAM, LPARAM) {
  if (list != nullptr) {
    if (list->window() != nullptr) DestroyWindow(list->window());
    list.reset();
    state = kNone;
    SetForegroundWindow(window);
    ShowWindow(window, SW_SHOW);
  }
  if (VmLinkWindow() != nullptr) PostMessageW(VmLinkWindow(), VM_CMD_KILL_VM_PROCESS, 0, 0);
  DestroyWindow(window);
  return 1;
}

LRESULT AmsWnd::OnAmsLoadVmResult(UINT, WPARAM wParam, LPARAM) {
  TracePrintfW(u"OnAmsLoadVmResult(), bResult == %d\n", static_cast<int>(wParam));
  if (wParam == 0) MessageBoxW(window, u"Load VM Failed", u"AmsWnd", MB_ICONEXCLAMATION);
  return 1;
}

LRESULT AmsWnd::OnShowResumeDialog(UINT, WPARAM wParam, LPARAM) {
  const auto midlet = static_cast<uint32_t>(wParam);
  if (resumeQuestion != 0) return 0;
  // A question posted on activation may come after the MIDlet's stop.
  if (lLateReport(u"AMS_CMD_SHOW_RESUME_DIALOG")) return 0;
  resumeQuestion = 1;
  OjmsSuiteInfo suite{};
  if (!lSuiteRecord(static_cast<int16_t>(midlet & 0xFFFF), &suite)) return 0;
  const std::u16string text =
      AmsFormatString(IDS_AMS_RESUME_QUESTION,
                      {vsCeCodepage_utf16(std::string(suite.name, strnlen(suite.name, sizeof suite.name)))});
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  const HWND listWindow = list != nullptr ? list->window() : nullptr;
  if (listWindow != nullptr) ShowWindow(listWindow, SW_HIDE);
  const int answer = MessageBoxW(window, text.c_str(), u"Vostel_AMS", MB_YESNO | MB_ICONQUESTION);
  if (listWindow != nullptr) {
    ShowWindow(listWindow, SW_SHOW);
    SetForegroundWindow(listWindow);
  }
  if (answer != IDYES) {
    // The MIDlet ends: the manager stays in front (brought forward now, the
    // VM window would take the front back from the manager's own window
    // after the VM has reported the stop), and what the VM reports of the
    // MIDlet until its stop (the resume its stop begins with) is late news.
    PostMessageW(VmLinkWindow(), VM_CMD_STOP_MIDLET, 0, 0);
    gMidletState = kVmLinkNoMidlet;
    return 1;
  }
  PostMessageW(VmLinkWindow(), VM_CMD_RESUME_MIDLET, 0, 0);
  SetActiveWindow(VmLinkWindow());
  ShowWindow(window, SW_HIDE);
  return 1;
}

LRESULT AmsWnd::OnGetResourceString(UINT, WPARAM wParam, LPARAM lParam) {
  const std::u16string text = AmsLoadString(static_cast<UINT>(wParam));
  COPYDATASTRUCT data{};
  data.dwData = kVmCopyDataResumeText;
  data.cbData = static_cast<DWORD>(text.size() * sizeof(char16_t));
  data.lpData = const_cast<char16_t*>(text.c_str());
  return SendMessageW(reinterpret_cast<HWND>(lParam), WM_COPYDATA, reinterpret_cast<WPARAM>(window),
                      reinterpret_cast<LPARAM>(&data));
}

LRESULT AmsWnd::OnVmNotifyCreateVmProcess(UINT, WPARAM wParam, LPARAM) {
  TracePrintfW(u"AmsWnd::OnVmNotifyCreateVmProcess()\n");
  gVmWindow = reinterpret_cast<HWND>(wParam);
  gMidletState = kVmLinkNoMidlet;
  calls_->Post(gVmWindow, VM_CMD_GET_STATE, 0, 0);
  vmLoaded = 1;
  ShowWindow(gVmWindow, SW_HIDE);
  return 1;
}

LRESULT AmsWnd::OnVmNotifyKillVmProcess(UINT, WPARAM, LPARAM) {
  VmProgramEnded();
  return 1;
}

LRESULT AmsWnd::OnVmNotifyStartMidlet(UINT, WPARAM, LPARAM) {
  state = kMidlet;
  gMidletState = kVmLinkRunning;
  waitCursor.Off();
  ShowWindow(window, SW_HIDE);
  return 1;
}

LRESULT AmsWnd::OnVmNotifySuspendMidlet(UINT, WPARAM, LPARAM) {
  if (lLateReport(u"VM_NOTIFY_SUSPEND_MIDLET")) return 1;
  state = kMidlet;
  gMidletState = kVmLinkPaused;
  return 1;
}

LRESULT AmsWnd::OnVmNotifyResumeMidlet(UINT, WPARAM, LPARAM) {
  if (lLateReport(u"VM_NOTIFY_RESUME_MIDLET")) return 1;
  state = kMidlet;
  resumeQuestion = 0;
  gMidletState = kVmLinkRunning;
  return 1;
}

LRESULT AmsWnd::OnVmNotifyStopMidlet(UINT message, WPARAM, LPARAM) {
  state = kNone;
  resumeQuestion = 0;
  gMidletState = kVmLinkNoMidlet;
  suiteId = kNoId;
  midletIndex = kNoId;
  waitCursor.Off();
  ShowWindow(window, SW_SHOW);
  SetActiveWindow(window);
  SetForegroundWindow(window);
  const LRESULT shown = OnAmsListBegin(message, 0, 0);
  TracePrintfW(u"AmsWnd::OnVmNotifyStopMidlet(): state=%d\n", static_cast<int>(state));
  return shown;
}

LRESULT AmsWnd::OnVmNotifyGetState(UINT, WPARAM, LPARAM) { return 0; }
