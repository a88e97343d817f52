// Natives of the rectangle class (see rectangle_natives.h). Only the
// field accesses of intersection and union touch the object, and nothing
// allocates between them.
#include "natives/rectangle_natives.h"

#include "ce/substrate/vm_sections.h"
#include "natives/lcdui_geometry.h"
#include "vm/core/interp/exceptions.h"
#include "vm/core/natives/native_fields.h"
#include "vm/core/natives/native_method.h"

namespace {

constexpr char kRectangleClass[] = "com/vostel/util/Rectangle";

// The field ids, looked up once per run.
struct RectangleFields {
  int32_t looked;
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
};
VS_VMBSS(RectangleFields) gFields{};

// 1 when the class exists (its fields then looked up), else 0.
int32_t lookUpFields() {
  if (gFields.looked != 0) return 1;
  const VmRef cls = vsNativeMethod_lookupClass(kRectangleClass);
  if (cls == 0) return 0;
  gFields.x = vsNativeMethod_getFieldId("x", "I", cls);
  gFields.y = vsNativeMethod_getFieldId("y", "I", cls);
  gFields.width = vsNativeMethod_getFieldId("width", "I", cls);
  gFields.height = vsNativeMethod_getFieldId("height", "I", cls);
  gFields.looked = 1;
  return 1;
}

int32_t parameter(uint32_t i) { return vsNativeMethod_getParameterInt(i); }

// Rectangle parameters from index i: x, y, w, h.
LcduiRect rectangleAt(uint32_t i) {
  return LcduiRect{parameter(i), parameter(i + 1), parameter(i + 2), parameter(i + 3)};
}

// x <= px <= x + w and likewise for y, the sums wrapping as in Java.
bool containsPoint(const LcduiRect& r, int32_t px, int32_t py) {
  return r.x <= px && px <= lcdui_add(r.x, r.w) && r.y <= py && py <= lcdui_add(r.y, r.h);
}

// Applies the step to the Rectangle of parameter 1 and the bounds of
// parameters 2-5; the Rectangle is the result.
void changeInPlace(LcduiRect (*step)(const LcduiRect&, const LcduiRect&)) {
  if (lookUpFields() == 0) return;  // without the class there is no Rectangle
  const VmRef object = static_cast<VmRef>(parameter(1));
  if (object == 0) {
    vsNativeMethod_throwException(kNullPointerClass);
    return;
  }
  const LcduiRect r{
      vsNativeMethod_getIntField(gFields.x, object), vsNativeMethod_getIntField(gFields.y, object),
      vsNativeMethod_getIntField(gFields.width, object), vsNativeMethod_getIntField(gFields.height, object)};
  const LcduiRect out = step(r, rectangleAt(2));
  vsNativeMethod_setIntField(gFields.x, object, out.x);
  vsNativeMethod_setIntField(gFields.y, object, out.y);
  vsNativeMethod_setIntField(gFields.width, object, out.w);
  vsNativeMethod_setIntField(gFields.height, object, out.h);
  vsNativeMethod_setReturnInt(static_cast<int32_t>(object));
}

}  // namespace

extern "C" void Java_com_vostel_util_Rectangle_nInitialize() { vsNativeMethod_setReturnInt(lookUpFields()); }

extern "C" void Java_com_vostel_util_Rectangle_nContainsPoint() {
  vsNativeMethod_setReturnInt(containsPoint(rectangleAt(1), parameter(5), parameter(6)) ? 1 : 0);
}

extern "C" void Java_com_vostel_util_Rectangle_contains() {
  const LcduiRect outer = rectangleAt(1);
  const LcduiRect inner = rectangleAt(5);
  const bool both = containsPoint(outer, inner.x, inner.y) &&
                    containsPoint(outer, lcdui_add(inner.x, inner.w), lcdui_add(inner.y, inner.h));
  vsNativeMethod_setReturnInt(both ? 1 : 0);
}

extern "C" void Java_com_vostel_util_Rectangle_intersects() {
  vsNativeMethod_setReturnInt(lcdui_overlaps(rectangleAt(1), rectangleAt(5)) ? 1 : 0);
}

extern "C" void Java_com_vostel_util_Rectangle_intersection() { changeInPlace(lcdui_intersect); }

extern "C" void Java_com_vostel_util_Rectangle_union() { changeInPlace(lcdui_union); }
