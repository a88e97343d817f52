// Natives of javax.microedition.lcdui.Image (see image_natives.h).
#include "natives/image_natives.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "natives/lcdui_fields.h"
#include "port/kjava_gfx/jk_gfx_image.h"
#include "port/kjava_gfx/jk_gfx_offscreen.h"
#include "port/kjava_gfx/jk_gfx_surface.h"
#include "port/kjava_gfx/jk_layer.h"
#include "vm/core/memory/gc_front.h"
#include "vm/core/natives/native_arrays.h"
#include "vm/core/natives/native_fields.h"
#include "vm/core/natives/native_method.h"
#include "vm/core/startup/vm_flags.h"
#include "vm/services/memory/trace_log.h"

namespace {

// The ARGB alpha the surfaces give opaque pixels, and the one Java sees.
constexpr uint32_t kReadOpaqueAlpha = 0x08000000u;
// nGetRGB rewrites pixels whose alpha byte equals kReadOpaqueAlpha to this alpha; any other alpha
// passes unchanged.
constexpr uint32_t kJavaOpaqueAlpha = 0xFF000000u;

// Both 0 and -1 stand for no surface; -1 is what nInvalid answers and finalize stores.
bool noSurface(int32_t id) { return id == 0 || id == -1; }

// The result of a create call: the handle, or the exception of its error.
void returnCreated(int32_t handle, int32_t error) {
  // Only -1 is a failure; any other handle is returned as is.
  if (handle != -1) {
    vsNativeMethod_setReturnInt(handle);
    return;
  }
  switch (error) {
    case -1:
      vsNativeMethod_throwException("java/lang/OutOfMemoryError");
      return;
    case -2:
      vsNativeMethod_throwException("java/io/IOException");
      return;
    case -3:
      vsNativeMethod_throwException("java/lang/IllegalArgumentException");
      return;
    case -4:
      // The one error that is returned as a result instead of thrown.
      vsNativeMethod_setReturnInt(-4);
      return;
    default:
      vsNativeMethod_throwException("java/lang/RuntimeException");
      return;
  }
}

// Makes a surface (make answers the handle and sets the error) within the
// run's pixel budget. When memory or the budget runs out, one collection
// that moves nothing runs the finalizers of dropped images, which give
// their pixels back, and the surface is tried once more; the caller's raw
// pointers into the heap stay valid.
template <class Make>
void createSurface(Make make) {
  // The budget is set from the VM flag before every create, clamped so a negative flag gives 0.
  jkGfxSurface_setPixelBudget(static_cast<uint64_t>(std::max(vsVmFlags().ImagePixelBudget, 0)));
  int32_t error = 0;
  int32_t handle = make(&error);
  // Only an out-of-memory error gets the collection and the retry; IOException and the other
  // errors are mapped at once.
  if (handle == -1 && error == -1) {
    vsGC_fullCollection();
    handle = make(&error);
  }
  returnCreated(handle, error);
}

void returnSize(bool width) {
  // Popped in reverse of (handle, offScreen); the flag picks the off-screen or the image port
  // calls.
  const bool offScreen = vsNativeMethod_popInt() != 0;
  const int32_t id = vsNativeMethod_popInt();
  int32_t size = 0;
  if (!noSurface(id)) {
    size = offScreen ? (width ? JkOffScreenGetWidth(id) : JkOffScreenGetHeight(id))
                     : (width ? JkImageGetWidth(id) : JkImageGetHeight(id));
  }
  vsNativeMethod_setReturnInt(size);
}

}  // namespace

extern "C" void Java_javax_microedition_lcdui_Image_nInitClass() {
  if (lcdui_imageFields() == nullptr) vsTraceLog_error("Could not get class Image.\n");
}

extern "C" void Java_javax_microedition_lcdui_Image_nCreateImage() {
  const int32_t length = vsNativeMethod_popInt();
  const int32_t offset = vsNativeMethod_popInt();
  const VmRef data = static_cast<VmRef>(vsNativeMethod_popInt());
  if (data == 0) {
    vsNativeMethod_throwException("java/lang/NullPointerException");
    return;
  }
  // Widened to 64 bits so offset + length cannot wrap; offset 0x7FFFFFF0 with length 0x20 then
  // exceeds any array instead of turning negative.
  const int64_t size = vsNativeMethod_getByteArrayLength(data);
  if (offset < 0 || length < 0 || static_cast<int64_t>(offset) + length > size) {
    vsNativeMethod_throwException("java/lang/ArrayIndexOutOfBoundsException");
    return;
  }
  // An empty array passes the range check only with offset and length 0, and fails as IOException
  // without reaching the decoder.
  if (size == 0) {
    returnCreated(-1, -2);
    return;
  }
  // This pointer into the heap array stays valid across the retry, since the collection in
  // createSurface moves nothing.
  const auto* bytes = reinterpret_cast<const uint8_t*>(vsNativeMethod_getByteArrayData(data)) + offset;
  createSurface([&](int32_t* error) { return JkImageCreate(bytes, static_cast<uint32_t>(length), error); });
}

extern "C" void Java_javax_microedition_lcdui_Image_nGetWidth() { returnSize(true); }

extern "C" void Java_javax_microedition_lcdui_Image_nGetHeight() { returnSize(false); }

extern "C" void Java_javax_microedition_lcdui_Image_nCreateOffScreen() {
  const int32_t height = vsNativeMethod_popInt();
  const int32_t width = vsNativeMethod_popInt();
  createSurface([&](int32_t* error) {
    *error = -1;
    return JkOffScreenCreate(width, height);
  });
}

