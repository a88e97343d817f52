// The image decoder on committed fixtures (tests/make_fixtures.py): exact
// RGB565 pixels for PNG, GIF and BMP with transparency as white, a JPEG
// within a small error, and refusals before anything is allocated.
#include "ce/img/imgdecmp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ce/gdi/objects.h"

namespace {

// Reads the whole fixture file from the VS_FIXTURES directory; a missing file fails the test
// through EXPECT_TRUE but still returns an empty vector, which the decoder then refuses.
std::vector<uint8_t> fixture(const std::string& name) {
  std::ifstream in(std::string(VS_FIXTURES) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Set only by the two callbacks below; each decode resets them, and the test expects both to stay
// false because the decoder must never ask for more data or report progress.
bool gAskedMore = false;
bool gProgress = false;
DWORD moreData(char*, DWORD, LPARAM) {
  gAskedMore = true;
  return 0;
}
void progress(IImageRender*, BOOL, LPARAM) { gProgress = true; }

// Fills every field a caller might set, including both callbacks, a bit depth, a scale and a
// transparent override, so a passing test shows the decoder ignores them; the default maxSide of
// 10000 is above kCeMaxImageSide, so the 4096 cap decides.
HRESULT decode(std::vector<uint8_t>& data, HBITMAP* bitmap, HDC dc, int maxSide = 10000) {
  DECOMPRESSIMAGEINFO info{};
  info.dwSize = sizeof info;
  info.pbBuffer = data.data();
  info.dwBufferMax = static_cast<DWORD>(data.size());
  info.dwBufferCurrent = static_cast<DWORD>(data.size());
  info.phBM = bitmap;
  info.iBitDepth = 16;
  info.hdc = dc;
  info.iScale = 100;
  info.iMaxWidth = maxSide;
  info.iMaxHeight = maxSide;
  info.pfnGetData = moreData;
  info.pfnImageProgress = progress;
  info.crTransparentOverride = static_cast<COLORREF>(-1);
  return DecompressImageIndirect(&info);
}

// The bitmap's pixels, top row first.
std::vector<uint16_t> pixels(HBITMAP bitmap, int* width, int* height) {
  // Returns an empty vector for a missing or non-RGB565 bitmap, leaving width and height
  // untouched; bottom-up rows are read in reverse, so element y * width + x is always the pixel at
  // (x, y).
  const CeBitmap* b = vsCeGdi_bitmap(bitmap);
  std::vector<uint16_t> out;
  if (b == nullptr || b->format != CeBitmapFormat::Rgb565) return out;
  *width = b->width;
  *height = b->height;
  for (LONG y = 0; y < b->height; ++y) {
    const LONG row = b->bottomUp ? b->height - 1 - y : y;
    const auto* p = reinterpret_cast<const uint16_t*>(b->bits + row * b->stride);
    out.insert(out.end(), p, p + b->width);
  }
  return out;
}

// Each test gets its own memory DC, used as the decoder's compatible DC and deleted when the test
// object is destroyed.
struct Decoder : ::testing::Test {
  HDC dc = CreateCompatibleDC(nullptr);
  ~Decoder() override { DeleteDC(dc); }
};

TEST_F(Decoder, PngGifAndBmpGiveExactPixels) {
  constexpr uint16_t kRed = 0xF800, kGreen = 0x07E0, kBlue = 0x001F, kWhite = 0xFFFF, kBlack = 0x0000;
  struct Case {
    const char* name;
    std::vector<uint16_t> expected;
  };
  // Each fixture is 3 x 2, listed top row first; the fourth pixel, (0, 1), is white in the PNG and
  // GIF cases and black in the BMP case.
  const Case cases[] = {
      {"tiny.png", {kRed, kGreen, kBlue, kWhite, kBlue, kGreen}},
      {"tiny.gif", {kRed, kGreen, kBlue, kWhite, kBlue, kGreen}},
      {"tiny.bmp", {kRed, kGreen, kBlue, kBlack, kBlue, kGreen}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> data = fixture(c.name);
    HBITMAP bitmap = nullptr;
    gAskedMore = gProgress = false;
    ASSERT_EQ(decode(data, &bitmap, dc), S_OK) << c.name;
    int w = 0, h = 0;
    const std::vector<uint16_t> got = pixels(bitmap, &w, &h);
    EXPECT_EQ(w, 3) << c.name;
    EXPECT_EQ(h, 2) << c.name;
    // The loop is bounded by both lengths, so a short result cannot be read past its end; the
    // width and height checks above report the mismatch instead.
    for (size_t i = 0; i < c.expected.size() && i < got.size(); ++i)
      EXPECT_EQ(got[i], c.expected[i]) << c.name << " pixel (" << i % 3 << ", " << i / 3 << ")";
    EXPECT_FALSE(gAskedMore) << c.name;
    EXPECT_FALSE(gProgress) << c.name;
    EXPECT_NE(SelectObject(dc, bitmap), nullptr) << c.name << ": the bitmap goes into a memory DC";
    // The stock bitmap is selected back first, so the decoded bitmap is no longer held by the DC
    // when DeleteObject is called.
    SelectObject(dc, vsCeGdi_stockBitmap());
    EXPECT_TRUE(DeleteObject(bitmap)) << c.name;
  }
}

TEST_F(Decoder, JpegIsCloseToItsSource) {
  std::vector<uint8_t> data = fixture("ramp.jpg");
  HBITMAP bitmap = nullptr;
  ASSERT_EQ(decode(data, &bitmap, dc), S_OK);
  int w = 0, h = 0;
  const std::vector<uint16_t> got = pixels(bitmap, &w, &h);
  ASSERT_EQ(w, 16);
  ASSERT_EQ(h, 16);
  // Expands a 5- or 6-bit channel to 8 bits by copying its top bits into the low bits: 5-bit 31
  // gives 248 | 7 = 255, 6-bit 63 gives 252 | 3 = 255, and 0 stays 0.
  auto widen = [](uint32_t v, int bits) { return (v << (8 - bits)) | (v >> (2 * bits - 8)); };
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const uint16_t p = got[static_cast<size_t>(y * 16 + x)];
      const int r = static_cast<int>(widen(p >> 11, 5)), g = static_cast<int>(widen(p >> 5 & 0x3F, 6)),
                b = static_cast<int>(widen(p & 0x1F, 5));
      // The source ramp.
      const int er = x * 17, eg = y * 17, eb = 255 - x * 8 - y * 7;
      // A tolerance of 8 leaves room for JPEG loss on top of RGB565 rounding, where one 5-bit step
      // is about 8.2 levels.
      EXPECT_LE(std::abs(r - er), 8) << "red at (" << x << ", " << y << ")";
      EXPECT_LE(std::abs(g - eg), 8) << "green at (" << x << ", " << y << ")";
      EXPECT_LE(std::abs(b - eb), 8) << "blue at (" << x << ", " << y << ")";
    }
  }
  DeleteObject(bitmap);
}

// An image's LZW code size above a pixel's 8 bits is refused by the probe,
// before the decoder sizes its tables by it (a size of 73 took it two
// gigabytes); 1 to 8 pass.
TEST(Probe, GifCodeSizesAboveEightBitsAreRefused) {
  const std::vector<uint8_t> tiny = fixture("tiny.gif");
  // With no local colour table, the LZW code size byte sits 10 bytes after the image descriptor's
  // 0x2C, which the next assertion checks at offset 33.
  constexpr size_t kCodeSize = 43;  // tiny.gif: after its table and one extension
  ASSERT_GT(tiny.size(), kCodeSize);
  ASSERT_EQ(tiny[kCodeSize - 10], 0x2C) << "the image descriptor";
  for (const int codeSize : {0, 1, 2, 8, 9, 12, 73, 255}) {
    std::vector<uint8_t> gif = tiny;
    gif[kCodeSize] = static_cast<uint8_t>(codeSize);
    CeImageType type;
    uint32_t width = 0;
    uint32_t height = 0;
    EXPECT_EQ(vsCeImg_probe(gif.data(), gif.size(), &type, &width, &height), codeSize >= 1 && codeSize <= 8)
        << "code size " << codeSize;
  }
}

TEST_F(Decoder, RefusalsAllocateNothing) {
  struct Case {
    std::string what;
    std::vector<uint8_t> data;
    int maxSide;
  };
  std::vector<Case> cases;
  for (const char* name : {"tiny.png", "tiny.gif", "tiny.bmp", "ramp.jpg"}) {
    const std::vector<uint8_t> whole = fixture(name);
    // The cut lengths are empty, just the PNG signature, inside the header, half and one byte
    // short; a cut that would not be shorter than the file is skipped.
    for (size_t keep : {size_t{0}, size_t{8}, size_t{20}, whole.size() / 2, whole.size() - 1}) {
      if (keep < whole.size())
        cases.push_back({std::string(name) + " cut to " + std::to_string(keep),
                         {whole.begin(), whole.begin() + keep},
                         10000});
    }
  }
  cases.push_back({"a 65536 x 65536 header", fixture("huge.png"), 10000});
  cases.push_back({"3 wide over a maximum of 2", fixture("tiny.png"), 2});
  cases.push_back({"not an image", fixture("ramp.ppm"), 10000});
  std::vector<uint8_t> wide = fixture("tiny.gif");
  // Logical screen width is little-endian at bytes 6 and 7: 0x1001 is 4097, one over
  // kCeMaxImageSide.
  wide[6] = 0x01;  // 4097 wide
  wide[7] = 0x10;
  cases.push_back({"4097 wide", wide, 10000});
  for (Case& c : cases) {
    // Starts non-null so the check below proves the decoder cleared *phBM on failure.
    HBITMAP bitmap = reinterpret_cast<HBITMAP>(1);
    EXPECT_EQ(decode(c.data, &bitmap, dc, c.maxSide), E_FAIL) << c.what;
    EXPECT_EQ(bitmap, nullptr) << c.what;
  }
  std::vector<uint8_t> png = fixture("tiny.png");
  DECOMPRESSIMAGEINFO info{};
  // Any dwSize other than sizeof(DECOMPRESSIMAGEINFO) is refused with E_INVALIDARG before the
  // buffer is looked at.
  info.dwSize = 60;  // the 32-bit record
  HBITMAP bitmap = nullptr;
  info.pbBuffer = png.data();
  info.dwBufferMax = info.dwBufferCurrent = static_cast<DWORD>(png.size());
  info.phBM = &bitmap;
  EXPECT_EQ(DecompressImageIndirect(&info), E_INVALIDARG);
  EXPECT_EQ(DecompressImageIndirect(nullptr), E_INVALIDARG);
}

}  // namespace
