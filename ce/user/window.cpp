// Window classes and windows (see window.h): this process's classes and
// windows in tables under the kernel lock; everything the device shares goes
// through the device server.
#include "ce/user/window.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ce/base/crt_string.h"
#include "ce/core/kernel_object.h"
#include "ce/core/thread.h"
#include "ce/ipc/connection.h"
#include "ce/user/paint.h"
#include "ce/user/queue.h"
#include "ce/user/screen.h"

namespace {

// How long ShowWindow waits for another process to answer; after that it returns FALSE without
// setting a last error.
constexpr DWORD kForeignShowMs = 2000;

// name is kept as registered but compared without regard to case; extraBytes is never negative.
struct WindowClass {
  std::u16string name;
  WNDPROC proc;
  HBRUSH background;
  int extraBytes;
};

// This process's record of one of its windows, keyed by the handle value with bit 0 clear.
struct OwnWindow {
  WNDPROC proc;
  DWORD thread;
  // Set once DestroyWindow starts. A repeated DestroyWindow then returns TRUE at once, and
  // vsCeWindow_children and vsCeWindow_childAtLocked skip the window.
  bool destroying;
  uint32_t parent;  // 0 for a top-level window
  uint32_t owner;   // a top-level window's owner, else 0
  RECT rect;        // top-level: screen coordinates; child: the parent's client coordinates
  // Taken from gNextOrder, so a later window sorts after earlier ones and wins overlapping hit
  // tests.
  uint64_t order;   // creation order
  DWORD style;
  uint32_t id;  // a child's id
  LONG userData;
  // (cbWndExtra + 3) / 4 LONGs, so 6 bytes give 2, reachable at indices 0 and 4.
  std::vector<LONG> extra;  // the class's extra bytes, a LONG each 4
  std::u16string text;
};

uint64_t gNextOrder = 1;  // guarded by the kernel lock

// Guarded by the kernel lock.
std::vector<WindowClass>& classes() {
  // Allocated and never deleted, so the table is not destroyed at exit.
  static auto* list = new std::vector<WindowClass>;
  return *list;
}
std::unordered_map<uint32_t, OwnWindow>& windows() {
  static auto* map = new std::unordered_map<uint32_t, OwnWindow>;
  return *map;
}
// Threads between the server's registration of a window and its entry in
// windows(), with how many windows each is creating. The server may already
// forward a message to such a window (another process found it): it goes to
// the thread the server names, which records the window before it handles
// any message.
std::unordered_map<DWORD, int>& registering() {
  static auto* map = new std::unordered_map<DWORD, int>;
  return *map;
}

// Bit 0 cleared, low 32 bits, matching sendValue in send.cpp.
uint32_t windowValue(HWND hwnd) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hwnd)) & ~1u; }
// Keeps the low 32 bits with bit 0 clear; 0 gives a null handle, which callers use for "no parent"
// or "no owner".
HWND handleOf(uint64_t value) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(value & 0xFFFFFFFEu)); }

const WindowClass* classLocked(LPCWSTR name) {
  // Linear search; the case-insensitive duplicate check in RegisterClassW keeps matches unique.
  for (const WindowClass& c : classes())
    if (_wcsicmp(c.name.c_str(), name) == 0) return &c;
  return nullptr;
}

// The server's reply: its status set as the last error when not 0.
bool ask(Frame request, std::vector<Frame>* frames) {
  vsCeIpc_call(std::move(request), frames);
  const uint32_t status = frames->back().u32At(0);
  if (status != 0) {
    SetLastError(status);
    return false;
  }
  return true;
}

// The server's record of a window: WindowInfo {hwnd, pid, tid, visible,
// foreground, x, y, cx, cy, class, title}; false with
// ERROR_INVALID_WINDOW_HANDLE.
bool query(HWND hwnd, Frame* info) {
  std::vector<Frame> frames;
  Frame request{FrameKind::QueryWindow, 0, {}};
  // A null handle, a failed request or a reply that is not exactly two frames all become
  // ERROR_INVALID_WINDOW_HANDLE, overwriting any status the server set.
  if (hwnd == nullptr || !ask(request.u32(windowValue(hwnd)), &frames) || frames.size() != 2) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  *info = std::move(frames.front());
  return true;
}

