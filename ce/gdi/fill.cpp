// FillRect (see fill.h).
#include "ce/gdi/fill.h"

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  // A stale DC is reported before the brush and the rectangle are checked, so its
  // ERROR_INVALID_HANDLE wins even when `rect` is null.
  if (vsCeGdi_dc(hdc) == nullptr) return FALSE;
  const CeBrush* record = vsCeGdi_brush(brush);
  if (record == nullptr) return FALSE;
  if (rect == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const RECT target = *rect;
  const COLORREF color = record->color;
  const bool hollow = record->hollow;
  return vsCeGdi_draw(hdc, target,
                      [&](CeCanvas& canvas, const RECT& clip) {
                        // Intersects the rectangle with the clip: target (-5, 0, 10, 10) within
                        // clip (0, 0, 240, 320) gives (0, 0, 10, 10); a rectangle outside the clip
                        // leaves right <= left or bottom <= top, and the loops run zero times.
                        const RECT r{target.left > clip.left ? target.left : clip.left,
                                     target.top > clip.top ? target.top : clip.top,
                                     target.right < clip.right ? target.right : clip.right,
                                     target.bottom < clip.bottom ? target.bottom : clip.bottom};
                        // A hollow brush writes nothing, yet FillRect still succeeds.
                        if (hollow) return;
                        const uint32_t encoded = canvas.encode(color);
                        for (LONG y = r.top; y < r.bottom; ++y)
                          for (LONG x = r.left; x < r.right; ++x) canvas.put(x, y, encoded);
                      })
             ? TRUE
             : FALSE;
}
