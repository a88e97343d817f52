// The VM window (see vm_window.h): start-up of a run, the 30 ms flush, the
// layout switch, activation and the commands of the application manager.
//
// A run: VM_CMD_START_MIDLET sets the platform up (once until tear-down),
// builds the MIDlet list and the application record and starts the VM
// thread; the VM's callback reports back by posted messages; the VM
// thread's last act posts VM_NOTIFY_STOP_MIDLET, whose handler waits for
// the thread and tears the run down. A start that fails anywhere is torn
// down the same way, so the window is idle (state 0) after it and the
// manager hears VM_NOTIFY_STOP_MIDLET once. The platform set-up starts the
// backlight flash thread and, with the virtual screen, the glyph cache; the
// tear-down ends both. A platform request the MIDlet left pending is
// carried out after the tear-down, before the manager hears of the stop.
//
// Pictures: with the game display open (GXOpenDisplay answered 1) the
// timer copies the virtual screen into the display's buffer; otherwise it
// invalidates the window and WM_PAINT copies the virtual screen's current
// rectangle out of a 16-bit DIB section the screen is flushed into (under
// the screen's own lock: a drawing pass in progress skips the copy).
//
// Keys: the events the VM's key queue refuses wait in the window's backlog
// (port/host/vm_keys.h); timer 2 posts them again every 20 ms while any
// wait and the VM runs. A run's tear-down empties it.
#include "bin/vm_window.h"

#include <cstdlib>
#include <cstring>

#include "ce/base/codepage.h"
#include "ce/core/kernel_object.h"
#include "ce/core/thread.h"
#include "ce/core/wait.h"
#include "ce/gdi/bitmap.h"
#include "ce/gdi/objects.h"
#include "ce/gdi/text.h"
#include "ce/shell/fullscreen.h"
#include "ce/shell/gx.h"
#include "ce/ui/msgbox.h"
#include "ce/user/paint.h"
#include "ce/user/queue.h"
#include "port/device.h"
#include "port/host/ojms_list.h"
#include "port/host/resume_text.h"
#include "port/host/vm_cmdline.h"
#include "port/host/vm_messages.h"
#include "port/host/vm_resource_ids.h"
#include "port/jk_http.h"
#include "port/kjava_gfx/jk_gfx_font.h"
#include "port/support/tracefile.h"
#include "port/vm_sync.h"
#include "port/vm_tick.h"
#include "vm/services/events/event_posters.h"
#include "vm/services/lifecycle/midp_start.h"

namespace {

// Id of the picture timer. OnTimer treats every id other than kKeyRetryTimer as this one.
// OnVmNotifyStartMidlet sets it, and OnVmNotifyStopMidlet and StartFailed kill it.
constexpr UINT_PTR kFlushTimer = 1;
// Period of the picture timer. Each tick flushes the virtual screen or invalidates the window, and
// only when the screen is dirty and flushing is enabled.
constexpr UINT kFlushPeriodMs = 30;
// Retries the key events the VM's key queue refused while any wait.
constexpr UINT_PTR kKeyRetryTimer = 2;
// PostKeys starts this timer when the backlog goes from empty to non-empty. OnTimer kills it once
// the backlog is empty.
constexpr UINT kKeyRetryPeriodMs = 20;
// How long OnVmNotifyStopMidlet waits for a VM thread that is still active before it calls
// TerminateThread on it.
constexpr DWORD kThreadEndWaitMs = 5000;
// Pixels added to or taken from the window height when full-screen mode changes. For example, a
// 240x300 window becomes 240x320 on entering full screen and goes back to 240x300 on leaving it.
constexpr int kFullScreenShift = 20;
// The VM id written into the application record and passed to OamsVmSuspend, OamsVmResume and
// OamsVmStop.
constexpr int kVmId = 1;

// Converts a fixed-size char field that may have no terminator. strnlen caps the length at size,
// so a name filling all of a 32-byte field still yields 32 characters and the read never goes past
// the field.
std::u16string utf16(const char* text, size_t size) {
  return vsCeCodepage_utf16(std::string(text, strnlen(text, size)));
}

// The poster handed to the key backlog's Add and Retry. It forwards the kind and code with a zero
// third argument, and its return value goes back to the backlog.
int32_t postKey(int32_t kind, int32_t code) { return AmNotifyKeyEvent(kind, code, 0); }

}  // namespace

