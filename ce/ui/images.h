// Icons and bitmaps from resources: LoadIconW, DestroyIcon, LoadBitmapW.
//
// An icon is a CeIcon record behind a typed handle (kind Icon): the chosen
// image of its group (the 16 x 16 one, else the first) decoded with its
// AND mask. A loaded bitmap is a compatible (RGB565) GDI bitmap.
#pragma once

#include "ce/gdi/bitmap.h"
#include "ce/res/resformats.h"
#include "ce/res/resource.h"
#include "ce/user/window.h"

// The icon group `name` of the program or a loaded library; null with the
// look-up's error, or ERROR_INVALID_DATA for a group or image that does
// not hold.
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
// FALSE with ERROR_INVALID_HANDLE for a handle LoadIconW did not give or
// that is destroyed.
BOOL DestroyIcon(HICON icon);
// The bitmap `name` (a 1, 4, 8 or 24 bpp DIB) as a compatible bitmap; the
// errors of LoadIconW.
HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name);

// ---- Within ce/ui ----

struct CeIcon {
  CeImage image;  // pixels 0x00RRGGBB and mask, 1 where transparent
};
// The record of a live icon; null with ERROR_INVALID_HANDLE.
const CeIcon* vsCeIcon_get(HICON icon);
