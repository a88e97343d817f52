// GDI objects (see objects.h).
#include "ce/gdi/objects.h"

#include <cstring>
#include <unordered_map>

#include "ce/base/handle_table.h"
#include "ce/gdi/bitmap.h"
#include "ce/gdi/dc.h"
#include "ce/gdi/font.h"

namespace {

// Stock brush colours by GetStockObject index: white, three greys, black, then a sixth entry; the
// entry whose index is NULL_BRUSH is made hollow.
constexpr COLORREF kStockColors[] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128),
                                     RGB(64, 64, 64),    RGB(0, 0, 0),       0};
constexpr int kStockBrushes = sizeof kStockColors / sizeof kStockColors[0];

uint32_t objectValue(HGDIOBJ object) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object)); }
HGDIOBJ objectOf(uint32_t handle) { return reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(handle)); }

// The kind of a handle, without touching the last error.
CeHandleKind kindOf(HGDIOBJ object) { return static_cast<CeHandleKind>(objectValue(object) >> 28); }

// DCs holding each brush, by record (brush records live in ce/user).
int& brushUses(const CeBrush* brush) {
  // Keyed by record; counts rise and fall with SelectObject and vsCeGdi_deselectAll, and
  // DeleteObject refuses a brush whose count is above 0.
  static auto* uses = new std::unordered_map<const CeBrush*, int>;
  return (*uses)[brush];
}

}  // namespace

// Recursive, so code holding it may call functions that lock it again; never destroyed, so it
// outlives other statics.
std::recursive_mutex& vsCeGdi_lock() {
  static auto* lock = new std::recursive_mutex;
  return *lock;
}

HGDIOBJ GetStockObject(int index) {
  static uint32_t handles[kStockBrushes];
  static std::once_flag made;
  // The stock brushes are made once, thread-safely, on the first call for any index, SYSTEM_FONT
  // included.
  std::call_once(made, [] {
    for (int i = 0; i < kStockBrushes; ++i)
      handles[i] =
          vsCeHandle_create(CeHandleKind::Brush, new CeBrush{kStockColors[i], i == NULL_BRUSH, true});
  });
  // SYSTEM_FONT is checked first; any other index outside 0..5 returns null without setting a last
  // error.
  if (index == SYSTEM_FONT) return vsCeGdi_systemFont();
  return index >= 0 && index < kStockBrushes ? objectOf(handles[index]) : nullptr;
}

HBRUSH CreateSolidBrush(COLORREF color) {
  // The top byte of the colour is cleared: 0x01FF0000 is stored as 0x00FF0000.
  auto* brush = new CeBrush{color & 0x00FFFFFF, false, false};
  const uint32_t handle = vsCeHandle_create(CeHandleKind::Brush, brush);
  // A handle of 0 means the table took nothing, so the record is freed and null is returned.
  if (handle == 0) delete brush;
  return reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(handle));
}

const CeBrush* vsCeGdi_brush(HGDIOBJ brush) {
  return static_cast<const CeBrush*>(vsCeHandle_get(objectValue(brush), CeHandleKind::Brush));
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  std::lock_guard<std::recursive_mutex> guard(vsCeGdi_lock());
  CeDc* dc = vsCeGdi_dc(hdc);
  if (dc == nullptr) return nullptr;
  // The handle's kind picks the branch; a stale handle of a known kind fails in its lookup, and
  // any other kind fails with ERROR_INVALID_HANDLE.
  switch (kindOf(object)) {
    case CeHandleKind::Brush: {
      const CeBrush* brush = vsCeGdi_brush(object);
      if (brush == nullptr) return nullptr;
      const HGDIOBJ previous = dc->brush;
      // The old brush loses its use before the new one gains it, so reselecting the same brush
      // leaves its count unchanged.
      if (const CeBrush* old = vsCeGdi_brush(previous); old != nullptr) --brushUses(old);
      ++brushUses(brush);
      dc->brush = object;
      return previous;
    }
    case CeHandleKind::Font: {
      CeFont* font = vsCeGdi_font(object);
      if (font == nullptr) return nullptr;
      const HGDIOBJ previous = dc->font;
      if (CeFont* old = vsCeGdi_font(previous); old != nullptr) --old->selected;
      ++font->selected;
      dc->font = object;
      return previous;
    }
    case CeHandleKind::Bitmap: {
      CeBitmap* bitmap = vsCeGdi_bitmap(object);
      if (bitmap == nullptr) return nullptr;
      // Bitmaps go only into memory DCs; a non-stock bitmap may be in one DC at a time, though
      // reselecting it into its own DC is allowed, and stock bitmaps may be in any number.
      if (!dc->memory || (!bitmap->stock && bitmap->selectedInto != nullptr && bitmap->selectedInto != hdc)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
      }
      const HGDIOBJ previous = dc->bitmap;
      // Releasing the old bitmap before claiming the new one matters when they are the same: the
      // other order would leave selectedInto null.
      if (CeBitmap* old = vsCeGdi_bitmap(previous); old != nullptr && !old->stock)
        old->selectedInto = nullptr;
      if (!bitmap->stock) bitmap->selectedInto = hdc;
      dc->bitmap = object;
      return previous;
    }
    default:
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
  }
}

