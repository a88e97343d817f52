// The native date and time editor: the full screen over a date field that
// is being edited. In date mode a month calendar under a year line and a
// month line, the arrows moving year, month or day (select cycles which);
// in time mode an analogue clock with the digital time, the arrows moving
// hour and minute. Soft key 1 "back" leaves, soft key 2 "save" writes the
// value back. It draws straight onto the screen; one editor is open at a
// time and, while it is, the date field class's paint slot and active key
// handler are its own. Also the field's two display texts.
#pragma once

#include <cstdint>

// 0 Sunday .. 6 Saturday, for any year (months 0..11).
int32_t JoeDateEditor_weekday(int32_t year, int32_t month, int32_t day);

// Writes the date field's display text of `part` into the buffer `target`:
// part 1 the date ("Mon, 07 Dec 2026", "<date>" without a value), part 2
// the time on a 12-hour dial ("01:05:00 PM", "<time>"); other parts write
// nothing.
void JoeDateEditor_formatText(int32_t component, int32_t part, int32_t target);

// Opens the editor over the field (the response of its deferred call).
void JoeDateEditor_open(int32_t component);
// Frees the font and context, clears the field's editing flag, gives the
// class its handlers back; with notify, posts 0x10005, 0x10007 and 0x10002.
void JoeDateEditor_close(int32_t component, int32_t notify);
// Closes with notify, sets the value, sends 29 to the class's default
// handler and posts 0x10008 (year, packed month, day, hour and minute).
void JoeDateEditor_save(int32_t component);
// The field the editor is open over, or -1.
int32_t JoeDateEditor_component();
// What is being edited: year, month, day, hour, minute and the focus
// (date: 0 year, 1 month, 2 day; time: 0 hour, 1 minute).
void JoeDateEditor_values(int32_t out[6]);
// The sine of a dial position (60 steps of 6 degrees), scaled by 65536.
int32_t JoeDateEditor_sine(int32_t position);
