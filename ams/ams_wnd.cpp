// The main window of Vostel_AMS (see ams_wnd.h).
#include "ams/ams_wnd.h"

#include "ams/ams_resource_ids.h"
#include "ams/midlet_list.h"
#include "ams/vm_link.h"
#include "ce/gdi/bitmap.h"
#include "ce/gdi/dc.h"
#include "ce/gdi/objects.h"
#include "ce/gdi/text.h"
#include "ce/shell/fullscreen.h"
#include "ce/shell/power.h"
#include "ce/ui/images.h"
#include "ce/user/queue.h"
#include "port/host/app_object.h"
#include "port/host/ojms_list.h"
#include "port/host/param_file.h"
#include "port/host/resume_text.h"
#include "port/host/vm_messages.h"
#include "port/support/tracefile.h"

namespace {

// The system's wait cursor.
constexpr uintptr_t kWaitCursorId = 32514;

}  // namespace

// The handlers reach these Win32 calls through calls_ rather than calling them directly.
BOOL AmsWindowCalls::Foreground(HWND window) { return SetForegroundWindow(window); }
HWND AmsWindowCalls::Activate(HWND window) { return SetActiveWindow(window); }
BOOL AmsWindowCalls::Exists(HWND window) { return IsWindow(window); }
BOOL AmsWindowCalls::Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return PostMessageW(window, message, wParam, lParam);
}

// Each map_ entry routes a message id to its handler. Setting current lets the static WindowProc,
// AmsPostMessage and AmsMainWindow find this object; a second AmsWnd would replace it.
AmsWnd::AmsWnd() : waitCursor(false, MAKEINTRESOURCEW(kWaitCursorId), true) {
  map_.Add(WM_CREATE, &AmsWnd::OnCreate);
  map_.Add(WM_PAINT, &AmsWnd::OnPaint);
  map_.Add(WM_DESTROY, &AmsWnd::OnDestroy);
  map_.Add(WM_COMMAND, &AmsWnd::OnCommand);
  map_.Add(WM_ACTIVATE, &AmsWnd::OnActivate);
  map_.Add(WM_COPYDATA, &AmsWnd::OnCopyData);
  map_.Add(AMS_COMMANDLINE, &AmsWnd::OnCommandLine);
  map_.Add(AMS_LIST_BEGIN, &AmsWnd::OnAmsListBegin);
  map_.Add(AMS_LIST_RUN_MIDLET, &AmsWnd::OnAmsListRunMidlet);
  map_.Add(AMS_LIST_EXIT, &AmsWnd::OnAmsListExit);
  map_.Add(AMS_ANIMATION, &AmsWnd::OnAnimation);
  map_.Add(AMS_LOAD_VM_RESULT, &AmsWnd::OnAmsLoadVmResult);
  map_.Add(AMS_CMD_SHOW_RESUME_DIALOG, &AmsWnd::OnShowResumeDialog);
  map_.Add(AMS_CMD_GET_RESUME_TEXT, &AmsWnd::OnGetResourceString);
  map_.Add(VM_NOTIFY_CREATE_VM_PROCESS, &AmsWnd::OnVmNotifyCreateVmProcess);
  map_.Add(VM_NOTIFY_KILL_VM_PROCESS, &AmsWnd::OnVmNotifyKillVmProcess);
  map_.Add(VM_NOTIFY_START_MIDLET, &AmsWnd::OnVmNotifyStartMidlet);
  map_.Add(VM_NOTIFY_SUSPEND_MIDLET, &AmsWnd::OnVmNotifySuspendMidlet);
  map_.Add(VM_NOTIFY_RESUME_MIDLET, &AmsWnd::OnVmNotifyResumeMidlet);
  map_.Add(VM_NOTIFY_STOP_MIDLET, &AmsWnd::OnVmNotifyStopMidlet);
  map_.Add(VM_NOTIFY_GET_STATE, &AmsWnd::OnVmNotifyGetState);
  WindowObject<AmsWnd>::current = this;
}

AmsWnd::~AmsWnd() {
  list.reset();
  waitCursor.Off();
  // current is cleared only when it still points here, so a newer window object is left alone.
  if (WindowObject<AmsWnd>::current == this) WindowObject<AmsWnd>::current = nullptr;
}

