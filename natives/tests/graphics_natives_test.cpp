// The Graphics natives on off-screens of the real graphics port: the state
// they keep, their argument checks, and pixels compared with what MIDP's
// definitions place where.
#include "natives/graphics_natives.h"

#include <cstdint>
#include <string>
#include <vector>

#include "natives/display_manager.h"
#include "natives/font_natives.h"
#include "natives/tests/lcdui_natives_fixture.h"
#include "port/kjava_gfx/jk_gfx_memory.h"
#include "port/kjava_gfx/jk_gfx_video.h"
#include "port/kjava_gfx/jk_surface.h"
#include "port/kjava_gfx/kjava_gfx_display.h"

namespace graphics_natives_test {

// Builds the full native function name from the short name, so G(fillRect) names the Graphics
// fillRect native that the fixture's call helper runs.
#define G(name) Java_javax_microedition_lcdui_Graphics_##name

namespace {

// The fixture slot that holds the Graphics under test; g(), context(), fieldClip() and the setInt
// and getInt calls here all read this slot, so making a new Graphics replaces the one before.
constexpr uint32_t kGraphicsSlot = 0;
constexpr uint32_t kWhite = 0xF8F8F8;  // white as the 16-bit surface keeps it

// Adds to the shared lcdui fixture a record of the off-screens and images each test makes, so
// TearDown can free them, and helpers that read a Graphics' clip both from its Java fields and
// from its port context.
class GraphicsNativesTest : public LcduiNativesTest {
 protected:
  // Frees every off-screen and image made through offScreen and argbImage before the base
  // fixture's teardown, so no test has to free what it creates.
  void TearDown() override {
    for (int32_t s : surfaces_) JkOffScreenDestroy(s);
    for (int32_t i : images_) JkImageDestroy(i);
    LcduiNativesTest::TearDown();
  }

  int32_t offScreen(int32_t w, int32_t h) {
    const int32_t s = JkOffScreenCreate(w, h);
    // A handle of -1 means the port could not make the surface; the check fails the test, but the
    // handle is still recorded and returned.
    EXPECT_NE(s, -1);
    surfaces_.push_back(s);
    return s;
  }
  int32_t argbImage(const std::vector<uint32_t>& argb, int32_t w, int32_t h, bool alpha) {
    int32_t error = 0;
    // The fourth argument chooses whether the words' alpha is kept; on failure the port's error
    // code is printed with the failure.
    const int32_t i = JkImageCreateFromARGB(argb.data(), w, h, alpha ? 1 : 0, &error);
    EXPECT_NE(i, -1) << error;
    images_.push_back(i);
    return i;
  }

  // A Graphics in slot 0 drawing into the off-screen (copyArea's surface
  // too), reset as for a paint: clips the whole surface, black, and the
  // surface cleared white.
  VmWord graphics(int32_t surface, int32_t screen) {
    // A fresh Graphics object each time, so no field set by an earlier call carries over.
    object(kGraphicsSlot, "javax/microedition/lcdui/Graphics");
    const int32_t w = JkOffScreenGetWidth(surface);
    const int32_t h = JkOffScreenGetHeight(surface);
    setInt(kGraphicsSlot, "WIDTH", w);
    setInt(kGraphicsSlot, "HEIGHT", h);
    // _nIdScreen decides between the display and an image: a Graphics made with 0 has copyArea
    // refused with IllegalStateException further down.
    setInt(kGraphicsSlot, "_nIdScreen", screen);
    // The context handle comes back as an int and is kept in _nId, where context() turns it back
    // into a pointer for direct port calls.
    const int32_t context = call(G(nCreateContext), {g(), static_cast<VmWord>(surface)});
    EXPECT_EQ(takePending(), "");
    setInt(kGraphicsSlot, "_nId", context);
    // The upper clip is set to the whole surface first, then the surface is cleared, then the clip
    // is set to match, giving the paint-like reset described above.
    call(G(setUpperClip), {g(), 0, 0, static_cast<VmWord>(w), static_cast<VmWord>(h)});
    call(G(clearRect), {g()});
    call(G(setClip), {g(), 0, 0, static_cast<VmWord>(w), static_cast<VmWord>(h)});
    call(G(setColor__I), {g(), 0});
    return g();
  }
  static VmWord g() { return slot(kGraphicsSlot); }
  // Reads the port context straight from _nId, so a test can draw a reference with the port
  // directly or read the clip the port applies.
  static JkGraphicsContext* context() {
    return vsWord_toPointer<JkGraphicsContext>(static_cast<VmWord>(getInt(kGraphicsSlot, "_nId")));
  }
  // The clip as the port context holds it, in surface coordinates, formatted "x,y,w,h".
  static std::string contextClip() {
    int32_t c[4];
    JkGraphicsGetClip(context(), c);
    return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]) + "," +
           std::to_string(c[3]);
  }
  // The clip as the Java fields hold it, in translated coordinates, formatted like contextClip so
  // the two can be compared.
  static std::string fieldClip() {
    return std::to_string(getInt(kGraphicsSlot, "_nClipX")) + "," +
           std::to_string(getInt(kGraphicsSlot, "_nClipY")) + "," +
           std::to_string(getInt(kGraphicsSlot, "_nClipW")) + "," +
           std::to_string(getInt(kGraphicsSlot, "_nClipH"));
  }
  static VmWord w(int32_t v) { return static_cast<VmWord>(v); }

  // Handles for TearDown; a test that makes off-screens in a loop keeps adding to these until it
  // ends.
  std::vector<int32_t> surfaces_;
  std::vector<int32_t> images_;
};

