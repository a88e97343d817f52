// The frame buffer's probe and access (see kjava_gfx_display.h): the display
// driver's raw frame buffer when it answers GETRAWFRAMEBUFFER, else the game
// display interface, whose buffer is taken and given back around each copy.
//
//   raw frame buffer reply (24 bytes):
//     0 format u16 | 2 bits per pixel u16 | 4 frame address | 8 x stride
//     12 y stride | 16 width | 20 height
//
// The probe records its answer with the display back end, so the flush
// copies nothing past the frame buffer's width and height.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ce/gdi/dc.h"
#include "ce/shell/gx.h"
#include "ce/substrate/vm_word.h"
#include "ce/sysinfo/sysinfo.h"
#include "port/kjava_gfx/kjava_gfx_display.h"
#include "port/trace.h"

namespace {

constexpr int kGetRawFrameBuffer = 0x20001;

struct RawFrameBuffer {
  uint16_t format;
  uint16_t bitsPerPixel;
  uint32_t frame;
  int32_t xStride;
  int32_t yStride;
  int32_t width;
  int32_t height;
};
static_assert(sizeof(RawFrameBuffer) == 24);
static_assert(offsetof(RawFrameBuffer, frame) == 4);
static_assert(offsetof(RawFrameBuffer, height) == 20);

std::atomic<bool> gRawInUse{false};

}  // namespace

void kjava_gfx_getFrameBufferInfo(FrameBufferDesc* out) {
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (GetVersionExW(&version))
    TracePrintfA("OS ver= %d.%d\n", static_cast<int>(version.dwMajorVersion),
                 static_cast<int>(version.dwMinorVersion));
  char reply[sizeof(RawFrameBuffer)] = {};
  HDC screen = GetDC(nullptr);
  const int answer = screen != nullptr
                         ? ExtEscape(screen, kGetRawFrameBuffer, 0, nullptr, sizeof reply, reply)
                         : 0;
  if (screen != nullptr)
    ReleaseDC(nullptr, screen);
  if (answer > 0) {
    RawFrameBuffer raw;
    std::memcpy(&raw, reply, sizeof raw);
    gRawInUse = true;
    *out = {raw.format, raw.bitsPerPixel, raw.xStride, raw.yStride, raw.width, raw.height, raw.frame};
  } else {
    gRawInUse = false;
    const GXDisplayProperties gx = GXGetDisplayProperties();
    *out = {gx.ffFormat,
            static_cast<int32_t>(gx.cBPP),
            static_cast<int32_t>(gx.cbxPitch),
            static_cast<int32_t>(gx.cbyPitch),
            static_cast<int32_t>(gx.cxWidth),
            static_cast<int32_t>(gx.cyHeight),
            0};
  }
  kjava_gfx_recordFrameBuffer(out);
}

uint8_t* kjava_gfx_beginFrameBufferDraw(const FrameBufferDesc* desc) {
  if (gRawInUse)
    return vsWord_toPointer<uint8_t>(desc->frame);
  return static_cast<uint8_t*>(GXBeginDraw());
}

int32_t kjava_gfx_endFrameBufferDraw() { return gRawInUse ? 1 : GXEndDraw(); }
