// GDI objects (see objects.h).
#include "ce/gdi/objects.h"

#include <mutex>

#include "ce/base/handle_table.h"
#include "ce/gdi/dc.h"

namespace {

constexpr COLORREF kStockColors[] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128), RGB(64, 64, 64),
                                     RGB(0, 0, 0), 0};
constexpr int kStockBrushes = sizeof kStockColors / sizeof kStockColors[0];

uint32_t valueOf(HGDIOBJ object) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object)); }
HGDIOBJ objectOf(uint32_t handle) { return reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(handle)); }

}  // namespace

HGDIOBJ GetStockObject(int index) {
  static uint32_t handles[kStockBrushes];
  static std::once_flag made;
  std::call_once(made, [] {
    for (int i = 0; i < kStockBrushes; ++i)
      handles[i] = vsCeHandle_create(CeHandleKind::Brush, new CeBrush{kStockColors[i], i == NULL_BRUSH, true});
  });
  return index >= 0 && index < kStockBrushes ? objectOf(handles[index]) : nullptr;
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto* brush = new CeBrush{color & 0x00FFFFFF, false, false};
  const uint32_t handle = vsCeHandle_create(CeHandleKind::Brush, brush);
  if (handle == 0)
    delete brush;
  return reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(handle));
}

const CeBrush* vsCeGdi_brush(HGDIOBJ brush) {
  return static_cast<const CeBrush*>(vsCeHandle_get(valueOf(brush), CeHandleKind::Brush));
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  CeDc* dc = vsCeGdi_dc(hdc);
  if (dc == nullptr || vsCeGdi_brush(object) == nullptr)
    return nullptr;
  const HGDIOBJ previous = dc->brush;
  dc->brush = object;
  return previous;
}

BOOL DeleteObject(HGDIOBJ object) {
  const CeBrush* brush = vsCeGdi_brush(object);
  if (brush == nullptr)
    return FALSE;
  if (!brush->stock)
    delete static_cast<CeBrush*>(vsCeHandle_close(valueOf(object), CeHandleKind::Brush));
  return TRUE;
}
