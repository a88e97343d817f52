// Memory DCs and bitmaps: copies between every pair of pixel formats and
// orientations with clipping at each edge, nearest-pixel stretching, palette
// matching, channel widening, DIB section limits, stale handles and the
// rules for deleting selected objects. Pixels are read straight from the
// DIB sections' memory.
#include "ce/gdi/bitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ce/gdi/fill.h"
#include "ce/gdi/font.h"

namespace {

// One pixel format under test: bits and compression go straight into the header, and the three
// masks are written after it only when compression is BI_BITFIELDS.
struct Format {
  const char* name;
  WORD bits;
  DWORD compression;
  DWORD masks[3];
};

// The tests pick formats by position (0 is the 8-bit palette format, 1 the 16-bit BI_RGB format
// that color() reads as 5-5-5, 2 the 5-6-5 bitfields format, 3 the 32-bit format), so reordering
// this table changes what those tests check.
constexpr Format kFormats[] = {
    {"8", 8, BI_RGB, {}},
    {"555", 16, BI_RGB, {}},
    {"565", 16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}},
    {"32", 32, BI_RGB, {}},
};

// Colours every format holds exactly: red and blue from the values 5-bit
// channels widen to, green 0 or 255. White is the untouched background.
constexpr COLORREF kColors[] = {RGB(0, 0, 0),     RGB(66, 0, 132),  RGB(132, 255, 66), RGB(198, 0, 255),
                                RGB(255, 255, 0), RGB(0, 255, 198), RGB(255, 0, 66)};
// The fill that marks pixels a copy must leave alone; infoFor also appends it as the eighth entry
// of the default 8-bit palette, so white is representable there too.
constexpr COLORREF kWhite = RGB(255, 255, 255);

// A BITMAPINFO with room for a full palette.
struct Info {
  // The 256 entries after the header hold either a full 8-bit palette or, in their first 12 bytes,
  // the three BI_BITFIELDS masks.
  BITMAPINFOHEADER header;
  RGBQUAD colors[256];
};

// The height keeps its sign, so a negative value asks for a top-down section. An 8-bit format with
// no palette given gets the seven kColors plus white, eight entries in all.
Info infoFor(const Format& f, LONG width, LONG height, const std::vector<COLORREF>& palette = {}) {
  Info info{};
  info.header =
      BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, height, 1, f.bits, f.compression, 0, 0, 0, 0, 0};
  // The masks go directly after the header, which is where a BI_BITFIELDS section expects them.
  if (f.compression == BI_BITFIELDS) std::memcpy(info.colors, f.masks, sizeof f.masks);
  if (f.bits == 8) {
    std::vector<COLORREF> p = palette;
    if (p.empty()) {
      p.assign(std::begin(kColors), std::end(kColors));
      p.push_back(kWhite);
    }
    // COLORREF is 0x00BBGGRR while RGBQUAD lists blue, green, red: p >> 16 is blue and the low
    // byte is red, each narrowed to BYTE.
    for (size_t i = 0; i < p.size(); ++i)
      info.colors[i] =
          RGBQUAD{static_cast<BYTE>(p[i] >> 16), static_cast<BYTE>(p[i] >> 8), static_cast<BYTE>(p[i]), 0};
    // Only the entries actually written are declared, and Dib reads this count back to build its
    // palette.
    info.header.biClrUsed = static_cast<DWORD>(p.size());
  }
  return info;
}

// A memory DC holding a DIB section, with the section's memory.
struct Dib {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  uint8_t* bits = nullptr;
  Format format;
  LONG width, height;
  bool bottomUp;
  std::vector<COLORREF> palette;