TEST_F(GraphicsNativesTest, ColoursAndTheirChecks) {
  graphics(offScreen(4, 4), 0);
  // 256 is just above the 0 to 255 range of a channel and -1 just below it; both are refused with
  // IllegalArgumentException.
  call(G(setColor__III), {g(), 256, 0, 0});
  EXPECT_EQ(takePending(), "java/lang/IllegalArgumentException");
  call(G(setColor__III), {g(), w(-1), 0, 0});
  EXPECT_EQ(takePending(), "java/lang/IllegalArgumentException");
  call(G(setGrayScale), {g(), 256});
  EXPECT_EQ(takePending(), "java/lang/IllegalArgumentException");
  call(G(setColor__I), {g(), 0x12345678});
  EXPECT_EQ(getInt(kGraphicsSlot, "_nRGB"), 0x345678) << "the alpha byte is dropped";
  call(G(setColor__III), {g(), 255, 255, 255});
  EXPECT_EQ(call(G(getGrayScale), {g()}), 255);
  call(G(setColor__III), {g(), 0, 255, 0});
  EXPECT_EQ(call(G(getGrayScale), {g()}), 149);
  call(G(setGrayScale), {g(), 7});
  EXPECT_EQ(getInt(kGraphicsSlot, "_nRGB"), 0x070707);
  // The expected values equal each channel masked with 0xF8: 0x12 becomes 0x10, 0x34 becomes 0x30,
  // 0x56 becomes 0x50; 0xFFFFFFFF gives kWhite, with no alpha.
  EXPECT_EQ(call(G(getDisplayColor), {g(), 0x123456}), 0x00103050) << "no alpha in the shown colour";
  EXPECT_EQ(call(G(getDisplayColor), {g(), w(0xFFFFFFFF)}), 0x00F8F8F8);
  // 2 is refused, while 1 is stored and read back.
  call(G(setStrokeStyle), {g(), 2});
  EXPECT_EQ(takePending(), "java/lang/IllegalArgumentException");
  call(G(setStrokeStyle), {g(), 1});
  EXPECT_EQ(call(G(getStrokeStyle), {g()}), 1);
}

TEST_F(GraphicsNativesTest, ClipsFollowTranslationAndUpperClip) {
  graphics(offScreen(40, 30), 0);
  // Translating by (5, 7) moves the coordinates, not the clip: the clip that covered the surface
  // from (0, 0) is now reported at (-5, -7), and the upper clip's X moves the same way.
  call(G(translate), {g(), 5, 7});
  EXPECT_EQ(fieldClip(), "-5,-7,40,30") << "the clip stays in place on the surface";
  EXPECT_EQ(getInt(kGraphicsSlot, "_nUpperClipX"), -5);
  call(G(setClip), {g(), 1, 2, 3, 4});
  // (1, 2) in translated coordinates is (6, 9) on the surface, which is what the context holds.
  EXPECT_EQ(contextClip(), "6,9,3,4");
  // Resetting the origin to (0, 0) re-expresses the fields in surface coordinates without moving
  // the clip, so fields and context agree again.
  call(G(setOrigin), {g(), 0, 0});
  EXPECT_EQ(fieldClip(), "6,9,3,4");
  EXPECT_EQ(contextClip(), "6,9,3,4");

  // A negative size stores and applies the empty clip at (x, y).
  call(G(setClip), {g(), 2, 3, w(-1), 5});
  // setClip with width -1 keeps its corner (2, 3) with zero size, while clipRect with a negative
  // width collapses the field clip to (0, 0, 0, 0).
  EXPECT_EQ(fieldClip(), "2,3,0,0");
  EXPECT_EQ(contextClip(), "2,3,0,0");
  call(G(setClip), {g(), 0, 0, 40, 30});
  call(G(clipRect), {g(), 1, 1, w(-3), 4});
  EXPECT_EQ(fieldClip(), "0,0,0,0");

  call(G(setClip), {g(), 0, 0, 40, 30});
  // Intersection with the whole 40 by 30 clip: the right edge is cut from 110 to 40, leaving width
  // 30.
  call(G(clipRect), {g(), 10, 5, 100, 3});
  EXPECT_EQ(fieldClip(), "10,5,30,3");
  // Intersecting again with x from 0 to 12 leaves x from 10 to 12, width 2.
  call(G(clipRect), {g(), 0, 0, 12, 100});
  EXPECT_EQ(fieldClip(), "10,5,2,3");

  // A clip that misses the upper clip: empty at the upper clip's corner;
  // an upper clip off the surface: (0, 0, 0, 0).
  call(G(setUpperClip), {g(), 4, 4, 4, 4});
  // (20, 20, 2, 2) lies outside the upper clip (4, 4, 4, 4), so the context gets a zero-size clip
  // at the upper clip's corner.
  call(G(setClip), {g(), 20, 20, 2, 2});
  EXPECT_EQ(contextClip(), "4,4,0,0");
  // An upper clip at (100, 100) is past the 40 by 30 surface; the context clip is then (0, 0, 0,
  // 0) whatever the clip asked for.
  call(G(setUpperClip), {g(), 100, 100, 5, 5});
  call(G(setClip), {g(), 0, 0, 2, 2});
  EXPECT_EQ(contextClip(), "0,0,0,0");
  // Sums past 2^31 saturate instead of wrapping into a small clip.
  call(G(setUpperClip), {g(), 0, 0, 40, 30});
  // 10 + INT32_MAX does not fit 32 bits; saturated, the clip reaches the upper clip's right and
  // bottom edges, giving width 40 - 10 = 30 and height 30 - 10 = 20.
  call(G(setClip), {g(), 10, 10, INT32_MAX, INT32_MAX});
  EXPECT_EQ(contextClip(), "10,10,30,20");
}

