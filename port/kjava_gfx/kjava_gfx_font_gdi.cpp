// The text layer over the CE layer's GDI (see kjava_gfx_text.h).
//
// Characters are rendered white on black into an 8-bit top-down DIB section
// with a grey palette (entry i = grey i), selected into a memory DC; every
// non-zero byte of the rendering becomes one pixel of the drawing colour.
// The DIB has the screen rectangle's size: text is copied only where it lies
// within the DIB, the surface and the clip.
//
//   DIB byte of (column, row) = bits[row * stride + column],
//   stride = width rounded up to a multiple of 4
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ce/gdi/bitmap.h"
#include "ce/gdi/dc.h"
#include "ce/gdi/fill.h"
#include "ce/gdi/text.h"
#include "port/kjava_gfx/jk_gfx_font.h"
#include "port/kjava_gfx/kjava_gfx_target.h"
#include "port/kjava_gfx/kjava_gfx_text.h"

namespace {

constexpr int kGreyLevels = 256;
// The longest text drawn in one call; the rest of a longer one is dropped.
constexpr int kTextBufferUnits = 1024;
constexpr WCHAR kSpace = u' ';
constexpr const char16_t* kFaceNames[kJkFontFaces] = {u"Tahoma", u"Times New Roman"};

struct GreyDib {
  BITMAPINFOHEADER header;
  RGBQUAD palette[kGreyLevels];
};

struct TextLayer {
  HDC dc = nullptr;
  HBITMAP dib = nullptr;
  HGDIOBJ previousBitmap = nullptr;
  const uint8_t* bits = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;
};

TextLayer gLayer;
WCHAR gText[kTextBufferUnits];

HFONT lHandle(const JkFont* font) { return reinterpret_cast<HFONT>(static_cast<uintptr_t>(font->font)); }

const WCHAR* lUnits(const uint16_t* chars) { return reinterpret_cast<const WCHAR*>(chars); }

// The advance and cell height of the characters in the DC's font, with an
// italic font's overhang: the last character's trailing spacing.
SIZE lExtent(const JkFont* font, const uint16_t* chars, int32_t n) {
  SIZE size{0, 0};
  if (!GetTextExtentExPointW(gLayer.dc, lUnits(chars), n, 0, nullptr, nullptr, &size)) return SIZE{0, 0};
  if ((font->style & kJkFontStyleItalic) != 0) {
    ABC abc{};
    if (GetCharABCWidthsW(gLayer.dc, chars[n - 1], chars[n - 1], &abc)) size.cx += std::abs(abc.abcC);
  }
  return size;
}

}  // namespace

bool kjava_gfx_textOpen(int32_t width, int32_t height) {
  GreyDib info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = width;
  info.header.biHeight = -height;
  info.header.biPlanes = 1;
  info.header.biBitCount = 8;
  info.header.biCompression = BI_RGB;
  info.header.biClrUsed = kGreyLevels;
  for (int i = 0; i < kGreyLevels; ++i) info.palette[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  if (dc == nullptr) return false;
  HBITMAP dib =
      CreateDIBSection(dc, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
  if (dib == nullptr) {
    DeleteDC(dc);
    return false;
  }
  gLayer = TextLayer{dc,    dib,    SelectObject(dc, dib), static_cast<const uint8_t*>(bits),
                     width, height, (width + 3) & ~3};
  return true;
}

void kjava_gfx_textClose() {
  SelectObject(gLayer.dc, gLayer.previousBitmap);
  DeleteObject(gLayer.dib);
  DeleteDC(gLayer.dc);
  gLayer = TextLayer{};
}

void kjava_gfx_textCreateFont(JkFont* font) {
  LOGFONTW request{};
  request.lfHeight = kJkFontCellHeights[font->size];
  request.lfWeight = (font->style & kJkFontStyleBold) != 0 ? FW_BOLD : FW_NORMAL;
  request.lfItalic = (font->style & kJkFontStyleItalic) != 0 ? 1 : 0;
  request.lfUnderline = (font->style & kJkFontStyleUnderlined) != 0 ? 1 : 0;
  std::memcpy(request.lfFaceName, kFaceNames[font->face],
              std::char_traits<char16_t>::length(kFaceNames[font->face]) * sizeof(WCHAR));
  HFONT handle = CreateFontIndirectW(&request);
  if (handle == nullptr) return;
  font->font = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle));
  const HGDIOBJ previous = SelectObject(gLayer.dc, handle);
  TEXTMETRICW metrics{};
  if (GetTextMetricsW(gLayer.dc, &metrics)) {
    font->leading = metrics.tmExternalLeading;
    font->ascent = metrics.tmAscent;
    font->descent = metrics.tmDescent;
    font->height = metrics.tmHeight;
  }
  SelectObject(gLayer.dc, previous);
}

void kjava_gfx_textDeleteFont(JkFont* font) {
  if (font->font != 0) DeleteObject(lHandle(font));
  font->font = 0;
}

int32_t kjava_gfx_textWidth(const JkFont* font, const uint16_t* chars, int32_t n) {
  if (n < 1 || font->font == 0 || gLayer.dc == nullptr) return 0;
  const HGDIOBJ previous = SelectObject(gLayer.dc, lHandle(font));
  const SIZE extent = lExtent(font, chars, n);
  SelectObject(gLayer.dc, previous);
  return extent.cx;
}

int32_t kjava_gfx_textDraw(JkSurface* surface, const ClipRect* clip, const JkFont* font,
                           const uint16_t* chars, int32_t n, int32_t x, int32_t y, uint16_t pixel) {
  GfxTarget target;
  const int32_t open = gfx_openTarget(surface, clip, &target);
  if (open != kGfxReady) return open;
  if (n < 1 || font->font == 0 || gLayer.dc == nullptr) return 0;
  const HGDIOBJ previous = SelectObject(gLayer.dc, lHandle(font));
  const SIZE extent = lExtent(font, chars, n);
  const RECT area{0, 0, extent.cx, extent.cy};
  FillRect(gLayer.dc, &area, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  SetBkColor(gLayer.dc, 0);
  SetBkMode(gLayer.dc, TRANSPARENT);
  SetTextColor(gLayer.dc, RGB(255, 255, 255));
  SetTextAlign(gLayer.dc, TA_LEFT | TA_TOP);
  const int32_t units = std::min(n, kTextBufferUnits);
  for (int32_t i = 0; i < units; ++i) gText[i] = chars[i] < kSpace ? kSpace : WCHAR(chars[i]);
  ExtTextOutW(gLayer.dc, 0, 0, ETO_CLIPPED, nullptr, gText, UINT(units), nullptr);
  SelectObject(gLayer.dc, previous);

  // Text past the DIB's edge was not rendered: copy only what lies in it.
  GfxPlacement p;
  if (!gfx_place(target, x, y, std::min<int64_t>(extent.cx, gLayer.width),
                 std::min<int64_t>(extent.cy, gLayer.height), &p))
    return 0;
  for (int64_t row = p.ys; row < p.ye; ++row) {
    const uint8_t* from = gLayer.bits + (row - y) * gLayer.stride;
    uint16_t* to = target.row(row);
    for (int64_t column = p.xs; column < p.xe; ++column)
      if (from[column - x] != 0) to[column] = pixel;
  }
  return 0;
}
