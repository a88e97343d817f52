// The natives of com.vostel.joe.JoeDateField, the peer of a date field
// (date_field.h): made and destroyed by handle, the mode, the value as
// year, month 0..11, day, hour and minute, the label, and the numbers
// Java shares with the toolkit (the kind, the three modes and the event
// a saved edit posts).
//
// Like every peer native they trust Java: JoeDateField checks modes,
// values and the presence of a value before it calls, so a toolkit error
// here is a fault of the peer class.
#pragma once

#include "toolkit/component_natives.h"
#include "toolkit/joe_defs.h"

extern "C" {
// private static native int create(int owner): the handle, or
// OutOfMemoryError.
void Java_com_vostel_joe_JoeDateField_create();
// private static native void destroy(int handle)
void Java_com_vostel_joe_JoeDateField_destroy();
// private native void finalize(): destroys the field when joeHandle is not -1.
void Java_com_vostel_joe_JoeDateField_finalize();
// (int mode): 1 date, 2 time, 3 both (named apart from JoeComponent's
// static setInputMode, the toolkit's pointer or key input).
void Java_com_vostel_joe_JoeDateField_setDateInputMode();
void Java_com_vostel_joe_JoeDateField_getInputMode();
// Clears the value; isValid answers whether one is set.
void Java_com_vostel_joe_JoeDateField_invalidate();
void Java_com_vostel_joe_JoeDateField_isValid();
// (int year, byte month, byte day, byte hour, byte minute), a valid value.
void Java_com_vostel_joe_JoeDateField_setTime();
// The parts of a set value.
void Java_com_vostel_joe_JoeDateField_getYear();
void Java_com_vostel_joe_JoeDateField_getMonth();
void Java_com_vostel_joe_JoeDateField_getDay();
void Java_com_vostel_joe_JoeDateField_getHour();
void Java_com_vostel_joe_JoeDateField_getMinute();
// (String label), null for none; OutOfMemoryError when it cannot be held.
void Java_com_vostel_joe_JoeDateField_setTitle();
}

// The constant natives, in method-table order: X(class, method, value).
#define JOE_DATE_FIELD_CONSTANT_NATIVES(X)        \
  X(JoeDateField, kind, kJoeKindDateField)        \
  X(JoeDateField, modeDate, kJoeDateModeDate)     \
  X(JoeDateField, modeTime, kJoeDateModeTime)     \
  X(JoeDateField, modeDateTime, kJoeDateModeBoth) \
  X(JoeDateField, valueChanged, kJoeEventValueChanged)

JOE_DATE_FIELD_CONSTANT_NATIVES(JOE_DECLARE_CONSTANT_NATIVE)
