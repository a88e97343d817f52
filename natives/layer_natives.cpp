// Natives of Sprite and TiledLayer (see layer_natives.h).
#include "natives/layer_natives.h"

#include <cstdint>

#include "ce/substrate/vm_word.h"
#include "natives/lcdui_fields.h"
#include "natives/lcdui_geometry.h"
#include "port/kjava_gfx/jk_layer.h"
#include "vm/core/natives/native_arrays.h"
#include "vm/core/natives/native_fields.h"
#include "vm/core/natives/native_method.h"

// These macros paste the Java class path and method name into the exported native's symbol.
#define SPRITE_NATIVE(name) extern "C" void Java_javax_microedition_lcdui_game_Sprite_##name()
#define TILED_NATIVE(name) extern "C" void Java_javax_microedition_lcdui_game_TiledLayer_##name()

namespace {

// The visibility bit of a layer's flags field.
constexpr int32_t kVisible = 1;

constexpr const char* kIndexOutOfBounds = "java/lang/IndexOutOfBoundsException";
constexpr const char* kIllegalArgument = "java/lang/IllegalArgumentException";
constexpr const char* kNullPointer = "java/lang/NullPointerException";

int32_t getInt(int32_t id, VmRef object) { return vsNativeMethod_getIntField(id, object); }
void setInt(int32_t id, VmRef object, int32_t value) { vsNativeMethod_setIntField(id, object, value); }

template <int N>
void popInts(int32_t (&out)[N]) {
  // Popping yields the last argument first, so filling the array from the end leaves it in
  // argument order.
  for (int32_t i = N - 1; i >= 0; --i) out[i] = vsNativeMethod_popInt();
}

// Object references travel on the stack as ints.
VmRef popRef() { return static_cast<VmRef>(vsNativeMethod_popInt()); }

// The graphics context and origin of a Graphics object.
struct Target {
  JkGraphicsContext* context;
  int32_t originX;
  int32_t originY;
};

Target targetOf(VmRef graphics) {
  const LcduiGraphicsFields* f = lcdui_graphicsFields();
  // When the Graphics fields are unknown, the result has no context, so callers skip painting.
  if (f == nullptr) return Target{nullptr, 0, 0};
  const int32_t id = getInt(f->id, graphics);
  // An id of 0 or -1 means the Graphics has no context; any other value is converted to a context
  // pointer.
  return Target{id == 0 || id == -1 ? nullptr : vsWord_toPointer<JkGraphicsContext>(static_cast<VmWord>(id)),
                getInt(f->originX, graphics), getInt(f->originY, graphics)};
}

// The image's surface as the layer records take it: {handle, off-screen,
// a, b}.
void imageParams(VmRef image, int32_t a, int32_t b, int32_t (&out)[4]) {
  const LcduiSurface surface = lcdui_surfaceOf(image);
  out[0] = surface.handle;
  out[1] = surface.offScreen ? 1 : 0;
  out[2] = a;
  out[3] = b;
}

// A sprite's geometry under a Java transform: transformed collision
// rectangle, layer size and reference pixel.
struct SpriteGeometry {
  int32_t cx, cy, cw, ch;
  int32_t width, height;
  int32_t refX, refY;
};

// Transforms 1 to 3 mirror the axes, and 4 to 7 also swap width and height. The default branch
// serves 7 and any other value, so callers check isTransform first. For example, with fw 16, cx 2
// and cw 4, right is 10; with rx 3, mirrorX is 12.
SpriteGeometry geometryFor(int32_t t, const LcduiSpriteFields* f, VmRef s) {
  const int32_t cx = getInt(f->collisionX, s), cy = getInt(f->collisionY, s);
  const int32_t cw = getInt(f->collisionW, s), ch = getInt(f->collisionH, s);
  const int32_t fw = getInt(f->frameW, s), fh = getInt(f->frameH, s);
  const int32_t rx = getInt(f->dRefX, s), ry = getInt(f->dRefY, s);
  const int32_t right = lcdui_sub(fw, lcdui_add(cx, cw));   // fw - (cx + cw)
  const int32_t bottom = lcdui_sub(fh, lcdui_add(cy, ch));  // fh - (cy + ch)
  const int32_t mirrorX = lcdui_sub(lcdui_sub(fw, rx), 1);  // fw - rx - 1
  const int32_t mirrorY = lcdui_sub(lcdui_sub(fh, ry), 1);  // fh - ry - 1
  switch (t) {
    case 0:
      return SpriteGeometry{cx, cy, cw, ch, fw, fh, rx, ry};
    case 1:
      return SpriteGeometry{cx, bottom, cw, ch, fw, fh, rx, mirrorY};
    case 2:
      return SpriteGeometry{right, cy, cw, ch, fw, fh, mirrorX, ry};
    case 3:
      return SpriteGeometry{right, bottom, cw, ch, fw, fh, mirrorX, mirrorY};
    case 4:
      return SpriteGeometry{cy, cx, ch, cw, fh, fw, ry, rx};
    case 5:
      return SpriteGeometry{bottom, cx, ch, cw, fh, fw, mirrorY, rx};
    case 6:
      return SpriteGeometry{cy, right, ch, cw, fh, fw, ry, mirrorX};
    default:
      return SpriteGeometry{bottom, right, ch, cw, fh, fw, mirrorY, mirrorX};
  }
}

// The unsigned cast turns negatives into large values, so one comparison accepts exactly 0 to 7.
bool isTransform(int32_t t) { return static_cast<uint32_t>(t) <= 7; }

// The reference pixel in drawn-frame coordinates under the transform,
// (0, 0) for a value outside 0..7.
void referenceFor(int32_t t, const LcduiSpriteFields* f, VmRef s, int32_t* x, int32_t* y) {
  if (!isTransform(t)) {
    *x = 0;
    *y = 0;
    return;
  }
  const SpriteGeometry g = geometryFor(t, f, s);
  *x = g.refX;
  *y = g.refY;
}

// Moves the sprite so that the reference pixel of the old transform stays
// where it is under the new one, stores the new geometry and hands the
// record the transform code.
void applyTransform(int32_t oldT, int32_t newT, const LcduiSpriteFields* f, VmRef s) {
  int32_t oldX = 0;
  int32_t oldY = 0;
  // The old reference is read before any field is written. geometryFor reads only the
  // untransformed collision, frame and reference fields, so both calls see the same inputs.
  referenceFor(oldT, f, s, &oldX, &oldY);
  const SpriteGeometry g = geometryFor(newT, f, s);
  // newT indexes kJavaToLayerTransform, so it must already be 0 to 7.
  const int32_t code[1] = {kJavaToLayerTransform[newT]};
  JkLayerSet(kJkLayerSprite, getInt(f->id, s), 5, code);
  setInt(f->tCollisionX, s, g.cx);
  setInt(f->tCollisionY, s, g.cy);
  setInt(f->tCollisionW, s, g.cw);
  setInt(f->tCollisionH, s, g.ch);
  setInt(f->refPixelX, s, g.refX);
  setInt(f->refPixelY, s, g.refY);
  // The layer shifts by the old reference minus the new one, which keeps the reference pixel fixed
  // on screen. Going from reference (3, 3) to (12, 3) moves layerX left by 9.
  setInt(f->layerX, s, lcdui_add(getInt(f->layerX, s), lcdui_sub(oldX, g.refX)));
  setInt(f->layerY, s, lcdui_add(getInt(f->layerY, s), lcdui_sub(oldY, g.refY)));
  setInt(f->layerWidth, s, g.width);
  setInt(f->layerHeight, s, g.height);
  setInt(f->transform, s, newT);
}

// The record's frame source for the frame: columns below 1 count as 1,
// the division unsigned.
void setFrameSource(int32_t handle, int32_t frame, int32_t columns, int32_t frameWidth, int32_t frameHeight) {
  // A column count below 1 is treated as 1, which avoids division by zero. Frame 5 with 3 columns
  // of 16x16 frames gives source (32, 16). A negative frame becomes a large unsigned value.
  const uint32_t cols = columns < 1 ? 1u : static_cast<uint32_t>(columns);
  const uint32_t n = static_cast<uint32_t>(frame);
  const int32_t source[2] = {static_cast<int32_t>(static_cast<uint32_t>(frameWidth) * (n % cols)),
                             static_cast<int32_t>(static_cast<uint32_t>(frameHeight) * (n / cols))};
  JkLayerSet(kJkLayerSprite, handle, 2, source);
}

// Shows the frame of the sequence position.
void showFrame(const LcduiSpriteFields* f, VmRef s) {
  const int32_t position = getInt(f->sequenceIndex, s);
  const VmRef sequence = vsNativeMethod_getObjectField(f->sequence, s);
  int32_t frame = position;
  if (sequence != 0) {
    // With a sequence, a position outside it shows nothing. Without a sequence, the position
    // itself is the frame number.
    if (position < 0 || position >= vsNativeMethod_getIntArrayLength(sequence)) return;
    frame = vsNativeMethod_getIntArrayData(sequence)[position];
  }
  setFrameSource(getInt(f->id, s), frame, getInt(f->frameCols, s), getInt(f->frameW, s),
                 getInt(f->frameH, s));
}

bool visible(int32_t flagsId, VmRef object) { return (getInt(flagsId, object) & kVisible) != 0; }

void returnCollision(const JkCollisionRequest& request) {
  vsNativeMethod_setReturnInt(JkLayerCollidesWith(&request) != 0 ? 1 : 0);
}

// A tile index in -animated .. static count.
bool isTile(int32_t tile, const LcduiTiledLayerFields* f, VmRef t) {
  // The negation is done in 64 bits. With 2 animated tiles and 10 frames, the accepted tiles are
  // -2 to 10 inclusive.
  return tile >= -static_cast<int64_t>(getInt(f->animTileCount, t)) && tile <= getInt(f->frameCount, t);
}

bool isStaticTile(int32_t tile, const LcduiTiledLayerFields* f, VmRef t) {
  // The unsigned comparison accepts 0 to frameCount and rejects every negative index.
  return static_cast<uint32_t>(tile) <= static_cast<uint32_t>(getInt(f->frameCount, t));
}

bool isAnimatedTile(int32_t index, const LcduiTiledLayerFields* f, VmRef t) {
  // Animated indices run from -1 down to -animTileCount; the 64-bit negation keeps INT32_MIN from
  // overflowing.
  const int64_t k = -static_cast<int64_t>(index);
  return k >= 1 && k <= getInt(f->animTileCount, t);
}

bool isCell(int32_t col, int32_t row, const LcduiTiledLayerFields* f, VmRef t) {
  return col >= 0 && col < getInt(f->gridColumns, t) && row >= 0 && row < getInt(f->gridRows, t);
}

// nSetImage of a layer of the kind: (handle, image, width, height) on the
// stack; a null image changes nothing.
void setLayerImage(int32_t kind) {
  lcdui_imageFields();
  int32_t size[2];
  // The stack holds the handle, then the image, then width and height on top; all four are popped
  // before the null test.
  popInts(size);
  const VmRef image = popRef();
  const int32_t handle = vsNativeMethod_popInt();
  if (image == 0) return;
  int32_t params[4];
  imageParams(image, size[0], size[1], params);
  JkLayerSet(kind, handle, 1, params);
}

// finalize of a layer of the kind whose handle is the int field *idField
// (null: the class's fields are unknown): destroys the layer once and
// leaves -1 in the field.
void destroyLayer(int32_t kind, const int32_t* idField) {
  const VmRef layer = static_cast<VmRef>(vsNativeMethod_popInt());
  if (idField == nullptr || layer == 0) return;
  const int32_t handle = getInt(*idField, layer);
  // A handle of 0 or -1 means there is no layer. Writing -1 afterwards makes a second finalize do
  // nothing.
  if (handle == 0 || handle == -1) return;
  JkLayerDestroy(kind, handle);
  setInt(*idField, layer, -1);
}

}  // namespace

