// Off-screens (see jk_gfx_offscreen.h).
#include "port/kjava_gfx/jk_gfx_offscreen.h"

#include "port/kjava_gfx/jk_gfx_surface.h"
#include "port/kjava_gfx/kjava_gfx_display.h"
#include "storage/trace.h"

// Sizes below 1 are refused here, because the surface code requires a width and height of at least
// 1.
int32_t JkOffScreenCreate(int32_t width, int32_t height) {
  if (width < 1 || height < 1)
    return kJkInvalidHandle;
  JkSurface* surface = nullptr;
  // NoRecord means the record itself failed; any other failure status, including a size past the
  // pixel budget, is reported as the buffer.
  switch (jkGfxSurface_create(width, height, &surface)) {
    case SurfaceStatus::Done:
      return jkSurface_toHandle(surface);
    case SurfaceStatus::NoRecord:
      TRACE_REPORT(kTraceLevelError, "JkOffScreenCreate structure Fail (OutOfMemory)");
      return kJkInvalidHandle;
    default:
      TRACE_REPORT(kTraceLevelError, "JkOffScreenCreate buffer Fail (OutOfMemory)");
      return kJkInvalidHandle;
  }
}

// A handle of 0 or -1 reaches destroy as null, which it ignores.
void JkOffScreenDestroy(int32_t handle) { jkGfxSurface_destroy(jkSurface_fromHandle(handle)); }

// The screen handle answers the current rectangle's size as the last
// JkVideoGetScreenInfo recorded it, not the virtual screen record's.
int32_t JkOffScreenGetWidth(int32_t handle) {
  // The invalid handle is excluded first so it cannot match the screen's handle; any other handle
  // answers its record's width.
  if (handle != kJkInvalidHandle && handle == jkSurface_toHandle(kjava_gfx_getVirtualScreenSurface())) {
    int32_t width = 0;
    int32_t height = 0;
    // Both sizes are written by the call; only the width is used here, and only the height below.
    kjava_gfx_recordedScreenSize(&width, &height);
    return width;
  }
  return jkGfxSurface_width(handle);
}

int32_t JkOffScreenGetHeight(int32_t handle) {
  if (handle != kJkInvalidHandle && handle == jkSurface_toHandle(kjava_gfx_getVirtualScreenSurface())) {
    int32_t width = 0;
    int32_t height = 0;
    kjava_gfx_recordedScreenSize(&width, &height);
    return height;
  }
  return jkGfxSurface_height(handle);
}

void JkOffScreenGetARGB(int32_t handle, uint32_t* out, int32_t count, int32_t scanLength,
                        const int32_t rect[4]) {
  // Only a failed temporary buffer is traced; a too-small count or an empty rectangle writes
  // nothing and still returns Done.
  if (jkGfxSurface_readARGB(jkSurface_fromHandle(handle), out, count, scanLength, rect, true) ==
      SurfaceStatus::NoBuffer)
    TRACE_REPORT(kTraceLevelError, "JkOffScreenGetARGB Fail (OutOfMemory)");
}