// Copies at most maxCount - 1 characters and terminates them: "Bee" with 2 gives "B" and returns
// 1. A null buffer or a count of 0 or less writes nothing and returns 0.
int copyText(const std::u16string& text, LPWSTR out, int maxCount) {
  if (out == nullptr || maxCount <= 0) return 0;
  const size_t n =
      text.size() < static_cast<size_t>(maxCount - 1) ? text.size() : static_cast<size_t>(maxCount - 1);
  text.copy(out, n);
  out[n] = 0;
  return static_cast<int>(n);
}

}  // namespace

HWND vsCeWindow_canonical(HWND hwnd) { return handleOf(windowValue(hwnd)); }

bool vsCeWindow_isOwnTopLevel(HWND hwnd) {
  vsCeKernel_lock();
  auto it = windows().find(windowValue(hwnd));
  const bool topLevel = it != windows().end() && it->second.parent == 0;
  vsCeKernel_unlock();
  return topLevel;
}

HWND vsCeWindow_ownerLocked(HWND hwnd) {
  auto it = windows().find(windowValue(hwnd));
  return it == windows().end() ? nullptr : handleOf(it->second.owner);
}

DWORD vsCeWindow_threadLocked(HWND hwnd) {
  auto it = windows().find(windowValue(hwnd));
  return it == windows().end() ? 0 : it->second.thread;
}

DWORD vsCeWindow_deliveryThreadLocked(HWND hwnd, DWORD serverThread) {
  // A window of this process goes to its thread. One still being registered goes to the thread the
  // server named, provided that thread is registering; otherwise 0 drops it.
  if (const DWORD thread = vsCeWindow_threadLocked(hwnd)) return thread;
  return registering().count(serverThread) != 0 ? serverThread : 0;
}

WNDPROC vsCeWindow_procLocked(HWND hwnd) {
  auto it = windows().find(windowValue(hwnd));
  return it == windows().end() ? nullptr : it->second.proc;
}

// For each window of the ended thread, the server is told without waiting and the reply is
// forgotten, since the lock is held. Paint state and the entry go too; no WM_DESTROY is sent.
// erase returns the next iterator, so the loop skips no entry.
void vsCeWindow_threadEndedLocked(DWORD threadId) {
  for (auto it = windows().begin(); it != windows().end();) {
    if (it->second.thread != threadId) {
      ++it;
      continue;
    }
    Frame request{FrameKind::DestroyWindow, 0, {}};
    vsCeIpc_forgetLocked(vsCeIpc_request(request.u32(it->first)));
    vsCePaint_goneLocked(handleOf(it->first));
    it = windows().erase(it);
  }
  vsCeActivation_windowGoneLocked(threadId, nullptr);
}

// A one-way notify: the remote sender's wait ends with this result.
void vsCeWindow_answerRemoteLocked(uint32_t sendId, LRESULT result) {
  Frame answer{FrameKind::SendReply, 0, {}};
  vsCeIpc_notify(answer.u32(sendId).i64(result));
}