// clipRect and fillRect with sizes and positions at the ends of the int
// range, at several translations, against a model in exact 64-bit
// arithmetic: the clip the rule gives (it always fits 32 bits) and the
// pixels the fill covers, the fill's and the clip's rectangles moved by the
// translation and cut to the surface. Wrapping sums gave empty clips (a
// LayerManager's default view window drew nothing) and fills at the far
// side of the surface.
TEST_F(GraphicsNativesTest, ExtremeRectanglesMatchTheExactModel) {
  // A 16 by 12 surface; kMax and kMin give positions and sizes whose sums pass the ends of the
  // 32-bit range.
  constexpr int32_t kW = 16, kH = 12, kMax = INT32_MAX, kMin = INT32_MIN;
  const int32_t s = offScreen(kW, kH);
  graphics(s, 0);
  struct Rect {
    int64_t x, y, w, h;
  };
  // The last origin, INT32_MAX - 2, puts the whole-surface clip at x = 2 - INT32_MAX in translated
  // coordinates, so clips and fills near either end of the range are met at every origin.
  const int32_t origins[][2] = {{0, 0}, {3, 2}, {-4, 5}, {kMax - 2, -1}};
  const Rect clips[] = {{1, 1, kMax, kMax}, {kMin, kMin, kMax, kMax},
                        {-5, 2, kMax, 3},   {kMax, 0, kMax, 5},
                        {kMin, 1, 5, 5},    {3, 3, 0, 5},
                        {2, kMin, 4, kMax}, {kMax - 9, kMin + 3, 9, kMax}};
  const Rect fills[] = {{1, 1, kMax, kMax},
                        {kMin, kMin, kMax, kMax},
                        {kMax - 1, 0, 10, 10},
                        {-3, -2, 6, 5},
                        {kMin + 1, 2, kMax, 2}};
  for (const auto& origin : origins) {
    const int64_t ox = origin[0], oy = origin[1];
    for (const Rect& c : clips) {
      // The rule in exact arithmetic, from the clip of the whole surface.
      const Rect whole{-ox, -oy, kW, kH};
      Rect want{0, 0, 0, 0};
      // With >= and <=, a clip that only touches the surface still meets it and keeps its place
      // with zero size: clip (3, 3, 0, 5) at origin (0, 0) gives (3, 3, 0, 5). A clip that misses,
      // such as (INT32_MAX, 0, INT32_MAX, 5) at origin (0, 0), gives (0, 0, 0, 0).
      if (c.x + c.w >= whole.x && c.x <= whole.x + whole.w && c.y + c.h >= whole.y &&
          c.y <= whole.y + whole.h) {
        want.x = c.x >= whole.x ? c.x : whole.x;
        want.y = c.y >= whole.y ? c.y : whole.y;
        want.w = std::min(c.x + c.w, whole.x + whole.w) - want.x;
        want.h = std::min(c.y + c.h, whole.y + whole.h) - want.y;
      }
      for (const Rect& f : fills) {
        // Each fill starts from a white surface and black colour, with origin and clip set anew,
        // so no result depends on the fill before.
        call(G(clearRect), {g()});
        call(G(setColor__I), {g(), 0});
        call(G(setOrigin), {g(), w(origin[0]), w(origin[1])});
        // The clip is first the whole surface in translated coordinates, so clipRect is
        // intersected with exactly the rectangle the model calls whole.
        call(G(setClip), {g(), w(-origin[0]), w(-origin[1]), kW, kH});
        // The 64-bit table values are narrowed back to 32 bits for the natives; every value in the
        // tables fits.
        call(G(clipRect), {g(), w(static_cast<int32_t>(c.x)), w(static_cast<int32_t>(c.y)),
                           w(static_cast<int32_t>(c.w)), w(static_cast<int32_t>(c.h))});
        call(G(fillRect), {g(), w(static_cast<int32_t>(f.x)), w(static_cast<int32_t>(f.y)),
                           w(static_cast<int32_t>(f.w)), w(static_cast<int32_t>(f.h))});
        const std::string where = "origin " + std::to_string(ox) + "," + std::to_string(oy) + " clipRect " +
                                  std::to_string(c.x) + "," + std::to_string(c.y) + "," +
                                  std::to_string(c.w) + "," + std::to_string(c.h) + " fill " +
                                  std::to_string(f.x) + "," + std::to_string(f.y) + "," +
                                  std::to_string(f.w) + "," + std::to_string(f.h);
        // ASSERT stops at the first mismatch, so the message names the first combination that
        // fails.
        ASSERT_EQ(fieldClip(), std::to_string(want.x) + "," + std::to_string(want.y) + "," +
                                   std::to_string(want.w) + "," + std::to_string(want.h))
            << where;
        std::vector<uint32_t> expected(kW * kH, 0xF8F8F8);
        for (int64_t y = 0; y < kH; ++y)
          for (int64_t x = 0; x < kW; ++x) {
            // A surface pixel lies in a rectangle when the rectangle, moved by the origin, holds
            // it; all sums are 64-bit, so nothing wraps.
            const bool inClip =
                x >= want.x + ox && x < want.x + ox + want.w && y >= want.y + oy && y < want.y + oy + want.h;
            const bool inFill = x >= f.x + ox && x < f.x + ox + f.w && y >= f.y + oy && y < f.y + oy + f.h;
            if (inClip && inFill) expected[y * kW + x] = 0;
          }
        ASSERT_EQ(firstDifference(pixels(s), expected, kW), "") << where;
      }
    }
  }
}

TEST_F(GraphicsNativesTest, ShapesThatDrawNothingNeverThrow) {
  const int32_t s = offScreen(8, 8);
  // The second argument is the surface itself, so this Graphics is an image's, not the display's.
  graphics(s, s);
  const std::vector<uint32_t> white = pixels(s);
  // Zero and negative widths, an arc of 0 degrees and a triangle with two equal corners must leave
  // the surface white and raise nothing.
  call(G(fillRect), {g(), 1, 1, 0, 5});
  call(G(fillRect), {g(), 1, 1, w(-2), 5});
  call(G(drawRect), {g(), 1, 1, w(-1), 0});
  call(G(drawArc), {g(), 0, 0, 8, 8, 0, 0});
  call(G(fillTriangle), {g(), 1, 1, 1, 1, 6, 6});
  EXPECT_EQ(takePending(), "");
  EXPECT_EQ(firstDifference(pixels(s), white, 8), "");
  // drawRect covers width + 1 by height + 1 pixels, so 0 by 0 sets just the pixel (3, 4), index 4
  // * 8 + 3.
  call(G(drawRect), {g(), 3, 4, 0, 0});
  std::vector<uint32_t> dot = white;
  dot[4 * 8 + 3] = 0;
  EXPECT_EQ(firstDifference(pixels(s), dot, 8), "") << "a 0 x 0 rectangle is one pixel";
}