// Registers itself as WindowObject<CVmWnd>::current before the window exists, so the shared window
// procedure and VmWndPostMessage and VmWndGetHandle can reach this object. The map ties each
// message id to its handler.
CVmWnd::CVmWnd() : waitCursor_(false, IDC_WAIT, true) {
  WindowObject<CVmWnd>::current = this;
  VmStateSet(kVmStateIdle);
  map_.Add(WM_CREATE, &CVmWnd::OnCreate);
  map_.Add(WM_DESTROY, &CVmWnd::OnDestroy);
  map_.Add(WM_ACTIVATE, &CVmWnd::OnActivate);
  map_.Add(WM_SETFOCUS, &CVmWnd::OnSetFocus);
  map_.Add(WM_KILLFOCUS, &CVmWnd::OnKillFocus);
  map_.Add(WM_PAINT, &CVmWnd::OnPaint);
  map_.Add(WM_COPYDATA, &CVmWnd::OnCopyData);
  map_.Add(WM_KEYDOWN, &CVmWnd::OnKeyDown);
  map_.Add(WM_KEYUP, &CVmWnd::OnKeyUp);
  map_.Add(WM_HOTKEY, &CVmWnd::OnHotKey);
  map_.Add(WM_COMMAND, &CVmWnd::OnCommand);
  map_.Add(WM_TIMER, &CVmWnd::OnTimer);
  map_.Add(AMS_ANIMATION, &CVmWnd::OnAmsAnimation);
  map_.Add(VM_CMD_POST_RESUME_DIALOG, &CVmWnd::OnVmCmdPostResumeDialog);
  map_.Add(VM_CMD_KILL_VM_PROCESS, &CVmWnd::OnVmCmdKillVmProcess);
  map_.Add(VM_CMD_START_MIDLET, &CVmWnd::OnVmCmdStartMidlet);
  map_.Add(VM_NOTIFY_START_MIDLET, &CVmWnd::OnVmNotifyStartMidlet);
  map_.Add(VM_CMD_SUSPEND_MIDLET, &CVmWnd::OnVmCmdSuspendMidlet);
  map_.Add(VM_NOTIFY_SUSPEND_MIDLET, &CVmWnd::OnVmNotifySuspendMidlet);
  map_.Add(VM_CMD_RESUME_MIDLET, &CVmWnd::OnVmCmdResumeMidlet);
  map_.Add(VM_NOTIFY_RESUME_MIDLET, &CVmWnd::OnVmNotifyResumeMidlet);
  map_.Add(VM_CMD_STOP_MIDLET, &CVmWnd::OnVmCmdStopMidlet);
  map_.Add(VM_NOTIFY_STOP_MIDLET, &CVmWnd::OnVmNotifyStopMidlet);
  map_.Add(VM_CMD_GET_STATE, &CVmWnd::OnVmCmdGetState);
  map_.Add(VM_CMD_SET_AMS_WINDOW, &CVmWnd::OnVmCmdSetAmsWindow);
  map_.Add(VM_SOFTKEYS, &CVmWnd::OnSoftkeys);
  map_.Add(VM_SET_FULL_SCREEN_MODE, &CVmWnd::OnSetFullScreenMode);
  map_.Add(VM_CMD_ASK_RESUME, &CVmWnd::OnVmCmdAskResume);
}

// Selects the original bitmap back into the memory DC before deleting that DC, and only then
// deletes the DIB section. Clearing current makes VmWndPostMessage return 0 afterwards.
CVmWnd::~CVmWnd() {
  if (paintDc_ != nullptr) {
    SelectObject(paintDc_, paintOld_);
    DeleteDC(paintDc_);
  }
  if (paintBitmap_ != nullptr) DeleteObject(paintBitmap_);
  WindowObject<CVmWnd>::current = nullptr;
}

// WinMain calls this after the window is created. Error and non-start commands leave
// startedByCommandLine_ at 0 and start nothing. A start posts VM_CMD_START_MIDLET, and a TCK start
// also sets gCompatibilityTest, which sends VmThreadFunc down RunTestSuites. startedByCommandLine_
// = 1 makes TearDownRun end the program after that one run.
void CVmWnd::ProcessCmdLine(const WCHAR* line) {
  startedByCommandLine_ = 0;
  const VmStartRequest r = VmParseStartCommand(line);
  if (r.kind == VmStartKind::Error) {
    TracePrintfW(u"Error: Command line is wrong, \"%s\"!!\n", line != nullptr ? line : u"");
    return;
  }
  if (r.kind != VmStartKind::Start) return;
  if (r.tck) {
    gCompatibilityTest = 1;
  } else {
    TracePrintfW(u"CVmWnd::ProcessCmdLine(): SuiteID = %d, MidletID=%d\n", r.suite, r.midlet);
  }
  startedByCommandLine_ = 1;
  PostMessageW(window, VM_CMD_START_MIDLET,
               VmMidletWord(static_cast<uint32_t>(r.suite), static_cast<uint32_t>(r.midlet)), 0);
}

