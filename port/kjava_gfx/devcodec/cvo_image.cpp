// CVOImage (see cvo_image.h).
#include "port/kjava_gfx/devcodec/cvo_image.h"

#include "ce/gdi/bitmap.h"
#include "ce/gdi/dc.h"
#include "ce/gdi/fill.h"
#include "ce/img/imgdecmp.h"

namespace {

// Given to the decoder as its scale, with kMaxSide as both of its size limits.
constexpr int kScalePercent = 100;
constexpr int kMaxSide = 10000;
constexpr COLORREF kNoTransparentOverride = static_cast<COLORREF>(-1);

// The decoder is handed the whole file: there is never more data to give.
DWORD lNoMoreData(char*, DWORD, LPARAM) { return 0; }

// Every progress report of the decoder is ignored.
void lProgress(IImageRender*, BOOL, LPARAM) {}

}  // namespace

// The DC goes first, so neither the decoded bitmap nor the placeholder is still selected into a
// live DC when it is deleted.
CVOImage::~CVOImage() {
  if (mMemoryDc != nullptr)
    DeleteDC(mMemoryDc);  // releases the selected bitmap
  if (mBitmap != nullptr)
    DeleteObject(mBitmap);
  if (mPlaceholder != nullptr)
    DeleteObject(mPlaceholder);
}

int32_t CVOImage::Load(HDC dc, const uint8_t* data, uint32_t size) {
  if (mBitmap != nullptr) {
    // Out of the memory DC first: a selected bitmap cannot be deleted.
    SelectObject(mMemoryDc, mPlaceholder);
    DeleteObject(mBitmap);
    mBitmap = nullptr;
    mWidth = mHeight = 0;
  }
  // Only the first load makes the DC and its screen-sized placeholder; a later load reuses them
  // and takes only the bit depth from the DC it is given.
  if (mMemoryDc == nullptr) {
    mMemoryDc = CreateCompatibleDC(dc);
    if (mMemoryDc == nullptr)
      return 0;
    mPlaceholder = CreateCompatibleBitmap(dc, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES));
    SelectObject(mMemoryDc, mPlaceholder);
  }
  // The decoder is handed the whole file at once (current and maximum are both size) and stores
  // the new bitmap's handle in decoded through phBM.
  HBITMAP decoded = nullptr;
  DECOMPRESSIMAGEINFO info{};
  info.dwSize = sizeof info;
  info.pbBuffer = const_cast<BYTE*>(data);
  info.dwBufferMax = size;
  info.dwBufferCurrent = size;
  info.phBM = &decoded;
  info.ppImageRender = nullptr;
  info.iBitDepth = GetDeviceCaps(dc, BITSPIXEL);
  info.lParam = reinterpret_cast<LPARAM>(this);
  info.hdc = mMemoryDc;
  info.iScale = kScalePercent;
  info.iMaxWidth = kMaxSide;
  info.iMaxHeight = kMaxSide;
  info.pfnGetData = lNoMoreData;
  info.pfnImageProgress = lProgress;
  info.crTransparentOverride = kNoTransparentOverride;
  // By now the previous bitmap is deleted and the placeholder is selected, so a failed decode
  // leaves the object empty but ready for another load.
  if (DecompressImageIndirect(&info) < 0 || decoded == nullptr)
    return 0;
  // A decoded bitmap that cannot be selected is deleted, and the placeholder stays in the DC.
  if (SelectObject(mMemoryDc, decoded) == nullptr) {
    DeleteObject(decoded);
    return 0;
  }
  mBitmap = decoded;
  BITMAP shape{};
  // The size is read back from the bitmap the decoder produced.
  GetObjectW(mBitmap, sizeof shape, &shape);
  mWidth = static_cast<uint32_t>(shape.bmWidth);
  mHeight = static_cast<uint32_t>(shape.bmHeight);
  return 1;
}

void CVOImage::Draw(HDC target, int32_t x, int32_t y, int32_t width, int32_t height) const {
  const int w = static_cast<int>(mWidth);
  const int h = static_cast<int>(mHeight);
  // With both sides missing the image is copied at its own size; otherwise it is stretched.
  // CreateScaledBitmap fills in a single missing side before it calls, so the stretch never gets
  // kNotGiven for just one side.
  if (width == kNotGiven && height == kNotGiven)
    BitBlt(target, x, y, w, h, mMemoryDc, 0, 0, SRCCOPY);
  else
    StretchBlt(target, x, y, width, height, mMemoryDc, 0, 0, w, h, SRCCOPY);
}

// Example: a 40 x 20 image with width 30 and the other values not given gets height 30 x (20 / 40)
// = 15. The box becomes 30 x 30, and the image is drawn at (0, 7).
HBITMAP CVOImage::CreateScaledBitmap(int32_t width, int32_t height, int32_t boxWidth, int32_t boxHeight) {
  // Without an image there are no proportions to keep (and nothing to draw).
  if (mBitmap == nullptr || mWidth == 0 || mHeight == 0)
    return nullptr;
  const bool natural = width == kNotGiven && height == kNotGiven;
  if (width != kNotGiven && height == kNotGiven) {
    height = static_cast<int32_t>(static_cast<float>(width) *
                                  (static_cast<float>(mHeight) / static_cast<float>(mWidth)));
  } else if (height != kNotGiven && width == kNotGiven) {
    width = static_cast<int32_t>(static_cast<float>(height) *
                                 (static_cast<float>(mWidth) / static_cast<float>(mHeight)));
  } else if (natural) {
    width = static_cast<int32_t>(mWidth);
    height = static_cast<int32_t>(mHeight);
  }
  // If either box value is missing, both are replaced by the larger of the two drawn sides.
  if (boxWidth == kNotGiven || boxHeight == kNotGiven)
    boxWidth = boxHeight = width > height ? width : height;
  HBITMAP box = CreateCompatibleBitmap(mMemoryDc, boxWidth, boxHeight);
  if (box == nullptr)
    return nullptr;
  HDC canvas = CreateCompatibleDC(mMemoryDc);
  // The previous object is put back before the DC is deleted, so the returned bitmap is not left
  // selected anywhere.
  HGDIOBJ previous = SelectObject(canvas, box);
  const RECT all{0, 0, boxWidth, boxHeight};
  FillRect(canvas, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // The offsets are worked out in 64 bits. They are negative when the drawn size exceeds the box,
  // and the image is then clipped on both sides.
  const int64_t x = (int64_t{boxWidth} - width) / 2;
  const int64_t y = (int64_t{boxHeight} - height) / 2;
  if (natural)
    Draw(canvas, static_cast<int32_t>(x), static_cast<int32_t>(y), kNotGiven, kNotGiven);
  else
    Draw(canvas, static_cast<int32_t>(x), static_cast<int32_t>(y), width, height);
  SelectObject(canvas, previous);
  DeleteDC(canvas);
  return box;
}
