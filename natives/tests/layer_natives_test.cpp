// The Sprite and TiledLayer natives over the real layer records: the
// transformed geometry, frame stepping, the index checks with their
// messages, animated tiles without memory, and collisions of hidden layers.
#include "natives/layer_natives.h"

#include <cstdint>
#include <string>
#include <vector>

#include "natives/tests/lcdui_natives_fixture.h"
#include "port/kjava_gfx/jk_gfx_memory.h"
#include "port/kjava_gfx/jk_layer.h"

namespace layer_natives_test {

// Paste a native's name onto the Sprite or TiledLayer class prefix.
#define S(name) Java_javax_microedition_lcdui_game_Sprite_##name
#define T(name) Java_javax_microedition_lcdui_game_TiledLayer_##name

namespace {

// Slot numbers: the sprite under test, the image that the latest sprite() or tiled() call stored,
// a second sprite, and the tiled layer.
constexpr uint32_t kSprite = 0;
constexpr uint32_t kImage = 1;
constexpr uint32_t kOther = 2;
constexpr uint32_t kTiled = 3;

// Turns a signed int into an argument word, so negative indexes such as -2 and -3 can be passed.
VmWord w(int32_t v) { return static_cast<VmWord>(v); }

class LayerNativesTest : public LcduiNativesTest {
 protected:
  // Destroys the off-screens that offScreen made, after the layer records and before the base
  // teardown.
  void TearDown() override {
    for (int32_t s : surfaces_) JkOffScreenDestroy(s);
    LcduiNativesTest::TearDown();
  }
  int32_t offScreen(int32_t width, int32_t height) {
    const int32_t s = JkOffScreenCreate(width, height);
    surfaces_.push_back(s);
    return s;
  }
  // A sprite in slot i as its constructor leaves it: frames of fw x fh of
  // an off-screen of cols x rows frames, visible, default sequence.
  void sprite(uint32_t i, int32_t fw, int32_t fh, int32_t cols, int32_t rows) {
    // The image holds every frame: for example, 3 x 2 frames of 4 x 4 make a 12 x 8 off-screen.
    image(kImage, offScreen(fw * cols, fh * rows), true, fw * cols, fh * rows);
    object(i, "javax/microedition/lcdui/game/Sprite");
    setInt(i, "m_LayerWidth", fw);
    setInt(i, "m_LayerHeight", fh);
    // Flag 1 marks the layer visible; the collision test clears it to 0 to hide a sprite.
    setInt(i, "m_LayerFlags", 1);
    setInt(i, "m_FrameW", fw);
    setInt(i, "m_FrameH", fh);
    setInt(i, "m_FrameCols", cols);
    // The sequence count is the number of frames, cols * rows, and no m_Sequence array is set.
    setInt(i, "m_SequenceCount", cols * rows);
    // nCreate answers a record id or -1; the id goes into _nId, since record() turns that field
    // back into the record's address.
    const int32_t id = call(S(nCreate), {slot(i), slot(kImage), w(fw), w(fh)});
    ASSERT_NE(id, -1);
    setInt(i, "_nId", id);
    // The collision rectangle starts as the whole frame, the one the transform test then
    // overrides.
    call(S(defineCollisionRectangle), {slot(i), 0, 0, w(fw), w(fh)});
    ASSERT_EQ(takePending(), "");
  }
  static JkSpriteRecord* record(uint32_t i) {
    // Reads _nId as a word and turns it into a pointer to the sprite record.
    return vsWord_toPointer<JkSpriteRecord>(static_cast<VmWord>(getInt(i, "_nId")));
  }
  static std::string geometry(uint32_t i) {
    // Eleven ints in a fixed order, each followed by a space, so a whole geometry compares as one
    // string.
    std::string out;
    for (const char* f :
         {"m_LayerX", "m_LayerY", "m_LayerWidth", "m_LayerHeight", "m_RefPixelX", "m_RefPixelY",
          "t_collisionRectX", "t_collisionRectY", "t_collisionRectW", "t_collisionRectH", "m_Transform"})
      out += std::to_string(getInt(i, f)) + " ";
    return out;
  }
  // A tiled layer in slot kTiled: 4 x 3 cells of 8 x 8 tiles, 6 tiles.
  void tiled() {
    // A 24 x 16 image of 8 x 8 tiles holds 3 x 2 = 6 tiles, matching m_FrameCount.
    image(kImage, offScreen(24, 16), true, 24, 16);
    object(kTiled, "javax/microedition/lcdui/game/TiledLayer");
    setInt(kTiled, "m_LayerFlags", 1);
    setInt(kTiled, "m_FrameCount", 6);
    setInt(kTiled, "m_GridColumns", 4);
    setInt(kTiled, "m_GridRows", 3);
    // The arguments are the image, 8 x 8 tiles, 4 columns and 3 rows.
    const int32_t id = call(T(nCreate), {slot(kTiled), slot(kImage), 8, 8, 4, 3});
    ASSERT_NE(id, -1);
    setInt(kTiled, "_nId", id);
  }

