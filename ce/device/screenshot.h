// Screen pictures as PNG files (libpng): RGB565 pixels written as RGB8,
// each channel widened by bit replication, and PNG files read back into
// RGB565 (the significant bits of each channel) for comparisons.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// RGB565 to 0xRRGGBB by bit replication, and back.
uint32_t vsCeScreenshot_rgb888(uint16_t pixel);
uint16_t vsCeScreenshot_rgb565(uint32_t rgb888);

bool vsCeScreenshot_write(const std::string& path, const std::vector<uint16_t>& pixels, uint32_t width,
                          uint32_t height);
// False, with *error set, when the file is no PNG of that size.
bool vsCeScreenshot_read(const std::string& path, uint32_t width, uint32_t height, std::vector<uint16_t>* pixels,
                         std::string* error);
