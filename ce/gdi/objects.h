// GDI objects: stock objects, brushes, bitmaps and fonts behind typed
// handles, SelectObject, DeleteObject and GetObjectW.
//
// Brushes are CeBrush records (ce/user/paint.h, kind Brush), bitmaps
// CeBitmap records (ce/gdi/bitmap.h, kind Bitmap), fonts CeFont records
// (ce/gdi/font.h, kind Font). A stale handle, or one of another kind, fails
// with ERROR_INVALID_HANDLE. Stock objects are made on first use and never
// deleted: DeleteObject of one answers TRUE and keeps it. An object selected
// into a DC cannot be deleted (FALSE, the object stays usable); a bitmap is
// selected into at most one memory DC at a time (stock bitmaps excepted).
//
// All object state (selections, DC attributes) changes under one GDI lock,
// taken for the length of a call and never across a call into another
// module that sends messages or talks to the device server.
#pragma once

#include <mutex>

#include "ce/user/paint.h"

using HGDIOBJ = void*;
struct HBITMAP__;
using HBITMAP = HBITMAP__*;
struct HFONT__;
using HFONT = HFONT__*;

// Stock object indices.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int SYSTEM_FONT = 13;

// GetObjectW's answer for a bitmap; bmBits points at a DIB section's bits,
// else null.
struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  void* bmBits;
};

// The stock object; null for any other index.
HGDIOBJ GetStockObject(int index);
HBRUSH CreateSolidBrush(COLORREF color);
// Selects a brush, a font, or (into a memory DC) a bitmap; the previous
// object of that kind, or null with ERROR_INVALID_HANDLE for a stale DC or
// object, ERROR_INVALID_PARAMETER for a bitmap into a window DC or one
// already selected into another DC.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
// TRUE when deleted or stock; FALSE with ERROR_INVALID_HANDLE for a stale
// handle, FALSE (last error unchanged) for a selected object.
BOOL DeleteObject(HGDIOBJ object);
// Copies a BITMAP (bitmaps) or a LOGFONTW (fonts) of at most `size` bytes;
// the bytes copied, or with a null buffer the size needed; 0 with
// ERROR_INVALID_HANDLE for a stale object.
int GetObjectW(HGDIOBJ object, int size, void* buffer);

// ---- Within ce/gdi ----

// The lock of all GDI object and DC state.
std::recursive_mutex& vsCeGdi_lock();

struct CeDc;
// Releases every object selected into a DC that is going away.
void vsCeGdi_deselectAll(CeDc* dc);

// The brush record of a live brush handle; null with ERROR_INVALID_HANDLE.
const CeBrush* vsCeGdi_brush(HGDIOBJ brush);
