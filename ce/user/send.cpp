// Posting and sending to windows (see window.h): in-process straight onto
// the owning thread's queue, across processes through the device server,
// whose Deliver frames the I/O thread puts on the owning thread's queue.
#include <cstring>
#include <utility>

#include "ce/core/clock.h"
#include "ce/core/kernel_object.h"
#include "ce/core/thread.h"
#include "ce/ipc/connection.h"
#include "ce/user/queue.h"
#include "ce/user/window.h"

namespace {

// Clears bit 0 and keeps the low 32 bits, so `hwnd` and `hwnd | 1` reach the server as the same
// value; for example, 0x10005 and 0x10004 both become 0x10004.
uint32_t sendValue(HWND hwnd) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hwnd)) & ~1u; }

// Ids whose parameters are integers (or WM_COPYDATA's copied bytes), the
// only ones that cross processes.
bool crossesProcesses(UINT message) {
  // Ids at or above WM_USER, plus the four listed, are the only ones whose parameters the server
  // carries. Any other id, such as WM_SETTEXT with its pointer lParam, is refused before a frame
  // is built.
  return message >= WM_USER || message == WM_NULL || message == WM_CLOSE || message == WM_DESTROY ||
         message == WM_COPYDATA;
}

// The checks of a message to another process's window; false with the error
// set when it cannot go.
bool mayCross(UINT message, bool send) {
  // The id is checked first, so a post of an id that cannot cross fails with
  // ERROR_INVALID_PARAMETER, not with the sync-only error.
  if (!crossesProcesses(message)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // WM_COPYDATA's bytes travel only with SendMessageW, so PostMessageW of it fails here.
  if (message == WM_COPYDATA && !send) {
    SetLastError(ERROR_MESSAGE_SYNC_ONLY);
    return false;
  }
  return true;
}

// Guarded by the kernel lock.
CeRemoteFilter& remoteFilter() {
  // A function-local static so the filter exists before any handler reads it; null means no
  // message is refused.
  static CeRemoteFilter filter = nullptr;
  return filter;
}

}  // namespace

void vsCeWindow_setRemoteFilter(CeRemoteFilter filter) {
  // The lock keeps a Deliver being handled from reading the filter while it changes.
  vsCeKernel_lock();
  remoteFilter() = filter;
  vsCeKernel_unlock();
}