ATOM RegisterClassW(const WNDCLASSW* windowClass) {
  // A procedure and a non-empty name are required.
  if (windowClass == nullptr || windowClass->lpfnWndProc == nullptr ||
      windowClass->lpszClassName == nullptr || windowClass->lpszClassName[0] == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  vsCeKernel_lock();
  if (classLocked(windowClass->lpszClassName) != nullptr) {
    vsCeKernel_unlock();
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  classes().push_back(WindowClass{windowClass->lpszClassName, windowClass->lpfnWndProc,
                                  windowClass->hbrBackground,
                                  windowClass->cbWndExtra > 0 ? windowClass->cbWndExtra : 0});
  // The atom is 0xC000 plus the new count: the first class gets 0xC001.
  const auto atom = static_cast<ATOM>(0xC000 + classes().size());
  vsCeKernel_unlock();
  return atom;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  // Messages from other processes reach any process that has windows.
  static const bool kDeliverInstalled =
      (vsCeIpc_setHandler(FrameKind::Deliver, vsCeWindow_deliverLocked),
       vsCeIpc_setHandler(FrameKind::Activate, vsCeWindow_activateLocked),
       vsCeIpc_setHandler(FrameKind::ShowRequest, vsCeWindow_showRequestLocked),
       vsCeIpc_setHandler(FrameKind::Input, vsCeWindow_inputLocked), true);
  (void)kDeliverInstalled;
  if (className == nullptr) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  // The class fields are copied under the lock because a later push_back in RegisterClassW may
  // reallocate and invalidate found.
  vsCeKernel_lock();
  const WindowClass* found = classLocked(className);
  const WNDPROC proc = found != nullptr ? found->proc : nullptr;
  const HBRUSH background = found != nullptr ? found->background : nullptr;
  const std::u16string name = found != nullptr ? found->name : u"";
  const int extraBytes = found != nullptr ? found->extraBytes : 0;
  // The creating thread gets a queue before its window exists, so messages forwarded during
  // registration have somewhere to go.
  vsCeQueue_attachLocked();
  vsCeKernel_unlock();
  if (proc == nullptr) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  const bool child = (style & WS_CHILD) != 0;
  // x decides y too, and width decides height: CW_USEDEFAULT gives a top-level window (0, 26, 240
  // x 274) and a child (0, 0, 0 x 0).
  if (x == CW_USEDEFAULT) {
    x = child ? 0 : kDefaultWindowX;
    y = child ? 0 : kDefaultWindowY;
  }
  if (width == CW_USEDEFAULT) {
    width = child ? 0 : kDefaultWindowWidth;
    height = child ? 0 : kDefaultWindowHeight;
  }
  // Checked after defaults, so 0 and 1024 pass while 1025 and -1 fail.
  if (width < 0 || height < 0 || width > kMaxWindowSize || height > kMaxWindowSize) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Frame request{FrameKind::RegisterWindow, 0, {}};
  request.u32(GetCurrentThreadId()).u32(style).u32(exStyle);
  // A parent goes in the parent slot only for WS_CHILD; otherwise it is the owner. The class name
  // is sent as registered, not as the caller spelled it.
  request.u32(child ? windowValue(parent) : 0)
      .u32(child ? 0 : windowValue(parent))
      .u32((style & WS_VISIBLE) != 0);
  request.u32(static_cast<uint32_t>(x)).u32(static_cast<uint32_t>(y));
  request.u32(static_cast<uint32_t>(width)).u32(static_cast<uint32_t>(height));
  request.str(name).str(windowName != nullptr ? windowName : u"");
  const DWORD self = GetCurrentThreadId();
  vsCeKernel_lock();
  // Counted before the request, so a Deliver for the new window during the round trip reaches this
  // thread through vsCeWindow_deliveryThreadLocked.
  ++registering()[self];
  vsCeKernel_unlock();
  std::vector<Frame> frames;
  const bool registered = ask(std::move(request), &frames);
  // The new handle is field 1 of the reply, with bit 0 cleared.
  const HWND hwnd = registered ? handleOf(static_cast<uint64_t>(frames.back().i64At(1))) : nullptr;
  vsCeKernel_lock();
  if (registered) {
    windows()[windowValue(hwnd)] =
        OwnWindow{proc,
                  self,
                  false,
                  child ? windowValue(parent) : 0,
                  child ? 0 : windowValue(parent),
                  RECT{x, y, x + width, y + height},
                  gNextOrder++,
                  style,
                  child ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(menu)) : 0,
                  0,
                  std::vector<LONG>(static_cast<size_t>(extraBytes + 3) / 4, 0),
                  windowName != nullptr ? windowName : u""};
    vsCePaint_createdLocked(hwnd, self, !child, (style & WS_VISIBLE) != 0, width, height, background);
    if (child) vsCePaint_placedLocked(hwnd, vsCeWindow_canonical(parent), RECT{x, y, x + width, y + height});
  }
  // Dropped only after the entry is recorded, so no forwarded message finds the window missing; at
  // 0 the thread's key is erased.
  if (--registering()[self] == 0) registering().erase(self);
  vsCeKernel_unlock();
  if (!registered) return nullptr;
  // WM_CREATE is called directly, without the lock, after the entry exists, so the procedure may
  // already use the handle.
  CREATESTRUCTW create{param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
                       windowName, className, exStyle};
  if (proc(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    // -1 refuses creation: DestroyWindow sends WM_DESTROY and the caller gets null.
    DestroyWindow(hwnd);
    return nullptr;
  }
  return hwnd;
}

HWND CreateWindowW(LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width, int height,
                   HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  return CreateWindowExW(0, className, windowName, style, x, y, width, height, parent, menu, instance, param);
}

BOOL DestroyWindow(HWND hwnd) {
  hwnd = vsCeWindow_canonical(hwnd);
  vsCeKernel_lock();
  auto it = windows().find(windowValue(hwnd));
  // Not this process's window, or one already being destroyed: only the first case fails, with
  // ERROR_INVALID_WINDOW_HANDLE.
  if (it == windows().end() || it->second.destroying) {
    const bool destroying = it != windows().end();
    vsCeKernel_unlock();
    if (!destroying) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return destroying ? TRUE : FALSE;
  }
  it->second.destroying = true;
  // A copy is kept because the entry is erased below while its procedure and thread are still
  // needed.
  const OwnWindow window = it->second;
  vsCeKernel_unlock();
  // The order is WM_DESTROY, then children, then the server, which this thread waits for, and only
  // then the local entry, posts, timers and activation.
  window.proc(hwnd, WM_DESTROY, 0, 0);
  // Its children go with it, after it had WM_DESTROY.
  std::vector<HWND> children;
  vsCeWindow_children(hwnd, &children);
  for (HWND child : children) DestroyWindow(child);
  std::vector<Frame> frames;
  Frame request{FrameKind::DestroyWindow, 0, {}};
  vsCeIpc_call(request.u32(windowValue(hwnd)), &frames);
  vsCeKernel_lock();
  windows().erase(windowValue(hwnd));
  vsCePaint_goneLocked(hwnd);
  vsCeQueue_dropWindowLocked(window.thread, hwnd);
  vsCeActivation_windowGoneLocked(window.thread, hwnd);
  vsCeKernel_unlock();
  return TRUE;
}

namespace {

// The text of a window of this process; false for any other.
bool ownText(HWND hwnd, std::u16string* text) {
  vsCeKernel_lock();
  auto it = windows().find(windowValue(hwnd));
  const bool own = it != windows().end();
  if (own) *text = it->second.text;
  vsCeKernel_unlock();
  return own;
}

}  // namespace

LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_SETTEXT stores the text locally, then the server's status decides the result; a null text
  // becomes empty.
  if (message == WM_SETTEXT) {
    const auto* text = reinterpret_cast<LPCWSTR>(lParam);
    const std::u16string value = text != nullptr ? text : u"";
    vsCeKernel_lock();
    auto it = windows().find(windowValue(hwnd));
    if (it != windows().end()) it->second.text = value;
    vsCeKernel_unlock();
    std::vector<Frame> frames;
    Frame request{FrameKind::SetWindowText, 0, {}};
    return ask(request.u32(windowValue(hwnd)).str(value), &frames) ? TRUE : FALSE;
  }
  if (message == WM_GETTEXT || message == WM_GETTEXTLENGTH) {
    std::u16string text;
    // Answered from the local text only; another process's window gives 0.
    if (!ownText(hwnd, &text)) return 0;
    if (message == WM_GETTEXTLENGTH) return static_cast<LRESULT>(text.size());
    return copyText(text, reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam));
  }
  // WM_CLOSE destroys and returns 0.
  if (message == WM_CLOSE)
    DestroyWindow(hwnd);
  else if (message == WM_PAINT)
    vsCePaint_validate(hwnd);
  else if (message == WM_ERASEBKGND)
    return vsCePaint_eraseBackground(hwnd);
  return 0;
}

