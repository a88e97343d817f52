// Bitmaps and pixel copies (see bitmap.h).
#include "ce/gdi/bitmap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ce/base/handle_table.h"

namespace {

uint32_t valueOf(HGDIOBJ object) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object)); }

// On success the handle table holds the record. When the table refuses (handle 0), the record is
// deleted here and a null handle is returned, so the caller may touch `bitmap` only after a
// non-null result.
HBITMAP store(CeBitmap* bitmap) {
  const uint32_t handle = vsCeHandle_create(CeHandleKind::Bitmap, bitmap);
  if (handle == 0) delete bitmap;
  return reinterpret_cast<HBITMAP>(static_cast<uintptr_t>(handle));
}

// A bitmap record with zeroed rows; null with ERROR_NOT_ENOUGH_MEMORY when
// the rows exceed the limit or cannot be had.
CeBitmap* makeBitmap(LONG width, LONG height, bool bottomUp, CeBitmapFormat format, uint32_t bitsPerPixel) {
  // The stride is the row's bit count rounded up to a whole number of 32-bit words, then given in
  // bytes. Example: width 3 at 16 bpp is 48 bits, which rounds to 2 words, so the stride is 8
  // bytes.
  const uint64_t stride = (static_cast<uint64_t>(width) * bitsPerPixel + 31) / 32 * 4;
  // Done in 64 bits, so the largest sides (8192 x 8192 at 32 bpp, a 32768-byte stride) give 256
  // MiB without overflowing; the next line refuses that size against the 64 MiB limit.
  const uint64_t bytes = stride * static_cast<uint64_t>(height);
  // calloc hands out zeroed pixels. A size over the limit skips the allocation and fails through
  // the same path as a failed allocation.
  void* bits = bytes <= kCeMaxDibBytes ? std::calloc(static_cast<size_t>(bytes), 1) : nullptr;
  if (bits == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // The fields follow CeBitmap's declared order: not a DIB section, not stock, an empty palette,
  // and selected into no DC.
  return new CeBitmap{width,
                      height,
                      bottomUp,
                      false,
                      false,
                      format,
                      static_cast<uint32_t>(stride),
                      {},
                      static_cast<uint8_t*>(bits),
                      nullptr};
}

// The nearest source pixel of target pixel `index`: the source origin plus
// floor((2 * index + 1) * sourceExtent / (2 * targetExtent)), in 128 bits.
int64_t sample(int origin, int64_t index, int sourceExtent, int targetExtent) {
  // This is done in 128 bits because (2 * index + 1) * sourceExtent can exceed 64 bits for
  // int-range inputs. Example: source extent 3, target extent 2: index 0 gives 3 / 4 = 0 and index
  // 1 gives 9 / 4 = 2.
  const __int128 numerator = (2 * static_cast<__int128>(index) + 1) * sourceExtent;
  return origin + static_cast<int64_t>(numerator / (2 * static_cast<__int128>(targetExtent)));
}

// Zero, negative values and anything over kCeMaxDibSide (8192) are rejected.
bool validSide(LONG side) { return side >= 1 && side <= kCeMaxDibSide; }

}  // namespace

// The pixels came from calloc in makeBitmap, so they are released with free.
CeBitmap::~CeBitmap() { std::free(bits); }

CeBitmap* vsCeGdi_bitmap(HGDIOBJ bitmap) {
  return static_cast<CeBitmap*>(vsCeHandle_get(valueOf(bitmap), CeHandleKind::Bitmap));
}

// `rgb` must hold width * height entries, read row by row; the sides are checked before any pixel
// is read.
HBITMAP vsCeGdi_bitmapFromPixels(int width, int height, const uint32_t* rgb) {
  if (!validSide(width) || !validSide(height)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  CeBitmap* b = makeBitmap(width, height, false, CeBitmapFormat::Rgb565, 16);
  if (b == nullptr) return nullptr;
  // Rows are reached through the stride, which pads odd widths at 16 bpp by two bytes.
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint16_t*>(b->bits + static_cast<size_t>(y) * b->stride);
    for (int x = 0; x < width; ++x) {
      const uint32_t c = rgb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
      row[x] =
          vsCePaint_rgb565(RGB(static_cast<BYTE>(c >> 16), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c)));
    }
  }
  return store(b);
}

