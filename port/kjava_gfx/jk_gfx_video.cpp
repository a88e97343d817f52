// Graphics contexts (see jk_gfx_video.h).
#include "port/kjava_gfx/jk_gfx_video.h"

#include <algorithm>
#include <climits>

#include "port/kjava_gfx/jk_gfx_font.h"
#include "port/kjava_gfx/jk_gfx_memory.h"
#include "port/kjava_gfx/kjava_gfx_display.h"
#include "port/kjava_gfx/kjava_gfx_target.h"
#include "storage/trace.h"

namespace {

// Set by JkGraphicsCreateContext whenever the target is the virtual screen's handle, so a newer
// screen context replaces an older one. JkGraphicsDestroyContext clears it only when it destroys
// that same context.
JkGraphicsContext* gScreenContext = nullptr;

// The surface is looked up from the stored handle on every drawing request rather than cached in
// the context.
JkSurface* lSurface(const JkGraphicsContext* c) {
  return jkSurface_fromHandle(static_cast<int32_t>(c->surface));
}

// Each value keeps only its low 16 bits, e.g. a width of 70000 is stored as 4464 (70000 - 65536).
void lStoreClip(ClipRect* clip, int32_t x, int32_t y, int32_t w, int32_t h) {
  clip->x = static_cast<int16_t>(x);
  clip->y = static_cast<int16_t>(y);
  clip->width = static_cast<int16_t>(w);
  clip->height = static_cast<int16_t>(h);
}

// The difference is taken in 64 bits so end - start cannot overflow, and 360 is added at most
// once. For example, start 300 and end 30 give -270 + 360 = 90; start 0 and end -400 give -40.
int32_t lArcAngle(int32_t start, int32_t end) {
  const int64_t arc = int64_t{end} - start;
  return static_cast<int32_t>(arc < 0 ? arc + 360 : arc);
}

}  // namespace

// On allocation failure this returns kJkNoGraphicsContext rather than null. The clip starts as the
// whole target: the recorded screen size for the screen handle, otherwise the surface's width and
// height, or 0 x 0 when the handle resolves to no surface.
JkGraphicsContext* JkGraphicsCreateContext(int32_t surface) {
  auto* context = static_cast<JkGraphicsContext*>(jkGfx_alloc(sizeof(JkGraphicsContext)));
  if (context == nullptr) {
    TRACE_REPORT(kTraceLevelError, "JkGraphicsCreateContext Fail (OutOfMemory)");
    return kJkNoGraphicsContext;
  }
  context->surface = static_cast<uint32_t>(surface);
  const JkSurface* screen = kjava_gfx_getVirtualScreenSurface();
  // Handles are compared, not pointers, so any context created on the screen handle becomes the
  // one jkGfxVideo_screenContext returns.
  if (surface == jkSurface_toHandle(screen)) {
    gScreenContext = context;
    int32_t width = 0;
    int32_t height = 0;
    kjava_gfx_recordedScreenSize(&width, &height);
    lStoreClip(&context->clip, 0, 0, width, height);
  } else {
    const JkSurface* s = jkSurface_fromHandle(surface);
    lStoreClip(&context->clip, 0, 0, s != nullptr ? s->width : 0, s != nullptr ? s->height : 0);
  }
  context->font = JkFontGetDefault(0);
  // The allocator zero-fills: pixel 0, ARGB 0, solid stroke, spare 0.
  return context;
}

// Clearing gScreenContext before the free keeps jkGfxVideo_screenContext from handing out a
// released context.
void JkGraphicsDestroyContext(JkGraphicsContext* context) {
  if (context == nullptr || context == kJkNoGraphicsContext)
    return;
  if (gScreenContext == context)
    gScreenContext = nullptr;
  jkGfx_free(context);
}

JkGraphicsContext* jkGfxVideo_screenContext() { return gScreenContext; }

JkFont* JkGraphicsGetFont(const JkGraphicsContext* context) { return context->font.get(); }

void JkGraphicsSetFont(JkGraphicsContext* context, JkFont* font) { context->font = font; }

