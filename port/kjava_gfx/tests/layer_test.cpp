// Game layer records: sizes and refusals, the tiled layer's one block, the
// animated-tile list and its failed allocation, setters and getters.
#include <gtest/gtest.h>

#include <climits>

#include "port/kjava_gfx/jk_gfx_image.h"
#include "port/kjava_gfx/jk_gfx_memory.h"
#include "port/kjava_gfx/jk_layer.h"
#include "port/kjava_gfx/jk_gfx_video.h"
#include "port/kjava_gfx/tests/gfx_test_surface.h"

namespace {

// Builds a tiled layer with image handle 0 and tiles of tw x th in a columns x rows grid. It
// returns -1 when creation is refused.
int32_t tiled(int32_t tw, int32_t th, int32_t columns, int32_t rows) {
  const int32_t p[] = {0, 0, tw, th, columns, rows};
  return JkLayerCreate(kJkLayerTiled, p);
}

TEST(Layer, ATiledLayerIsOneZeroedBlock) {
  const uint32_t live = jkGfx_liveBlocks();
  const int32_t h = tiled(8, 8, 3, 2);
  ASSERT_NE(h, -1);
  EXPECT_EQ(jkGfx_liveBlocks(), live + 1);
  auto* t = vsWord_toPointer<JkTiledLayerRecord>(static_cast<VmWord>(h));
  // The cell array must lie in the same allocation as the record, starting 32 bytes after it. That
  // is why creation adds exactly one live block.
  EXPECT_EQ(reinterpret_cast<uint8_t*>(t->cells.get()) - reinterpret_cast<uint8_t*>(t), 32);
  int32_t cell = -1;
  for (int32_t r = 0; r < 2; ++r)
    for (int32_t c = 0; c < 3; ++c) {
      const int32_t at[] = {c, r};
      ASSERT_EQ(JkLayerGet(kJkLayerTiled, h, 0, at, &cell), 1);
      EXPECT_EQ(cell, 0) << c << "," << r;
    }
  // A block cut by the grid's edge: the cells inside change, nothing else.
  const int32_t block[] = {2, 1, 5, 5, 9};
  EXPECT_EQ(JkLayerSet(kJkLayerTiled, h, 0, block), 1);
  const int32_t corner[] = {2, 1}, other[] = {1, 1}, outside[] = {3, 0};
  JkLayerGet(kJkLayerTiled, h, 0, corner, &cell);
  EXPECT_EQ(cell, 9);
  JkLayerGet(kJkLayerTiled, h, 0, other, &cell);
  EXPECT_EQ(cell, 0);
  // Column 3 lies outside a 3-column grid, so the get reports 0.
  EXPECT_EQ(JkLayerGet(kJkLayerTiled, h, 0, outside, &cell), 0);
  JkLayerDestroy(kJkLayerTiled, h);
  EXPECT_EQ(jkGfx_liveBlocks(), live);
}

TEST(Layer, SizesOutsideTheSixteenBitRangeAreRefused) {
  const uint32_t live = jkGfx_liveBlocks();
  struct Case {
    int32_t tw, th, columns, rows;
  };
  // Each case breaks one size rule: 40000 columns is above INT16_MAX, there are zero columns, -1
  // rows, a zero tile width, a tile height of 32768 (one above INT16_MAX), or INT_MAX in both
  // counts.
  const Case cases[] = {{8, 8, 40000, 2}, {8, 8, 0, 3}, {8, 8, 3, -1},
                        {0, 8, 3, 3},     {8, 32768, 3, 3}, {8, 8, INT_MAX, INT_MAX}};
  for (const Case& k : cases)
    EXPECT_EQ(tiled(k.tw, k.th, k.columns, k.rows), -1)
        << k.tw << "x" << k.th << ", " << k.columns << " x " << k.rows;
  const int32_t sprites[][4] = {{0, 0, 0, 5}, {0, 0, 5, 32768}, {0, 0, -1, 5}};
  for (const auto& p : sprites) EXPECT_EQ(JkLayerCreate(kJkLayerSprite, p), -1) << p[2] << "x" << p[3];
  const int32_t any[] = {0, 0, 4, 4, 1, 1};
  // Layer kind 3 is neither sprite nor tiled, so creation is refused.
  EXPECT_EQ(JkLayerCreate(3, any), -1);
  EXPECT_EQ(jkGfx_liveBlocks(), live);

  // Selector 1 refuses the same sizes; the collision rectangle and the
  // reference pixel saturate.
  const int32_t p[] = {0, 0, 4, 5};
  const int32_t s = JkLayerCreate(kJkLayerSprite, p);
  ASSERT_NE(s, -1);
  const int32_t big[] = {0, 0, 40000, 5};
  EXPECT_EQ(JkLayerSet(kJkLayerSprite, s, 1, big), 0);
  // Each value is clamped to 16 bits. x = -70000 becomes INT16_MIN, y = 70000 becomes INT16_MAX,
  // width 32768 becomes INT16_MAX, and height -32769 becomes INT16_MIN.
  const int32_t rect[] = {-70000, 70000, 32768, -32769};
  EXPECT_EQ(JkLayerSet(kJkLayerSprite, s, 3, rect), 1);
  const auto* r = vsWord_toPointer<JkSpriteRecord>(static_cast<VmWord>(s));
  // The refused selector-1 call left the frame width at 4.
  EXPECT_EQ(r->frameWidth, 4);
  EXPECT_EQ(r->collisionWidth, INT16_MAX);
  EXPECT_EQ(r->collisionX, INT16_MIN);
  EXPECT_EQ(r->collisionY, INT16_MAX);
  EXPECT_EQ(r->collisionHeight, INT16_MIN);
  // Selector 9 is refused.
  EXPECT_EQ(JkLayerSet(kJkLayerSprite, s, 9, rect), 0);
  JkLayerDestroy(kJkLayerSprite, s);
  EXPECT_EQ(jkGfx_liveBlocks(), live);
}

TEST(Layer, AnimatedTilesShareNodesAndAFailedNodeStoresNothing) {
  const uint32_t live = jkGfx_liveBlocks();
  const int32_t h = tiled(8, 8, 2, 2);
  auto value = [&](int32_t index) {
    const int32_t in[] = {index};
    int32_t out = -99;
    EXPECT_EQ(JkLayerGet(kJkLayerTiled, h, 1, in, &out), 1);
    return out;
  };
  const int32_t first[] = {-1, 11}, second[] = {-2, 12}, third[] = {-3, 13};
  EXPECT_EQ(JkLayerSet(kJkLayerTiled, h, 6, first), 1);
  // The layer's block is already counted in live, so the first animated tile adds one node, and -2
  // then fits in that same node.
  EXPECT_EQ(jkGfx_liveBlocks(), live + 2);
  EXPECT_EQ(JkLayerSet(kJkLayerTiled, h, 6, second), 1);
  EXPECT_EQ(jkGfx_liveBlocks(), live + 2) << "-1 and -2 share a node";
  // Making the next allocation fail shows that a failed node leaves -3 unstored and the call
  // returns 0.
  jkGfx_failAllocation(1);
  EXPECT_EQ(JkLayerSet(kJkLayerTiled, h, 6, third), 0);
  jkGfx_failAllocation(0);
  EXPECT_EQ(value(-3), 0) << "a missing node reads 0";
  EXPECT_EQ(JkLayerSet(kJkLayerTiled, h, 6, third), 1);
  EXPECT_EQ(jkGfx_liveBlocks(), live + 3) << "-3 adds a node";
  EXPECT_EQ(value(-1), 11);
  EXPECT_EQ(value(-2), 12);
  EXPECT_EQ(value(-3), 13);
  const int32_t positive[] = {1, 5};
  // Animated tile indexes must be negative, so index 1 is refused.
  EXPECT_EQ(JkLayerSet(kJkLayerTiled, h, 6, positive), 0);
  EXPECT_EQ(vsWord_toPointer<JkTiledLayerRecord>(static_cast<VmWord>(h))->counter, 5u);
  JkLayerDestroy(kJkLayerTiled, h);
  EXPECT_EQ(jkGfx_liveBlocks(), live);
  // Destroy is also given the handles -1 and 0, after the live-block count has been checked.
  JkLayerDestroy(kJkLayerTiled, -1);
  JkLayerDestroy(kJkLayerTiled, 0);
}

// Each layer code lands the frame's pixels as its walk says: the source
// start and the source steps per destination column and row.
TEST(LayerPaint, SpritesFollowTheirPixelWalks) {
  // For one layer code, (colX, colY) is the source step when the destination column advances and
  // (rowX, rowY) the step when the row advances. startRight and startBottom put the first source
  // pixel at the frame's right or bottom edge.
  struct Walk {
    int32_t colX, colY, rowX, rowY;
    bool startRight, startBottom;
  };
  const Walk walks[8] = {{1, 0, 0, 1, false, false},  {0, -1, 1, 0, false, true},
                         {-1, 0, 0, -1, true, true},  {0, 1, -1, 0, true, false},
                         {-1, 0, 0, 1, true, false},  {0, -1, -1, 0, true, true},
                         {1, 0, 0, -1, false, true},  {0, 1, 1, 0, false, false}};
  TestSurface image(6, 5);
  // Every image pixel gets a distinct value, so any pixel taken from the wrong source position is
  // caught.
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 6; ++x) image.set(x, y, uint16_t(0x0100 * (y + 1) + x + 1));
  const int32_t sx = 1, sy = 2, w = 3, h = 2;
  TestSurface screen(12, 12);
  JkGraphicsContext* c = JkGraphicsCreateContext(jkSurface_toHandle(screen.get()));
  const int32_t p[] = {jkSurface_toHandle(image.get()), 0, w, h};
  const int32_t sprite = JkLayerCreate(kJkLayerSprite, p);
  const int32_t frame[] = {sx, sy};
  ASSERT_EQ(JkLayerSet(kJkLayerSprite, sprite, 2, frame), 1);
  for (int32_t code = 0; code < 8; ++code) {
    const Walk& k = walks[code];
    const int32_t codeValue[] = {code};
    ASSERT_EQ(JkLayerSet(kJkLayerSprite, sprite, 5, codeValue), 1);
    screen.fill(kBackground);
    JkLayerPaint(c, kJkLayerSprite, sprite, 4, 3);
    // Odd codes swap the frame's width and height on screen, so a 3 x 2 frame paints 2 x 3.
    const int32_t dw = code % 2 != 0 ? h : w, dh = code % 2 != 0 ? w : h;
    for (int32_t y = 0; y < 12; ++y)
      for (int32_t x = 0; x < 12; ++x) {
        const int32_t i = x - 4, j = y - 3;
        uint16_t want = kBackground;
        if (i >= 0 && i < dw && j >= 0 && j < dh) {
          // Example, code 2: destination (0, 0) reads source (1 + 3 - 1, 2 + 2 - 1) = (3, 3), and
          // destination (1, 0) reads (2, 3).
          const int32_t srcX = (k.startRight ? sx + w - 1 : sx) + i * k.colX + j * k.rowX;
          const int32_t srcY = (k.startBottom ? sy + h - 1 : sy) + i * k.colY + j * k.rowY;
          want = image.at(srcX, srcY);
        }
        ASSERT_EQ(screen.at(x, y), want) << "code " << code << " at " << x << "," << y;
      }
  }
  JkLayerDestroy(kJkLayerSprite, sprite);
  JkGraphicsDestroyContext(c);
}