// Each arc through the native equals the context call with the angles of
// its definition; the natives also translate.
TEST_F(GraphicsNativesTest, ArcAnglesAsDefined) {
  // start and arc are the native's arguments; first and second are the angles the port's arc calls
  // take for them: a negative arc starts at start + arc, angles are brought into 0 to 360, and an
  // arc of 360 or more either way becomes 0 to 360.
  struct Case {
    int32_t start, arc, first, second;
  } const cases[] = {
      {30, -60, 330, 30}, {0, 400, 0, 360}, {10, 90, 10, 100}, {-90, 45, 270, 315}, {45, -360, 0, 360}};
  for (const Case& c : cases) {
    for (bool fill : {false, true}) {
      // Two fresh surfaces per case: want is drawn by the port directly with the converted angles,
      // s through the native.
      const int32_t s = offScreen(24, 24);
      const int32_t want = offScreen(24, 24);
      graphics(want, want);
      // The reference rectangle at (3, 4) is the native's (2, 2) after the translation by (1, 2)
      // below.
      const int32_t rect[4] = {3, 4, 17, 15};
      if (fill) {
        JkGraphicsFillArc(context(), rect, c.first, c.second);
      } else {
        JkGraphicsDrawArc(context(), rect, c.first, c.second);
      }
      graphics(s, s);
      call(G(translate), {g(), 1, 2});
      call(fill ? G(fillArc) : G(drawArc), {g(), 2, 2, 17, 15, w(c.start), w(c.arc)});
      EXPECT_EQ(firstDifference(pixels(s), pixels(want), 24), "")
          << (fill ? "fill" : "draw") << " start " << c.start << " arc " << c.arc;
    }
  }
}

// drawRegion of a non-square region in all 8 transforms at all 9 anchors
// against the pixels MIDP's definitions put there: the region, turned, with
// the anchor point of its transformed box at (20, 20).
TEST_F(GraphicsNativesTest, DrawRegionMatchesTheDefinitions) {
  // A 7 by 5 image; the region starts at (1, 1) and is 4 wide and 3 high, not square, so a
  // transform that swaps width and height by mistake shows.
  constexpr int32_t kW = 7, kH = 5, kSx = 1, kSy = 1, kRw = 4, kRh = 3;
  std::vector<uint32_t> argb;
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x)
      argb.push_back(0xFF000000u | static_cast<uint32_t>(x * 32 + 16) << 16 |
                     static_cast<uint32_t>(y * 40 + 8) << 8 | 0x40u);
  const int32_t source = argbImage(argb, kW, kH, false);
  std::vector<uint32_t> shown(argb.size());
  const int32_t whole[4] = {0, 0, kW, kH};
  // The expected colours are read back from the image, so they are the colours as the image stores
  // them, not the words passed in.
  JkImageGetARGB(source, shown.data(), kW * kH, kW, whole);
  const int32_t dest = offScreen(40, 40);
  // TOP, VCENTER and BOTTOM (16, 2, 32) each with LEFT, HCENTER and RIGHT (4, 1, 8): 17 is
  // TOP|HCENTER, 40 is BOTTOM|RIGHT.
  const int32_t anchors[9] = {20, 17, 24, 6, 3, 10, 36, 33, 40};
  for (int32_t t = 0; t < 8; ++t) {
    for (int32_t anchor : anchors) {
      graphics(dest, dest);
      image(1, source, false, kW, kH);
      call(G(drawRegion), {g(), slot(1), kSx, kSy, kRw, kRh, w(t), 20, 20, w(anchor)});
      ASSERT_EQ(takePending(), "") << "transform " << t << " anchor " << anchor;
      // Transforms 4 to 7 turn the region by a quarter, so its box on the destination is 3 wide
      // and 4 high.
      const int32_t ow = t >= 4 ? kRh : kRw;
      const int32_t oh = t >= 4 ? kRw : kRh;
      // HCENTER moves the box left by half its width, rounded down, and RIGHT by all of it; for
      // transform 4, width 3, HCENTER puts x0 at 19. VCENTER and BOTTOM do the same with the
      // height.
      const int32_t x0 = 20 + ((anchor & 1) ? -(ow / 2) : (anchor & 8) ? -ow : 0);
      const int32_t y0 = 20 + ((anchor & 2) ? -(oh / 2) : (anchor & 32) ? -oh : 0);
      std::vector<uint32_t> want(40 * 40, kWhite);
      for (int32_t dy = 0; dy < oh; ++dy) {
        for (int32_t dx = 0; dx < ow; ++dx) {
          // For each destination pixel (dx, dy) the source pixel in the region is worked out:
          // transform 0 keeps both, 1 to 3 flip rows, columns or both, and 4 to 7 swap the axes
          // with the same kinds of flips.
          int32_t sx = dx, sy = dy;
          switch (t) {
            case 1:
              sy = kRh - 1 - dy;
              break;
            case 2:
              sx = kRw - 1 - dx;
              break;
            case 3:
              sx = kRw - 1 - dx;
              sy = kRh - 1 - dy;
              break;
            case 4:
              sx = dy;
              sy = dx;
              break;
            case 5:
              sx = dy;
              sy = kRh - 1 - dx;
              break;
            case 6:
              sx = kRw - 1 - dy;
              sy = dx;
              break;
            case 7:
              sx = kRw - 1 - dy;
              sy = kRh - 1 - dx;
              break;
            default:
              break;
          }
          // Alpha is dropped since the compared pixels hold RGB only, as kWhite does.
          want[(y0 + dy) * 40 + x0 + dx] = shown[(kSy + sy) * kW + kSx + sx] & 0xFFFFFF;
        }
      }
      EXPECT_EQ(firstDifference(pixels(dest), want, 40), "") << "transform " << t << " anchor " << anchor;
    }
  }
}

