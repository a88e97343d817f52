// Game layer records (see jk_layer.h).
#include "port/kjava_gfx/jk_layer.h"

#include <algorithm>
#include <climits>

#include "port/kjava_gfx/jk_gfx_memory.h"
#include "port/kjava_gfx/jk_gfx_video.h"

namespace {

// The upper bound matches INT16_MAX, so every size that passes lSize fits the records' 16-bit
// fields unchanged.
constexpr int32_t kMaxSize = 32767;

// Refuses 0, negatives and anything above 32767 instead of truncating.
bool lSize(int32_t v) { return v >= 1 && v <= kMaxSize; }

// Values outside 16 bits clamp to the nearest end: 40000 becomes 32767 and -40000 becomes -32768.
int16_t lSaturate(int32_t v) {
  return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}

template <class T>
T* lRecord(int32_t handle) {
  // Both 0 and -1 mean "no record"; any other value is taken as the record's address.
  return handle == 0 || handle == -1 ? nullptr : vsWord_toPointer<T>(static_cast<VmWord>(handle));
}

// The node of animated tile k (k >= 1). When the list ends first: null, or
// with `grow` one node appended behind the last (null when not allocated).
JkAnimatedTileNode* lNode(JkTiledLayerRecord* t, int32_t k, bool grow) {
  // Two tiles share a node, so tile k is (k - 1) / 2 hops from the head; tile 5, for example, is
  // at hop 2. The walk stops early on a short list, with last holding the final node visited.
  int32_t hops = (k - 1) / 2;
  JkAnimatedTileNode* node = t->animated.get();
  JkAnimatedTileNode* last = nullptr;
  while (node != nullptr && hops > 0) {
    last = node;
    node = node->next.get();
    --hops;
  }
  if (node != nullptr)
    return node;
  if (!grow)
    return nullptr;
  // A new node is linked behind last, or becomes the head when the list was empty.
  auto* fresh = static_cast<JkAnimatedTileNode*>(jkGfx_alloc(sizeof(JkAnimatedTileNode)));
  if (fresh == nullptr)
    return nullptr;
  if (last != nullptr)
    last->next = fresh;
  else
    t->animated = fresh;
  return fresh;
}

// The blit transform of each layer transform code.
constexpr int32_t kBlitTransform[8] = {TRANS_NONE,          TRANS_ROT90,  TRANS_ROT180,
                                       TRANS_ROT270,        TRANS_MIRROR, TRANS_MIRROR_ROT90,
                                       TRANS_MIRROR_ROT180, TRANS_MIRROR_ROT270};

int16_t lAnimatedValue(JkTiledLayerRecord* t, int64_t k) {
  // Tile numbers outside 1..INT32_MAX and missing nodes read 0. Otherwise the slot is (k - 1) mod
  // 2; tile 4, for example, is node 1, slot 1.
  const JkAnimatedTileNode* node = k >= 1 && k <= INT32_MAX ? lNode(t, static_cast<int32_t>(k), false) : nullptr;
  return node != nullptr ? node->slots[(k - 1) % 2] : 0;
}

void lPaintSprite(JkGraphicsContext* c, const JkSpriteRecord* s, int32_t x, int32_t y) {
  // Transform codes 8 and above have no kBlitTransform entry, so such a sprite paints nothing.
  if (s->transform >= 8)
    return;
  kjava_gfx_blitRegion(jkSurface_fromHandle(static_cast<int32_t>(c->surface)), &c->clip, x, y,
                       jkSurface_fromHandle(static_cast<int32_t>(s->image)), s->frameX, s->frameY,
                       s->frameWidth, s->frameHeight, kBlitTransform[s->transform]);
}

// The first visible cell and the count along one axis; all in 64 bits.
bool lSpan(int64_t origin, int64_t clipStart, int64_t clipSize, int64_t tile, int64_t cells,
           int64_t* first, int64_t* count) {
  *first = origin < clipStart ? (clipStart - origin) / tile : 0;
  *count = *first == 0 ? (clipStart + clipSize - origin) / tile + 1
                       : (clipStart + clipSize - origin) / tile;
  // The count is cut so the span ends at the grid. For example, origin -40, clip 0..100, tile 16
  // and 12 cells give first 2 and count 140 / 16 = 8; with only 5 cells the count becomes 3.
  if (*first + *count > cells)
    *count = cells - *first;
  return *count >= 1;
}

void lPaintTiled(JkGraphicsContext* c, JkTiledLayerRecord* t, int32_t x, int32_t y) {
  const ClipRect& clip = c->clip;
  // A layer whose origin lies right of or below the clip's far edge cannot show any cell.
  if (int64_t{x} > int64_t{clip.x} + clip.width || int64_t{y} > int64_t{clip.y} + clip.height)
    return;
  const JkSurface* image = jkSurface_fromHandle(static_cast<int32_t>(t->image));
  if (image == nullptr || t->tileWidth < 1 || t->tileHeight < 1)
    return;
  const int64_t tw = t->tileWidth;
  const int64_t th = t->tileHeight;
  // perRow is the number of tiles in one row of the image; tile numbers run across image rows.
  const int64_t perRow = image->width / tw;
  if (perRow < 1)
    return;  // an image narrower than one tile has no tiles
  int64_t c0 = 0, columns = 0, r0 = 0, rows = 0;
  if (!lSpan(x, clip.x, clip.width, tw, t->columns, &c0, &columns) ||
      !lSpan(y, clip.y, clip.height, th, t->rows, &r0, &rows))
    return;
  JkSurface* surface = jkSurface_fromHandle(static_cast<int32_t>(c->surface));
  // previous caches the last tile number, so runs of the same tile skip the divisions.
  int64_t previous = 0, sx = 0, sy = 0;
  for (int64_t r = r0; r < r0 + rows; ++r)
    for (int64_t col = c0; col < c0 + columns; ++col) {
      // Cells are stored row after row, so cell (col, r) is at col + columns * r.
      int64_t n = t->cells.get()[col + t->columns * r];
      // A negative cell names an animated tile, -n. Its looked-up value, like any cell value of 0
      // or less, leaves the cell empty.
      if (n < 0)
        n = lAnimatedValue(t, -n);
      if (n <= 0)
        continue;
      if (n != previous) {
        // For tile 7 with perRow 4, tile width 16 and tile height 8: sx = (6 mod 4) * 16 = 32 and
        // sy = (6 / 4) * 8 = 8.
        sx = ((n - 1) % perRow) * tw;
        sy = ((n - 1) / perRow) * th;
        previous = n;
      }
      const int64_t dx = int64_t{x} + col * tw;
      const int64_t dy = int64_t{y} + r * th;
      // Positions past INT32_MAX are skipped, not truncated.
      if (dx > INT32_MAX || dy > INT32_MAX || sy > INT32_MAX)
        continue;
      kjava_gfx_blitRegion(surface, &clip, static_cast<int32_t>(dx), static_cast<int32_t>(dy), image,
                           static_cast<int32_t>(sx), static_cast<int32_t>(sy), t->tileWidth,
                           t->tileHeight, TRANS_NONE);
    }
}

// Pixel walk of each layer transform code: the source step when the drawn
// position moves one column right, one row down, and the frame corner that
// lands on the drawn top-left.
struct Walk {
  int32_t colX, colY, rowX, rowY;
  bool startRight, startBottom;
};
// For example, code 1: moving right in the drawn image steps up the source, moving down steps
// right, and the walk starts at the frame's bottom-left corner.
constexpr Walk kWalk[8] = {{1, 0, 0, 1, false, false},  {0, -1, 1, 0, false, true},
                           {-1, 0, 0, -1, true, true},  {0, 1, -1, 0, true, false},
                           {-1, 0, 0, 1, true, false},  {0, -1, -1, 0, true, true},
                           {1, 0, 0, -1, false, true},  {0, 1, 1, 0, false, false}};

struct Box {
  int64_t x, y, w, h;
};

// Inclusive-edge overlap; false when one box lies wholly beside the other
// or either holds no pixel (width or height below 1).
bool lOverlap(const Box& a, const Box& b, Box* out) {
  // The result uses exclusive ends: boxes {0, 0, 10, 10} and {5, 5, 10, 10} overlap in {5, 5, 5,
  // 5}.
  if (a.w < 1 || a.h < 1 || b.w < 1 || b.h < 1)
    return false;
  if (a.x + a.w - 1 < b.x || b.x + b.w - 1 < a.x || a.y + a.h - 1 < b.y || b.y + b.h - 1 < a.y)
    return false;
  out->x = std::max(a.x, b.x);
  out->y = std::max(a.y, b.y);
  out->w = std::min(a.x + a.w, b.x + b.w) - out->x;
  out->h = std::min(a.y + a.h, b.y + b.h) - out->y;
  return true;
}

// A sprite's frame, a tile or a whole image, placed on the screen.
struct Part {
  const JkSurface* image;
  int64_t sx, sy, w, h;  // frame in the image
  const Walk* walk;
  int64_t cx, cy, cw, ch;  // collision rectangle in the untransformed frame
  int64_t x, y;            // drawn position
};

Box lDrawn(const Part& p) {
  // Walks where a drawn column step moves along source y (the quarter turns) swap the drawn width
  // and height.
  return p.walk->colX != 0 ? Box{p.x, p.y, p.w, p.h} : Box{p.x, p.y, p.h, p.w};
}

Box lCollisionBox(const Part& p) {
  // u and v measure the collision rectangle from the frame edge that lands at the drawn left and
  // top. For example, frame width 20 with collision x 2 and width 6 under startRight gives u = 20
  // - 2 - 6 = 12. They swap axes with the drawn rectangle.
  const int64_t u = p.walk->startRight ? p.w - p.cx - p.cw : p.cx;
  const int64_t v = p.walk->startBottom ? p.h - p.cy - p.ch : p.cy;
  return p.walk->colX != 0 ? Box{p.x + u, p.y + v, p.cw, p.ch} : Box{p.x + v, p.y + u, p.ch, p.cw};
}

bool lOpaque(const JkSurface* image, int64_t x, int64_t y) {
  // Positions outside the image count as transparent, so a frame reaching past its image cannot
  // collide there.
  if (x < 0 || y < 0 || x >= image->width || y >= image->height)
    return false;
  return (kjava_gfx_getPixel(image, static_cast<int32_t>(x), static_cast<int32_t>(y)) &
          kJkPixelOpaque) != 0;
}

// At pixel level, only the drawn pixels that also lie in the collision box are tested.
bool lCut(const Part& p, Box* cut) { return lOverlap(lDrawn(p), lCollisionBox(p), cut); }

bool lCollide(const Part& a, const Part& b, bool pixelLevel) {
  Box overlap{};
  if (!pixelLevel)
    return lOverlap(lCollisionBox(a), lCollisionBox(b), &overlap);
  Box cutA{}, cutB{};
  if (a.image == nullptr || b.image == nullptr || !lCut(a, &cutA) || !lCut(b, &cutB) ||
      !lOverlap(cutA, cutB, &overlap))
    return false;
  // Each part's start pixel, moved to the overlap's top-left.
  int64_t startA[2], startB[2];
  // dx and dy are the overlap corner's offset from the drawn position. The walk maps them onto
  // source steps from the frame corner that lands at the drawn top-left.
  for (const auto& [part, start] : {std::pair{&a, startA}, std::pair{&b, startB}}) {
    const Walk& k = *part->walk;
    const int64_t dx = overlap.x - part->x, dy = overlap.y - part->y;
    start[0] = (k.startRight ? part->sx + part->w - 1 : part->sx) + dx * k.colX + dy * k.rowX;
    start[1] = (k.startBottom ? part->sy + part->h - 1 : part->sy) + dx * k.colY + dy * k.rowY;
  }
  const Walk& ka = *a.walk;
  const Walk& kb = *b.walk;
  // Both parts step in lockstep over the overlap, and the first position where both pixels are
  // opaque decides.
  for (int64_t j = 0; j < overlap.h; ++j) {
    int64_t ax = startA[0] + j * ka.rowX, ay = startA[1] + j * ka.rowY;
    int64_t bx = startB[0] + j * kb.rowX, by = startB[1] + j * kb.rowY;
    for (int64_t i = 0; i < overlap.w; ++i) {
      if (lOpaque(a.image, ax, ay) && lOpaque(b.image, bx, by))
        return true;
      ax += ka.colX;
      ay += ka.colY;
      bx += kb.colX;
      by += kb.colY;
    }
  }
  return false;
}

bool lSpritePart(int32_t handle, int64_t x, int64_t y, Part* part) {
  const JkSpriteRecord* s = lRecord<JkSpriteRecord>(handle);
  // A missing sprite or a transform code of 8 or more yields no part, so the sprite collides with
  // nothing.
  if (s == nullptr || s->transform >= 8)
    return false;
  *part = Part{jkSurface_fromHandle(static_cast<int32_t>(s->image)),
               s->frameX,
               s->frameY,
               s->frameWidth,
               s->frameHeight,
               &kWalk[s->transform],
               s->collisionX,
               s->collisionY,
               s->collisionWidth,
               s->collisionHeight,
               x,
               y};
  return true;
}

Part lWholePart(const JkSurface* image, int64_t sx, int64_t sy, int64_t w, int64_t h, int64_t x,
                int64_t y) {
  // A tile or whole image uses the identity walk, with the collision rectangle covering the whole
  // frame.
  return Part{image, sx, sy, w, h, &kWalk[0], 0, 0, w, h, x, y};
}

// The cells [*first, *end) of one axis whose tiles meet pixels lo..hi.
void lCellRange(int64_t origin, int64_t tile, int64_t cells, int64_t lo, int64_t hi,
                int64_t* first, int64_t* end) {
  // Division rounds toward negative infinity, so pixels left of the origin give negative cells,
  // e.g. floorDiv(-10, 16) = -1. For example, origin 10, tile 16 and pixels 0..30 give cells [0,
  // 2) after clamping; end is clamped to at least first, so an out-of-grid range is empty.
  auto floorDiv = [](int64_t n, int64_t d) { return n >= 0 ? n / d : -((-n + d - 1) / d); };
  *first = std::clamp<int64_t>(floorDiv(lo - origin, tile), 0, cells);
  *end = std::clamp<int64_t>(floorDiv(hi - origin, tile) + 1, *first, cells);
}

bool lCollideTiled(const Part& a, JkTiledLayerRecord* t, int64_t x, int64_t y, bool pixelLevel) {
  const JkSurface* image = jkSurface_fromHandle(static_cast<int32_t>(t->image));
  if (image == nullptr || t->tileWidth < 1 || t->tileHeight < 1)
    return false;
  const int64_t tw = t->tileWidth, th = t->tileHeight;
  const int64_t perRow = image->width / tw;
  if (perRow < 1)
    return false;  // an image narrower than one tile has no tiles
  // Only tiles meeting A's box can collide: at box level a tile's box is the
  // tile, at pixel level a cut lies in its box.
  const Box box = lCollisionBox(a);
  // A collision box holding no pixel meets no tile at either level.
  if (box.w < 1 || box.h < 1)
    return false;
  int64_t c0 = 0, c1 = 0, r0 = 0, r1 = 0;
  lCellRange(x, tw, t->columns, box.x, box.x + box.w - 1, &c0, &c1);
  lCellRange(y, th, t->rows, box.y, box.y + box.h - 1, &r0, &r1);
  // Rows are scanned top to bottom, and the first colliding cell returns true.
  for (int64_t r = r0; r < r1; ++r)
    for (int64_t c = c0; c < c1; ++c) {
      int64_t n = t->cells.get()[c + t->columns * r];
      if (n < 0)
        n = lAnimatedValue(t, -n);
      if (n <= 0)
        continue;
      const Part tile = lWholePart(image, ((n - 1) % perRow) * tw, ((n - 1) / perRow) * th, tw, th,
                                   x + c * tw, y + r * th);
      if (lCollide(a, tile, pixelLevel))
        return true;
    }
  return false;
}

int32_t lSetTiled(JkTiledLayerRecord* t, int32_t selector, const int32_t* v) {
  switch (selector) {
    // v holds {column, row, columns, rows, value}. For example, {-2, 1, 5, 1, 9} on a 10-column
    // grid sets cells 0..2 of row 1 to 9; counts of 0 or less set nothing.
    case 0: {  // a block of cells, cut to the grid
      const int64_t c0 = std::max<int64_t>(v[0], 0);
      const int64_t r0 = std::max<int64_t>(v[1], 0);
      const int64_t c1 = std::min<int64_t>(int64_t{v[0]} + v[2], t->columns);
      const int64_t r1 = std::min<int64_t>(int64_t{v[1]} + v[3], t->rows);
      for (int64_t r = r0; r < r1; ++r)
        for (int64_t c = c0; c < c1; ++c)
          t->cells.get()[c + t->columns * r] = static_cast<int16_t>(v[4]);
      return 1;
    }
    // v[1] is not read; the image handle itself is not checked.
    case 1:
      if (!lSize(v[2]) || !lSize(v[3]))
        return 0;
      t->image = static_cast<uint32_t>(v[0]);
      t->tileWidth = static_cast<int16_t>(v[2]);
      t->tileHeight = static_cast<int16_t>(v[3]);
      return 1;
    case 6: {
      // The counter goes up before any check, so refused calls are counted too.
      ++t->counter;  // on every call
      // The animated tile is named by its negative cell value: v[0] = -3 gives tile 3, which is
      // node 1, slot 0. Only INT32_MIN exceeds INT32_MAX after negation.
      const int64_t k = -int64_t{v[0]};
      if (k < 1)
        return 0;
      JkAnimatedTileNode* node = k > INT32_MAX ? nullptr : lNode(t, static_cast<int32_t>(k), true);
      if (node == nullptr)
        return 0;
      node->slots[(k - 1) % 2] = static_cast<int16_t>(v[1]);
      return 1;
    }
    default:
      return 0;
  }
}

int32_t lSetSprite(JkSpriteRecord* s, int32_t selector, const int32_t* v) {
  switch (selector) {
    // The collision rectangle is left as it was.
    case 1:
      if (!lSize(v[2]) || !lSize(v[3]))
        return 0;
      s->image = static_cast<uint32_t>(v[0]);
      s->frameWidth = static_cast<int16_t>(v[2]);
      s->frameHeight = static_cast<int16_t>(v[3]);
      return 1;
    case 2:
      // The frame source position is stored by a plain 16-bit cast, not saturated.
      s->frameX = static_cast<int16_t>(v[0]);
      s->frameY = static_cast<int16_t>(v[1]);
      return 1;
    case 3:
      s->collisionX = lSaturate(v[0]);
      s->collisionY = lSaturate(v[1]);
      s->collisionWidth = lSaturate(v[2]);
      s->collisionHeight = lSaturate(v[3]);
      return 1;
    case 4:
      s->referenceX = lSaturate(v[0]);
      s->referenceY = lSaturate(v[1]);
      return 1;
    case 5:
      // Any code is stored; codes 8 and above make painting and collision skip the sprite.
      s->transform = static_cast<uint32_t>(v[0]);
      return 1;
    default:
      return 0;
  }
}

}  // namespace