// Announces the window handle to the manager in wParam. The normal geometry is the client area's
// screen origin and size. The full-screen geometry is the same but taller by the menu bar height:
// client 240x268 with a 26-pixel bar gives a full-screen height of 294. All values are cut to
// int16_t.
LRESULT CVmWnd::OnCreate(UINT, WPARAM, LPARAM) {
  CreateMenuBar(&menuBar_, IDR_VM_MENUBAR, VmInstance(), window);
  AmsWndPostMessage(VM_NOTIFY_CREATE_VM_PROCESS, reinterpret_cast<WPARAM>(window), 0);
  RECT bar{};
  const int barHeight = menuBar_ != nullptr && GetWindowRect(menuBar_, &bar) ? bar.bottom - bar.top : 0;
  RECT client{};
  GetClientRect(window, &client);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  const auto s16 = [](long v) { return static_cast<int16_t>(v); };
  geometry_.normal = {s16(origin.x), s16(origin.y), s16(client.right - client.left),
                      s16(client.bottom - client.top)};
  geometry_.fullScreen = geometry_.normal;
  geometry_.fullScreen.height = s16(geometry_.normal.height + barHeight);
  geometry_.fullScreenFlag = 0;
  // The frame buffer info is read once here. Its pitches go into the geometry that PlatformSetUp
  // hands to kjava_gfx_createVirtualScreen, and its size sets the paint DIB's size.
  kjava_gfx_getFrameBufferInfo(&frameBuffer_);
  geometry_.xPitch = frameBuffer_.xPitch;
  geometry_.yPitch = frameBuffer_.yPitch;
  return 0;
}

// Ending the loop hands control back to WinMain. WinMain then skips the destructors when the
// window was killed or the VM state is not idle.
LRESULT CVmWnd::OnDestroy(UINT, WPARAM, LPARAM) {
  PostQuitMessage(0);
  return 1;
}