SPRITE_NATIVE(nInitClass) {
  // The lookups stop at the first class whose fields are missing; TiledLayer's fields are looked
  // up only when the other three exist.
  if (lcdui_graphicsFields() == nullptr || lcdui_imageFields() == nullptr || lcdui_spriteFields() == nullptr)
    return;
  lcdui_tiledLayerFields();
}

SPRITE_NATIVE(nCreate) {
  lcdui_imageFields();
  int32_t size[2];
  popInts(size);
  const VmRef image = popRef();
  // The sprite itself is popped and ignored. A null image returns -1 instead of a handle.
  popRef();  // the sprite
  if (image == 0) {
    vsNativeMethod_setReturnInt(-1);
    return;
  }
  int32_t params[4];
  imageParams(image, size[0], size[1], params);
  vsNativeMethod_setReturnInt(JkLayerCreate(kJkLayerSprite, params));
}

SPRITE_NATIVE(nSetImage) { setLayerImage(kJkLayerSprite); }

SPRITE_NATIVE(nSetCollisionRectangle) {
  int32_t r[4];
  popInts(r);
  // The layer handle sits beneath the four rectangle ints.
  JkLayerSet(kJkLayerSprite, vsNativeMethod_popInt(), 3, r);
}

SPRITE_NATIVE(nSetFrameSource) {
  int32_t a[4];
  popInts(a);
  // The four ints are the frame, the column count, the frame width and the frame height, in that
  // order.
  setFrameSource(vsNativeMethod_popInt(), a[0], a[1], a[2], a[3]);
}

