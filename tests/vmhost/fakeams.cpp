// fakeams: a scripted stand-in of the application manager for the VM
// program's device tests.
//
//   fakeams log FILE [quiet] [withhold] [on MESSAGE ACTION[,ACTION]...]...
//
// Creates a visible window of class "Vostel_AMS" and appends one line
// "NAME WPARAM LPARAM" to FILE for every protocol message (WM_USER and
// above) its window receives, each line one O_APPEND write; a value equal
// to the VM window prints as "VM", others in hexadecimal. NAME is the
// protocol's name of the id (or its number). Answers:
//
//   VM_NOTIFY_CREATE_VM_PROCESS  keeps wParam as the VM window and posts it
//                                VM_CMD_GET_STATE (not with "quiet")
//   AMS_CMD_GET_RESUME_TEXT      sends the VM WM_COPYDATA dwData 1 with the
//                                text "Resume %s?" (not with "withhold")
//
// The "on" triggers fire in order: the first waits for its MESSAGE (a name
// of the protocol or a number), then the next waits. Actions: start:W
// (VM_CMD_START_MIDLET with wParam W), suspend, resume, stop, kill
// (VM_CMD_KILL_VM_PROCESS), destroy (WM_DESTROY to the VM), activate (its
// own window to the foreground), activatevm, text (sends the text as
// above, after the actions before it: with "withhold", the order of a
// manager that answers the pause before the VM shows its question), quit
// (destroys its window: the program ends, so a test waits for the class to
// be gone).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ce/base/codepage.h"
#include "ce/proc/process.h"
#include "ce/user/queue.h"
#include "ce/user/window.h"
#include "port/host/vm_messages.h"
#include "tests/support/protocol_log.h"

namespace {

ProtocolLog gLog;
HWND gSelf = nullptr;
HWND gVm = nullptr;
bool gQuiet = false;
bool gWithhold = false;
std::vector<ProtocolTrigger> gTriggers;
size_t gNext = 0;

void sendResumeText() {
  static const char16_t kText[] = u"Resume %s?";
  COPYDATASTRUCT data{};
  data.dwData = kVmCopyDataResumeText;
  data.cbData = static_cast<DWORD>((sizeof kText / sizeof kText[0] - 1) * sizeof(char16_t));
  data.lpData = const_cast<char16_t*>(kText);
  SendMessageW(gVm, WM_COPYDATA, reinterpret_cast<WPARAM>(gSelf), reinterpret_cast<LPARAM>(&data));
}

void perform(const std::string& action) {
  if (action.rfind("start:", 0) == 0) {
    PostMessageW(gVm, VM_CMD_START_MIDLET, std::strtoul(action.c_str() + 6, nullptr, 0), 0);
  } else if (action == "suspend") {
    PostMessageW(gVm, VM_CMD_SUSPEND_MIDLET, 0, 0);
  } else if (action == "resume") {
    PostMessageW(gVm, VM_CMD_RESUME_MIDLET, 0, 0);
  } else if (action == "stop") {
    PostMessageW(gVm, VM_CMD_STOP_MIDLET, 0, 0);
  } else if (action == "kill") {
    PostMessageW(gVm, VM_CMD_KILL_VM_PROCESS, 0, 0);
  } else if (action == "destroy") {
    PostMessageW(gVm, WM_DESTROY, 0, 0);
  } else if (action == "activate") {
    SetForegroundWindow(gSelf);
  } else if (action == "activatevm") {
    SetForegroundWindow(gVm);
  } else if (action == "text") {
    sendResumeText();
  } else if (action == "quit") {
    DestroyWindow(gSelf);
  }
}

LRESULT amsProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  if (message < WM_USER) return DefWindowProcW(hwnd, message, wParam, lParam);
  if (message == VM_NOTIFY_CREATE_VM_PROCESS) {
    gVm = reinterpret_cast<HWND>(wParam);
    gLog.SetPeer(gVm, "VM");
  }
  gLog.Message(message, wParam, lParam);
  if (message == VM_NOTIFY_CREATE_VM_PROCESS && !gQuiet) PostMessageW(gVm, VM_CMD_GET_STATE, 0, 0);
  if (message == AMS_CMD_GET_RESUME_TEXT && !gWithhold) sendResumeText();
  if (gNext < gTriggers.size() && gTriggers[gNext].message == message) {
    const std::vector<std::string> actions = gTriggers[gNext++].actions;
    for (const std::string& a : actions) perform(a);
  }
  return 0;
}

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
  const std::vector<std::string> args = ProtocolSplit(vsCeCodepage_utf8(commandLine), ' ');
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "log" && i + 1 < args.size()) {
      gLog.Open(args[++i]);
    } else if (args[i] == "quiet") {
      gQuiet = true;
    } else if (args[i] == "withhold") {
      gWithhold = true;
    } else if (args[i] == "on" && i + 2 < args.size()) {
      gTriggers.push_back({ProtocolMessageId(args[i + 1]), ProtocolSplit(args[i + 2], ',')});
      i += 2;
    } else if (!args[i].empty()) {
      std::fprintf(stderr, "fakeams: unknown argument %s\n", args[i].c_str());
      return 2;
    }
  }
  WNDCLASSW wc{};
  wc.lpfnWndProc = amsProc;
  wc.hInstance = instance;
  wc.lpszClassName = u"Vostel_AMS";
  RegisterClassW(&wc);
  gSelf = CreateWindowExW(0, u"Vostel_AMS", u"AMS", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                          CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
  if (gSelf == nullptr) return 1;
  std::printf("fakeams ready\n");
  std::fflush(stdout);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
