// Natives of javax.microedition.lcdui.game.GameCanvas: the full-screen
// size, the screen context that flushing draws through, the flush of the
// off-screen buffer to the screen, and small accessors.
//
// The full-screen size is the virtual screen record's, in either mode,
// without switching the screen. A flush's rectangle is cut to the screen in
// 64 bits before it becomes the context's 16-bit clip.
#pragma once

#define VS_GAME_CANVAS_NATIVE(name) extern "C" void Java_javax_microedition_lcdui_game_GameCanvas_##name()

// nInitClass()V: looks up the field ids.
VS_GAME_CANVAS_NATIVE(nInitClass);
// nGetFullScreenWidth()I, nGetFullScreenHeight()I.
VS_GAME_CANVAS_NATIVE(nGetFullScreenWidth);
VS_GAME_CANVAS_NATIVE(nGetFullScreenHeight);
// nCreateScreenContext()I: a context on the screen, -1 when none.
VS_GAME_CANVAS_NATIVE(nCreateScreenContext);
// nDestroyContext(I)V.
VS_GAME_CANVAS_NATIVE(nDestroyContext);
// nSetSuppressGameKey(GameCanvas, Z)V.
VS_GAME_CANVAS_NATIVE(nSetSuppressGameKey);
// nFlush(IIIIIIZZ)V (x, y, w, h, context, buffer surface, hook only, at
// position): the buffer drawn through the context clipped to the rectangle,
// its top-left at (x, y) or (0, 0), between the screen's lock and unlock;
// the hook alone changes nothing.
VS_GAME_CANVAS_NATIVE(nFlush);
// nQueryStub()I: 0; nCallQueryStub()V.
VS_GAME_CANVAS_NATIVE(nQueryStub);
VS_GAME_CANVAS_NATIVE(nCallQueryStub);
// nGetImageId(Image)I: the image's surface; NullPointerException for null.
VS_GAME_CANVAS_NATIVE(nGetImageId);
// finalize()V: frees the screen context once.
VS_GAME_CANVAS_NATIVE(finalize);

#undef VS_GAME_CANVAS_NATIVE
