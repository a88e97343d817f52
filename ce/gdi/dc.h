// Device contexts: window DCs (BeginPaint, GetDC) and the screen DC of
// GetDC(NULL), behind typed handles (ce/base/handle_table, kind
// DeviceContext); a stale DC fails with ERROR_INVALID_HANDLE.
//
// A window DC draws on its top-level window's surface (ce/user/paint.h),
// clipped to the client area; BeginPaint's DC also to the update
// rectangle. EndPaint and ReleaseDC send the window's damage to the device
// server and return once it has taken it. The screen DC answers queries;
// drawing on it fails. ExtEscape answers 0 to every escape.
#pragma once

#include "ce/gdi/objects.h"

struct CeDc {
  HWND hwnd;  // null: the screen DC
  RECT clip;  // client coordinates
  HGDIOBJ brush;
};

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
HDC GetDC(HWND hwnd);
// 1 when released, 0 for a stale DC.
int ReleaseDC(HWND hwnd, HDC hdc);
int ExtEscape(HDC hdc, int escape, int inputSize, const char* input, int outputSize, char* output);

// ---- Within ce/gdi ----

// The DC record of a live DC handle; null with ERROR_INVALID_HANDLE.
CeDc* vsCeGdi_dc(HDC hdc);
