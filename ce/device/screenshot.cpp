// PNG screen pictures (see screenshot.h).
#include "ce/device/screenshot.h"

#include <png.h>

uint32_t vsCeScreenshot_rgb888(uint16_t pixel) {
  // Splits the 5-6-5 fields: red is the top 5 bits, green the middle 6 and blue the low 5.
  const uint32_t r = pixel >> 11, g = (pixel >> 5) & 0x3F, b = pixel & 0x1F;
  // Each channel is widened by copying its top bits into the new low bits, so zero stays 0 and
  // full scale reaches 0xFF: red 31 gives 248 | 7 = 255, and green 63 gives 252 | 3 = 255.
  return (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

uint16_t vsCeScreenshot_rgb565(uint32_t rgb888) {
  // Keeps the top 5, 6 and 5 bits of the 8-bit channels. Replication never changes those top bits,
  // so rgb565(rgb888(p)) == p for every pixel.
  return static_cast<uint16_t>(((rgb888 >> 19) & 0x1F) << 11 | ((rgb888 >> 10) & 0x3F) << 5 | ((rgb888 >> 3) & 0x1F));
}

bool vsCeScreenshot_write(const std::string& path, const std::vector<uint16_t>& pixels, uint32_t width,
                          uint32_t height) {
  // A pixel count that disagrees with width times height fails before any file is written.
  if (pixels.size() != static_cast<size_t>(width) * height)
    return false;
  // Row-major RGB8, three bytes per pixel, in the order libpng's PNG_FORMAT_RGB expects.
  std::vector<uint8_t> rgb;
  rgb.reserve(pixels.size() * 3);
  for (uint16_t p : pixels) {
    const uint32_t c = vsCeScreenshot_rgb888(p);
    rgb.push_back(static_cast<uint8_t>(c >> 16));
    rgb.push_back(static_cast<uint8_t>(c >> 8));
    rgb.push_back(static_cast<uint8_t>(c));
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = width;
  png.height = height;
  png.format = PNG_FORMAT_RGB;
  // A row stride of 0 lets libpng derive the stride from the width. The simplified API returns
  // nonzero on success.
  return png_image_write_to_file(&png, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

bool vsCeScreenshot_read(const std::string& path, uint32_t width, uint32_t height, std::vector<uint16_t>* pixels,
                         std::string* error) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  // Reads the header only, so the size can be checked before any pixels are decoded.
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    *error = path + ": " + png.message;
    return false;
  }
  if (png.width != width || png.height != height) {
    png_image_free(&png);
    *error = path + ": " + std::to_string(png.width) + " x " + std::to_string(png.height) + ", not " +
             std::to_string(width) + " x " + std::to_string(height);
    return false;
  }
  // Setting the format after the header has been read makes libpng convert the file, whatever its
  // own format, to RGB8.
  png.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) {
    *error = path + ": " + png.message;
    return false;
  }
  pixels->resize(static_cast<size_t>(width) * height);
  // Each RGB8 pixel is reassembled as 0xRRGGBB and narrowed to RGB565.
  for (size_t i = 0; i < pixels->size(); ++i)
    (*pixels)[i] = vsCeScreenshot_rgb565(static_cast<uint32_t>(rgb[3 * i]) << 16 |
                                         static_cast<uint32_t>(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2]);
  return true;
}
