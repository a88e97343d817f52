// CVOImage: an image file (a MIDlet icon) decoded by the system image
// decoder into a GDI bitmap, and scaled copies of it centred in a white box
// for the MIDlet lists. Device bitmaps and DCs only: nothing here touches
// the graphics code's 16-bit surfaces.
//
// The object owns its memory DC (made on the first load, compatible with
// the DC given, holding a screen-sized placeholder bitmap while it has no
// image) and the decoded bitmap selected into it; a failed load
// leaves no bitmap and the object usable for another load.
#pragma once

#include <cstdint>

#include "ce/gdi/objects.h"

class CVOImage {
 public:
  // A width, height or box value that is not given.
  static constexpr int32_t kNotGiven = INT32_MIN;

  CVOImage() = default;
  CVOImage(const CVOImage&) = delete;
  CVOImage& operator=(const CVOImage&) = delete;
  virtual ~CVOImage();

  // Decodes the size bytes at data; 1 with the new bitmap, 0 when the
  // decoder fails (the previous bitmap is gone either way).
  int32_t Load(HDC dc, const uint8_t* data, uint32_t size);

  // A new bitmap of the box size, white, with the image drawn centred at
  // width x height (a missing side keeps the image's proportions, both
  // missing its own size; a missing box value makes the box the larger
  // side, square). The caller deletes it; null without a loaded image.
  HBITMAP CreateScaledBitmap(int32_t width, int32_t height, int32_t boxWidth, int32_t boxHeight);

  uint32_t width() const { return mWidth; }
  uint32_t height() const { return mHeight; }

 private:
  void Draw(HDC target, int32_t x, int32_t y, int32_t width, int32_t height) const;

  uint32_t mHeight = 0;
  uint32_t mWidth = 0;
  HDC mMemoryDc = nullptr;
  HBITMAP mBitmap = nullptr;
  // Selected into the memory DC while it holds no image.
  HBITMAP mPlaceholder = nullptr;
};
