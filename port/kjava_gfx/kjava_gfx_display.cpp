// The display back end (see kjava_gfx_display.h).
#include "port/kjava_gfx/kjava_gfx_display.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "port/jk_video.h"
#include "port/kjava_gfx/jk_gfx_font.h"
#include "port/kjava_gfx/jk_gfx_memory.h"
#include "port/vm_window.h"

namespace {

// Shared by every function below through the single gDisplay: the geometry and callbacks come from
// creation, info is what the drawing code is given, and frameBuffer bounds the flush.
struct DisplayState {
  VirtualScreenGeometry geometry;
  VirtualScreenCallback lock;
  VirtualScreenCallback unlock;
  JkScreenInfo info;      // kept here
  JkScreenInfo recorded;  // the copy the last JkVideoGetScreenInfo made
  FrameBufferDesc frameBuffer;
};

// Both screen records start with the invalid handle, so kjava_gfx_modeSize reports 0 x 0 before
// any screen is created.
DisplayState gDisplay = {{}, nullptr, nullptr, {kJkInvalidHandle, 0, 0, 0, 0, 0, 0, 0, {}, 0, 0},
                         {kJkInvalidHandle, 0, 0, 0, 0, 0, 0, 0, {}, 0, 0}, {}};
// Set only by an unlock with setDirty non-zero; cleared by a flush that reaches its copy step, and
// by create and destroy.
std::atomic<bool> gDirty{false};
// Recursive, so one thread may nest lock and unlock pairs; the flush only try-locks it.
std::recursive_mutex gScreenMutex;

const ClipRect& lCurrentRect() {
  return gDisplay.geometry.fullScreenFlag != 0 ? gDisplay.geometry.fullScreen : gDisplay.geometry.normal;
}

// Makes recorded match the cleared info, so kjava_gfx_recordedScreenSize also reports 0 x 0
// without a screen.
void lNoScreen() {
  std::memset(&gDisplay.info, 0, sizeof gDisplay.info);
  gDisplay.info.screen = kJkInvalidHandle;
  gDisplay.recorded = gDisplay.info;
}

// Copies the current rectangle's rows, each clipped to the virtual screen and
// to the recorded frame buffer size when there is one.
void lCopyRows(uint8_t* frameBuffer, const JkSurface& screen) {
  const VirtualScreenGeometry& g = gDisplay.geometry;
  const ClipRect& r = lCurrentRect();
  // Example: rectangle 240 x 268 at (0, 52), surface 240 x 320, frame buffer 240 x 320: rows =
  // min(268, 320, 320 - 52) = 268 and columns = min(240, 240, 240 - 0) = 240.
  int64_t rows = std::min<int64_t>(r.height, screen.height);
  int64_t columns = std::min<int64_t>(r.width, screen.width);
  if (gDisplay.frameBuffer.width > 0 && gDisplay.frameBuffer.height > 0) {
    rows = std::min<int64_t>(rows, int64_t{gDisplay.frameBuffer.height} - r.y);
    columns = std::min<int64_t>(columns, int64_t{gDisplay.frameBuffer.width} - r.x);
  }
  // A rectangle with a negative origin copies nothing at all rather than a partial area.
  if (rows <= 0 || columns <= 0 || r.x < 0 || r.y < 0)
    return;
  const uint16_t* pixels = screen.pixels.get();
  // Source rows start at the surface's row 0, while destination rows start at the rectangle's (x,
  // y) in the frame buffer.
  uint8_t* origin = frameBuffer + int64_t{r.x} * g.xPitch + int64_t{r.y} * g.yPitch;
  for (int64_t y = 0; y < rows; ++y) {
    const uint16_t* from = pixels + y * screen.width;
    uint8_t* to = origin + y * g.yPitch;
    // An x pitch of 2 means pixels are packed, so a whole row goes in one copy; any other pitch
    // copies each 2-byte pixel separately.
    if (g.xPitch == 2) {
      std::memcpy(to, from, static_cast<size_t>(columns) * 2);
    } else {
      for (int64_t x = 0; x < columns; ++x)
        std::memcpy(to + x * g.xPitch, from + x, 2);
    }
  }
}

}  // namespace

int32_t kjava_gfx_createVirtualScreen(const VirtualScreenGeometry* geometry,
                                      VirtualScreenCallback lock, VirtualScreenCallback unlock) {
  gDisplay.lock = lock;
  gDisplay.unlock = unlock;
  gDisplay.geometry = *geometry;
  JkSurface* screen = kjava_gfx_getVirtualScreenSurface();
  // Frees the previous buffer first, so creating a screen twice does not leak.
  jkGfx_free(screen->pixels.get());  // a screen made twice keeps one buffer
  const ClipRect& full = geometry->fullScreen;
  // The buffer holds 2 bytes per pixel of the full-screen rectangle, computed in 64 bits; for
  // example 240 x 320 gives 153600 bytes. A zero or negative size takes the failure path.
  void* pixels = full.width > 0 && full.height > 0
                     ? jkGfx_alloc(uint64_t(full.width) * uint64_t(full.height) * 2)
                     : nullptr;
  if (pixels == nullptr) {
    *screen = JkSurface{};
    lNoScreen();
    return 0;
  }
  screen->pixels = static_cast<uint16_t*>(pixels);
  screen->width = full.width;
  screen->height = full.height;
  screen->transparent = 0;
  screen->writable = 1;
  const ClipRect& current = lCurrentRect();
  gDisplay.info = {jkSurface_toHandle(screen), 0, 0, current.width, current.height, 1, 32768, 2,
                   {0, 0, 0}, 1, kJkScreenModeNormal};
  // A new screen starts clean, so nothing is flushed until a drawing pass unlocks with setDirty.
  gDirty = false;
  jkGfxFont_setUp(current.width, current.height);
  return 1;
}