int32_t JkLayerCreate(uint32_t type, const int32_t* p) {
  if (type == kJkLayerSprite) {
    // p[2] and p[3] are the frame size, and the collision rectangle starts as the whole frame;
    // p[1] is not read.
    if (!lSize(p[2]) || !lSize(p[3]))
      return -1;
    auto* s = static_cast<JkSpriteRecord*>(jkGfx_alloc(sizeof(JkSpriteRecord)));
    if (s == nullptr)
      return -1;
    s->type = kJkLayerSprite;
    s->image = static_cast<uint32_t>(p[0]);
    s->frameWidth = s->collisionWidth = static_cast<int16_t>(p[2]);
    s->frameHeight = s->collisionHeight = static_cast<int16_t>(p[3]);
    return static_cast<int32_t>(vsWord_fromPointer(s));
  }
  if (type == kJkLayerTiled) {
    if (!lSize(p[2]) || !lSize(p[3]) || !lSize(p[4]) || !lSize(p[5]))
      return -1;
    // The 16 extra i16 words are the 32-byte record header. A 10 x 8 grid, for example, takes (80
    // + 16) * 2 = 192 bytes.
    const uint64_t bytes = (uint64_t(p[4]) * uint64_t(p[5]) + 16) * 2;
    auto* t = static_cast<JkTiledLayerRecord*>(jkGfx_alloc(bytes));
    if (t == nullptr)
      return -1;
    t->type = kJkLayerTiled;
    t->image = static_cast<uint32_t>(p[0]);
    t->tileWidth = static_cast<int16_t>(p[2]);
    t->tileHeight = static_cast<int16_t>(p[3]);
    t->columns = static_cast<int16_t>(p[4]);
    t->rows = static_cast<int16_t>(p[5]);
    // The cells start directly behind the header, inside the same block.
    t->cells = reinterpret_cast<int16_t*>(t + 1);
    return static_cast<int32_t>(vsWord_fromPointer(t));
  }
  return -1;
}