HGDIOBJ vsCeGdi_stockBitmap() {
  static const HBITMAP stock = [] {
    CeBitmap* b = makeBitmap(1, 1, false, CeBitmapFormat::Rgb565, 16);
    b->stock = true;
    return store(b);
  }();
  return stock;
}

// The DC is only checked for being live. The bitmap it yields is always RGB565 and top-down,
// whatever the DC.
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
  if (vsCeGdi_dc(hdc) == nullptr) return nullptr;
  if (!validSide(width) || !validSide(height)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  CeBitmap* b = makeBitmap(width, height, false, CeBitmapFormat::Rgb565, 16);
  return b == nullptr ? nullptr : store(b);
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset) {
  // Cleared first, so every failure leaves `*bits` null.
  if (bits != nullptr) *bits = nullptr;
  const auto invalid = [] {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  };
  if (info == nullptr || usage != DIB_RGB_COLORS || section != nullptr || offset != 0) return invalid();
  const BITMAPINFOHEADER& h = info->bmiHeader;
  // A negative biHeight means top-down; it is negated in 64 bits so the most negative LONG cannot
  // overflow. Magnitudes over the limit become 0, which validSide rejects. Example: -600 gives 600
  // top-down, and 600 gives 600 bottom-up.
  const LONG height =
      h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) > kCeMaxDibSide ? 0 : -h.biHeight : h.biHeight;
  if (h.biSize != sizeof(BITMAPINFOHEADER) || !validSide(h.biWidth) || !validSide(height) || h.biPlanes != 1)
    return invalid();
  CeBitmapFormat format;
  std::vector<RGBQUAD> palette;
  switch (h.biBitCount) {
    case 8: {
      if (h.biCompression != BI_RGB || h.biClrUsed > 256) return invalid();
      // Copies biClrUsed entries, or 256 when it is 0, so the caller's BITMAPINFO must really
      // extend that far.
      palette.assign(info->bmiColors, info->bmiColors + (h.biClrUsed == 0 ? 256 : h.biClrUsed));
      format = CeBitmapFormat::Indexed8;
      break;
    }
    case 16: {
      format = CeBitmapFormat::Rgb555;
      if (h.biCompression == BI_BITFIELDS) {
        DWORD masks[3];
        // With BI_BITFIELDS the colour table holds three DWORD masks. memcpy reads them without
        // treating the RGBQUAD storage as DWORDs.
        std::memcpy(masks, info->bmiColors, sizeof masks);
        if (masks[0] == 0xF800 && masks[1] == 0x07E0 && masks[2] == 0x001F)
          format = CeBitmapFormat::Rgb565;
        else if (masks[0] != 0x7C00 || masks[1] != 0x03E0 || masks[2] != 0x001F)
          return invalid();
      } else if (h.biCompression != BI_RGB) {
        return invalid();
      }
      break;
    }
    case 32:
      if (h.biCompression != BI_RGB) return invalid();
      format = CeBitmapFormat::Rgb888x;
      break;
    default:
      return invalid();
  }
  // Bottom-up comes from the original sign of biHeight, and the bit count sets the stride.
  CeBitmap* b = makeBitmap(h.biWidth, height, h.biHeight > 0, format, h.biBitCount);
  if (b == nullptr) return nullptr;
  b->dibSection = true;
  b->palette = std::move(palette);
  const HBITMAP handle = store(b);
  // `b` is read only after a successful store, since store deletes the record when it fails.
  if (handle != nullptr && bits != nullptr) *bits = b->bits;
  return handle;
}

BOOL BitBlt(HDC hdc, int x, int y, int w, int h, HDC source, int sx, int sy, DWORD rop) {
  // With equal extents, sampling maps index i to sx + floor((2i + 1) * w / (2w)) = sx + i, a
  // one-to-one copy.
  return StretchBlt(hdc, x, y, w, h, source, sx, sy, w, h, rop);
}

