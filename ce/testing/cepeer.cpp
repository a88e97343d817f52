// cepeer: the scripted CE program of the layer's two-process tests.
//
// With a command line "window CLASS TITLE [OPTION]..." it creates a window of
// class CLASS, prints "ready 0xHWND" and runs its message loop until its
// window is destroyed. Options:
//
//   hidden          the window is created hidden (else WS_VISIBLE)
//   mutex NAME      creates the named mutex first, prints "mutex E" (E its
//                   last error)
//   noactivate      WS_EX_NOACTIVATE
//   owned           also creates a visible window of the same class owned
//                   by the first, in the same thread; prints "owned 0xHWND"
//   log FILE        appends "TAG MSG wParam lParam" for every message its
//                   windows receive but WM_CREATE, WM_PAINT and
//                   WM_ERASEBKGND (the owned window's tag is TAG2), each
//                   line one O_APPEND write, so peers can share the file
//   tag TAG         the tag of its log lines (default: the title)
//   brush RRGGBB    the class brush: its windows paint in that colour
//   text TEXT       its windows paint TEXT centred on one line (DrawTextW,
//                   black on white, SYSTEM_FONT)
//
// Its window answers:
//
//   WM_USER+1 (posted)  wParam counts 0, 1, 2, ...: a number out of order is
//                       counted bad
//   WM_USER+2 (sent)    returns wParam * 3 + lParam
//   WM_USER+3 (posted)  prints "posts N bad B"
//   WM_USER+4 (sent)    sends WM_USER+2 (lParam, 0) to window wParam and
//                       returns its answer + 1
//   WM_USER+5 (sent)    prints "hanging" and never returns
//   WM_USER+6 (posted)  sends WM_USER+7 to window wParam, then prints
//                       "answer R error E" (E the last error when R is 0)
//   WM_COPYDATA (sent)  prints "copydata DWDATA CBDATA UNITS..." (the data
//                       as hexadecimal UTF-16 units), returns cbData
//
// prints "keyup 0xVK" for each WM_KEYUP and "buttonup X Y" for each
// WM_LBUTTONUP (client coordinates), so a test knows its input arrived,
// and takes these posted actions (wParam 0 names its own window), each
// printing "ACTION R" with the call's result once it returned:
//
//   WM_USER+20  "show": ShowWindow(wParam, lParam)
//   WM_USER+21  "activate": SetForegroundWindow(wParam)
//   WM_USER+22  "enable": EnableWindow(wParam, lParam)
//   WM_USER+23  "move": MoveWindow(own, x, y, cx, cy), wParam x | y << 16,
//               lParam cx | cy << 16
//   WM_USER+24  "hang": the next WM_ACTIVATE is logged, prints "hanging"
//               and never returns
//   WM_USER+25  "fullscreen": SHFullScreen(own, lParam)
//   WM_USER+26  "cursor": SetCursor(LoadCursorW(NULL, IDC_WAIT)) when
//               lParam is 2, IDC_ARROW when 1, NULL when 0; prints whether
//               a cursor was set before
//   WM_USER+27  "gx": opens the game display for its window (once), fills
//               the whole buffer with the colour lParam (RGB565) but a
//               checkered 8 x 8 pattern of black, GXEndDraw
//   WM_USER+28  "invalidate": InvalidateRect(own, rect, TRUE), the rect
//               left | top << 16 in wParam, right | bottom << 16 in lParam
//               (both 0: the whole window)
//
// Any other command line: prints "cmdline [TEXT]" and "module [NAME]"
// (GetModuleFileNameW), writes "Привет" with OutputDebugStringW and exits 0.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "ce/base/codepage.h"
#include "ce/core/mutex.h"
#include "ce/core/thread.h"
#include "ce/proc/process.h"
#include "ce/gdi/dc.h"
#include "ce/gdi/text.h"
#include "ce/shell/fullscreen.h"
#include "ce/shell/gx.h"
#include "ce/user/cursor.h"
#include "ce/user/paint.h"
#include "ce/user/queue.h"
#include "ce/user/window.h"