BOOL IsWindow(HWND hwnd) {
  vsCeKernel_lock();
  // The own-window table is checked first; otherwise the server is asked.
  const bool own = vsCeWindow_threadLocked(hwnd) != 0;
  vsCeKernel_unlock();
  Frame info;
  return own || query(hwnd, &info) ? TRUE : FALSE;
}

int GetClassNameW(HWND hwnd, LPWSTR className, int maxCount) {
  Frame info;
  // Field 9 of WindowInfo is the class name.
  return query(hwnd, &info) ? copyText(info.fields[9].text, className, maxCount) : 0;
}

int GetWindowTextW(HWND hwnd, LPWSTR text, int maxCount) {
  std::u16string ignored;
  // For this process's window, the text goes through WM_GETTEXT so the procedure can answer. The
  // buffer is emptied first in case the procedure writes nothing.
  if (ownText(hwnd, &ignored)) {
    if (text == nullptr || maxCount <= 0) return 0;
    text[0] = 0;
    return static_cast<int>(
        SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(text)));
  }
  Frame info;
  // Another process's window: field 10 of the server's record, its title.
  return query(hwnd, &info) ? copyText(info.fields[10].text, text, maxCount) : 0;
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  // Another process's window refuses WM_SETTEXT: its parameter is a pointer.
  return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0 ? TRUE : FALSE;
}

