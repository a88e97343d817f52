// Activation and focus on the programs' side (see window.h).
//
// The device server decides every activation change and tells the threads
// concerned through exchanges (Activate frames), one at a time. The I/O
// thread queues an exchange on its window's thread as an internal sent
// message; that thread runs it among its sent messages (so before posted
// ones and input), delivers WM_ACTIVATE and the focus messages, and answers
// ActivateDone, after which the server goes on with the next exchange.
//
// Focus is per thread: a map thread -> focus window under the kernel lock.
// A thread loses its focus when its window is deactivated; the activated
// window gets the focus after its WM_ACTIVATE unless its handler gave it
// already.
#include <unordered_map>

#include "ce/core/kernel_object.h"
#include "ce/core/thread.h"
#include "ce/ipc/connection.h"
#include "ce/user/queue.h"
#include "ce/user/window.h"

namespace {

// Guarded by the kernel lock.
std::unordered_map<DWORD, HWND>& focus() {
  static auto* map = new std::unordered_map<DWORD, HWND>;
  return *map;
}

HWND handleOf(uint32_t value) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(value & ~1u)); }

// Calls the procedure of a window of the calling thread; 0 for any other.
LRESULT callOwn(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  vsCeKernel_lock();
  const WNDPROC proc =
      vsCeWindow_threadLocked(hwnd) == GetCurrentThreadId() ? vsCeWindow_procLocked(hwnd) : nullptr;
  vsCeKernel_unlock();
  return proc != nullptr ? proc(hwnd, message, wParam, lParam) : 0;
}

HWND focusOfSelf() {
  vsCeKernel_lock();
  auto it = focus().find(GetCurrentThreadId());
  const HWND hwnd = it == focus().end() ? nullptr : it->second;
  vsCeKernel_unlock();
  return hwnd;
}

void setFocusOfSelf(HWND hwnd) {
  vsCeKernel_lock();
  if (hwnd == nullptr)
    focus().erase(GetCurrentThreadId());
  else
    focus()[GetCurrentThreadId()] = hwnd;
  vsCeKernel_unlock();
}

// Takes the calling thread's focus from whichever window has it.
void dropFocus(WPARAM next) {
  const HWND had = focusOfSelf();
  if (had == nullptr) return;
  setFocusOfSelf(nullptr);
  callOwn(had, WM_KILLFOCUS, next, 0);
}

// Gives the calling thread's focus to `hwnd` unless it has it or is no
// window of the thread (any more: an exchange queued before its window was
// destroyed runs after it).
void giveFocus(HWND hwnd, WPARAM previous) {
  if (focusOfSelf() == hwnd) return;
  vsCeKernel_lock();
  const bool mine = vsCeWindow_threadLocked(hwnd) == GetCurrentThreadId();
  vsCeKernel_unlock();
  if (!mine) return;
  dropFocus(reinterpret_cast<WPARAM>(hwnd));
  setFocusOfSelf(hwnd);
  callOwn(hwnd, WM_SETFOCUS, previous, 0);
}

// One exchange on the calling thread. Both windows in it: one exchange
// with the four messages in order; across threads the focus messages carry
// no window.
void runExchange(HWND leaving, HWND entering, WPARAM state, HWND other) {
  if (leaving != nullptr && entering != nullptr) {
    callOwn(leaving, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(entering));
    callOwn(entering, WM_ACTIVATE, state, reinterpret_cast<LPARAM>(leaving));
    if (focusOfSelf() != entering) dropFocus(reinterpret_cast<WPARAM>(entering));
    giveFocus(entering, reinterpret_cast<WPARAM>(leaving));
  } else if (leaving != nullptr) {
    callOwn(leaving, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(other));
    dropFocus(0);
  } else {
    callOwn(entering, WM_ACTIVATE, state, reinterpret_cast<LPARAM>(other));
    giveFocus(entering, 0);
  }
}

void answerExchangeLocked(uint32_t id) {
  Frame done{FrameKind::ActivateDone, 0, {}};
  vsCeIpc_notify(done.u32(id));
}

}  // namespace

// Activate {exchange id, tid, leaving, entering, state, other}.
bool vsCeWindow_activateLocked(Frame* frame) {
  const uint32_t id = frame->u32At(0);
  const HWND leaving = handleOf(frame->u32At(2));
  const HWND entering = handleOf(frame->u32At(3));
  const uint32_t state = frame->u32At(4);
  if ((leaving == nullptr && entering == nullptr) || state > WA_CLICKACTIVE) return false;
  const DWORD thread =
      vsCeWindow_deliveryThreadLocked(entering != nullptr ? entering : leaving, frame->u32At(1));
  SentMessage sent{leaving,
                   state,
                   reinterpret_cast<WPARAM>(entering),
                   static_cast<LPARAM>(frame->u32At(5) & ~1u),
                   {},
                   id,
                   nullptr,
                   SentMessage::Activation};
  if (thread == 0 || !vsCeQueue_sendLocked(thread, std::move(sent)))
    answerExchangeLocked(id);  // the window or its thread went: nothing to tell
  return true;
}

// ShowRequest {send id, hwnd, tid, command}.
bool vsCeWindow_showRequestLocked(Frame* frame) {
  const uint32_t sendId = frame->u32At(0);
  const HWND hwnd = handleOf(frame->u32At(1));
  const DWORD thread = vsCeWindow_deliveryThreadLocked(hwnd, frame->u32At(2));
  SentMessage sent{hwnd, frame->u32At(3), 0, 0, {}, sendId, nullptr, SentMessage::Show};
  if (thread == 0 || !vsCeQueue_sendLocked(thread, std::move(sent))) vsCeWindow_answerRemoteLocked(sendId, 0);
  return true;
}

void vsCeWindow_runInternal(const SentMessage& sent) {
  if (sent.internal == SentMessage::Activation) {
    runExchange(sent.hwnd, reinterpret_cast<HWND>(sent.wParam), sent.message,
                handleOf(static_cast<uint32_t>(sent.lParam)));
    vsCeKernel_lock();
    answerExchangeLocked(sent.remoteId);
    vsCeKernel_unlock();
    return;
  }
  const BOOL wasVisible = ShowWindow(sent.hwnd, static_cast<int>(sent.message));
  vsCeKernel_lock();
  vsCeWindow_answerRemoteLocked(sent.remoteId, wasVisible);
  vsCeKernel_unlock();
}

void vsCeWindow_answerInternalLocked(const SentMessage& sent, LRESULT result) {
  if (sent.internal == SentMessage::Activation)
    answerExchangeLocked(sent.remoteId);
  else
    vsCeWindow_answerRemoteLocked(sent.remoteId, result);
}

void vsCeActivation_windowGoneLocked(DWORD thread, HWND hwnd) {
  auto it = focus().find(thread);
  if (it != focus().end() && (hwnd == nullptr || it->second == hwnd)) focus().erase(it);
}

HWND vsCeActivation_focusLocked(DWORD thread) {
  auto it = focus().find(thread);
  return it == focus().end() ? nullptr : it->second;
}

HWND SetFocus(HWND hwnd) {
  const HWND previous = focusOfSelf();
  if (hwnd == nullptr) {
    dropFocus(0);
    return previous;
  }
  hwnd = vsCeWindow_canonical(hwnd);
  vsCeKernel_lock();
  const bool mine = vsCeWindow_threadLocked(hwnd) == GetCurrentThreadId();
  vsCeKernel_unlock();
  if (!mine) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  giveFocus(hwnd, reinterpret_cast<WPARAM>(previous));
  return previous;
}

HWND GetFocus() { return focusOfSelf(); }