SPRITE_NATIVE(finalize) {
  const LcduiSpriteFields* f = lcdui_spriteFields();
  destroyLayer(kJkLayerSprite, f == nullptr ? nullptr : &f->id);
}

SPRITE_NATIVE(setTransform) {
  const LcduiSpriteFields* f = lcdui_spriteFields();
  const int32_t t = vsNativeMethod_popInt();
  const VmRef s = popRef();
  // An invalid transform throws even when the sprite fields are unknown; a valid one with unknown
  // fields changes nothing.
  if (!isTransform(t)) {
    vsNativeMethod_throwException(kIllegalArgument);
    return;
  }
  if (f != nullptr) applyTransform(getInt(f->transform, s), t, f, s);
}

SPRITE_NATIVE(defineReferencePixel) {
  const LcduiSpriteFields* f = lcdui_spriteFields();
  int32_t p[2];
  popInts(p);
  const VmRef s = popRef();
  if (f == nullptr) return;
  // The record receives the new reference pixel before the Java fields are stored.
  JkLayerSet(kJkLayerSprite, getInt(f->id, s), 4, p);
  setInt(f->dRefX, s, p[0]);
  setInt(f->dRefY, s, p[1]);
  int32_t x = 0;
  int32_t y = 0;
  // The transformed reference pixel is recomputed for the current transform. Unlike setTransform,
  // the layer position is not adjusted, so the reference pixel's screen position can move.
  referenceFor(getInt(f->transform, s), f, s, &x, &y);
  setInt(f->refPixelX, s, x);
  setInt(f->refPixelY, s, y);
}