uint32_t JkGraphicsGetColor(const JkGraphicsContext* context) { return context->argb; }

// Drawing uses only the converted pixel; argb is kept so JkGraphicsGetColor returns the colour
// exactly as set. The return value is the pixel.
uint32_t JkGraphicsSetColor(JkGraphicsContext* context, uint32_t argb) {
  context->argb = argb;
  context->pixel = kjava_gfx_toPixel(argb, 0);
  return context->pixel;
}

uint32_t JkGraphicsGetStrokeStyle(const JkGraphicsContext* context) { return context->stroke; }

// Any non-zero style makes the line, rect, round-rect and arc entries pick their dotted rasterizer
// variants; fills ignore it.
void JkGraphicsSetStrokeStyle(JkGraphicsContext* context, uint32_t style) {
  context->stroke = style;
}

// The stored 16-bit values come back sign-extended, so a clip set out of 16-bit range reads back
// truncated.
void JkGraphicsGetClip(const JkGraphicsContext* context, int32_t out[4]) {
  out[0] = context->clip.x;
  out[1] = context->clip.y;
  out[2] = context->clip.width;
  out[3] = context->clip.height;
}

void JkGraphicsSetClip(JkGraphicsContext* context, const int32_t clip[4]) {
  lStoreClip(&context->clip, clip[0], clip[1], clip[2], clip[3]);
}

// A round trip through the pixel format gives the colour the display can actually show for argb.
uint32_t JkGraphicsGetDisplayColor(uint32_t argb) {
  return kjava_gfx_toARGB(kjava_gfx_toPixel(argb, 0));
}

int32_t JkGraphicsDrawLine(JkGraphicsContext* c, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return c->stroke != 0 ? kjava_gfx_drawLineDotted(lSurface(c), &c->clip, c->pixel, x1, y1, x2, y2)
                        : kjava_gfx_drawLine(lSurface(c), &c->clip, c->pixel, x1, y1, x2, y2);
}

int32_t JkGraphicsDrawRect(JkGraphicsContext* c, const int32_t r[4]) {
  return c->stroke != 0
             ? kjava_gfx_drawRectDotted(lSurface(c), &c->clip, c->pixel, r[0], r[1], r[2], r[3])
             : kjava_gfx_drawRect(lSurface(c), &c->clip, c->pixel, r[0], r[1], r[2], r[3]);
}

int32_t JkGraphicsFillRect(JkGraphicsContext* c, const int32_t* r) {
  return kjava_gfx_fillRect(lSurface(c), &c->clip, c->pixel, r[0], r[1], r[2], r[3]);
}

int32_t JkGraphicsDrawRoundRect(JkGraphicsContext* c, const int32_t r[4], int32_t arcWidth,
                                int32_t arcHeight) {
  return c->stroke != 0 ? kjava_gfx_drawRoundRectDotted(lSurface(c), &c->clip, c->pixel, r[0], r[1],
                                                        r[2], r[3], arcWidth, arcHeight)
                        : kjava_gfx_drawRoundRect(lSurface(c), &c->clip, c->pixel, r[0], r[1], r[2],
                                                  r[3], arcWidth, arcHeight);
}

int32_t JkGraphicsFillRoundRect(JkGraphicsContext* c, const int32_t r[4], int32_t arcWidth,
                                int32_t arcHeight) {
  return kjava_gfx_fillRoundRect(lSurface(c), &c->clip, c->pixel, r[0], r[1], r[2], r[3], arcWidth,
                                 arcHeight);
}

// The rasterizer takes a start angle and an arc length, so the end angle is turned into a length
// first.
int32_t JkGraphicsDrawArc(JkGraphicsContext* c, const int32_t r[4], int32_t startAngle,
                          int32_t endAngle) {
  const int32_t arc = lArcAngle(startAngle, endAngle);
  return c->stroke != 0 ? kjava_gfx_drawArcDotted(lSurface(c), &c->clip, c->pixel, r[0], r[1], r[2],
                                                  r[3], startAngle, arc)
                        : kjava_gfx_drawArc(lSurface(c), &c->clip, c->pixel, r[0], r[1], r[2], r[3],
                                            startAngle, arc);
}

