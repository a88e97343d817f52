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
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "port/kjava_gfx/jk_gfx_offscreen.h"
#include "port/kjava_gfx/kjava_gfx.h"
#include "port/kjava_gfx/tests/gfx_scenes.h"
#include "port/kjava_gfx/tests/picture.h"

namespace {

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
  Picture drawn = picture_fromSurface(*surface);
  JkOffScreenDestroy(jkSurface_toHandle(surface));
  if (render) return picture_write(argv[3], drawn) ? 0 : 2;

  const char* rebaseline = std::getenv("VS_REBASELINE");
  if (rebaseline != nullptr && std::strcmp(rebaseline, "1") == 0) {
    if (!picture_write(argv[3], drawn)) return 2;
    std::fprintf(stderr, "gfxscene: rewrote %s\n", argv[3]);
  }
  Picture golden;
  bool colourOnly = false;
  if (!picture_read(argv[3], &golden, &colourOnly)) return 2;
  if (colourOnly)
    for (size_t i = 3; i < drawn.rgba.size(); i += 4) drawn.rgba[i] = 255;
  if (golden.width != drawn.width || golden.height != drawn.height) {
    std::printf("size %ux%u, golden %ux%u\n", drawn.width, drawn.height, golden.width, golden.height);
    return 1;
  }
  const size_t differing = picture_countDifferences(drawn, golden);
  std::printf("%zu differing pixels\n", differing);
  if (differing != 0) picture_reportDifferences(argv[2], drawn, golden);
  return differing == 0 ? 0 : 1;
}