void JkLayerDestroy(uint32_t type, int32_t handle) {
  if (handle == 0 || handle == -1)
    return;
  if (type == kJkLayerTiled) {
    // The animated-tile nodes are separate allocations and are freed before the record.
    JkAnimatedTileNode* node = lRecord<JkTiledLayerRecord>(handle)->animated.get();
    while (node != nullptr) {
      JkAnimatedTileNode* next = node->next.get();
      jkGfx_free(node);
      node = next;
    }
  }
  jkGfx_free(lRecord<void>(handle));
}

int32_t JkLayerSet(uint32_t type, int32_t handle, int32_t selector, const int32_t* values) {
  // The type must match the record and the handle must not be 0 or -1; otherwise nothing is
  // stored.
  if (type == kJkLayerTiled && lRecord<JkTiledLayerRecord>(handle) != nullptr)
    return lSetTiled(lRecord<JkTiledLayerRecord>(handle), selector, values);
  if (type == kJkLayerSprite && lRecord<JkSpriteRecord>(handle) != nullptr)
    return lSetSprite(lRecord<JkSpriteRecord>(handle), selector, values);
  return 0;
}

int32_t JkLayerGet(uint32_t type, int32_t handle, int32_t selector, const int32_t* input,
                   int32_t* output) {
  JkTiledLayerRecord* t = lRecord<JkTiledLayerRecord>(handle);
  if (type != kJkLayerTiled || t == nullptr)
    return 0;
  if (selector == 0) {
    if (input[0] < 0 || input[0] >= t->columns || input[1] < 0 || input[1] >= t->rows)
      return 0;
    *output = t->cells.get()[input[0] + t->columns * input[1]];
    return 1;
  }
  if (selector == 1) {
    const int64_t k = -int64_t{input[0]};
    if (k < 1 || k > INT32_MAX)
      return 0;
    *output = lAnimatedValue(t, k);
    return 1;
  }
  return 0;
}

