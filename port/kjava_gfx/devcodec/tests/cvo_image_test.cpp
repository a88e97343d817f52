// MIDlet icons through CVOImage: placement in the 16 x 16 box (cropped when
// wider, centred on white when smaller), a scaled image keeping its
// proportions with exact halves, the same for each file format, and the
// failures: a truncated file, scaling without an image.
#include "port/kjava_gfx/devcodec/cvo_image.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

#include "ce/gdi/bitmap.h"
#include "ce/gdi/dc.h"

namespace {

// The colours are compared with lPixels' output, which keeps only the low 24 bits, so each is
// written as 0xRRGGBB with no alpha byte.
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kGreen = 0x00FF00;

using Paint = std::function<uint32_t(int32_t x, int32_t y)>;  // 0xRRGGBB

// Appends v as four bytes: most significant first for the big-endian fields of PNG, least
// significant first for the little-endian fields of BMP.
void lPut32(std::vector<uint8_t>& out, uint32_t v, bool bigEndian) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<uint8_t>(bigEndian ? v >> (24 - 8 * i) : v >> (8 * i)));
}

// Builds an uncompressed 24-bit BMP with 54 bytes of headers (14 of file header, 40 of info
// header), followed by the rows.
std::vector<uint8_t> lBmp(int32_t w, int32_t h, const Paint& paint) {
  // Each row is rounded up to a multiple of 4 bytes: a width of 10 gives 30 bytes, (30 + 3) & ~3 =
  // 32.
  const uint32_t stride = (static_cast<uint32_t>(w) * 3 + 3) & ~3u;
  std::vector<uint8_t> f = {'B', 'M'};
  // The file size: the headers plus every padded row.
  lPut32(f, 54 + stride * static_cast<uint32_t>(h), false);
  lPut32(f, 0, false);
  // Offset of the pixel data, right after the two headers.
  lPut32(f, 54, false);
  lPut32(f, 40, false);
  // The height is positive, which makes the rows bottom-up; the loop below writes them in that
  // order.
  lPut32(f, static_cast<uint32_t>(w), false);
  lPut32(f, static_cast<uint32_t>(h), false);
  // One plane and 24 bits per pixel, each as a little-endian 16-bit field.
  f.insert(f.end(), {1, 0, 24, 0});
  // Compression (0, uncompressed), image size, both resolutions, colours used and important
  // colours are all zero.
  for (int i = 0; i < 6; ++i) lPut32(f, 0, false);
  for (int32_t y = h - 1; y >= 0; --y) {
    size_t start = f.size();
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t c = paint(x, y);
      // BMP stores each pixel as blue, green, red.
      f.insert(f.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)});
    }
    // Pads the row with zero bytes up to its stride.
    f.resize(start + stride, 0);
  }
  return f;
}

// Writes a PNG chunk: big-endian length, type, data, then the CRC over type and data only, not the
// length.
void lChunk(std::vector<uint8_t>& f, const char* type, const std::vector<uint8_t>& data) {
  lPut32(f, static_cast<uint32_t>(data.size()), true);
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  f.insert(f.end(), body.begin(), body.end());
  lPut32(f, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))), true);
}

