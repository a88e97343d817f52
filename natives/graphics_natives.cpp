// Natives of javax.microedition.lcdui.Graphics (see graphics_natives.h).
#include "natives/graphics_natives.h"

#include <cstdint>
#include <cstdlib>

#include "ce/substrate/vm_word.h"
#include "natives/lcdui_fields.h"
#include "natives/lcdui_geometry.h"
#include "port/kjava_gfx/jk_gfx_font.h"
#include "port/kjava_gfx/jk_gfx_offscreen.h"
#include "port/kjava_gfx/jk_gfx_video.h"
#include "vm/core/natives/native_arrays.h"
#include "vm/core/natives/native_fields.h"
#include "vm/core/natives/native_method.h"
#include "vm/services/memory/trace_log.h"

// Implements Graphics drawing on a platform context whose state lives in the Java object's int
// fields: origin, clip, upper clip, surface size, color and the context handle. Every native pops
// its arguments last first and then the receiver, and wraps the receiver in a Receiver. Translated
// coordinates reach the surface by adding the origin in 64 bits, and lcdui_band brings the result
// back to int32. The Java-side clip is kept in translated coordinates; the context's clip is that
// clip moved onto the surface and cut by the upper clip. Region, copy and RGB draws save the
// context's clip, narrow it to the destination, draw, then restore it.
#define GRAPHICS_NATIVE(name) extern "C" void Java_javax_microedition_lcdui_Graphics_##name()

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

void throwIllegalArgument() { vsNativeMethod_throwException("java/lang/IllegalArgumentException"); }
void throwNullPointer() { vsNativeMethod_throwException("java/lang/NullPointerException"); }

// The receiver of an instance native (popped after its arguments) with its
// fields and context.
struct Receiver {
  // self is the Java Graphics object. f is null when the class's fields could not be looked up,
  // and each native checks it before reading any field.
  VmRef self;
  const LcduiGraphicsFields* f;

  int32_t get(int32_t id) const { return vsNativeMethod_getIntField(id, self); }
  void set(int32_t id, int32_t value) const { vsNativeMethod_setIntField(id, self, value); }
  JkGraphicsContext* context() const {
    // 0 and -1 both mean no context; -1 is the value that nInvalid returns and that finalize
    // leaves behind.
    const int32_t id = get(f->id);
    return id == 0 || id == -1 ? nullptr : vsWord_toPointer<JkGraphicsContext>(static_cast<VmWord>(id));
  }
  int32_t originX() const { return get(f->originX); }
  int32_t originY() const { return get(f->originY); }
  int32_t width() const { return get(f->width); }
  int32_t height() const { return get(f->height); }
  // The upper clip on the surface.
  LcduiRect upper() const {
    // The upper clip is stored in translated coordinates, so adding the current origin gives its
    // fixed place on the surface.
    return lcdui_bandRect(int64_t{get(f->upperX)} + originX(), int64_t{get(f->upperY)} + originY(),
                          get(f->upperW), get(f->upperH));
  }
  // A rectangle of translated coordinates on the surface.
  LcduiRect onSurface(int32_t x, int32_t y, int32_t w, int32_t h) const {
    return lcdui_bandRect(int64_t{x} + originX(), int64_t{y} + originY(), w, h);
  }
};

// Pops the receiver; null fields when the class is missing.
Receiver popReceiver(const LcduiGraphicsFields* f) {
  return Receiver{static_cast<VmRef>(vsNativeMethod_popInt()), f};
}

// Pops n ints into out in Java order.
template <int N>
void popInts(int32_t (&out)[N]) {
  // The last Java argument is on top of the stack, so filling from the end leaves out[0] holding
  // the first argument. For (x, y, w, h), the first pop is h, which goes into out[3].
  for (int32_t i = N - 1; i >= 0; --i) out[i] = vsNativeMethod_popInt();
}

// Stores the clip and gives the context the clip cut by the upper clip.
void applyClip(const Receiver& g, const LcduiRect& clip) {
  // The fields are written even when there is no context, so the stored clip changes either way.
  g.set(g.f->clipX, clip.x);
  g.set(g.f->clipY, clip.y);
  g.set(g.f->clipW, clip.w);
  g.set(g.f->clipH, clip.h);
  JkGraphicsContext* context = g.context();
  if (context == nullptr) return;
  // The clip is moved to surface coordinates and cut by the upper clip, within the surface's width
  // and height, before the context receives it.
  const LcduiRect cut =
      lcdui_cut(g.onSurface(clip.x, clip.y, clip.w, clip.h), g.upper(), g.width(), g.height());
  const int32_t out[4] = {cut.x, cut.y, cut.w, cut.h};
  JkGraphicsSetClip(context, out);
}

void storeColor(const Receiver& g, int32_t rgb) {
  // Only the low 24 bits are kept, so 0x80FF0000 is stored as 0xFF0000.
  const int32_t masked = rgb & 0xFFFFFF;
  g.set(g.f->rgb, masked);
  if (JkGraphicsContext* context = g.context()) JkGraphicsSetColor(context, static_cast<uint32_t>(masked));
}

