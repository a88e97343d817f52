// Date fields: a component that shows a date, a time or both on one or two
// lines inside a frame, keeps its value as year, month, day, hour and
// minute checked against the calendar, and lets up and down move between
// its two lines. The calendar is Julian before the reform of October 1582
// (4 October is followed by 15 October) and Gregorian from then on.
//
//   JoeDateFieldRecord (a memory handle)
//     0 the component base (component.h)
//   104 subclass tag   108 value set      112 year
//   116 month u8 | day u8 | hour u8 | minute u8   (255 until set)
//   120 mode           124 editing        128 focused line
//   132 date text      136 time text      140 label
//
// The two texts are buffers of 64 characters the date formatter fills
// whenever the value changes; the label is a fixed string, -1 for none.
// A value that is set is always valid; mode is 1..3 and the focused line
// 1 or 2, and modes 1 and 2 focus their own line.
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolkit/component.h"

struct JoeDateFieldRecord {
  JoeComponentRecord base;
  uint32_t subclassTag;
  int32_t valueSet;
  int32_t year;
  uint8_t month, day, hour, minute;
  int32_t mode;
  int32_t editing;
  int32_t focusedLine;
  int32_t dateText;
  int32_t timeText;
  int32_t label;
};
inline constexpr int32_t kJoeDateFieldBytes = 144;
static_assert(sizeof(JoeDateFieldRecord) == kJoeDateFieldBytes);
static_assert(offsetof(JoeDateFieldRecord, subclassTag) == kJoeComponentBaseBytes);
static_assert(offsetof(JoeDateFieldRecord, month) == 116 && offsetof(JoeDateFieldRecord, minute) == 119);
static_assert(offsetof(JoeDateFieldRecord, mode) == 120 && offsetof(JoeDateFieldRecord, dateText) == 132);
static_assert(offsetof(JoeDateFieldRecord, label) == 140);

int32_t joeDateField_moduleInit(int32_t count, const char* const* options);
int32_t joeDateField_moduleFin();

// Calendar. Months are 0..11. The Gregorian test: 1 from 15 October 1582.
int32_t joeDateField_isGregorian(int32_t year, int32_t month, int32_t day);
int32_t joeDateField_daysInMonth(int32_t year, int32_t month);  // 28..31
int32_t joeDateField_isValid(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute);

// The handle, or -1 with nothing left behind.
int32_t joeDateField_create(uint32_t owner);
// Closes an editor open over it without a word, sends 28, detaches, frees
// the texts and the label, unlinks, frees.
void joeDateField_destroy(int32_t h);

// An invalid value raises error 3; the same value again sends nothing.
void joeDateField_setValue(int32_t h, int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute);
void joeDateField_clearValue(int32_t h);
int32_t joeDateField_isSet(int32_t h);
// Each raises error 5 while no value is set.
int32_t joeDateField_getYear(int32_t h);
int32_t joeDateField_getMonth(int32_t h);
int32_t joeDateField_getDay(int32_t h);
int32_t joeDateField_getHour(int32_t h);
int32_t joeDateField_getMinute(int32_t h);

// Mode 1..3 (else error 3); modes 1 and 2 also focus their line. The mode
// and the line send their message only when they change.
void joeDateField_setMode(int32_t h, int32_t mode);
int32_t joeDateField_getMode(int32_t h);
void joeDateField_setFocusedLine(int32_t h, int32_t line);  // 1 or 2, else error 3
int32_t joeDateField_getFocusedLine(int32_t h);
int32_t joeDateField_isEditing(int32_t h);
// The editor clears the flag when it closes.
void joeDateField_setEditing(int32_t h, int32_t on);

// 0, or -1 without memory (the old label kept); null chars or length 0
// store no label.
int32_t joeDateField_setLabel(int32_t h, const uint16_t* chars, int32_t length);
int32_t joeDateField_getLabel(int32_t h);
// The date (1) or time (2) text buffer; another line raises error 3.
int32_t joeDateField_getText(int32_t h, int32_t line);

// Slot 0..32 and a function, else error 3.
void joeDateField_setHandler(int32_t slot, JoeClassHandler handler);
int32_t joeDateField_defaultHandler(const JoeMessage* message);
// The class's default active key handler: the line moves, and select
// starts editing (a second start raises error 5): 0x10006, then a deferred
// call that opens the editor while the field is still editing.
int32_t joeDateField_activeKey(const JoeKeyRecord* key);
// The handler every field's keys go to while active; null, the default.
void joeDateField_setActiveKeyHandler(JoeKeyHandler handler);