SPRITE_NATIVE(setRefPixelPosition) {
  const LcduiSpriteFields* f = lcdui_spriteFields();
  int32_t p[2];
  popInts(p);
  const VmRef s = popRef();
  if (f == nullptr) return;
  // The layer position is the requested point minus the reference offset: a target x of 100 with
  // refPixelX 12 gives layerX 88.
  setInt(f->layerX, s, lcdui_sub(p[0], getInt(f->refPixelX, s)));
  setInt(f->layerY, s, lcdui_sub(p[1], getInt(f->refPixelY, s)));
}

SPRITE_NATIVE(getRefPixelX) {
  const LcduiSpriteFields* f = lcdui_spriteFields();
  const VmRef s = popRef();
  // Returns 0 when the sprite fields are unknown.
  vsNativeMethod_setReturnInt(f == nullptr ? 0 : lcdui_add(getInt(f->layerX, s), getInt(f->refPixelX, s)));
}

SPRITE_NATIVE(getRefPixelY) {
  const LcduiSpriteFields* f = lcdui_spriteFields();
  const VmRef s = popRef();
  vsNativeMethod_setReturnInt(f == nullptr ? 0 : lcdui_add(getInt(f->layerY, s), getInt(f->refPixelY, s)));
}

SPRITE_NATIVE(setFrame) {
  const LcduiSpriteFields* f = lcdui_spriteFields();
  const int32_t index = vsNativeMethod_popInt();
  const VmRef s = popRef();
  if (f == nullptr) return;
  // The unsigned comparison also rejects negative indices: -1 becomes 0xFFFFFFFF, which is at
  // least any count.
  if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(getInt(f->sequenceCount, s))) {
    vsNativeMethod_throwExceptionWithMessage(
        kIndexOutOfBounds, "frameindex is equal to or greater than the length of the current frame sequence");
    return;
  }
  setInt(f->sequenceIndex, s, index);
  showFrame(f, s);
}

