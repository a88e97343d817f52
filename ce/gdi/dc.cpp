// Device contexts (see dc.h).
#include "ce/gdi/dc.h"

#include "ce/base/handle_table.h"
#include "ce/gdi/bitmap.h"
#include "ce/gdi/font.h"
#include "ce/user/screen.h"

namespace {

uint32_t valueOf(HDC hdc) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hdc)); }

// A new DC starts with black text on an opaque white background, aligned left and top. The default
// brush and font are then selected, and memory DCs also get the stock 1 x 1 bitmap, so they have a
// bitmap from the start. If the table refuses the record, it is deleted and null is returned.
HDC makeDc(HWND hwnd, bool memory, const RECT& clip) {
  auto* dc =
      new CeDc{hwnd,   memory,          clip, nullptr, nullptr, nullptr, RGB(0, 0, 0), RGB(255, 255, 255),
               OPAQUE, TA_LEFT | TA_TOP};
  const uint32_t handle = vsCeHandle_create(CeHandleKind::DeviceContext, dc);
  if (handle == 0) {
    delete dc;
    return nullptr;
  }
  const HDC hdc = reinterpret_cast<HDC>(static_cast<uintptr_t>(handle));
  SelectObject(hdc, GetStockObject(WHITE_BRUSH));
  SelectObject(hdc, GetStockObject(SYSTEM_FONT));
  if (memory) SelectObject(hdc, vsCeGdi_stockBitmap());
  return hdc;
}

// The handle is closed and the record passed to vsCeGdi_deselectAll under one hold of the GDI
// lock. The caller then owns the record and deletes it; a stale handle yields null, and deleting
// null does nothing.
CeDc* takeDc(HDC hdc) {
  std::lock_guard<std::recursive_mutex> guard(vsCeGdi_lock());
  auto* dc = static_cast<CeDc*>(vsCeHandle_close(valueOf(hdc), CeHandleKind::DeviceContext));
  if (dc != nullptr) vsCeGdi_deselectAll(dc);
  return dc;
}

// Widens by repeating the top bits: 5-bit 31 gives 248 | 7 = 255, 5-bit 16 gives 128 | 4 = 132,
// and 6-bit 63 gives 252 | 3 = 255.
uint8_t widen5(uint32_t v) { return static_cast<uint8_t>(v << 3 | v >> 2); }
uint8_t widen6(uint32_t v) { return static_cast<uint8_t>(v << 2 | v >> 4); }

// With no overlap the result is empty or inverted (right <= left).
RECT intersect(const RECT& a, const RECT& b) {
  return RECT{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
              a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
}

}  // namespace