namespace {

unsigned gNextPost = 0;
unsigned gBadPosts = 0;
int gLog = -1;
std::string gTag;
std::u16string gText;  // drawn by WM_PAINT when not empty
HWND gMain = nullptr;
HWND gOwned = nullptr;
bool gHangInActivate = false;

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

std::string messageName(UINT message) {
  static const struct {
    UINT id;
    const char* name;
  } kNames[] = {
      {WM_CREATE, "WM_CREATE"},       {WM_DESTROY, "WM_DESTROY"}, {WM_ACTIVATE, "WM_ACTIVATE"},
      {WM_SETFOCUS, "WM_SETFOCUS"},   {WM_KILLFOCUS, "WM_KILLFOCUS"}, {WM_CLOSE, "WM_CLOSE"},
      {WM_KEYDOWN, "WM_KEYDOWN"},     {WM_KEYUP, "WM_KEYUP"},     {WM_CHAR, "WM_CHAR"},
      {WM_TIMER, "WM_TIMER"},         {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"}, {WM_LBUTTONUP, "WM_LBUTTONUP"},
      {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
  };
  for (const auto& n : kNames)
    if (n.id == message)
      return n.name;
  if (message >= WM_USER)
    return "WM_USER+" + std::to_string(message - WM_USER);
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", message);
  return text;
}

void logMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_CREATE's lParam is a pointer; when painting happens against sent
  // messages depends on timing (pictures are checked by screenshots).
  if (gLog < 0 || message == WM_CREATE || message == WM_PAINT || message == WM_ERASEBKGND)
    return;
  char line[160];
  const int n = std::snprintf(line, sizeof line, "%s%s %s 0x%08X 0x%08X\n", gTag.c_str(), hwnd == gOwned ? "2" : "",
                              messageName(message).c_str(), static_cast<unsigned>(wParam),
                              static_cast<unsigned>(lParam));
  if (write(gLog, line, static_cast<size_t>(n)) != n)
    say("log write failed");
}

HWND targetOf(WPARAM wParam) { return wParam == 0 ? gMain : reinterpret_cast<HWND>(wParam); }

LRESULT peerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  logMessage(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      const HDC dc = BeginPaint(hwnd, &ps);
      if (!gText.empty()) {
        RECT client{};
        GetClientRect(hwnd, &client);
        DrawTextW(dc, gText.c_str(), -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ACTIVATE:
      if (gHangInActivate) {
        say("hanging");
        Sleep(INFINITE);
      }
      return 0;
    case WM_KEYUP: {
      char text[32];
      std::snprintf(text, sizeof text, "keyup 0x%02X", static_cast<unsigned>(wParam));
      say(text);
      return 0;
    }
    case WM_LBUTTONUP:
      say("buttonup " + std::to_string(lParam & 0xFFFF) + " " + std::to_string((lParam >> 16) & 0xFFFF));
      return 0;
    case WM_USER + 20:
      say("show " + std::to_string(ShowWindow(targetOf(wParam), static_cast<int>(lParam))));
      return 0;
    case WM_USER + 21:
      say("activate " + std::to_string(SetForegroundWindow(targetOf(wParam))));
      return 0;
    case WM_USER + 22:
      say("enable " + std::to_string(EnableWindow(targetOf(wParam), static_cast<BOOL>(lParam))));
      return 0;
    case WM_USER + 23:
      say("move " + std::to_string(MoveWindow(hwnd, static_cast<int16_t>(wParam & 0xFFFF),
                                              static_cast<int16_t>(wParam >> 16), static_cast<int>(lParam & 0xFFFF),
                                              static_cast<int>((lParam >> 16) & 0xFFFF), TRUE)));
      return 0;
    case WM_USER + 25:
      say("fullscreen " + std::to_string(SHFullScreen(hwnd, static_cast<DWORD>(lParam))));
      return 0;
    case WM_USER + 26: {
      const HCURSOR cursor = lParam == 2 ? LoadCursorW(nullptr, IDC_WAIT)
                             : lParam == 1 ? LoadCursorW(nullptr, IDC_ARROW)
                                           : nullptr;
      say("cursor " + std::to_string(SetCursor(cursor) != nullptr));
      return 0;
    }
    case WM_USER + 27: {
      static const bool opened = GXOpenDisplay(hwnd, GX_FULLSCREEN) == 1;
      auto* buffer = static_cast<uint16_t*>(GXBeginDraw());
      if (!opened || buffer == nullptr) {
        say("gx 0");
        return 0;
      }
      const GXDisplayProperties p = GXGetDisplayProperties();
      for (DWORD y = 0; y < p.cyHeight; ++y)
        for (DWORD x = 0; x < p.cxWidth; ++x)
          buffer[y * (p.cbyPitch / 2) + x] = ((x / 8 + y / 8) % 2 == 0) ? static_cast<uint16_t>(lParam) : 0;
      say("gx " + std::to_string(GXEndDraw()));
      return 0;
    }
    case WM_USER + 28: {
      const RECT r{static_cast<LONG>(wParam & 0xFFFF), static_cast<LONG>(wParam >> 16),
                   static_cast<LONG>(lParam & 0xFFFF), static_cast<LONG>((lParam >> 16) & 0xFFFF)};
      say("invalidate " + std::to_string(InvalidateRect(hwnd, wParam == 0 && lParam == 0 ? nullptr : &r, TRUE)));
      return 0;
    }
    case WM_USER + 24:
      gHangInActivate = true;
      say("hang 1");
      return 0;
    case WM_USER + 1:
      if (wParam == gNextPost)
        ++gNextPost;
      else
        ++gBadPosts;
      return 0;
    case WM_USER + 2:
      return static_cast<LRESULT>(wParam * 3) + lParam;
    case WM_USER + 3:
      say("posts " + std::to_string(gNextPost) + " bad " + std::to_string(gBadPosts));
      return 0;
    case WM_USER + 4:
      return SendMessageW(reinterpret_cast<HWND>(wParam), WM_USER + 2, static_cast<WPARAM>(lParam), 0) + 1;
    case WM_USER + 5:
      say("hanging");
      Sleep(INFINITE);
      return 0;
    case WM_USER + 6:
    {
      SetLastError(0);
      const LRESULT answer = SendMessageW(reinterpret_cast<HWND>(wParam), WM_USER + 7, 0, 0);
      say("answer " + std::to_string(answer) + " error " + std::to_string(answer == 0 ? GetLastError() : 0));
      return 0;
    }
    case WM_COPYDATA: {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      std::string line = "copydata " + std::to_string(data->dwData) + " " + std::to_string(data->cbData);
      const auto* units = static_cast<const char16_t*>(data->lpData);
      for (DWORD i = 0; i < data->cbData / 2; ++i) {
        char hex[8];
        std::snprintf(hex, sizeof hex, " %04X", static_cast<unsigned>(units[i]));
        line += hex;
      }
      say(line);
      return static_cast<LRESULT>(data->cbData);
    }
    case WM_DESTROY:
      if (hwnd == gMain)
        PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find(' ', at);
    out.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return out;
}

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
  const std::string line = vsCeCodepage_utf8(commandLine);
  const std::vector<std::string> args = words(line);
  if (args.size() < 3 || args[0] != "window") {
    WCHAR module[260];
    GetModuleFileNameW(nullptr, module, 260);
    say("cmdline [" + line + "]");
    say("module [" + vsCeCodepage_utf8(module) + "]");
    OutputDebugStringW(u"\u041F\u0440\u0438\u0432\u0435\u0442\n");
    return 0;
  }
  bool hidden = false;
  bool owned = false;
  DWORD exStyle = 0;
  HBRUSH brush = nullptr;
  gTag = args[2];
  for (size_t i = 3; i < args.size(); ++i) {
    if (args[i] == "hidden") {
      hidden = true;
    } else if (args[i] == "noactivate") {
      exStyle |= WS_EX_NOACTIVATE;
    } else if (args[i] == "owned") {
      owned = true;
    } else if (args[i] == "log" && i + 1 < args.size()) {
      gLog = open(args[++i].c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    } else if (args[i] == "brush" && i + 1 < args.size()) {
      const unsigned long rgb = std::stoul(args[++i], nullptr, 16);
      brush = CreateSolidBrush(RGB(static_cast<BYTE>(rgb >> 16), static_cast<BYTE>(rgb >> 8), static_cast<BYTE>(rgb)));
    } else if (args[i] == "text" && i + 1 < args.size()) {
      gText = vsCeCodepage_utf16(args[++i]);
    } else if (args[i] == "tag" && i + 1 < args.size()) {
      gTag = args[++i];
    } else if (args[i] == "mutex" && i + 1 < args.size()) {
      CreateMutexW(nullptr, FALSE, vsCeCodepage_utf16(args[++i]).c_str());
      say("mutex " + std::to_string(GetLastError()));
    }
  }
  const std::u16string className = vsCeCodepage_utf16(args[1]);
  const std::u16string title = vsCeCodepage_utf16(args[2]);
  WNDCLASSW wc{};
  wc.lpfnWndProc = peerProc;
  wc.hInstance = instance;
  wc.lpszClassName = className.c_str();
  wc.hbrBackground = brush;
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(exStyle, className.c_str(), title.c_str(), hidden ? 0 : WS_VISIBLE, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
  if (hwnd == nullptr) {
    say("error " + std::to_string(GetLastError()));
    return 1;
  }
  gMain = hwnd;
  if (owned) {
    const std::u16string ownedTitle = title + u"2";
    gOwned = CreateWindowExW(0, className.c_str(), ownedTitle.c_str(), WS_VISIBLE, 0, 200, 240, 100, hwnd, nullptr,
                             instance, nullptr);
    char text[32];
    std::snprintf(text, sizeof text, "owned 0x%08X", static_cast<unsigned>(reinterpret_cast<uintptr_t>(gOwned)));
    say(text);
  }
  char ready[32];
  std::snprintf(ready, sizeof ready, "ready 0x%08X", static_cast<unsigned>(reinterpret_cast<uintptr_t>(hwnd)));
  say(ready);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}
