// Layer collisions against a brute-force reference that knows nothing of
// pixel walks: each frame pixel is carried to the screen by the Java
// transform's own definition (mirror, then a clockwise quarter turn k
// times), the collision rectangle's corner pixels likewise; boxes are
// intersected as pixel ranges and opaque screen sets compared pixel by
// pixel. Seeded cases cover every transform pair, each kind, both levels,
// empty, partial, oversized and saturated rectangles, frames reaching past
// their image, positions near the int limits and tiled layers with empty,
// static, animated and unstored animated cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <vector>

#include "port/kjava_gfx/jk_gfx_memory.h"
#include "port/kjava_gfx/jk_layer.h"
#include "port/kjava_gfx/tests/gfx_test_surface.h"

namespace layer_collision_test {

namespace {

#if defined(__arm__)
constexpr int kCases = 5000;  // emulated
#else
constexpr int kCases = 20000;
#endif

// Java transform -> layer transform code, as the sprite natives convert it.
constexpr int32_t kLayerCode[8] = {0, 6, 4, 2, 7, 1, 3, 5};

// Java transform: bit 0 of (transform is MIRROR-ed) and the clockwise
// quarter turns after the mirror.
struct JavaTransform {
  bool mirror;
  int turns;
};
constexpr JavaTransform kJava[8] = {{false, 0}, {true, 2}, {true, 0},  {false, 2},
                                    {true, 3},  {false, 1}, {false, 3}, {true, 1}};

using P64 = std::pair<int64_t, int64_t>;

// Frame pixel (u, v) of a w x h frame to its drawn pixel.
P64 forward(int java, int64_t w, int64_t h, int64_t u, int64_t v) {
  if (kJava[java].mirror)
    u = w - 1 - u;
  for (int k = 0; k < kJava[java].turns; ++k) {  // clockwise: (u, v) -> (h - 1 - v, u)
    const int64_t nu = h - 1 - v;
    v = u;
    u = nu;
    std::swap(w, h);
  }
  return {u, v};
}

struct RefPart {
  const TestSurface* image;
  int64_t sx, sy, w, h;
  int java;
  int64_t cx, cy, cw, ch;
  int64_t x, y;
};

struct Range {  // inclusive pixel ranges; empty when x0 > x1 or y0 > y1
  int64_t x0, y0, x1, y1;
};

Range box(const RefPart& p) {
  if (p.cw < 1 || p.ch < 1)
    return {0, 0, -1, -1};
  const P64 a = forward(p.java, p.w, p.h, p.cx, p.cy);
  const P64 b = forward(p.java, p.w, p.h, p.cx + p.cw - 1, p.cy + p.ch - 1);
  return {p.x + std::min(a.first, b.first), p.y + std::min(a.second, b.second),
          p.x + std::max(a.first, b.first), p.y + std::max(a.second, b.second)};
}

bool inside(const Range& r, const P64& q) {
  return q.first >= r.x0 && q.first <= r.x1 && q.second >= r.y0 && q.second <= r.y1;
}

bool opaqueAt(const TestSurface* image, int64_t x, int64_t y) {
  return x >= 0 && y >= 0 && x < image->width() && y < image->height() &&
         (image->at(int32_t(x), int32_t(y)) & kJkPixelOpaque) != 0;
}

// Screen pixels where the part is opaque and inside its box.
std::set<P64> solid(const RefPart& p) {
  std::set<P64> out;
  const Range b = box(p);
  for (int64_t v = 0; v < p.h; ++v)
    for (int64_t u = 0; u < p.w; ++u) {
      const P64 d = forward(p.java, p.w, p.h, u, v);
      const P64 s{p.x + d.first, p.y + d.second};
      if (opaqueAt(p.image, p.sx + u, p.sy + v) && inside(b, s))
        out.insert(s);
    }
  return out;
}

bool refCollide(const RefPart& a, const RefPart& b, bool pixelLevel) {
  const Range ra = box(a), rb = box(b);
  const Range both{std::max(ra.x0, rb.x0), std::max(ra.y0, rb.y0), std::min(ra.x1, rb.x1),
                   std::min(ra.y1, rb.y1)};
  if (both.x0 > both.x1 || both.y0 > both.y1)
    return false;
  if (!pixelLevel)
    return true;
  const std::set<P64> sa = solid(a), sb = solid(b);
  return std::any_of(sa.begin(), sa.end(), [&](const P64& q) { return sb.count(q) != 0; });
}

// Images: random pixels, about half opaque; one with an opaque-free half.
std::unique_ptr<TestSurface> makeImage(std::mt19937& rng, int32_t w, int32_t h) {
  auto image = std::make_unique<TestSurface>(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint16_t value = uint16_t(rng()) & uint16_t(~kJkPixelOpaque);
      image->set(x, y, rng() % 2 != 0 ? uint16_t(value | kJkPixelOpaque) : value);
    }
  return image;
}

int64_t pick(std::mt19937& rng, int64_t lo, int64_t hi) {
  return lo + int64_t(rng() % uint32_t(hi - lo + 1));
}

int16_t saturate(int64_t v) { return int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

class Collisions : public ::testing::Test {
 protected:
  void SetUp() override {
    std::mt19937 rng(4242);
    images_.push_back(makeImage(rng, 7, 6));
    images_.push_back(makeImage(rng, 5, 9));
    images_.push_back(makeImage(rng, 1, 4));  // narrower than any tile
    live_ = jkGfx_liveBlocks();
  }
  void TearDown() override { EXPECT_EQ(jkGfx_liveBlocks(), live_); }

  // A sprite record and its reference description.
  int32_t sprite(std::mt19937& rng, int64_t x, int64_t y, RefPart* ref) {
    TestSurface* image = images_[rng() % 2].get();
    const int32_t w = int32_t(pick(rng, 1, 5)), h = int32_t(pick(rng, 1, 5));
    const int32_t p[] = {jkSurface_toHandle(image->get()), 0, w, h};
    const int32_t handle = JkLayerCreate(kJkLayerSprite, p);
    const int32_t frame[] = {int32_t(pick(rng, -1, image->width() - w + 1)),
                             int32_t(pick(rng, -1, image->height() - h + 1))};
    JkLayerSet(kJkLayerSprite, handle, 2, frame);
    const int java = int(rng() % 8);
    const int32_t code[] = {kLayerCode[java]};
    JkLayerSet(kJkLayerSprite, handle, 5, code);
    int64_t rect[4] = {0, 0, w, h};
    switch (rng() % 6) {
      case 0:  // whole frame (as created)
        break;
      case 1:  // empty
        rect[0] = pick(rng, 0, w);
        rect[1] = pick(rng, 0, h);
        rect[2 + rng() % 2] = 0;
        break;
      case 2:  // oversized
        rect[0] = -pick(rng, 1, 3);
        rect[1] = -pick(rng, 1, 3);
        rect[2] = w + pick(rng, 2, 6);
        rect[3] = h + pick(rng, 2, 6);
        break;
      case 3:  // saturated: far corners past the 16-bit range
        rect[0] = rng() % 2 != 0 ? -70000 : pick(rng, -2, 2);
        rect[1] = rng() % 2 != 0 ? -70000 : pick(rng, -2, 2);
        rect[2] = 70000;
        rect[3] = 70000;
        break;
      default:  // partial
        rect[0] = pick(rng, -1, w - 1);
        rect[1] = pick(rng, -1, h - 1);
        rect[2] = pick(rng, 1, w);
        rect[3] = pick(rng, 1, h);
        break;
    }
    const int32_t r32[] = {int32_t(rect[0]), int32_t(rect[1]), int32_t(rect[2]), int32_t(rect[3])};
    JkLayerSet(kJkLayerSprite, handle, 3, r32);
    *ref = RefPart{image,          frame[0],       frame[1],       w, h, java, saturate(rect[0]),
                   saturate(rect[1]), saturate(rect[2]), saturate(rect[3]), x, y};
    return handle;
  }

  // A tiled layer record and one reference part per drawn tile.
  int32_t tiled(std::mt19937& rng, int64_t x, int64_t y, std::vector<RefPart>* tiles) {
    TestSurface* image = images_[rng() % 3].get();
    const int32_t tw = int32_t(pick(rng, 2, 3)), th = int32_t(pick(rng, 2, 3));
    const int32_t columns = int32_t(pick(rng, 1, 3)), rows = int32_t(pick(rng, 1, 3));
    const int32_t p[] = {jkSurface_toHandle(image->get()), 0, tw, th, columns, rows};
    const int32_t handle = JkLayerCreate(kJkLayerTiled, p);
    const int32_t perRow = image->width() / tw;
    const int32_t count = perRow * (image->height() / th);
    // Animated tiles 1 and 2 are stored, 3 is not (reads 0).
    const int32_t animated[2] = {int32_t(pick(rng, 0, std::max(count, 1))),
                                 int32_t(pick(rng, 0, std::max(count, 1)))};
    for (int k = 0; k < 2; ++k) {
      const int32_t v[] = {-(k + 1), animated[k]};
      JkLayerSet(kJkLayerTiled, handle, 6, v);
    }
    const bool blank = rng() % 8 == 0;
    for (int32_t r = 0; r < rows; ++r)
      for (int32_t c = 0; c < columns; ++c) {
        int32_t cell = 0;
        if (!blank) {
          const uint32_t kindOfCell = rng() % 4;
          cell = kindOfCell == 0   ? 0
                 : kindOfCell == 1 ? -int32_t(pick(rng, 1, 3))
                                   : int32_t(pick(rng, 1, std::max(count, 1)));
        }
        const int32_t v[] = {c, r, 1, 1, cell};
        JkLayerSet(kJkLayerTiled, handle, 0, v);
        const int32_t n = cell >= 0 ? cell : (cell >= -2 ? animated[-cell - 1] : 0);
        if (n <= 0 || perRow == 0)
          continue;
        tiles->push_back(RefPart{image, ((n - 1) % perRow) * tw, ((n - 1) / perRow) * th, tw, th, 0,
                                 0, 0, tw, th, x + int64_t{c} * tw, y + int64_t{r} * th});
      }
    return handle;
  }

  std::vector<std::unique_ptr<TestSurface>> images_;
  uint32_t live_ = 0;
};

std::string describe(const RefPart& p) {
  std::ostringstream s;
  s << "{frame " << p.sx << "," << p.sy << " " << p.w << "x" << p.h << " java " << p.java
    << " rect " << p.cx << "," << p.cy << " " << p.cw << "x" << p.ch << " at " << p.x << ","
    << p.y << "}";
  return s.str();
}

TEST_F(Collisions, AgreeWithTheReferenceOnSeededCases) {
  std::mt19937 rng(20261212);
  const int64_t bases[] = {0, 0, 0, int64_t{INT32_MAX} - 12, int64_t{INT32_MIN} + 12};
  int hits[2] = {0, 0};
  for (int n = 0; n < kCases; ++n) {
    const bool pixelLevel = rng() % 2 != 0;
    const uint32_t kind = rng() % 4;
    const int64_t base = bases[rng() % 5];
    RefPart a{};
    const int64_t ax = base + pick(rng, -3, 3), ay = base + pick(rng, -3, 3);
    const int32_t handleA = sprite(rng, ax, ay, &a);
    // B within +-(frame size + 2) of A, kept in the int range.
    const int64_t bx = std::clamp<int64_t>(ax + pick(rng, -8, 8), INT32_MIN, INT32_MAX);
    const int64_t by = std::clamp<int64_t>(ay + pick(rng, -8, 8), INT32_MIN, INT32_MAX);
    JkCollisionRequest q{pixelLevel ? 1u : 0u, handleA, int32_t(ax), int32_t(ay), kind, -1,
                         int32_t(bx), int32_t(by)};
    bool want = false;
    std::string what;
    if (kind == kJkCollideSprite) {
      RefPart b{};
      q.handleB = sprite(rng, bx, by, &b);
      want = refCollide(a, b, pixelLevel);
      what = "sprite " + describe(b);
    } else if (kind == kJkCollideTiled) {
      std::vector<RefPart> tiles;
      q.handleB = tiled(rng, bx, by, &tiles);
      want = std::any_of(tiles.begin(), tiles.end(),
                         [&](const RefPart& t) { return refCollide(a, t, pixelLevel); });
      what = "tiled layer with " + std::to_string(tiles.size()) + " tiles at " +
             std::to_string(bx) + "," + std::to_string(by);
    } else {
      TestSurface* image = images_[rng() % 3].get();
      q.handleB = jkSurface_toHandle(image->get());
      const RefPart b{image, 0, 0, image->width(), image->height(), 0, 0, 0, image->width(),
                      image->height(), bx, by};
      want = refCollide(a, b, pixelLevel);
      what = "image " + describe(b);
    }
    ASSERT_EQ(JkLayerCollidesWith(&q), want ? 1 : 0)
        << "case " << n << (pixelLevel ? " pixel level" : " box level") << ", kind " << kind
        << ": A " << describe(a) << " against " << what;
    ++hits[want ? 1 : 0];
    JkLayerDestroy(kJkLayerSprite, handleA);
    if (kind == kJkCollideSprite)
      JkLayerDestroy(kJkLayerSprite, q.handleB);
    else if (kind == kJkCollideTiled)
      JkLayerDestroy(kJkLayerTiled, q.handleB);
  }
  // Both answers are well represented.
  EXPECT_GT(hits[0], kCases / 20);
  EXPECT_GT(hits[1], kCases / 20);
}

// Hand-made rows: empty rectangles, transparent-only overlaps, blank and
// narrow tiled layers, unknown kinds and missing records.
TEST_F(Collisions, EdgeCases) {
  // 4 x 4 images: `left` opaque only in columns 0-1, `full` opaque everywhere.
  TestSurface left(4, 4), full(4, 4);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) {
      left.set(x, y, x < 2 ? kJkPixelOpaque : 0);
      full.set(x, y, kJkPixelOpaque);
    }
  auto makeSprite = [](TestSurface& image, int32_t cw, int32_t ch, int32_t code) {
    const int32_t p[] = {jkSurface_toHandle(image.get()), 0, 4, 4};
    const int32_t h = JkLayerCreate(kJkLayerSprite, p);
    const int32_t rect[] = {0, 0, cw, ch}, c[] = {code};
    JkLayerSet(kJkLayerSprite, h, 3, rect);
    JkLayerSet(kJkLayerSprite, h, 5, c);
    return h;
  };
  const int32_t solid = makeSprite(full, 4, 4, 0);
  const int32_t thin = makeSprite(full, 0, 4, 0);
  const int32_t flat = makeSprite(full, 4, 0, 0);
  const int32_t half = makeSprite(left, 4, 4, 0);
  const int32_t halfTurned = makeSprite(left, 4, 4, 2);  // opaque columns now 2-3
  const int32_t blankGrid[] = {jkSurface_toHandle(full.get()), 0, 2, 2, 3, 3};
  const int32_t blank = JkLayerCreate(kJkLayerTiled, blankGrid);
  const int32_t narrowGrid[] = {jkSurface_toHandle(left.get()), 0, 8, 2, 1, 1};
  const int32_t narrow = JkLayerCreate(kJkLayerTiled, narrowGrid);
  const int32_t one[] = {0, 0, 1, 1, 1};
  JkLayerSet(kJkLayerTiled, narrow, 0, one);

  struct Row {
    const char* what;
    uint32_t pixel;
    int32_t a, ax;
    uint32_t kind;
    int32_t b, bx;
    int32_t want;
  };
  const Row rows[] = {
      {"zero-width rectangle, pixel level", 1, thin, 0, 0, solid, 0, 0},
      {"zero-height rectangle, pixel level", 1, flat, 0, 0, solid, 0, 0},
      {"zero-width rectangle, box level", 0, thin, 0, 0, solid, 0, 0},
      {"zero-width rectangle at a box's inner edge", 0, thin, 2, 0, solid, 0, 0},
      {"overlap on transparent pixels only", 1, half, 0, 0, half, 2, 0},
      {"same overlap at box level", 0, half, 0, 0, half, 2, 1},
      {"turned sprite's opaque columns meet", 1, half, 0, 0, halfTurned, -2, 1},
      {"unturned, the same columns miss", 1, half, 0, 0, half, -2, 0},
      {"touching edges do not overlap", 0, solid, 0, 0, solid, 4, 0},
      {"one shared column overlaps", 0, solid, 0, 0, solid, 3, 1},
      {"tiled layer of empty cells", 0, solid, 0, 1, blank, 0, 0},
      {"tiles wider than their image", 0, solid, 0, 1, narrow, 0, 0},
      {"image kind 2", 1, solid, 0, 2, jkSurface_toHandle(left.get()), 1, 1},
      {"image kind 3 on its transparent side", 1, solid, 0, 3, jkSurface_toHandle(left.get()), -2,
       0},
      {"unknown kind", 0, solid, 0, 4, solid, 0, 0},
      {"missing sprite A", 0, -1, 0, 0, solid, 0, 0},
      {"missing sprite B", 0, solid, 0, 0, -1, 0, 0},
      {"missing image", 0, solid, 0, 2, -1, 0, 0},
  };
  for (const Row& r : rows) {
    const JkCollisionRequest q{r.pixel, r.a, r.ax, 0, r.kind, r.b, r.bx, 0};
    EXPECT_EQ(JkLayerCollidesWith(&q), r.want) << r.what;
  }
  for (int32_t h : {solid, thin, flat, half, halfTurned}) JkLayerDestroy(kJkLayerSprite, h);
  JkLayerDestroy(kJkLayerTiled, blank);
  JkLayerDestroy(kJkLayerTiled, narrow);
}

}  // namespace

}  // namespace layer_collision_test