SPRITE_NATIVE(nextFrame) {
  const LcduiSpriteFields* f = lcdui_spriteFields();
  const VmRef s = popRef();
  if (f == nullptr) return;
  const int32_t count = getInt(f->sequenceCount, s);
  // An empty sequence leaves the index and the frame as they are.
  if (count < 1) return;
  const int32_t next = lcdui_add(getInt(f->sequenceIndex, s), 1);
  // The index wraps to 0 past the end: with count 4 and index 3, the next index is 0. A result
  // below 0 also restarts at 0.
  setInt(f->sequenceIndex, s, next >= count || next < 0 ? 0 : next);
  showFrame(f, s);
}

SPRITE_NATIVE(prevFrame) {
  const LcduiSpriteFields* f = lcdui_spriteFields();
  const VmRef s = popRef();
  if (f == nullptr) return;
  const int32_t count = getInt(f->sequenceCount, s);
  if (count < 1) return;
  const int32_t previous = lcdui_sub(getInt(f->sequenceIndex, s), 1);
  // The index wraps from 0 back to count - 1, and an out-of-range result is clamped the same way.
  setInt(f->sequenceIndex, s, previous < 0 || previous >= count ? count - 1 : previous);
  showFrame(f, s);
}

SPRITE_NATIVE(paint) {
  const LcduiSpriteFields* f = lcdui_spriteFields();
  lcdui_graphicsFields();
  const VmRef g = popRef();
  const VmRef s = popRef();
  // A null Graphics throws even when the sprite is invisible or its fields are unknown.
  if (g == 0) {
    vsNativeMethod_throwExceptionWithMessage(kNullPointer, "g is null");
    return;
  }
  if (f == nullptr || !visible(f->layerFlags, s)) return;
  const Target target = targetOf(g);
  if (target.context == nullptr) return;
  // The screen position is the Graphics origin plus the layer position, summed in 64 bits and then
  // passed through lcdui_band.
  JkLayerPaint(target.context, kJkLayerSprite, getInt(f->id, s),
               lcdui_band(int64_t{target.originX} + getInt(f->layerX, s)),
               lcdui_band(int64_t{target.originY} + getInt(f->layerY, s)));
}

SPRITE_NATIVE(defineCollisionRectangle) {
  const LcduiSpriteFields* f = lcdui_spriteFields();
  int32_t r[4];
  popInts(r);
  const VmRef s = popRef();
  // A negative size throws before the sprite fields are checked.
  if (r[2] < 0 || r[3] < 0) {
    vsNativeMethod_throwExceptionWithMessage(kIllegalArgument, "specified width or height is less than 0");
    return;
  }
  if (f == nullptr) return;
  const int32_t t = getInt(f->transform, s);
  // A stored transform outside 0 to 7 throws before any field or record is written.
  if (!isTransform(t)) {
    vsNativeMethod_throwException(kIllegalArgument);
    return;
  }
  setInt(f->collisionX, s, r[0]);
  setInt(f->collisionY, s, r[1]);
  setInt(f->collisionW, s, r[2]);
  setInt(f->collisionH, s, r[3]);
  JkLayerSet(kJkLayerSprite, getInt(f->id, s), 3, r);
  // Re-applying the same transform refreshes the transformed collision rectangle and reference
  // pixel. The old and new reference pixels are equal, so the layer position stays put.
  applyTransform(t, t, f, s);
}