  std::vector<int32_t> surfaces_;
};

// A 16 x 24 frame with its reference pixel (0, 0) at (10, 10): turned by
// ROT90 the sprite moves to (-13, 10), its reference pixel now (23, 0)
// on the same screen point, the layer 24 x 16.
TEST_F(LayerNativesTest, TransformKeepsTheReferencePixelInPlace) {
  sprite(kSprite, 16, 24, 1, 1);
  call(S(defineCollisionRectangle), {slot(kSprite), 1, 2, 5, 7});
  setInt(kSprite, "m_LayerX", 10);
  setInt(kSprite, "m_LayerY", 10);
  call(S(setTransform), {slot(kSprite), 5});
  // The collision rectangle (1, 2, 5, 7) turns into (24 - 2 - 7, 1, 7, 5) = (15, 1, 7, 5).
  EXPECT_EQ(geometry(kSprite), "-13 10 24 16 23 0 15 1 7 5 5 ");
  EXPECT_EQ(call(S(getRefPixelX), {slot(kSprite)}), 10);
  EXPECT_EQ(call(S(getRefPixelY), {slot(kSprite)}), 10);
  // The record keeps its own transform code, 1, and not the Java-side 5.
  EXPECT_EQ(record(kSprite)->transform, 1u) << "ROT90's layer code";

  // Both -1 and 8 fall outside 0 to 7 and must leave the whole geometry as it was.
  for (int32_t bad : {-1, 8}) {
    call(S(setTransform), {slot(kSprite), w(bad)});
    EXPECT_EQ(takePending(), "java/lang/IllegalArgumentException") << bad;
    EXPECT_EQ(geometry(kSprite), "-13 10 24 16 23 0 15 1 7 5 5 ") << bad;
  }
  // The reference pixel defined later follows the transform; the position
  // stays.
  call(S(defineReferencePixel), {slot(kSprite), 3, 4});
  // The point (3, 4) turned by ROT90 in the 24-wide layer becomes (24 - 4 - 1, 3) = (19, 3).
  EXPECT_EQ(getInt(kSprite, "m_RefPixelX"), 24 - 4 - 1);
  EXPECT_EQ(getInt(kSprite, "m_RefPixelY"), 3);
  EXPECT_EQ(getInt(kSprite, "m_LayerX"), -13);
  call(S(setRefPixelPosition), {slot(kSprite), 100, 50});
  // Placing the reference pixel at (100, 50) puts the layer at (100 - 19, 50 - 3) = (81, 47).
  EXPECT_EQ(getInt(kSprite, "m_LayerX"), 81);
  EXPECT_EQ(getInt(kSprite, "m_LayerY"), 47);

  call(S(defineCollisionRectangle), {slot(kSprite), 0, 0, w(-1), 3});
  EXPECT_EQ(takePending(), "java/lang/IllegalArgumentException \"specified width or height is less than 0\"");
  // A stored transform of 9 makes defineCollisionRectangle throw, and the collisionRectW field
  // stays at 5.
  setInt(kSprite, "m_Transform", 9);
  call(S(defineCollisionRectangle), {slot(kSprite), 0, 0, 1, 3});
  EXPECT_EQ(takePending(), "java/lang/IllegalArgumentException") << "a stored transform outside 0-7";
  EXPECT_EQ(getInt(kSprite, "collisionRectW"), 5);
}

TEST_F(LayerNativesTest, FramesStepThroughTheSequence) {
  // Six 4 x 4 frames in 3 columns and 2 rows.
  sprite(kSprite, 4, 4, 3, 2);
  call(S(setFrame), {slot(kSprite), w(-1)});
  EXPECT_EQ(takePending(),
            "java/lang/IndexOutOfBoundsException \"frameindex is equal to or greater than the length of the "
            "current "
            "frame sequence\"");
  call(S(setFrame), {slot(kSprite), 6});
  EXPECT_NE(takePending(), "");
  // Frame 5 is column 5 % 3 = 2 and row 5 / 3 = 1, so the frame source is (8, 4).
  call(S(setFrame), {slot(kSprite), 5});
  EXPECT_EQ(record(kSprite)->frameX, 8);
  EXPECT_EQ(record(kSprite)->frameY, 4);
  // nextFrame wraps from index 5 to 0 and prevFrame from 0 to 5; the indexes run over the 6-entry
  // default sequence.
  call(S(nextFrame), {slot(kSprite)});
  EXPECT_EQ(getInt(kSprite, "m_SequenceIndex"), 0) << "past the last position: the first";
  EXPECT_EQ(record(kSprite)->frameX, 0);
  call(S(prevFrame), {slot(kSprite)});
  EXPECT_EQ(getInt(kSprite, "m_SequenceIndex"), 5) << "before the first: the last";

  // A set sequence picks the frames.
  vsNativeMethod_setObjectFieldByName("m_Sequence", "[I", slot(kSprite), ints(4, {4, 1}));
  setInt(kSprite, "m_SequenceCount", 2);
  // Index 0 of the set sequence is frame 4: column 1 and row 1, so (4, 4).
  call(S(setFrame), {slot(kSprite), 0});
  EXPECT_EQ(record(kSprite)->frameX, 4);
  EXPECT_EQ(record(kSprite)->frameY, 4);

  // Frames per row below 1 count as 1: no division by zero.
  vsNativeMethod_setObjectFieldByName("m_Sequence", "[I", slot(kSprite), 0);
  setInt(kSprite, "m_SequenceCount", 6);
  setInt(kSprite, "m_FrameCols", 0);
  // With one frame per row, frame 3 lands at row 3, so y = 3 * 4 = 12.
  call(S(setFrame), {slot(kSprite), 3});
  EXPECT_EQ(record(kSprite)->frameX, 0);
  EXPECT_EQ(record(kSprite)->frameY, 12);
  // The -5 there is treated as 1 frame per row as well, so frame 2 lands at y = 2 * 4 = 8.
  call(S(nSetFrameSource), {w(getInt(kSprite, "_nId")), 2, w(-5), 4, 4});
  EXPECT_EQ(record(kSprite)->frameY, 8);
}

TEST_F(LayerNativesTest, HiddenLayersNeverCollide) {
  sprite(kSprite, 4, 4, 1, 1);
  // Both sprites are 4 x 4 at (0, 0), so the first check overlaps fully; slot kImage now holds
  // kOther's 4 x 4 image.
  sprite(kOther, 4, 4, 1, 1);
  EXPECT_EQ(call(S(collidesWith__Ljavax_microedition_lcdui_game_Sprite_2Z), {slot(kSprite), slot(kOther), 0}),
            1);
  setInt(kOther, "m_LayerX", 4);
  EXPECT_EQ(call(S(collidesWith__Ljavax_microedition_lcdui_game_Sprite_2Z), {slot(kSprite), slot(kOther), 0}),
            0)
      << "touching edges";
  // Moved to x = 3, the sprites overlap by one column, so only the hidden flag keeps the result at
  // 0.
  setInt(kOther, "m_LayerX", 3);
  setInt(kSprite, "m_LayerFlags", 0);
  EXPECT_EQ(call(S(collidesWith__Ljavax_microedition_lcdui_game_Sprite_2Z), {slot(kSprite), slot(kOther), 0}),
            0);
  // Null arguments throw before any visibility check, each with its own message.
  call(S(collidesWith__Ljavax_microedition_lcdui_game_Sprite_2Z), {slot(kSprite), 0, 0});
  EXPECT_EQ(takePending(), "java/lang/NullPointerException \"s is null\"") << "null throws even when hidden";
  call(S(collidesWith__Ljavax_microedition_lcdui_game_TiledLayer_2Z), {slot(kSprite), 0, 0});
  EXPECT_EQ(takePending(), "java/lang/NullPointerException \"t is null\"");
  call(S(collidesWith__Ljavax_microedition_lcdui_Image_2IIZ), {slot(kSprite), 0, 0, 0, 0});
  EXPECT_EQ(takePending(), "java/lang/NullPointerException \"image is null\"");
  // The hidden sprite does not collide even with an image at its own position; once visible, the
  // image at (2, 2) overlaps it.
  EXPECT_EQ(
      call(S(collidesWith__Ljavax_microedition_lcdui_Image_2IIZ), {slot(kSprite), slot(kImage), 0, 0, 0}), 0);
  setInt(kSprite, "m_LayerFlags", 1);
  EXPECT_EQ(
      call(S(collidesWith__Ljavax_microedition_lcdui_Image_2IIZ), {slot(kSprite), slot(kImage), 2, 2, 0}), 1);
  call(S(paint), {slot(kSprite), 0});
  EXPECT_EQ(takePending(), "java/lang/NullPointerException \"g is null\"");
}

TEST_F(LayerNativesTest, TiledLayerIndexChecks) {
  tiled();
  // With 6 static tiles, index 6 is allowed and yields animated tile -1, and index 0 yields -2;
  // indexes 7 and -1 are rejected.
  EXPECT_EQ(call(T(createAnimatedTile), {slot(kTiled), 6}), -1);
  EXPECT_EQ(call(T(createAnimatedTile), {slot(kTiled), 0}), -2);
  call(T(createAnimatedTile), {slot(kTiled), 7});
  EXPECT_EQ(takePending(), "java/lang/IndexOutOfBoundsException \"staticTileIndex is invalid\"");
  call(T(createAnimatedTile), {slot(kTiled), w(-1)});
  EXPECT_EQ(takePending(), "java/lang/IndexOutOfBoundsException \"staticTileIndex is invalid\"");
  call(T(setAnimatedTile), {slot(kTiled), w(-3), 1});
  EXPECT_EQ(takePending(), "java/lang/IndexOutOfBoundsException \"animated tile index is invalid\"");
  // Tile -2 now shows 5, while tile -1 keeps the 6 it was made with; -3 does not exist yet.
  call(T(setAnimatedTile), {slot(kTiled), w(-2), 5});
  EXPECT_EQ(call(T(getAnimatedTile), {slot(kTiled), w(-2)}), 5);
  EXPECT_EQ(call(T(getAnimatedTile), {slot(kTiled), w(-1)}), 6);
  call(T(getAnimatedTile), {slot(kTiled), 0});
  EXPECT_EQ(takePending(), "java/lang/IndexOutOfBoundsException \"anmated tile index is invalid\"");

  // Column 3 and row 2 is the last cell of the 4 x 3 grid, and a cell can hold an animated index.
  call(T(setCell), {slot(kTiled), 3, 2, w(-2)});
  EXPECT_EQ(call(T(getCell), {slot(kTiled), 3, 2}), -2);
  call(T(setCell), {slot(kTiled), 0, 0, w(-3)});
  EXPECT_EQ(takePending(), "java/lang/IndexOutOfBoundsException \"there is no tile with index tileIndex\"");
  // Column 4 lies past the 4 columns and row 3 past the 3 rows; both throw.
  call(T(setCell), {slot(kTiled), 4, 0, 1});
  EXPECT_EQ(takePending(),
            "java/lang/IndexOutOfBoundsException \"row or col is outside bounds of the TiledLayer grid\"");
  call(T(getCell), {slot(kTiled), 0, 3});
  EXPECT_NE(takePending(), "");

  // A zero column count returns before the bounds check, so the start (50, 50) passes.
  call(T(fillCells), {slot(kTiled), 50, 50, 0, 3, 1});
  EXPECT_EQ(takePending(), "") << "no columns: nothing, even outside the grid";
  call(T(fillCells), {slot(kTiled), 0, 0, w(-1), 3, 1});
  EXPECT_EQ(takePending(), "java/lang/IllegalArgumentException \"numCols or numRows is less than zero\"");
  // Columns 1 to 4 reach past the last column, 3.
  call(T(fillCells), {slot(kTiled), 1, 0, 4, 1, 1});
  EXPECT_EQ(
      takePending(),
      "java/lang/IndexOutOfBoundsException \"rectangular region defined by the parameters extends beyond the "
      "bounds of the TiledLayer grid\"");
  // Fills columns 1 to 3 of rows 1 and 2 with tile 4: cell (3, 2) is inside, and (0, 1) keeps its
  // 0.
  call(T(fillCells), {slot(kTiled), 1, 1, 3, 2, 4});
  EXPECT_EQ(takePending(), "");
  EXPECT_EQ(call(T(getCell), {slot(kTiled), 3, 2}), 4);
  EXPECT_EQ(call(T(getCell), {slot(kTiled), 0, 1}), 0);
}

// An animated tile the record cannot take throws OutOfMemoryError and
// leaves the count; the next one succeeds with the index it would have had.
TEST_F(LayerNativesTest, AnimatedTileWithoutMemory) {
  tiled();
  EXPECT_EQ(call(T(createAnimatedTile), {slot(kTiled), 1}), -1);
  EXPECT_EQ(call(T(createAnimatedTile), {slot(kTiled), 1}), -2);
  jkGfx_failAllocation(1);
  call(T(createAnimatedTile), {slot(kTiled), 1});
  // Allocation failures are switched off again at once, so the later createAnimatedTile call can
  // succeed.
  jkGfx_failAllocation(0);
  EXPECT_EQ(takePending(), "java/lang/OutOfMemoryError");
  EXPECT_EQ(getInt(kTiled, "m_AnimTileCount"), 2);
  // The failed attempt took no index, so the next tile is -3 and shows static tile 3.
  EXPECT_EQ(call(T(createAnimatedTile), {slot(kTiled), 3}), -3);
  EXPECT_EQ(call(T(getAnimatedTile), {slot(kTiled), w(-3)}), 3);
}

TEST_F(LayerNativesTest, RecordsFreedOnce) {
  const uint32_t live = jkGfx_liveBlocks();
  sprite(kSprite, 2, 2, 1, 1);
  tiled();
  call(T(createAnimatedTile), {slot(kTiled), 1});
  // Each finalize runs twice; after the first call _nId is -1 and the second frees nothing.
  for (int32_t i = 0; i < 2; ++i) {
    call(S(finalize), {slot(kSprite)});
    call(T(finalize), {slot(kTiled)});
  }
  EXPECT_EQ(getInt(kSprite, "_nId"), -1);
  EXPECT_EQ(getInt(kTiled, "_nId"), -1);
  // The test surfaces are freed here so the block count can return to the baseline; clearing the
  // list keeps TearDown from destroying them again.
  for (int32_t s : surfaces_) JkOffScreenDestroy(s);
  surfaces_.clear();
  EXPECT_EQ(jkGfx_liveBlocks(), live);
  // A null image makes nCreate answer -1 for both layer kinds.
  EXPECT_EQ(call(S(nCreate), {slot(kSprite), 0, 2, 2}), -1) << "no image";
  EXPECT_EQ(call(T(nCreate), {slot(kTiled), 0, 2, 2, 1, 1}), -1);
}

}  // namespace

}  // namespace layer_natives_test