TEST_F(GraphicsNativesTest, DrawRegionChecks) {
  const int32_t s = offScreen(8, 8);
  graphics(s, s);
  // An Image object over the very surface this Graphics draws into.
  image(1, s, true, 8, 8);
  call(G(drawRegion), {g(), slot(1), 0, 0, 2, 2, 0, 0, 0, 20});
  EXPECT_EQ(takePending(), "java/lang/IllegalArgumentException") << "onto itself";
  const int32_t other = offScreen(8, 8);
  image(1, other, true, 8, 8);
  // 8 is one past the last transform, 7.
  call(G(drawRegion), {g(), slot(1), 0, 0, 2, 2, 8, 0, 0, 20});
  EXPECT_EQ(takePending(), "java/lang/IllegalArgumentException") << "transform 8";
  // 68 is BASELINE|LEFT; BASELINE is refused for images, here and for drawImage below.
  call(G(drawRegion), {g(), slot(1), 0, 0, 2, 2, 0, 0, 0, 68});
  EXPECT_EQ(takePending(), "java/lang/IllegalArgumentException") << "BASELINE";
  // 0x7FFFFFF0 + 0x20 passes INT32_MAX; the sum does not wrap into a small in-range value, and the
  // call is refused.
  call(G(drawRegion), {g(), slot(1), 0x7FFFFFF0, 0, 0x20, 2, 0, 0, 0, 20});
  EXPECT_EQ(takePending(), "java/lang/IllegalArgumentException") << "xSrc + w past 2^31";
  // 4 + 5 = 9 passes the 8-wide image.
  call(G(drawRegion), {g(), slot(1), 4, 4, 5, 2, 0, 0, 0, 20});
  EXPECT_EQ(takePending(), "java/lang/IllegalArgumentException") << "past the right edge";
  call(G(drawRegion), {g(), 0, 0, 0, 2, 2, 0, 0, 0, 20});
  EXPECT_EQ(takePending(), "java/lang/NullPointerException");
  // An Image whose _nId is -1 has no surface and is reported like a null image.
  setInt(1, "_nId", -1);
  call(G(drawRegion), {g(), slot(1), 0, 0, 2, 2, 0, 0, 0, 20});
  EXPECT_EQ(takePending(), "java/lang/NullPointerException") << "an image without a surface";
  call(G(drawImage), {g(), 0, 0, 0, 20});
  EXPECT_EQ(takePending(), "java/lang/NullPointerException");
  image(1, other, true, 8, 8);
  call(G(drawImage), {g(), slot(1), 0, 0, 68});
  EXPECT_EQ(takePending(), "java/lang/IllegalArgumentException");

  graphics(s, s);
  // copyArea checks its source rectangle as drawRegion does: an overflowing sum, then 7 + 2 = 9
  // past the 8-high surface.
  call(G(copyArea), {g(), 0x7FFFFFF0, 0, 0x20, 2, 0, 0, 20});
  EXPECT_EQ(takePending(), "java/lang/IllegalArgumentException") << "copyArea's xSrc + w past 2^31";
  call(G(copyArea), {g(), 0, 7, 2, 2, 0, 0, 20});
  EXPECT_EQ(takePending(), "java/lang/IllegalArgumentException") << "copyArea below the surface";
  call(G(copyArea), {g(), 0, 0, 2, 2, 0, 0, 68});
  EXPECT_EQ(takePending(), "") << "an invalid anchor copies nothing and throws nothing";

  // _nIdScreen 0 makes this the display's Graphics, on which copyArea throws
  // IllegalStateException.
  graphics(s, 0);
  call(G(copyArea), {g(), 0, 0, 2, 2, 4, 4, 20});
  EXPECT_EQ(takePending(), "java/lang/IllegalStateException") << "copyArea on the display";
}

// copyArea by (+-3, +-2) moves the block and leaves the rest as it was.
TEST_F(GraphicsNativesTest, CopyAreaMovesTheBlock) {
  const int32_t kW = 16, kH = 12;
  for (int32_t dx : {-3, 3}) {
    for (int32_t dy : {-2, 2}) {
      const int32_t s = offScreen(kW, kH);
      graphics(s, s);
      std::vector<int32_t> pattern;
      for (int32_t i = 0; i < kW * kH; ++i)
        pattern.push_back(static_cast<int32_t>(0xFF000000u | (i * 0x10305u)));
      ints(1, pattern);
      // Offset 0, scan kW and the whole size write the pattern to every pixel.
      call(G(drawRGB), {g(), slot(1), 0, kW, 0, 0, kW, kH, 0});
      const std::vector<uint32_t> before = pixels(s);
      std::vector<uint32_t> want = before;
      // The model copies from the snapshot taken before, so overlapping source and destination are
      // covered: the block at surface (4, 4), 8 by 6, moved by (dx, dy).
      for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 8; ++x) want[(4 + dy + y) * kW + 4 + dx + x] = before[(4 + y) * kW + 4 + x];
      call(G(translate), {g(), 1, 1});
      // After the translation by (1, 1), source (3, 3) is surface (4, 4) and destination (3 + dx,
      // 3 + dy) is (4 + dx, 4 + dy), matching the model; anchor 20 is TOP|LEFT.
      call(G(copyArea), {g(), 3, 3, 8, 6, w(3 + dx), w(3 + dy), 20});
      EXPECT_EQ(takePending(), "");
      EXPECT_EQ(firstDifference(pixels(s), want, kW), "") << "by " << dx << ", " << dy;
    }
  }
}

