// Pictures for golden checks (see picture.h).
#include "port/kjava_gfx/tests/picture.h"

#ifdef VS_PICTURE_PNG
#include <png.h>
#endif

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Case-sensitive suffix test: "a.ppm" matches, while "a.PPM" and any name under four characters do
// not.
bool isPpmName(const char* path) {
  const size_t n = std::strlen(path);
  return n >= 4 && std::strcmp(path + n - 4, ".ppm") == 0;
}

// Writes a P6 header, then the first three bytes of each four-byte RGBA pixel, so alpha is
// dropped. Write errors are gathered by ferror after the loop, and fclose is checked too, because
// buffered bytes may only fail when flushed.
bool writePpm(const char* path, const Picture& image) {
  FILE* f = std::fopen(path, "wb");
  if (f == nullptr) {
    std::fprintf(stderr, "picture: cannot write %s\n", path);
    return false;
  }
  std::fprintf(f, "P6\n%u %u\n255\n", image.width, image.height);
  for (size_t i = 0; i < image.rgba.size(); i += 4) std::fwrite(&image.rgba[i], 1, 3, f);
  const bool ok = std::ferror(f) == 0;
  if (std::fclose(f) != 0 || !ok) {
    std::fprintf(stderr, "picture: cannot write %s\n", path);
    return false;
  }
  return true;
}

// One header number of a PPM file, after whitespace and comments.
bool ppmNumber(FILE* f, uint32_t* value) {
  // Skips whitespace and '#' comments, reads at most eight digits and requires one whitespace byte
  // after them, which it consumes. After maxval that byte is the separator before the raster, so
  // the next read starts at the first pixel. Nine or more digits fail, so the value fits in 32
  // bits.
  int c = std::fgetc(f);
  while (c == '#' || c == ' ' || c == '\n' || c == '\r' || c == '\t') {
    if (c == '#')
      while (c != '\n' && c != EOF) c = std::fgetc(f);
    c = std::fgetc(f);
  }
  uint64_t n = 0;
  int digits = 0;
  for (; c >= '0' && c <= '9' && digits < 9; c = std::fgetc(f), ++digits) n = n * 10 + uint64_t(c - '0');
  *value = uint32_t(n);
  return digits > 0 && digits < 9 && (c == ' ' || c == '\n' || c == '\r' || c == '\t');
}

// Reads a binary PPM with maxval 255 into opaque RGBA; false if it is not one.
bool readPpm(FILE* f, const char* path, Picture* image) {
  // The stream is already past the "P6" magic read by picture_read. The pixel cap bounds the
  // buffers before they are allocated: 8192 x 8192 (2^26) passes, 8193 x 8192 fails.
  uint32_t maxval = 0;
  if (!ppmNumber(f, &image->width) || !ppmNumber(f, &image->height) || !ppmNumber(f, &maxval) ||
      maxval != 255 || image->width == 0 || image->height == 0 ||
      uint64_t(image->width) * image->height > (uint64_t{1} << 26)) {
    std::fprintf(stderr, "picture: %s is not a binary PPM of maxval 255\n", path);
    return false;
  }
  const size_t pixels = size_t(image->width) * image->height;
  std::vector<uint8_t> rgb(pixels * 3);
  if (std::fread(rgb.data(), 1, rgb.size(), f) != rgb.size()) {
    std::fprintf(stderr, "picture: %s is truncated\n", path);
    return false;
  }
  image->rgba.resize(pixels * 4);
  for (size_t i = 0; i < pixels; ++i) {
    std::memcpy(&image->rgba[i * 4], &rgb[i * 3], 3);
    image->rgba[i * 4 + 3] = 255;
  }
  return true;
}

// How many differing pixels picture_reportDifferences prints; the rest are only counted.
constexpr size_t kNamedDifferences = 5;

// Packs the four bytes at i as 0xRRGGBBAA for %08x, so opaque red prints ff0000ff.
uint32_t rgbaAt(const Picture& image, size_t i) {
  return uint32_t(image.rgba[i]) << 24 | uint32_t(image.rgba[i + 1]) << 16 |
         uint32_t(image.rgba[i + 2]) << 8 | image.rgba[i + 3];
}

#ifdef VS_PICTURE_PNG
// Simplified libpng read: the begin call fills in the size. The format is set to RGBA before
// PNG_IMAGE_SIZE and the finish call, so both the buffer and the decode use four bytes a pixel; a
// row stride of 0 means packed rows.
bool readPng(const char* path, Picture* image) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path)) {
    std::fprintf(stderr, "picture: cannot read %s: %s\n", path, png.message);
    return false;
  }
  png.format = PNG_FORMAT_RGBA;
  image->width = png.width;
  image->height = png.height;
  image->rgba.assign(PNG_IMAGE_SIZE(png), 0);
  if (!png_image_finish_read(&png, nullptr, image->rgba.data(), 0, nullptr)) {
    std::fprintf(stderr, "picture: cannot decode %s: %s\n", path, png.message);
    return false;
  }
  return true;
}
#else
bool readPng(const char* path, Picture*) {
  std::fprintf(stderr, "picture: cannot read %s: this build reads PPM only\n", path);
  return false;
}
#endif

}  // namespace

