// Field ids of the lcdui classes (see lcdui_fields.h).
#include "natives/lcdui_fields.h"

#include <algorithm>

#include "ce/substrate/vm_sections.h"
#include "vm/core/natives/native_fields.h"
#include "vm/core/natives/native_method.h"

namespace {

// Zeroed sets: a ready of 0 marks a set not yet looked up, and each accessor below fills its set
// on the first call that finds the class.
VS_VMBSS(LcduiImageFields) gImage{};
VS_VMBSS(LcduiGraphicsFields) gGraphics{};
VS_VMBSS(LcduiSpriteFields) gSprite{};
VS_VMBSS(LcduiTiledLayerFields) gTiled{};
VS_VMBSS(LcduiGameCanvasFields) gGameCanvas{};

// Id of an int field (descriptor "I") of the named class; the few boolean and array fields use the
// general lookup with their own descriptor.
int32_t intId(const char* name, const char* className) {
  return vsNativeMethod_getFieldIdByClassName(name, "I", className);
}

// A class counts as loadable when the lookup returns a nonzero handle; each accessor tests this
// before asking for any field id.
bool present(const char* className) { return vsNativeMethod_lookupClass(className) != 0; }

}  // namespace

// While the class is missing, this returns null and leaves ready at 0, so the next call looks
// again; once ready, calls return the stored ids with no lookup.
const LcduiImageFields* lcdui_imageFields() {
  if (gImage.ready == 0) {
    const char* c = kLcduiImageClass;
    if (!present(c)) return nullptr;
    gImage.id = intId("_nId", c);
    gImage.isOffScreen = vsNativeMethod_getFieldIdByClassName("isOffScreen", "Z", c);
    gImage.width = intId("_nWidth", c);
    gImage.height = intId("_nHeight", c);
    // Ready is set only after every id is stored, so a set never reports ready with ids still at
    // 0.
    gImage.ready = 1;
  }
  return &gImage;
}

// Same pattern as the image set, with fifteen int field ids.
const LcduiGraphicsFields* lcdui_graphicsFields() {
  if (gGraphics.ready == 0) {
    const char* c = kLcduiGraphicsClass;
    if (!present(c)) return nullptr;
    LcduiGraphicsFields& f = gGraphics;
    f.id = intId("_nId", c);
    f.idScreen = intId("_nIdScreen", c);
    f.width = intId("WIDTH", c);
    f.height = intId("HEIGHT", c);
    f.originX = intId("_nOriginOffsetX", c);
    f.originY = intId("_nOriginOffsetY", c);
    f.clipX = intId("_nClipX", c);
    f.clipY = intId("_nClipY", c);
    f.clipW = intId("_nClipW", c);
    f.clipH = intId("_nClipH", c);
    f.upperX = intId("_nUpperClipX", c);
    f.upperY = intId("_nUpperClipY", c);
    f.upperW = intId("_nUpperClipW", c);
    f.upperH = intId("_nUpperClipH", c);
    f.rgb = intId("_nRGB", c);
    f.ready = 1;
  }
  return &gGraphics;
}

// Every id is an int field except m_Sequence, which is looked up as an int array ("[I"); the
// collisionRect ids and their t_ forms are separate fields.
const LcduiSpriteFields* lcdui_spriteFields() {
  if (gSprite.ready == 0) {
    const char* c = kLcduiSpriteClass;
    if (!present(c)) return nullptr;
    LcduiSpriteFields& f = gSprite;
    f.id = intId("_nId", c);
    f.layerX = intId("m_LayerX", c);
    f.layerY = intId("m_LayerY", c);
    f.layerWidth = intId("m_LayerWidth", c);
    f.layerHeight = intId("m_LayerHeight", c);
    f.layerFlags = intId("m_LayerFlags", c);
    f.frameW = intId("m_FrameW", c);
    f.frameH = intId("m_FrameH", c);
    f.frameCols = intId("m_FrameCols", c);
    f.sequence = vsNativeMethod_getFieldIdByClassName("m_Sequence", "[I", c);
    f.sequenceCount = intId("m_SequenceCount", c);
    f.sequenceIndex = intId("m_SequenceIndex", c);
    f.transform = intId("m_Transform", c);
    f.dRefX = intId("dRefX", c);
    f.dRefY = intId("dRefY", c);
    f.refPixelX = intId("m_RefPixelX", c);
    f.refPixelY = intId("m_RefPixelY", c);
    f.collisionX = intId("collisionRectX", c);
    f.collisionY = intId("collisionRectY", c);
    f.collisionW = intId("collisionRectW", c);
    f.collisionH = intId("collisionRectH", c);
    f.tCollisionX = intId("t_collisionRectX", c);
    f.tCollisionY = intId("t_collisionRectY", c);
    f.tCollisionW = intId("t_collisionRectW", c);
    f.tCollisionH = intId("t_collisionRectH", c);
    f.ready = 1;
  }
  return &gSprite;
}

// Same pattern: eight int field ids besides ready.
const LcduiTiledLayerFields* lcdui_tiledLayerFields() {
  if (gTiled.ready == 0) {
    const char* c = kLcduiTiledLayerClass;
    if (!present(c)) return nullptr;
    LcduiTiledLayerFields& f = gTiled;
    f.id = intId("_nId", c);
    f.layerX = intId("m_LayerX", c);
    f.layerY = intId("m_LayerY", c);
    f.layerFlags = intId("m_LayerFlags", c);
    f.frameCount = intId("m_FrameCount", c);
    f.animTileCount = intId("m_AnimTileCount", c);
    f.gridColumns = intId("m_GridColumns", c);
    f.gridRows = intId("m_GridRows", c);
    f.ready = 1;
  }
  return &gTiled;
}

// m_Graphics is looked up as an int field and m_bSuppressGameKey as a boolean.
const LcduiGameCanvasFields* lcdui_gameCanvasFields() {
  if (gGameCanvas.ready == 0) {
    const char* c = kLcduiGameCanvasClass;
    if (!present(c)) return nullptr;
    gGameCanvas.graphics = intId("m_Graphics", c);
    gGameCanvas.suppressGameKey = vsNativeMethod_getFieldIdByClassName("m_bSuppressGameKey", "Z", c);
    gGameCanvas.ready = 1;
  }
  return &gGameCanvas;
}

// A missing Image class or a null image gives {-1, false} without reading any field; otherwise the
// handle is the image's _nId and offScreen its isOffScreen flag.
LcduiSurface lcdui_surfaceOf(VmRef image) {
  const LcduiImageFields* f = lcdui_imageFields();
  if (f == nullptr || image == 0) return LcduiSurface{-1, false};
  return LcduiSurface{vsNativeMethod_getIntField(f->id, image),
                      vsNativeMethod_getBooleanField(f->isOffScreen, image) != 0};
}

// The string is read at once, so it must not be null; with no array or a negative offset, units
// stays null and stored 0 while total still holds the count.
LcduiText lcdui_textOf(VmRef string) {
  const StringObject* s = vsRef_as<StringObject>(string);
  LcduiText text{nullptr, 0, s->count, s->value != 0};
  if (!text.hasArray || s->offset < 0) return text;
  const CharArray* array = vsRef_as<CharArray>(s->value);
  // Units from the offset to the array's end, in 64 bits. Example: array 10, offset 4, count 8
  // gives inArray 6 and stored 6; offset 12 gives -2, units at the array start and stored 0.
  const int64_t inArray = static_cast<int64_t>(array->length) - s->offset;
  text.units = array->elements + (inArray > 0 ? s->offset : 0);
  text.stored = static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(inArray, s->count)));
  return text;
}
