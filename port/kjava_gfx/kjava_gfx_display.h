// The display back end: the virtual screen every MIDlet draws into, the
// screen information handed to the drawing code, the dirty flag, the drawing
// pass's lock and unlock, the normal / full-screen switch and the copy into
// the frame buffer.
//
//   VirtualScreenGeometry (7 words, filled by the VM window):
//     0 x pitch | 4 y pitch | 8 full-screen rect i16 x4 | 16 normal rect i16 x4
//     24 full-screen flag
//   JkScreenInfo (11 words):
//     0 screen handle (-1 without a screen) | 4 x, y i16 (always 0)
//     8 width, height i16 of the current rectangle | 12..40: 1, 32768, 2,
//     0, 0, 0, 1, mode (2 normal, 0 full screen)
//
// The virtual screen's pixels are full-screen width x height, zero-filled at
// creation; the record keeps that size in both modes. The screen handle is
// the record's address.
//
// Concurrency: the VM thread draws between JkVideoLock and JkVideoUnlock;
// the window's thread flushes. The lock takes the screen mutex (recursive)
// before its callback, the unlock releases it after its callback; a flush
// that finds the mutex held skips the tick, so no frame is copied while a
// pass draws. The dirty flag is atomic.
#pragma once

#include <cstddef>
#include <cstdint>

#include "port/kjava_gfx/kjava_gfx.h"

struct VirtualScreenGeometry {
  int32_t xPitch;
  int32_t yPitch;
  ClipRect fullScreen;
  ClipRect normal;
  uint32_t fullScreenFlag;
};
static_assert(sizeof(VirtualScreenGeometry) == 28);
static_assert(offsetof(VirtualScreenGeometry, xPitch) == 0);
static_assert(offsetof(VirtualScreenGeometry, yPitch) == 4);
static_assert(offsetof(VirtualScreenGeometry, fullScreen) == 8);
static_assert(offsetof(VirtualScreenGeometry, normal) == 16);
static_assert(offsetof(VirtualScreenGeometry, fullScreenFlag) == 24);

struct JkScreenInfo {
  int32_t screen;
  int16_t x;
  int16_t y;
  int16_t width;
  int16_t height;
  int32_t one;
  int32_t colours;
  int32_t two;
  int32_t zero[3];
  int32_t last;
  int32_t mode;
};
static_assert(sizeof(JkScreenInfo) == 44);
static_assert(offsetof(JkScreenInfo, x) == 4);
static_assert(offsetof(JkScreenInfo, width) == 8);
static_assert(offsetof(JkScreenInfo, one) == 12);
static_assert(offsetof(JkScreenInfo, mode) == 40);

inline constexpr int32_t kJkScreenModeNormal = 2;
inline constexpr int32_t kJkScreenModeFull = 0;
// The window message that tells the VM window to change its layout.
inline constexpr uint32_t kVmSetFullScreenMode = 1190;

// The frame buffer as the probe found it; frame 0 when the game display
// interface gives the address per copy.
struct FrameBufferDesc {
  uint32_t format;
  int32_t bitsPerPixel;
  int32_t xPitch;
  int32_t yPitch;
  int32_t width;
  int32_t height;
  uint32_t frame;
};
static_assert(sizeof(FrameBufferDesc) == 28);

// A callback of the VM window, called around each drawing pass.
using VirtualScreenCallback = int32_t (*)();

// 1 with a screen made, then the text layer set up with the current
// rectangle's size (jk_gfx_font.h); 0 when its pixels cannot be allocated
// (no screen).
int32_t kjava_gfx_createVirtualScreen(const VirtualScreenGeometry* geometry,
                                      VirtualScreenCallback lock, VirtualScreenCallback unlock);
// Frees the screen, then tears the text layer down.
void kjava_gfx_destroyVirtualScreen();
// Copies the current rectangle to the frame buffer when the screen is dirty
// and no drawing pass holds it, then clears the flag.
void kjava_gfx_flushVirtualScreen(uint8_t* frameBuffer);
uint8_t kjava_gfx_isVirtualScreenDirty();
int32_t kjava_gfx_lockVirtualScreen();
void kjava_gfx_unlockVirtualScreen(int32_t setDirty);
// Switches the current rectangle and posts the change to the VM window.
int32_t kjava_gfx_setFullScreen(int32_t on);
void kjava_gfx_refreshScreenInfo(JkScreenInfo* out);
// The size of the mode's rectangle (full screen when on), whichever mode
// the screen is in; 0 x 0 without a screen.
void kjava_gfx_modeSize(int32_t on, int32_t* width, int32_t* height);
// Records the frame buffer's description (the probe's result): the flush
// copies nothing past its width and height.
void kjava_gfx_recordFrameBuffer(const FrameBufferDesc* desc);

// The frame buffer's probe and access (x86-64 builds, over the CE layer).
// The probe prints "OS ver= MAJOR.MINOR", asks the display driver for its
// raw frame buffer and else takes the game display's properties (frame 0);
// it records what it found. Begin gives the address to copy to (0: skip the
// copy): the raw frame buffer, else GXBeginDraw's; end gives 1 for the raw
// frame buffer, else GXEndDraw's answer.
void kjava_gfx_getFrameBufferInfo(FrameBufferDesc* out);
uint8_t* kjava_gfx_beginFrameBufferDraw(const FrameBufferDesc* desc);
int32_t kjava_gfx_endFrameBufferDraw();

// The current rectangle as the last JkVideoGetScreenInfo recorded it.
void kjava_gfx_recordedScreenSize(int32_t* width, int32_t* height);
