// The VM's service table for the toolkit (see service_table.h).
//
// Fonts and graphics contexts cross as VM words: both live in the graphics
// layer's low memory. No call of the table moves a Java object: handles
// come from the old space without a collection (kind 0), and pointer
// blocks never collect either. A native may therefore hand one toolkit
// call the address of a Java array's characters without pinning it (the
// memory service refuses to pin an ordinary array anyway).
#include "toolkit/service_table.h"

#include "ce/substrate/vm_word.h"
#include "port/device.h"
#include "port/jk_video.h"
#include "port/kjava_gfx/jk_gfx_font.h"
#include "port/kjava_gfx/jk_gfx_image.h"
#include "port/kjava_gfx/jk_gfx_offscreen.h"
#include "port/kjava_gfx/jk_gfx_video.h"
#include "port/lcdui_device.h"
#include "vm/core/natives/native_method.h"
#include "vm/core/startup/vm_control.h"
#include "vm/services/memory/handle_table.h"
#include "vm/services/memory/memory_service.h"
#include "vm/services/memory/trace_log.h"

namespace {

// A context or font word is turned back into the graphics layer's pointer here; wordOf does the
// reverse for the results sent to the toolkit.
JkGraphicsContext* contextOf(int32_t word) {
  return vsWord_toPointer<JkGraphicsContext>(static_cast<VmWord>(word));
}
JkFont* fontOf(int32_t word) { return vsWord_toPointer<JkFont>(static_cast<VmWord>(word)); }
int32_t wordOf(const void* p) { return static_cast<int32_t>(vsWord_fromPointer(p)); }

void* memAlloc(int32_t size) { return vsMemory_allocPointer(size); }
int32_t memFree(void* block) { return vsMemory_freePointer(block); }
// The memory service reports failure as 0, which is mapped to -1, the toolkit's value for no
// handle, so joeHandle_alloc's callers see one failure value.
int32_t handleAlloc(int32_t size) {
  const VmWord handle = vsMemory_allocHandle(size, 0, 0);
  return handle == 0 ? -1 : static_cast<int32_t>(handle);
}
int32_t handleFree(int32_t handle) { return vsMemory_freeHandle(static_cast<VmWord>(handle)); }
void* handleLock(int32_t handle) { return vsMemory_handleLock(static_cast<VmWord>(handle)); }
int32_t handleUnlock(int32_t handle) { return vsMemory_handleUnlock(static_cast<VmWord>(handle)); }

// The default font pointer crosses as a word, like every font and context this table returns.
int32_t fontDefault() { return wordOf(JkFontGetDefault(0)); }
int32_t fontHeight(int32_t font) { return JkFontGetHeight(fontOf(font)); }
int32_t fontCharsWidth(int32_t font, const uint16_t* chars, int32_t count) {
  return JkFontGetCharsWidth(fontOf(font), chars, count);
}
int32_t fontCharsFit(int32_t font, const uint16_t* chars, int32_t count, int32_t width) {
  return JkFontGetCharsFitting(fontOf(font), chars, count, width);
}

// kJkNoGraphicsContext becomes -1, so the toolkit gets its own none value instead of a word made
// from that pointer.
int32_t contextCreate(int32_t surface) {
  JkGraphicsContext* context = JkGraphicsCreateContext(surface);
  return context == kJkNoGraphicsContext ? -1 : wordOf(context);
}
void contextFree(int32_t context) { JkGraphicsDestroyContext(contextOf(context)); }
int32_t getFont(int32_t context) { return wordOf(JkGraphicsGetFont(contextOf(context))); }
void setFont(int32_t context, int32_t font) { JkGraphicsSetFont(contextOf(context), fontOf(font)); }
uint32_t getColor(int32_t context) { return JkGraphicsGetColor(contextOf(context)); }
uint32_t setColor(int32_t context, uint32_t argb) { return JkGraphicsSetColor(contextOf(context), argb); }
uint32_t getStroke(int32_t context) { return JkGraphicsGetStrokeStyle(contextOf(context)); }
void setStroke(int32_t context, uint32_t style) { JkGraphicsSetStrokeStyle(contextOf(context), style); }
void getClip(int32_t context, int32_t out[4]) { JkGraphicsGetClip(contextOf(context), out); }
void setClip(int32_t context, const int32_t clip[4]) { JkGraphicsSetClip(contextOf(context), clip); }

// The reset call's result is not used; the slot's int return is fixed at 1.
int32_t softkeyReset() {
  JkSoftkeyResetLabels();
  return 1;
}
// The three arguments only give the function the slot's shape; none of them is passed to the port.
int32_t softkeyOp3(int32_t, int32_t, int32_t) { return JkSoftkeyPostOp3(); }
// The port writes into out; this slot's result is always 0.
int32_t screenInfo(int32_t out[9]) {
  JkVideoGetScreenInfo(out);
  return 0;
}
// dirty is passed on as given; the result is always 0, as it also is for drawChars below.
int32_t videoUnlock(int32_t dirty) {
  JkVideoUnlock(dirty);
  return 0;
}
int32_t drawLine(int32_t context, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return JkGraphicsDrawLine(contextOf(context), x1, y1, x2, y2);
}
int32_t drawRect(int32_t context, const int32_t rect[4]) {
  return JkGraphicsDrawRect(contextOf(context), rect);
}
int32_t fillRect(int32_t context, const int32_t rect[4]) {
  return JkGraphicsFillRect(contextOf(context), rect);
}
int32_t drawChars(int32_t context, const uint16_t* chars, int32_t count, int32_t x, int32_t y) {
  JkGraphicsDrawChars(contextOf(context), chars, count, x, y);
  return 0;
}
int32_t drawImage(int32_t context, int32_t image, int32_t x, int32_t y, int32_t transform) {
  return JkGraphicsDrawImage(contextOf(context), image, x, y, transform);
}
int32_t drawOffScreen(int32_t context, int32_t surface, int32_t x, int32_t y, int32_t transform) {
  return JkGraphicsDrawOffScreen(contextOf(context), surface, x, y, transform);
}
// The port draws whole rows of `scan` words; a region narrower than its scan
// goes row by row.
int32_t drawRegion(int32_t context, const uint32_t* argb, int32_t offset, int32_t scan, int32_t x, int32_t y,
                   int32_t width, int32_t height, uint32_t processAlpha) {
  // An empty region returns 0 before any port call, whatever scan is.
  if (width <= 0 || height <= 0) return 0;
  JkGraphicsContext* c = contextOf(context);
  // When the rows are packed with no gap, one call covers all width*height words: width 10, height
  // 3 and scan 10 draw 30 words at once.
  if (width == scan)
    return JkVideoDrawRegionARGBImage(c, argb + offset, width * height, scan, x, y, processAlpha);
  int32_t result = 0;
  // Otherwise each row is sent alone, with its width as its scan. With width 10 and scan 16, row 2
  // starts at offset + 32 and is drawn at y + 2. The loop stops at the first nonzero result and
  // returns it.
  for (int32_t row = 0; row < height && result == 0; ++row) {
    // row * scan is formed in 64 bits, so a large scan does not wrap the element offset.
    result = JkVideoDrawRegionARGBImage(c, argb + offset + static_cast<int64_t>(row) * scan, width, width, x,
                                        y + row, processAlpha);
  }
  return result;
}
// This platform has no dialog of its own: nothing drawn, no answer.
int32_t nativeDialog(int32_t, int32_t, int32_t, const uint16_t*, int32_t, const uint16_t*, int32_t) {
  // Returning 0 never answers the dialog, since the slot's contract takes only a nonzero result as
  // an answer.
  return 0;
}

}  // namespace