// Shifts the translation to (x, y) with both clips kept on the surface.
void moveOrigin(const Receiver& g, int32_t x, int32_t y) {
  // Clip and upper clip are stored relative to the origin, so both shift opposite to the origin's
  // move and keep their place on the surface. For example, moving the origin from 10 to 15 gives
  // dx 5, so a clipX of 0 becomes -5, which is still surface x 10.
  const int32_t dx = lcdui_sub(x, g.originX());
  const int32_t dy = lcdui_sub(y, g.originY());
  g.set(g.f->originX, x);
  g.set(g.f->originY, y);
  g.set(g.f->clipX, lcdui_sub(g.get(g.f->clipX), dx));
  g.set(g.f->clipY, lcdui_sub(g.get(g.f->clipY), dy));
  g.set(g.f->upperX, lcdui_sub(g.get(g.f->upperX), dx));
  g.set(g.f->upperY, lcdui_sub(g.get(g.f->upperY), dy));
}

LcduiRect contextClip(JkGraphicsContext* context) {
  int32_t c[4];
  JkGraphicsGetClip(context, c);
  return LcduiRect{c[0], c[1], c[2], c[3]};
}

void setContextClip(JkGraphicsContext* context, const LcduiRect& r) {
  const int32_t c[4] = {r.x, r.y, r.w, r.h};
  JkGraphicsSetClip(context, c);
}

// The destination rectangle cut by the saved clip and then the upper clip,
// within a target of width x height.
LcduiRect destinationClip(const Receiver& g, const LcduiRect& destination, const LcduiRect& saved,
                          int32_t width, int32_t height) {
  return lcdui_cut(lcdui_cut(destination, saved, width, height), g.upper(), width, height);
}

// Pops (x, y, w, h), translates and hands the rectangle to the shape when
// its size passes.
template <class Shape>
void rectangleShape(int32_t minimum, Shape shape) {
  const LcduiGraphicsFields* f = lcdui_graphicsFields();
  int32_t a[4];
  popInts(a);
  const Receiver g = popReceiver(f);
  // minimum is 0 for outlines and 1 for fills, so drawRect accepts a zero width or height and
  // fillRect does not. Negative sizes draw nothing and throw nothing.
  if (f == nullptr || a[2] < minimum || a[3] < minimum) return;
  JkGraphicsContext* context = g.context();
  if (context == nullptr) return;
  const LcduiRect on = g.onSurface(a[0], a[1], a[2], a[3]);
  const int32_t r[4] = {on.x, on.y, on.w, on.h};
  shape(context, r);
}

template <class Shape>
void roundShape(int32_t minimum, Shape shape) {
  const LcduiGraphicsFields* f = lcdui_graphicsFields();
  int32_t a[6];
  popInts(a);
  const Receiver g = popReceiver(f);
  if (f == nullptr || a[2] < minimum || a[3] < minimum) return;
  JkGraphicsContext* context = g.context();
  if (context == nullptr) return;
  // Arc sizes are capped at the rectangle's size, and if either ends up zero or negative, both
  // become 0. For example, w 10, h 20 and arcs 30 and -1 give 10 and -1, then 0 and 0.
  int32_t arcWidth = a[4] < a[2] ? a[4] : a[2];
  int32_t arcHeight = a[5] < a[3] ? a[5] : a[3];
  if (arcWidth <= 0 || arcHeight <= 0) {
    arcWidth = 0;
    arcHeight = 0;
  }
  const LcduiRect on = g.onSurface(a[0], a[1], a[2], a[3]);
  const int32_t r[4] = {on.x, on.y, on.w, on.h};
  shape(context, r, arcWidth, arcHeight);
}

int32_t reduceAngle(int64_t angle) {
  // The 64-bit remainder keeps the sign of angle, so a negative result is moved up into 0..359;
  // -90 becomes 270.
  int64_t r = angle % 360;
  if (r < 0) r += 360;
  return static_cast<int32_t>(r);
}

template <class Shape>
void arcShape(int32_t minimum, Shape shape) {
  const LcduiGraphicsFields* f = lcdui_graphicsFields();
  int32_t a[6];
  popInts(a);
  const Receiver g = popReceiver(f);
  const int32_t start = a[4];
  const int32_t arc = a[5];
  // A zero arc draws nothing.
  if (f == nullptr || a[2] < minimum || a[3] < minimum || arc == 0) return;
  JkGraphicsContext* context = g.context();
  if (context == nullptr) return;
  // An arc of 360 degrees or more in either direction skips the branch below and passes 0 and 360.
  int32_t first = 0;
  int32_t second = 360;
  if (arc > -360 && arc < 360) {
    // The end is computed in 64 bits so start plus arc cannot overflow. Both ends are then
    // reduced, and a negative arc swaps them. For example, start 90 with arc -180 ends at -90,
    // which reduces to 90 and 270 and is swapped to 270 and 90. Start 350 with arc 20 gives 350
    // and 10, unswapped.
    const int64_t end = static_cast<int64_t>(start) + arc;
    first = reduceAngle(start);
    second = reduceAngle(end);
    if (start > end) {
      const int32_t t = first;
      first = second;
      second = t;
    }
  }
  const LcduiRect on = g.onSurface(a[0], a[1], a[2], a[3]);
  const int32_t r[4] = {on.x, on.y, on.w, on.h};
  shape(context, r, first, second);
}