namespace {

// A field of a window of this process, under the kernel lock; null with the
// last error for another window or index.
LONG* fieldLocked(HWND hwnd, int index) {
  auto it = windows().find(windowValue(hwnd));
  if (it == windows().end()) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  OwnWindow& w = it->second;
  // Style and id are stored as DWORD and uint32_t and handed out as LONG.
  switch (index) {
    case GWL_STYLE:
      return reinterpret_cast<LONG*>(&w.style);
    case GWL_ID:
      return reinterpret_cast<LONG*>(&w.id);
    case GWL_USERDATA:
      return &w.userData;
    default:
      // Extra fields need an index that is at least 0, a multiple of 4 and in range: with 2 LONGs,
      // 0 and 4 work, while 2 and 8 give ERROR_INVALID_INDEX.
      if (index >= 0 && index % 4 == 0 && static_cast<size_t>(index / 4) < w.extra.size())
        return &w.extra[static_cast<size_t>(index / 4)];
      SetLastError(ERROR_INVALID_INDEX);
      return nullptr;
  }
}

}  // namespace

LONG GetWindowLongW(HWND hwnd, int index) {
  vsCeKernel_lock();
  const LONG* field = fieldLocked(hwnd, index);
  // 0 on failure; only the last error tells it apart from a stored 0.
  const LONG value = field != nullptr ? *field : 0;
  vsCeKernel_unlock();
  return value;
}

LONG SetWindowLongW(HWND hwnd, int index, LONG value) {
  vsCeKernel_lock();
  LONG* field = fieldLocked(hwnd, index);
  // Returns the previous value, or 0 with the last error set when there is no such field.
  const LONG previous = field != nullptr ? *field : 0;
  if (field != nullptr) *field = value;
  vsCeKernel_unlock();
  return previous;
}

HWND GetParent(HWND hwnd) {
  vsCeKernel_lock();
  auto it = windows().find(windowValue(hwnd));
  // Only this process's windows are found; a top-level window's owner is not returned.
  const uint32_t parent = it != windows().end() ? it->second.parent : 0;
  vsCeKernel_unlock();
  return parent != 0 ? handleOf(parent) : nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
  vsCeKernel_lock();
  auto it = windows().find(windowValue(hwnd));
  // Nonzero only for a child, which takes its id from the menu argument of CreateWindowExW.
  const uint32_t id = it != windows().end() && it->second.parent != 0 ? it->second.id : 0;
  vsCeKernel_unlock();
  return static_cast<int>(id);
}

void vsCeWindow_children(HWND parent, std::vector<HWND>* children) {
  // Collected under the lock, then sorted outside it by creation order, skipping windows being
  // destroyed.
  std::vector<std::pair<uint64_t, uint32_t>> found;
  vsCeKernel_lock();
  for (const auto& [value, w] : windows())
    if (w.parent == windowValue(parent) && !w.destroying) found.emplace_back(w.order, value);
  vsCeKernel_unlock();
  std::sort(found.begin(), found.end());
  children->clear();
  for (const auto& [order, value] : found) children->push_back(handleOf(value));
}

HWND vsCeWindow_childAtLocked(HWND hwnd, LONG* x, LONG* y) {
  // Descends one level per pass. Among visible, enabled children containing the point (right and
  // bottom exclusive), the newest wins. The point becomes relative to it: (15, 25) in a child at
  // (10, 20) becomes (5, 5). It stops when no child matches.
  for (;;) {
    const uint32_t parent = windowValue(hwnd);
    const OwnWindow* hit = nullptr;
    uint32_t hitValue = 0;
    for (const auto& [value, w] : windows()) {
      if (w.parent != parent || w.destroying || (w.style & WS_VISIBLE) == 0 || (w.style & WS_DISABLED) != 0)
        continue;
      if (*x < w.rect.left || *x >= w.rect.right || *y < w.rect.top || *y >= w.rect.bottom) continue;
      if (hit == nullptr || w.order > hit->order) {
        hit = &w;
        hitValue = value;
      }
    }
    if (hit == nullptr) return hwnd;
    *x -= hit->rect.left;
    *y -= hit->rect.top;
    hwnd = handleOf(hitValue);
  }
}

BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int width, int height, UINT flags) {
  vsCeKernel_lock();
  auto it = windows().find(windowValue(hwnd));
  const bool own = it != windows().end();
  const RECT now = own ? it->second.rect : RECT{};
  vsCeKernel_unlock();
  if (!own) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // NOMOVE and NOSIZE take the current values. MoveWindow runs unless both are given, and the
  // insert-after argument is not used.
  if ((flags & SWP_NOMOVE) != 0) {
    x = now.left;
    y = now.top;
  }
  if ((flags & SWP_NOSIZE) != 0) {
    width = now.right - now.left;
    height = now.bottom - now.top;
  }
  if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE) &&
      !MoveWindow(hwnd, x, y, width, height, TRUE))
    return FALSE;
  if ((flags & SWP_SHOWWINDOW) != 0) ShowWindow(hwnd, SW_SHOW);
  // Hide is applied after show, so when both flags are given the window ends hidden.
  if ((flags & SWP_HIDEWINDOW) != 0) ShowWindow(hwnd, SW_HIDE);
  return TRUE;
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId) {
  Frame info;
  if (!query(hwnd, &info)) return 0;
  if (processId != nullptr) *processId = info.u32At(1);
  // Process id is field 1 and thread id field 2; an unknown window gives 0.
  return info.u32At(2);
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
  Frame request{FrameKind::FindWindow, 0, {}};
  // Bit 1 marks a class and bit 2 a title, so a null argument matches any value, unlike an empty
  // string.
  request.u32((className != nullptr ? 1u : 0u) | (windowName != nullptr ? 2u : 0u));
  request.str(className != nullptr ? className : u"").str(windowName != nullptr ? windowName : u"");
  std::vector<Frame> frames;
  return ask(std::move(request), &frames) ? handleOf(static_cast<uint64_t>(frames.back().i64At(1))) : nullptr;
}

