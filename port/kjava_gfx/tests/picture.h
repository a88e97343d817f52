// Pictures for golden checks: a surface's pixels as RGBA, written and read
// as PNG (x86-64, libpng) or binary PPM (every tree), and compared by
// decoded pixels.
//
// Each 16-bit pixel maps one to one to an RGBA pixel: the colour as
// kjava_gfx_toARGB gives it, alpha 255 when the opaque bit is set, else 0.
// A name ending in ".ppm" is written as binary PPM (P6, colour only); a file
// starting with "P6" is read as one, its pixels opaque. Without libpng only
// PPM is written and read.
#pragma once

#include <cstdint>
#include <vector>

#include "port/kjava_gfx/kjava_gfx.h"

struct Picture {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;
};

// The whole surface, or its rectangle (x, y, width, height) inside it.
Picture picture_fromSurface(const JkSurface& s);
Picture picture_fromSurfaceRect(const JkSurface& s, int32_t x, int32_t y, int32_t width, int32_t height);
// false with a line on standard error when the file cannot be written.
bool picture_write(const char* path, const Picture& picture);
// false with a line on standard error; *colourOnly tells a PPM.
bool picture_read(const char* path, Picture* picture, bool* colourOnly);
// Prints the first differing pixels (position, expected and actual RGBA)
// and writes <name>-diff.png (.ppm without libpng) in the current
// directory: the drawn picture dimmed, each differing pixel opaque red.
void picture_reportDifferences(const char* name, const Picture& drawn, const Picture& golden);
// The pixels that differ (both of one size).
size_t picture_countDifferences(const Picture& drawn, const Picture& golden);
