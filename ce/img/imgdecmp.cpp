// The system image decoder (see imgdecmp.h): headers probed here, pixels
// decoded by SDL2_image into ARGB, then blended over white into a
// compatible (RGB565) bitmap.
#include "ce/img/imgdecmp.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <mutex>

#include "ce/gdi/objects.h"

namespace {

uint32_t be16(const uint8_t* p) { return static_cast<uint32_t>(p[0] << 8 | p[1]); }
uint32_t be32(const uint8_t* p) { return be16(p) << 16 | be16(p + 2); }
uint32_t le16(const uint8_t* p) { return static_cast<uint32_t>(p[0] | p[1] << 8); }
uint32_t le32(const uint8_t* p) { return le16(p) | le16(p + 2) << 16; }

bool probeJpeg(const uint8_t* data, size_t size, uint32_t* width, uint32_t* height) {
  size_t at = 2;
  bool sized = false;
  while (at + 4 <= size) {
    if (data[at] != 0xFF) return false;
    const uint8_t marker = data[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      at += 2;
      continue;
    }
    const size_t length = be16(data + at + 2);
    if (length < 2 || at + 2 + length > size) return false;
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (length < 7) return false;
      *height = be16(data + at + 5);
      *width = be16(data + at + 7);
      sized = true;
    }
    if (marker == 0xDA) {
      // The scan runs to the end-of-image marker, which a whole file has.
      if (!sized) return false;
      for (size_t i = size; i >= at + 2 + length + 2; --i)
        if (data[i - 2] == 0xFF && data[i - 1] == 0xD9) return true;
      return false;
    }
    at += 2 + length;
  }
  return false;
}

// Whether the PNG's chunks, after the signature, run whole to IEND.
bool wholePng(const uint8_t* data, size_t size) {
  size_t at = 8;
  while (at + 12 <= size) {
    const uint64_t length = be32(data + at);
    if (length > size - at - 12) return false;
    if (std::equal(data + at + 4, data + at + 8, "IEND")) return true;
    at += 12 + static_cast<size_t>(length);
  }
  return false;
}

// Whether the GIF's blocks run whole to its trailer, each image within the
// logical screen with a code size of at most 8 bits (the decoder sizes its
// buffers by the images and its tables by the code sizes).
bool wholeGif(const uint8_t* data, size_t size) {
  size_t at = 13;
  if ((data[10] & 0x80) != 0) at += 3u << ((data[10] & 7) + 1);  // the global colour table
  auto subBlocks = [&]() {
    while (at < size && data[at] != 0) at += 1 + data[at];
    if (at >= size) return false;
    ++at;
    return true;
  };
  while (at < size) {
    switch (data[at]) {
      case 0x3B:
        return true;
      case 0x21:  // extension: label, sub-blocks
        at += 2;
        if (!subBlocks()) return false;
        break;
      case 0x2C:  // image: descriptor, local table, code size, sub-blocks
        if (at + 10 > size) return false;
        // Each image lies within the logical screen, whose size was checked.
        if (le16(data + at + 1) + le16(data + at + 5) > le16(data + 6) ||
            le16(data + at + 3) + le16(data + at + 7) > le16(data + 8))
          return false;
        if ((data[at + 9] & 0x80) != 0) at += 3u << ((data[at + 9] & 7) + 1);
        // The LZW code size is at most a pixel's 8 bits: the decoder sizes
        // its tables by it (73 took it two gigabytes).
        if (at + 11 > size || data[at + 10] == 0 || data[at + 10] > 8) return false;
        at += 11;
        if (!subBlocks()) return false;
        break;
      default:
        return false;
    }
  }
  return false;
}

void initOnce() {
  static std::once_flag once;
  std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
}

const char* typeName(CeImageType type) {
  switch (type) {
    case CeImageType::Png:
      return "PNG";
    case CeImageType::Gif:
      return "GIF";
    case CeImageType::Bmp:
      return "BMP";
    case CeImageType::Jpeg:
      return "JPG";
  }
  return "";
}

// An 8-bit channel to the nearest of `top` + 1 levels.
uint32_t narrow(uint32_t channel, uint32_t top) { return (channel * top + 127) / 255; }

// A colour channel blended over white.
uint32_t overWhite(uint32_t channel, uint32_t alpha) {
  return (channel * alpha + 255 * (255 - alpha) + 127) / 255;
}