void vsCeGdi_deselectAll(CeDc* dc) {
  std::lock_guard<std::recursive_mutex> guard(vsCeGdi_lock());
  // Releases all three holds as SelectObject keeps them, then clears the handles so a second call
  // finds nothing to release.
  if (const CeBrush* brush = vsCeGdi_brush(dc->brush); brush != nullptr) --brushUses(brush);
  if (CeFont* font = vsCeGdi_font(dc->font); font != nullptr) --font->selected;
  if (CeBitmap* bitmap = vsCeGdi_bitmap(dc->bitmap); bitmap != nullptr && !bitmap->stock)
    bitmap->selectedInto = nullptr;
  dc->brush = dc->font = dc->bitmap = nullptr;
}

BOOL DeleteObject(HGDIOBJ object) {
  std::lock_guard<std::recursive_mutex> guard(vsCeGdi_lock());
  switch (kindOf(object)) {
    case CeHandleKind::Brush: {
      const CeBrush* brush = vsCeGdi_brush(object);
      if (brush == nullptr) return FALSE;
      // Stock objects are never deleted yet report success; an object still selected in a DC is
      // refused with FALSE.
      if (brush->stock) return TRUE;
      if (brushUses(brush) > 0) return FALSE;
      // Closing the handle yields its record, which is freed here.
      delete static_cast<CeBrush*>(vsCeHandle_close(objectValue(object), CeHandleKind::Brush));
      return TRUE;
    }
    case CeHandleKind::Font: {
      const CeFont* font = vsCeGdi_font(object);
      if (font == nullptr) return FALSE;
      if (font->stock) return TRUE;
      if (font->selected > 0) return FALSE;
      delete static_cast<CeFont*>(vsCeHandle_close(objectValue(object), CeHandleKind::Font));
      return TRUE;
    }
    case CeHandleKind::Bitmap: {
      const CeBitmap* bitmap = vsCeGdi_bitmap(object);
      if (bitmap == nullptr) return FALSE;
      if (bitmap->stock) return TRUE;
      if (bitmap->selectedInto != nullptr) return FALSE;
      delete static_cast<CeBitmap*>(vsCeHandle_close(objectValue(object), CeHandleKind::Bitmap));
      return TRUE;
    }
    default:
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
  }
}

int GetObjectW(HGDIOBJ object, int size, void* buffer) {
  std::lock_guard<std::recursive_mutex> guard(vsCeGdi_lock());
  const auto copy = [&](const void* data, int bytes) {
    // A null buffer asks for the size, 92 bytes for a font's LOGFONTW.
    if (buffer == nullptr) return bytes;
    if (size <= 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    // A short buffer gets the first `size` bytes and that count, such as 40 of a font's 92.
    const int n = size < bytes ? size : bytes;
    std::memcpy(buffer, data, static_cast<size_t>(n));
    return n;
  };
  switch (kindOf(object)) {
    case CeHandleKind::Bitmap: {
      const CeBitmap* b = vsCeGdi_bitmap(object);
      if (b == nullptr) return 0;
      // Bits per pixel in CeBitmapFormat order: Indexed8 8, Rgb555 and Rgb565 16, Rgb888x 32.
      static constexpr WORD kBits[] = {8, 16, 16, 32};
      // Width bytes is the row stride; the bits pointer is given out only for DIB sections, and
      // null for other bitmaps.
      const BITMAP info{0,
                        b->width,
                        b->height,
                        static_cast<LONG>(b->stride),
                        1,
                        kBits[static_cast<int>(b->format)],
                        b->dibSection ? b->bits : nullptr};
      return copy(&info, sizeof info);
    }
    case CeHandleKind::Font: {
      const CeFont* font = vsCeGdi_font(object);
      if (font == nullptr) return 0;
      return copy(&font->logfont, sizeof font->logfont);
    }
    default:
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
  }
}