CeDc* vsCeGdi_dc(HDC hdc) {
  return static_cast<CeDc*>(vsCeHandle_get(valueOf(hdc), CeHandleKind::DeviceContext));
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
  RECT update;
  bool erase;
  // A null `paint` fails with ERROR_INVALID_PARAMETER; a window vsCePaint_begin refuses fails with
  // ERROR_INVALID_WINDOW_HANDLE.
  if (paint == nullptr || !vsCePaint_begin(vsCeWindow_canonical(hwnd), &update, &erase)) {
    SetLastError(paint == nullptr ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  hwnd = vsCeWindow_canonical(hwnd);
  // The DC's clip is the update rectangle, so drawing outside it leaves the window unchanged.
  const HDC hdc = makeDc(hwnd, false, update);
  *paint = PAINTSTRUCT{hdc, FALSE, update, FALSE, FALSE, {}};
  // fErase becomes TRUE when the window procedure returns 0 to WM_ERASEBKGND.
  if (erase)
    paint->fErase = SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) == 0 ? TRUE : FALSE;
  return hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
  if (paint == nullptr) return FALSE;
  delete takeDc(paint->hdc);
  return vsCePaint_flush(vsCeWindow_canonical(hwnd)) ? TRUE : FALSE;
}

HDC GetDC(HWND hwnd) {
  // A null window gives a DC with no window and an empty clip; vsCeGdi_draw refuses such a DC with
  // ERROR_INVALID_PARAMETER.
  if (hwnd == nullptr) return makeDc(nullptr, false, RECT{0, 0, 0, 0});
  hwnd = vsCeWindow_canonical(hwnd);
  int width, height;
  if (!vsCePaint_size(hwnd, &width, &height)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return makeDc(hwnd, false, RECT{0, 0, width, height});
}

// The check and takeDc take the lock separately; a DC closed between the two returns 0. Memory DCs
// are refused here and must go through DeleteDC.
int ReleaseDC(HWND, HDC hdc) {
  {
    std::lock_guard<std::recursive_mutex> guard(vsCeGdi_lock());
    const CeDc* dc = vsCeGdi_dc(hdc);
    if (dc == nullptr || dc->memory) {
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
    }
  }
  CeDc* dc = takeDc(hdc);
  if (dc == nullptr) return 0;
  const HWND window = dc->hwnd;
  delete dc;
  // Returns 1 for a DC with no window, otherwise whether the window's flush succeeded.
  return window == nullptr || vsCePaint_flush(window) ? 1 : 0;
}

// Every escape returns 0.
int ExtEscape(HDC, int, int, const char*, int, char*) { return 0; }

// The given DC is only checked. The new DC is always a memory DC, and its empty clip is not used,
// since drawing goes to the selected bitmap's bounds.
HDC CreateCompatibleDC(HDC hdc) {
  if (hdc != nullptr && vsCeGdi_dc(hdc) == nullptr) return nullptr;
  return makeDc(nullptr, true, RECT{0, 0, 0, 0});
}

BOOL DeleteDC(HDC hdc) {
  {
    std::lock_guard<std::recursive_mutex> guard(vsCeGdi_lock());
    const CeDc* dc = vsCeGdi_dc(hdc);
    if (dc == nullptr) return FALSE;
    // Window DCs are refused here and must go through ReleaseDC.
    if (!dc->memory) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
  }
  delete takeDc(hdc);
  return TRUE;
}

// Fixed answers; an unknown index, like a stale DC, gives 0.
int GetDeviceCaps(HDC hdc, int index) {
  if (vsCeGdi_dc(hdc) == nullptr) return 0;
  switch (index) {
    case HORZRES:
      return kScreenWidth;
    case VERTRES:
      return kScreenHeight;
    case BITSPIXEL:
      return 16;
    case PLANES:
      return 1;
    case LOGPIXELSX:
    case LOGPIXELSY:
      return 96;
    default:
      return 0;
  }
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
  std::lock_guard<std::recursive_mutex> guard(vsCeGdi_lock());
  CeDc* dc = vsCeGdi_dc(hdc);
  if (dc == nullptr) return CLR_INVALID;
  const COLORREF previous = dc->bkColor;
  // Only the low 24 bits are kept, so the top byte of `color` is dropped.
  dc->bkColor = color & 0x00FFFFFF;
  return previous;
}

int SetBkMode(HDC hdc, int mode) {
  std::lock_guard<std::recursive_mutex> guard(vsCeGdi_lock());
  CeDc* dc = vsCeGdi_dc(hdc);
  if (dc == nullptr) return 0;
  // Any other mode is refused and the DC keeps its old mode.
  if (mode != TRANSPARENT && mode != OPAQUE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const int previous = dc->bkMode;
  dc->bkMode = mode;
  return previous;
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
  std::lock_guard<std::recursive_mutex> guard(vsCeGdi_lock());
  CeDc* dc = vsCeGdi_dc(hdc);
  if (dc == nullptr) return CLR_INVALID;
  const COLORREF previous = dc->textColor;
  dc->textColor = color & 0x00FFFFFF;
  return previous;
}

UINT SetTextAlign(HDC hdc, UINT align) {
  std::lock_guard<std::recursive_mutex> guard(vsCeGdi_lock());
  CeDc* dc = vsCeGdi_dc(hdc);
  if (dc == nullptr) return GDI_ERROR;
  const UINT previous = dc->textAlign;
  // Stored as given, with no check of the flags.
  dc->textAlign = align;
  return previous;
}

COLORREF CeCanvas::get(LONG x, LONG y) const {
  x += originX;
  y += originY;
  // Coordinates are relative to the canvas origin, and bottom-up canvases flip the row. Neither
  // get nor put checks bounds, so callers first compare against width and height, as StretchBlt
  // does.
  const uint8_t* row = bits + static_cast<size_t>(bottomUp ? height - 1 - y : y) * stride;
  switch (format) {
    case CeBitmapFormat::Indexed8: {
      const uint8_t index = row[x];
      // Indices past the palette read as black.
      if (index >= paletteSize) return 0;
      const RGBQUAD& q = palette[index];
      return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    case CeBitmapFormat::Rgb555: {
      const uint32_t p = reinterpret_cast<const uint16_t*>(row)[x];
      return RGB(widen5(p >> 10 & 0x1F), widen5(p >> 5 & 0x1F), widen5(p & 0x1F));
    }
    case CeBitmapFormat::Rgb565: {
      const uint32_t p = reinterpret_cast<const uint16_t*>(row)[x];
      return RGB(widen5(p >> 11), widen6(p >> 5 & 0x3F), widen5(p & 0x1F));
    }
    case CeBitmapFormat::Rgb888x: {
      const uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];
      return RGB(static_cast<BYTE>(p >> 16), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p));
    }
  }
  return 0;
}

uint32_t CeCanvas::encode(COLORREF c) const {
  // COLORREF keeps red in its low byte. Example: RGB(200, 100, 50) encodes in RGB565 as 25 << 11 |
  // 25 << 5 | 6.
  const uint32_t r = c & 0xFF, g = c >> 8 & 0xFF, b = c >> 16 & 0xFF;
  switch (format) {
    case CeBitmapFormat::Indexed8: {
      uint32_t best = 0, bestDistance = UINT32_MAX;
      for (uint32_t i = 0; i < paletteSize; ++i) {
        const int dr = static_cast<int>(palette[i].rgbRed) - static_cast<int>(r);
        const int dg = static_cast<int>(palette[i].rgbGreen) - static_cast<int>(g);
        const int db = static_cast<int>(palette[i].rgbBlue) - static_cast<int>(b);
        const auto distance = static_cast<uint32_t>(dr * dr + dg * dg + db * db);
        // The strict comparison keeps the lowest index on ties; an empty palette gives 0.
        if (distance < bestDistance) {
          best = i;
          bestDistance = distance;
        }
      }
      return best;
    }
    case CeBitmapFormat::Rgb555:
      return (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
    case CeBitmapFormat::Rgb565:
      return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
    case CeBitmapFormat::Rgb888x:
      return r << 16 | g << 8 | b;
  }
  return 0;
}

void CeCanvas::put(LONG x, LONG y, uint32_t encoded) {
  x += originX;
  y += originY;
  uint8_t* row = bits + static_cast<size_t>(bottomUp ? height - 1 - y : y) * stride;
  switch (format) {
    case CeBitmapFormat::Indexed8:
      row[x] = static_cast<uint8_t>(encoded);
      break;
    case CeBitmapFormat::Rgb555:
    case CeBitmapFormat::Rgb565:
      reinterpret_cast<uint16_t*>(row)[x] = static_cast<uint16_t>(encoded);
      break;
    case CeBitmapFormat::Rgb888x:
      reinterpret_cast<uint32_t*>(row)[x] = encoded;
      break;
  }
}

// Encodes on every call, whereas StretchBlt caches encodings across runs of one colour.
void CeCanvas::set(LONG x, LONG y, COLORREF color) { put(x, y, encode(color)); }

bool vsCeGdi_draw(HDC hdc, const RECT& touched,
                  const std::function<void(CeCanvas&, const RECT& clip)>& draw) {
  // The recursive GDI lock is held while `draw` runs, so the callback may call other functions
  // that take it.
  std::lock_guard<std::recursive_mutex> guard(vsCeGdi_lock());
  const CeDc* dc = vsCeGdi_dc(hdc);
  if (dc == nullptr) return false;
  // A memory DC draws straight into its selected bitmap, with the whole bitmap as clip; `touched`
  // is not used.
  if (dc->memory) {
    CeBitmap* b = vsCeGdi_bitmap(dc->bitmap);
    if (b == nullptr) return false;
    CeCanvas canvas{b->bits,   b->width,  b->height,         b->bottomUp,
                    b->format, b->stride, b->palette.data(), static_cast<uint32_t>(b->palette.size())};
    draw(canvas, RECT{0, 0, b->width, b->height});
    return true;
  }
  // A DC with neither a bitmap nor a window, as GetDC(nullptr) makes, cannot be drawn on.
  if (dc->hwnd == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  const RECT clip = dc->clip;
  return vsCePaint_access(dc->hwnd, intersect(touched, clip), [&](const CePaintTarget& t) {
    // The canvas is the window's visible part, seen from its client origin.
    CeCanvas canvas{reinterpret_cast<uint8_t*>(t.surface),
                    t.visible.right,
                    t.visible.bottom,
                    false,
                    CeBitmapFormat::Rgb565,
                    static_cast<uint32_t>(t.width) * 2,
                    nullptr,
                    0,
                    t.originX,
                    t.originY};
    // The clip passed to `draw` is the DC's clip trimmed to the window's visible part.
    draw(canvas, intersect(clip, t.visible));
  });
}
