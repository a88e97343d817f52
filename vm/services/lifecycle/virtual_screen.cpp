// The video property record and the virtual screen's clear (see
// virtual_screen.h).
#include "vm/services/lifecycle/virtual_screen.h"

#include "ce/substrate/vm_sections.h"
#include "port/kjava_gfx/jk_gfx_offscreen.h"
#include "vm/core/interp/runtime_entries.h"

namespace {

// filled becomes 1 after the first fetch, whether or not it found an image, so every later call
// returns the cached property.
struct VideoState {
  int32_t filled;
  VsVideoProperty property;
};

VS_VMBSS(VideoState) gVideo = {};

}  // namespace

VsVideoProperty* vsDisplay_getVideoProperty() {
  if (gVideo.filled == 0) {
    // Preset to -1 so that a field the port call leaves untouched reads as no image in the clear
    // below.
    gVideo.property.screenImage = -1;
    JkVideoGetScreenInfo(&gVideo.property.screenImage);
    gVideo.filled = 1;
  }
  return &gVideo.property;
}

void vsDisplay_clearVirtualScreen() {
  const int32_t image = vsDisplay_getVideoProperty()->screenImage;
  if (image == -1) vsVm_fatal("Can't get video property.");
  JkGraphicsContext* context = JkGraphicsCreateContext(image);
  // Both null and kJkNoGraphicsContext count as failure.
  if (context == nullptr || context == kJkNoGraphicsContext) vsVm_fatal("Can't create graphics context.");
  const int32_t width = JkOffScreenGetWidth(image);
  const int32_t height = JkOffScreenGetHeight(image);
  if (width < 1 || height <= 0) {
    // Unlike the failures above, a context exists here, so it is destroyed before the fatal call.
    JkGraphicsDestroyContext(context);
    vsVm_fatal("Invalid virtual screen size.");
  }
  JkGraphicsSetColor(context, kVsScreenClearColor);
  JkVideoLock();
  // The rectangle covers the whole image from its origin: a 240 by 320 screen gives {0, 0, 240,
  // 320}.
  const int32_t all[] = {0, 0, width, height};
  JkGraphicsFillRect(context, all);
  JkVideoUnlock(1);
  JkGraphicsDestroyContext(context);
}
