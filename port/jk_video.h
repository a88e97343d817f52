// The video functions of the graphics port that the VM's display set-up
// uses: the screen information, graphics contexts on an image, and the
// drawing pass around them.
//
// JkVideoGetScreenInfo fills the 36-byte video property record (nine
// words; word 0 the virtual screen's image handle, -1 for none).
// JkGraphicsCreateContext returns a context drawing into the image, or
// kJkNoGraphicsContext; only JkGraphicsDestroyContext frees one. Colours
// are 0xAARRGGBB; a rectangle is {x, y, width, height}. JkVideoUnlock(1)
// marks the pass for the display. An image's size comes from
// JkOffScreenGetWidth/Height (port/kjava_gfx/jk_gfx_offscreen.h).
#pragma once

#include <cstdint>

inline constexpr int32_t kJkVideoPropertyWords = 9;

struct JkGraphicsContext;

inline JkGraphicsContext* const kJkNoGraphicsContext =
    reinterpret_cast<JkGraphicsContext*>(static_cast<intptr_t>(-1));

void JkVideoGetScreenInfo(int32_t* record);
JkGraphicsContext* JkGraphicsCreateContext(int32_t image);
void JkGraphicsDestroyContext(JkGraphicsContext* context);
uint32_t JkGraphicsSetColor(JkGraphicsContext* context, uint32_t argb);
int32_t JkVideoLock();
void JkVideoUnlock(int32_t setDirty);
int32_t JkGraphicsFillRect(JkGraphicsContext* context, const int32_t* rectangle);