void JkLayerPaint(JkGraphicsContext* context, uint32_t type, int32_t handle, int32_t x, int32_t y) {
  if (type == kJkLayerSprite && lRecord<JkSpriteRecord>(handle) != nullptr)
    lPaintSprite(context, lRecord<JkSpriteRecord>(handle), x, y);
  else if (type == kJkLayerTiled && lRecord<JkTiledLayerRecord>(handle) != nullptr)
    lPaintTiled(context, lRecord<JkTiledLayerRecord>(handle), x, y);
}

int32_t JkLayerCollidesWith(const JkCollisionRequest* q) {
  Part a{};
  // Every request needs a valid sprite A; without one the answer is 0.
  if (!lSpritePart(q->spriteA, q->ax, q->ay, &a))
    return 0;
  const bool pixelLevel = q->pixelLevel != 0;
  switch (q->kind) {
    case kJkCollideSprite: {
      Part b{};
      return lSpritePart(q->handleB, q->bx, q->by, &b) && lCollide(a, b, pixelLevel) ? 1 : 0;
    }
    case kJkCollideTiled: {
      JkTiledLayerRecord* t = lRecord<JkTiledLayerRecord>(q->handleB);
      return t != nullptr && lCollideTiled(a, t, q->bx, q->by, pixelLevel) ? 1 : 0;
    }
    case kJkCollideOffScreen:
    // Off-screen surfaces and images are both tested as one whole-image part with an identity
    // walk.
    case kJkCollideImage: {
      const JkSurface* image = jkSurface_fromHandle(q->handleB);
      if (image == nullptr)
        return 0;
      const Part b = lWholePart(image, 0, 0, image->width, image->height, q->bx, q->by);
      return lCollide(a, b, pixelLevel) ? 1 : 0;
    }
    default:
      return 0;
  }
}

void JkGameCanvasFlushHook(JkGraphicsContext*, int32_t, const int32_t*) {}

int32_t JkGameCanvasQueryStub() { return 0; }

int32_t JkImageCreateFromRegion(int32_t, const int32_t*, int32_t, int32_t* error) {
  // The error is written only when the caller passed somewhere to store it.
  if (error != nullptr)
    *error = -3;
  return -1;
}