extern "C" void Java_javax_microedition_lcdui_Image_nCreateRGBImage() {
  const uint32_t processAlpha = vsNativeMethod_popInt() != 0 ? 1 : 0;
  const int32_t height = vsNativeMethod_popInt();
  const int32_t width = vsNativeMethod_popInt();
  const VmRef rgb = static_cast<VmRef>(vsNativeMethod_popInt());
  if (rgb == 0) {
    vsNativeMethod_throwException("java/lang/NullPointerException");
    return;
  }
  // Only positive sizes are checked against the array, the product in 64 bits; 10 x 20 needs at
  // least 200 words, while sizes of 0 or below go to the port, which decides the error.
  if (width > 0 && height > 0 &&
      static_cast<int64_t>(width) * height > vsNativeMethod_getIntArrayLength(rgb)) {
    vsNativeMethod_throwException("java/lang/ArrayIndexOutOfBoundsException");
    return;
  }
  const auto* words = reinterpret_cast<const uint32_t*>(vsNativeMethod_getIntArrayData(rgb));
  createSurface(
      [&](int32_t* error) { return JkImageCreateFromARGB(words, width, height, processAlpha, error); });
}

extern "C" void Java_javax_microedition_lcdui_Image_nCreateRegion() {
  // The flag is dropped; the source handle goes to the image port either way.
  vsNativeMethod_popInt();  // whether the source is an off-screen
  const int32_t transform = vsNativeMethod_popInt();
  int32_t region[4];
  // Filled from the top down so region holds x, y, width, height in call order.
  for (int32_t i = 3; i >= 0; --i) region[i] = vsNativeMethod_popInt();
  const int32_t source = vsNativeMethod_popInt();
  // No result is set for the source handles 0 and -1.
  if (noSurface(source)) return;
  createSurface([&](int32_t* error) { return JkImageCreateFromRegion(source, region, transform, error); });
}

extern "C" void Java_javax_microedition_lcdui_Image_nGetRGB() {
  const bool offScreen = vsNativeMethod_popInt() != 0;
  int32_t rect[4];
  for (int32_t i = 3; i >= 0; --i) rect[i] = vsNativeMethod_popInt();
  const int32_t scan = vsNativeMethod_popInt();
  const int32_t count = vsNativeMethod_popInt();
  const int32_t offset = vsNativeMethod_popInt();
  const VmRef rgb = static_cast<VmRef>(vsNativeMethod_popInt());
  const int32_t id = vsNativeMethod_popInt();
  if (noSurface(id) || rgb == 0) return;
  const int32_t width = rect[2];
  const int32_t height = rect[3];
  // A width or height of 0 or below reads nothing and throws nothing, even for a rectangle outside
  // the image.
  if (width <= 0 || height <= 0) return;
  const int64_t imageWidth = offScreen ? JkOffScreenGetWidth(id) : JkImageGetWidth(id);
  const int64_t imageHeight = offScreen ? JkOffScreenGetHeight(id) : JkImageGetHeight(id);
  if (rect[0] < 0 || rect[1] < 0 || rect[0] + static_cast<int64_t>(width) > imageWidth ||
      rect[1] + static_cast<int64_t>(height) > imageHeight) {
    vsNativeMethod_throwException("java/lang/IllegalArgumentException");
    return;
  }
  // span is how far the last row starts from the first, negative for a negative scan; first and
  // last are the lowest and highest indices touched. With offset 20, scan -10, width 5 and height
  // 3: span -20, first 0, last 24, words 25.
  const int64_t span = static_cast<int64_t>(height - 1) * scan;
  const int64_t first = offset + (span < 0 ? span : 0);
  const int64_t last = offset + (span > 0 ? span : 0) + width - 1;
  const int64_t words = static_cast<int64_t>(height - 1) * std::llabs(scan) + width;
  const int64_t length = vsNativeMethod_getIntArrayLength(rgb);
  // count must cover all the words from the first row to the last, whichever way scan points.
  if (first < 0 || last >= length || count < words) {
    vsNativeMethod_throwException("java/lang/ArrayIndexOutOfBoundsException");
    return;
  }
  // The port writes from rgb[offset], scan words per row; the loop below walks the same rows to
  // fix the alpha.
  auto* out = reinterpret_cast<uint32_t*>(vsNativeMethod_getIntArrayData(rgb)) + offset;
  if (offScreen) {
    JkOffScreenGetARGB(id, out, count, scan, rect);
  } else {
    JkImageGetARGB(id, out, count, scan, rect);
  }
  for (int32_t r = 0; r < height; ++r) {
    uint32_t* row = out + static_cast<int64_t>(r) * scan;
    for (int32_t c = 0; c < width; ++c) {
      if ((row[c] & 0xFF000000u) == kReadOpaqueAlpha) row[c] = (row[c] & 0x00FFFFFFu) | kJavaOpaqueAlpha;
    }
  }
}

extern "C" void Java_javax_microedition_lcdui_Image_nInvalid() { vsNativeMethod_setReturnInt(-1); }

extern "C" void Java_javax_microedition_lcdui_Image_finalize() {
  const LcduiImageFields* f = lcdui_imageFields();
  const VmRef self = static_cast<VmRef>(vsNativeMethod_popInt());
  // Nothing is freed when the Image fields could not be found.
  if (f == nullptr || self == 0) return;
  const LcduiSurface surface = lcdui_surfaceOf(self);
  if (noSurface(surface.handle)) return;
  if (surface.offScreen) {
    JkOffScreenDestroy(surface.handle);
  } else {
    JkImageDestroy(surface.handle);
  }
  // Stored only after a free, so a second finalize finds no surface and frees nothing.
  vsNativeMethod_setIntField(f->id, self, -1);
}
