// Game layers: the native records of sprites and tiled layers, their
// setters and getters, the animated-tile list, and painting through a
// graphics context. A sprite paints its frame by the region blit with the
// blit transform of its layer code; a tiled layer paints the cells that meet
// the clip, each tile by a plain region blit (positions in 64 bits; an image
// narrower than a tile paints nothing).
//
//   sprite (32 bytes):  0 type 1 | 4 image | 8 frame source x, y i16
//                       12 frame width, height i16 | 16 transform code
//                       20 collision rectangle x, y, w, h i16 | 28 reference pixel x, y i16
//   tiled layer (one block of (columns x rows + 16) x 2 bytes):
//                       0 type 2 | 4 image | 8 unused | 12 tile width, height i16
//                       16 columns, rows i16 | 20 setter counter
//                       24 animated-tile list head | 28 cell array address
//                       32.. columns x rows i16 cells, row after row
//   animated-tile node (8 bytes): 0 next | 4 two i16 slots; tile k lives
//                       in node (k - 1) / 2, slot (k - 1) mod 2
//
// Records and nodes come from the graphics allocator (below 4 GiB); a
// handle is the record's address, -1 none. Sizes, tile sizes, columns and
// rows lie in 1..32767; larger values are refused, never truncated.
// Collision-rectangle and reference-pixel values saturate to 16 bits. A
// missing animated-tile node reads 0; a cell block is cut to the grid.
//
// Collisions: a part (a sprite's frame, a tile, a whole image) has a
// collision box, its collision rectangle carried through the part's
// transform and placed at its position. At box level two parts collide when
// their boxes overlap (a box of width or height below 1 holds no pixel and
// meets nothing); at pixel level the drawn rectangles
// cut to the boxes must overlap and hold one position where both parts'
// pixels are opaque, each part stepping through its image by its transform's
// pixel walk. Geometry is computed in 64 bits; a tiled layer is tested only
// on the cells that meet A's box (the first colliding cell in row order
// decides either way).
#pragma once

#include <cstddef>
#include <cstdint>

#include "ce/substrate/vm_word.h"

inline constexpr uint32_t kJkLayerSprite = 1;
inline constexpr uint32_t kJkLayerTiled = 2;

struct JkSpriteRecord {
  uint32_t type;
  uint32_t image;
  int16_t frameX, frameY;
  int16_t frameWidth, frameHeight;
  uint32_t transform;
  int16_t collisionX, collisionY, collisionWidth, collisionHeight;
  int16_t referenceX, referenceY;
};
static_assert(sizeof(JkSpriteRecord) == 32);
static_assert(offsetof(JkSpriteRecord, frameX) == 8);
static_assert(offsetof(JkSpriteRecord, frameWidth) == 12);
static_assert(offsetof(JkSpriteRecord, transform) == 16);
static_assert(offsetof(JkSpriteRecord, collisionX) == 20);
static_assert(offsetof(JkSpriteRecord, referenceX) == 28);

struct JkAnimatedTileNode {
  VmPtr<JkAnimatedTileNode> next;
  int16_t slots[2];
};
static_assert(sizeof(JkAnimatedTileNode) == 8);

struct JkTiledLayerRecord {
  uint32_t type;
  uint32_t image;
  uint32_t unused;
  int16_t tileWidth, tileHeight;
  int16_t columns, rows;
  uint32_t counter;
  VmPtr<JkAnimatedTileNode> animated;
  VmPtr<int16_t> cells;
};
static_assert(sizeof(JkTiledLayerRecord) == 32);
static_assert(offsetof(JkTiledLayerRecord, tileWidth) == 12);
static_assert(offsetof(JkTiledLayerRecord, columns) == 16);
static_assert(offsetof(JkTiledLayerRecord, counter) == 20);
static_assert(offsetof(JkTiledLayerRecord, animated) == 24);
static_assert(offsetof(JkTiledLayerRecord, cells) == 28);

// Input of JkLayerCollidesWith.
struct JkCollisionRequest {
  uint32_t pixelLevel;  // non-zero: pixel level
  int32_t spriteA;
  int32_t ax, ay;
  uint32_t kind;  // kJkCollide*
  int32_t handleB;  // sprite or tiled-layer record, or surface handle
  int32_t bx, by;
};
static_assert(sizeof(JkCollisionRequest) == 32);
static_assert(offsetof(JkCollisionRequest, spriteA) == 4);
static_assert(offsetof(JkCollisionRequest, kind) == 16);
static_assert(offsetof(JkCollisionRequest, handleB) == 20);
static_assert(offsetof(JkCollisionRequest, bx) == 24);

inline constexpr uint32_t kJkCollideSprite = 0;
inline constexpr uint32_t kJkCollideTiled = 1;
inline constexpr uint32_t kJkCollideOffScreen = 2;
inline constexpr uint32_t kJkCollideImage = 3;

struct JkGraphicsContext;

// params: {image, ignored, a, b} and for tiled layers {columns, rows}.
int32_t JkLayerCreate(uint32_t type, const int32_t* params);
void JkLayerDestroy(uint32_t type, int32_t handle);
// 1 when stored; 0 for an unknown selector, a refused value or no memory.
int32_t JkLayerSet(uint32_t type, int32_t handle, int32_t selector, const int32_t* values);
// 1 with *output written; tiled layers only.
int32_t JkLayerGet(uint32_t type, int32_t handle, int32_t selector, const int32_t* input,
                   int32_t* output);
// Paints a sprite or tiled layer at (x, y); other types paint nothing.
void JkLayerPaint(JkGraphicsContext* context, uint32_t type, int32_t handle, int32_t x, int32_t y);

// 1 when sprite A collides with B, else 0 (unknown kinds, missing records).
int32_t JkLayerCollidesWith(const JkCollisionRequest* request);

// The game canvas's flush hook does nothing; its query answers 0.
void JkGameCanvasFlushHook(JkGraphicsContext* context, int32_t surface, const int32_t* rectangle);
int32_t JkGameCanvasQueryStub();
// Images from a transformed region are not made here: error -3, handle -1
// (the caller builds the image itself).
int32_t JkImageCreateFromRegion(int32_t image, const int32_t* region, int32_t transform,
                                int32_t* error);