// Builds an 8-bit truecolour, non-interlaced PNG whose rows all go into one zlib stream in a
// single IDAT chunk.
std::vector<uint8_t> lPng(int32_t w, int32_t h, const Paint& paint) {
  std::vector<uint8_t> raw;
  for (int32_t y = 0; y < h; ++y) {
    // Filter byte 0 (None): the row's bytes follow unchanged.
    raw.push_back(0);
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t c = paint(x, y);
      raw.insert(raw.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
    }
  }
  // compressBound gives a size compress can fill; the resize below cuts it to what compress wrote.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(size);
  compress(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
  packed.resize(size);
  std::vector<uint8_t> f = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  lPut32(header, static_cast<uint32_t>(w), true);
  lPut32(header, static_cast<uint32_t>(h), true);
  // Depth 8, colour type 2 (RGB), then compression, filter and interlace methods 0.
  header.insert(header.end(), {8, 2, 0, 0, 0});
  lChunk(f, "IHDR", header);
  lChunk(f, "IDAT", packed);
  lChunk(f, "IEND", {});
  return f;
}

// The pixels of a bitmap as 0xRRGGBB, top row first.
std::vector<uint32_t> lPixels(HBITMAP bitmap, int32_t* w, int32_t* h) {
  BITMAP shape{};
  GetObjectW(bitmap, sizeof shape, &shape);
  *w = shape.bmWidth;
  *h = shape.bmHeight;
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), *w, -*h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP copy = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC from = CreateCompatibleDC(nullptr);
  HDC to = CreateCompatibleDC(nullptr);
  HGDIOBJ oldFrom = SelectObject(from, bitmap);
  HGDIOBJ oldTo = SelectObject(to, copy);
  // BitBlt converts the bitmap's pixels into the DIB's 32-bit format.
  BitBlt(to, 0, 0, *w, *h, from, 0, 0, SRCCOPY);
  std::vector<uint32_t> pixels(static_cast<const uint32_t*>(bits),
                               static_cast<const uint32_t*>(bits) + size_t(*w) * size_t(*h));
  // The top byte of each word is not part of the colour, so it is cleared before comparing.
  for (uint32_t& p : pixels) p &= 0xFFFFFF;
  // The original objects are selected back before the DCs and the copy are deleted.
  SelectObject(from, oldFrom);
  SelectObject(to, oldTo);
  DeleteDC(from);
  DeleteDC(to);
  DeleteObject(copy);
  return pixels;
}

