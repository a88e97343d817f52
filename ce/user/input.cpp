// Keys and pointer messages from the device server (Input frames): the I/O
// thread puts each on the input queue of its window's thread, behind that
// thread's posted messages (ce/user/queue.h). When the thread reads a key,
// the key first passes the layer's key filters, which may consume it; then
// it goes to the focus window of the foreground window's thread as it is
// then (as a key that moves the focus sends the next to the new focus),
// else to the foreground window itself. So a key a filter takes (a soft
// key, a key for an open popup) acts after the keys that came before it,
// and sees the bar or popup that they left.
// Pointer messages go to the deepest visible, enabled child of their window
// under the point.
#include <vector>

#include "ce/core/clock.h"
#include "ce/core/kernel_object.h"
#include "ce/ipc/connection.h"
#include "ce/user/queue.h"
#include "ce/user/window.h"

namespace {

// Guarded by the kernel lock.
std::vector<CeKeyFilter>& keyFilters() {
  static auto* list = new std::vector<CeKeyFilter>;
  return *list;
}

}  // namespace

void vsCeWindow_addKeyFilter(CeKeyFilter filter) {
  vsCeKernel_lock();
  keyFilters().push_back(filter);
  vsCeKernel_unlock();
}

bool vsCeWindow_keyFilteredLocked(HWND foreground, UINT message, WPARAM key, LPARAM lParam) {
  for (CeKeyFilter filter : keyFilters())
    if (filter(foreground, message, key, lParam)) return true;
  return false;
}

// Input {tid, hwnd, message, wParam, lParam, to the focus}.
bool vsCeWindow_inputLocked(Frame* frame) {
  const UINT message = frame->u32At(2);
  if (message != WM_KEYDOWN && message != WM_KEYUP && message != WM_LBUTTONDOWN && message != WM_LBUTTONUP &&
      message != WM_MOUSEMOVE)
    return false;
  HWND hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(frame->u32At(1) & ~1u));
  const DWORD thread = vsCeWindow_deliveryThreadLocked(hwnd, frame->u32At(0));
  if (thread == 0) return true;  // the window went meanwhile
  const auto lParam = static_cast<LPARAM>(static_cast<int32_t>(frame->u32At(4)));
  LPARAM at = lParam;
  if (message != WM_KEYDOWN && message != WM_KEYUP) {
    // The pointer goes to the deepest visible, enabled child under it, in
    // that child's client coordinates.
    LONG x = static_cast<int16_t>(lParam & 0xFFFF);
    LONG y = static_cast<int16_t>((lParam >> 16) & 0xFFFF);
    hwnd = vsCeWindow_childAtLocked(hwnd, &x, &y);
    at = static_cast<LPARAM>(static_cast<DWORD>(static_cast<WORD>(x)) |
                             static_cast<DWORD>(static_cast<WORD>(y)) << 16);
  }
  const bool toFocus = frame->u32At(5) != 0 && (message == WM_KEYDOWN || message == WM_KEYUP);
  vsCeQueue_inputLocked(thread, MSG{hwnd, message, frame->u32At(3), at, GetTickCount(), {0, 0}}, toFocus);
  return true;
}
