// Field ids of the lcdui classes that several families of natives read:
// Image, Graphics, Sprite, TiledLayer and GameCanvas. Each set is looked up
// by name once per run, on first use (a class initialiser native asks for
// its own set early); the ids are VM variables, so a new run looks them up
// again. A class that cannot be loaded leaves its set unready: the natives
// that need it then do nothing.
#pragma once

#include <cstdint>

#include "vm/core/model/object_layout.h"

inline constexpr const char* kLcduiImageClass = "javax/microedition/lcdui/Image";
inline constexpr const char* kLcduiGraphicsClass = "javax/microedition/lcdui/Graphics";
inline constexpr const char* kLcduiSpriteClass = "javax/microedition/lcdui/game/Sprite";
inline constexpr const char* kLcduiTiledLayerClass = "javax/microedition/lcdui/game/TiledLayer";
inline constexpr const char* kLcduiGameCanvasClass = "javax/microedition/lcdui/game/GameCanvas";

struct LcduiImageFields {
  int32_t ready;
  int32_t id;
  int32_t isOffScreen;
  int32_t width;
  int32_t height;
};

struct LcduiGraphicsFields {
  int32_t ready;
  int32_t id;
  int32_t idScreen;
  int32_t width;
  int32_t height;
  int32_t originX;
  int32_t originY;
  int32_t clipX;
  int32_t clipY;
  int32_t clipW;
  int32_t clipH;
  int32_t upperX;
  int32_t upperY;
  int32_t upperW;
  int32_t upperH;
  int32_t rgb;
};

struct LcduiSpriteFields {
  int32_t ready;
  int32_t id;
  int32_t layerX, layerY, layerWidth, layerHeight, layerFlags;
  int32_t frameW, frameH, frameCols;
  int32_t sequence, sequenceCount, sequenceIndex;
  int32_t transform;
  int32_t dRefX, dRefY, refPixelX, refPixelY;
  int32_t collisionX, collisionY, collisionW, collisionH;
  int32_t tCollisionX, tCollisionY, tCollisionW, tCollisionH;
};

struct LcduiTiledLayerFields {
  int32_t ready;
  int32_t id;
  int32_t layerX, layerY, layerFlags;
  int32_t frameCount, animTileCount, gridColumns, gridRows;
};

struct LcduiGameCanvasFields {
  int32_t ready;
  int32_t graphics;
  int32_t suppressGameKey;
};

// The sets, looked up when not yet ready; null when the class is missing.
const LcduiImageFields* lcdui_imageFields();
const LcduiGraphicsFields* lcdui_graphicsFields();
const LcduiSpriteFields* lcdui_spriteFields();
const LcduiTiledLayerFields* lcdui_tiledLayerFields();
const LcduiGameCanvasFields* lcdui_gameCanvasFields();

// The image's surface handle and whether it is an off-screen.
struct LcduiSurface {
  int32_t handle;
  bool offScreen;
};
LcduiSurface lcdui_surfaceOf(VmRef image);

// The units of a String (not null): its count of them from its start,
// fewer when its character array stops short (0 without an array), and
// `total` its count.
struct LcduiText {
  const uint16_t* units;
  int32_t stored;
  int32_t total;
  bool hasArray;
};
LcduiText lcdui_textOf(VmRef string);