BOOL StretchBlt(HDC hdc, int x, int y, int w, int h, HDC source, int sx, int sy, int sw, int sh, DWORD rop) {
  if (vsCeGdi_dc(hdc) == nullptr || vsCeGdi_dc(source) == nullptr) return FALSE;
  if (rop != SRCCOPY || w < 0 || h < 0 || sw < 0 || sh < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Empty extents succeed with nothing drawn, which also keeps sample from dividing by zero.
  if (w == 0 || h == 0 || sw == 0 || sh == 0) return TRUE;
  // The target pixels that may change: the rectangle within the clip.
  RECT clip{};
  // With an empty touched rectangle this call only fetches the clip and draws nothing; for a
  // memory DC the clip is the whole bitmap.
  if (!vsCeGdi_draw(hdc, RECT{0, 0, 0, 0}, [&](CeCanvas&, const RECT& c) { clip = c; })) return FALSE;
  // The target rectangle is clipped in 64 bits so x + w cannot overflow.
  const int64_t left = std::max<int64_t>(x, clip.left), top = std::max<int64_t>(y, clip.top);
  const int64_t right = std::min<int64_t>(static_cast<int64_t>(x) + w, clip.right);
  const int64_t bottom = std::min<int64_t>(static_cast<int64_t>(y) + h, clip.bottom);
  if (right <= left || bottom <= top) return TRUE;
  const auto cw = static_cast<size_t>(right - left), ch = static_cast<size_t>(bottom - top);
  // The source pixel of each target column and row, in 64 bits.
  std::vector<int64_t> columns(cw), rows(ch);
  // Indices are counted from the unclipped target origin, so clipping does not shift the mapping.
  // Example: x 10, w 4, sw 2, clip left 12: column 0 is index 2, giving floor(5 * 2 / 8) = 1, that
  // is sx + 1.
  for (size_t i = 0; i < cw; ++i) columns[i] = sample(sx, left - x + static_cast<int64_t>(i), sw, w);
  for (size_t j = 0; j < ch; ++j) rows[j] = sample(sy, top - y + static_cast<int64_t>(j), sh, h);
  // Read first, then write: the two DCs may share a canvas.
  constexpr COLORREF kNone = 0xFF000000u;
  // kNone sets the top byte, which no colour from CeCanvas::get carries. It marks pixels whose
  // source lay outside the source canvas, and those target pixels are left untouched.
  std::vector<COLORREF> pixels(cw * ch, kNone);
  if (!vsCeGdi_draw(source, RECT{0, 0, 0, 0}, [&](CeCanvas& canvas, const RECT&) {
        for (size_t j = 0; j < ch; ++j) {
          if (rows[j] < 0 || rows[j] >= canvas.height) continue;
          for (size_t i = 0; i < cw; ++i)
            if (columns[i] >= 0 && columns[i] < canvas.width)
              pixels[j * cw + i] = canvas.get(static_cast<LONG>(columns[i]), static_cast<LONG>(rows[j]));
        }
      }))
    return FALSE;
  // Each bound lies within the clip, itself a RECT of LONGs, so the narrowing casts keep every
  // value.
  const RECT touched{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(right),
                     static_cast<LONG>(bottom)};
  return vsCeGdi_draw(hdc, touched,
                      [&](CeCanvas& canvas, const RECT&) {
                        // Runs of one colour reuse the last encoding; this spares the palette
                        // search that an Indexed8 target's encode makes for each pixel.
                        COLORREF last = kNone;
                        uint32_t encoded = 0;
                        for (size_t j = 0; j < ch; ++j) {
                          for (size_t i = 0; i < cw; ++i) {
                            const COLORREF c = pixels[j * cw + i];
                            if (c == kNone) continue;
                            if (c != last) {
                              encoded = canvas.encode(c);
                              last = c;
                            }
                            canvas.put(static_cast<LONG>(left + static_cast<int64_t>(i)),
                                       static_cast<LONG>(top + static_cast<int64_t>(j)), encoded);
                          }
                        }
                      })
             ? TRUE
             : FALSE;
}