// A frame the server forwards: Deliver {send id (0 posted), hwnd, tid,
// message, wParam, lParam, cbData, data}.
bool vsCeWindow_deliverLocked(Frame* frame) {
  // Fields follow the layout above. The hwnd is made canonical so a handle sent with bit 0 set
  // still matches this process's window table.
  const uint32_t sendId = frame->u32At(0);
  const HWND hwnd = vsCeWindow_canonical(reinterpret_cast<HWND>(static_cast<uintptr_t>(frame->u32At(1))));
  const UINT message = frame->u32At(3);
  // A reference, so a sent WM_COPYDATA can move its bytes into the SentMessage without a second
  // copy.
  std::vector<uint8_t>& data = frame->fields[7].bytes;
  // The receiver checks what crosses as the server does.
  if (!crossesProcesses(message) || frame->u32At(6) != data.size() ||
      (message != WM_COPYDATA && !data.empty()) || (message == WM_COPYDATA && sendId == 0))
    return false;
  const auto wParam = static_cast<WPARAM>(frame->i64At(4));
  const auto lParam = static_cast<LPARAM>(frame->i64At(5));
  // The owning thread, or the server-named thread while it is still registering the window; 0 when
  // neither applies.
  DWORD thread = vsCeWindow_deliveryThreadLocked(hwnd, frame->u32At(2));
  if (remoteFilter() != nullptr && remoteFilter()(hwnd, message))
    thread = 0;  // refused: dropped, or answered 0
  // Send id 0 marks a post. It is stamped with the current tick, dropped when no thread takes it,
  // and counts as handled either way.
  if (sendId == 0) {
    if (thread != 0) vsCeQueue_postLocked(thread, MSG{hwnd, message, wParam, lParam, GetTickCount(), {0, 0}});
    return true;
  }
  // When no thread can take the send, it is answered at once with 0, so the remote sender stops
  // waiting. Otherwise the receiving thread answers later under sendId.
  if (thread == 0 || !vsCeQueue_sendLocked(thread, SentMessage{hwnd, message, wParam, lParam, std::move(data),
                                                               sendId, nullptr}))
    vsCeWindow_answerRemoteLocked(sendId, 0);
  // Any frame that passed the checks is reported handled; false comes only from the checks.
  return true;
}

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // A null window posts to the calling thread's own queue.
  if (hwnd == nullptr) return PostThreadMessageW(GetCurrentThreadId(), message, wParam, lParam);
  hwnd = vsCeWindow_canonical(hwnd);
  vsCeKernel_lock();
  // A nonzero thread means a window of this process: it is posted straight to that queue under the
  // lock, and no id check applies.
  const DWORD thread = vsCeWindow_threadLocked(hwnd);
  if (thread != 0) {
    vsCeQueue_postLocked(thread, MSG{hwnd, message, wParam, lParam, GetTickCount(), {0, 0}});
    vsCeKernel_unlock();
    return TRUE;
  }
  vsCeKernel_unlock();
  // The server path runs after the lock is released, because the IPC call blocks until the reply.
  if (!mayCross(message, false)) return FALSE;
  Frame post{FrameKind::PostMessage, 0, {}};
  post.u32(sendValue(hwnd)).u32(message).i64(static_cast<int64_t>(wParam)).i64(lParam);
  std::vector<Frame> frames;
  vsCeIpc_call(std::move(post), &frames);
  // The last frame's field 0 is the server's status; a nonzero status becomes the last error.
  if (const uint32_t status = frames.back().u32At(0); status != 0) {
    SetLastError(status);
    return FALSE;
  }
  return TRUE;
}

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  hwnd = vsCeWindow_canonical(hwnd);
  const DWORD self = GetCurrentThreadId();
  vsCeKernel_lock();
  const DWORD thread = vsCeWindow_threadLocked(hwnd);
  // A window of the calling thread: its procedure is called directly, after unlocking, so it may
  // call back into these functions.
  if (thread == self) {
    const WNDPROC proc = vsCeWindow_procLocked(hwnd);
    vsCeKernel_unlock();
    return proc(hwnd, message, wParam, lParam);
  }
  // A window of another thread in this process. While waiting, the sender handles messages sent to
  // its own queue, so two threads sending to each other both make progress.
  if (thread != 0) {
    LocalSend local;
    vsCeQueue_attachLocked();
    if (vsCeQueue_sendLocked(thread, SentMessage{hwnd, message, wParam, lParam, {}, 0, &local})) {
      while (!local.done)
        if (!vsCeQueue_handleSentLocked()) vsCeKernel_block(nullptr);
    } else {
      // The queue refused the message, for example because its thread ended; this is reported as
      // an invalid window.
      local.failed = true;
    }
    vsCeKernel_unlock();
    if (local.failed) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    return local.result;
  }
  vsCeKernel_unlock();
  if (!mayCross(message, true)) return 0;
  Frame send{FrameKind::SendMessage, 0, {}};
  send.u32(sendValue(hwnd)).u32(message).i64(static_cast<int64_t>(wParam));
  // WM_COPYDATA crosses as dwData, a count and copied bytes. lpData may be null only when cbData
  // is 0, and cbData may be at most kMaxCopyDataBytes.
  if (message == WM_COPYDATA) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (data == nullptr || data->cbData > kMaxCopyDataBytes ||
        (data->cbData != 0 && data->lpData == nullptr)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    const auto* bytes = static_cast<const uint8_t*>(data->lpData);
    send.i64(static_cast<int64_t>(data->dwData)).u32(data->cbData);
    send.bin(std::vector<uint8_t>(bytes, bytes + data->cbData));
  } else {
    // Other ids send lParam as an integer with count 0 and no bytes, which matches the receiver's
    // check in vsCeWindow_deliverLocked.
    send.i64(lParam).u32(0).bin({});
  }
  const uint32_t id = vsCeIpc_request(std::move(send));
  std::vector<Frame> frames;
  vsCeKernel_lock();
  vsCeQueue_attachLocked();
  // Unlike the foreign ShowWindow path, this wait has no deadline; sent messages are handled
  // between checks for the reply.
  while (!vsCeIpc_takeReplyLocked(id, &frames))
    if (!vsCeQueue_handleSentLocked()) vsCeKernel_block(nullptr);
  vsCeKernel_unlock();
  if (const uint32_t status = frames.back().u32At(0); status != 0) {
    SetLastError(status);
    return 0;
  }
  return static_cast<LRESULT>(frames.back().i64At(1));
}

BOOL TranslateMessage(const MSG* msg) {
  // Only WM_KEYDOWN produces a character. Space and digits pass unchanged, and letters are
  // lowered: 'A' (0x41) becomes 'a' (0x61). Any other key, such as 0x25, returns FALSE and posts
  // nothing.
  if (msg == nullptr || msg->message != WM_KEYDOWN) return FALSE;
  const WPARAM key = msg->wParam;
  WPARAM character;
  if (key == 0x20 || (key >= '0' && key <= '9'))
    character = key;
  else if (key >= 'A' && key <= 'Z')
    character = key - 'A' + 'a';
  else
    return FALSE;
  return PostMessageW(msg->hwnd, WM_CHAR, character, msg->lParam);
}