  // Builds the section, a memory DC and the selection in that order. previous keeps the DC's
  // initial bitmap so the destructor can put it back.
  Dib(const Format& f, LONG w, LONG h, bool up, std::vector<COLORREF> pal = {})
      : format(f), width(w), height(h), bottomUp(up) {
    // For formats other than 8-bit, biClrUsed is 0, so the palette stays empty and color() never
    // indexes it.
    const Info info = infoFor(f, w, up ? h : -h, pal);
    for (DWORD i = 0; i < info.header.biClrUsed; ++i)
      palette.push_back(RGB(info.colors[i].rgbRed, info.colors[i].rgbGreen, info.colors[i].rgbBlue));
    void* memory = nullptr;
    bitmap = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &memory,
                              nullptr, 0);
    bits = static_cast<uint8_t*>(memory);
    dc = CreateCompatibleDC(nullptr);
    previous = SelectObject(dc, bitmap);
  }
  // Deselecting must come first: DeleteObject refuses a bitmap still selected into a DC, so
  // deleting it straight away would return FALSE and leave it alive.
  ~Dib() {
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // Rows are padded to whole 32-bit words: 3 pixels at 8 bits gives (24 + 31) / 32 * 4 = 4 bytes,
  // and 6 pixels at 16 bits gives 12.
  size_t stride() const { return (static_cast<size_t>(width) * format.bits + 31) / 32 * 4; }
  // A bottom-up section stores the last row first: with height 2, logical row 0 is memory row 1.
  uint8_t* row(LONG y) const { return bits + stride() * static_cast<size_t>(bottomUp ? height - 1 - y : y); }
  // The raw value at (x, y).
  uint32_t raw(LONG x, LONG y) const {
    const uint8_t* r = row(y);
    if (format.bits == 8) return r[x];
    if (format.bits == 16) return reinterpret_cast<const uint16_t*>(r)[x];
    return reinterpret_cast<const uint32_t*>(r)[x];
  }
  COLORREF color(LONG x, LONG y) const {
    const uint32_t p = raw(x, y);
    const auto w5 = [](uint32_t v) { return static_cast<BYTE>(v << 3 | v >> 2); };
    // An index past the palette yields 0xFFFFFFFF, which no RGB() value equals, so such a pixel
    // fails every comparison.
    if (format.bits == 8) return p < palette.size() ? palette[p] : 0xFFFFFFFF;
    if (format.bits == 32)
      return RGB(static_cast<BYTE>(p >> 16), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p));
    // 5-bit channels widen by repeating their top bits: 31 becomes 248 | 7 = 255, and 16 becomes
    // 128 | 4 = 132.
    if (format.compression == BI_RGB) return RGB(w5(p >> 10 & 31), w5(p >> 5 & 31), w5(p & 31));
    // The 6-bit green uses v << 2 | v >> 4: raw 0x0420 has green 33, giving 132 | 2 = 134.
    return RGB(w5(p >> 11), static_cast<BYTE>((p >> 5 & 63) << 2 | (p >> 5 & 63) >> 4), w5(p & 31));
  }
  // The brush is passed to FillRect rather than selected, so deleting it right afterwards
  // succeeds.
  void fill(COLORREF c) const {
    const HBRUSH brush = CreateSolidBrush(c);
    const RECT all{0, 0, width, height};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
  }
};

// Prints the COLORREF as BBGGRR hex, so a failing comparison shows readable channels instead of a
// decimal number.
std::string hex(COLORREF c) {
  char text[16];
  std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(c));
  return text;
}

