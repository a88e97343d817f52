// The gauge: a horizontal bar showing a value between 0 and a maximum in
// a framed box; left and right change it while it is active, or the Java
// side steps it round in the running mode (module row 22, kind 9).
//
//   GaugeRecord (a memory handle)
//     0 the component base (component.h)
//   104 class tag: the module's init function
//   108 mode: 0 interactive, 1 running
//   112 value: 0..maximum
//   116 maximum: above 0 (10 in the running mode)
//   120 step argument: that of the last increment, decrement or idle
//
// The bar is value x content width / maximum pixels long, taken in 64
// bits; from a maximum of 0x8000000 on it goes in sixteenths of the
// maximum. A value above 0 shows at least 1 pixel, and only the maximum
// fills the content: a bar that would reach the edge below the maximum
// stops 1 pixel short. In pointer input mode the bar grows from the right
// and left raises the value.
//
// The class record holds the 35 handler slots, the key filter, active key
// and pointer functions, and one look per component state 0 to 3: outer
// frame, inner frame, bar and fill colours as {kind, ARGB}.
#pragma once

#include <cstdint>

#include "toolkit/component.h"

inline constexpr int32_t kJoeGaugeSlots = 35;

int32_t joeGauge_moduleInit(int32_t count, const char* const* options);
int32_t joeGauge_moduleFin();

// -1 without memory.
int32_t joeGauge_create(uint32_t owner);
void joeGauge_destroy(int32_t h);

// The notifying setters send (new, old) when the value changes.
// Mode 0 or 1, else error 3.
void joeGauge_setMode(int32_t h, int32_t mode);
int32_t joeGauge_getMode(int32_t h);
// A negative value raises error 3; above the maximum it is the maximum.
void joeGauge_setValue(int32_t h, int32_t value);
void joeGauge_setValueSilent(int32_t h, int32_t value);
int32_t joeGauge_getValue(int32_t h);
// A maximum below 1 raises error 3; the value follows it down.
void joeGauge_setMaxValue(int32_t h, int32_t maximum);
void joeGauge_setMaxValueSilent(int32_t h, int32_t maximum);
int32_t joeGauge_getMaxValue(int32_t h);
// The running mode only (else error 5): the argument is kept and the
// class told with it and the previous one. Increment and decrement step
// the value round; idle changes nothing more.
void joeGauge_increment(int32_t h, int32_t argument);
void joeGauge_decrement(int32_t h, int32_t argument);
void joeGauge_idle(int32_t h, int32_t argument);
int32_t joeGauge_getStepArgument(int32_t h);

// The bar's length in a content `width` pixels wide.
int32_t joeGauge_barLength(int32_t value, int32_t maximum, int32_t width);

// The class record's setters. A slot of 35 or more, a null function or
// look arguments outside those the looks allow raise error 3.
void joeGauge_setHandler(int32_t slot, JoeClassHandler handler);
void joeGauge_setKeyFilter(JoeKeyHandler filter);
void joeGauge_setActiveKeyHandler(JoeKeyHandler handler);
void joeGauge_setPointerHandler(JoePointerHandler handler);
void joeGauge_setLook(uint32_t selector, uint32_t kind, uint32_t colour);