// Draws the whole image surface at (x, y) with the transform.
void drawSurface(JkGraphicsContext* context, const LcduiSurface& surface, int32_t x, int32_t y,
                 int32_t transform) {
  // offScreen selects the off-screen drawing call; other surfaces go through the image call with
  // the same handle.
  if (surface.offScreen) {
    JkGraphicsDrawOffScreen(context, surface.handle, x, y, transform);
  } else {
    JkGraphicsDrawImage(context, surface.handle, x, y, transform);
  }
}

// Draws count characters at (x, y) by the text anchor in the context's
// font: the anchor point moved by the text's width and the font's metrics,
// then translated.
void drawText(const Receiver& g, const uint16_t* chars, int32_t count, int32_t x, int32_t y, int32_t anchor) {
  // An empty run, or missing Graphics fields, draws nothing without an exception.
  if (count == 0 || g.f == nullptr) return;
  JkGraphicsContext* context = g.context();
  if (context == nullptr) return;
  const JkFont* font = JkGraphicsGetFont(context);
  // The horizontal anchor offset needs the run's width in the context's current font, and it is
  // skipped when that width is 0.
  const int32_t width = JkFontGetCharsWidth(font, chars, count);
  // Vertical placement comes from the anchor together with the font's ascent, descent and leading.
  // Both sums stay 64-bit until they are banded at the call.
  const int64_t top =
      int64_t{y} + g.originY() +
      lcdui_textVerticalOffset(anchor, JkFontGetAscent(font), JkFontGetDescent(font), JkFontGetLeading(font));
  const int64_t left = int64_t{x} + g.originX() + (width != 0 ? lcdui_horizontalOffset(anchor, width) : 0);
  JkGraphicsDrawChars(context, chars, count, lcdui_band(left), lcdui_band(top));
}

}  // namespace

GRAPHICS_NATIVE(nInitClass) {
  if (lcdui_graphicsFields() == nullptr) {
    vsTraceLog_error("Could not get class Graphics.\n");
    return;
  }
  // Image field ids are looked up only after the Graphics ones resolve.
  lcdui_imageFields();
}

GRAPHICS_NATIVE(nCreateContext) {
  const int32_t surface = vsNativeMethod_popInt();
  vsNativeMethod_popInt();  // this
  // A surface of -1 returns the -1 handle without an exception. A surface of 0 means the screen,
  // whose surface comes from the video info.
  if (surface == -1) {
    vsNativeMethod_setReturnInt(-1);
    return;
  }
  int32_t target = surface;
  if (surface == 0) {
    int32_t info[kJkVideoPropertyWords];
    JkVideoGetScreenInfo(info);
    target = info[0];
    if (target == 0 || target == -1) {
      vsNativeMethod_throwExceptionWithMessage("java/lang/RuntimeException",
                                               "virtual screen cannot be used.");
      return;
    }
  }
  JkGraphicsContext* context = JkGraphicsCreateContext(target);
  // Either creation failure, null or kJkNoGraphicsContext, is reported as OutOfMemoryError.
  if (context == nullptr || context == kJkNoGraphicsContext) {
    vsNativeMethod_throwException("java/lang/OutOfMemoryError");
    return;
  }
  vsNativeMethod_setReturnInt(static_cast<int32_t>(vsWord_fromPointer(context)));
}

// -1 is the handle that Receiver::context treats as no context.
GRAPHICS_NATIVE(nInvalid) { vsNativeMethod_setReturnInt(-1); }

GRAPHICS_NATIVE(nSetFont) {
  const LcduiGraphicsFields* f = lcdui_graphicsFields();
  const int32_t font = vsNativeMethod_popInt();
  const Receiver g = popReceiver(f);
  // Font handles 0 and -1 are ignored, which leaves the context's font unchanged.
  if (f == nullptr || font == 0 || font == -1) return;
  if (JkGraphicsContext* context = g.context())
    JkGraphicsSetFont(context, vsWord_toPointer<JkFont>(static_cast<VmWord>(font)));
}

GRAPHICS_NATIVE(setColor__I) {
  const LcduiGraphicsFields* f = lcdui_graphicsFields();
  const int32_t rgb = vsNativeMethod_popInt();
  const Receiver g = popReceiver(f);
  if (f != nullptr) storeColor(g, rgb);
}

GRAPHICS_NATIVE(setColor__III) {
  const LcduiGraphicsFields* f = lcdui_graphicsFields();
  int32_t c[3];
  popInts(c);
  const Receiver g = popReceiver(f);
  // Each component is checked after the receiver is popped, and the exception is thrown even when
  // the fields are missing. For example, (255, 128, 0) stores 0xFF8000.
  for (int32_t v : c) {
    if (v < 0 || v > 255) {
      throwIllegalArgument();
      return;
    }
  }
  if (f != nullptr) storeColor(g, (c[0] << 16) + (c[1] << 8) + c[2]);
}

