// Bitmaps: compatible bitmaps and DIB sections, and copying pixels between
// DCs (BitBlt, StretchBlt).
//
// A bitmap is a CeBitmap record behind a typed handle (kind Bitmap) owning
// its pixel rows. Formats: 8 bpp through a palette of at most 256 entries,
// 16 bpp RGB555 or RGB565 (compatible bitmaps: RGB565, as the display),
// 32 bpp 0x00RRGGBB. Rows are DWORD-aligned; a bottom-up bitmap keeps its
// last row first in memory, as DIBs do:
//
//   bits -> row 0 (top-down) or row height-1 (bottom-up)
//           ... `stride` bytes a row, a multiple of 4 ...
//
// Copies take SRCCOPY only. Every pixel is read as a 24-bit colour (8-bit
// sources through their palette; narrower channels widened by repeating
// their top bits) and written in the target's format (8-bit targets take
// the nearest palette entry, ties to the lowest index). StretchBlt samples
// the nearest source pixel: column sx + floor((2i + 1) * sw / (2 * dw)),
// rows alike. Nothing is written outside the target DC's clip or bitmap,
// nor from outside the source bitmap or window.
#pragma once

#include <cstdint>
#include <vector>

#include "ce/gdi/dc.h"

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER is 40 bytes");

// The header, then the palette (8 bpp) or three DWORD channel masks
// (BI_BITFIELDS); bmiColors is declared with one entry, as callers size it.
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_BITFIELDS = 3;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr DWORD SRCCOPY = 0x00CC0020;

// The largest DIB section: a side, and the bytes of its pixels.
constexpr LONG kCeMaxDibSide = 8192;
constexpr uint64_t kCeMaxDibBytes = 64ull << 20;

// A 16 bpp RGB565 bitmap, zeros at first; null with ERROR_INVALID_PARAMETER
// for sizes outside 1..8192 (or a stale DC: ERROR_INVALID_HANDLE).
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
// A DIB section from a 40-byte header (width 1..8192, height +-1..8192,
// negative: top-down, 1 plane, DIB_RGB_COLORS): 8 bpp with at most 256
// palette entries (biClrUsed 0: 256), 16 bpp BI_RGB (555) or BI_BITFIELDS
// (masks 555 or 565), 32 bpp BI_RGB. Stores the zeroed pixels' address
// through `bits` when it is not null. Null with ERROR_INVALID_PARAMETER for
// a bad header, ERROR_NOT_ENOUGH_MEMORY over 64 MiB or when allocation fails.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);

// Copies w x h pixels from (sx, sy) of the source DC to (x, y) of the
// target; FALSE with ERROR_INVALID_PARAMETER for another raster operation
// or negative extents, ERROR_INVALID_HANDLE for a stale DC.
BOOL BitBlt(HDC hdc, int x, int y, int w, int h, HDC source, int sx, int sy, DWORD rop);
BOOL StretchBlt(HDC hdc, int x, int y, int w, int h, HDC source, int sx, int sy, int sw, int sh, DWORD rop);

// ---- Within ce/gdi ----

struct CeBitmap {
  LONG width, height;
  bool bottomUp;
  bool dibSection;  // GetObjectW gives bmBits
  bool stock;
  CeBitmapFormat format;
  uint32_t stride;               // bytes a row
  std::vector<RGBQUAD> palette;  // Indexed8
  uint8_t* bits;                 // owned (calloc)
  HDC selectedInto;              // the memory DC holding it, or null
  ~CeBitmap();
};

// The bitmap record of a live bitmap handle; null with ERROR_INVALID_HANDLE.
CeBitmap* vsCeGdi_bitmap(HGDIOBJ bitmap);
// A compatible (RGB565, top-down) bitmap of width x height pixels given as
// 0x00RRGGBB, top row first; null as CreateCompatibleBitmap fails.
HBITMAP vsCeGdi_bitmapFromPixels(int width, int height, const uint32_t* rgb);
// The stock 1 x 1 bitmap new memory DCs hold.
HGDIOBJ vsCeGdi_stockBitmap();
