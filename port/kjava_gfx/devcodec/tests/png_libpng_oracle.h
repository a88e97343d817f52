// Whether libpng accepts a file as a whole image, for the decoder's
// accept/refuse comparisons (the corpus check and the fuzz target).
//
// libpng reads the header, every row and the chunks up to IEND with its
// defaults: a fault of an ancillary chunk is a warning and the chunk is
// dropped, anything that leaves the image undecodable is an error. Three
// settings follow the decoder's own rules: no size limits beyond PNG's own
// (2^31 - 1), CRC faults of critical chunks pass (the decoder checks the
// CRC of every chunk it reads, a stricter rule), and IEND's CRC and data,
// which the decoder never reads, may be missing from the end of the file.
#pragma once

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <vector>

namespace png_oracle {

struct Input {
  const uint8_t* data;
  size_t size;
  size_t position;
  bool inEnd;  // IEND's header has been read
};

inline void read(png_structp png, png_bytep out, size_t n) {
  auto* in = static_cast<Input*>(png_get_io_ptr(png));
  const size_t have = in->size - in->position < n ? in->size - in->position : n;
  if (have < n && !in->inEnd) png_error(png, "read past the end");
  std::memcpy(out, in->data + in->position, have);
  std::memset(out + have, 0, n - have);
  in->position += have;
  if (n == 8 && std::memcmp(out + 4, "IEND", 4) == 0) in->inEnd = true;
}

inline void quiet(png_structp, png_const_charp) {}

inline bool libpngAccepts(const uint8_t* data, size_t size) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, quiet);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  Input input{data, size, 0, false};
  std::vector<uint8_t> pixels;
  std::vector<png_bytep> rows;
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &input, read);
  png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
  png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_DEFAULT);
  png_set_benign_errors(png, 1);
  png_read_info(png, info);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  const uint32_t height = png_get_image_height(png, info);
  pixels.resize(rowBytes * height);
  rows.resize(height);
  for (uint32_t y = 0; y < height; ++y) rows[y] = pixels.data() + y * rowBytes;
  png_read_image(png, rows.data());
  png_read_end(png, info);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace png_oracle