GRAPHICS_NATIVE(setGrayScale) {
  const LcduiGraphicsFields* f = lcdui_graphicsFields();
  const int32_t v = vsNativeMethod_popInt();
  const Receiver g = popReceiver(f);
  if (v < 0 || v > 255) {
    throwIllegalArgument();
    return;
  }
  // The level fills all three channels; 128 stores 0x808080.
  if (f != nullptr) storeColor(g, (v << 16) + (v << 8) + v);
}

GRAPHICS_NATIVE(getGrayScale) {
  const LcduiGraphicsFields* f = lcdui_graphicsFields();
  const Receiver g = popReceiver(f);
  if (f == nullptr) {
    vsNativeMethod_setReturnInt(0);
    return;
  }
  const int32_t rgb = g.get(f->rgb);
  // The weights 306, 601 and 117 sum to 1024, so the shift by 10 divides by that sum. White gives
  // 255, and 0xFF0000 gives 255 * 306 >> 10 = 76.
  vsNativeMethod_setReturnInt((((rgb >> 16) & 0xFF) * 306 + ((rgb >> 8) & 0xFF) * 601 + (rgb & 0xFF) * 117) >>
                              10);
}

GRAPHICS_NATIVE(setStrokeStyle) {
  const LcduiGraphicsFields* f = lcdui_graphicsFields();
  const int32_t style = vsNativeMethod_popInt();
  const Receiver g = popReceiver(f);
  // Only 0 and 1 are accepted. This check comes before the fields check, so a bad style throws
  // even when the fields are missing.
  if (style != 0 && style != 1) {
    throwIllegalArgument();
    return;
  }
  if (f == nullptr) return;
  if (JkGraphicsContext* context = g.context())
    JkGraphicsSetStrokeStyle(context, static_cast<uint32_t>(style));
}

GRAPHICS_NATIVE(getStrokeStyle) {
  const LcduiGraphicsFields* f = lcdui_graphicsFields();
  const Receiver g = popReceiver(f);
  JkGraphicsContext* context = f == nullptr ? nullptr : g.context();
  // Any result other than a context reporting 1, including having no context, returns 0.
  vsNativeMethod_setReturnInt(context != nullptr && JkGraphicsGetStrokeStyle(context) == 1 ? 1 : 0);
}

GRAPHICS_NATIVE(getDisplayColor) {
  // The receiver is not used; only the low 24 bits go in and come out.
  const uint32_t color = static_cast<uint32_t>(vsNativeMethod_popInt()) & 0xFFFFFFu;
  vsNativeMethod_popInt();  // this
  vsNativeMethod_setReturnInt(static_cast<int32_t>(JkGraphicsGetDisplayColor(color) & 0xFFFFFFu));
}

GRAPHICS_NATIVE(translate) {
  const LcduiGraphicsFields* f = lcdui_graphicsFields();
  int32_t d[2];
  popInts(d);
  const Receiver g = popReceiver(f);
  // translate adds to the origin, while setOrigin below replaces it. Both go through moveOrigin,
  // so the clips keep their surface position.
  if (f != nullptr) moveOrigin(g, lcdui_add(g.originX(), d[0]), lcdui_add(g.originY(), d[1]));
}

GRAPHICS_NATIVE(setOrigin) {
  const LcduiGraphicsFields* f = lcdui_graphicsFields();
  int32_t p[2];
  popInts(p);
  const Receiver g = popReceiver(f);
  if (f != nullptr) moveOrigin(g, p[0], p[1]);
}

GRAPHICS_NATIVE(setClip) {
  const LcduiGraphicsFields* f = lcdui_graphicsFields();
  int32_t a[4];
  popInts(a);
  const Receiver g = popReceiver(f);
  if (f == nullptr) return;
  // A negative width or height becomes an empty clip that keeps its x and y.
  const bool empty = a[2] < 0 || a[3] < 0;
  applyClip(g, LcduiRect{a[0], a[1], empty ? 0 : a[2], empty ? 0 : a[3]});
}

GRAPHICS_NATIVE(clipRect) {
  const LcduiGraphicsFields* f = lcdui_graphicsFields();
  int32_t a[4];
  popInts(a);
  const Receiver g = popReceiver(f);
  if (f == nullptr) return;
  // The new clip is lcdui_clipRect of the stored clip, in translated coordinates, and the given
  // rectangle.
  const LcduiRect clip{g.get(f->clipX), g.get(f->clipY), g.get(f->clipW), g.get(f->clipH)};
  applyClip(g, lcdui_clipRect(clip, LcduiRect{a[0], a[1], a[2], a[3]}));
}