void kjava_gfx_destroyVirtualScreen() {
  // Holding the mutex keeps a flush from copying pixels while they are being freed.
  std::lock_guard<std::recursive_mutex> hold(gScreenMutex);
  gDisplay.lock = nullptr;
  gDisplay.unlock = nullptr;
  JkSurface* screen = kjava_gfx_getVirtualScreenSurface();
  jkGfx_free(screen->pixels.get());
  *screen = JkSurface{};
  lNoScreen();
  gDirty = false;
  jkGfxFont_tearDown();
}

void kjava_gfx_flushVirtualScreen(uint8_t* frameBuffer) {
  if (!gDirty || frameBuffer == nullptr)
    return;
  // Never waits: if a drawing pass holds the mutex, this tick is skipped and the dirty flag stays
  // set, so a later tick retries.
  std::unique_lock<std::recursive_mutex> hold(gScreenMutex, std::try_to_lock);
  if (!hold.owns_lock())
    return;
  const JkSurface* screen = kjava_gfx_getVirtualScreenSurface();
  if (screen->pixels.get() == nullptr)
    return;
  const VirtualScreenGeometry& g = gDisplay.geometry;
  const ClipRect& r = lCurrentRect();
  // A recorded width of 0 or less means no frame buffer limit, so any rectangle fits.
  const bool fits = gDisplay.frameBuffer.width <= 0 ||
                    (int64_t{r.x} + r.width <= gDisplay.frameBuffer.width &&
                     int64_t{r.y} + r.height <= gDisplay.frameBuffer.height);
  // The surface rows are packed exactly like the frame buffer and the rectangle spans full rows,
  // so one copy of height x yPitch bytes suffices; for example 268 x 480 = 128640.
  if (g.xPitch == 2 && g.yPitch == 2 * screen->width && r.x == 0 && r.width == screen->width &&
      r.y >= 0 && r.height <= screen->height && fits)
    std::memcpy(frameBuffer + int64_t{r.y} * g.yPitch, screen->pixels.get(),
                static_cast<size_t>(r.height) * static_cast<size_t>(g.yPitch));
  else
    lCopyRows(frameBuffer, *screen);
  gDirty = false;
}

uint8_t kjava_gfx_isVirtualScreenDirty() { return gDirty ? 1 : 0; }

int32_t kjava_gfx_lockVirtualScreen() {
  // The mutex is taken before the callback and is held until the matching unlock, even when there
  // is no callback or it returns 0.
  gScreenMutex.lock();
  return gDisplay.lock != nullptr ? gDisplay.lock() : 0;
}

void kjava_gfx_unlockVirtualScreen(int32_t setDirty) {
  if (gDisplay.unlock != nullptr)
    gDisplay.unlock();
  // The flag is set before the mutex is released, so a flush that acquires the mutex next sees it.
  if (setDirty != 0)
    gDirty = true;
  gScreenMutex.unlock();
}

int32_t kjava_gfx_setFullScreen(int32_t on) {
  gDisplay.info.x = 0;
  gDisplay.info.y = 0;
  gDisplay.geometry.fullScreenFlag = on != 0 ? 1 : 0;
  const ClipRect& current = lCurrentRect();
  gDisplay.info.width = current.width;
  gDisplay.info.height = current.height;
  gDisplay.info.mode = on != 0 ? kJkScreenModeFull : kJkScreenModeNormal;
  VmWndPostMessage(kVmSetFullScreenMode, on != 0 ? 1 : 0, 0);
  return 1;
}

void kjava_gfx_refreshScreenInfo(JkScreenInfo* out) { *out = gDisplay.info; }

void kjava_gfx_modeSize(int32_t on, int32_t* width, int32_t* height) {
  const ClipRect& r = on != 0 ? gDisplay.geometry.fullScreen : gDisplay.geometry.normal;
  const bool screen = gDisplay.info.screen != kJkInvalidHandle;
  *width = screen ? r.width : 0;
  *height = screen ? r.height : 0;
}

void kjava_gfx_recordFrameBuffer(const FrameBufferDesc* desc) { gDisplay.frameBuffer = *desc; }

void kjava_gfx_recordedScreenSize(int32_t* width, int32_t* height) {
  *width = gDisplay.recorded.width;
  *height = gDisplay.recorded.height;
}

// Word 0 is the handle; after it, record[i] takes words[i + 2], which skips the packed x/y and
// width/height words. This needs kJkVideoPropertyWords to be at most 9.
void JkVideoGetScreenInfo(int32_t* record) {
  kjava_gfx_refreshScreenInfo(&gDisplay.recorded);
  int32_t words[11];
  std::memcpy(words, &gDisplay.recorded, sizeof words);
  record[0] = words[0];
  for (int32_t i = 1; i < kJkVideoPropertyWords; ++i)
    record[i] = words[i + 2];
}

int32_t JkVideoLock() { return kjava_gfx_lockVirtualScreen(); }

void JkVideoUnlock(int32_t setDirty) { kjava_gfx_unlockVirtualScreen(setDirty); }
