// The toolkit's service table and the thin calls through it.
//
// Everything the toolkit needs from outside (memory, memory handles, fonts,
// graphics contexts, drawing, soft keys, the error exit) reaches it through
// one table of 42 functions, handed to init-all and held here until the
// next start. Fonts, graphics contexts, images and surfaces cross as VM
// words; handles are VM words with -1 for none.
//
//   slot  0 error           1 memAlloc        2 memFree        3 handleAlloc
//         4 handleFree      5 handleLock      6 handleUnlock   7 fontDefault
//         8 fontHeight      9 fontCharsWidth 10 fontCharsFit  11 contextCreate
//        12 contextFree    13 getFont        14 setFont       15 getColor
//        16 setColor       17 getStroke      18 setStroke     19 getClip
//        20 setClip        21 imageWidth     22 imageHeight   23 surfaceWidth
//        24 surfaceHeight  25 softkeyLabel   26 softkeyReset  27 softkeyOp2
//        28 softkeyOp3     29 softkeyOp4     30 softkeyPaint  31 screenInfo
//        32 videoLock      33 videoUnlock    34 drawLine      35 drawRect
//        36 fillRect       37 drawChars      38 drawImage     39 drawOffScreen
//        40 drawRegion     41 nativeDialog
//
// The error handler never returns. joeError_raise is the only caller of
// slot 0; every check of the toolkit goes through it.
#pragma once

#include <cstddef>
#include <cstdint>