GRAPHICS_NATIVE(setUpperClip) {
  const LcduiGraphicsFields* f = lcdui_graphicsFields();
  int32_t a[4];
  popInts(a);
  const Receiver g = popReceiver(f);
  if (f == nullptr) return;
  // The upper clip is stored in translated coordinates, like the ordinary clip.
  g.set(f->upperX, a[0]);
  g.set(f->upperY, a[1]);
  g.set(f->upperW, a[2]);
  g.set(f->upperH, a[3]);
  JkGraphicsContext* context = g.context();
  if (context == nullptr) return;
  const LcduiRect clip = contextClip(context);
  // The context's current clip is only narrowed, not rebuilt from the stored clip. A clip whose
  // width is under 1 or whose height is 0 is left as it is.
  if (clip.w > 0 && clip.h != 0) setContextClip(context, lcdui_cut(clip, g.upper(), g.width(), g.height()));
}

GRAPHICS_NATIVE(drawLine) {
  const LcduiGraphicsFields* f = lcdui_graphicsFields();
  int32_t a[4];
  popInts(a);
  const Receiver g = popReceiver(f);
  if (f == nullptr) return;
  if (JkGraphicsContext* context = g.context()) {
    // Endpoints are translated with lcdui_add, and no size checks apply to lines.
    JkGraphicsDrawLine(context, lcdui_add(a[0], g.originX()), lcdui_add(a[1], g.originY()),
                       lcdui_add(a[2], g.originX()), lcdui_add(a[3], g.originY()));
  }
}

GRAPHICS_NATIVE(drawRect) {
  rectangleShape(0, [](JkGraphicsContext* c, const int32_t* r) { JkGraphicsDrawRect(c, r); });
}

GRAPHICS_NATIVE(fillRect) {
  rectangleShape(1, [](JkGraphicsContext* c, const int32_t* r) { JkGraphicsFillRect(c, r); });
}

GRAPHICS_NATIVE(drawRoundRect) {
  roundShape(0, [](JkGraphicsContext* c, const int32_t* r, int32_t aw, int32_t ah) {
    JkGraphicsDrawRoundRect(c, r, aw, ah);
  });
}

GRAPHICS_NATIVE(fillRoundRect) {
  roundShape(1, [](JkGraphicsContext* c, const int32_t* r, int32_t aw, int32_t ah) {
    JkGraphicsFillRoundRect(c, r, aw, ah);
  });
}

GRAPHICS_NATIVE(drawArc) {
  arcShape(
      0, [](JkGraphicsContext* c, const int32_t* r, int32_t s, int32_t e) { JkGraphicsDrawArc(c, r, s, e); });
}

GRAPHICS_NATIVE(fillArc) {
  arcShape(
      1, [](JkGraphicsContext* c, const int32_t* r, int32_t s, int32_t e) { JkGraphicsFillArc(c, r, s, e); });
}

GRAPHICS_NATIVE(fillTriangle) {
  const LcduiGraphicsFields* f = lcdui_graphicsFields();
  int32_t a[6];
  popInts(a);
  const Receiver g = popReceiver(f);
  if (f == nullptr) return;
  // The vertices are a[0..1], a[2..3] and a[4..5]; if any two coincide, the triangle is skipped.
  const auto same = [&](int32_t i, int32_t j) {
    return a[2 * i] == a[2 * j] && a[2 * i + 1] == a[2 * j + 1];
  };
  if (same(0, 1) || same(1, 2) || same(0, 2)) return;
  JkGraphicsContext* context = g.context();
  if (context == nullptr) return;
  const int32_t xs[3] = {lcdui_add(a[0], g.originX()), lcdui_add(a[2], g.originX()),
                         lcdui_add(a[4], g.originX())};
  const int32_t ys[3] = {lcdui_add(a[1], g.originY()), lcdui_add(a[3], g.originY()),
                         lcdui_add(a[5], g.originY())};
  JkGraphicsFillTriangle(context, xs, ys);
}

GRAPHICS_NATIVE(drawString) {
  const LcduiGraphicsFields* f = lcdui_graphicsFields();
  int32_t a[3];
  popInts(a);
  const VmRef string = static_cast<VmRef>(vsNativeMethod_popInt());
  const Receiver g = popReceiver(f);
  // The null check comes before the anchor check. lcdui_isValidAnchor is called with false by
  // every text native here and with true by drawImage, drawRegion and copyArea.
  if (string == 0) {
    throwNullPointer();
    return;
  }
  if (!lcdui_isValidAnchor(a[2], false)) {
    throwIllegalArgument();
    return;
  }
  const LcduiText text = lcdui_textOf(string);
  drawText(g, text.units, text.stored, a[0], a[1], a[2]);
}