// The loops cover 4 source formats times 2 orientations times 4 target formats times 2
// orientations, 64 pairs. Each pair copies the 4 x 3 block at source (1, 1) to seven positions and
// checks all 30 target pixels.
TEST(CeGdi, BitBltBetweenEveryFormatAndOrientationClippedAtEachEdge) {
  constexpr LONG kSw = 5, kSh = 4, kDw = 6, kDh = 5;
  // Target positions of a 4 x 3 copy from (1, 1): inside, and past each edge.
  const POINT kAt[] = {{1, 1}, {-2, 1}, {4, 1}, {1, -2}, {1, 4}, {-3, -2}, {4, 3}};
  int checked = 0;
  for (const Format& sf : kFormats)
    for (const bool sUp : {false, true})
      for (const Format& df : kFormats)
        for (const bool dUp : {false, true}) {
          Dib source(sf, kSw, kSh, sUp), target(df, kDw, kDh, dUp);
          ASSERT_NE(source.bitmap, nullptr);
          ASSERT_NE(target.bitmap, nullptr);
          // The source pattern goes in through the raw memory of a 32-bit DIB.
          Dib pattern(kFormats[3], kSw, kSh, false);
          // The pattern's colour at (x, y) is kColors[(x + 2y) % 7]. The swap moves COLORREF's low
          // red byte into the high byte of the section's 0x00RRGGBB.
          for (LONG y = 0; y < kSh; ++y)
            for (LONG x = 0; x < kSw; ++x)
              reinterpret_cast<uint32_t*>(pattern.row(y))[x] = (kColors[(x + 2 * y) % 7] & 0xFF) << 16 |
                                                               (kColors[(x + 2 * y) % 7] & 0xFF00) |
                                                               (kColors[(x + 2 * y) % 7] >> 16 & 0xFF);
          // Converting the 32-bit pattern into the source format loses nothing, because every
          // kColors entry is exact in every format.
          ASSERT_TRUE(BitBlt(source.dc, 0, 0, kSw, kSh, pattern.dc, 0, 0, SRCCOPY));
          for (const POINT at : kAt) {
            // Each position starts from white again, so pixels left by the previous copy are not
            // mistaken for this one's.
            target.fill(kWhite);
            ASSERT_TRUE(BitBlt(target.dc, at.x, at.y, 4, 3, source.dc, 1, 1, SRCCOPY));
            for (LONG y = 0; y < kDh; ++y)
              for (LONG x = 0; x < kDw; ++x) {
                // Target x maps back to source column x - at.x + 1 because the copy starts at
                // source (1, 1). For the copy at (-2, 1), target (0, 1) takes source (3, 1), index
                // (3 + 2) % 7 = 5.
                const LONG u = x - at.x + 1, v = y - at.y + 1;
                const bool inside = x >= at.x && x < at.x + 4 && y >= at.y && y < at.y + 3;
                const COLORREF want = inside ? kColors[(u + 2 * v) % 7] : kWhite;
                ASSERT_EQ(hex(target.color(x, y)), hex(want))
                    << sf.name << (sUp ? " bottom-up" : " top-down") << " -> " << df.name
                    << (dUp ? " bottom-up" : " top-down") << ", copy at (" << at.x << ", " << at.y
                    << "), pixel (" << x << ", " << y << ")";
                ++checked;
              }
          }
        }
  // 64 format pairs times 7 positions times 6 x 5 pixels.
  EXPECT_EQ(checked, 64 * 7 * kDw * kDh);
}

TEST(CeGdi, BottomUpSectionsKeepTheLastRowFirstInMemory) {
  // Each section is 3 words per row, so the second row in memory begins at word 3. Untouched words
  // are expected to read 0 in a fresh section.
  Dib up(kFormats[3], 3, 2, true), down(kFormats[3], 3, 2, false);
  const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  const RECT top{0, 0, 3, 1};
  FillRect(up.dc, &top, red);
  FillRect(down.dc, &top, red);
  DeleteObject(red);
  const auto* upWords = reinterpret_cast<const uint32_t*>(up.bits);
  const auto* downWords = reinterpret_cast<const uint32_t*>(down.bits);
  // 0x00RRGGBB; row 0 of a bottom-up section is the second row in memory.
  EXPECT_EQ(upWords[0], 0u);
  EXPECT_EQ(upWords[3], 0x00FF0000u);
  EXPECT_EQ(downWords[0], 0x00FF0000u);
  EXPECT_EQ(downWords[3], 0u);
}

TEST(CeGdi, StretchBltSamplesTheNearestSourcePixel) {
  Dib source(kFormats[3], 3, 2, false), target(kFormats[3], 7, 5, false);
  for (LONG y = 0; y < 2; ++y)
    for (LONG x = 0; x < 3; ++x)
      reinterpret_cast<uint32_t*>(source.row(y))[x] = static_cast<uint32_t>(0x10 * y + x + 1);
  ASSERT_TRUE(StretchBlt(target.dc, 0, 0, 7, 5, source.dc, 0, 0, 3, 2, SRCCOPY));
  // floor((2i + 1) * 3 / 14) and floor((2j + 1) * 2 / 10).
  const LONG kColumn[7] = {0, 0, 1, 1, 1, 2, 2};
  const LONG kRow[5] = {0, 0, 1, 1, 1};
  for (LONG j = 0; j < 5; ++j)
    for (LONG i = 0; i < 7; ++i)
      EXPECT_EQ(target.raw(i, j), static_cast<uint32_t>(0x10 * kRow[j] + kColumn[i] + 1))
          << "(" << i << ", " << j << ")";

  struct Bad {
    const char* what;
    int w, h, sw, sh;
    DWORD rop;
  };
  // Negative extents on either side, or any raster operation other than SRCCOPY, must fail with
  // ERROR_INVALID_PARAMETER. The closing BitBlt checks that only the return value rejects that
  // operation.
  const Bad kBad[] = {{"negative width", -7, 5, 3, 2, SRCCOPY},
                      {"negative height", 7, -5, 3, 2, SRCCOPY},
                      {"negative source width", 7, 5, -3, 2, SRCCOPY},
                      {"negative source height", 7, 5, 3, -2, SRCCOPY},
                      {"another operation", 7, 5, 3, 2, 0x00EE0086}};
  for (const Bad& b : kBad) {
    SetLastError(0);
    EXPECT_FALSE(StretchBlt(target.dc, 0, 0, b.w, b.h, source.dc, 0, 0, b.sw, b.sh, b.rop)) << b.what;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << b.what;
  }
  EXPECT_FALSE(BitBlt(target.dc, 0, 0, 1, 1, source.dc, 0, 0, 0x00EE0086));
}

