// Device contexts (see dc.h).
#include "ce/gdi/dc.h"

#include "ce/base/handle_table.h"

namespace {

uint32_t valueOf(HDC hdc) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hdc)); }

HDC makeDc(HWND hwnd, const RECT& clip) {
  auto* dc = new CeDc{hwnd, clip, GetStockObject(WHITE_BRUSH)};
  const uint32_t handle = vsCeHandle_create(CeHandleKind::DeviceContext, dc);
  if (handle == 0)
    delete dc;
  return reinterpret_cast<HDC>(static_cast<uintptr_t>(handle));
}

}  // namespace

CeDc* vsCeGdi_dc(HDC hdc) { return static_cast<CeDc*>(vsCeHandle_get(valueOf(hdc), CeHandleKind::DeviceContext)); }

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
  RECT update;
  bool erase;
  if (paint == nullptr || !vsCePaint_begin(vsCeWindow_canonical(hwnd), &update, &erase)) {
    SetLastError(paint == nullptr ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  hwnd = vsCeWindow_canonical(hwnd);
  const HDC hdc = makeDc(hwnd, update);
  *paint = PAINTSTRUCT{hdc, FALSE, update, FALSE, FALSE, {}};
  if (erase)
    paint->fErase = SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) == 0 ? TRUE : FALSE;
  return hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
  if (paint == nullptr)
    return FALSE;
  delete static_cast<CeDc*>(vsCeHandle_close(valueOf(paint->hdc), CeHandleKind::DeviceContext));
  return vsCePaint_flush(vsCeWindow_canonical(hwnd)) ? TRUE : FALSE;
}

HDC GetDC(HWND hwnd) {
  if (hwnd == nullptr)
    return makeDc(nullptr, RECT{0, 0, 0, 0});
  hwnd = vsCeWindow_canonical(hwnd);
  int width, height;
  if (!vsCePaint_size(hwnd, &width, &height)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return makeDc(hwnd, RECT{0, 0, width, height});
}

int ReleaseDC(HWND, HDC hdc) {
  auto* dc = static_cast<CeDc*>(vsCeHandle_close(valueOf(hdc), CeHandleKind::DeviceContext));
  if (dc == nullptr)
    return 0;
  const HWND window = dc->hwnd;
  delete dc;
  return window == nullptr || vsCePaint_flush(window) ? 1 : 0;
}

int ExtEscape(HDC, int, int, const char*, int, char*) { return 0; }
