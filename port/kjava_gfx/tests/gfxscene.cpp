// gfxscene: renders a fixed scene and writes it as PNG or binary PPM, or
// compares it with a golden PNG or binary PPM by decoded pixels.
//
//   gfxscene render <scene> <out.png|out.ppm>
//   gfxscene compare <scene> <golden.png|golden.ppm>   prints "<n> differing pixels"
//
// A name ending in ".ppm" is written as binary PPM (P6, colour only); a file
// starting with "P6" is read as one, its pixels opaque, and then only the
// colours are compared. PNG needs libpng, which the armel programs lack:
// there render writes PPM only and compare reads PPM only. compare names the first differing pixels
// (position, expected and actual RGBA) and writes a difference image, <scene>-diff.png (.ppm without libpng)
// in the current directory: the drawn scene dimmed, each differing pixel opaque red. With VS_REBASELINE=1 in
// the environment it first rewrites the golden with the drawn scene.
//
// Each 16-bit pixel maps one to one to an RGBA pixel: the colour as
// kjava_gfx_toARGB gives it, alpha 255 when the opaque bit is set, else 0.
// Exit status: 0 done (and no difference), 1 pixels differ, 2 usage or file
// error.
#ifdef VS_GFXSCENE_PNG
#include <png.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "port/kjava_gfx/jk_gfx_offscreen.h"
#include "port/kjava_gfx/kjava_gfx.h"
#include "port/kjava_gfx/tests/gfx_scenes.h"

namespace {

struct Image {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;
};

Image lToImage(const JkSurface& s) {
  Image image{uint32_t(s.width), uint32_t(s.height), {}};
  image.rgba.reserve(size_t(s.width) * s.height * 4);
  for (int32_t i = 0; i < s.width * s.height; ++i) {
    const uint16_t pixel = s.pixels.get()[i];
    const uint32_t argb = kjava_gfx_toARGB(pixel);
    image.rgba.push_back(uint8_t(argb >> 16));
    image.rgba.push_back(uint8_t(argb >> 8));
    image.rgba.push_back(uint8_t(argb));
    image.rgba.push_back((pixel & kJkPixelOpaque) != 0 ? 255 : 0);
  }
  return image;
}

bool lIsPpmName(const char* path) {
  const size_t n = std::strlen(path);
  return n >= 4 && std::strcmp(path + n - 4, ".ppm") == 0;
}

bool lWritePpm(const char* path, const Image& image) {
  FILE* f = std::fopen(path, "wb");
  if (f == nullptr) {
    std::fprintf(stderr, "gfxscene: cannot write %s\n", path);
    return false;
  }
  std::fprintf(f, "P6\n%u %u\n255\n", image.width, image.height);
  for (size_t i = 0; i < image.rgba.size(); i += 4) std::fwrite(&image.rgba[i], 1, 3, f);
  const bool ok = std::ferror(f) == 0;
  if (std::fclose(f) != 0 || !ok) {
    std::fprintf(stderr, "gfxscene: cannot write %s\n", path);
    return false;
  }
  return true;
}

// One header number of a PPM file, after whitespace and comments.
bool lPpmNumber(FILE* f, uint32_t* value) {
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
bool lReadPpm(FILE* f, const char* path, Image* image) {
  uint32_t maxval = 0;
  if (!lPpmNumber(f, &image->width) || !lPpmNumber(f, &image->height) || !lPpmNumber(f, &maxval) ||
      maxval != 255 || image->width == 0 || image->height == 0 ||
      uint64_t(image->width) * image->height > (uint64_t{1} << 26)) {
    std::fprintf(stderr, "gfxscene: %s is not a binary PPM of maxval 255\n", path);
    return false;
  }
  const size_t pixels = size_t(image->width) * image->height;
  std::vector<uint8_t> rgb(pixels * 3);
  if (std::fread(rgb.data(), 1, rgb.size(), f) != rgb.size()) {
    std::fprintf(stderr, "gfxscene: %s is truncated\n", path);
    return false;
  }
  image->rgba.resize(pixels * 4);
  for (size_t i = 0; i < pixels; ++i) {
    std::memcpy(&image->rgba[i * 4], &rgb[i * 3], 3);
    image->rgba[i * 4 + 3] = 255;
  }
  return true;
}

#ifdef VS_GFXSCENE_PNG
bool lWrite(const char* path, const Image& image) {
  if (lIsPpmName(path)) return lWritePpm(path, image);
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = image.width;
  png.height = image.height;
  png.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&png, path, 0, image.rgba.data(), 0, nullptr)) {
    std::fprintf(stderr, "gfxscene: cannot write %s: %s\n", path, png.message);
    return false;
  }
  return true;
}

