// The service-table holder and the calls through it (see service.h).
#include "toolkit/service.h"

#include <cstdlib>

#include "ce/substrate/vm_sections.h"
#include "ce/substrate/vm_word.h"
#include "toolkit/joe_defs.h"

namespace {

// The table in force: set by every init-all, 0 before the first.
VS_VMBSS(VmPtr<const JoeServiceTable>) gServices;

// Every wrapper reads the table at call time, so a table set by a later init-all is used from the
// next call on, with nothing else to reset.
const JoeServiceTable& services() { return *gServices.get(); }

// Both 0 and kJoeNoHandle count as no handle, so the checks below reject either one before the
// service sees it.
bool isNoHandle(int32_t handle) { return handle == 0 || handle == kJoeNoHandle; }

}  // namespace

void joeService_set(const JoeServiceTable* table) { gServices = table; }
const JoeServiceTable* joeService_get() { return gServices.get(); }

// Slot 0 gets the code. The abort after it ends the process if the handler ever returns, which
// keeps the declared noreturn true.
void joeError_raise(int32_t code) {
  services().error(code);
  // The handler must not come back; if it does, the toolkit's state is not
  // to be trusted any further.
  std::abort();
}

// A negative size never reaches the service; the caller gets null, the same result as from an
// exhausted service.
void* joeMem_alloc(int32_t size) { return size < 0 ? nullptr : services().memAlloc(size); }

// A null block raises kJoeErrorHandle before the service is called, so memFree is never handed
// null.
void joeMem_free(void* block) {
  if (block == nullptr) joeError_raise(kJoeErrorHandle);
  services().memFree(block);
}

// The pointer calls take the same path as joeMem_*, with no pool of their own.
void* joePointer_alloc(int32_t size) { return joeMem_alloc(size); }
void joePointer_free(void* block) { joeMem_free(block); }

// A negative size yields kJoeNoHandle without calling the service, the same value a failed
// allocation reports.
int32_t joeHandle_alloc(int32_t size) { return size < 0 ? kJoeNoHandle : services().handleAlloc(size); }

void joeHandle_free(int32_t handle) {
  if (isNoHandle(handle)) joeError_raise(kJoeErrorHandle);
  services().handleFree(handle);
}

// Both failures go through joeError_raise, which does not return, so the caller either gets a
// non-null address or never resumes.
void* joeHandle_lock(int32_t handle) {
  if (isNoHandle(handle)) joeError_raise(kJoeErrorHandle);
  void* address = services().handleLock(handle);
  if (address == nullptr) joeError_raise(kJoeErrorLock);
  return address;
}

void joeHandle_unlock(int32_t handle) {
  if (isNoHandle(handle)) joeError_raise(kJoeErrorHandle);
  services().handleUnlock(handle);
}

// The font, graphics, image, surface and soft-key wrappers pass words and results straight through
// with no checks of their own.
int32_t joeFont_getDefault() { return services().fontDefault(); }
int32_t joeFont_getHeight(int32_t font) { return services().fontHeight(font); }
int32_t joeFont_getCharsWidth(int32_t font, const uint16_t* chars, int32_t count) {
  return services().fontCharsWidth(font, chars, count);
}
int32_t joeFont_getCharsFitting(int32_t font, const uint16_t* chars, int32_t count, int32_t width) {
  return services().fontCharsFit(font, chars, count, width);
}
int32_t joeGraphics_createContext(int32_t surface) { return services().contextCreate(surface); }
void joeGraphics_freeContext(int32_t context) { services().contextFree(context); }
int32_t joeGraphics_getFont(int32_t context) { return services().getFont(context); }
void joeGraphics_setFont(int32_t context, int32_t font) { services().setFont(context, font); }
uint32_t joeGraphics_getColor(int32_t context) { return services().getColor(context); }
uint32_t joeGraphics_setColor(int32_t context, uint32_t argb) { return services().setColor(context, argb); }
uint32_t joeGraphics_getStrokeStyle(int32_t context) { return services().getStroke(context); }
void joeGraphics_setStrokeStyle(int32_t context, uint32_t style) { services().setStroke(context, style); }
void joeGraphics_getClip(int32_t context, int32_t out[4]) { services().getClip(context, out); }
void joeGraphics_setClip(int32_t context, const int32_t clip[4]) { services().setClip(context, clip); }

