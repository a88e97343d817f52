// The system image decoder: DecompressImageIndirect turns a whole PNG,
// GIF, BMP or JPEG file in memory into a 16 bpp RGB565 bitmap of its
// natural size, transparent and translucent pixels blended over white.
//
// The image's size is read from its header first; a side of 0, over 4096
// or over the caller's maximum, a truncated or unknown file fails with
// E_FAIL before anything is allocated. The decoder never asks for more
// data and reports no progress: the whole file is in the buffer.
#pragma once

#include "ce/gdi/bitmap.h"
#include "ce/user/message.h"

class IImageRender;

using GetDataFunction = DWORD (*)(char* buffer, DWORD bufferMax, LPARAM lParam);
using ImageProgressFunction = void (*)(IImageRender* render, BOOL complete, LPARAM lParam);

struct DECOMPRESSIMAGEINFO {
  DWORD dwSize;
  BYTE* pbBuffer;
  DWORD dwBufferMax;
  DWORD dwBufferCurrent;
  HBITMAP* phBM;
  IImageRender** ppImageRender;
  int iBitDepth;
  LPARAM lParam;
  HDC hdc;
  int iScale;
  int iMaxWidth;
  int iMaxHeight;
  GetDataFunction pfnGetData;
  ImageProgressFunction pfnImageProgress;
  COLORREF crTransparentOverride;
};

// The largest side the decoder takes.
constexpr int kCeMaxImageSide = 4096;

// Decodes the dwBufferCurrent bytes at pbBuffer; S_OK with the new bitmap
// in *phBM (the caller deletes it). E_INVALIDARG for a wrong dwSize, no
// bitmap pointer, or bytes without a buffer; E_FAIL (*phBM null) for a file
// it cannot decode.
HRESULT DecompressImageIndirect(DECOMPRESSIMAGEINFO* info);

// ---- Within ce/img and its tests ----

enum class CeImageType { Png, Gif, Bmp, Jpeg };

// The type and size an image file's header gives; false for an unknown or
// malformed header, or a file cut short (PNG chunks not reaching IEND, GIF
// blocks not reaching the trailer, JPEG without its end marker).
bool vsCeImg_probe(const uint8_t* data, size_t size, CeImageType* type, uint32_t* width, uint32_t* height);
