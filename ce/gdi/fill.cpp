// FillRect (see fill.h).
#include "ce/gdi/fill.h"

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  const CeDc* dc = vsCeGdi_dc(hdc);
  if (dc == nullptr)
    return FALSE;
  const CeBrush* record = vsCeGdi_brush(brush);
  if (record == nullptr)
    return FALSE;
  if (rect == nullptr || dc->hwnd == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  RECT r{rect->left > dc->clip.left ? rect->left : dc->clip.left, rect->top > dc->clip.top ? rect->top : dc->clip.top,
         rect->right < dc->clip.right ? rect->right : dc->clip.right,
         rect->bottom < dc->clip.bottom ? rect->bottom : dc->clip.bottom};
  if (record->hollow || r.right <= r.left || r.bottom <= r.top)
    return TRUE;
  vsCePaint_fill(dc->hwnd, r, vsCePaint_rgb565(record->color));
  return TRUE;
}
