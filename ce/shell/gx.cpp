// The game display (see gx.h): one buffer and its window, under a mutex.
#include "ce/shell/gx.h"

#include <mutex>

#include "ce/reg/regapi.h"
#include "ce/substrate/low_memory.h"
#include "ce/user/paint.h"
#include "ce/user/screen.h"

namespace {

// Two bytes per RGB565 pixel for the whole screen; the buffer is indexed in screen coordinates.
constexpr size_t kBufferBytes = static_cast<size_t>(kScreenWidth) * kScreenHeight * 2;

std::mutex gLock;
uint16_t* gBuffer = nullptr;
// gBuffer is non-null exactly while the display is open, and gWindow is set only then.
HWND gWindow = nullptr;

// HKLM\Device\Display "GX": 0 refuses the display; missing or bad: 1.
bool displayAllowed() {
  HKEY key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Device\\Display", 0, KEY_READ, &key) != ERROR_SUCCESS)
    return true;
  DWORD value = 1, type = 0, size = sizeof value;
  const LONG status = RegQueryValueExW(key, u"GX", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  // Only a REG_DWORD of 0 refuses; a missing key, a failed query or another type allows the
  // display.
  return status != ERROR_SUCCESS || type != REG_DWORD || value != 0;
}

}  // namespace

int GXOpenDisplay(HWND hwnd, DWORD) {
  hwnd = vsCeWindow_canonical(hwnd);
  if (!vsCeWindow_isOwnTopLevel(hwnd) || !displayAllowed())
    return 0;
  std::lock_guard<std::mutex> hold(gLock);
  // A second open while one is open fails and keeps the first window.
  if (gBuffer != nullptr)
    return 0;
  gBuffer = static_cast<uint16_t*>(vsLow_map(kBufferBytes));
  // A failed mapping leaves the display closed.
  if (gBuffer == nullptr)
    return 0;
  gWindow = hwnd;
  return 1;
}

int GXCloseDisplay() {
  std::lock_guard<std::mutex> hold(gLock);
  if (gBuffer == nullptr)
    return 0;
  vsLow_unmap(gBuffer, kBufferBytes);
  gBuffer = nullptr;
  gWindow = nullptr;
  return 1;
}

void* GXBeginDraw() {
  std::lock_guard<std::mutex> hold(gLock);
  // The caller draws into the buffer after the lock is released.
  return gBuffer;
}

int GXEndDraw() {
  std::lock_guard<std::mutex> hold(gLock);
  RECT window;
  if (gBuffer == nullptr || !GetWindowRect(gWindow, &window))
    return 0;
  // The part of the window on the screen, in window coordinates.
  const LONG left = window.left < 0 ? 0 : window.left;
  const LONG top = window.top < 0 ? 0 : window.top;
  // The window rectangle is clipped to the screen. Example: left -10 becomes 0, so inWindow.left
  // is 10.
  const LONG right = window.right > kScreenWidth ? kScreenWidth : window.right;
  const LONG bottom = window.bottom > kScreenHeight ? kScreenHeight : window.bottom;
  // A window wholly off screen succeeds with nothing sent.
  if (right <= left || bottom <= top)
    return 1;
  const RECT inWindow{left - window.left, top - window.top, right - window.left, bottom - window.top};
  // The source starts at the clipped point on the screen, one row being kScreenWidth pixels.
  const uint16_t* source = gBuffer + static_cast<size_t>(top) * kScreenWidth + left;
  return vsCePaint_sendPixels(gWindow, inWindow, source, kScreenWidth) ? 1 : 0;
}

GXDisplayProperties GXGetDisplayProperties() {
  // Pitches are in bytes: 2 per pixel, kScreenWidth * 2 per row.
  return GXDisplayProperties{kScreenWidth, kScreenHeight, 2, kScreenWidth * 2, 16, kfDirect | kfDirect565};
}