SPRITE_NATIVE(collidesWith__Ljavax_microedition_lcdui_game_Sprite_2Z) {
  const LcduiSpriteFields* f = lcdui_spriteFields();
  // The boolean argument is normalised to 0 or 1 for the request.
  const uint32_t pixelLevel = vsNativeMethod_popInt() != 0 ? 1 : 0;
  const VmRef other = popRef();
  const VmRef s = popRef();
  if (other == 0) {
    vsNativeMethod_throwExceptionWithMessage(kNullPointer, "s is null");
    return;
  }
  // If either sprite is invisible, there is no collision.
  if (f == nullptr || !visible(f->layerFlags, s) || !visible(f->layerFlags, other)) {
    vsNativeMethod_setReturnInt(0);
    return;
  }
  // The request carries the pixel-level flag, this sprite's handle and position, then the other
  // layer's kind, handle and position.
  returnCollision(JkCollisionRequest{pixelLevel, getInt(f->id, s), getInt(f->layerX, s), getInt(f->layerY, s),
                                     kJkCollideSprite, getInt(f->id, other), getInt(f->layerX, other),
                                     getInt(f->layerY, other)});
}

SPRITE_NATIVE(collidesWith__Ljavax_microedition_lcdui_game_TiledLayer_2Z) {
  const LcduiSpriteFields* f = lcdui_spriteFields();
  const LcduiTiledLayerFields* tf = lcdui_tiledLayerFields();
  const uint32_t pixelLevel = vsNativeMethod_popInt() != 0 ? 1 : 0;
  const VmRef t = popRef();
  const VmRef s = popRef();
  if (t == 0) {
    vsNativeMethod_throwExceptionWithMessage(kNullPointer, "t is null");
    return;
  }
  if (f == nullptr || tf == nullptr || !visible(f->layerFlags, s) || !visible(tf->layerFlags, t)) {
    vsNativeMethod_setReturnInt(0);
    return;
  }
  returnCollision(JkCollisionRequest{pixelLevel, getInt(f->id, s), getInt(f->layerX, s), getInt(f->layerY, s),
                                     kJkCollideTiled, getInt(tf->id, t), getInt(tf->layerX, t),
                                     getInt(tf->layerY, t)});
}

SPRITE_NATIVE(collidesWith__Ljavax_microedition_lcdui_Image_2IIZ) {
  const LcduiSpriteFields* f = lcdui_spriteFields();
  lcdui_imageFields();
  const uint32_t pixelLevel = vsNativeMethod_popInt() != 0 ? 1 : 0;
  int32_t p[2];
  popInts(p);
  const VmRef image = popRef();
  const VmRef s = popRef();
  if (image == 0) {
    vsNativeMethod_throwExceptionWithMessage(kNullPointer, "image is null");
    return;
  }
  if (f == nullptr || !visible(f->layerFlags, s)) {
    vsNativeMethod_setReturnInt(0);
    return;
  }
  const LcduiSurface surface = lcdui_surfaceOf(image);
  // The image kind depends on whether the surface is off-screen; the image's position is the two
  // int arguments.
  returnCollision(JkCollisionRequest{pixelLevel, getInt(f->id, s), getInt(f->layerX, s), getInt(f->layerY, s),
                                     surface.offScreen ? kJkCollideOffScreen : kJkCollideImage,
                                     surface.handle, p[0], p[1]});
}

TILED_NATIVE(nInitClass) {
  if (lcdui_graphicsFields() == nullptr || lcdui_imageFields() == nullptr) return;
  lcdui_tiledLayerFields();
}

