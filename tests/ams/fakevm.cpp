// fakevm: a scripted stand-in of the VM program for the application
// manager's device tests.
//
//   fakevm log FILE [late] [on MESSAGE ACTION[,ACTION]...]...
//
// An empty command line (the manager starts the VM program without one)
// reads the words from the device file "\Temp\fakevm.args".
//
// Creates a visible window of class "Vostel_VM" and, unless "late",
// announces it to the manager's window (VM_NOTIFY_CREATE_VM_PROCESS) as
// Vostel_VM does. Appends to FILE one line "NAME WPARAM LPARAM" for every
// protocol message and every WM_DESTROY its window receives, and
// "WM_COPYDATA DWDATA TEXT" (UTF-8) for a WM_COPYDATA; the manager's
// window prints as "AMS". Answers VM_CMD_START_MIDLET with
// VM_NOTIFY_START_MIDLET, VM_CMD_SET_AMS_WINDOW by taking the window as the
// manager's, WM_DESTROY by ending. At its end it tells the manager
// (VM_NOTIFY_KILL_VM_PROCESS), as Vostel_VM does.
//
// The "on" triggers fire in order (the first waits for its MESSAGE, a name
// of the protocol or a number, then the next waits). Actions: announce,
// suspend, resume, stop (VM_NOTIFY_SUSPEND/RESUME/STOP_MIDLET), ask:N
// (AMS_CMD_GET_RESUME_TEXT for string N), quit (ends the program); each
// logs "do ACTION" once made.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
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
HWND gAms = nullptr;
std::vector<ProtocolTrigger> gTriggers;
size_t gNext = 0;

void setAms(HWND ams) {
  gAms = ams;
  gLog.SetPeer(gAms, "AMS");
}

void perform(const std::string& action) {
  if (action == "announce") {
    setAms(FindWindowW(u"Vostel_AMS", nullptr));
    PostMessageW(gAms, VM_NOTIFY_CREATE_VM_PROCESS, reinterpret_cast<WPARAM>(gSelf), 0);
  } else if (action == "suspend") {
    PostMessageW(gAms, VM_NOTIFY_SUSPEND_MIDLET, 0, 0);
  } else if (action == "resume") {
    PostMessageW(gAms, VM_NOTIFY_RESUME_MIDLET, 0, 0);
  } else if (action == "stop") {
    PostMessageW(gAms, VM_NOTIFY_STOP_MIDLET, 0, 0);
  } else if (action.rfind("ask:", 0) == 0) {
    PostMessageW(gAms, AMS_CMD_GET_RESUME_TEXT, std::strtoul(action.c_str() + 4, nullptr, 0),
                 reinterpret_cast<LPARAM>(gSelf));
  } else if (action == "quit") {
    PostQuitMessage(0);
  }
}

LRESULT vmProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    const std::u16string text(static_cast<const char16_t*>(data->lpData), data->cbData / 2);
    gLog.Line("WM_COPYDATA " + std::to_string(data->dwData) + " " + std::to_string(data->cbData) + " " +
              vsCeCodepage_utf8(text));
  } else if (message == WM_DESTROY) {
    gLog.Line("WM_DESTROY");
    PostQuitMessage(0);
    return 0;
  } else if (message >= WM_USER) {
    if (message == VM_CMD_SET_AMS_WINDOW) setAms(reinterpret_cast<HWND>(wParam));
    gLog.Message(message, wParam, lParam);
    if (message == VM_CMD_START_MIDLET) PostMessageW(gAms, VM_NOTIFY_START_MIDLET, 0, 0);
    if (message == VM_CMD_GET_STATE) PostMessageW(gAms, VM_NOTIFY_GET_STATE, 0, 0);
  } else {
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  if (gNext < gTriggers.size() && gTriggers[gNext].message == message) {
    const std::vector<std::string> actions = gTriggers[gNext++].actions;
    for (const std::string& a : actions) {
      perform(a);
      gLog.Line("do " + a);
    }
  }
  return 0;
}

std::string scriptWords(LPWSTR commandLine) {
  std::string words = vsCeCodepage_utf8(commandLine != nullptr ? commandLine : u"");
  if (!words.empty()) return words;
  const char* root = std::getenv("CE_ROOT");
  std::ifstream in(std::string(root != nullptr ? root : ".") + "/Temp/fakevm.args");
  words.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  while (!words.empty() && (words.back() == '\n' || words.back() == ' ')) words.pop_back();
  return words;
}

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
  const std::vector<std::string> args = ProtocolSplit(scriptWords(commandLine), ' ');
  bool late = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "log" && i + 1 < args.size()) {
      if (!gLog.Open(args[++i])) return 2;
    } else if (args[i] == "late") {
      late = true;
    } else if (args[i] == "on" && i + 2 < args.size()) {
      gTriggers.push_back({ProtocolMessageId(args[i + 1]), ProtocolSplit(args[i + 2], ',')});
      i += 2;
    } else if (!args[i].empty()) {
      std::fprintf(stderr, "fakevm: unknown argument %s\n", args[i].c_str());
      return 2;
    }
  }
  WNDCLASSW wc{};
  wc.lpfnWndProc = vmProc;
  wc.hInstance = instance;
  wc.lpszClassName = u"Vostel_VM";
  RegisterClassW(&wc);
  gSelf = CreateWindowExW(0, u"Vostel_VM", u"Vostel_VM", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                          CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
  if (gSelf == nullptr) return 1;
  if (!late) perform("announce");
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (gAms != nullptr) PostMessageW(gAms, VM_NOTIFY_KILL_VM_PROCESS, 0, 0);
  return 0;
}
