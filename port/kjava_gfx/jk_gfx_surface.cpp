// Image and off-screen surfaces (see jk_gfx_surface.h).
#include "port/kjava_gfx/jk_gfx_surface.h"

#include <algorithm>
#include <cstdint>

#include "port/kjava_gfx/jk_gfx_memory.h"
#include "port/kjava_gfx/kjava_gfx.h"

namespace {

// ORed into a word, it sets the alpha byte to 0xFF and leaves the colour bytes alone.
constexpr uint32_t kFullAlpha = 0xFF000000u;

// Surfaces are made and destroyed on the VM thread only.
uint64_t gPixelBudget = kJkGfxDefaultPixelBudget;
// Sum of pixelBytes over the live surfaces: raised only once both blocks exist, lowered in
// destroy.
uint64_t gPixelBytes = 0;

// Example: 240 x 320 gives 76800 pixels, 153600 bytes.
uint64_t pixelBytes(int32_t width, int32_t height) {
  // At most 2^63 bytes: the product cannot overflow 64 bits.
  return uint64_t(uint32_t(width)) * uint64_t(uint32_t(height)) * 2;
}

}  // namespace

SurfaceStatus jkGfxSurface_create(int32_t width, int32_t height, JkSurface** surface) {
  // jkGfx_alloc refuses anything above 32 bits; the budget is asked first.
  const uint64_t bytes = pixelBytes(width, height);
  // The first test keeps the subtraction from wrapping, and the second avoids an overflowing sum.
  // Example: with the 16 MiB budget and 16 MiB - 100 in use, a 200-byte request fails, since 100
  // bytes remain.
  if (bytes > gPixelBudget || gPixelBytes > gPixelBudget - bytes)
    return SurfaceStatus::NoPixels;
  auto* record = static_cast<JkSurface*>(jkGfx_alloc(sizeof(JkSurface)));
  if (record == nullptr)
    return SurfaceStatus::NoRecord;
  auto* pixels = static_cast<uint16_t*>(jkGfx_alloc(bytes));
  if (pixels == nullptr) {
    jkGfx_free(record);
    // The record is freed first, so a failure leaves no block behind and the total unchanged.
    return SurfaceStatus::NoPixels;
  }
  gPixelBytes += bytes;
  record->pixels = pixels;
  record->width = width;
  record->height = height;
  record->transparent = 0;
  record->writable = 1;
  *surface = record;
  return SurfaceStatus::Done;
}

void jkGfxSurface_destroy(JkSurface* surface) {
  if (surface == nullptr)
    return;
  // Same formula as create, so the total drops back by exactly what the surface added.
  gPixelBytes -= pixelBytes(surface->width, surface->height);
  jkGfx_free(surface->pixels.get());
  jkGfx_free(surface);
}

void jkGfxSurface_setPixelBudget(uint64_t bytes) { gPixelBudget = bytes; }

uint64_t jkGfxSurface_pixelBytesInUse() { return gPixelBytes; }

int32_t jkGfxSurface_width(int32_t handle) {
  const JkSurface* surface = jkSurface_fromHandle(handle);
  return surface != nullptr ? surface->width : 0;
}

int32_t jkGfxSurface_height(int32_t handle) {
  const JkSurface* surface = jkSurface_fromHandle(handle);
  return surface != nullptr ? surface->height : 0;
}

SurfaceStatus jkGfxSurface_readARGB(const JkSurface* surface, uint32_t* out, int32_t count,
                                    int32_t scan, const int32_t rect[4], bool forceAlpha) {
  const int32_t x = rect[0];
  const int32_t y = rect[1];
  const int32_t w = rect[2];
  const int32_t h = rect[3];
  const int64_t pitch = scan < 0 ? -int64_t{scan} : int64_t{scan};
  // Example: w = 4, h = 3, scan = 10 needs count >= 2 * 10 + 4 = 24; a smaller count writes
  // nothing.
  if (surface == nullptr || w <= 0 || h <= 0 || pitch < w || count < (h - 1) * pitch + w)
    return SurfaceStatus::Done;

  if (scan >= 0) {
    kjava_gfx_readARGB(out, scan, surface, x, y, w, h);
    if (forceAlpha) {
      // The words the reader wrote: the rectangle's pixels inside the surface.
      const int64_t xs = std::max<int64_t>(x, 0);
      const int64_t xe = std::min<int64_t>(int64_t{x} + w, surface->width);
      const int64_t ys = std::max<int64_t>(y, 0);
      const int64_t ye = std::min<int64_t>(int64_t{y} + h, surface->height);
      for (int64_t sy = ys; sy < ye; ++sy)
        for (int64_t sx = xs; sx < xe; ++sx)
          out[(sy - y) * scan + (sx - x)] |= kFullAlpha;
    }
    return SurfaceStatus::Done;
  }

  // Rows bottom-up: read top-down into a buffer, then store row r |scan|
  // words below row r - 1.
  auto* buffer = static_cast<uint32_t*>(jkGfx_alloc(uint64_t(uint32_t(count)) * 4));
  if (buffer == nullptr)
    return SurfaceStatus::NoBuffer;
  kjava_gfx_readARGB(buffer, static_cast<int32_t>(pitch), surface, x, y, w, h);
  for (int64_t r = 0; r < h; ++r) {
    const uint32_t* from = buffer + r * pitch;
    // out is the top row's slot; each later row sits pitch words lower in memory, so out needs
    // room below it.
    uint32_t* to = out - r * pitch;
    for (int64_t i = 0; i < w; ++i)
      to[i] = forceAlpha ? from[i] | kFullAlpha : from[i];
  }
  jkGfx_free(buffer);
  return SurfaceStatus::Done;
}
