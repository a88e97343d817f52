// The game display: one screen-sized RGB565 buffer per process, in low
// memory (its address fits a VM word), which GXEndDraw sends into the
// window's picture inside the window's current rectangle.
//
//   buffer: 240 x 320 pixels, x pitch 2, y pitch 480 (one block)
//
// GXOpenDisplay(hwnd, GX_FULLSCREEN) gives 1, or 0 when the display is
// open already, for a window that is not a top-level window of this
// process, or while HKLM\Device\Display "GX" is 0. GXBeginDraw gives the
// buffer (null while closed); GXEndDraw returns 1 once the server has
// composited it. The newer picture wins: GX pixels stay until the window's
// own painting overwrites them.
#pragma once

#include "ce/user/window.h"

struct GXDisplayProperties {
  DWORD cxWidth;
  DWORD cyHeight;
  LONG cbxPitch;
  LONG cbyPitch;
  LONG cBPP;
  DWORD ffFormat;
};

constexpr DWORD GX_FULLSCREEN = 0x01;
constexpr DWORD kfDirect = 0x20;
constexpr DWORD kfDirect565 = 0x80;

int GXOpenDisplay(HWND hwnd, DWORD flags);
int GXCloseDisplay();
void* GXBeginDraw();
int GXEndDraw();
GXDisplayProperties GXGetDisplayProperties();
