// Natives of javax.microedition.lcdui.game.Sprite and TiledLayer: argument
// checks with their fixed messages, the transformed geometry of a sprite
// (collision rectangle, layer size, reference pixel) kept consistent with
// its transform, and the native layer records (port/kjava_gfx/jk_layer.h)
// that paint and collide.
//
// Java transforms and the records' transform codes are two numberings:
// kJavaToLayerTransform maps one onto the other. Every failure throws
// before any field or record changes.
#pragma once

#include <cstdint>

// Java transform (0..7) to the record's layer code.
inline constexpr int32_t kJavaToLayerTransform[8] = {0, 6, 4, 2, 7, 1, 3, 5};

#define VS_SPRITE_NATIVE(name) extern "C" void Java_javax_microedition_lcdui_game_Sprite_##name()
#define VS_TILED_NATIVE(name) extern "C" void Java_javax_microedition_lcdui_game_TiledLayer_##name()

VS_SPRITE_NATIVE(nInitClass);
// nCreate(Sprite, Image, frameWidth, frameHeight)I: -1 for a null image or
// no memory.
VS_SPRITE_NATIVE(nCreate);
// nSetImage(IImageII)V, nSetCollisionRectangle(IIIII)V, nSetFrameSource(IIIII)V
// (source (fw * (frame % cols), fh * (frame / cols)), columns below 1
// counting as 1).
VS_SPRITE_NATIVE(nSetImage);
VS_SPRITE_NATIVE(nSetCollisionRectangle);
VS_SPRITE_NATIVE(nSetFrameSource);
VS_SPRITE_NATIVE(finalize);
VS_SPRITE_NATIVE(setTransform);
VS_SPRITE_NATIVE(defineReferencePixel);
VS_SPRITE_NATIVE(setRefPixelPosition);
VS_SPRITE_NATIVE(getRefPixelX);
VS_SPRITE_NATIVE(getRefPixelY);
VS_SPRITE_NATIVE(setFrame);
VS_SPRITE_NATIVE(nextFrame);
VS_SPRITE_NATIVE(prevFrame);
VS_SPRITE_NATIVE(paint);
VS_SPRITE_NATIVE(defineCollisionRectangle);
VS_SPRITE_NATIVE(collidesWith__Ljavax_microedition_lcdui_game_Sprite_2Z);
VS_SPRITE_NATIVE(collidesWith__Ljavax_microedition_lcdui_game_TiledLayer_2Z);
VS_SPRITE_NATIVE(collidesWith__Ljavax_microedition_lcdui_Image_2IIZ);

VS_TILED_NATIVE(nInitClass);
// nCreate(TiledLayer, Image, tileWidth, tileHeight, columns, rows)I.
VS_TILED_NATIVE(nCreate);
VS_TILED_NATIVE(nSetImage);
// nFillCells(IIIIII)V: a block of cells, unchecked.
VS_TILED_NATIVE(nFillCells);
VS_TILED_NATIVE(finalize);
// createAnimatedTile(I)I: OutOfMemoryError when the record cannot take
// the tile; the count grows only on success.
VS_TILED_NATIVE(createAnimatedTile);
VS_TILED_NATIVE(setAnimatedTile);
VS_TILED_NATIVE(getAnimatedTile);
VS_TILED_NATIVE(setCell);
VS_TILED_NATIVE(getCell);
VS_TILED_NATIVE(fillCells);
VS_TILED_NATIVE(paint);

#undef VS_SPRITE_NATIVE
#undef VS_TILED_NATIVE
