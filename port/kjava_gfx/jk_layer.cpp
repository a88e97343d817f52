// Game layer records (see jk_layer.h).
#include "port/kjava_gfx/jk_layer.h"

#include <algorithm>
#include <climits>

#include "port/kjava_gfx/jk_gfx_memory.h"
#include "port/kjava_gfx/jk_gfx_video.h"

namespace {

constexpr int32_t kMaxSize = 32767;

bool lSize(int32_t v) { return v >= 1 && v <= kMaxSize; }

int16_t lSaturate(int32_t v) {
  return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}

template <class T>
T* lRecord(int32_t handle) {
  return handle == 0 || handle == -1 ? nullptr : vsWord_toPointer<T>(static_cast<VmWord>(handle));
}

// The node of animated tile k (k >= 1). When the list ends first: null, or
// with `grow` one node appended behind the last (null when not allocated).
JkAnimatedTileNode* lNode(JkTiledLayerRecord* t, int32_t k, bool grow) {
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
  const JkAnimatedTileNode* node = k >= 1 && k <= INT32_MAX ? lNode(t, static_cast<int32_t>(k), false) : nullptr;
  return node != nullptr ? node->slots[(k - 1) % 2] : 0;
}

void lPaintSprite(JkGraphicsContext* c, const JkSpriteRecord* s, int32_t x, int32_t y) {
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
  if (*first + *count > cells)
    *count = cells - *first;
  return *count >= 1;
}

void lPaintTiled(JkGraphicsContext* c, JkTiledLayerRecord* t, int32_t x, int32_t y) {
  const ClipRect& clip = c->clip;
  if (int64_t{x} > int64_t{clip.x} + clip.width || int64_t{y} > int64_t{clip.y} + clip.height)
    return;
  const JkSurface* image = jkSurface_fromHandle(static_cast<int32_t>(t->image));
  if (image == nullptr || t->tileWidth < 1 || t->tileHeight < 1)
    return;
  const int64_t tw = t->tileWidth;
  const int64_t th = t->tileHeight;
  const int64_t perRow = image->width / tw;
  if (perRow < 1)
    return;  // an image narrower than one tile has no tiles
  int64_t c0 = 0, columns = 0, r0 = 0, rows = 0;
  if (!lSpan(x, clip.x, clip.width, tw, t->columns, &c0, &columns) ||
      !lSpan(y, clip.y, clip.height, th, t->rows, &r0, &rows))
    return;
  JkSurface* surface = jkSurface_fromHandle(static_cast<int32_t>(c->surface));
  int64_t previous = 0, sx = 0, sy = 0;
  for (int64_t r = r0; r < r0 + rows; ++r)
    for (int64_t col = c0; col < c0 + columns; ++col) {
      int64_t n = t->cells.get()[col + t->columns * r];
      if (n < 0)
        n = lAnimatedValue(t, -n);
      if (n <= 0)
        continue;
      if (n != previous) {
        sx = ((n - 1) % perRow) * tw;
        sy = ((n - 1) / perRow) * th;
        previous = n;
      }
      const int64_t dx = int64_t{x} + col * tw;
      const int64_t dy = int64_t{y} + r * th;
      if (dx > INT32_MAX || dy > INT32_MAX || sy > INT32_MAX)
        continue;
      kjava_gfx_blitRegion(surface, &clip, static_cast<int32_t>(dx), static_cast<int32_t>(dy), image,
                           static_cast<int32_t>(sx), static_cast<int32_t>(sy), t->tileWidth,
                           t->tileHeight, TRANS_NONE);
    }
}

int32_t lSetTiled(JkTiledLayerRecord* t, int32_t selector, const int32_t* v) {
  switch (selector) {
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
    case 1:
      if (!lSize(v[2]) || !lSize(v[3]))
        return 0;
      t->image = static_cast<uint32_t>(v[0]);
      t->tileWidth = static_cast<int16_t>(v[2]);
      t->tileHeight = static_cast<int16_t>(v[3]);
      return 1;
    case 6: {
      ++t->counter;  // on every call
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
    case 1:
      if (!lSize(v[2]) || !lSize(v[3]))
        return 0;
      s->image = static_cast<uint32_t>(v[0]);
      s->frameWidth = static_cast<int16_t>(v[2]);
      s->frameHeight = static_cast<int16_t>(v[3]);
      return 1;
    case 2:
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
      s->transform = static_cast<uint32_t>(v[0]);
      return 1;
    default:
      return 0;
  }
}

}  // namespace

int32_t JkLayerCreate(uint32_t type, const int32_t* p) {
  if (type == kJkLayerSprite) {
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
    t->cells = reinterpret_cast<int16_t*>(t + 1);
    return static_cast<int32_t>(vsWord_fromPointer(t));
  }
  return -1;
}

void JkLayerDestroy(uint32_t type, int32_t handle) {
  if (handle == 0 || handle == -1)
    return;
  if (type == kJkLayerTiled) {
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

void JkGameCanvasFlushHook(JkGraphicsContext*, int32_t, const int32_t*) {}

int32_t JkGameCanvasQueryStub() { return 0; }

int32_t JkImageCreateFromRegion(int32_t, const int32_t*, int32_t, int32_t* error) {
  if (error != nullptr)
    *error = -3;
  return -1;
}
