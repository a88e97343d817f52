// The rectangle natives: points and corners on the edges, the overlap
// test (a point on the far edge misses, one inside meets), and the
// saturating intersection and union in place.
#include "natives/rectangle_natives.h"

#include <climits>
#include <vector>

#include "natives/tests/parameter_call.h"
#include "vm/core/natives/native_fields.h"

namespace {

#define RECT(name) Java_com_vostel_util_Rectangle_##name

class RectangleNativesTest : public ParameterCallTest {
 protected:
  void SetUp() override {
    ParameterCallTest::SetUp();
    // nInitialize has to answer 1 before the other rectangle natives are called.
    ASSERT_EQ(invoke(RECT(nInitialize), {0}), 1);
  }
  // Puts a 0 word first, because parameter 0 of a static native is an unused word.
  static std::vector<VmWord> words(std::vector<int32_t> values) {
    std::vector<VmWord> out = {0};
    for (int32_t v : values) out.push_back(static_cast<VmWord>(v));
    return out;
  }
  // A Rectangle in slot 1.
  static VmRef rectangle(int32_t x, int32_t y, int32_t w, int32_t h) {
    const VmRef r = instance(1, "com/vostel/util/Rectangle");
    vsNativeMethod_setFieldByName("x", "I", r, x);
    vsNativeMethod_setFieldByName("y", "I", r, y);
    vsNativeMethod_setFieldByName("width", "I", r, w);
    vsNativeMethod_setFieldByName("height", "I", r, h);
    return slot(1);
  }
  static std::vector<int32_t> fields(VmRef r) {
    return {vsNativeMethod_getFieldByName("x", "I", r), vsNativeMethod_getFieldByName("y", "I", r),
            vsNativeMethod_getFieldByName("width", "I", r), vsNativeMethod_getFieldByName("height", "I", r)};
  }
  // Applies the native to a Rectangle of r with the bounds: its fields.
  static std::vector<int32_t> inPlace(void (*native)(), std::vector<int32_t> r, std::vector<int32_t> bounds) {
    const VmRef object = rectangle(r[0], r[1], r[2], r[3]);
    std::vector<VmWord> p = {0, object};
    for (int32_t v : bounds) p.push_back(static_cast<VmWord>(v));
    EXPECT_EQ(static_cast<VmRef>(invoke(native, p)), slot(1)) << "the result is r itself";
    return fields(slot(1));
  }
};

// Both edges count as inside. For x 10 and w 30, both 10 and 40 are inside and 41 is outside. A
// zero-sized rectangle contains its own origin, and a negative width contains nothing.
TEST_F(RectangleNativesTest, PointsAndCornersOnTheEdgesAreInside) {
  const struct {
    std::vector<int32_t> rectanglePoint;
    int32_t inside;
  } points[] = {
      {{10, 20, 30, 40, 40, 60}, 1},  // (x + w, y + h)
      {{10, 20, 30, 40, 10, 20}, 1}, {{10, 20, 30, 40, 41, 60}, 0}, {{10, 20, 30, 40, 9, 20}, 0},
      {{10, 20, 0, 0, 10, 20}, 1},   {{10, 20, -5, 40, 10, 30}, 0},
  };
  for (const auto& c : points) EXPECT_EQ(invoke(RECT(nContainsPoint), words(c.rectanglePoint)), c.inside);
  EXPECT_EQ(invoke(RECT(contains), words({0, 0, 10, 10, 0, 0, 10, 10})), 1) << "the same rectangle";
  EXPECT_EQ(invoke(RECT(contains), words({0, 0, 10, 10, 5, 5, 6, 5})), 0) << "far corner outside";
  // Containment and overlap differ here: a zero-sized rectangle on the far corner (10, 10) is
  // contained, yet the overlap test below counts it as a miss.
  EXPECT_EQ(invoke(RECT(contains), words({0, 0, 10, 10, 10, 10, 0, 0})), 1) << "a point on the corner";
}

// A zero-sized rectangle counts as a point. It meets a rectangle only from x through x + w - 1, so
// (9, 9) meets {0,0,10,10} and (10, 10) does not.
TEST_F(RectangleNativesTest, OverlapCountsSizesOfZero) {
  const struct {
    std::vector<int32_t> rectangles;
    int32_t overlap;
  } cases[] = {
      {{0, 0, 10, 10, 5, 5, 10, 10}, 1}, {{0, 0, 10, 10, 10, 0, 5, 5}, 0},  {{0, 0, 0, 0, 0, 0, 10, 10}, 1},
      {{5, 5, 0, 0, 0, 0, 10, 10}, 1},   {{0, 0, 10, 10, 10, 10, 0, 0}, 0}, {{0, 0, 10, 10, 9, 9, 0, 0}, 1},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    EXPECT_EQ(invoke(RECT(intersects), words(cases[i].rectangles)), cases[i].overlap) << "case " << i;
  }
}

TEST_F(RectangleNativesTest, IntersectionAndUnionSaturateInPlace) {
  using R = std::vector<int32_t>;
  // The far edges are min(40, 20) and min(40, 25), which gives width 10 and height 15 from the
  // origin (10, 10).
  EXPECT_EQ(inPlace(RECT(intersection), {10, 10, 30, 30}, {0, 0, 20, 25}), (R{10, 10, 10, 15}));
  // 10 + INT32_MAX saturates, so the far edge is min(0x7FFFFFFF, 100) = 100, giving width 90.
  EXPECT_EQ(inPlace(RECT(intersection), {10, 10, INT32_MAX, 5}, {0, 0, 100, 100}), (R{10, 10, 90, 5}))
      << "an overflowing right edge counts as 0x7FFFFFFF";
  EXPECT_EQ(inPlace(RECT(intersection), {0, 0, 5, 5}, {10, 10, 5, 5}), (R{10, 10, 0, 0})) << "apart";
  EXPECT_EQ(inPlace(RECT(union), {5, 5, -1, 3}, {0, 0, 10, 10}), (R{0, 0, 10, 10})) << "r of negative width";
  EXPECT_EQ(inPlace(RECT(union), {5, 5, 1, 3}, {0, 0, -10, 10}), (R{5, 5, 1, 3}))
      << "bounds of negative width";
  // The far corner is (max(10, 25), max(10, 25)), so the union is 25 x 25.
  EXPECT_EQ(inPlace(RECT(union), {0, 0, 10, 10}, {20, 5, 5, 20}), (R{0, 0, 25, 25}));
  EXPECT_EQ(inPlace(RECT(union), {10, 0, INT32_MAX, 1}, {0, 0, 1, 1}), (R{0, 0, INT32_MAX, 1}))
      << "an overflowing far edge saturates";
  // Parameter 1, the rectangle, is null here, which raises NullPointerException.
  invoke(RECT(intersection), {0, 0, 0, 0, 1, 1});
  EXPECT_EQ(takePending(), "java/lang/NullPointerException");
}

}  // namespace