TEST(LayerPaint, TiledLayersPaintVisibleCellsOnly) {
  // Tiles of 2 x 2, two per row of a 5-wide image (the odd column unused).
  TestSurface image(5, 4);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 5; ++x) image.set(x, y, uint16_t(0x1000 + 16 * y + x));
  TestSurface screen(10, 8);
  JkGraphicsContext* c = JkGraphicsCreateContext(jkSurface_toHandle(screen.get()));
  const int32_t p[] = {jkSurface_toHandle(image.get()), 0, 2, 2, 3, 2};
  const int32_t t = JkLayerCreate(kJkLayerTiled, p);
  // Cells: row 0 = 1, 0, -1; row 1 = 4, 3, 2; animated tile 1 shows tile 3.
  const int32_t cells[][5] = {{0, 0, 1, 1, 1}, {2, 0, 1, 1, -1}, {0, 1, 1, 1, 4},
                              {1, 1, 1, 1, 3}, {2, 1, 1, 1, 2}};
  for (const auto& v : cells) ASSERT_EQ(JkLayerSet(kJkLayerTiled, t, 0, v), 1);
  const int32_t animated[] = {-1, 3};
  ASSERT_EQ(JkLayerSet(kJkLayerTiled, t, 6, animated), 1);
  screen.fill(kBackground);
  JkLayerPaint(c, kJkLayerTiled, t, 1, 2);
  const int32_t tileAt[2][3] = {{1, 0, 3}, {4, 3, 2}};
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 10; ++x) {
      uint16_t want = kBackground;
      const int32_t i = x - 1, j = y - 2;
      // Painted at (1, 2), the 3 x 2 grid covers the 6 x 4 area starting there, and cells holding
      // 0 leave the background.
      if (i >= 0 && i < 6 && j >= 0 && j < 4 && tileAt[j / 2][i / 2] != 0) {
        const int32_t n = tileAt[j / 2][i / 2] - 1;
        // Example: screen (6, 4) gives i = 5, j = 2, which is cell (2, 1) holding tile 2. Then n =
        // 1 and the pixel is image (3, 0).
        want = image.at((n % 2) * 2 + i % 2, (n / 2) * 2 + j % 2);
      }
      ASSERT_EQ(screen.at(x, y), want) << "at " << x << "," << y;
    }
  // Right of and below the clip, and at the int limits: nothing drawn.
  const int32_t clip[] = {0, 0, 5, 4};
  JkGraphicsSetClip(c, clip);
  const int32_t places[][2] = {{6, 0}, {0, 5}, {INT32_MAX, 0}, {0, INT32_MAX}};
  for (const auto& at : places) {
    screen.fill(kBackground);
    JkLayerPaint(c, kJkLayerTiled, t, at[0], at[1]);
    EXPECT_EQ(screen.withValue(kBackground).size(), 80u) << at[0] << "," << at[1];
  }
  // Far left: the visible cells are computed without overflow; none lie in
  // the clip here.
  screen.fill(kBackground);
  // The layer's 6 x 4 area ends at INT32_MIN + 5, far left of the clip, so no cell is visible.
  JkLayerPaint(c, kJkLayerTiled, t, INT32_MIN, INT32_MIN);
  EXPECT_EQ(screen.withValue(kBackground).size(), 80u);
  // An image narrower than a tile has no tiles.
  TestSurface narrow(1, 4);
  const int32_t swap[] = {jkSurface_toHandle(narrow.get()), 0, 2, 2};
  // Selector 1 replaces the image with a 1-pixel-wide one and keeps 2 x 2 tiles, so no tile fits
  // in a row.
  ASSERT_EQ(JkLayerSet(kJkLayerTiled, t, 1, swap), 1);
  screen.fill(kBackground);
  JkLayerPaint(c, kJkLayerTiled, t, 0, 0);
  EXPECT_EQ(screen.withValue(kBackground).size(), 80u);
  JkLayerDestroy(kJkLayerTiled, t);
  JkGraphicsDestroyContext(c);
}

// The entries the port leaves to its callers, and PNG data on a build
// without the decoder.
TEST(LayerPaint, EntriesLeftToTheCaller) {
  int32_t error = 0;
  const int32_t region[] = {0, 0, 1, 1};
  // The test fixes the return value -1 and the error code -3 for a region request.
  EXPECT_EQ(JkImageCreateFromRegion(1, region, 0, &error), -1);
  EXPECT_EQ(error, -3);
  EXPECT_EQ(JkGameCanvasQueryStub(), 0);
#if defined(__arm__)
  // On ARM builds the PNG signature alone is refused with error code -2.
  static const uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  error = 0;
  EXPECT_EQ(JkImageCreate(kPngSignature, sizeof kPngSignature, &error), -1);
  EXPECT_EQ(error, -2);
#endif
}

}  // namespace