// Checks a box against the expected colour of each pixel; names the first
// difference.
void lExpectBox(HBITMAP box, int32_t w, int32_t h, const Paint& expected) {
  // A failed ASSERT here returns from this helper only; the calling test goes on.
  ASSERT_NE(box, nullptr);
  int32_t bw = 0, bh = 0;
  const std::vector<uint32_t> pixels = lPixels(box, &bw, &bh);
  ASSERT_EQ(bw, w);
  ASSERT_EQ(bh, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      ASSERT_EQ(pixels[size_t(y) * size_t(w) + size_t(x)], expected(x, y)) << "pixel (" << x << ", " << y << ")";
}

using Encoder = std::vector<uint8_t> (*)(int32_t, int32_t, const Paint&);

struct Format {
  const char* name;
  Encoder encode;
};
// Each test loops over these encoders, so BMP and PNG must give the same boxes.
const Format kFormats[] = {{"BMP", lBmp}, {"PNG", lPng}};

// Columns coloured so that any shift shows: red 0-7, blue with a black
// diagonal 8-23, green 24-31.
uint32_t lWide(int32_t x, int32_t y) {
  if (x < 8) return kRed;
  if (x >= 24) return kGreen;
  // The diagonal runs from (8, 0) to (23, 15), one black pixel per row.
  return x - 8 == y ? kBlack : kBlue;
}

class Icons : public ::testing::Test {
 protected:
  // Load is given the screen DC.
  void SetUp() override { screen = GetDC(nullptr); }
  void TearDown() override { ReleaseDC(nullptr, screen); }
  HDC screen = nullptr;
};

TEST_F(Icons, PlacedInTheListBox) {
  constexpr int32_t none = CVOImage::kNotGiven;
  for (const Format& format : kFormats) {
    SCOPED_TRACE(format.name);
    {
      // The middle 16 of 32 columns start at x = 8, so box column x shows source column x + 8:
      // only the blue columns with their diagonal, now at x == y.
      SCOPED_TRACE("32 x 16 in 16 x 16: the middle 16 columns");
      CVOImage image;
      const std::vector<uint8_t> file = format.encode(32, 16, lWide);
      ASSERT_EQ(image.Load(screen, file.data(), uint32_t(file.size())), 1);
      EXPECT_EQ(image.width(), 32u);
      EXPECT_EQ(image.height(), 16u);
      HBITMAP box = image.CreateScaledBitmap(none, none, 16, 16);
      lExpectBox(box, 16, 16, [](int32_t x, int32_t y) { return lWide(x + 8, y); });
      DeleteObject(box);
    }
    {
      // (16 - 10) / 2 = 3 gives the offset on both axes.
      SCOPED_TRACE("10 x 10 at (3, 3) on white");
      CVOImage image;
      const std::vector<uint8_t> file = format.encode(10, 10, [](int32_t x, int32_t) { return x < 5 ? kRed : kBlue; });
      ASSERT_EQ(image.Load(screen, file.data(), uint32_t(file.size())), 1);
      HBITMAP box = image.CreateScaledBitmap(none, none, 16, 16);
      lExpectBox(box, 16, 16, [](int32_t x, int32_t y) {
        if (x < 3 || x >= 13 || y < 3 || y >= 13) return kWhite;
        return x - 3 < 5 ? kRed : kBlue;
      });
      DeleteObject(box);
    }
    {
      // Width 32 halves 64 x 32 to 32 x 16; the box is 32 x 32, so the image sits at y = (32 - 16)
      // / 2 = 8, and the black/red split moves from x = 32 to x = 16.
      SCOPED_TRACE("64 x 32 scaled to width 32: 32 x 16 at (0, 8) in a 32 x 32 box");
      CVOImage image;
      const std::vector<uint8_t> file = format.encode(64, 32, [](int32_t x, int32_t) { return x < 32 ? kBlack : kRed; });
      ASSERT_EQ(image.Load(screen, file.data(), uint32_t(file.size())), 1);
      HBITMAP box = image.CreateScaledBitmap(32, none, none, none);
      lExpectBox(box, 32, 32, [](int32_t x, int32_t y) {
        if (y < 8 || y >= 24) return kWhite;
        return x < 16 ? kBlack : kRed;
      });
      DeleteObject(box);
    }
  }
}

// The decoder's 3 x 2 fixtures (row 0 red, green, blue; row 1 transparent
// or black, blue, green) in the 16 x 16 box: at (6, 7), white around them.
TEST_F(Icons, EachFormatInTheBox) {
  const struct {
    const char* file;
    uint32_t corner;  // pixel (0, 1): transparent over white, or black
  } kCases[] = {{"tiny.png", kWhite}, {"tiny.gif", kWhite}, {"tiny.bmp", kBlack}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    // VS_IMAGE_FIXTURES names the directory holding the fixture files.
    std::ifstream in(std::string(VS_IMAGE_FIXTURES) + "/" + c.file, std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An empty vector means the fixture could not be read.
    ASSERT_FALSE(file.empty());
    CVOImage image;
    ASSERT_EQ(image.Load(screen, file.data(), uint32_t(file.size())), 1);
    HBITMAP box = image.CreateScaledBitmap(CVOImage::kNotGiven, CVOImage::kNotGiven, 16, 16);
    const uint32_t rows[2][3] = {{kRed, kGreen, kBlue}, {c.corner, kBlue, kGreen}};
    lExpectBox(box, 16, 16, [&](int32_t x, int32_t y) {
      // The 3 x 2 image sits at ((16 - 3) / 2, (16 - 2) / 2) = (6, 7), the halves rounded down.
      if (x < 6 || x >= 9 || y < 7 || y >= 9) return kWhite;
      return rows[y - 7][x - 6];
    });
    DeleteObject(box);
  }
}

TEST_F(Icons, FailuresLeaveTheObjectUsable) {
  constexpr int32_t none = CVOImage::kNotGiven;
  for (const Format& format : kFormats) {
    SCOPED_TRACE(format.name);
    CVOImage image;
    // Scaling without an image gives no bitmap (there are no proportions).
    EXPECT_EQ(image.CreateScaledBitmap(16, none, none, none), nullptr);
    const std::vector<uint8_t> file = format.encode(10, 10, [](int32_t, int32_t) { return kRed; });
    // Half of the file: enough to start decoding, too little to finish.
    const std::vector<uint8_t> cut(file.begin(), file.begin() + long(file.size()) / 2);
    EXPECT_EQ(image.Load(screen, cut.data(), uint32_t(cut.size())), 0);
    EXPECT_EQ(image.CreateScaledBitmap(16, none, none, none), nullptr);
    ASSERT_EQ(image.Load(screen, file.data(), uint32_t(file.size())), 1);
    // A failed reload drops the previous image.
    EXPECT_EQ(image.Load(screen, cut.data(), uint32_t(cut.size())), 0);
    // After a failed reload there is no image, so even a box of given size gives no bitmap.
    EXPECT_EQ(image.CreateScaledBitmap(none, none, 16, 16), nullptr);
    ASSERT_EQ(image.Load(screen, file.data(), uint32_t(file.size())), 1);
    // A 10 x 10 box for the 10 x 10 image: every pixel must be red, with no white border.
    HBITMAP box = image.CreateScaledBitmap(none, none, 10, 10);
    lExpectBox(box, 10, 10, [](int32_t, int32_t) { return kRed; });
    DeleteObject(box);
  }
}

}  // namespace
