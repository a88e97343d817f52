// Graphics contexts: the drawing state (target surface, clip, colour,
// stroke, font) that every drawing request takes to one rasterizer entry.
//
//   JkGraphicsContext (32 bytes, from the graphics allocator: below 4 GiB)
//     0 surface handle | 4 clip x, y, width, height (i16 each)
//     12 pixel colour u16 (+2 pad) | 16 ARGB colour | 20 stroke (0 solid)
//     24 JkFont address | 28 spare, always 0
//
// Clip values are stored as their low 16 bits; the rasterizer gets the
// clip fields' address. A context on the screen handle clips to the current
// screen rectangle as the last JkVideoGetScreenInfo recorded it and becomes
// the screen context. Shape entries return the rasterizer's answer: 0 drawn
// or clipped away, -1 on a surface that is not writable (an image).
#pragma once

#include <cstddef>
#include <cstdint>

#include "ce/substrate/vm_word.h"
#include "port/jk_video.h"
#include "port/kjava_gfx/kjava_gfx.h"

struct JkFont;

struct JkGraphicsContext {
  uint32_t surface;
  ClipRect clip;
  uint16_t pixel;
  uint16_t pad;
  uint32_t argb;
  uint32_t stroke;
  VmPtr<JkFont> font;
  uint32_t spare;
};
static_assert(sizeof(JkGraphicsContext) == 32);
static_assert(offsetof(JkGraphicsContext, surface) == 0);
static_assert(offsetof(JkGraphicsContext, clip) == 4);
static_assert(offsetof(JkGraphicsContext, pixel) == 12);
static_assert(offsetof(JkGraphicsContext, argb) == 16);
static_assert(offsetof(JkGraphicsContext, stroke) == 20);
static_assert(offsetof(JkGraphicsContext, font) == 24);
static_assert(offsetof(JkGraphicsContext, spare) == 28);

// The context most recently created on the screen handle; null before one.
JkGraphicsContext* jkGfxVideo_screenContext();

JkFont* JkGraphicsGetFont(const JkGraphicsContext* context);
void JkGraphicsSetFont(JkGraphicsContext* context, JkFont* font);
uint32_t JkGraphicsGetColor(const JkGraphicsContext* context);
uint32_t JkGraphicsGetStrokeStyle(const JkGraphicsContext* context);
void JkGraphicsSetStrokeStyle(JkGraphicsContext* context, uint32_t style);
void JkGraphicsGetClip(const JkGraphicsContext* context, int32_t out[4]);
void JkGraphicsSetClip(JkGraphicsContext* context, const int32_t clip[4]);
uint32_t JkGraphicsGetDisplayColor(uint32_t argb);

int32_t JkGraphicsDrawLine(JkGraphicsContext* context, int32_t x1, int32_t y1, int32_t x2,
                           int32_t y2);
int32_t JkGraphicsDrawRect(JkGraphicsContext* context, const int32_t rect[4]);
int32_t JkGraphicsDrawRoundRect(JkGraphicsContext* context, const int32_t rect[4],
                                int32_t arcWidth, int32_t arcHeight);
int32_t JkGraphicsFillRoundRect(JkGraphicsContext* context, const int32_t rect[4],
                                int32_t arcWidth, int32_t arcHeight);
int32_t JkGraphicsDrawArc(JkGraphicsContext* context, const int32_t rect[4], int32_t startAngle,
                          int32_t endAngle);
int32_t JkGraphicsFillArc(JkGraphicsContext* context, const int32_t rect[4], int32_t startAngle,
                          int32_t endAngle);
int32_t JkGraphicsFillTriangle(JkGraphicsContext* context, const int32_t xs[3],
                               const int32_t ys[3]);
int32_t JkGraphicsDrawImage(JkGraphicsContext* context, int32_t image, int32_t x, int32_t y,
                            int32_t transform);
int32_t JkGraphicsDrawOffScreen(JkGraphicsContext* context, int32_t surface, int32_t x, int32_t y,
                                int32_t transform);
// Draws count / |scanLength| rows of |scanLength| ARGB words at (x, y); row r
// is read from data + r * scanLength (upwards for a negative scan length).
// Scan length 0 draws nothing.
int32_t JkVideoDrawRegionARGBImage(JkGraphicsContext* context, const uint32_t* data,
                                   int32_t count, int32_t scanLength, int32_t x, int32_t y,
                                   uint32_t processAlpha);
void JkVideoNotifyStub(uint32_t value);