BOOL ShowWindow(HWND hwnd, int command) {
  vsCeKernel_lock();
  const bool own = vsCeWindow_threadLocked(hwnd) != 0;
  vsCeKernel_unlock();
  Frame request{FrameKind::ShowWindow, 0, {}};
  request.u32(windowValue(hwnd)).u32(static_cast<uint32_t>(command));
  std::vector<Frame> frames;
  // For its own window, the server answers directly; local paint state and WS_VISIBLE follow.
  // Field 1 is the earlier visibility.
  if (own) {
    if (!ask(std::move(request), &frames)) return FALSE;
    vsCeKernel_lock();
    vsCePaint_shownLocked(vsCeWindow_canonical(hwnd), command != SW_HIDE);
    if (auto it = windows().find(windowValue(hwnd)); it != windows().end())
      it->second.style = command != SW_HIDE ? it->second.style | WS_VISIBLE : it->second.style & ~WS_VISIBLE;
    vsCeKernel_unlock();
    return frames.back().i64At(1) != 0 ? TRUE : FALSE;
  }
  // Another process's window: its thread shows it; this one waits as in
  // SendMessageW, at most kForeignShowMs.
  const uint32_t id = vsCeIpc_request(std::move(request));
  const timespec deadline = vsCeKernel_deadline(kForeignShowMs);
  vsCeKernel_lock();
  vsCeQueue_attachLocked();
  bool answered;
  // Handles sent messages while waiting. After the deadline, the reply is checked once more, and
  // the id is then forgotten so a late reply is dropped.
  while (!(answered = vsCeIpc_takeReplyLocked(id, &frames))) {
    if (vsCeQueue_handleSentLocked()) continue;
    if (!vsCeKernel_block(&deadline)) {
      answered = vsCeIpc_takeReplyLocked(id, &frames);
      break;
    }
  }
  if (!answered) vsCeIpc_forgetLocked(id);
  vsCeKernel_unlock();
  if (!answered) return FALSE;
  if (const uint32_t status = frames.back().u32At(0); status != 0) {
    SetLastError(status);
    return FALSE;
  }
  return frames.back().i64At(1) != 0 ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd) {
  hwnd = vsCeWindow_canonical(hwnd);
  vsCeKernel_lock();
  const DWORD thread = vsCeWindow_threadLocked(hwnd);
  // WM_PAINT is sent only when paint is pending for this process's window.
  const bool invalid = thread != 0 && vsCePaint_pendingLocked(thread, hwnd) != nullptr;
  vsCeKernel_unlock();
  // Another process's window cannot be updated here; the result only tells whether it exists.
  if (thread == 0) return IsWindow(hwnd);
  if (invalid) SendMessageW(hwnd, WM_PAINT, 0, 0);
  return TRUE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  std::vector<Frame> frames;
  Frame request{FrameKind::EnableWindow, 0, {}};
  if (!ask(request.u32(windowValue(hwnd)).u32(enable != FALSE), &frames)) return FALSE;
  vsCeKernel_lock();
  bool redraw = false;
  if (auto it = windows().find(windowValue(hwnd)); it != windows().end()) {
    const DWORD style = enable != FALSE ? it->second.style & ~WS_DISABLED : it->second.style | WS_DISABLED;
    // A repaint is needed only for a child whose WS_DISABLED bit actually changed.
    redraw = style != it->second.style && it->second.parent != 0;
    it->second.style = style;
  }
  vsCeKernel_unlock();
  if (redraw) InvalidateRect(hwnd, nullptr, TRUE);  // a control is drawn enabled or grey
  // Field 1 of the reply is returned as the result.
  return frames.back().i64At(1) != 0 ? TRUE : FALSE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  if (rect == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  vsCeKernel_lock();
  auto it = windows().find(windowValue(hwnd));
  if (it != windows().end()) {
    RECT r = it->second.rect;
    // A child's rectangle is relative to its parent's client area.
    for (uint32_t parent = it->second.parent; parent != 0;) {
      auto p = windows().find(parent);
      if (p == windows().end()) break;
      r = RECT{r.left + p->second.rect.left, r.top + p->second.rect.top, r.right + p->second.rect.left,
               r.bottom + p->second.rect.top};
      parent = p->second.parent;
    }
    vsCeKernel_unlock();
    *rect = r;
    return TRUE;
  }
  vsCeKernel_unlock();
  Frame info;
  if (!query(hwnd, &info)) return FALSE;
  // Another process's window: fields 5 to 8 of the server's record give x, y, cx and cy.
  const auto x = static_cast<LONG>(info.u32At(5));
  const auto y = static_cast<LONG>(info.u32At(6));
  *rect = RECT{x, y, x + static_cast<LONG>(info.u32At(7)), y + static_cast<LONG>(info.u32At(8))};
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
  RECT r;
  if (!GetWindowRect(hwnd, &r)) return FALSE;
  *rect = RECT{0, 0, r.right - r.left, r.bottom - r.top};
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
  RECT r;
  if (point == nullptr || !GetWindowRect(hwnd, &r)) return FALSE;
  // Offsets by the window's origin only; for a child, GetWindowRect has already added its
  // ancestors.
  point->x += r.left;
  point->y += r.top;
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
  vsCeKernel_lock();
  // Only this process's windows can be moved.
  const bool own = vsCeWindow_threadLocked(hwnd) != 0;
  vsCeKernel_unlock();
  if (!own) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (width < 0 || height < 0 || width > kMaxWindowSize || height > kMaxWindowSize) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<Frame> frames;
  Frame request{FrameKind::MoveWindow, 0, {}};
  request.u32(windowValue(hwnd)).u32(static_cast<uint32_t>(x)).u32(static_cast<uint32_t>(y));
  // The server is updated first; the local rectangle and paint state change only when it succeeds.
  if (!ask(request.u32(static_cast<uint32_t>(width)).u32(static_cast<uint32_t>(height)), &frames))
    return FALSE;
  vsCeKernel_lock();
  auto it = windows().find(windowValue(hwnd));
  if (it != windows().end()) {
    it->second.rect = RECT{x, y, x + width, y + height};
    // A child's paint position is relative to its parent.
    if (it->second.parent != 0)
      vsCePaint_placedLocked(vsCeWindow_canonical(hwnd), handleOf(it->second.parent), it->second.rect);
  }
  vsCePaint_resizedLocked(vsCeWindow_canonical(hwnd), width, height);
  vsCeKernel_unlock();
  return TRUE;
}

BOOL SetForegroundWindow(HWND hwnd) {
  std::vector<Frame> frames;
  Frame request{FrameKind::SetForegroundWindow, 0, {}};
  return ask(request.u32(windowValue(hwnd)), &frames) ? TRUE : FALSE;
}

HWND SetActiveWindow(HWND hwnd) {
  std::vector<Frame> frames;
  // The same request as SetForegroundWindow, but the result is the previous foreground window from
  // field 1.
  Frame request{FrameKind::SetForegroundWindow, 0, {}};
  return ask(request.u32(windowValue(hwnd)), &frames)
             ? handleOf(static_cast<uint64_t>(frames.back().i64At(1)))
             : nullptr;
}