GRAPHICS_NATIVE(drawSubstring) {
  const LcduiGraphicsFields* f = lcdui_graphicsFields();
  int32_t a[5];
  popInts(a);
  const VmRef string = static_cast<VmRef>(vsNativeMethod_popInt());
  const Receiver g = popReceiver(f);
  // Arguments arrive as (string, offset, len, x, y, anchor), so a holds offset, len, x, y and
  // anchor.
  const int32_t offset = a[0], len = a[1], anchor = a[4];
  // A null string becomes an empty LcduiText, which fails the hasArray test, so it throws
  // NullPointerException just as a string without an array does.
  const LcduiText text = string == 0 ? LcduiText{} : lcdui_textOf(string);
  if (!text.hasArray) {
    throwNullPointer();
    return;
  }
  // The end is summed in 64 bits so offset plus len cannot wrap, and it must fit within both
  // text.total and text.stored. Bounds are checked before the anchor here, the reverse of
  // drawChars.
  const int64_t end = static_cast<int64_t>(offset) + len;
  if (offset < 0 || len < 0 || offset > text.total || end > text.total || end > text.stored) {
    vsNativeMethod_throwException("java/lang/StringIndexOutOfBoundsException");
    return;
  }
  if (!lcdui_isValidAnchor(anchor, false)) {
    throwIllegalArgument();
    return;
  }
  // An offset equal to total forces len 0, so there is nothing to draw.
  if (offset == text.total) return;
  drawText(g, text.units + offset, len, a[2], a[3], anchor);
}

GRAPHICS_NATIVE(drawChar) {
  const LcduiGraphicsFields* f = lcdui_graphicsFields();
  int32_t a[3];
  popInts(a);
  // The char arrives as an int and is cut to 16 bits.
  const auto c = static_cast<uint16_t>(vsNativeMethod_popInt());
  const Receiver g = popReceiver(f);
  if (!lcdui_isValidAnchor(a[2], false)) {
    throwIllegalArgument();
    return;
  }
  drawText(g, &c, 1, a[0], a[1], a[2]);
}

GRAPHICS_NATIVE(drawChars) {
  const LcduiGraphicsFields* f = lcdui_graphicsFields();
  int32_t a[5];
  popInts(a);
  const VmRef data = static_cast<VmRef>(vsNativeMethod_popInt());
  const Receiver g = popReceiver(f);
  const int32_t offset = a[0], len = a[1], anchor = a[4];
  if (data == 0) {
    throwNullPointer();
    return;
  }
  // In this native the anchor is checked before the bounds, which decides which exception a call
  // gets when both are wrong.
  if (!lcdui_isValidAnchor(anchor, false)) {
    throwIllegalArgument();
    return;
  }
  const CharArray* chars = vsRef_as<CharArray>(data);
  // The 64-bit sum stops a huge len from wrapping past the length test. For example, offset 2 with
  // len 0x7FFFFFFF on a 10-char array throws.
  if (offset < 0 || len < 0 || offset > chars->length || static_cast<int64_t>(offset) + len > chars->length) {
    vsNativeMethod_throwException("java/lang/ArrayIndexOutOfBoundsException");
    return;
  }
  if (offset == chars->length) return;
  drawText(g, chars->elements + offset, len, a[2], a[3], anchor);
}

GRAPHICS_NATIVE(drawImage) {
  const LcduiGraphicsFields* f = lcdui_graphicsFields();
  const LcduiImageFields* imageFields = lcdui_imageFields();
  const int32_t anchor = vsNativeMethod_popInt();
  const int32_t y = vsNativeMethod_popInt();
  const int32_t x = vsNativeMethod_popInt();
  const VmRef image = static_cast<VmRef>(vsNativeMethod_popInt());
  const Receiver g = popReceiver(f);
  if (image == 0) {
    throwNullPointer();
    return;
  }
  if (!lcdui_isValidAnchor(anchor, true)) {
    throwIllegalArgument();
    return;
  }
  // With fields missing, no context, or an image surface handle of 0 or -1, nothing is drawn and
  // nothing is thrown.
  if (f == nullptr || imageFields == nullptr) return;
  JkGraphicsContext* context = g.context();
  const LcduiSurface surface = lcdui_surfaceOf(image);
  if (context == nullptr || surface.handle == 0 || surface.handle == -1) return;
  // The anchor offsets use the image's width and height fields, and the origin is added before
  // banding.
  const int64_t placedX =
      int64_t{x} + lcdui_horizontalOffset(anchor, vsNativeMethod_getIntField(imageFields->width, image));
  const int64_t placedY =
      int64_t{y} + lcdui_imageVerticalOffset(anchor, vsNativeMethod_getIntField(imageFields->height, image));
  drawSurface(context, surface, lcdui_band(placedX + g.originX()), lcdui_band(placedY + g.originY()), 0);
}

