// Fixed scenes for the golden-image test: each draws a set of shapes through
// the rasterizer into a fresh off-screen of its own size. The scenes cover
// every clip edge and line octant, dotted shapes, pies in the six fill cases,
// the three kinds of rounded rectangle, a sprite with transparent pixels in
// the eight transforms, ARGB writes in both alpha modes, and text through
// the tree's text layer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "port/kjava_gfx/jk_surface.h"
#include "port/kjava_gfx/kjava_gfx.h"

struct GfxScene {
  const char* name;
  int32_t width;
  int32_t height;
  void (*draw)(JkSurface* surface);
};

// A line of the text scene: drawn with the top-left corner of its first
// cell at (x, y), in its colour, through its clip.
struct GfxTextLine {
  int32_t x;
  int32_t y;
  uint32_t rgb;
  ClipRect clip;
  const char16_t* text;
};

// The text scene's lines; its size is kGfxTextSceneWidth x kGfxTextSceneHeight.
const GfxTextLine* gfxScene_textLines(size_t* count);
constexpr int32_t kGfxTextSceneWidth = 240;
constexpr int32_t kGfxTextSceneHeight = 112;

// The scene of that name, or null.
const GfxScene* gfxScene_find(const char* name);
// A new off-screen with the scene drawn on it, or null when there is no such
// scene; free it with JkOffScreenDestroy.
JkSurface* gfxScene_render(const char* name);