// Creates the DIB section and its memory DC on the first paint and keeps them until the
// destructor. A frame buffer reporting a non-positive size falls back to 240x320. If creation
// fails, paintDc_ stays null, nothing is drawn and the next paint tries again.
void CVmWnd::PaintMidlet(HDC dc) {
  const int width = frameBuffer_.width > 0 ? frameBuffer_.width : 240;
  const int height = frameBuffer_.height > 0 ? frameBuffer_.height : 320;
  if (paintDc_ == nullptr) {
    struct {
      BITMAPINFOHEADER header;
      DWORD masks[3];
    } info{};
    info.header.biSize = sizeof info.header;
    info.header.biWidth = width;
    // A negative height makes the DIB top-down, so the first row in memory is the top row of the
    // picture.
    info.header.biHeight = -height;
    info.header.biPlanes = 1;
    info.header.biBitCount = 16;
    info.header.biCompression = BI_BITFIELDS;
    // RGB565 masks: 5 bits red, 6 bits green, 5 bits blue, matching the 16-bit format.
    info.masks[0] = 0xF800;
    info.masks[1] = 0x07E0;
    info.masks[2] = 0x001F;
    void* bits = nullptr;
    paintBitmap_ =
        CreateDIBSection(dc, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    if (paintBitmap_ == nullptr) return;
    paintDc_ = CreateCompatibleDC(dc);
    paintOld_ = SelectObject(paintDc_, paintBitmap_);
    paintBits_ = static_cast<uint8_t*>(bits);
  }
  kjava_gfx_flushVirtualScreen(paintBits_);
  RECT client{};
  GetClientRect(window, &client);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  // The section holds the whole screen-sized picture, and the source offset is the window's screen
  // origin, so the window shows the part under its client area. A client area at screen (0,26)
  // copies from row 26 of the section.
  BitBlt(dc, 0, 0, client.right, client.bottom, paintDc_, origin.x, origin.y, SRCCOPY);
}

// Until a run has set the platform up, only the program name is drawn in the centre. After that,
// every paint is the MIDlet's picture.
LRESULT CVmWnd::OnPaint(UINT, WPARAM, LPARAM) {
  PAINTSTRUCT ps;
  const HDC dc = BeginPaint(window, &ps);
  if (platformInitialised_ == 0) {
    RECT client{};
    GetClientRect(window, &client);
    DrawTextW(dc, u"Vostel_VM", -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  } else {
    PaintMidlet(dc);
  }
  EndPaint(window, &ps);
  return 0;
}

// waited is read before Add tries the new events. The retry timer is started only on the change
// from empty to non-empty, so a retry timer already running is not reset by each new key.
void CVmWnd::PostKeys(const VmKeyOutcome& o) {
  const bool waited = !keyBacklog_.Empty();
  keyBacklog_.Add(o, postKey);
  if (!waited && !keyBacklog_.Empty()) SetTimer(window, kKeyRetryTimer, kKeyRetryPeriodMs, nullptr);
}

// Timer 2 only retries keys and returns. Any other id is the picture tick. gFlushEnabled is
// cleared by VmScreenLocked, so a tick while the screen is locked does nothing.
LRESULT CVmWnd::OnTimer(UINT, WPARAM wParam, LPARAM) {
  if (wParam == kKeyRetryTimer) {
    // A paused VM refuses every event: its keys wait for the resume.
    if (VmStateGet() == kVmStateRunning) keyBacklog_.Retry(postKey);
    if (keyBacklog_.Empty()) KillTimer(window, kKeyRetryTimer);
    return 0;
  }
  if (kjava_gfx_isVirtualScreenDirty() == 0 || gFlushEnabled.load() == 0) return 0;
  // With the game display open, the picture is written straight into its buffer, and a null buffer
  // skips that frame. Otherwise the window is invalidated without erasing, and WM_PAINT copies the
  // picture.
  if (directFlush_ != 0) {
    if (uint8_t* buffer = kjava_gfx_beginFrameBufferDraw(&frameBuffer_)) {
      kjava_gfx_flushVirtualScreen(buffer);
      kjava_gfx_endFrameBufferDraw();
    }
  } else {
    InvalidateRect(window, nullptr, FALSE);
  }
  return 0;
}

// Opens the game display on each focus gain when it is not already open. directFlush_ follows the
// result, so a failed open keeps the timer on the paint path and the next focus gain tries again.
LRESULT CVmWnd::OnSetFocus(UINT, WPARAM, LPARAM) {
  if (displayOpen_ == 0) {
    const bool opened = GXOpenDisplay(window, GX_FULLSCREEN) == 1;
    displayOpen_ = opened ? 1 : 0;
    directFlush_ = displayOpen_;
  }
  return 0;
}

// Closing here lets OnSetFocus reopen the display the next time focus comes back.
LRESULT CVmWnd::OnKillFocus(UINT, WPARAM, LPARAM) {
  if (displayOpen_ != 0) {
    GXCloseDisplay();
    displayOpen_ = 0;
    directFlush_ = 0;
  }
  return 0;
}

// Passed to kjava_gfx_createVirtualScreen with VmScreenUnlocked. While locked, the picture timer
// skips flushing and the VM thread runs above normal priority. The unlock restores the
// below-normal priority it was created with. Both act only while an application record exists.
int32_t VmScreenLocked() {
  gFlushEnabled = 0;
  if (VmApplicationRecord* app = VmAppRecord()) SetThreadPriority(app->thread, THREAD_PRIORITY_ABOVE_NORMAL);
  return 0;
}

int32_t VmScreenUnlocked() {
  gFlushEnabled = 1;
  if (VmApplicationRecord* app = VmAppRecord()) SetThreadPriority(app->thread, THREAD_PRIORITY_BELOW_NORMAL);
  return 0;
}

// platformInitialised_ is set before anything can fail. A failed virtual screen therefore still
// makes TearDownRun call PlatformTearDown through StartFailed. Returns false only when
// kjava_gfx_createVirtualScreen does not answer 1, and fonts and soft keys are then skipped.
bool CVmWnd::PlatformSetUp() {
  ShowWindow(menuBar_, SW_HIDE);
  platformInitialised_ = 1;
  VmSyncCreate();
  VmTickBaseInit();
  HttpInitialize();
  JkDeviceInitializeBacklight();
  if (kjava_gfx_createVirtualScreen(&geometry_, VmScreenLocked, VmScreenUnlocked) != 1) return false;
  JkFontInitialize();
  // The window's first screen draws text: its fonts are made now, not in
  // the middle of that first paint.
  jkGfxFont_lookup(0, 0, 0);
  fullScreenMode_ = 0;
  softKeys_.Create(window, VmInstance(), IDR_VM_SOFTKEYS);
  return true;
}

// Clearing the flag makes the next start set the platform up again and makes OnPaint draw only the
// program name.
void CVmWnd::PlatformTearDown() {
  VmSyncDelete();
  HttpFinalize();
  JkFontFinalize();
  kjava_gfx_destroyVirtualScreen();
  softKeys_.Destroy();
  JkDeviceTerminateBacklight();
  ShowWindow(menuBar_, SW_SHOW);
  platformInitialised_ = 0;
}

// The part of a stop that follows the VM thread's end.
void CVmWnd::TearDownRun() {
  // The backlog is emptied and the retry timer killed first, so keys from this run are never
  // posted into the next. The record is deleted only after the VM thread has ended. Clearing
  // midletActive_ makes late start, suspend and resume notices do nothing.
  keyBacklog_.Clear();
  KillTimer(window, kKeyRetryTimer);
  VmAppRecordDelete();
  if (platformInitialised_ != 0) PlatformTearDown();
  midletActive_ = 0;
  TracePrintfW(u"CVmWnd::OnVmNotifyStopMidlet cOjmsList::Uninit()==%d\n", cOjmsList::Uninit());
  hidden_ = 1;
  SetWindowTextW(window, u"Vostel_VM");
  VmStateSet(kVmStateIdle);
  waitCursor_.Off();
  ShowWindow(window, SW_HIDE);
  // The MIDlet's pending platform request, if any, once it has ended.
  JkDevicePerformPlatformRequest();
  // The manager hears of the stop once, whether the run ended normally or failed to start.
  AmsWndPostMessage(VM_NOTIFY_STOP_MIDLET, 0, 0);
  // The posted WM_DESTROY reaches OnDestroy, which ends WinMain's loop, so a program started from
  // the command line exits after its run.
  if (startedByCommandLine_ != 0) PostMessageW(window, WM_DESTROY, 0, 0);
}

// The message box is owned by the manager's window. TearDownRun resets the state and tells the
// manager of the stop. animationOff is false only for a failed CreateThread, where the manager's
// animation is left alone.
LRESULT CVmWnd::StartFailed(const char16_t* text, bool animationOff) {
  MessageBoxW(AmsWndGet(), text, u"", MB_OK);
  KillTimer(window, kFlushTimer);
  TearDownRun();
  if (animationOff) AmsWndPostMessage(AMS_ANIMATION, 0, 0);
  return 0;
}

// A start is refused while a run is active or the VM state is not idle. midletActive_ and the
// starting state are set before any step, so a second start posted meanwhile is refused. Any
// failure goes through StartFailed, which resets both.
LRESULT CVmWnd::OnVmCmdStartMidlet(UINT, WPARAM wParam, LPARAM) {
  if (midletActive_ != 0 || VmStateGet() != kVmStateIdle) {
    TracePrintfW(u"CVmWnd::OnVmCmdStartMidlet(): a MIDlet runs, the start is ignored\n");
    return 0;
  }
  midletActive_ = 1;
  VmStateSet(kVmStateStarting);
  if (platformInitialised_ == 0 && !PlatformSetUp())
    return StartFailed(u"CVmWnd::OnVmCmdStartMidlet(): the virtual screen cannot be made ", true);
  // The record is made before the MIDlet list, so every later failure deletes it through
  // TearDownRun. VmAppRecordCreate deletes any earlier record.
  VmApplicationRecord* app = VmAppRecordCreate();
  if (!cOjmsList::Init())
    return StartFailed(u"CVmWnd::OnVmCmdStartMidlet(): cOjmsList::Init() failed ", true);
  cOjmsList::BuildMidletList();
  // The suite is the low 16 bits as a signed value, and the MIDlet is bits 16 to 31. wParam
  // 0x00030002 gives suite 2 and MIDlet 3, and a low half of 0xFFFF gives suite -1.
  const auto suite = static_cast<int16_t>(wParam & 0xFFFF);
  const auto midlet = static_cast<int32_t>((wParam >> 16) & 0xFFFF);
  if (!SetSuiteMidlet(app, suite, midlet))
    return StartFailed(u"CVmWnd::OnVmCmdStartMidlet(): SetSuiteMidlet() failed ", true);
  app->vmId = kVmId;
  DWORD id = 0;
  // The thread is created suspended so its handle is in the record and its priority set before
  // VmThreadFunc reads gRecord. This matters because VmScreenLocked changes that priority.
  vmThread_ = CreateThread(nullptr, kVmThreadStackBytes, VmThreadFunc, nullptr, CREATE_SUSPENDED, &id);
  if (vmThread_ == nullptr)
    return StartFailed(u"CVmWnd::OnVmCmdStartMidlet(): CreateThread(VmThreadFunc) failed ", false);
  app->thread = vmThread_;
  TracePrintfW(u"CreateThread(VmThreadFunc), ThreadID=0x%08X\n", static_cast<unsigned>(id));
  SetThreadPriority(vmThread_, THREAD_PRIORITY_BELOW_NORMAL);
  ResumeThread(vmThread_);
  return 1;
}

// Posted from the VM's callback when the VM has started. With no active run it is ignored. The
// flush timer starts only here, so nothing is flushed before the VM runs.
LRESULT CVmWnd::OnVmNotifyStartMidlet(UINT, WPARAM, LPARAM) {
  if (midletActive_ == 0) return 0;
  VmApplicationRecord* app = VmAppRecord();
  SetWindowTextW(window, app != nullptr ? utf16(app->suite.name, sizeof app->suite.name).c_str() : u"");
  timerId_ = SetTimer(window, kFlushTimer, kFlushPeriodMs, nullptr);
  hidden_ = 0;
  ShowWindow(window, SW_SHOW);
  return 0;
}

// Posted by the VM thread as its last act. Whenever no run is active it only clears the resume
// question, so a second notice does nothing.
LRESULT CVmWnd::OnVmNotifyStopMidlet(UINT, WPARAM, LPARAM) {
  gResumeQuestionPending = 0;
  TracePrintfW(u"CVmWnd::OnVmNotifyStopMidlet\n");
  if (midletActive_ == 0) return 1;
  KillTimer(window, kFlushTimer);
  if (vmThread_ != nullptr) {
    DWORD code = 0;
    // The thread may have posted the notice without having returned yet. It gets up to 5 s to end
    // before it is terminated. The handle is closed in either case and nulled, so resume and stop
    // no longer touch it.
    if (GetExitCodeThread(vmThread_, &code) && code == STILL_ACTIVE) {
      TracePrintfW(u"AMS Thread : Terminate Thread called\n");
      if (WaitForSingleObject(vmThread_, kThreadEndWaitMs) == WAIT_TIMEOUT) {
        TracePrintfW(u"WaitForSingleObject WAIT_TIMEOUT\n");
        TerminateThread(vmThread_, 0);
      }
    } else {
      TracePrintfW(u"AMS Thread : Close Handle called\n");
    }
    CloseHandle(vmThread_);
    vmThread_ = nullptr;
  }
  TearDownRun();
  return 0;
}

// midletActive_ is cleared first, so the direct OnVmNotifyStopMidlet call only clears the resume
// question and returns. The run is not torn down here. VmMarkKilled then makes WinMain exit
// through _Exit after the loop.
LRESULT CVmWnd::OnVmCmdKillVmProcess(UINT, WPARAM, LPARAM) {
  if (VmStateGet() == kVmStateIdle) return 1;
  midletActive_ = 0;
  OnVmCmdStopMidlet(VM_CMD_STOP_MIDLET, 0, 0);
  OnVmNotifyStopMidlet(VM_NOTIFY_STOP_MIDLET, 0, 0);
  VmMarkKilled();
  DestroyWindow(window);
  return 1;
}

// The requested state is set before OamsVmSuspend, so an activation during the request already
// offers the resume question. The VM's suspended event later sets the paused state and posts
// VM_NOTIFY_SUSPEND_MIDLET.
LRESULT CVmWnd::OnVmCmdSuspendMidlet(UINT, WPARAM, LPARAM) {
  TracePrintfW(u"CVmWnd::OnVmCmdSuspendMidlet() begin\n");
  TraceFlush();
  VmStateSet(kVmStateSuspendRequested);
  if (const int32_t r = OamsVmSuspend(kVmId))
    TracePrintfW(u"Error!! : OamsVmPauseForeMIDlet() return code=%d\n", r);
  TracePrintfW(u"CVmWnd::OnVmCmdSuspendMidlet() end\n");
  TraceFlush();
  return 0;
}

// The OS thread is resumed first because OnVmNotifySuspendMidlet suspended it. On a thread that is
// not suspended, ResumeThread changes nothing.
LRESULT CVmWnd::OnVmCmdResumeMidlet(UINT, WPARAM, LPARAM) {
  TracePrintfW(u"CVmWnd::OnVmCmdResumeMidlet() begin\n");
  TraceFlush();
  if (vmThread_ != nullptr) ResumeThread(vmThread_);
  VmStateSet(kVmStateResumeRequested);
  OamsVmResume(kVmId);
  TracePrintfW(u"CVmWnd::OnVmCmdResumeMidlet() end\n");
  TraceFlush();
  return 0;
}

// Resuming the thread first lets a paused VM run to its end and post VM_NOTIFY_STOP_MIDLET, which
// tears the run down.
LRESULT CVmWnd::OnVmCmdStopMidlet(UINT, WPARAM, LPARAM) {
  if (vmThread_ != nullptr) ResumeThread(vmThread_);
  VmStateSet(kVmStateStopRequested);
  if (const int32_t r = OamsVmStop(kVmId)) TracePrintfW(u"Error!! : OamsVmStop() return code=%d\n", r);
  return 0;
}

// Once the VM reports it is suspended, its OS thread is suspended too and the manager is told.
// With no active run, neither happens.
LRESULT CVmWnd::OnVmNotifySuspendMidlet(UINT, WPARAM, LPARAM) {
  TracePrintfW(u"CVmWnd::OnVmNotifySuspendMidlet() begin\n");
  TraceFlush();
  if (midletActive_ != 0) {
    if (vmThread_ != nullptr) SuspendThread(vmThread_);
    AmsWndPostMessage(VM_NOTIFY_SUSPEND_MIDLET, 0, 0);
  }
  TracePrintfW(u"CVmWnd::OnVmNotifySuspendMidlet() end\n");
  TraceFlush();
  return 0;
}

// Clearing the pending flag lets a later pause ask its own resume question.
LRESULT CVmWnd::OnVmNotifyResumeMidlet(UINT, WPARAM, LPARAM) {
  gResumeQuestionPending = 0;
  TracePrintfW(u"CVmWnd::OnVmNotifyResumeMidlet() begin\n");
  TraceFlush();
  if (midletActive_ != 0) {
    ShowWindow(window, SW_SHOW);
    AmsWndPostMessage(VM_NOTIFY_RESUME_MIDLET, 0, 0);
  }
  TracePrintfW(u"CVmWnd::OnVmNotifyResumeMidlet() end\n");
  TraceFlush();
  return 0;
}

// The state goes back to the manager in a posted message's wParam, not in the return value.
LRESULT CVmWnd::OnVmCmdGetState(UINT, WPARAM, LPARAM) {
  AmsWndPostMessage(VM_NOTIFY_GET_STATE, static_cast<WPARAM>(VmStateGet()), 0);
  return 1;
}

// Replaces the manager window found at start-up. A null handle makes AmsWndPostMessage post
// nothing and makes the resume question use the built-in text.
LRESULT CVmWnd::OnVmCmdSetAmsWindow(UINT, WPARAM wParam, LPARAM) {
  AmsWndSet(reinterpret_cast<HWND>(wParam));
  return 1;
}

// The high word of wParam is only traced. Losing activation while running asks for a suspend.
// Activation while paused or suspending asks the resume question. When idle, the window hides and
// hands the foreground to the manager. After a tear-down (hidden_), it stays hidden.
LRESULT CVmWnd::OnActivate(UINT message, WPARAM wParam, LPARAM lParam) {
  if ((wParam >> 16) != 0) TracePrintfW(u"OnActivate::minimized main window..\n");
  const int32_t state = VmStateGet();
  switch (wParam & 0xFFFF) {
    case WA_INACTIVE:
      TracePrintfW(u"CVmWnd::OnActivate state = WA_INACTIVE, vmState= %d\n", state);
      if (state == kVmStateRunning) {
        TracePrintfW(u"CVmWnd::OnActivate Requested MIDlet suspension\n");
        OnVmCmdSuspendMidlet(VM_CMD_SUSPEND_MIDLET, 0, 0);
      } else {
        DefWindowProcW(window, message, wParam, lParam);
      }
      break;
    case WA_ACTIVE:
      if (state == kVmStatePaused || state == kVmStateSuspendRequested) {
        OnVmCmdPostResumeDialog(VM_CMD_POST_RESUME_DIALOG, 0, 0);
      } else if (state == kVmStateIdle) {
        ShowWindow(window, SW_HIDE);
        SetForegroundWindow(AmsWndGet());
      } else if (hidden_ != 0) {
        ShowWindow(window, SW_HIDE);
      } else {
        ShowWindow(window, SW_SHOW);
        SetForegroundWindow(window);
      }
      break;
    case WA_CLICKACTIVE:
      TracePrintfW(u"CVmWnd::OnActivate state = WA_CLICKACTIVE\n");
      break;
    default:
      TracePrintfW(u"CVmWnd::OnActivate state = ?\n");
      break;
  }
  return 0;
}

// The exchange keeps at most one question outstanding. The flag is cleared by the resume and stop
// notices and when OnVmCmdAskResume drops a question. With a manager, the text is asked for with
// this window's handle.
LRESULT CVmWnd::OnVmCmdPostResumeDialog(UINT, WPARAM, LPARAM) {
  if (gResumeQuestionPending.exchange(1) != 0) return 0;
  if (AmsWndGet() == nullptr) {
    // No manager to ask for the text: the program asks with its own.
    texts_.Push(u"Resume %s?");
    PostMessageW(window, VM_CMD_ASK_RESUME, 0, 0);
  } else {
    AmsWndPostMessage(AMS_CMD_GET_RESUME_TEXT, kAmsResumeTextId, reinterpret_cast<LPARAM>(window));
  }
  return 0;
}

// Text received by WM_COPYDATA goes to VmCopyDataText. The question is posted only when Push
// reports success.
LRESULT CVmWnd::OnCopyData(UINT, WPARAM, LPARAM lParam) {
  const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
  std::u16string text;
  if (data == nullptr || !VmCopyDataText(data->dwData, data->cbData, data->lpData, &text)) return 0;
  if (texts_.Push(text)) PostMessageW(window, VM_CMD_ASK_RESUME, 0, 0);
  return 0;
}

// The text is popped first, so a dropped question still uses it up.
LRESULT CVmWnd::OnVmCmdAskResume(UINT, WPARAM, LPARAM) {
  std::u16string format;
  texts_.Pop(&format);
  const int32_t state = VmStateGet();
  if (state != kVmStatePaused && state != kVmStateSuspendRequested) {
    // The manager answered the pause itself (its own question, or a resume
    // or stop it posted) before this text arrived: there is nothing left to
    // ask.
    gResumeQuestionPending = 0;
    TracePrintfW(u"CVmWnd::OnVmCmdAskResume(): not paused (state %d), the question is dropped\n", state);
    return 0;
  }
  VmApplicationRecord* app = VmAppRecord();
  // With no text or no record, nothing is asked and the pending flag stays as it was.
  if (format.empty() || app == nullptr) return 0;
  const std::u16string text = VmFormatResumeText(format, utf16(app->suite.name, sizeof app->suite.name));
  // The flag stays set while the modal box is up and until the resume or stop notice, so
  // activations meanwhile ask nothing more.
  gResumeQuestionPending = 1;
  const int answer = MessageBoxW(window, text.c_str(), u"Vostel_VM", MB_YESNO | MB_ICONQUESTION);
  PostMessageW(window, answer == IDYES ? VM_CMD_RESUME_MIDLET : VM_CMD_STOP_MIDLET, 0, 0);
  return 1;
}

// wParam 0 leaves full screen: soft keys and shell bars are shown and the window shrinks by 20
// pixels. Any other value hides the soft keys, grows the window and takes the foreground before
// hiding the bars. fullScreenMode_ is also handed to VmKeyMessage.
LRESULT CVmWnd::OnSetFullScreenMode(UINT, WPARAM wParam, LPARAM) {
  fullScreenMode_ = static_cast<uint32_t>(wParam);
  RECT r{};
  GetWindowRect(window, &r);
  if (wParam == 0) {
    softKeys_.Show(true);
    SHFullScreen(window, SHFS_SHOWTASKBAR | SHFS_SHOWSIPBUTTON | SHFS_SHOWSTARTICON);
    MoveWindow(window, r.left, r.top, r.right - r.left, r.bottom - r.top - kFullScreenShift, TRUE);
  } else {
    softKeys_.Show(false);
    MoveWindow(window, r.left, r.top, r.right - r.left, r.bottom - r.top + kFullScreenShift, TRUE);
    SetForegroundWindow(window);
    SHFullScreen(window, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON);
  }
  return 1;
}

// Non-zero wParam turns the wait cursor on. The VM thread posts 1 when the application is
// destroyed and when the run ends, and 0 when the VM starts or preparation fails.
LRESULT CVmWnd::OnAmsAnimation(UINT, WPARAM wParam, LPARAM) {
  if (wParam != 0)
    waitCursor_.On();
  else
    waitCursor_.Off();
  return 1;
}

// The low word is the command id. Exit ends the program through OnDestroy. Soft keys are mapped
// with the current VM state and go through PostKeys, so refused events are retried.
LRESULT CVmWnd::OnCommand(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (wParam & 0xFFFF) {
    case IDC_VM_EXIT:
      DestroyWindow(window);
      return 0;
    case IDC_VM_SOFTKEY_LEFT:
      PostKeys(VmSoftKey(kVmKeySoftLeft, VmStateGet()));
      return 0;
    case IDC_VM_SOFTKEY_RIGHT:
      PostKeys(VmSoftKey(kVmKeySoftRight, VmStateGet()));
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

// VmKeyMessage maps the key using the VM state and full-screen mode. Its events go through the
// backlog, and its result becomes the message's result.
LRESULT CVmWnd::OnKeyDown(UINT, WPARAM wParam, LPARAM lParam) {
  const VmKeyOutcome o = VmKeyMessage(false, static_cast<uint32_t>(wParam), static_cast<uint32_t>(lParam),
                                      VmStateGet(), fullScreenMode_ != 0);
  PostKeys(o);
  return o.result;
}

LRESULT CVmWnd::OnKeyUp(UINT, WPARAM wParam, LPARAM lParam) {
  const VmKeyOutcome o = VmKeyMessage(true, static_cast<uint32_t>(wParam), static_cast<uint32_t>(lParam),
                                      VmStateGet(), fullScreenMode_ != 0);
  PostKeys(o);
  return o.result;
}

// Hot keys produce only a result; nothing is posted through the backlog here.
LRESULT CVmWnd::OnHotKey(UINT, WPARAM wParam, LPARAM lParam) {
  return VmHotKeyMessage(static_cast<uint32_t>(wParam), static_cast<uint32_t>(lParam), VmStateGet()).result;
}

// For a label, lParam is a VM word turned back into a pointer. Unknown sub-commands are ignored.
LRESULT CVmWnd::OnSoftkeys(UINT, WPARAM wParam, LPARAM lParam) {
  switch (wParam) {
    case kSoftkeySetLabel:
      softKeys_.setLabel(vsWord_toPointer<SoftkeyLabelMsg>(static_cast<VmWord>(lParam)));
      break;
    case kSoftkeyResetLabels:
      softKeys_.resetLabels();
      break;
    case kSoftkeyPaint:
      softKeys_.paintSoftKeys();
      break;
    default:
      break;
  }
  return 0;
}