// Decodes a probed image of width x height into a new bitmap in *phBM.
HRESULT decode(DECOMPRESSIMAGEINFO* info, CeImageType type, uint32_t width, uint32_t height) {
  initOnce();
  SDL_RWops* source = SDL_RWFromConstMem(info->pbBuffer, static_cast<int>(info->dwBufferCurrent));
  if (source == nullptr) return E_FAIL;
  SDL_Surface* decoded = IMG_LoadTyped_RW(source, 1, typeName(type));
  if (decoded == nullptr) return E_FAIL;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(decoded);
  if (argb == nullptr) return E_FAIL;
  if (static_cast<uint32_t>(argb->w) != width || static_cast<uint32_t>(argb->h) != height) {
    SDL_FreeSurface(argb);
    return E_FAIL;
  }

  HBITMAP bitmap = CreateCompatibleBitmap(info->hdc, static_cast<int>(width), static_cast<int>(height));
  CeBitmap* target = bitmap != nullptr ? vsCeGdi_bitmap(bitmap) : nullptr;
  if (target == nullptr || target->format != CeBitmapFormat::Rgb565) {
    if (bitmap != nullptr) DeleteObject(bitmap);
    SDL_FreeSurface(argb);
    return E_FAIL;
  }
  SDL_LockSurface(argb);
  for (uint32_t y = 0; y < height; ++y) {
    const auto* from =
        reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
    const uint32_t row = target->bottomUp ? height - 1 - y : y;
    auto* to = reinterpret_cast<uint16_t*>(target->bits + row * target->stride);
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t p = from[x];
      const uint32_t a = p >> 24;
      const uint32_t r = overWhite(p >> 16 & 0xFF, a);
      const uint32_t g = overWhite(p >> 8 & 0xFF, a);
      const uint32_t b = overWhite(p & 0xFF, a);
      to[x] = static_cast<uint16_t>(narrow(r, 31) << 11 | narrow(g, 63) << 5 | narrow(b, 31));
    }
  }
  SDL_UnlockSurface(argb);
  SDL_FreeSurface(argb);
  *info->phBM = bitmap;
  return S_OK;
}

}  // namespace

bool vsCeImg_probe(const uint8_t* data, size_t size, CeImageType* type, uint32_t* width, uint32_t* height) {
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (data == nullptr) return false;
  if (size >= 24 && std::equal(kPng, kPng + 8, data) && std::equal(data + 12, data + 16, "IHDR")) {
    *type = CeImageType::Png;
    *width = be32(data + 16);
    *height = be32(data + 20);
    return wholePng(data, size);
  }
  if (size >= 13 && (std::equal(data, data + 6, "GIF87a") || std::equal(data, data + 6, "GIF89a"))) {
    *type = CeImageType::Gif;
    *width = le16(data + 6);
    *height = le16(data + 8);
    return wholeGif(data, size);
  }
  if (size >= 26 && data[0] == 'B' && data[1] == 'M') {
    *type = CeImageType::Bmp;
    const uint32_t header = le32(data + 14);
    if (header == 12) {
      *width = le16(data + 18);
      *height = le16(data + 20);
      return true;
    }
    if (header < 40 || size < 14 + 40) return false;
    const auto w = static_cast<int32_t>(le32(data + 18));
    const auto h = static_cast<int32_t>(le32(data + 22));
    if (w < 0 || h == INT32_MIN) return false;
    *width = static_cast<uint32_t>(w);
    *height = static_cast<uint32_t>(h < 0 ? -h : h);
    return true;
  }
  if (size >= 4 && data[0] == 0xFF && data[1] == 0xD8) {
    *type = CeImageType::Jpeg;
    return probeJpeg(data, size, width, height);
  }
  return false;
}

HRESULT DecompressImageIndirect(DECOMPRESSIMAGEINFO* info) {
  if (info == nullptr || info->dwSize != sizeof(DECOMPRESSIMAGEINFO) ||
      (info->pbBuffer == nullptr && info->dwBufferCurrent != 0) || info->phBM == nullptr ||
      info->dwBufferCurrent > info->dwBufferMax)
    return E_INVALIDARG;
  *info->phBM = nullptr;
  CeImageType type;
  uint32_t width = 0;
  uint32_t height = 0;
  if (!vsCeImg_probe(info->pbBuffer, info->dwBufferCurrent, &type, &width, &height)) return E_FAIL;
  const uint32_t maxWidth = std::min<uint32_t>(
      kCeMaxImageSide, info->iMaxWidth > 0 ? static_cast<uint32_t>(info->iMaxWidth) : kCeMaxImageSide);
  const uint32_t maxHeight = std::min<uint32_t>(
      kCeMaxImageSide, info->iMaxHeight > 0 ? static_cast<uint32_t>(info->iMaxHeight) : kCeMaxImageSide);
  if (width == 0 || height == 0 || width > maxWidth || height > maxHeight) return E_FAIL;

  const HRESULT result = decode(info, type, width, height);
  // SDL keeps a per-thread record (its error text) that only the thread's
  // end would free, and this thread is not SDL's: it goes now.
  SDL_TLSCleanup();
  return result;
}