TILED_NATIVE(nCreate) {
  lcdui_imageFields();
  int32_t a[4];
  popInts(a);
  const VmRef image = popRef();
  popRef();  // the layer
  if (image == 0) {
    vsNativeMethod_setReturnInt(-1);
    return;
  }
  int32_t head[4];
  imageParams(image, a[0], a[1], head);
  // The record receives the image head followed by the last two int arguments.
  const int32_t params[6] = {head[0], head[1], head[2], head[3], a[2], a[3]};
  vsNativeMethod_setReturnInt(JkLayerCreate(kJkLayerTiled, params));
}

TILED_NATIVE(nSetImage) { setLayerImage(kJkLayerTiled); }

TILED_NATIVE(nFillCells) {
  int32_t a[5];
  popInts(a);
  // Unlike fillCells, this passes the five ints to the record without any checks.
  JkLayerSet(kJkLayerTiled, vsNativeMethod_popInt(), 0, a);
}

TILED_NATIVE(finalize) {
  const LcduiTiledLayerFields* f = lcdui_tiledLayerFields();
  destroyLayer(kJkLayerTiled, f == nullptr ? nullptr : &f->id);
}

TILED_NATIVE(createAnimatedTile) {
  const LcduiTiledLayerFields* f = lcdui_tiledLayerFields();
  const int32_t staticTile = vsNativeMethod_popInt();
  const VmRef t = popRef();
  if (f == nullptr) return;
  if (!isStaticTile(staticTile, f, t)) {
    vsNativeMethod_throwExceptionWithMessage(kIndexOutOfBounds, "staticTileIndex is invalid");
    return;
  }
  // The new animated index is -(count + 1): with 2 animated tiles it is -3. The field then stores
  // the positive count, -index.
  const int32_t index = lcdui_sub(0, lcdui_add(getInt(f->animTileCount, t), 1));
  const int32_t values[2] = {index, staticTile};
  // A non-negative index, or the record returning 0, reports OutOfMemoryError and leaves the count
  // unchanged.
  if (index >= 0 || JkLayerSet(kJkLayerTiled, getInt(f->id, t), 6, values) == 0) {
    vsNativeMethod_throwException("java/lang/OutOfMemoryError");
    return;
  }
  setInt(f->animTileCount, t, -index);
  vsNativeMethod_setReturnInt(index);
}

TILED_NATIVE(setAnimatedTile) {
  const LcduiTiledLayerFields* f = lcdui_tiledLayerFields();
  int32_t a[2];
  popInts(a);
  const VmRef t = popRef();
  if (f == nullptr) return;
  // The static tile is checked before the animated index, which decides which message is thrown
  // when both are wrong.
  if (!isStaticTile(a[1], f, t)) {
    vsNativeMethod_throwExceptionWithMessage(kIndexOutOfBounds, "staticTileIndex is invalid");
    return;
  }
  if (!isAnimatedTile(a[0], f, t)) {
    vsNativeMethod_throwExceptionWithMessage(kIndexOutOfBounds, "animated tile index is invalid");
    return;
  }
  JkLayerSet(kJkLayerTiled, getInt(f->id, t), 6, a);
}

TILED_NATIVE(getAnimatedTile) {
  const LcduiTiledLayerFields* f = lcdui_tiledLayerFields();
  const int32_t index = vsNativeMethod_popInt();
  const VmRef t = popRef();
  if (f == nullptr) return;
  if (!isAnimatedTile(index, f, t)) {
    vsNativeMethod_throwExceptionWithMessage(kIndexOutOfBounds, "anmated tile index is invalid");
    return;
  }
  int32_t value = 0;
  const int32_t input[1] = {index};
  // Query 1 with the animated index returns the static tile it currently shows.
  JkLayerGet(kJkLayerTiled, getInt(f->id, t), 1, input, &value);
  vsNativeMethod_setReturnInt(value);
}

