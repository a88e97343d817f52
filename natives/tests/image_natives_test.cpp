// The Image natives on the real graphics port: create errors as
// exceptions, sizes of missing surfaces, the read-back's alpha and ranges,
// and surfaces freed once.
#include "natives/image_natives.h"

#include <cstdint>
#include <vector>

#include "natives/tests/lcdui_natives_fixture.h"
#include "port/kjava_gfx/jk_gfx_memory.h"

namespace image_natives_test {

// Pastes a native's name onto the Image class prefix, so I(nGetRGB) names the C function.
#define I(name) Java_javax_microedition_lcdui_Image_##name

namespace {

using ImageNativesTest = LcduiNativesTest;

// Turns a signed int into an argument word, so values such as -1 and INT32_MAX can be passed.
VmWord w(int32_t v) { return static_cast<VmWord>(v); }

TEST_F(ImageNativesTest, CreateErrorsAreExceptions) {
  call(I(nCreateImage), {bytes(0, ""), 0, 0});
  EXPECT_EQ(takePending(), "java/io/IOException") << "no bytes";
  // 16 is the full length of the text, so the whole non-PNG input reaches the decoder.
  call(I(nCreateImage), {bytes(0, "GIF89a not a PNG"), 0, 16});
  EXPECT_EQ(takePending(), "java/io/IOException") << "not PNG";
  call(I(nCreateImage), {0, 0, 0});
  EXPECT_EQ(takePending(), "java/lang/NullPointerException");
  struct Range {
    int32_t offset, length;
  } const ranges[] = {{-1, 2}, {0, 5}, {3, 2}, {2, -1}, {INT32_MAX, 2}};
  for (const Range& r : ranges) {
    call(I(nCreateImage), {bytes(0, "abcd"), w(r.offset), w(r.length)});
    EXPECT_EQ(takePending(), "java/lang/ArrayIndexOutOfBoundsException") << r.offset << ", " << r.length;
  }
  call(I(nCreateRegion), {1234, 0, 0, 1, 1, 0, 0});
  EXPECT_EQ(takePending(), "java/lang/IllegalArgumentException") << "no region images";
  EXPECT_EQ(call(I(nCreateRegion), {w(-1), 0, 0, 1, 1, 0, 0}), 0xDEAD) << "nothing for a missing source";
  EXPECT_EQ(takePending(), "");
  call(I(nCreateOffScreen), {0, 5});
  EXPECT_EQ(takePending(), "java/lang/OutOfMemoryError");
  // A 2 x 2 image needs 4 words, but only 3 are given.
  call(I(nCreateRGBImage), {ints(1, {1, 2, 3}), 2, 2, 0});
  EXPECT_EQ(takePending(), "java/lang/ArrayIndexOutOfBoundsException") << "fewer words than pixels";
  call(I(nCreateRGBImage), {0, 2, 2, 0});
  EXPECT_EQ(takePending(), "java/lang/NullPointerException");
  call(I(nCreateRGBImage), {ints(1, {1}), 0, 1, 0});
  EXPECT_NE(takePending(), "") << "a width of 0";
  // Both a missing id and id 0 answer a width or height of 0 and not an error.
  EXPECT_EQ(call(I(nGetWidth), {w(-1), 0}), 0);
  EXPECT_EQ(call(I(nGetHeight), {0, 1}), 0);
  EXPECT_EQ(call(I(nInvalid), {}), -1);
}

// Semitransparent white reads transparent, opaque white opaque (alpha 0xFF,
// never the surface's 0x08), for an ARGB image and an off-screen alike.
TEST_F(ImageNativesTest, ReadBackAlpha) {
  // Two pixels of a 2 x 1 image: 0x80FFFFFF has alpha 0x80, and -1 is opaque white.
  const int32_t id = call(I(nCreateRGBImage), {ints(1, {static_cast<int32_t>(0x80FFFFFF), -1}), 2, 1, 1});
  ASSERT_EQ(takePending(), "");
  EXPECT_EQ(call(I(nGetWidth), {w(id), 0}), 2);
  ints(2, {7, 7, 7, 7});
  // Offset 1, count 2, scan 2, a 2 x 1 region at (0, 0): only indexes 1 and 2 are written, and the
  // 7s at 0 and 3 check that nothing lands outside them.
  call(I(nGetRGB), {w(id), slot(2), 1, 2, 2, 0, 0, 2, 1, 0});
  EXPECT_EQ(takePending(), "");
  EXPECT_EQ(intsOf(2), (std::vector<int32_t>{7, 0x00F8F8F8, static_cast<int32_t>(0xFFF8F8F8), 7}));

  const int32_t off = call(I(nCreateOffScreen), {2, 2});
  ints(2, {7, 7, 7, 7, 7, 7});
  // Offset 1 and scan 2 over a 2 x 2 region fill indexes 1 to 4 and leave the guards at 0 and 5.
  call(I(nGetRGB), {w(off), slot(2), 1, 4, 2, 0, 0, 2, 2, 1});
  const int32_t black = static_cast<int32_t>(0xFF000000);
  EXPECT_EQ(intsOf(2), (std::vector<int32_t>{7, black, black, black, black, 7}))
      << "a fresh off-screen is black until the Java side clears it";
  // Builds an Image object in slot 3 for each id, so finalize can free that surface; slot 3 is
  // reused for the second surface.
  image(3, id, false, 2, 1);
  call(I(finalize), {slot(3)});
  image(3, off, true, 2, 2);
  call(I(finalize), {slot(3)});
}

TEST_F(ImageNativesTest, ReadBackRangesThrowAndTouchNothing) {
  const int32_t off = call(I(nCreateOffScreen), {4, 3});
  // Twelve guard words match the 4 x 3 surface, so the array unchanged after a failure shows that
  // nothing was written before the check.
  const std::vector<int32_t> guards(12, 0x5A5A5A5A);
  struct Case {
    int32_t offset, count, scan, x, y, width, height;
    const char* exception;
    const char* what;
  } const cases[] = {
      {0, 12, 4, 0, 0, 4, 4, "java/lang/IllegalArgumentException", "rows below the image"},
      {0, 12, 4, 1, 0, 4, 3, "java/lang/IllegalArgumentException", "columns past the image"},
      {0, 12, 4, INT32_MAX, 0, 2, 1, "java/lang/IllegalArgumentException", "x + width past 2^31"},
      {1, 12, 4, 0, 0, 4, 3, "java/lang/ArrayIndexOutOfBoundsException", "the last row past the array"},
      {0, 12, -4, 0, 0, 4, 3, "java/lang/ArrayIndexOutOfBoundsException", "a negative scan below index 0"},
      {-1, 12, 4, 0, 0, 1, 1, "java/lang/ArrayIndexOutOfBoundsException", "a negative offset"},
      {0, 11, 4, 0, 0, 4, 3, "java/lang/ArrayIndexOutOfBoundsException", "a count short of the rows"},
      {0, 12, INT32_MAX, 0, 0, 1, 2, "java/lang/ArrayIndexOutOfBoundsException", "a span past 2^31"},
  };
  for (const Case& c : cases) {
    ints(2, guards);
    call(I(nGetRGB),
         {w(off), slot(2), w(c.offset), w(c.count), w(c.scan), w(c.x), w(c.y), w(c.width), w(c.height), 1});
    EXPECT_EQ(takePending(), c.exception) << c.what;
    EXPECT_EQ(intsOf(2), guards) << c.what;
  }
  // Upwards from the last row: the whole array, nothing beyond.
  ints(2, guards);
  // Offset 8 with scan -4 puts rows 0, 1 and 2 at indexes 8, 4 and 0, so the 12 words are filled
  // exactly.
  call(I(nGetRGB), {w(off), slot(2), 8, 12, w(-4), 0, 0, 4, 3, 1});
  EXPECT_EQ(takePending(), "");
  EXPECT_EQ(intsOf(2), std::vector<int32_t>(12, static_cast<int32_t>(0xFF000000)));
  image(3, off, true, 4, 3);
  call(I(finalize), {slot(3)});
}

TEST_F(ImageNativesTest, FinalizeFreesOnce) {
  // The baseline count of graphics blocks, which must come back once both surfaces are freed.
  const uint32_t live = jkGfx_liveBlocks();
  const int32_t off = call(I(nCreateOffScreen), {3, 3});
  const int32_t id = call(I(nCreateRGBImage), {ints(1, {1, 2}), 1, 2, 0});
  ASSERT_GT(jkGfx_liveBlocks(), live);
  image(3, off, true, 3, 3);
  image(4, id, false, 1, 2);
  // Each finalize runs twice; after the first call _nId is -1, so the second frees nothing.
  for (int32_t i = 0; i < 2; ++i) {
    call(I(finalize), {slot(3)});
    call(I(finalize), {slot(4)});
  }
  EXPECT_EQ(getInt(3, "_nId"), -1);
  EXPECT_EQ(getInt(4, "_nId"), -1);
  EXPECT_EQ(jkGfx_liveBlocks(), live);
}

}  // namespace

}  // namespace image_natives_test