TEST_F(GraphicsNativesTest, DrawRgbRangesAndAlpha) {
  const int32_t s = offScreen(6, 4);
  graphics(s, s);
  const std::vector<uint32_t> white = pixels(s);
  // Ten opaque black words; each bad case reaches outside them or past 2^31.
  ints(1, std::vector<int32_t>(10, static_cast<int32_t>(0xFF000000)));
  struct Case {
    int32_t offset, scan, width, height;
    const char* what;
  } const bad[] = {{5, 3, 3, 3, "rows past the end"},        {-1, 1, 1, 1, "negative offset"},
                   {10, 1, 1, 1, "offset at the end"},       {1, -3, 1, 2, "a negative scan above the start"},
                   {0, INT32_MAX, 1, 3, "a span past 2^31"}, {8, 1, 3, 1, "one row past the end"}};
  // Offset 5, scan 3, width and height 3 read up to 5 + 2 * 3 + 2 = 13; offset 1 with scan -3
  // reads its second row at -2; two rows of scan INT32_MAX pass 2^31; offset 8 with width 3 ends
  // at 10, one past the last index.
  for (const Case& c : bad) {
    call(G(drawRGB), {g(), slot(1), w(c.offset), w(c.scan), 0, 0, w(c.width), w(c.height), 0});
    EXPECT_EQ(takePending(), "java/lang/ArrayIndexOutOfBoundsException") << c.what;
  }
  // Every refused call leaves the surface as it was.
  EXPECT_EQ(firstDifference(pixels(s), white, 6), "") << "nothing drawn by a refused call";
  call(G(drawRGB), {g(), 0, 0, 1, 0, 0, 1, 1, 0});
  EXPECT_EQ(takePending(), "java/lang/NullPointerException");

  // One word read with a scan of -1,000,000: one pixel, nothing read beyond.
  ints(1, {static_cast<int32_t>(0xFF0000FF)});
  // With height 1 the scan is never applied, so only index 0 is read and one pixel is set at (2,
  // 1); opaque blue shows as 0x0000F8.
  call(G(drawRGB), {g(), slot(1), 0, w(-1000000), 2, 1, 1, 1, 0});
  EXPECT_EQ(takePending(), "");
  std::vector<uint32_t> want = white;
  want[1 * 6 + 2] = 0x0000F8;
  EXPECT_EQ(firstDifference(pixels(s), want, 6), "");

  // A negative scan reads rows upwards from the offset.
  ints(1, {static_cast<int32_t>(0xFF00FF00), static_cast<int32_t>(0xFFFF0000)});
  // Offset 1, scan -1, height 2 at (0, 2): row 2 reads index 1, red, and row 3 reads index 0,
  // green.
  call(G(drawRGB), {g(), slot(1), 1, w(-1), 0, 2, 1, 2, 0});
  want[2 * 6] = 0xF80000;
  want[3 * 6] = 0x00F800;
  EXPECT_EQ(firstDifference(pixels(s), want, 6), "");

  // Both alpha modes write what the port's ARGB writer writes for the
  // same words at the translated place (one call per row).
  const std::vector<uint32_t> row = {0x80FF0000u, 0x00FF0000u, 0xF8FF0000u, 0xFF00FF00u,
                                     0x7F0000FFu, 0xFFFFFFFFu, 0x08123456u, 0x00000000u};
  std::vector<int32_t> words(row.begin(), row.end());
  for (uint32_t alpha : {0u, 1u}) {
    // This want shadows the vector above inside the loop; each mode gets its own pair of surfaces.
    const int32_t want = offScreen(6, 4);
    graphics(want, want);
    // The port writes the two rows at (2, 1) and (2, 2): the first four words, then the next four.
    JkVideoDrawRegionARGBImage(context(), row.data(), 4, 4, 2, 1, alpha);
    JkVideoDrawRegionARGBImage(context(), row.data() + 4, 4, 4, 2, 2, alpha);
    const int32_t got = offScreen(6, 4);
    graphics(got, got);
    ints(1, words);
    call(G(translate), {g(), 1, 1});
    // Through the native: offset 0, scan 4, 4 by 2 at (1, 0), moved by the translation to (2, 1).
    call(G(drawRGB), {g(), slot(1), 0, 4, 1, 0, 4, 2, alpha});
    EXPECT_EQ(firstDifference(pixels(got), pixels(want), 6), "") << "alpha mode " << alpha;
  }
}

TEST_F(GraphicsNativesTest, ContextsOnTheScreenAndFreedOnce) {
  object(kGraphicsSlot, "javax/microedition/lcdui/Graphics");
  // A surface of -1 gives a context of -1 and no exception.
  EXPECT_EQ(call(G(nCreateContext), {g(), w(-1)}), -1);
  EXPECT_EQ(takePending(), "");
  const int32_t s = offScreen(2, 2);
  // Counts live blocks of the graphics memory: making the context adds one, finalize gives it
  // back.
  const uint32_t live = jkGfx_liveBlocks();
  graphics(s, s);
  EXPECT_EQ(jkGfx_liveBlocks(), live + 1) << "the context";
  call(G(finalize), {g()});
  EXPECT_EQ(getInt(kGraphicsSlot, "_nId"), -1);
  // A second finalize frees nothing more, so the count returns exactly to where it began.
  call(G(finalize), {g()});
  EXPECT_EQ(jkGfx_liveBlocks(), live) << "freed once";
  EXPECT_EQ(call(G(nInvalid), {}), -1);
}

// Text over this tree's text layer: placed by the anchor from MIDP's
// definitions (the anchor point is the left, centre or right of the text's
// width and its top, baseline or bottom in the font), drawn as the font
// port draws the same characters there.
class GraphicsTextTest : public GraphicsNativesTest {
 protected:
  // Fonts start after the base SetUp and stop before the base TearDown, so they exist for the
  // whole test.
  void SetUp() override {
    GraphicsNativesTest::SetUp();
    startFonts();
  }
  void TearDown() override {
    stopFonts();
    GraphicsNativesTest::TearDown();
  }
  // The surface with the units drawn by the port with their top-left
  // corner at (x, y) in the clip (x, y, w, h) of a fresh Graphics.
  int32_t drawnByPort(const std::u16string& text, int32_t x, int32_t y, const LcduiRect& clip) {
    // Each call makes a new kSide square surface and a fresh Graphics in the colour the tests use,
    // then draws with the port under the given clip.
    const int32_t s = offScreen(kSide, kSide);
    graphics(s, s);
    call(G(setColor__I), {g(), 0x2050A0});
    const int32_t c[4] = {clip.x, clip.y, clip.w, clip.h};
    JkGraphicsSetClip(context(), c);
    JkGraphicsDrawChars(context(), reinterpret_cast<const uint16_t*>(text.data()),
                        static_cast<int32_t>(text.size()), x, y);
    return s;
  }
  static int32_t width(const std::u16string& text) {
    // The port's width of the units, asked with no font.
    return JkFontGetCharsWidth(nullptr, reinterpret_cast<const uint16_t*>(text.data()),
                               static_cast<int32_t>(text.size()));
  }
  static constexpr int32_t kSide = 64;
  static constexpr LcduiRect kWhole{0, 0, kSide, kSide};
};

