// Image lists: HIMAGELIST behind typed handles (kind ImageList), each a row
// of same-sized images with their masks. Images are copied in, scaled to
// the list's size by nearest pixel, so the caller may delete its own.
#pragma once

#include "ce/gdi/bitmap.h"
#include "ce/user/window.h"

struct HIMAGELIST__;
using HIMAGELIST = HIMAGELIST__*;

constexpr UINT ILC_MASK = 0x0001;

// A list of cx x cy images (1-256 pixels a side; flags 0 or ILC_MASK, the
// colour depth bits taken); null with ERROR_INVALID_PARAMETER.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
// FALSE with ERROR_INVALID_HANDLE for a stale list.
BOOL ImageList_Destroy(HIMAGELIST list);
// The icon with its mask, as the image at `index` (-1: a new last image);
// the image's index, or -1.
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon);
int ImageList_AddIcon(HIMAGELIST list, HICON icon);
// The bitmap's images, side by side, each cx wide; with a mask bitmap its
// white pixels are transparent, without one the images are opaque. The
// first new image's index, or -1.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
// Removes the image at `index`, or all for -1; FALSE for no such image.
BOOL ImageList_Remove(HIMAGELIST list, int index);
// The number of images; 0 for a stale list.
int ImageList_GetImageCount(HIMAGELIST list);

// ---- Within ce/ui ----

// Draws image `index` at (x, y) of the DC, its transparent pixels left;
// false for no such image.
bool vsCeImageList_draw(HIMAGELIST list, int index, HDC hdc, int x, int y);
// The list's image size; false for a stale list.
bool vsCeImageList_size(HIMAGELIST list, int* cx, int* cy);
