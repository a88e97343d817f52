// Vostel_AMS's entry: one instance per device (a second start hands its
// command line to the first and ends), the trace file, the language
// library, the application object, the main window and its message loop,
// and at the end the VM program's teardown.
//
// Resources: the language library "PROGRAM.exe.LLLL.mui" (LLLL the user's
// UI language in upper-case hex) answers every lookup when it loads; the
// program's own (Russian) resources otherwise. The default language,
// English (0x409), loads no library.
#include <string>

#include "ams/ams_wnd.h"
#include "ams/vm_link.h"
#include "ce/base/crt_printf.h"
#include "ce/gdi/objects.h"
#include "ce/proc/process.h"
#include "ce/res/module.h"
#include "ce/sysinfo/sysinfo.h"
#include "ce/user/queue.h"
#include "port/host/app_object.h"
#include "port/host/vm_messages.h"
#include "port/support/storagedir.h"
#include "port/support/tracefile.h"

namespace {

constexpr DWORD kPathUnits = 260;

HMODULE lLoadLanguageLibrary(HINSTANCE instance) {
  WCHAR path[kPathUnits + 1] = {};
  GetModuleFileNameW(instance, path, kPathUnits);
  const LANGID language = GetUserDefaultUILanguage();
  TracePrintfW(u"User default language ID = %x\n", static_cast<unsigned>(language));
  if (language == 0 || language == kCeDefaultUILanguage) {
    TracePrintfW(u"Default locale is used = %x\n", static_cast<unsigned>(kCeDefaultUILanguage));
    return nullptr;
  }
  WCHAR suffix[16];
  _snwprintf(suffix, 16, u".%04X.mui", static_cast<unsigned>(language));
  const std::u16string name = std::u16string(path) + suffix;
  TracePrintfW(u"Loading %s ...\n", name.c_str());
  const HMODULE library = LoadLibraryW(name.c_str());
  if (library != nullptr)
    TracePrintfW(u"%s loaded Ok\n", name.c_str());
  else
    TracePrintfW(u"%s load FAILED, err=%d\n", name.c_str(), static_cast<int>(GetLastError()));
  return library;
}

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int showCommand) {
  const std::u16string line = commandLine != nullptr ? commandLine : u"";
  if (const HWND first = FindWindowW(u"Vostel_AMS", nullptr)) {
    COPYDATASTRUCT data{};
    data.dwData = 0;
    data.cbData = static_cast<DWORD>(line.size() * sizeof(char16_t));
    data.lpData = const_cast<char16_t*>(line.c_str());
    SendMessageW(first, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    return 0;
  }
  TraceLogOpen(u"Vostel_ams.trace.txt");
  const HMODULE language = lLoadLanguageLibrary(instance);
  GetDrmJavaPhysicalPath();
  gAppObject.Init(instance);
  gAppObject.setResourceInstance(language != nullptr ? static_cast<HINSTANCE>(language) : instance);

  auto* ams = new AmsWnd();
  WNDCLASSW wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = AmsWnd::WindowProc;
  wc.hInstance = instance;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = u"Vostel_AMS";
  if ((RegisterClassW(&wc) & 0xFFFF) == 0 ||
      CreateWindowExW(0, u"Vostel_AMS", u"Vostel_AMS", WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                      CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr) == nullptr) {
    delete ams;
    gAppObject.Term();
    TraceClose();
    if (language != nullptr) FreeLibrary(language);
    return 0;
  }
  ShowWindow(ams->window, showCommand);
  UpdateWindow(ams->window);
  ams->commandStack().Push(line);
  PostMessageW(ams->window, AMS_COMMANDLINE, 0, 0);

  MSG msg{};
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  gAppObject.Term();
  VmLinkTeardown();
  TraceClose();
  delete ams;
  if (language != nullptr) FreeLibrary(language);
  return static_cast<int>(msg.wParam);
}