TEST_F(GraphicsTextTest, TextAtEachAnchor) {
  // Handle 0 reads as the default font, as the Font natives do for a font made before the fonts.
  const int32_t height = call(Java_javax_microedition_lcdui_Font_nGetHeight, {0});
  const int32_t baseline = call(Java_javax_microedition_lcdui_Font_nGetBaseline, {0});
  ASSERT_GT(height, baseline);
  ASSERT_GT(baseline, 0);
  const std::u16string text = u"Ag\u00e9!";
  const int32_t textWidth = width(text);
  ASSERT_GT(textWidth, 0);
  struct Anchor {
    int32_t anchor;
    const char* name;
  } const anchors[] = {{16 | 4, "TOP|LEFT"},
                       {16 | 1, "TOP|HCENTER"},
                       {16 | 8, "TOP|RIGHT"},
                       {64 | 4, "BASELINE|LEFT"},
                       {64 | 1, "BASELINE|HCENTER"},
                       {64 | 8, "BASELINE|RIGHT"},
                       {32 | 4, "BOTTOM|LEFT"},
                       {32 | 1, "BOTTOM|HCENTER"},
                       {32 | 8, "BOTTOM|RIGHT"},
                       {0, "0 (TOP|LEFT)"},
                       {16 | 2 | 1, "TOP|VCENTER|HCENTER (VCENTER ignored)"}};
  for (const Anchor& a : anchors) {
    // The anchor point's offset from the text's top-left: half the width for HCENTER, all of it
    // for RIGHT; the baseline for BASELINE, the height for BOTTOM. BASELINE|RIGHT draws the
    // reference at (30 - textWidth, 24 - baseline).
    const int32_t h = a.anchor & 1 ? textWidth / 2 : a.anchor & 8 ? textWidth : 0;
    const int32_t v = a.anchor & 64 ? baseline : a.anchor & 32 ? height : 0;
    const int32_t want = drawnByPort(text, 30 - h, 24 - v, kWhole);
    const int32_t got = offScreen(kSide, kSide);
    graphics(got, got);
    call(G(setColor__I), {g(), 0x2050A0});
    // The translation by (3, -2) takes the native's (27, 26) to the surface point (30, 24), where
    // the reference puts the anchor point.
    call(G(translate), {g(), 3, w(-2)});
    call(G(drawString), {g(), string(1, "Ag\xc3\xa9!"), 27, 26, w(a.anchor)});
    ASSERT_EQ(takePending(), "") << a.name;
    // Something must be drawn, so the match below cannot come from two blank surfaces.
    EXPECT_NE(firstDifference(pixels(got), std::vector<uint32_t>(kSide * kSide, kWhite), kSide), "")
        << a.name;
    EXPECT_EQ(firstDifference(pixels(got), pixels(want), kSide), "") << a.name;
  }
}

// drawSubstring, drawChars and drawChar draw what drawString draws for the
// same characters, clipped alike.
TEST_F(GraphicsTextTest, EveryTextCallDrawsTheSameCharacters) {
  // A clip that cuts through the text, so every call is checked to clip as drawString does.
  const LcduiRect clip{10, 8, 30, 9};
  const int32_t height = call(Java_javax_microedition_lcdui_Font_nGetHeight, {0});
  // BOTTOM|RIGHT at (12, 30) puts the text's top-left at (12 - width, 30 - height); the single Q
  // is BOTTOM|HCENTER, so half its width.
  const int32_t wide = drawnByPort(u"Mix", 12 - width(u"Mix"), 30 - height, clip);
  const int32_t one = drawnByPort(u"Q", 12 - width(u"Q") / 2, 30 - height, clip);
  for (int32_t kind = 0; kind < 4; ++kind) {
    const int32_t got = offScreen(kSide, kSide);
    graphics(got, got);
    call(G(setColor__I), {g(), 0x2050A0});
    call(G(setClip), {g(), w(clip.x), w(clip.y), w(clip.w), w(clip.h)});
    switch (kind) {
      case 0:
        call(G(drawString), {g(), string(1, "Mix"), 12, 30, 32 | 8});
        break;
      case 1:
        // Offset 2 and length 3 of "a Mix b" pick "Mix".
        call(G(drawSubstring), {g(), string(1, "a Mix b"), 2, 3, 12, 30, 32 | 8});
        break;
      case 2:
        call(G(drawChars), {g(), chars(1, "a Mix b"), 2, 3, 12, 30, 32 | 8});
        break;
      default:
        call(G(drawChar), {g(), 'Q', 12, 30, 32 | 1});
        break;
    }
    ASSERT_EQ(takePending(), "") << "call " << kind;
    EXPECT_EQ(firstDifference(pixels(got), pixels(kind == 3 ? one : wide), kSide), "") << "call " << kind;
  }
}

