// GDI objects: stock brushes, solid brushes, SelectObject and DeleteObject.
//
// Brushes are CeBrush records (ce/user/paint.h) behind typed handles
// (ce/base/handle_table, kind Brush); a stale handle, or one of another
// kind, fails with ERROR_INVALID_HANDLE. Stock brushes are made on first use
// and never deleted: DeleteObject of one answers TRUE and keeps it.
#pragma once

#include "ce/user/paint.h"

using HGDIOBJ = void*;

constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;

// The stock brush; null for any other index.
HGDIOBJ GetStockObject(int index);
HBRUSH CreateSolidBrush(COLORREF color);
// Selects a brush into a DC; the previous brush, or null with
// ERROR_INVALID_HANDLE for a stale DC or brush.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);

// ---- Within ce/gdi ----

// The brush record of a live brush handle; null with ERROR_INVALID_HANDLE.
const CeBrush* vsCeGdi_brush(HGDIOBJ brush);
