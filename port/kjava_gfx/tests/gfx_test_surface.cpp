/*
 * Implements the guarded test surface: one block from the graphics allocator holds width x height
 * pixels with guard words on each side, the JkSurface's pixels point just past the front guard,
 * and the constructor fills everything with kBackground. at, set and row index from that pixel
 * pointer, while fill, fillPattern, block, copyBlock and drawn span the whole block, guards
 * included. drawn() depends on the surface having been filled with kBackground before the drawing
 * call under test. The run and union helpers build expected point sets to compare with drawn() or
 * withValue().
 */
#include "port/kjava_gfx/tests/gfx_test_surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "port/kjava_gfx/jk_gfx_memory.h"

// Allocation failure aborts instead of leaving a half-built surface. Example: 10 x 4 with the
// default guard of 32 gives 40 + 64 = 104 words (208 bytes), and the pixels start at word 32.
TestSurface::TestSurface(int32_t width, int32_t height, int32_t guard) : guard_(guard) {
  const size_t count = size_t(width) * size_t(height) + 2 * size_t(guard);
  surface_ = static_cast<JkSurface*>(jkGfx_alloc(sizeof(JkSurface)));
  block_ = static_cast<uint16_t*>(jkGfx_alloc(count * 2));
  if (surface_ == nullptr || block_ == nullptr) {
    std::fprintf(stderr, "test surface %dx%d: out of memory\n", width, height);
    std::abort();
  }
  surface_->pixels = block_ + guard;
  surface_->width = width;
  surface_->height = height;
  surface_->transparent = 0;
  surface_->writable = 1;
  fill(kBackground);
}

TestSurface::~TestSurface() {
  jkGfx_free(block_);
  jkGfx_free(surface_);
}

// There is no bounds check: y must lie in 0..height-1, and x in 0..width-1 for at and set.
const uint16_t* TestSurface::row(int32_t y) const {
  return surface_->pixels.get() + size_t(y) * size_t(width());
}

uint16_t TestSurface::at(int32_t x, int32_t y) const {
  return surface_->pixels.get()[size_t(y) * size_t(width()) + size_t(x)];
}

void TestSurface::set(int32_t x, int32_t y, uint16_t value) {
  surface_->pixels.get()[size_t(y) * size_t(width()) + size_t(x)] = value;
}

void TestSurface::fill(uint16_t value) {
  // The first word, then copies of what is filled, doubling: the C
  // library's copy moves many words an instruction, a store loop one (the
  // ARM tree has no vector stores), and a large surface has millions.
  const size_t count = size_t(width()) * size_t(height()) + 2 * size_t(guard_);
  if (count == 0)
    return;
  block_[0] = value;
  // Each pass copies everything filled so far, capped by what remains. For 10 words the copies are
  // 1, 2, 4, then min(8, 2) = 2, which ends at exactly 10.
  for (size_t done = 1; done < count;) {
    const size_t n = std::min(done, count - done);
    std::memcpy(block_ + done, block_, n * sizeof(uint16_t));
    done += n;
  }
}

void TestSurface::fillPattern(uint32_t seed) {
  const size_t count = size_t(width()) * size_t(height()) + 2 * size_t(guard_);
  // A given seed always yields the same pattern. The high 16 bits of the linear congruential state
  // are kept because its low bits repeat with short periods.
  uint32_t state = seed * 2654435761u + 1;
  for (size_t i = 0; i < count; ++i) {
    state = state * 1664525u + 1013904223u;
    block_[i] = static_cast<uint16_t>(state >> 16);
  }
}

size_t TestSurface::words() const {
  return size_t(width()) * size_t(height()) + 2 * size_t(guard_);
}

std::vector<uint16_t> TestSurface::block() const {
  return std::vector<uint16_t>(block_, block_ + words());
}

void TestSurface::copyBlock(std::vector<uint16_t>& into) const {
  into.assign(block_, block_ + words());
}

Points TestSurface::withValue(uint16_t value) const {
  Points points;
  for (int32_t y = 0; y < height(); ++y)
    for (int32_t x = 0; x < width(); ++x)
      if (at(x, y) == value)
        points.insert({x, y});
  return points;
}

std::string TestSurface::art() const {
  std::string text;
  for (int32_t y = 0; y < height(); ++y) {
    for (int32_t x = 0; x < width(); ++x)
      text += at(x, y) == kInk ? '#' : '.';
    text += '\n';
  }
  return text;
}

Points TestSurface::drawn() const {
  const size_t pixels = size_t(width()) * size_t(height());
  // Each guard word on both sides must still hold kBackground, so any write before or after the
  // pixels is reported.
  for (size_t i = 0; i < size_t(guard_); ++i) {
    EXPECT_EQ(block_[i], kBackground) << "guard before the pixels, word " << i;
    EXPECT_EQ(block_[guard_ + pixels + i], kBackground) << "guard after the pixels, word " << i;
  }
  Points points;
  for (int32_t y = 0; y < height(); ++y)
    for (int32_t x = 0; x < width(); ++x)
      if (at(x, y) != kBackground) {
        // A changed pixel that is not kInk is reported, but it is still counted as drawn.
        EXPECT_EQ(at(x, y), kInk) << "pixel (" << x << "," << y << ")";
        points.insert({x, y});
      }
  return points;
}

// Both ends are inclusive, and the result is empty when x0 > x1.
Points rowRun(int32_t y, int32_t x0, int32_t x1) {
  Points points;
  for (int32_t x = x0; x <= x1; ++x)
    points.insert({x, y});
  return points;
}

Points columnRun(int32_t x, int32_t y0, int32_t y1) {
  Points points;
  for (int32_t y = y0; y <= y1; ++y)
    points.insert({x, y});
  return points;
}

Points unite(std::initializer_list<Points> parts) {
  Points all;
  for (const Points& p : parts)
    all.insert(p.begin(), p.end());
  return all;
}