int32_t joeImage_getWidth(int32_t image) { return services().imageWidth(image); }
int32_t joeImage_getHeight(int32_t image) { return services().imageHeight(image); }
int32_t joeSurface_getWidth(int32_t surface) { return services().surfaceWidth(surface); }
int32_t joeSurface_getHeight(int32_t surface) { return services().surfaceHeight(surface); }
int32_t joeSoftkey_setLabel(const uint16_t* text, int32_t length, int32_t index) {
  return services().softkeyLabel(text, length, index);
}
int32_t joeSoftkey_resetLabels() { return services().softkeyReset(); }
int32_t joeSoftkey_op2(int32_t number) { return services().softkeyOp2(number); }
int32_t joeSoftkey_op3(int32_t a, int32_t b, int32_t c) { return services().softkeyOp3(a, b, c); }
int32_t joeSoftkey_op4(int32_t number) { return services().softkeyOp4(number); }
int32_t joeSoftkey_paint() { return services().softkeyPaint(); }

int32_t joeVideo_getScreenInfo(int32_t out[9]) { return services().screenInfo(out); }
int32_t joeVideo_lock() { return services().videoLock(); }
// Every unlock passes 1 for the service's dirty argument.
int32_t joeVideo_unlock() { return services().videoUnlock(1); }
int32_t joeService_nativeDialog(int32_t context, int32_t permission, int32_t key, const uint16_t* title,
                                int32_t titleLength, const uint16_t* message, int32_t messageLength) {
  return services().nativeDialog(context, permission, key, title, titleLength, message, messageLength);
}

void joeDraw_line(int32_t context, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  services().drawLine(context, x1, y1, x2, y2);
}
void joeDraw_rect(int32_t context, const int32_t rect[4]) {
  // A zero width or height still reaches drawRect, while the fill below skips it: {0,0,0,10} gets
  // an outline but no fill.
  if (rect[2] < 0 || rect[3] < 0) return;
  services().drawRect(context, rect);
}
void joeDraw_fillRect(int32_t context, const int32_t rect[4]) {
  if (rect[2] <= 0 || rect[3] <= 0) return;
  services().fillRect(context, rect);
}
void joeDraw_chars(int32_t context, const uint16_t* chars, int32_t count, int32_t x, int32_t y) {
  // A count of 0 or less returns before the service is called, so chars may be null in that case.
  if (count <= 0) return;
  services().drawChars(context, chars, count, x, y);
}
void joeDraw_image(int32_t context, int32_t image, int32_t x, int32_t y, int32_t transform) {
  services().drawImage(context, image, x, y, transform);
}
void joeDraw_offScreen(int32_t context, int32_t surface, int32_t x, int32_t y, int32_t transform) {
  services().drawOffScreen(context, surface, x, y, transform);
}
// The region arguments go through unchecked; the empty check and the splitting into rows happen in
// joeServiceTable_vm's drawRegion.
void joeDraw_regionARGB(int32_t context, const uint32_t* argb, int32_t offset, int32_t scan, int32_t x,
                        int32_t y, int32_t width, int32_t height, uint32_t processAlpha) {
  services().drawRegion(context, argb, offset, scan, x, y, width, height, processAlpha);
}

// Both ignore their arguments and return 0, so these rows can be started and stopped any number of
// times in any order.
int32_t joeService_moduleInit(int32_t, const char* const*) { return 0; }
int32_t joeService_moduleFin() { return 0; }
