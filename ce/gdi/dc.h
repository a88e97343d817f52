// Device contexts: window DCs (BeginPaint, GetDC), the screen DC of
// GetDC(NULL) and memory DCs (CreateCompatibleDC), behind typed handles
// (ce/base/handle_table, kind DeviceContext); a stale DC fails with
// ERROR_INVALID_HANDLE. A DC serves one thread at a time.
//
// A window DC draws on its top-level window's surface (ce/user/paint.h),
// clipped to the client area; BeginPaint's DC also to the update
// rectangle. EndPaint and ReleaseDC send the window's damage to the device
// server and return once it has taken it. The screen DC answers queries;
// drawing on it fails. A memory DC draws on the bitmap selected into it
// (at first a stock 1 x 1 one), clipped to that bitmap. ExtEscape answers 0
// to every escape.
//
// New DCs draw black text on a white OPAQUE background, TA_LEFT | TA_TOP,
// in SYSTEM_FONT.
#pragma once

#include <cstdint>
#include <functional>

#include "ce/gdi/objects.h"

// GetDeviceCaps indices.
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Text alignment: one horizontal and one vertical choice.
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;

constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;
constexpr UINT GDI_ERROR = 0xFFFFFFFFu;

struct CeDc {
  HWND hwnd;    // window DCs; null: screen or memory DC
  bool memory;  // a memory DC, drawing on `bitmap`
  RECT clip;    // window DCs: client coordinates
  HGDIOBJ brush;
  HGDIOBJ bitmap;  // memory DCs
  HGDIOBJ font;
  COLORREF textColor;
  COLORREF bkColor;
  int bkMode;
  UINT textAlign;
};

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
HDC GetDC(HWND hwnd);
// 1 when released, 0 for a stale DC.
int ReleaseDC(HWND hwnd, HDC hdc);
int ExtEscape(HDC hdc, int escape, int inputSize, const char* input, int outputSize, char* output);

// A memory DC compatible with the display (`hdc` null or any live DC),
// holding the stock 1 x 1 bitmap; null with ERROR_INVALID_HANDLE for a
// stale DC.
HDC CreateCompatibleDC(HDC hdc);
// Deletes a memory DC, releasing what is selected into it; FALSE with
// ERROR_INVALID_HANDLE for a stale DC or one that is not a memory DC.
BOOL DeleteDC(HDC hdc);
// The display's: BITSPIXEL 16, PLANES 1, HORZRES 240, VERTRES 320,
// LOGPIXELSX and LOGPIXELSY 96; 0 for other indices or a stale DC.
int GetDeviceCaps(HDC hdc, int index);

// Each returns the previous setting; on a stale DC CLR_INVALID, 0 and
// GDI_ERROR with ERROR_INVALID_HANDLE. Modes other than TRANSPARENT and
// OPAQUE fail with ERROR_INVALID_PARAMETER.
COLORREF SetBkColor(HDC hdc, COLORREF color);
int SetBkMode(HDC hdc, int mode);
COLORREF SetTextColor(HDC hdc, COLORREF color);
UINT SetTextAlign(HDC hdc, UINT align);

// ---- Within ce/gdi ----

// The DC record of a live DC handle; null with ERROR_INVALID_HANDLE.
CeDc* vsCeGdi_dc(HDC hdc);

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

// Pixel formats: 8 bpp through a palette, 16 bpp RGB555 and RGB565, 32 bpp
// 0x00RRGGBB.
enum class CeBitmapFormat : uint8_t { Indexed8, Rgb555, Rgb565, Rgb888x };

// Pixels a DC draws on: a window's surface or a bitmap's rows, read and
// written as 0x00BBGGRR colours.
struct CeCanvas {
  uint8_t* bits;
  LONG width, height;
  bool bottomUp;
  CeBitmapFormat format;
  uint32_t stride;
  const RGBQUAD* palette;
  uint32_t paletteSize;
  // Where (0, 0) lies in the pixels: a child window's client origin on its
  // top-level window's surface.
  LONG originX = 0, originY = 0;

  COLORREF get(LONG x, LONG y) const;
  void set(LONG x, LONG y, COLORREF color);
  // The target's form of a colour, and writing it (fast path of set()).
  uint32_t encode(COLORREF color) const;
  void put(LONG x, LONG y, uint32_t encoded);
};

// Runs `draw` on the DC's canvas with the rectangle it may write (DC
// coordinates: the clip within the canvas), under the lock that guards the
// canvas; `touched` (DC coordinates) is added to a window's damage. False
// with ERROR_INVALID_HANDLE for a stale DC, ERROR_INVALID_PARAMETER for the
// screen DC.
bool vsCeGdi_draw(HDC hdc, const RECT& touched, const std::function<void(CeCanvas&, const RECT& clip)>& draw);
