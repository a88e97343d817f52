// SHFullScreen (see fullscreen.h).
#include "ce/shell/fullscreen.h"

#include <vector>

#include "ce/ipc/connection.h"

BOOL SHFullScreen(HWND hwnd, DWORD state) {
  std::vector<Frame> frames;
  Frame f{FrameKind::FullScreen, 0, {}};
  vsCeIpc_call(f.u32(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(vsCeWindow_canonical(hwnd)))).u32(state),
               &frames);
  if (const uint32_t status = frames.back().u32At(0); status != 0) {
    SetLastError(status);
    return FALSE;
  }
  return TRUE;
}
