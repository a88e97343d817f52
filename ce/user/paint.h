// Painting on the programs' side: invalid rectangles, WM_PAINT, window
// surfaces and the damage sent to the device server.
//
// Each window keeps an invalid rectangle (the union of InvalidateRect
// calls, in client coordinates) and an erase flag. While the rectangle is
// not empty and the window is visible, its thread's queue synthesizes
// WM_PAINT after posted messages and input and before WM_TIMER
// (ce/user/queue.h). A window is wholly invalidated when it is created,
// shown after being hidden, or resized; never by overlap with other
// top-level windows, since the server keeps each window's picture.
//
// A child draws into its top-level window's surface at its own origin,
// clipped to itself and to every parent's client area. Children lie above
// their parent and later siblings above earlier ones: of one window tree,
// WM_PAINT comes to a parent before its children and to an earlier
// sibling before a later one, and what a window's paint covers becomes
// invalid in every window above it there. Showing, hiding, moving, sizing
// or destroying a child invalidates what it covers or covered.
//
// Each top-level window has a surface in this process: RGB565, its size,
// zeros at first; a resize keeps the overlap. Fills land on the surface and
// add to the window's damage; flushing sends the damaged rectangle to the
// server in Pixels frames (rows, each frame within the frame limit) and
// returns once the server has taken them all.
//
//   surface: width x height pixels, row-major, 2 bytes each (RGB565)
//   Pixels frame: hwnd, x, y, w, h, w * h * 2 bytes (the same layout)
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "ce/user/window.h"

using COLORREF = DWORD;
struct HDC__;
using HDC = HDC__*;

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};

constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_ERASEBKGND = 0x0014;

inline constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  return static_cast<COLORREF>(r) | static_cast<COLORREF>(g) << 8 | static_cast<COLORREF>(b) << 16;
}
inline constexpr uint16_t vsCePaint_rgb565(COLORREF c) {
  return static_cast<uint16_t>(((c & 0xF8) << 8) | ((c >> 5) & 0x07E0) | ((c >> 19) & 0x1F));
}

// A brush record behind an HBRUSH (ce/base/handle_table, kind Brush): the
// class brush of a window is erased with it.
struct CeBrush {
  COLORREF color;
  bool hollow;  // NULL_BRUSH: fills nothing
  bool stock;   // never deleted
};

// Adds a rectangle (client coordinates; null: the whole client area) to an
// own window's invalid rectangle; erase asks for WM_ERASEBKGND.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);

// ---- Within the CE layer (window.cpp, queue.cpp, ce/gdi) ----

// With the kernel lock held: window life (hwnd canonical).
void vsCePaint_createdLocked(HWND hwnd, DWORD thread, bool topLevel, bool visible, int width, int height,
                             HBRUSH classBrush);
// A child's parent and rectangle (the parent's client coordinates).
void vsCePaint_placedLocked(HWND hwnd, HWND parent, const RECT& rect);
void vsCePaint_shownLocked(HWND hwnd, bool visible);
void vsCePaint_resizedLocked(HWND hwnd, int width, int height);
void vsCePaint_goneLocked(HWND hwnd);
// With the kernel lock held: a visible window of the thread with an invalid
// rectangle (of `filter` only when not null), else null.
HWND vsCePaint_pendingLocked(DWORD thread, HWND filter);

// Takes and validates the window's invalid rectangle (its paint rectangle
// until the next call): the update rectangle and whether an erase was
// asked. False for a window that is not this process's.
bool vsCePaint_begin(HWND hwnd, RECT* update, bool* erase);
// Validates without painting (DefWindowProcW's WM_PAINT).
void vsCePaint_validate(HWND hwnd);
// Fills the paint rectangle with the class brush (DefWindowProcW's
// WM_ERASEBKGND); TRUE when it erased.
BOOL vsCePaint_eraseBackground(HWND hwnd);
// Fills a client rectangle of the window, within what its parents leave;
// false for a window that is not this process's.
bool vsCePaint_fill(HWND hwnd, const RECT& rect, uint16_t color);
// Where a window draws: its top-level window's surface (width x height
// RGB565 pixels, row-major), the origin of the window's client area on it,
// and the part of the client area that may be drawn (client coordinates,
// inside the surface).
struct CePaintTarget {
  uint16_t* surface;
  int width, height;
  LONG originX, originY;
  RECT visible;
};
// Runs `access` on the window's target under the kernel lock, adding
// `touched` (client coordinates, clipped to what is visible) to the
// damage; not run when nothing is visible; false for a window that is not
// this process's. `access` must not call into the window system.
bool vsCePaint_access(HWND hwnd, const RECT& touched,
                      const std::function<void(const CePaintTarget&)>& access);
// Sends the damage of the window's top-level window to the server; false
// when it refused.
bool vsCePaint_flush(HWND hwnd);
// Sends pixels into the window's picture at `rect` (window coordinates),
// row y of the rectangle from source + y * stride; returns once the server
// took them all, false when it refused some.
bool vsCePaint_sendPixels(HWND hwnd, const RECT& rect, const uint16_t* source, size_t stride);
// With the kernel lock held: whether an own window is visible.
bool vsCePaint_visibleLocked(HWND hwnd);
// The window's client size; false for a window that is not this process's.
bool vsCePaint_size(HWND hwnd, int* width, int* height);
