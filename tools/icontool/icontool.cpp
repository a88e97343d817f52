// icontool: an image file as the MIDlet lists show it, through CVOImage:
// the file decoded by the system image decoder, drawn at its natural size
// centred in a white BOX x BOX square (16 unless given), written as PNG to
// standard output.
//
//   icontool FILE [BOX]
//
// Exit status 0; 1 when the file cannot be read or decoded; 2 for a usage
// error.
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "ce/gdi/bitmap.h"
#include "ce/gdi/dc.h"
#include "port/kjava_gfx/devcodec/cvo_image.h"

namespace {

constexpr const char* kUsage = "usage: icontool FILE [BOX]\n";
constexpr int32_t kDefaultBox = 16;

// Prints the optional message, then the usage text, and exits with status 2, so callers need no
// return after it.
[[noreturn]] void lUsage(const char* message) {
  if (message != nullptr)
    std::fprintf(stderr, "icontool: %s\n", message);
  std::fputs(kUsage, stderr);
  std::exit(2);
}

// The box's pixels as RGB rows, top row first.
std::vector<uint8_t> lRgb(HBITMAP box, int32_t side) {
  BITMAPINFO info{};
  // A negative height gives a top-down DIB, so row 0 of the bits is the top row; at 32 bits each
  // pixel is one word.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), side, -side, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP copy = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC from = CreateCompatibleDC(nullptr);
  HDC to = CreateCompatibleDC(nullptr);
  HGDIOBJ oldFrom = SelectObject(from, box);
  HGDIOBJ oldTo = SelectObject(to, copy);
  // Copying the box into the DIB section makes its pixels readable through bits; only a
  // side-by-side area is copied.
  BitBlt(to, 0, 0, side, side, from, 0, 0, SRCCOPY);
  std::vector<uint8_t> rgb;
  rgb.reserve(size_t(side) * size_t(side) * 3);
  const auto* words = static_cast<const uint32_t*>(bits);
  // In a 32-bit BI_RGB word, blue is the low byte, then green, then red; for example 0x00FF8000
  // gives R 0xFF, G 0x80, B 0x00.
  for (size_t i = 0; i < size_t(side) * size_t(side); ++i)
    rgb.insert(rgb.end(), {uint8_t(words[i] >> 16), uint8_t(words[i] >> 8), uint8_t(words[i])});
  // The old objects go back into the DCs before the DCs and the DIB section are deleted.
  SelectObject(from, oldFrom);
  SelectObject(to, oldTo);
  DeleteDC(from);
  DeleteDC(to);
  DeleteObject(copy);
  return rgb;
}

bool lWritePng(const std::vector<uint8_t>& rgb, int32_t side) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // libpng jumps back here on a write error, and a failed allocation of either struct takes the
  // same path.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, stdout);
  png_set_IHDR(png, info, png_uint_32(side), png_uint_32(side), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int32_t y = 0; y < side; ++y)
    png_write_row(png, &rgb[size_t(y) * size_t(side) * 3]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // A write error on standard output only shows when the flush fails.
  return std::fflush(stdout) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc < 2 || argc > 3)
    lUsage(nullptr);
  int32_t box = kDefaultBox;
  if (argc == 3) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(argv[2], &end, 10);
    // Rejects an empty argument, trailing characters ("16x"), overflow and values outside 1..4096.
    if (*argv[2] == '\0' || *end != '\0' || errno != 0 || value < 1 || value > 4096)
      lUsage("BOX must be 1..4096");
    box = int32_t(value);
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The iterators read the stream buffer without touching the stream's state, so this mainly
  // catches a file that failed to open: failbit set without eofbit.
  if (!in.good() && !in.eof()) {
    std::fprintf(stderr, "icontool: cannot read %s\n", argv[1]);
    return 1;
  }
  HDC screen = GetDC(nullptr);
  CVOImage image;
  if (image.Load(screen, file.data(), uint32_t(file.size())) != 1) {
    std::fprintf(stderr, "icontool: cannot decode %s\n", argv[1]);
    return 1;
  }
  HBITMAP icon = image.CreateScaledBitmap(CVOImage::kNotGiven, CVOImage::kNotGiven, box, box);
  // lRgb runs only for a non-null icon; it relies on the bitmap being box by box.
  const bool ok = icon != nullptr && lWritePng(lRgb(icon, box), box);
  DeleteObject(icon);
  ReleaseDC(nullptr, screen);
  if (!ok) {
    std::fprintf(stderr, "icontool: cannot write the icon\n");
    return 1;
  }
  return 0;
}
