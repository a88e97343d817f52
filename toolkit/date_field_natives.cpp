// The natives of JoeDateField (see date_field_natives.h).
#include "toolkit/date_field_natives.h"

#include "toolkit/component_natives.h"
#include "toolkit/date_field.h"

// Expands the constant list into one native per entry: the kind, the three modes and the
// value-changed event.
JOE_DATE_FIELD_CONSTANT_NATIVES(JOE_DEFINE_CONSTANT_NATIVE)

extern "C" void Java_com_vostel_joe_JoeDateField_create() { joeNative_create(&joeDateField_create); }
// Java's destroy and finalize both end in joeDateField_destroy, through the generic destroy and
// finalize helpers.
extern "C" void Java_com_vostel_joe_JoeDateField_destroy() { joeNative_destroy(&joeDateField_destroy); }
extern "C" void Java_com_vostel_joe_JoeDateField_finalize() { joeNative_finalize(&joeDateField_destroy); }

// The Java setDateInputMode sets the field's mode, and getInputMode reads it back.
extern "C" void Java_com_vostel_joe_JoeDateField_setDateInputMode() {
  joeNative_callVoidInt(&joeDateField_setMode);
}
extern "C" void Java_com_vostel_joe_JoeDateField_getInputMode() { joeNative_callInt(&joeDateField_getMode); }
extern "C" void Java_com_vostel_joe_JoeDateField_invalidate() {
  // invalidate clears the value, and isValid answers whether a value is set, not whether it fits
  // the calendar.
  joeNative_callVoid(&joeDateField_clearValue);
}
extern "C" void Java_com_vostel_joe_JoeDateField_isValid() { joeNative_callInt(&joeDateField_isSet); }
// The five parts go to setValue, which validates them again and raises on an invalid value.
extern "C" void Java_com_vostel_joe_JoeDateField_setTime() { joeNative_callVoidInt5(&joeDateField_setValue); }
extern "C" void Java_com_vostel_joe_JoeDateField_getYear() { joeNative_callInt(&joeDateField_getYear); }
extern "C" void Java_com_vostel_joe_JoeDateField_getMonth() { joeNative_callInt(&joeDateField_getMonth); }
extern "C" void Java_com_vostel_joe_JoeDateField_getDay() { joeNative_callInt(&joeDateField_getDay); }
extern "C" void Java_com_vostel_joe_JoeDateField_getHour() { joeNative_callInt(&joeDateField_getHour); }
extern "C" void Java_com_vostel_joe_JoeDateField_getMinute() { joeNative_callInt(&joeDateField_getMinute); }
// The Java title is stored as the field's label.
extern "C" void Java_com_vostel_joe_JoeDateField_setTitle() { joeNative_setText(&joeDateField_setLabel); }