Picture picture_fromSurface(const JkSurface& s) {
  return picture_fromSurfaceRect(s, 0, 0, s.width, s.height);
}

// Reads the surface row-major with no bounds check, so the rectangle must lie inside the surface.
// Colour comes from kjava_gfx_toARGB and alpha only from the opaque bit; a 3 x 2 rectangle yields
// 24 bytes.
Picture picture_fromSurfaceRect(const JkSurface& s, int32_t x, int32_t y, int32_t width, int32_t height) {
  Picture image{uint32_t(width), uint32_t(height), {}};
  image.rgba.reserve(size_t(width) * size_t(height) * 4);
  for (int32_t row = y; row < y + height; ++row) {
    for (int32_t column = x; column < x + width; ++column) {
      const uint16_t pixel = s.pixels.get()[size_t(row) * size_t(s.width) + size_t(column)];
      const uint32_t argb = kjava_gfx_toARGB(pixel);
      image.rgba.push_back(uint8_t(argb >> 16));
      image.rgba.push_back(uint8_t(argb >> 8));
      image.rgba.push_back(uint8_t(argb));
      image.rgba.push_back((pixel & kJkPixelOpaque) != 0 ? 255 : 0);
    }
  }
  return image;
}

#ifdef VS_PICTURE_PNG
bool picture_write(const char* path, const Picture& image) {
  if (isPpmName(path)) return writePpm(path, image);
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = image.width;
  png.height = image.height;
  png.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&png, path, 0, image.rgba.data(), 0, nullptr)) {
    std::fprintf(stderr, "picture: cannot write %s: %s\n", path, png.message);
    return false;
  }
  return true;
}
#else
bool picture_write(const char* path, const Picture& image) {
  if (isPpmName(path)) return writePpm(path, image);
  std::fprintf(stderr, "picture: cannot write %s: this build writes PPM only\n", path);
  return false;
}
#endif

// Sniffs the first two bytes. On "P6" the PPM is parsed from the same stream and *colourOnly is
// true; otherwise the file is closed and reopened by path through readPng. *colourOnly is set even
// when the read then fails.
bool picture_read(const char* path, Picture* image, bool* colourOnly) {
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) {
    std::fprintf(stderr, "picture: cannot read %s\n", path);
    return false;
  }
  char magic[2] = {0, 0};
  const bool ppm = std::fread(magic, 1, 2, f) == 2 && magic[0] == 'P' && magic[1] == '6';
  *colourOnly = ppm;
  const bool ok = ppm ? readPpm(f, path, image) : true;
  std::fclose(f);
  return ppm ? ok : readPng(path, image);
}

// Compares whole four-byte pixels; the loop runs over drawn's size, so golden must be at least as
// large.
size_t picture_countDifferences(const Picture& drawn, const Picture& golden) {
  size_t differing = 0;
  for (size_t i = 0; i < drawn.rgba.size(); i += 4)
    differing += std::memcmp(&drawn.rgba[i], &golden.rgba[i], 4) != 0;
  return differing;
}

// The diff starts as a copy of drawn: matching pixels are dimmed to a quarter and made opaque
// (200, 100, 40 becomes 50, 25, 10), and differing ones become opaque red. A printed position
// comes from the pixel index: index 37 on a width of 10 is (7, 3).
void picture_reportDifferences(const char* name, const Picture& drawn, const Picture& golden) {
  Picture diff{drawn.width, drawn.height, drawn.rgba};
  size_t differing = 0;
  for (size_t i = 0; i < drawn.rgba.size(); i += 4) {
    if (std::memcmp(&drawn.rgba[i], &golden.rgba[i], 4) == 0) {
      for (size_t c = 0; c < 3; ++c) diff.rgba[i + c] = uint8_t(diff.rgba[i + c] / 4);
      diff.rgba[i + 3] = 255;
      continue;
    }
    if (differing < kNamedDifferences) {
      const size_t pixel = i / 4;
      std::printf("pixel (%zu, %zu): expected %08x, actual %08x\n", pixel % drawn.width, pixel / drawn.width,
                  rgbaAt(golden, i), rgbaAt(drawn, i));
    }
    ++differing;
    diff.rgba[i] = 255;
    diff.rgba[i + 1] = diff.rgba[i + 2] = 0;
    diff.rgba[i + 3] = 255;
  }
  // The diff file is written only when some pixel differs, with the suffix this build's
  // picture_write can encode.
  if (differing != 0) {
#ifdef VS_PICTURE_PNG
    const std::string path = std::string(name) + "-diff.png";
#else
    const std::string path = std::string(name) + "-diff.ppm";
#endif
    if (picture_write(path.c_str(), diff)) std::printf("difference image: %s\n", path.c_str());
  }
}
