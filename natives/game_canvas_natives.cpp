// Natives of GameCanvas (see game_canvas_natives.h).
#include "natives/game_canvas_natives.h"

#include <cstdint>

#include "ce/substrate/vm_word.h"
#include "natives/lcdui_fields.h"
#include "natives/lcdui_geometry.h"
#include "port/kjava_gfx/jk_gfx_offscreen.h"
#include "port/kjava_gfx/jk_gfx_video.h"
#include "port/kjava_gfx/jk_layer.h"
#include "port/kjava_gfx/jk_surface.h"
#include "port/kjava_gfx/kjava_gfx.h"
#include "vm/core/natives/native_fields.h"
#include "vm/core/natives/native_method.h"

// Bridges GameCanvas natives to the platform graphics layer. Each native pops its Java arguments
// from the VM stack, last argument first and the receiver after them, and answers through the
// native return value or a thrown exception. Contexts reach Java as int handles, where 0 and -1
// both mean none. nCreateScreenContext makes a context on the screen, nFlush draws an off-screen
// buffer through it, and nDestroyContext or finalize frees it. finalize writes -1 back into the
// canvas field, so a later call finds no context.
#define GAME_CANVAS_NATIVE(name) extern "C" void Java_javax_microedition_lcdui_game_GameCanvas_##name()

namespace {

// Both 0 and -1 mean no context, so the -1 that nCreateScreenContext returns on failure can be
// passed here without harm.
JkGraphicsContext* contextOf(int32_t handle) {
  return handle == 0 || handle == -1 ? nullptr
                                     : vsWord_toPointer<JkGraphicsContext>(static_cast<VmWord>(handle));
}

// When there is no virtual screen surface, both sizes are reported as 0.
void returnFullScreenSize(bool width) {
  const JkSurface* screen = kjava_gfx_getVirtualScreenSurface();
  vsNativeMethod_setReturnInt(screen == nullptr ? 0 : width ? screen->width : screen->height);
}

}  // namespace

GAME_CANVAS_NATIVE(nInitClass) {
  // The GameCanvas field ids are looked up only after the Graphics and Image field ids resolve.
  if (lcdui_graphicsFields() == nullptr || lcdui_imageFields() == nullptr) return;
  lcdui_gameCanvasFields();
}

GAME_CANVAS_NATIVE(nGetFullScreenWidth) { returnFullScreenSize(true); }

GAME_CANVAS_NATIVE(nGetFullScreenHeight) { returnFullScreenSize(false); }

GAME_CANVAS_NATIVE(nCreateScreenContext) {
  int32_t info[kJkVideoPropertyWords];
  JkVideoGetScreenInfo(info);
  JkGraphicsContext* context = JkGraphicsCreateContext(info[0]);
  // Both failure results become -1, the same handle that contextOf rejects.
  vsNativeMethod_setReturnInt(context == nullptr || context == kJkNoGraphicsContext
                                  ? -1
                                  : static_cast<int32_t>(vsWord_fromPointer(context)));
}

GAME_CANVAS_NATIVE(nDestroyContext) {
  if (JkGraphicsContext* context = contextOf(vsNativeMethod_popInt())) JkGraphicsDestroyContext(context);
}

GAME_CANVAS_NATIVE(nSetSuppressGameKey) {
  const LcduiGameCanvasFields* f = lcdui_gameCanvasFields();
  // Any nonzero boolean is stored as 1.
  const int32_t suppress = vsNativeMethod_popInt() != 0 ? 1 : 0;
  const VmRef canvas = static_cast<VmRef>(vsNativeMethod_popInt());
  if (f == nullptr || canvas == 0) return;
  vsNativeMethod_setBooleanField(f->suppressGameKey, canvas, suppress);
}

GAME_CANVAS_NATIVE(nFlush) {
  // Arguments come off in reverse order: the two flags, the buffer surface and the context handle,
  // then h, w, y and x. These last four fill r from r[3] down, so r ends up holding x, y, w, h.
  const bool atPosition = vsNativeMethod_popInt() != 0;
  const bool hookOnly = vsNativeMethod_popInt() != 0;
  const int32_t surface = vsNativeMethod_popInt();
  JkGraphicsContext* context = contextOf(vsNativeMethod_popInt());
  int32_t r[4];
  for (int32_t i = 3; i >= 0; --i) r[i] = vsNativeMethod_popInt();
  if (context == nullptr) return;
  // The hook runs with the context's clip saved before and restored after, so any clip the hook
  // sets does not outlast the call.
  if (hookOnly) {
    int32_t saved[4];
    JkGraphicsGetClip(context, saved);
    JkGameCanvasFlushHook(context, surface, r);
    JkGraphicsSetClip(context, saved);
    return;
  }
  JkVideoLock();
  const int32_t screen = static_cast<int32_t>(context->surface);
  const LcduiRect wanted{r[0], r[1], r[2], r[3]};
  // A width or height under 1 gives an empty clip at (x, y), so nothing is drawn. Otherwise the
  // rectangle is intersected with the size of the screen's off-screen surface.
  const LcduiRect cut = r[2] < 1 || r[3] < 1
                            ? LcduiRect{r[0], r[1], 0, 0}
                            : lcdui_intersect(wanted, LcduiRect{0, 0, JkOffScreenGetWidth(screen),
                                                                JkOffScreenGetHeight(screen)});
  const int32_t clip[4] = {cut.x, cut.y, cut.w, cut.h};
  JkGraphicsSetClip(context, clip);
  // The clip set above stays on the context after the draw.
  JkGraphicsDrawOffScreen(context, surface, atPosition ? r[0] : 0, atPosition ? r[1] : 0, 0);
  JkVideoUnlock(1);
}

GAME_CANVAS_NATIVE(nQueryStub) { vsNativeMethod_setReturnInt(JkGameCanvasQueryStub()); }

GAME_CANVAS_NATIVE(nCallQueryStub) { JkGameCanvasQueryStub(); }

GAME_CANVAS_NATIVE(nGetImageId) {
  lcdui_imageFields();
  const VmRef image = static_cast<VmRef>(vsNativeMethod_popInt());
  if (image == 0) {
    vsNativeMethod_throwException("java/lang/NullPointerException");
    return;
  }
  vsNativeMethod_setReturnInt(lcdui_surfaceOf(image).handle);
}

GAME_CANVAS_NATIVE(finalize) {
  const LcduiGameCanvasFields* f = lcdui_gameCanvasFields();
  const VmRef canvas = static_cast<VmRef>(vsNativeMethod_popInt());
  if (f == nullptr || canvas == 0) return;
  // After the context is destroyed the field is set to -1, which contextOf treats as none, so a
  // second finalize does nothing.
  JkGraphicsContext* context = contextOf(vsNativeMethod_getIntField(f->graphics, canvas));
  if (context == nullptr) return;
  JkGraphicsDestroyContext(context);
  vsNativeMethod_setIntField(f->graphics, canvas, -1);
}
