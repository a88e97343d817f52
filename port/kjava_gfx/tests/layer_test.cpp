// Game layer records: sizes and refusals, the tiled layer's one block, the
// animated-tile list and its failed allocation, setters and getters.
#include <gtest/gtest.h>

#include <climits>

#include "port/kjava_gfx/jk_gfx_memory.h"
#include "port/kjava_gfx/jk_layer.h"

namespace {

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
  EXPECT_EQ(JkLayerGet(kJkLayerTiled, h, 0, outside, &cell), 0);
  JkLayerDestroy(kJkLayerTiled, h);
  EXPECT_EQ(jkGfx_liveBlocks(), live);
}

TEST(Layer, SizesOutsideTheSixteenBitRangeAreRefused) {
  const uint32_t live = jkGfx_liveBlocks();
  struct Case {
    int32_t tw, th, columns, rows;
  };
  const Case cases[] = {{8, 8, 40000, 2}, {8, 8, 0, 3}, {8, 8, 3, -1},
                        {0, 8, 3, 3},     {8, 32768, 3, 3}, {8, 8, INT_MAX, INT_MAX}};
  for (const Case& k : cases)
    EXPECT_EQ(tiled(k.tw, k.th, k.columns, k.rows), -1)
        << k.tw << "x" << k.th << ", " << k.columns << " x " << k.rows;
  const int32_t sprites[][4] = {{0, 0, 0, 5}, {0, 0, 5, 32768}, {0, 0, -1, 5}};
  for (const auto& p : sprites) EXPECT_EQ(JkLayerCreate(kJkLayerSprite, p), -1) << p[2] << "x" << p[3];
  const int32_t any[] = {0, 0, 4, 4, 1, 1};
  EXPECT_EQ(JkLayerCreate(3, any), -1);
  EXPECT_EQ(jkGfx_liveBlocks(), live);

  // Selector 1 refuses the same sizes; the collision rectangle and the
  // reference pixel saturate.
  const int32_t p[] = {0, 0, 4, 5};
  const int32_t s = JkLayerCreate(kJkLayerSprite, p);
  ASSERT_NE(s, -1);
  const int32_t big[] = {0, 0, 40000, 5};
  EXPECT_EQ(JkLayerSet(kJkLayerSprite, s, 1, big), 0);
  const int32_t rect[] = {-70000, 70000, 32768, -32769};
  EXPECT_EQ(JkLayerSet(kJkLayerSprite, s, 3, rect), 1);
  const auto* r = vsWord_toPointer<JkSpriteRecord>(static_cast<VmWord>(s));
  EXPECT_EQ(r->frameWidth, 4);
  EXPECT_EQ(r->collisionWidth, INT16_MAX);
  EXPECT_EQ(r->collisionX, INT16_MIN);
  EXPECT_EQ(r->collisionY, INT16_MAX);
  EXPECT_EQ(r->collisionHeight, INT16_MIN);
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
  EXPECT_EQ(jkGfx_liveBlocks(), live + 2);
  EXPECT_EQ(JkLayerSet(kJkLayerTiled, h, 6, second), 1);
  EXPECT_EQ(jkGfx_liveBlocks(), live + 2) << "-1 and -2 share a node";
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
  EXPECT_EQ(JkLayerSet(kJkLayerTiled, h, 6, positive), 0);
  EXPECT_EQ(vsWord_toPointer<JkTiledLayerRecord>(static_cast<VmWord>(h))->counter, 5u);
  JkLayerDestroy(kJkLayerTiled, h);
  EXPECT_EQ(jkGfx_liveBlocks(), live);
  JkLayerDestroy(kJkLayerTiled, -1);
  JkLayerDestroy(kJkLayerTiled, 0);
}

}  // namespace
