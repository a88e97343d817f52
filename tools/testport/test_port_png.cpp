// The PNG decoder's entry points for programs built without zlib (armel): no
// data is PNG, so JkImageCreate answers -2 and draws nothing.
#include "port/kjava_gfx/devcodec/dev_codec.h"
#include "port/kjava_gfx/devcodec/png_decoder.h"

bool png_probe(const uint8_t*, uint32_t, uint32_t* width, uint32_t* height) {
  *width = 0;
  *height = 0;
  return false;
}

DevCodecResult devCodec_decodePng(const uint8_t*, uint32_t, JkSurface*) { return kDevCodecBadData; }