TEST(CeGdi, EightBitTargetsTakeTheNearestEntryTiesToTheLowest) {
  // Entries 1 and 2 are equal, so a match on that colour must choose 1. (15, 15, 15) lies as far
  // from entry 0 as from entry 1 and must choose 0.
  const std::vector<COLORREF> palette = {RGB(10, 10, 10), RGB(20, 20, 20), RGB(20, 20, 20), RGB(200, 0, 0)};
  Dib dib(kFormats[0], 1, 1, false, palette);
  struct Case {
    COLORREF color;
    uint32_t index;
  };
  const Case kCases[] = {{RGB(15, 15, 15), 0},
                         {RGB(20, 20, 20), 1},
                         {RGB(16, 16, 16), 1},
                         {RGB(255, 0, 0), 3},
                         {RGB(0, 0, 0), 0}};
  for (const Case& c : kCases) {
    dib.fill(c.color);
    EXPECT_EQ(dib.raw(0, 0), c.index) << hex(c.color);
  }
}

TEST(CeGdi, NarrowChannelsWidenByBitReplication) {
  struct Case {
    const Format& format;
    uint32_t raw;
    COLORREF want;
  };
  // Each raw value lands in a 1 x 1 source and is read back through a 32-bit copy. In 5-5-5,
  // 0x4210 holds 16 in every channel (132 after widening) and 0x0001 holds blue 1 (8). In 5-6-5,
  // 0x0800 holds red 1 (8).
  const Case kCases[] = {{kFormats[1], 0x7FFF, RGB(255, 255, 255)}, {kFormats[1], 0x4210, RGB(132, 132, 132)},
                         {kFormats[1], 0x0001, RGB(0, 0, 8)},       {kFormats[2], 0xFFFF, RGB(255, 255, 255)},
                         {kFormats[2], 0x0420, RGB(0, 134, 0)},     {kFormats[2], 0x0800, RGB(8, 0, 0)}};
  for (const Case& c : kCases) {
    Dib source(c.format, 1, 1, false), target(kFormats[3], 1, 1, false);
    *reinterpret_cast<uint16_t*>(source.bits) = static_cast<uint16_t>(c.raw);
    ASSERT_TRUE(BitBlt(target.dc, 0, 0, 1, 1, source.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(hex(target.color(0, 0)), hex(c.want)) << c.format.name << " " << c.raw;
  }
}

TEST(CeGdi, DibSectionLimits) {
  struct Case {
    const char* what;
    LONG width, height;
    WORD planes, bits;
    DWORD compression, size, colors;
    DWORD error;  // 0: made
  };
  // 4096 x 4096 x 4 bytes is exactly 64 MiB. At 4097 wide the rows take 16388 bytes, which is
  // over. 8192 x 8192 keeps within the side limit but fails on memory.
  const Case kCases[] = {
      {"largest side", 8192, 1, 1, 8, BI_RGB, 40, 0, 0},
      {"8193 wide", 8193, 1, 1, 8, BI_RGB, 40, 0, ERROR_INVALID_PARAMETER},
      {"8193 tall, top-down", 1, -8193, 1, 8, BI_RGB, 40, 0, ERROR_INVALID_PARAMETER},
      {"zero wide", 0, 1, 1, 8, BI_RGB, 40, 0, ERROR_INVALID_PARAMETER},
      {"zero tall", 1, 0, 1, 8, BI_RGB, 40, 0, ERROR_INVALID_PARAMETER},
      {"exactly 64 MiB", 4096, -4096, 1, 32, BI_RGB, 40, 0, 0},
      {"over 64 MiB", 4097, 4096, 1, 32, BI_RGB, 40, 0, ERROR_NOT_ENOUGH_MEMORY},
      {"8192 x 8192 x 32", 8192, 8192, 1, 32, BI_RGB, 40, 0, ERROR_NOT_ENOUGH_MEMORY},
      {"two planes", 4, 4, 2, 8, BI_RGB, 40, 0, ERROR_INVALID_PARAMETER},
      {"a 12-byte header", 4, 4, 1, 8, BI_RGB, 12, 0, ERROR_INVALID_PARAMETER},
      {"257 palette entries", 4, 4, 1, 8, BI_RGB, 40, 257, ERROR_INVALID_PARAMETER},
      {"24 bpp", 4, 4, 1, 24, BI_RGB, 40, 0, ERROR_INVALID_PARAMETER},
      {"32 bpp bitfields", 4, 4, 1, 32, BI_BITFIELDS, 40, 0, ERROR_INVALID_PARAMETER},
      {"16 bpp odd masks", 4, 4, 1, 16, BI_BITFIELDS, 40, 0, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : kCases) {
    Info info{};
    info.header =
        BITMAPINFOHEADER{c.size, c.width, c.height, c.planes, c.bits, c.compression, 0, 0, 0, c.colors, 0};
    // The masks are written for every case but only count with BI_BITFIELDS, where they are not
    // the 5-6-5 set and must be refused.
    const DWORD odd[3] = {0xF000, 0x0F00, 0x00FF};
    std::memcpy(info.colors, odd, sizeof odd);
    SetLastError(0);
    // bits starts non-null, so a failing call passes only if it clears the pointer, and a
    // successful call must set it.
    void* bits = &info;
    const HBITMAP made = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                          &bits, nullptr, 0);
    if (c.error == 0) {
      EXPECT_NE(made, nullptr) << c.what;
      EXPECT_NE(bits, nullptr) << c.what;
      EXPECT_TRUE(DeleteObject(made)) << c.what;
    } else {
      EXPECT_EQ(made, nullptr) << c.what;
      EXPECT_EQ(bits, nullptr) << c.what;
      EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
  }
}

TEST(CeGdi, GetObjectAndDeviceCaps) {
  Dib dib(kFormats[0], 3, 2, true);
  BITMAP b{};
  EXPECT_EQ(GetObjectW(dib.bitmap, sizeof b, &b), static_cast<int>(sizeof b));
  EXPECT_EQ(b.bmWidth, 3);
  EXPECT_EQ(b.bmHeight, 2);
  // 3 pixels at 8 bits take 3 bytes, padded to 4.
  EXPECT_EQ(b.bmWidthBytes, 4);  // rows DWORD-aligned
  EXPECT_EQ(b.bmBitsPixel, 8);
  EXPECT_EQ(b.bmPlanes, 1);
  EXPECT_EQ(b.bmBits, dib.bits);
  const HBITMAP compatible = CreateCompatibleBitmap(dib.dc, 5, 1);
  EXPECT_EQ(GetObjectW(compatible, sizeof b, &b), static_cast<int>(sizeof b));
  // A bitmap compatible with a memory DC takes the device's 16 bits, not the selected DIB's 8: 5
  // pixels are 10 bytes, padded to 12, and it has no pixel pointer.
  EXPECT_EQ(b.bmBitsPixel, 16);
  EXPECT_EQ(b.bmWidthBytes, 12);
  EXPECT_EQ(b.bmBits, nullptr);
  // With a null buffer GetObjectW answers the size a BITMAP needs.
  EXPECT_EQ(GetObjectW(compatible, 0, nullptr), static_cast<int>(sizeof b));
  DeleteObject(compatible);

  const std::pair<int, int> kCaps[] = {{BITSPIXEL, 16}, {PLANES, 1},      {HORZRES, 240},
                                       {VERTRES, 320},  {LOGPIXELSX, 96}, {LOGPIXELSY, 96}};
  for (const auto& [index, value] : kCaps) EXPECT_EQ(GetDeviceCaps(dib.dc, index), value) << index;
}

TEST(CeGdi, NewDcsStartWithTheDocumentedAttributes) {
  const HDC dc = CreateCompatibleDC(nullptr);
  // Each setter returns the previous value, so its first call reveals the DC's default.
  EXPECT_EQ(SetTextColor(dc, RGB(1, 2, 3)), RGB(0, 0, 0));
  EXPECT_EQ(SetBkColor(dc, RGB(1, 2, 3)), RGB(255, 255, 255));
  EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
  EXPECT_EQ(SetTextAlign(dc, TA_CENTER | TA_BASELINE), TA_LEFT | TA_TOP);
  LOGFONTW logfont{};
  logfont.lfHeight = 12;
  const HFONT font = CreateFontIndirectW(&logfont);
  EXPECT_EQ(SelectObject(dc, font), GetStockObject(SYSTEM_FONT));
  // The 1 x 1 bitmap a memory DC starts with.
  Dib dib(kFormats[3], 2, 2, false);
  // The bitmap must leave dib.dc before it can go into dc, because a bitmap sits in at most one
  // memory DC. The answer at 405 is then dc's initial bitmap.
  SelectObject(dib.dc, dib.previous);
  BITMAP b{};
  const HGDIOBJ initial = SelectObject(dc, dib.bitmap);
  ASSERT_NE(initial, nullptr);
  GetObjectW(initial, sizeof b, &b);
  EXPECT_EQ(b.bmWidth, 1);
  EXPECT_EQ(b.bmHeight, 1);
  // DeleteDC releases the font and the bitmap, so the font can be deleted next and the bitmap
  // reselected into dib.dc.
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_TRUE(DeleteObject(font));
  // Putting back the initial bitmap's handle keeps Dib's destructor able to deselect and delete
  // the section.
  dib.previous = SelectObject(dib.dc, dib.bitmap);
}

TEST(CeGdi, StaleAndWrongKindHandlesGiveInvalidHandle) {
  const HDC dc = CreateCompatibleDC(nullptr);
  const HBITMAP bitmap = CreateCompatibleBitmap(dc, 2, 2);
  const HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  const HDC deadDc = CreateCompatibleDC(nullptr);
  ASSERT_TRUE(DeleteDC(deadDc));
  const HBITMAP deadBitmap = CreateCompatibleBitmap(dc, 2, 2);
  ASSERT_TRUE(DeleteObject(deadBitmap));
  // A live brush handle used as a DC, so the kind check rather than the liveness check must reject
  // it.
  const HDC brushAsDc = reinterpret_cast<HDC>(brush);
  struct Case {
    const char* what;
    bool (*call)(HDC dc, HDC other, HGDIOBJ object);
    HDC other;
    HGDIOBJ object;
  };
  // Each call answers true on success; each must fail and leave ERROR_INVALID_HANDLE. The call
  // gets the live dc, the case's other DC and its object, and the lambdas capture nothing so they
  // convert to the function pointer.
  const Case kCases[] = {
      {"select a deleted bitmap", [](HDC d, HDC, HGDIOBJ o) { return SelectObject(d, o) != nullptr; },
       nullptr, deadBitmap},
      {"select into a deleted DC", [](HDC, HDC x, HGDIOBJ o) { return SelectObject(x, o) != nullptr; },
       deadDc, bitmap},
      {"select into a brush", [](HDC, HDC x, HGDIOBJ o) { return SelectObject(x, o) != nullptr; }, brushAsDc,
       bitmap},
      {"select a DC", [](HDC d, HDC x, HGDIOBJ) { return SelectObject(d, x) != nullptr; }, deadDc, nullptr},
      {"delete twice", [](HDC, HDC, HGDIOBJ o) { return DeleteObject(o) != FALSE; }, nullptr, deadBitmap},
      {"delete a DC as an object", [](HDC d, HDC, HGDIOBJ) { return DeleteObject(d) != FALSE; }, nullptr,
       nullptr},
      {"DeleteDC of a brush", [](HDC, HDC x, HGDIOBJ) { return DeleteDC(x) != FALSE; }, brushAsDc, nullptr},
      {"DeleteDC twice", [](HDC, HDC x, HGDIOBJ) { return DeleteDC(x) != FALSE; }, deadDc, nullptr},
      {"BitBlt from a deleted DC",
       [](HDC d, HDC x, HGDIOBJ) { return BitBlt(d, 0, 0, 1, 1, x, 0, 0, SRCCOPY) != 0; }, deadDc, nullptr},
      {"BitBlt into a deleted DC",
       [](HDC d, HDC x, HGDIOBJ) { return BitBlt(x, 0, 0, 1, 1, d, 0, 0, SRCCOPY) != 0; }, deadDc, nullptr},
      {"GetObjectW of a deleted bitmap",
       [](HDC, HDC, HGDIOBJ o) {
         BITMAP b;
         return GetObjectW(o, sizeof b, &b) != 0;
       },
       nullptr, deadBitmap},
      {"CreateCompatibleDC of a deleted DC",
       [](HDC, HDC x, HGDIOBJ) { return CreateCompatibleDC(x) != nullptr; }, deadDc, nullptr},
      {"CreateCompatibleBitmap of a brush",
       [](HDC, HDC x, HGDIOBJ) { return CreateCompatibleBitmap(x, 1, 1) != nullptr; }, brushAsDc, nullptr},
      {"SetBkMode on a deleted DC", [](HDC, HDC x, HGDIOBJ) { return SetBkMode(x, OPAQUE) != 0; }, deadDc,
       nullptr},
  };
  for (const Case& c : kCases) {
    SetLastError(0);
    EXPECT_FALSE(c.call(dc, c.other, c.object)) << c.what;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE) << c.what;
  }
  DeleteObject(brush);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

TEST(CeGdi, SelectedObjectsAreNotDeletedAndStayUsable) {
  Dib dib(kFormats[3], 2, 2, false);
  // Selected: DeleteObject fails and the bitmap keeps working.
  EXPECT_FALSE(DeleteObject(dib.bitmap));
  // The selected bitmap still takes drawing: blue reads as 0x000000FF in the section's 0x00RRGGBB.
  dib.fill(RGB(0, 0, 255));
  EXPECT_EQ(dib.raw(1, 1), 0x000000FFu);
  // One memory DC at a time.
  const HDC other = CreateCompatibleDC(nullptr);
  SetLastError(0);
  // The bitmap is still selected into dib.dc, so another memory DC refuses it with
  // ERROR_INVALID_PARAMETER.
  EXPECT_EQ(SelectObject(other, dib.bitmap), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // A selected font and brush are kept alike; stock objects delete as TRUE.
  LOGFONTW logfont{};
  const HFONT font = CreateFontIndirectW(&logfont);
  const HBRUSH brush = CreateSolidBrush(RGB(9, 9, 9));
  const HGDIOBJ oldFont = SelectObject(other, font);
  const HGDIOBJ oldBrush = SelectObject(other, brush);
  EXPECT_FALSE(DeleteObject(font));
  EXPECT_FALSE(DeleteObject(brush));
  // Stock objects answer TRUE to DeleteObject whether or not they are selected, and they stay
  // usable.
  EXPECT_TRUE(DeleteObject(GetStockObject(SYSTEM_FONT)));
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));
  // Reselecting the old objects returns the font and brush, which shows that the failed deletes
  // left them selected and intact.
  EXPECT_EQ(SelectObject(other, oldFont), font);
  EXPECT_EQ(SelectObject(other, oldBrush), brush);
  EXPECT_TRUE(DeleteObject(font));
  EXPECT_TRUE(DeleteObject(brush));
  // DeleteDC releases the bitmap: then it may go into another DC, and away.
  const HDC holder = CreateCompatibleDC(nullptr);
  const HBITMAP bitmap = CreateCompatibleBitmap(holder, 1, 1);
  ASSERT_NE(SelectObject(holder, bitmap), nullptr);
  // Deleting the holder DC releases its bitmap, so the bitmap can be selected into other, and
  // deleted once that DC is gone.
  EXPECT_TRUE(DeleteDC(holder));
  ASSERT_NE(SelectObject(other, bitmap), nullptr);
  EXPECT_TRUE(DeleteDC(other));
  EXPECT_TRUE(DeleteObject(bitmap));
}

}  // namespace
