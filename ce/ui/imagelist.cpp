// Image lists (see imagelist.h): a CeImageList record per handle; its
// images as 0x00BBGGRR colours and masks (1: transparent), cx x cy each.
#include "ce/ui/imagelist.h"

#include <memory>
#include <mutex>
#include <vector>

#include "ce/base/handle_table.h"
#include "ce/base/lasterror.h"
#include "ce/ui/images.h"

namespace {

// The largest cx and cy that ImageList_Create accepts.
constexpr int kMaxSide = 256;

// `pixels` and `mask` both hold cx*cy entries, row by row.
struct Image {
  std::vector<COLORREF> pixels;
  std::vector<uint8_t> mask;
};

// Every image in a list has the list's cx x cy size.
struct CeImageList {
  int cx, cy;
  std::vector<Image> images;
};

// One lock covers every list, and it is never freed, like the dialog table.
std::mutex& listsLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

uint32_t valueOf(HIMAGELIST list) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(list)); }

// With the lock held.
CeImageList* recordLocked(HIMAGELIST list) {
  return static_cast<CeImageList*>(vsCeHandle_get(valueOf(list), CeHandleKind::ImageList));
}

// An image of cx x cy sampled from a w x h source (nearest pixel).
template <typename Pixel, typename Masked>
Image sample(int cx, int cy, int w, int h, Pixel pixel, Masked masked) {
  // Samples at pixel centres: sx = (2x+1)*w / (2cx), which always lies in 0..w-1. Example: w=16,
  // cx=32 maps x=0 and x=1 to 0 and x=2 to 1.
  Image image{std::vector<COLORREF>(static_cast<size_t>(cx) * static_cast<size_t>(cy)),
              std::vector<uint8_t>(static_cast<size_t>(cx) * static_cast<size_t>(cy))};
  for (int y = 0; y < cy; ++y) {
    for (int x = 0; x < cx; ++x) {
      const int sx = static_cast<int>((2 * static_cast<int64_t>(x) + 1) * w / (2 * static_cast<int64_t>(cx)));
      const int sy = static_cast<int>((2 * static_cast<int64_t>(y) + 1) * h / (2 * static_cast<int64_t>(cy)));
      const size_t at = static_cast<size_t>(y) * static_cast<size_t>(cx) + static_cast<size_t>(x);
      image.pixels[at] = pixel(sx, sy);
      image.mask[at] = masked(sx, sy) ? 1 : 0;
    }
  }
  return image;
}

// A pixel of a bitmap as a colour, through a memory DC's canvas.
COLORREF bitmapPixel(const CeBitmap& b, int x, int y) {
  // The canvas reads the bitmap's own bits, so this must run while those bits stay valid.
  CeCanvas canvas{b.bits,   b.width,  b.height,         b.bottomUp,
                  b.format, b.stride, b.palette.data(), static_cast<uint32_t>(b.palette.size())};
  return canvas.get(x, y);
}

}  // namespace

// The flags and the growth counts are ignored, and images are added on demand. A zero handle from
// the table means failure: the record is deleted and null returned.
HIMAGELIST ImageList_Create(int cx, int cy, UINT, int, int) {
  if (cx < 1 || cy < 1 || cx > kMaxSide || cy > kMaxSide) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* record = new CeImageList{cx, cy, {}};
  const uint32_t handle = vsCeHandle_create(CeHandleKind::ImageList, record);
  if (handle == 0) delete record;
  return reinterpret_cast<HIMAGELIST>(static_cast<uintptr_t>(handle));
}

BOOL ImageList_Destroy(HIMAGELIST list) {
  std::lock_guard<std::mutex> guard(listsLock());
  // The handle is closed under the list lock, so no other call can be using the record when it is
  // deleted.
  auto* record = static_cast<CeImageList*>(vsCeHandle_close(valueOf(list), CeHandleKind::ImageList));
  if (record == nullptr) return FALSE;
  delete record;
  return TRUE;
}

