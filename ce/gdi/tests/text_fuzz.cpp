// fuzz_gdi_text: a LOGFONTW, drawing parameters and a UTF-16 text through
// metrics, extents, fit counts, ExtTextOutW and DrawTextW on a small 8-bit
// DIB. Text is white on black in transparent mode, clipped to a rectangle
// inside the DIB: every byte outside it must stay 0, every byte inside be 0
// or 255; extents must agree with their running sums.
//
// Input: 92 bytes of LOGFONTW (lfHeight taken modulo 32, keeping runs
// cheap), then options, alignment, DrawTextW format, x, y (signed bytes),
// the maximum extent (a signed byte), then the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ce/gdi/bitmap.h"
#include "ce/gdi/fill.h"
#include "ce/gdi/text.h"

namespace {

constexpr LONG kWidth = 40, kHeight = 32;
constexpr RECT kClip{4, 4, 36, 28};
constexpr size_t kHeader = sizeof(LOGFONTW) + 6;
constexpr size_t kMaxUnits = 96;

struct Target {
  HDC dc;
  uint8_t* bits;
};

Target target() {
  static const Target made = [] {
    struct {
      BITMAPINFOHEADER header;
      RGBQUAD colors[256];
    } info{};
    info.header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
    for (int i = 0; i < 256; ++i)
      info.colors[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    void* bits = nullptr;
    const HBITMAP dib = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                         &bits, nullptr, 0);
    const HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, dib);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    return Target{dc, static_cast<uint8_t*>(bits)};
  }();
  return made;
}

void checkPixels(const Target& t) {
  for (LONG y = 0; y < kHeight; ++y)
    for (LONG x = 0; x < kWidth; ++x) {
      const uint8_t v = t.bits[y * kWidth + x];
      const bool inside = x >= kClip.left && x < kClip.right && y >= kClip.top && y < kClip.bottom;
      if ((!inside && v != 0) || (v != 0 && v != 255)) abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeader) return 0;
  LOGFONTW logfont;
  std::memcpy(&logfont, data, sizeof logfont);
  logfont.lfHeight %= 32;
  const uint8_t* p = data + sizeof logfont;
  const UINT options = p[0];
  const UINT align = p[1];
  const UINT format = p[2] & ~DT_CALCRECT;
  const int x = static_cast<int8_t>(p[3]), y = static_cast<int8_t>(p[4]);
  const int maxExtent = static_cast<int8_t>(p[5]);
  std::vector<WCHAR> text((size - kHeader) / 2 > kMaxUnits ? kMaxUnits : (size - kHeader) / 2);
  if (!text.empty()) std::memcpy(text.data(), data + kHeader, text.size() * 2);
  const int count = static_cast<int>(text.size());

  const Target t = target();
  const HFONT font = CreateFontIndirectW(&logfont);
  if (font == nullptr) return 0;
  const HGDIOBJ previous = SelectObject(t.dc, font);
  std::memset(t.bits, 0, static_cast<size_t>(kWidth) * kHeight);

  TEXTMETRICW tm;
  if (!GetTextMetricsW(t.dc, &tm) || tm.tmHeight < 1 || tm.tmAscent + tm.tmDescent != tm.tmHeight) abort();
  SIZE size32{}, sizeEx{};
  int fit = -1;
  std::vector<int> dx(text.size() + 1, -1);
  if (!GetTextExtentPoint32W(t.dc, text.data(), count, &size32) ||
      !GetTextExtentExPointW(t.dc, text.data(), count, maxExtent, &fit, dx.data(), &sizeEx))
    abort();
  if (size32.cx != sizeEx.cx || size32.cy != tm.tmHeight || fit < 0 || fit > count) abort();
  for (int i = 0; i < count; ++i)
    if (dx[i] < (i > 0 ? dx[i - 1] : 0) || dx[i] > sizeEx.cx) abort();
  if (count > 0 && (dx[count - 1] != sizeEx.cx || dx[count] != -1)) abort();
  if (fit > 0 && dx[fit - 1] > maxExtent) abort();
  ABC abc[4];
  if (count > 0 && !GetCharABCWidthsW(t.dc, text[0], text[0] + 3u, abc)) abort();

  SetTextAlign(t.dc, align);
  ExtTextOutW(t.dc, x, y, options | ETO_CLIPPED, &kClip, text.data(), static_cast<UINT>(count), nullptr);
  checkPixels(t);
  RECT rect = kClip;
  DrawTextW(t.dc, text.data(), count, &rect, format);
  checkPixels(t);
  RECT calc = kClip;
  DrawTextW(t.dc, text.data(), count, &calc, format | DT_CALCRECT);
  if (calc.left != kClip.left || calc.top != kClip.top || calc.right < calc.left || calc.bottom < calc.top)
    abort();

  SelectObject(t.dc, previous);
  if (!DeleteObject(font)) abort();
  return 0;
}
