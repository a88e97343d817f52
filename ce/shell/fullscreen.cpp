// SHFullScreen (see fullscreen.h).
#include "ce/shell/fullscreen.h"

#include <vector>

#include "ce/core/kernel_object.h"
#include "ce/ipc/connection.h"

BOOL SHFullScreen(HWND hwnd, DWORD state) {
  hwnd = vsCeWindow_canonical(hwnd);
  vsCeKernel_lock();
  const bool own = vsCeWindow_threadLocked(hwnd) != 0;
  vsCeKernel_unlock();
  if (!own) {  // the server takes the flags of a process's own windows only
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  std::vector<Frame> frames;
  Frame f{FrameKind::FullScreen, 0, {}};
  vsCeIpc_call(f.u32(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hwnd))).u32(state), &frames);
  if (const uint32_t status = frames.back().u32At(0); status != 0) {
    SetLastError(status);
    return FALSE;
  }
  return TRUE;
}