int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon) {
  const CeIcon* source = vsCeIcon_get(icon);
  std::lock_guard<std::mutex> guard(listsLock());
  CeImageList* record = recordLocked(list);
  // An index of -1 appends, 0..size-1 replaces, and any other index returns -1.
  if (record == nullptr || source == nullptr || index < -1 ||
      index >= static_cast<int>(record->images.size()))
    return -1;
  const CeImage& from = source->image;
  Image image = sample(
      record->cx, record->cy, from.width, from.height,
      [&](int x, int y) {
        const uint32_t c =
            from.pixels[static_cast<size_t>(y) * static_cast<size_t>(from.width) + static_cast<size_t>(x)];
        // The icon's pixels hold red in bits 16-23 and blue in bits 0-7. RGB reorders them into a
        // COLORREF.
        return RGB(static_cast<BYTE>(c >> 16), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c));
      },
      [&](int x, int y) {
        return from.mask[static_cast<size_t>(y) * static_cast<size_t>(from.width) + static_cast<size_t>(x)] !=
               0;
      });
  if (index == -1) {
    record->images.push_back(std::move(image));
    return static_cast<int>(record->images.size() - 1);
  }
  record->images[static_cast<size_t>(index)] = std::move(image);
  return index;
}

int ImageList_AddIcon(HIMAGELIST list, HICON icon) { return ImageList_ReplaceIcon(list, -1, icon); }

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask) {
  // The GDI lock is held across sampling, so both bitmaps stay valid. It is taken before the list
  // lock.
  std::lock_guard<std::recursive_mutex> gdi(vsCeGdi_lock());
  const CeBitmap* colors = vsCeGdi_bitmap(image);
  const CeBitmap* masks = mask != nullptr ? vsCeGdi_bitmap(mask) : nullptr;
  std::lock_guard<std::mutex> guard(listsLock());
  CeImageList* record = recordLocked(list);
  if (record == nullptr || colors == nullptr || (mask != nullptr && masks == nullptr) ||
      colors->width < record->cx)
    return -1;
  const int first = static_cast<int>(record->images.size());
  // Only whole images are cut from the strip. Example: width 50 with cx 16 gives 3 images and
  // leaves 2 columns unused. A source shorter than cy is stretched to cy rows.
  const int count = colors->width / record->cx;
  const int h = colors->height < record->cy ? colors->height : record->cy;
  for (int i = 0; i < count; ++i) {
    const int left = i * record->cx;
    record->images.push_back(sample(
        record->cx, record->cy, record->cx, h,
        [&](int x, int y) { return bitmapPixel(*colors, left + x, y); },
        [&](int x, int y) {
          // A white mask pixel makes that pixel transparent. Parts outside a smaller mask stay
          // opaque.
          return masks != nullptr && left + x < masks->width && y < masks->height &&
                 bitmapPixel(*masks, left + x, y) == RGB(0xFF, 0xFF, 0xFF);
        }));
  }
  return first;
}

BOOL ImageList_Remove(HIMAGELIST list, int index) {
  std::lock_guard<std::mutex> guard(listsLock());
  CeImageList* record = recordLocked(list);
  // An index of -1 removes every image.
  if (record == nullptr || index < -1 || index >= static_cast<int>(record->images.size())) return FALSE;
  if (index == -1)
    record->images.clear();
  else
    record->images.erase(record->images.begin() + index);
  return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST list) {
  std::lock_guard<std::mutex> guard(listsLock());
  const CeImageList* record = recordLocked(list);
  return record == nullptr ? 0 : static_cast<int>(record->images.size());
}

bool vsCeImageList_size(HIMAGELIST list, int* cx, int* cy) {
  std::lock_guard<std::mutex> guard(listsLock());
  const CeImageList* record = recordLocked(list);
  if (record == nullptr) return false;
  *cx = record->cx;
  *cy = record->cy;
  return true;
}

bool vsCeImageList_draw(HIMAGELIST list, int index, HDC hdc, int x, int y) {
  Image image;
  int cx, cy;
  {
    std::lock_guard<std::mutex> guard(listsLock());
    const CeImageList* record = recordLocked(list);
    if (record == nullptr || index < 0 || index >= static_cast<int>(record->images.size())) return false;
    // The image is copied under the lock and drawn after the lock is released, so a concurrent
    // remove cannot invalidate it.
    image = record->images[static_cast<size_t>(index)];
    cx = record->cx;
    cy = record->cy;
  }
  return vsCeGdi_draw(hdc, RECT{x, y, x + cx, y + cy}, [&](CeCanvas& canvas, const RECT& clip) {
    for (int j = 0; j < cy; ++j) {
      for (int i = 0; i < cx; ++i) {
        const size_t at = static_cast<size_t>(j) * static_cast<size_t>(cx) + static_cast<size_t>(i);
        const LONG px = x + i, py = y + j;
        // Only opaque pixels that fall inside the clip rectangle are written; transparent ones
        // leave the destination as it was.
        if (image.mask[at] == 0 && px >= clip.left && px < clip.right && py >= clip.top && py < clip.bottom)
          canvas.set(px, py, image.pixels[at]);
      }
    }
  });
}