LRESULT AmsWnd::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The handler runs first; only afterwards is current read and the posts of deferred_ replayed
  // for this message through calls_->Post.
  const LRESULT result = WindowObject<AmsWnd>::Procedure(hwnd, message, wParam, lParam);
  AmsWnd* self = WindowObject<AmsWnd>::current;
  if (self == nullptr) return result;
  self->deferred_.Replay(message, [self](HWND target, UINT posted, WPARAM w, LPARAM l) {
    self->calls_->Post(target, posted, w, l);
  });
  // What the window's own handlers traced is on file before the next
  // message: the manager handles few, and its trace is read while it runs.
  if (message != WM_PAINT && self->map_.Find(message) != nullptr) TraceFlush();
  return result;
}

BOOL AmsPostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const AmsWnd* self = WindowObject<AmsWnd>::current;
  // FALSE when there is no window object or its window is not made yet.
  return self != nullptr && self->window != nullptr ? PostMessageW(self->window, message, wParam, lParam)
                                                    : FALSE;
}

HWND AmsMainWindow() {
  const AmsWnd* self = WindowObject<AmsWnd>::current;
  return self != nullptr ? self->window : nullptr;
}

LRESULT AmsWnd::OnCreate(UINT, WPARAM, LPARAM) {
  // The bar is made only to learn its height: the window grows over the
  // bar's area, so the splash (and a hidden window) covers the whole screen.
  HWND bar = nullptr;
  if (CreateMenuBar(&bar, IDR_AMS_MIDLET_MENUBAR, gAppObject.resourceInstance(), window) == nullptr)
    return -1;
  RECT barRect{};
  // If the bar's rectangle cannot be read, the window is not grown.
  const int barHeight = GetWindowRect(bar, &barRect) ? barRect.bottom - barRect.top : 0;
  DestroyWindow(bar);
  RECT own{};
  GetWindowRect(window, &own);
  MoveWindow(window, own.left, own.top, own.right - own.left, own.bottom - own.top + barHeight, TRUE);
  SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(window) | 1));
  SHFullScreen(window, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON);
  // Keeps the device BKL1: at D0 (full power) while the window lives; OnDestroy releases it.
  powerRequirement = SetPowerRequirement(u"BKL1:", D0, POWER_NAME, nullptr, 0);
  return 0;
}

LRESULT AmsWnd::OnPaint(UINT, WPARAM, LPARAM) {
  PAINTSTRUCT paint{};
  const HDC dc = BeginPaint(window, &paint);
  RECT client{};
  GetClientRect(window, &client);
  SetBkColor(dc, RGB(0xFF, 0xFF, 0xFF));
  // An opaque ExtTextOutW with no characters fills the client rectangle in the white background
  // colour.
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &client, nullptr, 0, nullptr);
  // The splash comes from the module's own resources, not the language library. It is drawn at its
  // natural size at the top-left; if it fails to load, only the white fill shows.
  if (const HBITMAP splash = LoadBitmapW(gAppObject.moduleInstance(), MAKEINTRESOURCEW(IDB_AMS_SPLASH))) {
    int32_t width = 0;
    int32_t height = 0;
    GetBitmapSize(splash, &width, &height);
    const HDC source = CreateCompatibleDC(dc);
    const HGDIOBJ before = SelectObject(source, splash);
    BitBlt(dc, 0, 0, width, height, source, 0, 0, SRCCOPY);
    // The previous bitmap is selected back before the DC and the splash are deleted, so the bitmap
    // is not deleted while selected.
    SelectObject(source, before);
    DeleteDC(source);
    DeleteObject(splash);
  }
  EndPaint(window, &paint);
  return 0;
}

LRESULT AmsWnd::OnDestroy(UINT, WPARAM, LPARAM) {
  if (powerRequirement != nullptr) ReleasePowerRequirement(powerRequirement);
  powerRequirement = nullptr;
  // Ends WinMain's GetMessageW loop, which then tears the program down.
  PostQuitMessage(0);
  return 0;
}