// The code goes only to the trace log. The fatal error then ends the VM with a fixed message, and
// that is what keeps this function from returning.
void joeServiceTable_error(int32_t code) {
  vsTraceLog_error("GUIToolKit throws exception %d\n", code);
  vsNativeMethod_fatalError("GUIToolKit error");
}

// The code is handed unchanged to the VM's platform error exit.
void joePlatform_error(int32_t code) { vsVm_platformApiError(code); }

// The entries fill JoeServiceTable by position, so adding or moving a slot means putting its entry
// at the same place here. Port functions that already have the slot's shape sit in the table
// directly; the others go through the adapters above.
const JoeServiceTable joeServiceTable_vm = {
    joeServiceTable_error,
    memAlloc,
    memFree,
    handleAlloc,
    handleFree,
    handleLock,
    handleUnlock,
    fontDefault,
    fontHeight,
    fontCharsWidth,
    fontCharsFit,
    contextCreate,
    contextFree,
    getFont,
    setFont,
    getColor,
    setColor,
    getStroke,
    setStroke,
    getClip,
    setClip,
    JkImageGetWidth,
    JkImageGetHeight,
    JkOffScreenGetWidth,
    JkOffScreenGetHeight,
    JkSoftkeySetLabel,
    softkeyReset,
    JkSoftkeyPostOp2,
    softkeyOp3,
    JkSoftkeyPostOp4,
    JkSoftkeyPaint,
    screenInfo,
    JkVideoLock,
    videoUnlock,
    drawLine,
    drawRect,
    fillRect,
    drawChars,
    drawImage,
    drawOffScreen,
    drawRegion,
    nativeDialog,
};