struct JoeServiceTable {
  void (*error)(int32_t code);
  void* (*memAlloc)(int32_t size);
  int32_t (*memFree)(void* block);
  int32_t (*handleAlloc)(int32_t size);
  int32_t (*handleFree)(int32_t handle);
  void* (*handleLock)(int32_t handle);
  int32_t (*handleUnlock)(int32_t handle);
  int32_t (*fontDefault)();
  int32_t (*fontHeight)(int32_t font);
  int32_t (*fontCharsWidth)(int32_t font, const uint16_t* chars, int32_t count);
  int32_t (*fontCharsFit)(int32_t font, const uint16_t* chars, int32_t count, int32_t width);
  int32_t (*contextCreate)(int32_t surface);
  void (*contextFree)(int32_t context);
  int32_t (*getFont)(int32_t context);
  void (*setFont)(int32_t context, int32_t font);
  uint32_t (*getColor)(int32_t context);
  uint32_t (*setColor)(int32_t context, uint32_t argb);
  uint32_t (*getStroke)(int32_t context);
  void (*setStroke)(int32_t context, uint32_t style);
  void (*getClip)(int32_t context, int32_t out[4]);
  void (*setClip)(int32_t context, const int32_t clip[4]);
  int32_t (*imageWidth)(int32_t image);
  int32_t (*imageHeight)(int32_t image);
  int32_t (*surfaceWidth)(int32_t surface);
  int32_t (*surfaceHeight)(int32_t surface);
  int32_t (*softkeyLabel)(const uint16_t* text, int32_t length, int32_t index);
  int32_t (*softkeyReset)();
  int32_t (*softkeyOp2)(int32_t number);
  int32_t (*softkeyOp3)(int32_t a, int32_t b, int32_t c);
  int32_t (*softkeyOp4)(int32_t number);
  int32_t (*softkeyPaint)();
  int32_t (*screenInfo)(int32_t out[9]);
  int32_t (*videoLock)();
  int32_t (*videoUnlock)(int32_t dirty);
  int32_t (*drawLine)(int32_t context, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  int32_t (*drawRect)(int32_t context, const int32_t rect[4]);
  int32_t (*fillRect)(int32_t context, const int32_t rect[4]);
  int32_t (*drawChars)(int32_t context, const uint16_t* chars, int32_t count, int32_t x, int32_t y);
  int32_t (*drawImage)(int32_t context, int32_t image, int32_t x, int32_t y, int32_t transform);
  int32_t (*drawOffScreen)(int32_t context, int32_t surface, int32_t x, int32_t y, int32_t transform);
  int32_t (*drawRegion)(int32_t context, const uint32_t* argb, int32_t offset, int32_t scan, int32_t x,
                        int32_t y, int32_t width, int32_t height, uint32_t processAlpha);
  // The platform's permission dialog: a paint (key -1) or a key; nonzero
  // answers it (16 allows).
  int32_t (*nativeDialog)(int32_t context, int32_t permission, int32_t key, const uint16_t* title,
                          int32_t titleLength, const uint16_t* message, int32_t messageLength);
};
inline constexpr size_t kJoeServiceSlots = 42;
static_assert(sizeof(JoeServiceTable) == kJoeServiceSlots * sizeof(void (*)()));
static_assert(offsetof(JoeServiceTable, handleAlloc) == 3 * sizeof(void (*)()));
static_assert(offsetof(JoeServiceTable, fontDefault) == 7 * sizeof(void (*)()));
static_assert(offsetof(JoeServiceTable, contextCreate) == 11 * sizeof(void (*)()));
static_assert(offsetof(JoeServiceTable, imageWidth) == 21 * sizeof(void (*)()));
static_assert(offsetof(JoeServiceTable, softkeyLabel) == 25 * sizeof(void (*)()));
static_assert(offsetof(JoeServiceTable, screenInfo) == 31 * sizeof(void (*)()));
static_assert(offsetof(JoeServiceTable, drawLine) == 34 * sizeof(void (*)()));
static_assert(offsetof(JoeServiceTable, drawRegion) == 40 * sizeof(void (*)()));
static_assert(offsetof(JoeServiceTable, nativeDialog) == 41 * sizeof(void (*)()));

// The holder (init-all sets it).
void joeService_set(const JoeServiceTable* table);
const JoeServiceTable* joeService_get();

// The error exit: slot 0 with the code.
[[noreturn]] void joeError_raise(int32_t code);

// Memory: a negative size gives null without a call; freeing null raises
// error 4. joeMem_* and joePointer_* behave alike.
void* joeMem_alloc(int32_t size);
void joeMem_free(void* block);
void* joePointer_alloc(int32_t size);
void joePointer_free(void* block);

// Handles: -1 when out of memory. Lock and unlock of 0 or -1 raise error 4;
// a lock the service refuses raises error 7.
int32_t joeHandle_alloc(int32_t size);
void joeHandle_free(int32_t handle);
void* joeHandle_lock(int32_t handle);
void joeHandle_unlock(int32_t handle);

// Fonts and graphics contexts.
int32_t joeFont_getDefault();
int32_t joeFont_getHeight(int32_t font);
int32_t joeFont_getCharsWidth(int32_t font, const uint16_t* chars, int32_t count);
int32_t joeFont_getCharsFitting(int32_t font, const uint16_t* chars, int32_t count, int32_t width);
int32_t joeGraphics_createContext(int32_t surface);
void joeGraphics_freeContext(int32_t context);
int32_t joeGraphics_getFont(int32_t context);
void joeGraphics_setFont(int32_t context, int32_t font);
uint32_t joeGraphics_getColor(int32_t context);
uint32_t joeGraphics_setColor(int32_t context, uint32_t argb);
uint32_t joeGraphics_getStrokeStyle(int32_t context);
void joeGraphics_setStrokeStyle(int32_t context, uint32_t style);
void joeGraphics_getClip(int32_t context, int32_t out[4]);
void joeGraphics_setClip(int32_t context, const int32_t clip[4]);

// Images, surfaces and soft keys.
int32_t joeImage_getWidth(int32_t image);
int32_t joeImage_getHeight(int32_t image);
int32_t joeSurface_getWidth(int32_t surface);
int32_t joeSurface_getHeight(int32_t surface);
int32_t joeSoftkey_setLabel(const uint16_t* text, int32_t length, int32_t index);
int32_t joeSoftkey_resetLabels();
int32_t joeSoftkey_op2(int32_t number);
int32_t joeSoftkey_op3(int32_t a, int32_t b, int32_t c);
int32_t joeSoftkey_op4(int32_t number);
int32_t joeSoftkey_paint();

// The screen and drawing. The outline is skipped for a negative width or
// height, the fill for a width or height below 1, the characters for a
// count below 1.
int32_t joeVideo_getScreenInfo(int32_t out[9]);
int32_t joeVideo_lock();
int32_t joeVideo_unlock();
void joeDraw_line(int32_t context, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void joeDraw_rect(int32_t context, const int32_t rect[4]);
void joeDraw_fillRect(int32_t context, const int32_t rect[4]);
void joeDraw_chars(int32_t context, const uint16_t* chars, int32_t count, int32_t x, int32_t y);
void joeDraw_image(int32_t context, int32_t image, int32_t x, int32_t y, int32_t transform);
void joeDraw_offScreen(int32_t context, int32_t surface, int32_t x, int32_t y, int32_t transform);
int32_t joeService_nativeDialog(int32_t context, int32_t permission, int32_t key, const uint16_t* title,
                                int32_t titleLength, const uint16_t* message, int32_t messageLength);
void joeDraw_regionARGB(int32_t context, const uint32_t* argb, int32_t offset, int32_t scan, int32_t x,
                        int32_t y, int32_t width, int32_t height, uint32_t processAlpha);

// Row functions of the stateless modules (error exit, memory, image, holder,
// soft keys) and of the rows whose modules are not built yet: nothing to
// start or stop, 0.
int32_t joeService_moduleInit(int32_t count, const char* const* options);
int32_t joeService_moduleFin();