LRESULT AmsWnd::OnCommand(UINT message, WPARAM wParam, LPARAM lParam) {
  // Only Exit is handled; it destroys the window, and OnDestroy then posts the quit message.
  if ((wParam & 0xFFFF) == IDC_AMS_EXIT) {
    DestroyWindow(window);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT AmsWnd::OnActivate(UINT, WPARAM wParam, LPARAM) {
  // Only WA_ACTIVE is acted on; deactivation and click activation (WA_CLICKACTIVE) fall out here.
  if ((wParam & 0xFFFF) != WA_ACTIVE) return 0;
  switch (state) {
    case kNone:
      ShowWindow(window, SW_SHOW);
      break;
    case kListShown:
      if (list != nullptr && list->window() != nullptr) {
        ShowWindow(list->window(), SW_SHOW);
        SetActiveWindow(list->window());
      }
      break;
    case kMidlet:
      // When ForgetVmIfGone reports the VM program gone, nothing is shown or asked.
      if (ForgetVmIfGone()) break;
      // Asked once the activation is done: a modal box inside WM_ACTIVATE
      // would hold the device's activation until it is answered.
      if (VmLinkMidletState() != kVmLinkNoMidlet && resumeQuestion == 0)
        calls_->Post(window, AMS_CMD_SHOW_RESUME_DIALOG, VmMidletWord(suiteId, midletIndex), 0);
      break;
    default:
      break;
  }
  return 0;
}

LRESULT AmsWnd::OnCopyData(UINT, WPARAM, LPARAM lParam) {
  const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
  std::u16string line;
  // A payload AmsCopyDataCommandLine rejects is ignored.
  if (data == nullptr || !AmsCopyDataCommandLine(data->dwData, data->cbData, data->lpData, &line)) return 0;
  // Clearing first leaves only the newest forwarded line waiting, and the posted AMS_COMMANDLINE
  // with wParam 0 pops it.
  commands_.Clear();
  commands_.Push(line);
  calls_->Post(window, AMS_COMMANDLINE, 0, 0);
  return 0;
}

LRESULT AmsWnd::OnCommandLine(UINT, WPARAM wParam, LPARAM) {
  std::u16string line;
  // wParam 0 pops the queued line and 1 reads the parameter file, clearing the line when that read
  // returns 0. Any other value leaves the line empty.
  if (wParam == 0) {
    commands_.Pop(&line);
  } else if (wParam == 1 && ReadParameterFile(&line) == 0) {
    line.clear();
  }
  TracePrintfW(u"AmsWnd::OnCommandLine() strCmdLine=%s\n", line.c_str());
  const AmsCommand command = AmsClassifyCommandLine(line.c_str());
  // While busy, ApplyBusyRules decides, and the message answers 1 either way.
  if (state != kNone) {
    ApplyBusyRules(command);
    return 1;
  }
  switch (command.kind) {
    case kAmsCommandShowList:
      calls_->Post(window, AMS_LIST_BEGIN, 0, 0);
      break;
    case kAmsCommandInstall:
      // An install request is only traced; nothing is installed.
      TracePrintfW(u"AmsWnd::OnCommandLine(): no installer for %s\n", command.argument.c_str());
      break;
    case kAmsCommandRun: {
      // A run argument of "3" gives MIDlet id 3 (suite 3, MIDlet index 0).
      const uint32_t midlet = AmsRunMidletId(command.argument);
      // Without a live VM window the run waits for the VM program's
      // announcement (which this start causes).
      if (calls_->Exists(VmLinkWindow()))
        calls_->Post(VmLinkWindow(), VM_CMD_START_MIDLET, midlet, 0);
      else
        RunWhenVmAnnounced(midlet);
      break;
    }
    default:
      break;
  }
  return 1;
}

void AmsWnd::ApplyBusyRules(const AmsCommand& command) {
  // With the MIDlet's VM program gone, only a run is acted on; list and install requests are
  // dropped.
  if (state == kMidlet && ForgetVmIfGone()) {
    // The MIDlet's VM program is gone: a run asked for now is made.
    if (command.kind == kAmsCommandRun) RunWhenVmAnnounced(AmsRunMidletId(command.argument));
    return;
  }
  switch (state) {
    case kListShown:
      // While the list is shown, a list request brings the main window forward and a run is
      // ignored.
      if (command.kind == kAmsCommandShowList) calls_->Foreground(window);
      if (command.kind == kAmsCommandInstall)
        TracePrintfW(u"AmsWnd::OnCommandLine(): no installer for %s\n", command.argument.c_str());
      break;
    case kMidlet:
      // While a MIDlet runs, any request but a run re-activates the main window; a run is ignored
      // while its VM program lives.
      if (command.kind != kAmsCommandRun) calls_->Activate(window);
      break;
    default:
      break;
  }
}

LRESULT AmsWnd::OnAnimation(UINT, WPARAM wParam, LPARAM) {
  // wParam 1 turns the wait cursor on and 0 turns it off; any other value changes nothing.
  if (wParam == 1)
    waitCursor.On();
  else if (wParam == 0)
    waitCursor.Off();
  return 0;
}
