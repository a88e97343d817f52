// Vostel_VM's entry and its process-wide values (see vm_window.h).
//
// WinMain allows one instance, opens the trace file, finds the application
// manager's window, snapshots the VM's variable sections, initialises the
// application object, creates the VM window, hands it the command line and
// runs the message loop. At the end it terminates the application object
// and tells the application manager that the program ends.
#include <atomic>
#include <cstdlib>

#include "bin/vm_window.h"
#include "ce/core/thread.h"
#include "ce/gdi/objects.h"
#include "ce/mm/mmconfig.h"
#include "ce/proc/process.h"
#include "ce/user/queue.h"
#include "port/host/app_object.h"
#include "port/host/section_snapshot.h"
#include "port/host/vm_messages.h"
#include "port/support/tracefile.h"
#include "port/wap_sms.h"

namespace {

HINSTANCE gInstance = nullptr;
std::atomic<HWND> gAmsWindow{nullptr};
std::atomic<int32_t> gVmState{kVmStateIdle};
bool gKilled = false;

// The current-thread pseudo-handle of the device's threads.
constexpr uintptr_t kCurrentThreadHandle = 0x41;

}  // namespace

std::atomic<uint8_t> gResumeQuestionPending{0};
std::atomic<uint32_t> gCompatibilityTest{0};
std::atomic<uint8_t> gFlushEnabled{1};

HINSTANCE VmInstance() { return gInstance; }

void VmMarkKilled() { gKilled = true; }

int32_t VmStateGet() { return gVmState.load(); }

void VmStateSet(int32_t state) {
  const int32_t before = gVmState.exchange(state);
  TracePrintfW(u"Set VM state : before=%d after=%d\n", before, state);
}

void AmsWndFind() {
  if (gAmsWindow.load() != nullptr) return;
  const HWND found = FindWindowW(u"Vostel_AMS", nullptr);
  if (found == nullptr) TracePrintfW(u"FindWindow(WINDOW_CLASS_VOSTEL_AMS) failed!\n");
  gAmsWindow.store(found);
}

void AmsWndSet(HWND window) { gAmsWindow.store(window); }
HWND AmsWndGet() { return gAmsWindow.load(); }

BOOL AmsWndPostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND ams = gAmsWindow.load();
  return ams != nullptr ? PostMessageW(ams, message, wParam, lParam) : FALSE;
}

int32_t VmWndPostMessage(uint32_t message, uint32_t wParam, int32_t lParam) {
  CVmWnd* object = WindowObject<CVmWnd>::current;
  if (object == nullptr || object->window == nullptr) return 0;
  return PostMessageW(object->window, message, wParam, lParam);
}

HWND VmWndGetHandle() {
  CVmWnd* object = WindowObject<CVmWnd>::current;
  return object != nullptr ? object->window : nullptr;
}

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
  TracePrintfW(u"WinMain() begin CurrentThreadID=0x%08x, ThreadHandle=0x%08X\n",
               static_cast<unsigned>(GetCurrentThreadId()), static_cast<unsigned>(kCurrentThreadHandle));
  if (const HWND other = FindWindowW(u"Vostel_VM", nullptr)) {
    SetActiveWindow(other);
    return 0;
  }
  TraceLogOpen(u"Vostel_VM.trace.txt");
  AmsWndFind();
  gInstance = instance;
  SectionSnapshotCreate();
  gAppObject.Init(instance);
  TracePrintfW(u"WinMain ##1 \n");

  auto* object = new CVmWnd();
  WNDCLASSW wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = WindowObject<CVmWnd>::Procedure;
  wc.hInstance = instance;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = u"Vostel_VM";
  if (RegisterClassW(&wc) == 0 ||
      CreateWindowExW(0, u"Vostel_VM", u"Vostel_VM", WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                      CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr) == nullptr) {
    delete object;
    gAppObject.Term();
    SectionSnapshotDelete();
    TraceClose();
    return 0;
  }
  object->ProcessCmdLine(commandLine);
  TracePrintfW(u"WinMain ##2 \n");

  MSG msg{};
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  gAppObject.Term();

  if (gKilled || VmStateGet() != kVmStateIdle) {
    // A VM thread may still run (a kill, or WM_DESTROY during a run): no
    // destructor may pull its world away.
    TracePrintfW(u"WinMain ##3 \n");
    TraceClose();
    AmsWndPostMessage(VM_NOTIFY_KILL_VM_PROCESS, 0, 0);
    std::_Exit(static_cast<int>(msg.wParam));
  }
  WapSms_finish();
  // The sound layer's mixer thread ends before the static destructors run.
  vsCeMm_shutdown();
  SectionSnapshotDelete();
  TracePrintfW(u"WinMain ##3 \n");
  TraceClose();
  AmsWndPostMessage(VM_NOTIFY_KILL_VM_PROCESS, 0, 0);
  delete object;
  return static_cast<int>(msg.wParam);
}
