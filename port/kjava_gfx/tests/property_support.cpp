/*
 * Generates random arguments, clips and surfaces for drawing tests and checks what a drawing call
 * changed. Rng's next drives range, which coordinate, size and randomClip build on. randomSurface
 * picks a size and takes a refilled surface from a SurfacePool, and clipOf turns an optional
 * ClipRect into effective bounds. After a call, confined compares the surface's block with a copy
 * taken before it, and inkInside gathers the kInk pixels within the effective clip for comparison
 * with an expected set.
 */
#include "port/kjava_gfx/tests/property_support.h"

#include <algorithm>
#include <climits>

uint64_t Rng::next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The span is taken in unsigned arithmetic: range(-8, 25) has a span of 34 and returns -8 plus
// next() modulo 34.
int64_t Rng::range(int64_t lo, int64_t hi) {
  if (hi < lo)
    std::swap(lo, hi);
  const uint64_t span = uint64_t(hi - lo) + 1;
  return lo + int64_t(next() % span);
}

// Of ten equally likely kinds, six land within 8 of the surface, two within 100000, one is one of
// the seven edge values and one is any 32-bit value.
int32_t Rng::coordinate(int32_t extent) {
  const int64_t kind = range(0, 9);
  if (kind < 6)
    return int32_t(range(-8, extent + 8));
  if (kind < 8)
    return int32_t(range(-100000, 100000));
  if (kind < 9) {
    const int32_t edges[] = {INT_MIN, INT_MIN + 1, INT_MAX, INT_MAX - 1, -1, 0, 1};
    return edges[range(0, 6)];
  }
  return int32_t(uint32_t(next()));
}

int32_t Rng::size(int32_t extent) {
  const int64_t kind = range(0, 9);
  if (kind < 7)
    return int32_t(range(-2, extent + 4));
  if (kind < 9)
    return int32_t(range(-100000, 100000));
  return coordinate(extent);
}

// Intersects the rect with the surface, and no rect means the whole surface. On 17 x 13, rect (-3,
// 2, 10, 40) gives left 0, top 2, right 7, bottom 13. The result may be empty, and contains is
// then false everywhere.
Clip clipOf(const std::optional<ClipRect>& rect, int32_t width, int32_t height) {
  Clip c{rect, 0, 0, width, height};
  if (rect) {
    c.left = std::max<int32_t>(rect->x, 0);
    c.top = std::max<int32_t>(rect->y, 0);
    c.right = std::min<int32_t>(rect->x + rect->width, width);
    c.bottom = std::min<int32_t>(rect->y + rect->height, height);
  }
  return c;
}

Clip randomClip(Rng& rng, int32_t w, int32_t h) {
  // i16 clamps rather than wraps, so an out-of-range sum stays on its side of zero.
  auto i16 = [](int64_t v) { return int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); };
  std::optional<ClipRect> rect;
  switch (rng.range(0, 7)) {
    case 0:
      break;
    case 1:  // on the edges
      rect = ClipRect{0, 0, i16(w), i16(h)};
      break;
    case 2:
    case 3: {  // inside
      const int64_t x = rng.range(0, w - 1);
      const int64_t y = rng.range(0, h - 1);
      rect = ClipRect{i16(x), i16(y), i16(rng.range(1, w - x)), i16(rng.range(1, h - y))};
      break;
    }
    case 4:
    case 5:  // straddling the edges
      rect = ClipRect{i16(rng.range(-6, w)), i16(rng.range(-6, h)), i16(rng.range(0, w + 12)),
                      i16(rng.range(0, h + 12))};
      break;
    case 6:  // outside or empty
      rect = ClipRect{i16(rng.chance(50) ? w + rng.range(0, 5) : -rng.range(20, 40)),
                      i16(rng.range(-3, h)), i16(rng.range(-3, 10)), i16(rng.range(-3, 10))};
      break;
    default:  // any 16-bit values
      rect = ClipRect{int16_t(rng.next()), int16_t(rng.next()), int16_t(rng.next()),
                      int16_t(rng.next())};
      break;
  }
  return clipOf(rect, w, h);
}

// kInk ^ 1 differs from kInk only in the lowest bit, so no pixel starts out as ink and any ink
// found later was written by the call under test.
void fillWithoutInk(TestSurface& s, uint32_t seed) {
  s.fillPattern(seed);
  uint16_t* pixels = s.get()->pixels.get();
  const size_t count = size_t(s.width()) * size_t(s.height());
  for (size_t i = 0; i < count; ++i)
    if (pixels[i] == kInk)
      pixels[i] = kInk ^ 1;
}

TestSurface& SurfacePool::take(int32_t width, int32_t height, int32_t guard, uint32_t seed,
                               int slot) {
  // The key includes the slot, so two surfaces of one size in use at once, such as a blit's source
  // and destination, stay distinct; transparent is reset because an earlier case may have set it.
  std::unique_ptr<TestSurface>& kept = kept_[{width, height, guard, slot}];
  if (!kept)
    kept = std::make_unique<TestSurface>(width, height, guard);
  kept->get()->transparent = 0;
  fillWithoutInk(*kept, seed);  // every word of the block, guards included
  return *kept;
}

TestSurface& randomSurface(Rng& rng, SurfacePool& pool, int slot) {
  const int32_t sizes[][2] = {{17, 13}, {24, 20}, {1, 1}, {40, 3}, {3, 31}, {32, 32}};
  const auto& size = sizes[rng.range(0, 5)];
  return pool.take(size[0], size[1], 16, uint32_t(rng.next()), slot);
}

bool confined(const TestSurface& s, const std::vector<uint16_t>& before, const Clip& clip,
              std::optional<uint16_t> ink, const char* what) {
  const uint16_t* after = s.data();
  const size_t pixels = size_t(s.width()) * size_t(s.height());
  const size_t words = s.words();
  // Guard words lie evenly on both sides of the pixels, so guard is half the non-pixel words: with
  // 253 words and 221 pixels, the pixels occupy words 16 to 236.
  const size_t guard = (words - pixels) / 2;
  const uint16_t* old = before.data();
  for (size_t i = 0; i < words; ++i) {
    if (after[i] == old[i])
      continue;
    if (i < guard || i >= guard + pixels) {
      ADD_FAILURE() << what << ": guard word " << i << " changed";
      return false;
    }
    const int64_t x = int64_t(i - guard) % s.width();
    const int64_t y = int64_t(i - guard) / s.width();
    if (!clip.contains(x, y)) {
      ADD_FAILURE() << what << ": pixel (" << x << "," << y << ") outside the clip changed";
      return false;
    }
    if (ink && after[i] != *ink) {
      ADD_FAILURE() << what << ": pixel (" << x << "," << y << ") got " << after[i];
      return false;
    }
  }
  return true;
}

Points inkInside(const TestSurface& s, const Clip& clip) {
  Points points;
  for (int32_t y = clip.top; y < clip.bottom; ++y) {
    const uint16_t* row = s.row(y);
    for (int32_t x = clip.left; x < clip.right; ++x)
      if (row[x] == kInk)
        points.insert({x, y});
  }
  return points;
}