// The checks in their order; a refused call draws nothing.
TEST_F(GraphicsTextTest, TextChecksInTheirOrder) {
  const int32_t s = offScreen(16, 16);
  graphics(s, s);
  const std::vector<uint32_t> white = pixels(s);
  constexpr const char* kNpe = "java/lang/NullPointerException";
  constexpr const char* kIae = "java/lang/IllegalArgumentException";
  constexpr const char* kSioobe = "java/lang/StringIndexOutOfBoundsException";
  constexpr const char* kAioobe = "java/lang/ArrayIndexOutOfBoundsException";
  enum Kind { kString, kSubstring, kChars, kChar };
  // Anchor 16 alone, VCENTER with LEFT, the unknown bit 128, two vertical bits and HCENTER alone
  // are refused; an empty range at offset 3, the end of "abc", is accepted.
  struct Case {
    Kind kind;
    bool null;
    int32_t offset, length, anchor;
    const char* pending;
  } const cases[] = {
      {kString, true, 0, 0, 3, kNpe},          {kString, false, 0, 0, 16, kIae},
      {kString, false, 0, 0, 2 | 4, kIae},     {kString, false, 0, 0, 128 | 20, kIae},
      {kSubstring, true, 0, 0, 3, kNpe},       {kSubstring, false, -1, 1, 3, kSioobe},
      {kSubstring, false, 0, -1, 20, kSioobe}, {kSubstring, false, 4, 0, 20, kSioobe},
      {kSubstring, false, 1, 3, 20, kSioobe},  {kSubstring, false, 1, INT32_MAX, 20, kSioobe},
      {kSubstring, false, 3, 0, 3, kIae},      {kSubstring, false, 3, 0, 20, ""},
      {kSubstring, false, 1, 0, 20, ""},       {kChars, true, 0, 0, 20, kNpe},
      {kChars, false, -1, 1, 3, kIae},         {kChars, false, -1, 1, 20, kAioobe},
      {kChars, false, 0, -1, 20, kAioobe},     {kChars, false, 4, 0, 20, kAioobe},
      {kChars, false, 2, 2, 20, kAioobe},      {kChars, false, 1, INT32_MAX, 20, kAioobe},
      {kChars, false, 3, 0, 20, ""},           {kChars, false, 0, 0, 20, ""},
      {kChar, false, 0, 0, 64 | 32 | 4, kIae}, {kChar, false, 0, 0, 1, kIae},
  };
  // A null text is reported before a bad anchor; drawSubstring checks its range before its anchor,
  // drawChars its anchor first, so offset -1 with anchor 3 throws IllegalArgumentException for
  // chars but StringIndexOutOfBoundsException for a substring.
  for (const Case& c : cases) {
    switch (c.kind) {
      case kString:
        call(G(drawString), {g(), c.null ? 0 : string(1, "abc"), 2, 2, w(c.anchor)});
        break;
      case kSubstring:
        call(G(drawSubstring),
             {g(), c.null ? 0 : string(1, "abc"), w(c.offset), w(c.length), 2, 2, w(c.anchor)});
        break;
      case kChars:
        call(G(drawChars), {g(), c.null ? 0 : chars(1, "abc"), w(c.offset), w(c.length), 2, 2, w(c.anchor)});
        break;
      default:
        call(G(drawChar), {g(), 'a', 2, 2, w(c.anchor)});
        break;
    }
    EXPECT_EQ(takePending(), c.pending)
        << "call " << c.kind << " offset " << c.offset << " length " << c.length << " anchor " << c.anchor;
  }
  // All refused and all empty calls leave the 16 by 16 surface white.
  EXPECT_EQ(firstDifference(pixels(s), white, 16), "") << "nothing drawn";
}

// Callbacks handed to the virtual screen for locking; both do nothing and return 0.
int32_t lScreenLock() { return 0; }
int32_t lScreenUnlock() { return 0; }

// Text drawn on the display's Graphics (surface 0) between the natives of
// OnScreenGraphics leaves the screen as the same text drawn on an image of
// the screen's size, and dirty.
TEST_F(GraphicsTextTest, TextOnTheScreenAsOnAnImage) {
  const VirtualScreenGeometry geometry{2, 480, {0, 0, 240, 294}, {0, 26, 240, 274}, 0};
  // The virtual screen the display's Graphics draws on, made once here and destroyed at the end.
  ASSERT_EQ(kjava_gfx_createVirtualScreen(&geometry, lScreenLock, lScreenUnlock), 1);
  const int32_t image = offScreen(240, 274);
  // The same steps run first on the image, then on the display's surface 0, so the two can be
  // compared.
  for (int32_t target : {image, 0}) {
    object(kGraphicsSlot, "javax/microedition/lcdui/Graphics");
    setInt(kGraphicsSlot, "WIDTH", 240);
    setInt(kGraphicsSlot, "HEIGHT", 274);
    setInt(kGraphicsSlot, "_nIdScreen", target);
    setInt(kGraphicsSlot, "_nId", call(G(nCreateContext), {g(), w(target)}));
    ASSERT_EQ(takePending(), "");
    // Only the display's drawing is enclosed in nLock and nUnlock.
    if (target == 0) call(Java_javax_microedition_lcdui_OnScreenGraphics_nLock, {0});
    call(G(setUpperClip), {g(), 0, 0, 240, 274});
    call(G(clearRect), {g()});
    call(G(setClip), {g(), 0, 0, 240, 274});
    call(G(translate), {g(), 11, 7});
    call(G(setColor__I), {g(), 0x803010});
    call(G(drawString), {g(), string(1, "Screen text \xc3\xa9"), 109, 100, 64 | 1});
    // The second text is drawn under a narrower clip and with BOTTOM|RIGHT, so clipping is
    // compared on the screen too.
    call(G(setClip), {g(), 0, 0, 60, 200});
    call(G(drawChars), {g(), chars(1, "clipped chars"), 0, 13, 50, 150, 32 | 8});
    if (target == 0) {
      // OnScreenGraphics.nUnlock(true) reads its flag as parameter 1.
      rms_test::gStack[1] = 0;
      rms_test::gStack[0] = 1;
      vsVmGlobals.nativeParameterPointer = vsWord_fromPointer(&rms_test::gStack[1]);
      Java_javax_microedition_lcdui_OnScreenGraphics_nUnlock();
      vsVmGlobals.nativeParameterPointer = 0;
    }
    ASSERT_EQ(takePending(), "");
    // Frees each pass's context before the next.
    call(G(finalize), {g()});
  }
  // The screen's surface handle, compared pixel by pixel with the image.
  const int32_t screen = jkSurface_toHandle(kjava_gfx_getVirtualScreenSurface());
  EXPECT_NE(firstDifference(pixels(image), std::vector<uint32_t>(240 * 274, kWhite), 240), "")
      << "text drawn";
  EXPECT_EQ(firstDifference(pixels(screen), pixels(image), 240), "");
  // The unlock after drawing leaves the virtual screen marked dirty.
  EXPECT_EQ(kjava_gfx_isVirtualScreenDirty(), 1);
  kjava_gfx_destroyVirtualScreen();
}

}  // namespace

}  // namespace graphics_natives_test
