// Graphics contexts: clips of new contexts, colour and clip storage, the
// dotted variants, arc angles, the ARGB block in every scan direction, the
// refusal on images and the failed allocation.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "port/kjava_gfx/jk_gfx_image.h"
#include "port/kjava_gfx/jk_gfx_memory.h"
#include "port/kjava_gfx/jk_gfx_video.h"
#include "port/kjava_gfx/kjava_gfx_display.h"
#include "port/kjava_gfx/tests/gfx_test_surface.h"
#include "storage/trace.h"

namespace video_test {

namespace {

// Owns one graphics context for the length of a scope. It is built on a test surface through that
// surface's handle, or on any handle such as an image's. The destructor destroys the context, so
// each context in these tests ends with its block.
struct Context {
  explicit Context(TestSurface& s) : c(JkGraphicsCreateContext(jkSurface_toHandle(s.get()))) {}
  explicit Context(int32_t handle) : c(JkGraphicsCreateContext(handle)) {}
  ~Context() { JkGraphicsDestroyContext(c); }
  JkGraphicsContext* c;
};

// Reads the four clip values into a vector so a whole clip compares in one EXPECT_EQ against a
// literal.
std::vector<int32_t> clipOf(const JkGraphicsContext* c) {
  std::vector<int32_t> clip(4);
  JkGraphicsGetClip(c, clip.data());
  return clip;
}

// A fresh context must clip to the full surface and start with colour, stroke and the spare field
// at zero. Filling the full rectangle with colour 0 must then turn all 30 × 20 = 600 pixels into
// pixel value 0.
TEST(GraphicsContext, NewContextClipsToTheSurfaceAndDrawsPixelZero) {
  TestSurface s(30, 20);
  s.fill(kBackground);
  Context ctx(s);
  EXPECT_EQ(clipOf(ctx.c), (std::vector<int32_t>{0, 0, 30, 20}));
  EXPECT_EQ(JkGraphicsGetColor(ctx.c), 0u);
  EXPECT_EQ(JkGraphicsGetStrokeStyle(ctx.c), 0u);
  EXPECT_EQ(ctx.c->spare, 0u);
  const int32_t all[] = {0, 0, 30, 20};
  EXPECT_EQ(JkGraphicsFillRect(ctx.c, all), 0);
  EXPECT_EQ(s.withValue(0).size(), 600u);
}

TEST(GraphicsContext, ClipAndColourStorage) {
  TestSurface s(8, 8);
  Context ctx(s);
  const int32_t clip[] = {-3, 70000, 70000, -1};
  JkGraphicsSetClip(ctx.c, clip);
  // The stored clip wraps each value into the signed 16-bit range: 70000 − 65536 = 4464, while -3
  // and -1 come back unchanged.
  EXPECT_EQ(clipOf(ctx.c), (std::vector<int32_t>{-3, 4464, 4464, -1}));
  // SetColor answers the converted display pixel, yet GetColor still returns the ARGB word exactly
  // as it was given.
  EXPECT_EQ(JkGraphicsSetColor(ctx.c, 0xFF123456), kjava_gfx_toPixel(0xFF123456, 0));
  EXPECT_EQ(JkGraphicsGetColor(ctx.c), 0xFF123456u);
  // The display colour keeps the top five bits of each channel (0x34 & 0xF8 = 0x30, 0x56 & 0xF8 =
  // 0x50). It puts 0x08 in the top byte whatever the alpha, as the 0x00 alpha case shows.
  EXPECT_EQ(JkGraphicsGetDisplayColor(0xFF123456), 0x08103050u);
  EXPECT_EQ(JkGraphicsGetDisplayColor(0x00FFFFFF), 0x08F8F8F8u);
}

// Each shape through a context equals the rasterizer entry it names; the
// stroke picks the dotted outline and leaves fills solid.
TEST(GraphicsContext, ShapesAndStrokeReachTheirRasterizerEntries) {
  // One surface is drawn through the context and the other by calling the rasterizer directly with
  // the same clip and pixel. Any difference between their blocks is therefore what the context
  // adds.
  TestSurface viaContext(40, 40), direct(40, 40);
  const ClipRect clip{0, 0, 40, 40};
  const int32_t r[] = {3, 4, 30, 25};
  for (uint32_t stroke : {0u, 1u}) {
    SCOPED_TRACE("stroke " + std::to_string(stroke));
    // A new context is made for each stroke pass. Its default clip is the whole 40 × 40 surface,
    // the same as clip, which the direct calls must match.
    Context ctx(viaContext);
    JkGraphicsSetColor(ctx.c, 0xFFFF00FF);
    // Read after SetColor, so the direct calls use exactly the pixel the context converted the
    // colour to.
    const uint16_t pixel = ctx.c->pixel;
    JkGraphicsSetStrokeStyle(ctx.c, stroke);
    JkSurface* d = direct.get();
    const bool dotted = stroke != 0;
    struct Shape {
      const char* name;
      std::function<void()> viaContext;
      std::function<void()> direct;
    };
    // Triangle corners as separate x and y arrays: (1,2), (38,9) and (20,37).
    const int32_t xs[] = {1, 38, 20}, ys[] = {2, 9, 37};
    const Shape shapes[] = {
        {"line", [&] { JkGraphicsDrawLine(ctx.c, 1, 2, 37, 30); },
         [&] { dotted ? kjava_gfx_drawLineDotted(d, &clip, pixel, 1, 2, 37, 30)
                      : kjava_gfx_drawLine(d, &clip, pixel, 1, 2, 37, 30); }},
        {"rect", [&] { JkGraphicsDrawRect(ctx.c, r); },
         [&] { dotted ? kjava_gfx_drawRectDotted(d, &clip, pixel, 3, 4, 30, 25)
                      : kjava_gfx_drawRect(d, &clip, pixel, 3, 4, 30, 25); }},
        {"fill rect", [&] { JkGraphicsFillRect(ctx.c, r); },
         [&] { kjava_gfx_fillRect(d, &clip, pixel, 3, 4, 30, 25); }},
        {"round rect", [&] { JkGraphicsDrawRoundRect(ctx.c, r, 9, 7); },
         [&] { dotted ? kjava_gfx_drawRoundRectDotted(d, &clip, pixel, 3, 4, 30, 25, 9, 7)
                      : kjava_gfx_drawRoundRect(d, &clip, pixel, 3, 4, 30, 25, 9, 7); }},
        {"fill round rect", [&] { JkGraphicsFillRoundRect(ctx.c, r, 9, 7); },
         [&] { kjava_gfx_fillRoundRect(d, &clip, pixel, 3, 4, 30, 25, 9, 7); }},
        // End 0 from start 90: an arc of 270.
        {"arc 90 -> 0", [&] { JkGraphicsDrawArc(ctx.c, r, 90, 0); },
         [&] { dotted ? kjava_gfx_drawArcDotted(d, &clip, pixel, 3, 4, 30, 25, 90, 270)
                      : kjava_gfx_drawArc(d, &clip, pixel, 3, 4, 30, 25, 90, 270); }},
        {"fill arc 90 -> 0", [&] { JkGraphicsFillArc(ctx.c, r, 90, 0); },
         [&] { kjava_gfx_fillArc(d, &clip, pixel, 3, 4, 30, 25, 90, 270); }},
        {"triangle", [&] { JkGraphicsFillTriangle(ctx.c, xs, ys); },
         [&] { kjava_gfx_fillTriangle(d, &clip, pixel, xs, ys); }},
    };
    // Both surfaces are cleared before each shape, so no shape's result carries pixels from the
    // one before.
    for (const Shape& shape : shapes) {
      viaContext.fill(kBackground);
      direct.fill(kBackground);
      shape.viaContext();
      shape.direct();
      EXPECT_EQ(viaContext.block(), direct.block()) << shape.name;
      // Equal blocks alone would also pass if both sides drew nothing; requiring some pixels in
      // the drawing colour rules that out.
      EXPECT_NE(viaContext.withValue(pixel).size(), 0u) << shape.name;
    }
  }
}

// Rows of an ARGB block: the expected pixels of a w-wide block whose row r
// holds the words row r of `rows` names.
TEST(GraphicsContext, ArgbBlocksInEveryScanDirection) {
  TestSurface s(10, 10);
  Context ctx(s);
  // Count 10, scan 4: a 4 x 2 block, the last two words unread.
  {
    s.fill(kBackground);
    std::vector<uint32_t> data(10);
    // Word i has red i × 8 (i << 19 is i << 3 in the red byte). These values stay distinct after
    // the five-bit reduction, so a word read from the wrong place shows as a wrong pixel.
    for (uint32_t i = 0; i < 10; ++i) data[i] = 0xFF000000u | (i << 19);
    EXPECT_EQ(JkVideoDrawRegionARGBImage(ctx.c, data.data(), 10, 4, 1, 1, 0), 0);
    for (int32_t y = 0; y < 10; ++y)
      for (int32_t x = 0; x < 10; ++x) {
        // The block covers x 1–4 and y 1–2. Pixel (x, y) inside it takes word (y − 1) × 4 + (x −
        // 1); for example, (3, 2) takes word 6.
        const bool inside = x >= 1 && x < 5 && y >= 1 && y < 3;
        const uint16_t want =
            inside ? kjava_gfx_toPixel(data[size_t((y - 1) * 4 + x - 1)], 0) : kBackground;
        ASSERT_EQ(s.at(x, y), want) << "scan 4 at " << x << "," << y;
      }
  }
  // Scan -4, count 12: three rows going to lower addresses from the last
  // row of an exact-size buffer; nothing outside the 12 words is read.
  {
    s.fill(kBackground);
    std::vector<uint32_t> data(12);
    for (uint32_t i = 0; i < 12; ++i) data[i] = 0xFF000000u | (i << 3);
    // The pointer starts at word 8, the first word of the last row. With scan -4 the rows drawn
    // are words 8–11, then 4–7, then 0–3.
    EXPECT_EQ(JkVideoDrawRegionARGBImage(ctx.c, data.data() + 8, 12, -4, 0, 0, 0), 0);
    // Row y shows data row 2 − y, so y = 0 shows words 8–11.
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < 4; ++x)
        ASSERT_EQ(s.at(x, y), kjava_gfx_toPixel(data[size_t((2 - y) * 4 + x)], 0))
            << "scan -4 at " << x << "," << y;
    // Three rows of 4 words put 12 pixels; the other 88 must still hold the background.
    EXPECT_EQ(s.withValue(kBackground).size(), 100u - 12u);
  }
  // One word with a scan of -1,000,000: fewer words than one row, nothing
  // drawn or read; scans 0 and INT_MIN draw nothing.
  {
    s.fill(kBackground);
    const std::vector<uint32_t> one(1, 0xFFFFFFFF);
    const auto before = s.block();
    // INT_MAX is in the list too: like -1,000,000, it needs more words for one row than the single
    // word given.
    const int32_t scans[] = {-1000000, 0, INT_MIN, INT_MAX};
    for (int32_t scan : scans) {
      EXPECT_EQ(JkVideoDrawRegionARGBImage(ctx.c, one.data(), 1, scan, 0, 0, 0), 0) << scan;
      // The block is compared after every scan, so a write caused by any one value is caught at
      // that value.
      EXPECT_EQ(s.block(), before) << "scan " << scan;
    }
  }
  // Scan -1 and a tall count: one column upwards, cut by the clip.
  {
    s.fill(kBackground);
    std::vector<uint32_t> column(50, 0xFF00FF00);
    // Starting at the last word with scan -1 reads the column backwards. 50 rows placed from y =
    // -20 cover y -20 to 29, and the 10 × 10 clip keeps only y 0 to 9 at x = 2, which is 10
    // pixels.
    EXPECT_EQ(JkVideoDrawRegionARGBImage(ctx.c, column.data() + 49, 50, -1, 2, -20, 0), 0);
    EXPECT_EQ(s.withValue(kjava_gfx_toPixel(0xFF00FF00, 0)).size(), 10u);
  }
}

// Every drawing entry on an immutable image answers -1 and changes nothing.
TEST(GraphicsContext, EveryEntryOnAnImageIsRefused) {
  // A 16 × 16 image filled with grey. It is read back before and after the calls to prove that the
  // refused calls wrote nothing.
  std::vector<uint32_t> argb(16 * 16, 0xFF808080);
  int32_t error = 0;
  const int32_t image = JkImageCreateFromARGB(argb.data(), 16, 16, 0, &error);
  ASSERT_EQ(error, 0);
  TestSurface source(4, 4);
  source.fill(kInk);
  // Handle of a 4 × 4 ink surface, used as the source for the image-drawing calls that must also
  // be refused.
  const int32_t src = jkSurface_toHandle(source.get());
  std::vector<uint32_t> before(256), after(256);
  const int32_t whole[] = {0, 0, 16, 16};
  JkImageGetARGB(image, before.data(), 256, 16, whole);
  {
    // The context is destroyed at the end of this block, before the image is read back and
    // destroyed.
    Context ctx(image);
    JkGraphicsSetColor(ctx.c, 0xFFFFFFFF);
    const int32_t r[] = {1, 1, 10, 10};
    const int32_t xs[] = {0, 15, 7}, ys[] = {0, 3, 15};
    EXPECT_EQ(JkGraphicsDrawLine(ctx.c, 0, 0, 15, 15), -1);
    EXPECT_EQ(JkGraphicsDrawRect(ctx.c, r), -1);
    EXPECT_EQ(JkGraphicsFillRect(ctx.c, r), -1);
    EXPECT_EQ(JkGraphicsDrawRoundRect(ctx.c, r, 4, 4), -1);
    EXPECT_EQ(JkGraphicsFillRoundRect(ctx.c, r, 4, 4), -1);
    EXPECT_EQ(JkGraphicsDrawArc(ctx.c, r, 0, 360), -1);
    EXPECT_EQ(JkGraphicsFillArc(ctx.c, r, 0, 360), -1);
    EXPECT_EQ(JkGraphicsFillTriangle(ctx.c, xs, ys), -1);
    EXPECT_EQ(JkGraphicsDrawImage(ctx.c, src, 2, 2, 0), -1);
    EXPECT_EQ(JkGraphicsDrawOffScreen(ctx.c, src, 2, 2, TRANS_ROT90), -1);
    EXPECT_EQ(JkVideoDrawRegionARGBImage(ctx.c, argb.data(), 16, 4, 0, 0, 0), -1);
    // The negative-scan form, starting at word 12 of the 16 given, must be refused as well.
    EXPECT_EQ(JkVideoDrawRegionARGBImage(ctx.c, argb.data() + 12, 16, -4, 0, 0, 0), -1);
    // Switching to the dotted stroke checks that the dotted path is refused too.
    JkGraphicsSetStrokeStyle(ctx.c, 1);
    EXPECT_EQ(JkGraphicsDrawLine(ctx.c, 0, 0, 15, 15), -1);
  }
  JkImageGetARGB(image, after.data(), 256, 16, whole);
  EXPECT_EQ(before, after);
  JkImageDestroy(image);
}

// Holds trace lines while lCapture is installed as the line writer; the test that reads them
// clears it first.
std::vector<std::string> gLines;
void lCapture(const char* line) { gLines.emplace_back(line); }

TEST(GraphicsContext, FailedAllocationReportsAndLeavesNothing) {
  TestSurface s(4, 4);
  // Count of live graphics blocks before the attempt. The same count afterwards means the failed
  // creation left no allocation behind.
  const uint32_t live = jkGfx_liveBlocks();
  gLines.clear();
  trace_setLineWriter(lCapture);
  // Failure injection and the capturing writer are switched on only around the one create call and
  // switched off straight after, so later tests allocate and trace normally.
  jkGfx_failAllocation(1);
  JkGraphicsContext* c = JkGraphicsCreateContext(jkSurface_toHandle(s.get()));
  jkGfx_failAllocation(0);
  trace_setLineWriter(nullptr);
  EXPECT_EQ(c, kJkNoGraphicsContext);
  EXPECT_EQ(jkGfx_liveBlocks(), live);
  // Exactly one line must be written, naming the source file followed by an opening parenthesis,
  // and the failed call with its out-of-memory reason.
  ASSERT_EQ(gLines.size(), 1u);
  EXPECT_NE(gLines[0].find("jk_gfx_video.cpp("), std::string::npos) << gLines[0];
  EXPECT_NE(gLines[0].find("JkGraphicsCreateContext Fail (OutOfMemory)"), std::string::npos)
      << gLines[0];
}

}  // namespace

}  // namespace video_test