GRAPHICS_NATIVE(drawRegion) {
  const LcduiGraphicsFields* f = lcdui_graphicsFields();
  const LcduiImageFields* imageFields = lcdui_imageFields();
  const int32_t anchor = vsNativeMethod_popInt();
  const int32_t yDestGiven = vsNativeMethod_popInt();
  const int32_t xDestGiven = vsNativeMethod_popInt();
  const int32_t transform = vsNativeMethod_popInt();
  const int32_t h = vsNativeMethod_popInt();
  const int32_t w = vsNativeMethod_popInt();
  const int32_t ySrc = vsNativeMethod_popInt();
  const int32_t xSrc = vsNativeMethod_popInt();
  const VmRef image = static_cast<VmRef>(vsNativeMethod_popInt());
  const Receiver g = popReceiver(f);
  // Missing fields return before the null check, so no exception is thrown in that case.
  if (f == nullptr || imageFields == nullptr) return;
  const LcduiSurface surface = lcdui_surfaceOf(image);
  if (image == 0 || surface.handle == 0 || surface.handle == -1) {
    throwNullPointer();
    return;
  }
  // Drawing an image's own surface onto itself is rejected. A zero idScreen makes the target size
  // fall back to the Graphics' width and height.
  const int32_t screen = g.get(f->idScreen);
  if (surface.handle == screen || !lcdui_isValidAnchor(anchor, true) || transform < 0 || transform > 7) {
    throwIllegalArgument();
    return;
  }
  const int32_t targetWidth = screen != 0 ? JkOffScreenGetWidth(screen) : g.width();
  const int32_t targetHeight = screen != 0 ? JkOffScreenGetHeight(screen) : g.height();
  // Empty sizes return quietly, but only after the transform and anchor have been checked.
  if (w <= 0 || h <= 0) return;
  const int32_t imageWidth = vsNativeMethod_getIntField(imageFields->width, image);
  const int32_t imageHeight = vsNativeMethod_getIntField(imageFields->height, image);
  // The source region must lie within the image; the sums are 64-bit.
  if (xSrc < 0 || ySrc < 0 || static_cast<int64_t>(xSrc) + w > imageWidth ||
      static_cast<int64_t>(ySrc) + h > imageHeight) {
    throwIllegalArgument();
    return;
  }
  JkGraphicsContext* context = g.context();
  if (context == nullptr) return;
  // Transforms 4 to 7 swap the region's width and height on the destination, so a 20 by 10 region
  // occupies 10 by 20.
  const bool turned = transform >= 4;
  const int32_t outWidth = turned ? h : w;
  const int32_t outHeight = turned ? w : h;
  const LcduiRect destination = lcdui_bandRect(
      int64_t{xDestGiven} + g.originX() + lcdui_horizontalOffset(anchor, outWidth),
      int64_t{yDestGiven} + g.originY() + lcdui_imageVerticalOffset(anchor, outHeight), outWidth, outHeight);
  // The clip is narrowed to the destination, cut by the saved clip and then the upper clip within
  // the target size, and restored after the draw.
  const LcduiRect saved = contextClip(context);
  setContextClip(context, destinationClip(g, destination, saved, targetWidth, targetHeight));
  // The whole image goes at the place that brings the region onto the
  // destination; W and H are the image's size.
  const int64_t W = imageWidth;
  const int64_t H = imageHeight;
  const int64_t xd = destination.x;
  const int64_t yd = destination.y;
  int64_t x = 0;
  int64_t y = 0;
  // Each case places the whole image so that the region falls on the destination. For case 0, xd
  // 100 and xSrc 20 draw the image at x 80. For case 2, W 50, xSrc 10, w 20 and xd 100 give x =
  // 100 + 20 + 10 - 50 = 80.
  switch (transform) {
    case 0:
      x = xd - xSrc;
      y = yd - ySrc;
      break;
    case 1:
      x = xd - xSrc;
      y = yd + h + ySrc - H;
      break;
    case 2:
      x = xd + w + xSrc - W;
      y = yd - ySrc;
      break;
    case 3:
      x = xd + w + xSrc - W;
      y = yd + h + ySrc - H;
      break;
    case 4:
      x = xd - ySrc;
      y = yd - xSrc;
      break;
    case 5:
      x = xd + h + ySrc - H;
      y = yd - xSrc;
      break;
    case 6:
      x = xd - ySrc;
      y = yd + w + xSrc - W;
      break;
    default:
      x = xd + h + ySrc - H;
      y = yd + w + xSrc - W;
      break;
  }
  drawSurface(context, surface, lcdui_band(x), lcdui_band(y), transform);
  setContextClip(context, saved);
}

GRAPHICS_NATIVE(copyArea) {
  const LcduiGraphicsFields* f = lcdui_graphicsFields();
  int32_t a[7];
  popInts(a);
  const Receiver g = popReceiver(f);
  if (f == nullptr) return;
  const int32_t screen = g.get(f->idScreen);
  // Copying needs an off-screen target, so a Graphics with idScreen 0 throws
  // IllegalStateException.
  if (screen == 0) {
    vsNativeMethod_throwException("java/lang/IllegalStateException");
    return;
  }
  const int32_t w = a[2], h = a[3], anchor = a[6];
  // An invalid anchor or an empty size returns without drawing or throwing.
  if (!lcdui_isValidAnchor(anchor, true) || w < 1 || h < 1) return;
  const int64_t xSrc = int64_t{a[0]} + g.originX(), ySrc = int64_t{a[1]} + g.originY();
  // The translated source must lie within the surface's width and height; the sums are 64-bit.
  if (xSrc < 0 || ySrc < 0 || xSrc + w > g.width() || ySrc + h > g.height()) {
    throwIllegalArgument();
    return;
  }
  JkGraphicsContext* context = g.context();
  if (context == nullptr) return;
  const LcduiRect destination =
      lcdui_bandRect(int64_t{a[4]} + g.originX() + lcdui_horizontalOffset(anchor, w),
                     int64_t{a[5]} + g.originY() + lcdui_imageVerticalOffset(anchor, h), w, h);
  const LcduiRect saved = contextClip(context);
  setContextClip(context, destinationClip(g, destination, saved, g.width(), g.height()));
  // The surface is drawn onto itself, shifted by destination minus source, and the clip limits the
  // result to the destination. For example, a destination at (30, 10) for a source at (10, 10)
  // draws at (20, 0).
  JkGraphicsDrawOffScreen(context, screen, lcdui_band(destination.x - xSrc), lcdui_band(destination.y - ySrc),
                          0);
  setContextClip(context, saved);
}