TILED_NATIVE(setCell) {
  const LcduiTiledLayerFields* f = lcdui_tiledLayerFields();
  int32_t a[3];
  popInts(a);
  const VmRef t = popRef();
  if (f == nullptr) return;
  // The tile index is checked before the cell, so a bad tile wins over a bad cell.
  if (!isTile(a[2], f, t)) {
    vsNativeMethod_throwExceptionWithMessage(kIndexOutOfBounds, "there is no tile with index tileIndex");
    return;
  }
  if (!isCell(a[0], a[1], f, t)) {
    vsNativeMethod_throwExceptionWithMessage(kIndexOutOfBounds,
                                             "row or col is outside bounds of the TiledLayer grid");
    return;
  }
  // A single cell is written as a 1x1 fill: col, row, 1, 1, tile, through the same record call as
  // fillCells.
  const int32_t values[5] = {a[0], a[1], 1, 1, a[2]};
  JkLayerSet(kJkLayerTiled, getInt(f->id, t), 0, values);
}

TILED_NATIVE(getCell) {
  const LcduiTiledLayerFields* f = lcdui_tiledLayerFields();
  int32_t a[2];
  popInts(a);
  const VmRef t = popRef();
  if (f == nullptr) return;
  if (!isCell(a[0], a[1], f, t)) {
    vsNativeMethod_throwExceptionWithMessage(kIndexOutOfBounds,
                                             "row or col is outside bounds of the TiledLayer grid");
    return;
  }
  int32_t value = 0;
  // The column and row go to the record as the query's input.
  JkLayerGet(kJkLayerTiled, getInt(f->id, t), 0, a, &value);
  vsNativeMethod_setReturnInt(value);
}

TILED_NATIVE(fillCells) {
  const LcduiTiledLayerFields* f = lcdui_tiledLayerFields();
  int32_t a[5];
  popInts(a);
  const VmRef t = popRef();
  if (f == nullptr) return;
  const int32_t col = a[0], row = a[1], numCols = a[2], numRows = a[3];
  if (!isTile(a[4], f, t)) {
    vsNativeMethod_throwExceptionWithMessage(kIndexOutOfBounds, "there is no tile with index tileIndex");
    return;
  }
  // A zero-sized region returns quietly after the tile check and before the sign check, so numCols
  // 0 with numRows -1 throws nothing.
  if (numCols == 0 || numRows == 0) return;
  if (numCols < 0 || numRows < 0) {
    vsNativeMethod_throwExceptionWithMessage(kIllegalArgument, "numCols or numRows is less than zero");
    return;
  }
  // The 64-bit subtraction keeps the grid size minus the extent from overflowing. On a 10-column
  // grid, col 7 with numCols 4 fails because 7 > 6.
  if (col < 0 || col > static_cast<int64_t>(getInt(f->gridColumns, t)) - numCols || row < 0 ||
      row > static_cast<int64_t>(getInt(f->gridRows, t)) - numRows) {
    vsNativeMethod_throwExceptionWithMessage(
        kIndexOutOfBounds,
        "rectangular region defined by the parameters extends beyond the bounds of the TiledLayer grid");
    return;
  }
  JkLayerSet(kJkLayerTiled, getInt(f->id, t), 0, a);
}

TILED_NATIVE(paint) {
  const LcduiTiledLayerFields* f = lcdui_tiledLayerFields();
  lcdui_graphicsFields();
  const VmRef g = popRef();
  const VmRef t = popRef();
  if (g == 0) {
    vsNativeMethod_throwExceptionWithMessage(kNullPointer, "g is null");
    return;
  }
  // A null Graphics throws first; an invisible layer or one with unknown fields then paints
  // nothing, as in Sprite's paint.
  if (f == nullptr || !visible(f->layerFlags, t)) return;
  const Target target = targetOf(g);
  if (target.context == nullptr) return;
  JkLayerPaint(target.context, kJkLayerTiled, getInt(f->id, t),
               lcdui_band(int64_t{target.originX} + getInt(f->layerX, t)),
               lcdui_band(int64_t{target.originY} + getInt(f->layerY, t)));
}