int32_t JkGraphicsFillArc(JkGraphicsContext* c, const int32_t r[4], int32_t startAngle,
                          int32_t endAngle) {
  return kjava_gfx_fillArc(lSurface(c), &c->clip, c->pixel, r[0], r[1], r[2], r[3], startAngle,
                           lArcAngle(startAngle, endAngle));
}

int32_t JkGraphicsFillTriangle(JkGraphicsContext* c, const int32_t xs[3], const int32_t ys[3]) {
  return kjava_gfx_fillTriangle(lSurface(c), &c->clip, c->pixel, xs, ys);
}

// An untransformed draw blits the whole source. Any other transform goes through the region blit
// over the full source rectangle, which is 0 x 0 when the handle resolves to no surface.
int32_t JkGraphicsDrawImage(JkGraphicsContext* c, int32_t image, int32_t x, int32_t y,
                            int32_t transform) {
  const JkSurface* source = jkSurface_fromHandle(image);
  if (transform == TRANS_NONE)
    return kjava_gfx_blit(lSurface(c), &c->clip, x, y, source);
  return kjava_gfx_blitRegion(lSurface(c), &c->clip, x, y, source, 0, 0,
                              source != nullptr ? source->width : 0,
                              source != nullptr ? source->height : 0, transform);
}

// Off-screen surfaces and images share one handle space, so this is the same blit.
int32_t JkGraphicsDrawOffScreen(JkGraphicsContext* c, int32_t surface, int32_t x, int32_t y,
                                int32_t transform) {
  return JkGraphicsDrawImage(c, surface, x, y, transform);
}

// Row by row, each row read from data + r * scanLength: only the words of
// the rows the count covers are read, in either direction.
int32_t JkVideoDrawRegionARGBImage(JkGraphicsContext* c, const uint32_t* data, int32_t count,
                                   int32_t scanLength, int32_t x, int32_t y,
                                   uint32_t processAlpha) {
  // A zero scan length, a non-positive count or null data draws nothing and reports 0.
  if (scanLength == 0 || count <= 0 || data == nullptr)
    return 0;
  // The magnitude is taken in 64 bits so that negating INT32_MIN cannot overflow; the width >
  // INT32_MAX test then refuses exactly that one scan length.
  const int64_t width = scanLength < 0 ? -int64_t{scanLength} : int64_t{scanLength};
  // Only whole rows are drawn: count 10 with scan length 4 gives 2 rows, and the 2 leftover words
  // are ignored.
  const int64_t rows = count / width;
  if (width > INT32_MAX || rows == 0)
    return 0;
  JkSurface* surface = lSurface(c);
  if (scanLength > 0)
    return kjava_gfx_writeARGB(surface, &c->clip, x, y, data, scanLength,
                               static_cast<int32_t>(rows), processAlpha);
  // For an upward scan, the target is opened only to learn its clip bounds, and any result other
  // than kGfxReady is returned as is.
  GfxTarget t;
  if (const int32_t opened = gfx_openTarget(surface, &c->clip, &t); opened != kGfxReady)
    return opened;
  // Only the rows inside the clip are visited.
  const int64_t first = std::max<int64_t>(0, int64_t{t.top} - y);
  // Row y + r is kept from t.top up to below t.bottom. For example, y 5, top 8, bottom 20 and 30
  // rows give r from 3 up to 14.
  const int64_t end = std::min<int64_t>(rows, int64_t{t.bottom} - y);
  // Each row is written on its own from data - r * width, always with a positive stride; the
  // per-row results are not checked, and the call reports 0.
  for (int64_t r = first; r < end; ++r)
    kjava_gfx_writeARGB(surface, &c->clip, x, static_cast<int32_t>(y + r), data - r * width,
                        static_cast<int32_t>(width), 1, processAlpha);
  return 0;
}

void JkVideoNotifyStub(uint32_t) {}