GRAPHICS_NATIVE(drawRGB) {
  const LcduiGraphicsFields* f = lcdui_graphicsFields();
  // Arguments arrive as (rgb, offset, scan, x, y, w, h, processAlpha) and are popped from the end;
  // processAlpha is normalized to 0 or 1.
  const uint32_t processAlpha = vsNativeMethod_popInt() != 0 ? 1 : 0;
  int32_t h = vsNativeMethod_popInt();
  int32_t w = vsNativeMethod_popInt();
  const int32_t yGiven = vsNativeMethod_popInt();
  const int32_t xGiven = vsNativeMethod_popInt();
  const int32_t scan = vsNativeMethod_popInt();
  const int32_t offset = vsNativeMethod_popInt();
  const VmRef rgb = static_cast<VmRef>(vsNativeMethod_popInt());
  const Receiver g = popReceiver(f);
  if (rgb == 0) {
    throwNullPointer();
    return;
  }
  if (w <= 0 || h <= 0 || f == nullptr) return;
  // The rows read: h rows of w words from offset, scan apart (upwards for
  // a negative scan), all inside the array.
  const int64_t length = vsNativeMethod_getIntArrayLength(rgb);
  // span is the distance from the first row to the last, so first and last bound every word that
  // is read. For example, offset 0, scan 10, w 10 and h 3 need indexes 0 to 29, and offset 20 with
  // scan -10 also covers 0 to 29.
  const int64_t span = static_cast<int64_t>(h - 1) * scan;
  const int64_t first = offset + (span < 0 ? span : 0);
  const int64_t last = static_cast<int64_t>(offset) + (span > 0 ? span : 0) + w - 1;
  if (offset < 0 || offset >= length || first < 0 || last >= length) {
    vsNativeMethod_throwException("java/lang/ArrayIndexOutOfBoundsException");
    return;
  }
  const int32_t x = lcdui_band(int64_t{xGiven} + g.originX());
  const int32_t y = lcdui_band(int64_t{yGiven} + g.originY());
  // Only the right and bottom edges cut w and h, and a start left of or above the surface is left
  // to the clip. An x past the width makes w under 1 and returns.
  if (static_cast<int64_t>(x) + w > g.width()) w = static_cast<int32_t>(static_cast<int64_t>(g.width()) - x);
  if (static_cast<int64_t>(y) + h > g.height())
    h = static_cast<int32_t>(static_cast<int64_t>(g.height()) - y);
  if (w < 1 || h < 1) return;
  JkGraphicsContext* context = g.context();
  if (context == nullptr) return;
  const LcduiRect saved = contextClip(context);
  setContextClip(context, destinationClip(g, LcduiRect{x, y, w, h}, saved, g.width(), g.height()));
  // Row by row, w words each: a scan wider than the rows never reads
  // beyond them.
  const auto* words = reinterpret_cast<const uint32_t*>(vsNativeMethod_getIntArrayData(rgb));
  for (int32_t r = 0; r < h; ++r) {
    const uint32_t* row = words + offset + static_cast<int64_t>(r) * scan;
    // Each row is passed with w as both its width and its stride, with y moved down by r.
    JkVideoDrawRegionARGBImage(context, row, w, w, x, lcdui_add(y, r), processAlpha);
  }
  setContextClip(context, saved);
}

GRAPHICS_NATIVE(clearRect) {
  const LcduiGraphicsFields* f = lcdui_graphicsFields();
  const Receiver g = popReceiver(f);
  if (f == nullptr) return;
  JkGraphicsContext* context = g.context();
  if (context == nullptr) return;
  // The context clip is reset to the whole surface, which is then filled white. The stored clip
  // fields are untouched, and the whole-surface clip stays on the context.
  const int32_t whole[4] = {0, 0, g.width(), g.height()};
  JkGraphicsSetClip(context, whole);
  JkGraphicsSetColor(context, kWhite);
  JkGraphicsFillRect(context, whole);
}

GRAPHICS_NATIVE(finalize) {
  const LcduiGraphicsFields* f = lcdui_graphicsFields();
  // The receiver is built directly rather than by popReceiver; a self of 0 or missing fields skips
  // the work.
  const Receiver g{static_cast<VmRef>(vsNativeMethod_popInt()), f};
  if (f == nullptr || g.self == 0) return;
  JkGraphicsContext* context = g.context();
  if (context == nullptr) return;
  JkGraphicsDestroyContext(context);
  // -1 marks no context, so a repeated finalize or a later draw finds none.
  g.set(f->id, -1);
}