bool lReadPng(const char* path, Image* image) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path)) {
    std::fprintf(stderr, "gfxscene: cannot read %s: %s\n", path, png.message);
    return false;
  }
  png.format = PNG_FORMAT_RGBA;
  image->width = png.width;
  image->height = png.height;
  image->rgba.assign(PNG_IMAGE_SIZE(png), 0);
  if (!png_image_finish_read(&png, nullptr, image->rgba.data(), 0, nullptr)) {
    std::fprintf(stderr, "gfxscene: cannot decode %s: %s\n", path, png.message);
    return false;
  }
  return true;
}
#else
bool lWrite(const char* path, const Image& image) {
  if (lIsPpmName(path)) return lWritePpm(path, image);
  std::fprintf(stderr, "gfxscene: cannot write %s: this build writes PPM only\n", path);
  return false;
}

bool lReadPng(const char* path, Image*) {
  std::fprintf(stderr, "gfxscene: cannot read %s: this build reads PPM only\n", path);
  return false;
}
#endif

// Reads a PPM (by its "P6" magic) or PNG file; *colourOnly tells PPM.
bool lRead(const char* path, Image* image, bool* colourOnly) {
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) {
    std::fprintf(stderr, "gfxscene: cannot read %s\n", path);
    return false;
  }
  char magic[2] = {0, 0};
  const bool ppm = std::fread(magic, 1, 2, f) == 2 && magic[0] == 'P' && magic[1] == '6';
  *colourOnly = ppm;
  const bool ok = ppm ? lReadPpm(f, path, image) : true;
  std::fclose(f);
  return ppm ? ok : lReadPng(path, image);
}

constexpr size_t kNamedDifferences = 5;

uint32_t lRgbaAt(const Image& image, size_t i) {
  return uint32_t(image.rgba[i]) << 24 | uint32_t(image.rgba[i + 1]) << 16 |
         uint32_t(image.rgba[i + 2]) << 8 | image.rgba[i + 3];
}

// Prints the first differing pixels and writes the difference image.
void lReportDifferences(const char* scene, const Image& drawn, const Image& golden) {
  Image diff{drawn.width, drawn.height, drawn.rgba};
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
                  lRgbaAt(golden, i), lRgbaAt(drawn, i));
    }
    ++differing;
    diff.rgba[i] = 255;
    diff.rgba[i + 1] = diff.rgba[i + 2] = 0;
    diff.rgba[i + 3] = 255;
  }
  if (differing != 0) {
#ifdef VS_GFXSCENE_PNG
    const std::string path = std::string(scene) + "-diff.png";
#else
    const std::string path = std::string(scene) + "-diff.ppm";
#endif
    if (lWrite(path.c_str(), diff)) std::printf("difference image: %s\n", path.c_str());
  }
}

int lUsage() {
  std::fprintf(stderr,
               "usage: gfxscene render <scene> <out.png|out.ppm>\n"
               "       gfxscene compare <scene> <golden.png|golden.ppm>\n"
               "scenes: lines rects triangles arcs blits tiles text\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return lUsage();
  const bool render = std::strcmp(argv[1], "render") == 0;
  if (!render && std::strcmp(argv[1], "compare") != 0) return lUsage();
  JkSurface* surface = gfxScene_render(argv[2]);
  if (surface == nullptr) {
    std::fprintf(stderr, "gfxscene: no scene \"%s\"\n", argv[2]);
    return lUsage();
  }
  Image drawn = lToImage(*surface);
  JkOffScreenDestroy(jkSurface_toHandle(surface));
  if (render) return lWrite(argv[3], drawn) ? 0 : 2;

  const char* rebaseline = std::getenv("VS_REBASELINE");
  if (rebaseline != nullptr && std::strcmp(rebaseline, "1") == 0) {
    if (!lWrite(argv[3], drawn)) return 2;
    std::fprintf(stderr, "gfxscene: rewrote %s\n", argv[3]);
  }
  Image golden;
  bool colourOnly = false;
  if (!lRead(argv[3], &golden, &colourOnly)) return 2;
  if (colourOnly)
    for (size_t i = 3; i < drawn.rgba.size(); i += 4) drawn.rgba[i] = 255;
  if (golden.width != drawn.width || golden.height != drawn.height) {
    std::printf("size %ux%u, golden %ux%u\n", drawn.width, drawn.height, golden.width, golden.height);
    return 1;
  }
  size_t differing = 0;
  for (size_t i = 0; i < drawn.rgba.size(); i += 4)
    differing += std::memcmp(&drawn.rgba[i], &golden.rgba[i], 4) != 0;
  std::printf("%zu differing pixels\n", differing);
  if (differing != 0) lReportDifferences(argv[2], drawn, golden);
  return differing == 0 ? 0 : 1;
}
